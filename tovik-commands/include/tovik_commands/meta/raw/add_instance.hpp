#pragma once

// The raw-structure action `add_instance`.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::add_instance {

struct AddInstance {
    std::string key;

    static constexpr std::string_view NAME = "AddInstance";
    TOVIK_ACTION_RECORD("add_instance", Raw, 0);

    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("key", self.key,
          action::FieldInfo{
              .description =
                  "The form key of the group, without an index — `/BG-25` for one more\ninvoice "
                  "line. Which number it becomes is the document's business."});
    }
};

TOVIK_ACTION_OPERATIONS(AddInstance);

}  // namespace tovik_commands::meta::add_instance
