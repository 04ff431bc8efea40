// Schema documents with shuffled element names and odd attribute values: the reader reports
// and goes on, never stops.
#include <gtest/gtest.h>

#include <random>

#include "support/memory_files.hpp"
#include "support/mutate.hpp"

namespace {

using tovik_xsd::testing::Files;

constexpr std::string_view BASE =
    "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema' targetNamespace='urn:t' "
    "xmlns:t='urn:t' elementFormDefault='qualified' blockDefault='#all'>"
    "<xs:include schemaLocation='inc.xsd'/>"
    "<xs:element name='root' type='t:ct' substitutionGroup='t:head'>"
    "<xs:key name='k'><xs:selector xpath='t:a'/><xs:field xpath='@id'/></xs:key></xs:element>"
    "<xs:element name='head' abstract='true'/>"
    "<xs:complexType name='ct' mixed='false'><xs:sequence minOccurs='0' maxOccurs='unbounded'>"
    "<xs:element name='a' type='xs:string' minOccurs='1' maxOccurs='2'/>"
    "<xs:choice><xs:group ref='t:g'/><xs:any namespace='##other' processContents='lax'/>"
    "</xs:choice></xs:sequence><xs:attribute name='id' type='xs:ID' use='required'/>"
    "<xs:attributeGroup ref='t:ag'/><xs:anyAttribute namespace='##local'/></xs:complexType>"
    "<xs:complexType name='ext'><xs:complexContent><xs:extension base='t:ct'><xs:sequence>"
    "<xs:element name='b' nillable='true' default='x'/></xs:sequence></xs:extension>"
    "</xs:complexContent></xs:complexType>"
    "<xs:complexType name='sc'><xs:simpleContent><xs:restriction base='t:st'>"
    "<xs:maxLength value='3'/><xs:attribute name='u' fixed='1'/></xs:restriction>"
    "</xs:simpleContent></xs:complexType>"
    "<xs:simpleType name='st' final='list'><xs:restriction base='xs:token'>"
    "<xs:enumeration value='a'/><xs:pattern value='[a-z]+'/></xs:restriction></xs:simpleType>"
    "<xs:simpleType name='lt'><xs:list itemType='t:st'/></xs:simpleType>"
    "<xs:simpleType name='ut'><xs:union memberTypes='t:st xs:int'><xs:simpleType>"
    "<xs:restriction base='xs:date'/></xs:simpleType></xs:union></xs:simpleType>"
    "<xs:group name='g'><xs:all><xs:element name='c'/></xs:all></xs:group>"
    "<xs:attributeGroup name='ag'><xs:attribute name='v' type='xs:int' default='1'/>"
    "</xs:attributeGroup><xs:notation name='n' public='p'/>"
    "<xs:annotation><xs:documentation xml:lang='en'>doc</xs:documentation></xs:annotation>"
    "</xs:schema>";

constexpr std::string_view INC =
    "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:element name='i'/></xs:schema>";

const std::vector<std::string> NAMES = {"element",        "complexType",
                                        "simpleType",     "sequence",
                                        "choice",         "all",
                                        "group",          "any",
                                        "attribute",      "attributeGroup",
                                        "anyAttribute",   "restriction",
                                        "extension",      "list",
                                        "union",          "simpleContent",
                                        "complexContent", "annotation",
                                        "include",        "import",
                                        "redefine",       "key",
                                        "keyref",         "unique",
                                        "selector",       "field",
                                        "notation",       "enumeration",
                                        "pattern",        "schema"};
const std::vector<std::string> VALUES = {
    "",     " ",          "#all",        "unbounded",     "0",       "-1",         "99999999999",
    "xs:",  ":",          "t:undefined", "##other ##any", "##local", "main.xsd",   "inc.xsd",
    "true", "maybe",      "qualified",   "a b",           "u:x",     "prohibited", "substitution",
    "1x",   "http://[bad"};

TEST(ReaderRobustness, MutatedDocumentsAreReportedNotFatal) {
    std::mt19937 rng(20261216);
    int with_reports = 0;
    for (int round = 0; round < 300; ++round) {
        // Change some attribute values and sometimes rename an element everywhere (start and
        // end tags alike keep the document well-formed only sometimes; both outcomes are fine).
        std::string out = tovik_xsd::testing::mutate_schema(std::string(BASE), rng, VALUES, NAMES);
        auto set = tovik_xsd::testing::read_set(
            Files{{"main.xsd", out}, {"inc.xsd", std::string(INC)}}, "main.xsd");
        // A location that cannot be resolved is the one internal failure, and it is reported.
        if (set.result.is_failure()) {
            ASSERT_FALSE(set.ctxt->errors.empty()) << out;
            EXPECT_EQ(set.ctxt->errors.back().code, 3069u) << out;
        }
        if (!set.ctxt->errors.empty()) ++with_reports;
    }
    EXPECT_GT(with_reports, 100);
}

}  // namespace
