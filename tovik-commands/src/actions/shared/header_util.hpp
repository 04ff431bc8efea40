#pragma once

// Helpers shared by the header, party, delivery and payment actions: trimmed
// writes, reading the current text, dates in the document's style, the
// electronic address of a party, and the line net amount worked out from a
// line.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include <fmt/core.h>
#include <money/decimal.hpp>
#include <tovik_commands/amount.hpp>
#include <tovik_commands/date.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/framework/action.hpp>
#include <tovik_commands/meta/shared/contact.hpp>
#include <tovik_commands/meta/shared/identifier.hpp>
#include <tovik_common/expected.hpp>
#include <tovik_common/text.hpp>
#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/codelist.hpp>
#include <tovik_format_en16931/date.hpp>
#include <tovik_formats.hpp>

#include "framework/text.hpp"

namespace tovik_commands::meta::header_util {

// The text without Unicode white space at both ends.
std::string trimmed(std::string_view text);
// Whether an optional text is given and not empty after trimming.
bool counts(const std::optional<std::string>& text);
// The trimmed text of an optional document value; empty when absent.
std::string value_text(const tovik_format_en16931::terms::OptValue& value);

// Writes the trimmed text at the key, subject Given(term).
std::expected<void, MetaError> put(Run& run, std::string key, std::string_view text,
                                   std::string_view term);
// Executes a set-value command at the key with the text (the empty text removes).
std::expected<void, MetaError> set_value(Run& run, std::string key, std::string text,
                                         Subject subject);
// Deletes the instance at the key; an absent instance is an error.
std::expected<void, MetaError> delete_instance(Run& run, std::string key);

// The run's reading of its current text, seen as binding and invoice.
struct RunInvoice {
    tovik_xml_patch::SnapshotPtr snapshot;
    const tovik_format_en16931::binding::SyntaxBinding& binding;
    const tovik_format_en16931::terms::invoice::Invoice& invoice;
};
std::expected<RunInvoice, MetaError> read(const Run& run);

// Reads a date argument and writes it in the binding's date style.
std::expected<std::string, MetaError> date_in_style(
    std::string_view name, std::string_view text,
    const tovik_format_en16931::binding::SyntaxBinding& binding);

// Writes a party's electronic address and its scheme (`terms`: the party
// group, BT-34/BT-49 and the scheme term) from the record's optional fields.
template <class Party, class R>
std::expected<void, MetaError> write_electronic_address(Run& run,
                                                        const identifier::IdentifierTerms& terms,
                                                        const std::optional<Party>& party,
                                                        const R& r);
// The summary of an electronic address: the address ("—" when none is
// given), then "Schema <scheme>" where given.
std::vector<action::Argument> electronic_address_chips(const std::optional<std::string>& address,
                                                       const std::optional<std::string>& scheme);

// The line net amount of one line with the given quantity: quantity × net
// price (÷ whole base quantity), less the line's allowances, plus its
// charges, rounded to two decimals (halves away from zero), as text with two
// decimals.
std::expected<std::string, MetaError> line_net(
    const tovik_format_en16931::terms::lines::InvoiceLine& line,
    const money::decimal::Decimal& quantity);

// The text in double quotes, with quotes, backslashes and control
// characters escaped by a backslash.
std::string quoted(std::string_view text);

// Opens a new preceding invoice reference (BG-3) and gives its key. A syntax
// that carries one at most (CII) refuses a second one with a message that
// says so.
std::expected<std::string, MetaError> add_preceding_reference(Run& run);

// A currency code given for the term (BT-5, BT-6), trimmed; one that is not
// on the currency list is refused before anything is written.
std::expected<std::string, MetaError> currency_code(std::string_view term, std::string_view given);

// On a UBL document, a tax total that still holds VAT breakdowns needs its
// VAT total amount: once the amount was emptied (a new invoice currency), it
// is stated again as 0.00 for the recalculation to work out.
std::expected<void, MetaError> restate_tax_total(Run& run);

// The summary of an address: its first line, "post code city" and the
// country, each where it is given and not empty.
std::vector<action::Argument> address_chips(const std::optional<std::string>& line1,
                                            const std::optional<std::string>& post_code,
                                            const std::optional<std::string>& city,
                                            const std::string& country);

// Summary pieces: "post code city" from the parts given and not empty.
std::string post_code_city(const std::optional<std::string>& post_code,
                           const std::optional<std::string>& city);

// ---- definitions ----

using money::decimal::Decimal;

using tovik_xml_patch::Command;

inline std::string trimmed(std::string_view text) { return std::string(text::trim(text)); }

inline bool counts(const std::optional<std::string>& text) {
    return text && !text::trim(*text).empty();
}

inline std::string value_text(const tovik_format_en16931::terms::OptValue& value) {
    return value ? trimmed(value->text) : std::string();
}

inline std::expected<void, MetaError> put(Run& run, std::string key, std::string_view text,
                                          std::string_view term) {
    return run.set(std::move(key), text::trim(text), Subject::given(term));
}

inline std::expected<void, MetaError> set_value(Run& run, std::string key, std::string text,
                                                Subject subject) {
    auto done = run.exec(Command{Command::SetValue{std::move(key), std::move(text)}}, subject);
    if (!done) return std::unexpected(std::move(done).error());
    return {};
}

inline std::expected<void, MetaError> delete_instance(Run& run, std::string key) {
    auto done = run.exec(Command{Command::DeleteInstance{std::move(key)}}, Subject::structure());
    if (!done) return std::unexpected(std::move(done).error());
    return {};
}

inline std::expected<RunInvoice, MetaError> read(const Run& run) {
    auto snapshot = TOVIK_TRY(run.snapshot());
    const auto& binding = snapshot->binding();
    const auto& invoice = snapshot->invoice();
    return RunInvoice{std::move(snapshot), binding, invoice};
}

inline std::expected<std::string, MetaError> date_in_style(
    std::string_view name, std::string_view text,
    const tovik_format_en16931::binding::SyntaxBinding& binding) {
    auto date = date::parse(name, text);
    if (!date) return std::unexpected(MetaError{MetaError::Command{std::move(date).error()}});
    return tovik_format_en16931::date::write(binding.date_style(), *date);
}

template <class Party, class R>
std::expected<void, MetaError> write_electronic_address(Run& run,
                                                        const identifier::IdentifierTerms& terms,
                                                        const std::optional<Party>& party,
                                                        const R& r) {
    identifier::IdentifierValues values{
        {}, r.electronic_address, r.electronic_address_scheme, false};
    if (party) {
        values.current = value_text(party->electronic_address);
        values.has_scheme = party->electronic_address_scheme.has_value();
    }
    return identifier::write(run, terms, values);
}

// What a scheme given to an identifier writes: "Schema 0088", or "Schema
// entfernt" for an empty one (`name` is the scheme's word).
inline action::Argument scheme_chip(std::string_view name, std::string_view scheme) {
    const auto text = trimmed(scheme);
    return action::Argument::plain(text.empty() ? fmt::format("{} entfernt", name)
                                                : fmt::format("{} {}", name, text));
}

// The summary of an identifier and its scheme as `identifier::write` writes
// them: the trimmed identifier, or "—" when it is emptied or nothing is
// given, then the scheme when it is given and not empty. A scheme given
// alone goes to the identifier the party has, which stays: then the scheme
// is the whole summary, also when it empties it.
inline std::vector<action::Argument> identifier_chips(const std::optional<std::string>& identifier,
                                                      const std::optional<std::string>& scheme,
                                                      std::string_view scheme_name = "Schema") {
    if (!identifier && scheme) return {scheme_chip(scheme_name, *scheme)};
    std::vector<action::Argument> out;
    out.push_back(
        action::Argument::plain(counts(identifier) ? trimmed(*identifier) : std::string("—")));
    if (counts(scheme))
        out.push_back(action::Argument::plain(fmt::format("{} {}", scheme_name, trimmed(*scheme))));
    return out;
}

inline std::vector<action::Argument> electronic_address_chips(
    const std::optional<std::string>& address, const std::optional<std::string>& scheme) {
    return identifier_chips(address, scheme);
}

namespace detail {

struct PriceBase {
    std::string message() const { return "the price per base quantity is not worked out here"; }
};

inline MetaError command(CommandError error) {
    return MetaError{MetaError::Command{std::move(error)}};
}

inline MetaError overflow(std::string op) {
    return command(
        CommandError::calculation(calc_graph::graph::CalcError::overflow(std::move(op))));
}

// An amount of the line, absent or blank as zero.
inline std::expected<Decimal, MetaError> amount_of(
    const tovik_format_en16931::terms::OptValue& value, std::string_view term) {
    if (!value || text::trim(value->text).empty()) return Decimal();
    auto parsed = amount::parse(term, text::trim(value->text));
    if (!parsed) return std::unexpected(command(std::move(parsed).error()));
    return *parsed;
}

}  // namespace detail

inline std::expected<std::string, MetaError> line_net(
    const tovik_format_en16931::terms::lines::InvoiceLine& line, const Decimal& quantity) {
    static const tovik_format_en16931::terms::OptValue NONE;
    const auto& price = line.price ? line.price->net_price : NONE;
    const Decimal net_price = TOVIK_TRY(detail::amount_of(price, "BT-146"));
    std::optional<std::uint32_t> base;
    if (line.price && line.price->base_quantity &&
        !text::trim(line.price->base_quantity->text).empty()) {
        auto parsed = Decimal::parse(text::trim(line.price->base_quantity->text));
        if (!parsed || parsed->is_negative() || parsed->is_zero())
            return std::unexpected(MetaError::refused(detail::PriceBase{}));
        auto whole = parsed->round(0, money::decimal::Rounding::Down);
        if (!whole.second.is_zero() || whole.first.mantissa() > 0xFFFFFFFFu)
            return std::unexpected(MetaError::refused(detail::PriceBase{}));
        base = static_cast<std::uint32_t>(whole.first.mantissa());
    }
    auto net = quantity.checked_mul(net_price);
    if (!net) return std::unexpected(detail::overflow("BT-129 × BT-146"));
    if (base && *base != 1) {
        auto divided = net->div_int(*base, 10);
        if (!divided) return std::unexpected(detail::overflow("BT-131 ÷ BT-149"));
        net = divided->first;
    }
    for (const auto& allowance : line.allowances) {
        const Decimal value = TOVIK_TRY(detail::amount_of(allowance.amount, "BT-136"));
        net = net->checked_sub(value);
        if (!net) return std::unexpected(detail::overflow("BT-131 − BT-136"));
    }
    for (const auto& charge : line.charges) {
        const Decimal value = TOVIK_TRY(detail::amount_of(charge.amount, "BT-141"));
        net = net->checked_add(value);
        if (!net) return std::unexpected(detail::overflow("BT-131 + BT-141"));
    }
    const Decimal rounded = net->round(2, money::decimal::Rounding::HalfUp).first;
    auto bounded = amount::within("BT-131", rounded);
    if (!bounded) return std::unexpected(detail::command(std::move(bounded).error()));
    return rounded.to_string_fixed(2);
}

namespace detail {
struct OnePrecedingReference {
    std::string_view syntax;
    std::string message() const {
        return fmt::format(
            "a {} invoice refers to one preceding invoice at most, and this one does already",
            syntax);
    }
};
}  // namespace detail

inline std::expected<std::string, MetaError> add_preceding_reference(Run& run) {
    const auto before = TOVIK_TRY(read(run));
    auto key = run.create("/BG-3");
    if (key || before.invoice.preceding_invoices.empty()) return key;
    const auto* patch = std::get_if<MetaError::Patch>(&key.error().value);
    if (patch == nullptr || patch->error.kind != tovik_xml_patch::PatchError::Kind::NotCreatable)
        return key;
    return std::unexpected(
        MetaError::refused(detail::OnePrecedingReference{before.binding.label()}));
}

inline std::expected<std::string, MetaError> currency_code(std::string_view term,
                                                           std::string_view given) {
    std::string code = trimmed(given);
    if (!code.empty() && !tovik_format_en16931::codelist::name(term, code))
        return std::unexpected(MetaError{MetaError::NotOnList{term, std::move(code)}});
    return code;
}

inline std::string quoted(std::string_view text) { return tovik_common::text::debug_quoted(text); }

inline std::expected<void, MetaError> restate_tax_total(Run& run) {
    auto now = TOVIK_TRY(read(run));
    if (!now.binding.id().starts_with("ubl")) return {};
    if (now.invoice.vat_breakdowns.empty()) return {};
    if (now.invoice.totals && now.invoice.totals->vat_total) return {};
    return set_value(run, "/BG-22/BT-110", "0.00", Subject::implied("BT-110"));
}

inline std::string post_code_city(const std::optional<std::string>& post_code,
                                  const std::optional<std::string>& city) {
    std::string out;
    if (counts(post_code)) out = trimmed(*post_code);
    if (counts(city)) {
        if (!out.empty()) out += ' ';
        out += trimmed(*city);
    }
    return out;
}

inline std::vector<action::Argument> address_chips(const std::optional<std::string>& line1,
                                                   const std::optional<std::string>& post_code,
                                                   const std::optional<std::string>& city,
                                                   const std::string& country) {
    std::vector<action::Argument> out;
    if (counts(line1)) out.push_back(action::Argument::plain(trimmed(*line1)));
    if (auto place = post_code_city(post_code, city); !place.empty())
        out.push_back(action::Argument::plain(std::move(place)));
    if (auto code = trimmed(country); !code.empty())
        out.push_back(action::Argument::plain(std::move(code)));
    return out;
}

}  // namespace tovik_commands::meta::header_util
