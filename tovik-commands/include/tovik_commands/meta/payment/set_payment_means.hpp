#pragma once

// The argument record of `set_payment_means` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_payment_means {

struct SetPaymentMeans {
    std::string type_code;
    std::optional<std::string> means_text;

    static constexpr std::string_view NAME = "SetPaymentMeans";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("type_code", self.type_code, action::FieldInfo{.term = "BT-81"});
        v("means_text", self.means_text,
          action::FieldInfo{
              .description =
                  "Absent leaves the text as it stands. Both syntaxes hang it off the\ncode "
                  "element itself, where it cannot be taken back out on its own.",
              .term = "BT-82"});
    }
    TOVIK_ACTION_RECORD("set_payment_means", Payment, 0);
};

TOVIK_ACTION_OPERATIONS(SetPaymentMeans);

}  // namespace tovik_commands::meta::set_payment_means
