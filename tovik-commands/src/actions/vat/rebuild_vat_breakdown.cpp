// `rebuild_vat_breakdown`: opens the breakdown entries every line, allowance
// and charge needs and closes the ones nothing feeds any more.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/vat/rebuild_vat_breakdown.hpp>
#include <tovik_commands/meta/shared/vat.hpp>
#include <tovik_commands/recalculate.hpp>

#include <algorithm>

#include <tovik_common/expected.hpp>

#include "framework/text.hpp"

namespace tovik_commands::meta::rebuild_vat_breakdown {

using money::decimal::Decimal;
using tovik_format_en16931::terms::OptValue;

namespace {
constexpr std::string_view ALIASES[] = {"rebuild vat breakdown", "missing vat group",
                                        "tax breakdown", "vat group without turnover"};
constexpr std::string_view FIXES[] = {"BR-CO-18", "BR-S-08", "BR-Z-08", "BR-E-08",  "BR-AE-08",
                                      "BR-IC-08", "BR-G-08", "BR-O-08", "BR-AF-08", "BR-AG-08"};

// One distinct pair of category and rate that needs an entry.
struct Taxed {
    std::string_view code;
    std::optional<Decimal> rate;
    bool operator==(const Taxed& other) const { return code == other.code && rate == other.rate; }
};
}  // namespace

std::string_view RebuildVatBreakdown::label() { return "Rebuild the VAT breakdown"; }
std::string_view RebuildVatBreakdown::doc() {
    return " Opens the VAT breakdown every line, allowance and charge needs, and\n"
           " closes the ones nothing feeds any more.\n";
}
std::span<const std::string_view> RebuildVatBreakdown::aliases() { return ALIASES; }
std::span<const std::string_view> RebuildVatBreakdown::fixes() { return FIXES; }

std::expected<void, MetaError> apply(const RebuildVatBreakdown&, Run& run) {
    const auto invoice = TOVIK_TRY(run.invoice());
    std::vector<Taxed> taxed;
    auto add = [&](const OptValue& code, const OptValue& rate) -> std::expected<void, MetaError> {
        auto category = vat::category(code ? std::string_view(code->text) : std::string_view());
        if (!category) return std::unexpected(category.error());
        std::optional<std::string_view> rate_text;
        if (rate) rate_text = rate->text;
        auto number = vat::rate(rate_text);
        if (!number) return std::unexpected(number.error());
        Taxed pair{*category, *number};
        if (std::find(taxed.begin(), taxed.end(), pair) == taxed.end()) taxed.push_back(pair);
        return {};
    };
    for (const auto& line : invoice->lines)
        if (line.vat) TOVIK_TRY_VOID(add(line.vat->category_code, line.vat->rate));
    for (const auto& allowance : invoice->allowances)
        TOVIK_TRY_VOID(add(allowance.vat_category, allowance.vat_rate));
    for (const auto& charge : invoice->charges)
        TOVIK_TRY_VOID(add(charge.vat_category, charge.vat_rate));
    for (const auto& pair : taxed) {
        const auto current = TOVIK_TRY(run.invoice());
        TOVIK_TRY_VOID(vat::ensure(run, *current, pair.code, pair.rate));
    }
    TOVIK_TRY_VOID(vat::close_empty(run));
    // Every tax amount is worked out anew: the issuer's rounding of a stated
    // amount is not kept by a rebuild.
    const auto rebuilt = TOVIK_TRY(run.invoice());
    auto exact = recalculate::run(*rebuilt, recalculate::Before::changed());
    if (!exact) return std::unexpected(MetaError{MetaError::Command{std::move(exact).error()}});
    for (const auto& derived : exact->derived) {
        if (derived.term == "BT-117" && derived.differs())
            TOVIK_TRY_VOID(run.set(derived.key, derived.value, Subject::rule(derived.rule)));
    }
    return {};
}

std::string headline(const RebuildVatBreakdown&) { return "Rebuild the VAT breakdown"; }

std::vector<action::Argument> arguments(const RebuildVatBreakdown&) { return {}; }

}  // namespace tovik_commands::meta::rebuild_vat_breakdown
