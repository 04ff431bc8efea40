#pragma once

// The argument record of `set_buyer_reference` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_buyer_reference {

struct SetBuyerReference {
    std::string buyer_reference;

    static constexpr std::string_view NAME = "SetBuyerReference";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("buyer_reference", self.buyer_reference,
          action::FieldInfo{.description = "An empty text removes the reference.",
                            .term = "BT-10",
                            .index_of = "",
                            .group = "",
                            .picks = ""});
    }
    static constexpr std::string_view TOOL = "set_buyer_reference";
    static constexpr action::Family FAMILY = action::Family::Document;
    static constexpr std::uint8_t PRIORITY = 0;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetBuyerReference& record, Run& run);
std::string headline(const SetBuyerReference& record);
std::vector<action::Argument> arguments(const SetBuyerReference& record);

}  // namespace tovik_commands::meta::set_buyer_reference
