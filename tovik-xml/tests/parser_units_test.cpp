// Name rules, encodings, the bounded buffer, error texts, input windows and language tags.
#include <gtest/gtest.h>

#include <algorithm>

#include <tovik_xml/encoding.hpp>
#include <tovik_xml/error.hpp>
#include <tovik_xml/parser/ctxt.hpp>
#include <tovik_xml/parser/dtd.hpp>
#include <tovik_xml/parser/element.hpp>
#include <tovik_xml/parser/error_messages.hpp>
#include <tovik_xml/parser/names.hpp>
#include <tovik_xml/parser/refs.hpp>
#include <tovik_xml/parser_internals.hpp>

namespace {

using namespace tovik_xml;
using namespace tovik_xml::parser;

TEST(ParserNameRules, ValidateAndSplit) {
    EXPECT_TRUE(names::validate_qname("a:b", false));
    EXPECT_TRUE(names::validate_qname("ab", false));
    for (auto bad : {"a:", ":a", "a:b:c", "a b", "", "   "})
        EXPECT_FALSE(names::validate_qname(bad, false)) << bad;
    EXPECT_TRUE(names::validate_qname(" a:b\t", true));
    EXPECT_FALSE(names::validate_qname(" a b ", true));
    EXPECT_TRUE(names::validate_name("a:b:c", false));
    EXPECT_FALSE(names::validate_name("1a", false));
    EXPECT_FALSE(names::validate_name("-a", false));
    EXPECT_TRUE(names::validate_nmtoken("-1a", false));
    EXPECT_FALSE(names::validate_ncname("a:b", false));

    auto s = names::split_qname3("a:b:c");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->first, "a");
    EXPECT_EQ(s->second, "b:c");
    for (auto none : {":a", "a:", "abc"}) EXPECT_FALSE(names::split_qname3(none)) << none;

    auto r = names::scan_name("abcd", 3, 0);
    EXPECT_FALSE(r.complete);
    EXPECT_EQ(r.length, 3u);
    EXPECT_EQ(names::scan_name("a", 0, 0).length, 0u);
    EXPECT_FALSE(names::scan_name("a", 0, 0).complete);
    EXPECT_TRUE(names::scan_name("1a", 10, 0).complete);
    EXPECT_EQ(names::scan_name("1a", 10, 0).length, 0u);

    // Names that start in ASCII and go on past it, or stop at a character
    // that is not a name character on either side of it.
    struct Scan {
        std::string_view text;
        std::size_t max;
        unsigned flags;
        bool complete;
        std::size_t length;
    };
    const Scan scans[] = {
        {"ab\u00e9c d", 10, 0, true, 5},                 // "abéc" then a space
        {"ab\u00b7", 10, 0, true, 4},                    // a middle dot continues
        {"\u00b7a", 10, 0, true, 0},                     // but does not start
        {"\u00b7a", 10, names::SCAN_NMTOKEN, true, 3},   // an NMTOKEN
        {"ab\u00e9c", 3, 0, false, 2},                   // "é" crosses the limit
        {"a:b\u00e9", 10, names::SCAN_NCNAME, true, 1},  // no colon in an NCName
        {"a:b\u00e9", 10, 0, true, 5},                   // but in a Name
        {"ab\u2014c", 10, 0, true, 2},                   // an em dash ends it
        {"-a", 10, 0, true, 0},                          // no start
        {"-a", 10, names::SCAN_NMTOKEN, true, 2},
        // At the length limit: what follows decides whether the name is whole.
        {"abc", 3, 0, true, 3},
        {"abc d", 3, 0, true, 3},
        {"abc:d", 3, names::SCAN_NCNAME, true, 3},
        {"abc:d", 3, 0, false, 3},
        {"abcd", 3, names::SCAN_NMTOKEN, false, 3},
        {"1", 0, names::SCAN_NMTOKEN, false, 0},
        {"1", 0, 0, true, 0},
        {"abé", 2, 0, false, 2},
    };
    for (const Scan& c : scans) {
        const auto r = names::scan_name(c.text, c.max, c.flags);
        EXPECT_EQ(r.complete, c.complete) << c.text;
        EXPECT_EQ(r.length, c.length) << c.text;
    }
    EXPECT_TRUE(names::validate_qname("cbc:Name\u00e9", false));
    EXPECT_FALSE(names::validate_qname("cbc:\u00b7", false));

    EXPECT_TRUE(is_name_char(0xB7, false));
    EXPECT_FALSE(is_name_start_char_val(0xB7, false));
    EXPECT_TRUE(is_name_char(0x0E46, true));
    EXPECT_TRUE(is_name_start_char_val(0x10000, false));
    EXPECT_FALSE(is_name_start_char_val(0x10000, true));
    EXPECT_FALSE(is_name_start_char_val(0xD800, false));
}

TEST(ParserNameRules, ReadersOnTheInput) {
    struct Case {
        std::string text;
        std::string prefix, local;
        bool ns_error;
    };
    for (const Case& c : std::vector<Case>{{"a:b ", "a", "b", false},
                                           {"a: ", "", "a:", true},
                                           {":b ", "", ":b", true},
                                           {"a:b:c ", "", "a:b:c", true}}) {
        SCOPED_TRACE(c.text);
        auto ctxt = ctxt::ParserCtxt::with_default_sax();
        ctxt->inputs.push_back(parser_internals::ParserInput::from_bytes(c.text));
        auto [p, l] = ctxt->parse_qname();
        EXPECT_EQ(p.view(), c.prefix);
        EXPECT_EQ(l.view(), c.local);
        EXPECT_EQ(!ctxt->ns_well_formed, c.ns_error);
        if (c.ns_error) {
            ASSERT_EQ(ctxt->errors.size(), 1u);
            EXPECT_EQ(ctxt->errors[0].domain, 3u);
            EXPECT_EQ(ctxt->errors[0].code, 202u);
            EXPECT_EQ(ctxt->errors[0].message, "Failed to parse QName '" + c.local + "'\n");
        }
    }
    auto ctxt = ctxt::ParserCtxt::with_default_sax();
    ctxt->inputs.push_back(parser_internals::ParserInput::from_bytes("1abc "));
    EXPECT_FALSE(ctxt->parse_name());
    EXPECT_EQ(ctxt->parse_nmtoken(), "1abc");
    EXPECT_TRUE(ctxt->errors.empty());

    std::string tok(49990, 'a');
    auto t = ctxt::ParserCtxt::with_default_sax();
    t->inputs.push_back(parser_internals::ParserInput::from_bytes(tok + "b "));
    EXPECT_EQ(t->parse_nmtoken()->size(), 49991u);
    t->inputs.back() = parser_internals::ParserInput::from_bytes(tok + "bc ");
    EXPECT_FALSE(t->parse_nmtoken());
    EXPECT_EQ(t->errors.records.back().message, "Name too long: NmToken\n");

    auto m = ctxt::ParserCtxt::with_default_sax();
    auto item = m->dict->intern("item");
    m->inputs.push_back(parser_internals::ParserInput::from_bytes("item>"));
    EXPECT_EQ(m->parse_name_and_compare(item).kind, ctxt::NameMatch::Kind::Same);
    m->inputs.back() = parser_internals::ParserInput::from_bytes("items>");
    auto d = m->parse_name_and_compare(item);
    EXPECT_EQ(d.kind, ctxt::NameMatch::Kind::Different);
    EXPECT_EQ(d.name.view(), "items");
}

TEST(ParserEncodingTable, LookupAndDecode) {
    for (auto n : {"utf-8", "UTF8", "Unicode-1-1-UTF-8"})
        EXPECT_TRUE(
            std::holds_alternative<encoding::Utf8Marker>(encoding::create_char_encoding_handler(n)))
            << n;
    for (auto n : {"latin1", "L1", "ISO_8859-1:1987"}) {
        auto h = encoding::create_char_encoding_handler(n);
        ASSERT_TRUE(std::holds_alternative<encoding::Handler>(h)) << n;
        EXPECT_EQ(std::get<encoding::Handler>(h).number, 10);
        EXPECT_EQ(std::get<encoding::Handler>(h).name, n);
    }
    for (auto n : {"ucs-4", "ucs-2", "iso-2022-jp", "shift_jis", "euc-jp", "html", "klingon"})
        EXPECT_EQ(std::get<std::uint32_t>(encoding::create_char_encoding_handler(n)), 32u) << n;
    EXPECT_EQ(std::get<encoding::Handler>(encoding::create_char_encoding_handler("utf-16")).number,
              23);
    EXPECT_EQ(
        std::get<encoding::Handler>(encoding::create_char_encoding_handler("unicodefffe")).number,
        3);

    auto decode = [](int number, std::string bytes) {
        return *encoding::decode_all(*encoding::handler_for_number(number), bytes);
    };
    EXPECT_EQ(decode(12, "\xA5").state, encoding::DecodeState::Invalid);  // ISO-8859-3
    EXPECT_EQ(decode(16, "\xA4").state, encoding::DecodeState::Invalid);  // ISO-8859-7 (1987)
    EXPECT_EQ(decode(31, "\x81").text, "\xC2\x81");                       // windows-1252
    EXPECT_EQ(decode(31, "\x80").text, "\xE2\x82\xAC");
    EXPECT_EQ(decode(29, "\xA4").text, "\xE2\x82\xAC");  // ISO-8859-15
    auto odd = decode(2, std::string("a\0b", 3));
    EXPECT_EQ(odd.text, "a");
    EXPECT_EQ(odd.state, encoding::DecodeState::Incomplete);
    EXPECT_EQ(decode(2, std::string("\x00\xDC", 2)).state, encoding::DecodeState::Invalid);
    EXPECT_EQ(decode(2, std::string("\x3D\xD8\x00\xDE", 4)).text, "\xF0\x9F\x98\x80");
}

TEST(ParserSBuf, LimitAndFinish) {
    refs::SBuf b(10);
    b.add_bytes("1234567");
    b.add_char('a');
    EXPECT_TRUE(b.overflow());
    EXPECT_EQ(b.size(), 7u);
    refs::SBuf s(100);
    s.add_char(0xD800);
    EXPECT_EQ(s.text(), "\xEF\xBF\xBD");
    s.add_char(0x10000);
    s.drop_last();
    EXPECT_EQ(s.text(), "\xEF\xBF\xBD");

    auto ctxt = ctxt::ParserCtxt::with_default_sax();
    EXPECT_FALSE(b.finish(*ctxt, "AttValue length too long"));
    ASSERT_EQ(ctxt->errors.size(), 1u);
    EXPECT_EQ(ctxt->errors[0].code, 114u);
    EXPECT_EQ(ctxt->errors[0].message, "Resource limit exceeded: AttValue length too long\n");
    EXPECT_EQ(ctxt->disable_sax, 2u);
}

TEST(ParserErrorTexts, Table) {
    for (std::uint32_t c : {0u, 2u, 63u, 119u, 1558u})
        EXPECT_EQ(error_messages::err_string(c), "Unregistered error message") << c;
    EXPECT_EQ(error_messages::err_string(36), error_messages::err_string(37));
    EXPECT_EQ(error_messages::err_string(115), error_messages::err_string(1515));
    EXPECT_EQ(error_messages::err_string(74), "EndTag: '</' not found");
    EXPECT_EQ(error_messages::err_string(1543), "Attempt to load network entity");
    EXPECT_EQ(error_messages::err_string(1557), "unsupported protocol");
}

TEST(ParserInputWindow, SnapshotsAndUtf8) {
    auto in = parser_internals::ParserInput::from_bytes("abc");
    auto w = in.error_snapshot();
    EXPECT_EQ(w.text, "abc");
    EXPECT_EQ(w.offset, 0u);
    std::string line(100, 'x');
    line[20] = '\xC3';
    line[21] = '\xA9';
    auto long_in = parser_internals::ParserInput::from_bytes(line);
    long_in.cur = 95;
    auto lw = long_in.error_snapshot();
    EXPECT_EQ(lw.text.size(), 80u);
    EXPECT_EQ(lw.offset, 79u);
    using parser_internals::get_utf8_char;
    for (std::string bad : {"\xC0\x80", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF8\x90\x80\x80"})
        EXPECT_FALSE(get_utf8_char(bad));
    auto ok = get_utf8_char("\xF0\x90\x80\x80");
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->value, 0x10000u);
    EXPECT_EQ(ok->length, 4u);
    EXPECT_EQ(parser_internals::file_path_from_url("file:///tmp/a%20b.xml"), "/tmp/a b.xml");
    EXPECT_EQ(parser_internals::file_path_from_url("FILE://LOCALHOST/x/y"), "/x/y");
    EXPECT_FALSE(parser_internals::file_path_from_url("http://x/y"));
    EXPECT_EQ(dtd::attr_normalize_space("  a   b "), "a b");
    EXPECT_EQ(dtd::attr_normalize_space("   "), "");
    EXPECT_EQ(dtd::attr_normalize_space("a\tb"), "a\tb");
}

TEST(ParserLanguageTags, Check) {
    for (auto ok :
         {"en", "en-US", "de-Latn-DE", "zh-yue-HK", "en-123", "x-", "i-klingon", "english"})
        EXPECT_TRUE(element::check_language_id(ok)) << ok;
    for (auto bad : {"en-US-Latn", "en-a", "en-12", "x-a-b", "english-US", ""})
        EXPECT_FALSE(element::check_language_id(bad)) << bad;
}

}  // namespace

namespace {

// Each single-byte encoding's reverse table has its two-level size and takes
// every defined byte's character back to that byte; characters outside the
// encoding are invalid input.
TEST(ParserEncodingTable, ReverseTablesInvertTheSingleByteTables) {
    using namespace tovik_xml::encoding;
    struct Row {
        int number;
        const char* name;
        std::size_t length;
    };
    const Row rows[] = {
        {11, "ISO-8859-2", 432},  {12, "ISO-8859-3", 432},  {13, "ISO-8859-4", 432},
        {14, "ISO-8859-5", 432},  {15, "ISO-8859-6", 304},  {16, "ISO-8859-7", 432},
        {17, "ISO-8859-8", 432},  {18, "ISO-8859-9", 368},  {25, "ISO-8859-10", 496},
        {26, "ISO-8859-11", 368}, {27, "ISO-8859-13", 496}, {28, "ISO-8859-14", 688},
        {29, "ISO-8859-15", 432}, {30, "ISO-8859-16", 624}, {31, "windows-1252", 688},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(charset::transcode(row.number).size(), row.length);
        const auto forward = charset::unicode(row.number);
        ASSERT_EQ(forward.size(), 128u);
        const Handler handler = *handler_for_number(row.number);
        std::size_t defined = 0;
        std::uint32_t outside = 0;  // a two-byte character the encoding lacks
        for (std::uint32_t c = 0x100; c < 0x800 && !outside; ++c)
            if (std::find(forward.begin(), forward.end(), c) == forward.end()) outside = c;
        for (std::size_t k = 0; k < 128; ++k) {
            if (forward[k] == 0) continue;
            ++defined;
            std::string utf8;
            tovik_xml::parser_internals::append_utf8(utf8, forward[k]);
            unsigned char out[2] = {};
            const auto r = encode(handler, out, utf8);
            EXPECT_EQ(r.status, ConvStatus::Done) << std::hex << forward[k];
            EXPECT_EQ(r.consumed, utf8.size());
            ASSERT_EQ(r.produced, 1u) << std::hex << forward[k];
            EXPECT_EQ(out[0], 0x80 + k) << std::hex << forward[k];
        }
        EXPECT_GT(defined, 80u);
        for (std::uint32_t c : {outside, std::uint32_t{0xFFFD}}) {
            std::string utf8 = "a";
            tovik_xml::parser_internals::append_utf8(utf8, c);
            unsigned char out[4] = {};
            const auto r = encode(handler, out, utf8);
            EXPECT_EQ(r.status, ConvStatus::Invalid) << std::hex << c;
            EXPECT_EQ(r.consumed, 1u);
            EXPECT_EQ(r.produced, 1u);
        }
    }
    EXPECT_TRUE(charset::transcode(10).empty());
    EXPECT_TRUE(charset::unicode(22).empty());
}

TEST(ParserEncodingTable, Converters) {
    using namespace tovik_xml::encoding;
    unsigned char buf[16];
    auto euro = std::string("\xE2\x82\xAC");
    auto r = encode(*handler_for_number(29), buf, euro);
    EXPECT_EQ(r.status, ConvStatus::Done);
    ASSERT_EQ(r.produced, 1u);
    EXPECT_EQ(buf[0], 0xA4);
    EXPECT_EQ(encode(*handler_for_number(10), buf, euro).status, ConvStatus::Invalid);
    auto cut = utf8_to_isolat1(buf, "a\xC3");
    EXPECT_EQ(cut.status, ConvStatus::Done);
    EXPECT_EQ(cut.consumed, 1u);

    auto u16 = utf8_to_utf16be(buf, "A\xF0\x9F\x98\x80");
    ASSERT_EQ(u16.status, ConvStatus::Done);
    ASSERT_EQ(u16.produced, 6u);
    EXPECT_EQ(buf[0], 0x00);
    EXPECT_EQ(buf[1], 'A');
    EXPECT_EQ(buf[2], 0xD8);
    unsigned char back[16];
    auto dec = utf16be_to_utf8(back, std::string_view(reinterpret_cast<char*>(buf), u16.produced));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(back), dec.produced), "A\xF0\x9F\x98\x80");

    unsigned char small[3];
    auto full = utf8_to_utf16le(small, "abc");
    EXPECT_EQ(full.status, ConvStatus::OutputFull);
    EXPECT_EQ(full.produced, 2u);  // whole 16-bit units only
    EXPECT_EQ(ascii_to_ascii(buf, "ab\xC3").status, ConvStatus::Invalid);
    auto latin = decode(*handler_for_number(31), buf, "\x80");
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), latin.produced), "\xE2\x82\xAC");
}

}  // namespace
