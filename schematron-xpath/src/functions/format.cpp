// format-number with the fixed decimal format, and format-date with year,
// month and day components.

#include "dispatch.hpp"

#include <fmt/format.h>
#include <tovik_common/expected.hpp>
#include <tovik_common/text.hpp>

#include <cmath>
#include <limits>

#include "text_util.hpp"

namespace schematron_xpath::functions {

namespace {

constexpr std::string_view PER_MILLE = "\u2030";

bool active(char c) { return c == '#' || c == '0' || c == ',' || c == '.'; }

}  // namespace

Result<std::string> format_number(std::string_view picture, double x) {
    std::string_view sub = picture;
    std::string negative;
    if (std::size_t semi = picture.find(';'); semi != std::string_view::npos) {
        if (std::signbit(x))
            sub = picture.substr(semi + 1);
        else
            sub = picture.substr(0, semi);
    } else if (std::signbit(x)) {
        negative = fmt::format("-{}", picture);
        sub = negative;
    }
    std::size_t first = std::string_view::npos;
    std::size_t last = std::string_view::npos;
    for (std::size_t i = 0; i < sub.size(); ++i) {
        if (active(sub[i])) {
            if (first == std::string_view::npos) first = i;
            last = i;
        }
    }
    if (first == std::string_view::npos) {
        return std::unexpected(
            Error("FODF1310", fmt::format("invalid picture string '{}'", picture)));
    }
    const std::string_view prefix = sub.substr(0, first);
    const std::string_view suffix = sub.substr(last + 1);
    const std::string_view mantissa = sub.substr(first, last + 1 - first);
    double multiplier = 1;
    if (sub.find('%') != std::string_view::npos) {
        multiplier = 100;
    } else if (sub.find(PER_MILLE) != std::string_view::npos) {
        multiplier = 1000;
    }
    const std::size_t dot = mantissa.find('.');
    const std::string_view int_pic = mantissa.substr(0, dot);
    const std::string_view frac_pic =
        dot == std::string_view::npos ? std::string_view() : mantissa.substr(dot + 1);
    const auto min_int = static_cast<std::size_t>(std::count(int_pic.begin(), int_pic.end(), '0'));
    const auto min_frac =
        static_cast<std::size_t>(std::count(frac_pic.begin(), frac_pic.end(), '0'));
    const std::size_t max_frac =
        min_frac + static_cast<std::size_t>(std::count(frac_pic.begin(), frac_pic.end(), '#'));
    std::size_t grouping = 0;
    if (std::size_t comma = int_pic.rfind(','); comma != std::string_view::npos) {
        grouping = int_pic.size() - comma - 1;
    }
    const double y = std::fabs(x) * multiplier;
    if (std::isnan(y)) return std::string("NaN");
    std::string number;
    if (std::isinf(y)) {
        number = "Infinity";
    } else {
        std::string fixed = fmt::format("{:.{}f}", y, std::min<std::size_t>(max_frac, 65535));
        std::size_t p = fixed.find('.');
        std::string int_digits = fixed.substr(0, p);
        std::string frac_digits = p == std::string::npos ? std::string() : fixed.substr(p + 1);
        std::size_t nz = int_digits.find_first_not_of('0');
        int_digits = nz == std::string::npos ? std::string() : int_digits.substr(nz);
        if (int_digits.size() < min_int) int_digits.insert(0, min_int - int_digits.size(), '0');
        if (grouping > 0) {
            std::string grouped;
            for (std::size_t i = 0; i < int_digits.size(); ++i) {
                const std::size_t after = int_digits.size() - i;
                if (i > 0 && after % grouping == 0) grouped += ',';
                grouped += int_digits[i];
            }
            int_digits = std::move(grouped);
        }
        while (frac_digits.size() > min_frac && frac_digits.back() == '0') frac_digits.pop_back();
        if (int_digits.empty() && frac_digits.empty()) {
            number.push_back('0');
        } else {
            number = int_digits;
            if (!frac_digits.empty()) number += fmt::format(".{}", frac_digits);
        }
    }
    return std::string(prefix) + number + std::string(suffix);
}

namespace {

constexpr std::string_view MONTHS[] = {"January",   "February", "March",    "April",
                                       "May",       "June",     "July",     "August",
                                       "September", "October",  "November", "December"};

}  // namespace

Result<std::string> format_date_picture(std::int64_t year, int month, int day,
                                        std::string_view picture) {
    std::string out;
    for (std::size_t i = 0; i < picture.size();) {
        const char c = picture[i];
        if (c == '[' && i + 1 < picture.size() && picture[i + 1] == '[') {
            out += '[';
            i += 2;
            continue;
        }
        if (c == ']' && i + 1 < picture.size() && picture[i + 1] == ']') {
            out += ']';
            i += 2;
            continue;
        }
        if (c != '[') {
            out += c;
            ++i;
            continue;
        }
        const std::size_t close = picture.find(']', i + 1);
        if (close == std::string_view::npos) {
            return std::unexpected(
                Error("FOFD1340", fmt::format("unclosed component in picture '{}'", picture)));
        }
        const std::string_view component =
            tovik_common::text::trim(picture.substr(i + 1, close - i - 1));
        auto unsupported = [&] {
            return std::unexpected(Error(
                "FOFD1340", fmt::format("unsupported format-date component '[{}]'", component)));
        };
        if (component.empty()) return unsupported();
        const char which = component[0];
        const std::string_view modifier = component.substr(1);
        std::int64_t v = 0;
        if (which == 'Y') {
            v = year;
        } else if (which == 'M') {
            v = month;
        } else if (which == 'D') {
            v = day;
        } else {
            return unsupported();
        }
        if (modifier.empty()) {
            out += fmt::format("{}", v);
        } else if (modifier.find_first_not_of("0123456789") == std::string_view::npos) {
            const std::size_t width = std::min<std::size_t>(modifier.size(), 65535);
            std::string digits = fmt::format("{}", v < 0 ? -v : v);
            const std::size_t sign = v < 0 ? 1 : 0;
            if (digits.size() + sign < width) digits.insert(0, width - digits.size() - sign, '0');
            out += (v < 0 ? "-" : "") + digits;
        } else if (which == 'M' && (modifier == "Nn" || modifier == "N" || modifier == "n")) {
            std::string name(MONTHS[month - 1]);
            if (modifier == "N") name = text::upper_case(name);
            if (modifier == "n") name = text::lower_case(name);
            out += name;
        } else {
            return unsupported();
        }
        i = close + 1;
    }
    return out;
}

namespace {

Result<Sequence> fn_format_number(Call& c) {
    auto values = value::atomize(c.doc(), c.arg(0));
    double x = std::numeric_limits<double>::quiet_NaN();
    if (!values.empty()) x = TOVIK_TRY(value::to_num(values[0])).as_f64();
    SharedText picture = TOVIK_TRY(zero_or_one_string(c.doc(), c.arg(1)));
    return one_str(TOVIK_TRY(format_number(*picture, x)));
}

Result<Sequence> fn_format_date(Call& c) {
    auto values = value::atomize(c.doc(), c.arg(0));
    if (values.empty()) return Sequence{};
    value::DateParts date = TOVIK_TRY(date_arg(values[0]));
    SharedText picture = TOVIK_TRY(one_string(c.doc(), c.arg(1)));
    return one_str(TOVIK_TRY(format_date_picture(date.year, date.month, date.day, *picture)));
}

constexpr Entry ENTRIES[] = {
    {"format-date", 2, 2, fn_format_date},
    {"format-number", 2, 2, fn_format_number},
};

}  // namespace

std::span<const Entry> format_entries() { return ENTRIES; }

}  // namespace schematron_xpath::functions
