// `set_line_price`: net price, gross price, discount, base quantity and its
// unit of one line, with the discount and the net amount worked out.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/lines/set_line_price.hpp>
#include <tovik_commands/meta/shared/implied.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "actions/shared/lines_figures.hpp"
#include "framework/text.hpp"

namespace tovik_commands::meta::set_line_price {

namespace {
constexpr std::string_view ALIASES[] = {"unit price", "price", "price per piece", "net price",
                                        "line price"};

std::string_view trimmed(const tovik_format_en16931::terms::OptValue& value) {
    return value ? text::trim(value->text) : std::string_view();
}
}  // namespace

std::string_view SetLinePrice::label() { return "Change the price of a line"; }
std::string_view SetLinePrice::doc() {
    return " Sets the price of one line: the net price, the gross price and its\n"
           " discount, and the quantity the price is quoted per. The line net amount\n"
           " follows from them, and the totals follow from that.\n";
}
std::span<const std::string_view> SetLinePrice::aliases() { return ALIASES; }
std::span<const std::string_view> SetLinePrice::fixes() { return {}; }

std::expected<void, MetaError> apply(const SetLinePrice& record, Run& run) {
    const auto invoice = TOVIK_TRY(run.invoice());
    auto at = record.line.resolve(*invoice);
    if (!at) return std::unexpected(at.error());
    const auto& line = invoice->lines[*at];
    auto price = lines_figures::bounded("BT-146", record.net_price);
    if (!price) return std::unexpected(price.error());
    // Absent: the line's own base quantity stays; empty: cleared.
    std::optional<std::optional<std::uint32_t>> base;
    if (record.base_quantity) {
        const std::string_view given = text::trim(*record.base_quantity);
        if (given.empty()) {
            base = std::optional<std::uint32_t>();
        } else {
            auto whole = implied::base_quantity(given);
            if (!whole) return std::unexpected(whole.error());
            base = std::optional<std::uint32_t>(*whole);
        }
    }
    auto quantity = lines_figures::quantity_of(line);
    if (!quantity) return std::unexpected(quantity.error());
    auto figures = implied::LineNet::of(line, *quantity);
    if (!figures) return std::unexpected(figures.error());
    figures->net_price = *price;
    if (base) figures->base_quantity = *base;
    auto net = figures->amount();
    if (!net) return std::unexpected(net.error());

    // The discount: as given, else worked out from the gross price.
    std::optional<std::string> discount;
    Subject discount_subject = Subject::given("BT-147");
    if (record.price_discount) {
        discount = std::string(text::trim(*record.price_discount));
    } else {
        std::string_view gross = record.gross_price ? text::trim(*record.gross_price)
                                 : line.price       ? trimmed(line.price->gross_price)
                                                    : std::string_view();
        discount = TOVIK_TRY(lines_figures::discount_following(line, gross, *price));
        discount_subject = Subject::implied("BT-147");
    }

    const std::string group = fmt::format("/BG-25[{}]/BG-29", *at);
    TOVIK_TRY_VOID(run.set(group + "/BT-146", amount::text(*price), Subject::given("BT-146")));
    if (discount && record.gross_price) {
        TOVIK_TRY_VOID(lines_figures::write_price_pair(
            run, {group + "/BT-147", *discount, discount_subject},
            {group + "/BT-148", std::string(text::trim(*record.gross_price)),
             Subject::given("BT-148")}));
    } else if (discount) {
        TOVIK_TRY_VOID(run.set(group + "/BT-147", *discount, discount_subject));
    } else if (record.gross_price) {
        TOVIK_TRY_VOID(
            run.set(group + "/BT-148", text::trim(*record.gross_price), Subject::given("BT-148")));
    }
    if (base)
        TOVIK_TRY_VOID(run.set(group + "/BT-149", *base ? std::to_string(**base) : std::string(),
                               Subject::given("BT-149")));
    if (record.base_quantity_unit)
        TOVIK_TRY_VOID(run.set(group + "/BT-150", text::trim(*record.base_quantity_unit),
                               Subject::given("BT-150")));
    return run.set(fmt::format("/BG-25[{}]/BT-131", *at), *net, Subject::implied("BT-131"));
}

std::string headline(const SetLinePrice& record) {
    return fmt::format("Change line {}", record.line.id);
}

std::vector<action::Argument> arguments(const SetLinePrice& record) {
    std::vector<action::Argument> out{action::Argument::amount(record.net_price)};
    if (record.base_quantity && !text::trim(*record.base_quantity).empty())
        out.push_back(
            action::Argument::plain(fmt::format("je {}", text::trim(*record.base_quantity))));
    if (record.gross_price && !text::trim(*record.gross_price).empty())
        out.push_back(
            action::Argument::plain(fmt::format("brutto {}", text::trim(*record.gross_price))));
    return out;
}

}  // namespace tovik_commands::meta::set_line_price
