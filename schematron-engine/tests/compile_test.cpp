#include <schematron_parse/load.hpp>

#include "../src/internal.hpp"
#include "support.hpp"

namespace {

using namespace schematron_test;
using schematron_engine::CompileError;
using schematron_engine::LetValue;
using schematron_engine::Validator;
namespace m = schematron_model;

m::Schema model(const std::string& text) {
    auto s = schematron_parse::parse_str(text);
    if (!s) ADD_FAILURE() << s.error().display();
    auto r = schematron_parse::resolve(s ? *s : m::Schema{});
    return r ? *r : m::Schema{};
}

Validator compiled(const std::string& text) {
    auto v = Validator::compile(model(text));
    if (!v) {
        ADD_FAILURE() << v.error().display();
        return *Validator::compile(m::Schema{});
    }
    return std::move(*v);
}

TEST(Compile, InventoryPositions) {
    auto v = compiled(schema(
        "<pattern id='p1'><rule context='a'><assert test='1'/><assert test='2'/><report test='3'/>"
        "</rule><rule context='b'/></pattern>"
        "<pattern><rule context='c'><assert test='4' id='x'>m <value-of select='.'/>  n</assert>"
        "<report test='5'/></rule></pattern>"));
    const auto& inv = *v.inventory;
    ASSERT_EQ(inv.patterns.size(), 2u);
    EXPECT_EQ(std::make_pair(inv.patterns[0].first_rule, inv.patterns[0].end_rule),
              std::make_pair(0u, 2u));
    EXPECT_EQ(std::make_pair(inv.patterns[1].first_rule, inv.patterns[1].end_rule),
              std::make_pair(2u, 3u));
    std::vector<std::pair<unsigned, unsigned>> ranges;
    for (const auto& r : inv.rules) ranges.emplace_back(r.first_check, r.end_check);
    EXPECT_EQ(ranges, (std::vector<std::pair<unsigned, unsigned>>{{0, 3}, {3, 3}, {3, 5}}));
    EXPECT_EQ(v.patterns[1].rules[0].first_check, 3u);
    EXPECT_EQ(v.patterns[1].rules[0].index, 2u);
    EXPECT_EQ(inv.rules[2].pattern, 1u);
    EXPECT_EQ(*inv.checks[3].message, "m n");
    EXPECT_EQ(**inv.checks[3].id, "x");
    EXPECT_TRUE(inv.checks[4].is_report);
    // The inventory and the compiled items share their texts.
    EXPECT_EQ(inv.checks[3].test.get(), v.patterns[1].rules[0].assertions[0].test_text.get());
}

TEST(Compile, Failures) {
    struct Case {
        std::string body;
        std::string display;
    } cases[] = {
        {"<pattern id='p'><rule visit-each='x' context='a'/></pattern>",
         "compile error at pattern p: rule/@visit-each (ISO 19757-3:2025) is not supported"},
        {"<pattern><rule/></pattern>",
         "compile error at pattern (anonymous): rule without @context"},
        {"<let name='v' value='1'/><let name='v' value='2'/>",
         "compile error at schema: variable $v is multiply defined in the same scope"},
        {"<pattern id='p'><rule context='a'><let name='v' value='1'/><let name='v' "
         "value='1'/></rule>"
         "</pattern>",
         "compile error at pattern p: variable $v is multiply defined in the same scope"},
        {"<phase id='ph'><active pattern='nope'/></phase>",
         "compile error at phase ph: active references unknown pattern 'nope'"},
        {"<pattern id='p'><rule context='a['/></pattern>",
         "compile error at pattern p, rule context='a[': XPST0003: "},
        {"<pattern id='p'><rule context='a'><assert test='1'><value-of "
         "select='(('/></assert></rule>"
         "</pattern>",
         "compile error at pattern p, rule context='a', test='1': XPST0003: "},
        {"<let name='q:v' value='1'/>",
         "compile error at schema: XPST0081: unknown namespace prefix 'q'"},
        {"<xsl:function name='x:f'><xsl:sequence select='1 +'/></xsl:function>",
         "compile error at function f: XPST0003: "},
        // Failures after parts of an item are already built: the names are long enough to
        // live on the heap, so a part left behind shows as a leak under the sanitizer.
        {"<pattern id='p'><rule context='a'><assert id='an-assertion-id-on-the-heap' "
         "test='1 +'/></rule></pattern>",
         "compile error at pattern p, rule context='a', test='1 +': XPST0003: "},
        {"<xsl:key name='a-key-name-that-is-on-the-heap' match='a[' use='.'/>",
         "compile error at xsl:key a-key-name-that-is-on-the-heap: XPST0003: "},
        {"<diagnostics><diagnostic id='a-diagnostic-id-on-the-heap'><value-of select='(('/>"
         "</diagnostic></diagnostics>",
         "compile error at diagnostic a-diagnostic-id-on-the-heap: XPST0003: "},
        {"<xsl:function name='x:f'><xsl:variable name='a-variable-name-on-the-heap' "
         "select='1 +'/><xsl:sequence select='1'/></xsl:function>",
         "compile error at function f: XPST0003: "},
        {"<xsl:function name='x:f'><xsl:variable name='a-variable-name-on-the-heap'>"
         "<xsl:sequence select='1 +'/></xsl:variable><xsl:sequence select='1'/></xsl:function>",
         "compile error at function f: XPST0003: "},
        {"<xsl:function name='x:f'><xsl:choose><xsl:when test='\"a-test-on-the-heap\"'>"
         "<xsl:sequence select='1 +'/></xsl:when></xsl:choose></xsl:function>",
         "compile error at function f: XPST0003: "},
        {"<xsl:function name='x:f'><xsl:for-each select='\"a-select-on-the-heap\"'>"
         "<xsl:sequence select='1 +'/></xsl:for-each></xsl:function>",
         "compile error at function f: XPST0003: "},
        {"<let name='v' as='xs:integer' value='1 +'/>", "compile error at schema: XPST0003: "},
    };
    for (const Case& c : cases) {
        auto v = Validator::compile(model(schema(c.body)));
        ASSERT_FALSE(v) << c.body;
        EXPECT_TRUE(v.error().display().starts_with(c.display)) << v.error().display();
    }
    // The selector is compiled first, so its text is the one quoted.
    auto v = Validator::compile(model(schema("<pattern id='p'><rule context='a['/></pattern>")));
    EXPECT_TRUE(v.error().message.ends_with(" in 'descendant-or-self::node()/( a[ )'"))
        << v.error().message;
    auto msg = Validator::compile(
        model(schema("<pattern id='p'><rule context='a'><assert test='1'><value-of "
                     "select='(('/></assert></rule></pattern>")));
    EXPECT_TRUE(msg.error().message.ends_with(" in value-of/@select '(('")) << msg.error().message;
}

TEST(Compile, LetsAndGlobalScope) {
    auto v = compiled(schema(
        "<param name='pv' value='1'/><param name='none'/><let name='s' value='2'/>"
        "<pattern id='norules'><let name='pl' value='3'/></pattern>"
        "<pattern id='p'><let name='pl2' value='4'/><rule context='a'>"
        "<let name='d' value='.' as='xs:decimal'/><let name='e' value='.' as='element()*'/>"
        "<let name='c'/><let name='k'><x:a>1</x:a><x:b>2</x:b></let><let name='x:q' value='1'/>"
        "</rule></pattern>"));
    std::vector<std::string> globals;
    for (const auto& l : v.lets) globals.push_back(l.local);
    EXPECT_EQ(globals, (std::vector<std::string>{"pv", "s", "pl"}));
    EXPECT_EQ(v.patterns[0].lets.size(), 1u);
    const auto& lets = v.patterns[1].rules[0].lets;
    ASSERT_EQ(lets.size(), 5u);
    const auto* typed = std::get_if<LetValue::Typed>(&lets[0].value.value);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->as_text, "xs:decimal");
    EXPECT_EQ(typed->atomic_type, schematron_xpath::value::AtomicType::Decimal);
    const auto* wrapped = std::get_if<LetValue::Expr>(&lets[1].value.value);
    ASSERT_TRUE(wrapped);
    EXPECT_EQ(wrapped->expr.source(), "(.) treat as element()*");
    EXPECT_EQ(std::get<LetValue::Content>(lets[2].value.value).texts, std::vector<std::string>{""});
    EXPECT_EQ(std::get<LetValue::Content>(lets[3].value.value).texts,
              (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(lets[4].namespace_, "urn:x");
    EXPECT_EQ(lets[4].local, "q");
}

TEST(Compile, LaterNsDeclarationWinsAndLaterFunctionReplaces) {
    auto v =
        compiled(schema("<ns prefix='y' uri='urn:first'/><ns prefix='y' uri='urn:later'/>"
                        "<xsl:function name='x:f'><xsl:sequence select='1'/></xsl:function>"
                        "<xsl:function name='x:f'><xsl:sequence select='2'/></xsl:function>"
                        "<pattern><rule context='y:e'/></pattern>"));
    ASSERT_EQ(v.functions.size(), 1u);
    const auto& f = v.functions.at({"urn:x", "f", 0});
    EXPECT_EQ(std::get<schematron_xpath::FnInstr::Sequence>(f.body[0].instr).select.source(), "2");
    const auto later = schematron_xml::intern::intern_name("urn:later", "e");
    EXPECT_TRUE(v.patterns[0].rule_index.by_element.contains(later));
}

TEST(DocumentRefs, Scans) {
    struct Case {
        std::string_view text;
        std::vector<std::string> literals, variables;
    } cases[] = {
        {"document('codes.xml')/x", {"codes.xml"}, {}},
        {"fn:doc( 'codes.xml' ) | doc(\"codes.xml\")", {"codes.xml"}, {}},
        {"my:doc('a.xml') | undocument('a.xml') | doc(concat('a', '.xml'))", {}, {}},
        {"doc('') | doc('it''s.xml')", {}, {}},
        {"doc($codes) | doc( $p:codes ) | doc($a-b.c_d)", {}, {"codes", "a-b.c_d"}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> literals, variables;
        schematron_engine::detail::scan_document_refs(c.text, literals, variables);
        EXPECT_EQ(literals, c.literals) << c.text;
        EXPECT_EQ(variables, c.variables) << c.text;
    }
    auto v = compiled(schema(
        "<let name='codes' value=\" 'lists/codes.xml' \"/><let name='other' "
        "value=\"concat('a','b')\"/>"
        "<let name='empty' value=\"''\"/>"
        "<pattern><rule context='a'><assert test=\"doc($codes) and doc($other) and doc($empty) and "
        "document('x.xml')\"/></rule></pattern>"));
    EXPECT_EQ(v.document_paths, (std::vector<std::string>{"x.xml", "lists/codes.xml", ""}));
}

TEST(RuleIndex, FilesRulesUnderTheirAnchorKeys) {
    auto v = compiled(
        schema("<pattern><rule context='a'/><rule context='@b | a'/><rule context='text()'/>"
               "<rule context='/'/><rule context='a | a'/><rule context='x:e[1]'/></pattern>"
               "<pattern/>"));
    const auto& index = v.patterns[0].rule_index;
    namespace intern = schematron_xml::intern;
    const auto a = intern::intern_name(std::nullopt, "a");
    const auto b = intern::intern_name(std::nullopt, "b");
    EXPECT_EQ(index.by_element.at(a), (std::vector<unsigned>{0, 1, 4}));
    EXPECT_EQ(index.by_attribute.at(b), (std::vector<unsigned>{1}));
    EXPECT_EQ(index.root, (std::vector<unsigned>{3}));
    EXPECT_EQ(index.scan, (std::vector<unsigned>{2, 5}));  // x:e[1] cannot be anchored
    const auto& empty = v.patterns[1].rule_index;
    EXPECT_TRUE(empty.root.empty() && empty.scan.empty() && empty.by_element.empty() &&
                empty.by_attribute.empty());
}

}  // namespace
