#pragma once

// The argument record of `set_buyer_vat_id` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_buyer_vat_id {

struct SetBuyerVatId {
    std::optional<std::string> vat_identifier;

    static constexpr std::string_view NAME = "SetBuyerVatId";
    static constexpr std::string_view DESCRIPTION =
        "Left out, the identifier stays as it is; an empty text clears it.";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("vat_identifier", self.vat_identifier,
          action::FieldInfo{
              .description = "", .term = "BT-48", .index_of = "", .group = "", .picks = ""});
    }
    static constexpr std::string_view TOOL = "set_buyer_vat_id";
    static constexpr action::Family FAMILY = action::Family::Parties;
    static constexpr std::uint8_t PRIORITY = 0;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetBuyerVatId& record, Run& run);
std::string headline(const SetBuyerVatId& record);
std::vector<action::Argument> arguments(const SetBuyerVatId& record);

}  // namespace tovik_commands::meta::set_buyer_vat_id
