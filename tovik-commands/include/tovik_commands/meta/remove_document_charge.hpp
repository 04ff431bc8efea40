#pragma once

// The argument record of `remove_document_charge` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::remove_document_charge {

struct RemoveDocumentCharge {
    std::size_t at = 0;

    static constexpr std::string_view NAME = "RemoveDocumentCharge";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("at", self.at, action::FieldInfo{.index_of = "BG-21"});
    }
    static constexpr std::string_view TOOL = "remove_document_charge";
    static constexpr action::Family FAMILY = action::Family::AllowancesCharges;
    static constexpr std::uint8_t PRIORITY = 2;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const RemoveDocumentCharge& record, Run& run);
std::string headline(const RemoveDocumentCharge& record);
std::vector<action::Argument> arguments(const RemoveDocumentCharge& record);

}  // namespace tovik_commands::meta::remove_document_charge
