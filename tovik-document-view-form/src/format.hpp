#pragma once

// The catalogue format of a text the form has just read, taken from the tree
// of that reading instead of a second parse.

#include <einvoice_core/format.hpp>
#include <tovik_xmltree/tree.hpp>

#include <string_view>

namespace tovik_document_view_form::format {

// The format that `text` (read into `tree`) claims and fits, or none: the
// same answer as detection gives for the text. `in_pdf`: the text was taken
// out of a PDF.
const einvoice_core::Format* claimed(const tovik_xmltree::Document& tree, std::string_view text,
                                     bool in_pdf);

}  // namespace tovik_document_view_form::format
