#pragma once

// The argument record of `set_standard_vat` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_standard_vat {

struct SetStandardVat {
    std::string rate;

    static constexpr std::string_view NAME = "SetStandardVat";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("rate", self.rate,
          action::FieldInfo{.description = "The rate everything is taxed at from now on.",
                            .term = "BT-152"});
    }
    TOVIK_ACTION_RECORD("set_standard_vat", VatTreatment, 0);
};

TOVIK_ACTION_OPERATIONS(SetStandardVat);

}  // namespace tovik_commands::meta::set_standard_vat
