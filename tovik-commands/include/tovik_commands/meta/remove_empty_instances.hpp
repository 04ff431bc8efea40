#pragma once

// The argument record of `remove_empty_instances` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::remove_empty_instances {

struct RemoveEmptyInstances {
    static constexpr std::string_view NAME = "RemoveEmptyInstances";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        (void)self;
        (void)v;
    }
    static constexpr std::string_view TOOL = "remove_empty_instances";
    static constexpr action::Family FAMILY = action::Family::Lines;
    static constexpr std::uint8_t PRIORITY = 1;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const RemoveEmptyInstances& record, Run& run);
std::string headline(const RemoveEmptyInstances& record);
std::vector<action::Argument> arguments(const RemoveEmptyInstances& record);

}  // namespace tovik_commands::meta::remove_empty_instances
