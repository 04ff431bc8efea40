#pragma once

// The XML language of the code editor: the tree-sitter XML grammar with its own
// highlight query, filed under "xml".

namespace tovik_document_view_xml::grammar {

// The name the XML view's editor asks the registry for.
inline constexpr const char* LANGUAGE = "xml";

// Files the XML language with the code editor's process-wide registry. Named
// `register_language` because `register` is a keyword of the language.
void register_language();

}  // namespace tovik_document_view_xml::grammar
