#include <schematron_parse/parse.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>

namespace {

namespace m = schematron_model;
using schematron_parse::parse_str;

constexpr std::string_view ISO = "http://purl.oclc.org/dsdl/schematron";

// A schema element in the ISO namespace around `body`, with xsl and x bound.
std::string schema(std::string_view body, std::string_view attrs = "") {
    return fmt::format(
        "<sch:schema xmlns:sch=\"{}\" xmlns:xsl=\"http://www.w3.org/1999/XSL/Transform\" "
        "xmlns:x=\"urn:x\" {}>{}</sch:schema>",
        ISO, attrs, body);
}

m::Schema read(const std::string& text,
               std::vector<schematron_parse::LoadDiagnostic>* d = nullptr) {
    auto s = parse_str(text, d);
    if (!s) ADD_FAILURE() << s.error().display();
    return s ? *s : m::Schema{};
}

TEST(DisplayId, PartBeforeFirstCopyMark) {
    EXPECT_EQ(m::display_id(""), "");
    EXPECT_EQ(m::display_id("d1"), "d1");
    EXPECT_EQ(m::display_id("d1\x01"
                            "12"),
              "d1");
    EXPECT_EQ(m::display_id("\x01"
                            "3"),
              "");
    EXPECT_EQ(m::display_id("a\x01"
                            "b\x01"
                            "c"),
              "a");
}

TEST(SchemaReader, Failures) {
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {"<schema/>", "root element is not a Schematron schema: {}schema"},
        {fmt::format("<pattern xmlns=\"{}\"/>", ISO),
         fmt::format("root element is not a Schematron schema: {{{}}}pattern", ISO)},
        {"<a>", ""},
        {schema("<sch:rules><sch:rule abstract='true' id='a'/><sch:rule id='b'/></sch:rules>"),
         "<rules> may only contain abstract rules (rule 'b' is not abstract)"},
        {schema("<sch:rules><sch:rule/></sch:rules>"),
         "<rules> may only contain abstract rules (rule '(anonymous)' is not abstract)"},
        {schema("<sch:include href='x'/>"),
         "unresolved <include> \u2014 use load_file for schemas with includes"},
        {schema("<sch:pattern><sch:include href='x'/></sch:pattern>"),
         "unresolved <include> \u2014 use load_file for schemas with includes"},
        {schema("<sch:extends href='x'/>"),
         "unresolved <extends> \u2014 use load_file for schemas with top-level extends"},
        {schema("<sch:bogus/>"), "unexpected element <bogus> in Schematron schema"},
        {schema("<sch:pattern><sch:extends rule='r'/></sch:pattern>"),
         "unexpected element <extends> in Schematron pattern"},
    };
    for (const Case& c : cases) {
        auto s = parse_str(c.text);
        ASSERT_FALSE(s.has_value()) << c.text;
        if (c.message.empty()) {
            EXPECT_TRUE(s.error().message.starts_with("XML error: ")) << s.error().message;
        } else {
            EXPECT_EQ(s.error().message, c.message);
        }
        EXPECT_EQ(s.error().display(), "schematron parse error: " + s.error().message);
    }
}

TEST(SchemaReader, SchemaAttributesTitlesAndLists) {
    auto s = read(schema(
        "<sch:title>One</sch:title><sch:title>Two</sch:title>"
        "<sch:ns prefix='p' uri='urn:p'/><sch:ns/>"
        "<sch:param name='a' value='1'/><sch:param name='b'/>"
        "<sch:let name='v' value=''/><sch:let name='t'>text</sch:let>"
        "<sch:let name='c' as='xs:string*'><x:a>1</x:a><x:b>2</x:b></sch:let>"
        "<sch:p>ignored</sch:p><x:foreign/>"
        "<sch:phase id='ph' when='w'><sch:active pattern='p1'/><sch:active/>"
        "<sch:let name='pl' value='1'/></sch:phase>",
        "id='s' queryBinding='xslt2' defaultPhase='ph' schemaVersion='1' schematronEdition='2'"));
    EXPECT_EQ(s.id, "s");
    EXPECT_EQ(s.title, "One");
    EXPECT_EQ(s.query_binding, "xslt2");
    EXPECT_EQ(s.default_phase, "ph");
    EXPECT_EQ(s.schema_version, "1");
    EXPECT_EQ(s.schematron_edition, "2");
    EXPECT_EQ(s.ns, (std::vector<m::Ns>{{"p", "urn:p"}, {"", ""}}));
    EXPECT_EQ(s.params, (std::vector<m::SchemaParam>{{"a", "1"}, {"b", std::nullopt}}));
    ASSERT_EQ(s.lets.size(), 3u);
    EXPECT_EQ(s.lets[0], (m::Let{"v", "", std::nullopt, {}, std::nullopt}));
    EXPECT_EQ(s.lets[1], (m::Let{"t", std::nullopt, "text", {}, std::nullopt}));
    EXPECT_EQ(s.lets[2], (m::Let{"c", std::nullopt, std::nullopt, {"1", "2"}, "xs:string*"}));
    ASSERT_EQ(s.phases.size(), 1u);
    EXPECT_EQ(s.phases[0].active, std::vector<std::string>{"p1"});
    EXPECT_EQ(s.phases[0].when, "w");
    EXPECT_EQ(s.phases[0].lets.size(), 1u);

    auto only_edition = read(schema("", "schematronEdition='2025'"));
    EXPECT_EQ(only_edition.schema_version, "2025");
    EXPECT_EQ(only_edition.schematron_edition, "2025");
}

TEST(SchemaReader, PatternsRulesAndAssertions) {
    auto s = read(schema(
        "<sch:pattern name='n' abstract='TRUE'><sch:title>T1</sch:title><sch:title>T2</sch:title>"
        "<sch:p/><x:any/><sch:param name='a' value='$b'/>"
        "<sch:rule context='c' id='r' abstract='true ' role='ro' flag='f' subject='..' "
        "severity='s' visit-each='v'><sch:extends rule='base'/><sch:extends/><sch:unknown/>"
        "<x:other/><sch:let name='l' value='1'/>"
        "<sch:assert test='t' id='a1' diagnostics=' d1 \t\n d2  ' properties=''>msg</sch:assert>"
        "<sch:report test='u'/><sch:assert/></sch:rule></sch:pattern>"
        "<sch:group id='g' name='n2' abstract='1' is-a='abs' documents='doc(1)'/>"
        "<sch:pattern xml:lang='de'><sch:rule context='c'><sch:assert test='1'/></sch:rule>"
        "</sch:pattern>"));
    ASSERT_EQ(s.patterns.size(), 3u);
    const m::Pattern& p = s.patterns[0];
    EXPECT_EQ(p.id, "n");
    EXPECT_EQ(p.title, "T1");
    EXPECT_FALSE(p.abstract);
    EXPECT_FALSE(p.is_group);
    EXPECT_EQ(p.params, (std::vector<std::pair<std::string, std::string>>{{"a", "$b"}}));
    ASSERT_EQ(p.rules.size(), 1u);
    const m::Rule& r = p.rules[0];
    EXPECT_EQ(r.id, "r");
    EXPECT_FALSE(r.abstract);
    EXPECT_EQ(r.subject, "..");
    EXPECT_EQ(r.visit_each, "v");
    EXPECT_EQ(r.extends, std::vector<std::string>{"base"});
    EXPECT_EQ(r.lets.size(), 1u);
    ASSERT_EQ(r.assertions.size(), 3u);
    EXPECT_EQ(r.assertions[0].diagnostics, (std::vector<std::string>{"d1", "d2"}));
    EXPECT_TRUE(r.assertions[0].properties.empty());
    EXPECT_EQ(r.assertions[0].message, (m::Message{{m::TextPart{"msg"}}}));
    EXPECT_TRUE(r.assertions[1].is_report);
    EXPECT_EQ(r.assertions[2].test, "");
    EXPECT_FALSE(r.assertions[2].lang.has_value());

    EXPECT_EQ(s.patterns[1].id, "g");
    EXPECT_TRUE(s.patterns[1].is_group);
    EXPECT_EQ(s.patterns[1].is_a, "abs");
    EXPECT_EQ(s.patterns[1].documents, "doc(1)");
    EXPECT_EQ(s.patterns[2].rules[0].assertions[0].lang, "de");
}

TEST(SchemaReader, MessageContent) {
    auto s = read(schema(
        "<sch:diagnostics><sch:diagnostic id='d' xml:lang='en'>A <sch:value-of select='x'/> b "
        "<sch:emph>E<sch:name/></sch:emph><name path='p'/><xsl:value-of select='y'/>"
        "<xsl:copy-of select='z'/><xsl:copy-of/><x:span>s</x:span><!-- c --><?pi x?>"
        "</sch:diagnostic></sch:diagnostics>"
        "<sch:properties><sch:property id='p' role='r' scheme='sc'>P</sch:property>"
        "</sch:properties>"));
    ASSERT_EQ(s.diagnostics.size(), 1u);
    EXPECT_EQ(s.diagnostics[0].lang, "en");
    m::Message want{
        {m::TextPart{"A "}},
        {m::ValueOfPart{"x"}},
        {m::TextPart{" b "}},
        {m::ElementPart{"emph", {{m::TextPart{"E"}}, {m::NamePart{std::nullopt}}}}},
        {m::NamePart{"p"}},
        {m::ValueOfPart{"y"}},
        {m::CopyOfPart{"z"}},
        {m::CopyOfPart{""}},
        {m::ElementPart{"span", {{m::TextPart{"s"}}}}},
    };
    EXPECT_EQ(s.diagnostics[0].message, want);
    ASSERT_EQ(s.properties.size(), 1u);
    EXPECT_EQ(s.properties[0], (m::Property{"p", "r", "sc", std::nullopt, {{m::TextPart{"P"}}}}));
}

TEST(SchemaReader, Schematron15NamespaceReadsAlike) {
    auto s = read(
        "<schema xmlns='http://www.ascc.net/xml/schematron'><pattern name='p'>"
        "<rule context='a'><assert test='b'>m</assert></rule></pattern></schema>");
    ASSERT_EQ(s.patterns.size(), 1u);
    EXPECT_EQ(s.patterns[0].id, "p");
    EXPECT_EQ(s.patterns[0].rules[0].assertions[0].test, "b");
}

TEST(XsltDeclarations, Keys) {
    auto s = read(
        schema("<xsl:key name='a' match='m' use='u'><xsl:value-of select='ignored'/></xsl:key>"
               "<xsl:key name='b' match='m'><xsl:value-of/><xsl:value-of select='s'/></xsl:key>"
               "<xsl:key name='c' match='m'>  <xsl:text> t </xsl:text> x </xsl:key>"
               "<xsl:key name='d' match='m'>   </xsl:key>"
               "<xsl:key name='e'/>"));
    EXPECT_EQ(s.keys, (std::vector<m::KeyDef>{{"a", "m", "u", std::nullopt},
                                              {"b", "m", "s", std::nullopt},
                                              {"c", "m", std::nullopt, " t  x "},
                                              {"d", "m", std::nullopt, ""}}));
}

TEST(XsltDeclarations, FunctionsAcceptedAndDeclined) {
    std::vector<schematron_parse::LoadDiagnostic> dropped;
    auto s = read(
        schema(
            "<sch:ns prefix='f' uri='urn:sch-ns'/>"
            "<xsl:function name='f:only-vars'><xsl:variable name='v' select='1'/></xsl:function>"
            "<sch:pattern/>"
            "<xsl:function name='f:choose' as='xs:boolean'><xsl:param name='p' as='xs:string'/>"
            "<xsl:param name='q'/><xsl:choose><xsl:when test='$p'><xsl:sequence select='1'/>"
            "</xsl:when><xsl:otherwise><xsl:sequence select='2'/></xsl:otherwise>"
            "<xsl:comment/></xsl:choose></xsl:function>"
            "<xsl:function name='x:if' xmlns:x='urn:local'><xsl:message>hi</xsl:message>"
            "<xsl:message terminate='no'/><xsl:if test='t'><xsl:text>it</xsl:text></xsl:if>"
            "</xsl:function>"
            "<xsl:function name='plain'><xsl:variable name='v'><xsl:value-of select='1'/>"
            "</xsl:variable><xsl:for-each select='s'><xsl:value-of select='.'/>"
            "</xsl:for-each></xsl:function>"
            "<xsl:function name='f:stop'><xsl:message terminate='yes'/>"
            "<xsl:sequence select='1'/></xsl:function>"
            "<xsl:function name='f:apply'><xsl:apply-templates/></xsl:function>"
            "<xsl:function name='f:each'><xsl:for-each select='a-select-text-on-the-heap'>"
            "<xsl:apply-templates/></xsl:for-each></xsl:function>"
            "<xsl:function name='f:foreign'><x:y/><xsl:sequence select='1'/></xsl:function>"
            "<xsl:function name='f:noparam'><xsl:param/><xsl:sequence select='1'/></xsl:function>"
            "<xsl:function><xsl:sequence select='1'/></xsl:function>"
            "<xsl:template match='x'/>"),
        &dropped);
    ASSERT_EQ(s.functions.size(), 3u);
    const m::FunctionDef& choose = s.functions[0];
    EXPECT_EQ(choose.namespace_, "urn:sch-ns");
    EXPECT_EQ(choose.name, "choose");
    EXPECT_EQ(choose.params, (std::vector<m::SplitName>{{std::nullopt, "p"}, {std::nullopt, "q"}}));
    EXPECT_EQ(choose.param_types, (std::vector<m::OptText>{"xs:string", std::nullopt}));
    EXPECT_EQ(choose.as_type, "xs:boolean");
    m::FnBody want_choose{
        {m::FnChoose{{{"$p", {{m::FnSequence{"1"}}}}, {std::nullopt, {{m::FnSequence{"2"}}}}}}}};
    EXPECT_EQ(choose.body, want_choose);

    // A prefix bound on the element wins over sch:ns.
    EXPECT_EQ(s.functions[1].namespace_, "urn:local");
    EXPECT_EQ(s.functions[1].body, (m::FnBody{{m::FnChoose{{{"t", {{m::FnText{"it"}}}}}}}}));

    EXPECT_EQ(s.functions[2].namespace_, std::nullopt);
    m::FnBody want_plain{{m::FnVariable{m::FnVarSelect{"1"}, std::nullopt, "v"}},
                         {m::FnForEach{"s", {{m::FnSequence{"."}}}}}};
    EXPECT_EQ(s.functions[2].body, want_plain);

    // Every declined declaration and the skipped template are noted.
    std::vector<std::string> whats;
    for (const auto& d : dropped) whats.push_back(d.what + ": " + d.why);
    EXPECT_EQ(whats, (std::vector<std::string>{
                         "xsl:template: XSLT element not read at schema level",
                         "xsl:function f:only-vars: the body produces no result",
                         "xsl:function f:stop: xsl:message with terminate=\"yes\"",
                         "xsl:function f:apply: unsupported instruction xsl:apply-templates",
                         "xsl:function f:each: unsupported instruction xsl:apply-templates",
                         "xsl:function f:foreign: element {urn:x}y in a function body",
                         "xsl:function f:noparam: xsl:param without name",
                         "xsl:function : xsl:function without name",
                     }));
    for (const auto& d : dropped) EXPECT_TRUE(d.where.starts_with("/Q{")) << d.where;
}

TEST(SchemaReader, PassedOverElementsAreNoted) {
    std::vector<schematron_parse::LoadDiagnostic> dropped;
    read(schema("<sch:p>doc</sch:p><sch:key/><sch:phase id='ph'><sch:active/><sch:p/><sch:foo/>"
                "</sch:phase><sch:pattern><sch:p/><sch:key/><sch:rule context='a'><sch:p/>"
                "<sch:title/><sch:extends/><sch:bar/></sch:rule></sch:pattern>"
                "<sch:rules><sch:p/><sch:baz/></sch:rules>"
                "<sch:diagnostics><sch:p/><sch:qux/></sch:diagnostics>"),
         &dropped);
    std::vector<std::string> notes;
    for (const auto& d : dropped) notes.push_back(d.what + ": " + d.why);
    EXPECT_EQ(notes,
              (std::vector<std::string>{
                  "<key>: not read at schema level", "<active>: active without pattern",
                  "<foo>: not read inside a phase", "<key>: not read inside a pattern",
                  "<extends>: extends without rule inside a rule", "<bar>: not read inside a rule",
                  "<baz>: not read inside rules", "<qux>: not read inside diagnostics"}));
}

TEST(XsltDeclarations, VariableShapes) {
    auto s = read(schema(
        "<xsl:function name='f'><xsl:variable name='x:a'>text</xsl:variable>"
        "<xsl:variable name='b'><xsl:sequence select='s'/></xsl:variable>"
        "<xsl:variable name='c'><xsl:text>a</xsl:text><xsl:value-of select='v'/></xsl:variable>"
        "<xsl:sequence select='$a'/></xsl:function>"));
    ASSERT_EQ(s.functions.size(), 1u);
    m::FnBody want{
        {m::FnVariable{m::FnVarText{"text"}, "urn:x", "a"}},
        {m::FnVariable{m::FnVarSelect{"s"}, std::nullopt, "b"}},
        {m::FnVariable{m::FnVarBody{{{m::FnText{"a"}}, {m::FnSequence{"v"}}}}, std::nullopt, "c"}},
        {m::FnSequence{"$a"}}};
    EXPECT_EQ(s.functions[0].body, want);
}

}  // namespace
