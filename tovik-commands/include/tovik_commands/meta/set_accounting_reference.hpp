#pragma once

// The argument record of `set_accounting_reference` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_accounting_reference {

struct SetAccountingReference {
    std::string buyer_accounting_reference;

    static constexpr std::string_view NAME = "SetAccountingReference";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("buyer_accounting_reference", self.buyer_accounting_reference,
          action::FieldInfo{.description = "An empty text removes the accounting reference.",
                            .term = "BT-19",
                            .index_of = "",
                            .group = "",
                            .picks = ""});
    }
    static constexpr std::string_view TOOL = "set_accounting_reference";
    static constexpr action::Family FAMILY = action::Family::Document;
    static constexpr std::uint8_t PRIORITY = 1;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetAccountingReference& record, Run& run);
std::string headline(const SetAccountingReference& record);
std::vector<action::Argument> arguments(const SetAccountingReference& record);

}  // namespace tovik_commands::meta::set_accounting_reference
