// Glyph presence in embedded programs, the CharSet, CIDSet and Differences
// checks, and the glyph objects of text operators, on small fonts built here.

#include <gtest/gtest.h>

#include <map>

#include <zandor_validation/bridge/font.hpp>
#include <zandor_validation/bridge/glyph.hpp>

#include "../src/bridge/content.hpp"
#include "../src/bridge/font/glyphs.hpp"
#include "../src/bridge/op/operators.hpp"
#include "bridge_fixture.hpp"
#include "bridge_font_fixture.hpp"
#include "font_program_builders.hpp"

namespace {

using namespace zandor_validation;
using namespace zandor_validation::testing;
using namespace zandor_validation::testing::fontprog_build;
using bridge::font::Presence;
using zandor_parser::object::CosValue;
using zandor_parser::object::ObjRef;

const Bytes HSBW_500 = {139, 248, 136, 13};

std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Three glyphs; (3,1) maps A and B to glyphs 1 and 2, (1,0) maps A to 1.
std::string truetype_ab() {
    Sfnt f = basic_font(1000, {500, 600, 700}, 3);
    f.tables["cmap"] = cmap({{3, 1, format6(0x41, {1, 2})}, {1, 0, format6(0x41, {1})}});
    return f.bytes();
}
// Two glyphs; a symbol (3,0) subtable maps F041 to glyph 1.
std::string truetype_symbol() {
    Sfnt f = basic_font(1000, {500, 600}, 2);
    f.tables["cmap"] = cmap({{3, 0, format6(0xF041, {1})}});
    return f.bytes();
}

// Every font of the tests, by object number.
std::string fonts_pdf() {
    const std::string t1 = type1("/Encoding 256 array\ndup 65 /A put\nreadonly def\n",
                                 {{"A", HSBW_500}, {"B", HSBW_500}});
    // Name-keyed: .notdef, A (SID 34), own; CID-keyed: CIDs 0, 1, 2.
    const std::string cff_named =
        cff({.charstrings = {{14}, {14}, {14}}, .charset = {0, 0, 34, 1, 135}, .strings = {"own"}});
    const std::string cff_cid = cff(
        {.charstrings = {{14}, {14}, {14}}, .font_dicts = {Bytes{}}, .fd_select = {0, 0, 0, 0}});
    return build_pdf(
        {
            // 1-13 TrueType
            "<< /Subtype /TrueType /Encoding /WinAnsiEncoding /FontDescriptor 2 0 R >>",
            "<< /Type /FontDescriptor /Flags 32 /FontFile2 3 0 R >>",
            stream_object("", truetype_ab()),
            "<< /Subtype /TrueType /FontDescriptor 2 0 R >>",
            "<< /Subtype /TrueType /Encoding /WinAnsiEncoding /FontDescriptor 6 0 R >>",
            "<< /Flags 4 /FontFile2 7 0 R >>",
            stream_object("", truetype_symbol()),
            "<< /Subtype /TrueType /FontDescriptor 9 0 R >>",
            "<< /Flags 4 /FontFile2 10 0 R >>",
            stream_object("", basic_font(1000, {500}, 1).bytes()),
            "<< /Subtype /TrueType /Encoding << /Differences [65 /B] >> /FontDescriptor 2 0 R >>",
            "<< /Subtype /TrueType /Encoding /StandardEncoding /FontDescriptor 2 0 R >>",
            "<< /Subtype /TrueType /Encoding /WinAnsiEncoding >>",
            // 14-21 Type 1 (eexec and CFF)
            "<< /Subtype /Type1 /Encoding /WinAnsiEncoding /FontDescriptor 15 0 R >>",
            "<< /Flags 32 /FontFile 16 0 R /CharSet (/A/B) >>",
            stream_object("", t1),
            "<< /Subtype /Type1 /FontDescriptor 15 0 R >>",
            "<< /Subtype /Type1 /Encoding /WinAnsiEncoding /FontDescriptor 19 0 R >>",
            "<< /Flags 32 /FontFile3 20 0 R >>",
            stream_object("/Subtype /Type1C", cff_named),
            "<< /Subtype /Type1 /Encoding /WinAnsiEncoding >>",
            // 22-35 Type 0 over CIDFonts
            "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [23 0 R] >>",
            "<< /Subtype /CIDFontType2 /CIDToGIDMap 24 0 R /FontDescriptor 25 0 R >>",
            stream_object("", text({0, 0, 0, 2, 7})),  // two entries and an odd byte
            "<< /Flags 4 /FontFile2 3 0 R /CIDSet 26 0 R >>",
            stream_object("", text({0x80})),
            "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [28 0 R] >>",
            "<< /Subtype /CIDFontType2 /CIDToGIDMap /Identity /FontDescriptor 29 0 R >>",
            "<< /FontFile2 3 0 R >>",
            "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [31 0 R] >>",
            "<< /Subtype /CIDFontType0 /FontDescriptor 32 0 R >>",
            "<< /FontFile3 33 0 R /CIDSet 34 0 R >>",
            stream_object("/Subtype /CIDFontType0C", cff_cid),
            stream_object("", text({0x20})),
            "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [] >>",
            // 36-44 more simple fonts
            "<< /Subtype /Type1 /FontDescriptor 19 0 R >>",
            "<< /Subtype /Type3 /Encoding << /Differences [65 /a /b] >> /CharProcs << /a 38 0 R "
            "/b 5 >> >>",
            stream_object("", "0 0 d0"),
            "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [40 0 R] >>",
            "<< /Subtype /CIDFontType2 /FontDescriptor << /CIDSet 26 0 R >> >>",
            "<< /Subtype /Type1 /Encoding /WinAnsiEncoding /FontDescriptor 42 0 R >>",
            "<< /FontFile 16 0 R >>",
            "<< /Subtype /Type1 /FontDescriptor 44 0 R >>",
            "<< /FontFile 16 0 R /CharSet (/A) >>",
            // 45-46 TrueType Differences
            "<< /Subtype /TrueType /Encoding << /Differences [65 /A /B] >> /FontDescriptor 2 0 R "
            ">>",
            "<< /Subtype /TrueType /Encoding << /Differences [65 /A /uni0041] >> /FontDescriptor "
            "2 0 R >>",
        },
        "", false);
}

class BridgeGlyph : public ::testing::Test {
  protected:
    void SetUp() override {
        bridge::font::reset_state();
        doc_ = load(fonts_pdf());
        ASSERT_TRUE(doc_);
        handler_ = bridge::ResourcesHandler{doc_, nullptr, nullptr, false};
    }
    bridge::DictPtr dict(std::uint32_t object) const {
        return doc_->resolve(CosValue(ObjRef{object, 0})).dict_ptr();
    }
    bridge::font::FontPtr font(std::uint32_t object, std::int64_t mode = 0) const {
        return bridge::font::font_model(doc_, dict(object), handler_, mode);
    }
    // The CIDFont view under a Type 0 font.
    bridge::font::FontPtr cid_font(std::uint32_t type0) const { return font(type0)->descendant(); }

    Doc doc_;
    bridge::ResourcesHandler handler_;
};

const char* presence_text(Presence p) {
    return p == Presence::Present ? "present" : p == Presence::Absent ? "absent" : "undecided";
}

TEST_F(BridgeGlyph, PresenceInTheProgram) {
    const struct {
        std::uint32_t font;
        std::uint32_t code;
        std::optional<std::int64_t> cid;
        Presence want;
        const char* why;
    } cases[] = {
        {1, 0x41, {}, Presence::Present, "WinAnsi A through (3,1)"},
        {1, 0x43, {}, Presence::Absent, "C has no glyph"},
        {1, 0x00, {}, Presence::Absent, ".notdef"},
        {4, 0x41, {}, Presence::Present, "no /Encoding: the (1,0) subtable"},
        {4, 0x42, {}, Presence::Absent, "not in (1,0)"},
        {5, 0x41, {}, Presence::Present, "symbolic: (3,0) at F041"},
        {5, 0x42, {}, Presence::Absent, "symbolic: not in (3,0)"},
        {8, 0x41, {}, Presence::Absent, "symbolic without subtables"},
        {11, 0x41, {}, Presence::Present, "Differences puts B at 65"},
        {11, 0x42, {}, Presence::Present, "StandardEncoding base gives B"},
        {11, 0x43, {}, Presence::Absent, "StandardEncoding C"},
        {12, 0x41, {}, Presence::Undecided, "StandardEncoding by name gives no array"},
        {13, 0x41, {}, Presence::Undecided, "no program"},
        {14, 0x41, {}, Presence::Present, "Type 1: A"},
        {14, 0x43, {}, Presence::Absent, "Type 1: no C"},
        {17, 0x41, {}, Presence::Present, "Type 1 built-in encoding"},
        {17, 0x42, {}, Presence::Undecided, "a code the built-in encoding lacks"},
        {18, 0x41, {}, Presence::Present, "CFF glyph names"},
        {18, 0x42, {}, Presence::Absent, "CFF without B"},
        {36, 0x41, {}, Presence::Undecided, "CFF without an encoding name"},
        {21, 0x41, {}, Presence::Undecided, "no program"},
        {22, 0x00, 0, Presence::Absent, "CIDFontType2: CID 0"},
        {22, 0x01, 1, Presence::Present, "CIDToGIDMap gives glyph 2"},
        {22, 0x02, 2, Presence::Undecided, "past the map's two entries"},
        {22, 0x01, std::nullopt, Presence::Undecided, "no CID"},
        {27, 0x02, 2, Presence::Present, "Identity"},
        {27, 0x05, 5, Presence::Absent, "glyph past the count"},
        {27, 0x05, 70000, Presence::Undecided, "Identity above 65535"},
        {30, 0x02, 2, Presence::Present, "CID-keyed CFF"},
        {30, 0x03, 3, Presence::Absent, "CID-keyed CFF without CID 3"},
        {35, 0x01, 1, Presence::Undecided, "no descendant"},
        {37, 0x41, {}, Presence::Undecided, "Type 3"},
    };
    for (const auto& c : cases) {
        const auto view = font(c.font);
        ASSERT_TRUE(view) << c.font;
        EXPECT_STREQ(presence_text(bridge::font::glyph_present(*view, c.code, c.cid)),
                     presence_text(c.want))
            << c.font << ": " << c.why;
    }
}

TEST_F(BridgeGlyph, CidToGidAndType3Procedures) {
    const auto mapped = cid_font(22);
    ASSERT_TRUE(mapped);
    EXPECT_EQ(bridge::font::cid_to_gid(*mapped, 0), 0);
    EXPECT_EQ(bridge::font::cid_to_gid(*mapped, 1), 2);
    EXPECT_EQ(bridge::font::cid_to_gid(*mapped, 2), std::nullopt);  // the odd byte is dropped
    const auto identity = cid_font(27);
    EXPECT_EQ(bridge::font::cid_to_gid(*identity, 65535), 65535);
    EXPECT_EQ(bridge::font::cid_to_gid(*identity, 65536), std::nullopt);

    const auto type3 = font(37);
    EXPECT_EQ(bridge::font::type3_charproc(*type3, 0x41).get(),
              doc_->resolve(CosValue(ObjRef{38, 0})).as_stream());
    EXPECT_FALSE(bridge::font::type3_charproc(*type3, 0x42));  // /b is no stream
    EXPECT_FALSE(bridge::font::type3_charproc(*type3, 0x43));  // no name
}

TEST_F(BridgeGlyph, TrueTypeEncodingArrays) {
    const Doc encodings = load(build_pdf(
        {"<< /Encoding << /Differences [32 /space /A 66 /.notdef -5 /x 300 /y] >> >>",
         "<< /Encoding /MacRomanEncoding >>",
         "<< /Encoding << /BaseEncoding /WinAnsiEncoding >> >>", "<< /Encoding 5 >>", "<< >>"},
        "", false));
    ASSERT_TRUE(encodings);
    auto array = [&](std::uint32_t object) {
        return bridge::font::truetype_encoding_array(
            *encodings, encodings->resolve(CosValue(ObjRef{object, 0})).dict_ptr());
    };
    const auto differences = array(1);
    ASSERT_TRUE(differences);
    EXPECT_EQ((*differences)[32], "space");
    EXPECT_EQ((*differences)[33], "A");
    EXPECT_EQ((*differences)[65], "A");  // StandardEncoding base
    EXPECT_EQ((*differences)[66], "B");  // .notdef replaced by the StandardEncoding name
    EXPECT_EQ((*differences)[0], ".notdef");
    EXPECT_EQ((*array(2))[202], "space");
    EXPECT_EQ((*array(3))[160], "space");
    EXPECT_EQ((*array(3))[128], "Euro");
    EXPECT_FALSE(array(4));
    EXPECT_FALSE(array(5));
}

TEST_F(BridgeGlyph, CidSetListsEveryUsedCidTheProgramHolds) {
    const struct {
        std::uint32_t type0;
        std::vector<std::int64_t> used;
        bool want;
        const char* why;
    } cases[] = {
        {22, {}, true, "nothing shown"},
        {22, {0}, true, "CID 0 is not asked"},
        {22, {0, 1}, false, "CID 1 held, its bit clear"},
        {22, {2}, true, "CID 2 has no glyph index: not held"},
        {27, {1}, true, "no CIDSet"},
        {30, {2}, true, "CFF CID 2 with its bit"},
        {30, {1}, false, "CFF CID 1 without its bit"},
        {30, {5}, true, "a CID the CFF program lacks"},
        {39, {1}, false, "no program"},
    };
    for (const auto& c : cases) {
        bridge::font::reset_state();
        const auto view = cid_font(c.type0);
        ASSERT_TRUE(view) << c.type0;
        for (const std::int64_t cid : c.used)
            bridge::font::record_use(view->dict().get(), std::nullopt, cid);
        EXPECT_EQ(bridge::font::cid_set_lists_all_glyphs(*view), c.want) << c.why;
    }
    EXPECT_TRUE(bridge::font::cid_set_has(std::vector<std::uint8_t>{0x01, 0x80}, 7));
    EXPECT_TRUE(bridge::font::cid_set_has(std::vector<std::uint8_t>{0x01, 0x80}, 8));
    EXPECT_FALSE(bridge::font::cid_set_has(std::vector<std::uint8_t>{0xFF}, 8));
}

TEST_F(BridgeGlyph, CharSetListsEveryUsedNameTheProgramHolds) {
    const struct {
        std::uint32_t font;
        std::vector<std::string> used;
        bool want;
        const char* why;
    } cases[] = {
        {14, {}, true, "nothing shown"},
        {14, {"A", "B"}, true, "both listed"},
        {14, {"A", "Z"}, true, "Z is not in the program"},
        {41, {"A"}, false, "no CharSet"},
        {41, {"Z"}, true, "no CharSet, nothing held shown"},
        {43, {"B"}, false, "B held, not listed"},
        {18, {"own"}, false, "CFF program, no CharSet"},
        {1, {"A"}, false, "TrueType program"},
        {21, {"A"}, false, "no program"},
    };
    for (const auto& c : cases) {
        bridge::font::reset_state();
        const auto view = font(c.font);
        for (const std::string& name : c.used)
            bridge::font::record_use(view->dict().get(), name, std::nullopt);
        EXPECT_EQ(bridge::font::char_set_lists_all_glyphs(*view), c.want) << c.why;
    }
}

TEST_F(BridgeGlyph, DifferencesAreGlyphListNames) {
    const std::pair<std::uint32_t, bool> cases[] = {
        {13, true},   // no embedded file
        {45, true},   // A and B
        {46, false},  // uni0041 is no entry of the list
        {1, true},    // no Differences
        {5, false},   // no (3,1) subtable
    };
    for (const auto& [object, want] : cases)
        EXPECT_EQ(bridge::font::differences_are_unicode_compliant(*font(object)), want) << object;
}

// --- Glyph objects of text operators ---

std::string glyph_pdf() {
    const std::string t1 = type1("", {{"A", HSBW_500}, {"B", HSBW_500}});
    const std::string cff_cid = cff(
        {.charstrings = {{14}, {14}, {14}}, .font_dicts = {Bytes{}}, .fd_select = {0, 0, 0, 0}});
    return build_pdf(
        {
            "<< /Font << /T1 2 0 R /PU 5 0 R /NM 6 0 R /J 7 0 R /CF 9 0 R /NP 8 0 R /SY 12 0 R "
            "/T3 13 0 R /Z 16 0 R /UJ 18 0 R /ID 19 0 R >> >>",
            "<< /Subtype /Type1 /BaseFont /T /Encoding /WinAnsiEncoding /FirstChar 65 /LastChar 66 "
            "/Widths [510 600] /FontDescriptor 3 0 R >>",
            "<< /Flags 32 /FontFile 4 0 R /MissingWidth 250 >>",
            stream_object("", t1),
            "<< /Subtype /Type1 /Encoding /WinAnsiEncoding /ToUnicode 17 0 R /FontDescriptor 3 0 "
            "R >>",
            "<< /Subtype /Type1 /Encoding << /Differences [65 /uniE000 /foo /a1 /A] >> >>",
            "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [8 0 R] >>",
            "<< /Subtype /CIDFontType0 /CIDSystemInfo << /Registry (Adobe) /Ordering (Japan1) "
            "/Supplement 6 >> >>",
            "<< /Subtype /Type0 /Encoding /Identity-H /DescendantFonts [10 0 R] >>",
            "<< /Subtype /CIDFontType0 /DW 700 /FontDescriptor << /FontFile3 11 0 R >> >>",
            stream_object("/Subtype /CIDFontType0C", cff_cid),
            "<< /Subtype /TrueType /Encoding /WinAnsiEncoding /FontDescriptor << /Flags 4 "
            "/FontFile2 14 0 R >> >>",
            "<< /Subtype /Type3 /Encoding << /Differences [65 /a /b] >> /CharProcs << /a 15 0 R >> "
            "/FirstChar 65 /LastChar 66 /Widths [7 8] >>",
            stream_object("", truetype_symbol()),
            stream_object("", "750 0 0 0 100 100 d1"),
            "<< /Subtype /CIDFontType2 >>",
            stream_object("", "1 beginbfchar <41> <E001> endbfchar"),
            "<< /Subtype /Type0 /Encoding /UniJIS-UCS2-H /DescendantFonts [8 0 R] >>",
            "<< /Subtype /Type0 /Encoding /Identity-H /ToUnicode /Identity-H /DescendantFonts [8 0 "
            "R] >>",
        },
        "", false);
}

class BridgeGlyphObjects : public ::testing::Test {
  protected:
    void SetUp() override {
        bridge::font::reset_state();
        doc_ = load(glyph_pdf());
        ASSERT_TRUE(doc_);
        handler_ = bridge::ResourcesHandler{doc_, nullptr, dict(1), false};
    }
    bridge::DictPtr dict(std::uint32_t object) const {
        return doc_->resolve(CosValue(ObjRef{object, 0})).dict_ptr();
    }
    // The operator objects of the content.
    bridge::Links ops(const std::string& content) const {
        return bridge::op::all_operators(doc_, zandor_parser::Bytes(content.begin(), content.end()),
                                         handler_);
    }
    // The one text operator after "BT /font 1 Tf".
    ModelHandle text_op(const std::string& font, const std::string& show) const {
        const auto all = ops("BT /" + font + " 1 Tf " + show + " ET");
        return all.size() == 4 ? all[2] : nullptr;
    }
    bridge::Links glyphs(const std::string& font, const std::string& show) const {
        const auto op = text_op(font, show);
        return op ? op->linked("usedGlyphs") : bridge::Links{};
    }

    Doc doc_;
    bridge::ResourcesHandler handler_;
};

// A glyph object's type and its properties in the model's order.
std::string describe(const ModelHandle& glyph) {
    std::string out(glyph->type_name());
    for (const char* name : {"renderingMode", "toUnicode", "unicodePUA", "name", "CID",
                             "isGlyphPresent", "widthFromFontProgram", "widthFromDictionary"})
        if (auto v = glyph->property(name)) out += fmt::format(" {}={}", name, v->debug());
    return out;
}

TEST_F(BridgeGlyphObjects, PropertiesPerFontKind) {
    const struct {
        const char* font;
        const char* show;
        std::vector<std::string> want;
    } cases[] = {
        {"T1",
         "(A\\000C) Tj",
         {"Glyph renderingMode=Int(0) toUnicode=Str(\"A\") unicodePUA=Bool(false) name=Str(\"A\") "
          "isGlyphPresent=Bool(true) widthFromFontProgram=Real(500.0) "
          "widthFromDictionary=Real(510.0)",
          // code 0 counts as present even though the program lacks .notdef
          "Glyph renderingMode=Int(0) toUnicode=Str(\"\\0\") unicodePUA=Bool(false) "
          "name=Str(\".notdef\") "
          "isGlyphPresent=Bool(true) widthFromFontProgram=Real(250.0) "
          "widthFromDictionary=Real(250.0)",
          "Glyph renderingMode=Int(0) toUnicode=Str(\"C\") unicodePUA=Bool(false) name=Str(\"C\") "
          "isGlyphPresent=Bool(false) widthFromFontProgram=Real(250.0) "
          "widthFromDictionary=Real(250.0)"}},
        {"PU",
         "(A) Tj",
         {"Glyph renderingMode=Int(0) toUnicode=Str(\"\xEE\x80\x81\") unicodePUA=Bool(true) "
          "name=Str(\"A\") isGlyphPresent=Bool(true) widthFromFontProgram=Real(500.0) "
          "widthFromDictionary=Real(250.0)"}},
        {"NM",
         "(ABCD) Tj",
         {"Glyph renderingMode=Int(0) toUnicode=Str(\"\xEE\x80\x80\") unicodePUA=Bool(true) "
          "name=Str(\"uniE000\") isGlyphPresent=Null widthFromFontProgram=Null "
          "widthFromDictionary=Null",
          "Glyph renderingMode=Int(0) toUnicode=Null unicodePUA=Bool(false) name=Str(\"foo\") "
          "isGlyphPresent=Null widthFromFontProgram=Null widthFromDictionary=Null",
          "Glyph renderingMode=Int(0) toUnicode=Str(\" \") unicodePUA=Bool(false) name=Str(\"a1\") "
          "isGlyphPresent=Null widthFromFontProgram=Null widthFromDictionary=Null",
          "Glyph renderingMode=Int(0) toUnicode=Str(\"A\") unicodePUA=Bool(false) name=Str(\"A\") "
          "isGlyphPresent=Null widthFromFontProgram=Null widthFromDictionary=Null"}},
        {"NP",
         "<0022> Tj",
         // a CIDFont shown at the top level is no font
         {}},
        {"UJ",
         "<0022> Tj",
         // predefined CMaps other than Identity-H and -V are not read
         {}},
        {"J",
         "<0022> Tj",
         {"CIDGlyph renderingMode=Int(0) toUnicode=Str(\"A\") unicodePUA=Bool(false) name=Null "
          "CID=Int(34) isGlyphPresent=Null widthFromFontProgram=Null widthFromDictionary=Null"}},
        {"ID",
         "<0041D800> Tj",
         // an Identity ToUnicode reads the code as UTF-16; a lone surrogate is U+FFFD
         {"CIDGlyph renderingMode=Int(0) toUnicode=Str(\"A\") unicodePUA=Bool(false) name=Null "
          "CID=Int(65) isGlyphPresent=Null widthFromFontProgram=Null widthFromDictionary=Null",
          "CIDGlyph renderingMode=Int(0) toUnicode=Str(\"\xEF\xBF\xBD\") unicodePUA=Bool(false) "
          "name=Null CID=Int(55296) isGlyphPresent=Null widthFromFontProgram=Null "
          "widthFromDictionary=Null"}},
        {"CF",
         "<000200070000> Tj",
         {"CIDGlyph renderingMode=Int(0) toUnicode=Null unicodePUA=Bool(false) name=Null "
          "CID=Int(2) "
          "isGlyphPresent=Bool(true) widthFromFontProgram=Real(0.0) "
          "widthFromDictionary=Real(700.0)",
          "CIDGlyph renderingMode=Int(0) toUnicode=Null unicodePUA=Bool(false) "
          "name=Str(\".notdef\") CID=Int(7) isGlyphPresent=Bool(false) "
          // a CID the program lacks takes the descriptor's (here absent) MissingWidth
          "widthFromFontProgram=Real(0.0) "
          "widthFromDictionary=Real(700.0)",
          "CIDGlyph renderingMode=Int(0) toUnicode=Null unicodePUA=Bool(false) "
          "name=Str(\".notdef\") CID=Int(0) isGlyphPresent=Bool(true) "
          "widthFromFontProgram=Real(0.0) widthFromDictionary=Real(700.0)"}},
        {"SY",
         "(A) Tj",
         {"Glyph renderingMode=Int(0) toUnicode=Null unicodePUA=Bool(false) name=Null "
          "isGlyphPresent=Bool(true) widthFromFontProgram=Real(600.0) "
          "widthFromDictionary=Real(0.0)"}},
        {"T3",
         "(ABC) Tj",
         {"Glyph renderingMode=Int(0) toUnicode=Str(\"a\") unicodePUA=Bool(false) name=Str(\"a\") "
          "isGlyphPresent=Bool(true) widthFromFontProgram=Real(750.0) "
          "widthFromDictionary=Real(7.0)",
          "Glyph renderingMode=Int(0) toUnicode=Str(\"b\") unicodePUA=Bool(false) name=Str(\"b\") "
          "isGlyphPresent=Bool(false) widthFromFontProgram=Null widthFromDictionary=Real(8.0)",
          "Glyph renderingMode=Int(0) toUnicode=Null unicodePUA=Bool(false) name=Null "
          "isGlyphPresent=Null widthFromFontProgram=Null widthFromDictionary=Real(0.0)"}},
    };
    for (const auto& c : cases) {
        const auto op = text_op(c.font, c.show);
        ASSERT_TRUE(op) << c.font;
        // Every font but the top-level CIDFont makes a font object.
        EXPECT_EQ(count(op, "font"), std::string_view(c.font) == "NP" ? 0u : 1u) << c.font;
        const auto shown = op->linked("usedGlyphs");
        ASSERT_EQ(shown.size(), c.want.size()) << c.font << " " << c.show;
        for (std::size_t i = 0; i < shown.size(); ++i)
            EXPECT_EQ(describe(shown[i]), c.want[i]) << c.font << " glyph " << i;
    }
}

TEST_F(BridgeGlyphObjects, TextOperatorsLinkTheFontAndTheirGlyphs) {
    const auto all =
        ops("BT /T1 1 Tf (AB) Tj [(AB) -250 (C) /X] TJ () Tj (A) ' 1 2 (AB) \" 3 Tr (A) Tj "
            "/Nope 1 Tf (A) Tj ET");
    ASSERT_EQ(all.size(), 12u);
    const struct {
        std::size_t op;
        const char* type;
        std::size_t glyphs;
    } cases[] = {
        {2, "Op_Tj", 2},          {3, "Op_TJ_Big", 3}, {4, "Op_Tj", 0},  {5, "Op_Quote", 1},
        {6, "Op_DoubleQuote", 2}, {8, "Op_Tj", 1},     {10, "Op_Tj", 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(all[c.op]->type_name(), c.type) << c.op;
        EXPECT_EQ(count(all[c.op], "usedGlyphs"), c.glyphs) << c.op;
    }
    // One font object per dictionary and rendering mode; a new one in mode 3.
    const auto font0 = child(all[2], "font");
    ASSERT_TRUE(font0);
    EXPECT_EQ(child(all[3], "font")->id(), font0->id());
    EXPECT_EQ(child(all[8], "font")->id(), font0->id() + 3);
    EXPECT_EQ(prop(child(all[8], "usedGlyphs"), "renderingMode"), "Int(3)");
    // One glyph object per font, rendering mode and code, linked by every operator showing
    // it; children come before their operator.
    EXPECT_EQ(child(all[2], "usedGlyphs", 0), child(all[3], "usedGlyphs", 0));
    EXPECT_EQ(child(all[2], "usedGlyphs", 0), child(all[5], "usedGlyphs", 0));
    EXPECT_NE(child(all[2], "usedGlyphs", 0), child(all[2], "usedGlyphs", 1));
    EXPECT_NE(child(all[8], "usedGlyphs", 0), child(all[5], "usedGlyphs", 0));
    EXPECT_LT(child(all[2], "usedGlyphs", 1)->id(), all[2]->id());
    // An undefined font: both links listed, both empty.
    const auto names = all[10]->link_names();
    EXPECT_NE(std::find(names.begin(), names.end(), "font"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "usedGlyphs"), names.end());
    EXPECT_EQ(count(all[10], "font"), 0u);
    // Every glyph shown is recorded once per font dictionary.
    const auto* used = bridge::font::used_glyphs(dict(2).get());
    ASSERT_TRUE(used);
    EXPECT_EQ(used->names, (std::set<std::string>{"A", "B", "C"}));
}

TEST_F(BridgeGlyphObjects, TheRegistryKeysType0FontsByTheirDescendant) {
    (void)glyphs("CF", "<00010002> Tj");
    (void)glyphs("SY", "(A) Tj");
    const auto* cid = bridge::font::used_glyphs(dict(10).get());
    ASSERT_TRUE(cid);
    EXPECT_EQ(cid->cids, (std::set<std::int64_t>{1, 2}));
    EXPECT_FALSE(bridge::font::used_glyphs(dict(9).get()));
    // A symbolic TrueType font records its use but no names.
    const auto* symbolic = bridge::font::used_glyphs(dict(12).get());
    ASSERT_TRUE(symbolic);
    EXPECT_TRUE(symbolic->names.empty());
}

// --- Glyphs of other producers' PDF/A files, against poppler's text ---

// The glyph objects of every text operator on the pages, in content order.
bridge::Links page_glyphs(const Doc& doc) {
    bridge::Links glyphs;
    for (const auto& page : pd_document(doc)->linked("pages"))
        for (const auto& content : page->linked("contentStream"))
            for (const auto& op : content->linked("operators"))
                for (auto& g : op->linked("usedGlyphs")) glyphs.push_back(std::move(g));
    return glyphs;
}

// The character-set check of each font the pages show text with, after the
// walk as the rule engine runs these deferred checks: charSetListsAllGlyphs of
// a Type 1 font, cidSetListsAllGlyphs of a Type 0 font's descendant; by
// /BaseFont name.
std::map<std::string, std::string> set_checks(const Doc& doc) {
    (void)page_glyphs(doc);
    std::map<std::string, std::string> checks;
    for (const auto& page : pd_document(doc)->linked("pages"))
        for (const auto& content : page->linked("contentStream"))
            for (const auto& op : content->linked("operators"))
                if (const auto font = child(op, "font")) {
                    const std::string name = prop(font, "fontName");
                    if (font->type_name() == "PDType1Font")
                        checks[name] = prop(font, "charSetListsAllGlyphs");
                    else if (font->type_name() == "PDType0Font")
                        checks[name] = prop(child(font, "DescendantFonts"), "cidSetListsAllGlyphs");
                }
    return checks;
}

std::string without_blanks(std::string_view text) {
    std::string out;
    for (char c : text)
        if (!std::isspace(static_cast<unsigned char>(c))) out += c;
    return out;
}

TEST(BridgeGlyphOracle, GlyphsOfTypstAndGhostscriptFilesReadAsPdftotextReadsThem) {
    if (!have("pdftotext")) GTEST_SKIP() << "pdftotext (poppler-utils) not found";
    const TempDir dir;
    const std::pair<const char*, std::optional<std::string>> files[] = {
        {"typst", typst_pdfa3b(dir)}, {"ghostscript", ghostscript_pdfa2(dir)}};
    int checked = 0;
    for (const auto& [producer, pdf] : files) {
        if (!pdf) continue;
        bridge::font::reset_state();
        const Doc doc = load(*pdf);
        ASSERT_TRUE(doc) << producer;
        const auto text =
            run(fmt::format("pdftotext -enc UTF-8 {} -", dir.write("oracle.pdf", *pdf).string()));
        ASSERT_TRUE(text) << producer;
        std::string shown;
        const auto glyphs = page_glyphs(doc);
        ASSERT_FALSE(glyphs.empty()) << producer;
        for (const auto& g : glyphs) {
            if (auto u = g->property("toUnicode"); u && u->kind() == zandor_expr::Value::Kind::Str)
                shown += u->as_str();
            // Sound producers embed every glyph they show, at the width they declare.
            EXPECT_EQ(prop(g, "isGlyphPresent"), "Bool(true)") << producer << " " << describe(g);
            const auto program = g->property("widthFromFontProgram");
            const auto dictionary = g->property("widthFromDictionary");
            ASSERT_TRUE(program && dictionary &&
                        program->kind() == zandor_expr::Value::Kind::Real &&
                        dictionary->kind() == zandor_expr::Value::Kind::Real)
                << producer << " " << describe(g);
            EXPECT_NEAR(program->as_real(), dictionary->as_real(), 1.0) << producer;
        }
        EXPECT_EQ(without_blanks(shown), without_blanks(*text)) << producer;
        // Their CharSet and CIDSet entries list every glyph shown.
        const auto checks = set_checks(doc);
        EXPECT_FALSE(checks.empty()) << producer;
        for (const auto& [font, check] : checks) EXPECT_EQ(check, "Bool(true)") << font;
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "neither Typst (npm) nor Ghostscript found";
}

TEST(BridgeGlyphOracle, AGlyphOutsideTheEmbeddedSubsetIsTheOneAbsent) {
    if (!have("qpdf")) GTEST_SKIP() << "qpdf not found";
    const TempDir dir;
    // Each page uncompressed by qpdf and made to show one glyph more: z, which
    // the Ghostscript subset of Helvetica lacks, and CID 99 past the glyphs of
    // Typst's CID-keyed subset (a CIDGlyph absent from its program is named
    // .notdef).
    const struct {
        const char* producer;
        std::optional<std::string> pdf;
        std::string find, replace, absent;
    } cases[] = {
        {"ghostscript", ghostscript_pdfa2(dir), "(Hallo Welt)", "(Hallo Welz)", "Str(\"z\")"},
        {"typst", typst_pdfa3b(dir), "<00010002000300030004>", "<00010002000300030063>",
         "Str(\".notdef\")"},
    };
    int checked = 0;
    for (const auto& c : cases) {
        if (!c.pdf) continue;
        auto qdf = through_qpdf(dir, *c.pdf, "--qdf --object-streams=disable");
        ASSERT_TRUE(qdf) << c.producer;
        const auto at = qdf->find(c.find);
        ASSERT_NE(at, std::string::npos) << c.producer;
        qdf->replace(at, c.find.size(), c.replace);
        bridge::font::reset_state();
        const Doc doc = load(*qdf);
        ASSERT_TRUE(doc) << c.producer;
        std::string absent;
        for (const auto& g : page_glyphs(doc))
            if (prop(g, "isGlyphPresent") != "Bool(true)") absent += prop(g, "name");
        EXPECT_EQ(absent, c.absent) << c.producer;
        ++checked;
    }
    if (checked == 0) GTEST_SKIP() << "neither Typst (npm) nor Ghostscript found";
}

TEST(BridgeGlyphOracle, ACharSetWithoutAShownGlyphFailsItsCheck) {
    if (!have("qpdf")) GTEST_SKIP() << "qpdf not found";
    const TempDir dir;
    const auto pdf = ghostscript_pdfa2(dir);
    if (!pdf) GTEST_SKIP() << "Ghostscript not found";
    // Helvetica's CharSet loses t, which "Hallo Welt" shows.
    auto qdf = through_qpdf(dir, *pdf, "--qdf --object-streams=disable");
    ASSERT_TRUE(qdf);
    const std::string listed = "/CharSet (/H/W/a/e/l/o/space/t)";
    const auto at = qdf->find(listed);
    ASSERT_NE(at, std::string::npos);
    qdf->replace(at, listed.size(), "/CharSet (/H/W/a/e/l/o/space/X)");
    bridge::font::reset_state();
    const Doc doc = load(*qdf);
    ASSERT_TRUE(doc);
    std::map<std::string, std::string> want;
    for (const auto& [font, check] : set_checks(doc))
        want[font] = font.find("Helvetica") != std::string::npos ? "Bool(false)" : "Bool(true)";
    EXPECT_EQ(set_checks(doc), want);
    EXPECT_EQ(want.size(), 2u);
}

}  // namespace
