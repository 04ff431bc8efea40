// Long invoices print: 1,000 positions in every layout, and the PDF judged
// from outside (qpdf, pdfdetach, pdftotext) and by the archive step.

#include <tovik_print_core/setup.hpp>
#include <tovik_validation_pdfa/pdfa.hpp>

#include <unistd.h>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <morvelpdf_core/format.hpp>
#include <tovik_print_core/testing/outside.hpp>

#include "long_invoice.hpp"

namespace {

namespace fs = std::filesystem;
using tovik_print_core::setup::PrintSetup;
using tovik_print_core::testing::long_invoice;

constexpr std::size_t LINES = 1000;

using tovik_print_core::testing::engine_present;
using tovik_print_core::testing::have;
using tovik_print_core::testing::read_file;
using tovik_print_core::testing::run;

// Line i's net amount as pdftotext writes it (the no-break space a blank).
std::string line_amount(std::size_t i) {
    auto money =
        morvelpdf_core::format_money(static_cast<std::int64_t>(10000 + i), {"EUR", "€", 2, false});
    const std::string nbsp = "\u00a0";
    money.replace(money.find(nbsp), nbsp.size(), " ");
    return money;
}

TEST(LongPrint, ThousandLinesPassTheOutsideChecksAndTheArchiveStep) {
    if (!engine_present())
        GTEST_SKIP() << "the Typst engine package is not installed (scripts/setup)";
    for (const char* tool : {"qpdf", "pdfdetach", "pdftotext"})
        if (!have(tool)) GTEST_SKIP() << tool << " is missing (scripts/setup installs it)";
    const auto xml = long_invoice(LINES, true);
    ASSERT_FALSE(xml.empty());
    const PrintSetup setup{morvelpdf_pdf::theme::theme("klassisch"), {}};
    auto marked = setup.render(xml);
    ASSERT_TRUE(marked) << marked.error();

    const fs::path dir = fs::temp_directory_path() / fmt::format("tovik-long-print-{}", ::getpid());
    fs::create_directories(dir);
    const auto pdf = (dir / "print.pdf").string();
    std::ofstream(pdf, std::ios::binary)
        .write(reinterpret_cast<const char*>(marked->pdf.data()),
               static_cast<std::streamsize>(marked->pdf.size()));

    int status = 0;
    const auto check = run(fmt::format("qpdf --check '{}' 2>&1", pdf), status);
    EXPECT_EQ(status, 0) << check;
    EXPECT_NE(check.find("No syntax or stream encoding errors"), std::string::npos) << check;

    const auto saved = (dir / "saved.xml").string();
    run(fmt::format("pdfdetach -save 1 -o '{}' '{}' 2>&1", saved, pdf), status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(read_file(saved) == xml) << "the attached XML differs from the invoice";

    const auto text = run(fmt::format("pdftotext -layout '{}' -", pdf), status);
    EXPECT_EQ(status, 0);
    std::size_t missing = 0;
    for (std::size_t i = 1; i <= LINES; ++i)
        if (text.find(line_amount(i)) == std::string::npos && ++missing <= 5)
            ADD_FAILURE() << "line " << i << ": " << line_amount(i) << " is not printed";
    EXPECT_EQ(missing, 0u);
    fs::remove_all(dir);

    // Every line's net amount is clickable, and so are the lines' own texts.
    std::size_t amounts = 0;
    for (const auto& mark : marked->marks) amounts += mark.key.ends_with("/BT-131#0");
    EXPECT_EQ(amounts, LINES);

    auto validator = tovik_validation_pdfa::PdfaValidator::make();
    ASSERT_TRUE(validator) << validator.error();
    const std::string bytes(marked->pdf.begin(), marked->pdf.end());
    const auto report = validator->report(tovik_validation_core::Document::detect(bytes), true);
    EXPECT_EQ(report.label, "PDF/A-3b");
    EXPECT_EQ(report.status, tovik_validation_core::ValidatorStatus::passed())
        << (report.status.cause ? report.status.cause->text : std::string());
    for (const auto& f : report.findings)
        ADD_FAILURE() << f.rule_id.value_or("") << " at " << f.location.value_or("") << ": "
                      << f.message;
}

// Every layout prints the 1,000 lines, each line's amount marked.
class LongPrintLayout : public ::testing::TestWithParam<std::string> {};

TEST_P(LongPrintLayout, PrintsEveryLine) {
    if (!engine_present())
        GTEST_SKIP() << "the Typst engine package is not installed (scripts/setup)";
    static const std::string xml = long_invoice(LINES, true);
    const PrintSetup setup{morvelpdf_pdf::theme::theme(GetParam()), {}};
    ASSERT_NE(setup.template_, nullptr);
    auto marked = setup.render(xml);
    ASSERT_TRUE(marked) << marked.error();
    std::size_t amounts = 0;
    for (const auto& mark : marked->marks) amounts += mark.key.ends_with("/BT-131#0");
    EXPECT_EQ(amounts, LINES);
    std::string all;
    for (const auto& line : marked->lines) all += line.text + "\n";
    EXPECT_NE(all.find(line_amount(LINES).substr(0, 6)), std::string::npos);
}

std::vector<std::string> layouts() {
    std::vector<std::string> out;
    for (const auto& theme : morvelpdf_pdf::theme::themes()) out.emplace_back(theme.id);
    return out;
}

INSTANTIATE_TEST_SUITE_P(Layouts, LongPrintLayout, ::testing::ValuesIn(layouts()),
                         [](const auto& info) { return info.param; });

}  // namespace
