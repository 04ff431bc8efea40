#pragma once

// What a removal cuts and what it costs: widening the removed range over
// enclosing elements it would leave without content, moving the cut's start
// back over the indentation and line break of its line, cutting, and listing
// the form keys of values that vanished beyond the removed ones. Also the byte
// ranges of group instances from their bound paths.

#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tovik_format_en16931/form.hpp>
#include <tovik_format_en16931/path.hpp>
#include <tovik_xml_patch.hpp>
#include <tovik_xml_patch/snapshot.hpp>

namespace tovik_xml_patch::prune {

using tovik_format_en16931::binding::SyntaxBinding;
using tovik_format_en16931::form::FormGroup;
using tovik_format_en16931::path::Enclosing;

// One value of the form model and the element that holds (or carries) it.
struct ValueSpan {
    std::string key;
    std::string text;
    ByteRange span;
    bool operator==(const ValueSpan&) const = default;
};

// What the widening needs to find the group instances of the document; the
// instance ranges are worked out on first need, once.
struct Widening {
    std::optional<std::vector<ByteRange>> instance_ranges;
    const tovik_xmltree::Document& tree;
    const SyntaxBinding& binding;
    const FormGroup& root;
    const KnownValues& known;
};

// Appends a span for every value of the group's fields, then of its
// subgroups, depth first.
void value_spans(const FormGroup& group, std::vector<ValueSpan>& out);

// The group's bound path without its position suffix, and its position.
std::optional<std::pair<std::string, std::size_t>> bundle_path(const FormGroup& group);

// The byte range of the group instance's element.
std::optional<ByteRange> instance_range(const tovik_xmltree::Document& tree,
                                        const SyntaxBinding& binding, const FormGroup& group,
                                        const KnownValues& known);

// The ranges of an instance and all its siblings, in document order; Stale when
// an indexed path does not end with its position suffix.
std::expected<std::vector<ByteRange>, PatchError> sibling_ranges(
    const tovik_xmltree::Document& tree, const SyntaxBinding& binding, std::string_view path,
    std::optional<std::size_t> index, const KnownValues& known);

// Appends the bundle path and position of every present instance below the
// group that has an element of its own.
void instances(const FormGroup& group, std::vector<std::pair<std::string, std::size_t>>& out);

// The removed range start..end widened over enclosing elements (innermost
// first) that hold nothing else; required elements are only cut with a parent.
ByteRange widen_valueless(std::string_view text, std::span<const Enclosing> enclosing,
                          std::size_t start, std::size_t end, std::span<const ValueSpan> values,
                          std::span<const std::string> ignorable, Widening& widening);

// The start of a cut at `position`: the line break before it (its carriage
// return too, when the line break is CR LF) when only blanks stand between;
// otherwise the position itself.
std::size_t line_anchor(std::string_view text, std::size_t position);

// The text without the range; nothing when an end is not on a character
// boundary.
std::optional<std::string> cut_out(std::string_view text, ByteRange range);

// The keys (before the edit) of non-empty values that did not survive in the
// new text (its snapshot; none when it could not be read), beyond those under
// the removed key.
std::vector<std::string> lost_keys(const Snapshot* after, std::span<const ValueSpan> old_values,
                                   const remap::Remap& remap, std::string_view removed_key);

}  // namespace tovik_xml_patch::prune
