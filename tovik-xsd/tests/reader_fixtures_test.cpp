// Malformed schema documents: each fixture gives exactly its reports (code and message).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "schema_processor/readers.hpp"
#include "support/memory_files.hpp"
#include "tovik_xsd/schemas_internals.hpp"

namespace {

using namespace tovik_xsd;
using namespace tovik_xsd::schemas_internals;
using schema_processor::parse_doc::ParseResult;
using tovik_xsd::testing::Files;

#define XS "{http://www.w3.org/2001/XMLSchema}"
#define HEAD                                                                          \
    "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:t' " \
    "xmlns:t='urn:t'>"
#define HEAD_NO_TNS "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
#define TAIL "</xs:schema>"

struct Report {
    std::uint32_t code;
    std::uint32_t level;
    std::string message;
    bool operator==(const Report&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Report& r) {
    return os << r.code << "/" << r.level << " " << r.message;
}

std::vector<Report> reader_reports(const schema_processor::ctxt::SchemaParserCtxt& c) {
    std::vector<Report> out;
    for (const auto& e : c.errors)
        if (e.domain == 16) out.push_back({e.code, e.level, e.message});
    return out;
}

struct Fixture {
    const char* name;
    Files files;  // "main.xsd" is read
    std::vector<Report> expected;
};

std::vector<Fixture> fixtures() {
    return {
        {"NotASchema",
         {{"main.xsd", "<foo/>"}},
         {{1772, 2, "The XML document 'main.xsd' is not a schema document.\n"}}},
        {"UnparsableImport",
         {{"main.xsd", HEAD "<xs:import namespace='urn:b' schemaLocation='bad.xsd'/>" TAIL},
          {"bad.xsd", "<xs:schema"}},
         {{3067, 2, "Element '" XS "import': Failed to parse the XML resource 'bad.xsd'.\n"}}},
        {"SelfInclude",
         {{"main.xsd", HEAD "<xs:include schemaLocation='main.xsd'/>" TAIL}},
         {{3050, 2,
           "Element '" XS "include': The schema document 'main.xsd' cannot include itself..\n"}}},
        {"IncludeNotFound",
         {{"main.xsd", HEAD "<xs:include schemaLocation='missing.xsd'/>" TAIL}},
         {{3050, 2,
           "Element '" XS "include': Failed to load the document 'missing.xsd' for inclusion.\n"}}},
        {"IncludeNamespaceMustBeAbsent",
         {{"main.xsd", HEAD_NO_TNS "<xs:include schemaLocation='inc.xsd'/>" TAIL},
          {"inc.xsd",
           "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:o'/>"}},
         {{3050, 2,
           "Element '" XS
           "include': The target namespace of the included/redefined schema 'inc.xsd' "
           "has to be absent, since the including/redefining schema has no target namespace.\n"}}},
        {"IncludeNamespaceDiffers",
         {{"main.xsd", HEAD "<xs:include schemaLocation='inc.xsd'/>" TAIL},
          {"inc.xsd",
           "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:o'/>"}},
         {{3050, 2,
           "Element '" XS "include': The target namespace 'urn:o' of the included/redefined schema "
           "'inc.xsd' differs from 'urn:t' of the including/redefining schema.\n"}}},
        {"RedefineNotFound",
         {{"main.xsd", HEAD "<xs:redefine schemaLocation='missing.xsd'/>" TAIL}},
         {{3081, 2,
           "Element '" XS
           "redefine': Failed to load the document 'missing.xsd' for redefinition.\n"}}},
        {"RedefinedSimpleTypeWithoutRestriction",
         {{"main.xsd", HEAD "<xs:redefine schemaLocation='r.xsd'><xs:simpleType name='s'><xs:list "
                            "itemType='xs:string'/></xs:simpleType></xs:redefine>" TAIL},
          {"r.xsd",
           HEAD "<xs:simpleType name='s'><xs:restriction base='xs:string'/></xs:simpleType>" TAIL}},
         {{3081, 2,
           "Element '" XS "simpleType': This is a redefinition, thus the <simpleType> must have a "
           "<restriction> child.\n"}}},
        {"SelfImport",
         {{"main.xsd", HEAD "<xs:import namespace='urn:x' schemaLocation='main.xsd'/>" TAIL}},
         {{3082, 2,
           "Element '" XS "import': The schema must not import/include/redefine itself.\n"}}},
        {"SecondImportLocation",
         {{"main.xsd", HEAD "<xs:import namespace='urn:a' schemaLocation='a.xsd'/>"
                            "<xs:import namespace='urn:a' schemaLocation='b.xsd'/>" TAIL},
          {"a.xsd",
           "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:a'/>"},
          {"b.xsd",
           "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:a'/>"}},
         {{3083, 1,
           "Element '" XS "import': Skipping import of schema located at 'b.xsd' for the namespace "
           "'urn:a', since this namespace was already imported with the schema located at "
           "'a.xsd'.\n"}}},
        {"ImportNotFound",
         {{"main.xsd", HEAD "<xs:import namespace='urn:a' schemaLocation='missing.xsd'/>" TAIL}},
         {{3084, 1,
           "Element '" XS "import': Failed to locate a schema at location 'missing.xsd'. Skipping "
           "the import.\n"}}},
        {"ImportOwnNamespace",
         {{"main.xsd", HEAD "<xs:import namespace='urn:t'/>" TAIL}},
         {{3064, 2,
           "Element '" XS
           "import': The value of the attribute 'namespace' must not match the target "
           "namespace 'urn:t' of the importing schema.\n"}}},
        {"ImportWithoutNamespace",
         {{"main.xsd", HEAD_NO_TNS "<xs:import/>" TAIL}},
         {{3065, 2,
           "Element '" XS "import': The attribute 'namespace' must be existent if the importing "
           "schema has no target namespace.\n"}}},
        {"TopLevelUnknown",
         {{"main.xsd", HEAD "<xs:foo/>" TAIL}},
         {{3033, 2,
           "Element '" XS "schema': The content is not valid. Expected is ((include | import | "
           "redefine | annotation)*, (((simpleType | complexType | group | attributeGroup) | "
           "element | attribute | notation), annotation*)*).\n"}}},
        {"ComplexContentEmpty",
         {{"main.xsd", HEAD "<xs:complexType name='c'><xs:complexContent/></xs:complexType>" TAIL}},
         {{3034, 2,
           "Element '" XS "complexContent': The content is not valid. Expected is (annotation?, "
           "(restriction | extension)).\n"}}},
        {"AttributeNotAllowed",
         {{"main.xsd", HEAD "<xs:element name='e' foo='1'/>" TAIL}},
         {{3035, 2, "Element '" XS "element': The attribute 'foo' is not allowed.\n"}}},
        {"ElementWithoutName",
         {{"main.xsd", HEAD "<xs:element/>" TAIL}},
         {{3036, 2, "Element '" XS "element': The attribute 'name' is required but missing.\n"}}},
        {"BadBlock",
         {{"main.xsd", HEAD "<xs:element name='e' block='bogus'/>" TAIL}},
         {{3037, 2,
           "Element '" XS
           "element', attribute 'block': The value 'bogus' is not valid. Expected is "
           "'(#all | List of (extension | restriction | substitution))'.\n"}}},
        {"DefaultAndFixedElement",
         {{"main.xsd", HEAD "<xs:element name='e' default='a' fixed='b'/>" TAIL}},
         {{3038, 2,
           "Element '" XS
           "element': The attributes 'default' and 'fixed' are mutually exclusive.\n"}}},
        {"RefAndName",
         {{"main.xsd",
           HEAD "<xs:element name='e'/><xs:complexType name='c'><xs:sequence><xs:element "
                "ref='t:e' name='x'/></xs:sequence></xs:complexType>" TAIL}},
         {{3039, 2,
           "Element '" XS "element': The attributes 'ref' and 'name' are mutually exclusive.\n"}}},
        {"RefWithType",
         {{"main.xsd", HEAD
           "<xs:element name='e'/><xs:complexType name='c'><xs:sequence><xs:element "
           "ref='t:e' type='xs:string' form='qualified'/></xs:sequence></xs:complexType>" TAIL}},
         {{3040, 2,
           "Element '" XS
           "element', attribute 'type': Only the attributes 'minOccurs', 'maxOccurs' "
           "and 'id' are allowed in addition to 'ref'.\n"}}},
        {"TypeAndAnonymousType",
         {{"main.xsd",
           HEAD "<xs:element name='e' type='xs:string'><xs:complexType/></xs:element>" TAIL}},
         {{3041, 2,
           "Element '" XS "element': The attribute 'type' and the <complexType> child are "
           "mutually exclusive.\n"}}},
        {"TypeAndAnonymousSimpleType",
         {{"main.xsd", HEAD "<xs:element name='e' type='xs:string'><xs:simpleType><xs:restriction "
                            "base='xs:string'/></xs:simpleType></xs:element>" TAIL}},
         {{3041, 2,
           "Element '" XS "element': The attribute 'type' and the <simpleType> child are "
           "mutually exclusive.\n"}}},
        {"MinAboveMax",
         {{"main.xsd", HEAD "<xs:group name='g'><xs:sequence><xs:element name='a' minOccurs='3' "
                            "maxOccurs='2'/></xs:sequence></xs:group>" TAIL}},
         {{3043, 2,
           "Element '" XS "element', attribute 'minOccurs': The value must not be greater than the "
           "value of 'maxOccurs'.\n"}}},
        {"MaxZero",
         {{"main.xsd", HEAD "<xs:group name='g'><xs:sequence><xs:element name='a' maxOccurs='0'/>"
                            "</xs:sequence></xs:group>" TAIL}},
         {{3044, 2,
           "Element '" XS
           "element', attribute 'maxOccurs': The value must be greater than or equal to 1.\n"}}},
        {"DefaultAndFixedAttribute",
         {{"main.xsd", HEAD "<xs:attribute name='a' default='x' fixed='y'/>" TAIL}},
         {{3051, 2,
           "attribute decl. '{urn:t}a': The attributes 'default' and 'fixed' are mutually "
           "exclusive.\n"}}},
        {"DefaultNeedsOptional",
         {{"main.xsd", HEAD "<xs:attributeGroup name='g'><xs:attribute name='a' default='x' "
                            "use='required'/></xs:attributeGroup>" TAIL}},
         {{3052, 2,
           "Element '" XS "attribute': The value of the attribute 'use' must be 'optional' if the "
           "attribute 'default' is present.\n"}}},
        {"SimpleTypeOnReference",
         {{"main.xsd",
           HEAD "<xs:attribute name='a'/><xs:attributeGroup name='g'><xs:attribute "
                "ref='t:a'><xs:simpleType><xs:restriction base='xs:string'/></xs:simpleType>"
                "</xs:attribute></xs:attributeGroup>" TAIL}},
         {{3054, 2,
           "Element '" XS "attribute': The content is not valid. Expected is (annotation?).\n"}}},
        {"TypeAndSimpleType",
         {{"main.xsd",
           HEAD "<xs:attribute name='a' type='xs:string'><xs:simpleType><xs:restriction "
                "base='xs:string'/></xs:simpleType></xs:attribute>" TAIL}},
         {{3055, 2,
           "Element '" XS "attribute': The attribute 'type' and the <simpleType> child are "
           "mutually exclusive.\n"}}},
        {"AttributeNamedXmlns",
         {{"main.xsd", HEAD "<xs:attribute name='xmlns'/>" TAIL}},
         {{3056, 2,
           "Element '" XS
           "attribute', attribute 'name': The value of the attribute must not match 'xmlns'.\n"}}},
        {"InstanceNamespace",
         {{"main.xsd",
           "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' "
           "targetNamespace='http://www.w3.org/2001/XMLSchema-instance'><xs:attribute "
           "name='a'/>" TAIL}},
         {{3057, 2,
           "Element '" XS "attribute': The target namespace must not match "
           "'http://www.w3.org/2001/XMLSchema-instance'.\n"}}},
        {"PointlessProhibition",
         {{"main.xsd", HEAD "<xs:attributeGroup name='g'><xs:attribute name='a' use='prohibited'/>"
                            "</xs:attributeGroup>" TAIL}},
         {{3086, 1,
           "Element '" XS "attribute': Skipping attribute use prohibition, since it is pointless "
           "inside an <attributeGroup>.\n"}}},
        {"AllWithUnboundedElement",
         {{"main.xsd", HEAD "<xs:complexType name='c'><xs:all><xs:element name='a' maxOccurs='2'/>"
                            "</xs:all></xs:complexType>" TAIL}},
         {{3091, 2, "Element '" XS "element': Invalid value for maxOccurs (must be 0 or 1).\n"}}},
        {"BadAttributeFormDefault",
         {{"main.xsd",
           "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' "
           "attributeFormDefault='bad'/>"}},
         {{1701, 2,
           "Element '" XS
           "schema', attribute 'attributeFormDefault': The value 'bad' is not valid. "
           "Expected is '(qualified | unqualified)'.\n"}}},
        {"BadElementFormDefault",
         {{"main.xsd",
           "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' "
           "elementFormDefault='Qualified'><xs:element/></xs:schema>"}},
         {{1705, 2,
           "Element '" XS "schema', attribute 'elementFormDefault': The value 'Qualified' is not "
           "valid. Expected is '(qualified | unqualified)'.\n"}}},
        {"FacetWithoutValue",
         {{"main.xsd", HEAD "<xs:simpleType name='s'><xs:restriction base='xs:string'><xs:length/>"
                            "</xs:restriction></xs:simpleType>" TAIL}},
         {{1708, 2, "Facet length has no value\n"}}},
        {"BadBoolean",
         {{"main.xsd", HEAD "<xs:element name='e' nillable='yes'/>" TAIL}},
         {{1714, 2,
           "Element '" XS "element', attribute 'nillable': 'yes' is not a valid value of the "
           "atomic type 'xs:boolean'.\n"}}},
        {"NotationWithoutName",
         {{"main.xsd", HEAD "<xs:notation public='p'/>" TAIL}},
         {{1723, 2, "Notation has no name\n"}}},
        {"FacetChild",
         {{"main.xsd", HEAD "<xs:simpleType name='s'><xs:restriction base='xs:string'><xs:length "
                            "value='1'><xs:annotation/><xs:foo/></xs:length></xs:restriction>"
                            "</xs:simpleType>" TAIL}},
         {{1740, 2, "Facet length has unexpected child content\n"}}},
        {"BadUse",
         {{"main.xsd", HEAD "<xs:attributeGroup name='g'><xs:attribute name='a' use='Optional'/>"
                            "</xs:attributeGroup>" TAIL}},
         {{1774, 2,
           "Element '" XS
           "attribute', attribute 'use': The value 'Optional' is not valid. Expected "
           "is '(optional | prohibited | required)'.\n"}}},
        {"AnyInsideNamespaceList",
         {{"main.xsd",
           HEAD "<xs:complexType name='c'><xs:sequence><xs:any namespace='urn:x ##any'/>"
                "</xs:sequence></xs:complexType>" TAIL}},
         {{1792, 2,
           "Element '" XS
           "any', attribute 'namespace': The value '##any' is not valid. Expected is "
           "'((##any | ##other) | List of (xs:anyURI | (##targetNamespace | ##local)))'.\n"}}},
        {"ListWithoutItemType",
         {{"main.xsd", HEAD "<xs:simpleType name='l'><xs:list/></xs:simpleType>" TAIL}},
         {{3000, 2,
           "Element '" XS
           "list': Either the attribute 'itemType' or the <simpleType> child must be present.\n"},
          {3000, 2,
           "Element '" XS
           "list': Either the attribute 'itemType' or the <simpleType> child must be present.\n"}}},
        {"ReferenceNotImported",
         {{"main.xsd", HEAD "<xs:element name='e' type='u:x' xmlns:u='urn:u'/>" TAIL}},
         {{3004, 2,
           "Element '" XS
           "element', attribute 'type': References from this schema to components in "
           "the namespace 'urn:u' are not allowed, since not indicated by an import "
           "statement.\n"}}},
        {"RestrictionWithoutBase",
         {{"main.xsd", HEAD "<xs:simpleType name='s'><xs:restriction/></xs:simpleType>" TAIL}},
         {{3005, 2,
           "Element '" XS "restriction': Either the attribute 'base' or a <simpleType> child must "
           "be present.\n"}}},
        {"EmptyUnion",
         {{"main.xsd", HEAD "<xs:simpleType name='u'><xs:union/></xs:simpleType>" TAIL}},
         {{3007, 2,
           "Element '" XS "union': Either the attribute 'memberTypes' or at least one <simpleType> "
           "child must be present.\n"}}},
    };
}

class ReaderFixtures : public ::testing::TestWithParam<Fixture> {};

TEST_P(ReaderFixtures, GiveExactlyTheirReports) {
    auto set = tovik_xsd::testing::read_set(GetParam().files, "main.xsd");
    EXPECT_FALSE(set.result.is_failure());
    EXPECT_EQ(reader_reports(*set.ctxt), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Malformed, ReaderFixtures, ::testing::ValuesIn(fixtures()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReaderDocuments, NothingToReadIsAFailure) {
    auto c =
        schema_processor::ctxt::SchemaParserCtxt::with_dict("x", tovik_xml::dict::Dict::create());
    ParseResult r = schema_processor::parse_doc::add_schema_doc(*c, BUCKET_MAIN, {}, 0,
                                                                std::nullopt, {}, {}, {});
    EXPECT_TRUE(r.is_failure());
    EXPECT_EQ(reader_reports(*c),
              (std::vector<Report>{{1758, 2,
                                    "No information for parsing was provided with the given "
                                    "schema parser context.\n"}}));
}

TEST(ReaderDocuments, DocumentWithoutRootElement) {
    auto c =
        schema_processor::ctxt::SchemaParserCtxt::with_dict("x", tovik_xml::dict::Dict::create());
    auto doc = std::make_unique<tovik_xml::tree::Document>(c->dict);
    doc->url = "empty.xml";
    std::uint32_t id = push_record(c->schema().documents, std::move(doc));
    ParseResult r = schema_processor::parse_doc::add_schema_doc(*c, BUCKET_MAIN, {}, id,
                                                                std::nullopt, {}, {}, {});
    EXPECT_EQ(r.tag, 1);
    EXPECT_EQ(
        reader_reports(*c),
        (std::vector<Report>{{1759, 2, "The document 'empty.xml' has no document element.\n"}}));
}

TEST(ReaderDocuments, UnknownFacetElement) {
    auto set =
        tovik_xsd::testing::read_set({{"main.xsd", HEAD "<xs:foo value='1'/>" TAIL}}, "main.xsd");
    auto& c = *set.ctxt;
    c.errors.clear();
    const auto& d = c.schema().doc(1);
    NodeId root = d.node(1).first_child;
    NodeId foo = d.node(root).first_child;
    EXPECT_EQ(schema_processor::parse_simple::parse_facet(c, 1, foo), 0u);
    EXPECT_EQ(reader_reports(c), (std::vector<Report>{{1741, 2, "Unknown facet type foo\n"}}));
}

TEST(ReaderDocuments, ChameleonIncludeIsReadOncePerNamespace) {
    Files files{
        {"main.xsd", HEAD
         "<xs:import namespace='urn:b' schemaLocation='b.xsd'/>"
         "<xs:include schemaLocation='cham.xsd'/><xs:include schemaLocation='cham.xsd'/>" TAIL},
        {"b.xsd",
         "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:b'>"
         "<xs:include schemaLocation='cham.xsd'/></xs:schema>"},
        {"cham.xsd",
         HEAD_NO_TNS "<xs:element name='c' type='ct'/><xs:complexType name='ct'/>" TAIL}};
    auto set = tovik_xsd::testing::read_set(files, "main.xsd");
    EXPECT_TRUE(set.result.is_ok());
    EXPECT_TRUE(reader_reports(*set.ctxt).empty());
    const Schema& s = set.ctxt->schema();
    std::vector<std::string> element_ns, type_ref_ns;
    for (const auto& e : s.elements) {
        element_ns.push_back(e.target_ns.str());
        type_ref_ns.push_back(e.type_ns.str());
    }
    std::sort(element_ns.begin(), element_ns.end());
    std::sort(type_ref_ns.begin(), type_ref_ns.end());
    EXPECT_EQ(element_ns, (std::vector<std::string>{"urn:b", "urn:t"}));
    // Unprefixed references of the chameleon take the including namespace.
    EXPECT_EQ(type_ref_ns, (std::vector<std::string>{"urn:b", "urn:t"}));
    int chameleon_buckets = 0;
    for (const auto& b : s.buckets)
        if (b.location.view() == "cham.xsd") ++chameleon_buckets;
    EXPECT_EQ(chameleon_buckets, 2);
}

TEST(ReaderDocuments, OneLocationImportedTwiceLoadsOnce) {
    Files files{{"main.xsd", HEAD "<xs:import namespace='urn:a' schemaLocation='a.xsd'/>"
                                  "<xs:import namespace='urn:a' schemaLocation='a.xsd'/>" TAIL},
                {"a.xsd",
                 "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' "
                 "targetNamespace='urn:a'><xs:element name='x'/></xs:schema>"}};
    auto c = schema_processor::ctxt::SchemaParserCtxt::with_dict("main.xsd",
                                                                 tovik_xml::dict::Dict::create());
    auto loader = std::make_shared<tovik_xsd::testing::MemoryLoader>(files);
    c->resource_loader = loader;
    auto r = schema_processor::parse_doc::read_schema_set(*c, "main.xsd");
    EXPECT_TRUE(r.is_ok());
    EXPECT_TRUE(reader_reports(*c).empty());
    EXPECT_EQ(loader->requests, 2);  // main.xsd and a.xsd
    EXPECT_EQ(c->schema().elements.size(), 1u);
    const auto& rels = c->schema().bucket(1).relations;
    ASSERT_EQ(rels.size(), 2u);
    EXPECT_EQ(rels[0].bucket, 2u);
    EXPECT_EQ(rels[1].bucket, 2u);
}

// A chain of includes deeper than the nesting limit ends with one report instead of a deep
// recursion.
TEST(ReaderDocuments, IncludeChainStopsAtTheNestingLimit) {
    Files files;
    for (int i = 0; i < 400; ++i)
        files["d" + std::to_string(i) + ".xsd"] =
            HEAD "<xs:include schemaLocation='d" + std::to_string(i + 1) + ".xsd'/>" TAIL;
    files["d400.xsd"] = HEAD TAIL;
    auto set = tovik_xsd::testing::read_set(files, "d0.xsd");
    EXPECT_FALSE(set.result.is_failure());
    auto reports = reader_reports(*set.ctxt);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0],
              (Report{3069, 2,
                      "Element '" XS "schema': Schema components are nested deeper than 256 "
                      "levels; the content of this element is not read.\n"}));
}

}  // namespace
