#include <gtest/gtest.h>

#include <zandor_xmp/dates.hpp>
#include <zandor_xmp/meta.hpp>
#include <zandor_xmp/namespaces.hpp>

using namespace zandor_xmp;

namespace {

std::string packet(std::string_view body, std::string_view extra_ns = "") {
    return std::string("<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n") +
           "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
           "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
           "<rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\" xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" "
           "xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" "
           "xmlns:pdfaExtension=\"http://www.aiim.org/pdfa/ns/extension/\" "
           "xmlns:ex=\"urn:example\" " +
           std::string(extra_ns) + ">\n" + std::string(body) +
           "\n</rdf:Description>\n</rdf:RDF>\n</x:xmpmeta>\n<?xpacket end=\"w\"?>";
}

std::expected<XmpMeta, XmpError> parse(const std::string& text) {
    return XmpMeta::parse(
        std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

XmpMeta ok(const std::string& text) {
    auto m = parse(text);
    EXPECT_TRUE(m) << (m ? "" : m.error().message());
    return m ? std::move(*m) : XmpMeta{};
}

}  // namespace

TEST(XmpRdf, WrapperAndHeader) {
    auto m = ok(packet("<pdfaid:part>2</pdfaid:part>"));
    EXPECT_EQ(m.encoding, "UTF-8");
    EXPECT_EQ(m.packet_header, "begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"");
    EXPECT_EQ(m.pdfa_part(), 2);

    auto bare =
        ok("<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">"
           "<rdf:Description xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" "
           "pdfaid:part=\"3\"/></rdf:RDF>");
    EXPECT_EQ(bare.pdfa_part(), 3);
    EXPECT_FALSE(bare.packet_header);

    auto empty_wrapper = parse(
        "<root><x:xmpmeta xmlns:x=\"adobe:ns:meta/\"/>"
        "<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\"/></root>");
    ASSERT_FALSE(empty_wrapper);
    EXPECT_EQ(empty_wrapper.error().message(), "kein x:xmpmeta/rdf:RDF gefunden");
    EXPECT_EQ(empty_wrapper.error().kind, XmpError::Kind::Rdf);
    EXPECT_EQ(parse("<a/>").error().message(), "kein x:xmpmeta/rdf:RDF gefunden");
}

TEST(XmpRdf, AttributesAndValues) {
    auto m = ok(packet(
        "</rdf:Description><rdf:Description rdf:about='' dc:format='application/pdf' xml:lang='de' "
        "xmlns:dc='http://purl.org/dc/elements/1.1/' "
        "xmlns:xmp='http://ns.adobe.com/xap/1.0/' xmlns:ex='urn:example'>"
        "<xmp:Thumb rdf:resource='x.png'/>"
        "<ex:Size rdf:parseType='Resource' "
        "xml:lang='en'><rdf:value>42</rdf:value><ex:unit>cm</ex:unit>"
        "</ex:Size>"
        "<dc:source>application/pdf<!-- note --></dc:source>"
        "<ex:Empty/>"));
    const XmpNode* format = m.find(ns::DC, "format");
    ASSERT_NE(format, nullptr);
    EXPECT_EQ(*format->text(), "application/pdf");
    EXPECT_EQ(format->lang, "de");
    EXPECT_EQ(format->prefix, "dc");
    EXPECT_EQ(m.simple_text(ns::XMP, "Thumb"), "x.png");
    EXPECT_TRUE(std::holds_alternative<XmpUri>(m.find(ns::XMP, "Thumb")->value));
    const XmpNode* size = m.find("urn:example", "Size");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(*size->text(), "42");
    EXPECT_EQ(size->lang, "en");
    EXPECT_EQ(size->name, "Size");
    EXPECT_EQ(m.simple_text(ns::DC, "source"), "application/pdf");
    EXPECT_EQ(m.simple_text("urn:example", "Empty"), "");
    EXPECT_EQ(m.property_prefix("urn:example", "Empty"), "ex");
    for (const auto& p : m.properties) EXPECT_NE(p.namespace_uri, ns::RDF);
}

TEST(XmpRdf, LanguageAlternativesAndArrays) {
    const std::string alt =
        "<dc:title><rdf:Alt><rdf:li xml:lang='de'>A</rdf:li>"
        "<rdf:li xml:lang='X-DEFAULT'>B</rdf:li></rdf:Alt></dc:title>";
    EXPECT_EQ(ok(packet(alt)).title(), "B");
    EXPECT_EQ(ok(packet("<dc:title><rdf:Alt><rdf:li xml:lang='de'>A</rdf:li></rdf:Alt></dc:title>"))
                  .title(),
              "A");
    EXPECT_EQ(ok(packet("<dc:title><rdf:Alt><rdf:li>A</rdf:li></rdf:Alt></dc:title>")).title(),
              std::nullopt);

    auto seq = ok(packet(
        "<dc:creator><rdf:Seq><rdf:li>Ann</rdf:li><rdf:li>Bob</rdf:li></rdf:Seq></dc:creator>"));
    EXPECT_EQ(seq.creator(), (std::vector<std::string>{"Ann", "Bob"}));
    auto bag = ok(packet("<dc:creator><rdf:Bag><rdf:li>Ann</rdf:li></rdf:Bag></dc:creator>"));
    EXPECT_EQ(bag.creator(), std::nullopt);
    const XmpNode* creator = bag.find(ns::DC, "creator");
    ASSERT_TRUE(creator && creator->array());
    EXPECT_EQ(creator->array()->kind, ArrayKind::Bag);
    EXPECT_EQ(creator->array()->items[0].name, "li");
    EXPECT_EQ(creator->array()->items[0].namespace_uri, ns::RDF);
}

TEST(XmpRdf, PdfaPart) {
    struct Case {
        const char* content;
        std::optional<std::int64_t> part;
    } cases[] = {{" 2 ", 2},
                 {"+2", 2},
                 {"-1", -1},
                 {"2a", std::nullopt},
                 {"", std::nullopt},
                 {"2.0", std::nullopt},
                 {"99999999999999999999", std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(
            ok(packet(std::string("<pdfaid:part>") + c.content + "</pdfaid:part>")).pdfa_part(),
            c.part)
            << c.content;
    EXPECT_EQ(ok(packet("<pdfaid:conformance> B</pdfaid:conformance>")).pdfa_conformance(), " B");
}

TEST(XmpRdf, ExtensionPropertyKeptApart) {
    auto m = ok(packet(
        "<pdfaExtension:schemas><rdf:Bag/></pdfaExtension:schemas>"
        "<pdfaExtension:schemas><rdf:Seq/></pdfaExtension:schemas><pdf:Producer>p</pdf:Producer>"));
    ASSERT_TRUE(m.extension_property);
    EXPECT_EQ(m.extension_property->array()->kind, ArrayKind::Seq);
    EXPECT_FALSE(m.contains_ns(ns::PDFA_EXTENSION));
    EXPECT_EQ(m.producer(), "p");
    EXPECT_EQ(m.properties.size(), 1u);
}

TEST(XmpRdf, Errors) {
    auto no_ns = parse(packet("<foo>1</foo>"));
    ASSERT_FALSE(no_ns);
    EXPECT_EQ(no_ns.error().message(), "Property-Element 'foo' ohne Namespace");

    auto dtd = parse("<!DOCTYPE x []><x/>");
    ASSERT_FALSE(dtd);
    EXPECT_EQ(dtd.error().kind, XmpError::Kind::Xml);

    // A forbidden control character is repaired and the packet read.
    auto repaired = ok(packet("<pdf:Producer>a&#1;b\x02</pdf:Producer>"));
    EXPECT_EQ(repaired.producer(), "a b ");

    std::string deep;
    for (int i = 0; i < 600; ++i) deep += "<ex:a>";
    for (int i = 0; i < 600; ++i) deep += "</ex:a>";
    auto too_deep = parse(packet(deep));
    ASSERT_FALSE(too_deep);
}

TEST(XmpRdf, Encodings) {
    // The declaration names the encoding of the packet's bytes.
    const std::string text = "<?xml version=\"1.0\" encoding=\"UTF-16\"?>" +
                             packet("<pdf:Producer>\xC3\xA9t\xC3\xA9</pdf:Producer>");
    // UTF-16LE with a mark.
    std::vector<std::uint8_t> utf16{0xFF, 0xFE};
    for (std::size_t i = 0; i < text.size();) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        char32_t cp = c;
        if (c >= 0xC0) {
            cp = ((c & 0x1F) << 6) | (static_cast<unsigned char>(text[i + 1]) & 0x3F);
            i += 2;
        } else {
            ++i;
        }
        utf16.push_back(static_cast<std::uint8_t>(cp & 0xFF));
        utf16.push_back(static_cast<std::uint8_t>(cp >> 8));
    }
    auto m = XmpMeta::parse(utf16);
    ASSERT_TRUE(m) << m.error().message();
    EXPECT_EQ(m->encoding, "UTF-16");
    EXPECT_EQ(m->producer(), "\xC3\xA9t\xC3\xA9");
}

TEST(XmpDates, Iso8601) {
    constexpr std::int64_t DAY = 86'400'000, HOUR = 3'600'000;
    constexpr std::int64_t MAY17 = 19494 * DAY;
    struct Case {
        const char* text;
        std::optional<std::int64_t> instant;
    } cases[] = {
        {"2023-05-17", MAY17},
        {"2023", 19358 * DAY},
        {"+2023-05", 19478 * DAY},
        {"2023-05-17T10:30:00Z", MAY17 + 10 * HOUR + 30 * 60'000},
        {"2023-05-17T12:30:00+02:00", MAY17 + 10 * HOUR + 30 * 60'000},
        {"2023-05-17T05:30:00-05:00", MAY17 + 10 * HOUR + 30 * 60'000},
        {"2023-05-17T10:30", MAY17 + 10 * HOUR + 30 * 60'000},
        {"2023-05-17T10", MAY17 + 10 * HOUR},
        {"2023-05-17T10:30:00.5Z", MAY17 + 10 * HOUR + 30 * 60'000 + 500},
        {"2023-05-17T10:30:00.1239Z", MAY17 + 10 * HOUR + 30 * 60'000 + 123},
        {"2023-05-17T10:30:00.Z", MAY17 + 10 * HOUR + 30 * 60'000},
        {"2023-05-17T10:30:00+0200", MAY17 + 10 * HOUR + 30 * 60'000 - 200 * HOUR},
        {"2023-13-01", 19723 * DAY},
        {"2023-05-17T10:30:00+", std::nullopt},
        {"2023-05-17T", std::nullopt},
        {"-2023-05-17", std::nullopt},
        {"2023-05-17-01", std::nullopt},
        {"2023-5-x", std::nullopt},
        {"2023-05-17 10:30", std::nullopt},
        {"9223372036854775807", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(dates::parse_iso8601(c.text), c.instant) << c.text;
}
