#pragma once

// The argument record of `set_buyer_name` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::set_buyer_name {

struct SetBuyerName {
    std::string name;
    std::optional<std::string> trading_name;

    static constexpr std::string_view NAME = "SetBuyerName";
    static constexpr std::string_view DESCRIPTION =
        "Both names of the buyer. A trading name the call does not name stays as\nit is; an empty "
        "text removes it.";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("name", self.name,
          action::FieldInfo{
              .description = "", .term = "BT-44", .index_of = "", .group = "", .picks = ""});
        v("trading_name", self.trading_name,
          action::FieldInfo{
              .description = "", .term = "BT-45", .index_of = "", .group = "", .picks = ""});
    }
    static constexpr std::string_view TOOL = "set_buyer_name";
    static constexpr action::Family FAMILY = action::Family::Parties;
    static constexpr std::uint8_t PRIORITY = 0;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetBuyerName& record, Run& run);
std::string headline(const SetBuyerName& record);
std::vector<action::Argument> arguments(const SetBuyerName& record);

}  // namespace tovik_commands::meta::set_buyer_name
