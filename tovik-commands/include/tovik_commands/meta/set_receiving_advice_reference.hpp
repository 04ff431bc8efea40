#pragma once

// The argument record of `set_receiving_advice_reference` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_receiving_advice_reference {

struct SetReceivingAdviceReference {
    std::string receiving_advice_reference;

    static constexpr std::string_view NAME = "SetReceivingAdviceReference";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("receiving_advice_reference", self.receiving_advice_reference,
          action::FieldInfo{.description = "An empty text removes the receiving advice.",
                            .term = "BT-15",
                            .index_of = "",
                            .group = "",
                            .picks = ""});
    }
    static constexpr std::string_view TOOL = "set_receiving_advice_reference";
    static constexpr action::Family FAMILY = action::Family::Document;
    static constexpr std::uint8_t PRIORITY = 3;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetReceivingAdviceReference& record, Run& run);
std::string headline(const SetReceivingAdviceReference& record);
std::vector<action::Argument> arguments(const SetReceivingAdviceReference& record);

}  // namespace tovik_commands::meta::set_receiving_advice_reference
