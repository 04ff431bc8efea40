#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include <tovik_pdf_attach/read.hpp>
#include <tovik_pdf_attach/write.hpp>
#include <zandor_parser/document.hpp>

#include <zlib.h>

#include "allocations.hpp"
#include "pdf_builder.hpp"

namespace tovik_pdf_attach {
namespace {

using testing::bytes;
using testing::make_pdf;
using testing::stream;
using testing::text;
using testing::with_files;

// A file specification named by /F (a literal string) with its stream under /EF /F.
std::string spec(std::string_view name, int stream_num) {
    return fmt::format("<< /Type /Filespec /F ({}) /EF << /F {} 0 R >> >>", name, stream_num);
}
std::string file(std::string_view data) { return stream("/Type /EmbeddedFile", data); }

struct Case {
    const char* what;
    std::string pdf;
    std::optional<std::string> name;  // none: no attachment
    std::string data;
    std::uint32_t stream_num = 0;
};

std::vector<Case> cases() {
    return {
        {"a name in capitals counts",
         make_pdf(with_files("<< /Names [(a) 3 0 R] >>", {spec("FACTUR-X.XML", 4), file("<x/>")})),
         "factur-x.xml", "<x/>", 4},
        {"of two invoice names the first in the walk wins",
         make_pdf(with_files(
             "<< /Names [(a) 3 0 R (b) 5 0 R] >>",
             {spec("xrechnung.xml", 4), file("<x1/>"), spec("factur-x.xml", 6), file("<x2/>")})),
         "xrechnung.xml", "<x1/>", 4},
        {"any name when no invoice name is attached",
         make_pdf(with_files("<< /Names [(a) 3 0 R] >>", {spec("Rechnung.XML", 4), file("<r/>")})),
         "rechnung.xml", "<r/>", 4},
        {"an invoice name holding a PDF is passed over",
         make_pdf(with_files("<< /Names [(a) 3 0 R (b) 5 0 R] >>",
                             {spec("factur-x.xml", 4), file("%PDF-1.4 no xml"),
                              spec("other.xml", 6), file("<o/>")})),
         "other.xml", "<o/>", 6},
        {"a byte-order mark and blanks before '<' stay in the data",
         make_pdf(with_files("<< /Names [(a) 3 0 R] >>",
                             {spec("cii.xml", 4), file("\xEF\xBB\xBF\n <c/>")})),
         "cii.xml", "\xEF\xBB\xBF\n <c/>", 4},
        {"a name in UTF-16 is no invoice name",
         make_pdf(with_files(
             "<< /Names [(a) 3 0 R (b) 5 0 R] >>",
             {"<< /UF <FEFF0066006100630074007500720078002D0078002E0078006D006C> /EF << /F 4 0 R "
              ">> >>",
              file("<u/>"), spec("order-x.xml", 6), file("<c/>")})),
         "order-x.xml", "<c/>", 6},
        {"a name in UTF-16 is found in the second pass",
         make_pdf(with_files("<< /Names [(a) 3 0 R] >>",
                             {"<< /UF <FEFF0061> /EF << /F 4 0 R >> >>", file("<u/>")})),
         std::string("\xC3\xBE\xC3\xBF\0a", 6), "<u/>", 4},
        {"a stream under /EF /UF only is used; /UF names the file before /F",
         make_pdf(with_files(
             "<< /Names [(a) 3 0 R] >>",
             {"<< /F (x.bin) /UF (ZUGFERD-invoice.xml) /EF << /UF 4 0 R >> >>", file("<z/>")})),
         "zugferd-invoice.xml", "<z/>", 4},
        {"the kids of a node are walked from the last to the first",
         make_pdf(with_files("<< /Kids [3 0 R 4 0 R] >>",
                             {"<< /Names [(a) 5 0 R] >>", "<< /Names [(b) 7 0 R] >>",
                              spec("a.xml", 6), file("<a/>"), spec("b.xml", 8), file("<b/>")})),
         "b.xml", "<b/>", 8},
        {"a name tree that leads back to itself ends",
         make_pdf(with_files("<< /Kids [2 0 R 3 0 R] >>", {"<< /Kids [2 0 R] /Names [(a) 4 0 R] >>",
                                                           spec("a.xml", 5), file("<a/>")})),
         "a.xml", "<a/>", 5},
        {"an /EF entry that is no reference is passed over",
         make_pdf(with_files("<< /Names [(a) 3 0 R] >>",
                             {"<< /F (factur-x.xml) /EF << /F 4 >> >>", file("<x/>")})),
         std::nullopt, "", 0},
        {"no embedded files", make_pdf({"<< /Type /Catalog >>"}), std::nullopt, "", 0},
        {"not XML at all",
         make_pdf(with_files("<< /Names [(a) 3 0 R] >>", {spec("factur-x.xml", 4), file(" \n")})),
         std::nullopt, "", 0},
        {"no PDF", "<x/>", std::nullopt, "", 0},
        {"empty", "", std::nullopt, "", 0},
    };
}

TEST(EmbeddedInvoiceReader, FindsTheInvoiceByNameThenAnyXml) {
    for (const Case& c : cases()) {
        SCOPED_TRACE(c.what);
        const auto pdf = bytes(c.pdf);
        auto found = read::find(pdf);
        ASSERT_EQ(found.has_value(), c.name.has_value());
        EXPECT_EQ(read::extract(pdf).has_value(), c.name.has_value());
        if (!found) continue;
        EXPECT_EQ(found->name, c.name);
        EXPECT_EQ(text(found->bytes), c.data);
        EXPECT_EQ(found->reference, (zandor_parser::object::ObjRef{c.stream_num, 0}));
        EXPECT_EQ(text(*read::extract(pdf)), c.data);
    }
}

TEST(EmbeddedInvoiceReader, SpecificationWithoutNameHasNone) {
    const auto pdf = bytes(make_pdf(
        with_files("<< /Names [(a) 3 0 R] >>", {"<< /EF << /F 4 0 R >> >>", file("<x/>")})));
    auto found = read::find(pdf);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, std::nullopt);
}

std::string deflated(const std::string& in) {
    uLongf size = compressBound(in.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(in.data()), in.size(), Z_BEST_SPEED);
    out.resize(size);
    return out;
}

// An embedded file of the data, Flate-compressed twice.
std::string bomb(const std::string& data) {
    return stream("/Type /EmbeddedFile /Filter [/FlateDecode /FlateDecode]",
                  deflated(deflated(data)));
}

TEST(EmbeddedInvoiceReader, InvoicesAreReadUpToTheInvoiceSize) {
    const std::string open = "<Invoice>";
    std::string just_fits = open + std::string(read::MAX_INVOICE_BYTES - open.size(), ' ');
    std::string past = just_fits + " ";
    struct Case {
        const char* what;
        std::string pdf;
        std::optional<std::size_t> size;  // of the invoice found
        std::optional<std::string> error;
    } cases[] = {
        {"XML of the invoice size",
         make_pdf(
             with_files("<< /Names [(a) 3 0 R] >>", {spec("factur-x.xml", 4), bomb(just_fits)})),
         read::MAX_INVOICE_BYTES, std::nullopt},
        {"XML one byte larger",
         make_pdf(with_files("<< /Names [(a) 3 0 R] >>", {spec("factur-x.xml", 4), bomb(past)})),
         std::nullopt, "the attached invoice is larger than 64 MiB"},
        {"a larger invoice beside one that fits: the one that fits",
         make_pdf(
             with_files("<< /Names [(a) 3 0 R (b) 5 0 R] >>",
                        {spec("factur-x.xml", 4), bomb(past), spec("other.xml", 6), file("<x/>")})),
         4, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto doc = zandor_parser::document::PdfDocument::from_bytes(bytes(c.pdf));
        ASSERT_TRUE(doc) << c.what;
        const auto found = read::locate_invoice(*doc);
        EXPECT_EQ(found ? std::optional<std::size_t>(found->bytes.size()) : std::nullopt, c.size)
            << c.what;
        EXPECT_EQ(found ? std::nullopt : std::optional<std::string>(found.error().message()),
                  c.error)
            << c.what;
        const auto extracted = read::extract(bytes(c.pdf));
        EXPECT_EQ(extracted ? std::optional<std::size_t>(extracted->size()) : std::nullopt, c.size)
            << c.what;
    }
}

// An incremental update of its own that gives object `num` a new body, as an
// editor that changes the pages writes one.
std::string updated(const std::string& input, std::uint32_t num, std::string_view body) {
    const auto prev = input.rfind("startxref\n");
    const std::string previous = input.substr(prev + 10, input.find('\n', prev + 10) - prev - 10);
    std::string out = input;
    const std::size_t at = out.size();
    out += fmt::format("{} 0 obj\n{}\nendobj\n", num, body);
    const std::size_t xref = out.size();
    out += fmt::format(
        "xref\n{} 1\n{:010} 00000 n\r\ntrailer\n<< /Size 6 /Root 1 0 R /Prev {} "
        ">>\nstartxref\n{}\n%%EOF\n",
        num, at, previous, xref);
    return out;
}

// The invoice the pages were made with is the one attached before the
// updates that replaced only the attached invoice; an update that changed
// anything else stops the search there.
TEST(EmbeddedInvoiceReader, TellsTheInvoiceThePagesWereMadeWith) {
    const std::string printed =
        make_pdf(with_files("<< /Names [(a) 3 0 R] >>",
                            {"<< /Type /Filespec /F (factur-x.xml) /EF << /F 4 0 R >> >>",
                             stream("/Type /EmbeddedFile", "<first/>"), "<< /Producer (test) >>"}));
    const auto replaced = [](const std::string& pdf, std::string_view xml) {
        auto out = write::replace(bytes(pdf), bytes(xml));
        EXPECT_TRUE(out);
        return out ? text(*out) : std::string();
    };
    const std::string once = replaced(printed, "<second/>");
    const std::string twice = replaced(once, "<third/>");
    const std::string pages_changed = replaced(updated(once, 5, "<< /Producer (other) >>"), "<x/>");
    const auto attached = [](const std::string& pdf, std::string_view data) {
        return updated(pdf, 4, stream("/Type /EmbeddedFile", data));
    };
    const std::string printed_without_xml =
        make_pdf(with_files("<< /Names [(a) 3 0 R] >>",
                            {"<< /Type /Filespec /F (factur-x.xml) /EF << /F 4 0 R >> >>",
                             stream("/Type /EmbeddedFile", "no xml"), "<< /Producer (test) >>"}));
    struct Case {
        const char* name;
        std::string pdf;
        std::optional<std::string> made_with;
    };
    const Case cases[] = {
        {"as printed", printed, std::nullopt},
        {"its invoice replaced once", once, "<first/>"},
        {"its invoice replaced twice", twice, "<first/>"},
        // The pages changed in the update before the last one: the invoice
        // attached then.
        {"another object changed in between", pages_changed, "<second/>"},
        {"another object changed last", updated(once, 5, "<< /Producer (other) >>"), std::nullopt},
        // An earlier revision whose attached data is no XML attaches no
        // invoice: the search stops after it.
        {"no XML attached at first",
         attached(attached(printed_without_xml, "<second/>"), "<third/>"), "<second/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto doc = zandor_parser::document::PdfDocument::from_bytes(bytes(c.pdf));
        ASSERT_TRUE(doc);
        const auto made_with = read::printed_with(*doc);
        ASSERT_EQ(made_with.has_value(), c.made_with.has_value());
        if (made_with) {
            EXPECT_EQ(text(*made_with), *c.made_with);
        }
    }
}

// A file whose every update replaced the invoice, as many times as the
// reader looks back, with invoices that inflate from a few hundred bytes to
// megabytes: the invoice printed with is found, and of the earlier revisions
// only its invoice is decoded whole.
TEST(EmbeddedInvoiceReader, DecodesOnlyTheInvoiceThePagesWereMadeWith) {
    constexpr std::size_t SIZE = std::size_t{4} << 20;
    const auto invoice = [](std::size_t revision) {
        std::string xml = fmt::format("<Invoice revision=\"{}\">", revision);
        xml.resize(SIZE, ' ');
        return xml;
    };
    std::string pdf = make_pdf(with_files(
        "<< /Names [(a) 3 0 R] >>",
        {"<< /Type /Filespec /F (factur-x.xml) /EF << /F 4 0 R >> >>", bomb(invoice(0))}));
    for (std::size_t revision = 1; revision <= read::MAX_REVISIONS; ++revision) {
        pdf = updated(pdf, 4, bomb(invoice(revision)));
    }
    const auto doc = zandor_parser::document::PdfDocument::from_bytes(bytes(pdf));
    ASSERT_TRUE(doc);

    const std::size_t before = testing::allocated_bytes();
    const auto made_with = read::printed_with(*doc);
    const std::size_t spent = testing::allocated_bytes() - before;
    // Given the invoice attached now, as opening a file finds it first, the
    // walk does not decode that one again.
    const auto now = read::locate_invoice(*doc);
    ASSERT_TRUE(now);
    const std::size_t before_given = testing::allocated_bytes();
    const auto given = read::printed_with(*doc, *now);
    const std::size_t spent_given = testing::allocated_bytes() - before_given;
    ASSERT_TRUE(given);
    EXPECT_TRUE(*given == *made_with);
    EXPECT_LT(spent_given, 3 * SIZE + read::MAX_REVISIONS * pdf.size()) << pdf.size();

    ASSERT_TRUE(made_with);
    EXPECT_EQ(made_with->size(), SIZE);
    EXPECT_TRUE(text(*made_with) == invoice(0)) << text(*made_with).substr(0, 30);
    // The invoice attached now and the one answered, each decoded once (a
    // decode goes through about twice the invoice while its buffer grows),
    // and a copy of each revision's bytes: a third decode would pass the
    // bound, a decode of every revision's invoice would pass it many times.
    EXPECT_LT(spent, 6 * SIZE + read::MAX_REVISIONS * pdf.size());
}

}  // namespace
}  // namespace tovik_pdf_attach
