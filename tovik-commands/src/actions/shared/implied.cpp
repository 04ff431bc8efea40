// Values implied for one line: net amount, price discount, base quantity.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta/shared/implied.hpp>

#include "framework/text.hpp"

namespace tovik_commands::meta::implied {

using calc_graph::graph::CalcError;
using money::decimal::Decimal;
using money::decimal::Rounding;

namespace {

MetaError command(CommandError error) { return MetaError{MetaError::Command{std::move(error)}}; }
MetaError overflow(const char* operation) {
    return command(CommandError::calculation(CalcError::overflow(operation)));
}

// An amount of the line: absent or blank counts as 0.
std::expected<Decimal, MetaError> figure(const tovik_format_en16931::terms::OptValue& value,
                                         std::string_view term) {
    if (!value || text::trim(value->text).empty()) return Decimal();
    auto parsed = amount::parse(term, value->text);
    if (!parsed) return std::unexpected(command(parsed.error()));
    return *parsed;
}

}  // namespace

std::string Refused::message() const {
    return "the price per base quantity is not worked out here";
}

std::expected<std::uint32_t, MetaError> base_quantity(std::string_view given) {
    auto parsed = amount::parse("BT-149", given);
    if (!parsed) return std::unexpected(command(parsed.error()));
    auto [whole, rest] = parsed->round(0, Rounding::Down);
    static const Decimal LARGEST(4'294'967'295, 0);
    if (!rest.is_zero() || whole <= Decimal() || whole > LARGEST)
        return std::unexpected(MetaError::refused(Refused{}));
    return static_cast<std::uint32_t>(whole.mantissa());
}

std::expected<std::optional<std::string>, MetaError> price_discount(std::string_view gross,
                                                                    const Decimal& net) {
    const std::string_view trimmed = text::trim(gross);
    if (trimmed.empty()) return std::optional<std::string>();
    auto price = amount::parse("BT-148", trimmed);
    if (!price) return std::unexpected(command(price.error()));
    auto difference = price->checked_sub(net);
    if (!difference) return std::unexpected(overflow("BT-148 − BT-146"));
    auto bounded = amount::within("BT-147", *difference);
    if (!bounded) return std::unexpected(command(bounded.error()));
    return std::optional<std::string>(amount::text(*difference));
}

std::expected<LineNet, MetaError> LineNet::of(
    const tovik_format_en16931::terms::lines::InvoiceLine& line, const Decimal& quantity) {
    LineNet net;
    net.quantity = quantity;
    if (line.price) {
        auto price = figure(line.price->net_price, "BT-146");
        if (!price) return std::unexpected(price.error());
        net.net_price = *price;
        if (line.price->base_quantity) {
            auto base = implied::base_quantity(line.price->base_quantity->text);
            if (!base) return std::unexpected(base.error());
            net.base_quantity = *base;
        }
    }
    for (const auto& allowance : line.allowances) {
        auto value = figure(allowance.amount, "BT-136");
        if (!value) return std::unexpected(value.error());
        net.allowances.push_back(*value);
    }
    for (const auto& charge : line.charges) {
        auto value = figure(charge.amount, "BT-141");
        if (!value) return std::unexpected(value.error());
        net.charges.push_back(*value);
    }
    return net;
}

std::expected<std::string, MetaError> LineNet::amount() const {
    auto total = quantity.checked_mul(net_price);
    if (!total) return std::unexpected(overflow("BT-129 × BT-146"));
    if (base_quantity) {
        auto divided = total->div_int(*base_quantity, 8);
        if (!divided) return std::unexpected(overflow("BT-131 ÷ BT-149"));
        total = divided->first;
    }
    for (const auto& allowance : allowances) {
        total = total->checked_sub(allowance);
        if (!total) return std::unexpected(overflow("BT-131 − BT-136"));
    }
    for (const auto& charge : charges) {
        total = total->checked_add(charge);
        if (!total) return std::unexpected(overflow("BT-131 + BT-141"));
    }
    const Decimal rounded = total->round(2, Rounding::HalfUp).first;
    auto bounded = amount::within("BT-131", rounded);
    if (!bounded) return std::unexpected(command(bounded.error()));
    return rounded.to_string_fixed(2);
}

}  // namespace tovik_commands::meta::implied
