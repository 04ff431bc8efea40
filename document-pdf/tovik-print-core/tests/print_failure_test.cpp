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
     "BT-153 \u201eItem name\u201c enthält ein Wort von 50.000 Zeichen ohne Umbruchstelle; eine "
     "Zeile des PDF fasst höchstens 16.383 Zeichen am Stück"},
    {"seller's name of a megabyte", ">De Koksmaat<", ">" + std::string(1 << 20, 'K') + "<",
     "BT-27 \u201eSeller name\u201c ist mit 1.048.576 Bytes zu lang für das PDF: als Verfasser "
     "des Dokuments fasst es höchstens 32.767 Bytes"},
    {"note with a word of 100 KB", "<cbc:Note>", "<cbc:Note>" + std::string(100000, 'x'),
     "BT-22 \u201eInvoice note\u201c enthält ein Wort von 100.004 Zeichen ohne Umbruchstelle; "
     "eine Zeile des PDF fasst höchstens 16.383 Zeichen am Stück"},
    {"character the layout's font lacks", ">De Koksmaat<", ">De Koksmaat \u0378<",
     "PDF-Export fehlgeschlagen: BT-27 \u201eSeller name\u201c enthält ein Zeichen (U+0378), das "
     "die Schrift \u201eLibertinus Serif\u201c dieses Layouts nicht darstellen kann"},
    {"issue date that is no date", "<cbc:IssueDate>2015-01-09<", "<cbc:IssueDate>2015-02-31<",
     "BT-2 \u201eInvoice issue date\u201c 31.02.2015 ist kein gültiges Kalenderdatum"},
};

INSTANTIATE_TEST_SUITE_P(Invoices, PrintFailure, ::testing::ValuesIn(CASES), [](const auto& info) {
    std::string name;
    for (const char ch : std::string(info.param.what))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

}  // namespace print_failure_test
