#include <schematron_xml/document.hpp>

#include <gtest/gtest.h>

namespace {

using schematron_xml::Document;
using schematron_xml::escape_attr;
using schematron_xml::escape_text;

Document parse_ok(std::string_view xml) {
    auto doc = Document::parse(xml);
    if (!doc) ADD_FAILURE() << doc.error().display();
    return std::move(*doc);
}

TEST(Location, Paths) {
    Document doc = parse_ok(
        R"(<i:Invoice xmlns:i="I" xmlns:b="B"><b:ID schemeID="s">1</b:ID><b:a/><b:b/><x:a xmlns:x="X"/><b:a/>)"
        R"(text<!--c--><?p d?><?q?><?p?></i:Invoice>)");
    // 1 Invoice, 2 ID, 3 @schemeID, 4 text, 5 a, 6 b, 7 x:a, 8 a, 9 text, 10 comment, 11 pi p,
    // 12 pi q, 13 pi p
    EXPECT_EQ(doc.location(0), "/");
    EXPECT_EQ(doc.location(1), "/Q{I}Invoice[1]");
    EXPECT_EQ(doc.location(2), "/Q{I}Invoice[1]/Q{B}ID[1]");
    EXPECT_EQ(doc.location(3), "/Q{I}Invoice[1]/Q{B}ID[1]/@Q{}schemeID");
    EXPECT_EQ(doc.location(4), "/Q{I}Invoice[1]/Q{B}ID[1]/text()[1]");
    EXPECT_EQ(doc.location(8), "/Q{I}Invoice[1]/Q{B}a[2]");
    EXPECT_EQ(doc.location(7), "/Q{I}Invoice[1]/Q{X}a[1]");
    EXPECT_EQ(doc.location(9), "/Q{I}Invoice[1]/text()[1]");
    EXPECT_EQ(doc.location(10), "/Q{I}Invoice[1]/comment()[1]");
    EXPECT_EQ(doc.location(13), "/Q{I}Invoice[1]/processing-instruction(\"p\")[2]");
    EXPECT_EQ(doc.location(12), "/Q{I}Invoice[1]/processing-instruction(\"q\")[1]");

    auto appended = doc.append_external("e.xml", "<r><s/></r>");
    ASSERT_TRUE(appended.has_value());
    EXPECT_EQ(doc.location(*appended + 2), "/Q{}r[1]/Q{}s[1]");
}

// Among thousands of siblings, each step counts the earlier ones of its own
// kind and name only.
TEST(Location, ManySiblings) {
    std::string xml = "<r>";
    for (int i = 0; i < 3000; ++i) xml += "<l/><m/>t<!--c-->";
    Document doc = parse_ok(xml + "<?p?></r>");
    // 1 r, then per round: l, m, text, comment.
    const auto round = [](int i, int k) {
        return static_cast<schematron_xml::NodeId>(2 + 4 * i + k);
    };
    EXPECT_EQ(doc.location(round(2999, 0)), "/Q{}r[1]/Q{}l[3000]");
    EXPECT_EQ(doc.location(round(1500, 1)), "/Q{}r[1]/Q{}m[1501]");
    EXPECT_EQ(doc.location(round(7, 2)), "/Q{}r[1]/text()[8]");
    EXPECT_EQ(doc.location(round(2999, 3)), "/Q{}r[1]/comment()[3000]");
    EXPECT_EQ(doc.location(round(3000, 0)), "/Q{}r[1]/processing-instruction(\"p\")[1]");
}

TEST(Serialize, Escaping) {
    EXPECT_EQ(escape_text(R"(a<b & "c">)"), R"(a&lt;b &amp; "c"&gt;)");
    EXPECT_EQ(escape_attr(R"(a<b & "c")"), "a&lt;b &amp; &quot;c&quot;");
    EXPECT_EQ(escape_attr("x\ny\tz\r'"), "x&#10;y&#9;z&#13;'");
}

struct SerCase {
    const char* xml;
    int node;
    bool standalone;
    const char* expected;
};

TEST(Serialize, Goldens) {
    const SerCase cases[] = {
        {R"(<a xmlns="u"><b xmlns=""/></a>)", 1, false, R"(<a xmlns="u"><b xmlns=""/></a>)"},
        {R"(<p:a xmlns:p="u"><p:b/></p:a>)", 2, false, R"(<p:b xmlns:p="u"/>)"},
        {R"(<e/>)", 1, true, R"(<e xmlns=""/>)"},
        {R"(<e/>)", 1, false, R"(<e/>)"},
        {R"(<r><?t?><?t  data?><!--a<&b--></r>)", 1, false, "<r><?t?><?t data?><!--a<&b--></r>"},
        {R"(<r a="x&lt;&quot;&#10;">t&amp;&lt;&gt;</r>)", 1, false,
         R"(<r a="x&lt;&quot;&#10;">t&amp;&lt;&gt;</r>)"},
        {R"(<a xmlns="u" xmlns:p="v"><p:b p:c="1"><d/></p:b></a>)", 0, false,
         R"(<a xmlns="u" xmlns:p="v"><p:b p:c="1"><d/></p:b></a>)"},
        {R"(<a xmlns="u"><b/></a>)", 2, false, R"(<b xmlns="u"/>)"},
        // Standalone: every binding in scope is written, in the reader's order
        // (own declarations first, then the inherited ones).
        {R"(<a xmlns="u" xmlns:p="v"><b xmlns:q="w"><c x="1">t</c></b></a>)", 3, true,
         R"(<c xmlns:q="w" xmlns="u" xmlns:p="v" x="1">t</c>)"},
        {R"(<a xmlns="u" xmlns:p="v"><p:b/></a>)", 2, true, R"(<p:b xmlns="u" xmlns:p="v"/>)"},
        {R"(<p:a xmlns:p="v"><p:b xmlns:p="z"/></p:a>)", 2, true, R"(<p:b xmlns:p="z"/>)"},
        {R"(<a xmlns="u"><b xmlns=""><c/></b></a>)", 3, true, R"(<c xmlns=""/>)"},
    };
    for (const auto& c : cases) {
        Document doc = parse_ok(c.xml);
        std::string got =
            c.standalone ? doc.serialize_node_standalone(c.node) : doc.serialize_node(c.node);
        EXPECT_EQ(got, c.expected) << c.xml << " node " << c.node;
    }
}

TEST(Serialize, LexicalNames) {
    using namespace schematron_xml;
    std::uint32_t name = intern::intern_name("urn:x", "local");
    std::uint32_t prefix = intern::intern_name(std::nullopt, "p");
    EXPECT_EQ(lexical_of(name, intern::NO_NAME), "local");
    EXPECT_EQ(lexical_of(name, prefix), "p:local");
    Name n{"l", std::nullopt, std::string_view("q")};
    EXPECT_EQ(n.lexical(), "q:l");
}

}  // namespace
