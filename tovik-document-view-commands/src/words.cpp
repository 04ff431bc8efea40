#include <tovik_document_view_commands/words.hpp>

#include <tovik_commands/meta.hpp>
#include <tovik_common/text.hpp>
#include <tovik_xml_patch.hpp>

#include <fmt/format.h>

#include <limits>

namespace tovik_document_view_commands::words {

namespace {

constexpr std::string_view MINUS = "\xE2\x88\x92";  // U+2212

bool ascii_digits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

using tovik_common::text::trim;

}  // namespace

std::optional<std::int64_t> cents(std::string_view amount) {
    std::string_view s = trim(amount);
    const bool negative = s.starts_with('-');
    if (negative) s.remove_prefix(1);
    const auto dot = s.find('.');
    const std::string_view whole = s.substr(0, dot);
    std::string_view fraction =
        dot == std::string_view::npos ? std::string_view{} : s.substr(dot + 1);
    if (whole.empty() || !ascii_digits(whole) || !ascii_digits(fraction)) return std::nullopt;
    std::int64_t units = 0;
    for (char c : whole) {
        if (__builtin_mul_overflow(units, 10, &units) ||
            __builtin_add_overflow(units, c - '0', &units))
            return std::nullopt;
    }
    const std::int64_t hundredths = (fraction.size() > 0 ? (fraction[0] - '0') * 10 : 0) +
                                    (fraction.size() > 1 ? fraction[1] - '0' : 0);
    std::int64_t total = 0;
    if (__builtin_mul_overflow(units, 100, &total) ||
        __builtin_add_overflow(total, hundredths, &total))
        return std::nullopt;
    return negative ? -total : total;
}

std::string write(std::int64_t amount, std::string_view sign) {
    const bool negative = amount < 0;
    const std::uint64_t magnitude = negative ? std::uint64_t{0} - static_cast<std::uint64_t>(amount)
                                             : static_cast<std::uint64_t>(amount);
    const std::string digits = fmt::format("{}", magnitude / 100);
    std::string out(negative ? MINUS : sign);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const std::size_t from_end = digits.size() - i;
        if (i > 0 && from_end % 3 == 0) out += '.';
        out += digits[i];
    }
    out += fmt::format(",{:02}", magnitude % 100);
    return out;
}

std::string money(std::string_view amount) {
    if (auto c = cents(amount)) return write(*c);
    return std::string(trim(amount));
}

std::vector<std::string> arguments(const tovik_commands::meta::Meta& command) {
    using Kind = tovik_commands::meta::action::Argument::Kind;
    // Every value is cited: a chip lays out its whole text on every frame,
    // and a value of a million characters would stall each one. The room is
    // twice a citation's, so that an argument that already cites its value
    // after a word of its own ("Nummer …") comes through as it is.
    constexpr std::size_t ROOM = 2 * tovik_common::text::CITED_CHARACTERS;
    const auto cited = [](std::string_view s) { return tovik_common::text::cited(s, ROOM); };
    std::vector<std::string> out;
    for (const auto& a : command.arguments())
        out.push_back(a.kind == Kind::Amount ? fmt::format("{} €", cited(money(a.text)))
                                             : cited(a.text));
    return out;
}

std::string edit(const tovik_xml_patch::Command& command) {
    using C = tovik_xml_patch::Command;
    struct Line {
        std::string operator()(const C::SetValue& c) const {
            return fmt::format("{} = {}", c.key, tovik_common::text::cited(c.text));
        }
        std::string operator()(const C::CreateInstance& c) const {
            return fmt::format("+ {}", c.key);
        }
        std::string operator()(const C::MoveInstance& c) const {
            return fmt::format("{} \xE2\x86\x92 {}", c.key, c.to);
        }
        std::string operator()(const C::DeleteValue& c) const {
            return fmt::format("{} {}", MINUS, c.key);
        }
        std::string operator()(const C::DeleteInstance& c) const {
            return fmt::format("{} {}", MINUS, c.key);
        }
        // Not one key: every amount takes the document's currency again.
        std::string operator()(const C::RestateCurrencies&) const { return "= currencies"; }
    };
    return std::visit(Line{}, command.value);
}

}  // namespace tovik_document_view_commands::words
