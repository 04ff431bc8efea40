// What the readers make of schema documents: declarations, types, groups, wildcards and
// identity constraints, with the edge cases that decide their shape.
#include <gtest/gtest.h>

#include "schema_processor/readers.hpp"
#include "support/memory_files.hpp"
#include "tovik_xsd/schemas_internals.hpp"

namespace {

using namespace tovik_xsd;
using namespace tovik_xsd::schemas_internals;
using tovik_xsd::testing::Files;

#define XS "{http://www.w3.org/2001/XMLSchema}"
#define HEAD                                                                          \
    "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:t' " \
    "xmlns:t='urn:t'>"
#define HEAD_NO_TNS "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
#define TAIL "</xs:schema>"

struct Read {
    tovik_xsd::testing::ReadSet set;
    Schema& s() { return set.ctxt->schema(); }
    std::vector<std::uint32_t> codes() const {
        std::vector<std::uint32_t> out;
        for (const auto& e : set.ctxt->errors)
            if (e.domain == 16) out.push_back(e.code);
        return out;
    }
    std::vector<std::string> messages() const {
        std::vector<std::string> out;
        for (const auto& e : set.ctxt->errors)
            if (e.domain == 16) out.push_back(e.message);
        return out;
    }
    const SchemaType& type(std::string_view name) {
        for (const auto& t : s().types)
            if (t.name.view() == name && t.kind != TYPE_BASIC) return t;
        ADD_FAILURE() << "no type " << name;
        return s().types.front();
    }
};

Read read(Files files) { return Read{tovik_xsd::testing::read_set(std::move(files), "main.xsd")}; }
Read read(std::string main) { return read(Files{{"main.xsd", std::move(main)}}); }

bool pending(Read& r, SchemaItemRef item) {
    for (const auto& p : r.set.ctxt->constructor.pending)
        if (p == item) return true;
    return false;
}

TEST(SchemaElement, DocumentDefaultsReachTheDeclarations) {
    auto r = read(
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:t' "
        "finalDefault='#all' blockDefault='#all' elementFormDefault='qualified'>"
        "<xs:simpleType name='s'><xs:restriction base='xs:string'/></xs:simpleType>"
        "<xs:complexType name='c'><xs:sequence><xs:element name='l'/></xs:sequence>"
        "</xs:complexType><xs:element name='e'/>" TAIL);
    EXPECT_TRUE(r.codes().empty());
    std::uint32_t f = r.type("s").flags;
    EXPECT_EQ(f & (TYPE_FLAG_FINAL_RESTRICTION | TYPE_FLAG_FINAL_LIST | TYPE_FLAG_FINAL_UNION),
              TYPE_FLAG_FINAL_RESTRICTION | TYPE_FLAG_FINAL_LIST | TYPE_FLAG_FINAL_UNION);
    std::uint32_t cf = r.type("c").flags;
    EXPECT_TRUE(cf & TYPE_FLAG_BLOCK_EXTENSION && cf & TYPE_FLAG_BLOCK_RESTRICTION &&
                cf & TYPE_FLAG_FINAL_EXTENSION);
    for (const auto& e : r.s().elements) {
        EXPECT_EQ(e.target_ns.view(), "urn:t");  // the local one is qualified too
        EXPECT_TRUE(e.flags & ELEM_BLOCK_SUBSTITUTION);
    }
    EXPECT_EQ(r.s().elements.back().flags & (ELEM_FINAL_EXTENSION | ELEM_FINAL_RESTRICTION),
              ELEM_FINAL_EXTENSION | ELEM_FINAL_RESTRICTION);
}

TEST(SchemaElement, ImportAfterADeclarationIsNotPerformed) {
    auto r = read(Files{{"main.xsd", HEAD "<xs:element name='e'/><xs:import namespace='urn:a' "
                                          "schemaLocation='a.xsd'/>" TAIL},
                        {"a.xsd",
                         "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' "
                         "targetNamespace='urn:a'/>"}});
    EXPECT_EQ(r.codes(), (std::vector<std::uint32_t>{3033}));
    EXPECT_EQ(r.s().buckets.size(), 1u);
}

TEST(SchemaElement, AFailedImportEndsTheDocument) {
    auto r = read(Files{{"main.xsd", HEAD "<xs:import namespace='urn:t'/><xs:import "
                                          "namespace='urn:a' schemaLocation='a.xsd'/><xs:element "
                                          "name='e'/>" TAIL},
                        {"a.xsd",
                         "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' "
                         "targetNamespace='urn:a'/>"}});
    EXPECT_EQ(r.codes(), (std::vector<std::uint32_t>{3064}));
    EXPECT_EQ(r.s().buckets.size(), 1u);
    EXPECT_TRUE(r.s().elements.empty());
}

TEST(Elements, ReferencesAndOccurrences) {
    auto r = read(HEAD
                  "<xs:element name='e'/><xs:complexType name='c'><xs:sequence>"
                  "<xs:element ref='t:e' minOccurs='0' maxOccurs='0'/>"
                  "<xs:element ref='t:e' maxOccurs='unbounded'/>"
                  "</xs:sequence></xs:complexType>" TAIL);
    EXPECT_TRUE(r.codes().empty());
    const SchemaType& c = r.type("c");
    ASSERT_EQ(c.content.kind, ITEM_PARTICLE);
    const auto& outer = at_id(r.s().particles, c.content.id);
    const auto& group = at_id(r.s().model_groups, outer.term.id);
    const auto& first = at_id(r.s().particles, group.first);
    EXPECT_EQ(first.next, 0u);  // the zero-occurrence reference is not linked
    EXPECT_EQ(first.max_occurs, UNBOUNDED);
    ASSERT_EQ(first.term.kind, ITEM_QNAME_REF);
    const auto& q = at_id(r.s().qname_refs, first.term.id);
    EXPECT_EQ(q.name.view(), "e");
    EXPECT_EQ(q.ns.view(), "urn:t");
    EXPECT_EQ(q.item_type, TYPE_ELEMENT);
    EXPECT_EQ(r.s().qname_refs.size(), 1u);
    EXPECT_TRUE(pending(r, {ITEM_PARTICLE, group.first}));
    EXPECT_TRUE(pending(r, {ITEM_MODEL_GROUP, outer.term.id}));
}

TEST(Elements, ValueConstraintsBlockAndAnonymousTypes) {
    auto r = read(HEAD
                  "<xs:element name='a' default='d' fixed='f'/>"
                  "<xs:element name='b' fixed='f' block='extension #all'/>"
                  "<xs:element name='c' block=''><xs:simpleType><xs:restriction "
                  "base='xs:int'/></xs:simpleType></xs:element>" TAIL);
    EXPECT_EQ(r.codes(), (std::vector<std::uint32_t>{3038, 3037}));
    const auto& e = r.s().elements;
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].value.view(), "d");
    EXPECT_FALSE(e[0].flags & ELEM_FIXED);
    EXPECT_EQ(e[1].value.view(), "f");
    EXPECT_TRUE(e[1].flags & ELEM_FIXED);
    EXPECT_TRUE(e[1].flags & ELEM_BLOCK_EXTENSION);
    EXPECT_FALSE(e[1].flags & ELEM_BLOCK_RESTRICTION);
    EXPECT_FALSE(e[2].flags & (ELEM_BLOCK_EXTENSION | ELEM_BLOCK_SUBSTITUTION));
    ASSERT_NE(e[2].type_def, 0u);
    EXPECT_EQ(r.s().type(e[2].type_def).base_name.view(), "int");
}

TEST(IdentityConstraints, ContentErrorsKeepTheConstraint) {
    auto r = read(HEAD
                  "<xs:element name='e'><xs:key name='k'/>"
                  "<xs:unique name='u'><xs:selector xpath='a'/><xs:annotation/></xs:unique>"
                  "<xs:keyref name='r'><xs:selector xpath='a'/><xs:field xpath='@b'/>"
                  "</xs:keyref><xs:key name='1bad'/></xs:element>" TAIL);
    auto m = r.messages();
    ASSERT_EQ(r.codes(), (std::vector<std::uint32_t>{3034, 3033, 3033, 3036, 1824}));
    EXPECT_EQ(m[0], "Element '" XS "key': A child element is missing.\n");
    const auto& el = r.s().elements.front();
    ASSERT_EQ(el.idcs.size(), 3u);
    const auto& keyref = at_id(r.s().idcs, el.idcs[2]);
    EXPECT_EQ(keyref.kind, TYPE_IDC_KEYREF);
    EXPECT_EQ(keyref.refer, 0u);
    ASSERT_TRUE(keyref.selector.has_value());
    EXPECT_EQ(keyref.selector->xpath.view(), "a");
    ASSERT_EQ(keyref.fields.size(), 1u);
    EXPECT_EQ(keyref.fields[0].xpath.view(), "@b");
    EXPECT_TRUE(pending(r, {ITEM_IDC, el.idcs[2]}));
}

TEST(Annotations, AttributesAndChildren) {
    auto r = read(HEAD
                  "<xs:annotation><xs:documentation xml:lang='en' "
                  "xmlns:o='urn:o' o:lang='x'/><xs:appinfo o:lang='x' xmlns:o='urn:o'/>"
                  "<xs:foo/><xs:bar/></xs:annotation>"
                  "<xs:annotation><xs:documentation xml:lang='not a language'/>"
                  "</xs:annotation>" TAIL);
    EXPECT_EQ(r.codes(), (std::vector<std::uint32_t>{3035, 3033, 1824}));
}

TEST(Attributes, UsesProhibitionsAndGroups) {
    auto r = read(HEAD
                  "<xs:attribute name='g' default='x' fixed='y'/>"
                  "<xs:attributeGroup name='ag'><xs:attribute name='a1'/>"
                  "<xs:attributeGroup ref='t:other'/><xs:attribute ref='t:g'/>"
                  "</xs:attributeGroup><xs:attributeGroup name='other'/>"
                  "<xs:complexType name='c'><xs:attribute ref='t:g' use='prohibited'/>"
                  "<xs:attribute name='p' use='prohibited'/><xs:attribute name='p' "
                  "use='prohibited'/><xs:attribute name='d' default='1' fixed='2'/>"
                  "</xs:complexType>" TAIL);
    EXPECT_EQ(r.codes(), (std::vector<std::uint32_t>{3051, 3086, 3051}));
    const auto& g = r.s().attributes.front();
    EXPECT_EQ(g.value.view(), "y");
    EXPECT_TRUE(g.flags & ATTR_FIXED);
    const auto& ag = r.s().attribute_groups.front();
    EXPECT_TRUE(ag.flags & ATTR_GROUP_HAS_REFS);
    ASSERT_EQ(ag.attribute_uses.size(), 3u);
    EXPECT_EQ(ag.attribute_uses[0].kind, ITEM_ATTRIBUTE_USE);
    EXPECT_EQ(ag.attribute_uses[1].kind, ITEM_QNAME_REF);
    EXPECT_EQ(ag.attribute_uses[2].kind, ITEM_ATTRIBUTE_USE);
    const auto& uses = r.type("c").attribute_uses;
    ASSERT_EQ(uses.size(), 2u);  // two prohibitions; the duplicate and the bad one are dropped
    EXPECT_EQ(uses[0].kind, ITEM_ATTRIBUTE_USE_PROHIB);
    EXPECT_TRUE(pending(r, uses[0]));   // from a reference
    EXPECT_FALSE(pending(r, uses[1]));  // from a local declaration
}

TEST(SimpleTypes, NamesUnionsAndFacets) {
    auto r = read(HEAD
                  "<xs:element name='e'><xs:simpleType name='n'><xs:restriction "
                  "base='xs:string'/></xs:simpleType></xs:element>"
                  "<xs:simpleType name='u'><xs:union memberTypes='xs:int 1bad t:x'>"
                  "<xs:simpleType><xs:restriction base='xs:string'/></xs:simpleType>"
                  "</xs:union></xs:simpleType>"
                  "<xs:simpleType name='empty'><xs:union memberTypes=''/></xs:simpleType>"
                  "<xs:simpleType name='f'><xs:restriction base='xs:string'>"
                  "<xs:length value='1' fixed='1'/><xs:maxLength value='2' fixed='true'/>"
                  "<xs:pattern value='a' fixed='true'/></xs:restriction></xs:simpleType>" TAIL);
    EXPECT_EQ(r.codes(), (std::vector<std::uint32_t>{3035, 3037}));
    const auto& u = r.type("u");
    ASSERT_EQ(u.member_types.size(), 3u);
    EXPECT_EQ(u.member_types[0].kind, ITEM_QNAME_REF);
    EXPECT_EQ(u.member_types[1].kind, ITEM_QNAME_REF);
    EXPECT_EQ(u.member_types[2].kind, ITEM_TYPE);
    EXPECT_EQ(u.content, u.member_types[2]);
    EXPECT_EQ(u.base_name.view(), "xs:int 1bad t:x");
    const auto& f = r.type("f");
    ASSERT_EQ(f.facets.size(), 3u);
    EXPECT_EQ(f.facet_set, f.facets);
    EXPECT_FALSE(at_id(r.s().facets, f.facets[0]).fixed);
    EXPECT_TRUE(at_id(r.s().facets, f.facets[1]).fixed);
    EXPECT_FALSE(at_id(r.s().facets, f.facets[2]).fixed);
    EXPECT_EQ(at_id(r.s().facets, f.facets[2]).kind, FACET_PATTERN);
    // The local type with a name is created without one.
    EXPECT_FALSE(r.s().type(r.s().elements.front().type_def).name);
}

TEST(SimpleTypes, TheSchemaForSchemasGivesBuiltins) {
    auto r = read(
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' "
        "targetNamespace='http://www.w3.org/2001/XMLSchema'><xs:simpleType "
        "name='string'><xs:restriction base='xs:anySimpleType'/></xs:simpleType>"
        "<xs:simpleType name='mine'><xs:restriction base='xs:string'/></xs:simpleType>"
        "</xs:schema>");
    EXPECT_TRUE(r.codes().empty());
    EXPECT_EQ(r.s().types.size(), 47u);  // only 'mine' is new
    EXPECT_EQ(r.s().bucket(1).globals.size(), 1u);
}

TEST(ComplexTypes, ContentFormsAndFlags) {
    auto r = read(HEAD
                  "<xs:complexType name='sc' mixed='true'><xs:simpleContent><xs:extension "
                  "base='xs:string'/></xs:simpleContent></xs:complexType>"
                  "<xs:complexType name='cc' mixed='true'><xs:complexContent mixed='false'>"
                  "<xs:extension base='t:sc'/></xs:complexContent></xs:complexType>"
                  "<xs:complexType name='short'><xs:attribute name='a'/></xs:complexType>"
                  "<xs:complexType name='b' block='substitution'/>"
                  "<xs:element name='e'><xs:complexType final='#all'/></xs:element>"
                  "<xs:complexType name='x'><xs:complexContent/></xs:complexType>" TAIL);
    EXPECT_EQ(r.codes(), (std::vector<std::uint32_t>{3037, 3035, 3034}));
    EXPECT_FALSE(r.type("sc").flags & TYPE_FLAG_MIXED);
    EXPECT_EQ(r.type("sc").content_type, CONTENT_SIMPLE);
    EXPECT_TRUE(r.type("cc").flags & TYPE_FLAG_MIXED);
    EXPECT_TRUE(r.type("cc").flags & TYPE_FLAG_DERIVED_EXTENSION);
    const auto& s = r.type("short");
    EXPECT_EQ(s.base_type, (SchemaItemRef{ITEM_TYPE, 1}));
    EXPECT_TRUE(s.flags & TYPE_FLAG_DERIVED_RESTRICTION);
    EXPECT_TRUE(s.content.is_none());
    EXPECT_EQ(s.attribute_uses.size(), 1u);
    EXPECT_NE(r.messages()[0].find("Expected is '(#all | List of (extension | restriction)) '."),
              std::string::npos);
}

TEST(Redefinitions, TypesGroupsAndAttributeGroups) {
    Files files{
        {"main.xsd",
         HEAD "<xs:redefine schemaLocation='r.xsd'>"
              "<xs:complexType name='c'><xs:complexContent><xs:restriction base='t:other'/>"
              "</xs:complexContent></xs:complexType>"
              "<xs:group name='g'><xs:sequence><xs:group ref='t:g'/><xs:group ref='t:g'/>"
              "</xs:sequence></xs:group>"
              "<xs:attributeGroup name='ag'><xs:attributeGroup ref='t:ag'/><xs:attributeGroup "
              "ref='t:ag'/></xs:attributeGroup></xs:redefine>" TAIL},
        {"r.xsd", HEAD "<xs:complexType name='c'/><xs:complexType name='other'/><xs:group "
                       "name='g'><xs:sequence/></xs:group><xs:attributeGroup name='ag'/>" TAIL}};
    auto r = read(files);
    auto m = r.messages();
    ASSERT_EQ(r.codes(), (std::vector<std::uint32_t>{3081, 3081, 3081}));
    EXPECT_EQ(m[0], "Element '" XS
                    "restriction': This is a redefinition, but the QName value "
                    "'{urn:t}other' of the 'base' attribute does not match the type's designation "
                    "'{urn:t}c'.\n");
    EXPECT_EQ(m[1], "Element '" XS
                    "group': The redefining model group definition '{urn:t}g' must not "
                    "contain more than one reference to the redefined definition.\n");
    EXPECT_EQ(m[2], "Element '" XS
                    "attributeGroup': The redefining attribute group definition "
                    "'{urn:t}ag' must not contain more than one reference to the redefined "
                    "definition.\n");
    const auto& redefs = r.set.ctxt->constructor.redefs;
    ASSERT_EQ(redefs.size(), 3u);
    // The second self-reference of the group cancels the reference; the attribute group keeps
    // its first one.
    EXPECT_TRUE(redefs[1].reference.is_none());
    EXPECT_EQ(redefs[2].reference.kind, ITEM_QNAME_REF);
    EXPECT_FALSE(pending(r, redefs[2].reference));
    EXPECT_EQ(redefs[0].target_bucket, 2u);
}

TEST(ModelGroups, OccurrencesAllGroupsAndWildcards) {
    auto r = read(HEAD_NO_TNS
                  "<xs:complexType name='c'><xs:sequence><xs:sequence minOccurs='0' "
                  "maxOccurs='0'><xs:element name='gone'/></xs:sequence>"
                  "<xs:any namespace='##other' processContents='LAX'/>"
                  "<xs:any namespace='##local ##targetNamespace urn:x urn:x'/>"
                  "</xs:sequence></xs:complexType>"
                  "<xs:complexType name='a'><xs:all><xs:element name='x'/><xs:sequence/>"
                  "<xs:element name='y'/></xs:all></xs:complexType>" TAIL);
    EXPECT_EQ(r.codes(), (std::vector<std::uint32_t>{3037, 3033}));
    const auto& w = r.s().wildcards;
    // Two built-in wildcards of anyType come first.
    ASSERT_EQ(w.size(), 4u);
    ASSERT_TRUE(w[2].negated_ns.has_value());
    EXPECT_FALSE(*w[2].negated_ns);  // "not absent"
    EXPECT_EQ(w[2].process_contents, PC_STRICT);
    ASSERT_EQ(w[3].ns_set.size(), 2u);
    EXPECT_FALSE(w[3].ns_set[0]);
    EXPECT_EQ(w[3].ns_set[1].view(), "urn:x");
    const auto& seq =
        at_id(r.s().model_groups, at_id(r.s().particles, r.type("c").content.id).term.id);
    // The zero-occurrence sequence is not linked: the first particle is the first wildcard.
    EXPECT_EQ(at_id(r.s().particles, seq.first).term.kind, ITEM_WILDCARD);
    const auto& all =
        at_id(r.s().model_groups, at_id(r.s().particles, r.type("a").content.id).term.id);
    const auto& x = at_id(r.s().particles, all.first);
    EXPECT_EQ(x.next, 0u);  // y after the bad child is not read
}

}  // namespace

namespace {

TEST(IdentityConstraints, PathsCompileOrAreReportedOnce) {
    auto r = read(HEAD
                  "<xs:element name='e' xmlns:p='urn:p'><xs:key name='k'>"
                  "<xs:selector xpath='.//p:a | b'/><xs:field xpath='@p:c'/>"
                  "<xs:field xpath='a[1]'/></xs:key></xs:element>" TAIL);
    EXPECT_EQ(r.messages(),
              (std::vector<std::string>{"Element '" XS "field', attribute 'xpath': The XPath "
                                        "expression 'a[1]' could not be compiled.\n"}));
    for (const auto& e : r.set.ctxt->errors) EXPECT_NE(e.domain, 12u) << e.message;
    const auto& k = at_id(r.s().idcs, r.s().elements.front().idcs.front());
    ASSERT_TRUE(k.selector.has_value());
    EXPECT_NE(k.selector->pattern, nullptr);
    ASSERT_EQ(k.fields.size(), 2u);
    EXPECT_NE(k.fields[0].pattern, nullptr);
    EXPECT_EQ(k.fields[1].pattern, nullptr);
    EXPECT_EQ(k.fields[1].index, 1);
}

}  // namespace

namespace {

TEST(Documents, ImportWithoutLocationAndIncludesReadOnce) {
    auto r = read(Files{{"main.xsd", HEAD "<xs:import namespace='urn:n'/>"
                                          "<xs:include schemaLocation='inc.xsd'/>"
                                          "<xs:include schemaLocation='inc.xsd'/>" TAIL},
                        {"inc.xsd", HEAD "<xs:element name='i'/>" TAIL}});
    EXPECT_TRUE(r.set.ctxt->errors.empty());
    const auto& rels = r.s().bucket(1).relations;
    ASSERT_EQ(rels.size(), 3u);
    EXPECT_EQ(rels[0].kind, BUCKET_IMPORT);
    EXPECT_EQ(rels[0].import_ns.view(), "urn:n");
    EXPECT_EQ(rels[0].bucket, 0u);
    EXPECT_EQ(rels[1].bucket, 2u);
    EXPECT_EQ(rels[2].bucket, 2u);
    EXPECT_EQ(r.s().buckets.size(), 2u);
    EXPECT_EQ(r.s().elements.size(), 1u);
    EXPECT_EQ(r.s().includes, (std::vector<std::uint32_t>{2}));
    EXPECT_EQ(r.s().bucket(2).owner_import, 1u);
}

TEST(Documents, ASchemaElementInAnotherNamespaceIsRefusedButKept) {
    auto r = read(Files{{"main.xsd", HEAD "<xs:import namespace='urn:o' schemaLocation='o.xsd'/>"
                                          "<xs:element name='e'/>" TAIL},
                        {"o.xsd", "<schema xmlns='urn:not-xsd'/>"}});
    EXPECT_EQ(r.messages(),
              (std::vector<std::string>{"Element '" XS "import': The XML document 'o.xsd' is not "
                                        "a schema document.\n"}));
    EXPECT_EQ(r.s().documents.size(), 2u);
    EXPECT_TRUE(r.s().elements.empty());  // the failed import ends the document
}

TEST(Documents, ARedefineThatCannotBeLoadedStillReadsItsChildren) {
    auto r = read(HEAD
                  "<xs:redefine schemaLocation='missing.xsd'><xs:simpleType name='s'>"
                  "<xs:restriction base='t:s'/></xs:simpleType></xs:redefine>" TAIL);
    EXPECT_EQ(r.codes(), (std::vector<std::uint32_t>{3081}));
    const auto& redefs = r.set.ctxt->constructor.redefs;
    ASSERT_EQ(redefs.size(), 1u);
    EXPECT_EQ(redefs[0].target_bucket, 0u);
    EXPECT_EQ(redefs[0].ref_name.view(), "s");
    EXPECT_FALSE(r.set.ctxt->is_redefine);
}

}  // namespace
