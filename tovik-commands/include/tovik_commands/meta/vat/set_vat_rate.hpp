#pragma once

// The argument record of `set_vat_rate` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/line.hpp>

namespace tovik_commands::meta::set_vat_rate {

struct SetVatRate {
    std::string rate;
    std::optional<std::vector<line::LineRef>> only;

    static constexpr std::string_view NAME = "SetVatRate";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("rate", self.rate, action::FieldInfo{.term = "BT-152"});
        v("only", self.only,
          action::FieldInfo{.description = "Only these lines. Without it the whole invoice moves, "
                                           "allowances and\ncharges included."});
    }
    TOVIK_ACTION_RECORD("set_vat_rate", VatTreatment, 0);
};

TOVIK_ACTION_OPERATIONS(SetVatRate);

}  // namespace tovik_commands::meta::set_vat_rate
