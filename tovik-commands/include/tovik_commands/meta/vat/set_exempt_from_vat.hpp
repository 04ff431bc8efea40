#pragma once

// The argument record of `set_exempt_from_vat` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_exempt_from_vat {

struct SetExemptFromVat {
    std::string reason;
    std::optional<std::string> reason_code;

    static constexpr std::string_view NAME = "SetExemptFromVat";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("reason", self.reason,
          action::FieldInfo{.description = "The sentence that is to stand on the invoice.",
                            .term = "BT-120"});
        v("reason_code", self.reason_code,
          action::FieldInfo{.description = "The VATEX code for it, where there is one. Left out, "
                                           "the code stays\nas it is; an empty text removes it.",
                            .term = "BT-121"});
    }
    TOVIK_ACTION_RECORD("set_exempt_from_vat", VatTreatment, 0);
};

TOVIK_ACTION_OPERATIONS(SetExemptFromVat);

}  // namespace tovik_commands::meta::set_exempt_from_vat
