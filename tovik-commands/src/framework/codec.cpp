#include "framework/codec.hpp"

#include "framework/text.hpp"

#include <cmath>

#include <tovik_common/text.hpp>

namespace tovik_commands::codec {

// A caller's text is quoted with at most this many characters.
constexpr std::size_t QUOTED_CHARS = 100;

std::string shown_key(std::string_view key) {
    if (text::chars(key) <= QUOTED_CHARS) return std::string(key);
    return std::string(text::first_chars(key, QUOTED_CHARS)) + "…";
}

std::string quote_text(std::string_view text) {
    return tovik_common::text::debug_quoted(text, QUOTED_CHARS);
}

std::string unexpected(const Json& value) {
    switch (value.type()) {
        case Json::value_t::null:
            return "null";
        case Json::value_t::boolean:
            return fmt::format("boolean `{}`", value.get<bool>());
        case Json::value_t::number_integer:
            return fmt::format("integer `{}`", value.get<std::int64_t>());
        case Json::value_t::number_unsigned:
            return fmt::format("integer `{}`", value.get<std::uint64_t>());
        case Json::value_t::number_float: {
            double d = value.get<double>();
            std::string s = fmt::format("{}", d);
            if (std::isfinite(d) && s.find_first_of(".eEn") == std::string::npos) s += ".0";
            return fmt::format("floating point `{}`", s);
        }
        case Json::value_t::string:
            return "string " + quote_text(value.get_ref<const std::string&>());
        case Json::value_t::array:
            return "sequence";
        case Json::value_t::object:
            return "map";
        default:
            return "a value";
    }
}

std::string expected_fields(const std::vector<std::string_view>& names) {
    if (names.size() == 1) return fmt::format("`{}`", names[0]);
    if (names.size() == 2) return fmt::format("`{}` or `{}`", names[0], names[1]);
    std::string out = "one of ";
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) out += ", ";
        out += fmt::format("`{}`", names[i]);
    }
    return out;
}

Json line_ref_schema(bool optional) {
    Json s = Json::object();
    s["type"] = optional ? Json::array({"string", "null"}) : Json("string");
    s["description"] = meta::line::LINE_REF_DESCRIPTION;
    s["term"] = "BT-126";
    s["picks"] = "BG-25";
    return s;
}

}  // namespace tovik_commands::codec
