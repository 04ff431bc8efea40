// `make_credit_note`: turn the invoice into a credit note.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/amount.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/make_credit_note.hpp>
#include <tovik_common/expected.hpp>
#include <tovik_format_en16931/binding.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::make_credit_note {

namespace hu = header_util;
using action::Argument;

std::string_view MakeCreditNote::label() { return "Turn the invoice into a credit note"; }
std::string_view MakeCreditNote::doc() {
    return " Turns the invoice into a corrected invoice: type 384, the old number as\n the "
           "reference, and every amount the other way round.\n";
}
std::span<const std::string_view> MakeCreditNote::aliases() {
    static constexpr std::string_view ALIASES[] = {"credit note", "corrective invoice",
                                                   "cancellation invoice", "cancel the invoice",
                                                   "cancellation"};
    return ALIASES;
}
std::span<const std::string_view> MakeCreditNote::fixes() { return {}; }
std::string Refused::message() const {
    switch (kind) {
        case Kind::AlreadyCreditNote:
            return "is already a credit note";
        case Kind::SameNumber:
            return fmt::format("the correction would carry the same number {}", number);
        case Kind::NoNumber:
            return "the invoice has no number for the credit note to refer to — set the invoice "
                   "number first";
    }
    return {};
}

namespace {

using tovik_format_en16931::terms::OptValue;

// Writes the value with its sign flipped, keeping its decimals.
std::expected<void, MetaError> negate(Run& run, std::string_view group, std::string_view term,
                                      const OptValue& value) {
    if (!value) return {};
    auto parsed = amount::parse(term, hu::trimmed(value->text));
    if (!parsed) return std::unexpected(MetaError{MetaError::Command{std::move(parsed).error()}});
    return hu::set_value(run, fmt::format("{}/{}", group, term), amount::text(parsed->negated()),
                         Subject::implied(term));
}

}  // namespace

std::expected<void, MetaError> apply(const MakeCreditNote& r, Run& run) {
    auto first = TOVIK_TRY(hu::read(run));
    const auto& invoice = first.invoice;
    const std::string old_number = hu::value_text(invoice.number);
    if (invoice.type_code && hu::trimmed(invoice.type_code->text) == "384")
        return std::unexpected(MetaError::refused(Refused{Refused::Kind::AlreadyCreditNote, {}}));
    // A credit note refers to the invoice it corrects by its number; without
    // one the reference would be empty and the document inconsistent.
    if (old_number.empty())
        return std::unexpected(MetaError::refused(Refused{Refused::Kind::NoNumber, {}}));
    const std::string number = hu::trimmed(r.number);
    if (number == old_number)
        return std::unexpected(MetaError::refused(Refused{Refused::Kind::SameNumber, old_number}));
    // The new issue date is read before anything is written and written in
    // the document's own date style.
    std::optional<std::string> date;
    if (r.date) date = TOVIK_TRY(hu::date_in_style("BT-2", hu::trimmed(*r.date), first.binding));

    for (std::size_t i = 0; i < invoice.lines.size(); ++i) {
        const auto& line = invoice.lines[i];
        for (std::size_t j = 0; j < line.allowances.size(); ++j) {
            const auto key = fmt::format("/BG-25[{}]/BG-27[{}]", i, j);
            TOVIK_TRY_VOID(negate(run, key, "BT-136", line.allowances[j].amount));
            TOVIK_TRY_VOID(negate(run, key, "BT-137", line.allowances[j].base_amount));
        }
        for (std::size_t j = 0; j < line.charges.size(); ++j) {
            const auto key = fmt::format("/BG-25[{}]/BG-28[{}]", i, j);
            TOVIK_TRY_VOID(negate(run, key, "BT-141", line.charges[j].amount));
            TOVIK_TRY_VOID(negate(run, key, "BT-142", line.charges[j].base_amount));
        }
    }
    for (std::size_t i = 0; i < invoice.allowances.size(); ++i) {
        const auto key = fmt::format("/BG-20[{}]", i);
        TOVIK_TRY_VOID(negate(run, key, "BT-92", invoice.allowances[i].amount));
        TOVIK_TRY_VOID(negate(run, key, "BT-93", invoice.allowances[i].base_amount));
    }
    for (std::size_t i = 0; i < invoice.charges.size(); ++i) {
        const auto key = fmt::format("/BG-21[{}]", i);
        TOVIK_TRY_VOID(negate(run, key, "BT-99", invoice.charges[i].amount));
        TOVIK_TRY_VOID(negate(run, key, "BT-100", invoice.charges[i].base_amount));
    }
    if (invoice.totals) {
        if (invoice.totals->paid_amount)
            TOVIK_TRY_VOID(hu::set_value(run, "/BG-22/BT-113", {}, Subject::implied("BT-113")));
        TOVIK_TRY_VOID(negate(run, "/BG-22", "BT-114", invoice.totals->rounding_amount));
    }

    const auto changed_read = TOVIK_TRY(run.invoice());
    const auto& changed = *changed_read;
    for (std::size_t i = 0; i < changed.lines.size(); ++i) {
        const auto& line = changed.lines[i];
        money::decimal::Decimal quantity;
        if (line.quantity && !hu::trimmed(line.quantity->text).empty()) {
            auto parsed = amount::parse("BT-129", hu::trimmed(line.quantity->text));
            if (!parsed)
                return std::unexpected(MetaError{MetaError::Command{std::move(parsed).error()}});
            quantity = *parsed;
        }
        quantity = quantity.negated();
        const auto net = TOVIK_TRY(hu::line_net(line, quantity));
        TOVIK_TRY_VOID(hu::set_value(run, fmt::format("/BG-25[{}]/BT-129", i),
                                     amount::text(quantity), Subject::implied("BT-129")));
        TOVIK_TRY_VOID(hu::set_value(run, fmt::format("/BG-25[{}]/BT-131", i), net,
                                     Subject::implied("BT-131")));
    }

    TOVIK_TRY_VOID(run.set("/BT-3", "384", Subject::given("BT-3")));
    const auto reference = TOVIK_TRY(hu::add_preceding_reference(run));
    TOVIK_TRY_VOID(run.set(reference + "/BT-25", old_number, Subject::given("BT-25")));
    if (invoice.issue_date)
        TOVIK_TRY_VOID(run.set(reference + "/BT-26", hu::trimmed(invoice.issue_date->text),
                               Subject::given("BT-26")));
    if (date) TOVIK_TRY_VOID(run.set("/BT-2", *date, Subject::given("BT-2")));
    return run.set("/BT-1", number, Subject::given("BT-1"));
}
std::string headline(const MakeCreditNote&) { return "Make a credit note"; }
std::vector<Argument> arguments(const MakeCreditNote& r) {
    std::vector<Argument> out{Argument::plain(fmt::format("Nummer {}", hu::trimmed(r.number)))};
    if (r.date) out.push_back(Argument::plain(fmt::format("vom {}", hu::trimmed(*r.date))));
    return out;
}

}  // namespace tovik_commands::meta::make_credit_note
