// The totals of a printed invoice stay together on one page: every layout on
// invoices of 20 and 40 lines, judged from the text pdftotext reads from
// each page.

#include <tovik_print_core/setup.hpp>
#include <tovik_print_core/testing/outside.hpp>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <regex>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "long_invoice.hpp"

namespace print_totals_test {

namespace fs = std::filesystem;
using tovik_print_core::setup::PrintSetup;
using tovik_print_core::testing::run;

// The rows of the totals box as every layout labels them, each followed on
// its line by an amount (so that "Zahlbetrag" in a sentence does not count).
constexpr const char* ROWS[] = {"Summe der Positionen", "Nettobetrag", "Umsatzsteuer",
                                "Gesamtbetrag", "Zahlbetrag"};

// The pages (from 0) on whose text a row's label stands before an amount.
std::vector<std::size_t> pages_with(const std::vector<std::string>& pages, const char* label) {
    const std::regex row(fmt::format("{}[ ]+-?[0-9][0-9.]*,[0-9]{{2}}", label));
    std::vector<std::size_t> out;
    for (std::size_t page = 0; page < pages.size(); ++page)
        if (std::regex_search(pages[page], row)) out.push_back(page);
    return out;
}

struct Case {
    std::string theme;
    std::size_t lines;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.theme << " with " << c.lines << " lines";
}

class TotalsBox : public ::testing::TestWithParam<Case> {};

TEST_P(TotalsBox, StaysOnOnePage) {
    if (!tovik_print_core::testing::engine_present())
        GTEST_SKIP() << "the Typst engine package is not installed (scripts/setup)";
    if (!tovik_print_core::testing::have("pdftotext"))
        GTEST_SKIP() << "pdftotext is missing (scripts/setup installs it)";
    const auto xml = tovik_print_core::testing::long_invoice(GetParam().lines);
    ASSERT_FALSE(xml.empty());
    const PrintSetup setup{morvelpdf_pdf::theme::theme(GetParam().theme), {}};
    ASSERT_NE(setup.template_, nullptr);
    const auto marked =
        setup.render(xml, tovik_print_core::setup::read_file, morvelpdf_pdf::Lines::Later);
    ASSERT_TRUE(marked) << marked.error();

    const auto pdf =
        fs::temp_directory_path() /
        fmt::format("tovik-totals-{}-{}-{}.pdf", ::getpid(), GetParam().theme, GetParam().lines);
    std::ofstream(pdf, std::ios::binary)
        .write(reinterpret_cast<const char*>(marked->pdf.data()),
               static_cast<std::streamsize>(marked->pdf.size()));
    int status = 0;
    const auto text = run(fmt::format("pdftotext -layout '{}' -", pdf.string()), status);
    fs::remove(pdf);
    ASSERT_EQ(status, 0);
    // pdftotext ends every page with a form feed.
    std::vector<std::string> pages;
    for (std::size_t at = 0; at < text.size();) {
        const auto feed = text.find('\f', at);
        pages.push_back(text.substr(at, feed == std::string::npos ? std::string::npos : feed - at));
        if (feed == std::string::npos) break;
        at = feed + 1;
    }
    ASSERT_GE(pages.size(), 2u) << "a long invoice fills more than one page";

    std::vector<std::size_t> first;
    for (const char* label : ROWS) {
        const auto found = pages_with(pages, label);
        ASSERT_EQ(found.size(), 1u) << label << " is printed on " << found.size() << " pages";
        if (first.empty()) first = found;
        EXPECT_EQ(found, first) << label << " stands on page " << found.front() + 1
                                << ", the totals began on page " << first.front() + 1;
    }
}

std::vector<Case> cases() {
    std::vector<Case> out;
    for (const auto& theme : morvelpdf_pdf::theme::themes())
        for (const std::size_t lines : {20u, 40u}) out.push_back({std::string(theme.id), lines});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Layouts, TotalsBox, ::testing::ValuesIn(cases()), [](const auto& info) {
    return fmt::format("{}_{}_lines", info.param.theme, info.param.lines);
});

}  // namespace print_totals_test
