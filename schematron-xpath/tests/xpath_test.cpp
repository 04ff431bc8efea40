#include <schematron_xpath/xpath.hpp>

#include <gtest/gtest.h>

namespace {

using schematron_xpath::as_atomic_type;
using schematron_xpath::Occurrence;
using schematron_xpath::XPath;
using schematron_xpath::parser::StaticContext;
using schematron_xpath::value::AtomicType;

TEST(XPath, CompileKeepsSourceAndBindings) {
    StaticContext ctx;
    ctx.prefixes["cbc"] = "urn:cbc";
    ctx.default_element_namespace = "urn:d";
    auto compiled = XPath::compile(" cbc:ID = 'x' ", ctx);
    ASSERT_TRUE(compiled.has_value());
    EXPECT_EQ(compiled->source(), " cbc:ID = 'x' ");
    EXPECT_EQ(compiled->namespaces().at("cbc"), "urn:cbc");
    EXPECT_EQ(compiled->namespaces().at(""), "urn:d");

    ctx.prefixes[""] = "urn:e";
    compiled = XPath::compile("a", ctx);
    ASSERT_TRUE(compiled.has_value());
    EXPECT_EQ(compiled->namespaces().at(""), "urn:e");

    StaticContext plain;
    compiled = XPath::compile("a", plain);
    ASSERT_TRUE(compiled.has_value());
    EXPECT_TRUE(compiled->namespaces().empty());
}

TEST(XPath, CompileReturnsParserErrorsUnchanged) {
    auto empty = XPath::compile("", {});
    ASSERT_FALSE(empty.has_value());
    EXPECT_EQ(empty.error().display(), "XPST0003: expected node test, found Eof");
    auto two = XPath::compile("1 2", {});
    ASSERT_FALSE(two.has_value());
    EXPECT_EQ(two.error().display(), "XPST0003: expected Eof, found IntLit(2)");
}

TEST(XPath, OccurrenceOfAsText) {
    EXPECT_EQ(Occurrence::of("xs:string?"), Occurrence::ZeroOrOne);
    EXPECT_EQ(Occurrence::of("item()* "), Occurrence::ZeroOrMore);
    EXPECT_EQ(Occurrence::of("element()+\u3000"), Occurrence::OneOrMore);
    EXPECT_EQ(Occurrence::of(""), Occurrence::ExactlyOne);
    EXPECT_EQ(Occurrence::of("  "), Occurrence::ExactlyOne);
    EXPECT_EQ(Occurrence::of("xs:string"), Occurrence::ExactlyOne);
}

TEST(XPath, AtomicTypeOfAsText) {
    EXPECT_EQ(as_atomic_type(" xs:decimal + "), AtomicType(AtomicType::Decimal));
    EXPECT_EQ(as_atomic_type("xsd:date?"), AtomicType(AtomicType::Date));
    EXPECT_EQ(as_atomic_type("xs:string*?"), AtomicType(AtomicType::String));
    EXPECT_EQ(as_atomic_type("xs:"), std::nullopt);
    EXPECT_EQ(as_atomic_type("xs"), std::nullopt);
    EXPECT_EQ(as_atomic_type("xs:foo"), std::nullopt);
    EXPECT_EQ(as_atomic_type("element()"), std::nullopt);
    EXPECT_EQ(as_atomic_type("item()*"), std::nullopt);
    EXPECT_EQ(as_atomic_type("fn:string"), std::nullopt);
}

}  // namespace
