#pragma once

// The raw-structure action `move_instance`.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::move_instance {

struct MoveInstance {
    std::string key;
    std::size_t to = 0;

    static constexpr std::string_view NAME = "MoveInstance";
    static constexpr std::string_view TOOL = "move_instance";
    static constexpr action::Family FAMILY = action::Family::Raw;
    static constexpr std::uint8_t PRIORITY = 2;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();

    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        v("key", self.key,
          action::FieldInfo{.description =
                                "The form key of the instance, with its index — `/BG-25[2]`."});
        v("to", self.to,
          action::FieldInfo{.description =
                                "Which place it takes among its siblings, counted from zero."});
    }
};

std::expected<void, MetaError> apply(const MoveInstance& record, Run& run);
std::string headline(const MoveInstance& record);
std::vector<action::Argument> arguments(const MoveInstance& record);

}  // namespace tovik_commands::meta::move_instance
