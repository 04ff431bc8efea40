#pragma once

// The argument record of `set_project_reference` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_project_reference {

struct SetProjectReference {
    std::string project_reference;

    static constexpr std::string_view NAME = "SetProjectReference";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("project_reference", self.project_reference,
          action::FieldInfo{.description = "An empty text removes the project reference.",
                            .term = "BT-11"});
    }
    TOVIK_ACTION_RECORD("set_project_reference", Document, 2);
};

TOVIK_ACTION_OPERATIONS(SetProjectReference);

}  // namespace tovik_commands::meta::set_project_reference
