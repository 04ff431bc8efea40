#include "actions/shared/totals_amount.hpp"

#include <tovik_commands/amount.hpp>

#include "framework/codec.hpp"

namespace tovik_commands::meta::totals_amount {

using money::decimal::Rounding;

std::string NotANumber::message() const {
    return fmt::format("{} is not an amount with at most two decimals", codec::quote_text(text));
}

std::expected<std::string, MetaError> cents(std::string_view trimmed, std::string_view term,
                                            bool range) {
    auto parsed = amount::parse(term, trimmed);
    if (!parsed) return std::unexpected(MetaError::refused(NotANumber{std::string(trimmed)}));
    auto [rounded, rest] = parsed->round(2, Rounding::HalfUp);
    if (!rest.is_zero())
        return std::unexpected(MetaError::refused(NotANumber{std::string(trimmed)}));
    if (range) {
        auto bounded = amount::within(term, rounded);
        if (!bounded) return std::unexpected(MetaError{MetaError::Command{bounded.error()}});
    }
    return rounded.to_string_fixed(2);
}

}  // namespace tovik_commands::meta::totals_amount
