#pragma once

// Placing a new group instance: after the last existing instance at the same
// indentation, or, for the first one, at its schema position under the deepest
// existing ancestor, two spaces deeper.

#include <cstddef>
#include <expected>
#include <string>
#include <string_view>

#include <tovik_format_en16931/path.hpp>
#include <tovik_format_en16931/term_meta.hpp>
#include <tovik_xml_patch/format.hpp>

namespace tovik_format_en16931::binding {
class SyntaxBinding;
}

namespace tovik_xml_patch::format::instance {

struct Inserted {
    std::string text;
    std::size_t start = 0;  // the inserted piece, line break and indentation included
    std::size_t end = 0;
    // The end of the old text the piece replaced: `start`, unless an
    // empty-element parent was opened for it.
    std::size_t replaced_end = 0;
};

// The text with a new instance of the group whose binding path (from the
// document element) is `group_path`.
std::expected<Inserted, CreateError> create_instance(
    std::string_view text, const tovik_format_en16931::binding::SyntaxBinding& binding,
    std::string_view group_path, const tovik_format_en16931::term_meta::GroupMeta& group,
    const tovik_format_en16931::path::KnownValues& known);
// The same on the tree of the text.
std::expected<Inserted, CreateError> create_instance(
    const tovik_xmltree::Document& tree,
    const tovik_format_en16931::binding::SyntaxBinding& binding, std::string_view group_path,
    const tovik_format_en16931::term_meta::GroupMeta& group,
    const tovik_format_en16931::path::KnownValues& known);

}  // namespace tovik_xml_patch::format::instance
