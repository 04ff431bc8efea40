#pragma once

// A request body read into a JSON value in time linear in its size: the
// general parser puts every member of an insertion-ordered object through a
// linear search for its key, which makes an object of many keys quadratic.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tovik_mcp::request {

// The value the text spells, or nothing when it is no JSON text. Objects keep
// their members in the order sent; a key sent again keeps its first place and
// takes the last value, as the general parser does. A number beyond the range
// of a double is read as a string of its text as sent, so that the tool it is
// meant for refuses it as the number it is rather than the request as no JSON.
std::optional<nlohmann::ordered_json> parse(std::string_view text);

// The caps on a request's shape: the deepest nesting of arrays and objects,
// the most members of one object and items of one array, the most values in
// all.
struct Caps {
    std::size_t nesting, members, items, values;
};
struct Read {
    // The value, when the text is JSON within the caps.
    std::optional<nlohmann::ordered_json> value;
    // The first cap the text passes, worded as a refusal; nothing is built then.
    std::optional<std::string> beyond_caps;
    // The values counted, up to the first cap passed.
    std::size_t values = 0;
    // The bytes the value holds in memory, about.
    std::size_t kept = 0;
};
// As above, within the caps, counted in the same pass over the text that
// finds the numbers beyond a double.
Read parse(std::string_view text, const Caps& caps);

// The bytes a value holds in memory, about: its nodes, the room of its
// containers and the text of its strings and keys, each block with what the
// allocator adds to it.
std::size_t footprint(const nlohmann::ordered_json& value);

// Whether a text is a JSON number beyond the range of a double: what such a
// number reaches a tool as.
bool beyond_range(std::string_view text);

}  // namespace tovik_mcp::request
