#pragma once

// The argument record of `remove_document_allowance` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::remove_document_allowance {

struct RemoveDocumentAllowance {
    std::size_t at = 0;

    static constexpr std::string_view NAME = "RemoveDocumentAllowance";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("at", self.at, action::FieldInfo{.index_of = "BG-20"});
    }
    static constexpr std::string_view TOOL = "remove_document_allowance";
    static constexpr action::Family FAMILY = action::Family::AllowancesCharges;
    static constexpr std::uint8_t PRIORITY = 2;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const RemoveDocumentAllowance& record, Run& run);
std::string headline(const RemoveDocumentAllowance& record);
std::vector<action::Argument> arguments(const RemoveDocumentAllowance& record);

}  // namespace tovik_commands::meta::remove_document_allowance
