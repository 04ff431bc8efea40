#pragma once

// Fixture schemas for the construction constraints: each with the reports it must give. Every
// fixture declares a global element "root" (xs:anyType unless the fixture says otherwise), so
// that an instance "<root/>" is valid exactly when the schema is.

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace tovik_xsd::testing {

struct Report {
    std::uint32_t code;
    std::uint32_t level;
    std::string message;
    bool operator==(const Report&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Report& r) {
    return os << "{" << r.code << ", " << r.level << ", \"" << r.message << "\"}";
}

struct ConstructionFixture {
    const char* name;
    std::map<std::string, std::string> files;  // "main.xsd" is the entry
    std::vector<Report> expected;
};

#define TX_XS "{http://www.w3.org/2001/XMLSchema}"
#define TX_HEAD "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
#define TX_TAIL "<xs:element name='root'/></xs:schema>"
#define TX_MAIN(body) \
    { "main.xsd", TX_HEAD body TX_TAIL }
// The same in the target namespace urn:m (prefix m); the instance is "<m:root xmlns:m='urn:m'/>".
#define TX_HEAD_NS                                                                    \
    "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:m' " \
    "xmlns:m='urn:m' xmlns:a='urn:a'>"
#define TX_TAIL_NS "<xs:element name='root'/></xs:schema>"

// A simple type restricting `base` with the facets (a fixture row of the facet checks).
#define TX_FACETS(base, facets)                                       \
    "<xs:simpleType name='b'><xs:restriction base='" base "'>" facets \
    "</xs:restriction></xs:simpleType>"

#define TX_FACETS2(base, facets)                                       \
    "<xs:simpleType name='b2'><xs:restriction base='" base "'>" facets \
    "</xs:restriction></xs:simpleType>"

// A base type "b0" with facets and a type "b" restricting it with others.
#define TX_ROW(prim, base_facets, facets)                                               \
    TX_MAIN("<xs:simpleType name='b0'><xs:restriction base='" prim "'>" base_facets     \
            "</xs:restriction></xs:simpleType><xs:simpleType name='b'><xs:restriction " \
            "base='b0'>" facets "</xs:restriction></xs:simpleType>")

inline std::vector<ConstructionFixture> construction_fixtures() {
    return {
        // Global names.
        {"DuplicateGlobalElement",
         {TX_MAIN("<xs:include schemaLocation='a.xsd'/><xs:element name='e'/>"),
          {"a.xsd",
           "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:element "
           "name='e'/></xs:schema>"}},
         {{1761, 2, "element decl. 'e': A global element declaration 'e' does already exist.\n"}}},
        {"SameNameOtherNamespace",
         {TX_MAIN("<xs:import namespace='urn:a' schemaLocation='a.xsd'/><xs:element name='e'/>"),
          {"a.xsd",
           "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' "
           "targetNamespace='urn:a'><xs:element name='e'/></xs:schema>"}},
         {}},
        // Redefinitions.
        {"RedefinedTypeMissing",
         {TX_MAIN("<xs:redefine schemaLocation='a.xsd'><xs:complexType "
                  "name='t'><xs:complexContent><xs:restriction "
                  "base='t'/></xs:complexContent></xs:complexType></xs:redefine>"),
          {"a.xsd",
           "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:complexType "
           "name='u'/></xs:schema>"}},
         {{3081, 2,
           "Element '" TX_XS "complexType': The complex type definition 't' to be redefined could "
           "not be found in the redefined schema.\n"}}},
        {"GroupRedefinedTwice",
         {TX_MAIN("<xs:redefine schemaLocation='r1.xsd'><xs:group name='g'><xs:sequence><xs:group "
                  "ref='g'/></xs:sequence></xs:group></xs:redefine>"
                  "<xs:redefine schemaLocation='r2.xsd'><xs:group name='g'><xs:sequence><xs:group "
                  "ref='g'/></xs:sequence></xs:group></xs:redefine>"),
          {"r1.xsd",
           "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:include "
           "schemaLocation='a.xsd'/></xs:schema>"},
          {"r2.xsd",
           "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:include "
           "schemaLocation='a.xsd'/></xs:schema>"},
          {"a.xsd",
           "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:group "
           "name='g'><xs:sequence><xs:element name='x'/></xs:sequence></xs:group></xs:schema>"}},
         {{3081, 2,
           "Element '" TX_XS
           "group': The referenced model group definition 'g' was already redefined. Multiple "
           "redefinition of the same component is not supported.\n"},
          {1761, 2,
           "model group def. 'g': A global model group definition 'g' does already exist.\n"}}},
        {"RedefineExtendsType",
         {TX_MAIN("<xs:redefine schemaLocation='a.xsd'><xs:complexType "
                  "name='t'><xs:complexContent><xs:extension base='t'><xs:sequence><xs:element "
                  "name='y'/></xs:sequence></xs:extension></xs:complexContent></xs:complexType></"
                  "xs:redefine><xs:element name='e' type='t'/>"),
          {"a.xsd",
           "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:complexType "
           "name='t'><xs:sequence><xs:element "
           "name='x'/></xs:sequence></xs:complexType></xs:schema>"}},
         {}},
        {"RedefineAttributeGroupRestricts",
         {TX_MAIN("<xs:redefine schemaLocation='a.xsd'><xs:attributeGroup name='ag'><xs:attribute "
                  "name='x'/><xs:attribute name='y'/></xs:attributeGroup></xs:redefine>"),
          {"a.xsd",
           "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:attributeGroup "
           "name='ag'><xs:attribute name='x'/></xs:attributeGroup></xs:schema>"}},
         {{1790, 2,
           "attribute group definition 'ag', attribute use 'y': Neither a matching attribute use, "
           "nor a matching wildcard exists in the redefined attribute group definition 'ag'.\n"}}},
        {"RedefineAttributeGroupExtends",
         {TX_MAIN(
              "<xs:redefine schemaLocation='a.xsd'><xs:attributeGroup name='ag'><xs:attributeGroup "
              "ref='ag'/><xs:attribute name='y'/></xs:attributeGroup></xs:redefine>"
              "<xs:complexType name='c'><xs:attributeGroup ref='ag'/></xs:complexType>"),
          {"a.xsd",
           "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:attributeGroup "
           "name='ag'><xs:attribute name='x'/></xs:attributeGroup></xs:schema>"}},
         {}},
        {"RedefineGroupExtends",
         {TX_MAIN("<xs:redefine schemaLocation='a.xsd'><xs:group name='g'><xs:sequence><xs:group "
                  "ref='g'/><xs:element name='y'/></xs:sequence></xs:group></xs:redefine>"
                  "<xs:complexType name='c'><xs:group ref='g'/></xs:complexType>"),
          {"a.xsd",
           "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:group "
           "name='g'><xs:sequence><xs:element name='x'/></xs:sequence></xs:group></xs:schema>"}},
         {}},
        {"RedefinedAttributeGroupMissing",
         {TX_MAIN("<xs:redefine schemaLocation='a.xsd'><xs:attributeGroup name='ag'><xs:attribute "
                  "name='y'/></xs:attributeGroup></xs:redefine>"),
          {"a.xsd", "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'/>"}},
         {{3081, 2,
           "Element '" TX_XS "attributeGroup': The attribute group definition 'ag' to be redefined "
           "could not be found in the redefined schema.\n"}}},
        // src-resolve, one row per kind of reference.
        {"UnresolvedBase",
         {TX_MAIN("<xs:simpleType name='s'><xs:restriction base='nope'/></xs:simpleType>")},
         {{3004, 2,
           "simple type 's', attribute 'base': The QName value 'nope' does not resolve to a(n) "
           "simple type definition.\n"}}},
        {"UnresolvedItemType",
         {TX_MAIN("<xs:simpleType name='s'><xs:list itemType='nope'/></xs:simpleType>")},
         {{3004, 2,
           "list type 's', attribute 'itemType': The QName value 'nope' does not resolve to a(n) "
           "simple type definition.\n"}}},
        {"UnresolvedMemberTypes",
         {TX_MAIN(
             "<xs:simpleType name='s'><xs:union memberTypes='n1 n2'><xs:simpleType><xs:restriction "
             "base='xs:int'/></xs:simpleType></xs:union></xs:simpleType>")},
         {{3004, 2,
           "union type 's', attribute 'memberTypes': The QName value 'n1' does not resolve to a(n) "
           "simple type definition.\n"},
          {3004, 2,
           "union type 's', attribute 'memberTypes': The QName value 'n2' does not resolve to a(n) "
           "simple type definition.\n"}}},
        {"MemberTypeAnyType",
         {TX_MAIN("<xs:simpleType name='s'><xs:union memberTypes='xs:anyType "
                  "xs:anySimpleType'/></xs:simpleType>")},
         {{3004, 2,
           "union type 's', attribute 'memberTypes': The QName value '" TX_XS
           "anyType' does not resolve to a(n) simple type definition.\n"}}},
        {"UnresolvedContentGroup",
         {TX_MAIN("<xs:complexType name='c'><xs:group ref='nope'/></xs:complexType>")},
         {{3004, 2,
           "Element '" TX_XS "group', attribute 'ref': The QName value 'nope' does not resolve to "
           "a(n) model group definition.\n"}}},
        {"UnresolvedElementType",
         {TX_MAIN("<xs:element name='e' type='nope'/>")},
         {{3004, 2,
           "element decl. 'e', attribute 'type': The QName value 'nope' does not resolve to a(n) "
           "type definition.\n"}}},
        {"UnresolvedSubstitutionGroup",
         {TX_MAIN("<xs:element name='e' substitutionGroup='nope'/>")},
         {{3004, 2,
           "element decl. 'e', attribute 'substitutionGroup': The QName value 'nope' does not "
           "resolve to a(n) element declaration.\n"}}},
        {"AttributeTypeComplex",
         {TX_MAIN("<xs:complexType name='c'/><xs:attribute name='a' type='c'/>")},
         {{3004, 2,
           "attribute decl. 'a', attribute 'type': The QName value 'c' does not resolve to a(n) "
           "simple type definition.\n"}}},
        {"UnresolvedAttributeRef",
         {TX_MAIN("<xs:complexType name='c'><xs:attribute ref='nope'/></xs:complexType>")},
         {{3004, 2,
           "attribute use (unknown), attribute 'ref': The QName value 'nope' does not resolve to "
           "a(n) attribute declaration.\n"}}},
        {"UnresolvedProhibition",
         {TX_MAIN("<xs:complexType name='c'><xs:complexContent><xs:restriction "
                  "base='xs:anyType'><xs:attribute ref='nope' "
                  "use='prohibited'/></xs:restriction></xs:complexContent></xs:complexType>")},
         {{3004, 2,
           "Element '" TX_XS "attribute', attribute 'ref': The QName value 'nope' does not resolve "
           "to a(n) attribute declaration.\n"}}},
        {"UnresolvedAttributeGroup",
         {TX_MAIN("<xs:complexType name='c'><xs:attributeGroup ref='nope'/></xs:complexType>")},
         {{3004, 2,
           "Element '" TX_XS "attributeGroup', attribute 'ref': The QName value 'nope' does not "
           "resolve to a(n) attribute group definition.\n"}}},
        {"UnresolvedParticleRefs",
         {TX_MAIN("<xs:complexType name='c'><xs:sequence><xs:group ref='g'/><xs:element "
                  "ref='nope'/></xs:sequence></xs:complexType>")},
         {{3004, 2,
           "Element '" TX_XS "group', attribute 'ref': The QName value 'g' does not resolve to "
           "a(n) model group definition.\n"},
          {3004, 2,
           "Element '" TX_XS "element', attribute 'ref': The QName value 'nope' does not resolve "
           "to a(n) element declaration.\n"}}},
        {"UnresolvedKeyref",
         {TX_MAIN(
             "<xs:element name='e'><xs:complexType/><xs:keyref name='r' refer='nope'><xs:selector "
             "xpath='.'/><xs:field xpath='@a'/></xs:keyref></xs:element>")},
         {{3004, 2,
           "keyRef 'r', attribute 'refer': The QName value 'nope' does not resolve to a(n) key "
           "identity-constraint.\n"}}},
        {"KeyrefToKeyref",
         {TX_MAIN("<xs:element name='e'><xs:complexType/><xs:key name='k'><xs:selector "
                  "xpath='.'/><xs:field xpath='@a'/></xs:key>"
                  "<xs:keyref name='r1' refer='k'><xs:selector xpath='.'/><xs:field "
                  "xpath='@a'/></xs:keyref>"
                  "<xs:keyref name='r2' refer='r1'><xs:selector xpath='.'/><xs:field "
                  "xpath='@a'/></xs:keyref></xs:element>")},
         {{3080, 2, "keyRef 'r2': The keyref references a keyref.\n"}}},
        {"KeyrefCardinality",
         {TX_MAIN("<xs:element name='e'><xs:complexType/><xs:key name='k'><xs:selector "
                  "xpath='.'/><xs:field xpath='@a'/></xs:key>"
                  "<xs:keyref name='r' refer='k'><xs:selector xpath='.'/><xs:field "
                  "xpath='@a'/><xs:field xpath='@b'/></xs:keyref></xs:element>")},
         {{3080, 2,
           "keyRef 'r': The cardinality of the keyref differs from the cardinality of the "
           "referenced key/unique 'k'.\n"}}},
        {"AllGroupReferences",
         {TX_MAIN("<xs:group name='g'><xs:all><xs:element name='x'/></xs:all></xs:group>"
                  "<xs:complexType name='c'><xs:group ref='g' maxOccurs='2'/></xs:complexType>"
                  "<xs:complexType name='d'><xs:sequence><xs:group "
                  "ref='g'/></xs:sequence></xs:complexType>")},
         {{3091, 2,
           "Element '" TX_XS "group': The particle's {max occurs} must be 1, since the reference "
           "resolves to an 'all' model group.\n"},
          {3091, 2,
           "Element '" TX_XS "group': A model group definition is referenced, but it contains an "
           "'all' model group, which cannot be contained by model groups.\n"}}},
        // Circularity.
        {"CircularBaseTypes",
         {TX_MAIN(
             "<xs:simpleType name='a'><xs:restriction base='b'/></xs:simpleType><xs:simpleType "
             "name='b'><xs:restriction base='a'/></xs:simpleType>"
             "<xs:simpleType name='z'><xs:restriction base='xs:decimal'><xs:length "
             "value='1'/></xs:restriction></xs:simpleType>")},
         {{3009, 2, "simple type 'a': The definition is circular.\n"}}},
        {"CircularUnions",
         {TX_MAIN(
             "<xs:simpleType name='u1'><xs:union memberTypes='u2'/></xs:simpleType><xs:simpleType "
             "name='u2'><xs:union memberTypes='u1'/></xs:simpleType>"
             "<xs:simpleType name='z'><xs:restriction base='xs:decimal'><xs:length "
             "value='1'/></xs:restriction></xs:simpleType>")},
         {{3003, 2, "union type 'u1': The union type definition is circular.\n"},
          {3003, 2, "union type 'u2': The union type definition is circular.\n"}}},
        {"CircularGroups",
         {TX_MAIN("<xs:group name='g'><xs:sequence><xs:element name='x'/><xs:group "
                  "ref='g'/></xs:sequence></xs:group>")},
         {{3075, 2,
           "Element '" TX_XS
           "group': Circular reference to the model group definition 'g' defined.\n"}}},
        {"CircularAttributeGroups",
         {TX_MAIN("<xs:attributeGroup name='a'><xs:attributeGroup "
                  "ref='b'/></xs:attributeGroup><xs:attributeGroup name='b'><xs:attributeGroup "
                  "ref='a'/></xs:attributeGroup>")},
         {{3073, 2,
           "Element '" TX_XS
           "attributeGroup': Circular reference to the attribute group 'a' defined.\n"}}},

        // Simple types: st-props-correct and cos-st-restricts.
        {"RestrictionOfAnySimpleType",
         {TX_MAIN(
             "<xs:simpleType name='s'><xs:restriction base='xs:anySimpleType'/></xs:simpleType>")},
         {{3008, 2, "simple type 's': The variety is absent.\n"}}},
        {"SimpleBaseIsComplex",
         {TX_MAIN("<xs:complexType name='c'/><xs:simpleType name='s'><xs:restriction "
                  "base='c'/></xs:simpleType>")},
         {{3008, 2, "simple type 's': The base type 'c' is not a simple type.\n"}}},
        {"FinalRestriction",
         {TX_MAIN("<xs:simpleType name='f' final='restriction'><xs:restriction "
                  "base='xs:string'/></xs:simpleType>"
                  "<xs:simpleType name='s'><xs:restriction base='f'/></xs:simpleType>")},
         {{3010, 2,
           "atomic type 's': The 'final' of its base type 'f' must not contain 'restriction'.\n"}}},
        {"AtomicFacetsNotAllowed",
         {TX_MAIN("<xs:simpleType name='d'><xs:restriction base='xs:decimal'><xs:length "
                  "value='1'/><xs:maxLength value='2'/></xs:restriction></xs:simpleType>"
                  "<xs:simpleType name='s'><xs:restriction base='xs:string'><xs:minInclusive "
                  "value='a'/></xs:restriction></xs:simpleType>"
                  "<xs:simpleType name='b'><xs:restriction base='xs:boolean'><xs:enumeration "
                  "value='true'/></xs:restriction></xs:simpleType>")},
         {{3013, 2,
           "atomic type 'd': The facet 'length' is not allowed on types derived from the "
           "type " TX_XS "decimal.\n"},
          {3013, 2,
           "atomic type 'd': The facet 'maxLength' is not allowed on types derived from the "
           "type " TX_XS "decimal.\n"},
          {3013, 2,
           "atomic type 's': The facet 'minInclusive' is not allowed on types derived from the "
           "type " TX_XS "string.\n"},
          {3013, 2,
           "atomic type 'b': The facet 'enumeration' is not allowed on types derived from the "
           "type " TX_XS "boolean.\n"}}},
        {"ListOfList",
         {TX_MAIN(
             "<xs:simpleType name='l'><xs:list itemType='xs:int'/></xs:simpleType><xs:simpleType "
             "name='s'><xs:list itemType='l'/></xs:simpleType>")},
         {{3015, 2,
           "list type 's': The item type 'l' does not have a variety of atomic or union.\n"}}},
        {"ListOfUnionWithList",
         {TX_MAIN("<xs:simpleType name='u'><xs:union memberTypes='xs:int "
                  "xs:NMTOKENS'/></xs:simpleType><xs:simpleType name='s'><xs:list "
                  "itemType='u'/></xs:simpleType>")},
         {{3015, 2,
           "list type 's': The item type is a union type, but the member type '" TX_XS
           "NMTOKENS' of this item type is not atomic.\n"}}},
        {"ListItemFinal",
         {TX_MAIN("<xs:simpleType name='i' final='list'><xs:restriction "
                  "base='xs:int'/></xs:simpleType><xs:simpleType name='s'><xs:list "
                  "itemType='i'/></xs:simpleType>")},
         {{3016, 2, "list type 's': The final of its item type 'i' must not contain 'list'.\n"}}},
        {"ListOfUrTypeFacet",
         {TX_MAIN("<xs:simpleType name='s'><xs:restriction><xs:simpleType><xs:list "
                  "itemType='xs:int'/></xs:simpleType><xs:length "
                  "value='2'/></xs:restriction></xs:simpleType>"
                  "<xs:simpleType name='t'><xs:restriction base='s'><xs:totalDigits "
                  "value='2'/></xs:restriction></xs:simpleType>")},
         {{3021, 2, "list type 't': The facet 'totalDigits' is not allowed.\n"}}},
        {"UnionMemberFinalAndFacets",
         {TX_MAIN(
             "<xs:simpleType name='m' final='union'><xs:restriction base='xs:int'/></xs:simpleType>"
             "<xs:simpleType name='s'><xs:union memberTypes='m'/></xs:simpleType>"
             "<xs:simpleType name='u'><xs:union memberTypes='xs:int'/></xs:simpleType>"
             "<xs:simpleType name='t'><xs:restriction base='u'><xs:length value='1'/><xs:pattern "
             "value='1'/></xs:restriction></xs:simpleType>")},
         {{3024, 2, "union type 's': The 'final' of member type 'm' contains 'union'.\n"},
          {3029, 2, "union type 't': The facet 'length' is not allowed.\n"}}},
        {"UnionRestrictionOfUnionFinal",
         {TX_MAIN("<xs:simpleType name='u' final='restriction'><xs:union "
                  "memberTypes='xs:int'/></xs:simpleType>"
                  "<xs:simpleType name='t'><xs:restriction base='u'/></xs:simpleType>")},
         {{3010, 2,
           "union type 't': The 'final' of its base type 'u' must not contain 'restriction'.\n"}}},
        {"UnionMemberNotAtomicOrList",
         {TX_MAIN(
             "<xs:simpleType name='s'><xs:list itemType='xs:int'/></xs:simpleType><xs:simpleType "
             "name='t'><xs:restriction base='s'/></xs:simpleType>"
             "<xs:simpleType name='x'><xs:restriction "
             "base='xs:anySimpleType'/></xs:simpleType><xs:simpleType name='v'><xs:union "
             "memberTypes='x t'/></xs:simpleType>")},
         {{3008, 2, "simple type 'x': The variety is absent.\n"},
          {3023, 2,
           "union type 'v': The member type 'x' is neither an atomic, nor a list type.\n"}}},
        // Facets: values, patterns and derivation.
        {"FacetValueNotOfBase",
         {TX_MAIN(
             TX_FACETS("xs:int", "<xs:maxInclusive value='x'/><xs:enumeration value='1.5'/>"))},
         {{1824, 2,
           "Element '" TX_XS
           "maxInclusive': 'x' is not a valid value of the atomic type 'xs:int'.\n"},
          {1717, 2,
           "facet 'maxInclusive': The value 'x' of the facet does not validate against the base "
           "type '" TX_XS "int'.\n"},
          {1824, 2,
           "Element '" TX_XS
           "enumeration': '1.5' is not a valid value of the atomic type 'xs:int'.\n"},
          {1717, 2,
           "facet 'enumeration': The value '1.5' of the facet does not validate against the base "
           "type '" TX_XS "int'.\n"}}},
        {"FacetLengthNotInteger",
         {TX_MAIN(TX_FACETS("xs:string", "<xs:maxLength value='-1'/>")
                      TX_FACETS2("xs:decimal", "<xs:totalDigits value='0'/>"))},
         {{1717, 2,
           "atomic type 'b': The value '-1' of the facet 'maxLength' is not a valid "
           "'nonNegativeInteger'.\n"},
          {1717, 2,
           "atomic type 'b2': The value '0' of the facet 'totalDigits' is not a valid "
           "'positiveInteger'.\n"}}},
        {"FacetWhitespaceInvalid",
         {TX_MAIN(TX_FACETS("xs:string", "<xs:whiteSpace value='Collapse'/>"))},
         {{1717, 2,
           "atomic type 'b': The value 'Collapse' of the facet 'whitespace' is not valid.\n"}}},
        {"FacetPatternInvalid",
         {TX_MAIN(TX_FACETS("xs:string", "<xs:pattern value='a(b'/>"))},
         {{1756, 2,
           "atomic type 'b': The value 'a(b' of the facet 'pattern' is not a valid regular "
           "expression.\n"}}},
        {"FacetMutualExclusions",
         {TX_MAIN(TX_FACETS("xs:int",
                            "<xs:maxInclusive value='5'/><xs:maxExclusive "
                            "value='6'/><xs:minInclusive value='1'/><xs:minExclusive value='0'/>")
                      TX_FACETS2("xs:string", "<xs:length value='1'/><xs:minLength value='1'/>"))},
         {{1717, 2,
           "facet 'maxInclusive': It is an error for both 'maxInclusive' and 'maxExclusive' to be "
           "specified on the same type definition.\n"},
          {1717, 2,
           "facet 'minInclusive': It is an error for both 'minInclusive' and 'minExclusive' to be "
           "specified on the same type definition.\n"},
          {1717, 2,
           "facet 'length': It is an error for both 'length' and either of 'minLength' or "
           "'maxLength' to be specified on the same type definition.\n"}}},
        // The facet derivation rows.
        {"Row01LengthEqualBase",
         {TX_ROW("xs:string", "<xs:length value='6' fixed='true'/>", "<xs:length value='5'/>")},
         {{1717, 2, "facet 'length': 'length' has to be equal to 'length' of the base type.\n"},
          {1717, 2,
           "facet 'length': The base type's facet is 'fixed', thus the value must not differ.\n"}}},
        {"Row02MinLength",
         {TX_ROW("xs:string", "<xs:minLength value='3'/>", "<xs:minLength value='2'/>")},
         {{1717, 2,
           "facet 'minLength': 'minLength' has to be greater than or equal to 'minLength' of the "
           "base type.\n"}}},
        {"Row03MaxLength",
         {TX_ROW("xs:string", "<xs:maxLength value='4'/>", "<xs:maxLength value='5'/>")},
         {{1717, 2,
           "facet 'maxLength': 'maxLength' has to be less than or equal to 'maxLength' of the base "
           "type.\n"}}},
        {"Row04LengthMinLength",
         {TX_ROW("xs:string", "<xs:minLength value='3'/>", "<xs:length value='2'/>")},
         {{1717, 2, "facet 'length': 'length' has to be greater than or equal to 'minLength'.\n"}}},
        {"Row05LengthMaxLength",
         {TX_ROW("xs:string", "<xs:maxLength value='4'/>", "<xs:length value='5'/>")},
         {{1717, 2, "facet 'length': 'length' has to be less than or equal to 'maxLength'.\n"}}},
        {"Row06MaxInclusiveMinInclusive",
         {TX_ROW("xs:int", "", "<xs:maxInclusive value='1'/><xs:minInclusive value='2'/>")},
         {{1717, 2,
           "facet 'maxInclusive': 'maxInclusive' has to be greater than or equal to "
           "'minInclusive'.\n"}}},
        {"Row07MaxInclusiveBase",
         {TX_ROW("xs:int", "<xs:maxInclusive value='5' fixed='true'/>",
                 "<xs:maxInclusive value='6'/>")},
         {{1834, 2,
           "Element '" TX_XS "maxInclusive': [facet 'maxInclusive'] The value '6' is greater than "
           "the maximum value allowed ('5').\n"},
          {1717, 2,
           "facet 'maxInclusive': The value '6' of the facet does not validate against the base "
           "type 'b0'.\n"}}},
        {"Row08MaxInclusiveBaseMaxExclusive",
         {TX_ROW("xs:int", "<xs:maxExclusive value='5'/>", "<xs:maxInclusive value='5'/>")},
         {{1836, 2,
           "Element '" TX_XS
           "maxInclusive': [facet 'maxExclusive'] The value '5' must be less than '5'.\n"},
          {1717, 2,
           "facet 'maxInclusive': The value '5' of the facet does not validate against the base "
           "type 'b0'.\n"}}},
        {"Row09MaxInclusiveBaseMinInclusive",
         {TX_ROW("xs:int", "<xs:minInclusive value='5'/>", "<xs:maxInclusive value='4'/>")},
         {{1833, 2,
           "Element '" TX_XS "maxInclusive': [facet 'minInclusive'] The value '4' is less than the "
           "minimum value allowed ('5').\n"},
          {1717, 2,
           "facet 'maxInclusive': The value '4' of the facet does not validate against the base "
           "type 'b0'.\n"}}},
        {"Row10MaxInclusiveBaseMinExclusive",
         {TX_ROW("xs:int", "<xs:minExclusive value='5'/>", "<xs:maxInclusive value='5'/>")},
         {{1835, 2,
           "Element '" TX_XS
           "maxInclusive': [facet 'minExclusive'] The value '5' must be greater than '5'.\n"},
          {1717, 2,
           "facet 'maxInclusive': The value '5' of the facet does not validate against the base "
           "type 'b0'.\n"}}},
        {"Row11MaxExclusiveMinExclusive",
         {TX_ROW("xs:int", "", "<xs:maxExclusive value='1'/><xs:minExclusive value='2'/>")},
         {{1717, 2,
           "facet 'maxExclusive': 'maxExclusive' has to be greater than or equal to "
           "'minExclusive'.\n"}}},
        {"Row12MaxExclusiveBase",
         {TX_ROW("xs:int", "<xs:maxExclusive value='5'/>", "<xs:maxExclusive value='6'/>")},
         {{1836, 2,
           "Element '" TX_XS
           "maxExclusive': [facet 'maxExclusive'] The value '6' must be less than '5'.\n"},
          {1717, 2,
           "facet 'maxExclusive': The value '6' of the facet does not validate against the base "
           "type 'b0'.\n"}}},
        {"Row13MaxExclusiveBaseMaxInclusive",
         {TX_ROW("xs:int", "<xs:maxInclusive value='5'/>", "<xs:maxExclusive value='7'/>")},
         {{1834, 2,
           "Element '" TX_XS "maxExclusive': [facet 'maxInclusive'] The value '7' is greater than "
           "the maximum value allowed ('5').\n"},
          {1717, 2,
           "facet 'maxExclusive': The value '7' of the facet does not validate against the base "
           "type 'b0'.\n"}}},
        {"Row14MaxExclusiveBaseMinInclusive",
         {TX_ROW("xs:int", "<xs:minInclusive value='5'/>", "<xs:maxExclusive value='5'/>")},
         {{1717, 2,
           "facet 'maxExclusive': 'maxExclusive' has to be greater than 'minInclusive' of the base "
           "type.\n"}}},
        {"Row15MaxExclusiveBaseMinExclusive",
         {TX_ROW("xs:int", "<xs:minExclusive value='5'/>", "<xs:maxExclusive value='5'/>")},
         {{1835, 2,
           "Element '" TX_XS
           "maxExclusive': [facet 'minExclusive'] The value '5' must be greater than '5'.\n"},
          {1717, 2,
           "facet 'maxExclusive': The value '5' of the facet does not validate against the base "
           "type 'b0'.\n"}}},
        {"Row16MinExclusiveMaxInclusive",
         {TX_ROW("xs:int", "", "<xs:minExclusive value='5'/><xs:maxInclusive value='5'/>")},
         {{1717, 2, "facet 'minExclusive': 'minExclusive' has to be less than 'maxInclusive'.\n"}}},
        {"Row17MinExclusiveBase",
         {TX_ROW("xs:int", "<xs:minExclusive value='5'/>", "<xs:minExclusive value='4'/>")},
         {{1835, 2,
           "Element '" TX_XS
           "minExclusive': [facet 'minExclusive'] The value '4' must be greater than '5'.\n"},
          {1717, 2,
           "facet 'minExclusive': The value '4' of the facet does not validate against the base "
           "type 'b0'.\n"}}},
        {"Row18MinExclusiveBaseMaxInclusive",
         {TX_ROW("xs:int", "<xs:maxInclusive value='5'/>", "<xs:minExclusive value='6'/>")},
         {{1834, 2,
           "Element '" TX_XS "minExclusive': [facet 'maxInclusive'] The value '6' is greater than "
           "the maximum value allowed ('5').\n"},
          {1717, 2,
           "facet 'minExclusive': The value '6' of the facet does not validate against the base "
           "type 'b0'.\n"}}},
        {"Row19MinExclusiveBaseMinInclusive",
         {TX_ROW("xs:int", "<xs:minInclusive value='5'/>", "<xs:minExclusive value='4'/>")},
         {{1833, 2,
           "Element '" TX_XS "minExclusive': [facet 'minInclusive'] The value '4' is less than the "
           "minimum value allowed ('5').\n"},
          {1717, 2,
           "facet 'minExclusive': The value '4' of the facet does not validate against the base "
           "type 'b0'.\n"}}},
        {"Row20MinExclusiveBaseMaxExclusive",
         {TX_ROW("xs:int", "<xs:maxExclusive value='5'/>", "<xs:minExclusive value='5'/>")},
         {{1836, 2,
           "Element '" TX_XS
           "minExclusive': [facet 'maxExclusive'] The value '5' must be less than '5'.\n"},
          {1717, 2,
           "facet 'minExclusive': The value '5' of the facet does not validate against the base "
           "type 'b0'.\n"}}},
        {"Row21MinInclusiveMaxExclusive",
         {TX_ROW("xs:int", "", "<xs:minInclusive value='5'/><xs:maxExclusive value='5'/>")},
         {{1717, 2, "facet 'minInclusive': 'minInclusive' has to be less than 'maxExclusive'.\n"}}},
        {"Row22MinInclusiveBase",
         {TX_ROW("xs:int", "<xs:minInclusive value='5'/>", "<xs:minInclusive value='4'/>")},
         {{1833, 2,
           "Element '" TX_XS "minInclusive': [facet 'minInclusive'] The value '4' is less than the "
           "minimum value allowed ('5').\n"},
          {1717, 2,
           "facet 'minInclusive': The value '4' of the facet does not validate against the base "
           "type 'b0'.\n"}}},
        {"Row23MinInclusiveBaseMaxInclusive",
         {TX_ROW("xs:int", "<xs:maxInclusive value='5'/>", "<xs:minInclusive value='6'/>")},
         {{1834, 2,
           "Element '" TX_XS "minInclusive': [facet 'maxInclusive'] The value '6' is greater than "
           "the maximum value allowed ('5').\n"},
          {1717, 2,
           "facet 'minInclusive': The value '6' of the facet does not validate against the base "
           "type 'b0'.\n"}}},
        {"Row24MinInclusiveBaseMinExclusive",
         {TX_ROW("xs:int", "<xs:minExclusive value='5'/>", "<xs:minInclusive value='5'/>")},
         {{1835, 2,
           "Element '" TX_XS
           "minInclusive': [facet 'minExclusive'] The value '5' must be greater than '5'.\n"},
          {1717, 2,
           "facet 'minInclusive': The value '5' of the facet does not validate against the base "
           "type 'b0'.\n"}}},
        {"Row25MinInclusiveBaseMaxExclusive",
         {TX_ROW("xs:int", "<xs:maxExclusive value='5'/>", "<xs:minInclusive value='5'/>")},
         {{1836, 2,
           "Element '" TX_XS
           "minInclusive': [facet 'maxExclusive'] The value '5' must be less than '5'.\n"},
          {1717, 2,
           "facet 'minInclusive': The value '5' of the facet does not validate against the base "
           "type 'b0'.\n"}}},
        {"Row26TotalDigits",
         {TX_ROW("xs:decimal", "<xs:totalDigits value='3' fixed='true'/>",
                 "<xs:totalDigits value='4'/>")},
         {{1717, 2,
           "facet 'totalDigits': 'totalDigits' has to be less than or equal to 'totalDigits' of "
           "the base type.\n"},
          {1717, 2,
           "facet 'totalDigits': The base type's facet is 'fixed', thus the value must not "
           "differ.\n"}}},
        {"Row27FractionDigits",
         {TX_ROW("xs:decimal", "<xs:fractionDigits value='2'/>", "<xs:fractionDigits value='3'/>")},
         {{1717, 2,
           "facet 'fractionDigits': 'fractionDigits' has to be less than or equal to "
           "'fractionDigits' of the base type.\n"}}},
        {"Row28FractionDigitsTotalDigits",
         {TX_ROW("xs:decimal", "<xs:totalDigits value='2'/>", "<xs:fractionDigits value='3'/>")},
         {{1717, 2,
           "facet 'fractionDigits': 'fractionDigits' has to be less than or equal to "
           "'totalDigits'.\n"}}},
        {"WhitespaceWeaker",
         {TX_ROW("xs:string", "<xs:whiteSpace value='collapse'/>",
                 "<xs:whiteSpace value='replace'/>")},
         {{1717, 2,
           "facet 'whiteSpace': The 'whitespace' value has to be equal to or stronger than the "
           "'whitespace' value of the base type.\n"}}},
        {"WhitespaceFixed",
         {TX_ROW("xs:string", "<xs:whiteSpace value='replace' fixed='true'/>",
                 "<xs:whiteSpace value='collapse'/>")},
         {{1717, 2,
           "facet 'whiteSpace': The base type's facet is 'fixed', thus the value must not "
           "differ.\n"}}},
        {"IndeterminateDateBound",
         {TX_ROW("xs:dateTime", "<xs:maxInclusive value='2000-01-01T00:00:00Z' fixed='true'/>",
                 "<xs:maxInclusive value='2000-01-01T00:00:00'/>")},
         {{1834, 2,
           "Element '" TX_XS
           "maxInclusive': [facet 'maxInclusive'] The value '2000-01-01T00:00:00' is greater than "
           "the maximum value allowed ('2000-01-01T00:00:00Z').\n"},
          {1717, 2,
           "facet 'maxInclusive': The value '2000-01-01T00:00:00' of the facet does not validate "
           "against the base type 'b0'.\n"}}},

        // Complex types.
        {"SimpleContentRestrictionOfSimple",
         {TX_MAIN("<xs:complexType name='c'><xs:simpleContent><xs:restriction "
                  "base='xs:int'/></xs:simpleContent></xs:complexType>")},
         {{3076, 2,
           "complex type 'c': If using <simpleContent> and <restriction>, the base type must be a "
           "complex type. The base type '" TX_XS "int' is a simple type.\n"}}},
        {"SimpleContentExtensionOfComplex",
         {TX_MAIN("<xs:complexType name='e'><xs:sequence><xs:element "
                  "name='x'/></xs:sequence></xs:complexType>"
                  "<xs:complexType name='c'><xs:simpleContent><xs:extension "
                  "base='e'/></xs:simpleContent></xs:complexType>")},
         {{3076, 2,
           "complex type 'c': If <simpleContent> and <extension> is used, the base type must be a "
           "simple type. The base type 'e' is a complex type.\n"}}},
        {"SimpleContentRestrictionOfMixedWithoutType",
         {TX_MAIN("<xs:complexType name='m' mixed='true'><xs:sequence><xs:element name='x' "
                  "minOccurs='0'/></xs:sequence></xs:complexType>"
                  "<xs:complexType name='c'><xs:simpleContent><xs:restriction "
                  "base='m'/></xs:simpleContent></xs:complexType>")},
         {{3076, 2,
           "complex type 'c': A <simpleType> is expected among the children of <restriction>, if "
           "<simpleContent> is used and the base type 'm' is a complex type.\n"}}},
        {"SimpleContentRestrictionNotDerived",
         {TX_MAIN("<xs:complexType name='i'><xs:simpleContent><xs:extension "
                  "base='xs:int'/></xs:simpleContent></xs:complexType>"
                  "<xs:complexType name='c'><xs:simpleContent><xs:restriction "
                  "base='i'><xs:simpleType><xs:restriction "
                  "base='xs:string'/></xs:simpleType></xs:restriction></xs:simpleContent></"
                  "xs:complexType>"
                  "<xs:complexType name='e'><xs:sequence><xs:element "
                  "name='x'/></xs:sequence></xs:complexType>"
                  "<xs:complexType name='d'><xs:complexContent><xs:restriction "
                  "base='i'/></xs:complexContent></xs:complexType>")},
         {{1787, 2,
           "complex type 'c': The {content type} simple type definition '(NULL)' is not validly "
           "derived from the base type's {content type} simple type definition '" TX_XS "int'.\n"},
          {1787, 2,
           "complex type 'd': The content type of the base type must be either empty or 'mixed' "
           "(or 'elements-only') and an emptiable particle.\n"}}},
        {"ComplexContentOfSimple",
         {TX_MAIN("<xs:complexType name='c'><xs:complexContent><xs:extension "
                  "base='xs:int'/></xs:complexContent></xs:complexType>")},
         {{3076, 2,
           "complex type 'c': If using <complexContent>, the base type is expected to be a complex "
           "type. The base type '" TX_XS "int' is a simple type.\n"}}},
        {"ExtensionFinal",
         {TX_MAIN("<xs:complexType name='f' final='extension'><xs:sequence><xs:element "
                  "name='x'/></xs:sequence></xs:complexType>"
                  "<xs:complexType name='c'><xs:complexContent><xs:extension "
                  "base='f'><xs:sequence><xs:element "
                  "name='y'/></xs:sequence></xs:extension></xs:complexContent></xs:complexType>")},
         {{3063, 2,
           "complex type 'c': The 'final' of the base type definition contains 'extension'.\n"}}},
        {"ExtensionMixedWithElementOnly",
         {TX_MAIN("<xs:complexType name='f'><xs:sequence><xs:element "
                  "name='x'/></xs:sequence></xs:complexType>"
                  "<xs:complexType name='c' mixed='true'><xs:complexContent><xs:extension "
                  "base='f'><xs:sequence><xs:element "
                  "name='y'/></xs:sequence></xs:extension></xs:complexContent></xs:complexType>")},
         {{3063, 2,
           "complex type 'c': The content type of both, the type and its base type, must either "
           "'mixed' or 'element-only'.\n"}}},
        {"ExtensionOfAll",
         {TX_MAIN(
             "<xs:complexType name='f'><xs:all><xs:element name='x'/></xs:all></xs:complexType>"
             "<xs:complexType name='c'><xs:complexContent><xs:extension "
             "base='f'><xs:sequence><xs:element "
             "name='y'/></xs:sequence></xs:extension></xs:complexContent></xs:complexType>"
             "<xs:complexType name='g'><xs:sequence><xs:element "
             "name='x'/></xs:sequence></xs:complexType>"
             "<xs:complexType name='d'><xs:complexContent><xs:extension "
             "base='g'><xs:all><xs:element "
             "name='y'/></xs:all></xs:extension></xs:complexContent></xs:complexType>")},
         {{3091, 2,
           "Element '" TX_XS
           "complexType': A type cannot be derived by extension from a type which has an 'all' "
           "model group in its {content type}, since this would produce a 'sequence' model group "
           "containing the 'all' model group; 'all' model groups are not allowed to appear inside "
           "other model groups.\n"},
          {3091, 2,
           "Element '" TX_XS
           "complexType': The type has an 'all' model group in its {content type} and thus cannot "
           "be derived from a non-empty type, since this would produce a 'sequence' model group "
           "containing the 'all' model group; 'all' model groups are not allowed to appear inside "
           "other model groups.\n"}}},
        {"RestrictionFinalAndContent",
         {TX_MAIN(
             "<xs:complexType name='f' final='restriction'><xs:sequence><xs:element "
             "name='x'/></xs:sequence></xs:complexType>"
             "<xs:complexType name='c'><xs:complexContent><xs:restriction "
             "base='f'><xs:sequence><xs:element "
             "name='x'/></xs:sequence></xs:restriction></xs:complexContent></xs:complexType>"
             "<xs:complexType name='g'><xs:sequence><xs:element "
             "name='x'/></xs:sequence></xs:complexType>"
             "<xs:complexType name='d'><xs:complexContent><xs:restriction "
             "base='g'/></xs:complexContent></xs:complexType>"
             "<xs:complexType name='m' mixed='true'><xs:complexContent><xs:restriction "
             "base='g'><xs:sequence><xs:element "
             "name='x'/></xs:sequence></xs:restriction></xs:complexContent></xs:complexType>")},
         {{1787, 2,
           "Element '" TX_XS
           "complexType': The 'final' of the base type definition contains 'restriction'.\n"},
          {1787, 2,
           "complex type 'd': The content type of the base type must be either empty or 'mixed' "
           "(or 'elements-only') and an emptiable particle.\n"},
          {1787, 2,
           "complex type 'm': If the content type is 'mixed', then the content type of the base "
           "type must also be 'mixed'.\n"}}},
        {"RestrictionAttributes",
         {TX_MAIN("<xs:complexType name='g'><xs:attribute name='r' type='xs:int' "
                  "use='required'/><xs:attribute name='o' type='xs:int'/>"
                  "<xs:attribute name='f' type='xs:string' fixed='a'/><xs:attribute name='q' "
                  "type='xs:int' use='required'/></xs:complexType>"
                  "<xs:complexType name='c'><xs:complexContent><xs:restriction base='g'>"
                  "<xs:attribute name='r' type='xs:int' use='optional'/><xs:attribute name='o' "
                  "type='xs:string'/>"
                  "<xs:attribute name='f' type='xs:string' default='a'/><xs:attribute "
                  "name='n'/><xs:attribute name='q' use='prohibited'/><xs:anyAttribute/>"
                  "</xs:restriction></xs:complexContent></xs:complexType>")},
         {{1788, 2,
           "complex type 'c', attribute use 'r': The 'optional' attribute use is inconsistent with "
           "the corresponding 'required' attribute use of the base complex type definition 'g'.\n"},
          {1789, 2,
           "complex type 'c', attribute use 'o': The attribute declaration's simple type "
           "definition '" TX_XS
           "string' is not validly derived from the corresponding simple type definition '" TX_XS
           "int' of the attribute declaration in the base complex type definition 'g'.\n"},
          {3077, 2,
           "complex type 'c', attribute use 'f': The effective value constraint of the attribute "
           "use is inconsistent with its correspondent in the base complex type definition 'g'.\n"},
          {1790, 2,
           "complex type 'c', attribute use 'n': Neither a matching attribute use, nor a matching "
           "wildcard exists in the base complex type definition 'g'.\n"},
          {1791, 2,
           "complex type 'c': A matching attribute use for the 'required' attribute use 'q' of the "
           "base complex type definition 'g' is missing.\n"},
          {1797, 2,
           "complex type 'c': The complex type definition has an attribute wildcard, but the base "
           "complex type definition 'g' does not have one.\n"}}},
        {"RestrictionWildcards",
         {TX_MAIN("<xs:complexType name='g'><xs:anyAttribute namespace='urn:a' "
                  "processContents='strict'/></xs:complexType>"
                  "<xs:complexType name='c'><xs:complexContent><xs:restriction "
                  "base='g'><xs:anyAttribute "
                  "namespace='urn:b'/></xs:restriction></xs:complexContent></xs:complexType>"
                  "<xs:complexType name='d'><xs:complexContent><xs:restriction "
                  "base='g'><xs:anyAttribute namespace='urn:a' "
                  "processContents='lax'/></xs:restriction></xs:complexContent></xs:complexType>")},
         {{1798, 2,
           "complex type 'c': The attribute wildcard is not a valid subset of the wildcard in the "
           "base complex type definition 'g'.\n"},
          {1799, 2,
           "complex type 'g': The {process contents} of the attribute wildcard is weaker than the "
           "one in the base complex type definition 'g'.\n"}}},
        {"WildcardIntersectionNotExpressible",
         {{"main.xsd", TX_HEAD_NS
           "<xs:import namespace='urn:a' schemaLocation='a.xsd'/>"
           "<xs:attributeGroup name='g'><xs:anyAttribute namespace='##other'/></xs:attributeGroup>"
           "<xs:complexType name='c'><xs:attributeGroup ref='m:g'/><xs:attributeGroup "
           "ref='a:g'/></xs:complexType>" TX_TAIL_NS},
          {"a.xsd",
           "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:a'>"
           "<xs:attributeGroup name='g'><xs:anyAttribute "
           "namespace='##other'/></xs:attributeGroup></xs:schema>"}},
         {{1793, 2, "The intersection of the wildcard is not expressible.\n"}}},
        {"WildcardUnionNotExpressible",
         {{"main.xsd", TX_HEAD_NS
           "<xs:complexType name='i'><xs:anyAttribute namespace='##other'/></xs:complexType>"
           "<xs:complexType name='u'><xs:complexContent><xs:extension base='m:i'><xs:anyAttribute "
           "namespace='##local "
           "urn:b'/></xs:extension></xs:complexContent></xs:complexType>" TX_TAIL_NS}},
         {{1794, 2, "The union of the wildcard is not expressible.\n"}}},
        {"WildcardsCombined",
         {{"main.xsd", TX_HEAD_NS
           "<xs:attributeGroup name='g1'><xs:anyAttribute namespace='urn:a "
           "urn:b'/></xs:attributeGroup>"
           "<xs:attributeGroup name='g2'><xs:anyAttribute namespace='urn:b "
           "urn:c'/></xs:attributeGroup>"
           "<xs:complexType name='c'><xs:attributeGroup ref='m:g1'/><xs:attributeGroup "
           "ref='m:g2'/></xs:complexType>"
           "<xs:complexType name='d'><xs:complexContent><xs:restriction "
           "base='m:c'><xs:anyAttribute "
           "namespace='urn:a'/></xs:restriction></xs:complexContent></xs:complexType>" TX_TAIL_NS}},
         {{1798, 2,
           "complex type 'd': The attribute wildcard is not a valid subset of the wildcard in the "
           "base complex type definition '{urn:m}c'.\n"}}},
        {"ProhibitionPointless",
         {TX_MAIN("<xs:attribute name='g1'/><xs:complexType name='g'><xs:attribute "
                  "ref='g1'/></xs:complexType>"
                  "<xs:complexType name='c'><xs:complexContent><xs:restriction "
                  "base='g'><xs:attribute ref='g1'/><xs:attribute ref='g1' "
                  "use='prohibited'/></xs:restriction></xs:complexContent></xs:complexType>")},
         {{3086, 1,
           "Element '" TX_XS
           "attribute': Skipping pointless attribute use prohibition 'g1', since a corresponding "
           "attribute use exists already in the type definition.\n"}}},
        {"DuplicateAndIdAttributes",
         {TX_MAIN("<xs:attributeGroup name='ag'><xs:attribute name='a'/><xs:attribute name='i' "
                  "type='xs:ID'/></xs:attributeGroup>"
                  "<xs:complexType name='c'><xs:attributeGroup ref='ag'/><xs:attribute name='j' "
                  "type='xs:ID'/></xs:complexType>"
                  "<xs:complexType name='d'><xs:attributeGroup ref='ag'/><xs:attributeGroup "
                  "ref='ag'/></xs:complexType>")},
         {{3087, 2,
           "complex type 'c': There must not exist more than one attribute declaration of type "
           "'xs:ID' (or derived from 'xs:ID'). The attribute use 'i' violates this constraint.\n"},
          {3087, 2, "complex type 'd': Duplicate attribute use 'i'.\n"},
          {3087, 2, "complex type 'd': Duplicate attribute use 'a'.\n"}}},
        {"ContentModelNotDeterminist",
         {TX_MAIN(
             "<xs:complexType name='c'><xs:choice><xs:element name='x'/><xs:sequence><xs:element "
             "name='x'/><xs:element name='y'/></xs:sequence></xs:choice></xs:complexType>")},
         {{3070, 2, "complex type 'c': The content model is not determinist.\n"}}},
        // Declarations.
        {"AttributeValueConstraints",
         {TX_MAIN("<xs:attribute name='i' type='xs:ID' default='a'/>"
                  "<xs:attribute name='n' type='xs:integer' default='abc'/>"
                  "<xs:attribute name='m' type='xs:integer' default=' 12 '/>")},
         {{3090, 2,
           "attribute decl. 'i': Value constraints are not allowed if the type definition is or is "
           "derived from xs:ID.\n"},
          {1824, 2,
           "Element '" TX_XS
           "attribute': 'abc' is not a valid value of the atomic type 'xs:integer'.\n"},
          {3079, 2, "attribute decl. 'n': The value of the value constraint is not valid.\n"}}},
        {"AttributeUseValueConstraints",
         {TX_MAIN("<xs:attribute name='f' type='xs:string' fixed='a'/><xs:attribute name='n' "
                  "type='xs:integer'/><xs:attribute name='i' type='xs:ID'/>"
                  "<xs:complexType name='c'><xs:attribute ref='f' default='a'/></xs:complexType>"
                  "<xs:complexType name='d'><xs:attribute ref='f' fixed='b'/></xs:complexType>"
                  "<xs:complexType name='e'><xs:attribute ref='n' default='x'/></xs:complexType>"
                  "<xs:complexType name='g'><xs:attribute ref='i' default='x'/></xs:complexType>"
                  "<xs:complexType name='h'><xs:attribute ref='f' fixed='a'/></xs:complexType>")},
         {{3078, 2,
           "attribute use 'f': The attribute declaration has a 'fixed' value constraint , thus the "
           "attribute use must also have a 'fixed' value constraint.\n"},
          {3078, 2,
           "attribute use 'f': The 'fixed' value constraint of the attribute use must match the "
           "attribute declaration's value constraint 'a'.\n"},
          {1824, 2,
           "Element '" TX_XS
           "attribute': 'x' is not a valid value of the atomic type 'xs:integer'.\n"},
          {3089, 2, "attribute use 'n': The value of the value constraint is not valid.\n"},
          {3089, 2,
           "attribute use 'i': Value constraints are not allowed if the type definition is or is "
           "derived from xs:ID.\n"}}},
        {"SubstitutionGroups",
         {TX_MAIN("<xs:element name='h' type='xs:int'/>"
                  "<xs:element name='s' type='xs:string' substitutionGroup='h'/>"
                  "<xs:element name='a' substitutionGroup='b'/><xs:element name='b' "
                  "substitutionGroup='a'/>"
                  "<xs:element name='self' substitutionGroup='self'/>")},
         {{3047, 2,
           "element decl. 's': The type definition '" TX_XS
           "string' was either rejected by the substitution group affiliation 'h', or not validly "
           "derived from its type definition '" TX_XS "int'.\n"},
          {3049, 2,
           "element decl. 'b': The element declaration 'b' defines a circular substitution group "
           "to element declaration 'a'.\n"},
          {3049, 2,
           "element decl. 'a': The element declaration 'a' defines a circular substitution group "
           "to element declaration 'b'.\n"},
          {3049, 2,
           "element decl. 'self': The element declaration 'self' defines a circular substitution "
           "group to element declaration 'self'.\n"}}},
        {"ElementValueConstraints",
         {TX_MAIN("<xs:element name='i' type='xs:ID' default='a'/>"
                  "<xs:complexType name='sc'><xs:simpleContent><xs:extension "
                  "base='xs:ID'/></xs:simpleContent></xs:complexType><xs:element name='j' "
                  "type='sc' fixed='a'/>"
                  "<xs:complexType name='ec'><xs:sequence><xs:element "
                  "name='x'/></xs:sequence></xs:complexType><xs:element name='k' type='ec' "
                  "default='a'/>")},
         {{3048, 2,
           "element decl. 'i': The type definition (or type definition's content type) is or is "
           "derived from ID; value constraints are not allowed in conjunction with such a type "
           "definition.\n"},
          {3048, 2,
           "element decl. 'j': The type definition (or type definition's content type) is or is "
           "derived from ID; value constraints are not allowed in conjunction with such a type "
           "definition.\n"},
          {3059, 2,
           "complex type 'ec': For a string to be a valid default, the type definition must be a "
           "simple type or a complex type with mixed content and a particle emptiable.\n"}}},
    };
}

// QName-valued attributes collapse their white space before the name is resolved. Kept apart
// from the list above, whose order the mutation test draws from.
inline std::vector<ConstructionFixture> qname_blank_fixtures() {
    return {
        {"QNameBlanksType",
         {{"main.xsd", TX_HEAD_NS "<xs:simpleType name='s'><xs:restriction "
                                  "base='xs:string'/></xs:simpleType><xs:element name='e' "
                                  "type=' m:s '/><xs:attribute name='a' type='&#9;m:s&#10;'/>"
                                  "<xs:element name='f' type='\n xs:int\t'/>" TX_TAIL_NS}},
         {}},
        {"QNameBlanksBase",
         {{"main.xsd",
           TX_HEAD_NS "<xs:simpleType name='s'><xs:restriction base=' xs:string "
                      "'/></xs:simpleType><xs:complexType name='c'><xs:sequence>"
                      "<xs:element name='x'/></xs:sequence></xs:complexType>"
                      "<xs:complexType name='d'><xs:complexContent><xs:extension "
                      "base='  m:c  '/></xs:complexContent></xs:complexType>" TX_TAIL_NS}},
         {}},
        {"QNameBlanksRef",
         {{"main.xsd",
           TX_HEAD_NS "<xs:element name='g1'/><xs:attribute name='a1'/><xs:group "
                      "name='g'><xs:sequence><xs:element ref=' m:g1 '/></xs:sequence></xs:group>"
                      "<xs:attributeGroup name='ag'><xs:attribute ref=' m:a1 '/>"
                      "</xs:attributeGroup><xs:complexType name='c'><xs:group ref=' m:g '/>"
                      "<xs:attributeGroup ref='&#13;m:ag '/></xs:complexType>" TX_TAIL_NS}},
         {}},
        {"QNameBlanksItemTypeAndMemberTypes",
         {{"main.xsd", TX_HEAD_NS "<xs:simpleType name='l'><xs:list itemType=' xs:int '/>"
                                  "</xs:simpleType><xs:simpleType name='u'><xs:union "
                                  "memberTypes='  m:l\txs:date  '/></xs:simpleType>" TX_TAIL_NS}},
         {}},
        {"QNameBlanksSubstitutionGroupAndRefer",
         {{"main.xsd",
           TX_HEAD_NS "<xs:element name='h'/><xs:element name='s' substitutionGroup=' m:h '/>"
                      "<xs:element name='k'><xs:complexType><xs:sequence><xs:element name='i' "
                      "maxOccurs='unbounded'/></xs:sequence></xs:complexType><xs:key "
                      "name='key'><xs:selector xpath='m:i'/><xs:field xpath='.'/></xs:key>"
                      "<xs:keyref name='ref' refer=' m:key '><xs:selector xpath='m:i'/>"
                      "<xs:field xpath='.'/></xs:keyref></xs:element>" TX_TAIL_NS}},
         {}},
    };
}

}  // namespace tovik_xsd::testing
