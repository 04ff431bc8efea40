#pragma once

// The argument record of `rebuild_vat_breakdown` and its action.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tovik_commands/meta/action.hpp>

namespace tovik_commands::meta::rebuild_vat_breakdown {

struct RebuildVatBreakdown {
    static constexpr std::string_view NAME = "RebuildVatBreakdown";
    template <class Self, class Visitor>
    static void visit(Self& self, Visitor& v) {
        (void)self;
        (void)v;
    }
    static constexpr std::string_view TOOL = "rebuild_vat_breakdown";
    static constexpr action::Family FAMILY = action::Family::VatTreatment;
    static constexpr std::uint8_t PRIORITY = 1;
    static std::string_view label();
    static std::string_view doc();
    static std::span<const std::string_view> aliases();
    static std::span<const std::string_view> fixes();
};

std::expected<void, MetaError> apply(const RebuildVatBreakdown& record, Run& run);
std::string headline(const RebuildVatBreakdown& record);
std::vector<action::Argument> arguments(const RebuildVatBreakdown& record);

}  // namespace tovik_commands::meta::rebuild_vat_breakdown
