#pragma once

// Name dictionary: one shared, immutable copy of every distinct name text.
//
// Two names of one dictionary are equal exactly when their handles are
// identical, so name comparison is a pointer comparison. A dictionary, its
// names and the documents built with it belong to one thread: reference
// counts are not atomic.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tovik_xml::dict {

namespace detail {
// A count with this bit set belongs to a frozen dictionary: it is never
// changed, and the dictionary frees the name when it ends.
inline constexpr std::uint32_t FROZEN = 0x8000'0000u;

// One stored name: reference count, length and the bytes (NUL-terminated).
struct NameRep {
    std::uint32_t refs;
    std::uint32_t hash;
    std::size_t size;
    char* text() { return reinterpret_cast<char*>(this + 1); }
    const char* text() const { return reinterpret_cast<const char*>(this + 1); }
};
NameRep* new_rep(std::string_view text, std::uint32_t hash);
void free_rep(NameRep* rep);
}  // namespace detail

// A shared handle to an interned name. A default-constructed Name is "none"
// (test it with `if (name)`); everywhere an optional shared name is meant, a
// null Name stands for the absent value.
class Name {
  public:
    Name() = default;
    Name(const Name& other) : rep_(other.rep_) { retain(); }
    Name(Name&& other) noexcept : rep_(other.rep_) { other.rep_ = nullptr; }
    Name& operator=(const Name& other) {
        if (rep_ != other.rep_) {
            release();
            rep_ = other.rep_;
            retain();
        }
        return *this;
    }
    Name& operator=(Name&& other) noexcept {
        if (this != &other) {
            release();
            rep_ = other.rep_;
            other.rep_ = nullptr;
        }
        return *this;
    }
    ~Name() { release(); }

    explicit operator bool() const { return rep_ != nullptr; }
    bool is_none() const { return rep_ == nullptr; }

    // The text; empty for a null name.
    std::string_view view() const {
        return rep_ ? std::string_view(rep_->text(), rep_->size) : std::string_view();
    }
    std::string str() const { return std::string(view()); }
    const char* c_str() const { return rep_ ? rep_->text() : ""; }
    std::size_t size() const { return rep_ ? rep_->size : 0; }

    // Identity: the same stored string (two nulls are equal).
    friend bool operator==(const Name& a, const Name& b) { return a.rep_ == b.rep_; }
    // Text comparison; a null name equals no text.
    bool is(std::string_view text) const { return rep_ && view() == text; }

    std::size_t identity_hash() const { return std::hash<const void*>{}(rep_); }
    const void* identity() const { return rep_; }

  private:
    friend class Dict;
    explicit Name(detail::NameRep* rep) : rep_(rep) { retain(); }
    // Copying and dropping names is the commonest thing the parser and the
    // trees do: both stay inline in every build.
    [[gnu::always_inline]] void retain() {
        if (rep_ && (rep_->refs & detail::FROZEN) == 0) ++rep_->refs;
    }
    [[gnu::always_inline]] void release() {
        if (rep_ && (rep_->refs & detail::FROZEN) == 0 && --rep_->refs == 0) detail::free_rep(rep_);
        rep_ = nullptr;
    }
    detail::NameRep* rep_ = nullptr;
};

// The interning set. Create with `Dict::create()`; the handle is shared by the
// parser context, the documents and schemas built with it.
class Dict {
  public:
    static std::shared_ptr<Dict> create();
    Dict();
    ~Dict();
    Dict(const Dict&) = delete;
    Dict& operator=(const Dict&) = delete;

    // The stored handle for this text, inserting a copy on first use.
    Name intern(std::string_view text);
    // The stored handle when the text was interned before; a null Name otherwise.
    Name exists(std::string_view text) const;
    // `intern` of "prefix:local", or of the local name alone without a prefix.
    Name intern_qname(std::string_view prefix, std::string_view local, bool has_prefix = true);
    Name intern_qname(const Name& prefix, std::string_view local);

    std::size_t size() const;

    // From now on the names of this dictionary are shared by threads: none is
    // counted any more (copying or dropping one writes nothing), interning
    // and lookups take a lock, and every name lives until the dictionary
    // ends, so none may be kept beyond it (an owner of the dictionary holds it
    // in its first member, so that it ends after the names it holds). Cannot
    // be undone.
    void freeze();
    bool frozen() const { return frozen_; }

  private:
    enum class Use : std::uint8_t { Idle, Reading, Writing };

    Name intern_unlocked(std::string_view text);
    // The slot holding this text, or the empty slot where it would go.
    std::size_t slot_of(std::string_view text, std::uint32_t hash) const;
    void grow();

    std::uint64_t seed_;
    mutable Use use_ = Use::Idle;
    bool frozen_ = false;
    mutable std::mutex frozen_mutex_;
    // Open addressing with linear probing over a power-of-two table, kept at
    // most half full; an empty slot is null.
    std::vector<detail::NameRep*> slots_;
    std::size_t count_ = 0;
};

using DictRef = std::shared_ptr<Dict>;

}  // namespace tovik_xml::dict

template <>
struct std::hash<tovik_xml::dict::Name> {
    std::size_t operator()(const tovik_xml::dict::Name& n) const { return n.identity_hash(); }
};
