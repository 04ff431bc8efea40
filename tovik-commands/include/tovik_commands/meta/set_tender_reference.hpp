#pragma once

// The argument record of `set_tender_reference` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_tender_reference {

struct SetTenderReference {
    std::string tender_or_lot_reference;

    static constexpr std::string_view NAME = "SetTenderReference";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("tender_or_lot_reference", self.tender_or_lot_reference,
          action::FieldInfo{.description = "An empty text removes the tender reference.",
                            .term = "BT-17",
                            .index_of = "",
                            .group = "",
                            .picks = ""});
    }
    static constexpr std::string_view TOOL = "set_tender_reference";
    static constexpr action::Family FAMILY = action::Family::Document;
    static constexpr std::uint8_t PRIORITY = 3;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetTenderReference& record, Run& run);
std::string headline(const SetTenderReference& record);
std::vector<action::Argument> arguments(const SetTenderReference& record);

}  // namespace tovik_commands::meta::set_tender_reference
