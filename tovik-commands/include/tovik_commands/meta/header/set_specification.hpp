#pragma once

// The argument record of `set_specification` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::set_specification {

struct SetSpecification {
    std::string ruleset;

    static constexpr std::string_view NAME = "SetSpecification";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("ruleset", self.ruleset,
          action::FieldInfo{.description = "`en16931` or `xrechnung`.", .term = "BT-24"});
    }
    TOVIK_ACTION_RECORD("set_specification", Kind, 2);
};

// Why the action refuses.
struct Refused {
    enum class Kind : std::uint8_t { NoSuchRuleset };
    Kind kind = Kind::NoSuchRuleset;
    std::string text{};
    std::string message() const;
};

TOVIK_ACTION_OPERATIONS(SetSpecification);

}  // namespace tovik_commands::meta::set_specification
