// Attributes an element does not carry: its type's defaulted and fixed ones take part in the
// identity constraints, a required one is reported; the first element of a type and the next
// ones alike.
#include <gtest/gtest.h>

#include "tovik_xsd/api.hpp"

namespace {

using namespace tovik_xsd;

TEST(ValidateDefaults, AbsentAttributesTakeTheirValues) {
    api::Builder b;
    b.add_file(
        "s.xsd",
        "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
        "<xs:element name='r'><xs:complexType><xs:sequence>"
        "<xs:element name='d' minOccurs='0' maxOccurs='unbounded'><xs:complexType>"
        "<xs:attribute name='k' type='xs:string' default='x'/></xs:complexType></xs:element>"
        "<xs:element name='f' minOccurs='0' maxOccurs='unbounded'><xs:complexType>"
        "<xs:attribute name='k' type='xs:string' fixed='y'/></xs:complexType></xs:element>"
        "<xs:element name='q' minOccurs='0' maxOccurs='unbounded'><xs:complexType>"
        "<xs:attribute name='k' type='xs:string' use='required'/></xs:complexType></xs:element>"
        "<xs:element name='o' minOccurs='0' maxOccurs='unbounded'><xs:complexType>"
        "<xs:attribute name='k' type='xs:string'/></xs:complexType></xs:element>"
        "</xs:sequence></xs:complexType>"
        "<xs:unique name='ud'><xs:selector xpath='d'/><xs:field xpath='@k'/></xs:unique>"
        "<xs:unique name='uf'><xs:selector xpath='f'/><xs:field xpath='@k'/></xs:unique>"
        "<xs:unique name='uo'><xs:selector xpath='o'/><xs:field xpath='@k'/></xs:unique>"
        "</xs:element></xs:schema>");
    auto v = std::move(b).compile_entry("s.xsd");
    ASSERT_TRUE(v) << v.error().display();
    struct Case {
        const char* instance;
        api::Outcome outcome;
        std::uint32_t code;
    };
    const Case cases[] = {
        {"<r><d/><d k='z'/></r>", api::Outcome::Valid, 0},
        {"<r><d k='z'/><d/><d/></r>", api::Outcome::Invalid, 1877},
        {"<r><d/><d k='x'/></r>", api::Outcome::Invalid, 1877},
        {"<r><f/><f/></r>", api::Outcome::Invalid, 1877},
        {"<r><o/><o/><o/></r>", api::Outcome::Valid, 0},
        {"<r><q/><o k='a'/></r>", api::Outcome::Invalid, 1868},
    };
    for (const Case& c : cases) {
        api::Report r = v->validate(c.instance);
        EXPECT_EQ(r.outcome, c.outcome) << c.instance;
        std::uint32_t first = 0;
        for (const auto& d : r.diagnostics)
            if (d.domain == 17 && first == 0) first = d.code;
        EXPECT_EQ(first, c.code) << c.instance;
    }
}

}  // namespace
