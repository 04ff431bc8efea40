#pragma once

// The process-wide name pool: every expanded name (optional namespace URI,
// local name) gets one 32-bit id that is the same in every document and every
// compiled expression of the process. Element and attribute prefixes live in
// the same pool as names without a namespace whose local part is the prefix.
//
// Names interned for good (those of expressions, and the first
// SHARED_NAMES_CAP names documents bring) keep their id for the rest of the
// process. Names a document brings beyond that cap are held by the
// documents that use them and leave the pool when the last of those goes:
// the pool stays bounded however many distinct names the documents of a
// long-lived process carry. Any thread may use it at any time (one
// reader-writer lock).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace schematron_xml::intern {

// Marks "no name" (no prefix, not an element) in 32-bit name-id fields.
inline constexpr std::uint32_t NO_NAME = 0xFFFFFFFF;

// How many names documents may add to the pool for good.
inline constexpr std::size_t SHARED_NAMES_CAP = std::size_t{1} << 16;

struct NameParts {
    std::optional<std::string_view> ns;
    std::string_view local;
};

// 64-bit FNV-1a over: a tag byte (0 without namespace, 1 with), the namespace
// bytes, the separator 0xFF, the local-name bytes.
std::uint64_t name_hash(std::optional<std::string_view> ns, std::string_view local);

// The id of the pair, adding it when it is new. A pair without namespace and a
// pair with the empty namespace are different pairs: callers pass an empty
// namespace URI as none. Running out of memory while adding stops the program
// rather than leave the pool half-updated.
std::uint32_t intern_name(std::optional<std::string_view> ns, std::string_view local) noexcept;

// The names a document holds beyond the cap; they leave the pool when the
// last holder lets them go (on destruction or assignment).
class HeldNames {
  public:
    HeldNames() = default;
    HeldNames(HeldNames&& other) noexcept;
    HeldNames& operator=(HeldNames&& other) noexcept;
    HeldNames(const HeldNames&) = delete;
    HeldNames& operator=(const HeldNames&) = delete;
    ~HeldNames();
    std::size_t size() const { return ids_.size(); }

  private:
    friend std::uint32_t intern_held(std::optional<std::string_view>, std::string_view,
                                     HeldNames&) noexcept;
    void release() noexcept;
    std::vector<std::uint32_t> ids_;
};

// The id of the pair for a document: an id the pool has, or a new one for
// good while documents have added fewer than SHARED_NAMES_CAP names, or else
// a new one that `held` holds. Each holder asks once per pair.
std::uint32_t intern_held(std::optional<std::string_view> ns, std::string_view local,
                          HeldNames& held) noexcept;

// The id of the pair if it is in the pool; never adds.
std::optional<std::uint32_t> lookup_name(std::optional<std::string_view> ns,
                                         std::string_view local);

// The pair of an id; the views stay valid as long as the id is in the pool:
// for good, or while a document holding it lives. An id not in the pool
// stops the program.
NameParts name_parts(std::uint32_t id);

// Number of pairs in the pool (for tests and diagnostics).
std::size_t pool_size();

}  // namespace schematron_xml::intern
