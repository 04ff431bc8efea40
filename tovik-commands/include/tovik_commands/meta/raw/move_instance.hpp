#pragma once

// The raw-structure action `move_instance`.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::move_instance {

struct MoveInstance {
    std::string key;
    std::size_t to = 0;

    static constexpr std::string_view NAME = "MoveInstance";
    TOVIK_ACTION_RECORD("move_instance", Raw, 2);

    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("key", self.key,
          action::FieldInfo{.description =
                                "The form key of the instance, with its index — `/BG-25[2]`."});
        v("to", self.to,
          action::FieldInfo{.description =
                                "Which place it takes among its siblings, counted from zero."});
    }
};

TOVIK_ACTION_OPERATIONS(MoveInstance);

}  // namespace tovik_commands::meta::move_instance
