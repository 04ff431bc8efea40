#include <thread>

#include <zandor_parser/object.hpp>
#include <zandor_validation/bridge/state.hpp>
#include <zandor_validation/validate.hpp>

#include "../src/bridge/bridge.hpp"
#include "bridge_fixture.hpp"

namespace {

using namespace zandor_validation;
using namespace zandor_validation::testing;
using bridge::cos::wrap;
using zandor_parser::object::CosValue;
using zandor_parser::object::ObjRef;

// The value of `key` in object 1 of a one-object document, wrapped.
struct Wrapped {
    Doc doc;
    ModelHandle object;
};
Wrapped wrap_entry(const std::string& value, const std::vector<std::string>& more = {}) {
    std::vector<std::string> objects{"<< /Type /Catalog /V " + value + " >>"};
    objects.insert(objects.end(), more.begin(), more.end());
    Doc doc = load(build_pdf(objects));
    if (!doc) return {};
    auto cat = doc->resolve(CosValue(ObjRef{1, 0}));
    if (!cat.as_dict()) {
        ADD_FAILURE() << "no catalog for " << value;
        return {};
    }
    return {doc, wrap(doc, *cat.as_dict()->get("V"))};
}

TEST(BridgeCos, CounterIdsAreOddAndRunOnAcrossThreadsOwnSequence) {
    std::thread([] {
        Doc doc = load(build_pdf({"<< /Type /Catalog >>"}));
        auto a = wrap(doc, CosValue(zandor_parser::object::make_name("A")));
        auto b = wrap(doc, CosValue(zandor_parser::object::make_name("A")));
        EXPECT_EQ(a->id(), bridge::COUNTER_ID_BIT | 1u);
        EXPECT_EQ(b->id(), bridge::COUNTER_ID_BIT | 3u);
        EXPECT_EQ(bridge::NEXT_ID, bridge::COUNTER_ID_BIT | 5u);
        // A whole validation takes ids, and the next object continues the sequence.
        const std::string pdf = build_pdf({"<< /Type /Catalog /A [1 2 3] >>"});
        zandor_profile::Profile profile;
        const std::string_view texts[] = {"type Object { }"};
        auto registry = zandor_model::TypeRegistry::from_sources(texts);
        ASSERT_TRUE(registry);
        ASSERT_TRUE(validate_bytes_with(std::vector<std::uint8_t>(pdf.begin(), pdf.end()), profile,
                                        *registry, Detail::Failures));
        const std::uint64_t after = bridge::NEXT_ID;
        EXPECT_GT(after, bridge::COUNTER_ID_BIT | 5u);
        EXPECT_EQ(after % 2, 1u);
        EXPECT_EQ(wrap(doc, CosValue(zandor_parser::object::make_name("B")))->id(), after);
    }).join();
}

TEST(BridgeCos, WrapChoosesTheObjectByKind) {
    const struct {
        std::string value;
        std::string type;
        std::vector<std::pair<std::string, std::string>> props;
    } cases[] = {
        {"null", "CosNull", {}},
        {"true", "CosBool", {{"value", "Bool(true)"}}},
        {"9 0 R", "CosNull", {}},  // missing object
        {"-3.7", "CosReal", {{"intValue", "Int(-3)"}, {"realValue", "Real(-3.7)"}}},
        {"100000000000000000000000.0", "CosReal", {{"intValue", "Int(9223372036854775807)"}}},
        {"-100000000000000000000000.0", "CosReal", {{"intValue", "Int(-9223372036854775808)"}}},
        {"+5", "CosInteger", {{"stringValue", "Str(\"+5\")"}, {"realValue", "Real(5.0)"}}},
        {"007", "CosInteger", {{"stringValue", "Str(\"007\")"}, {"intValue", "Int(7)"}}},
        {"/Type", "CosName", {{"internalRepresentation", "Str(\"Type\")"}}},
        {"<FEFFE000>", "CosString", {{"containsPUA", "Bool(true)"}, {"isHex", "Bool(true)"}}},
        {"<E000>", "CosString", {{"containsPUA", "Bool(false)"}}},
        {"(ab)", "CosString", {{"value", "Str(\"ab\")"}, {"hexCount", "Int(0)"}}},
        {"[1 2 3]", "CosArray", {{"size", "Int(3)"}}},
        {"<< /Type /Filespec /F (a) >>", "CosFileSpecification", {{"F", "Str(\"a\")"}}},
        {"<< /Type 2 0 R >>", "CosDict", {{"keysString", "Str(\"Type\")"}}},
        {"<< /A 1 /A 2 >>", "CosDict", {{"size", "Int(2)"}, {"keysString", "Str(\"A&A\")"}}},
    };
    for (const auto& c : cases) {
        auto w = wrap_entry(c.value, {"/Filespec"});
        ASSERT_TRUE(w.object) << c.value;
        EXPECT_EQ(w.object->type_name(), c.type) << c.value;
        for (const auto& [name, expected] : c.props)
            EXPECT_EQ(prop(w.object, name), expected) << c.value;
    }
}

TEST(BridgeCos, IdentityIdsForSharedRecordsCounterIdsForNames) {
    auto w = wrap_entry("2 0 R", {"<< /K /N >>"});
    auto again = wrap(w.doc, CosValue(ObjRef{2, 0}));
    EXPECT_EQ(w.object->id(), again->id());
    EXPECT_EQ(w.object->id(),
              reinterpret_cast<std::uintptr_t>(w.doc->resolve(CosValue(ObjRef{2, 0})).as_dict()));
    auto k1 = child(w.object, "values"), k2 = child(w.object, "values");
    EXPECT_NE(k1->id(), k2->id());
    EXPECT_EQ(k1->context_fragment(), "/N");
    auto keys = w.object->linked("keys");
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(prop(keys[0], "internalRepresentation"), "Str(\"K\")");
    EXPECT_TRUE(w.object->linked("metadata").empty());
}

TEST(BridgeCos, KeyStoredTwiceIsListedTwice) {
    auto w = wrap_entry("<< /A 1 /A 2 >>");
    EXPECT_EQ(types(w.object, "keys"), "CosName CosName");
    EXPECT_EQ(prop(child(w.object, "keys", 1), "internalRepresentation"), "Str(\"A\")");
    EXPECT_EQ(types(w.object, "values"), "CosInteger CosInteger");
}

TEST(BridgeCos, TextString) {
    const std::pair<std::vector<std::uint8_t>, std::string> cases[] = {
        {{0xFE, 0xFF, 0xD8, 0x00}, "\uFFFD"},
        {{0xFE, 0xFF, 0x00, 0x41, 0x00, 0x42, 0x00}, "AB"},  // odd byte ignored
        {{0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00}, "\U0001F600"},
        {{0xEF, 0xBB, 0xBF, 0x41}, "A"},
        {{0xEF, 0xBB, 0xBF, 0xC3}, "\uFFFD"},
        {{0x80}, "\u2022"},
        {{0x9F}, "\uFFFD"},
        {{0x7F}, "\uFFFD"},
        {{0xA0}, "\u20AC"},
        {{0x18}, "\u02D8"},
        {{0xAD}, "\u00AD"},
        {{0x9E}, "\u017E"},
    };
    for (const auto& [bytes, text] : cases) EXPECT_EQ(bridge::cos::text_string(bytes), text);
}

TEST(BridgeCos, BBoxSides) {
    auto doc = load(build_pdf({"<< /Type /Catalog /B [0 0 612] >>"}));
    auto cat = doc->resolve(CosValue(ObjRef{1, 0}));
    auto box = bridge::cos::bbox(doc, cat.as_dict()->get("B")->array_ptr());
    EXPECT_EQ(prop(box, "top"), "Null");
    EXPECT_EQ(prop(box, "right"), "Real(612.0)");
    EXPECT_EQ(prop(box, "left"), "Real(0.0)");
    EXPECT_EQ(prop(box, "size"), "Int(3)");
    EXPECT_EQ(types(box, "elements"), "CosInteger CosInteger CosInteger");
}

TEST(BridgeCos, StreamFiltersAndDecodeParms) {
    const struct {
        std::string entries;
        std::string filters;  // name:parms ...
    } cases[] = {
        {"/Filter [/FlateDecode /Crypt] /DecodeParms [null << /Name /StdCF >>]",
         "FlateDecode:Custom Crypt:Identity"},
        {"/Filter /Crypt /DP << /Name /StdCF >>", "Crypt:StdCF"},
        {"/Filter /Crypt /DecodeParms << /Type /CryptFilterDecodeParms >>", "Crypt:Identity"},
        {"/Filter /Crypt", "Crypt:Default"},
        {"/Filter [/AHx 5 /RL]", "AHx:Default RL:Default"},
        {"/Filter 5", ""},
    };
    for (const auto& c : cases) {
        auto w = wrap_entry("2 0 R", {stream_object(c.entries, "xy")});
        ASSERT_EQ(w.object->type_name(), "CosStream");
        std::string got;
        for (const auto& f : w.object->linked("filters")) {
            if (!got.empty()) got += ' ';
            got += std::string(f->property("internalRepresentation")->as_str()) + ":" +
                   std::string(f->property("decodeParms")->as_str());
        }
        EXPECT_EQ(got, c.filters) << c.entries;
    }
}

TEST(BridgeCos, StreamProperties) {
    auto w = wrap_entry(
        "2 0 R",
        {"<< /Length 3 0 R /F << /X 1 >> /FFilter (a.txt) >>\nstream\nabc\nendstream", "3"});
    EXPECT_EQ(prop(w.object, "Length"), "Int(3)");
    EXPECT_EQ(prop(w.object, "realLength"), "Int(3)");
    EXPECT_EQ(prop(w.object, "FFilter"), "Str(\"a.txt\")");
    EXPECT_TRUE(prop(w.object, "F").starts_with("Str(\"Dict(CosDict { entries: ["));
    EXPECT_EQ(prop(w.object, "FDecodeParms"), "Null");
    EXPECT_EQ(prop(w.object, "streamKeywordCRLFCompliant"), "Bool(true)");

    auto real = wrap_entry("2 0 R", {"<< /Length 4.0 >>\nstream\nabcd\nendstream"});
    EXPECT_EQ(prop(real.object, "Length"), "Null");
}

// ---- document root ----------------------------------------------------------

ModelHandle root_of(const std::string& catalog_entries, std::vector<std::string> more = {},
                    const std::string& trailer = "") {
    std::vector<std::string> objects{"<< /Type /Catalog " + catalog_entries + " >>"};
    objects.insert(objects.end(), more.begin(), more.end());
    return bridge::cos::cos_document(load(build_pdf(objects, trailer)));
}

TEST(BridgeCos, DocumentCatalogFacts) {
    const struct {
        std::string catalog;
        std::string property;
        std::string expected;
    } cases[] = {
        {"/Requirements [<< /S /EnableJavaScripts >> << /S /Foo >>]", "Requirements",
         "Str(\"EnableJavaScripts Foo\")"},
        {"/Requirements [5 << /S (x) >> << /S /A >>]", "Requirements", "Str(\"A\")"},
        {"/Requirements []", "Requirements", "Str(\"\")"},
        {"/Requirements 5", "Requirements", "Str(\"\")"},
        {"", "Requirements", "Null"},
        {"/MarkInfo << /Marked (true) >>", "Marked", "Bool(false)"},
        {"/MarkInfo << /Marked true /Suspects true >>", "Marked", "Bool(true)"},
        {"/MarkInfo << /Marked true /Suspects true >>", "Suspects", "Bool(true)"},
        {"/MarkInfo << /Marked true /Suspects true >>", "MarkInfo", "Str(\"Marked&Suspects\")"},
        {"", "MarkInfo", "Null"},
        {"/ViewerPreferences << >>", "ViewerPreferences", "Str(\"\")"},
        {"/ViewerPreferences << >>", "DisplayDocTitle", "Null"},
        {"/ViewerPreferences << /DisplayDocTitle true >>", "DisplayDocTitle", "Bool(true)"},
        {"/NeedsRendering 1", "NeedsRendering", "Bool(false)"},
        {"/NeedsRendering true", "NeedsRendering", "Bool(true)"},
        {"/OCProperties null", "isOptionalContentPresent", "Bool(true)"},
        {"", "isOptionalContentPresent", "Bool(false)"},
        {"/PieceInfo 9 0 R", "containsPieceInfo", "Bool(true)"},
        {"/Names << /EmbeddedFiles null >>", "containsEmbeddedFiles", "Bool(true)"},
        {"/Names << >>", "containsEmbeddedFiles", "Bool(false)"},
        {"", "containsInfo", "Bool(false)"},
        {"", "headerVersion", "Real(1.7)"},
        {"", "header", "Str(\"%PDF-1.7\")"},
        {"", "headerByte1", "Int(226)"},
        {"", "postEOFDataSize", "Int(0)"},
        {"", "isLinearized", "Bool(false)"},
        {"", "nrIndirects", "Int(1)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(prop(root_of(c.catalog), c.property), c.expected)
            << c.catalog << " " << c.property;
}

TEST(BridgeCos, IdsOfTheTrailer) {
    auto root = root_of("", {}, "/ID [<0102> (AB)]");
    const std::string expected = std::string("\x01\x02") + "AB";
    EXPECT_EQ(root->property("lastID")->as_str(), expected);
    EXPECT_EQ(root->property("firstPageID")->as_str(), expected);
    EXPECT_EQ(root->property("lastIDValue")->as_str(), expected);
    auto none = root_of("");
    EXPECT_EQ(prop(none, "lastID"), "Null");
    auto empty = root_of("", {}, "/ID []");
    EXPECT_EQ(prop(empty, "lastID"), "Str(\"\")");
}

TEST(BridgeCos, IndirectObjects) {
    auto root = root_of("/X 3 0 R", {"<< >>", "[1]"});
    auto objs = root->linked("indirectObjects");
    ASSERT_EQ(objs.size(), 3u);
    EXPECT_EQ(objs[2]->id(), 3145730u);
    EXPECT_EQ(objs[2]->context_fragment(), "3 0 R");
    EXPECT_EQ(types(objs[2], "directObject"), "CosArray");
    EXPECT_EQ(prop(objs[2], "spacingCompliesPDFA"), "Bool(true)");
    EXPECT_EQ(types(root, "xref"), "CosXRef");
    EXPECT_EQ(prop(child(root, "xref"), "subsectionHeaderSpaceSeparated"), "Bool(true)");
    EXPECT_EQ(types(root, "document"), "PDDocument");
    EXPECT_EQ(count(root, "doc"), 0u);
    auto trailer = child(root, "trailer");
    EXPECT_EQ(prop(trailer, "keysString"), "Str(\"Size&Root\")");
    EXPECT_EQ(prop(trailer, "isEncrypted"), "Bool(false)");
    EXPECT_EQ(count(trailer, "Info"), 0u);
}

TEST(BridgeCos, EmbeddedFilesNameTree) {
    // The root's kid refers back to the root: each specification once.
    auto root = root_of("/Names << /EmbeddedFiles 2 0 R >>",
                        {"<< /Kids [3 0 R] /Names [(a.xml) 4 0 R (b.xml)] >>",
                         "<< /Kids [2 0 R] /Names [(c.xml) 5 0 R (d.xml) 6 0 R] >>",
                         "<< /Type /Filespec /F (a.xml) >>", "<< /F (c.xml) >>", "7"});
    auto specs = root->linked("EmbeddedFiles");
    ASSERT_EQ(specs.size(), 2u);
    EXPECT_EQ(prop(specs[0], "F"), "Str(\"a.xml\")");
    EXPECT_EQ(prop(specs[1], "F"), "Str(\"c.xml\")");
    EXPECT_EQ(specs[0]->type_name(), "CosFileSpecification");
}

TEST(BridgeCos, NameTreeWithSharedSubtreesIsWalkedOnce) {
    // Every node names the next one twice: 2^60 paths, 61 nodes.
    std::vector<std::string> objects{"<< /Type /Catalog /Names << /EmbeddedFiles 2 0 R >> >>"};
    const int levels = 60;
    for (int i = 0; i < levels; ++i)
        objects.push_back(fmt::format("<< /Kids [{0} 0 R {0} 0 R] >>", i + 3));
    objects.push_back(fmt::format("<< /Names [(leaf) {} 0 R] >>", levels + 3));
    objects.push_back("<< /Type /Filespec /F (leaf.xml) >>");
    auto root = bridge::cos::cos_document(load(build_pdf(objects)));
    auto specs = root->linked("EmbeddedFiles");
    ASSERT_EQ(specs.size(), 1u);
    EXPECT_EQ(prop(specs[0], "F"), "Str(\"leaf.xml\")");
}

TEST(BridgeCos, InformationDictionary) {
    const struct {
        std::string entry;
        std::string property;
        std::string expected;
    } cases[] = {
        {"/Title (Report\\000\\000)", "Title", "Str(\"Report\")"},
        {"/Title <FEFF00410042>", "Title", "Str(\"AB\")"},
        {"/Title <EFBBBF41>", "Title", "Str(\"A\")"},
        {"/Title 42", "Title", "Str(\"42\")"},
        {"/Title /Doc", "Title", "Str(\"/Doc\")"},
        {"/Title [(x)]", "Title", "Str(\"COSArray\")"},
        {"/Title << >>", "Title", "Str(\"COSDictionary\")"},
        {"/Title true", "Title", "Str(\"true\")"},
        {"/Title null", "Title", "Null"},
        {"", "Title", "Null"},
        {"/CreationDate 5", "CreationDate", "Null"},
        {"/ModDate (D:2024)", "doModDatesMatch", "Bool(false)"},
        {"", "doModDatesMatch", "Null"},
        {"", "XMPTitle", "Null"},
    };
    for (const auto& c : cases) {
        auto root = root_of("", {"<< " + c.entry + " >>"}, "/Info 2 0 R");
        auto info = child(child(root, "trailer"), "Info");
        ASSERT_TRUE(info) << c.entry;
        EXPECT_EQ(info->type_name(), "CosInfo");
        EXPECT_EQ(prop(info, c.property), c.expected) << c.entry;
        EXPECT_EQ(prop(root, "containsInfo"), "Bool(true)");
    }
}

}  // namespace
