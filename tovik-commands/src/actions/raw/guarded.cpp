// Raw writes of the terms that typed actions look after: the value goes the
// typed way, so that a form writing a field by its key leaves the same
// document as the typed action would, before the totals follow.

#include "actions/raw/guarded.hpp"

#include <charconv>
#include <optional>

#include <fmt/core.h>
#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta/header/set_currency.hpp>
#include <tovik_commands/meta/header/set_invoice_type.hpp>
#include <tovik_commands/meta/header/set_tax_point_date.hpp>
#include <tovik_commands/meta/header/set_vat_accounting_currency.hpp>
#include <tovik_commands/meta/shared/vat.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/lines_figures.hpp"
#include "framework/text.hpp"

namespace tovik_commands::meta::set_field::guarded {
namespace {

using money::decimal::Decimal;
using tovik_format_en16931::terms::OptValue;

// Where a guarded term stands: in the document itself, or in the instance
// of a repeatable group the key names by its index.
enum class Where : std::uint8_t { Document, Line, Allowance, Charge };

// What the key says apart from the term: the instance's position, if any.
struct Place {
    std::string key;
    std::string_view term;
    std::size_t at = 0;
};

using Write = std::expected<void, MetaError> (*)(Run&, const Place&, std::string);

std::expected<void, MetaError> plain(Run& run, const Place& place, std::string value) {
    auto done = run.exec(
        tovik_xml_patch::Command{tovik_xml_patch::Command::SetValue{place.key, std::move(value)}},
        Subject::given(place.term));
    if (!done) return std::unexpected(std::move(done).error());
    return {};
}

std::expected<void, MetaError> type_code(Run& run, const Place&, std::string value) {
    return set_invoice_type::apply(set_invoice_type::SetInvoiceType{std::move(value)}, run);
}

// A code the list does not know is written all the same: that is what an
// edit by key is for.
std::expected<void, MetaError> invoice_currency(Run& run, const Place&, std::string value) {
    return set_currency::write(run, std::move(value));
}

std::expected<void, MetaError> accounting_currency(Run& run, const Place&, std::string value) {
    return set_vat_accounting_currency::apply(
        set_vat_accounting_currency::SetVatAccountingCurrency{std::move(value)}, run);
}

// The tax point is a date or a code: naming one takes the other away. An
// emptied one only goes itself.
std::expected<void, MetaError> tax_point_date(Run& run, const Place& place, std::string value) {
    if (value.empty()) return plain(run, place, std::move(value));
    return set_tax_point_date::apply({std::move(value), std::nullopt}, run);
}

std::expected<void, MetaError> tax_point_code(Run& run, const Place& place, std::string value) {
    if (value.empty()) return plain(run, place, std::move(value));
    return set_tax_point_date::apply({std::nullopt, std::move(value)}, run);
}

std::string_view text_of(const OptValue& value) {
    return value ? text::trim(value->text) : std::string_view();
}

std::expected<std::optional<Decimal>, MetaError> rate_of(std::string_view term,
                                                         const OptValue& value) {
    const auto text = text_of(value);
    if (text.empty()) return std::optional<Decimal>();
    auto parsed = amount::parse(term, text);
    if (!parsed) return std::unexpected(MetaError{MetaError::Command{std::move(parsed).error()}});
    return std::optional<Decimal>(*parsed);
}

// A line's category or rate: the breakdown gets the entry that taxes the
// line as it now stands, and loses the one nothing falls into any more. A
// category that is empty or on no list is refused as the typed action
// refuses it, rather than closing the entry that taxed the line; a rate is
// written in the text the typed action writes ("+7.50" as "7.50").
std::expected<void, MetaError> line_vat(Run& run, const Place& place, std::string value) {
    if (place.term == "BT-151") {
        value = std::string(TOVIK_TRY(vat::category(value)));
    } else if (auto rate = TOVIK_TRY(vat::rate(std::string_view(value)))) {
        value = amount::text(*rate);
    }
    TOVIK_TRY_VOID(plain(run, place, std::move(value)));
    {
        const auto invoice = TOVIK_TRY(run.invoice());
        if (place.at < invoice->lines.size() && invoice->lines[place.at].vat) {
            const auto& vat = *invoice->lines[place.at].vat;
            if (auto category = vat::category(text_of(vat.category_code))) {
                const auto rate = TOVIK_TRY(rate_of("BT-152", vat.rate));
                TOVIK_TRY_VOID(vat::ensure(run, *invoice, *category, rate));
            }
        }
    }
    return vat::close_empty(run);
}

// What a line's price discount becomes when its net or gross price at the
// place takes the value, as the price action works it out: the gross price
// less the net price, or empty once the gross price goes; none where it
// stays as it is. A net price turns into the text the price action writes.
// Where a price is no number yet (a form being filled in) the discount stays,
// as the line's net amount does. The reading goes before anything is written.
std::optional<std::string> discount_after(const InvoiceRef& invoice, const Place& place,
                                          std::string& value) {
    if (place.at >= invoice->lines.size()) return std::nullopt;
    const auto& line = invoice->lines[place.at];
    const auto* price = line.price ? &*line.price : nullptr;
    Decimal net;  // unread where the gross price goes blank: nothing is worked out then
    std::string_view gross;
    if (place.term == "BT-146") {
        auto read = lines_figures::bounded("BT-146", value);
        if (!read) return std::nullopt;
        net = *read;
        value = amount::text(net);
        gross = price ? text_of(price->gross_price) : std::string_view();
    } else {
        gross = value;
        if (!gross.empty()) {
            auto read = lines_figures::bounded(
                "BT-146", price ? text_of(price->net_price) : std::string_view());
            if (!read) return std::nullopt;
            net = *read;
        }
    }
    auto discount = lines_figures::discount_following(line, gross, net);
    if (!discount) return std::nullopt;
    return std::move(*discount);
}

// A line's net or gross price, with the price discount that follows it.
std::expected<void, MetaError> line_price(Run& run, const Place& place, std::string value) {
    std::optional<std::string> discount;
    {
        const auto invoice = TOVIK_TRY(run.invoice());
        discount = discount_after(invoice, place, value);
    }
    if (!discount) return plain(run, place, std::move(value));
    return lines_figures::write_price_pair(
        run, {place.key, std::move(value), Subject::given(place.term)},
        {fmt::format("/BG-25[{}]/BG-29/BT-147", place.at), std::move(*discount),
         Subject::implied("BT-147")});
}

// A document allowance's or charge's category or rate: a rate new to a
// category the breakdown holds gets its own entry.
template <Where W>
std::expected<void, MetaError> document_vat(Run& run, const Place& place, std::string value) {
    TOVIK_TRY_VOID(plain(run, place, std::move(value)));
    const auto invoice = TOVIK_TRY(run.invoice());
    const auto& entries = [&]() -> const auto& {
        if constexpr (W == Where::Allowance)
            return invoice->allowances;
        else
            return invoice->charges;
    }
    ();
    if (place.at >= entries.size()) return {};
    const auto& entry = entries[place.at];
    const auto rate =
        TOVIK_TRY(rate_of(W == Where::Allowance ? "BT-96" : "BT-103", entry.vat_rate));
    return vat::ensure_rate(run, *invoice, text_of(entry.vat_category), rate);
}

struct Guard {
    std::string_view term;
    Where where;
    Write write;
    std::string_view within = {};  // the group inside the instance, if any
};

constexpr Guard GUARDS[] = {
    {"BT-3", Where::Document, type_code},
    {"BT-5", Where::Document, invoice_currency},
    {"BT-6", Where::Document, accounting_currency},
    {"BT-7", Where::Document, tax_point_date},
    {"BT-8", Where::Document, tax_point_code},
    {"BT-151", Where::Line, line_vat, "/BG-30"},
    {"BT-152", Where::Line, line_vat, "/BG-30"},
    {"BT-146", Where::Line, line_price, "/BG-29"},
    {"BT-148", Where::Line, line_price, "/BG-29"},
    {"BT-95", Where::Allowance, document_vat<Where::Allowance>},
    {"BT-96", Where::Allowance, document_vat<Where::Allowance>},
    {"BT-102", Where::Charge, document_vat<Where::Charge>},
    {"BT-103", Where::Charge, document_vat<Where::Charge>},
};

// The index of "/BG-25[3]" at the start of the text, and the rest after it.
std::optional<std::size_t> instance(std::string_view& rest, std::string_view group) {
    if (!rest.starts_with(group) || rest.size() <= group.size() || rest[group.size()] != '[')
        return std::nullopt;
    rest.remove_prefix(group.size() + 1);
    std::size_t at = 0;
    auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), at);
    if (error != std::errc() || end == rest.data() || end == rest.data() + rest.size() ||
        *end != ']')
        return std::nullopt;
    rest.remove_prefix(static_cast<std::size_t>(end - rest.data()) + 1);
    return at;
}

// Whether the key names the guarded term where it stands (its one value:
// no slot, or slot 0), and in which instance.
std::optional<std::size_t> placed(std::string_view key, const Guard& guard) {
    if (key.ends_with("#0")) key.remove_suffix(2);
    const std::string tail = fmt::format("/{}", guard.term);
    if (!key.ends_with(tail)) return std::nullopt;
    std::string_view rest = key.substr(0, key.size() - tail.size());
    switch (guard.where) {
        case Where::Document:
            if (rest.empty()) return 0;
            return std::nullopt;
        case Where::Line: {
            auto at = instance(rest, "/BG-25");
            if (at && rest == guard.within) return at;
            return std::nullopt;
        }
        case Where::Allowance:
        case Where::Charge: {
            auto at = instance(rest, guard.where == Where::Allowance ? "/BG-20" : "/BG-21");
            if (at && rest.empty()) return at;
            return std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

std::expected<void, MetaError> write(Run& run, std::string_view key, std::string_view term,
                                     std::string value) {
    for (const auto& guard : GUARDS) {
        if (guard.term != term) continue;
        if (auto at = placed(key, guard))
            return guard.write(run, Place{std::string(key), term, *at}, std::move(value));
    }
    return plain(run, Place{std::string(key), term}, std::move(value));
}

}  // namespace tovik_commands::meta::set_field::guarded
