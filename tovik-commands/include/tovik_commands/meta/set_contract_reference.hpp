#pragma once

// The argument record of `set_contract_reference` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_contract_reference {

struct SetContractReference {
    std::string contract_reference;

    static constexpr std::string_view NAME = "SetContractReference";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("contract_reference", self.contract_reference,
          action::FieldInfo{.description = "An empty text removes the contract reference.",
                            .term = "BT-12",
                            .index_of = "",
                            .group = "",
                            .picks = ""});
    }
    static constexpr std::string_view TOOL = "set_contract_reference";
    static constexpr action::Family FAMILY = action::Family::Document;
    static constexpr std::uint8_t PRIORITY = 2;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetContractReference& record, Run& run);
std::string headline(const SetContractReference& record);
std::vector<action::Argument> arguments(const SetContractReference& record);

}  // namespace tovik_commands::meta::set_contract_reference
