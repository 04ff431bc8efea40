#include "actions/shared/document_amounts.hpp"

#include <fmt/format.h>
#include <tovik_commands/amount.hpp>

#include "framework/text.hpp"

namespace tovik_commands::meta::document_amounts {

using money::decimal::Decimal;
using money::decimal::Rounding;

std::expected<std::optional<Decimal>, MetaError> money(std::string_view term,
                                                       const std::optional<std::string>& text) {
    if (!text || text::trim(*text).empty()) return std::optional<Decimal>();
    auto parsed = amount::parse(term, text::trim(*text));
    if (!parsed) return std::unexpected(MetaError{MetaError::Command{parsed.error()}});
    auto checked = amount::within(term, parsed->round(2, Rounding::HalfUp).first);
    if (!checked) return std::unexpected(MetaError{MetaError::Command{checked.error()}});
    return std::optional<Decimal>(*checked);
}

std::expected<std::optional<Decimal>, MetaError> number(std::string_view term,
                                                        const std::optional<std::string>& text) {
    if (!text || text::trim(*text).empty()) return std::optional<Decimal>();
    auto parsed = amount::parse(term, text::trim(*text));
    if (!parsed) return std::unexpected(MetaError{MetaError::Command{parsed.error()}});
    return std::optional<Decimal>(*parsed);
}

std::vector<action::Argument> chips(const std::string& amount, const std::string& category,
                                    const std::optional<std::string>& percentage,
                                    const std::optional<std::string>& reason,
                                    const std::optional<std::string>& reason_code) {
    std::vector<action::Argument> out{action::Argument::amount(amount),
                                      action::Argument::plain(std::string(text::trim(category)))};
    if (percentage) out.push_back(action::Argument::plain(fmt::format("{} %", *percentage)));
    if (reason)
        out.push_back(action::Argument::plain(*reason));
    else if (reason_code)
        out.push_back(action::Argument::plain(*reason_code));
    return out;
}

}  // namespace tovik_commands::meta::document_amounts
