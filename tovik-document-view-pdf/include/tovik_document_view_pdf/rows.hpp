#pragma once

// The text of a page as its rows: the renderer's text runs that stand side by
// side on one row (table cells, a label and its value) joined left to right
// with one blank, the rows from the top down, so that find in page matches
// what a reader sees as one line.

#include <pdf_render/render.hpp>

#include <vector>

namespace tovik_document_view_pdf::rows {

// Runs of one page stand on one row when their heights overlap by more than
// 60 % of the smaller one. Pages keep their order; positions carry one entry per
// character, the blank between runs at the right edge of the run before it.
std::vector<pdf_render::TextLine> rows(std::vector<pdf_render::TextLine> runs);

}  // namespace tovik_document_view_pdf::rows
