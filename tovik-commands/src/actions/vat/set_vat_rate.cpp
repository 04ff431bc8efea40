// `set_vat_rate`: a new VAT rate for the whole invoice or for named lines;
// the turnover moves to the breakdown entry that taxes it.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/vat/set_vat_rate.hpp>
#include <tovik_commands/meta/shared/vat.hpp>

#include <algorithm>

#include <fmt/format.h>
#include <fmt/ranges.h>
#include <tovik_common/expected.hpp>

#include "framework/text.hpp"

namespace tovik_commands::meta::set_vat_rate {

using money::decimal::Decimal;

namespace {
constexpr std::string_view ALIASES[] = {"VAT rate", "sales tax rate", "tax rate", "sales tax"};

std::string_view code_of(const tovik_format_en16931::terms::OptValue& value) {
    return value ? text::trim(value->text) : std::string_view();
}
}  // namespace

std::string_view SetVatRate::label() {
    return "Change the VAT rate of the whole invoice or of single lines";
}
std::string_view SetVatRate::doc() {
    return " Changes the VAT rate of the whole invoice, or of named lines. The\n"
           " turnover moves to the breakdown that taxes it.\n";
}
std::span<const std::string_view> SetVatRate::aliases() { return ALIASES; }
std::span<const std::string_view> SetVatRate::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetVatRate& record, Run& run) {
    const auto invoice = TOVIK_TRY(run.invoice());
    const std::string_view given = text::trim(record.rate);
    std::optional<Decimal> rate;
    std::string rate_text;
    if (!given.empty()) {
        auto parsed = amount::parse("BT-152", given);
        if (!parsed) return std::unexpected(MetaError{MetaError::Command{parsed.error()}});
        rate = *parsed;
        rate_text = amount::text(*parsed);
    }
    std::vector<std::size_t> chosen;
    if (record.only) {
        for (const auto& reference : *record.only) {
            auto at = reference.resolve(*invoice);
            if (!at) return std::unexpected(at.error());
            chosen.push_back(*at);
        }
    } else {
        for (std::size_t i = 0; i < invoice->lines.size(); ++i) chosen.push_back(i);
    }
    std::vector<std::string> codes;
    auto collect = [&](std::string_view code) {
        if (code.empty()) return;
        if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.emplace_back(code);
    };
    for (std::size_t i : chosen)
        if (invoice->lines[i].vat) collect(code_of(invoice->lines[i].vat->category_code));
    if (!record.only) {
        for (const auto& allowance : invoice->allowances) collect(code_of(allowance.vat_category));
        for (const auto& charge : invoice->charges) collect(code_of(charge.vat_category));
    }
    for (const auto& code : codes) TOVIK_TRY_VOID(vat::ensure(run, *invoice, code, rate));
    for (std::size_t i : chosen)
        TOVIK_TRY_VOID(run.set(fmt::format("/BG-25[{}]/BG-30/BT-152", i), rate_text,
                               Subject::given("BT-152")));
    if (!record.only) {
        for (std::size_t i = 0; i < invoice->allowances.size(); ++i)
            TOVIK_TRY_VOID(
                run.set(fmt::format("/BG-20[{}]/BT-96", i), rate_text, Subject::given("BT-96")));
        for (std::size_t i = 0; i < invoice->charges.size(); ++i)
            TOVIK_TRY_VOID(
                run.set(fmt::format("/BG-21[{}]/BT-103", i), rate_text, Subject::given("BT-103")));
    }
    return vat::close_empty(run);
}

std::string headline(const SetVatRate&) { return "Change the VAT rate"; }

std::vector<action::Argument> arguments(const SetVatRate& record) {
    std::vector<action::Argument> out;
    const std::string_view rate = text::trim(record.rate);
    out.push_back(
        action::Argument::plain(rate.empty() ? std::string("no rate") : fmt::format("{} %", rate)));
    if (record.only) {
        std::vector<std::string> ids;
        for (const auto& reference : *record.only) ids.push_back(reference.id);
        out.push_back(action::Argument::plain(fmt::format("Position {}", fmt::join(ids, ", "))));
    }
    return out;
}

}  // namespace tovik_commands::meta::set_vat_rate
