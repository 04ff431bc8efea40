// The recalculation run: the sums of lines, allowances and charges, the VAT
// breakdown amounts, then the totals built from them.

#include <tovik_commands/recalculate.hpp>
#include <tovik_commands/recalculate/amount_due.hpp>
#include <tovik_commands/recalculate/cx.hpp>
#include <tovik_commands/recalculate/total_with_vat.hpp>
#include <tovik_commands/recalculate/total_without_vat.hpp>
#include <tovik_commands/recalculate/vat_amount.hpp>
#include <tovik_commands/recalculate/vat_breakdown.hpp>

#include <algorithm>
#include <charconv>
#include <vector>

#include <tovik_common/expected.hpp>

#include <fmt/format.h>

namespace tovik_commands::recalculate {

using calc_graph::book::Value;
using money::decimal::Decimal;
using tovik_format_en16931::terms::invoice::Invoice;
using Totals = tovik_format_en16931::terms::totals::DocumentTotals;

namespace {

tovik_format_en16931::terms::OptValue stated(const Invoice& invoice,
                                             tovik_format_en16931::terms::OptValue Totals::*field) {
    if (!invoice.totals) return std::nullopt;
    return (*invoice.totals).*field;
}

// Sums the inputs of one kind into a document total.
template <class Item, class Field>
std::expected<void, CommandError> document_sum(Cx& cx, const std::vector<Item>& items, Field field,
                                               std::string_view group, std::string_view term,
                                               std::string_view label, std::string_view sum_label,
                                               std::string_view formula, std::string_view key,
                                               std::string_view total_term, std::string_view rule,
                                               tovik_format_en16931::terms::OptValue total) {
    std::vector<Value> values;
    values.reserve(items.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        auto value = cx.input(fmt::format("/{}[{}]/{}", group, i, term), term,
                              fmt::format(fmt::runtime(label), i + 1), items[i].*field);
        if (!value) return std::unexpected(value.error());
        values.push_back(*value);
    }
    Value sum = cx.sum(values, std::string(sum_label), std::string(formula));
    cx.derive_within(std::string(key), total_term, rule, total, sum, Decimal());
    return {};
}

// The run on a fresh context: the sums, the breakdown, then the totals.
std::expected<Recalculation, CommandError> run(Cx cx) {
    using tovik_format_en16931::terms::lines::InvoiceLine;
    using tovik_format_en16931::terms::totals::DocumentAllowance;
    using tovik_format_en16931::terms::totals::DocumentCharge;
    const Invoice& invoice = cx.invoice;
    TOVIK_TRY_VOID(document_sum(cx, invoice.lines, &InvoiceLine::net_amount, "BG-25", "BT-131",
                                "Line {} · net amount", "BT-106 · sum of line net amounts",
                                "Σ BT-131", "/BG-22/BT-106", "BT-106", "BR-CO-10",
                                stated(invoice, &Totals::line_net_total)));
    TOVIK_TRY_VOID(document_sum(cx, invoice.allowances, &DocumentAllowance::amount, "BG-20",
                                "BT-92", "Allowance {} · amount", "BT-107 · sum of allowances",
                                "Σ BT-92", "/BG-22/BT-107", "BT-107", "BR-CO-11",
                                stated(invoice, &Totals::allowance_total)));
    TOVIK_TRY_VOID(document_sum(cx, invoice.charges, &DocumentCharge::amount, "BG-21", "BT-99",
                                "Charge {} · amount", "BT-108 · sum of charges", "Σ BT-99",
                                "/BG-22/BT-108", "BT-108", "BR-CO-12",
                                stated(invoice, &Totals::charge_total)));
    TOVIK_TRY_VOID(vat_breakdown::apply(cx, invoice));
    TOVIK_TRY_VOID(total_without_vat::apply(cx));
    TOVIK_TRY_VOID(vat_amount::apply(cx));
    TOVIK_TRY_VOID(total_with_vat::apply(cx));
    TOVIK_TRY_VOID(amount_due::apply(cx));
    return std::move(cx).finish();
}

}  // namespace

Before Before::changed() { return Before(); }

Before Before::of(const Invoice& invoice) {
    Before before;
    // Without a stated tax amount there is no rounding of the issuer's to keep.
    const bool stated = std::any_of(
        invoice.vat_breakdowns.begin(), invoice.vat_breakdowns.end(),
        [](const auto& entry) { return entry.tax_amount && !entry.tax_amount->text.empty(); });
    if (!stated) return before;
    auto result = run(Cx(invoice));
    if (!result) return before;
    for (const Derived& derived : result->derived) {
        if (derived.term != "BT-116") continue;
        // The key's index is the entry's among all breakdown entries.
        std::size_t k = 0;
        const char* first = derived.key.data() + derived.key.find('[') + 1;
        std::from_chars(first, derived.key.data() + derived.key.size(), k);
        auto bucket = vat_breakdown::Bucket::of(invoice.vat_breakdowns[k]);
        if (!bucket) continue;
        before.categories_.push_back(
            Category{bucket->code, bucket->rate, result->graph.nodes()[derived.node].value});
    }
    return before;
}

bool Before::untouched(std::string_view code, const Decimal& rate, const Decimal& taxable) const {
    for (const Category& c : categories_) {
        if (c.code == code && c.rate == rate && c.taxable == taxable) return true;
    }
    return false;
}

std::expected<Recalculation, CommandError> run(const Invoice& invoice) { return run(Cx(invoice)); }

std::expected<Recalculation, CommandError> run(const Invoice& invoice, const Before& before) {
    return run(Cx(invoice, &before));
}

}  // namespace tovik_commands::recalculate
