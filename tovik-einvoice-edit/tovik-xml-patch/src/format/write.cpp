#include <tovik_xml_patch/format/splice.hpp>
#include <tovik_xml_patch/format/write.hpp>

#include <tovik_common/expected.hpp>
#include <tovik_common/xml_text.hpp>

#include "../text.hpp"

namespace tovik_xml_patch::format::write {

using tovik_format_en16931::value::ByteRange;
using tovik_format_en16931::value::Value;
using tovik_format_en16931::value::ValueKind;

std::string escape_text(std::string_view s) { return tovik_common::xml_text::escape_text(s); }

std::string escape_attr(std::string_view s) {
    return tovik_common::xml_text::escape_attr(
        s, {.apostrophe = true, .white_space_as_reference = false});
}

std::optional<std::string_view> tag_name(std::string_view text, std::size_t start,
                                         std::size_t end) {
    if (start >= end || end > text.size() || !text::is_char_boundary(text, start) ||
        !text::is_char_boundary(text, end) || text[start] != '<')
        return std::nullopt;
    const std::string_view tag = text.substr(start + 1, end - start - 1);
    std::size_t i = 0;
    while (i < tag.size()) {
        if (tag[i] == '/' || tag[i] == '>' || text::white_space_at(tag.substr(i)) != 0) {
            if (i == 0) return std::nullopt;
            return tag.substr(0, i);
        }
        ++i;
    }
    return std::nullopt;
}

namespace {

bool range_fits(std::string_view text, const ByteRange& r) {
    return r.start <= r.end && r.end <= text.size() && text::is_char_boundary(text, r.start) &&
           text::is_char_boundary(text, r.end);
}

}  // namespace

std::expected<std::string, CreateError> replacement(std::string_view text, const Value& value,
                                                    std::string_view new_text) {
    if (!value.content) return std::unexpected(CreateError::Kind::Unsupported);
    const ByteRange content = *value.content;
    if (!range_fits(text, content) || !range_fits(text, value.element) ||
        value.element.start >= text.size() || text[value.element.start] != '<')
        return std::unexpected(CreateError::Kind::Mismatch);

    std::string replacement;
    switch (value.kind) {
        case ValueKind::Element:
            replacement = splice::with_line_end(escape_text(new_text), splice::line_end(text));
            break;
        case ValueKind::EmptyElement: {
            const std::string_view closing =
                text::trim_xml_end(text.substr(content.start, content.end - content.start));
            auto name = tag_name(text, value.element.start, value.element.end);
            if (closing != "/>" || !name) return std::unexpected(CreateError::Kind::Mismatch);
            replacement = ">";
            replacement += splice::with_line_end(escape_text(new_text), splice::line_end(text));
            replacement += "</";
            replacement += *name;
            replacement += ">";
            break;
        }
        case ValueKind::Attribute:
            replacement = escape_attr(new_text);
            break;
    }
    return replacement;
}

std::expected<std::string, CreateError> write_value(std::string_view text, const Value& value,
                                                    std::string_view new_text) {
    const std::string replaced = TOVIK_TRY(replacement(text, value, new_text));
    const ByteRange content = *value.content;
    std::string out;
    out.reserve(text.size() - (content.end - content.start) + replaced.size());
    out.append(text.substr(0, content.start));
    out += replaced;
    out.append(text.substr(content.end));
    return out;
}

}  // namespace tovik_xml_patch::format::write
