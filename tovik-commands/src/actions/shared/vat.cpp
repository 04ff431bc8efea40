// The VAT breakdown operations shared by the line, allowance, charge and VAT
// treatment actions.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta/shared/vat.hpp>
#include <tovik_commands/recalculate/vat_breakdown.hpp>

#include <vector>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "framework/text.hpp"

namespace tovik_commands::meta::vat {

using money::decimal::Decimal;
using recalculate::vat_breakdown::Bucket;
using tovik_format_en16931::terms::OptValue;
using tovik_format_en16931::terms::invoice::Invoice;
using tovik_format_en16931::terms::totals::VatBreakdown;

namespace {

std::string_view text_of(const OptValue& value) {
    return value ? text::trim(value->text) : std::string_view();
}

MetaError command(CommandError error) { return MetaError{MetaError::Command{std::move(error)}}; }

std::string rate_text(const std::optional<Decimal>& rate) {
    return rate ? amount::text(*rate) : std::string();
}

}  // namespace

std::string_view opening_rule(std::string_view code) {
    if (code == "S") return "BR-S-01";
    if (code == "Z") return "BR-Z-01";
    if (code == "E") return "BR-E-01";
    if (code == "AE") return "BR-AE-01";
    if (code == "K") return "BR-IC-01";
    if (code == "G") return "BR-G-01";
    if (code == "O") return "BR-O-01";
    if (code == "L") return "BR-AF-01";
    if (code == "M") return "BR-AG-01";
    return "BR-CO-18";
}

std::string_view closing_rule(std::string_view code) {
    const auto rules = recalculate::vat_breakdown::rules_of(code);
    return rules.taxable.empty() ? std::string_view("BR-CO-17") : rules.taxable;
}

std::expected<std::string_view, MetaError> category(std::string_view code) {
    const std::string_view trimmed = text::trim(code);
    if (trimmed.empty()) return std::unexpected(MetaError{MetaError::Missing{"BT-151"}});
    for (std::string_view known : recalculate::vat_breakdown::CATEGORIES)
        if (known == trimmed) return known;
    return std::unexpected(MetaError{MetaError::NotOnList{"BT-151", std::string(trimmed)}});
}

std::expected<std::optional<Decimal>, MetaError> rate(
    const std::optional<std::string_view>& given) {
    if (!given || text::trim(*given).empty()) return std::optional<Decimal>();
    auto parsed = amount::parse("BT-152", *given);
    if (!parsed) return std::unexpected(command(parsed.error()));
    return std::optional<Decimal>(*parsed);
}

std::optional<std::size_t> position(std::span<const VatBreakdown> entries, std::string_view code,
                                    const std::optional<Decimal>& rate) {
    const bool rated = recalculate::vat_breakdown::is_rated(code);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (text_of(entries[i].category_code) != code) continue;
        if (!rated) return i;
        const std::string_view stated = text_of(entries[i].rate);
        std::optional<Decimal> number;
        if (!stated.empty()) {
            if (auto parsed = Decimal::parse(stated)) number = *parsed;
        }
        if (rate ? (number && *number == *rate) : !number) return i;
    }
    return std::nullopt;
}

std::expected<void, MetaError> ensure(Run& run, const Invoice& invoice, std::string_view code,
                                      const std::optional<Decimal>& rate) {
    if (position(invoice.vat_breakdowns, code, rate)) return {};
    return open(run, code, rate);
}

std::expected<void, MetaError> open(Run& run, std::string_view code,
                                    const std::optional<Decimal>& rate) {
    auto key = run.create("/BG-23");
    if (!key) return std::unexpected(key.error());
    const Subject subject = Subject::rule(opening_rule(code));
    // Both values from the reading the new entry left.
    std::vector<ValueWrite> writes{{fmt::format("{}/BT-118", *key), std::string(code), subject}};
    if (rate) writes.push_back({fmt::format("{}/BT-119", *key), amount::text(*rate), subject});
    return run.set_all(writes);
}

std::expected<void, MetaError> ensure_rate(Run& run, const Invoice& invoice, std::string_view code,
                                           const std::optional<Decimal>& rate) {
    const std::string_view trimmed = text::trim(code);
    if (trimmed.empty() || !recalculate::vat_breakdown::is_category(trimmed)) return {};
    for (const auto& entry : invoice.vat_breakdowns)
        if (text_of(entry.category_code) == trimmed) return ensure(run, invoice, trimmed, rate);
    return {};
}

std::expected<void, MetaError> switch_to(Run& run, const Treatment& treatment) {
    const auto invoice = TOVIK_TRY(run.invoice());
    const std::string rate = rate_text(treatment.rate);
    std::string key;
    if (auto at = position(invoice->vat_breakdowns, treatment.category, treatment.rate)) {
        key = fmt::format("/BG-23[{}]", *at);
    } else {
        auto created = run.create("/BG-23");
        if (!created) return std::unexpected(created.error());
        key = std::move(*created);
    }
    const Subject rule = Subject::rule(opening_rule(treatment.category));
    TOVIK_TRY_VOID(run.set(key + "/BT-118", treatment.category, rule));
    TOVIK_TRY_VOID(run.set(key + "/BT-119", rate, rule));
    TOVIK_TRY_VOID(run.set(key + "/BT-120", treatment.reason, Subject::given("BT-120")));
    if (treatment.reason_code)
        TOVIK_TRY_VOID(run.set(key + "/BT-121", *treatment.reason_code, Subject::given("BT-121")));
    for (std::size_t i = 0; i < invoice->lines.size(); ++i) {
        TOVIK_TRY_VOID(run.set(fmt::format("/BG-25[{}]/BG-30/BT-151", i), treatment.category,
                               Subject::given("BT-151")));
        TOVIK_TRY_VOID(
            run.set(fmt::format("/BG-25[{}]/BG-30/BT-152", i), rate, Subject::given("BT-152")));
    }
    for (std::size_t i = 0; i < invoice->allowances.size(); ++i) {
        TOVIK_TRY_VOID(run.set(fmt::format("/BG-20[{}]/BT-95", i), treatment.category,
                               Subject::given("BT-95")));
        TOVIK_TRY_VOID(run.set(fmt::format("/BG-20[{}]/BT-96", i), rate, Subject::given("BT-96")));
    }
    for (std::size_t i = 0; i < invoice->charges.size(); ++i) {
        TOVIK_TRY_VOID(run.set(fmt::format("/BG-21[{}]/BT-102", i), treatment.category,
                               Subject::given("BT-102")));
        TOVIK_TRY_VOID(
            run.set(fmt::format("/BG-21[{}]/BT-103", i), rate, Subject::given("BT-103")));
    }
    return close_empty(run);
}

std::expected<void, MetaError> close_empty(Run& run) {
    const auto invoice = TOVIK_TRY(run.invoice());
    std::vector<std::size_t> empty;
    for (std::size_t k = 0; k < invoice->vat_breakdowns.size(); ++k) {
        auto bucket = Bucket::of(invoice->vat_breakdowns[k]);
        if (!bucket) return std::unexpected(command(bucket.error()));
        bool fed = false;
        auto feeds = [&](const OptValue& code,
                         const OptValue& rate) -> std::expected<void, MetaError> {
            if (fed) return {};
            auto takes = bucket->takes(code, rate);
            if (!takes) return std::unexpected(command(takes.error()));
            fed = *takes;
            return {};
        };
        static const OptValue NONE;
        for (const auto& line : invoice->lines)
            TOVIK_TRY_VOID(line.vat ? feeds(line.vat->category_code, line.vat->rate)
                                    : feeds(NONE, NONE));
        for (const auto& allowance : invoice->allowances)
            TOVIK_TRY_VOID(feeds(allowance.vat_category, allowance.vat_rate));
        for (const auto& charge : invoice->charges)
            TOVIK_TRY_VOID(feeds(charge.vat_category, charge.vat_rate));
        if (!fed) empty.push_back(k);
    }
    for (auto k = empty.rbegin(); k != empty.rend(); ++k) {
        const std::string_view code = text_of(invoice->vat_breakdowns[*k].category_code);
        auto done = run.exec(tovik_xml_patch::Command{tovik_xml_patch::Command::DeleteInstance{
                                 fmt::format("/BG-23[{}]", *k)}},
                             Subject::rule(closing_rule(code)));
        if (!done) return std::unexpected(done.error());
    }
    return {};
}

}  // namespace tovik_commands::meta::vat
