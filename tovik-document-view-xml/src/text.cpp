#include <tovik_document_view_xml/text.hpp>

#include <tovik_common/utf8.hpp>

#include <algorithm>

namespace tovik_document_view_xml::text {

namespace {

bool at_boundary(std::string_view text, std::size_t offset) {
    if (offset > text.size()) return false;
    if (offset == text.size()) return true;
    return !tovik_common::utf8::is_continuation(static_cast<unsigned char>(text[offset]));
}

}  // namespace

std::optional<std::vector<tovik_document::Replacement>> replaceable(
    std::span<const tovik_document::Replacement> edits, std::string_view new_text,
    std::size_t old_length) {
    if (edits.empty()) return std::nullopt;
    std::vector<tovik_document::Replacement> sorted(edits.begin(), edits.end());
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const auto& a, const auto& b) { return a.old_start > b.old_start; });
    std::size_t limit = old_length;
    for (const auto& r : sorted) {
        if (r.old_start > r.old_end || r.old_end > limit) return std::nullopt;
        if (r.new_start > r.new_end) return std::nullopt;
        if (!at_boundary(new_text, r.new_start) || !at_boundary(new_text, r.new_end))
            return std::nullopt;
        limit = r.old_start;
    }
    return sorted;
}

std::optional<std::vector<tovik_document::Replacement>> over_typing(
    std::span<const tovik_document::Replacement> edits, std::string_view base,
    std::string_view typed, std::string_view new_text) {
    auto sorted = replaceable(edits, new_text, base.size());
    if (!sorted) return std::nullopt;
    // The typed region: what lies between the common start and the common end
    // of the two texts, [from, base_to) in `base` and [from, typed_to) in `typed`.
    const std::size_t shorter = std::min(base.size(), typed.size());
    std::size_t from = 0;
    while (from < shorter && base[from] == typed[from]) ++from;
    std::size_t tail = 0;
    while (tail < shorter - from && base[base.size() - 1 - tail] == typed[typed.size() - 1 - tail])
        ++tail;
    const std::size_t base_to = base.size() - tail;
    const std::size_t typed_to = typed.size() - tail;
    // A replacement that only touches the typing counts as overlapping it: both
    // then change the same word or value.
    for (auto& r : *sorted) {
        if (r.old_end < from) continue;
        if (r.old_start <= base_to) return std::nullopt;
        r.old_start = r.old_start - base_to + typed_to;
        r.old_end = r.old_end - base_to + typed_to;
    }
    return sorted;
}

}  // namespace tovik_document_view_xml::text
