#include <gtest/gtest.h>
#include <tovik_xmltree/tree.hpp>

#include <string>
#include <vector>

namespace tovik_xmltree {
namespace {

Document parse_ok(std::string_view text, Options options = {}) {
    auto doc = Document::parse(text, options);
    if (!doc) ADD_FAILURE() << "parse failed: " << doc.error().message();
    return std::move(doc).value();
}

std::string_view slice(const Document& doc, Range r) {
    return doc.text().substr(r.start, r.size());
}

TEST(Tree, IdsFollowDocumentOrderWithWhitespaceText) {
    const std::string text = "<a> <b/> </a>";
    Document doc = parse_ok(text);
    ASSERT_EQ(doc.node_count(), 5u);
    EXPECT_EQ(doc.node(0).type(), NodeType::Document);
    EXPECT_EQ(doc.node(1).local_name(), "a");
    EXPECT_EQ(doc.node(2).text(), " ");
    EXPECT_EQ(doc.node(3).local_name(), "b");
    EXPECT_EQ(doc.node(4).text(), " ");
    EXPECT_EQ(doc.root_element(), doc.node(1));
    EXPECT_EQ(doc.node(1).text_content(), "  ");
    EXPECT_EQ(doc.node(3).parent(), doc.node(1));
    EXPECT_EQ(doc.node(3).previous_sibling(), doc.node(2));
    EXPECT_EQ(doc.node(3).next_sibling(), doc.node(4));
    EXPECT_TRUE(doc.node(4).next_sibling().is_null());
    // A first child has no previous sibling (not its parent's last child).
    EXPECT_TRUE(doc.node(2).previous_sibling().is_null());
    EXPECT_TRUE(doc.node(1).previous_sibling().is_null());
    EXPECT_TRUE(doc.node(0).previous_sibling().is_null());
    EXPECT_EQ(doc.node(1).first_child(), doc.node(2));
    EXPECT_EQ(doc.node(1).last_child(), doc.node(4));
    EXPECT_TRUE(doc.node(0).parent().is_null());
    std::vector<NodeId> ids;
    for (Node child : doc.node(1).children()) ids.push_back(child.id());
    EXPECT_EQ(ids, (std::vector<NodeId>{2, 3, 4}));
}

TEST(Tree, RangesSliceToTheNodesOwnText) {
    const std::string text =
        "<?xml version=\"1.0\"?>\n<!-- c -->\n<r a='1'>x&amp;y<![CDATA[<z>]]>w<e k=\"v\"/>"
        "<?pi data?><f>t</f ></r>\n";
    Document doc = parse_ok(text);
    Node r = doc.root_element();
    EXPECT_EQ(slice(doc, r.range()),
              "<r a='1'>x&amp;y<![CDATA[<z>]]>w<e k=\"v\"/><?pi data?><f>t</f ></r>");
    EXPECT_EQ(slice(doc, r.start_tag_range()), "<r a='1'>");
    Node comment = doc.document_node().first_child();
    EXPECT_EQ(comment.type(), NodeType::Comment);
    EXPECT_EQ(comment.text(), " c ");
    EXPECT_EQ(slice(doc, comment.range()), "<!-- c -->");
    Node t = r.first_child();
    EXPECT_EQ(t.text(), "x&y<z>w");
    EXPECT_EQ(slice(doc, t.range()), "x&amp;y<![CDATA[<z>]]>w");
    Node e = t.next_sibling();
    EXPECT_EQ(slice(doc, e.range()), "<e k=\"v\"/>");
    ASSERT_EQ(e.attributes().size(), 1u);
    EXPECT_EQ(slice(doc, e.attributes()[0].range), "k=\"v\"");
    EXPECT_EQ(slice(doc, e.attributes()[0].value_range), "v");
    Node pi = e.next_sibling();
    EXPECT_EQ(pi.type(), NodeType::ProcessingInstruction);
    EXPECT_EQ(pi.pi_target(), "pi");
    EXPECT_EQ(pi.text(), "data");
    EXPECT_EQ(slice(doc, pi.range()), "<?pi data?>");
    Node f = pi.next_sibling();
    EXPECT_EQ(slice(doc, f.range()), "<f>t</f >");
    EXPECT_EQ(doc.document_node().range(), (Range{0, text.size()}));
}

TEST(Tree, AttributeValuesAreNormalised) {
    const std::string text = "<a x=\"1\t2\n3\r\n4\r5\" y='&lt;&#x41;&#66;&#10;' z=\"\"/>";
    Document doc = parse_ok(text);
    Node a = doc.root_element();
    EXPECT_EQ(a.attribute("x"), "1 2 3 4 5");
    EXPECT_EQ(a.attribute("y"), "<AB\n");
    EXPECT_EQ(a.attribute("z"), "");
    EXPECT_EQ(a.attribute("w"), std::nullopt);
    EXPECT_EQ(slice(doc, a.attributes()[1].value_range), "&lt;&#x41;&#66;&#10;");
    EXPECT_EQ(a.attributes()[2].value_range.size(), 0u);
}

TEST(Tree, LineEndsInTextBecomeLineFeeds) {
    Document doc = parse_ok("<a>1\r\n2\r3<!--x\r\ny--></a>");
    Node a = doc.root_element();
    EXPECT_EQ(a.first_child().text(), "1\n2\n3");
    EXPECT_EQ(a.last_child().text(), "x\ny");
}

TEST(Tree, ReferencesJoinWithTheTextAroundThem) {
    struct Case {
        const char* xml;
        const char* text;
    };
    const Case cases[] = {
        {"<a>&amp; c</a>", "& c"},           {"<a>&#65;&#66;</a>", "AB"},
        {"<a>&#65;&lt;&#x42;z</a>", "A<Bz"}, {"<a>&lt;&gt;</a>", "<>"},
        {"<a>x&#10;&amp;</a>", "x\n&"},
    };
    for (const Case& c : cases) {
        Document doc = parse_ok(c.xml);
        Node a = doc.root_element();
        ASSERT_EQ(a.first_child(), a.last_child()) << c.xml;
        EXPECT_EQ(a.first_child().text(), c.text) << c.xml;
    }
}

TEST(Tree, CdataAndTextJoinIntoOneNode) {
    Document doc = parse_ok("<a><![CDATA[x<y]]>z</a>");
    Node a = doc.root_element();
    ASSERT_EQ(a.first_child(), a.last_child());
    EXPECT_EQ(a.first_child().text(), "x<yz");
    Document empty = parse_ok("<a><![CDATA[]]></a>");
    EXPECT_FALSE(empty.root_element().has_children());
}

TEST(Tree, NamespacesResolveAndListInScopeBindings) {
    const std::string text =
        "<r xmlns='urn:d' xmlns:p='urn:p'>"
        "<p:e p:at='1' at='2' xml:lang='de'><c xmlns:q='urn:q' xmlns=''/></p:e></r>";
    Document doc = parse_ok(text);
    Node r = doc.root_element();
    EXPECT_EQ(r.namespace_uri(), "urn:d");
    EXPECT_TRUE(r.attributes().empty());  // declarations are not attributes
    Node e = r.first_child();
    EXPECT_EQ(e.namespace_uri(), "urn:p");
    EXPECT_EQ(e.prefix(), "p");
    EXPECT_EQ(e.local_name(), "e");
    EXPECT_EQ(e.attribute("urn:p", "at"), "1");
    EXPECT_EQ(e.attribute("at"), "2");
    EXPECT_EQ(e.attribute(XML_NAMESPACE, "lang"), "de");
    ASSERT_EQ(e.attributes().size(), 3u);
    EXPECT_EQ(e.attributes()[0].prefix, "p");
    Node c = e.first_child();
    EXPECT_EQ(c.namespace_uri(), "");
    auto ns = c.namespaces();
    ASSERT_EQ(ns.size(), 3u);
    EXPECT_EQ(ns[0].prefix, "q");
    EXPECT_EQ(ns[0].uri, "urn:q");
    EXPECT_EQ(ns[1].prefix, "");
    EXPECT_EQ(ns[1].uri, "");
    EXPECT_EQ(ns[2].prefix, "p");
    EXPECT_EQ(c.lookup_namespace_uri("q"), "urn:q");
    EXPECT_EQ(c.lookup_namespace_uri("p"), "urn:p");
    EXPECT_EQ(c.lookup_namespace_uri(""), std::nullopt);
    EXPECT_EQ(e.lookup_namespace_uri(""), "urn:d");
    EXPECT_EQ(c.lookup_namespace_uri("xml"), XML_NAMESPACE);
    EXPECT_EQ(c.lookup_namespace_uri("zz"), std::nullopt);
    EXPECT_EQ(e.namespaces().size(), 2u);
}

TEST(Tree, ElementsSharingANameKeepTheirOwnNamespaceAttributesAndChildren) {
    // The same name in two namespaces, attributes on every other element,
    // empty elements beside elements with children.
    const std::string text =
        "<a xmlns='urn:u' x='1'><b/><a xmlns='urn:v'><b y='2' z='3'/></a><b/>t</a>";
    Document doc = parse_ok(text);
    struct Want {
        std::string_view name, uri;
        std::vector<std::string_view> attributes;
        std::size_t children;
    };
    const std::vector<Want> want = {{"a", "urn:u", {"x"}, 4},
                                    {"b", "urn:u", {}, 0},
                                    {"a", "urn:v", {}, 1},
                                    {"b", "urn:v", {"y", "z"}, 0},
                                    {"b", "urn:u", {}, 0}};
    std::size_t seen = 0;
    for (NodeId id = 0; id < doc.node_count(); ++id) {
        Node n = doc.node(id);
        if (!n.is_element()) continue;
        ASSERT_LT(seen, want.size());
        const Want& w = want[seen++];
        SCOPED_TRACE(id);
        EXPECT_EQ(n.local_name(), w.name);
        EXPECT_EQ(n.namespace_uri(), w.uri);
        std::vector<std::string_view> names;
        for (const Attribute& a : n.attributes()) names.push_back(a.local_name);
        EXPECT_EQ(names, w.attributes);
        std::size_t children = 0;
        for (Node child : n.children()) children += child.parent() == n;
        EXPECT_EQ(children, w.children);
        EXPECT_EQ(n.has_children(), w.children > 0);
    }
    EXPECT_EQ(seen, want.size());
    EXPECT_EQ(doc.root_element().last_child().text(), "t");

    // Many distinct names.
    std::string many = "<r>";
    for (int i = 0; i < 5000; ++i)
        many += "<e" + std::to_string(i) + " a='" + std::to_string(i) + "'/>";
    many += "</r>";
    Document big = parse_ok(many);
    int i = 0;
    for (Node child : big.root_element().children()) {
        EXPECT_EQ(child.local_name(), "e" + std::to_string(i));
        EXPECT_EQ(child.attribute("a"), std::to_string(i));
        ++i;
    }
    EXPECT_EQ(i, 5000);
}

TEST(Tree, CommentsAndInstructionsOutsideTheRootAreDocumentChildren) {
    Document doc = parse_ok("<!--a--><?p?>\n<r/><!--b-->");
    std::vector<NodeType> kinds;
    for (Node child : doc.document_node().children()) kinds.push_back(child.type());
    EXPECT_EQ(kinds, (std::vector<NodeType>{NodeType::Comment, NodeType::ProcessingInstruction,
                                            NodeType::Element, NodeType::Comment}));
    EXPECT_EQ(doc.root_element().id(), 3u);
}

TEST(Tree, TextPositionCountsCharacters) {
    const std::string text = "<a>\n  <b>\xC3\xA9\xC3\xA9x</b></a>";
    Document doc = parse_ok(text);
    EXPECT_EQ(doc.text_pos(0), (TextPos{1, 1}));
    EXPECT_EQ(doc.text_pos(4), (TextPos{2, 1}));
    EXPECT_EQ(doc.text_pos(text.find('x')), (TextPos{2, 8}));
    EXPECT_EQ(doc.text_pos(text.size()), (TextPos{2, 17}));
}

TEST(Tree, ByteOrderMarkIsSkipped) {
    Document doc = parse_ok("\xEF\xBB\xBF<?xml version='1.0' encoding='UTF-8'?><a/>");
    EXPECT_EQ(doc.root_element().range().start, 41u);
}

TEST(Tree, DeepNestingIsIterative) {
    std::string text;
    const int depth = 100000;
    for (int i = 0; i < depth; ++i) text += "<a>";
    for (int i = 0; i < depth; ++i) text += "</a>";
    Options options;
    options.depth_limit = depth;
    Document doc = parse_ok(text, options);
    EXPECT_EQ(doc.node_count(), static_cast<std::size_t>(depth) + 1);
    EXPECT_EQ(doc.node(depth).range(), (Range{(depth - 1) * 3u, (depth - 1) * 3u + 7}));
}

}  // namespace
}  // namespace tovik_xmltree
