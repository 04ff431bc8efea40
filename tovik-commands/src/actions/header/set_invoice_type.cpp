// `set_invoice_type`: change the invoice type.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_invoice_type.hpp>
#include <tovik_common/expected.hpp>
#include <tovik_format_en16931/binding.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_invoice_type {

namespace hu = header_util;
using action::Argument;

std::string_view SetInvoiceType::label() { return "Change the invoice type"; }
std::string_view SetInvoiceType::doc() { return " Changes the invoice type code.\n"; }
std::span<const std::string_view> SetInvoiceType::aliases() {
    static constexpr std::string_view ALIASES[] = {"invoice type", "document kind", "document type",
                                                   "type of the invoice"};
    return ALIASES;
}
std::span<const std::string_view> SetInvoiceType::fixes() { return {}; }
std::string Refused::message() const {
    return "381 is a credit note's own code and this document is a UBL invoice, which cannot carry "
           "it. "
           "`make_credit_note` is the way a correction is made here: type 384, the invoice "
           "referenced, "
           "every amount reversed";
}
std::expected<void, MetaError> apply(const SetInvoiceType& r, Run& run) {
    const auto code = hu::trimmed(r.type_code);
    if (code == "381") {
        auto read = TOVIK_TRY(hu::read(run));
        if (read.binding.id() == "ubl-invoice")
            return std::unexpected(MetaError::refused(Refused{}));
    }
    return run.set("/BT-3", code, Subject::given("BT-3"));
}
std::string headline(const SetInvoiceType&) { return "Change the invoice type"; }
std::vector<Argument> arguments(const SetInvoiceType& r) {
    return {Argument::plain(fmt::format("Rechnungsart {}", hu::trimmed(r.type_code)))};
}

}  // namespace tovik_commands::meta::set_invoice_type
