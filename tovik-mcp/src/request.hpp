#pragma once

// A request body read into a JSON value in time linear in its size: the
// general parser puts every member of an insertion-ordered object through a
// linear search for its key, which makes an object of many keys quadratic.

#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tovik_mcp::request {

// The value the text spells, or nothing when it is no JSON text. Objects keep
// their members in the order sent; a key sent again keeps its first place and
// takes the last value, as the general parser does.
std::optional<nlohmann::ordered_json> parse(std::string_view text);

}  // namespace tovik_mcp::request
