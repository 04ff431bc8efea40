// Amount and date arguments.

#include <tovik_commands/amount.hpp>
#include <tovik_commands/date.hpp>

namespace tovik_commands::amount {

using money::decimal::Decimal;

std::expected<Decimal, CommandError> parse(std::string_view name, std::string_view text) {
    auto value = Decimal::parse(text);
    if (!value) return std::unexpected(CommandError::not_an_amount(name, std::string(text)));
    return *value;
}

std::expected<Decimal, CommandError> within(std::string_view name, const Decimal& value) {
    static const Decimal LIMIT(1'000'000'000'000, 0);
    if (value > LIMIT || value < LIMIT.negated())
        return std::unexpected(CommandError::too_large(name, value.to_string_fixed(2)));
    return value;
}

std::string text(const Decimal& value) { return value.to_string(); }

}  // namespace tovik_commands::amount

namespace tovik_commands::date {

std::expected<tovik_format_en16931::date::Date, CommandError> parse(std::string_view name,
                                                                    std::string_view text) {
    auto fail = [&] { return std::unexpected(CommandError::not_a_date(name, std::string(text))); };
    auto date = tovik_format_en16931::date::parse(text);
    if (!date) return fail();
    if (date->year < 1 || date->month < 1 || date->month > 12 || date->day < 1) return fail();
    static constexpr std::uint32_t DAYS[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    std::uint32_t last = DAYS[date->month - 1];
    const bool leap = date->year % 4 == 0 && (date->year % 100 != 0 || date->year % 400 == 0);
    if (date->month == 2 && leap) last = 29;
    if (date->day > last) return fail();
    return *date;
}

}  // namespace tovik_commands::date
