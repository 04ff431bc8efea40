#include <schematron_xpath/node_filter.hpp>

#include <gtest/gtest.h>

namespace {

using namespace schematron_xpath::node_filter;

Document parse_ok(std::string_view xml) {
    auto doc = Document::parse(xml);
    if (!doc) ADD_FAILURE() << doc.error().display();
    return std::move(*doc);
}

TEST(NodeFilter, KeepElementIds) {
    Document doc = parse_ok("<r>t<a/><!--c--><b/><?p?></r>");
    auto kids = doc.children(1);
    ASSERT_EQ(kids.size(), 5u);
    EXPECT_EQ(keep_element_ids(doc, kids), (std::vector<NodeId>{kids[1], kids[3]}));
    EXPECT_TRUE(keep_element_ids(doc, {}).empty());
    Document no_elements = parse_ok("<r>t<!--c--><?p?></r>");
    EXPECT_TRUE(keep_element_ids(no_elements, no_elements.children(1)).empty());
    const NodeId mixed[] = {0, 1};  // document and element
    EXPECT_EQ(keep_element_ids(no_elements, mixed), std::vector<NodeId>{1});
}

TEST(NodeFilter, NoAncestorInSet) {
    // 1 top, 2 P, 3 @x, 4 R, 5 Q, 6 S (child of Q), 7 sibling of P
    Document doc = parse_ok(R"(<top><p x="1"><r/><q><s/></q></p><sib/></top>)");
    std::unordered_set<NodeId> set = {2, 4};
    EXPECT_TRUE(no_ancestor_in_set(doc, set, 0));
    EXPECT_TRUE(no_ancestor_in_set(doc, set, 2));
    EXPECT_FALSE(no_ancestor_in_set(doc, set, 4));
    EXPECT_TRUE(no_ancestor_in_set(doc, set, 7));
    EXPECT_FALSE(no_ancestor_in_set(doc, set, 6));
    EXPECT_FALSE(no_ancestor_in_set(doc, set, 3));
    std::unordered_set<NodeId> empty;
    for (NodeId id = 0; id < doc.size(); ++id) EXPECT_TRUE(no_ancestor_in_set(doc, empty, id));
    EXPECT_TRUE(no_ancestor_in_set(doc, std::unordered_set<NodeId>{0}, 0));
}

TEST(NodeFilter, KeyEntryMatches) {
    // 1 r, 2 top, 3 @a, 4 below, 5 sibling
    Document doc = parse_ok(R"(<r><top a="1"><below/></top><sibling/></r>)");
    const std::vector<std::string> search = {"x", "k"};
    EXPECT_FALSE(key_entry_matches(search, 2, doc, KeyEntry{2, {}}));
    EXPECT_FALSE(key_entry_matches({}, 2, doc, KeyEntry{2, {"k"}}));
    EXPECT_FALSE(key_entry_matches(search, 2, doc, KeyEntry{2, {"K"}}));
    EXPECT_FALSE(key_entry_matches(search, 2, doc, KeyEntry{2, {"k "}}));
    EXPECT_TRUE(key_entry_matches(search, 2, doc, KeyEntry{2, {"z", "k"}}));
    EXPECT_TRUE(key_entry_matches(search, 2, doc, KeyEntry{4, {"k"}}));
    EXPECT_TRUE(key_entry_matches(search, 2, doc, KeyEntry{3, {"k"}}));
    EXPECT_FALSE(key_entry_matches(search, 2, doc, KeyEntry{1, {"k"}}));
    EXPECT_FALSE(key_entry_matches(search, 2, doc, KeyEntry{5, {"k"}}));

    auto other = doc.append_external("o.xml", "<o/>");
    ASSERT_TRUE(other.has_value());
    EXPECT_TRUE(key_entry_matches(search, 0, doc, KeyEntry{4, {"x"}}));
    EXPECT_FALSE(key_entry_matches(search, 0, doc, KeyEntry{*other + 1, {"x"}}));
    EXPECT_TRUE(key_entry_matches(search, *other, doc, KeyEntry{*other + 1, {"x"}}));
}

}  // namespace
