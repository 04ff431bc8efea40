#include <gtest/gtest.h>

#include <tovik_xml/parser/attr_walks.hpp>
#include <tovik_xml/parser/ctxt.hpp>

namespace {

using namespace tovik_xml::parser;

TEST(ParserAttrWalks, IllegalAttributesOfASchemaElement) {
    auto ctxt = ctxt::ParserCtxt::with_default_sax();
    auto doc = ctxt->read_memory(
        "<e xmlns:xs='http://www.w3.org/2001/XMLSchema' xmlns:o='http://www.w3.org/2001/XMLSchema/'"
        " id='1' mixed='2' foo='3' xs:id='4' o:id='5' ID='6'/>",
        std::nullopt, std::nullopt, ctxt::SUBSTITUTE_ENTITIES);
    ASSERT_NE(doc, nullptr);
    tovik_xml::tree::NodeId e = doc->node(tovik_xml::tree::Document::DOCUMENT_NODE_ID).first_child;
    auto all = attr_walks::attribute_ids(*doc, doc->node(e).first_attr);
    ASSERT_EQ(all.size(), 6u);
    auto bad = attr_walks::illegal_attribute_ids(*doc, doc->node(e).first_attr, {"id", "mixed"});
    ASSERT_EQ(bad.size(), 3u);
    EXPECT_EQ(doc->node(bad[0]).name.view(), "foo");
    EXPECT_EQ(doc->node(bad[1]).name.view(), "id");
    EXPECT_EQ(doc->node(bad[2]).name.view(), "ID");
    EXPECT_TRUE(attr_walks::attribute_ids(*doc, 0).empty());
    EXPECT_EQ(attr_walks::illegal_attribute_ids(*doc, doc->node(e).first_attr, {}).size(), 5u);

    auto pairs = attr_walks::namespace_pairs(*doc, doc->ns_list(e));
    ASSERT_GE(pairs.size(), 2u);
    for (const auto& [uri, prefix] : pairs) EXPECT_TRUE(uri);
}

}  // namespace
