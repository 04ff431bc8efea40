// The clickable areas and text lines of printed sample invoices, compared with
// recorded ones: a change of the layouts or of the way marks and lines are
// found must leave them as they are. TOVIK_UPDATE_GOLDEN=1 records them anew.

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

namespace {

namespace fs = std::filesystem;
using tovik_print_core::setup::PrintSetup;

// Places in the records are fractions of the page written with six decimals;
// the comparison allows a ten-thousandth of the page (under 0.1 pt).
constexpr double TOLERANCE = 1e-4;

using tovik_print_core::testing::engine_present;
using tovik_print_core::testing::read_file;

// One record per line: "mark" or "line", the page, the key or text between
// tab characters, then the numbers: a mark's box; a line's top and height and
// of its character edges the first, the last and their mean (the text fixes
// their count).
std::string records(const morvelpdf_pdf::Marked& marked) {
    std::string out;
    for (const auto& m : marked.marks)
        out += fmt::format("mark\t{}\t{}\t{:.6f} {:.6f} {:.6f} {:.6f}\n", m.page, m.key, m.x, m.y,
                           m.width, m.height);
    for (const auto& l : marked.lines) {
        double sum = 0;
        for (float x : l.xs) sum += x;
        const auto n = static_cast<double>(l.xs.size());
        out += fmt::format("line\t{}\t{}\t{:.6f} {:.6f} {:.6f} {:.6f} {:.6f}\n", l.page, l.text,
                           l.top, l.height, l.xs.empty() ? 0.0 : l.xs.front(),
                           l.xs.empty() ? 0.0 : l.xs.back(), n > 0 ? sum / n : 0.0);
    }
    return out;
}

struct Sample {
    std::string theme;
    const char* path;
};

class PrintGolden : public ::testing::TestWithParam<Sample> {};

TEST_P(PrintGolden, MarksAndLinesAsRecorded) {
    if (!engine_present())
        GTEST_SKIP() << "the Typst engine package is not installed (scripts/setup)";
    const auto xml =
        read_file(fs::path(TOVIK_ARTEFACTS_DIR) / "samples/cen-en16931" / GetParam().path);
    ASSERT_FALSE(xml.empty());
    const PrintSetup setup{morvelpdf_pdf::theme::theme(GetParam().theme), {}};
    ASSERT_NE(setup.template_, nullptr);
    const auto marked = setup.render(xml);
    ASSERT_TRUE(marked) << marked.error();
    const auto now = records(*marked);

    const fs::path golden =
        fs::path(TOVIK_TEST_DATA_DIR) / "golden" /
        fmt::format("{}-{}.txt", GetParam().theme, fs::path(GetParam().path).stem().string());
    tovik_print_core::testing::expect_as_recorded(now, golden, TOLERANCE);
}

std::vector<Sample> samples() {
    // Every layout with an invoice of 19 lines over pages, and two more
    // documents in the first layout.
    std::vector<Sample> out;
    for (const auto& theme : morvelpdf_pdf::theme::themes())
        out.push_back({std::string(theme.id), "ubl/examples/ubl-tc434-example1.xml"});
    out.push_back({"klassisch", "cii/examples/CII_example1.xml"});
    out.push_back({"klassisch", "ubl/examples/ubl-tc434-creditnote1.xml"});
    return out;
}

std::string sample_name(const ::testing::TestParamInfo<Sample>& info) {
    std::string name = info.param.theme + "_" + fs::path(info.param.path).stem().string();
    for (auto& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Samples, PrintGolden, ::testing::ValuesIn(samples()), sample_name);

}  // namespace
