#include <gtest/gtest.h>

#include <zandor_parser/parse.hpp>
#include <zandor_parser/xref.hpp>

#include "test_util.hpp"

using namespace zandor_parser;
using namespace zandor_parser::xref;
using zandor_parser::testing::bytes;

namespace {

struct TableResult {
    std::expected<object::CosDict, ParseError> trailer;
    XrefTable table;
};

TableResult read_table(std::string_view src) {
    auto b = bytes(src);
    TableResult r{object::CosDict{}, {}};
    r.trailer = parse_xref_table(b, 0, r.table);
    return r;
}

struct StreamResult {
    std::expected<void, ParseError> result;
    XrefTable table;
};

StreamResult read_stream(std::string_view dict_src, const Bytes& data) {
    // The dictionary is parsed from text to keep the cases readable.
    auto b = bytes(dict_src);
    parse::NoResolver none;
    StreamResult r{{}, {}};
    parse::Parser p(b, none);
    auto v = p.parse_value();
    EXPECT_TRUE(v && v->as_dict());
    r.result = parse_xref_stream(*v->as_dict(), data, r.table);
    return r;
}

}  // namespace

TEST(XrefTable, LayoutFlags) {
    struct Case {
        const char* src;
        bool eol;
        bool space;
    } cases[] = {
        {"xref\n0 2\n0000000000 65535 f \n0000000017 00000 n \ntrailer <<>>", true, true},
        {"xref\r\n0 2\n0000000000 65535 f \n0000000017 00000 n \ntrailer <<>>", true, true},
        {"xref 0 2\n0000000000 65535 f \n0000000017 00000 n \ntrailer <<>>", false, true},
        {"xref\n\n0 2\n0000000000 65535 f \n0000000017 00000 n \ntrailer <<>>", false, true},
        {"xref\n0  2\n0000000000 65535 f \n0000000017 00000 n \ntrailer <<>>", true, false},
        {"xref\n00 2\n0000000000 65535 f \n0000000017 00000 n \ntrailer <<>>", true, false},
    };
    for (const auto& c : cases) {
        auto r = read_table(c.src);
        ASSERT_TRUE(r.trailer) << c.src << r.trailer.error().message();
        EXPECT_EQ(r.table.xref_eol_markers_comply, c.eol) << c.src;
        EXPECT_EQ(r.table.subsection_header_space_separated, c.space) << c.src;
        EXPECT_TRUE(r.table.has_table);
        ASSERT_EQ(r.table.entries.size(), 2u);
        EXPECT_EQ(std::get<InUse>(r.table.entries.at(1)), (InUse{17, 0}));
        EXPECT_TRUE(std::holds_alternative<Free>(r.table.entries.at(0)));
    }
}

TEST(XrefTable, EntriesAndErrors) {
    auto r = read_table("xref\n5 1\n0000000017 99999 n\ntrailer << /Size 6 >>");
    ASSERT_TRUE(r.trailer);
    EXPECT_EQ(std::get<InUse>(r.table.entries.at(5)).generation, 65535);
    EXPECT_EQ(r.trailer->get("Size")->as_int()->value, 6);

    struct Bad {
        const char* src;
        const char* message;
    } bad[] = {
        {"xref\n0 1\n0000000017 00000 N\ntrailer <<>>",
         "Syntaxfehler bei Offset 8: XRef-Eintragstyp ungültig: Some(Keyword(\"N\"))"},
        {"foo", "Syntaxfehler bei Offset 0: 'xref' erwartet, gefunden Some(Keyword(\"foo\"))"},
        {"", "Syntaxfehler bei Offset 0: 'xref' erwartet, gefunden None"},
        {"xref\n0 x", "Syntaxfehler bei Offset 8: Subsektion: Anzahl erwartet"},
        {"xref\n-1 1\n", "Syntaxfehler bei Offset 4: negative Subsektion"},
        {"xref\n0 1\nx 0 n\n", "Syntaxfehler bei Offset 8: XRef-Eintrag: Offset erwartet"},
        {"xref\n0 1\n1 x n\n", "Syntaxfehler bei Offset 8: XRef-Eintrag: Generation erwartet"},
        {"xref\n0 1\n1 0 n\n",
         "Syntaxfehler bei Offset 14: XRef-Subsektion oder 'trailer' erwartet, gefunden None"},
        {"xref\n0 1\n1 0 n\ntrailer [1]",
         "Syntaxfehler bei Offset 14: Trailer ist kein Dictionary"},
    };
    for (const auto& c : bad) {
        auto res = read_table(c.src);
        ASSERT_FALSE(res.trailer) << c.src;
        EXPECT_EQ(res.trailer.error().message(), c.message) << c.src;
    }
}

TEST(XrefStream, Rows) {
    // /W [1 2 1], no /Index: objects 0 .. Size-1; a row of type 3 is skipped.
    Bytes rows = {0, 0, 0, 255, 1, 0, 17, 0, 2, 0, 7, 3, 3, 0, 0, 0};
    auto r = read_stream("<< /Size 4 /W [1 2 1] >>", rows);
    ASSERT_TRUE(r.result) << r.result.error().message();
    EXPECT_TRUE(std::holds_alternative<Free>(r.table.entries.at(0)));
    EXPECT_EQ(std::get<InUse>(r.table.entries.at(1)), (InUse{17, 0}));
    EXPECT_EQ(std::get<Compressed>(r.table.entries.at(2)), (Compressed{7, 3}));
    EXPECT_FALSE(r.table.entries.contains(3));
    EXPECT_TRUE(r.table.has_stream);

    // /W [0 2 0]: every row is in use with generation 0.
    auto z = read_stream("<< /Size 2 /W [0 2 0] >>", Bytes{0, 9, 0, 10});
    ASSERT_TRUE(z.result);
    EXPECT_EQ(std::get<InUse>(z.table.entries.at(1)), (InUse{10, 0}));

    // /Index applies pairs in order; the odd last element fails after them.
    auto odd = read_stream("<< /Size 20 /W [1 1 1] /Index [0 3 10] >>", Bytes(9, 1));
    ASSERT_FALSE(odd.result);
    EXPECT_EQ(odd.result.error().message(), "XRef-Fehler: /Index ungerade");
    EXPECT_EQ(odd.table.entries.size(), 3u);

    auto short_rows = read_stream("<< /Size 5 /W [1 1 1] >>", Bytes(7, 1));
    ASSERT_FALSE(short_rows.result);
    EXPECT_EQ(short_rows.result.error().message(), "XRef-Fehler: XRef-Stream zu kurz");
    EXPECT_EQ(short_rows.table.entries.size(), 2u);
}

TEST(XrefStream, DictionaryErrors) {
    struct Bad {
        const char* dict;
        const char* message;
    } bad[] = {
        {"<< /W [1 2 1] >>", "XRef-Fehler: XRef-Stream ohne /Size"},
        {"<< /Size 1 >>", "XRef-Fehler: XRef-Stream ohne /W"},
        {"<< /Size 1 /W [1 2] >>", "XRef-Fehler: ungültiges /W [1, 2]"},
        {"<< /Size 1 /W [1 9 1] >>", "XRef-Fehler: ungültiges /W [1, 9, 1]"},
        {"<< /Size 1 /W [0 0 0] >>", "XRef-Fehler: /W summiert zu 0"},
    };
    for (const auto& c : bad) {
        auto r = read_stream(c.dict, Bytes(16, 0));
        ASSERT_FALSE(r.result) << c.dict;
        EXPECT_EQ(r.result.error().message(), c.message);
    }
}

TEST(Startxref, LastOccurrenceInWindow) {
    auto b = bytes("startxref\n10\n%%EOF startxref\n20\n%%EOF");
    EXPECT_EQ(find_startxref(b), 20u);
    auto unusable = bytes("startxref\n10\n startxref\nabc");
    EXPECT_EQ(find_startxref(unusable), std::nullopt);
    std::string far = "startxref\n10\n" + std::string(2100, ' ');
    EXPECT_EQ(find_startxref(bytes(far)), std::nullopt);
}
