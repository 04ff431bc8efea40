#include <tovik_xml_patch/format/splice.hpp>
#include <tovik_xml_patch/format/write.hpp>

#include <algorithm>

#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/path.hpp>

#include "../text.hpp"

namespace tovik_xml_patch::format::splice {

using tovik_xmltree::Node;

std::expected<std::string, CreateError> add_attribute(std::string_view text, Node element,
                                                      std::string_view name,
                                                      std::string_view value) {
    std::size_t at = 0;
    bool any = false;
    for (const tovik_xmltree::Attribute& a : element.attributes()) {
        if (a.local_name == name) return std::unexpected(CreateError::Kind::Present);
        at = std::max(at, a.range.end);
        any = true;
    }
    if (!any) {
        const tovik_xmltree::Range r = element.range();
        auto tag = write::tag_name(text, r.start, r.end);
        if (!tag) return std::unexpected(CreateError::Kind::Mismatch);
        at = r.start + 1 + tag->size();
    }
    if (at > text.size() || !text::is_char_boundary(text, at))
        return std::unexpected(CreateError::Kind::Mismatch);

    const std::string escaped = write::escape_attr(value);
    std::string out;
    out.reserve(text.size() + name.size() + escaped.size() + 4);
    out.append(text.substr(0, at));
    out += ' ';
    out += name;
    out += "=\"";
    out += escaped;
    out += '"';
    out.append(text.substr(at));
    return out;
}

std::expected<InsertPoint, CreateError> insert_offset(
    std::string_view text, Node parent, std::string_view parent_type, std::string_view child_name,
    const tovik_format_en16931::binding::SyntaxBinding& binding) {
    const auto entries = binding.sequence().children(parent_type);
    auto position = [&](std::string_view name) -> std::optional<std::size_t> {
        for (std::size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name == name) return i;
        return std::nullopt;
    };
    const auto k = position(child_name);
    if (!k) return std::unexpected(CreateError::Kind::Unsupported);

    std::optional<std::size_t> after;
    std::optional<std::size_t> before;
    for (Node child : parent.children()) {
        if (!child.is_element()) continue;
        auto name = tovik_format_en16931::path::qname_of(child, binding);
        if (!name) continue;
        auto j = position(*name);
        if (!j) continue;
        if (*j <= *k)
            after = child.range().end;
        else if (!before)
            before = child.range().start;
    }
    if (after) return InsertPoint{*after, false};
    if (before) return InsertPoint{*before, true};

    // No known element child: directly after the parent's start tag.
    const tovik_xmltree::Range tag = parent.start_tag_range();
    const tovik_xmltree::Range whole = parent.range();
    if (tag.end > whole.end || tag.end > text.size() || tag.end < tag.start + 2 ||
        !text::is_char_boundary(text, tag.start) || !text::is_char_boundary(text, tag.end) ||
        text[tag.end - 1] != '>')
        return std::unexpected(CreateError::Kind::Mismatch);
    const std::string_view before_gt =
        text::trim_xml_end(text.substr(tag.start, tag.end - 1 - tag.start));
    if (before_gt.ends_with('/')) {
        // An empty-element tag: opened at its "/", closed after the child in
        // the document's line end and the parent's indentation.
        auto name = write::tag_name(text, tag.start, tag.end);
        if (!name) return std::unexpected(CreateError::Kind::Mismatch);
        InsertPoint point{tag.start + before_gt.size() - 1, false, tag.end, {}};
        point.closing =
            std::string(line_end(text)) + indent_of(text, parent) + "</" + std::string(*name) + ">";
        return point;
    }
    return InsertPoint{tag.end, false};
}

Spliced insert_piece(std::string_view text, const InsertPoint& point, std::string_view piece) {
    Spliced out;
    out.start = point.offset;
    out.old_end = point.opened_end > point.offset ? point.opened_end : point.offset;
    std::string replacement;
    if (!point.closing.empty()) replacement += '>';
    replacement += piece;
    replacement += point.closing;
    out.text.reserve(text.size() + replacement.size());
    out.text.append(text.substr(0, out.start));
    out.text += replacement;
    out.text.append(text.substr(out.old_end));
    out.new_end = out.start + replacement.size();
    return out;
}

namespace {

std::size_t line_start(std::string_view text, std::size_t offset) {
    const std::size_t lf = text.substr(0, offset).rfind('\n');
    return lf == std::string_view::npos ? 0 : lf + 1;
}

}  // namespace

std::optional<std::string_view> indent_at(std::string_view text, std::size_t offset) {
    if (offset > text.size()) return std::nullopt;
    const std::size_t start = line_start(text, offset);
    const std::string_view run = text.substr(start, offset - start);
    if (run.find_first_not_of(" \t") != std::string_view::npos) return std::nullopt;
    return run;
}

std::string indent_of(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    const std::size_t start = line_start(text, offset);
    std::size_t i = start;
    while (i < offset && (text[i] == ' ' || text[i] == '\t')) ++i;
    return std::string(text.substr(start, i - start));
}

std::string indent_of(std::string_view text, Node node) {
    return indent_of(text, node.range().start);
}

namespace {

// The element children of a node that start a line of their own, with the
// blanks before them.
template <typename Visit>
void own_line_children(std::string_view text, Node parent, Visit visit) {
    for (Node child : parent.children()) {
        if (!child.is_element()) continue;
        const auto blanks = indent_at(text, child.range().start);
        if (!blanks) continue;
        if (!visit(child, *blanks)) return;
    }
}

// Deep enough to pass a header's few levels; a document that shows no step
// that far down is taken to have none.
constexpr std::size_t STEP_SEARCH_DEPTH = 8;

}  // namespace

std::string indent_step(std::string_view text, Node document_element) {
    Node element = document_element;
    for (std::size_t level = 0; level < STEP_SEARCH_DEPTH && !element.is_null(); ++level) {
        const std::string own = indent_of(text, element);
        std::optional<std::string> step;
        Node first;
        for (Node child : element.children())
            if (child.is_element()) {
                first = child;
                break;
            }
        own_line_children(text, element, [&](Node, std::string_view blanks) {
            if (blanks.size() > own.size() && blanks.starts_with(own))
                step = std::string(blanks.substr(own.size()));
            return false;
        });
        if (step) return *step;
        element = first;
    }
    return "  ";
}

std::string child_indent(std::string_view text, Node parent, std::size_t offset,
                         std::string_view step) {
    // The sibling that the new child follows, or else the one it precedes.
    Node nearest;
    for (Node child : parent.children()) {
        if (!child.is_element()) continue;
        if (child.range().end <= offset) {
            nearest = child;
        } else {
            if (nearest.is_null()) nearest = child;
            break;
        }
    }
    std::optional<std::string> found;
    own_line_children(text, parent, [&](Node child, std::string_view blanks) {
        if (!found || child == nearest) found = std::string(blanks);
        return child != nearest;
    });
    if (found) return *found;
    return indent_of(text, parent) + std::string(step);
}

std::string_view line_end(std::string_view text) {
    const std::size_t lf = text.find('\n');
    if (lf != std::string_view::npos && lf > 0 && text[lf - 1] == '\r') return "\r\n";
    return "\n";
}

std::string with_line_end(std::string_view piece, std::string_view eol) {
    if (piece.find_first_of("\r\n") == std::string_view::npos) return std::string(piece);
    std::string out;
    out.reserve(piece.size() + piece.size() / 8);
    for (std::size_t i = 0; i < piece.size(); ++i) {
        const char c = piece[i];
        if (c == '\r') {
            if (i + 1 < piece.size() && piece[i + 1] == '\n') ++i;
            out += eol;
        } else if (c == '\n') {
            out += eol;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace tovik_xml_patch::format::splice
