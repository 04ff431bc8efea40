#include <tovik_print_core/terms.hpp>

#include <fmt/format.h>
#include <tovik_format_en16931/date.hpp>

namespace tovik_print_core::terms {

namespace en = tovik_format_en16931;

namespace {

constexpr std::string_view BLANKS = " \t\r\n\f\v";

// Whether the text is already split at single blanks: no other white space,
// none at either end, no two blanks in a row.
bool is_normalised(std::string_view text) {
    if (text.empty()) return true;
    if (text.front() == ' ' || text.back() == ' ') return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' ? text[i + 1] == ' ' : BLANKS.find(c) != std::string_view::npos) return false;
    }
    return true;
}

// Split at white space and joined with single blanks.
std::string normalised(std::string_view text) {
    if (is_normalised(text)) return std::string(text);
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

namespace {

// One value of a term as printed: its key, label, group and text.
void append_value(const en::term_meta::TermMeta& meta, const std::string& key, std::size_t index,
                  std::string_view raw, const std::string& group, std::vector<Term>& out) {
    const auto text = normalised(raw);
    if (text.empty()) return;
    Term term;
    term.id = std::string(meta.id);
    term.key.reserve(key.size() + 4);
    term.key += key;
    term.key += '#';
    term.key += std::to_string(index);
    term.label = std::string(meta.name_en);
    term.group = group;
    switch (meta.semantic) {
        case en::term_meta::SemanticType::Date:
            if (auto date = en::date::parse(text))
                term.value = fmt::format("{:02}.{:02}.{}", date->day, date->month, date->year);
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

}  // namespace

void walk(const en::form::FormGroup& group, const std::string& path, const std::string& root_name,
          std::vector<Term>& out) {
    for (const auto& field : group.fields) {
        for (std::size_t i = 0; i < field.values.size(); ++i) {
            append_value(*field.meta, field.key, i, field.values[i].text,
                         path.empty() ? root_name : path, out);
        }
    }
    for (const auto& sub : group.groups) {
        const auto title = sub.title();
        walk(sub, path.empty() ? title : path + " \u00b7 " + title, root_name, out);
    }
}

namespace {

// The terms of one walked group instance in the form's order and with its
// keys and titles: the group's terms in table order, then its subgroups in
// table order, each present instance of a repeatable one with its index. A
// group the invoice does not have carries no value and gives no term. The
// form's bound paths, which printing does not need, are not made.
void walk_frame(const en::term_meta::GroupMeta& meta, const en::form::Raw& frame,
                const std::string& key, const std::string& path, const std::string& group,
                std::vector<Term>& out) {
    // The walk gives an instance's terms in table order: each is looked for
    // from where the last one was found.
    std::size_t next = 0;
    std::string field_key;
    for (const auto& child : meta.children) {
        if (child.kind != en::term_meta::ChildKind::Term) continue;
        const auto count = frame.terms.size();
        for (std::size_t n = 0; n < count; ++n) {
            const auto at = (next + n) % count;
            const auto& [id, values] = frame.terms[at];
            if (id != child.term->id) continue;
            next = at + 1;
            field_key.assign(key).append("/").append(child.term->id);
            for (std::size_t i = 0; i < values.size(); ++i)
                append_value(*child.term, field_key, i, values[i].text, group, out);
            break;
        }
    }
    for (const auto& child : meta.children) {
        if (child.kind == en::term_meta::ChildKind::Term) continue;
        const auto& sub = child.group();
        std::size_t index = 0;
        for (const auto& instance : frame.groups) {
            if (instance.id != sub.id) continue;
            std::string title(sub.name_en);
            std::string instance_key = key;
            instance_key.append("/").append(sub.id);
            if (child.repeatable) {
                title += ' ';
                title += std::to_string(index + 1);
                instance_key += '[';
                instance_key += std::to_string(index);
                instance_key += ']';
            }
            const auto sub_path = path.empty() ? title : path + " \u00b7 " + title;
            walk_frame(sub, instance, instance_key, sub_path, sub_path, out);
            // A group that is not repeatable is read from its first instance.
            if (!child.repeatable) break;
            ++index;
        }
    }
}

}  // namespace

std::vector<Term> collect(const en::terms::invoice::Invoice& invoice,
                          const en::binding::SyntaxBinding&) {
    en::form::Collector collector;
    invoice.visit(collector);
    const auto root = collector.finish();
    const auto& meta = en::terms::invoice::Invoice::meta();
    std::vector<Term> out;
    const std::string root_name(meta.name_en);
    walk_frame(meta, root, "", "", root_name, out);
    return out;
}

}  // namespace tovik_print_core::terms
