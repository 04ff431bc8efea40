#include <schematron_xml/intern.hpp>

#include <tovik_common/fatal.hpp>

#include <deque>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace schematron_xml::intern {
namespace {

struct Entry {
    std::optional<std::string> ns;
    std::string local;
};

struct Pool {
    // A deque never moves stored entries when it grows, so views into their
    // texts stay valid without the lock.
    std::deque<Entry> names;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> by_hash;
    std::shared_mutex lock;
};

Pool& pool() {
    static Pool instance;
    return instance;
}

std::optional<std::uint32_t> find_in(const Pool& p, std::uint64_t hash,
                                     std::optional<std::string_view> ns, std::string_view local) {
    auto it = p.by_hash.find(hash);
    if (it == p.by_hash.end()) return std::nullopt;
    for (std::uint32_t id : it->second) {
        const Entry& e = p.names[id];
        if (e.local != local) continue;
        if (e.ns.has_value() != ns.has_value()) continue;
        if (e.ns && *e.ns != *ns) continue;
        return id;
    }
    return std::nullopt;
}

}  // namespace

std::uint64_t name_hash(std::optional<std::string_view> ns, std::string_view local) {
    std::uint64_t h = 0xcbf29ce484222325ULL;
    auto fold = [&h](unsigned char byte) {
        h ^= byte;
        h *= 0x100000001b3ULL;
    };
    fold(ns ? 0x01 : 0x00);
    if (ns) {
        for (char c : *ns) fold(static_cast<unsigned char>(c));
    }
    fold(0xFF);
    for (char c : local) fold(static_cast<unsigned char>(c));
    return h;
}

std::uint32_t intern_name(std::optional<std::string_view> ns, std::string_view local) noexcept {
    const std::uint64_t hash = name_hash(ns, local);
    Pool& p = pool();
    {
        std::shared_lock read(p.lock);
        if (auto id = find_in(p, hash, ns, local)) return *id;
    }
    std::unique_lock write(p.lock);
    if (auto id = find_in(p, hash, ns, local)) return *id;
    if (p.names.size() >= NO_NAME) tovik_common::fatal("name pool exhausted");
    auto id = static_cast<std::uint32_t>(p.names.size());
    Entry entry;
    if (ns) entry.ns = std::string(*ns);
    entry.local = std::string(local);
    p.names.push_back(std::move(entry));
    p.by_hash[hash].push_back(id);
    return id;
}

std::optional<std::uint32_t> lookup_name(std::optional<std::string_view> ns,
                                         std::string_view local) {
    const std::uint64_t hash = name_hash(ns, local);
    Pool& p = pool();
    std::shared_lock read(p.lock);
    return find_in(p, hash, ns, local);
}

NameParts name_parts(std::uint32_t id) {
    Pool& p = pool();
    std::shared_lock read(p.lock);
    if (id >= p.names.size()) tovik_common::fatal("name id out of range");
    const Entry& e = p.names[id];
    NameParts parts;
    if (e.ns) parts.ns = std::string_view(*e.ns);
    parts.local = e.local;
    return parts;
}

std::size_t pool_size() {
    Pool& p = pool();
    std::shared_lock read(p.lock);
    return p.names.size();
}

}  // namespace schematron_xml::intern
