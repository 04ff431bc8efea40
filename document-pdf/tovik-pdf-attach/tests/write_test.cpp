#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include <tovik_pdf_attach/read.hpp>
#include <tovik_pdf_attach/write.hpp>
#include <zandor_parser/document.hpp>

#include "../src/mod_date.hpp"
#include "pdf_builder.hpp"

namespace tovik_pdf_attach {
namespace {

using namespace zandor_parser::object;
using testing::bytes;
using testing::make_pdf;
using testing::stream;
using testing::text;
using testing::with_files;
using zandor_parser::document::PdfDocument;

const std::vector<std::string> INVOICE = with_files(
    "<< /Names [(a) 3 0 R] >>",
    {"<< /Type /Filespec /F (factur-x.xml) /EF << /F 4 0 R >> >>",
     stream("/Type /EmbeddedFile /Subtype /text#2Fxml /Params << /CreationDate (D:2020) >>",
            "<old/>"),
     "<< /Producer (test) >>"});

// The update the writer appended, with its date replaced by "{date}".
std::string appended(const std::string& input, const zandor_parser::Bytes& output) {
    std::string update = text(output).substr(input.size());
    const auto date = update.find("/ModDate (D:");
    if (date != std::string::npos) {
        const auto end = update.find("')", date);
        update.replace(date + 9, end + 2 - date - 9, "{date}");
    }
    return update;
}

TEST(EmbeddedInvoiceWriter, AppendsTheStreamAClassicSectionAndTheTrailer) {
    const std::string input =
        make_pdf(INVOICE, "/Root 1 0 R /Info 5 0 R /ID [<0102> (ab)]", "", false);
    auto output = write::replace(bytes(input), bytes("<new/>"));
    ASSERT_TRUE(output) << output.error().message();
    ASSERT_EQ(text(*output).substr(0, input.size()), input);  // nothing changed
    const std::size_t stream_at = input.size() + 1;           // after the added line feed
    const std::size_t startxref = input.find("xref\n0 6");
    const std::string object =
        "4 0 obj\n<< /Type /EmbeddedFile /Subtype /text#2Fxml /Length 6 "
        "/Params << /Size 6 /CheckSum <9F75682770F5083D6CB98219F9044640> "
        "/ModDate {date} >> >>\nstream\n<new/>\nendstream\nendobj\n";
    EXPECT_EQ(appended(input, *output),
              fmt::format("\n{}xref\n4 1\n{:010} 00000 n \ntrailer\n<< /Size 6 /Root 1 0 R /Info "
                          "5 0 R /ID [<0102> <6162>] /Prev {} >>\nstartxref\n{}\n%%EOF\n",
                          object, stream_at, startxref,
                          stream_at + object.size() - std::string("{date}").size() +
                              std::string("(D:20260102030405+01'00')").size()));

    // The reader follows the new section to the new data.
    auto found = read::find(*output);
    ASSERT_TRUE(found);
    EXPECT_EQ(text(found->bytes), "<new/>");
    EXPECT_EQ(found->reference, (ObjRef{4, 0}));
}

TEST(EmbeddedInvoiceWriter, OffsetsCountFromTheHeader) {
    // A file that ends with a line feed gets none more; ten bytes before the
    // header make every written offset ten less than its position.
    const std::string input = make_pdf(INVOICE, "/Root 1 0 R", "0123456789");
    auto output = write::replace(bytes(input), bytes("<new/>"));
    ASSERT_TRUE(output) << output.error().message();
    const std::string out = text(*output);
    EXPECT_EQ(out.substr(input.size(), 8), "4 0 obj\n");
    const std::size_t xref_at = out.rfind("xref\n4 1");
    EXPECT_EQ(out.substr(xref_at + 9, 10), fmt::format("{:010}", input.size() - 10));
    EXPECT_NE(out.find(fmt::format("/Prev {} >>", input.find("xref\n0 6") - 10)),
              std::string::npos);
    EXPECT_EQ(out.substr(out.rfind("startxref\n") + 10), fmt::format("{}\n%%EOF\n", xref_at - 10));
    auto doc = PdfDocument::from_bytes(*output);
    ASSERT_TRUE(doc) << doc.error().message();
    EXPECT_EQ(doc->trailers.size(), 2u);
    EXPECT_EQ(text(read::locate(*doc)->bytes), "<new/>");
}

TEST(EmbeddedInvoiceWriter, WritesOnlyWhatTheInputHas) {
    // No subtype, no Info, an empty new XML.
    const std::string input =
        make_pdf(with_files("<< /Names [(a) 3 0 R] >>", {"<< /F (cii.xml) /EF << /F 4 0 R >> >>",
                                                         stream("/Type /EmbeddedFile", "<old/>")}));
    auto output = write::replace(bytes(input), bytes(""));
    ASSERT_TRUE(output) << output.error().message();
    const std::string update = appended(input, *output);
    EXPECT_TRUE(update.starts_with(
        "4 0 obj\n<< /Type /EmbeddedFile /Length 0 /Params << /Size 0 "
        "/CheckSum <D41D8CD98F00B204E9800998ECF8427E> /ModDate {date} >> >>\nstream\n\nendstream"))
        << update;
    EXPECT_NE(update.find("trailer\n<< /Size 5 /Root 1 0 R /Prev "), std::string::npos) << update;
}

// An invoice PDF with a form whose field 6 and object 7 are given.
std::string with_form(std::string_view field, std::string_view object7) {
    auto bodies = with_files(
        "<< /Names [(a) 3 0 R] >>",
        {"<< /F (factur-x.xml) /EF << /F 4 0 R >> >>", stream("/Type /EmbeddedFile", "<x/>"),
         "<< /Fields [6 0 R] >>", std::string(field), std::string(object7)});
    bodies[0] = "<< /Type /Catalog /AcroForm 5 0 R /Names << /EmbeddedFiles 2 0 R >> >>";
    return make_pdf(bodies);
}

TEST(EmbeddedInvoiceWriter, Refusals) {
    const std::string signature = "<< /Type /Sig /ByteRange [0 10 20 30] /Contents <00> >>";
    const std::string is_signed =
        "the PDF is signed; replacing its invoice would break the signature";
    struct Case {
        const char* what;
        std::string pdf;
        std::string message;  // empty: written
    } cases[] = {
        {"not a PDF", "hello", "the PDF cannot be read: kein PDF: kein %PDF-Header gefunden"},
        {"no invoice", make_pdf({"<< /Type /Catalog >>"}), "the PDF holds no invoice"},
        // Refused before the invoice is looked for.
        {"encrypted", make_pdf({"<< /Type /Catalog >>"}, "/Root 1 0 R /Encrypt << /V 4 >>"),
         "the PDF is encrypted"},
        {"signed", with_form("<< /FT /Sig /T (S) /V 7 0 R >>", signature), is_signed},
        {"signed in a field whose parent gives the type",
         with_form("<< /FT /Sig /T (S) /Kids [<< /T (k) /V 7 0 R >>] >>", signature), is_signed},
        {"a signature field without a signed value",
         with_form("<< /FT /Sig /T (S) /V 7 0 R >>", "<< /Type /Sig >>"), ""},
        {"a text field", with_form("<< /FT /Tx /T (S) /V 7 0 R >>", signature), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto output = write::replace(bytes(c.pdf), bytes("<new/>"));
        if (c.message.empty()) {
            EXPECT_TRUE(output) << output.error().message();
        } else {
            ASSERT_FALSE(output);
            EXPECT_EQ(output.error().message(), c.message);
        }
    }
}

TEST(EmbeddedInvoiceWriter, ModificationDateInLocalTimeWithItsOffset) {
    std::tm local{};
    local.tm_year = 2026 - 1900;
    local.tm_mon = 0;
    local.tm_mday = 2;
    local.tm_hour = 3;
    local.tm_min = 4;
    local.tm_sec = 5;
    const std::pair<long, const char*> cases[] = {
        {3600, "(D:20260102030405+01'00')"}, {-12600, "(D:20260102030405-03'30')"},
        {0, "(D:20260102030405+00'00')"},    {-59, "(D:20260102030405+00'00')"},
        {-60, "(D:20260102030405-00'01')"},  {20700, "(D:20260102030405+05'45')"},
    };
    for (const auto& [offset, want] : cases) EXPECT_EQ(write::pdf_date(local, offset), want);
}

TEST(EmbeddedInvoiceWriter, ValuesInPdfSyntax) {
    const CosValue name_value = CosValue(make_name("a b#/()<>[]{}%"));
    CosName high;
    high.bytes = {'x', 0x80, 0xFF, 0x7F, 0x00};
    CosDict dict;
    dict.entries.push_back({make_name("A"), CosValue(CosInt{1, "+1"})});
    dict.entries.push_back(
        {make_name("B"), make_array({CosValue(true), CosValue(), CosValue(ObjRef{3, 2})})});
    const std::pair<CosValue, std::string> cases[] = {
        {CosValue(), "null"},
        {CosValue(false), "false"},
        {CosValue(CosInt{-5, "-5"}), "-5"},
        {CosValue(CosReal{0.5, ".50"}), ".50"},
        {make_string(CosString{{0x00, 0xAB, 'a'}}), "<00AB61>"},
        {name_value, "/a#20b#23#2F#28#29#3C#3E#5B#5D#7B#7D#25"},
        {CosValue(high), "/x#80#FF#7F#00"},
        {make_array({}), "[]"},
        {make_dict({}), "<< >>"},
        {make_dict(dict), "<< /A +1 /B [true null 3 2 R] >>"},
        {make_stream(CosStream{}), "null"},
    };
    for (const auto& [value, want] : cases) {
        std::string out;
        write::write_value(out, value);
        EXPECT_EQ(out, want);
    }
}

}  // namespace
}  // namespace tovik_pdf_attach
