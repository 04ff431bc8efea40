// Type Derivation OK for simple and complex types on a compiled schema, and what a failed
// construction keeps.
#include <gtest/gtest.h>

#include <tovik_xml/regexp.hpp>

#include "schema_processor/fixup.hpp"
#include "support/check_ctxt.hpp"
#include "support/memory_files.hpp"
#include "tovik_xsd/api.hpp"

namespace {

using namespace tovik_xsd;
using namespace tovik_xsd::schemas_internals;
using tovik_xsd::testing::CheckCtxt;
namespace xs = tovik_xsd::schema_processor;

constexpr const char* TYPES =
    "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
    "<xs:simpleType name='i'><xs:restriction base='xs:int'/></xs:simpleType>"
    "<xs:simpleType name='u'><xs:union memberTypes='i xs:date'/></xs:simpleType>"
    "<xs:simpleType name='i2'><xs:restriction base='i'><xs:maxInclusive value='9'/>"
    "</xs:restriction></xs:simpleType>"
    "<xs:simpleType name='l'><xs:list itemType='xs:int'/></xs:simpleType>"
    "<xs:complexType name='b'><xs:sequence><xs:element name='x'/></xs:sequence></xs:complexType>"
    "<xs:complexType name='e'><xs:complexContent><xs:extension base='b'><xs:sequence>"
    "<xs:element name='y'/></xs:sequence></xs:extension></xs:complexContent></xs:complexType>"
    "<xs:complexType name='r'><xs:complexContent><xs:restriction base='e'><xs:sequence>"
    "<xs:element name='x'/><xs:element name='y'/></xs:sequence></xs:restriction>"
    "</xs:complexContent></xs:complexType>"
    "<xs:complexType name='other'/>"
    "<xs:complexType name='sc'><xs:simpleContent><xs:extension base='i'/></xs:simpleContent>"
    "</xs:complexType>"
    "</xs:schema>";

struct DerivationCase {
    const char* derived;
    const char* base;
    std::uint32_t subset;
    bool ok;
};

class TypeDerivationOk : public ::testing::TestWithParam<DerivationCase> {};

TEST_P(TypeDerivationOk, AnswersAsTheRecommendationSays) {
    static std::shared_ptr<Schema> s = [] {
        api::Builder b;
        b.add_file("t.xsd", TYPES);
        auto v = std::move(b).compile_entry("t.xsd");
        EXPECT_TRUE(v.has_value()) << (v ? "" : v.error().display());
        return v ? v->schema : nullptr;
    }();
    ASSERT_TRUE(s);
    auto id = [&](std::string_view n) {
        return n.starts_with("xs:") ? s->get_type(n.substr(3), XSD_NS)
                                    : s->get_type(n, std::nullopt);
    };
    const auto& c = GetParam();
    std::uint32_t d = id(c.derived), b = id(c.base);
    ASSERT_NE(d, 0u);
    ASSERT_NE(b, 0u);
    CheckCtxt ctxt(*s);
    EXPECT_EQ(xs::check_complex::check_cos_derived_ok(ctxt, d, b, c.subset) == 0, c.ok)
        << c.derived << " from " << c.base << " with subset " << c.subset;
    EXPECT_TRUE(ctxt.reports.empty());
}

constexpr std::uint32_t R = xs::SUBSET_RESTRICTION, E = xs::SUBSET_EXTENSION;

INSTANTIATE_TEST_SUITE_P(
    Types, TypeDerivationOk,
    ::testing::Values(
        DerivationCase{"i", "i", R | E, true}, DerivationCase{"i", "xs:int", 0, true},
        DerivationCase{"i2", "xs:decimal", 0, true},
        DerivationCase{"xs:decimal", "xs:int", 0, false},
        DerivationCase{"i", "xs:string", 0, false}, DerivationCase{"i2", "u", 0, true},
        DerivationCase{"xs:date", "u", 0, true}, DerivationCase{"i2", "xs:int", R, false},
        DerivationCase{"l", "xs:anySimpleType", 0, true},
        DerivationCase{"u", "xs:anySimpleType", 0, true}, DerivationCase{"e", "b", 0, true},
        DerivationCase{"e", "b", E, false}, DerivationCase{"e", "b", R, true},
        DerivationCase{"r", "b", 0, true}, DerivationCase{"r", "b", R, false},
        DerivationCase{"r", "b", E, false}, DerivationCase{"r", "r", R | E, true},
        DerivationCase{"r", "xs:anyType", 0, true}, DerivationCase{"e", "other", 0, false},
        DerivationCase{"sc", "i", 0, true}, DerivationCase{"sc", "xs:anyType", 0, true}));

// Runs the reader and the fixup pass without finishing, so that the schema can be inspected.
struct Fixed {
    std::unique_ptr<xs::ctxt::SchemaParserCtxt> ctxt;
    bool internal = false;
};
Fixed fix(std::string body) {
    auto set = tovik_xsd::testing::read_set(
        {{"m.xsd",
          "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>" + body + "</xs:schema>"}},
        "m.xsd");
    Fixed f{std::move(set.ctxt)};
    f.internal = xs::fixup::fixup_components(*f.ctxt, f.ctxt->constructor.main_bucket);
    return f;
}

TEST(FixupPass, AModelThatIsNotDeterministIsKept) {
    Fixed f =
        fix("<xs:complexType name='c'><xs:choice><xs:element name='a'/><xs:sequence>"
            "<xs:element name='a'/><xs:element name='b'/></xs:sequence></xs:choice>"
            "</xs:complexType>");
    EXPECT_FALSE(f.internal);
    ASSERT_EQ(f.ctxt->errors.size(), 1u);
    EXPECT_EQ(f.ctxt->errors[0].code, 3070u);
    const Schema& s = f.ctxt->schema();
    std::uint32_t c = s.get_type("c", std::nullopt);
    ASSERT_TRUE(s.type(c).content_model);
    EXPECT_FALSE(s.type(c).content_model->is_determinist());
    // The pass leaves its lists empty, and a second pass has nothing to do.
    EXPECT_TRUE(f.ctxt->constructor.pending.empty());
    EXPECT_TRUE(f.ctxt->constructor.redefs.empty());
    EXPECT_TRUE(f.ctxt->constructor.subst_groups.empty());
    EXPECT_FALSE(xs::fixup::fixup_components(*f.ctxt, f.ctxt->constructor.main_bucket));
    EXPECT_EQ(f.ctxt->errors.size(), 1u);
}

TEST(FixupPass, DefaultsAndFlattenedUnions) {
    Fixed f =
        fix("<xs:element name='e'/><xs:attribute name='a'/>"
            "<xs:element name='h' type='xs:int'/><xs:element name='m' substitutionGroup='h'/>"
            "<xs:simpleType name='u1'><xs:union memberTypes='xs:int xs:date'/></xs:simpleType>"
            "<xs:simpleType name='u2'><xs:union memberTypes='u1 xs:decimal'/></xs:simpleType>"
            "<xs:simpleType name='ns'><xs:restriction base='xs:normalizedString'/></xs:simpleType>"
            "<xs:simpleType name='tk'><xs:restriction base='xs:token'/></xs:simpleType>"
            "<xs:simpleType name='pr'><xs:restriction base='xs:string'><xs:pattern "
            "value='a'/></xs:restriction></xs:simpleType>"
            "<xs:simpleType name='dl'><xs:restriction base='xs:decimal'><xs:totalDigits "
            "value='3'/></xs:restriction></xs:simpleType>");
    EXPECT_TRUE(f.ctxt->errors.empty());
    const Schema& s = f.ctxt->schema();
    auto type = [&](const char* n) -> const SchemaType& {
        return s.type(s.get_type(n, std::nullopt));
    };
    EXPECT_EQ(at_id(s.elements, s.get_elem("e", std::nullopt)).type_def, s.builtin(45));
    EXPECT_EQ(at_id(s.attributes, s.get_attribute_decl("a", std::nullopt)).type_def, s.builtin(46));
    EXPECT_EQ(at_id(s.elements, s.get_elem("m", std::nullopt)).type_def, s.get_type("int", XSD_NS));
    std::vector<std::string> members;
    for (const SchemaItemRef& m : type("u2").member_types)
        members.push_back(s.type(m.id).name.str());
    EXPECT_EQ(members, (std::vector<std::string>{"int", "date", "decimal"}));
    EXPECT_TRUE(type("ns").flags & TYPE_FLAG_WS_REPLACE);
    EXPECT_TRUE(type("tk").flags & TYPE_FLAG_WS_COLLAPSE);
    EXPECT_TRUE(type("pr").flags & TYPE_FLAG_NORMVALUE_NEEDED);
    EXPECT_FALSE(type("pr").flags & TYPE_FLAG_FACETS_NEED_VALUE);
    EXPECT_TRUE(type("dl").flags & TYPE_FLAG_FACETS_NEED_VALUE);
    EXPECT_FALSE(type("u2").flags &
                 (TYPE_FLAG_WS_PRESERVE | TYPE_FLAG_WS_REPLACE | TYPE_FLAG_WS_COLLAPSE));
}

TEST(FixupPass, ValueConstraintsGetTheirComputedValues) {
    Fixed f =
        fix("<xs:attribute name='n' type='xs:integer' default=' 12 '/>"
            "<xs:attribute name='f' type='xs:decimal' fixed='1.50'/>"
            "<xs:complexType name='c'><xs:attribute ref='n' default='7'/>"
            "<xs:attribute ref='f' fixed='1.5'/></xs:complexType>");
    ASSERT_TRUE(f.ctxt->errors.empty()) << f.ctxt->errors[0].message;
    const Schema& s = f.ctxt->schema();
    const SchemaAttribute& n = at_id(s.attributes, s.get_attribute_decl("n", std::nullopt));
    ASSERT_TRUE(n.computed);
    ASSERT_EQ(n.computed->size(), 1u);
    const auto& d = std::get<datatypes::ValDecimal>((*n.computed)[0].v);
    EXPECT_EQ(d.dec.compare_with_integer(12), 0);
    // Every attribute use with a value constraint carries its computed value.
    int uses = 0;
    for (const SchemaAttributeUse& u : s.attribute_uses) {
        if (!u.value) continue;
        ++uses;
        ASSERT_TRUE(u.computed);
        EXPECT_EQ(u.computed->size(), 1u);
    }
    EXPECT_EQ(uses, 2);
}

}  // namespace

namespace {

// Attribute uses of one complex type: the same name twice, or two of type
// xs:ID, are refused with the use named; the same local name in two
// namespaces is two attributes.
TEST(AttributeUses, DuplicatesAndIdsOfOneType) {
    struct Case {
        const char* what;
        const char* attributes;  // inside the complex type 't'
        const char* message;     // expected in the error; empty: compiles
    };
    const Case cases[] = {
        {"distinct", "<xs:attribute name='a'/><xs:attribute name='b'/>", ""},
        {"from a group and local", "<xs:attributeGroup ref='g'/><xs:attribute name='a'/>",
         "complex type 't': Duplicate attribute use 'a'."},
        {"apart in a longer list",
         "<xs:attribute name='b'/><xs:attributeGroup ref='g'/><xs:attribute name='c'/>"
         "<xs:attribute name='d'/><xs:attribute name='a'/>",
         "complex type 't': Duplicate attribute use 'a'."},
        {"two of type ID",
         "<xs:attribute name='i' type='xs:ID'/><xs:attribute name='j' type='xs:ID'/>",
         "more than one attribute declaration of type 'xs:ID' (or derived from "
         "'xs:ID'). The attribute use 'i' violates this constraint"},
        {"same name, other namespace", "<xs:attribute name='a'/><xs:attribute ref='q:a'/>", ""},
    };
    for (const Case& c : cases) {
        api::Builder b;
        b.add_file("q.xsd",
                   "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:q'>"
                   "<xs:attribute name='a'/></xs:schema>");
        b.add_file(
            "t.xsd",
            std::string("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' "
                        "xmlns:q='urn:q'><xs:import namespace='urn:q' schemaLocation='q.xsd'/>"
                        "<xs:attributeGroup name='g'><xs:attribute name='a'/></xs:attributeGroup>"
                        "<xs:complexType name='t'>") +
                c.attributes + "</xs:complexType></xs:schema>");
        auto v = std::move(b).compile_entry("t.xsd");
        if (std::string_view(c.message).empty()) {
            EXPECT_TRUE(v.has_value()) << c.what << ": " << (v ? "" : v.error().display());
        } else {
            ASSERT_FALSE(v.has_value()) << c.what;
            EXPECT_NE(v.error().display().find(c.message), std::string::npos)
                << c.what << ": " << v.error().display();
        }
    }
}

}  // namespace
