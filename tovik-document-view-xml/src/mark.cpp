#include <tovik_document_view_xml/mark.hpp>

#include <tovik_formats.hpp>

#include <algorithm>
#include <optional>
#include <string>

namespace tovik_document_view_xml::mark {

namespace {

// Where the reader found the value: the literal text when it stands as it is,
// else the place of its content, else its element.
std::size_t offset_of(const tovik_format_en16931::value::Value& v) {
    if (v.span) return v.span->start;
    if (v.content) return v.content->start;
    return v.element.start;
}

// Whether `later` is `first` followed by a hyphen and more: a sub-term such as
// the scheme of an identifier (BT-29-1 of BT-29), which does not count as a
// further term of the line.
bool is_part_of(std::string_view later, std::string_view first) {
    return later.size() > first.size() + 1 && later.starts_with(first) &&
           later[first.size()] == '-';
}

std::string label_of(std::string_view term, bool more) {
    std::string label = "BT";
    label += term.starts_with("BT-") ? term.substr(3) : term;
    if (more) label += '+';
    return label;
}

}  // namespace

void Terms::term(const tovik_format_en16931::term_meta::TermMeta& term,
                 std::span<const tovik_format_en16931::value::Value> values) {
    for (const auto& v : values) positions.push_back({offset_of(v), term.id});
}

Labels label_lines(std::vector<TermPosition> positions, std::string_view text) {
    // Byte order of the identifiers puts a prefix before its extensions.
    std::sort(positions.begin(), positions.end(), [](const auto& a, const auto& b) {
        return a.offset != b.offset ? a.offset < b.offset : a.term < b.term;
    });

    Labels labels;
    std::size_t line = 0;
    std::size_t scanned = 0;  // line feeds counted up to here
    std::optional<std::size_t> open_line;
    std::string_view first;
    bool more = false;
    auto close = [&] {
        if (open_line) labels.emplace(*open_line, label_of(first, more));
    };
    for (const auto& p : positions) {
        const std::size_t until = std::min(p.offset, text.size());
        if (until > scanned) {
            line += static_cast<std::size_t>(
                std::count(text.begin() + static_cast<std::ptrdiff_t>(scanned),
                           text.begin() + static_cast<std::ptrdiff_t>(until), '\n'));
            scanned = until;
        }
        if (open_line == line) {
            if (!is_part_of(p.term, first)) more = true;
            continue;
        }
        close();
        open_line = line;
        first = p.term;
        more = false;
    }
    close();
    labels.shrink_to_fit();
    return labels;
}

Labels name_lines(std::string_view text) {
    auto read = tovik_formats::read(text);
    if (!read) return {};
    Terms terms;
    read->invoice.visit(terms);
    return label_lines(std::move(terms.positions), text);
}

}  // namespace tovik_document_view_xml::mark
