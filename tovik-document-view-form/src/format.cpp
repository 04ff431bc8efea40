#include "format.hpp"

#include <einvoice_catalog/catalog.hpp>
#include <tovik_common/text.hpp>
#include <tovik_validation/detect.hpp>

#include <optional>
#include <span>
#include <string>

namespace tovik_document_view_form::format {

namespace {

using tovik_common::text::trim_ascii;

// The trimmed text of the direct text children of the element at the end of
// a path of local names below `root`; none when a step finds no element.
std::optional<std::string> text_at(tovik_xmltree::Node root,
                                   std::span<const std::string_view> path) {
    tovik_xmltree::Node at = root;
    for (std::string_view step : path) {
        tovik_xmltree::Node found;
        for (tovik_xmltree::Node child : at.children())
            if (child.is_element() && child.local_name() == step) {
                found = child;
                break;
            }
        if (found.is_null()) return std::nullopt;
        at = found;
    }
    std::string text;
    for (tovik_xmltree::Node child : at.children())
        if (child.is_text()) text += child.text();
    return std::string(trim_ascii(text));
}

}  // namespace

const einvoice_core::Format* claimed(const tovik_xmltree::Document& tree, std::string_view text,
                                     bool in_pdf) {
    // Detection reads a CDATA section differently from this tree (not as
    // text): such a text goes the long way so that both answers agree.
    if (text.find("<![CDATA[") != std::string_view::npos) {
        auto found = tovik_validation::identify(text, in_pdf);
        return found ? *found : nullptr;
    }
    const tovik_xmltree::Node root = tree.root_element();
    if (root.is_null()) return nullptr;
    const std::string_view name = root.local_name();
    const einvoice_core::Grammar* grammar = einvoice_catalog::grammar(name);
    if (!grammar) return nullptr;
    const std::optional<std::string> claim = text_at(root, grammar->claim_path);
    if (!claim) return nullptr;
    const std::string process = text_at(root, grammar->process_path).value_or("");
    return einvoice_catalog::find(name, *claim, process, in_pdf);
}

}  // namespace tovik_document_view_form::format
