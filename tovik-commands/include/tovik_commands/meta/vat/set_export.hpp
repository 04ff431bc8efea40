#pragma once

// The argument record of `set_export` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_export {

struct SetExport {
    std::string reason;

    static constexpr std::string_view NAME = "SetExport";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("reason", self.reason,
          action::FieldInfo{.description = "The sentence that is to stand on the invoice.",
                            .term = "BT-120"});
    }
    TOVIK_ACTION_RECORD("set_export", VatTreatment, 1);
};

TOVIK_ACTION_OPERATIONS(SetExport);

}  // namespace tovik_commands::meta::set_export
