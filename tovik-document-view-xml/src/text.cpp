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

}  // namespace tovik_document_view_xml::text
