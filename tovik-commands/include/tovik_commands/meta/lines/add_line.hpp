#pragma once

// The argument record of `add_line` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::add_line {

struct AddLine {
    std::string identifier;
    std::string name;
    std::string quantity;
    std::string unit;
    std::string net_price;
    std::string vat_category;
    std::optional<std::string> vat_rate;

    static constexpr std::string_view DESCRIPTION =
        "What a caller has to supply for a line to be complete.";
    static constexpr std::string_view NAME = "AddLine";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("identifier", self.identifier,
          action::FieldInfo{
              .description =
                  "Chosen by the caller: a name this layer derived would change as soon\nas a "
                  "command before it is removed, and every later command naming that\nline would "
                  "then mean a different one. `read_field` with `BT-126` lists the\nidentifiers "
                  "the lines already have.",
              .term = "BT-126"});
        v("name", self.name, action::FieldInfo{.term = "BT-153"});
        v("quantity", self.quantity, action::FieldInfo{.term = "BT-129"});
        v("unit", self.unit, action::FieldInfo{.term = "BT-130"});
        v("net_price", self.net_price, action::FieldInfo{.term = "BT-146"});
        v("vat_category", self.vat_category, action::FieldInfo{.term = "BT-151"});
        v("vat_rate", self.vat_rate,
          action::FieldInfo{.description = "Absent for the categories that carry no rate.",
                            .term = "BT-152"});
    }
    TOVIK_ACTION_RECORD("add_line", Lines, 0);
};

TOVIK_ACTION_OPERATIONS(AddLine);

}  // namespace tovik_commands::meta::add_line

namespace tovik_commands::meta::add_line {

// The next free numeric line identifier of an invoice text: one more than the
// largest identifier that reads as a whole number ("007" and "+5" count, "-3"
// and "A3" do not), "1" when none does. Never overflows: the largest such
// identifier, 18446744073709551615, gives 18446744073709551616.
std::expected<std::string, MetaError> next_line_identifier(std::string_view text);

}  // namespace tovik_commands::meta::add_line
