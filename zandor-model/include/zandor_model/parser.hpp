#pragma once

// Reader of one object-model definition text (.mdl): package and import
// declarations, and type declarations with properties and links.

#include <expected>
#include <string_view>
#include <vector>

#include <zandor_model/registry.hpp>

namespace zandor_model::parser {

std::expected<std::vector<TypeDef>, ModelError> parse_mdl(std::string_view text);

}  // namespace zandor_model::parser
