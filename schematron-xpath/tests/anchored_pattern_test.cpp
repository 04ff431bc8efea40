// Rule-context match patterns: anchoring, keys, and matching from a node upward.

#include "eval_util.hpp"

#include <schematron_xml/intern.hpp>

#include <set>

namespace {

using namespace eval_test;
using sx::pattern::AnchorKey;

std::optional<sx::pattern::AnchoredPattern> anchored(std::string_view text) {
    auto xpath = sx::XPath::compile(text, static_context());
    EXPECT_TRUE(xpath.has_value()) << text;
    return xpath->to_anchored_pattern();
}

TEST(AnchoredPattern, WhatAnchors) {
    for (const char* text : {"a", "a | b", "/", "@x", "*", "text()", "x[@y]", "x[not(z)]", "a//b",
                             "//x", "/a/b", "p:d[@p:q = 'v']", "a/b/@c", "element(e)"}) {
        EXPECT_TRUE(anchored(text).has_value()) << text;
    }
    for (const char* text :
         {"x[1]", "x[last()]", "x[$n]", "self::x", "parent::x", "..", "ancestor::x", "$v/x",
          "key('k', 'v')", "doc('f')//x", "a/descendant-or-self::node()", "a | x[1]", "1"}) {
        EXPECT_FALSE(anchored(text).has_value()) << text;
    }
}

TEST(AnchoredPattern, AnchorKeys) {
    namespace in = schematron_xml::intern;
    const auto a = in::intern_name(std::nullopt, "a");
    const auto b = in::intern_name(std::nullopt, "b");
    const auto x = in::intern_name(std::nullopt, "x");
    EXPECT_EQ(
        anchored("a | b")->anchor_keys(),
        (std::vector<AnchorKey>{{AnchorKey::Kind::Element, a}, {AnchorKey::Kind::Element, b}}));
    EXPECT_EQ(anchored("*")->anchor_keys(), (std::vector<AnchorKey>{{AnchorKey::Kind::Any, 0}}));
    EXPECT_EQ(anchored("text()")->anchor_keys(),
              (std::vector<AnchorKey>{{AnchorKey::Kind::Any, 0}}));
    EXPECT_EQ(anchored("/")->anchor_keys(), (std::vector<AnchorKey>{{AnchorKey::Kind::Root, 0}}));
    EXPECT_EQ(anchored("@x")->anchor_keys(),
              (std::vector<AnchorKey>{{AnchorKey::Kind::Attribute, x}}));
    EXPECT_EQ(anchored("element(a)")->anchor_keys(),
              (std::vector<AnchorKey>{{AnchorKey::Kind::Element, a}}));
}

// For every node of the fixture, the pattern matches exactly the nodes that
// the context selects when evaluated from the document node.
TEST(AnchoredPattern, MatchesEqualSelection) {
    const char* const xml = "<r><a><b i='1'/><x><b i='2'/></x></a><b i='3'><a><b/></a></b></r>";
    const schematron_xml::Document doc = parse_doc(xml);
    for (const char* text :
         {"b", "a/b", "a//b", "/r/a/b", "//b[@i]", "b[not(@i)]", "@i", "b/@i", "/", "*", "node()",
          "r/a | b[@i = '3']", "text()", "x/b/@i", "/r//a"}) {
        auto pattern = anchored(text);
        ASSERT_TRUE(pattern) << text;
        auto context = sx::EvalContext::with_item(doc, sv::XItem::node(0));
        auto selector = sx::XPath::compile(std::string("//(") + text + ")", static_context());
        std::set<sv::NodeId> selected;
        auto selection = selector->eval(context);
        ASSERT_TRUE(selection) << selection.error().display();
        for (const auto& item : *selection) selected.insert(item.node_id());
        if (std::string_view(text) == "/") selected = {0};
        for (sv::NodeId id = 0; id < doc.size(); ++id) {
            EXPECT_EQ(*pattern->matches(context, id), selected.contains(id))
                << text << " at " << node_text(doc, id);
        }
    }
}

// Ruling a node out by its name: never a node the pattern matches, and only
// where the last step's test or a leading name-only predicate fails.
TEST(AnchoredPattern, RulesOutByNameOnlyWhatCannotMatch) {
    const char* const xml =
        "<r><a><b i='1'/><x><b i='2'/></x></a><b i='3'><a><b/></a></b>t<!--c--></r>";
    const schematron_xml::Document doc = parse_doc(xml);
    // The document node, 8 elements, 3 attributes, a text and a comment.
    ASSERT_EQ(doc.size(), 14u);
    struct Case {
        const char* pattern;
        std::size_t ruled_out;
    };
    const Case cases[] = {
        {"//*[ends-with(name(), 'b')]", 10},   // r a x a, the attributes, the rest
        {"*[local-name() = 'a' and @i]", 12},  // all but the two a
        {"*[@i and name() = 'b']", 6},         // a name test after another one decides nothing
        {"@*[name() = 'i']", 11},              // all but the attributes
        {"b[name() = 'zz'] | x", 13},          // all but x
        {"b[@i]", 10},                         // the node test alone: all but the four b
        {"text()", 13},
        {"node()[name() = '']", 12},  // the text and the comment remain
    };
    for (const Case& c : cases) {
        auto pattern = anchored(c.pattern);
        ASSERT_TRUE(pattern) << c.pattern;
        auto context = sx::EvalContext::with_item(doc, sv::XItem::node(0));
        std::size_t ruled_out = 0;
        for (sv::NodeId id = 0; id < doc.size(); ++id) {
            if (pattern->may_match_by_name(context, id)) continue;
            ++ruled_out;
            EXPECT_FALSE(*pattern->matches(context, id))
                << c.pattern << " at " << node_text(doc, id);
        }
        EXPECT_EQ(ruled_out, c.ruled_out) << c.pattern;
    }
}

// The parent names a pattern asks for: each branch's last two steps decide,
// and a node whose parent has none of them is never matched nor fails.
TEST(AnchoredPattern, ParentNamesRuleOutOnlyWhatCannotMatch) {
    const char* const xml =
        "<r><a><b i='1'/><x><b i='x'/></x></a><b i='3'><a><b/></a></b><c><b i='y'/></c>t</r>";
    const schematron_xml::Document doc = parse_doc(xml);
    namespace in = schematron_xml::intern;
    struct Case {
        const char* pattern;
        const char* parents;  // names joined by spaces; "-" for none
    };
    const Case cases[] = {
        {"a/b", "a"},
        {"a/b[@i] | x/b", "a x"},
        {"a/b/@i", "b"},  // an attribute's parent is its element
        {"/r/a/b", "a"},
        {"a//b", "-"},
        {"b", "-"},
        {"a/b | b", "-"},                  // one branch leaves the parent open
        {"c/b[xs:decimal(@i) > 0]", "-"},  // a predicate that can fail comes first
        {"c/b[@i = 'y']", "c"},
        {"*/b", "-"},
        {"a/b | a/@i", "a"},
    };
    for (const Case& c : cases) {
        auto pattern = anchored(c.pattern);
        ASSERT_TRUE(pattern) << c.pattern;
        const auto names = pattern->parent_names();
        std::string text;
        for (std::uint32_t name : names.value_or(std::vector<std::uint32_t>{})) {
            if (!text.empty()) text += ' ';
            text += in::name_parts(name).local;
        }
        EXPECT_EQ(names ? text : "-", c.parents) << c.pattern;
        if (!names) continue;
        auto context = sx::EvalContext::with_item(doc, sv::XItem::node(0));
        std::size_t ruled_out = 0;
        for (sv::NodeId id = 1; id < doc.size(); ++id) {
            const std::uint32_t parent = doc.element_names()[*doc.node(id).parent];
            if (std::find(names->begin(), names->end(), parent) != names->end()) continue;
            ++ruled_out;
            auto matched = pattern->matches(context, id);
            ASSERT_TRUE(matched.has_value()) << c.pattern << " at " << node_text(doc, id);
            EXPECT_FALSE(*matched) << c.pattern << " at " << node_text(doc, id);
        }
        EXPECT_GT(ruled_out, 0u) << c.pattern;
    }
}

// A predicate that can fail is evaluated before the names further out, as
// written: its error ends the match even where an outer name rules the node
// out. One that cannot fail lets the outer name decide first.
TEST(AnchoredPattern, PredicateErrorsComeBeforeOuterNames) {
    const schematron_xml::Document doc = parse_doc("<r><a><b i='x'/></a><c><b i='1'/></c></r>");
    auto context = sx::EvalContext::with_item(doc, sv::XItem::node(0));
    const sv::NodeId under_a = 3;
    const sv::NodeId under_c = 6;
    ASSERT_EQ(node_text(doc, under_a), "/r[1]/a[1]/b[1]");
    ASSERT_EQ(node_text(doc, under_c), "/r[1]/c[1]/b[1]");

    auto failing = anchored("c/b[xs:decimal(@i) > 0]");
    ASSERT_TRUE(failing);
    auto error = failing->matches(context, under_a);
    ASSERT_FALSE(error.has_value());
    EXPECT_EQ(error.error().code, "FORG0001");
    EXPECT_EQ(*failing->matches(context, under_c), true);

    auto plain = anchored("c/b[@i = 'x']");
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain->matches(context, under_a), false);
    EXPECT_EQ(*plain->matches(context, under_c), false);
    EXPECT_EQ(*anchored("c/b[@i]")->matches(context, under_c), true);
    EXPECT_EQ(*anchored("/r/c/b[@i]")->matches(context, under_c), true);
    EXPECT_EQ(*anchored("/c/b[@i]")->matches(context, under_c), false);
}

}  // namespace
