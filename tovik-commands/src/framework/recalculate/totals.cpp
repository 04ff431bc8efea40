// The finishing steps of the recalculation: the totals built from the sums
// and breakdown amounts already derived.

#include <tovik_commands/recalculate/amount_due.hpp>
#include <tovik_commands/recalculate/cx.hpp>
#include <tovik_commands/recalculate/total_with_vat.hpp>
#include <tovik_commands/recalculate/total_without_vat.hpp>
#include <tovik_commands/recalculate/vat_amount.hpp>

#include <vector>

#include <fmt/format.h>

namespace tovik_commands::recalculate {

using calc_graph::book::Value;
using money::decimal::Decimal;

namespace {

// A document total as the document states it, if the totals group is there.
template <class Field>
tovik_format_en16931::terms::OptValue stated(const Cx& cx, Field field) {
    if (!cx.invoice.totals) return std::nullopt;
    return (*cx.invoice.totals).*field;
}

using Totals = tovik_format_en16931::terms::totals::DocumentTotals;

}  // namespace

namespace total_without_vat {

std::expected<void, CommandError> apply(Cx& cx) {
    auto lines = cx.get("/BG-22/BT-106");
    auto allowances = cx.get("/BG-22/BT-107");
    auto charges = cx.get("/BG-22/BT-108");
    if (!lines || !allowances || !charges) return {};
    Value less = (*lines - *allowances).named("lines less allowances", "BT-106 − BT-107");
    Value total =
        (less + *charges).named("BT-109 · total amount without VAT", "BT-106 − BT-107 + BT-108");
    cx.derive_within("/BG-22/BT-109", "BT-109", "BR-CO-13", stated(cx, &Totals::total_without_vat),
                     total, Decimal());
    return {};
}

}  // namespace total_without_vat

namespace vat_amount {

std::expected<void, CommandError> apply(Cx& cx) {
    const std::size_t count = cx.invoice.vat_breakdowns.size();
    if (count == 0) return {};
    std::vector<Value> amounts;
    amounts.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        auto amount = cx.get(fmt::format("/BG-23[{}]/BT-117", i));
        if (!amount) return {};
        amounts.push_back(*amount);
    }
    Value total = cx.sum(amounts, "BT-110 · total VAT amount", "Σ BT-117");
    cx.derive_within("/BG-22/BT-110", "BT-110", "BR-CO-14", stated(cx, &Totals::vat_total), total,
                     Decimal());
    return {};
}

}  // namespace vat_amount

namespace total_with_vat {

std::expected<void, CommandError> apply(Cx& cx) {
    auto without = cx.get("/BG-22/BT-109");
    auto vat = cx.get("/BG-22/BT-110");
    if (!without || !vat) return {};
    Value total = (*without + *vat).named("BT-112 · total amount with VAT", "BT-109 + BT-110");
    cx.derive_within("/BG-22/BT-112", "BT-112", "BR-CO-15", stated(cx, &Totals::total_with_vat),
                     total, Decimal());
    return {};
}

}  // namespace total_with_vat

namespace amount_due {

std::expected<void, CommandError> apply(Cx& cx) {
    auto with = cx.get("/BG-22/BT-112");
    if (!with) return {};
    auto paid = cx.input("/BG-22/BT-113", "BT-113", "BT-113 · paid amount",
                         stated(cx, &Totals::paid_amount));
    if (!paid) return std::unexpected(paid.error());
    auto rounding = cx.input("/BG-22/BT-114", "BT-114", "BT-114 · rounding amount",
                             stated(cx, &Totals::rounding_amount));
    if (!rounding) return std::unexpected(rounding.error());
    Value less = (*with - *paid).named("total with VAT less the paid amount", "BT-112 − BT-113");
    Value due =
        (less + *rounding).named("BT-115 · amount due for payment", "BT-112 − BT-113 + BT-114");
    cx.derive_within("/BG-22/BT-115", "BT-115", "BR-CO-16", stated(cx, &Totals::amount_due), due,
                     Decimal());
    return {};
}

}  // namespace amount_due

}  // namespace tovik_commands::recalculate
