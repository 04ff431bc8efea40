#include <tovik_document_view_xml/grammar.hpp>

#include <tovik_ui/editor/language.hpp>

#include <tovik_common/fatal.hpp>

#include <string>
#include <utility>

namespace tovik_document_view_xml::grammar {

void register_language() {
    namespace ed = tovik_ui::editor;
    ed::LanguageConfig config;
    config.name = LANGUAGE;
    config.grammar = ed::xml_grammar();
    config.highlight_query = std::string(ed::xml_highlight_query());
    // An element parses alone as a document: typing colours its element at once.
    config.local_nodes = {"element"};
    // The grammar and the query are built into the program; a failure here is
    // a broken build, not something a user can cause.
    if (auto added = ed::languages().add(std::move(config)); !added)
        tovik_common::fatal("the XML language cannot be registered: " + added.error().message());
}

}  // namespace tovik_document_view_xml::grammar
