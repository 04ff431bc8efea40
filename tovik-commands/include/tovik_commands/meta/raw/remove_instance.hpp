#pragma once

// The raw-structure action `remove_instance`.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::remove_instance {

struct RemoveInstance {
    std::string key;

    static constexpr std::string_view NAME = "RemoveInstance";
    TOVIK_ACTION_RECORD("remove_instance", Raw, 0);

    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("key", self.key,
          action::FieldInfo{.description = "The form key of the instance, with its index — "
                                           "`/BG-25[2]` for the\nthird invoice line."});
    }
};

TOVIK_ACTION_OPERATIONS(RemoveInstance);

}  // namespace tovik_commands::meta::remove_instance
