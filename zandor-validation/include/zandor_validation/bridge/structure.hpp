#pragma once

// Model types that no model object is ever built for: the structure elements
// with the standard structure types derived from them, the content items and
// the structure-analysis types. Rules on them can never run.

#include <array>
#include <string_view>

#include <zandor_model/registry.hpp>

namespace zandor_validation::bridge {

// Roots of the types never built: every type that is one of them or derives
// from one is never built.
inline constexpr std::array<std::string_view, 2> UNBUILT_TYPE_ROOTS = {"PDStructElem",
                                                                       "SEContentItem"};
// Name prefixes of the types never built (a capital letter follows): the
// standard structure types and the structure-analysis types.
inline constexpr std::array<std::string_view, 2> UNBUILT_TYPE_PREFIXES = {"SE", "SA"};

bool is_unbuilt_type(const zandor_model::TypeRegistry& registry, std::string_view type);

}  // namespace zandor_validation::bridge
