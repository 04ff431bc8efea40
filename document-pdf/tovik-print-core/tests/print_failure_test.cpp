// What a user reads when an invoice cannot be printed: one sentence that
// names the business term and says why, never the engine's diagnostics.

#include <tovik_print_core/setup.hpp>
#include <tovik_print_core/testing/outside.hpp>

#include <string>

#include <gtest/gtest.h>

#include "long_invoice.hpp"

namespace print_failure_test {

using tovik_print_core::setup::PrintSetup;

struct Case {
    const char* what;
    const char* from;  // replaced in the example invoice
    std::string to;
    const char* told;
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.what; }

class PrintFailure : public ::testing::TestWithParam<Case> {};

TEST_P(PrintFailure, NamesTheTermInOneSentence) {
    if (!tovik_print_core::testing::engine_present())
        GTEST_SKIP() << "the Typst engine package is not installed (scripts/setup)";
    auto xml = tovik_print_core::testing::example_invoice();
    const auto at = xml.find(GetParam().from);
    ASSERT_NE(at, std::string::npos);
    xml.replace(at, std::string_view(GetParam().from).size(), GetParam().to);
    const PrintSetup setup{morvelpdf_pdf::theme::theme("farbband"), {}};
    const auto failed = setup.render(xml);
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(),
              std::string("Rechnung konnte nicht gerendert werden: ") + GetParam().told);
}

const Case CASES[] = {
    {"item name of 50,000 letters", "PATAT FRITES 10MM 10KG", std::string(50000, 'a'),
     "BT-153 \u201cItem name\u201d holds a word of 50,000 characters with no place to break it; "
     "a line of the PDF holds at most 16,383 characters in a row"},
    {"seller's name of a megabyte", ">De Koksmaat<", ">" + std::string(1 << 20, 'K') + "<",
     "BT-27 \u201cSeller name\u201d is 1,048,576 bytes long, too long for the PDF: as the "
     "document's author it holds at most 32,767 bytes"},
    {"note with a word of 100 KB", "<cbc:Note>", "<cbc:Note>" + std::string(100000, 'x'),
     "BT-22 \u201cInvoice note\u201d holds a word of 100,004 characters with no place to break "
     "it; a line of the PDF holds at most 16,383 characters in a row"},
    {"character the layout's font lacks", ">De Koksmaat<", ">De Koksmaat \u0378<",
     "PDF-Export fehlgeschlagen: BT-27 \u201cSeller name\u201d holds a character (U+0378) that "
     "the font \u201cLibertinus Serif\u201d of this layout cannot show"},
    {"issue date that is no date", "<cbc:IssueDate>2015-01-09<", "<cbc:IssueDate>2015-02-31<",
     "BT-2 \u201cInvoice issue date\u201d 31.02.2015 is not a calendar date"},
};

INSTANTIATE_TEST_SUITE_P(Invoices, PrintFailure, ::testing::ValuesIn(CASES), [](const auto& info) {
    std::string name;
    for (const char ch : std::string(info.param.what))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

}  // namespace print_failure_test
