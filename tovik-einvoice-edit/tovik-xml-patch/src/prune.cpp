#include <tovik_xml_patch/prune.hpp>

#include <map>

#include <fmt/format.h>

#include "text.hpp"

namespace tovik_xml_patch::prune {

namespace {

bool within(const ByteRange& r, const ByteRange& c) { return r.start >= c.start && r.end <= c.end; }

ByteRange of(tovik_format_en16931::value::ByteRange r) { return {r.start, r.end}; }

}  // namespace

void value_spans(const FormGroup& group, std::vector<ValueSpan>& out) {
    for (const auto& field : group.fields)
        for (const auto& v : field.values) out.push_back({field.key, v.text, of(v.element)});
    for (const FormGroup& sub : group.groups) value_spans(sub, out);
}

std::optional<std::pair<std::string, std::size_t>> bundle_path(const FormGroup& group) {
    if (!group.path || group.path->empty()) return std::nullopt;
    if (!group.index) return std::pair{*group.path, std::size_t{0}};
    const std::string suffix = fmt::format("[{}]", *group.index + 1);
    if (!group.path->ends_with(suffix)) return std::nullopt;
    return std::pair{group.path->substr(0, group.path->size() - suffix.size()), *group.index};
}

std::optional<ByteRange> instance_range(const tovik_xmltree::Document& tree,
                                        const SyntaxBinding& binding, const FormGroup& group,
                                        const KnownValues& known) {
    auto bundle = bundle_path(group);
    if (!bundle) return std::nullopt;
    const auto ranges =
        tovik_format_en16931::path::element_ranges(tree, binding, bundle->first, known);
    if (bundle->second >= ranges.size()) return std::nullopt;
    return of(ranges[bundle->second]);
}

std::expected<std::vector<ByteRange>, PatchError> sibling_ranges(
    const tovik_xmltree::Document& tree, const SyntaxBinding& binding, std::string_view path,
    std::optional<std::size_t> index, const KnownValues& known) {
    if (index) {
        const std::string suffix = fmt::format("[{}]", *index + 1);
        if (!path.ends_with(suffix)) return std::unexpected(PatchError::Kind::Stale);
        path.remove_suffix(suffix.size());
    }
    std::vector<ByteRange> out;
    for (const auto& r : tovik_format_en16931::path::element_ranges(tree, binding, path, known))
        out.push_back(of(r));
    return out;
}

void instances(const FormGroup& group, std::vector<std::pair<std::string, std::size_t>>& out) {
    for (const FormGroup& sub : group.groups) {
        if (sub.present && sub.kind == tovik_format_en16931::term_meta::ChildKind::Group)
            if (auto bundle = bundle_path(sub)) out.push_back(std::move(*bundle));
        instances(sub, out);
    }
}

namespace {

std::vector<ByteRange> all_instance_ranges(const Widening& w) {
    std::vector<std::pair<std::string, std::size_t>> list;
    instances(w.root, list);
    std::vector<std::string_view> paths;
    for (const auto& [path, position] : list)
        if (std::find(paths.begin(), paths.end(), path) == paths.end()) paths.push_back(path);
    const auto ranges =
        tovik_format_en16931::path::element_ranges_many(w.tree, w.binding, paths, w.known);
    std::vector<ByteRange> out;
    for (const auto& [path, position] : list) {
        const std::size_t k =
            static_cast<std::size_t>(std::find(paths.begin(), paths.end(), path) - paths.begin());
        if (position < ranges[k].size()) out.push_back(of(ranges[k][position]));
    }
    return out;
}

bool ignorable_text(std::string_view text, const ByteRange& r,
                    std::span<const std::string> ignorable) {
    if (ignorable.empty() || r.start > r.end || r.end > text.size() ||
        !text::is_char_boundary(text, r.start) || !text::is_char_boundary(text, r.end))
        return false;
    const std::string_view t = text::trim(text.substr(r.start, r.end - r.start));
    return std::find(ignorable.begin(), ignorable.end(), t) != ignorable.end();
}

}  // namespace

ByteRange widen_valueless(std::string_view text, std::span<const Enclosing> enclosing,
                          std::size_t start, std::size_t end, std::span<const ValueSpan> values,
                          std::span<const std::string> ignorable, Widening& widening) {
    ByteRange current{start, end};
    ByteRange accepted{start, end};
    for (const Enclosing& e : enclosing) {
        const ByteRange range = of(e.range);
        bool stop = false;
        for (const ValueSpan& v : values)
            if (within(v.span, range) && !within(v.span, current)) stop = true;
        if (stop) break;
        for (const auto& t : e.text_ranges)
            if (!within(of(t), current) && !ignorable_text(text, of(t), ignorable)) stop = true;
        if (stop) break;
        if (!widening.instance_ranges) widening.instance_ranges = all_instance_ranges(widening);
        for (const ByteRange& r : *widening.instance_ranges)
            if (within(r, range) && !within(r, current)) stop = true;
        if (stop) break;
        current = range;
        if (!e.required) accepted = range;
    }
    return accepted;
}

std::size_t line_anchor(std::string_view text, std::size_t position) {
    if (!text::is_char_boundary(text, position)) return position;
    const std::size_t lf = text.substr(0, position).rfind('\n');
    if (lf == std::string_view::npos) return position;
    const std::string_view run = text.substr(lf + 1, position - lf - 1);
    if (run.find_first_not_of(" \t") != std::string_view::npos) return position;
    // A CR LF line break goes as a whole, so that no lone carriage return stays.
    if (lf > 0 && text[lf - 1] == '\r') return lf - 1;
    return lf;
}

std::optional<std::string> cut_out(std::string_view text, ByteRange range) {
    if (range.start > range.end || !text::is_char_boundary(text, range.start) ||
        !text::is_char_boundary(text, range.end))
        return std::nullopt;
    std::string out;
    out.reserve(text.size() - (range.end - range.start));
    out.append(text.substr(0, range.start));
    out.append(text.substr(range.end));
    return out;
}

std::vector<std::string> lost_keys(const Snapshot* after, std::span<const ValueSpan> old_values,
                                   const remap::Remap& remap, std::string_view removed_key) {
    std::vector<std::string> out;
    if (after == nullptr) return out;
    std::vector<ValueSpan> now;
    value_spans(after->form(), now);
    std::map<std::string, std::vector<std::string>, std::less<>> index;
    for (ValueSpan& v : now) index[v.key].push_back(std::move(v.text));

    for (const ValueSpan& old : old_values) {
        if (old.text.empty()) continue;
        const std::string_view key = old.key;
        if (key == removed_key ||
            (key.starts_with(removed_key) && key.size() > removed_key.size() &&
             (key[removed_key.size()] == '/' || key[removed_key.size()] == '[')))
            continue;
        auto mapped = remap.apply(key);
        if (!mapped) continue;
        auto it = index.find(*mapped);
        if (it != index.end()) {
            auto& texts = it->second;
            auto found = std::find(texts.begin(), texts.end(), old.text);
            if (found != texts.end()) {
                texts.erase(found);
                continue;
            }
        }
        if (out.empty() || out.back() != old.key) out.push_back(old.key);
    }
    return out;
}

}  // namespace tovik_xml_patch::prune
