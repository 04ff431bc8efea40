#pragma once

// The argument record of `set_tax_point_date` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_tax_point_date {

struct SetTaxPointDate {
    std::optional<std::string> vat_point_date;
    std::optional<std::string> vat_point_date_code;

    static constexpr std::string_view NAME = "SetTaxPointDate";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("vat_point_date", self.vat_point_date,
          action::FieldInfo{
              .description =
                  "The date. Naming it clears the code away; an empty text takes both\nout.",
              .term = "BT-7"});
        v("vat_point_date_code", self.vat_point_date_code,
          action::FieldInfo{
              .description =
                  "The code. Naming it clears the date away; an empty text takes both\nout.",
              .term = "BT-8"});
    }
    TOVIK_ACTION_RECORD("set_tax_point_date", Document, 2);
};

// Why the action refuses.
struct Refused {
    enum class Kind : std::uint8_t { BothGiven };
    Kind kind = Kind::BothGiven;
    std::string message() const;
};

TOVIK_ACTION_OPERATIONS(SetTaxPointDate);

}  // namespace tovik_commands::meta::set_tax_point_date
