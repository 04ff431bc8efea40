#pragma once

// Content models with the child sequences their automata accept or refuse. Each case's schema
// content lies in the target namespace urn:m (prefix m); the type "c" is the one run. Children
// are written "local" (no namespace) or "{ns}local".

#include <utility>
#include <vector>

namespace tovik_xsd::testing {

struct ModelCase {
    const char* name;
    const char* types;
    std::vector<std::pair<const char*, bool>> runs;
};

inline std::vector<ModelCase> model_cases() {
    return {

        {"SequenceWithOptional",
         "<xs:complexType name='c'><xs:sequence><xs:element name='a'/>"
         "<xs:element name='b' minOccurs='0'/></xs:sequence></xs:complexType>",
         {{"a", true}, {"a b", true}, {"b", false}, {"", false}, {"a b b", false}}},
        {"ElementCounted",
         "<xs:complexType name='c'><xs:sequence><xs:element name='a' minOccurs='3' "
         "maxOccurs='5'/></xs:sequence></xs:complexType>",
         {{"a a", false}, {"a a a", true}, {"a a a a a", true}, {"a a a a a a", false}}},
        {"ElementUnboundedFromTwo",
         "<xs:complexType name='c'><xs:sequence><xs:element name='a' minOccurs='2' "
         "maxOccurs='unbounded'/></xs:sequence></xs:complexType>",
         {{"a", false}, {"a a", true}, {"a a a a a a a a a a", true}}},
        {"SequenceCountedFromZero",
         "<xs:complexType name='c'><xs:sequence minOccurs='0' maxOccurs='3'>"
         "<xs:element name='a'/><xs:element name='b'/></xs:sequence></xs:complexType>",
         {{"", true}, {"a b a b a b", true}, {"a b a b a b a b", false}, {"a", false}}},
        {"SequenceUnbounded",
         "<xs:complexType name='c'><xs:sequence maxOccurs='unbounded'>"
         "<xs:element name='a'/><xs:element name='b' minOccurs='0'/></xs:sequence>"
         "</xs:complexType>",
         {{"a", true}, {"a a b a", true}, {"b", false}, {"", false}}},
        {"ChoiceRepeated",
         "<xs:complexType name='c'><xs:choice maxOccurs='unbounded'>"
         "<xs:element name='a'/><xs:element name='b'/></xs:choice></xs:complexType>",
         {{"a b a", true}, {"", false}, {"c", false}}},
        {"ChoiceOptional",
         "<xs:complexType name='c'><xs:choice minOccurs='0'><xs:element name='a'/>"
         "<xs:element name='b'/></xs:choice></xs:complexType>",
         {{"", true}, {"b", true}, {"a b", false}}},
        {"AllGroup",
         "<xs:complexType name='c'><xs:all><xs:element name='a'/>"
         "<xs:element name='b' minOccurs='0'/></xs:all></xs:complexType>",
         {{"b a", true}, {"a", true}, {"b", false}, {"a a", false}, {"", false}}},
        {"AllGroupOptional",
         "<xs:complexType name='c'><xs:all minOccurs='0'><xs:element name='a'/>"
         "</xs:all></xs:complexType>",
         {{"", true}, {"a", true}}},
        {"WildcardOther",
         "<xs:complexType name='c'><xs:sequence><xs:any namespace='##other' processContents='lax'/>"
         "</xs:sequence></xs:complexType>",
         {{"{urn:x}e", true}, {"{urn:m}e", false}, {"e", false}}},
        {"WildcardLocalAndName",
         "<xs:complexType name='c'><xs:sequence><xs:any namespace='##local urn:x' "
         "processContents='lax' "
         "maxOccurs='2'/></xs:sequence></xs:complexType>",
         {{"e", true}, {"{urn:x}e e", true}, {"{urn:y}e", false}, {"e e e", false}}},
        {"WildcardAny",
         "<xs:complexType name='c'><xs:sequence><xs:any minOccurs='0' processContents='lax'/>"
         "</xs:sequence></xs:complexType>",
         {{"", true}, {"e", true}, {"{urn:q}f", true}, {"e f", false}}},
        {"SubstitutionGroup",
         "<xs:element name='h' abstract='true'/><xs:element name='s' "
         "substitutionGroup='m:h'/><xs:element name='t' substitutionGroup='m:s'/>"
         "<xs:complexType name='c'><xs:sequence><xs:element ref='m:h' "
         "maxOccurs='2'/></xs:sequence></xs:complexType>",
         {{"{urn:m}s", true},
          {"{urn:m}t {urn:m}s", true},
          {"{urn:m}h", true},
          {"", false},
          {"s", false}}},
        {"AbstractWithoutGroup",
         "<xs:element name='h' abstract='true'/><xs:complexType name='c'><xs:sequence>"
         "<xs:element ref='m:h' minOccurs='0'/><xs:element name='z'/></xs:sequence>"
         "</xs:complexType>",
         {{"z", true}, {"{urn:m}h z", false}}},
        {"MixedEmpty", "<xs:complexType name='c' mixed='true'/>", {{"", true}, {"a", false}}},
        {"ExtensionAppends",
         "<xs:complexType name='b'><xs:sequence><xs:element name='a'/></xs:sequence>"
         "</xs:complexType><xs:complexType name='c'><xs:complexContent><xs:extension "
         "base='m:b'><xs:sequence><xs:element name='z'/></xs:sequence></xs:extension>"
         "</xs:complexContent></xs:complexType>",
         {{"a z", true}, {"z", false}, {"a", false}}},
        {"GroupReferences",
         "<xs:group name='g'><xs:sequence><xs:element name='x'/><xs:element name='y'/>"
         "</xs:sequence></xs:group><xs:complexType name='c'><xs:sequence>"
         "<xs:group ref='m:g' maxOccurs='2'/><xs:element name='z'/></xs:sequence>"
         "</xs:complexType>",
         {{"x y z", true}, {"x y x y z", true}, {"x z", false}}},
        {"EmptyGroupDefinitionDropped",
         "<xs:group name='g'><xs:sequence/></xs:group><xs:complexType name='c'>"
         "<xs:sequence><xs:group ref='m:g'/><xs:element name='z'/></xs:sequence>"
         "</xs:complexType>",
         {{"z", true}, {"", false}}}};
}

}  // namespace tovik_xsd::testing
