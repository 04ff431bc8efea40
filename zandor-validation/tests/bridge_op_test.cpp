// Content streams and their operator objects: the graphics state the walk
// keeps, the links each operator carries, and the resource names a content
// uses that are inherited or undefined.

#include <gtest/gtest.h>

#include <zandor_validation/bridge/cos.hpp>

#include "../src/bridge/bridge.hpp"
#include "bridge_fixture.hpp"

namespace {

using namespace zandor_validation;
using namespace zandor_validation::testing;

// A one-page document: its resources (on the page, or on the Pages node when
// `inherited`), its content and further objects numbered from 5.
struct OnePage {
    Doc doc;
    ModelHandle content;
};
OnePage page_with(const std::string& content, const std::string& resources,
                  const std::vector<std::string>& extra = {}, bool inherited = false) {
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        fmt::format("<< /Type /Pages /Kids [3 0 R] /Count 1 {} >>",
                    inherited ? "/Resources " + resources : ""),
        fmt::format("<< /Type /Page /Parent 2 0 R /Contents 4 0 R {} >>",
                    inherited ? "" : "/Resources " + resources),
        stream_object("", content)};
    objects.insert(objects.end(), extra.begin(), extra.end());
    OnePage p{load(build_pdf(objects)), nullptr};
    if (!p.doc) return p;
    p.content = child(child(pd_document(p.doc), "pages"), "contentStream");
    return p;
}

std::string op_types(const std::string& content, const std::string& resources = "<< >>") {
    return types(page_with(content, resources).content, "operators");
}

std::string link_list(const ModelHandle& object) {
    std::string out;
    for (std::string_view n : object->link_names())
        out += (out.empty() ? "" : " ") + std::string(n);
    return out;
}

TEST(BridgeOp, OperatorSequences) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"q q Q Q", "Op_q_gsave Op_q_gsave Op_Q_grestore Op_Q_grestore"},
        {"Q", "Op_Q_grestore"},
        {"1 2 BDX", "Op_Undefined"},
        {"10 TL 1 Tc T* 0 0 Td 0 0 TD", "Op_Tl Op_Tc Op_T_Star Op_Td Op_TD_Big"},
        {"0 0 m 1 1 l 0 0 1 1 re h W n f* B*",
         "Op_m_moveto Op_l Op_re Op_h Op_W_clip Op_n Op_FStar Op_BStar_eofill_stroke"},
        {"0 0 0 0 0 0 d1 /Perceptual ri 0.5 g 1 0 0 rg f", "Op_d1 Op_f_fill"},
        {"q 0 0 0 0 0 0 d1 Q /Perceptual ri", "Op_q_gsave Op_d1 Op_Q_grestore Op_ri"},
        {"0 0 0 0 0 0 d1 q Q /Perceptual ri", "Op_d1 Op_q_gsave Op_Q_grestore"},
        {"BI /W 1 /H 1 /BPC 1 /IM true ID \x80 EI", "Op_BI Op_ID Op_EI"},
        {"0 0 0 0 0 0 d1 BI /W 1 /H 1 /BPC 1 /IM true ID \x80 EI", "Op_d1 Op_BI Op_ID Op_EI"},
        {"0 0 0 0 0 0 d1 BI /W 1 /H 1 /BPC 8 /CS /G ID \x80 EI", "Op_d1"},
        {"(a) Tj (b) ' 1 2 (c) \" [(d) 5] TJ", "Op_Tj Op_Quote Op_DoubleQuote Op_TJ_Big"},
        {"[ (unclosed", ""},  // a token error: no operators
    };
    for (const auto& [content, want] : cases) EXPECT_EQ(op_types(content), want) << content;
}

TEST(BridgeOp, OperatorProperties) {
    const auto p = page_with("q q Q Q 9 Tr 2.0 Tr 1 2 BDX /N w 1.0 J 1 0 0 1 [5 6] cm", "<< >>");
    const auto ops = p.content->linked("operators");
    ASSERT_EQ(ops.size(), 10u);
    EXPECT_EQ(ops[0]->property("nestingLevel")->as_int(), 1);
    EXPECT_EQ(ops[1]->property("nestingLevel")->as_int(), 2);
    EXPECT_EQ(ops[4]->property("renderingMode")->as_int(), 9);
    EXPECT_TRUE(ops[5]->property("renderingMode")->is_null());
    EXPECT_EQ(ops[6]->property("name")->as_str(), "BDX");
    EXPECT_EQ(count(ops[7], "lineWidth"), 0u);
    EXPECT_EQ(count(ops[8], "lineCap"), 0u);
    EXPECT_EQ(types(ops[9], "matrix"),
              "CosInteger CosInteger CosInteger CosInteger CosInteger CosInteger");
    EXPECT_EQ(ops[1]->id(), ops[0]->id() + 2);
}

TEST(BridgeOp, ColourSpacesOfPaintingAndText) {
    const std::string patterns = "<< /Pattern << /P0 5 0 R /P1 6 0 R >> >>";
    const std::vector<std::string> extra = {
        stream_object("/PatternType 1 /PaintType 1 /TilingType 1 /BBox [0 0 1 1] /XStep 1 /YStep 1",
                      ""),
        "<< /PatternType 2 /Shading << >> >>"};
    const auto p = page_with(
        "f 3 Tr (a) Tj 2 Tr (a) Tj /CS0 cs f /Pattern cs /P0 scn /P1 scn 1 0 0 RG S /DeviceCMYK CS "
        "B",
        patterns, extra);
    const auto ops = p.content->linked("operators");
    ASSERT_EQ(ops.size(), 14u);
    EXPECT_EQ(link_list(ops[0]), "fillCS");
    EXPECT_EQ(types(ops[0], "fillCS"), "PDDeviceGray");
    EXPECT_EQ(link_list(ops[2]), "showString font usedGlyphs");  // mode 3: no colour
    EXPECT_EQ(link_list(ops[4]), "showString font usedGlyphs fillCS strokeCS");
    EXPECT_EQ(count(ops[5], "colorSpace"), 0u);  // CS0 is defined nowhere
    EXPECT_EQ(link_list(ops[6]), "");            // so f has no fill colour space
    EXPECT_EQ(types(ops[8], "colorSpace"), "PDTilingPattern");
    EXPECT_EQ(types(ops[9], "colorSpace"), "PDTilingPattern");  // P1 named, P0 kept
    EXPECT_EQ(types(ops[9], "patternName"), "CosName");
    EXPECT_EQ(types(ops[10], "colorSpace"), "PDDeviceRGB");
    EXPECT_EQ(types(ops[11], "strokeCS"), "PDDeviceRGB");
    EXPECT_EQ(types(ops[13], "fillCS"), "PDTilingPattern");
    EXPECT_EQ(types(ops[13], "strokeCS"), "PDDeviceCMYK");
}

TEST(BridgeOp, XObjectsMarkedContentAndInlineImages) {
    const std::string resources =
        "<< /XObject << /PS 5 0 R /D 6 0 R /Fm 7 0 R >> /Properties << /MC0 << /MCID 1 >> >> >>";
    const std::vector<std::string> extra = {stream_object("/Subtype /PS /OPI << >>", ""),
                                            "<< /Subtype /Form >>",
                                            stream_object("/Subtype /Form /BBox [0 0 1 1]", "")};
    const auto p = page_with(
        "/PS Do /PS Do /D Do /Fm Do /Span << /ActualText (x) >> BDC /OC /MC0 BDC /OC /Nothing DP "
        "BI /W 1 /H 1 /BPC 8 /CS /G ID \x80 EI",
        resources, extra);
    const auto ops = p.content->linked("operators");
    ASSERT_EQ(ops.size(), 10u);
    const auto ps = child(ops[0], "xObject");
    ASSERT_TRUE(ps);
    EXPECT_EQ(ps->type_name(), "PDXObject");
    EXPECT_EQ(prop(ps, "containsOPI"), "Bool(true)");
    EXPECT_EQ(prop(ps, "containsSMask"), "Bool(false)");
    EXPECT_EQ(child(ops[1], "xObject")->id(), ps->id());
    EXPECT_EQ(count(ops[2], "xObject"), 0u);  // a dictionary, not a stream
    EXPECT_EQ(types(ops[3], "xObject"), "PDXForm");
    EXPECT_EQ(types(ops[4], "tag"), "CosName");
    EXPECT_EQ(types(ops[4], "properties"), "CosDict");
    EXPECT_EQ(types(ops[5], "properties"), "CosDict");
    EXPECT_EQ(count(ops[6], "properties"), 0u);
    EXPECT_EQ(types(ops[8], "inlineImageDictionary"), "CosDict");
}

TEST(BridgeOp, ContentOfSeveralStreams) {
    const Doc doc = load(
        build_pdf({"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
                   "<< /Type /Page /Parent 2 0 R /Contents [4 0 R 5 0 R] >>",
                   stream_object("", "q"), stream_object("", "Q")}));
    ASSERT_TRUE(doc);
    const auto content = child(child(pd_document(doc), "pages"), "contentStream");
    const auto* stream = dynamic_cast<const bridge::GfPDContentStream*>(content.get());
    ASSERT_NE(stream, nullptr);
    EXPECT_EQ(stream->data(), (zandor_parser::Bytes{'q', '\r', 'Q'}));
    EXPECT_EQ(types(content, "operators"), "Op_q_gsave Op_Q_grestore");
}

TEST(BridgeOp, InheritedAndUndefinedResourceNames) {
    const std::string fonts = "<< /Font << /F1 5 0 R >> /ExtGState << /GS0 << >> >> >>";
    const std::vector<std::string> font = {
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"};
    struct Case {
        std::string content;
        bool inherited;
        std::string want_inherited, want_undefined;
    };
    const Case cases[] = {
        {"/F1 12 Tf", false, "", ""},
        {"/F1 12 Tf", true, "F1", ""},
        {"/Im1 Do /Im1 Do /F2 1 Tf", false, "", "Im1,F2"},
        {"0 0 0 0 0 0 d1 /CS0 cs /GS0 gs /GSx gs", false, "", "GSx"},
        {"/CS0 cs /DeviceRGB CS", false, "", "CS0"},
        {"/Pattern cs /P0 scn /Sh sh", false, "", "P0,Sh"},
        {"/T BMC /T MP BI /W 1 /H 1 /CS /CS9 /BPC 8 ID \x80 EI", false, "", ""},
        {"/Span /MC0 BDC", false, "", "MC0"},
        {"[ (unclosed", false, "", ""},
    };
    for (const Case& c : cases) {
        const auto p = page_with(c.content, fonts, font, c.inherited);
        EXPECT_EQ(prop(p.content, "inheritedResourceNames"),
                  fmt::format("Str(\"{}\")", c.want_inherited))
            << c.content;
        EXPECT_EQ(prop(p.content, "undefinedResourceNames"),
                  fmt::format("Str(\"{}\")", c.want_undefined))
            << c.content;
    }
    // A form without resources drawn on a page with its own: F1 is inherited.
    const auto p =
        page_with("/Fm Do", "<< /Font << /F1 5 0 R >> /XObject << /Fm 6 0 R >> >>",
                  {font[0], stream_object("/Subtype /Form /BBox [0 0 1 1]", "/F1 12 Tf /X 1 Tf")});
    const auto form_content =
        child(child(child(p.content, "operators"), "xObject"), "contentStream");
    EXPECT_EQ(prop(form_content, "inheritedResourceNames"), "Str(\"F1\")");
    EXPECT_EQ(prop(form_content, "undefinedResourceNames"), "Str(\"X\")");
}

// The ExtGState object of a one-operator page applying /GS0 with these entries.
ModelHandle ext_gstate_with(const std::string& entries, OnePage& keep) {
    keep =
        page_with("/GS0 gs /GS0 gs", fmt::format("<< /ExtGState << /GS0 << {} >> >> >>", entries));
    const auto ops = keep.content->linked("operators");
    if (ops.size() != 2) return nullptr;
    const auto a = child(ops[0], "extGState");
    EXPECT_EQ(a->id(), child(ops[1], "extGState")->id());  // one object per dictionary
    return a;
}

TEST(BridgeOp, ExtendedGraphicsStates) {
    struct Case {
        std::string entries;
        std::vector<std::pair<std::string_view, std::string>> props;
        std::string bm;
    };
    const Case cases[] = {
        {"/CA 1 /ca /Foo", {{"CA", "Real(1.0)"}, {"ca", "Null"}, {"containsBM", "Bool(false)"}}, ""},
        {"/BM [/Multiply /Normal]",
         {{"containsBM", "Bool(true)"}, {"BMNameValue", "Null"}},
         "/Multiply"},
        {"/BM [5 /Screen]", {}, "/Screen"},
        {"/BM /Normal /SMask /None /TR2 /Default",
         {{"BMNameValue", "Str(\"Normal\")"},
          {"SMaskNameValue", "Str(\"None\")"},
          {"TR2NameValue", "Str(\"Default\")"}},
         "/Normal"},
        {"/SMask << /S /Luminosity >> /TR2 << /FunctionType 2 >>",
         {{"SMaskNameValue", "Null"},
          {"containsSMask", "Bool(true)"},
          {"TR2NameValue", "Null"},
          {"containsTR2", "Bool(true)"}},
         ""},
    };
    for (const Case& c : cases) {
        OnePage keep;
        const auto gs = ext_gstate_with(c.entries, keep);
        ASSERT_TRUE(gs) << c.entries;
        EXPECT_EQ(gs->type_name(), "PDExtGState");
        for (const auto& [name, want] : c.props)
            EXPECT_EQ(prop(gs, name), want) << c.entries << " " << name;
        const auto bm = child(gs, "bm");
        EXPECT_EQ(bm ? bm->context_fragment() : "", c.bm) << c.entries;
    }
    OnePage keep;
    const auto gs = ext_gstate_with(
        "/RI /Perceptual /HT << /HalftoneType 5 /Cyan << /HalftoneType 1 /TransferFunction "
        "/Identity >> "
        "/Default << /HalftoneType 6 /TransferFunction << /FunctionType 2 >> /HalftoneName "
        "(Screen) >> >>",
        keep);
    ASSERT_TRUE(gs);
    EXPECT_EQ(child(gs, "RI")->context_fragment(), "/Perceptual");
    const auto ht = child(gs, "HT");
    EXPECT_EQ(prop(ht, "HalftoneType"), "Int(5)");
    const auto parts = ht->linked("halftones");
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(prop(parts[0], "colorantName"), "Str(\"Cyan\")");
    EXPECT_EQ(prop(parts[0], "TransferFunction"), "Str(\"Identity\")");
    EXPECT_EQ(prop(parts[1], "HalftoneType"), "Int(6)");
    EXPECT_EQ(prop(parts[1], "TransferFunction"), "Str(\"Custom\")");
    EXPECT_EQ(prop(parts[1], "HalftoneName"), "Str(\"Screen\")");
    EXPECT_EQ(prop(child(ext_gstate_with("/HT /Default", keep), "HT"), "HalftoneType"), "Int(1)");
}

TEST(BridgeOp, Shadings) {
    const auto p =
        page_with("/Sh0 sh /Sh1 sh /Sh2 sh /Sh3 sh",
                  "<< /Shading << /Sh0 << /ShadingType 2 /ColorSpace /DeviceRGB >> /Sh1 5 "
                  "/Sh2 << /ShadingType 2 /ColorSpace /Nothing >> /Sh3 6 0 R >> >>",
                  {"<< >>", stream_object("/ShadingType 4 /ColorSpace /DeviceCMYK", "")});
    const auto ops = p.content->linked("operators");
    ASSERT_EQ(ops.size(), 4u);
    EXPECT_EQ(types(child(ops[0], "shading"), "colorSpace"), "PDDeviceRGB");
    EXPECT_EQ(count(ops[1], "shading"), 0u);
    EXPECT_EQ(types(ops[2], "shading"), "PDShading");
    EXPECT_EQ(link_list(child(ops[2], "shading")), "");
    EXPECT_EQ(types(child(ops[3], "shading"), "colorSpace"), "PDDeviceCMYK");
}

}  // namespace
