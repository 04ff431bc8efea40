#include <tovik_print_core/terms.hpp>

#include <fmt/format.h>
#include <tovik_format_en16931/date.hpp>

namespace tovik_print_core::terms {

namespace en = tovik_format_en16931;

namespace {

// Split at white space and joined with single blanks.
std::string normalised(std::string_view text) {
    std::string out;
    std::size_t at = 0;
    constexpr std::string_view blanks = " \t\r\n\f\v";
    while (at < text.size()) {
        const auto start = text.find_first_not_of(blanks, at);
        if (start == std::string_view::npos) break;
        const auto end = std::min(text.find_first_of(blanks, start), text.size());
        if (!out.empty()) out += ' ';
        out.append(text.substr(start, end - start));
        at = end;
    }
    return out;
}

}  // namespace

std::string binary_value(std::size_t n) {
    const std::size_t s = n / 4 * 3;
    std::string size;
    if (n < 1368)
        size = fmt::format("{} Bytes", s);
    else if (n < 1398104)
        size = fmt::format("{} KB", s / 1024);
    else
        size = fmt::format("{} MB", s / 1048576);
    return fmt::format("embedded file, {}", size);
}

void walk(const en::form::FormGroup& group, const std::string& path, const std::string& root_name,
          std::vector<Term>& out) {
    for (const auto& field : group.fields) {
        for (std::size_t i = 0; i < field.values.size(); ++i) {
            const auto text = normalised(field.values[i].text);
            if (text.empty()) continue;
            Term term;
            term.id = std::string(field.meta->id);
            term.key = fmt::format("{}#{}", field.key, i);
            term.label = std::string(field.meta->name_en);
            term.group = path.empty() ? root_name : path;
            switch (field.meta->semantic) {
                case en::term_meta::SemanticType::Date:
                    if (auto date = en::date::parse(text))
                        term.value =
                            fmt::format("{:02}.{:02}.{}", date->day, date->month, date->year);
                    else
                        term.value = text;
                    break;
                case en::term_meta::SemanticType::BinaryObject:
                    term.value = binary_value(text.size());
                    break;
                default:
                    term.value = text;
            }
            out.push_back(std::move(term));
        }
    }
    for (const auto& sub : group.groups) {
        const auto title = sub.title();
        walk(sub, path.empty() ? title : fmt::format("{} \u00b7 {}", path, title), root_name, out);
    }
}

std::vector<Term> collect(const en::terms::invoice::Invoice& invoice,
                          const en::binding::SyntaxBinding& binding) {
    std::vector<Term> out;
    const auto root = en::form::FormGroup::build(invoice, binding);
    walk(root, "", std::string(root.meta ? root.meta->name_en : "Invoice"), out);
    return out;
}

}  // namespace tovik_print_core::terms
