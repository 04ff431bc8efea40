#include <tovik_xml_patch/remap.hpp>

#include <limits>

#include <fmt/format.h>

namespace tovik_xml_patch::remap {

std::optional<std::size_t> parse_number(std::string_view text) {
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::size_t n = 0;
    constexpr std::size_t max = std::numeric_limits<std::size_t>::max();
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        const std::size_t digit = static_cast<std::size_t>(c - '0');
        if (n > (max - digit) / 10) return std::nullopt;
        n = n * 10 + digit;
    }
    return n;
}

std::optional<std::pair<std::string_view, std::size_t>> split_indexed(std::string_view key) {
    const std::size_t open = key.rfind('[');
    if (open == std::string_view::npos || key.empty() || key.back() != ']') return std::nullopt;
    auto n = parse_number(key.substr(open + 1, key.size() - open - 2));
    if (!n) return std::nullopt;
    return std::pair{key.substr(0, open), *n};
}

std::optional<std::pair<std::size_t, std::string_view>> indexed_suffix(std::string_view key,
                                                                       std::string_view prefix) {
    if (!key.starts_with(prefix) || key.size() <= prefix.size() || key[prefix.size()] != '[')
        return std::nullopt;
    const std::size_t open = prefix.size();
    const std::size_t close = key.find(']', open + 1);
    if (close == std::string_view::npos) return std::nullopt;
    auto n = parse_number(key.substr(open + 1, close - open - 1));
    if (!n) return std::nullopt;
    return std::pair{*n, key.substr(close + 1)};
}

Remap Remap::after_move(std::string_view key, std::size_t to) {
    auto split = split_indexed(key);
    if (!split || split->second == to) return Remap{Unchanged{}};
    return Remap{Moved{std::string(split->first), split->second, to}};
}

Remap Remap::after_removal(std::string_view key) {
    auto split = split_indexed(key);
    if (!split) return Remap{Unchanged{}};
    return Remap{Removed{std::string(split->first), split->second}};
}

Remap Remap::after_value_removal(std::string_view field_key, std::size_t slot) {
    return Remap{ValueRemoved{std::string(field_key), slot}};
}

namespace {

struct Apply {
    std::string_view key;

    std::optional<std::string> operator()(const Remap::Unchanged&) const {
        return std::string(key);
    }

    std::optional<std::string> operator()(const Remap::Removed& r) const {
        auto found = indexed_suffix(key, r.prefix);
        if (!found) return std::string(key);
        const auto [n, rest] = *found;
        if (n == r.index) return std::nullopt;
        if (n > r.index) return fmt::format("{}[{}]{}", r.prefix, n - 1, rest);
        return std::string(key);
    }

    std::optional<std::string> operator()(const Remap::Moved& m) const {
        auto found = indexed_suffix(key, m.prefix);
        if (!found) return std::string(key);
        const auto [n, rest] = *found;
        std::size_t moved = n;
        if (n == m.from)
            moved = m.to;
        else if (m.from < n && n <= m.to)
            moved = n - 1;
        else if (m.to <= n && n < m.from)
            moved = n + 1;
        return fmt::format("{}[{}]{}", m.prefix, moved, rest);
    }

    std::optional<std::string> operator()(const Remap::ValueRemoved& v) const {
        if (!key.starts_with(v.key) || key.size() <= v.key.size() || key[v.key.size()] != '#')
            return std::string(key);
        auto n = parse_number(key.substr(v.key.size() + 1));
        if (!n) return std::string(key);
        if (*n == v.slot) return std::nullopt;
        if (*n < v.slot) return std::string(key);
        return fmt::format("{}#{}", v.key, *n - 1);
    }
};

}  // namespace

std::optional<std::string> Remap::apply(std::string_view key) const {
    return std::visit(Apply{key}, value);
}

}  // namespace tovik_xml_patch::remap
