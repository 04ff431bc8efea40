#pragma once

// Whether the replacements of a text edit can be applied to the editor's text
// one by one instead of replacing the whole value.

#include <tovik_document/document.hpp>

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace tovik_document_view_xml::text {

// The replacements sorted for application, from the end of the old text
// towards its start, when each old range lies inside the old text without
// overlapping another and each new range starts and ends on a character
// boundary of the new text; nothing otherwise (also for an empty list).
std::optional<std::vector<tovik_document::Replacement>> replaceable(
    std::span<const tovik_document::Replacement> edits, std::string_view new_text,
    std::size_t old_length);

// Carries a write made elsewhere over typing not yet written back: `base` is
// the text the editor last shared with the document, `typed` the editor's
// text, `new_text` the document's text after the edit. When no replacement
// touches the region typed since `base`, gives the replacements moved onto the
// typed text (old ranges in `typed`, new ranges in `new_text`), sorted for
// application; nothing when one overlaps the typing or the edit does not fit.
std::optional<std::vector<tovik_document::Replacement>> over_typing(
    std::span<const tovik_document::Replacement> edits, std::string_view base,
    std::string_view typed, std::string_view new_text);

}  // namespace tovik_document_view_xml::text
