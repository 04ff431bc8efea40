#include <gtest/gtest.h>

#include <zlib.h>

#include <zandor_parser/document.hpp>

#include "test_util.hpp"

using namespace zandor_parser;
using namespace zandor_parser::object;
using namespace zandor_parser::document;
using zandor_parser::testing::bytes;
using zandor_parser::testing::make_pdf;

namespace {

std::expected<PdfDocument, ParseError> load(std::string_view src) {
    return PdfDocument::from_bytes(bytes(src));
}

std::string load_error(std::string_view src) {
    auto d = load(src);
    EXPECT_FALSE(d.has_value());
    return d ? std::string() : d.error().message();
}

const std::vector<std::string> BASIC = {"<< /Type /Catalog /Pages 2 0 R >>",
                                        "<< /Type /Pages /Kids [] /Count 0 >>"};

}  // namespace

TEST(Document, LoadsClassicFile) {
    auto doc = load(make_pdf(BASIC));
    ASSERT_TRUE(doc) << doc.error().message();
    EXPECT_EQ(doc->header, "%PDF-1.7");
    EXPECT_DOUBLE_EQ(doc->version, 1.7);
    EXPECT_EQ(doc->header_offset, 0u);
    EXPECT_EQ(doc->header_bytes[0], 0xE2);
    EXPECT_EQ(doc->header_bytes[3], 0xD3);
    EXPECT_EQ(doc->post_eof_size, 0u);
    ASSERT_EQ(doc->trailers.size(), 1u);
    EXPECT_FALSE(doc->linearized);
    auto cat = doc->catalog();
    ASSERT_TRUE(cat);
    EXPECT_TRUE(cat->value.as_dict()->get("Type")->as_name()->is("Catalog"));
    EXPECT_EQ(cat->spacing_complies, true);
    EXPECT_EQ(doc->get_object(1, 0), cat);  // one shared object per (number, generation)
    auto pages = doc->resolve(*cat->value.as_dict()->get("Pages"));
    EXPECT_TRUE(pages.as_dict()->get("Type")->as_name()->is("Pages"));
    EXPECT_EQ(doc->indirect_object_count(), 2u);
    EXPECT_EQ(doc->indirect_refs(), (std::vector<ObjRef>{{1, 0}, {2, 0}}));
    EXPECT_EQ(doc->get_object(3, 0), nullptr);
    EXPECT_EQ(doc->get_object(1, 1), nullptr);
}

TEST(Document, HeaderFacts) {
    auto shifted = load(make_pdf(BASIC, "/Root 1 0 R", std::string(100, 'j')));
    ASSERT_TRUE(shifted) << shifted.error().message();
    EXPECT_EQ(shifted->header_offset, 100u);
    EXPECT_EQ(shifted->trailers[0].offset - shifted->header_offset, make_pdf(BASIC).find("xref"));
    EXPECT_TRUE(shifted->catalog());

    EXPECT_EQ(load_error("hello"), "kein PDF: kein %PDF-Header gefunden");
    EXPECT_TRUE(load(make_pdf(BASIC, "/Root 1 0 R", std::string(1019, ' '))));
    EXPECT_EQ(load_error(make_pdf(BASIC, "/Root 1 0 R", std::string(1020, ' '))),
              "kein PDF: kein %PDF-Header gefunden");

    std::string ab = make_pdf(BASIC);
    ab.replace(ab.find("%\xE2\xE3\xCF\xD3"), 5, "%ab  ");
    ab.replace(ab.find("%ab  "), 5, "%ab\n\n");
    auto abdoc = load(ab);
    ASSERT_TRUE(abdoc) << abdoc.error().message();
    EXPECT_EQ(abdoc->header_bytes[0], 'a');
    EXPECT_EQ(abdoc->header_bytes[1], 'b');
    EXPECT_FALSE(abdoc->header_bytes[2].has_value());

    auto tail = load(make_pdf(BASIC) + "abc");
    ASSERT_TRUE(tail);
    EXPECT_EQ(tail->post_eof_size, 3u);

    std::string version = make_pdf(BASIC);
    version.replace(0, 8, "%PDF-abc");
    EXPECT_DOUBLE_EQ(load(version)->version, 0.0);
}

TEST(Document, ChainErrors) {
    std::string good = make_pdf(BASIC);
    const auto xref_at = good.find("xref");
    std::string no_startxref = good;
    no_startxref.replace(no_startxref.find("startxref"), 9, "startxreF");
    EXPECT_EQ(load_error(no_startxref), "XRef-Fehler: kein startxref gefunden");

    std::string outside = good;
    outside.replace(outside.rfind(std::to_string(xref_at)), std::to_string(xref_at).size(),
                    "99999");
    EXPECT_EQ(load_error(outside), "XRef-Fehler: XRef-Offset außerhalb der Datei");

    std::string no_xref = good;
    no_xref.replace(no_xref.rfind(std::to_string(xref_at)), std::to_string(xref_at).size(), "3");
    EXPECT_EQ(load_error(no_xref), "XRef-Fehler: kein XRef bei Offset 3");

    // An object that is not a cross-reference stream where the table should be.
    std::string at_object = good;
    const auto object_at = good.find("1 0 obj");
    at_object.replace(at_object.rfind(std::to_string(xref_at)), std::to_string(xref_at).size(),
                      std::to_string(object_at));
    EXPECT_EQ(load_error(at_object),
              fmt::format("XRef-Fehler: bei Offset {} liegt weder 'xref' noch ein XRef-Stream",
                          object_at));

    // A stated offset one byte too large still finds the table.
    std::string plus_one = good;
    plus_one.replace(plus_one.rfind(std::to_string(xref_at)), std::to_string(xref_at).size(),
                     std::to_string(xref_at + 1));
    EXPECT_TRUE(load(plus_one));

    std::string loop = make_pdf(BASIC, fmt::format("/Root 1 0 R /Prev {}", xref_at));
    EXPECT_EQ(load_error(loop), "XRef-Fehler: XRef-Kette zyklisch");
    EXPECT_TRUE(load(make_pdf(BASIC, "/Root 1 0 R /Prev -5")));
}

TEST(Document, IncrementalUpdateNewestWins) {
    std::string base = make_pdf(BASIC);
    const auto first_xref = base.find("xref");
    // Update: object 2 is replaced, the new trailer has no /Root.
    std::string update = base;
    const std::size_t obj2 = update.size();
    update += "2 0 obj\n<< /Type /Pages /Kids [] /Count 5 >>\nendobj\n";
    const std::size_t xref2 = update.size();
    update += fmt::format(
        "xref\n2 1\n{:010} 00000 n\r\ntrailer\n<< /Size 3 /Prev {} >>\nstartxref\n{}\n%%EOF\n",
        obj2, first_xref, xref2);
    auto doc = load(update);
    ASSERT_TRUE(doc) << doc.error().message();
    ASSERT_EQ(doc->trailers.size(), 2u);
    EXPECT_EQ(doc->trailers[0].offset, xref2);
    EXPECT_EQ(doc->resolve(CosValue(ObjRef{2, 0})).as_dict()->get("Count")->as_int()->value, 5);
    // The newest trailer has no /Root: the older one's counts.
    ASSERT_TRUE(doc->catalog());
    EXPECT_EQ(doc->last_trailer(), &doc->trailers[0]);
    EXPECT_EQ(doc->first_page_trailer(), &doc->trailers[1]);
    EXPECT_TRUE(doc->startxref_is_last());
}

TEST(Document, BrokenObjectsAreAbsentNotErrors) {
    // Object 2's header carries another number; object 3 refers to itself.
    std::string pdf = make_pdf({"<< /Type /Catalog >>", "(two)", "3 0 R"});
    pdf.replace(pdf.find("2 0 obj"), 7, "7 0 obj");
    auto doc = load(pdf);
    ASSERT_TRUE(doc) << doc.error().message();
    EXPECT_EQ(doc->get_object(2, 0), nullptr);
    ASSERT_TRUE(doc->parse_plain_object(2));
    EXPECT_EQ(doc->parse_plain_object(2)->as_string()->as_string(), "two");
    EXPECT_TRUE(doc->resolve(CosValue(ObjRef{3, 0})).is_null());
    EXPECT_TRUE(doc->resolve(CosValue(ObjRef{42, 0})).is_null());
    EXPECT_EQ(doc->resolve(CosValue(CosInt{4, "4"})).as_int()->value, 4);
}

namespace {

Bytes zlib(std::string_view s) {
    Bytes in(s.begin(), s.end());
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    Bytes out(size);
    compress(out.data(), &size, in.data(), static_cast<uLong>(in.size()));
    out.resize(size);
    return out;
}

// A file whose objects 2 and 3 live in object stream 4 and whose
// cross-reference information is a stream (object 5) with PNG Up rows.
std::string xref_stream_pdf(std::string objstm_extra = "", std::string header = "2 0 3 19 ") {
    std::string out = "%PDF-1.5\n";
    const std::size_t o1 = out.size();
    out += "1 0 obj\n<< /Type /Catalog /Pages 2 0 R >>\nendobj\n";
    const std::string objects = header + "<< /Type /Pages >> (three)";
    const std::size_t o4 = out.size();
    auto packed = zlib(objects);
    out += fmt::format(
        "4 0 obj\n<< /Type /ObjStm /N 2 /First {} /Filter /FlateDecode /Length {} {} >>\nstream\n",
        header.size(), packed.size(), objstm_extra);
    out.append(packed.begin(), packed.end());
    out += "\nendstream\nendobj\n";
    const std::size_t o5 = out.size();
    // Rows: type (1 byte), field 2 (2 bytes), field 3 (1 byte).
    auto u = [](std::size_t v) { return static_cast<unsigned>(v); };
    std::vector<std::array<unsigned, 4>> rows = {
        {0, 0, 0, 255}, {1, u(o1 >> 8), u(o1 & 255), 0}, {2, 0, 4, 0},
        {2, 0, 4, 1},   {1, u(o4 >> 8), u(o4 & 255), 0}, {1, u(o5 >> 8), u(o5 & 255), 0}};
    std::string raw;
    std::array<unsigned, 4> prev{0, 0, 0, 0};
    for (auto& r : rows) {
        raw.push_back(2);  // PNG Up
        for (int i = 0; i < 4; ++i) raw.push_back(static_cast<char>((r[i] - prev[i]) & 255));
        prev = r;
    }
    auto packed_rows = zlib(raw);
    out += fmt::format(
        "5 0 obj\n<< /Type /XRef /Size 6 /W [1 2 1] /Root 1 0 R /Filter /FlateDecode "
        "/DecodeParms << /Predictor 12 /Columns 4 >> /Length {} >>\nstream\n",
        packed_rows.size());
    out.append(packed_rows.begin(), packed_rows.end());
    out += fmt::format("\nendstream\nendobj\nstartxref\n{}\n%%EOF\n", o5);
    return out;
}

}  // namespace

TEST(Document, XrefStreamAndObjectStream) {
    auto doc = load(xref_stream_pdf());
    ASSERT_TRUE(doc) << doc.error().message();
    EXPECT_TRUE(doc->xref.has_stream);
    EXPECT_FALSE(doc->xref.has_table);
    EXPECT_EQ(doc->xref_stream_objects, (std::vector<ObjRef>{{5, 0}}));
    auto pages = doc->get_object(2, 0);
    ASSERT_TRUE(pages);
    EXPECT_FALSE(pages->spacing_complies.has_value());
    EXPECT_TRUE(pages->value.as_dict()->get("Type")->as_name()->is("Pages"));
    auto three = doc->get_object(3, 0);
    ASSERT_TRUE(three);
    EXPECT_EQ(three->value.as_string()->as_string(), "three");
    EXPECT_EQ(doc->load_from_object_stream(4, 2), std::nullopt);
    EXPECT_TRUE(doc->catalog());
    EXPECT_EQ(doc->indirect_refs(), (std::vector<ObjRef>{{1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}));
}

TEST(Document, ObjectStreamEdgeCases) {
    for (const char* n : {"/N 0", "/N -1"}) {
        std::string pdf = xref_stream_pdf();
        pdf.replace(pdf.find("/N 2"), 4, n);
        auto doc = load(pdf);
        ASSERT_TRUE(doc) << n;
        EXPECT_EQ(doc->get_object(2, 0), nullptr) << n;
    }
    // A header with fewer pairs than /N gives none.
    auto short_header = load(xref_stream_pdf("", "2 0 "));
    ASSERT_TRUE(short_header);
    EXPECT_EQ(short_header->get_object(3, 0), nullptr);
}

TEST(Document, ObjectStreamThatNeedsItselfDoesNotRecurse) {
    // The object stream's /Filter is object 2, which lives in that stream.
    std::string pdf = xref_stream_pdf();
    pdf.replace(pdf.find("/Filter /FlateDecode /Length"), 20, "/Filter 2 0 R       ");
    auto doc = load(pdf);
    ASSERT_TRUE(doc) << doc.error().message();
    (void)doc->get_object(2, 0);
    (void)doc->get_object(3, 0);
    SUCCEED();
}

TEST(Document, Linearized) {
    auto doc =
        load(make_pdf({"<< /Linearized 1 /L 100 >>", "<< /Type /Catalog >>"}, "/Root 2 0 R"));
    ASSERT_TRUE(doc);
    EXPECT_TRUE(doc->linearized);
}

TEST(Document, DecodeStreamThroughDocument) {
    std::string content = "BT ET";
    auto doc = load(make_pdf({"<< /Type /Catalog >>", "/ASCIIHexDecode",
                              "<< /Length 11 /Filter 2 0 R >>\nstream\n4254204554>\nendstream"}));
    ASSERT_TRUE(doc) << doc.error().message();
    auto s = doc->get_object(3, 0);
    ASSERT_TRUE(s && s->value.as_stream());
    auto decoded = doc->decode_stream(*s->value.as_stream());
    ASSERT_TRUE(decoded) << decoded.error().message();
    EXPECT_EQ(zandor_parser::testing::text(*decoded), content);
}

TEST(Document, StreamEndFoundWithoutLength) {
    auto doc = load(make_pdf({"<< /Type /Catalog >>", "<< /Length 99999 >>\nstream\nABC\nendstream",
                              "<< >>\nstream\nXY\nendstream"}));
    ASSERT_TRUE(doc) << doc.error().message();
    for (auto [num, raw] : {std::pair{2u, "ABC"}, std::pair{3u, "XY"}}) {
        auto s = doc->get_object(num, 0);
        ASSERT_TRUE(s && s->value.as_stream()) << num;
        EXPECT_EQ(zandor_parser::testing::text(s->value.as_stream()->raw), raw);
    }
}

TEST(Document, ParseWorkIsBoundedPerDocument) {
    // Objects 2.. each open a literal string that runs to the end of the file,
    // so every load would rescan the rest of it. Object 1 is sound.
    std::vector<std::string> bodies = {"<< /Type /Catalog >>"};
    for (int i = 0; i < 3000; ++i) bodies.push_back("(");
    const std::string pdf = make_pdf(bodies);
    {
        auto fresh = load(pdf);
        ASSERT_TRUE(fresh) << fresh.error().message();
        EXPECT_TRUE(fresh->get_object(1, 0));
    }
    auto doc = load(pdf);
    ASSERT_TRUE(doc);
    std::size_t loaded = 0;
    for (std::uint32_t n = 2; n <= 3001; ++n) loaded += doc->get_object(n, 0) != nullptr;
    EXPECT_EQ(loaded, 0u);
    // The work allowance is used up: even the sound object is no longer parsed.
    EXPECT_EQ(doc->get_object(1, 0), nullptr);
}
