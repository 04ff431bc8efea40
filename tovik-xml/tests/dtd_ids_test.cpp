#include <gtest/gtest.h>

#include "tovik_xml/error.hpp"
#include "tovik_xml/parser/ctxt.hpp"
#include "tovik_xml/tree.hpp"
#include "tovik_xml/valid.hpp"

namespace {

using namespace tovik_xml::tree;
using namespace tovik_xml::valid;
using tovik_xml::dict::Name;
using tovik_xml::parser::ctxt::ParserCtxt;

struct Ids : ::testing::Test {
    std::unique_ptr<ParserCtxt> ctxt = ParserCtxt::with_default_sax();
    Document* doc = nullptr;

    void SetUp() override {
        ctxt->document = std::make_unique<Document>(ctxt->dict);
        doc = ctxt->document.get();
    }
    Name n(std::string_view text) { return ctxt->dict->intern(text); }
    NodeId element(std::string_view name, std::uint32_t line, NsId ns = 0) {
        Node rec;
        rec.kind = ELEMENT_NODE;
        rec.name = n(name);
        rec.line = line;
        rec.ns = ns;
        NodeId id = doc->push_node(rec);
        doc->append_child(1, id);
        return id;
    }
    NodeId attribute(NodeId el, std::string_view name, NsId ns = 0) {
        Node rec;
        rec.kind = ATTRIBUTE_NODE;
        rec.name = n(name);
        rec.ns = ns;
        NodeId id = doc->push_node(rec);
        doc->append_attribute(el, id);
        return id;
    }
    void declare(std::string_view element, std::string_view name, std::uint32_t type) {
        if (!doc->int_subset) doc->int_subset = std::make_unique<Dtd>();
        ASSERT_NE(add_attribute_decl(*ctxt, false, n(element), n(name), Name(), type,
                                     ATTR_DEFAULT_IMPLIED, std::nullopt, {}),
                  0u);
    }
};

TEST_F(Ids, DuplicateIdIsReportedAtTheSecondElement) {
    declare("e", "id", ATTR_ID);
    NodeId e1 = element("e", 2);
    NodeId a1 = attribute(e1, "id");
    NodeId e2 = element("e", 9);
    NodeId a2 = attribute(e2, "id");
    EXPECT_TRUE(is_id(*doc, e1, a1));
    EXPECT_TRUE(add_id(*ctxt, "x", a1));
    EXPECT_FALSE(add_id(*ctxt, "x", a2));
    ASSERT_EQ(ctxt->errors.size(), 1u);
    const auto& err = ctxt->errors[0];
    EXPECT_EQ(err.domain, 23u);
    EXPECT_EQ(err.code, 513u);
    EXPECT_EQ(err.level, 2u);
    EXPECT_EQ(err.message, "ID x already defined\n");
    EXPECT_EQ(err.str_arg1, "x");
    EXPECT_EQ(err.node_name, "e");
    EXPECT_EQ(err.line, 9);
    EXPECT_EQ(doc->ids.at("x"), a1);
    EXPECT_EQ(doc->node(a2).attr_type, 0u);
}

TEST_F(Ids, SecondValueOfOneAttributeReplacesTheFirst) {
    NodeId e = element("e", 1);
    NodeId a = attribute(e, "id");
    EXPECT_TRUE(add_id_safe(*doc, "first", a));
    EXPECT_EQ(doc->node(a).attr_type, ATTR_ID);
    EXPECT_TRUE(add_id_safe(*doc, "second", a));
    EXPECT_EQ(doc->ids.size(), 1u);
    EXPECT_EQ(doc->ids.count("second"), 1u);
    EXPECT_FALSE(add_id_safe(*doc, "", a));
    EXPECT_TRUE(remove_id(*doc, a));
    EXPECT_EQ(doc->node(a).attr_type, 0u);
    EXPECT_TRUE(doc->ids.empty());
}

TEST_F(Ids, RemoveWithoutEntryLeavesTypeAlone) {
    NodeId e = element("e", 1);
    NodeId a = attribute(e, "id");
    doc->node(a).attr_type = 7;
    EXPECT_FALSE(remove_id(*doc, a));
    EXPECT_EQ(doc->node(a).attr_type, 7u);
}

TEST_F(Ids, XmlIdWithoutDtdAndRefs) {
    NodeId e = element("e", 1);
    NodeId xml_id = attribute(e, "id", doc->ensure_xml_ns());
    NodeId plain = attribute(e, "ref");
    EXPECT_TRUE(is_id(*doc, e, xml_id));
    EXPECT_TRUE(is_id(*doc, 0, xml_id));
    EXPECT_FALSE(is_id(*doc, e, plain));
    EXPECT_FALSE(is_ref(*doc, e, plain));
    declare("e", "ref", ATTR_IDREFS);
    EXPECT_TRUE(is_ref(*doc, e, plain));
    add_ref(*doc, "a b c", plain);
    ASSERT_EQ(doc->refs.size(), 1u);
    EXPECT_EQ(doc->refs[0].first, "a b c");
    EXPECT_EQ(doc->refs[0].second, plain);
}

TEST_F(Ids, PrefixedElementsIdByQualifiedNameRefByLocalName) {
    declare("p:e", "id", ATTR_ID);
    declare("p:e", "ref", ATTR_IDREF);
    NodeId e = element("e", 1);
    doc->node(e).ns = doc->new_ns(e, n("urn:p"), n("p"));
    NodeId id = attribute(e, "id");
    NodeId ref = attribute(e, "ref");
    EXPECT_TRUE(is_id(*doc, e, id));
    EXPECT_FALSE(is_ref(*doc, e, ref));
}

TEST(ErrorRecords, UpdateFromNode) {
    auto dict = tovik_xml::dict::Dict::create();
    Document doc(dict);
    doc.url = "doc.xml";
    Node e;
    e.kind = ELEMENT_NODE;
    e.name = dict->intern("e");
    e.line = 4;
    NodeId el = doc.push_node(e);
    doc.append_child(1, el);
    Node a;
    a.kind = ATTRIBUTE_NODE;
    a.name = dict->intern("a");
    NodeId at = doc.push_node(a);
    doc.append_attribute(el, at);

    tovik_xml::error::XmlError rec;
    tovik_xml::error::update_from_node(rec, doc, at);
    EXPECT_EQ(rec.node_name, "e");
    EXPECT_EQ(rec.file, "doc.xml");
    EXPECT_EQ(rec.line, 4);

    tovik_xml::error::XmlError kept;
    kept.file = "other.xml";
    kept.line = 7;
    tovik_xml::error::update_from_node(kept, doc, at);
    EXPECT_EQ(kept.file, "other.xml");
    EXPECT_EQ(kept.line, 7);

    // A text node under an element without a line falls back to line_no; none gives -1.
    Node e0;
    e0.kind = ELEMENT_NODE;
    e0.name = dict->intern("z");
    NodeId zero = doc.push_node(e0);
    doc.append_child(1, zero);
    NodeId text = doc.new_text("t");
    doc.append_child(zero, text);
    doc.node(text).line = 11;
    tovik_xml::error::XmlError from_text;
    tovik_xml::error::update_from_node(from_text, doc, text);
    EXPECT_EQ(from_text.node_name, "z");
    EXPECT_EQ(from_text.line, 0);  // the element's own line_no is 0, which counts as found

    tovik_xml::error::XmlError at_doc;
    at_doc.node_name = "before";
    tovik_xml::error::update_from_node(at_doc, doc, 1);
    EXPECT_EQ(at_doc.node_name, "before");
    EXPECT_EQ(at_doc.line, -1);

    tovik_xml::error::ErrorCollector collector;
    collector.clear();
    EXPECT_TRUE(collector.empty());
    collector.push(rec);
    collector.clear();
    collector.push(kept);
    ASSERT_EQ(collector.size(), 1u);
    EXPECT_EQ(collector[0].line, 7);
}

}  // namespace
