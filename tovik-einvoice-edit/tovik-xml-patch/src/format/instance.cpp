#include <tovik_xml_patch/format/instance.hpp>
#include <tovik_xml_patch/format/skeleton.hpp>
#include <tovik_xml_patch/format/splice.hpp>

#include <tovik_common/expected.hpp>
#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/path/parse.hpp>

#include "../text.hpp"
#include "order.hpp"

namespace tovik_xml_patch::format::instance {

using tovik_xmltree::Node;

std::expected<Inserted, CreateError> create_instance(
    std::string_view text, const tovik_format_en16931::binding::SyntaxBinding& binding,
    std::string_view group_path, const tovik_format_en16931::term_meta::GroupMeta& group,
    const tovik_format_en16931::path::KnownValues& known) {
    auto doc = tovik_xmltree::Document::parse(text);
    if (!doc) return std::unexpected(CreateError::Kind::Mismatch);
    return create_instance(*doc, binding, group_path, group, known);
}

std::expected<Inserted, CreateError> create_instance(
    const tovik_xmltree::Document& tree,
    const tovik_format_en16931::binding::SyntaxBinding& binding, std::string_view group_path,
    const tovik_format_en16931::term_meta::GroupMeta& group,
    const tovik_format_en16931::path::KnownValues& known) {
    const std::string_view text = tree.text();
    const auto* doc = &tree;
    auto parsed = tovik_format_en16931::path::parse::parse(group_path, binding);
    if (!parsed) return std::unexpected(CreateError::Kind::Unsupported);
    const auto& set = **parsed;
    auto plan = set.creation_plan(known);
    if (!plan || plan->attr || plan->steps.empty())
        return std::unexpected(CreateError::Kind::Unsupported);
    const auto& steps = plan->steps;

    const Node root = doc->root_element();
    if (root.is_null()) return std::unexpected(CreateError::Kind::Mismatch);
    auto matched = set.longest_match_all(root, known);
    if (!matched) return std::unexpected(CreateError::Kind::Unsupported);
    const std::size_t depth = matched->second;
    const Node target = matched->first.empty() ? root : matched->first.front();

    for (std::size_t k = depth; k < steps.size(); ++k)
        if (steps[k].position) return std::unexpected(CreateError::Kind::Mismatch);

    std::vector<std::string> chain{std::string(binding.root_type())};
    for (const auto& step : steps) {
        const auto* e = order::entry(binding, chain.back(), step.name);
        if (!e || e->type_name.empty()) return std::unexpected(CreateError::Kind::Unsupported);
        chain.emplace_back(e->type_name);
    }

    // New elements line up with their siblings and nest by the document's own step.
    const std::string unit = splice::indent_step(text, root);
    splice::InsertPoint point;
    std::string piece;
    if (depth < steps.size()) {
        point = TOVIK_TRY(
            splice::insert_offset(text, target, chain[depth], steps[depth].name, binding));
        const std::string indentation = splice::child_indent(text, target, point.offset, unit);
        const auto skel = TOVIK_TRY(skeleton::build_skeleton(std::span(steps).subspan(depth),
                                                             std::span(chain).subspan(depth + 1),
                                                             group, binding, known));
        const std::string rendered = skeleton::render(skel, indentation, unit);
        if (point.before_sibling) {
            auto at = splice::indent_at(text, point.offset);
            piece = rendered + "\n" + std::string(at ? *at : std::string_view(indentation));
        } else {
            piece = "\n" + indentation + rendered;
        }
    } else {
        std::optional<std::size_t> repeatable;
        for (std::size_t k = steps.size(); k-- > 0;) {
            const auto* e = order::entry(binding, chain[k], steps[k].name);
            if (e && e->repeatable) {
                repeatable = k;
                break;
            }
        }
        if (!repeatable) return std::unexpected(CreateError::Kind::Present);
        for (std::size_t k = *repeatable; k < steps.size(); ++k)
            if (steps[k].position) return std::unexpected(CreateError::Kind::Present);

        Node anchor;
        for (const auto& hit : set.eval(root, root, known))
            if (!hit.attribute) anchor = hit.element;
        if (anchor.is_null()) return std::unexpected(CreateError::Kind::Mismatch);
        for (std::size_t k = steps.size() - 1; k > *repeatable; --k) {
            anchor = anchor.parent();
            if (anchor.is_null() || !anchor.is_element())
                return std::unexpected(CreateError::Kind::Mismatch);
        }
        const std::string indentation = splice::indent_of(text, anchor);
        const auto skel = TOVIK_TRY(skeleton::build_skeleton(
            std::span(steps).subspan(*repeatable), std::span(chain).subspan(*repeatable + 1), group,
            binding, known));
        piece = "\n" + indentation + skeleton::render(skel, indentation, unit);
        point.offset = anchor.range().end;
    }
    if (!text::is_char_boundary(text, point.offset))
        return std::unexpected(CreateError::Kind::Mismatch);
    piece = splice::with_line_end(piece, splice::line_end(text));

    auto spliced = splice::insert_piece(text, point, piece);
    Inserted result;
    result.text = std::move(spliced.text);
    result.start = spliced.start;
    result.replaced_end = spliced.old_end;
    result.end = spliced.new_end;
    return result;
}

}  // namespace tovik_xml_patch::format::instance
