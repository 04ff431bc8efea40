#include <zandor_validation/bridge/md5.hpp>
#include <zandor_validation/bridge/state.hpp>

#include "../src/bridge/bridge.hpp"
#include "bridge_fixture.hpp"

namespace {

using namespace zandor_validation;
using namespace zandor_validation::testing;

// The PDDocument over the objects (object 1 the catalog).
ModelHandle document_of(std::vector<std::string> objects) {
    return pd_document(load(build_pdf(objects)));
}

// The values of one property over a link's children, joined with blanks.
std::string props(const ModelHandle& object, std::string_view link, std::string_view name) {
    std::string out;
    if (!object) return out;
    for (const auto& c : object->linked(link)) {
        if (!out.empty()) out += ' ';
        out += prop(c, name);
    }
    return out;
}

// ---- document object --------------------------------------------------------

TEST(BridgePd, DocumentFacts) {
    const struct {
        std::string catalog;
        std::string property;
        std::string expected;
    } cases[] = {
        {"/Version /1.7", "Version", "Str(\"1.7\")"},
        {"/Version (1.7)", "Version", "Null"},
        {"/StructTreeRoot 5", "containsStructTreeRoot", "Bool(false)"},
        {"/StructTreeRoot << >>", "containsStructTreeRoot", "Bool(true)"},
        {"/AA << >>", "containsAA", "Bool(true)"},
        {"", "containsAA", "Bool(false)"},
        {"/Metadata null", "containsMetadata", "Bool(true)"},
        {"/Names << /AlternatePresentations null >>", "containsAlternatePresentations",
         "Bool(false)"},
        {"/Names << /AlternatePresentations << >> >>", "containsAlternatePresentations",
         "Bool(true)"},
        {"", "containsXRefStream", "Bool(false)"},
        {"", "outputColorSpace", "Null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(prop(document_of({"<< /Type /Catalog " + c.catalog + " >>"}), c.property),
                  c.expected)
            << c.catalog;
}

TEST(BridgePd, OpenActionAndAdditionalActions) {
    EXPECT_EQ(count(document_of({"<< /Type /Catalog /OpenAction [3 0 R /Fit] >>"}), "OpenAction"),
              0u);
    auto doc =
        document_of({"<< /Type /Catalog /OpenAction << /S /JavaScript /JS (x) >> "
                     "/AA << /O 5 0 R /C << /S /Launch >> >> >>"});
    EXPECT_EQ(types(doc, "OpenAction"), "PDAction");
    auto aa = child(doc, "AA");
    EXPECT_EQ(prop(aa, "entries"), "Str(\"O&C\")");
    EXPECT_EQ(prop(aa, "parentType"), "Str(\"Catalog\")");
    EXPECT_EQ(types(aa, "Actions"), "PDAction");
    EXPECT_EQ(count(document_of({"<< /Type /Catalog /AA [1] >>"}), "AA"), 0u);
}

// ---- pages ---------------------------------------------------------------------

TEST(BridgePd, PageTreeWithInheritanceAndCycles) {
    auto doc = document_of({
        "<< /Type /Catalog /Pages 2 0 R >>",
        // The root names page 4 twice and itself once.
        "<< /Type /Pages /Kids [3 0 R 4 0 R 4 0 R 2 0 R] /Resources << /R 1 >> "
        "/MediaBox [0 0 612 792] >>",
        "<< /Kids [5 0 R 6 0 R] /TrimBox [0 0 1 1] /Resources 7 >>",
        "<< /Type /Page /Resources << /Own 1 >> /MediaBox null /Kids [6 0 R] >>",
        "<< /Type /Page /Parent 3 0 R >>",
        "<< /Parent 3 0 R >>",  // a leaf without /Type is no page
    });
    auto pages = doc->linked("pages");
    ASSERT_EQ(pages.size(), 2u);
    // Object 5 first (depth first, kids left to right), then object 4.
    EXPECT_EQ(count(pages[0], "MediaBox"), 0u);  // /Parent chain 5 -> 3, no /MediaBox up there
    EXPECT_EQ(count(pages[0], "TrimBox"), 0u);   // never inherited
    EXPECT_EQ(count(pages[1], "MediaBox"), 0u);  // null hides the root's array
    EXPECT_EQ(pages[0]->type_name(), "PDPage");
    EXPECT_NE(pages[0]->id(), pages[1]->id());

    const auto infos = bridge::pd::collect_pages(*load(build_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 4 0 R] /Resources << /R 1 >> >>",
        "<< /Type /Page /Resources /Name >>",
        "<< /Type /Page /Resources << /Own 1 >> >>",
    })));
    ASSERT_EQ(infos.size(), 2u);
    EXPECT_TRUE(infos[0].inherited);
    EXPECT_EQ(infos[0].resources->keys_string(), "R");
    EXPECT_FALSE(infos[1].inherited);
    EXPECT_EQ(infos[1].resources->keys_string(), "Own");
}

TEST(BridgePd, PageBoxesInheritedThroughParents) {
    auto doc = document_of({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /MediaBox [0 0 612 792] /CropBox [1 1 2 2] >>",
        "<< /Type /Page /Parent 2 0 R /CropBox 9 0 R /ArtBox [0 0 5 5] >>",
    });
    auto page = child(doc, "pages");
    EXPECT_EQ(prop(child(page, "MediaBox"), "right"), "Real(612.0)");
    EXPECT_EQ(count(page, "CropBox"), 0u);  // present but null stops the search
    EXPECT_EQ(prop(child(page, "ArtBox"), "top"), "Real(5.0)");
    EXPECT_EQ(count(page, "BleedBox"), 0u);
}

TEST(BridgePd, PageContentAnnotationsAndFacts) {
    const Doc loaded = load(build_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R 7 0 R] >>",
        "<< /Type /Page /Contents [4 0 R 5 5 0 R] /Annots [null 8 0 R 9] /AA << >> "
        "/Group << /S /Transparency /CS /DeviceRGB >> >>",
        stream_object("", "q Q"),
        stream_object("", ""),
        "<< /Subtype /Text >>",
        "<< /Type /Page /Contents 4 0 R /Annots [] >>",
        "<< /Subtype /Widget /Rect [0 0 100.5 50] >>",
    }));
    auto doc = pd_document(loaded);
    auto pages = doc->linked("pages");
    ASSERT_EQ(pages.size(), 2u);
    auto two_streams = child(pages[0], "contentStream");
    auto one_stream = child(pages[1], "contentStream");
    ASSERT_TRUE(two_streams && one_stream);
    EXPECT_EQ(two_streams->type_name(), "PDContentStream");
    auto page_dict =
        loaded->resolve(zandor_parser::object::CosValue(zandor_parser::object::ObjRef{3, 0}));
    auto stream4 =
        loaded->resolve(zandor_parser::object::CosValue(zandor_parser::object::ObjRef{4, 0}));
    EXPECT_EQ(two_streams->id(), reinterpret_cast<std::uintptr_t>(page_dict.as_dict()) + 20);
    EXPECT_EQ(one_stream->id(), reinterpret_cast<std::uintptr_t>(stream4.as_stream()) + 20);
    EXPECT_EQ(pages[0]->id(), reinterpret_cast<std::uintptr_t>(page_dict.as_dict()) + 6);
    EXPECT_EQ(types(pages[0], "annots"), "PDWidgetAnnot");
    EXPECT_EQ(types(pages[0], "AA"), "PDAdditionalActions");
    EXPECT_EQ(prop(child(pages[0], "AA"), "parentType"), "Str(\"Page\")");
    EXPECT_EQ(prop(pages[0], "containsAA"), "Bool(true)");
    EXPECT_EQ(prop(pages[0], "containsGroupCS"), "Bool(true)");
    EXPECT_EQ(prop(pages[1], "containsGroupCS"), "Bool(false)");
    EXPECT_EQ(prop(pages[1], "containsAnnotations"), "Bool(true)");
    EXPECT_EQ(count(pages[1], "annots"), 0u);
    EXPECT_EQ(prop(pages[0], "containsTransparency"), "Bool(false)");
    EXPECT_EQ(prop(pages[0], "containsPresSteps"), "Bool(false)");
    auto group = child(pages[0], "Group");
    EXPECT_EQ(prop(group, "S"), "Str(\"Transparency\")");
    EXPECT_EQ(types(group, "colorSpace"), "PDDeviceRGB");
    EXPECT_EQ(prop(pages[0], "Tabs"), "none");
}

TEST(BridgePd, OutputColorSpaceOnlyUnderPartFour) {
    std::string icc(128, '\0');
    icc.replace(16, 4, "RGB ");
    const Doc loaded = load(build_pdf({
        "<< /Type /Catalog /Pages 2 0 R /OutputIntents [<< /S /GTS_PDFA1 >> << /S /GTS_PDFA1 "
        "/DestOutputProfile 4 0 R >>] >>",
        "<< /Type /Pages /Kids [3 0 R] >>",
        "<< /Type /Page /OutputIntents [<< /S /GTS_PDFA1 /DestOutputProfile 4 0 R >>] >>",
        stream_object("/N 3", icc),
    }));
    auto doc = pd_document(loaded);
    auto page = child(doc, "pages");
    const std::uint8_t saved = bridge::FLAVOUR_PART;
    for (std::uint8_t part : {1, 2, 3, 4}) {
        bridge::FLAVOUR_PART = part;
        EXPECT_EQ(prop(page, "outputColorSpace"), part == 4 ? "Str(\"RGB \")" : "Null");
        EXPECT_EQ(prop(doc, "outputColorSpace"), "Str(\"RGB \")");
    }
    bridge::FLAVOUR_PART = saved;
}

// ---- annotations ---------------------------------------------------------------

ModelHandle annot_of(const std::string& annot, std::vector<std::string> more = {}) {
    std::vector<std::string> objects{"<< /Type /Catalog /Pages 2 0 R >>",
                                     "<< /Type /Pages /Kids [3 0 R] >>",
                                     "<< /Type /Page /Annots [4 0 R] >>", annot};
    objects.insert(objects.end(), more.begin(), more.end());
    return child(child(document_of(objects), "pages"), "annots");
}

TEST(BridgePd, AnnotationTypesAndProperties) {
    const struct {
        std::string annot;
        std::string property;
        std::string expected;
    } cases[] = {
        {"<< /Subtype /Widget >>", "type", "PDWidgetAnnot"},
        {"<< /Subtype /Text >>", "type", "PDAnnot"},
        {"<< /Subtype /widget >>", "type", "PDAnnot"},
        {"<< /Subtype /Stamp >>", "type", "PDRubberStampAnnot"},
        {"<< /Subtype (Link) >>", "type", "PDAnnot"},
        {"<< /Rect [0 0 100.5 50] >>", "width", "Real(100.5)"},
        {"<< /Rect [0 0 100.5 50] >>", "height", "Real(50.0)"},
        {"<< /Rect [10 20 5] >>", "width", "Real(5.0)"},
        {"<< /Rect [10 20 5] >>", "height", "Null"},
        {"<< /Rect 5 >>", "width", "Null"},
        {"<< /AP << /N 9 0 R >> >>", "N_type", "Str(\"Stream\")"},
        {"<< /AP << /N 9 0 R >> >>", "containsAppearances", "Bool(true)"},
        {"<< /AP << /N << >> /D 5 0 R >> >>", "containsAppearances", "Bool(false)"},
        {"<< /AP << /N << >> >> >>", "N_type", "Str(\"Dict\")"},
        {"<< /AP << /D << /On 5 0 R >> >> >>", "N_type", "Null"},
        {"<< /AP << /D << /On 5 0 R >> >> >>", "AP", "Str(\"D\")"},
        {"<< >>", "AP", "Null"},
        {"<< >>", "containsAppearances", "Bool(false)"},
        {"<< /Contents (caf\\351) >>", "Contents", "Str(\"caf\u00e9\")"},
        {"<< /CA 1 >>", "CA", "Real(1.0)"},
        {"<< /CA /N >>", "CA", "Null"},
        {"<< /F 4 >>", "F", "Int(4)"},
        {"<< /F 4.0 >>", "F", "Null"},
        {"<< /C [] /Lang (de) >>", "containsC", "Bool(true)"},
        {"<< /C [] /Lang (de) >>", "containsLang", "Bool(true)"},
        {"<< >>", "containsIC", "Bool(false)"},
        {"<< /Subtype /Widget /Parent 5 0 R >>", "FT", "Str(\"Tx\")"},
        {"<< /Subtype /Widget /FT 7 /Parent 5 0 R >>", "FT", "Null"},
    };
    for (const auto& c : cases) {
        auto annot = annot_of(c.annot, {"<< /FT /Tx >>"});
        ASSERT_TRUE(annot) << c.annot;
        const std::string got =
            c.property == "type" ? std::string(annot->type_name()) : prop(annot, c.property);
        EXPECT_EQ(got, c.expected) << c.annot << " " << c.property;
    }
    // A UTF-16 string keeps its bytes as Latin-1 characters.
    EXPECT_EQ(annot_of("<< /Contents <FEFF0041> >>")->property("Contents")->as_str(),
              std::string("\u00fe\u00ff") + '\0' + "A");
}

TEST(BridgePd, AnnotationLinks) {
    auto widget = annot_of(
        "<< /Subtype /Widget /AP << /N << /On 5 0 R /Off 6 0 R /X 7 >> /D 5 0 R >> "
        "/A << /S /GoTo /SD [3 0 R] >> /AA << /E << /S /Named /N /NextPage >> >> >>",
        {stream_object("/Subtype /Form /Resources 12 0 R /PS null", "q"),
         stream_object("/Subtype /Form /Group << /S /Transparency >>", "")});
    EXPECT_EQ(types(widget, "appearance"), "PDXForm PDXForm PDXForm");
    auto forms = widget->linked("appearance");
    EXPECT_EQ(forms[0]->id(), forms[2]->id());  // /On and /D name the same stream
    EXPECT_EQ(prop(forms[0], "containsPS"), "Bool(true)");
    EXPECT_EQ(prop(forms[0], "isInherited"), "Bool(false)");
    EXPECT_EQ(prop(forms[0], "Subtype"), "Str(\"Form\")");
    EXPECT_EQ(prop(forms[0], "Subtype2"), "Null");
    EXPECT_EQ(types(forms[0], "contentStream"), "PDContentStream");
    EXPECT_EQ(count(forms[1], "contentStream"), 1u);  // empty data still gives one
    EXPECT_EQ(count(forms[0], "Group"), 0u);
    auto group = child(forms[1], "Group");
    EXPECT_EQ(prop(group, "S"), "Str(\"Transparency\")");
    EXPECT_EQ(count(group, "colorSpace"), 0u);
    auto action = child(widget, "A");
    EXPECT_EQ(action->type_name(), "PDGoToAction");
    EXPECT_EQ(prop(action, "containsStructDestination"), "Bool(true)");
    auto aa = child(widget, "AA");
    EXPECT_EQ(prop(aa, "parentType"), "Str(\"WidgetAnnot\")");
    EXPECT_EQ(prop(child(aa, "Actions"), "N"), "Str(\"NextPage\")");
    EXPECT_EQ(prop(child(annot_of("<< /AA << >> >>"), "AA"), "parentType"), "Str(\"Annot\")");
}

TEST(BridgePd, TransparentAppearanceMakesThePageTransparent) {
    auto page = child(document_of({
                          "<< /Type /Catalog /Pages 2 0 R >>",
                          "<< /Type /Pages /Kids [3 0 R] >>",
                          "<< /Type /Page /Annots [4 0 R] >>",
                          "<< /AP << /N 5 0 R /D << /Down 6 0 R >> >> >>",
                          stream_object("/Subtype /Form", ""),
                          stream_object("/Subtype /Form /Group << /S /Transparency >>", ""),
                      }),
                      "pages");
    EXPECT_EQ(prop(page, "containsTransparency"), "Bool(true)");
}

// ---- actions ------------------------------------------------------------------

TEST(BridgePd, ActionTypesAndNext) {
    const struct {
        std::string action;
        std::string type;
        std::string s, n, sd, next;
    } cases[] = {
        {"<< /S /GoTo /SD [3 0 R] >>", "PDGoToAction", "Str(\"GoTo\")", "none", "Bool(true)", ""},
        {"<< /S /GoTo >>", "PDGoToAction", "Str(\"GoTo\")", "none", "Bool(false)", ""},
        {"<< /S /URI >>", "PDAction", "Str(\"URI\")", "none", "none", ""},
        {"<< /S /Named /N /NextPage >>", "PDNamedAction", "Str(\"Named\")", "Str(\"NextPage\")",
         "none", ""},
        {"<< /S /Named >>", "PDNamedAction", "Str(\"Named\")", "Null", "none", ""},
        {"<< /S /GoToR >>", "PDGoToRemoteAction", "Str(\"GoToR\")", "none", "none", ""},
        {"<< /S /goto >>", "PDAction", "Str(\"goto\")", "none", "none", ""},
        {"<< /S /Rendition >>", "PDRenditionAction", "Str(\"Rendition\")", "none", "none", ""},
        {"<< /S 5 /Next [<< /S /JavaScript >> 5] >>", "PDAction", "Null", "none", "none",
         "PDAction"},
        {"<< /Next << /S /GoTo >> >>", "PDAction", "Null", "none", "none", "PDGoToAction"},
    };
    for (const auto& c : cases) {
        auto a =
            child(document_of({"<< /Type /Catalog /OpenAction " + c.action + " >>"}), "OpenAction");
        ASSERT_TRUE(a) << c.action;
        EXPECT_EQ(a->type_name(), c.type) << c.action;
        EXPECT_EQ(prop(a, "S"), c.s) << c.action;
        EXPECT_EQ(prop(a, "N"), c.n) << c.action;
        EXPECT_EQ(prop(a, "containsStructDestination"), c.sd) << c.action;
        EXPECT_EQ(types(a, "Next"), c.next) << c.action;
    }
}

// ---- outlines -------------------------------------------------------------------

TEST(BridgePd, OutlinesInViewerOrder) {
    // A (children A1, A2) and B; B's /Next points back to A.
    auto doc = document_of({
        "<< /Type /Catalog /Outlines 2 0 R >>",
        "<< /First 3 0 R >>",
        "<< /T (A) /First 4 0 R /Next 6 0 R /A << /S /GoTo >> >>",
        "<< /T (A1) /Next 5 0 R /First 9 >>",
        "<< /T (A2) /Dest [1 0 R] >>",
        "<< /T (B) /Next 3 0 R >>",
    });
    auto items = doc->linked("Outlines");
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(types(items[0], "A"), "PDGoToAction");
    EXPECT_EQ(count(items[2], "A"), 0u);
    EXPECT_EQ(prop(items[0], "Title"), "none");
    // Ids follow the item dictionaries: A, A1, A2, B.
    auto loaded_items = document_of({"<< /Type /Catalog /Outlines << >> >>"})->linked("Outlines");
    EXPECT_TRUE(loaded_items.empty());
}

// ---- interactive forms ------------------------------------------------------------

TEST(BridgePd, AcroFormFieldsAndInheritance) {
    auto doc = document_of({
        "<< /Type /Catalog /AcroForm << /Fields [4 0 R 5 3 0 R] /NeedAppearances true /XFA "
        "null >> >>",
        "<< /FT /Sig /V 12 0 R >>",
        "<< /FT /Btn /Ff 3 /Kids [5 0 R 6 0 R] >>",
        "<< /Parent 2 0 R >>",
        "<< /Parent 3 0 R >>",
        "<< /Parent 3 0 R /FT /Sig /V << /Type /Sig /Contents <3000> >> >>",
        "<< /Parent 9 0 R >>",
        "<< /Parent 8 0 R >>",
    });
    auto form = child(doc, "AcroForm");
    EXPECT_EQ(prop(form, "NeedAppearances"), "Bool(true)");
    EXPECT_EQ(prop(form, "containsXFA"), "Bool(true)");
    EXPECT_EQ(types(form, "formFields"), "PDSignatureField PDFormField");
    auto sig_field = child(form, "formFields", 0);
    EXPECT_EQ(prop(sig_field, "FT"), "Str(\"Sig\")");
    EXPECT_EQ(count(sig_field, "V"), 0u);  // 12 0 R missing
    auto btn = child(form, "formFields", 1);
    EXPECT_EQ(prop(btn, "Ff"), "Int(3)");
    EXPECT_EQ(types(btn, "Kids"), "PDFormField PDSignatureField");
    EXPECT_EQ(prop(child(btn, "Kids"), "Ff"), "Null");
    EXPECT_EQ(prop(child(btn, "Kids"), "FT"), "Str(\"Btn\")");
    auto direct = child(child(btn, "Kids", 1), "V");
    ASSERT_TRUE(direct);
    EXPECT_EQ(direct->type_name(), "PDSignature");
    EXPECT_EQ(prop(direct, "doesByteRangeCoverEntireDocument"), "Bool(false)");
    EXPECT_EQ(btn->id() % 2, 0u);

    const struct {
        std::string form;
        std::string expected;
    } needs[] = {{"<< /NeedAppearances (true) >>", "Null"}, {"<< >>", "Null"}};
    for (const auto& c : needs)
        EXPECT_EQ(
            prop(child(document_of({"<< /Type /Catalog /AcroForm " + c.form + " >>"}), "AcroForm"),
                 "NeedAppearances"),
            c.expected);
    // A /Parent loop without any /FT.
    auto loop = document_of({"<< /Type /Catalog /AcroForm << /Fields [2 0 R] >> >>",
                             "<< /Parent 3 0 R >>", "<< /Parent 2 0 R >>"});
    EXPECT_EQ(prop(child(child(loop, "AcroForm"), "formFields"), "FT"), "Null");
}

// ---- output intents and ICC profiles ---------------------------------------------

std::string icc_profile(std::uint8_t major, std::uint8_t minor, std::size_t size, bool with_id) {
    std::string p(size, '\0');
    const std::uint32_t declared = static_cast<std::uint32_t>(size);
    for (int i = 0; i < 4; ++i) p[i] = static_cast<char>(declared >> (24 - 8 * i));
    if (size > 9) {
        p[8] = static_cast<char>(major);
        p[9] = static_cast<char>(minor);
    }
    if (size >= 20) {
        p.replace(12, 4, "mntr");
        p.replace(16, 4, "RGB ");
    }
    if (size > 50) p[45] = 7;  // flags: excluded from the profile ID
    if (with_id && size >= 100)
        for (int i = 84; i < 100; ++i) p[i] = static_cast<char>(i);
    return p;
}

TEST(BridgePd, OutputIntentsSharingProfiles) {
    const struct {
        std::string intents;
        std::string same;
        std::string indirects;
    } cases[] = {
        {"<< /S /GTS_PDFA1 /DestOutputProfile 5 0 R >> << /S /X /DestOutputProfile 5 0 R >>",
         "Bool(true)", "Str(\"5 0,5 0\")"},
        {"<< /DestOutputProfile 5 0 R >> << /DestOutputProfile 6 0 R >>", "Bool(false)",
         "Str(\"5 0,6 0\")"},
        {"<< /DestOutputProfile 5 0 R >> << /DestOutputProfile << >> >>", "Bool(false)",
         "Str(\"5 0\")"},
        {"<< /DestOutputProfile 5 0 R >>", "Bool(true)", "Str(\"5 0\")"},
        {"<< /DestOutputProfile 5 0 R >> << /S /GTS_PDFA1 >> 7", "Bool(true)", "Str(\"5 0\")"},
        {"", "Bool(true)", "Str(\"\")"},
    };
    for (const auto& c : cases) {
        auto intents =
            child(document_of({"<< /Type /Catalog /OutputIntents [" + c.intents + "] >>", "", "",
                               "", stream_object("/N 3", icc_profile(2, 0x10, 128, false)), "7"}),
                  "outputIntents");
        ASSERT_TRUE(intents) << c.intents;
        EXPECT_EQ(prop(intents, "sameOutputProfileIndirect"), c.same) << c.intents;
        EXPECT_EQ(prop(intents, "outputProfileIndirects"), c.indirects) << c.intents;
    }
    EXPECT_EQ(count(document_of({"<< /Type /Catalog /OutputIntents 5 >>"}), "outputIntents"), 0u);
}

TEST(BridgePd, IccProfileFacts) {
    const struct {
        std::string profile;
        std::string property;
        std::string expected;
    } cases[] = {
        {icc_profile(4, 0x20, 200, false), "version", "Real(4.2)"},
        {icc_profile(2, 0x10, 200, false), "version", "Real(2.1)"},
        {icc_profile(2, 0xA0, 200, false), "version", "Real(2.1)"},
        {icc_profile(2, 0x10, 127, false), "isValid", "Bool(false)"},
        {icc_profile(2, 0x10, 128, false), "isValid", "Bool(true)"},
        {icc_profile(2, 0x10, 200, false), "deviceClass", "Str(\"mntr\")"},
        {icc_profile(2, 0x10, 200, false), "colorSpace", "Str(\"RGB \")"},
        {icc_profile(2, 0x10, 9, false), "version", "Null"},
        {icc_profile(2, 0x10, 18, false), "colorSpace", "Null"},
        {icc_profile(2, 0x10, 200, false), "N", "Int(3)"},
        {icc_profile(2, 0x10, 200, false), "S", "Str(\"GTS_PDFA1\")"},
    };
    for (const auto& c : cases) {
        auto intent = child(child(document_of({"<< /Type /Catalog /OutputIntents [<< /S /GTS_PDFA1 "
                                               "/DestOutputProfile 2 0 R >>] >>",
                                               stream_object("/N 3", c.profile)}),
                                  "outputIntents"),
                            "outputIntents");
        auto profile = child(intent, "destProfile");
        ASSERT_TRUE(profile);
        EXPECT_EQ(profile->type_name(), "ICCOutputProfile");
        EXPECT_EQ(prop(profile, c.property), c.expected) << c.property;
    }
}

TEST(BridgePd, IccProfileIdentity) {
    auto md5_of_intent = [](const std::string& profile, const std::string& extra = "") {
        auto intent = child(child(document_of({"<< /Type /Catalog /OutputIntents [<< "
                                               "/DestOutputProfile 2 0 R " +
                                                   extra + ">>] >>",
                                               stream_object("/N 3", profile)}),
                                  "outputIntents"),
                            "outputIntents");
        return intent->property("ICCProfileMD5").value();
    };
    // A declared profile ID is the identity, whatever the data.
    const std::string with_id = icc_profile(2, 0x10, 200, true);
    std::string expected_id;
    for (int i = 84; i < 100; ++i) expected_id += static_cast<char>(i);
    EXPECT_EQ(md5_of_intent(with_id).as_str(), expected_id);
    // Without one: MD5 with flags, intent and ID zeroed.
    std::string without = icc_profile(2, 0x10, 200, false);
    std::string zeroed = without;
    zeroed[45] = 0;
    const auto digest = bridge::md5::md5(
        std::span(reinterpret_cast<const std::uint8_t*>(zeroed.data()), zeroed.size()));
    std::string expected_digest;
    for (std::uint8_t b : digest) bridge::append_utf8(expected_digest, b);
    EXPECT_EQ(md5_of_intent(without).as_str(), expected_digest);
    // A declared size beyond the data gives none.
    std::string short_one = icc_profile(2, 0x10, 200, false);
    short_one[2] = 1;
    EXPECT_TRUE(md5_of_intent(short_one).is_null());
    auto intent = child(child(document_of({"<< /Type /Catalog /OutputIntents [<< "
                                           "/DestOutputProfile << >> /OutputConditionIdentifier "
                                           "<FEFF0041> /DestOutputProfileRef 1 >>] >>"}),
                              "outputIntents"),
                        "outputIntents");
    EXPECT_EQ(prop(intent, "ICCProfileMD5"), "Null");
    EXPECT_EQ(prop(intent, "destOutputProfileIndirect"), "Null");
    EXPECT_EQ(count(intent, "destProfile"), 0u);
    EXPECT_EQ(intent->property("OutputConditionIdentifier")->as_str(),
              std::string("\u00fe\u00ff") + '\0' + "A");
    EXPECT_EQ(prop(intent, "containsDestOutputProfileRef"), "Bool(true)");
}

TEST(BridgePd, OutputIntentColorSpaceSkipsUnusableIntents) {
    std::string gray = icc_profile(2, 0x10, 128, false);
    gray.replace(16, 4, "GRAY");
    const Doc loaded = load(build_pdf({
        "<< /Type /Catalog /OutputIntents [<< /S /GTS_PDFA1 >> << /S /GTS_PDFA2 "
        "/DestOutputProfile 2 0 R >> << /S /GTS_PDFA1 /DestOutputProfile 2 0 R >>] /Alone "
        "[<< /S /GTS_PDFA2 /DestOutputProfile 2 0 R >>] >>",
        stream_object("", gray),
    }));
    auto cat = bridge::catalog_dict(*loaded);
    EXPECT_EQ(bridge::pd::output_intents_color_space(*loaded, *cat), "GRAY");
    zandor_parser::object::CosDict alone;
    alone.entries.push_back(
        {zandor_parser::object::make_name("OutputIntents"), *cat->get("Alone")});
    EXPECT_EQ(bridge::pd::output_intents_color_space(*loaded, alone), std::nullopt);
}

// ---- optional content -------------------------------------------------------------

ModelHandle oc_of(const std::string& properties) {
    return child(document_of({"<< /Type /Catalog /OCProperties " + properties + " >>",
                              "<< /Name (A) >>", "<< /Name (B) >>", "<< /Name (C) >>",
                              "<< /Type /OCG >>", "[6 0 R (label) 2 0 R]"}),
                 "OCProperties");
}

TEST(BridgePd, OptionalContentConfigurations) {
    EXPECT_EQ(count(document_of({"<< /Type /Catalog /OCProperties 5 >>"}), "OCProperties"), 0u);
    auto bare = oc_of("<< >>");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->type_name(), "PDOCProperties");
    EXPECT_EQ(prop(bare, "containsConfigs"), "Bool(false)");
    EXPECT_EQ(std::vector<std::string_view>(bare->link_names().begin(), bare->link_names().end()),
              std::vector<std::string_view>{"Configs"});
    EXPECT_EQ(prop(oc_of("<< /Configs [9 0 R] >>"), "containsConfigs"), "Bool(false)");

    auto named = oc_of(
        "<< /D << /Name (Layers) >> /Configs [<< /Name (Layers) >> << /Name "
        "(Print) >> << /Name (Print) >> << >>] >>");
    EXPECT_EQ(prop(child(named, "D"), "hasDuplicateName"), "Bool(false)");
    EXPECT_EQ(props(named, "Configs", "hasDuplicateName"),
              "Bool(true) Bool(false) Bool(true) Bool(false)");
    EXPECT_EQ(props(named, "Configs", "Name"),
              "Str(\"Layers\") Str(\"Print\") Str(\"Print\") Null");
}

TEST(BridgePd, OptionalContentOrderAndAutoState) {
    const struct {
        std::string config;
        std::string property;
        std::string expected;
    } cases[] = {
        {"/AS [<< /Event /View >> << /Event /Print >>]", "AS", "Str(\"ViewPrint\")"},
        {"/AS []", "AS", "Str(\"\")"},
        {"/AS 5", "AS", "Str(\"\")"},
        {"", "AS", "Null"},
        {"/Order [3 0 R 4 0 R]", "OCGsNotContainedInOrder", "Str(\",A\")"},
        {"/Order []", "OCGsNotContainedInOrder", "Str(\",A,B,C\")"},
        // The unnamed group is never removed: the empty text stays.
        {"/Order [2 0 R 3 0 R 4 0 R 5 0 R]", "OCGsNotContainedInOrder", "Str(\"\")"},
        {"/Order [[[6 0 R] 3 0 R 4 0 R] 5 0 R]", "OCGsNotContainedInOrder", "Str(\"\")"},
        {"", "OCGsNotContainedInOrder", "Null"},
        // An /Order that contains itself ends.
        {"/Order 6 0 R", "OCGsNotContainedInOrder", "Str(\",B,C\")"},
    };
    for (const auto& c : cases) {
        auto oc = oc_of("<< /OCGs [2 0 R 3 0 R 4 0 R 5 0 R 7] /D << " + c.config + " >> >>");
        EXPECT_EQ(prop(child(oc, "D"), c.property), c.expected) << c.config;
    }
}

TEST(BridgePd, OptionalContentGroupsMissingFromOrder) {
    const std::pair<std::string, std::string> cases[] = {
        {"[2 0 R 4 0 R]", "Str(\"B\")"},
        {"[]", "Str(\"A,B,C\")"},
        {"[4 0 R [(sub) 3 0 R] 2 0 R]", "Null"},
    };
    for (const auto& [order, expected] : cases) {
        auto oc = oc_of("<< /OCGs [3 0 R 2 0 R 4 0 R] /D << /Order " + order + " >> >>");
        EXPECT_EQ(prop(child(oc, "D"), "OCGsNotContainedInOrder"), expected) << order;
    }
}

TEST(BridgePd, OrderThatContainsItselfEnds) {
    auto oc = child(document_of({"<< /Type /Catalog /OCProperties << /OCGs [3 0 R] /D << /Order "
                                 "2 0 R >> >> >>",
                                 "[2 0 R [2 0 R] 3 0 R]", "<< /Name (A) >>"}),
                    "OCProperties");
    EXPECT_EQ(prop(child(oc, "D"), "OCGsNotContainedInOrder"), "Null");
}

// ---- structure tree root ------------------------------------------------------------

TEST(BridgePd, StructTreeRootRoleMap) {
    auto root = child(document_of({"<< /Type /Catalog /StructTreeRoot << /K [<< /S /P >>] "
                                   "/RoleMap << /Heading /H1 /Bad [1] /Miss 9 0 R /Para /P /Q "
                                   "/P >> >> >>"}),
                      "StructTreeRoot");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->type_name(), "PDStructTreeRoot");
    auto names = root->linked("roleMapNames");
    std::string texts;
    for (const auto& n : names) texts += n->context_fragment();
    EXPECT_EQ(texts, "/Heading/H1/Para/P/Q/P");
    EXPECT_NE(names[3]->id(), names[5]->id());
    EXPECT_EQ(prop(names[0], "isValidUtf8"), "Bool(true)");
    EXPECT_EQ(prop(names[0], "unicodeValue"), "Str(\"Heading\")");
    EXPECT_EQ(prop(root, "kidsStandardTypes"), "none");
    EXPECT_EQ(count(root, "K"), 0u);
    EXPECT_EQ(count(document_of({"<< /Type /Catalog /StructTreeRoot 9 0 R >>"}), "StructTreeRoot"),
              0u);
    EXPECT_EQ(
        count(child(document_of({"<< /Type /Catalog /StructTreeRoot << >> >>"}), "StructTreeRoot"),
              "roleMapNames"),
        0u);
    auto bad = child(
        child(document_of({"<< /Type /Catalog /StructTreeRoot << /RoleMap << /A#E9 /P >> >> >>"}),
              "StructTreeRoot"),
        "roleMapNames");
    EXPECT_EQ(prop(bad, "isValidUtf8"), "Bool(false)");
    EXPECT_EQ(bad->property("unicodeValue")->as_str(), "A\uFFFD");
    EXPECT_EQ(bad->property("internalRepresentation")->as_str(), "A\u00e9");
}

}  // namespace
