// `convert_currency`: change the invoice currency and convert every amount.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/convert_currency.hpp>
#include <tovik_common/expected.hpp>
#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/form.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::convert_currency {

namespace hu = header_util;
using action::Argument;

std::string_view ConvertCurrency::label() {
    return "Change the invoice currency and convert every amount";
}
std::string_view ConvertCurrency::doc() {
    return " Changes the invoice currency and converts every amount at the rate\n given.\n";
}
std::span<const std::string_view> ConvertCurrency::aliases() {
    static constexpr std::string_view ALIASES[] = {"convert currency", "exchange rate",
                                                   "invoice in another currency", "euro to dollar"};
    return ALIASES;
}
std::span<const std::string_view> ConvertCurrency::fixes() { return {}; }
std::string Refused::message() const {
    switch (kind) {
        case Kind::Rate:
            return fmt::format("{} is no rate to convert at", hu::quoted(text));
        case Kind::SameCurrency:
            return fmt::format("the invoice is written in {} already", currency);
        case Kind::AccountingCurrency:
            return fmt::format("{} is the accounting currency of this invoice", currency);
    }
    return {};
}

namespace {

using money::decimal::Decimal;
using tovik_format_en16931::term_meta::SemanticType;

constexpr std::string_view DERIVED[] = {"BT-106", "BT-107", "BT-108", "BT-109", "BT-110", "BT-111",
                                        "BT-112", "BT-115", "BT-116", "BT-117", "BT-131"};

bool derived(std::string_view term) {
    for (auto d : DERIVED) {
        if (d == term) return true;
    }
    return false;
}

MetaError command(CommandError error) { return MetaError{MetaError::Command{std::move(error)}}; }

}  // namespace

std::expected<void, MetaError> collect(const tovik_format_en16931::form::FormGroup& group,
                                       const Decimal& rate, std::vector<Conversion>& entries) {
    for (const auto& field : group.fields) {
        if (field.meta == nullptr) continue;
        const auto type = field.meta->semantic;
        if (type != SemanticType::Amount && type != SemanticType::UnitPriceAmount) continue;
        if (derived(field.meta->id)) continue;
        for (std::size_t j = 0; j < field.values.size(); ++j) {
            const auto text = hu::trimmed(field.values[j].text);
            if (text.empty()) continue;
            auto value = amount::parse(field.meta->id, text);
            if (!value) return std::unexpected(command(std::move(value).error()));
            auto product = value->checked_mul(rate);
            if (!product)
                return std::unexpected(command(CommandError::calculation(
                    calc_graph::graph::CalcError::overflow("amount × rate"))));
            std::string written;
            if (type == SemanticType::UnitPriceAmount) {
                auto bounded = amount::within(field.meta->id, *product);
                if (!bounded) return std::unexpected(command(std::move(bounded).error()));
                written = amount::text(*product);
            } else {
                const Decimal rounded = product->round(2, money::decimal::Rounding::HalfUp).first;
                auto bounded = amount::within(field.meta->id, rounded);
                if (!bounded) return std::unexpected(command(std::move(bounded).error()));
                written = rounded.to_string_fixed(2);
            }
            entries.push_back(
                {fmt::format("{}#{}", field.key, j), field.meta->id, std::move(written)});
        }
    }
    for (const auto& child : group.groups) TOVIK_TRY_VOID(collect(child, rate, entries));
    return {};
}

std::expected<void, MetaError> apply(const ConvertCurrency& r, Run& run) {
    const auto rate_text = hu::trimmed(r.rate);
    auto rate = amount::parse("rate", rate_text);
    if (!rate || rate->is_negative() || rate->is_zero())
        return std::unexpected(MetaError::refused(Refused{Refused::Kind::Rate, rate_text, {}}));
    const auto target = TOVIK_TRY(hu::currency_code("BT-5", r.currency));
    auto read = TOVIK_TRY(hu::read(run));
    if (target == hu::value_text(read.invoice.currency))
        return std::unexpected(
            MetaError::refused(Refused{Refused::Kind::SameCurrency, {}, target}));
    if (target == hu::value_text(read.invoice.vat_accounting_currency))
        return std::unexpected(
            MetaError::refused(Refused{Refused::Kind::AccountingCurrency, {}, target}));
    const auto form = tovik_format_en16931::form::FormGroup::build(read.invoice, read.binding);
    std::vector<Conversion> entries;
    TOVIK_TRY_VOID(collect(form, *rate, entries));

    TOVIK_TRY_VOID(hu::set_value(run, "/BG-22/BT-110", {}, Subject::implied("BT-110")));
    TOVIK_TRY_VOID(run.set("/BT-5", target, Subject::given("BT-5")));
    for (auto& entry : entries)
        TOVIK_TRY_VOID(hu::set_value(run, std::move(entry.key), std::move(entry.text),
                                     Subject::implied(entry.term)));

    const auto changed_read = TOVIK_TRY(run.invoice());
    const auto& changed = *changed_read;
    for (std::size_t i = 0; i < changed.lines.size(); ++i) {
        const auto& line = changed.lines[i];
        Decimal quantity;
        if (line.quantity && !hu::trimmed(line.quantity->text).empty()) {
            auto parsed = amount::parse("BT-129", hu::trimmed(line.quantity->text));
            if (!parsed) return std::unexpected(command(std::move(parsed).error()));
            quantity = *parsed;
        }
        const auto net = TOVIK_TRY(hu::line_net(line, quantity));
        TOVIK_TRY_VOID(hu::set_value(run, fmt::format("/BG-25[{}]/BT-131", i), net,
                                     Subject::implied("BT-131")));
    }
    // Every converted amount now says the new currency (UBL carries it on
    // every amount; the VAT total in accounting currency keeps its own).
    auto restated =
        run.exec(tovik_xml_patch::Command{tovik_xml_patch::Command::RestateCurrencies{}},
                 Subject::implied("BT-5"));
    if (!restated) return std::unexpected(std::move(restated).error());
    return hu::restate_tax_total(run);
}
std::string headline(const ConvertCurrency& r) {
    return fmt::format("Convert the invoice to {}", hu::trimmed(r.currency));
}
std::vector<Argument> arguments(const ConvertCurrency& r) {
    return {Argument::plain(fmt::format("currency {}", hu::trimmed(r.currency))),
            Argument::plain(fmt::format("rate {}", hu::trimmed(r.rate)))};
}

}  // namespace tovik_commands::meta::convert_currency
