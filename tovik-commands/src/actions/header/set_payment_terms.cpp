// `set_payment_terms`: set or empty the payment terms.

#include <utility>

#include <fmt/core.h>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_payment_terms.hpp>
#include <tovik_common/expected.hpp>

#include "actions/shared/header_util.hpp"

namespace tovik_commands::meta::set_payment_terms {

namespace hu = header_util;
using action::Argument;

std::string_view SetPaymentTerms::label() { return "Set or empty the payment terms"; }
std::string_view SetPaymentTerms::doc() { return " Sets or clears the payment terms.\n"; }
std::span<const std::string_view> SetPaymentTerms::aliases() {
    static constexpr std::string_view ALIASES[] = {"payment terms", "cash discount", "payment note",
                                                   "payment term in words"};
    return ALIASES;
}
std::span<const std::string_view> SetPaymentTerms::fixes() { return {}; }
std::string Refused::message() const {
    return "a cash discount line has to read #SKONTO#TAGE=n#PROZENT=n.nn#";
}

namespace {

bool digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    return true;
}

// One or more digits, ".", exactly two digits; with `sign`, an optional "-" first.
bool percentage(std::string_view text, bool sign) {
    if (sign && !text.empty() && text.front() == '-') text.remove_prefix(1);
    const auto dot = text.find('.');
    if (dot == std::string_view::npos) return false;
    const auto decimals = text.substr(dot + 1);
    return digits(text.substr(0, dot)) && decimals.size() == 2 && digits(decimals);
}

bool discount_line(std::string_view line) {
    constexpr std::string_view LEAD = "#SKONTO#TAGE=";
    constexpr std::string_view PERCENT = "#PROZENT=";
    constexpr std::string_view BASE = "#BASISBETRAG=";
    if (line.size() < 14 || !line.starts_with(LEAD) || !line.ends_with('#')) return false;
    const auto body = line.substr(LEAD.size(), line.size() - LEAD.size() - 1);
    const auto at = body.find(PERCENT);
    if (at == std::string_view::npos || !digits(body.substr(0, at))) return false;
    const auto rest = body.substr(at + PERCENT.size());
    const auto base = rest.find(BASE);
    if (base == std::string_view::npos) return percentage(rest, false);
    return percentage(rest.substr(0, base), false) &&
           percentage(rest.substr(base + BASE.size()), true);
}

}  // namespace

std::expected<void, MetaError> apply(const SetPaymentTerms& r, Run& run) {
    auto read = TOVIK_TRY(hu::read(run));
    const auto text = hu::trimmed(r.payment_terms);
    if (text.empty()) return hu::set_value(run, "/BT-20", {}, Subject::given("BT-20"));
    bool marked = false;
    std::string_view rest = text;
    while (true) {
        const auto end = rest.find('\n');
        const auto line = hu::trimmed(rest.substr(0, end));
        if (line.starts_with('#')) {
            marked = true;
            if (!discount_line(line)) return std::unexpected(MetaError::refused(Refused{}));
        }
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    std::string value = text;
    if (marked && hu::value_text(read.invoice.payment_terms) != text) value += '\n';
    return hu::set_value(run, "/BT-20", std::move(value), Subject::given("BT-20"));
}
std::string headline(const SetPaymentTerms&) { return "Change the payment terms"; }
std::vector<Argument> arguments(const SetPaymentTerms& r) {
    const auto text = hu::trimmed(r.payment_terms);
    if (text.empty()) return {Argument::plain("Zahlungsbedingungen entfernt")};
    return {Argument::plain(text)};
}

}  // namespace tovik_commands::meta::set_payment_terms
