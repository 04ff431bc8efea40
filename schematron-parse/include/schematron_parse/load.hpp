#pragma once

// Loading a rule set spread over several files into one resolved schema:
// include splicing on the text, reading, then resolution of abstract patterns
// (instantiated with their parameters) and of rule inheritance (extends).

#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <schematron_model/model.hpp>
#include <schematron_parse/parse.hpp>

namespace schematron_parse {

// Gives the text of the file at a path, or an error text. Called once per
// include element met, with the path joined to the including file's
// directory and not normalised further.
using IncludeReader = std::function<std::expected<std::string, std::string>(std::string_view)>;

// Includes nested deeper than this below the main text fail (a cycle ends here).
inline constexpr int MAX_INCLUDE_DEPTH = 16;

using Params = std::vector<std::pair<std::string, std::string>>;

// Splices includes, reads the result and resolves it.
ParseResult<schematron_model::Schema> load_str_with(std::string_view text,
                                                    std::string_view base_dir,
                                                    const IncludeReader& reader,
                                                    std::vector<LoadDiagnostic>* dropped = nullptr,
                                                    unsigned threads = 1);

// Replaces every Schematron include, XInclude include and extends-with-href
// element by the serialized XML it points to, recursively. With `threads`
// above one, the includes of `text` itself are read and resolved on up to
// that many threads: the reader is then called from several threads at once
// and in no fixed order, and every include is read even when one fails (the
// answer is the same: the first failure in document order).
ParseResult<std::string> resolve_includes(std::string_view text, std::string_view base_dir,
                                          int depth, const IncludeReader& reader,
                                          unsigned threads = 1);

// The element's standalone XML text, with the xml:lang it inherits written on
// it when it has none of its own.
std::string serialize_with_lang(const schematron_xml::Document& doc,
                                schematron_xml::NodeId element);

// Instantiates abstract patterns, inlines extends, drops everything abstract.
ParseResult<schematron_model::Schema> resolve(schematron_model::Schema schema);

// Replaces "$name" references by parameter values, unless the reference is
// followed by a name character (so $a never replaces inside $ab).
std::string substitute(std::string_view text, const Params& params);
void substitute_message(schematron_model::Message& message, const Params& params);

// Inlines the rule's extends references (lets and assertions of the inherited
// rules go in front of its own).
ParseResult<void> inline_extends(schematron_model::Rule& rule,
                                 const schematron_model::Pattern& pattern,
                                 const schematron_model::Schema& input,
                                 std::set<std::string>& entered);

}  // namespace schematron_parse
