// The lines find in page searches, against poppler's own `pdftotext -layout`
// on the same pages.

#include "support.hpp"

#include <tovik_page/search.hpp>

#include <tovik_document_view_pdf/rows.hpp>

#include <pdf_render/render.hpp>

#include <gtest/gtest.h>

#include <span>
#include <vector>

namespace {

using namespace pdf_test;

// Runs of white space become one blank; lines with nothing else are dropped.
std::vector<std::string> normalised(std::vector<std::string> lines) {
    std::vector<std::string> out;
    for (const auto& line : lines) {
        std::string n;
        bool blank = false;
        for (char c : line) {
            if (c == ' ' || c == '\t' || c == '\f' || c == '\r') {
                blank = !n.empty();
                continue;
            }
            if (blank) n += ' ';
            blank = false;
            n += c;
        }
        if (!n.empty()) out.push_back(std::move(n));
    }
    return out;
}

std::vector<std::string> pdftotext_lines(const fs::path& pdf, std::size_t page) {
    int status = 0;
    const auto text = run(
        fmt::format("pdftotext -layout -enc UTF-8 -f {0} -l {0} '{1}' -", page + 1, pdf.string()),
        status);
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return normalised(std::move(lines));
}

std::vector<std::string> view_lines(const fs::path& pdf, std::size_t page) {
    const auto bytes = read_file(pdf);
    auto lines = pdf_render::extract_text(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_TRUE(lines) << (lines ? "" : lines.error());
    std::vector<std::string> out;
    if (!lines) return out;
    for (const auto& l : tovik_document_view_pdf::rows::rows(std::move(*lines)))
        if (l.page == page) out.push_back(l.text);
    return normalised(std::move(out));
}

TEST(TextLines, EqualPdftotextLayoutOnHybridsAndPrints) {
    if (!have("pdftotext")) GTEST_SKIP() << "pdftotext is missing (scripts/setup installs it)";
    std::vector<fs::path> pdfs;
    for (const auto& [sample, theme] : std::vector<std::pair<std::string, std::string>>{
             {"ubl/examples/ubl-tc434-example1.xml", "klassisch"},
             {"ubl/examples/ubl-tc434-example2.xml", "klassisch"},
             {"cii/examples/CII_example1.xml", "klassisch"}})
        if (auto p = hybrid(sample, theme)) pdfs.push_back(*p);
    if (auto p = pages_pdf(3)) pdfs.push_back(*p);
    if (pdfs.empty()) GTEST_SKIP() << "neither the Typst engine nor Ghostscript is installed";
    for (const auto& pdf : pdfs) {
        int status = 0;
        const auto info =
            run(fmt::format("pdfinfo '{}' | sed -n 's/^Pages: *//p'", pdf.string()), status);
        const std::size_t pages = std::stoul(info.empty() ? "1" : info);
        for (std::size_t page = 0; page < pages; ++page) {
            const auto ours = view_lines(pdf, page);
            const auto theirs = pdftotext_lines(pdf, page);
            std::size_t first = 0;
            while (first < ours.size() && first < theirs.size() && ours[first] == theirs[first])
                ++first;
            EXPECT_EQ(ours, theirs)
                << pdf.filename() << " page " << page + 1 << ", line " << first + 1 << ": \""
                << (first < ours.size() ? ours[first] : "") << "\" against \""
                << (first < theirs.size() ? theirs[first] : "") << "\"";
        }
    }
}

}  // namespace

namespace {

using pdf_render::TextLine;

TEST(Rows, RunsSideBySideJoinWithABlankAtTheEdgeOfTheRunBefore) {
    std::vector<TextLine> runs = {
        {"Total", {0.6f, 0.61f, 0.62f, 0.63f, 0.64f, 0.65f}, 0, 0.50f, 0.02f},
        {"Sum", {0.1f, 0.11f, 0.12f, 0.13f}, 0, 0.505f, 0.02f},  // same row, further left
        {"next",
         {0.1f, 0.11f, 0.12f, 0.13f, 0.14f},
         0,
         0.511f,
         0.02f},  // overlaps by 45 %: own row
        {"p2", {0.1f, 0.11f, 0.12f}, 1, 0.1f, 0.02f},
    };
    const auto rows = tovik_document_view_pdf::rows::rows(std::move(runs));
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].text, "Sum Total");
    EXPECT_EQ(rows[0].xs, (std::vector<float>{0.1f, 0.11f, 0.12f, 0.13f, 0.6f, 0.61f, 0.62f, 0.63f,
                                              0.64f, 0.65f}));
    EXPECT_FLOAT_EQ(rows[0].top, 0.50f);
    EXPECT_NEAR(rows[0].height, 0.025f, 1e-6f);
    EXPECT_EQ(rows[1].text, "next");
    EXPECT_EQ(rows[2].text, "p2");
    EXPECT_EQ(rows[2].page, 1u);
    // Find in page sees the joined row: the hit of "sum t" starts at "Sum".
    std::vector<tovik_page::search::Line> lines;
    for (const auto& r : rows)
        lines.push_back(tovik_page::search::Line::make(r.page, r.text, r.xs, r.top, r.height));
    const auto hits = tovik_page::search::hits("sum t", lines);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_FLOAT_EQ(hits[0].x, 0.1f);
    EXPECT_NEAR(hits[0].width, 0.51f, 1e-6f);  // to the left edge of "o"
}

}  // namespace
