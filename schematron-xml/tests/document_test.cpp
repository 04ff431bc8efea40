#include <schematron_xml/document.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using schematron_xml::Document;
using schematron_xml::NodeId;
using schematron_xml::NodeKind;
namespace intern = schematron_xml::intern;

Document parse_ok(std::string_view xml) {
    auto doc = Document::parse(xml);
    if (!doc) ADD_FAILURE() << doc.error().display();
    return std::move(*doc);
}

std::vector<NodeId> children_of(const Document& doc, NodeId id) {
    auto span = doc.children(id);
    return {span.begin(), span.end()};
}

TEST(Document, IdsFollowDocumentOrderWithWhitespaceText) {
    Document doc = parse_ok("<a> <b/> </a>");
    ASSERT_EQ(doc.size(), 5u);
    EXPECT_EQ(doc.node(0).kind, NodeKind::Document);
    EXPECT_EQ(doc.node(1).kind, NodeKind::Element);
    EXPECT_EQ(doc.node(2).kind, NodeKind::Text);
    EXPECT_EQ(doc.node(2).text, " ");
    EXPECT_EQ(doc.node(3).kind, NodeKind::Element);
    EXPECT_EQ(doc.node(4).text, " ");
    EXPECT_EQ(doc.string_value(1), "  ");
    EXPECT_EQ(children_of(doc, 1), (std::vector<NodeId>{2, 3, 4}));
    EXPECT_EQ(doc.node(4).sibling_index, 2u);
    EXPECT_EQ(doc.node(3).parent, std::optional<NodeId>(1));
    EXPECT_FALSE(doc.node(0).parent.has_value());
}

// Every text of the tree stays valid and unchanged after the text it was read
// from is overwritten and freed: those read as they stand, and those the
// reader made (newlines normalised, references replaced, values normalised).
TEST(Document, TextsOutliveTheParsedText) {
    struct Expected {
        NodeId node;
        std::string_view text;
    };
    const std::string_view xml =
        "<?p d?><r xmlns:q='urn:q' a='x&amp;y' b='1\t2'>plain<!--c-->"
        "cr\r\nlf&lt;<q:e q:v='v'>t</q:e><![CDATA[d]]></r>";
    const Expected cases[] = {
        {1, "d"},       {3, "x&y"}, {4, "1 2"}, {5, "plain"}, {6, "c"},
        {7, "cr\nlf<"}, {9, "v"},   {10, "t"},  {11, "d"},
    };
    auto text = std::make_unique<std::string>(xml);
    Document doc = parse_ok(*text);
    auto appended = std::make_unique<std::string>("<x y='&#65;'>\r</x>");
    const auto ext = doc.append_external("x.xml", *appended);
    ASSERT_TRUE(ext.has_value());
    std::fill(text->begin(), text->end(), '#');
    std::fill(appended->begin(), appended->end(), '#');
    text.reset();
    appended.reset();
    for (const Expected& c : cases) EXPECT_EQ(doc.node(c.node).text, c.text) << c.node;
    EXPECT_EQ(doc.node(1).target(), "p");
    EXPECT_TRUE(doc.namespaces(1).empty());  // an instruction has no bindings
    EXPECT_EQ(doc.lookup_namespace(8, "q"), std::optional<std::string_view>("urn:q"));
    EXPECT_EQ(doc.node(*ext + 2).text, "A");
    EXPECT_EQ(doc.node(*ext + 3).text, "\n");
}

TEST(Document, AttributesFollowTheirElementAndSubtreeEnds) {
    Document doc = parse_ok(R"(<a x="1" y="2"><b/></a>)");
    EXPECT_EQ(doc.node(2).kind, NodeKind::Attribute);
    EXPECT_EQ(doc.node(2).text, "1");
    EXPECT_EQ(doc.node(3).text, "2");
    EXPECT_EQ(doc.node(2).parent, std::optional<NodeId>(1));
    EXPECT_EQ(doc.node(2).sibling_index, 0u);
    EXPECT_EQ(doc.node(4).kind, NodeKind::Element);
    auto attrs = doc.attributes(1);
    EXPECT_EQ(std::vector<NodeId>(attrs.begin(), attrs.end()), (std::vector<NodeId>{2, 3}));
    EXPECT_EQ(children_of(doc, 1), std::vector<NodeId>{4});
    EXPECT_EQ(doc.subtree_end(1), 4u);
    EXPECT_EQ(doc.subtree_end(4), 4u);
    EXPECT_EQ(doc.subtree_end(0), 4u);
    Document single = parse_ok(R"(<a x="1"/>)");
    EXPECT_EQ(single.subtree_end(1), 2u);
}

TEST(Document, CommentBeforeRootAndCdataMerge) {
    Document doc = parse_ok("<?xml version='1.0'?><!-- c --><a><![CDATA[x<y]]>z</a>");
    EXPECT_EQ(doc.node(1).kind, NodeKind::Comment);
    EXPECT_EQ(doc.node(1).parent, std::optional<NodeId>(0));
    EXPECT_EQ(doc.root_element(), std::optional<NodeId>(2));
    ASSERT_EQ(doc.children(2).size(), 1u);
    EXPECT_EQ(doc.node(3).text, "x<yz");
    EXPECT_EQ(doc.string_value(0), "x<yz");
}

TEST(Document, NamesPrefixesAndNameLists) {
    Document doc =
        parse_ok(R"(<p:r xmlns:p="u" xmlns:q="u" xmlns="d"><q:e q:at="v" plain="w"/><f/></p:r>)");
    // Two prefixes bound to one URI: the first binding decides.
    EXPECT_EQ(doc.name(1)->lexical(), "p:r");
    EXPECT_EQ(doc.name(2)->lexical(), "p:e");
    EXPECT_EQ(doc.name(3)->lexical(), "p:at");
    auto plain = doc.name(4);
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(plain->lexical(), "plain");
    EXPECT_FALSE(plain->ns.has_value());
    // The default namespace gives no prefix.
    auto f = doc.name(5);
    EXPECT_EQ(f->lexical(), "f");
    EXPECT_EQ(f->ns, std::optional<std::string_view>("d"));
    EXPECT_EQ(doc.node(5).prefix, intern::NO_NAME);
    EXPECT_FALSE(doc.name(0).has_value());

    std::vector<std::uint32_t> expected = {
        intern::intern_name("u", "r"), intern::intern_name("u", "e"),
        intern::intern_name("u", "at"), intern::intern_name(std::nullopt, "plain"),
        intern::intern_name("d", "f")};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(doc.name_ids(), expected);
    EXPECT_EQ(doc.element_names()[1], intern::intern_name("u", "r"));
    EXPECT_EQ(doc.element_names()[3], intern::NO_NAME);
    EXPECT_EQ(doc.element_names().size(), doc.size());
}

// One URI under several prefixes and one prefix for several URIs, in nested
// scopes: each name and prefix as its own scope gives it.
TEST(Document, NamesAndPrefixesFollowTheirScopes) {
    Document doc =
        parse_ok(R"(<a:r xmlns:a="u"><b:x xmlns:b="u" b:t="1"/><a:x/><x xmlns="u"/>)"
                 R"(<a:y xmlns:a="v"><a:x a:t="2"/><x xmlns:c="v"/></a:y><a:x a:t="3"/></a:r>)");
    std::vector<std::string> names;
    for (NodeId n = 1; n < doc.size(); ++n) {
        const auto name = doc.name(n);
        ASSERT_TRUE(name.has_value());
        names.push_back(std::string(name->ns.value_or("-")) + " " + name->lexical());
        EXPECT_EQ(doc.node(n).name, intern::intern_name(name->ns, name->local));
    }
    const std::vector<std::string> expected = {"u a:r", "u b:x", "u b:t", "u a:x", "u x",  "v a:y",
                                               "v a:x", "v a:t", "- x",   "u a:x", "u a:t"};
    EXPECT_EQ(names, expected);
}

TEST(Document, Lookups) {
    Document doc = parse_ok(
        R"(<r xmlns:p="u" xml:lang="de"><a p:x="1" x="2" xmlns:e=""><b xml:lang=""/></a></r>)");
    // r=1, @xml:lang=2, a=3, @p:x=4, @x=5, b=6, @xml:lang=7
    EXPECT_EQ(doc.attribute_value(3, "u", "x"), std::optional<std::string_view>("1"));
    EXPECT_EQ(doc.attribute_value(3, std::nullopt, "x"), std::optional<std::string_view>("2"));
    EXPECT_EQ(doc.attribute_value(4, "u", "x"), std::nullopt);  // not an element
    std::size_t before = intern::pool_size();
    EXPECT_EQ(doc.attribute_value(3, "urn:never", "used-anywhere"), std::nullopt);
    EXPECT_EQ(intern::pool_size(), before);

    EXPECT_EQ(doc.lookup_namespace(6, "p"), std::optional<std::string_view>("u"));
    EXPECT_EQ(doc.lookup_namespace(6, "e"), std::nullopt);
    EXPECT_EQ(doc.lookup_namespace(6, "zz"), std::nullopt);
    EXPECT_EQ(doc.lookup_namespace(0, "xml"),
              std::optional<std::string_view>(schematron_xml::XML_NAMESPACE));

    EXPECT_EQ(doc.lang(5), std::optional<std::string>("de"));  // from the attribute's element up
    EXPECT_EQ(doc.lang(6), std::optional<std::string>(""));
    EXPECT_EQ(doc.lang(0), std::nullopt);
}

TEST(Document, StringValuesAndSharedCache) {
    Document doc = parse_ok("<a>x<!--c--><?t d?><b>y</b>z<?empty?></a>");
    EXPECT_EQ(doc.string_value(1), "xyz");
    auto shared = doc.string_value_shared(1);
    EXPECT_EQ(*shared, "xyz");
    EXPECT_EQ(doc.string_value_shared(1).get(), shared.get());
    EXPECT_EQ(doc.string_value(1), "xyz");
    EXPECT_EQ(doc.string_value(3), "c");  // comment
    EXPECT_EQ(doc.string_value(4), "d");  // processing-instruction data
    EXPECT_EQ(doc.node(4).target(), "t");
    EXPECT_EQ(doc.node(8).target(), "empty");  // an instruction without data
    EXPECT_EQ(doc.node(8).text, "");

    std::vector<const std::string*> seen(8);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&, t] { seen[t] = doc.string_value_shared(5).get(); });
    }
    for (auto& th : threads) th.join();
    for (auto* p : seen) EXPECT_EQ(p, seen[0]);
}

// Shared string values stay valid after their document is gone, from every
// block of the cache, and the cache lets go of them with the document.
TEST(Document, SharedStringValuesOutliveTheirDocument) {
    std::string xml = "<r>";
    for (int i = 0; i < 600; ++i) xml += fmt::format("<e>value number {}</e>", i);
    xml += "</r>";
    std::vector<std::pair<std::shared_ptr<const std::string>, std::string>> kept;
    std::weak_ptr<const std::string> dropped;
    {
        Document doc = parse_ok(xml);
        for (NodeId id : {NodeId{2}, NodeId{300}, NodeId{301}, NodeId{900}, NodeId{1}}) {
            kept.emplace_back(doc.string_value_shared(id), doc.string_value(id));
        }
        // The values of the 600 texts fill further blocks; one of the middle
        // ones is kept.
        for (NodeId id = 3; id < 1200; id += 2) {
            auto value = doc.string_value_shared(id);
            if (id == 601) kept.emplace_back(value, "value number 299");
        }
        dropped = doc.string_value_shared(1100);  // a block nothing else keeps
        EXPECT_EQ(*dropped.lock(), "value number 549");
        EXPECT_EQ(doc.string_value_shared(1100), dropped.lock());
    }
    EXPECT_TRUE(dropped.expired());
    for (const auto& [value, expected] : kept) EXPECT_EQ(*value, expected);
    EXPECT_EQ(*kept[0].first, "value number 0");
}

TEST(Document, AppendExternal) {
    Document doc = parse_ok("<main><m/></main>");
    std::size_t main_size = doc.size();
    auto first = doc.append_external("a.xml", "<ext xmlns='urn:e'><x>1</x></ext>");
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(*first, main_size);
    auto second = doc.append_external("a.xml", "<other/>");
    ASSERT_TRUE(second.has_value());
    EXPECT_EQ(doc.first_appended(), std::optional<NodeId>(main_size));
    EXPECT_FALSE(doc.node(*second).parent.has_value());
    EXPECT_EQ(doc.node(*second).sibling_index, 0u);
    EXPECT_EQ(doc.root_element(), std::optional<NodeId>(1));
    ASSERT_EQ(doc.documents().size(), 2u);
    EXPECT_EQ(doc.documents()[1], (std::pair<std::string, NodeId>("a.xml", *second)));
    EXPECT_EQ(doc.string_value(*first), "1");
    EXPECT_EQ(doc.string_value(0), "");
    EXPECT_EQ(doc.subtree_end(0), main_size - 1);
    EXPECT_TRUE(std::binary_search(doc.name_ids().begin(), doc.name_ids().end(),
                                   intern::intern_name("urn:e", "x")));
    EXPECT_EQ(doc.element_names()[*second + 1], intern::intern_name(std::nullopt, "other"));

    auto nodes_before = doc.size();
    auto names_before = doc.name_ids();
    // Nodes read before the error are taken back.
    auto bad = doc.append_external("b.xml", "<broken b='1'><inner/>text");
    ASSERT_FALSE(bad.has_value());
    EXPECT_EQ(doc.size(), nodes_before);
    EXPECT_EQ(doc.name_ids(), names_before);
    EXPECT_FALSE(doc.has_name(intern::intern_name(std::nullopt, "broken")));
    EXPECT_EQ(doc.documents().size(), 2u);
    EXPECT_EQ(doc.first_appended(), std::optional<NodeId>(main_size));
    auto after = doc.append_external("c.xml", "<z a='1'><y/></z>");
    ASSERT_TRUE(after.has_value());
    EXPECT_EQ(*after, nodes_before);
    ASSERT_EQ(doc.children(*after).size(), 1u);
    const NodeId z = doc.children(*after)[0];
    EXPECT_EQ(doc.attributes(z).size(), 1u);
    ASSERT_EQ(doc.children(z).size(), 1u);
    EXPECT_EQ(doc.element_names()[doc.children(z)[0]], intern::intern_name(std::nullopt, "y"));
    EXPECT_EQ(doc.subtree_end(*after), doc.size() - 1);
}

// The child lists, attribute lists and subtree ends agree with the parent
// links of the records, for a main document and documents appended to it.
TEST(Document, ListsAndSubtreeEndsAgreeWithParentLinks) {
    Document doc = parse_ok(
        "<?pi a?><!--c--><r k='1' l='2'>t<a><b x='3'/><c/>u</a><!--d--><e><f><g y='4'>v</g></f>"
        "</e><?q b?>w</r><!--after-->");
    ASSERT_TRUE(doc.append_external("a.xml", "<s><t z='5'/>x<u><v/></u></s>").has_value());
    ASSERT_TRUE(doc.append_external("b.xml", "<w/>").has_value());
    for (NodeId id = 0; id < doc.size(); ++id) {
        std::vector<NodeId> children, attributes;
        NodeId end = id;
        for (NodeId k = id + 1; k < doc.size(); ++k) {
            std::optional<NodeId> up = doc.node(k).parent;
            while (up && *up > id) up = doc.node(*up).parent;
            if (up != std::optional<NodeId>(id)) break;  // left the subtree
            end = k;
            if (doc.node(k).parent != std::optional<NodeId>(id)) continue;
            if (doc.node(k).kind == NodeKind::Attribute) {
                attributes.push_back(k);
            } else {
                EXPECT_EQ(doc.node(k).sibling_index, children.size()) << k;
                children.push_back(k);
            }
        }
        EXPECT_EQ(children_of(doc, id), children) << id;
        auto attrs = doc.attributes(id);
        EXPECT_EQ(std::vector<NodeId>(attrs.begin(), attrs.end()), attributes) << id;
        EXPECT_EQ(doc.subtree_end(id), end) << id;
    }
}

TEST(Document, NamesAndElementsByNameFollowAppendedDocuments) {
    Document doc = parse_ok("<r><x a='1'/><y><x/></y><x>t</x></r>");
    const auto x = intern::intern_name(std::nullopt, "x");
    auto ids = [&](std::uint32_t name) {
        auto span = doc.elements_named(name);
        return std::vector<NodeId>(span.begin(), span.end());
    };
    // r 1, x 2, @a 3, y 4, x 5, x 6, text 7
    EXPECT_EQ(ids(x), (std::vector<NodeId>{2, 5, 6}));
    EXPECT_TRUE(
        ids(intern::intern_name(std::nullopt, "a")).empty());  // attributes are not elements
    EXPECT_TRUE(ids(intern::intern_name(std::nullopt, "absent")).empty());
    const auto z = intern::intern_name(std::nullopt, "z");
    EXPECT_TRUE(doc.has_name(x));
    EXPECT_TRUE(doc.has_name(intern::intern_name(std::nullopt, "a")));
    EXPECT_FALSE(doc.has_name(z));
    ASSERT_TRUE(doc.append_external("e.xml", "<x><x/><z/></x>"));
    EXPECT_EQ(ids(x), (std::vector<NodeId>{2, 5, 6, 9, 10}));
    EXPECT_TRUE(doc.has_name(z));
}

TEST(Document, ReaderMessagesComeThrough) {
    struct Case {
        const char* xml;
        const char* display;
    };
    const Case cases[] = {
        {"", "XML error: the document does not have a root node"},
        {"<a>", "XML error: the root node was opened but never closed"},
        {"<a></b>", "XML error: expected 'a' tag, not 'b' at 1:4"},
        {"<a>&foo;</a>", "XML error: unknown entity reference 'foo' at 1:4"},
        {"<p:a/>", "XML error: an unknown namespace prefix 'p' at 1:1"},
        {"<a x='1' x='2'/>", "XML error: attribute 'x' at 1:10 is already defined"},
    };
    for (const auto& c : cases) {
        auto doc = Document::parse(c.xml);
        ASSERT_FALSE(doc.has_value()) << c.xml;
        EXPECT_EQ(doc.error().display(), c.display) << c.xml;
    }
    // A document type declaration with internal entities is read.
    Document dtd = parse_ok("<!DOCTYPE a [<!ENTITY e 'v'>]><a>&e;</a>");
    EXPECT_EQ(dtd.string_value(0), "v");
}

TEST(Document, DeepDocumentsConvertIteratively) {
    constexpr int DEPTH = 1000;
    std::string xml;
    for (int i = 0; i < DEPTH; ++i) xml += "<e>";
    xml += "t";
    for (int i = 0; i < DEPTH; ++i) xml += "</e>";
    Document doc = parse_ok(xml);
    EXPECT_EQ(doc.size(), static_cast<std::size_t>(DEPTH + 2));
    EXPECT_EQ(doc.string_value(1), "t");
    EXPECT_EQ(doc.serialize_node(0), xml);
}

TEST(Document, NamePoolGrowsOnlyWithNewNames) {
    const char* xml = R"(<r:root xmlns:r="urn:pool-growth" a="1"><r:x b="2"/><y/></r:root>)";
    Document first = parse_ok(xml);
    std::size_t after_first = intern::pool_size();
    for (int i = 0; i < 20; ++i) {
        Document again = parse_ok(xml);
        EXPECT_EQ(again.attribute_value(1, std::nullopt, "a"),
                  std::optional<std::string_view>("1"));
        EXPECT_TRUE(again.lang(4) == std::nullopt);
    }
    EXPECT_EQ(intern::pool_size(), after_first);
}

TEST(DocumentDeathTest, IdOutOfRangeStops) {
    Document doc = parse_ok("<a/>");
    EXPECT_DEATH(doc.node(99), "node id out of range");
}

}  // namespace

namespace {

TEST(Document, TextDeclaredIso88591IsDecoded) {
    const std::pair<std::string, std::string> cases[] = {
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a>caf\xE9</a>", "caf\xC3\xA9"},
        {"<?xml version='1.0' encoding='us-ascii'?><a>plain</a>", "plain"},
        {"<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>caf\xC3\xA9</a>", "caf\xC3\xA9"},
    };
    for (const auto& [xml, text] : cases) {
        auto doc = schematron_xml::Document::parse(xml);
        ASSERT_TRUE(doc.has_value()) << xml;
        EXPECT_EQ(doc->string_value(0), text);
    }
    // An encoding no converter knows stays refused, with its name.
    auto unknown =
        schematron_xml::Document::parse("<?xml version=\"1.0\" encoding=\"X-NO-SUCH\"?><a/>");
    ASSERT_FALSE(unknown.has_value());
    EXPECT_NE(unknown.error().message.find("X-NO-SUCH"), std::string::npos);
}

}  // namespace

namespace {

// A document whose root holds `count` empty elements named <tag>0, <tag>1, ...
// in namespace "urn:<tag>" bound to a prefix of the same kind.
std::string many_names(std::string_view tag, std::size_t count) {
    std::string xml = fmt::format("<r xmlns:p{0}='urn:{0}'>", tag);
    for (std::size_t i = 0; i < count; ++i) xml += fmt::format("<p{}:{}{}/>", tag, tag, i);
    return xml + "</r>";
}

// Names beyond the pool's cap live with the documents that bring them: a
// long-lived process that reads one document of fresh names after another
// keeps the pool bounded, and a held name reads back while a holder lives.
TEST(Document, NamesBeyondThePoolCapLiveWithTheirDocuments) {
    // Whatever the other tests of this process added, this fills what the
    // documents may add for good.
    const Document filling = parse_ok(many_names("fill", intern::SHARED_NAMES_CAP));
    const std::size_t base = intern::pool_size();

    constexpr std::size_t DOCUMENTS = 100, NAMES = 2000;
    std::size_t largest = 0;
    for (std::size_t d = 0; d < DOCUMENTS; ++d) {
        const Document doc = parse_ok(many_names(fmt::format("d{}x", d), NAMES));
        largest = std::max(largest, intern::pool_size());
        const auto name = doc.name(doc.children(doc.children(0)[0])[NAMES - 1]);
        ASSERT_TRUE(name);
        EXPECT_EQ(name->local, fmt::format("d{}x{}", d, NAMES - 1));
        EXPECT_EQ(name->ns, fmt::format("urn:d{}x", d));
        EXPECT_EQ(name->prefix, fmt::format("pd{}x", d));
    }
    EXPECT_LE(largest, base + NAMES + 1);
    EXPECT_EQ(intern::pool_size(), base);

    // Two holders: the name stays while either lives; asked for outside a
    // document, it stays for good.
    std::optional<Document> first = parse_ok(many_names("shared", 1));
    const Document second = parse_ok(many_names("shared", 1));
    const auto held = intern::lookup_name("urn:shared", "shared0");
    ASSERT_TRUE(held);
    first.reset();
    EXPECT_EQ(intern::lookup_name("urn:shared", "shared0"), held);
    EXPECT_EQ(intern::intern_name("urn:shared", "shared0"), *held);
    EXPECT_EQ(intern::pool_size(), base + 2);  // the name and its prefix
}

}  // namespace
