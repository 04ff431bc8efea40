// `add_line`: a complete new invoice line after the existing ones, with its
// net amount worked out and a VAT breakdown entry for its category and rate;
// and the next free numeric line identifier.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/add_line.hpp>
#include <tovik_commands/meta/shared/implied.hpp>
#include <tovik_commands/meta/shared/vat.hpp>

#include <optional>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>
#include <tovik_formats.hpp>

#include "framework/text.hpp"

namespace tovik_commands::meta::add_line {

namespace {
constexpr std::string_view ALIASES[] = {"add line", "insert line", "new line",
                                        "add item", "add row",     "add entry"};

struct Refused {
    std::string line;
    std::string message() const { return fmt::format("line {} is already there", line); }
};

MetaError command(CommandError error) { return MetaError{MetaError::Command{std::move(error)}}; }

// The amount of an argument, parsed and range-checked under the term.
std::expected<money::decimal::Decimal, MetaError> bounded(std::string_view term,
                                                          std::string_view given) {
    auto parsed = amount::parse(term, given);
    if (!parsed) return std::unexpected(command(parsed.error()));
    auto checked = amount::within(term, *parsed);
    if (!checked) return std::unexpected(command(checked.error()));
    return *checked;
}
}  // namespace

std::string_view AddLine::label() { return "Add a complete new invoice line"; }
std::string_view AddLine::doc() {
    return " Adds a complete invoice line, with everything the model requires.\n";
}
std::span<const std::string_view> AddLine::aliases() { return ALIASES; }
std::span<const std::string_view> AddLine::fixes() { return {}; }

std::expected<void, MetaError> apply(const AddLine& record, Run& run) {
    std::optional<InvoiceRef> invoice(TOVIK_TRY(run.invoice()));
    const std::string_view identifier = text::trim(record.identifier);
    for (const auto& line : (*invoice)->lines)
        if (line.identifier && text::trim(line.identifier->text) == identifier)
            return std::unexpected(MetaError::refused(Refused{std::string(identifier)}));
    auto quantity = bounded("BT-129", record.quantity);
    if (!quantity) return std::unexpected(quantity.error());
    auto price = bounded("BT-146", record.net_price);
    if (!price) return std::unexpected(price.error());
    auto category = vat::category(record.vat_category);
    if (!category) return std::unexpected(category.error());
    std::optional<std::string_view> rate_given;
    if (record.vat_rate) rate_given = *record.vat_rate;
    auto rate = vat::rate(rate_given);
    if (!rate) return std::unexpected(rate.error());
    implied::LineNet figures;
    figures.quantity = *quantity;
    figures.net_price = *price;
    auto net = figures.amount();
    if (!net) return std::unexpected(net.error());
    const bool entry = vat::position((*invoice)->vat_breakdowns, *category, *rate).has_value();
    // The writes read the text on from this reading, which they can take
    // over only when nothing else holds it.
    invoice.reset();
    if (!entry) TOVIK_TRY_VOID(vat::open(run, *category, *rate));
    auto key = run.create("/BG-25");
    if (!key) return std::unexpected(key.error());
    const std::string& k = *key;
    // The line's values are written from one reading of the text with the
    // new line; only a value the new line has no element for reads it again.
    std::vector<ValueWrite> writes;
    writes.push_back({k + "/BT-126", std::string(identifier), Subject::given("BT-126")});
    writes.push_back({k + "/BT-129", amount::text(*quantity), Subject::given("BT-129")});
    writes.push_back(
        {k + "/BT-130", std::string(text::trim(record.unit)), Subject::given("BT-130")});
    writes.push_back({k + "/BT-131", *net, Subject::implied("BT-131")});
    writes.push_back({k + "/BG-29/BT-146", amount::text(*price), Subject::given("BT-146")});
    writes.push_back({k + "/BG-30/BT-151", std::string(*category), Subject::given("BT-151")});
    if (*rate)
        writes.push_back({k + "/BG-30/BT-152", amount::text(**rate), Subject::given("BT-152")});
    writes.push_back(
        {k + "/BG-31/BT-153", std::string(text::trim(record.name)), Subject::given("BT-153")});
    return run.set_all(writes);
}

std::string headline(const AddLine& record) {
    return fmt::format("Add line {}", record.identifier);
}

std::vector<action::Argument> arguments(const AddLine& record) {
    std::vector<action::Argument> out;
    out.push_back(action::Argument::plain(record.name));
    out.push_back(action::Argument::plain(fmt::format("{} {}", record.quantity, record.unit)));
    out.push_back(action::Argument::amount(record.net_price));
    if (record.vat_rate)
        out.push_back(action::Argument::plain(
            fmt::format("{} % ({})", *record.vat_rate, record.vat_category)));
    else
        out.push_back(action::Argument::plain(record.vat_category));
    return out;
}

std::expected<std::string, MetaError> next_line_identifier(std::string_view text) {
    auto read = tovik_formats::read(text);
    if (!read) return std::unexpected(MetaError{MetaError::Unreadable{}});
    std::vector<std::string_view> identifiers;
    identifiers.reserve(read->invoice.lines.size());
    for (const auto& line : read->invoice.lines)
        if (line.identifier) identifiers.push_back(line.identifier->text);
    return text::next_line_identifier(identifiers);
}

}  // namespace tovik_commands::meta::add_line
