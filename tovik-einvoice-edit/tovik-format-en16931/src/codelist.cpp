#include <tovik_format_en16931/codelist.hpp>

#include <unordered_map>

namespace tovik_format_en16931::codelist {

namespace generated {
extern const std::string_view TEXT;
}

namespace {

constexpr std::pair<std::string_view, std::string_view> TERM_LISTS[] = {
    {"BT-3", "UNCL1001"},     {"BT-5", "ISO4217"},     {"BT-6", "ISO4217"},
    {"BT-8", "UNCL2005"},     {"BT-18-1", "UNCL1153"}, {"BT-29-1", "ICD"},
    {"BT-30-1", "ICD"},       {"BT-34-1", "EAS"},      {"BT-40", "ISO3166"},
    {"BT-46-1", "ICD"},       {"BT-47-1", "ICD"},      {"BT-49-1", "EAS"},
    {"BT-55", "ISO3166"},     {"BT-60-1", "ICD"},      {"BT-61-1", "ICD"},
    {"BT-69", "ISO3166"},     {"BT-71-1", "ICD"},      {"BT-80", "ISO3166"},
    {"BT-81", "UNCL4461"},    {"BT-95", "UNCL5305"},   {"BT-98", "UNCL5189"},
    {"BT-102", "UNCL5305"},   {"BT-105", "UNCL7161"},  {"BT-118", "UNCL5305"},
    {"BT-121", "VATEX"},      {"BT-125-1", "MIME"},    {"BT-128-1", "UNCL1153"},
    {"BT-130", "UNECEREC20"}, {"BT-140", "UNCL5189"},  {"BT-145", "UNCL7161"},
    {"BT-150", "UNECEREC20"}, {"BT-151", "UNCL5305"},  {"BT-157-1", "ICD"},
    {"BT-158-1", "UNCL7143"}, {"BT-159", "ISO3166"},
};

struct Table {
    std::vector<std::pair<std::string_view, std::vector<Entry>>> lists;
    std::unordered_map<std::string_view, std::size_t> index;
};

const Table& table() {
    static const Table t = [] {
        Table t;
        t.lists = parse_text(generated::TEXT);
        for (std::size_t i = 0; i < t.lists.size(); ++i) t.index.emplace(t.lists[i].first, i);
        return t;
    }();
    return t;
}

}  // namespace

std::vector<std::pair<std::string_view, std::vector<Entry>>> parse_text(std::string_view text) {
    std::vector<std::pair<std::string_view, std::vector<Entry>>> lists;
    std::unordered_map<std::string_view, std::size_t> index;
    auto list_of = [&](std::string_view name) -> std::vector<Entry>& {
        auto [it, inserted] = index.try_emplace(name, lists.size());
        if (inserted) lists.emplace_back(name, std::vector<Entry>{});
        return lists[it->second].second;
    };
    std::string_view current;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '@') {
            current = line.substr(1);
            list_of(current);
            continue;
        }
        const std::size_t blank = line.find(' ');
        if (blank == std::string_view::npos)
            list_of(current).emplace_back(line, std::string_view());
        else
            list_of(current).emplace_back(line.substr(0, blank), line.substr(blank + 1));
    }
    return lists;
}

std::optional<std::string_view> list(std::string_view term_id) {
    for (const auto& [term, name] : TERM_LISTS)
        if (term == term_id) return name;
    return std::nullopt;
}

std::optional<std::span<const Entry>> list_entries(std::string_view list_name) {
    const Table& t = table();
    auto it = t.index.find(list_name);
    if (it == t.index.end()) return std::nullopt;
    return std::span<const Entry>(t.lists[it->second].second);
}

std::optional<std::span<const Entry>> codes(std::string_view term_id) {
    table();
    auto name = list(term_id);
    if (!name) return std::nullopt;
    return list_entries(*name);
}

std::optional<std::string_view> name(std::string_view term_id, std::string_view code) {
    auto entries = codes(term_id);
    if (!entries) return std::nullopt;
    for (const Entry& e : *entries)
        if (e.first == code) return e.second;
    return std::nullopt;
}

std::vector<std::string_view> list_names() {
    std::vector<std::string_view> names;
    for (const auto& l : table().lists) names.push_back(l.first);
    return names;
}

}  // namespace tovik_format_en16931::codelist
