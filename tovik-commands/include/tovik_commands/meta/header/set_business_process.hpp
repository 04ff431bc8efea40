#pragma once

// The argument record of `set_business_process` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_business_process {

struct SetBusinessProcess {
    std::string business_process;

    static constexpr std::string_view NAME = "SetBusinessProcess";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("business_process", self.business_process,
          action::FieldInfo{.description = "An empty text removes it.", .term = "BT-23"});
    }
    TOVIK_ACTION_RECORD("set_business_process", Kind, 3);
};

TOVIK_ACTION_OPERATIONS(SetBusinessProcess);

}  // namespace tovik_commands::meta::set_business_process
