// Print failures in plain words: what the PDF cannot hold is named before
// typesetting, and the engine's refusals are told as sentences about the
// invoice, never in the engine's debug form.

#include <cctype>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <morvelpdf_pdf/render.hpp>

#include "../src/failure.hpp"
#include "../src/typesetter.hpp"

namespace failure_test {

using namespace morvelpdf_pdf;

std::string repeated(std::string_view unit, std::size_t times) {
    std::string out;
    out.reserve(unit.size() * times);
    for (std::size_t i = 0; i < times; ++i) out += unit;
    return out;
}

terms::Term term(std::string id, std::string label, std::string value) {
    return {std::move(id), "/" + id + "#0", std::move(label), std::move(value), "Invoice"};
}

const terms::Term ITEM_NAME = term("BT-153", "Item name", "Chips");

struct CheckCase {
    const char* what;
    std::string number;
    std::string seller;
    std::string item;      // BT-153
    const char* sentence;  // nullptr: everything fits
};

class Check : public ::testing::TestWithParam<CheckCase> {};

TEST_P(Check, NamesWhatThePdfCannotHold) {
    const auto& c = GetParam();
    morvelpdf_core::Invoice invoice;
    invoice.number = c.number;
    invoice.seller.name = c.seller;
    const std::vector<terms::Term> terms = {term("BT-1", "Invoice number", c.number),
                                            term("BT-27", "Seller name", c.seller),
                                            term("BT-153", "Item name", c.item)};
    const auto refused = failure::check(invoice, terms);
    if (!c.sentence) {
        EXPECT_EQ(refused, std::nullopt) << *refused;
        return;
    }
    ASSERT_TRUE(refused);
    EXPECT_EQ(*refused, c.sentence);
}

const CheckCase CHECKS[] = {
    {"a short invoice", "R-1", "Seller", "Chips", nullptr},
    {"a number that just fits the title", repeated("7 ", 16379), "Seller", "Chips", nullptr},
    {"a number one byte past the title", repeated("7 ", 16379) + "7", "Seller", "Chips",
     "BT-1 \u201cInvoice number\u201d is 32,759 bytes long, too long for the PDF: as the "
     "document's title it holds at most 32,758 bytes"},
    {"a seller's name of 32,768 bytes in two-byte letters", "R-1",
     repeated("\u0416\u0416 ", 6553) + "\u0416\u0416\u0416\u0416\u0416", "Chips",
     "BT-27 \u201cSeller name\u201d is 32,775 bytes long, too long for the PDF: as the "
     "document's author it holds at most 32,767 bytes"},
    {"a seller's name of a megabyte", "R-1", repeated("Koksmaat ", 116509) + "K", "Chips",
     "BT-27 \u201cSeller name\u201d is 1,048,582 bytes long, too long for the PDF: as the "
     "document's author it holds at most 32,767 bytes"},
    {"an item name of 16,383 letters", "R-1", "Seller", repeated("a", 16383), nullptr},
    {"an item name of 16,384 letters", "R-1", "Seller", repeated("a", 16384),
     "BT-153 \u201cItem name\u201d holds a word of 16,384 characters with no place to break it; "
     "a line of the PDF holds at most 16,383 characters in a row"},
    {"an item name of 50,000 letters", "R-1", "Seller", repeated("a", 50000),
     "BT-153 \u201cItem name\u201d holds a word of 50,000 characters with no place to break it; "
     "a line of the PDF holds at most 16,383 characters in a row"},
    {"a long item name in words", "R-1", "Seller", repeated("abcdefghi ", 10000), nullptr},
    {"a long identifier with dots to wrap at", "R-1", "Seller", repeated("abcdefghi.", 10000),
     nullptr},
    {"ideographs, between which lines break", "R-1", "Seller", repeated("\u6f22", 20000), nullptr},
    {"two-byte letters: counted as characters", "R-1", "Seller", repeated("\u00e4", 16384),
     "BT-153 \u201cItem name\u201d holds a word of 16,384 characters with no place to break it; "
     "a line of the PDF holds at most 16,383 characters in a row"},
};

INSTANTIATE_TEST_SUITE_P(Values, Check, ::testing::ValuesIn(CHECKS), [](const auto& info) {
    std::string name;
    for (const char ch : std::string(info.param.what))
        name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

// The refusal comes before the engine is asked: with no engine to be had, a
// megabyte seller's name is still named, at once.
TEST(CheckBeforeTypesetting, NoEngineIsAsked) {
    typesetter::shutdown();
    ::setenv("TOVIK_NODE", "/nonexistent/node", 1);
    morvelpdf_core::Invoice invoice;
    invoice.seller.name = repeated("S", 1 << 20);
    const auto failed = render_invoice_marked(invoice, "<Invoice/>", "klassisch", {},
                                              {term("BT-27", "Seller name", invoice.seller.name)});
    ::unsetenv("TOVIK_NODE");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().display(),
              "Rechnung konnte nicht gerendert werden: BT-27 \u201cSeller name\u201d is "
              "1,048,576 bytes long, too long for the PDF: as the document's author it holds at "
              "most 32,767 bytes");
}

struct ExplainCase {
    const char* what;
    const char* raw;  // as the engine gives it
    std::vector<terms::Term> terms;
    std::vector<std::string> images;
    const char* sentence;
};

class Explain : public ::testing::TestWithParam<ExplainCase> {};

TEST_P(Explain, TellsTheEngineFailureInWords) {
    const auto& c = GetParam();
    morvelpdf_core::Invoice invoice;
    invoice.date = "31.02.2025";
    const auto told = failure::explain(c.raw, invoice, c.terms, c.images);
    EXPECT_EQ(told, c.sentence);
    EXPECT_EQ(told.find("SourceDiagnostic"), std::string::npos);
    EXPECT_EQ(told.find("Span("), std::string::npos);
}

const ExplainCase EXPLAINED[] = {
    {"a string too long, from a word shaping made longer",
     R"([SourceDiagnostic { severity: Error, span: Span(1), message: "PDF/A-3b error: a PDF string is longer than 32767 characters", trace: [], hints: ["ensure title and author names are short enough"] }])",
     {ITEM_NAME, term("BT-154", "Item description", repeated("\u0915\u094d\u0937", 5000))},
     {},
     "BT-154 \u201cItem description\u201d holds a word of 15,000 characters with no place to "
     "break it; a line of the PDF holds at most 16,383 characters in a row"},
    {"a string too long, no value to blame",
     R"([SourceDiagnostic { severity: Error, span: Span(1), message: "PDF/A-3b error: a PDF string is longer than 32767 characters", trace: [], hints: [] }])",
     {ITEM_NAME},
     {},
     "A text of the invoice is too long for a string of the PDF (at most 32,767 bytes)"},
    {"a character no font of the layout has",
     R"([SourceDiagnostic { severity: Error, span: Span(883331582610143), message: "PDF/A-3b error: the text `\"\\u{378}\"` could not be displayed with font `\"Libertinus Serif\"`", trace: [], hints: ["try using a different font"] }])",
     {ITEM_NAME, term("BT-27", "Seller name", "De Koksmaat \u0378")},
     {},
     "BT-27 \u201cSeller name\u201d holds a character (U+0378) that the font \u201cLibertinus "
     "Serif\u201d of this layout cannot show"},
    {"two such characters, in no term",
     R"([SourceDiagnostic { severity: Error, span: Span(1), message: "PDF/A-3b error: the text `\"\\u{378}\"` could not be displayed with font `\"Archivo\"`", trace: [], hints: [] }, SourceDiagnostic { severity: Error, span: Span(1), message: "PDF/A-3b error: the text `\"\\u{f0000}\"` could not be displayed with font `\"Archivo\"`", trace: [], hints: [] }])",
     {ITEM_NAME},
     {},
     "The invoice holds characters (U+0378, U+F0000) that the font \u201cArchivo\u201d of this "
     "layout cannot show"},
    {"a printed date that is no date",
     "common.typ: date is invalid; klassisch/theme.typ: while calling doc-date",
     {ITEM_NAME, term("BT-2", "Invoice issue date", "31.02.2025")},
     {},
     "BT-2 \u201cInvoice issue date\u201d 31.02.2025 is not a calendar date"},
    {"an image field's file that is no image",
     "farbband/theme.typ: unknown image format",
     {ITEM_NAME},
     {"Logo im Kopfband"},
     "The file in the field \u201cLogo im Kopfband\u201d is no image that can be printed (PNG, "
     "JPEG, GIF or SVG)"},
    {"an engine failure not known here",
     R"([SourceDiagnostic { severity: Error, span: Span(1), message: "PDF/A-3b error: something new", trace: [], hints: ["a hint"] }])",
     {ITEM_NAME},
     {},
     "The layout could not set the invoice (PDF/A-3b error: something new)"},
    {"a compile failure not known here",
     "klassisch/theme.typ: unknown variable: foo; common.typ: unknown variable: foo",
     {ITEM_NAME},
     {},
     "The layout could not set the invoice (unknown variable: foo)"},
};

INSTANTIATE_TEST_SUITE_P(EngineTexts, Explain, ::testing::ValuesIn(EXPLAINED),
                         [](const auto& info) {
                             std::string name;
                             for (const char ch : std::string(info.param.what))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

TEST(LongestWord, BreaksWhereLinesMayBreak) {
    EXPECT_EQ(failure::longest_word("", false), 0u);
    EXPECT_EQ(failure::longest_word("ab cde  f", false), 3u);
    EXPECT_EQ(failure::longest_word("\u00e4\u00e4\u00e4 x", false), 3u);
    EXPECT_EQ(failure::longest_word("www.example.org", false), 15u);
    EXPECT_EQ(failure::longest_word("www.example.org", true), 8u);
    EXPECT_EQ(failure::longest_word("\u6f22\u6f22\u6f22", false), 1u);
}

}  // namespace failure_test
