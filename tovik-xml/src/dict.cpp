#include "tovik_xml/dict.hpp"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>

#include <tovik_common/fatal.hpp>

namespace tovik_xml::dict {

namespace detail {

NameRep* new_rep(std::string_view text, std::uint32_t hash) {
    void* mem = ::operator new(sizeof(NameRep) + text.size() + 1);
    auto* rep = new (mem) NameRep{0, hash, text.size()};
    if (!text.empty()) std::memcpy(rep->text(), text.data(), text.size());
    rep->text()[text.size()] = '\0';
    return rep;
}

void free_rep(NameRep* rep) {
    rep->~NameRep();
    ::operator delete(rep);
}

}  // namespace detail

namespace {

std::uint64_t random_seed() {
    std::random_device device;
    std::uint64_t seed = (static_cast<std::uint64_t>(device()) << 32) ^ device();
    return seed ^
           static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
}

// Eight bytes at a time, each word multiplied into the state, mixed with a
// per-dictionary seed and the length, with a final avalanche.
std::uint32_t hash_text(std::uint64_t seed, std::string_view s) {
    constexpr std::uint64_t K = 0x9e3779b97f4a7c15ull;
    std::uint64_t h = 0xcbf29ce484222325ull ^ seed ^ (s.size() * K);
    const char* p = s.data();
    std::size_t n = s.size();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        h = (h ^ w) * K;
        h ^= h >> 29;
    }
    // The last bytes: as the last eight bytes of the text when it has them
    // (some are hashed twice), byte by byte otherwise.
    std::uint64_t tail = 0;
    if (n > 0 && s.size() >= 8) {
        std::memcpy(&tail, s.data() + s.size() - 8, 8);
    } else {
        for (std::size_t i = 0; i < n; ++i)
            tail |= static_cast<std::uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    }
    h = (h ^ tail) * K;
    h ^= h >> 33;
    h *= 0xff51afd7ed558ccdull;
    h ^= h >> 33;
    return static_cast<std::uint32_t>(h);
}

}  // namespace

std::shared_ptr<Dict> Dict::create() { return std::make_shared<Dict>(); }

Dict::Dict() : seed_(random_seed()), slots_(128, nullptr) {}

Dict::~Dict() {
    for (detail::NameRep* rep : slots_) {
        if (rep == nullptr) continue;
        if ((rep->refs & detail::FROZEN) != 0 || --rep->refs == 0) detail::free_rep(rep);
    }
}

std::size_t Dict::size() const {
    if (!frozen_) return count_;
    std::lock_guard lock(frozen_mutex_);
    return count_;
}

void Dict::freeze() {
    if (frozen_) return;
    for (detail::NameRep* rep : slots_) {
        if (rep != nullptr) rep->refs = detail::FROZEN;
    }
    frozen_ = true;
}

std::size_t Dict::slot_of(std::string_view text, std::uint32_t hash) const {
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const detail::NameRep* rep = slots_[i];
        if (rep == nullptr) return i;
        if (rep->hash == hash && rep->size == text.size() &&
            (text.empty() || std::memcmp(rep->text(), text.data(), text.size()) == 0))
            return i;
    }
}

void Dict::grow() {
    std::vector<detail::NameRep*> old(slots_.size() * 2, nullptr);
    old.swap(slots_);
    const std::size_t mask = slots_.size() - 1;
    for (detail::NameRep* rep : old) {
        if (rep == nullptr) continue;
        std::size_t i = rep->hash & mask;
        while (slots_[i] != nullptr) i = (i + 1) & mask;
        slots_[i] = rep;
    }
}

Name Dict::intern(std::string_view text) {
    if (!frozen_) return intern_unlocked(text);
    std::lock_guard lock(frozen_mutex_);
    return intern_unlocked(text);
}

Name Dict::intern_unlocked(std::string_view text) {
    if (use_ != Use::Idle) tovik_common::fatal("dictionary used re-entrantly");
    use_ = Use::Writing;
    const std::uint32_t hash = hash_text(seed_, text);
    std::size_t at = slot_of(text, hash);
    if (slots_[at] != nullptr) {
        use_ = Use::Idle;
        return Name(slots_[at]);
    }
    if ((count_ + 1) * 2 > slots_.size()) {
        grow();
        at = slot_of(text, hash);
    }
    detail::NameRep* rep = detail::new_rep(text, hash);
    rep->refs = frozen_ ? detail::FROZEN : 1;  // 1: the table's own handle
    slots_[at] = rep;
    ++count_;
    use_ = Use::Idle;
    return Name(rep);
}

Name Dict::exists(std::string_view text) const {
    if (frozen_) {
        std::lock_guard lock(frozen_mutex_);
        detail::NameRep* rep = slots_[slot_of(text, hash_text(seed_, text))];
        return rep != nullptr ? Name(rep) : Name();
    }
    if (use_ == Use::Writing) tovik_common::fatal("dictionary used re-entrantly");
    use_ = Use::Reading;
    detail::NameRep* rep = slots_[slot_of(text, hash_text(seed_, text))];
    Name result = rep != nullptr ? Name(rep) : Name();
    use_ = Use::Idle;
    return result;
}

Name Dict::intern_qname(std::string_view prefix, std::string_view local, bool has_prefix) {
    if (!has_prefix) return intern(local);
    std::string text;
    text.reserve(prefix.size() + 1 + local.size());
    text.append(prefix).push_back(':');
    text.append(local);
    return intern(text);
}

Name Dict::intern_qname(const Name& prefix, std::string_view local) {
    return intern_qname(prefix.view(), local, static_cast<bool>(prefix));
}

}  // namespace tovik_xml::dict
