#pragma once

// Facet primitives: 7002 satisfied, 7001 internal failure, else the code of the violated facet
// (1830 length ... 1840 enumeration).

#include <cstdint>
#include <optional>
#include <string_view>

#include <tovik_xml/regexp.hpp>

#include "tovik_xsd/datatypes.hpp"

namespace tovik_xsd::datatypes::facets {

using schemas_internals::SchemaFacet;

inline constexpr int FACET_OK = 7002;
inline constexpr int FACET_INTERNAL = 7001;
inline constexpr int ERR_LENGTH = 1830;
inline constexpr int ERR_MIN_LENGTH = 1831;
inline constexpr int ERR_MAX_LENGTH = 1832;
inline constexpr int ERR_MIN_INCLUSIVE = 1833;
inline constexpr int ERR_MAX_INCLUSIVE = 1834;
inline constexpr int ERR_MIN_EXCLUSIVE = 1835;
inline constexpr int ERR_MAX_EXCLUSIVE = 1836;
inline constexpr int ERR_TOTAL_DIGITS = 1837;
inline constexpr int ERR_FRACTION_DIGITS = 1838;
inline constexpr int ERR_PATTERN = 1839;
inline constexpr int ERR_ENUMERATION = 1840;

// A pattern's matching draws on `budget`, shared by the checks of one run (a
// validation); spent, a pattern that needs backtracking answers 7001. The form
// without a budget is a run of its own.
int validate_facet_internal(const SchemaFacet& facet, std::uint32_t facet_ws,
                            std::uint32_t value_type, std::optional<std::string_view> text,
                            const SchemaVal* value, std::uint32_t value_ws,
                            tovik_xml::regexp::ExecBudget& budget);
int validate_facet_internal(const SchemaFacet& facet, std::uint32_t facet_ws,
                            std::uint32_t value_type, std::optional<std::string_view> text,
                            const SchemaVal* value, std::uint32_t value_ws);
struct LengthResult {
    std::uint64_t length = 0;
    int code = FACET_INTERNAL;
};
LengthResult validate_length_facet_internal(const SchemaFacet& facet, std::uint32_t value_type,
                                            std::optional<std::string_view> text,
                                            const SchemaVal* value, std::uint32_t value_ws);
std::uint64_t value_length(std::uint32_t value_type, std::optional<std::string_view> text,
                           const SchemaVal* value, std::uint32_t ws);
std::uint64_t get_facet_value_as_ulong(const SchemaFacet& facet);

}  // namespace tovik_xsd::datatypes::facets
