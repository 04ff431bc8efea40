// Names and qualified names in schema documents: plain ASCII names and the rest are judged by
// the same rules.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "tovik_xsd/api.hpp"

namespace {

using namespace tovik_xsd;

bool compiles(const std::string& body) {
    api::Builder b;
    b.add_file("s.xsd", fmt::format(R"(<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema" )"
                                    R"(xmlns:t="urn:t" targetNamespace="urn:t">{}</xs:schema>)",
                                    body));
    return std::move(b).compile_entry("s.xsd").has_value();
}

TEST(ReaderNames, ElementNamesAreNCNames) {
    const struct {
        const char* name;
        bool valid;
    } cases[] = {
        {"a", true},
        {"_a.b-c9", true},
        {"Z", true},
        {" a ", true},
        {"\xC3\xA9t\xC3\xA9", true},  // non-ASCII letters
        {"a\xC2\xB7"
         "b",
         true},  // a combining middle dot inside
        {"9a", false},
        {"-a", false},
        {".a", false},
        {"", false},
        {"a:b", false},
        {"a b", false},
        {"a$", false},
        {"\xC2\xB7"
         "a",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(compiles(fmt::format(R"(<xs:element name="{}" type="xs:string"/>)", c.name)),
                  c.valid);
    }
}

TEST(ReaderNames, TypeReferencesAreQNames) {
    const struct {
        const char* type;
        bool valid;
    } cases[] = {
        {"xs:string", true},
        {"t:T", true},
        {"T", false},  // no default namespace
        {"t:T:U", false},
        {":T", false},
        {"t:", false},
        {"t:9", false},
        {"t T", false},
        {"u:T", false},
        {"xs:str\xC3\xAFng", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(
            compiles(fmt::format(R"(<xs:simpleType name="T"><xs:restriction base="xs:string"/>)"
                                 R"(</xs:simpleType><xs:element name="e" type="{}"/>)",
                                 c.type)),
            c.valid);
    }
}

// A prefix means what the nearest declaration above the reference says, whatever the
// references read before it met.
TEST(ReaderNames, PrefixesResolveWhereTheyAreUsed) {
    const std::string type = R"(<xs:simpleType name="T"><xs:restriction base="xs:string"/>)"
                             R"(</xs:simpleType>)";
    const std::string other = R"(xmlns:t="urn:other")";
    const struct {
        const char* what;
        std::string body;
        bool valid;
    } cases[] = {
        {"outer, then redeclared",
         R"(<xs:element name="a" type="t:T"/><xs:element name="b" )" + other + R"( type="t:T"/>)",
         false},
        {"redeclared, then outer",
         R"(<xs:element name="b" )" + other + R"( type="t:T"/><xs:element name="a" type="t:T"/>)",
         false},
        {"redeclared alike", R"(<xs:element name="b" xmlns:t="urn:t" type="t:T"/>)", true},
        {"redeclared two levels up",
         R"(<xs:element name="a" type="t:T"/><xs:element name="c" )" + other +
             R"(><xs:complexType><xs:sequence><xs:element name="d" type="t:T"/>)"
             R"(</xs:sequence></xs:complexType></xs:element>)",
         false},
        {"a default namespace on one element only",
         R"(<xs:element name="a" xmlns="urn:t" type="T"/><xs:element name="b" type="T"/>)", false},
        {"a default namespace on each",
         R"(<xs:element name="a" xmlns="urn:t" type="T"/><xs:element name="b" xmlns="urn:t" )"
         R"(type="T"/>)",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(compiles(type + c.body), c.valid);
    }
}

}  // namespace
