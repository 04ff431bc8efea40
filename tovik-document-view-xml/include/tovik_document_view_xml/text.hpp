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

}  // namespace tovik_document_view_xml::text
