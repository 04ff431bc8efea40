#pragma once

// The argument record of `set_specification` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_specification {

struct SetSpecification {
    std::string ruleset;

    static constexpr std::string_view NAME = "SetSpecification";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("ruleset", self.ruleset,
          action::FieldInfo{.description = "`en16931` or `xrechnung`.",
                            .term = "BT-24",
                            .index_of = "",
                            .group = "",
                            .picks = ""});
    }
    static constexpr std::string_view TOOL = "set_specification";
    static constexpr action::Family FAMILY = action::Family::Kind;
    static constexpr std::uint8_t PRIORITY = 2;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

// Why the action refuses.
struct Refused {
    enum class Kind : std::uint8_t { NoSuchRuleset };
    Kind kind = Kind::NoSuchRuleset;
    std::string text{};
    std::string message() const;
};

std::expected<void, MetaError> apply(const SetSpecification& record, Run& run);
std::string headline(const SetSpecification& record);
std::vector<action::Argument> arguments(const SetSpecification& record);

}  // namespace tovik_commands::meta::set_specification
