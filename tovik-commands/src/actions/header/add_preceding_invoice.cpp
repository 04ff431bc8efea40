// `add_preceding_invoice`: add a reference to a preceding invoice.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/date.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/add_preceding_invoice.hpp>
#include <tovik_common/expected.hpp>
#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/date.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::add_preceding_invoice {

namespace hu = header_util;
using action::Argument;

std::string_view AddPrecedingInvoice::label() { return "Add a reference to a preceding invoice"; }
std::string_view AddPrecedingInvoice::doc() {
    return " Adds a reference to an invoice this one follows on from.\n";
}
std::span<const std::string_view> AddPrecedingInvoice::aliases() {
    static constexpr std::string_view ALIASES[] = {"preceding invoice", "invoice reference",
                                                   "previous invoice", "referenced invoice"};
    return ALIASES;
}
std::span<const std::string_view> AddPrecedingInvoice::fixes() { return {}; }
std::expected<void, MetaError> apply(const AddPrecedingInvoice& r, Run& run) {
    const auto reference = hu::trimmed(r.reference);
    if (reference.empty()) return std::unexpected(MetaError{MetaError::Missing{"BT-25"}});
    std::optional<tovik_format_en16931::date::Date> parsed;
    if (hu::counts(r.issue_date)) {
        auto date = date::parse("BT-26", hu::trimmed(*r.issue_date));
        if (!date) return std::unexpected(MetaError{MetaError::Command{std::move(date).error()}});
        parsed = *date;
    }
    auto read = TOVIK_TRY(hu::read(run));
    const auto style = read.binding.date_style();
    const auto key = TOVIK_TRY(hu::add_preceding_reference(run));
    TOVIK_TRY_VOID(run.set(key + "/BT-25", reference, Subject::given("BT-25")));
    if (!parsed) return {};
    return hu::set_value(run, key + "/BT-26", tovik_format_en16931::date::write(style, *parsed),
                         Subject::given("BT-26"));
}
std::string headline(const AddPrecedingInvoice&) {
    return "Add a reference to a preceding invoice";
}
std::vector<Argument> arguments(const AddPrecedingInvoice& r) {
    std::vector<Argument> out{Argument::plain(hu::trimmed(r.reference))};
    if (hu::counts(r.issue_date))
        out.push_back(Argument::plain(fmt::format("vom {}", hu::trimmed(*r.issue_date))));
    return out;
}

}  // namespace tovik_commands::meta::add_preceding_invoice
