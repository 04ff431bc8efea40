#pragma once

// The argument record of `set_line_seller_item_id` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>
#include <tovik_commands/meta/line.hpp>

namespace tovik_commands::meta::set_line_seller_item_id {

struct SetLineSellerItemId {
    line::LineRef line;
    std::string seller_identifier;

    static constexpr std::string_view NAME = "SetLineSellerItemId";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("line", self.line, action::FieldInfo{});
        v("seller_identifier", self.seller_identifier,
          action::FieldInfo{.description = "An empty text removes the number.", .term = "BT-155"});
    }
    static constexpr std::string_view TOOL = "set_line_seller_item_id";
    static constexpr action::Family FAMILY = action::Family::Lines;
    static constexpr std::uint8_t PRIORITY = 1;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const SetLineSellerItemId& record, Run& run);
std::string headline(const SetLineSellerItemId& record);
std::vector<action::Argument> arguments(const SetLineSellerItemId& record);

}  // namespace tovik_commands::meta::set_line_seller_item_id
