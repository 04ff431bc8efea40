#include <gtest/gtest.h>
#include <tovik_xmltree/tree.hpp>

#include <ostream>
#include <string>

namespace tovik_xmltree {
namespace {

struct Case {
    std::string text;
    ErrorKind kind;
    std::string message;
    bool allow_dtd = false;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.text.substr(0, 40); }

class Malformed : public ::testing::TestWithParam<Case> {};

TEST_P(Malformed, IsRejectedWithItsMessage) {
    const Case& c = GetParam();
    Options options;
    options.allow_dtd = c.allow_dtd;
    auto doc = Document::parse(c.text, options);
    ASSERT_FALSE(doc.has_value()) << c.text;
    EXPECT_EQ(doc.error().kind, c.kind) << c.text << " -> " << doc.error().message();
    EXPECT_EQ(doc.error().message(), c.message) << c.text;
}

const Case CASES[] = {
    {"", ErrorKind::NoRootNode, "the document does not have a root node"},
    {"<!-- only -->\n", ErrorKind::NoRootNode, "the document does not have a root node"},
    {"<a><b></b>", ErrorKind::UnclosedRootNode, "the root node was opened but never closed"},
    {"<a><b", ErrorKind::UnexpectedEndOfStream, "unexpected end of stream"},
    {"<a x='1", ErrorKind::UnexpectedEndOfStream, "unexpected end of stream"},
    {"<a><!-- x", ErrorKind::UnexpectedEndOfStream, "unexpected end of stream"},
    {"<a>\n <b></c></a>", ErrorKind::UnexpectedCloseTag, "expected 'b' tag, not 'c' at 2:5"},
    {"<!DOCTYPE a [<!ENTITY e '</a>'>]><a>&e;</a>", ErrorKind::UnexpectedEntityCloseTag,
     "unexpected close tag at 1:37", true},
    {"<a>&nope;</a>", ErrorKind::UnknownEntityReference, "unknown entity reference 'nope' at 1:4"},
    {"<a>& x</a>", ErrorKind::MalformedEntityReference, "malformed entity reference at 1:4"},
    {"<a>&amp</a>", ErrorKind::MalformedEntityReference, "malformed entity reference at 1:4"},
    {"<a>&#xZ;</a>", ErrorKind::MalformedEntityReference, "malformed entity reference at 1:4"},
    {"<!DOCTYPE a [<!ENTITY e '&f;'><!ENTITY f '&e;'>]><a>&e;</a>", ErrorKind::EntityReferenceLoop,
     "a possible entity reference loop is detected at 1:53", true},
    {"<a x='a<b'/>", ErrorKind::InvalidAttributeValue, "unescaped '<' found at 1:8"},
    {"<a x='1' y='2' x='3'/>", ErrorKind::DuplicatedAttribute,
     "attribute 'x' at 1:16 is already defined"},
    {"<a xmlns:p='u' xmlns:q='u' p:x='1' q:x='2'/>", ErrorKind::DuplicatedAttribute,
     "attribute 'q:x' at 1:36 is already defined"},
    {"<a xmlns:p='u' xmlns:p='v'/>", ErrorKind::DuplicatedNamespace,
     "namespace 'p' at 1:16 is already defined"},
    {"<p:a/>", ErrorKind::UnknownNamespace, "an unknown namespace prefix 'p' at 1:1"},
    {"<a q:x='1'/>", ErrorKind::UnknownNamespace, "an unknown namespace prefix 'q' at 1:4"},
    {"<a xmlns:xml='urn:x'/>", ErrorKind::InvalidXmlPrefixUri,
     "'xml' namespace prefix mapped to wrong URI at 1:4"},
    {"<a xmlns:x='http://www.w3.org/XML/1998/namespace'/>", ErrorKind::UnexpectedXmlUri,
     "the 'xml' namespace URI is used for not 'xml' prefix at 1:4"},
    {"<a xmlns:x='http://www.w3.org/2000/xmlns/'/>", ErrorKind::UnexpectedXmlnsUri,
     "the 'xmlns' URI is used at 1:4, but it must not be declared"},
    {"<xmlns:a/>", ErrorKind::InvalidElementNamePrefix,
     "the 'xmlns' prefix is used at 1:1, but it must not be"},
    {"<a/>\n<?xml version='1.0'?>", ErrorKind::UnexpectedDeclaration,
     "unexpected XML declaration at 2:1"},
    {" <?xml version='1.0'?><a/>", ErrorKind::UnexpectedDeclaration,
     "unexpected XML declaration at 1:2"},
    {"<a><1/></a>", ErrorKind::InvalidName, "invalid name token at 1:5"},
    {"<a:b:c/>", ErrorKind::InvalidName, "invalid name token at 1:2"},
    {"<a>\x01</a>", ErrorKind::NonXmlChar, "a non-XML character '\\u{1}' found at 1:4"},
    {"<a>&#0;</a>", ErrorKind::NonXmlChar, "a non-XML character '\\u{0}' found at 1:4"},
    {"<a>\xEF\xBF\xBE</a>", ErrorKind::NonXmlChar, "a non-XML character '\\u{fffe}' found at 1:4"},
    {"<a>\xC3</a>", ErrorKind::NonXmlChar, "a non-XML character '\\u{c3}' found at 1:4"},
    {"<a x 1/>", ErrorKind::InvalidChar, "expected '=' not '1' at 1:6"},
    {"<a/ >", ErrorKind::InvalidChar, "expected '>' not ' ' at 1:4"},
    {"<a x=1/>", ErrorKind::InvalidCharMultiple, "expected a quote not '1' at 1:6"},
    {"<a x='1'y='2'/>", ErrorKind::InvalidCharMultiple, "expected '/' or '>' not 'y' at 1:9"},
    {"<?xml encoding='UTF-8'?><a/>", ErrorKind::InvalidString, "expected 'version' at 1:7"},
    {"<!DOCTYPE a [<!ENTITY e '<b>'>]><a>&e;</b></a>", ErrorKind::UnexpectedEntityCloseTag,
     "unexpected close tag at 1:36", true},
    {"<!DOCTYPE a [<!ENTITY e '<b x=\"&lt;\"/>&undefined;'>]><a>&e;</a>",
     ErrorKind::UnknownEntityReference, "unknown entity reference 'undefined' at 1:57", true},
    {"<!DOCTYPE a [<!ENTITY e 'x<y'>]><a b='&e;'/>", ErrorKind::InvalidAttributeValue,
     "unescaped '<' found at 1:39", true},
    {"<!DOCTYPE a [<!ATTLIST a b CDATA #IM%PLIED>]><a/>", ErrorKind::UnknownToken,
     "unknown token at 1:37", true},
    {"<!DOCTYPE a [<!ELEMENTa ANY>]><a/>", ErrorKind::InvalidCharMultiple,
     "expected a whitespace not 'a' at 1:23", true},
    {"<!DOCTYPE a SYSTEM x><a/>", ErrorKind::InvalidExternalId, "invalid ExternalID at 1:13", true},
    {"<a><!-- a -- b --></a>", ErrorKind::InvalidComment, "comment at 1:4 contains '--'"},
    {"<a>x]]>y</a>", ErrorKind::InvalidCharacterData,
     "']]>' at 1:5 is not allowed inside a character data"},
    {"<a/><b/>", ErrorKind::UnknownToken, "unknown token at 1:5"},
    {"text<a/>", ErrorKind::UnknownToken, "unknown token at 1:1"},
    {"<a><!FOO></a>", ErrorKind::UnknownToken, "unknown token at 1:4"},
    {"<!DOCTYPE a><a/>", ErrorKind::DtdDetected, "XML with DTD detected"},
};

INSTANTIATE_TEST_SUITE_P(Messages, Malformed, ::testing::ValuesIn(CASES));

TEST(Limits, NodesLimit) {
    Options options;
    options.nodes_limit = 4;
    EXPECT_TRUE(Document::parse("<a><b/>x</a>", options).has_value());
    auto doc = Document::parse("<a><b/>x<c/></a>", options);
    ASSERT_FALSE(doc.has_value());
    EXPECT_EQ(doc.error().message(), "nodes limit reached");
    // Attributes count as nodes.
    auto attrs = Document::parse("<a x='1' y='2' z='3' w='4'/>", options);
    ASSERT_FALSE(attrs.has_value());
    EXPECT_EQ(attrs.error().kind, ErrorKind::NodesLimitReached);
}

TEST(Limits, DepthLimit) {
    Options options;
    options.depth_limit = 3;
    EXPECT_TRUE(Document::parse("<a><b><c/></b></a>", options).has_value());
    auto doc = Document::parse("<a><b><c><d/></c></b></a>", options);
    ASSERT_FALSE(doc.has_value());
    EXPECT_EQ(doc.error().kind, ErrorKind::DepthLimitReached);
    EXPECT_EQ(doc.error().message(), "nesting too deep at 1:10");
    EXPECT_EQ(doc.error().pos, (TextPos{1, 10}));
}

TEST(Limits, DefaultDepthLimitStopsAHugeNesting) {
    std::string text;
    for (int i = 0; i < 1000000; ++i) text += "<a>";
    auto doc = Document::parse(text);
    ASSERT_FALSE(doc.has_value());
    EXPECT_EQ(doc.error().kind, ErrorKind::DepthLimitReached);
}

TEST(Limits, ManyUniqueNamespaces) {
    std::string body;
    for (int i = 0; i < 65536; ++i) body += "<e xmlns='urn:" + std::to_string(i) + "'/>";
    EXPECT_TRUE(Document::parse("<r>" + body + "</r>").has_value());
    auto doc = Document::parse("<r>" + body + "<e xmlns:x='urn:one-more'/></r>");
    ASSERT_FALSE(doc.has_value());
    EXPECT_EQ(doc.error().kind, ErrorKind::NamespacesLimitReached);
    EXPECT_EQ(doc.error().message(), "more than 2^16 unique namespaces were parsed");
}

TEST(Limits, CopiesOfInScopeBindingsAreBounded) {
    // Every child redeclares one prefix and so copies the root's many
    // bindings: the copies stay bounded by the size of the text.
    std::string text = "<r";
    for (int i = 0; i < 2000; ++i) text += " xmlns:p" + std::to_string(i) + "='u'";
    text += ">";
    for (int i = 0; i < 20000; ++i) text += "<e xmlns:a='v'/>";
    text += "</r>";
    auto doc = Document::parse(text);
    ASSERT_FALSE(doc.has_value());
    EXPECT_EQ(doc.error().kind, ErrorKind::NamespacesLimitReached);
}

}  // namespace
}  // namespace tovik_xmltree
