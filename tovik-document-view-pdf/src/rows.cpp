#include <tovik_document_view_pdf/rows.hpp>

#include <tovik_common/utf8.hpp>

#include <algorithm>
#include <cmath>

namespace tovik_document_view_pdf::rows {

namespace {

using pdf_render::TextLine;

float baseline(const TextLine& l) { return l.top + l.height; }
float left(const TextLine& l) { return l.xs.empty() ? 0.0f : l.xs.front(); }

// Two runs share a row when their heights overlap by more than 60 % of the
// smaller one: a small label beside a large title does, the next line of a
// column set in another leading does not.
bool same_row(const TextLine& a, const TextLine& b) {
    const float overlap = std::min(baseline(a), baseline(b)) - std::max(a.top, b.top);
    return overlap > 0.6f * std::min(a.height, b.height);
}

// Appends a run to a row: a blank at the row's right edge, then the run.
void append(TextLine& row, TextLine&& run) {
    const std::size_t chars = tovik_common::utf8::count(row.text);
    // Positions are one per character plus, at most, the right edge.
    if (row.xs.size() > chars + 1) row.xs.resize(chars + 1);
    const float edge = row.xs.empty() ? left(run) : row.xs.back();
    if (row.xs.size() == chars) row.xs.push_back(edge);  // the blank's left edge
    row.text += ' ';
    row.text += run.text;
    row.xs.insert(row.xs.end(), run.xs.begin(), run.xs.end());
    const float top = std::min(row.top, run.top);
    const float bottom = std::max(row.top + row.height, run.top + run.height);
    row.top = top;
    row.height = bottom - top;
}

void rows_of_page(std::vector<TextLine>& runs, std::vector<TextLine>& out) {
    std::stable_sort(runs.begin(), runs.end(), [](const TextLine& a, const TextLine& b) {
        return baseline(a) < baseline(b);
    });
    std::size_t i = 0;
    while (i < runs.size()) {
        // One row: every following run whose baseline is near the first one's.
        std::size_t j = i + 1;
        while (j < runs.size() && same_row(runs[i], runs[j])) ++j;
        std::stable_sort(runs.begin() + static_cast<std::ptrdiff_t>(i),
                         runs.begin() + static_cast<std::ptrdiff_t>(j),
                         [](const TextLine& a, const TextLine& b) { return left(a) < left(b); });
        TextLine row = std::move(runs[i]);
        for (std::size_t k = i + 1; k < j; ++k) append(row, std::move(runs[k]));
        out.push_back(std::move(row));
        i = j;
    }
}

}  // namespace

std::vector<TextLine> rows(std::vector<TextLine> runs) {
    std::vector<TextLine> out;
    out.reserve(runs.size());
    std::size_t start = 0;
    while (start < runs.size()) {
        std::size_t end = start;
        while (end < runs.size() && runs[end].page == runs[start].page) ++end;
        std::vector<TextLine> page(
            std::make_move_iterator(runs.begin() + static_cast<std::ptrdiff_t>(start)),
            std::make_move_iterator(runs.begin() + static_cast<std::ptrdiff_t>(end)));
        rows_of_page(page, out);
        start = end;
    }
    return out;
}

}  // namespace tovik_document_view_pdf::rows
