#include <algorithm>

#include <tovik_xml_patch/format/create.hpp>
#include <tovik_xml_patch/format/write.hpp>
#include <tovik_xml_patch/prune.hpp>
#include <tovik_xml_patch/value.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>
#include <tovik_common/utf8.hpp>
#include <tovik_format_en16931/path.hpp>

#include "read.hpp"
#include "text.hpp"

namespace tovik_xml_patch::value {

using format::CreateError;
using tovik_format_en16931::value::ValueKind;

namespace {

// Whether every character is one XML 1.0 allows; broken UTF-8 is refused too.
bool representable(std::string_view s) {
    const char* p = s.data();
    const char* const end = p + s.size();
    while (p < end) {
        char32_t c;
        const std::size_t len = tovik_common::utf8::decode(p, end, c);
        if (len == 0) return false;
        const bool allowed = c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) ||
                             (c >= 0xE000 && c <= 0xFFFD) || c >= 0x10000;
        if (!allowed) return false;
        p += len;
    }
    return true;
}

const FormField* find_in(const FormGroup& group, std::string_view key, const FormGroup*& holder) {
    for (const auto& field : group.fields) {
        if (field.key == key) {
            holder = &group;
            return &field;
        }
    }
    for (const FormGroup& sub : group.groups)
        if (const FormField* f = find_in(sub, key, holder)) return f;
    return nullptr;
}

PatchError from_create_error(const CreateError& e) {
    switch (e.kind) {
        case CreateError::Kind::Unsupported:
            return PatchError::Kind::NotWritable;
        case CreateError::Kind::Mismatch:
            return PatchError::Kind::Stale;
        case CreateError::Kind::Present:
            return PatchError::Kind::Exists;
        case CreateError::Kind::NeedsField:
            return PatchError::requires_field(e.child);
    }
    return PatchError::Kind::NotWritable;
}

std::string_view field_of(std::string_view slot_key) {
    return slot_key.substr(0, slot_key.rfind('#'));
}

// How many values the field of the slot key has; none when there is no field.
std::optional<std::size_t> value_count(const Snapshot& snapshot, std::string_view slot_key) {
    const auto model = read::towards(snapshot, field_of(slot_key));
    const auto field = find_field(model.root, field_of(slot_key));
    if (!field) return std::nullopt;
    return field->first->values.size();
}

// Whether the field of the slot key has one value more in the new text than
// the old one had, and one of them is the written text.
bool reads_back(std::optional<std::size_t> old_count, const SnapshotPtr& after,
                std::string_view slot_key, std::string_view value) {
    if (!after || !old_count) return false;
    const auto new_model = read::towards(*after, field_of(slot_key));
    const auto new_field = find_field(new_model.root, field_of(slot_key));
    if (!new_field) return false;
    const auto& values = new_field->first->values;
    if (values.size() != *old_count + 1) return false;
    const std::string_view wanted = text::trim_xml(value);
    return std::any_of(values.begin(), values.end(),
                       [&](const auto& v) { return text::trim_xml(v.text) == wanted; });
}

}  // namespace

std::expected<std::pair<std::string_view, std::size_t>, PatchError> split_slot(
    std::string_view key) {
    const std::size_t hash = key.rfind('#');
    if (hash == std::string_view::npos) return std::pair{key, std::size_t{0}};
    auto n = remap::parse_number(key.substr(hash + 1));
    if (!n) return std::unexpected(PatchError::Kind::UnknownKey);
    return std::pair{key.substr(0, hash), *n};
}

std::optional<std::pair<const FormField*, const FormGroup*>> find_field(const FormGroup& root,
                                                                        std::string_view key) {
    const FormGroup* holder = nullptr;
    if (const FormField* f = find_in(root, key, holder)) return std::pair{f, holder};
    return std::nullopt;
}

std::expected<Outcome, PatchError> create(const Snapshot& before, std::string_view field_path,
                                          tovik_format_en16931::term_meta::SemanticType semantic,
                                          std::string_view new_text, std::string slot_key,
                                          SnapshotPtr* after, SnapshotPtr* owner) {
    const std::shared_ptr<const std::string> old_text = before.shared_text();
    const std::string_view text = *old_text;
    auto created = format::create::create_value(before.tree(), before.binding(), field_path,
                                                semantic, new_text, before.known());
    if (!created) return std::unexpected(from_create_error(created.error()));
    // The new value must read back as one more value of its own field: an
    // element the path does not select again (a negated predicate the new
    // element's implied content contradicts) would turn the value into
    // another term's or lose it.
    const auto old_count = value_count(before, slot_key);
    // The new text is read from the old reading, which goes as it is read
    // (when the caller lets it go), so that a large text is not held read
    // twice; `before` is not used from here on.
    auto created_text = std::make_shared<std::string>(*created);
    SnapshotPtr next = owner != nullptr
                           ? Snapshot::read_after(std::move(*owner), std::move(created_text))
                           : Snapshot::read_after(before, std::move(created_text));
    if (!reads_back(old_count, next, slot_key, new_text))
        return std::unexpected(PatchError::Kind::NotWritable);
    if (after != nullptr) *after = std::move(next);
    const std::string& b = *created;
    const std::string_view a = text;

    std::size_t p = 0;
    while (p < a.size() && p < b.size() && a[p] == b[p]) ++p;
    while (p > 0 && !text::is_char_boundary(b, p)) --p;
    const std::size_t shorter = std::min(a.size(), b.size());
    std::size_t s = 0;
    while (s < shorter - p && a[a.size() - 1 - s] == b[b.size() - 1 - s]) ++s;
    std::size_t q = b.size() - s;
    while (q < b.size() && !text::is_char_boundary(b, q)) {
        ++q;
        --s;
    }
    return Outcome{Change{Change::Written{std::move(slot_key)}}, std::move(*created),
                   remap::Remap{}, ByteRange{p, a.size() - s}, ByteRange{p, q}};
}

std::expected<void, PatchError> check_set_value(std::string_view key, std::string_view new_text) {
    if (!new_text.empty() && !representable(new_text))
        return std::unexpected(PatchError::Kind::NotRepresentable);
    TOVIK_TRY(split_slot(key));
    return {};
}

std::expected<PlannedWrite, PatchError> plan_set_value(const Snapshot& snapshot,
                                                       std::string_view key,
                                                       std::string_view new_text) {
    const std::string_view text = snapshot.text();
    TOVIK_TRY_VOID(check_set_value(key, new_text));
    const auto [field_key, slot] = TOVIK_TRY(split_slot(key));
    const auto model = read::towards(snapshot, field_key);
    auto found = find_field(model.root, field_key);
    if (!found) return std::unexpected(PatchError::Kind::UnknownKey);
    const FormField& field = *found->first;
    PlannedWrite plan;
    plan.slot_key = fmt::format("{}#{}", field_key, slot);

    if (slot < field.values.size()) {
        const auto& v = field.values[slot];
        if (v.text == new_text) return plan;
        if (new_text.empty()) {
            plan.kind = PlannedWrite::Kind::Delete;
            return plan;
        }
        if (!v.content) return std::unexpected(PatchError::Kind::NotWritable);
        auto replaced = format::write::replacement(text, v, new_text);
        if (!replaced) {
            return std::unexpected(replaced.error().kind == CreateError::Kind::Mismatch
                                       ? PatchError::Kind::Stale
                                       : PatchError::Kind::NotWritable);
        }
        plan.kind = PlannedWrite::Kind::InPlace;
        plan.range = ByteRange{v.content->start, v.content->end};
        plan.replacement = std::move(*replaced);
        return plan;
    }
    if (new_text.empty()) return plan;
    if (slot != field.values.size()) return std::unexpected(PatchError::Kind::NotPresent);
    if (!field.path) return std::unexpected(PatchError::Kind::NotCreatable);
    plan.kind = PlannedWrite::Kind::Create;
    plan.field_path = *field.path;
    plan.semantic = field.meta->semantic;
    return plan;
}

std::expected<Outcome, PatchError> set_value(const Snapshot& snapshot, std::string_view key,
                                             std::string_view new_text, SnapshotPtr* after,
                                             SnapshotPtr* owner) {
    const std::string_view text = snapshot.text();
    PlannedWrite plan = TOVIK_TRY(plan_set_value(snapshot, key, new_text));
    switch (plan.kind) {
        case PlannedWrite::Kind::Nothing:
            return Outcome::nothing(text);
        case PlannedWrite::Kind::Delete:
            return delete_value(snapshot, key, after);
        case PlannedWrite::Kind::Create:
            return create(snapshot, plan.field_path, plan.semantic, new_text,
                          std::move(plan.slot_key), after, owner);
        case PlannedWrite::Kind::InPlace:
            break;
    }
    const ByteRange r = plan.range;
    std::string written;
    written.reserve(text.size() - (r.end - r.start) + plan.replacement.size());
    written.append(text.substr(0, r.start));
    written += plan.replacement;
    written.append(text.substr(r.end));
    return Outcome{Change{Change::Written{std::move(plan.slot_key)}}, std::move(written),
                   remap::Remap{}, r, ByteRange{r.start, r.start + plan.replacement.size()}};
}

std::expected<Outcome, PatchError> delete_value(const Snapshot& snapshot, std::string_view key,
                                                SnapshotPtr* after) {
    const std::string_view text = snapshot.text();
    const auto [field_key, slot] = TOVIK_TRY(split_slot(key));
    const auto whole = read::whole(snapshot);
    const auto* model = &whole;
    auto found = find_field(model->root, field_key);
    if (!found) return std::unexpected(PatchError::Kind::UnknownKey);
    const FormField& field = *found->first;
    const FormGroup& group = *found->second;
    if (slot >= field.values.size()) return std::unexpected(PatchError::Kind::NotPresent);
    const auto& v = field.values[slot];
    if (v.kind == ValueKind::Attribute) return std::unexpected(PatchError::Kind::NoElement);
    const std::size_t a = v.element.start;
    const std::size_t b = v.element.end;
    if (a >= b || b > text.size() || !text::is_char_boundary(text, a) ||
        !text::is_char_boundary(text, b) || text[a] != '<')
        return std::unexpected(PatchError::Kind::Stale);

    std::vector<prune::ValueSpan> spans;
    prune::value_spans(model->root, spans);
    std::vector<std::string> ignorable;
    if (field.path)
        ignorable = tovik_format_en16931::path::path_literals(*field.path, *model->binding);
    const auto enclosing =
        tovik_format_en16931::path::enclosing_elements(snapshot.tree(), *model->binding, {a, b});
    prune::Widening widening{std::nullopt, snapshot.tree(), *model->binding, model->root,
                             model->known};
    const ByteRange cut = prune::widen_valueless(text, enclosing, a, b, spans, ignorable, widening);

    if (group.kind == tovik_format_en16931::term_meta::ChildKind::Group) {
        if (auto instance =
                prune::instance_range(snapshot.tree(), *model->binding, group, model->known)) {
            const ByteRange ij = *instance;
            if (cut.start <= ij.start && ij.end <= cut.end)
                return std::unexpected(PatchError::Kind::LastValue);
            bool other_value = false;
            for (const auto& s : spans) {
                const bool inside = s.span.start >= ij.start && s.span.end <= ij.end;
                const bool cut_away = s.span.start >= cut.start && s.span.end <= cut.end;
                if (inside && !cut_away) other_value = true;
            }
            // The value lies inside the instance and no other value would stay
            // there: the instance would keep nothing but its element (and
            // perhaps fixed text), so the instance is what should go.
            bool inside_instance = false;
            for (const auto& e : enclosing)
                if (e.range.start == ij.start && e.range.end == ij.end) inside_instance = true;
            if (!other_value && inside_instance)
                return std::unexpected(PatchError::Kind::LastValue);
        }
    }
    if (field.meta->required && field.values.size() <= 1)
        return std::unexpected(PatchError::Kind::Required);

    const std::size_t anchor = prune::line_anchor(text, cut.start);
    auto cut_text = prune::cut_out(text, {anchor, cut.end});
    if (!cut_text) return std::unexpected(PatchError::Kind::Stale);
    remap::Remap remap = remap::Remap::after_value_removal(field_key, slot);
    SnapshotPtr next = Snapshot::read_after(snapshot, std::make_shared<std::string>(*cut_text));
    auto lost = prune::lost_keys(next.get(), spans, remap, field_key);
    if (after != nullptr) *after = std::move(next);
    return Outcome{Change{Change::Removed{std::move(lost)}}, std::move(*cut_text), std::move(remap),
                   ByteRange{anchor, cut.end}, ByteRange{anchor, anchor}};
}

}  // namespace tovik_xml_patch::value
