// The VAT breakdown step of the recalculation: every entry with a known
// category gets its taxable amount (the lines and charges of its category less
// its allowances) and its tax amount (the taxable amount times the rate,
// rounded to cents; 0 for the categories that are not taxed).

#include <tovik_commands/amount.hpp>
#include <tovik_commands/recalculate/cx.hpp>
#include <tovik_commands/recalculate/vat_breakdown.hpp>

#include <algorithm>
#include <vector>

#include <fmt/format.h>

#include "framework/text.hpp"

namespace tovik_commands::recalculate::vat_breakdown {

using calc_graph::book::Value;
using money::decimal::Decimal;
using money::decimal::Rounding;
using tovik_format_en16931::terms::invoice::Invoice;

namespace {

using tovik_format_en16931::terms::OptValue;

// A value's text trimmed; empty when absent.
std::string_view text_of(const OptValue& value) {
    return value ? text::trim(value->text) : std::string_view();
}

// A rate as a number: absent or blank counts as 0.
std::expected<Decimal, CommandError> rate_of(const OptValue& value, std::string_view term) {
    if (text_of(value).empty()) return Decimal();
    return amount::parse(term, value->text);
}

}  // namespace

bool is_category(std::string_view code) {
    return std::find(std::begin(CATEGORIES), std::end(CATEGORIES), code) != std::end(CATEGORIES);
}

bool is_rated(std::string_view code) { return code == "S" || code == "L" || code == "M"; }

Rules rules_of(std::string_view code) {
    if (code == "S") return {"BR-S-08", "BR-S-09"};
    if (code == "Z") return {"BR-Z-08", "BR-Z-09"};
    if (code == "E") return {"BR-E-08", "BR-E-09"};
    if (code == "AE") return {"BR-AE-08", "BR-AE-09"};
    if (code == "K") return {"BR-IC-08", "BR-IC-09"};
    if (code == "G") return {"BR-G-08", "BR-G-09"};
    if (code == "O") return {"BR-O-08", "BR-O-09"};
    if (code == "L") return {"BR-AF-08", "BR-AF-09"};
    if (code == "M") return {"BR-AG-08", "BR-AG-09"};
    return {};
}

std::expected<Bucket, CommandError> Bucket::of(
    const tovik_format_en16931::terms::totals::VatBreakdown& entry) {
    Bucket bucket;
    bucket.code = std::string(text_of(entry.category_code));
    auto rate = rate_of(entry.rate, "BT-119");
    if (!rate) return std::unexpected(rate.error());
    bucket.rate = *rate;
    bucket.rated = is_rated(bucket.code);
    return bucket;
}

std::expected<bool, CommandError> Bucket::takes(const OptValue& code, const OptValue& rate) const {
    if (text_of(code) != this->code) return false;
    if (!rated) return true;
    auto number = rate_of(rate, "BT-152");
    if (!number) return std::unexpected(number.error());
    return *number == this->rate;
}

std::expected<void, CommandError> apply(Cx& cx, const Invoice& invoice) {
    for (std::size_t k = 0; k < invoice.vat_breakdowns.size(); ++k) {
        const auto& entry = invoice.vat_breakdowns[k];
        const std::string_view code = text_of(entry.category_code);
        if (!is_category(code)) continue;
        auto bucket = Bucket::of(entry);
        if (!bucket) return std::unexpected(bucket.error());
        const Rules rules = rules_of(code);

        std::vector<Value> lines_and_charges;
        for (std::size_t i = 0; i < invoice.lines.size(); ++i) {
            const auto& line = invoice.lines[i];
            if (!line.vat) continue;
            auto takes = bucket->takes(line.vat->category_code, line.vat->rate);
            if (!takes) return std::unexpected(takes.error());
            if (!*takes) continue;
            auto value = cx.input(fmt::format("/BG-25[{}]/BT-131", i), "BT-131",
                                  fmt::format("Line {} · net amount", i + 1), line.net_amount);
            if (!value) return std::unexpected(value.error());
            lines_and_charges.push_back(*value);
        }
        for (std::size_t i = 0; i < invoice.charges.size(); ++i) {
            const auto& charge = invoice.charges[i];
            auto takes = bucket->takes(charge.vat_category, charge.vat_rate);
            if (!takes) return std::unexpected(takes.error());
            if (!*takes) continue;
            auto value = cx.input(fmt::format("/BG-21[{}]/BT-99", i), "BT-99",
                                  fmt::format("Charge {} · amount", i + 1), charge.amount);
            if (!value) return std::unexpected(value.error());
            lines_and_charges.push_back(*value);
        }
        Value taxable = cx.sum(lines_and_charges, fmt::format("VAT {} · lines and charges", code),
                               "Σ BT-131 + Σ BT-99 of this category");
        for (std::size_t i = 0; i < invoice.allowances.size(); ++i) {
            const auto& allowance = invoice.allowances[i];
            auto takes = bucket->takes(allowance.vat_category, allowance.vat_rate);
            if (!takes) return std::unexpected(takes.error());
            if (!*takes) continue;
            auto value = cx.input(fmt::format("/BG-20[{}]/BT-92", i), "BT-92",
                                  fmt::format("Allowance {} · amount", i + 1), allowance.amount);
            if (!value) return std::unexpected(value.error());
            taxable = taxable - *value;
        }
        taxable = taxable.named(fmt::format("BT-116 · taxable amount ({})", code),
                                "Σ BT-131 − Σ BT-92 + Σ BT-99 of this category");
        cx.derive_within(fmt::format("/BG-23[{}]/BT-116", k), "BT-116", rules.taxable,
                         entry.taxable_amount, taxable, Decimal());

        std::optional<Value> tax;
        if (bucket->rated) {
            auto factor = bucket->rate.div_int(100, 6);
            if (!factor)
                return std::unexpected(CommandError::calculation(
                    calc_graph::graph::CalcError::overflow("BT-119 / 100")));
            Value rate =
                cx.book.constant(fmt::format("VAT rate {}", code),
                                 fmt::format("BT-119 = {} % → factor {}", bucket->rate.to_string(),
                                             factor->first.to_string()),
                                 factor->first);
            tax =
                (taxable * rate)
                    .named(fmt::format("BT-117 · tax amount, exact ({})", code),
                           "BT-116 × BT-119 / 100")
                    .round(2, Rounding::HalfUp)
                    .named(fmt::format("BT-117 · tax amount ({})", code), "to 2 decimals, half up");
        } else {
            tax = cx.book.constant(
                fmt::format("BT-117 · tax amount ({})", code),
                fmt::format("category {} is not taxed, so the amount is 0", code), Decimal());
        }
        // The issuer's own rounding of the tax amount, within one unit of the
        // currency, stands only where the action left the category as it was.
        const auto worked = taxable.value();
        const bool untouched =
            cx.before == nullptr || (worked && cx.before->untouched(code, bucket->rate, *worked));
        cx.derive_within(fmt::format("/BG-23[{}]/BT-117", k), "BT-117", rules.tax, entry.tax_amount,
                         *tax, untouched ? Decimal(1, 0) : Decimal());
    }
    return {};
}

}  // namespace tovik_commands::recalculate::vat_breakdown
