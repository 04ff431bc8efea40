#include "actions/shared/allowance_charge.hpp"

#include <fmt/format.h>
#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta/shared/implied.hpp>
#include <tovik_commands/meta/shared/vat.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/document_amounts.hpp"
#include "actions/shared/lines_figures.hpp"
#include "framework/text.hpp"

namespace tovik_commands::meta::allowance_charge {

namespace {

// No entry at that position on document level.
struct NoDocumentEntry {
    std::string_view word;
    std::size_t at = 0;
    std::size_t count = 0;
    std::string message() const {
        return fmt::format("there is no {} {}, the invoice carries {}", word, text::ordinal(at),
                           count);
    }
};

// No entry at that position on the line.
struct NoLineEntry {
    std::string_view word;
    std::size_t at = 0;
    std::string message() const { return fmt::format("the line has no {} {}", word, at); }
};

std::size_t document_count(const Terms& terms,
                           const tovik_format_en16931::terms::invoice::Invoice& invoice) {
    return terms.charge ? invoice.charges.size() : invoice.allowances.size();
}

std::expected<void, MetaError> check_document_position(const Run& run, const Terms& terms,
                                                       std::size_t at) {
    const auto invoice = TOVIK_TRY(run.invoice());
    const std::size_t count = document_count(terms, *invoice);
    if (at >= count)
        return std::unexpected(MetaError::refused(NoDocumentEntry{terms.word, at, count}));
    return {};
}

std::string key_of(std::string_view entry, std::string_view term) {
    return fmt::format("{}/{}", entry, term);
}

// Blank: the empty text, which removes the amount; else the rounded amount
// with two decimals.
std::expected<std::string, MetaError> written_amount(std::string_view term,
                                                     const std::optional<std::string>& text) {
    const auto amount = TOVIK_TRY(document_amounts::money(term, text));
    if (!amount) return std::string();
    return amount->to_string_fixed(2);
}

// Blank: the empty text; else the number as it was given, neither rounded nor
// range-checked.
std::expected<std::string, MetaError> written_number(std::string_view term,
                                                     const std::optional<std::string>& text) {
    const auto number = TOVIK_TRY(document_amounts::number(term, text));
    if (!number) return std::string();
    return amount::text(*number);
}

std::string_view trimmed(const std::optional<std::string>& text) {
    return text ? text::trim(*text) : std::string_view();
}

std::vector<money::decimal::Decimal>& entries(const Terms& terms, implied::LineNet& figures) {
    return terms.charge ? figures.charges : figures.allowances;
}

// What an add or a change writes, in the order of the fields: a value is
// written where there is one, an empty text removes the field.
struct Values {
    std::string amount;
    std::optional<std::string> base_amount, percentage, vat_category, vat_rate, reason, reason_code;
};

std::expected<void, MetaError> write_values(Run& run, const Terms& t, const std::string& k,
                                            const Values& values) {
    const std::pair<std::string_view, const std::optional<std::string>*> fields[] = {
        {t.base_amount, &values.base_amount},
        {t.percentage, &values.percentage},
        {t.vat_category, &values.vat_category},
        {t.vat_rate, &values.vat_rate},
        {t.reason, &values.reason},
        {t.reason_code, &values.reason_code}};
    TOVIK_TRY_VOID(run.set(key_of(k, t.amount), values.amount, Subject::given(t.amount)));
    for (const auto& [term, value] : fields)
        if (*value) TOVIK_TRY_VOID(run.set(key_of(k, term), **value, Subject::given(term)));
    return {};
}

// The values of an add: what is given and not blank.
std::expected<Values, MetaError> added_values(const Terms& t, const Given& given,
                                              const money::decimal::Decimal& amount) {
    Values values;
    values.amount = amount.to_string_fixed(2);
    if (const auto base = TOVIK_TRY(document_amounts::money(t.base_amount, given.base_amount)))
        values.base_amount = base->to_string_fixed(2);
    if (const auto percentage = TOVIK_TRY(document_amounts::number(t.percentage, given.percentage)))
        values.percentage = amount::text(*percentage);
    if (!trimmed(given.reason).empty()) values.reason = std::string(trimmed(given.reason));
    if (!trimmed(given.reason_code).empty())
        values.reason_code = std::string(trimmed(given.reason_code));
    return values;
}

// The values of a change: every field given (a blank one removes the field).
std::expected<Values, MetaError> changed_values(const Terms& t, const Given& given,
                                                const money::decimal::Decimal& amount) {
    Values values;
    values.amount = amount.to_string_fixed(2);
    if (given.base_amount)
        values.base_amount = TOVIK_TRY(written_amount(t.base_amount, given.base_amount));
    if (given.percentage)
        values.percentage = TOVIK_TRY(written_number(t.percentage, given.percentage));
    if (given.reason) values.reason = std::string(trimmed(given.reason));
    if (given.reason_code) values.reason_code = std::string(trimmed(given.reason_code));
    return values;
}

}  // namespace

std::expected<void, MetaError> add_document(Run& run, const Terms& t, const Given& given) {
    const auto amount = TOVIK_TRY(document_amounts::money(t.amount, given.amount));
    if (!amount) return std::unexpected(MetaError{MetaError::Missing{t.amount}});
    // A charge's base amount and percentage are checked before its category,
    // an allowance's after it: the first failing check names the refusal.
    std::optional<Values> values;
    if (t.charge) values = TOVIK_TRY(added_values(t, given, *amount));
    const std::string_view category = text::trim(*given.vat_category);
    if (category.empty()) return std::unexpected(MetaError{MetaError::Missing{t.vat_category}});
    if (!values) values = TOVIK_TRY(added_values(t, given, *amount));
    const auto rate = TOVIK_TRY(document_amounts::number(t.vat_rate, *given.vat_rate));
    {
        const auto invoice = TOVIK_TRY(run.invoice());
        TOVIK_TRY_VOID(vat::ensure_rate(run, *invoice, category, rate));
    }
    values->vat_category = std::string(category);
    if (rate) values->vat_rate = amount::text(*rate);
    const std::string k = TOVIK_TRY(run.create(fmt::format("/{}", t.group)));
    return write_values(run, t, k, *values);
}

std::expected<void, MetaError> set_document(Run& run, const Terms& t, std::size_t at,
                                            const Given& given) {
    TOVIK_TRY_VOID(check_document_position(run, t, at));
    const auto amount = TOVIK_TRY(document_amounts::money(t.amount, given.amount));
    if (!amount) return std::unexpected(MetaError{MetaError::Missing{t.amount}});
    const std::string_view category = text::trim(*given.vat_category);
    if (category.empty()) return std::unexpected(MetaError{MetaError::Missing{t.vat_category}});
    const auto rate = TOVIK_TRY(document_amounts::number(t.vat_rate, *given.vat_rate));
    {
        const auto invoice = TOVIK_TRY(run.invoice());
        TOVIK_TRY_VOID(vat::ensure_rate(run, *invoice, category, rate));
    }
    Values values = TOVIK_TRY(changed_values(t, given, *amount));
    values.vat_category = std::string(category);
    if (*given.vat_rate) values.vat_rate = TOVIK_TRY(written_number(t.vat_rate, *given.vat_rate));
    return write_values(run, t, fmt::format("/{}[{}]", t.group, at), values);
}

std::expected<void, MetaError> remove_document(Run& run, const Terms& t, std::size_t at) {
    TOVIK_TRY_VOID(check_document_position(run, t, at));
    TOVIK_TRY(run.exec(tovik_xml_patch::Command{tovik_xml_patch::Command::DeleteInstance{
                           fmt::format("/{}[{}]", t.group, at)}},
                       Subject::structure()));
    return {};
}

namespace {

// The line's position, its net figures and a check of the entry's position
// (none for an add).
struct OnLine {
    std::size_t position = 0;
    implied::LineNet figures;
};

std::expected<OnLine, MetaError> on_line(const Run& run, const Terms& t, const line::LineRef& ref,
                                         std::optional<std::size_t> at) {
    const auto invoice = TOVIK_TRY(run.invoice());
    OnLine out;
    out.position = TOVIK_TRY(ref.resolve(*invoice));
    const auto& line = invoice->lines[out.position];
    const std::size_t count = t.charge ? line.charges.size() : line.allowances.size();
    if (at && *at >= count) return std::unexpected(MetaError::refused(NoLineEntry{t.word, *at}));
    return out;
}

std::expected<implied::LineNet, MetaError> figures_of(const Run& run, std::size_t position) {
    const auto invoice = TOVIK_TRY(run.invoice());
    const auto& line = invoice->lines[position];
    const auto quantity = TOVIK_TRY(lines_figures::quantity_of(line));
    return TOVIK_TRY(implied::LineNet::of(line, quantity));
}

std::expected<void, MetaError> write_net(Run& run, std::size_t position, const std::string& net) {
    return run.set(fmt::format("/BG-25[{}]/BT-131", position), net, Subject::implied("BT-131"));
}

}  // namespace

std::expected<void, MetaError> add_line(Run& run, const Terms& t, const line::LineRef& ref,
                                        const Given& given) {
    const std::size_t p = TOVIK_TRY(on_line(run, t, ref, std::nullopt)).position;
    const auto amount = TOVIK_TRY(document_amounts::money(t.amount, given.amount));
    if (!amount) return std::unexpected(MetaError{MetaError::Missing{t.amount}});
    const Values values = TOVIK_TRY(added_values(t, given, *amount));
    auto figures = TOVIK_TRY(figures_of(run, p));
    entries(t, figures).push_back(*amount);
    const std::string net = TOVIK_TRY(figures.amount());
    const std::string k = TOVIK_TRY(run.create(fmt::format("/BG-25[{}]/{}", p, t.group)));
    TOVIK_TRY_VOID(write_values(run, t, k, values));
    return write_net(run, p, net);
}

std::expected<void, MetaError> set_line(Run& run, const Terms& t, const line::LineRef& ref,
                                        std::size_t at, const Given& given) {
    const std::size_t p = TOVIK_TRY(on_line(run, t, ref, at)).position;
    const auto amount = TOVIK_TRY(document_amounts::money(t.amount, given.amount));
    if (!amount) return std::unexpected(MetaError{MetaError::Missing{t.amount}});
    auto figures = TOVIK_TRY(figures_of(run, p));
    entries(t, figures).at(at) = *amount;
    const std::string net = TOVIK_TRY(figures.amount());
    const Values values = TOVIK_TRY(changed_values(t, given, *amount));
    TOVIK_TRY_VOID(write_values(run, t, fmt::format("/BG-25[{}]/{}[{}]", p, t.group, at), values));
    return write_net(run, p, net);
}

std::expected<void, MetaError> remove_line(Run& run, const Terms& t, const line::LineRef& ref,
                                           std::size_t at) {
    const std::size_t p = TOVIK_TRY(on_line(run, t, ref, at)).position;
    auto figures = TOVIK_TRY(figures_of(run, p));
    auto& list = entries(t, figures);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    const std::string net = TOVIK_TRY(figures.amount());
    TOVIK_TRY(run.exec(tovik_xml_patch::Command{tovik_xml_patch::Command::DeleteInstance{
                           fmt::format("/BG-25[{}]/{}[{}]", p, t.group, at)}},
                       Subject::structure()));
    return write_net(run, p, net);
}

std::vector<action::Argument> line_chips(const Given& given, bool trim) {
    auto shown = [&](const std::optional<std::string>& text) -> std::optional<std::string> {
        if (!text) return std::nullopt;
        if (!trim) return *text;
        if (text::trim(*text).empty()) return std::nullopt;
        return std::string(text::trim(*text));
    };
    std::vector<action::Argument> out{action::Argument::amount(given.amount)};
    if (auto percentage = shown(given.percentage))
        out.push_back(action::Argument::plain(fmt::format("{} %", *percentage)));
    if (auto reason = shown(given.reason))
        out.push_back(action::Argument::plain(*reason));
    else if (auto code = shown(given.reason_code))
        out.push_back(action::Argument::plain(*code));
    return out;
}

}  // namespace tovik_commands::meta::allowance_charge
