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
    std::uint32_t holders = 0;  // documents holding a name beyond the cap
    bool for_good = true;
    bool in_use = true;
};

struct Pool {
    // A deque never moves stored entries when it grows, so views into their
    // texts stay valid without the lock.
    std::deque<Entry> names;
    std::unordered_map<std::uint64_t, std::vector<std::uint32_t>> by_hash;
    std::vector<std::uint32_t> free_ids;  // slots of names let go, for reuse
    std::size_t document_names = 0;       // names documents added for good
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
        if (!e.in_use) continue;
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

namespace {

// Adds the pair in a free slot or a new one; the write lock is held.
std::uint32_t add(Pool& p, std::uint64_t hash, std::optional<std::string_view> ns,
                  std::string_view local, bool for_good) {
    Entry entry;
    if (ns) entry.ns = std::string(*ns);
    entry.local = std::string(local);
    entry.for_good = for_good;
    entry.holders = for_good ? 0 : 1;
    std::uint32_t id;
    if (!p.free_ids.empty()) {
        id = p.free_ids.back();
        p.free_ids.pop_back();
        p.names[id] = std::move(entry);
    } else {
        if (p.names.size() >= NO_NAME) tovik_common::fatal("name pool exhausted");
        id = static_cast<std::uint32_t>(p.names.size());
        p.names.push_back(std::move(entry));
    }
    p.by_hash[hash].push_back(id);
    return id;
}

// Takes a held name out of the pool; the write lock is held.
void remove(Pool& p, std::uint32_t id) {
    Entry& e = p.names[id];
    const std::uint64_t hash =
        name_hash(e.ns ? std::optional<std::string_view>(*e.ns) : std::nullopt, e.local);
    auto it = p.by_hash.find(hash);
    if (it != p.by_hash.end()) {
        std::erase(it->second, id);
        if (it->second.empty()) p.by_hash.erase(it);
    }
    e = Entry{std::nullopt, {}, 0, false, false};
    p.free_ids.push_back(id);
}

}  // namespace

std::uint32_t intern_name(std::optional<std::string_view> ns, std::string_view local) noexcept {
    const std::uint64_t hash = name_hash(ns, local);
    Pool& p = pool();
    {
        std::shared_lock read(p.lock);
        if (auto id = find_in(p, hash, ns, local); id && p.names[*id].for_good) return *id;
    }
    std::unique_lock write(p.lock);
    if (auto id = find_in(p, hash, ns, local)) {
        // A name held by documents stays for good once asked for outside them.
        p.names[*id].for_good = true;
        return *id;
    }
    return add(p, hash, ns, local, true);
}

std::uint32_t intern_held(std::optional<std::string_view> ns, std::string_view local,
                          HeldNames& held) noexcept {
    const std::uint64_t hash = name_hash(ns, local);
    Pool& p = pool();
    {
        std::shared_lock read(p.lock);
        if (auto id = find_in(p, hash, ns, local); id && p.names[*id].for_good) return *id;
    }
    std::unique_lock write(p.lock);
    if (auto id = find_in(p, hash, ns, local)) {
        Entry& e = p.names[*id];
        if (!e.for_good) {
            ++e.holders;
            held.ids_.push_back(*id);
        }
        return *id;
    }
    if (p.document_names < SHARED_NAMES_CAP) {
        ++p.document_names;
        return add(p, hash, ns, local, true);
    }
    const std::uint32_t id = add(p, hash, ns, local, false);
    held.ids_.push_back(id);
    return id;
}

HeldNames::HeldNames(HeldNames&& other) noexcept : ids_(std::move(other.ids_)) {
    other.ids_.clear();
}

HeldNames& HeldNames::operator=(HeldNames&& other) noexcept {
    if (this != &other) {
        release();
        ids_ = std::move(other.ids_);
        other.ids_.clear();
    }
    return *this;
}

HeldNames::~HeldNames() { release(); }

void HeldNames::release() noexcept {
    if (ids_.empty()) return;
    Pool& p = pool();
    std::unique_lock write(p.lock);
    for (std::uint32_t id : ids_) {
        Entry& e = p.names[id];
        if (e.holders > 0) --e.holders;
        if (e.holders == 0 && !e.for_good && e.in_use) remove(p, id);
    }
    ids_.clear();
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
    if (id >= p.names.size() || !p.names[id].in_use) tovik_common::fatal("name id out of range");
    const Entry& e = p.names[id];
    NameParts parts;
    if (e.ns) parts.ns = std::string_view(*e.ns);
    parts.local = e.local;
    return parts;
}

std::size_t pool_size() {
    Pool& p = pool();
    std::shared_lock read(p.lock);
    return p.names.size() - p.free_ids.size();
}

}  // namespace schematron_xml::intern
