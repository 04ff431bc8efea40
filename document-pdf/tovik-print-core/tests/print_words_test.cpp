// Every printed word of sample invoices with its box, compared with recorded
// ones: a layout may be built differently only if each word keeps its text,
// its page and its place (within 0.1 pt). TOVIK_UPDATE_GOLDEN=1 records them
// anew.

#include <tovik_print_core/setup.hpp>
#include <tovik_print_core/testing/golden.hpp>
#include <tovik_print_core/testing/outside.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <pdf_render_portable/render.hpp>
#include <tovik_common/utf8.hpp>

#include "long_invoice.hpp"

namespace {

namespace fs = std::filesystem;
using tovik_print_core::setup::PrintSetup;

// Points, written with two decimals.
constexpr double WORD_TOLERANCE = 0.1;

// One record per word: the page and the text between tab characters, then
// its left, top, right and bottom edges in points.
std::string word_records(std::span<const std::uint8_t> pdf) {
    const auto pages = pdf_render_portable::words(pdf);
    if (!pages) return "unreadable: " + pages.error() + "\n";
    std::string out;
    for (std::size_t page = 0; page < pages->size(); ++page)
        for (const auto& word : (*pages)[page].words) {
            std::string text;
            for (char32_t c : word.text) tovik_common::utf8::append(text, c);
            out += fmt::format("{}\t{}\t{:.2f} {:.2f} {:.2f} {:.2f}\n", page, text,
                               word.lefts.empty() ? 0.0 : word.lefts.front(), word.top,
                               word.rights.empty() ? 0.0 : word.rights.back(), word.bottom);
        }
    return out;
}

struct WordSample {
    std::string theme;
    std::string name;  // the invoice: a sample's path, or "lines-N" for a long one
};

std::string invoice_of(const std::string& name) {
    if (name.starts_with("lines-"))
        return tovik_print_core::testing::long_invoice(std::stoul(name.substr(6)));
    return tovik_print_core::testing::read_file(fs::path(TOVIK_ARTEFACTS_DIR) /
                                                "samples/cen-en16931" / name);
}

class PrintWords : public ::testing::TestWithParam<WordSample> {};

TEST_P(PrintWords, EveryWordInItsPlace) {
    if (!tovik_print_core::testing::engine_present())
        GTEST_SKIP() << "the Typst engine package is not installed (scripts/setup)";
    const auto xml = invoice_of(GetParam().name);
    ASSERT_FALSE(xml.empty());
    const PrintSetup setup{morvelpdf_pdf::theme::theme(GetParam().theme), {}};
    ASSERT_NE(setup.template_, nullptr);
    const auto marked =
        setup.render(xml, tovik_print_core::setup::read_file, morvelpdf_pdf::Lines::Later);
    ASSERT_TRUE(marked) << marked.error();
    const auto now = word_records(marked->pdf);

    const fs::path golden =
        fs::path(TOVIK_TEST_DATA_DIR) / "words" /
        fmt::format("{}-{}.txt", GetParam().theme, fs::path(GetParam().name).stem().string());
    tovik_print_core::testing::expect_as_recorded(now, golden, WORD_TOLERANCE);
}

std::vector<WordSample> word_samples() {
    // The golden invoices: every layout with an invoice of 19 lines over
    // pages and two more documents in the first layout; then 300 lines, whose
    // list of further details fills many pages.
    std::vector<WordSample> out;
    for (const auto& theme : morvelpdf_pdf::theme::themes())
        out.push_back({std::string(theme.id), "ubl/examples/ubl-tc434-example1.xml"});
    out.push_back({"klassisch", "cii/examples/CII_example1.xml"});
    out.push_back({"klassisch", "ubl/examples/ubl-tc434-creditnote1.xml"});
    out.push_back({"klassisch", "lines-300"});
    return out;
}

std::string word_sample_name(const ::testing::TestParamInfo<WordSample>& info) {
    std::string name = info.param.theme + "_" + fs::path(info.param.name).stem().string();
    for (auto& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Samples, PrintWords, ::testing::ValuesIn(word_samples()),
                         word_sample_name);

}  // namespace
