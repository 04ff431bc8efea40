#pragma once

// The process-wide name pool: every expanded name (optional namespace URI,
// local name) gets one 32-bit id that is the same in every document and every
// compiled expression of the process. Element and attribute prefixes live in
// the same pool as names without a namespace whose local part is the prefix.
//
// The pool only grows; an id, once given, names the same pair for the rest of
// the process. Its size is bounded by the distinct names the process meets.
// Any thread may use it at any time (one reader-writer lock).

#include <cstdint>
#include <optional>
#include <string_view>

namespace schematron_xml::intern {

// Marks "no name" (no prefix, not an element) in 32-bit name-id fields.
inline constexpr std::uint32_t NO_NAME = 0xFFFFFFFF;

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

// The id of the pair if it was ever interned; never adds.
std::optional<std::uint32_t> lookup_name(std::optional<std::string_view> ns,
                                         std::string_view local);

// The pair of an id; the views stay valid for the rest of the process. An id
// that was never given stops the program.
NameParts name_parts(std::uint32_t id);

// Number of interned pairs (for tests and diagnostics).
std::size_t pool_size();

}  // namespace schematron_xml::intern
