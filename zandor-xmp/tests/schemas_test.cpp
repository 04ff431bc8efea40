#include <gtest/gtest.h>

#include <zandor_xmp/namespaces.hpp>
#include <zandor_xmp/schemas.hpp>

using namespace zandor_xmp;
using namespace zandor_xmp::schemas;

namespace {

XmpNode simple(std::string text, std::string ns_uri = "urn:x", std::string name = "p") {
    return XmpNode{std::move(ns_uri), "", std::move(name), std::nullopt,
                   XmpSimple{std::move(text)}};
}

XmpNode array(ArrayKind kind, std::vector<XmpNode> items, std::string ns_uri = "urn:x",
              std::string name = "p") {
    return XmpNode{std::move(ns_uri), "", std::move(name), std::nullopt,
                   XmpArray{kind, std::move(items)}};
}

XmpNode structure(std::vector<XmpNode> fields, std::string ns_uri = "urn:x",
                  std::string name = "p") {
    return XmpNode{std::move(ns_uri), "", std::move(name), std::nullopt,
                   XmpStruct{std::move(fields)}};
}

XmpNode with_lang(XmpNode n, std::string lang) {
    n.lang = std::move(lang);
    return n;
}

}  // namespace

TEST(XmpSchemas, SimplifiedType) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"", "text"},
                 {"   ", "text"},
                 {"Bag", "bag text"},
                 {"Alt", "alt text"},
                 {"Seq", "seq text"},
                 {"Lang Alt", "lang alt"},
                 {"open choice", "text"},
                 {"Closed Choice of Text", "text"},
                 {"Closed Choice of Integer", "integer"},
                 {"Open Choice of Text", "text"},
                 {"Bag ProperName", "bag propername"},
                 {"MIMEType", "mimetype"},
                 {"GPSCoordinate", "gpscoordinate"}};
    for (const auto& c : cases) EXPECT_EQ(simplified_type(c.in), c.out) << c.in;
}

TEST(XmpSchemas, BaseTypePatterns) {
    const ValidatorsContainer c = container_pdfa2_3();
    struct Case {
        const char* type;
        const char* value;
        bool valid;
    } cases[] = {
        {"boolean", "True", true},
        {"boolean", "true", false},
        {"boolean", " True", false},
        {"integer", "+12", true},
        {"integer", "-0", true},
        {"integer", "1.0", false},
        {"integer", "", false},
        {"real", "0.5", true},
        {"real", ".5", true},
        {"real", "5.", true},
        {"real", "-3", true},
        {"real", "+3", true},
        {"real", "e5", false},
        {"real", "1e5", false},
        {"real", "1.5x", false},
        {"text", "", true},
        {"rational", "anything", true},
        {"locale", "a\nb", true},
        {"mimetype", "application/pdf", true},
        {"mimetype", "pdf", false},
        {"date", "2023", true},
        {"date", "2023-05", true},
        {"date", "2023-05-17T10:20", true},
        {"date", "2023-05-17T10:20:30.5+02:00", true},
        {"date", "-0044-03-15", true},
        {"date", "2023-5-17", false},
        {"date", "2023-05-17T10", false},
        {"date", "2023-05-17 10:20", false},
        {"date", "2023-05-17\n", false},
    };
    for (const auto& k : cases)
        EXPECT_EQ(c.validate(simple(k.value), k.type), k.valid) << k.type << " " << k.value;

    const ValidatorsContainer a1 = container_pdfa1();
    EXPECT_TRUE(a1.validate(simple("12,34,56N"), "GPSCoordinate"));
    EXPECT_TRUE(c.validate(simple("12,34,56N"), "GPSCoordinate"));
    for (const char* v : {"12,34.5N", "2,3.5W", "123,45,30E"}) {
        EXPECT_FALSE(a1.validate(simple(v), "gpscoordinate")) << v;
        EXPECT_TRUE(c.validate(simple(v), "gpscoordinate")) << v;
    }
    // Text types reject arrays and structures; a URI value is tested on its text.
    EXPECT_FALSE(c.validate(array(ArrayKind::Bag, {}), "text"));
    EXPECT_FALSE(c.validate(structure({}), "text"));
    XmpNode uri{"urn:x", "", "p", std::nullopt, XmpUri{"12"}};
    EXPECT_TRUE(c.validate(uri, "integer"));
    EXPECT_FALSE(c.validate(simple("x"), "unknown"));
}

TEST(XmpSchemas, ArraysLangAltAndStructs) {
    const ValidatorsContainer c = container_pdfa2_3();
    EXPECT_FALSE(c.validate(array(ArrayKind::Seq, {simple("a")}), "bag text"));
    EXPECT_TRUE(c.validate(array(ArrayKind::Bag, {}), "Bag Text"));
    EXPECT_FALSE(c.validate(array(ArrayKind::Seq, {simple("x")}), "seq integer"));
    EXPECT_TRUE(c.validate(array(ArrayKind::Seq, {simple("1"), simple("2")}), "seq integer"));

    EXPECT_TRUE(c.validate(array(ArrayKind::Alt, {}), "lang alt"));
    EXPECT_TRUE(
        c.validate(array(ArrayKind::Alt, {simple("a"), with_lang(simple("b"), "de")}), "lang alt"));
    EXPECT_FALSE(c.validate(array(ArrayKind::Alt, {simple("a")}), "lang alt"));
    EXPECT_FALSE(c.validate(array(ArrayKind::Bag, {with_lang(simple("b"), "de")}), "lang alt"));

    const std::string dim(ns::ST_DIM);
    auto dims =
        structure({simple("1", dim, "w"), simple("2.5", dim, "h"), simple("cm", dim, "unit")});
    EXPECT_TRUE(c.validate(dims, "Dimensions"));
    auto extra = dims;
    std::get<XmpStruct>(extra.value).fields.push_back(simple("3", dim, "depth"));
    EXPECT_FALSE(c.validate(extra, "dimensions"));
    EXPECT_FALSE(c.validate(structure({simple("1", "urn:other", "w")}), "dimensions"));
    EXPECT_FALSE(c.validate(structure({simple("x", dim, "w")}), "dimensions"));
    EXPECT_TRUE(c.validate(structure({}), "dimensions"));
    EXPECT_FALSE(c.validate(simple("1"), "dimensions"));

    const std::string dm(ns::XMP_DM);
    EXPECT_TRUE(c.validate(structure({array(ArrayKind::Bag, {}, dm, "startTime")}), "marker"));
}

TEST(XmpSchemas, Definitions) {
    SchemasDefinition a1(container_pdfa1());
    a1.register_property("urn:x", "fonts", "Bag Font");
    EXPECT_FALSE(a1.is_defined_property(simple("", "urn:x", "fonts")));
    SchemasDefinition a2(container_pdfa2_3());
    a2.register_property("urn:x", "fonts", "Bag Font");
    a2.register_property("urn:x", "fonts", "Text");
    ASSERT_NE(a2.defined_type(simple("", "urn:x", "fonts")), nullptr);
    EXPECT_EQ(*a2.defined_type(simple("", "urn:x", "fonts")), "Bag Font");
    EXPECT_EQ(a2.corresponds_defined_type(simple("", "urn:x", "other")), std::nullopt);
    EXPECT_EQ(a2.corresponds_defined_type(simple("x", "urn:x", "fonts")), false);
    EXPECT_EQ(a2.corresponds_defined_type(array(ArrayKind::Bag, {}, "urn:x", "fonts")), true);
}

TEST(XmpSchemas, Predefined) {
    const auto& a1 = predefined_pdfa1();
    const auto& a2 = predefined_pdfa2_3();
    EXPECT_EQ(a1.property_count(), 172u);
    EXPECT_EQ(a2.property_count(), 277u);
    const std::string dc(ns::DC);
    EXPECT_EQ(*a1.defined_type(simple("", dc, "title")), "lang alt");
    EXPECT_EQ(*a2.defined_type(simple("", dc, "title")), "lang alt");
    EXPECT_FALSE(a1.is_defined_property(simple("", std::string(ns::XMP_DM), "tempo")));
    EXPECT_TRUE(a2.is_defined_property(simple("", std::string(ns::XMP_DM), "tempo")));
    EXPECT_TRUE(a1.is_defined_property(simple("", std::string(ns::EXIF), "MakerNote")));
    EXPECT_FALSE(a2.is_defined_property(simple("", std::string(ns::EXIF), "MakerNote")));
    for (const char* p : {"part", "amd", "conformance"}) {
        EXPECT_TRUE(a1.is_defined_property(simple("", std::string(ns::PDFAID), p))) << p;
        EXPECT_TRUE(a2.is_defined_property(simple("", std::string(ns::PDFAID), p))) << p;
    }
    EXPECT_FALSE(a1.is_defined_property(simple("", std::string(ns::PDFAID), "corr")));
    EXPECT_TRUE(a2.is_defined_property(simple("", std::string(ns::PDFAID), "corr")));
    auto cats =
        array(ArrayKind::Bag, {simple("a")}, std::string(ns::PHOTOSHOP), "SupplementalCategories");
    EXPECT_EQ(a2.corresponds_defined_type(cats), true);
    EXPECT_EQ(a1.corresponds_defined_type(cats), false);
    EXPECT_FALSE(a1.is_defined_property(simple("", std::string(ns::XMP), "Rating")));
    EXPECT_FALSE(a1.is_defined_property(simple("", "http://purl.org/dc/elements/1.1", "title")));
}

namespace {

const std::string S(ns::PDFA_SCHEMA), P(ns::PDFA_PROPERTY), T(ns::PDFA_TYPE), F(ns::PDFA_FIELD);

XmpNode prop(std::string name, std::string type) {
    return structure({simple(std::move(name), P, "name"), simple(std::move(type), P, "valueType"),
                      simple("internal", P, "category")});
}

XmpNode schema(std::string ns_uri, std::vector<XmpNode> props, std::vector<XmpNode> types = {},
               bool with_types = false) {
    std::vector<XmpNode> fields = {simple("Example", S, "schema"),
                                   simple(std::move(ns_uri), S, "namespaceURI"),
                                   array(ArrayKind::Seq, std::move(props), S, "property")};
    if (with_types) fields.push_back(array(ArrayKind::Seq, std::move(types), S, "valueType"));
    return structure(std::move(fields));
}

XmpNode schemas_property(std::vector<XmpNode> items) {
    return array(ArrayKind::Bag, std::move(items), std::string(ns::PDFA_EXTENSION), "schemas");
}

XmpNode value_type(std::string name, std::optional<std::string> ns_uri,
                   std::vector<XmpNode> fields) {
    std::vector<XmpNode> f = {simple(std::move(name), T, "type")};
    if (ns_uri) f.push_back(simple(*ns_uri, T, "namespaceURI"));
    f.push_back(array(ArrayKind::Seq, std::move(fields), T, "field"));
    return structure(std::move(f));
}

XmpNode field(std::string name, std::string type) {
    return structure({simple(std::move(name), F, "name"), simple(std::move(type), F, "valueType")});
}

}  // namespace

TEST(XmpSchemas, ExtensionSchemas) {
    EXPECT_TRUE(extension_schemas(nullptr, false).empty());
    auto textual = simple("x", std::string(ns::PDFA_EXTENSION), "schemas");
    EXPECT_TRUE(extension_schemas(&textual, false).empty());
    auto empty = schemas_property({});
    EXPECT_TRUE(extension_schemas(&empty, false).empty());

    auto props = schemas_property(
        {schema("urn:ex",
                {prop("a", "Text"), prop("b", "Bag Font"), prop("c", "MyType"), prop("d", "Point"),
                 prop("a", "Integer"), prop("e", "Date")},
                {value_type("Point", "urn:pt", {field("x", "Integer"), field("y", "Integer")}),
                 value_type("Date", std::nullopt, {})},
                true)});
    auto a2 = extension_schemas(&props, false);
    ASSERT_EQ(a2.size(), 1u);
    const SchemasDefinition& d = a2.at("urn:ex");
    EXPECT_TRUE(d.is_defined_property(simple("", "urn:ex", "a")));
    EXPECT_EQ(*d.defined_type(simple("", "urn:ex", "a")), "Text");
    EXPECT_TRUE(d.is_defined_property(simple("", "urn:ex", "b")));
    EXPECT_FALSE(d.is_defined_property(simple("", "urn:ex", "c")));
    auto point = structure({simple("1", "urn:pt", "x"), simple("2", "urn:pt", "y")}, "urn:ex", "d");
    EXPECT_EQ(d.corresponds_defined_type(point), true);
    auto bad_point = structure({simple("1", "urn:other", "x")}, "urn:ex", "d");
    EXPECT_EQ(d.corresponds_defined_type(bad_point), false);
    // The schema's own Date type replaces the date check in its container only.
    EXPECT_EQ(d.corresponds_defined_type(simple("not a date", "urn:ex", "e")), true);
    EXPECT_FALSE(predefined_pdfa2_3().container().validate(simple("not a date"), "Date"));

    auto a1 = extension_schemas(&props, true);
    EXPECT_FALSE(a1.at("urn:ex").is_defined_property(simple("", "urn:ex", "b")));

    // A schema without namespaceURI is left out; a later description of a namespace wins.
    auto twice = schemas_property(
        {structure({array(ArrayKind::Seq, {prop("a", "Text")}, S, "property")}),
         schema("urn:ex", {prop("a", "Text")}), schema("urn:ex", {prop("z", "Text")})});
    auto r = extension_schemas(&twice, false);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_FALSE(r.at("urn:ex").is_defined_property(simple("", "urn:ex", "a")));
    EXPECT_TRUE(r.at("urn:ex").is_defined_property(simple("", "urn:ex", "z")));
}
