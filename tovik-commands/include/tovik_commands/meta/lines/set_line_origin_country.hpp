#pragma once

// The argument record of `set_line_origin_country` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::set_line_origin_country {

struct SetLineOriginCountry {
    line::LineRef line;
    std::optional<std::string> country_of_origin;

    static constexpr std::string_view NAME = "SetLineOriginCountry";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("country_of_origin", self.country_of_origin,
          action::FieldInfo{
              .description = "Left out, the country of origin stays; an empty text removes it.",
              .term = "BT-159"});
    }
    TOVIK_ACTION_RECORD("set_line_origin_country", Lines, 3);
};

TOVIK_ACTION_OPERATIONS(SetLineOriginCountry);

}  // namespace tovik_commands::meta::set_line_origin_country
