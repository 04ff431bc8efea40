#include "reading.hpp"

#include "format.hpp"

#include <tovik_document_view_form/build.hpp>

#include <tovik_format_cii.hpp>
#include <tovik_format_en16931/extract.hpp>
#include <tovik_format_en16931/terms/invoice.hpp>
#include <tovik_format_ubl.hpp>
#include <tovik_formats.hpp>
#include <tovik_xmltree/tree.hpp>

#include <optional>

namespace tovik_document_view_form::reading {

namespace {

using tovik_format_en16931::binding::SyntaxBinding;
using tovik_format_en16931::term_meta::ChildKind;
using tovik_format_en16931::term_meta::GroupMeta;
using tovik_format_en16931::term_meta::SemanticType;

bool name_char(char c) {
    return c != '>' && c != '/' && c != ' ' && c != '\t' && c != '\r' && c != '\n';
}

// The root element's start tag, from its "<" to its ">": comments,
// processing instructions and the document type before it are passed over.
std::optional<std::string_view> root_tag(std::string_view text) {
    std::size_t at = 0;
    for (;;) {
        at = text.find('<', at);
        if (at == std::string_view::npos || at + 1 >= text.size()) return std::nullopt;
        if (text.substr(at, 4) == "<!--") {
            at = text.find("-->", at);
            if (at == std::string_view::npos) return std::nullopt;
            continue;
        }
        if (text[at + 1] == '?' || text[at + 1] == '!') {
            at = text.find('>', at);
            if (at == std::string_view::npos) return std::nullopt;
            continue;
        }
        break;
    }
    char quote = 0;
    for (std::size_t end = at + 1; end < text.size(); ++end) {
        const char c = text[end];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return text.substr(at, end + 1 - at);
        }
    }
    return std::nullopt;
}

// The syntax, from the root element alone (its name and namespace): the
// start tag is closed at once and read as a document of its own.
const SyntaxBinding* syntax_of(std::string_view text) {
    const auto tag = root_tag(text);
    if (!tag) return nullptr;
    std::string head(*tag);
    if (!head.ends_with("/>")) {
        std::size_t n = 1;
        while (n < tag->size() && name_char((*tag)[n])) ++n;
        head += "</";
        head += tag->substr(1, n - 1);
        head += '>';
    }
    auto doc = tovik_xmltree::Document::parse(head, tovik_format_en16931::reader_options());
    if (!doc) return nullptr;
    const tovik_xmltree::Node root = doc->root_element();
    if (const auto* b = tovik_format_ubl::detect(root)) return b;
    return tovik_format_cii::detect(root);
}

// How many start tags of elements with this local name the text holds.
std::size_t start_tags(std::string_view text, std::string_view local) {
    std::size_t n = 0;
    for (std::size_t at = text.find('<'); at != std::string_view::npos;
         at = text.find('<', at + 1)) {
        std::size_t end = at + 1;
        while (end < text.size() && name_char(text[end])) ++end;
        std::string_view name = text.substr(at + 1, end - at - 1);
        if (const auto colon = name.find(':'); colon != std::string_view::npos)
            name.remove_prefix(colon + 1);
        if (name == local) ++n;
    }
    return n;
}

// The inputs one instance of a group makes with nothing filled in: one per
// bound term of the group and of each of its subgroups (an absent subgroup is
// still built once).
std::size_t empty_inputs(const GroupMeta& group, const SyntaxBinding& binding) {
    std::size_t n = 0;
    for (const auto& child : group.children) {
        if (child.kind == ChildKind::Term) {
            if (child.term->semantic != SemanticType::BinaryObject &&
                binding.term_path(child.term->id))
                ++n;
        } else {
            n += empty_inputs(child.group(), binding);
        }
    }
    return n;
}

const GroupMeta* line_group() {
    for (const auto& child : tovik_format_en16931::terms::invoice::Invoice::meta().children)
        if (child.kind != ChildKind::Term && child.group().id == "BG-25") return &child.group();
    return nullptr;
}

}  // namespace

std::size_t least_inputs(std::string_view text) {
    const SyntaxBinding* binding = syntax_of(text);
    const GroupMeta* line = line_group();
    if (!binding || !line) return 0;
    const auto path = binding->group_path("BG-25");
    if (!path) return 0;
    std::string_view local = *path;
    if (const auto slash = local.rfind('/'); slash != std::string_view::npos)
        local.remove_prefix(slash + 1);
    if (const auto bracket = local.find('['); bracket != std::string_view::npos)
        local = local.substr(0, bracket);
    if (const auto colon = local.find(':'); colon != std::string_view::npos)
        local.remove_prefix(colon + 1);
    return start_tags(text, local) * empty_inputs(*line, *binding);
}

Reading read(std::string_view text, bool from_pdf, bool anyway) {
    const std::size_t limit = anyway ? build::ANYWAY_LIMIT : build::INPUT_LIMIT;
    if (const std::size_t least = least_inputs(text); least > limit)
        return {form_state::TooLarge{least}};
    auto read = tovik_formats::read_parsed(text);
    if (!read) return {form_state::Failed{read.error().message()}};
    Model model;
    model.binding = &read->binding;
    model.format = format::claimed(read->tree, text, from_pdf);
    model.currencies = build::currencies(read->invoice);
    model.root = std::make_shared<tovik_format_en16931::form::FormGroup>(
        tovik_format_en16931::form::FormGroup::build(read->invoice, read->binding));
    if (const std::size_t planned = build::planned_inputs(*model.root, read->binding);
        planned > limit)
        return {form_state::TooLarge{planned}};
    return {std::move(model)};
}

}  // namespace tovik_document_view_form::reading
