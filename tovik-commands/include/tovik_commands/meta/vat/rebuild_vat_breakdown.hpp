#pragma once

// The argument record of `rebuild_vat_breakdown` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/framework/action.hpp>

namespace tovik_commands::meta::rebuild_vat_breakdown {

struct RebuildVatBreakdown {
    static constexpr std::string_view NAME = "RebuildVatBreakdown";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        (void)self;
        (void)v;
    }
    TOVIK_ACTION_RECORD("rebuild_vat_breakdown", VatTreatment, 1);
};

TOVIK_ACTION_OPERATIONS(RebuildVatBreakdown);

}  // namespace tovik_commands::meta::rebuild_vat_breakdown
