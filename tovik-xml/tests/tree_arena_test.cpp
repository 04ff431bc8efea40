#include <gtest/gtest.h>

#include "tovik_xml/tree.hpp"
#include "tovik_xml/valid.hpp"

namespace {

using namespace tovik_xml::tree;
using tovik_xml::dict::Dict;
using tovik_xml::dict::Name;

constexpr std::string_view XML_NS = "http://www.w3.org/XML/1998/namespace";

// Builds small trees by hand.
struct Builder {
    Document doc{Dict::create()};

    Name n(std::string_view text) { return doc.dict->intern(text); }

    NodeId elem(NodeId parent, std::string_view name, std::uint32_t line = 0) {
        Node rec;
        rec.kind = ELEMENT_NODE;
        rec.name = n(name);
        rec.line = line;
        NodeId id = doc.push_node(std::move(rec));
        if (parent) doc.append_child(parent, id);
        return id;
    }
    NodeId text(NodeId parent, std::string_view value, std::uint32_t line = 0) {
        NodeId id = doc.new_text(value);
        doc.node(id).line = line;
        doc.append_child(parent, id);
        return id;
    }
    NodeId attr(NodeId element, std::string_view name, std::string_view value, NsId ns = 0) {
        Node rec;
        rec.kind = ATTRIBUTE_NODE;
        rec.name = n(name);
        rec.ns = ns;
        NodeId id = doc.push_node(std::move(rec));
        doc.append_child(id, doc.new_text(value));
        doc.append_attribute(element, id);
        return id;
    }
    NsId declare(NodeId element, std::string_view uri, std::optional<std::string_view> prefix) {
        return doc.new_ns(element, n(uri), prefix ? n(*prefix) : Name());
    }
    EntityId internal_entity(std::string_view name, std::string_view content) {
        if (!doc.int_subset) doc.int_subset = std::make_unique<Dtd>();
        auto id = doc.add_entity(false, n(name), INTERNAL_GENERAL_ENTITY, std::nullopt,
                                 std::nullopt, content);
        EXPECT_TRUE(id.has_value());
        return id.value_or(0);
    }
};

TEST(TreeArena, NewDocumentAndXmlNamespaceRecord) {
    Builder b;
    EXPECT_EQ(b.doc.nodes.size(), 1u);
    EXPECT_EQ(b.doc.node(1).kind, DOCUMENT_NODE);
    EXPECT_TRUE(b.doc.namespaces.empty());
    EXPECT_EQ(b.doc.standalone, -1);
    NsId xml = b.doc.ensure_xml_ns();
    EXPECT_EQ(xml, 1u);
    EXPECT_EQ(b.doc.ensure_xml_ns(), xml);
    EXPECT_EQ(b.doc.namespaces.size(), 1u);
    EXPECT_TRUE(b.doc.ns(xml).uri.is(XML_NS));
    EXPECT_TRUE(b.doc.ns(xml).prefix.is("xml"));
    EXPECT_TRUE(b.doc.entity(0x80000002u).name.is("amp"));
    EXPECT_EQ(b.doc.entity(0x80000002u).content, "&");
}

TEST(TreeArena, ANewDocumentStartsEmptyAfterALargeOne) {
    {
        Builder big;
        big.doc.reserve_nodes(100000);
        NodeId root = big.elem(1, "r");
        for (int i = 0; i < 5000; ++i) big.text(big.elem(root, "e"), "x");
    }
    Builder next;
    NodeId early = next.elem(1, "early");
    next.doc.reserve_nodes(60000);  // may take over the list of the document above
    EXPECT_GE(next.doc.nodes.capacity(), 60000u);
    EXPECT_EQ(next.doc.nodes.size(), 2u);
    EXPECT_EQ(next.doc.node(1).kind, DOCUMENT_NODE);
    EXPECT_EQ(next.doc.node(1).first_child, early);
    EXPECT_TRUE(next.doc.node(early).name.is("early"));
    NodeId e = next.elem(1, "only");
    EXPECT_EQ(e, 3u);
    EXPECT_EQ(next.doc.node_content(1), "");
    Builder small;
    EXPECT_EQ(small.doc.nodes.size(), 1u);
}

TEST(TreeArena, ConstructorsOfLeafNodes) {
    Builder b;
    NodeId t = b.doc.new_text("");
    ASSERT_TRUE(b.doc.node(t).content.has_value());
    EXPECT_EQ(*b.doc.node(t).content, "");
    EXPECT_TRUE(b.doc.node(t).name.is("text"));
    NodeId pi = b.doc.new_pi(b.n("target"), std::nullopt);
    EXPECT_FALSE(b.doc.node(pi).content.has_value());
    EXPECT_TRUE(b.doc.node(b.doc.new_comment("c")).name.is("comment"));
    EXPECT_TRUE(b.doc.node(b.doc.new_cdata_block("c")).name.is("cdata-section"));
    EXPECT_EQ(b.doc.node(t).parent, 0u);
}

TEST(TreeArena, NodeContentRules) {
    Builder b;
    EntityId e = b.internal_entity("e", "b");
    NodeId root = b.elem(1, "root");
    NodeId only_text = b.elem(root, "t");
    b.text(only_text, "kept\nas is");
    EXPECT_EQ(b.doc.node_content(only_text), "kept\nas is");

    // An attribute held as text "a\n" and a reference to e: bytes below 0x21 become spaces.
    Node rec;
    rec.kind = ATTRIBUTE_NODE;
    rec.name = b.n("att");
    NodeId att = b.doc.push_node(std::move(rec));
    b.doc.append_child(att, b.doc.new_text("a\n"));
    b.doc.append_child(att, b.doc.new_reference(b.n("e")));
    b.doc.append_attribute(root, att);
    b.doc.entity(e).first_child = b.doc.new_text("b");
    b.doc.entity(e).last_child = b.doc.entity(e).first_child;
    b.doc.entity(e).flags |= ENTITY_PARSED;
    EXPECT_EQ(b.doc.node_content(att), "a b");

    NodeId single = b.attr(root, "lf", "x\ny");
    EXPECT_EQ(b.doc.node_content(single), "x\ny");

    NodeId comment_only = b.elem(root, "c");
    b.doc.append_child(comment_only, b.doc.new_comment("ignored"));
    EXPECT_EQ(b.doc.node_content(comment_only), "");

    // Nested content with comments and PIs in between.
    NodeId mixed = b.elem(root, "m");
    b.text(mixed, "1");
    NodeId inner = b.elem(mixed, "i");
    b.text(inner, "2");
    b.doc.append_child(inner, b.doc.new_comment("no"));
    b.doc.append_child(mixed, b.doc.new_cdata_block("3"));
    EXPECT_EQ(b.doc.node_content(mixed), "123");
}

TEST(TreeArena, SelfReferencingEntityStopsAfterOneExpansion) {
    Builder b;
    EntityId loop = b.internal_entity("loop", "x&loop;");
    NodeId text = b.doc.new_text("x");
    NodeId ref = b.doc.new_reference(b.n("loop"));
    b.doc.node(text).next = ref;
    b.doc.node(ref).prev = text;
    b.doc.entity(loop).first_child = text;
    b.doc.entity(loop).last_child = ref;
    NodeId root = b.elem(1, "r");
    b.doc.append_child(root, b.doc.new_reference(b.n("loop")));
    EXPECT_EQ(b.doc.node_content(root), "x");
}

TEST(TreeArena, LineNumbers) {
    Builder b;
    NodeId root = b.elem(1, "r", 3);
    NodeId att = b.attr(root, "a", "v");
    EXPECT_EQ(b.doc.line_no(att), 3u);
    NodeId first_cdata = b.doc.new_cdata_block("c");
    b.doc.append_child(root, first_cdata);
    EXPECT_EQ(b.doc.line_no(first_cdata), 3u);
    b.text(root, "t", 5);
    NodeId cdata = b.doc.new_cdata_block("c");
    b.doc.append_child(root, cdata);
    EXPECT_EQ(b.doc.line_no(cdata), 5u);
    EXPECT_FALSE(b.doc.line_no(1).has_value());
}

TEST(TreeArena, SearchNamespace) {
    Builder b;
    EXPECT_NE(b.doc.search_ns(1, std::string_view("xml")), 0u);
    NodeId outer = b.elem(1, "outer");
    NsId p_outer = b.declare(outer, "urn:outer", "p");
    NodeId e = b.elem(outer, "e");
    // e's own namespace is a record that is declared nowhere in its chain.
    NsId own = b.doc.new_ns(0, b.n("urn:own"), b.n("q"));
    b.doc.node(e).ns = own;
    EXPECT_EQ(b.doc.search_ns(e, std::string_view("p")), p_outer);
    EXPECT_EQ(b.doc.search_ns(e, std::string_view("q")), 0u);  // own ns not looked at
    NodeId t = b.text(e, "x");
    EXPECT_EQ(b.doc.search_ns(t, std::string_view("q")), own);  // the parent's own ns is
    EXPECT_EQ(b.doc.search_ns(t, std::nullopt), 0u);
    NsId def = b.declare(outer, "urn:default", std::nullopt);
    EXPECT_EQ(b.doc.search_ns(t, std::nullopt), def);
    EXPECT_EQ(b.doc.search_ns_by_href(t, std::string_view("urn:outer")), p_outer);
    EXPECT_EQ(b.doc.search_ns_by_href(t, std::string_view(XML_NS)), b.doc.ensure_xml_ns());
}

TEST(TreeArena, SearchByNamespaceNameRespectsScopeAndAttributes) {
    Builder b;
    NodeId outer = b.elem(1, "outer");
    NsId def = b.declare(outer, "urn:a", std::nullopt);
    NsId pre = b.declare(outer, "urn:a", "a");
    NodeId inner = b.elem(outer, "inner");
    NodeId att = b.attr(inner, "x", "v");
    EXPECT_EQ(b.doc.search_ns_by_href(inner, std::string_view("urn:a")), def);
    // Attributes take no default namespace: the prefixed declaration is found.
    EXPECT_EQ(b.doc.search_ns_by_href(att, std::string_view("urn:a")), pre);
    // A nearer declaration of the same prefix hides the outer one.
    b.declare(inner, "urn:other", "a");
    b.declare(inner, "urn:other2", std::nullopt);
    EXPECT_EQ(b.doc.search_ns_by_href(att, std::string_view("urn:a")), 0u);
    EXPECT_EQ(b.doc.search_ns_by_href(inner, std::string_view("urn:a")), 0u);
    EXPECT_TRUE(b.doc.ns_in_scope(inner, outer, std::string_view("b")));
    EXPECT_FALSE(b.doc.ns_in_scope(inner, outer, std::string_view("a")));
    EXPECT_FALSE(b.doc.ns_in_scope(outer, inner, std::nullopt));
}

TEST(TreeArena, CopyNodeListChainsCopies) {
    Builder b;
    NodeId src = b.elem(1, "src");
    b.text(src, "a");
    b.elem(src, "b");
    b.doc.append_child(src, b.doc.new_comment("c"));
    NodeId dst = b.elem(1, "dst");
    NodeId first = b.doc.copy_node_list(b.doc.node(src).first_child, dst);
    ASSERT_NE(first, 0u);
    std::vector<std::uint32_t> kinds;
    for (NodeId n = first; n; n = b.doc.node(n).next) {
        kinds.push_back(b.doc.node(n).kind);
        EXPECT_EQ(b.doc.node(n).parent, dst);
    }
    EXPECT_EQ(kinds, (std::vector<std::uint32_t>{TEXT_NODE, ELEMENT_NODE, COMMENT_NODE}));
    EXPECT_EQ(b.doc.node(dst).first_child, 0u);  // linking the list is the caller's
}

TEST(TreeArena, NewNsRefusesSecondBindingOfAPrefix) {
    Builder b;
    NodeId e = b.elem(1, "e");
    EXPECT_NE(b.declare(e, "urn:a", "p"), 0u);
    EXPECT_EQ(b.declare(e, "urn:b", "p"), 0u);
    EXPECT_NE(b.declare(e, "urn:d", std::nullopt), 0u);
    EXPECT_EQ(b.declare(e, "urn:e", std::nullopt), 0u);
    EXPECT_NE(b.declare(e, "urn:x", "xml"), 0u);
    EXPECT_EQ(b.doc.new_ns(b.text(e, "t"), b.n("urn:z"), b.n("z")), 0u);
    auto list = b.doc.ns_list(e);
    EXPECT_EQ(list.size(), 3u);
}

TEST(TreeArena, ReconciledNamespacePrefixes) {
    Builder b;
    NodeId e = b.elem(1, "e");
    b.declare(e, "urn:other", "p");
    NsId wanted = b.doc.new_ns(0, b.n("urn:wanted"), b.n("p"));
    NsId made = b.doc.new_reconciled_ns(e, wanted);
    ASSERT_NE(made, 0u);
    EXPECT_TRUE(b.doc.ns(made).prefix.is("p1"));
    EXPECT_EQ(b.doc.new_reconciled_ns(e, wanted), made);  // found by its namespace name now

    Builder full;
    NodeId f = full.elem(1, "f");
    full.declare(f, "urn:0", "p");
    for (int i = 1; i <= 1000; ++i)
        full.declare(f, "urn:" + std::to_string(i), "p" + std::to_string(i));
    NsId other = full.doc.new_ns(0, full.n("urn:new"), full.n("p"));
    EXPECT_EQ(full.doc.new_reconciled_ns(f, other), 0u);

    NsId long_prefix = b.doc.new_ns(0, b.n("urn:long"), b.n("abcdefghijklmnopqrstuvwxy"));
    NsId shortened = b.doc.new_reconciled_ns(e, long_prefix);
    ASSERT_NE(shortened, 0u);
    EXPECT_TRUE(b.doc.ns(shortened).prefix.is("abcdefghijklmnopqrst"));
}

TEST(TreeArena, PropNodeAndDtdDefaults) {
    Builder b;
    NodeId e = b.elem(1, "e");
    NsId x = b.declare(e, "urn:x", "x");
    b.attr(e, "a", "namespaced", x);
    EXPECT_EQ(b.doc.prop_node(e, "a", std::nullopt, false).kind, PropNode::Kind::None);
    NodeId plain = b.attr(e, "a", "plain");
    PropNode found = b.doc.prop_node(e, "a", std::nullopt, false);
    EXPECT_EQ(found.kind, PropNode::Kind::Attribute);
    EXPECT_EQ(found.attribute, plain);
    EXPECT_EQ(b.doc.prop_node(e, "a", std::string_view("urn:x"), false).kind,
              PropNode::Kind::Attribute);

    // A default declared in the external subset counts only when an internal subset exists.
    b.doc.ext_subset = std::make_unique<Dtd>();
    AttributeDecl decl;
    decl.name = b.n("d");
    decl.element = b.n("e");
    decl.default_value = "dflt";
    ASSERT_EQ(b.doc.ext_subset->add_attribute_decl(decl), 1u);
    EXPECT_EQ(b.doc.prop_node(e, "d", std::nullopt, true).kind, PropNode::Kind::None);
    EXPECT_FALSE(b.doc.get_no_ns_prop(e, "d").has_value());
    b.doc.int_subset = std::make_unique<Dtd>();
    PropNode dflt = b.doc.prop_node(e, "d", std::nullopt, true);
    EXPECT_EQ(dflt.kind, PropNode::Kind::Declaration);
    EXPECT_TRUE(dflt.external);
    EXPECT_EQ(b.doc.get_no_ns_prop(e, "d"), "dflt");
    EXPECT_EQ(b.doc.get_no_ns_prop(e, "a"), "plain");
}

TEST(TreeArena, AttributeValueNodes) {
    Builder b;
    NodeId e = b.elem(1, "e");
    Node rec;
    rec.kind = ATTRIBUTE_NODE;
    NodeId a = b.doc.push_node(rec);
    b.doc.node(a).parent = e;

    auto [f1, l1] = b.doc.parse_att_value_nodes(a, "");
    EXPECT_EQ(f1, l1);
    EXPECT_EQ(b.doc.node(f1).content, "");

    auto [f2, l2] = b.doc.parse_att_value_nodes(a, "x&lt;y&#x41;&#66;&#0;z&bad");
    EXPECT_EQ(f2, l2);
    EXPECT_EQ(b.doc.node(f2).content, "x<yABzbad");

    EntityId ent = b.internal_entity("e", "in&lt;");
    auto [f3, l3] = b.doc.parse_att_value_nodes(a, "a&e;b");
    ASSERT_NE(f3, l3);
    NodeId mid = b.doc.node(f3).next;
    EXPECT_EQ(b.doc.node(f3).content, "a");
    EXPECT_EQ(b.doc.node(mid).kind, ENTITY_REF_NODE);
    EXPECT_EQ(b.doc.node(mid).entity, ent);
    EXPECT_EQ(b.doc.node(l3).content, "b");
    EXPECT_EQ(b.doc.node(l3).parent, a);
    const Entity& rec_e = b.doc.entity(ent);
    EXPECT_TRUE(rec_e.flags & ENTITY_PARSED);
    EXPECT_FALSE(rec_e.flags & ENTITY_EXPANDING);
    EXPECT_EQ(b.doc.node(rec_e.first_child).content, "in<");
    std::size_t before = b.doc.nodes.size();
    b.doc.parse_att_value_nodes(a, "&e;");
    // Parsed once: the second value makes only its reference node.
    EXPECT_EQ(b.doc.nodes.size(), before + 1);

    // An entity that refers to itself is expanded once.
    b.internal_entity("self", "s&self;");
    auto [f4, l4] = b.doc.parse_att_value_nodes(a, "&self;");
    EXPECT_EQ(f4, l4);
    b.doc.node(a).first_child = f4;
    b.doc.node(a).last_child = l4;
    EXPECT_EQ(b.doc.node_content(a), "s");
}

TEST(TreeArena, BaseUri) {
    Builder b;
    NodeId parent = b.elem(1, "p");
    NodeId child = b.elem(parent, "c");
    NsId xml = b.doc.ensure_xml_ns();
    b.attr(parent, "base", "s://h/dir/", xml);
    b.attr(child, "base", "sub/", xml);
    EXPECT_EQ(b.doc.node_get_base(child), "s://h/dir/sub/");

    Builder urn;
    NodeId p2 = urn.elem(1, "p");
    NodeId c2 = urn.elem(p2, "c");
    NsId xml2 = urn.doc.ensure_xml_ns();
    urn.attr(p2, "base", "s://ignored/", xml2);
    urn.attr(c2, "base", "urn:x", xml2);
    EXPECT_EQ(urn.doc.node_get_base(c2), "urn:x");

    Builder plain;
    NodeId e = plain.elem(1, "e");
    EXPECT_FALSE(plain.doc.node_get_base(e).has_value());
    plain.doc.url = "s://h/doc.xml";
    EXPECT_EQ(plain.doc.node_get_base(e), "s://h/doc.xml");
}

TEST(TreeArena, UnlinkKeepsChildren) {
    Builder b;
    NodeId r = b.elem(1, "r");
    NodeId a = b.elem(r, "a");
    NodeId m = b.elem(r, "m");
    NodeId z = b.elem(r, "z");
    NodeId inner = b.elem(m, "inner");
    b.doc.unlink_node(m);
    EXPECT_EQ(b.doc.node(a).next, z);
    EXPECT_EQ(b.doc.node(z).prev, a);
    EXPECT_EQ(b.doc.node(m).parent, 0u);
    EXPECT_EQ(b.doc.node(m).first_child, inner);
    b.doc.unlink_node(a);
    b.doc.unlink_node(z);
    EXPECT_EQ(b.doc.node(r).first_child, 0u);
    EXPECT_EQ(b.doc.node(r).last_child, 0u);
}

TEST(TreeArena, CopyDeclaresPrefixOnTopmostAncestorOfTheCopy) {
    Builder b;
    NodeId top = b.elem(1, "top");
    NsId p = b.declare(top, "urn:p", "p");
    NodeId src = b.elem(top, "e", 7);
    b.doc.node(src).ns = p;
    b.text(src, "hello");
    NodeId holder = b.elem(0, "holder");  // a detached tree
    NodeId copy = b.doc.static_copy_node(src, holder, 1);
    ASSERT_NE(copy, 0u);
    EXPECT_EQ(b.doc.node(copy).line, 7u);
    NsId used = b.doc.node(copy).ns;
    ASSERT_NE(used, 0u);
    EXPECT_TRUE(b.doc.ns(used).uri.is("urn:p"));
    EXPECT_EQ(b.doc.node(holder).ns_decls, used);
    EXPECT_EQ(b.doc.node_content(copy), "hello");
    EXPECT_NE(b.doc.node(copy).first_child, b.doc.node(src).first_child);

    // Under the document node no declaration can be made: the copy fails.
    EXPECT_EQ(b.doc.static_copy_node(src, 1, 1), 0u);
}

TEST(TreeArena, CopyPropRegistersIdWhenFree) {
    Builder b;
    b.doc.int_subset = std::make_unique<Dtd>();
    AttributeDecl decl;
    decl.name = b.n("id");
    decl.element = b.n("e");
    decl.value_type = ATTR_ID;
    ASSERT_NE(b.doc.int_subset->add_attribute_decl(decl), 0u);
    NodeId e = b.elem(1, "e");
    NodeId id_attr = b.attr(e, "id", "x");
    ASSERT_TRUE(tovik_xml::valid::add_id_safe(b.doc, "x", id_attr));
    NodeId target = b.elem(1, "e");
    NodeId copy = b.doc.copy_prop(target, id_attr);
    ASSERT_NE(copy, 0u);
    EXPECT_EQ(b.doc.ids.at("x"), id_attr);  // the source still holds the value
    tovik_xml::valid::remove_id(b.doc, id_attr);
    NodeId copy2 = b.doc.copy_prop(target, id_attr);
    EXPECT_EQ(b.doc.ids.at("x"), copy2);
    EXPECT_NE(copy, copy2);
}

TEST(TreeArena, DeepTreesAreCopiedAndReadWithoutRecursion) {
    Builder b;
    constexpr int DEPTH = 200000;
    NodeId root = b.elem(1, "r");
    NodeId cur = root;
    for (int i = 0; i < DEPTH; ++i) cur = b.elem(cur, "d");
    b.text(cur, "leaf");
    b.text(root, "tail");
    EXPECT_EQ(b.doc.node_content(root), "leaftail");
    NodeId copy = b.doc.static_copy_node(root, 0, 1);
    ASSERT_NE(copy, 0u);
    EXPECT_EQ(b.doc.node_content(copy), "leaftail");
    int depth = 0;
    for (NodeId n = b.doc.node(copy).first_child; n && b.doc.node(n).kind == ELEMENT_NODE;
         n = b.doc.node(n).first_child) {
        ++depth;
    }
    EXPECT_EQ(depth, DEPTH);
}

TEST(TreeArena, DeepContentModelsAreCopiedAndFreedWithoutRecursion) {
    auto dict = Dict::create();
    auto root = std::make_unique<ElementContent>(CONTENT_SEQ, OCCUR_ONCE);
    ElementContent* cur = root.get();
    for (int i = 0; i < 500000; ++i) {
        cur->first =
            std::make_unique<ElementContent>(CONTENT_ELEMENT, OCCUR_ONCE, dict->intern("a"));
        cur->second = std::make_unique<ElementContent>(CONTENT_SEQ, OCCUR_ONCE);
        cur = cur->second.get();
    }
    auto copy = root->deep_copy();
    EXPECT_TRUE(root->same_tree(*copy));
    copy->first->name = dict->intern("b");
    EXPECT_FALSE(root->same_tree(*copy));
    copy.reset();
    root.reset();
}

}  // namespace
