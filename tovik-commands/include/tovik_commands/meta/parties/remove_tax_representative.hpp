#pragma once

// The argument record of `remove_tax_representative` and its action.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::remove_tax_representative {

struct RemoveTaxRepresentative {
    static constexpr std::string_view NAME = "RemoveTaxRepresentative";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        (void)self;
        (void)v;
    }
    TOVIK_ACTION_RECORD("remove_tax_representative", Parties, 3);
};

TOVIK_ACTION_OPERATIONS(RemoveTaxRepresentative);

}  // namespace tovik_commands::meta::remove_tax_representative
