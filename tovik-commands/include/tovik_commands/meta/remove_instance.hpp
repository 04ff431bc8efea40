#pragma once

// The raw-structure action `remove_instance`.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::remove_instance {

struct RemoveInstance {
    std::string key;

    static constexpr std::string_view NAME = "RemoveInstance";
    static constexpr std::string_view TOOL = "remove_instance";
    static constexpr action::Family FAMILY = action::Family::Raw;
    static constexpr std::uint8_t PRIORITY = 0;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();

    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("key", self.key,
          action::FieldInfo{.description = "The form key of the instance, with its index — "
                                           "`/BG-25[2]` for the\nthird invoice line."});
    }
};

std::expected<void, MetaError> apply(const RemoveInstance& record, Run& run);
std::string headline(const RemoveInstance& record);
std::vector<action::Argument> arguments(const RemoveInstance& record);

}  // namespace tovik_commands::meta::remove_instance
