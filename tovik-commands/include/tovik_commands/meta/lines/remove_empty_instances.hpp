#pragma once

// The argument record of `remove_empty_instances` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::remove_empty_instances {

struct RemoveEmptyInstances {
    static constexpr std::string_view NAME = "RemoveEmptyInstances";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        (void)self;
        (void)v;
    }
    TOVIK_ACTION_RECORD("remove_empty_instances", Lines, 1);
};

TOVIK_ACTION_OPERATIONS(RemoveEmptyInstances);

}  // namespace tovik_commands::meta::remove_empty_instances
