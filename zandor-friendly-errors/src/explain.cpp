#include <zandor_friendly_errors/data.hpp>
#include <zandor_friendly_errors/explain.hpp>

#include <charconv>

#include <tovik_common/text.hpp>

namespace zandor_friendly_errors {

namespace {

using tovik_common::text::trim;

// An optional "+" and one or more ASCII digits, at most 2^32 - 1.
std::optional<std::uint32_t> read_u32(std::string_view s) {
    if (s.starts_with('+')) s.remove_prefix(1);
    if (s.empty()) return std::nullopt;
    for (char c : s)
        if (c < '0' || c > '9') return std::nullopt;
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
    return value;
}

}  // namespace

std::optional<Rule> Rule::parse(std::string_view text) {
    const std::string_view whole = trim(text);
    const std::size_t space = whole.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::string_view rest = trim(whole.substr(space + 1));
    const std::size_t marker = rest.rfind("-t");
    if (marker == std::string_view::npos || marker == 0) return std::nullopt;
    const auto number = read_u32(rest.substr(marker + 2));
    if (!number) return std::nullopt;
    return Rule{std::string(whole.substr(0, space)), std::string(rest.substr(0, marker)), *number};
}

std::optional<Flavour> Flavour::find(std::string_view key) {
    for (std::size_t i = 0; i < KEYS.size(); ++i)
        if (KEYS[i] == key) return Flavour(static_cast<Kind>(i));
    return std::nullopt;
}

RuleExplanation explain(Flavour flavour, const Rule& rule, std::string_view fallback,
                        bool english) {
    RuleExplanation out;
    const auto block = data::look_up(flavour, rule, english);
    if (!block) {
        out.what = std::string(fallback);
        return out;
    }
    out.found = true;
    out.first_flag = block->first_flag;
    out.second_flag = block->second_flag;
    out.what = std::string(block->what);
    out.consequence = std::string(block->consequence);
    out.fix = std::string(block->fix);
    out.technical = std::string(block->technical);
    return out;
}

}  // namespace zandor_friendly_errors
