#include <tovik_print_core/setup.hpp>
#include <tovik_print_core/testing/outside.hpp>

#include "long_invoice.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <unistd.h>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

using tovik_print_core::setup::PrintSetup;
namespace fs = std::filesystem;

using tovik_print_core::testing::engine_present;
using tovik_print_core::testing::read_file;

std::string sample(const char* relative) {
    return read_file(fs::path(TOVIK_ARTEFACTS_DIR) / "samples/cen-en16931" / relative);
}

PrintSetup setup_of(const char* id) { return {morvelpdf_pdf::theme::theme(id), {}}; }

// The most positions a print may have under the default memory ceiling.
std::size_t typesetter_bound() {
    std::size_t low = 0, high = std::size_t{1} << 30;
    while (low + 1 < high) {
        const auto mid = low + (high - low) / 2;
        (morvelpdf_pdf::too_many_positions(mid) ? high : low) = mid;
    }
    return low;
}

TEST(PrintSetup, EqualityComparesTemplateAndEveryValue) {
    auto a = setup_of("klassisch");
    auto b = setup_of("klassisch");
    EXPECT_TRUE(a.eq(b));
    b.values["undeclared"] = "x";  // ignored in the print, but not the same set-up
    EXPECT_FALSE(a.eq(b));
    EXPECT_FALSE(a.eq(setup_of("kontor")));
}

TEST(PrintSetup, ReadingAndConversionErrorsComeFirst) {
    const auto klassisch = setup_of("klassisch");
    EXPECT_EQ(klassisch.render("not xml").error().rfind("XML nicht parsebar: ", 0), 0u);
    EXPECT_EQ(klassisch.render("<a/>").error(), "kein bekanntes Rechnungsformat");
}

// A print of more positions than can be typeset is refused before the
// invoice is read (this text is no invoice at all), in either syntax and
// whatever the prefix; a text just within the bound is read as usual.
TEST(PrintSetup, FarTooManyPositionsAreRefusedBeforeTheInvoiceIsRead) {
    const std::size_t most = typesetter_bound();
    for (const char* line : {"<cac:InvoiceLine/>", "<CreditNoteLine>x</CreditNoteLine>",
                             "<ram:IncludedSupplyChainTradeLineItem\n/>"}) {
        std::string text = "<r>";
        for (std::size_t i = 0; i <= most; ++i) text += line;
        text += "</r>";
        const auto refused = setup_of("klassisch").render(text);
        ASSERT_FALSE(refused) << line;
        // The count with its thousands grouped, as the window writes counts.
        ASSERT_TRUE(most + 1 >= 1000 && most + 1 < 1000000);
        EXPECT_NE(refused.error().find(fmt::format("the invoice has {},{:03} positions",
                                                   (most + 1) / 1000, (most + 1) % 1000)),
                  std::string::npos)
            << refused.error();
    }
    std::string within = "<r>";
    for (std::size_t i = 0; i < most; ++i) within += "<cac:InvoiceLine/><cac:InvoiceLineX/>";
    const auto read = setup_of("klassisch").render(within + "</r>");
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().find("positions"), std::string::npos) << read.error();
}

TEST(PrintSetup, ImageFieldErrorsNameTheEnglishLabel) {
    auto klassisch = setup_of("klassisch");
    klassisch.values["logo"] = "/nonexistent/logo.png";
    const auto xml = sample("ubl/examples/ubl-tc434-example1.xml");
    EXPECT_EQ(klassisch.render(xml).error(),
              "Logo: /nonexistent/logo.png: No such file or directory");
    const auto refuse = [](std::string_view) -> std::expected<morvelpdf_pdf::Bytes, std::string> {
        return std::unexpected(std::string("the path lies outside the roots"));
    };
    EXPECT_EQ(klassisch.render(xml, refuse).error(), "Logo: the path lies outside the roots");
}

TEST(PrintSetup, BlankImageFieldReadsNoFile) {
    if (!engine_present())
        GTEST_SKIP() << "the Typst engine package is not installed (scripts/setup)";
    auto klassisch = setup_of("klassisch");
    klassisch.values["logo"] = "   ";
    klassisch.values["footer"] = "  Amtsgericht Berlin  ";
    bool read = false;
    const auto reader = [&](std::string_view) -> std::expected<morvelpdf_pdf::Bytes, std::string> {
        read = true;
        return std::unexpected(std::string("no"));
    };
    auto marked = klassisch.render(sample("ubl/examples/ubl-tc434-example1.xml"), reader);
    ASSERT_TRUE(marked) << marked.error();
    EXPECT_FALSE(read);
    bool footer = false;
    for (const auto& line : marked->lines) footer = footer || line.text == "Amtsgericht Berlin";
    EXPECT_TRUE(footer);
}

TEST(PrintSetup, ImageFieldFileReachesTheLayout) {
    if (!engine_present())
        GTEST_SKIP() << "the Typst engine package is not installed (scripts/setup)";
    const auto logo = fs::temp_directory_path() / fmt::format("tovik-logo-{}.svg", ::getpid());
    std::ofstream(logo) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"40\" height=\"20\">"
                           "<rect width=\"40\" height=\"20\" fill=\"#1f4b99\"/></svg>";
    auto farbband = setup_of("farbband");
    farbband.values["logo"] = logo.string();
    farbband.values["accent"] = "#aa3300";
    auto marked = farbband.render(sample("ubl/examples/ubl-tc434-example1.xml"));
    fs::remove(logo);
    ASSERT_TRUE(marked) << marked.error();
    // A file that is no image fails the compile, named as a render failure.
    const auto text = fs::temp_directory_path() / fmt::format("tovik-logo-{}.png", ::getpid());
    std::ofstream(text) << "not an image";
    farbband.values["logo"] = text.string();
    const auto failed = farbband.render(sample("ubl/examples/ubl-tc434-example1.xml"));
    fs::remove(text);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().rfind("Rechnung konnte nicht gerendert werden: ", 0), 0u)
        << failed.error();
}

// Prints from several threads at once share the typesetting processes and
// all succeed, each with its own invoice.
TEST(PrintSetup, ConcurrentPrints) {
    if (!engine_present())
        GTEST_SKIP() << "the Typst engine package is not installed (scripts/setup)";
    const char* samples[] = {"ubl/examples/ubl-tc434-example1.xml",
                             "ubl/examples/ubl-tc434-example2.xml", "cii/examples/CII_example1.xml",
                             "ubl/examples/ubl-tc434-creditnote1.xml"};
    std::vector<std::string> errors(std::size(samples));
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < std::size(samples); ++i)
        threads.emplace_back([&, i] {
            const auto xml = sample(samples[i]);
            auto marked = setup_of(i % 2 ? "prisma" : "klassisch").render(xml);
            if (!marked)
                errors[i] = marked.error();
            else if (marked->pdf.size() < 1000 || marked->marks.empty())
                errors[i] = "empty print";
        });
    for (auto& t : threads) t.join();
    for (std::size_t i = 0; i < std::size(samples); ++i) EXPECT_EQ(errors[i], "") << samples[i];
}

// A print whose lines are read later has the same marks, and reading its
// lines gives those the print would have carried; on one page and on two.
TEST(PrintSetup, LinesReadLaterAreTheLinesOfThePrint) {
    if (!engine_present())
        GTEST_SKIP() << "the Typst engine package is not installed (scripts/setup)";
    for (const char* path :
         {"ubl/examples/ubl-tc434-example1.xml", "ubl/examples/ubl-tc434-example2.xml"}) {
        const auto xml = sample(path);
        const auto klassisch = setup_of("klassisch");
        const auto with = klassisch.render(xml);
        const auto later =
            klassisch.render(xml, tovik_print_core::setup::read_file, morvelpdf_pdf::Lines::Later);
        ASSERT_TRUE(with) << with.error();
        ASSERT_TRUE(later) << later.error();
        EXPECT_TRUE(later->lines.empty()) << path;
        EXPECT_EQ(later->marks, with->marks) << path;
        const auto lines = morvelpdf_pdf::text_lines(later->pdf);
        ASSERT_TRUE(lines) << lines.error();
        EXPECT_EQ(*lines, with->lines) << path;
        EXPECT_FALSE(lines->empty()) << path;
    }
    EXPECT_FALSE(morvelpdf_pdf::text_lines(std::span<const std::uint8_t>{}));
}

// The first page of a long invoice set from the invoice cut to what a first
// page shows is the print's first page: the same text and the same marks,
// but for the page count in the footer ("Seite 1 / N") and, in layouts whose
// columns take the width of their widest cell, column edges a fraction of a
// point apart. The sums stay those of the whole invoice (summe prints the
// amount due on its first page); kompakt has the densest first page.
TEST(PrintSetup, FirstPageOfALongInvoiceIsThePrintsFirstPage) {
    if (!engine_present())
        GTEST_SKIP() << "the Typst engine package is not installed (scripts/setup)";
    const auto xml = tovik_print_core::testing::long_invoice(
        tovik_print_core::setup::FIRST_PAGE_POSITIONS + 40, true);
    // The first page's text without blanks (their widths vary with the
    // column edges), the page count left out.
    const auto first_text = [](const morvelpdf_pdf::Marked& marked) {
        std::vector<std::string> out;
        auto lines = morvelpdf_pdf::text_lines(marked.pdf);
        if (!lines) return out;
        for (const auto& line : *lines) {
            auto text = line.text;
            std::erase(text, ' ');
            if (line.page == 0 && !text.starts_with("Seite1/")) out.push_back(text);
        }
        return out;
    };
    const auto first_marks = [](const morvelpdf_pdf::Marked& marked) {
        std::vector<morvelpdf_pdf::marks::Mark> out;
        for (const auto& mark : marked.marks)
            if (mark.page == 0) out.push_back(mark);
        return out;
    };
    for (const char* id : {"kompakt", "summe", "kanzlei"}) {
        const PrintSetup setup{morvelpdf_pdf::theme::theme(id), {}};
        const auto print =
            setup.render(xml, tovik_print_core::setup::read_file, morvelpdf_pdf::Lines::Later);
        const auto first = setup.render_first_page(xml);
        ASSERT_TRUE(print) << id << ": " << print.error();
        ASSERT_TRUE(first) << id << ": " << first.error();
        const auto text = first_text(*first);
        EXPECT_GT(text.size(), 20u) << id;
        EXPECT_EQ(text, first_text(*print)) << id;
        const auto cut = first_marks(*first), whole = first_marks(*print);
        ASSERT_EQ(cut.size(), whole.size()) << id;
        for (std::size_t i = 0; i < cut.size(); ++i) {
            EXPECT_EQ(cut[i].key, whole[i].key) << id;
            for (const auto& [a, b] : {std::pair{cut[i].x, whole[i].x},
                                       {cut[i].y, whole[i].y},
                                       {cut[i].width, whole[i].width},
                                       {cut[i].height, whole[i].height}})
                EXPECT_NEAR(a, b, 0.002) << id << " " << cut[i].key;
        }
        EXPECT_LT(first->marks.size(), print->marks.size()) << id;
    }
}

TEST(EnglishNames, EveryDeliveredThemeAndFieldHasOne) {
    const std::pair<const char*, const char*> names[] = {
        {"klassisch", "Classic"}, {"kontor", "Merchant"}, {"farbband", "Ribbon"},
        {"minimal", "Minimal"},   {"kompakt", "Compact"}, {"mono", "Mono"},
        {"orbit", "Orbit"},       {"prisma", "Prism"},    {"karbon", "Carbon"},
        {"ledger", "Ledger"},     {"atelier", "Atelier"}, {"raster", "Grid"},
        {"summe", "Total"},       {"folio", "Folio"},     {"konsole", "Console"},
        {"kanzlei", "Chancery"},  {"journal", "Journal"}, {"abriss", "Breakdown"},
    };
    for (const auto& [id, english] : names) {
        const auto* theme = morvelpdf_pdf::theme::theme(id);
        ASSERT_NE(theme, nullptr) << id;
        EXPECT_EQ(tovik_print_core::english::name(*theme), english);
        for (const auto& field : theme->fields)
            EXPECT_NE(tovik_print_core::english::label(*theme, field), field.label)
                << id << " " << field.key;
    }
    // A theme or field without an entry shows its own name or label.
    morvelpdf_pdf::theme::Theme later;
    later.id = "neu";
    later.name = "Neu";
    EXPECT_EQ(tovik_print_core::english::name(later), "Neu");
    EXPECT_EQ(tovik_print_core::english::label(later, {"logo", "Eigenes Logo", std::nullopt, {}}),
              "Eigenes Logo");
}

}  // namespace
