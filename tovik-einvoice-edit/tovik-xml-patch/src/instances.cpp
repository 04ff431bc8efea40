// The three group-instance commands: create, delete and move.

#include <tovik_xml_patch/create.hpp>
#include <tovik_xml_patch/deletion.hpp>
#include <tovik_xml_patch/format/instance.hpp>
#include <tovik_xml_patch/prune.hpp>
#include <tovik_xml_patch/reorder.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>
#include <tovik_format_en16931/path.hpp>

#include "read.hpp"
#include "text.hpp"

namespace tovik_xml_patch {

using tovik_format_en16931::form::FormGroup;
using tovik_format_en16931::term_meta::ChildKind;

namespace create {

std::optional<Bundle> find_bundle(const FormGroup& group, std::string_view key) {
    const FormGroup* first = nullptr;
    Bundle bundle;
    for (const FormGroup& sub : group.groups) {
        const bool member =
            sub.key == key ||
            (sub.key.size() > key.size() && sub.key.starts_with(key) && sub.key[key.size()] == '[');
        if (!member) continue;
        if (!first) first = &sub;
        if (sub.present) ++bundle.present;
    }
    if (first) {
        if (!first->index) {
            bundle.path = first->path;
        } else if (first->path) {
            const std::string suffix = fmt::format("[{}]", *first->index + 1);
            if (first->path->ends_with(suffix))
                bundle.path = first->path->substr(0, first->path->size() - suffix.size());
        }
        bundle.meta = first->meta;
        bundle.repeatable = first->repeatable;
        bundle.no_own_element = first->kind != ChildKind::Group;
        return bundle;
    }
    for (const FormGroup& sub : group.groups)
        if (auto found = find_bundle(sub, key)) return found;
    return std::nullopt;
}

std::expected<Outcome, PatchError> create_instance(const Snapshot& snapshot, std::string_view key) {
    const auto towards = read::towards(snapshot, key);
    const auto* model = &towards;
    auto bundle = find_bundle(model->root, key);
    if (!bundle) return std::unexpected(PatchError::Kind::UnknownKey);
    if (bundle->no_own_element) return std::unexpected(PatchError::Kind::NoElement);
    if (bundle->present != 0 && !bundle->repeatable)
        return std::unexpected(PatchError::Kind::Exists);
    if (!bundle->path) return std::unexpected(PatchError::Kind::NoElement);
    auto inserted = format::instance::create_instance(snapshot.tree(), *model->binding,
                                                      *bundle->path, *bundle->meta, model->known);
    if (!inserted) {
        return std::unexpected(inserted.error().kind == format::CreateError::Kind::Mismatch
                                   ? PatchError::Kind::Stale
                                   : PatchError::Kind::NotCreatable);
    }
    std::string new_key =
        bundle->repeatable ? fmt::format("{}[{}]", key, bundle->present) : std::string(key);
    return Outcome{Change{Change::Created{std::move(new_key)}}, std::move(inserted->text),
                   remap::Remap{}, ByteRange{inserted->start, inserted->replaced_end},
                   ByteRange{inserted->start, inserted->end}};
}

}  // namespace create

namespace deletion {

const FormGroup* find_group(const FormGroup& root, std::string_view key) {
    for (const FormGroup& sub : root.groups) {
        if (sub.key == key) return &sub;
        if (const FormGroup* found = find_group(sub, key)) return found;
    }
    return nullptr;
}

std::expected<Outcome, PatchError> delete_instance(const Snapshot& snapshot, std::string_view key,
                                                   SnapshotPtr* after) {
    const std::string_view text = snapshot.text();
    const auto whole = read::whole(snapshot);
    const auto* model = &whole;
    const FormGroup* group = find_group(model->root, key);
    if (!group) return std::unexpected(PatchError::Kind::UnknownKey);
    if (!group->present) return std::unexpected(PatchError::Kind::NotPresent);
    if (group->kind != ChildKind::Group || !group->path)
        return std::unexpected(PatchError::Kind::NoElement);
    const auto ranges = TOVIK_TRY(prune::sibling_ranges(snapshot.tree(), *model->binding,
                                                        *group->path, group->index, model->known));
    if (group->required && ranges.size() <= 1) return std::unexpected(PatchError::Kind::Required);
    const std::size_t position = group->index.value_or(0);
    if (position >= ranges.size()) return std::unexpected(PatchError::Kind::Stale);
    const ByteRange range = ranges[position];

    std::vector<prune::ValueSpan> spans;
    prune::value_spans(model->root, spans);
    const auto enclosing = tovik_format_en16931::path::enclosing_elements(
        snapshot.tree(), *model->binding, {range.start, range.end});
    prune::Widening widening{std::nullopt, snapshot.tree(), *model->binding, model->root,
                             model->known};
    const ByteRange cut =
        prune::widen_valueless(text, enclosing, range.start, range.end, spans, {}, widening);
    const std::size_t anchor = prune::line_anchor(text, cut.start);
    auto cut_text = prune::cut_out(text, {anchor, cut.end});
    if (!cut_text) return std::unexpected(PatchError::Kind::Stale);
    remap::Remap remap = remap::Remap::after_removal(key);
    SnapshotPtr next = Snapshot::read_after(snapshot, std::make_shared<std::string>(*cut_text));
    auto lost = prune::lost_keys(next.get(), spans, remap, key);
    if (after != nullptr) *after = std::move(next);
    return Outcome{Change{Change::Removed{std::move(lost)}}, std::move(*cut_text), std::move(remap),
                   ByteRange{anchor, cut.end}, ByteRange{anchor, anchor}};
}

}  // namespace deletion

namespace reorder {

std::optional<std::pair<std::size_t, std::string>> splice(std::string_view text, std::size_t start,
                                                          std::size_t end, std::size_t target,
                                                          bool upward) {
    if (start > end || !text::is_char_boundary(text, start) || !text::is_char_boundary(text, end) ||
        !text::is_char_boundary(text, target))
        return std::nullopt;
    const std::string_view block = text.substr(start, end - start);
    std::string out;
    out.reserve(text.size());
    if (upward) {
        if (target > start) return std::nullopt;
        out.append(text.substr(0, target));
        out.append(block);
        out.append(text.substr(target, start - target));
        out.append(text.substr(end));
        return std::pair{target, std::move(out)};
    }
    if (target < end || target < block.size()) return std::nullopt;
    out.append(text.substr(0, start));
    out.append(text.substr(end, target - end));
    out.append(block);
    out.append(text.substr(target));
    return std::pair{target - block.size(), std::move(out)};
}

std::expected<Outcome, PatchError> move_instance(const Snapshot& snapshot, std::string_view key,
                                                 std::size_t to) {
    const std::string_view text = snapshot.text();
    const auto towards = read::towards(snapshot, key);
    const auto* model = &towards;
    const FormGroup* group = deletion::find_group(model->root, key);
    if (!group) return std::unexpected(PatchError::Kind::UnknownKey);
    if (!group->present) return std::unexpected(PatchError::Kind::NotPresent);
    if (!group->index) return std::unexpected(PatchError::Kind::NotMovable);
    if (!group->path) return std::unexpected(PatchError::Kind::NoElement);
    const std::size_t open = key.rfind('[');
    if (open == std::string_view::npos) return std::unexpected(PatchError::Kind::NotMovable);
    const auto ranges = TOVIK_TRY(prune::sibling_ranges(snapshot.tree(), *model->binding,
                                                        *group->path, group->index, model->known));
    const std::size_t from = *group->index;
    if (from >= ranges.size() || to >= ranges.size())
        return std::unexpected(PatchError::Kind::Stale);
    const ByteRange source = ranges[from];
    const ByteRange target = ranges[to];

    auto parent_of = [&](const ByteRange& r) -> std::optional<ByteRange> {
        const auto enclosing = tovik_format_en16931::path::enclosing_elements(
            snapshot.tree(), *model->binding, {r.start, r.end});
        if (enclosing.empty()) return std::nullopt;
        return ByteRange{enclosing.front().range.start, enclosing.front().range.end};
    };
    if (parent_of(source) != parent_of(target))
        return std::unexpected(PatchError::Kind::NotMovable);

    const std::size_t a = prune::line_anchor(text, source.start);
    const bool upward = to <= from;
    const std::size_t position = upward ? prune::line_anchor(text, target.start) : target.end;
    auto moved = splice(text, a, source.end, position, upward);
    if (!moved) return std::unexpected(PatchError::Kind::Stale);
    const std::size_t r = moved->first;
    const std::size_t length = source.end - a;
    const std::size_t s = std::min(a, r);
    const std::size_t e = std::max(r + length, source.end);
    return Outcome{Change{Change::Moved{fmt::format("{}[{}]", key.substr(0, open), to)}},
                   std::move(moved->second), remap::Remap::after_move(key, to), ByteRange{s, e},
                   ByteRange{s, e}};
}

}  // namespace reorder

}  // namespace tovik_xml_patch
