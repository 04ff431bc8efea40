#pragma once

// Small schemas (no target namespace) with instances that reach one rule of element, attribute
// and identity-constraint validation each: the outcome, the first diagnostic's code and message,
// and whether Xerces-C agrees on the verdict.

#include <cstdint>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "tovik_xsd/api.hpp"

namespace tovik_xsd::testing {

struct InstanceFixture {
    const char* name;
    const char* schema;  // the body of xs:schema
    const char* instance;
    api::Outcome outcome;
    std::uint32_t code = 0;       // the first diagnostic of the validation (domain 17); 0: none
    const char* message = "";     // its message, when given
    bool xerces_differs = false;  // a departure written down here
};

inline constexpr const char* KEYED =
    "<xs:element name='r'><xs:complexType><xs:sequence>"
    "<xs:element name='i' minOccurs='0' maxOccurs='unbounded'><xs:complexType><xs:sequence>"
    "<xs:element name='v' type='xs:integer' minOccurs='0' maxOccurs='unbounded'/>"
    "</xs:sequence><xs:attribute name='id' type='xs:string'/></xs:complexType></xs:element>"
    "<xs:element name='ref' minOccurs='0' maxOccurs='unbounded'><xs:complexType>"
    "<xs:attribute name='to' type='xs:string'/></xs:complexType></xs:element>"
    "</xs:sequence></xs:complexType>"
    "<xs:key name='k'><xs:selector xpath='i'/><xs:field xpath='@id'/></xs:key>"
    "<xs:keyref name='kr' refer='k'><xs:selector xpath='ref'/><xs:field xpath='@to'/></xs:keyref>"
    "</xs:element>";

inline constexpr const char* VALUED =
    "<xs:element name='r'><xs:complexType><xs:sequence>"
    "<xs:element name='i' maxOccurs='unbounded'><xs:complexType><xs:sequence>"
    "<xs:element name='v' type='xs:integer' minOccurs='0' maxOccurs='unbounded'/>"
    "</xs:sequence></xs:complexType></xs:element></xs:sequence></xs:complexType>"
    "<xs:unique name='u'><xs:selector xpath='i'/><xs:field xpath='v'/></xs:unique>"
    "</xs:element>";

inline constexpr const char* NESTED_KEYS =
    "<xs:element name='r'><xs:complexType><xs:sequence>"
    "<xs:element name='g' maxOccurs='unbounded'><xs:complexType><xs:sequence>"
    "<xs:element name='i' maxOccurs='unbounded'><xs:complexType>"
    "<xs:attribute name='id' type='xs:string'/></xs:complexType></xs:element>"
    "</xs:sequence></xs:complexType>"
    "<xs:key name='k'><xs:selector xpath='i'/><xs:field xpath='@id'/></xs:key></xs:element>"
    "<xs:element name='ref' minOccurs='0' maxOccurs='unbounded'><xs:complexType>"
    "<xs:attribute name='to' type='xs:string'/></xs:complexType></xs:element>"
    "</xs:sequence></xs:complexType>"
    "<xs:keyref name='kr' refer='k'><xs:selector xpath='ref'/><xs:field xpath='@to'/></xs:keyref>"
    "</xs:element>";

inline constexpr const char* NOTATIONS =
    "<xs:notation name='png' public='image/png'/>"
    "<xs:element name='r'><xs:simpleType><xs:restriction base='xs:NOTATION'>"
    "<xs:enumeration value='png'/></xs:restriction></xs:simpleType></xs:element>";

inline constexpr const char* TARGET_NOTATIONS =
    "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:t' "
    "xmlns:t='urn:t'>"
    "<xs:notation name='png' public='image/png'/>"
    "<xs:element name='r'><xs:simpleType><xs:restriction base='xs:NOTATION'>"
    "<xs:enumeration value='t:png'/></xs:restriction></xs:simpleType></xs:element>"
    "</xs:schema>";

inline constexpr const char* TYPED =
    "<xs:complexType name='base'><xs:sequence><xs:element name='a' type='xs:string'/>"
    "</xs:sequence><xs:attribute name='c' type='xs:integer' use='required'/>"
    "<xs:attribute name='f' type='xs:integer' fixed='1'/></xs:complexType>"
    "<xs:complexType name='ext'><xs:complexContent><xs:extension base='base'><xs:sequence>"
    "<xs:element name='b' type='xs:string'/></xs:sequence></xs:extension></xs:complexContent>"
    "</xs:complexType>"
    "<xs:complexType name='abs' abstract='true'><xs:complexContent><xs:extension base='base'/>"
    "</xs:complexContent></xs:complexType>"
    "<xs:element name='r'><xs:complexType><xs:sequence>"
    "<xs:element name='t' type='base' minOccurs='0' nillable='true'/>"
    "<xs:element name='n' type='xs:integer' minOccurs='0' fixed='1'/>"
    "<xs:element name='s' type='xs:string' minOccurs='0'/>"
    "<xs:element name='e' minOccurs='0'><xs:complexType/></xs:element>"
    "</xs:sequence></xs:complexType></xs:element>"
    "<xs:element name='code'><xs:simpleType><xs:restriction base='xs:string'>"
    "<xs:pattern value='[A-Z]{3}'/></xs:restriction></xs:simpleType></xs:element>"
    "<xs:element name='abstract' abstract='true' type='xs:string'/>"
    "<xs:element name='slow'><xs:simpleType><xs:restriction base='xs:string'>"
    "<xs:pattern value='(a|aa|aaa){1,200}c'/></xs:restriction></xs:simpleType></xs:element>";

using api::Outcome;

// Attribute wildcards of each kind, the global attribute declarations they
// may find (two of them of type ID), and a nillable element with a fixed
// value.
inline constexpr const char* WILD =
    "<xs:attribute name='g' type='xs:integer'/>"
    "<xs:attribute name='gid' type='xs:ID'/><xs:attribute name='gid2' type='xs:ID'/>"
    "<xs:element name='r'><xs:complexType><xs:sequence>"
    "<xs:element name='strict' minOccurs='0'><xs:complexType>"
    "<xs:anyAttribute processContents='strict'/></xs:complexType></xs:element>"
    "<xs:element name='lax' minOccurs='0'><xs:complexType>"
    "<xs:anyAttribute processContents='lax'/></xs:complexType></xs:element>"
    "<xs:element name='skip' minOccurs='0'><xs:complexType>"
    "<xs:anyAttribute processContents='skip'/></xs:complexType></xs:element>"
    "<xs:element name='other' minOccurs='0'><xs:complexType>"
    "<xs:anyAttribute namespace='##other' processContents='lax'/></xs:complexType></xs:element>"
    "<xs:element name='withid' minOccurs='0'><xs:complexType>"
    "<xs:attribute name='own' type='xs:ID'/><xs:anyAttribute processContents='strict'/>"
    "</xs:complexType></xs:element>"
    "<xs:element name='nf' type='xs:integer' nillable='true' fixed='1' minOccurs='0'/>"
    "</xs:sequence></xs:complexType></xs:element>";

// A substitution group: a member of the head's type, one derived by
// extension, one by restriction, one the head blocks, an abstract head.
inline constexpr const char* SUBSTITUTED =
    "<xs:complexType name='base'><xs:sequence><xs:element name='a' minOccurs='0'/>"
    "</xs:sequence></xs:complexType>"
    "<xs:complexType name='ext'><xs:complexContent><xs:extension base='base'><xs:sequence>"
    "<xs:element name='b' minOccurs='0'/></xs:sequence></xs:extension></xs:complexContent>"
    "</xs:complexType>"
    "<xs:complexType name='res'><xs:complexContent><xs:restriction base='base'/>"
    "</xs:complexContent></xs:complexType>"
    "<xs:element name='head' type='base'/>"
    "<xs:element name='same' type='base' substitutionGroup='head'/>"
    "<xs:element name='extended' type='ext' substitutionGroup='head'/>"
    "<xs:element name='restricted' type='res' substitutionGroup='head'/>"
    "<xs:element name='strict-head' type='base' block='extension'/>"
    "<xs:element name='blocked' type='ext' substitutionGroup='strict-head'/>"
    "<xs:element name='allowed' type='res' substitutionGroup='strict-head'/>"
    "<xs:element name='closed-head' type='base' block='substitution'/>"
    "<xs:element name='refused' type='base' substitutionGroup='closed-head'/>"
    "<xs:element name='abstract-head' type='base' abstract='true'/>"
    "<xs:element name='concrete' type='base' substitutionGroup='abstract-head'/>"
    "<xs:element name='r'><xs:complexType><xs:sequence>"
    "<xs:element ref='head' minOccurs='0' maxOccurs='unbounded'/>"
    "<xs:element ref='strict-head' minOccurs='0' maxOccurs='unbounded'/>"
    "<xs:element ref='closed-head' minOccurs='0' maxOccurs='unbounded'/>"
    "<xs:element ref='abstract-head' minOccurs='0' maxOccurs='unbounded'/>"
    "</xs:sequence></xs:complexType></xs:element>";

// Attributes of types whose values are compared otherwise than as text,
// each with a fixed value.
inline constexpr const char* FIXED =
    "<xs:element name='r'><xs:complexType>"
    "<xs:attribute name='uri' type='xs:anyURI' fixed='urn:a'/>"
    "<xs:attribute name='hex' type='xs:hexBinary' fixed='0A'/>"
    "<xs:attribute name='b64' type='xs:base64Binary' fixed='AQID'/>"
    "<xs:attribute name='bool' type='xs:boolean' fixed='true'/>"
    "<xs:attribute name='dbl' type='xs:double' fixed='1.5'/>"
    "<xs:attribute name='dur' type='xs:duration' fixed='P1D'/>"
    "<xs:attribute name='day' type='xs:date' fixed='2026-12-16'/>"
    "<xs:attribute name='list' type='xs:NMTOKENS' fixed='a b'/>"
    "</xs:complexType></xs:element>";

inline constexpr InstanceFixture INSTANCE_FIXTURES[] = {
    // Values and facets.
    {"pattern", TYPED, "<code>eur</code>", Outcome::Invalid, 1839,
     "Element 'code': [facet 'pattern'] The value 'eur' is not accepted by the pattern "
     "'[A-Z]{3}'."},
    {"pattern ok", TYPED, "<code>EUR</code>", Outcome::Valid},
    // A pattern run that ends on the matcher's limit is never taken for a match.
    {"pattern run on its limit", TYPED,
     "<slow>aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa"
     "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab</slow>",
     Outcome::InternalFailure, 1818,
     "Internal error: validate_facets, validating against a pattern facet: the matching "
     "work allowed for this validation is spent."},
    // Elements.
    {"root without declaration", TYPED, "<x/>", Outcome::Invalid, 1845,
     "Element 'x': No matching global declaration available for the validation root."},
    {"abstract root", TYPED, "<abstract>x</abstract>", Outcome::Invalid, 1846,
     "Element 'abstract': The element declaration is abstract."},
    {"missing child", TYPED, "<r><t c='1'/></r>", Outcome::Invalid, 1871,
     "Element 't': Missing child element(s). Expected is ( a )."},
    {"unexpected child", TYPED, "<r><s>x</s><t c='1'><a/></t></r>", Outcome::Invalid, 1871,
     "Element 't': This element is not expected. Expected is ( e )."},
    {"text in element-only content", TYPED, "<r>text<s/></r>", Outcome::Invalid, 1843,
     "Element 'r': Character content other than whitespace is not allowed because the content "
     "type is 'element-only'."},
    {"blank CDATA in element-only content", TYPED, "<r><![CDATA[ ]]></r>", Outcome::Invalid, 1843},
    {"text in empty content", TYPED, "<r><e> </e></r>", Outcome::Invalid, 1841,
     "Element 'e': Character content is not allowed, because the content type is empty."},
    {"child of a simple type", TYPED, "<r><s><a/></s></r>", Outcome::Invalid, 1828,
     "Element 's': Element content is not allowed, because the type definition is simple."},
    // The fixed value of an element is compared as text (Xerces compares the normalised value).
    {"fixed element value", TYPED, "<r><n> 1</n></r>", Outcome::Invalid, 1858,
     "Element 'n': The actual value ' 1' does not match the fixed value constraint '1'.", true},
    {"fixed element value equal", TYPED, "<r><n>1</n></r>", Outcome::Valid},
    {"bad integer", TYPED, "<r><n>x</n></r>", Outcome::Invalid, 1824,
     "Element 'n': 'x' is not a valid value of the atomic type 'xs:integer'."},
    // Attributes.
    {"required attribute", TYPED, "<r><t><a/></t></r>", Outcome::Invalid, 1868,
     "Element 't': The attribute 'c' is required but missing."},
    {"attribute not allowed", TYPED, "<r><t c='1' d='2'><a/></t></r>", Outcome::Invalid, 1866,
     "Element 't', attribute 'd': The attribute 'd' is not allowed."},
    {"attribute on a simple type", TYPED, "<r><s d='2'>x</s></r>", Outcome::Invalid, 1827,
     "Element 's', attribute 'd': The attribute 'd' is not allowed."},
    {"bad attribute value", TYPED, "<r><t c='x'><a/></t></r>", Outcome::Invalid, 1824,
     "Element 't', attribute 'c': 'x' is not a valid value of the atomic type 'xs:integer'."},
    // The fixed value of an attribute is compared by value (Xerces compares the texts).
    {"fixed attribute by value", TYPED, "<r><t c='1' f='01'><a/></t></r>", Outcome::Valid, 0, "",
     true},
    {"fixed attribute mismatch", TYPED, "<r><t c='1' f='2'><a/></t></r>", Outcome::Invalid, 1874,
     "Element 't', attribute 'f': The value '2' does not match the fixed value constraint '1'."},
    // xsi:type and xsi:nil.
    {"xsi:type extension", TYPED,
     "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'><t xsi:type='ext' c='1'><a/><b/>"
     "</t></r>",
     Outcome::Valid},
    {"xsi:type unknown", TYPED,
     "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'><t xsi:type='none' c='1'><a/></t>"
     "</r>",
     Outcome::Invalid, 1851,
     "Element 't', attribute '{http://www.w3.org/2001/XMLSchema-instance}type': The QName value "
     "'none' of the xsi:type attribute does not resolve to a type definition."},
    {"xsi:type not derived", TYPED,
     "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'><t xsi:type='xs:string' c='1' "
     "xmlns:xs='http://www.w3.org/2001/XMLSchema'><a/></t></r>",
     Outcome::Invalid, 1852},
    {"xsi:type abstract", TYPED,
     "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'><t xsi:type='abs' c='1'><a/></t>"
     "</r>",
     Outcome::Invalid, 1876, "Element 't': The type definition is abstract."},
    {"xsi:type unbound prefix", TYPED,
     "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'><t xsi:type='p:ext' c='1'><a/>"
     "</t></r>",
     Outcome::Invalid, 1824},
    {"xsi:nil", TYPED,
     "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'><t xsi:nil='true' c='1'/></r>",
     Outcome::Valid},
    {"xsi:nil with content", TYPED,
     "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'><t xsi:nil='true' c='1'><a/></t>"
     "</r>",
     Outcome::Invalid, 1848,
     "Element 't': Neither character nor element content is allowed, because the element was "
     "'nilled'."},
    {"xsi:nil not nillable", TYPED,
     "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'><s xsi:nil='true'/></r>",
     Outcome::Invalid, 1847, "Element 's': The element is not 'nillable'."},
    {"xsi:nil not a boolean", TYPED,
     "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'><t xsi:nil='yes' c='1'><a/></t>"
     "</r>",
     Outcome::Invalid, 1824},
    // Identity constraints.
    {"keyref to a key two levels up", KEYED, "<r><i id='a'><v>1</v></i><ref to='a'/></r>",
     Outcome::Valid},
    {"key and keyref", KEYED, "<r><i id='a'/><i id='b'/><ref to='b'/></r>", Outcome::Valid},
    {"duplicate key", KEYED, "<r><i id='a'/><i id='a'/></r>", Outcome::Invalid, 1877,
     "Element 'i': Duplicate key-sequence ['a'] in key identity-constraint 'k'."},
    {"key field missing", KEYED, "<r><i id='a'/><i/></r>", Outcome::Invalid, 1877,
     "Element 'i': Not all fields of key identity-constraint 'k' evaluate to a node."},
    {"keyref without match", KEYED, "<r><i id='a'/><ref to='b'/></r>", Outcome::Invalid, 1877,
     "Element 'ref': No match found for key-sequence ['b'] of keyref 'kr'."},
    {"two nodes for one field", VALUED, "<r><i><v>1</v><v>2</v></i></r>", Outcome::Invalid, 1877,
     "Element 'v': The XPath 'v' of a field of unique identity-constraint 'u' evaluates to a "
     "node-set with more than one member."},
    {"unique by value", VALUED, "<r><i><v>1</v></i><i><v>01</v></i></r>", Outcome::Invalid, 1877,
     "Element 'i': Duplicate key-sequence ['1'] in unique identity-constraint 'u'."},
    {"unique field missing", VALUED, "<r><i/><i/></r>", Outcome::Valid},
    {"keyref with two keys of its value", KEYED, "<r><i id='a'/><i id='a'/><ref to='a'/></r>",
     Outcome::Invalid, 1877,
     "Element 'i': Duplicate key-sequence ['a'] in key identity-constraint 'k'."},
    // Keys of descendant elements reach a keyref above them through the node tables passed up;
    // Xerces sees only keys declared on the keyref's own element or its ancestors.
    {"keyref with two matches below", NESTED_KEYS,
     "<r><g><i id='a'/></g><g><i id='a'/></g><ref to='a'/></r>", Outcome::Invalid, 1877,
     "Element 'ref': More than one match found for key-sequence ['a'] of keyref 'kr'.", true},
    {"keyref with one match below", NESTED_KEYS,
     "<r><g><i id='a'/></g><g><i id='b'/></g><ref to='a'/></r>", Outcome::Valid, 0, "", true},
    // Attribute wildcards.
    {"strict wildcard, declared", WILD, "<r><strict g='1'/></r>", Outcome::Valid},
    {"strict wildcard, declared, bad value", WILD, "<r><strict g='x'/></r>", Outcome::Invalid, 1824,
     "Element 'strict', attribute 'g': 'x' is not a valid value of the atomic type "
     "'xs:integer'."},
    {"strict wildcard, undeclared", WILD, "<r><strict u='1'/></r>", Outcome::Invalid, 1878,
     "Element 'strict', attribute 'u': No matching global attribute declaration available, but "
     "demanded by the strict wildcard."},
    {"lax wildcard, undeclared", WILD, "<r><lax u='1'/></r>", Outcome::Valid},
    {"lax wildcard, declared, bad value", WILD, "<r><lax g='x'/></r>", Outcome::Invalid, 1824,
     "Element 'lax', attribute 'g': 'x' is not a valid value of the atomic type 'xs:integer'."},
    {"skip wildcard", WILD, "<r><skip g='x' u='1'/></r>", Outcome::Valid},
    {"other-namespace wildcard, unqualified", WILD, "<r><other u='1'/></r>", Outcome::Invalid, 1867,
     "Element 'other', attribute 'u': The attribute 'u' is not allowed."},
    {"other-namespace wildcard, qualified", WILD, "<r><other xmlns:o='urn:o' o:u='1'/></r>",
     Outcome::Valid},
    // A second ID matched by a wildcard, or one beside an ID attribute use, is
    // recorded and not reported here (Xerces rejects both).
    {"two ID attributes through a wildcard", WILD, "<r><strict gid='a' gid2='b'/></r>",
     Outcome::Valid, 0, "", true},
    {"an ID through a wildcard beside an ID attribute use", WILD,
     "<r><withid own='a' gid='b'/></r>", Outcome::Valid, 0, "", true},
    {"nilled element with a fixed value", WILD,
     "<r xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance'><nf xsi:nil='true'/></r>",
     Outcome::Invalid, 1849,
     "Element 'nf': The element cannot be 'nilled' because there is a fixed value constraint "
     "defined for it."},
    // Substitution groups.
    {"member of the head's type", SUBSTITUTED, "<r><same/></r>", Outcome::Valid},
    {"member derived by extension", SUBSTITUTED, "<r><extended><a/><b/></extended></r>",
     Outcome::Valid},
    {"member derived by restriction", SUBSTITUTED, "<r><restricted/></r>", Outcome::Valid},
    {"member the head blocks by extension", SUBSTITUTED, "<r><blocked/></r>", Outcome::Invalid,
     1871},
    {"member the head allows by restriction", SUBSTITUTED, "<r><allowed/></r>", Outcome::Valid},
    {"member of a head that blocks substitution", SUBSTITUTED, "<r><refused/></r>",
     Outcome::Invalid, 1871},
    {"abstract head", SUBSTITUTED, "<r><abstract-head/></r>", Outcome::Invalid, 1846,
     "Element 'abstract-head': The element declaration is abstract."},
    {"member of an abstract head", SUBSTITUTED, "<r><concrete/></r>", Outcome::Valid},
    // Fixed values of attributes equal to their constraint by value (Xerces
    // compares the texts, so the spellings that differ are departures).
    {"fixed anyURI", FIXED, "<r uri='urn:a'/>", Outcome::Valid},
    {"fixed hexBinary", FIXED, "<r hex='0a'/>", Outcome::Valid, 0, "", true},
    {"fixed base64Binary", FIXED, "<r b64='AQID'/>", Outcome::Valid},
    {"fixed boolean", FIXED, "<r bool='1'/>", Outcome::Valid, 0, "", true},
    {"fixed double", FIXED, "<r dbl='1.50'/>", Outcome::Valid, 0, "", true},
    {"fixed duration", FIXED, "<r dur='PT24H'/>", Outcome::Valid, 0, "", true},
    {"fixed date", FIXED, "<r day='2026-12-16'/>", Outcome::Valid},
    {"fixed list", FIXED, "<r list=' a  b '/>", Outcome::Valid},
    {"fixed anyURI differs", FIXED, "<r uri='urn:b'/>", Outcome::Invalid, 1874},
    // An unprefixed notation names one in no namespace, with or without a
    // default namespace in scope.
    {"notation unprefixed", NOTATIONS, "<r>png</r>", Outcome::Valid},
    {"notation prefixed in the target namespace", TARGET_NOTATIONS,
     "<t:r xmlns:t='urn:t'>t:png</t:r>", Outcome::Valid},
    {"notation unprefixed without a default namespace", TARGET_NOTATIONS,
     "<t:r xmlns:t='urn:t'>png</t:r>", Outcome::Invalid, 1824},
    {"notation unprefixed under the target as default namespace", TARGET_NOTATIONS,
     "<r xmlns='urn:t'>png</r>", Outcome::Invalid, 1824},
    // What the parser records without rejecting the document.
    {"empty namespace name", TYPED, "<r xmlns:p=''/>", Outcome::Invalid},
    {"namespace name not a URI", TYPED, "<r xmlns:q='urn:a b'/>", Outcome::Valid},
};

// The fixtures' schema: the body inside an `xs:schema` element, or a whole
// `xs:schema` element (one with a target namespace), compiled (a failure is
// reported to the running test).
inline api::Validator compile_fixture_schema(const char* body) {
    api::Builder b;
    if (std::string_view(body).starts_with("<xs:schema"))
        b.add_file("s.xsd", body);
    else
        b.add_file("s.xsd", std::string("<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>") +
                                body + "</xs:schema>");
    auto v = std::move(b).compile_entry("s.xsd");
    if (!v) ADD_FAILURE() << v.error().display();
    return std::move(*v);
}

}  // namespace tovik_xsd::testing
