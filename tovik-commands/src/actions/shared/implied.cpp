// Values implied for one line: net amount, price discount, base quantity.

#include <algorithm>
#include <charconv>

#include <fmt/format.h>
#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta/shared/implied.hpp>
#include <tovik_common/expected.hpp>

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

// The terms a line net amount is worked out from.
constexpr std::string_view LINE_FIGURES[] = {"BT-129", "BT-146", "BT-148",
                                             "BT-149", "BT-136", "BT-141"};

// The line position a form key lies in ("/BG-25[3]/BG-29/BT-146" gives 3).
std::optional<std::size_t> line_of(std::string_view key) {
    key = text::trim(key);
    constexpr std::string_view LINE = "/BG-25[";
    if (!key.starts_with(LINE)) return std::nullopt;
    key.remove_prefix(LINE.size());
    std::size_t at = 0;
    auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), at);
    if (error != std::errc() || end == key.data() || end == key.data() + key.size() || *end != ']')
        return std::nullopt;
    return at;
}

// The lines whose figures the run's given values touched, in the order first met.
std::vector<std::size_t> touched_lines(const std::vector<Step>& steps) {
    std::vector<std::size_t> lines;
    for (const auto& step : steps) {
        if (step.subject.kind != Subject::Kind::Given) continue;
        if (std::find(std::begin(LINE_FIGURES), std::end(LINE_FIGURES), step.subject.id) ==
            std::end(LINE_FIGURES))
            continue;
        const auto* set = std::get_if<tovik_xml_patch::Command::SetValue>(&step.command.value);
        if (set == nullptr) continue;
        auto at = line_of(set->key);
        if (at && std::find(lines.begin(), lines.end(), *at) == lines.end()) lines.push_back(*at);
    }
    return lines;
}

bool blank(const tovik_format_en16931::terms::OptValue& value) {
    return !value || text::trim(value->text).empty();
}

// The net amount of a line from its own figures, or why there is none. Unlike
// the typed line actions, a missing quantity or net price is not taken for 0:
// a form being filled in must not turn a stated amount into 0.00.
std::expected<std::string, std::string> worked_out(
    const tovik_format_en16931::terms::lines::InvoiceLine& line) {
    if (blank(line.quantity))
        return std::unexpected(MetaError{MetaError::Missing{"BT-129"}}.message());
    if (!line.price || blank(line.price->net_price))
        return std::unexpected(MetaError{MetaError::Missing{"BT-146"}}.message());
    auto quantity = amount::parse("BT-129", line.quantity->text);
    if (!quantity) return std::unexpected(quantity.error().message());
    auto figures = LineNet::of(line, *quantity);
    if (!figures) return std::unexpected(figures.error().message());
    auto net = figures->amount();
    if (!net) return std::unexpected(net.error().message());
    return *net;
}

// Whether the stated amount already says the worked-out one (numerically).
bool states(const tovik_format_en16931::terms::OptValue& stated, std::string_view worked) {
    if (blank(stated)) return false;
    auto number = money::decimal::Decimal::parse(text::trim(stated->text));
    auto ours = money::decimal::Decimal::parse(worked);
    return number && ours && *number == *ours;
}

}  // namespace

std::expected<std::vector<std::string>, MetaError> follow_line_figures(Run& run) {
    std::vector<std::string> notes;
    const auto lines = touched_lines(run.steps());
    if (lines.empty()) return notes;
    std::vector<ValueWrite> writes;
    {
        const auto invoice = TOVIK_TRY(run.invoice());
        for (auto at : lines) {
            if (at >= invoice->lines.size()) continue;
            const auto& line = invoice->lines[at];
            const std::string name = blank(line.identifier)
                                         ? std::to_string(at + 1)
                                         : std::string(text::trim(line.identifier->text));
            auto net = worked_out(line);
            if (!net) {
                notes.push_back(
                    fmt::format("line {} keeps its stated net amount: {}", name, net.error()));
                continue;
            }
            if (states(line.net_amount, *net)) continue;
            writes.push_back({fmt::format("/BG-25[{}]/BT-131", at), std::move(*net),
                              Subject::implied("BT-131")});
        }
    }
    TOVIK_TRY_VOID(run.set_all(writes));
    return notes;
}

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
