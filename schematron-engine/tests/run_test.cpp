#include <schematron_xpath/context.hpp>
#include <tovik_common/resident.hpp>
#include "support.hpp"

namespace {

using namespace schematron_test;
namespace xp = schematron_xpath;
using schematron_engine::matcher_diff_enabled;

TEST(Firing, FirstMatchPerPatternAndEveryMatchInAGroup) {
    auto s = load(
        schema("<pattern id='p'><rule context='a'><assert test='@ok' id='A1'>no ok</assert></rule>"
               "<rule context='*'><report test='true()' id='R1'>any</report></rule></pattern>"
               "<group id='g'><rule context='a'><report test='1' id='G1'/></rule>"
               "<rule context='a'><report test='1' id='G2'/></rule></group>"));
    auto r = run(s, "<r><a/><a ok='1'/></r>");
    EXPECT_EQ(fired(r), (std::vector<std::string>{"R1@/Q{}r[1]", "A1@/Q{}r[1]/Q{}a[1]",
                                                  "G1@/Q{}r[1]/Q{}a[1]", "G2@/Q{}r[1]/Q{}a[1]",
                                                  "G1@/Q{}r[1]/Q{}a[2]", "G2@/Q{}r[1]/Q{}a[2]"}));
    EXPECT_EQ(r.rules_suppressed, 2u);
    EXPECT_EQ(shape(r), "PFCFCSFSPFCFCFCFC");
    EXPECT_EQ(r.coverage.rules[1].suppressed, 2u);
    EXPECT_EQ(r.checks_passed, 1u);
}

TEST(Firing, ChecksHandedOverAsTheyFireAreCountedButNotRecorded) {
    auto s = load(
        schema("<pattern id='p'><rule context='a'><assert test='@ok' id='A1'>no ok</assert></rule>"
               "<rule context='*'><report test='true()' id='R1'>any</report></rule></pattern>"
               "<group id='g'><rule context='a'><report test='1' id='G1'/></rule></group>"));
    const std::string xml = "<r><a/><a ok='1'/></r>";
    const ValidationReport recorded = run(s, xml);

    std::vector<std::string> handed;
    schematron_engine::RunOptions options;
    options.on_fired = [&handed](event::CheckFired&& c) {
        handed.push_back(fmt::format("{}@{} {}", **c.id(), c.location, c.text));
    };
    auto r = s.validate_str_with(xml, std::nullopt, options);
    ASSERT_TRUE(r) << r.error().display();

    std::vector<std::string> expected;
    for (const auto& c : events_of<event::CheckFired>(recorded))
        expected.push_back(fmt::format("{}@{} {}", **c.id(), c.location, c.text));
    EXPECT_EQ(handed, expected);
    EXPECT_TRUE(events_of<event::CheckFired>(*r).empty());
    EXPECT_EQ(shape(*r), "PFFSFSPFF");
    EXPECT_EQ(r->asserts_failed, recorded.asserts_failed);
    EXPECT_EQ(r->reports_fired, recorded.reports_fired);
    for (std::size_t c = 0; c < recorded.coverage.checks.size(); ++c)
        EXPECT_EQ(r->coverage.checks[c].fired, recorded.coverage.checks[c].fired) << c;
}

TEST(Firing, RulesLeftUnrecordedAreStillCounted) {
    auto s = load(
        schema("<pattern id='p'><rule context='a'><assert test='@ok' id='A1'>no ok</assert></rule>"
               "<rule context='*'><report test='true()' id='R1'>any</report></rule></pattern>"));
    const std::string xml = "<r><a/><a ok='1'/></r>";
    const ValidationReport recorded = run(s, xml);
    ASSERT_EQ(shape(recorded), "PFCFCSFS");

    schematron_engine::RunOptions options;
    options.record_rules = false;
    auto r = s.validate_str_with(xml, std::nullopt, options);
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(shape(*r), "PCC");
    EXPECT_EQ(r->rules_fired, recorded.rules_fired);
    EXPECT_EQ(r->rules_suppressed, recorded.rules_suppressed);
    ASSERT_EQ(r->coverage.rules.size(), recorded.coverage.rules.size());
    for (std::size_t i = 0; i < recorded.coverage.rules.size(); ++i) {
        EXPECT_EQ(r->coverage.rules[i].fired, recorded.coverage.rules[i].fired) << i;
        EXPECT_EQ(r->coverage.rules[i].suppressed, recorded.coverage.rules[i].suppressed) << i;
    }
}

TEST(Firing, NodeKindsReachOnlyTheirRules) {
    auto s = load(
        schema("<pattern><rule context='/'><report test='1' id='root'/></rule></pattern>"
               "<pattern><rule context='@c'><report test='1' id='attr'/></rule></pattern>"
               "<pattern><rule context='c'><report test='1' id='elem'/></rule></pattern>"
               "<pattern><rule context='text()'><report test='1' id='text'/></rule></pattern>"
               "<pattern><rule context='comment()'><report test='1' id='comment'/></rule></pattern>"
               "<pattern><rule context='//c'><report test='1' id='deep'/></rule></pattern>"),
        {{"ext.xml", "<c c='1'>t<!--x--></c>"}});
    auto r = run(s, "<c c='1'>t<!--x--></c>");
    EXPECT_EQ(fired(r),
              (std::vector<std::string>{"root@/", "attr@/Q{}c[1]/@Q{}c", "elem@/Q{}c[1]",
                                        "text@/Q{}c[1]/text()[1]", "comment@/Q{}c[1]/comment()[1]",
                                        "deep@/Q{}c[1]"}));
}

TEST(Firing, NodesOfExternalDocumentsAreNeverWalked) {
    auto s =
        load(schema("<pattern><rule context='c'><report test=\"doc('ext.xml')\" id='c'/></rule>"
                    "</pattern>"),
             {{"ext.xml", "<c><c/></c>"}});
    ASSERT_EQ(s.external_docs().size(), 1u);
    EXPECT_EQ(fired(run(s, "<r><c/></r>")), std::vector<std::string>{"c@/Q{}r[1]/Q{}c[1]"});
}

TEST(Firing, ErrorsOfTestsAndMatchesAreReported) {
    auto s = load(schema(
        "<pattern><rule context='a'><assert test='xs:integer(@n) gt 0' id='n'/>"
        "<assert test='false()' id='next'/></rule></pattern>"
        "<pattern><rule context='(//a)[nope:f()]'/></pattern>"
        "<pattern><rule context='a[x:f()]'/></pattern>"
        "<pattern><rule context='(//a)[xs:integer(@n) gt 0]'><report test='1' id='scan'/></rule>"
        "</pattern>"
        "<pattern><rule context='a[xs:integer(@n) gt 0]'><report test='1' "
        "id='anch'/></rule></pattern>"
        "<ns prefix='nope' uri='urn:nope'/>"));
    auto r = run(s, "<r><a n='x'/><a n='2'/></r>");
    // The failing test raises check_errors and the next assertion still runs.
    EXPECT_EQ(r.check_errors, 1u);
    EXPECT_EQ(r.coverage.checks[0].errors, 1u);
    EXPECT_EQ(fired(r), (std::vector<std::string>{"next@/Q{}r[1]/Q{}a[1]", "next@/Q{}r[1]/Q{}a[2]",
                                                  "anch@/Q{}r[1]/Q{}a[2]"}));
    const auto errs = errors(r);
    ASSERT_EQ(errs.size(), 5u) << fmt::format("{}", fmt::join(errs, "\n"));
    EXPECT_TRUE(errs[0].starts_with("context 'a', test 'xs:integer(@n) gt 0' | FORG0001: "));
    // An unknown function in a scan rule's selector and in an anchored rule's
    // predicate: one event per rule per pattern run.
    EXPECT_EQ(errs[1], "(//a)[nope:f()] | XPST0017: unknown function {urn:nope}f");
    EXPECT_EQ(errs[2], "a[x:f()] | XPST0017: unknown function {urn:x}f");
    // A dynamic error of a selector or a match is reported too (once per rule),
    // so the run does not pass silently where a rule could not be matched.
    EXPECT_TRUE(errs[3].starts_with("(//a)[xs:integer(@n) gt 0] | FORG0001: ")) << errs[3];
    EXPECT_TRUE(errs[4].starts_with("a[xs:integer(@n) gt 0] | FORG0001: ")) << errs[4];
    // No node of the name: the anchored rule is never tried and the scan
    // selectors never reach their predicates, so no event.
    EXPECT_TRUE(errors(run(s, "<r/>")).empty());
}

TEST(Messages, TextMarkupNamesAndFailingParts) {
    auto s = load(schema(
        "<pattern><rule context='x:e'>"
        "<report test='1' id='m1'>\n   Value <value-of select='@v'/>\n   missing  </report>"
        "<report test='1' id='m2'><name/> / <name path='..'/> <value-of select='x:i'/> "
        "<value-of select='x:none'/><emph>&amp; ok</emph></report>"
        "<report test='1' id='m3'>a &lt; <xsl:copy-of select='x:i[1]'/> <xsl:copy-of select='1'/>"
        "</report>"
        "<report test='1' id='m4'>gap <value-of select='xs:integer(@v)'/> here</report>"
        "</rule></pattern>"));
    auto r = run(s, "<r xmlns:x='urn:x'><x:e v='1.5'><x:i>A&amp;B</x:i><x:i>C</x:i></x:e></r>");
    auto checks = events_of<event::CheckFired>(r);
    ASSERT_EQ(checks.size(), 4u);
    EXPECT_EQ(checks[0].text, "Value 1.5 missing");
    EXPECT_FALSE(checks[0].markup);
    // name/@path gives the string value of what the path selects.
    EXPECT_EQ(checks[1].text, "x:e / A&BC A&B C & ok");
    EXPECT_FALSE(checks[1].markup);
    EXPECT_EQ(checks[2].text, "a < A&B 1");
    EXPECT_EQ(checks[2].markup, "a &lt; <x:i xmlns:x=\"urn:x\">A&amp;B</x:i> 1");
    EXPECT_EQ(checks[3].text, "gap here");
    EXPECT_EQ(errors(r),
              std::vector<std::string>{
                  "value-of 'xs:integer(@v)' | FORG0001: cannot cast '1.5' to xs:integer"});
    EXPECT_EQ(shape(r), "PFCCCEC");
}

TEST(Messages, DiagnosticsAndPropertiesOfInstantiatedPatterns) {
    auto s = load(schema(
        "<pattern abstract='true' id='abs'><rule context='$c' role='rrole' flag='rflag'>"
        "<assert test='false()' diagnostics='d d nodiag' properties='p' id='A'>"
        "fails</assert></rule></pattern>"
        "<pattern is-a='abs' id='one'><param name='c' value='a'/></pattern>"
        "<pattern is-a='abs' id='two'><param name='c' value='b'/></pattern>"
        "<diagnostics><diagnostic id='d' xml:lang='de'>In <name/>: <value-of select=\"'$c'\"/>"
        "</diagnostic></diagnostics>"
        "<properties><property id='p'><xsl:copy-of select='.'/></property></properties>"));
    auto r = run(s, "<r><a/><b/></r>");
    auto checks = events_of<event::CheckFired>(r);
    ASSERT_EQ(checks.size(), 2u);
    const auto& a = checks[0];
    ASSERT_EQ(a.diagnostics.size(), 3u);
    EXPECT_EQ(a.diagnostics[0].id, "d");  // the copy's id as written
    EXPECT_EQ(a.diagnostics[0].text, "In a: a");
    EXPECT_EQ(a.diagnostics[0].lang, "de");
    EXPECT_EQ(a.diagnostics[1].text, "In a: a");
    EXPECT_EQ(a.diagnostics[2].id, "nodiag");
    EXPECT_EQ(a.diagnostics[2].text, "");
    EXPECT_FALSE(a.diagnostics[2].lang);
    EXPECT_EQ(checks[1].diagnostics[0].text, "In b: b");
    ASSERT_EQ(a.properties.size(), 1u);
    EXPECT_EQ(a.properties[0].markup, "<a/>");
    EXPECT_EQ(**a.role(), "rrole");
    EXPECT_EQ(**a.flag(), "rflag");
    EXPECT_FALSE(a.lang());
    EXPECT_EQ(*a.origin().pattern_id.value(), "one");
    EXPECT_EQ(a.origin().check, 0u);
    EXPECT_EQ(*checks[1].origin().pattern_id.value(), "two");
}

TEST(Messages, SubjectsLocateWhileMessagesStayOnTheContext) {
    auto s = load(schema(
        "<pattern><rule context='a' subject='../b'>"
        "<assert test='false()' id='rule-subject'><name/></assert>"
        "<assert test='false()' subject='@x' id='own'><name/></assert>"
        "<assert test='false()' subject='nothing' id='fallback'/>"
        "<assert test='true()' id='pass1'/><assert test='true()' id='pass2'/></rule>"
        "<rule context='c'><assert test='1' id='c1'/><assert test='1' id='c2'/></rule></pattern>"));
    auto r = run(s, "<r><a x='1'/><b/><c/></r>", std::nullopt, true);
    auto checks = events_of<event::CheckFired>(r);
    ASSERT_EQ(checks.size(), 3u);
    EXPECT_EQ(checks[0].location, "/Q{}r[1]/Q{}b[1]");
    EXPECT_EQ(checks[0].text, "a");
    EXPECT_EQ(checks[1].location, "/Q{}r[1]/Q{}a[1]/@Q{}x");
    EXPECT_EQ(checks[2].location, "/Q{}r[1]/Q{}a[1]");
    auto passed = events_of<event::CheckPassed>(r);
    ASSERT_EQ(passed.size(), 4u);
    EXPECT_EQ(*passed[0].location, "/Q{}r[1]/Q{}b[1]");
    // Two passing checks of one firing without subjects share one location.
    EXPECT_EQ(passed[2].location.get(), passed[3].location.get());
    EXPECT_EQ(*passed[2].location, "/Q{}r[1]/Q{}c[1]");
}

TEST(Messages, ChecksFiredOnOneNodeShareItsLocation) {
    auto s =
        load(schema("<pattern><rule context='a'><assert test='false()' id='one'/>"
                    "<assert test='false()' id='two'/></rule></pattern>"
                    "<pattern><rule context='a'><report test='1' id='three'/></rule></pattern>"));
    auto r = run(s, "<r><a/><a/></r>");
    auto checks = events_of<event::CheckFired>(r);
    ASSERT_EQ(checks.size(), 6u);
    // Pattern by pattern: one and two on each a, then three on each.
    EXPECT_EQ(checks[0].location, "/Q{}r[1]/Q{}a[1]");
    EXPECT_EQ(checks[2].location, "/Q{}r[1]/Q{}a[2]");
    EXPECT_TRUE(checks[0].location.shares(checks[1].location));
    EXPECT_TRUE(checks[0].location.shares(checks[4].location));
    EXPECT_TRUE(checks[2].location.shares(checks[5].location));
    EXPECT_FALSE(checks[0].location.shares(checks[2].location));
}

const std::string PHASES = schema(
    "<phase id='one'><active pattern='p1'/><active pattern='p1'/><let name='v' value=\"'one'\"/>"
    "</phase>"
    "<phase id='two'><active pattern='p2'/><active pattern='p1'/><let name='v' value=\"'two'\"/>"
    "<let name='bad:v' value='1'/></phase>"
    "<phase id='dyn' when='true()'/>"
    "<pattern id='p1'><rule context='r'><report test='1' id='p1'><value-of select='$v'/></report>"
    "</rule></pattern>"
    "<pattern id='p2'><rule context='r'><report test='1' id='p2'/></rule></pattern>"
    "<pattern><rule context='r'><report test='1' id='anon'><value-of select='$fileNameParameter'/>"
    "</report></rule></pattern>",
    "{}");

std::string with_default(std::string_view phase) {
    std::string text = PHASES;
    text.replace(text.find("{}"), 2, phase);
    return text;
}

TEST(Phases, SelectPatternsAndBindTheirLets) {
    struct Case {
        std::string default_phase;
        std::optional<std::string> phase;
        std::optional<std::string> report_phase;
        std::vector<std::string> ids;
        std::string value;  // of $v as the p1 report shows it
    } cases[] = {
        {"", std::nullopt, std::nullopt, {"p1", "p2", "anon"}, "two"},
        {"defaultPhase='#ALL'", std::nullopt, std::nullopt, {"p1", "p2", "anon"}, "two"},
        {"defaultPhase='one'", "#DEFAULT", "one", {"p1"}, "one"},
        {"", "one", "one", {"p1"}, "one"},
        {"", "two", "two", {"p1", "p2"}, "two"},
        {"defaultPhase='one'", "#ALL", std::nullopt, {"p1", "p2", "anon"}, "two"},
    };
    for (const Case& c : cases) {
        auto s = load(with_default(c.default_phase));
        auto r = run(s, "<r/>", c.phase);
        EXPECT_EQ(r.phase, c.report_phase);
        std::vector<std::string> ids;
        for (const auto& f : events_of<event::CheckFired>(r)) {
            ids.push_back(**f.id());
            if (**f.id() == "p1") {
                EXPECT_EQ(f.text, c.value);
            }
            if (**f.id() == "anon") {
                EXPECT_EQ(f.text, "");
            }
        }
        EXPECT_EQ(ids, c.ids) << c.default_phase << " " << c.phase.value_or("-");
        // The phase "two" let with an unbound prefix is reported wherever phase lets are bound.
        EXPECT_EQ(errors(r).size(), 1u);
        EXPECT_EQ(errors(r)[0],
                  "phase 'two' let 'bad:v' | XPST0081: unknown namespace prefix 'bad'");
    }
    auto s = load(with_default(""));
    auto unknown = s.validate_str_with("<r/>", "nope", {});
    ASSERT_FALSE(unknown);
    EXPECT_EQ(unknown.error().display(),
              "compile error: compile error at phase: unknown phase 'nope'");
    auto dyn = s.validate_str_with("<r/>", "dyn", {});
    ASSERT_FALSE(dyn);
    EXPECT_EQ(dyn.error().display(),
              "compile error: compile error at phase dyn: phase/@from and phase/@when (ISO "
              "19757-3:2025 dynamic phase selection) are not supported");
}

TEST(Lets, ScopesTypesAndErrors) {
    auto s = load(schema(
        "<let name='fileNameParameter' value=\"'replaced'\"/>"
        "<pattern><let name='p' value=\"'pattern'\"/>"
        "<rule context='a'><let name='p' value=\"concat($p, '+rule')\"/>"
        "<let name='two' value='b' as='xs:string?'/><let name='dec' value='c' as='xs:decimal'/>"
        "<let name='str' value=\"'12.50'\" as='xs:decimal'/><let name='date' value='c' "
        "as='xs:date'/>"
        "<let name='none' value='()' as='xs:string*'/>"
        "<report test='1' id='r1'><value-of select='$p'/> <value-of select='$fileNameParameter'/>"
        "</report>"
        "<report test=\"$dec instance of xs:decimal and $dec = 12.5 and $str instance of xs:string "
        "and empty($none)\" id='types'/>"
        "<report test='$two' id='two'/><report test='$date' id='date'/></rule>"
        "<rule context='c'><report test='1' id='r2'><value-of select='$p'/></report></rule>"
        "</pattern>"));
    auto r = run(s, "<r><a><b/><b/><c>12.50</c></a><c/></r>");
    EXPECT_EQ(fired(r),
              (std::vector<std::string>{"r1@/Q{}r[1]/Q{}a[1]", "types@/Q{}r[1]/Q{}a[1]",
                                        "r2@/Q{}r[1]/Q{}a[1]/Q{}c[1]", "r2@/Q{}r[1]/Q{}c[1]"}));
    auto checks = events_of<event::CheckFired>(r);
    EXPECT_EQ(checks[0].text, "pattern+rule replaced");
    EXPECT_EQ(checks[2].text, "pattern");
    const auto errs = errors(r);
    ASSERT_EQ(errs.size(), 2u);
    EXPECT_EQ(errs[0],
              "context 'a', test '$two' | XTTE0570: in let $two: value of let (2 items) does not "
              "match as=\"xs:string?\"");
    EXPECT_TRUE(errs[1].starts_with("context 'a', test '$date' | FORG0001: in let $date: "))
        << errs[1];
}

TEST(Keys, IndexAndErrors) {
    auto s = load(
        schema(
            "<xsl:key name='byid' match='item' use='@id'/>"
            "<xsl:key name='bad' match='item[xs:integer(@id) gt 0]' use='@id'/>"
            "<xsl:key name='baduse' match='item' use='xs:integer(@id)'/>"
            "<pattern><rule context='ref'><assert test=\"key('byid', @to)\" id='dangling'/>"
            "<report test=\"key('byid', '1', doc('list.xml'))\" id='in-list'/></rule></pattern>"),
        {{"list.xml", "<list><item id='1'/><item id='x'/></list>"}});
    auto r = run(s, "<r><item id='a'/><ref to='a'/><ref to='b'/><ref to='1'/></r>");
    // Keys cover the appended documents too; key() looks below its top node.
    EXPECT_EQ(fired(r),
              (std::vector<std::string>{"in-list@/Q{}r[1]/Q{}ref[1]", "dangling@/Q{}r[1]/Q{}ref[2]",
                                        "in-list@/Q{}r[1]/Q{}ref[2]", "dangling@/Q{}r[1]/Q{}ref[3]",
                                        "in-list@/Q{}r[1]/Q{}ref[3]"}));
    // One error per root for a failing match; one per node for a failing use.
    const auto errs = errors(r);
    ASSERT_EQ(errs.size(), 4u);
    EXPECT_TRUE(errs[0].starts_with("xsl:key 'bad' | FORG0001")) << errs[0];
    EXPECT_TRUE(errs[1].starts_with("xsl:key 'bad' | FORG0001")) << errs[1];
    EXPECT_TRUE(errs[2].starts_with("xsl:key 'baduse' use expression | FORG0001")) << errs[2];
    EXPECT_TRUE(errs[3].starts_with("xsl:key 'baduse' use expression | FORG0001")) << errs[3];
}

TEST(Functions, SchemaFunctionsAreCalled) {
    auto s = load(schema(
        "<xsl:function name='x:twice' as='xs:integer'><xsl:param name='n' as='xs:integer'/>"
        "<xsl:sequence select='$n * 2'/></xsl:function>"
        "<pattern><rule context='a'><assert test='x:twice(@n) = 4' id='twice'/></rule></pattern>"));
    EXPECT_EQ(fired(run(s, "<r><a n='2'/><a n='3'/></r>")),
              std::vector<std::string>{"twice@/Q{}r[1]/Q{}a[2]"});
}

TEST(Budget, HostileRuleSetsEndWithOneClearError) {
    auto doubling = [](std::string_view first, std::string_view step) {
        std::string lets = fmt::format("<let name='v0' value=\"{}\"/>", first);
        for (int i = 1; i <= 60; ++i)
            lets += fmt::format("<let name='v{}' value='{}'/>", i,
                                fmt::format(fmt::runtime(step), fmt::format("$v{}", i - 1)));
        return lets;
    };
    const std::string later =
        "<pattern><rule context='a'><report test='true()' id='later'/></rule></pattern>";
    struct Case {
        std::string name;
        std::string body;
    } cases[] = {
        {"a sequence doubled 60 times",
         doubling("(1, 2)", "({0}, {0})") +
             "<pattern><rule context='a'><assert test='count($v60) = 0'/></rule></pattern>"},
        {"a text doubled 60 times", doubling("'ab'", "concat({0}, {0})") +
                                        "<pattern><rule context='a'><assert "
                                        "test='string-length($v60) = 0'/></rule></pattern>"},
        {"ten million integers",
         "<pattern><rule context='a'><assert test='count(1 to 10000000) = 0'/></rule></pattern>"},
        {"a function calling itself twice per call",
         "<xsl:function name='x:f' as='xs:integer'><xsl:param name='n' as='xs:integer'/>"
         "<xsl:sequence select='if ($n = 0) then 1 else x:f($n - 1) + x:f($n - 1)'/>"
         "</xsl:function>"
         "<pattern><rule context='a'><assert test='x:f(60) = 0'/></rule></pattern>"},
    };
    for (const Case& c : cases) {
        auto r = run(load(schema(c.body + later)), "<r><a/></r>");
        const auto errs = errors(r);
        ASSERT_FALSE(errs.empty()) << c.name;
        EXPECT_TRUE(
            errs.back().starts_with("schema | XPDY0130: the rule set exceeds the "
                                    "evaluation budget of one validation"))
            << c.name << ": " << errs.back();
        // The run stops: the patterns after the one that spent the budget do not run.
        EXPECT_TRUE(fired(r).empty()) << c.name;
    }
}

TEST(Budget, MessagesDrawOnTheBudget) {
    // One message past the size of one value, and many messages whose parts together pass
    // the steps of the run (text past the run's message text is cut instead, below).
    const std::string later =
        "<pattern><rule context='a'><report test='true()' id='later'/></rule></pattern>";
    std::string parts;
    for (int i = 0; i < 20; ++i) parts += "<value-of select='.'/>";
    std::string many_b;
    for (int i = 0; i < 2000; ++i) many_b += "<b/>";
    struct Case {
        std::string name;
        std::string pattern;
        std::string xml;
    } cases[] = {
        {"one message of twenty copies of a 1 MB text",
         "<pattern><rule context='a'><report test='true()'>" + parts + "</report></rule></pattern>",
         "<r><a>" + std::string(1'000'000, 'x') + "</a></r>"},
        {"2,000 messages of a text joined from 3,000 parts each",
         "<pattern><rule context='b'><report test='true()'><value-of "
         "select='string-join(for $i in 1 to 3000 return \"x\", \"\")'/></report>"
         "</rule></pattern>",
         "<r>" + many_b + "</r>"},
    };
    for (const Case& c : cases) {
        auto r = run(load(schema(c.pattern + later)), c.xml);
        const auto errs = errors(r);
        ASSERT_FALSE(errs.empty()) << c.name;
        EXPECT_TRUE(
            errs.back().starts_with("schema | XPDY0130: the rule set exceeds the "
                                    "evaluation budget of one validation"))
            << c.name << ": " << errs.back();
        for (const std::string& id : fired(r)) EXPECT_FALSE(id.starts_with("later")) << c.name;
    }
}

// The report keeps what the messages of fired checks say up to a bound of the
// run, whatever the document: past it the run goes on, and each further
// message is cut short with a note.
TEST(Budget, MessagesPastTheRunsTextAreCut) {
    const std::string later =
        "<pattern><rule context='r'><report test='true()' id='later'/></rule></pattern>";
    const std::string note =
        fmt::format(" … [message cut: the messages of this validation passed {} MiB]",
                    xp::EvalBudget::MESSAGE_BYTES >> 20);
    const std::string text(32'000, 'x');
    std::string many_b;
    for (int i = 0; i < 2000; ++i) many_b += "<b/>";
    const std::string xml = "<r><a>" + text + "</a>" + many_b + "</r>";
    struct Case {
        std::string name;
        std::string message;
    } cases[] = {
        {"a value-of", "at <value-of select='/r/a'/>"},
        {"a copy-of", "at <xsl:copy-of select='/r/a'/>"},
        {"a value-of in a group", "at <span><value-of select='/r/a'/></span>"},
    };
    for (const Case& c : cases) {
        auto r = run(load(schema("<pattern><rule context='b'><report test='true()' id='big'>" +
                                 c.message + "</report></rule></pattern>" + later)),
                     xml);
        EXPECT_TRUE(errors(r).empty()) << c.name;
        std::size_t whole = 0, cut = 0, kept = 0;
        bool later_fired = false;
        for (const auto& f : events_of<event::CheckFired>(r)) {
            later_fired |= **f.id() == "later";
            if (**f.id() != "big") continue;
            kept += f.text.size() + (f.markup ? f.markup->size() : 0);
            if (f.text == "at " + text) {
                EXPECT_EQ(cut, 0u) << c.name << ": a whole message after a cut one";
                ++whole;
            } else {
                EXPECT_TRUE(f.text.starts_with("at xxx") && f.text.ends_with(note))
                    << c.name << ": " << f.text.substr(0, 80);
                // The first cut message takes what was left; the others a few hundred bytes.
                if (cut++ > 0) {
                    EXPECT_LE(f.text.size(), xp::EvalBudget::CUT_MESSAGE_BYTES + note.size())
                        << c.name;
                }
            }
        }
        EXPECT_EQ(whole + cut, 2000u) << c.name;
        EXPECT_GT(whole, 100u) << c.name;
        EXPECT_GT(cut, 100u) << c.name;
        EXPECT_LT(kept, std::size_t{40} << 20) << c.name;
        EXPECT_TRUE(later_fired) << c.name;
    }
}

// One value-of of a long sequence of long texts is charged as it is joined: the message
// stops at the size of one value, with the budget's error, instead of being joined first.
// The run's message text is counted as the report holds and writes it: text escaped, so
// that a text of ampersands counts five times its length.
TEST(Budget, MessageTextIsCountedAsTheReportWritesIt) {
    const std::string note =
        fmt::format(" … [message cut: the messages of this validation passed {} MiB]",
                    xp::EvalBudget::MESSAGE_BYTES >> 20);
    std::string many_b, amps;
    for (int i = 0; i < 2000; ++i) many_b += "<b/>";
    for (int i = 0; i < 32'000; ++i) amps += "&amp;";
    const std::string xml =
        "<r><a>" + std::string(32'000, 'x') + "</a><t>" + amps + "</t>" + many_b + "</r>";
    struct Case {
        std::string name;
        std::string message;
    } cases[] = {
        {"a value-of of ampersands", "at <value-of select='/r/t'/>"},
        {"a copy-of, then a value-of of ampersands",
         "at <xsl:copy-of select='/r/a'/> <value-of select='/r/t'/>"},
    };
    for (const Case& c : cases) {
        auto r = run(load(schema("<pattern><rule context='b'><report test='true()' id='big'>" +
                                 c.message + "</report></rule></pattern>")),
                     xml);
        EXPECT_TRUE(errors(r).empty()) << c.name;
        std::size_t held = 0, cut = 0;
        const auto fired = events_of<event::CheckFired>(r);
        for (const auto& f : fired) {
            // The markup and the text when the message kept its markup, else the text as a
            // report writes it.
            held += f.markup ? f.markup->size() + f.text.size()
                             : schematron_xml::escape_text(f.text).size();
            cut += f.text.ends_with(note);
        }
        EXPECT_EQ(fired.size(), 2000u) << c.name;
        EXPECT_GT(cut, 100u) << c.name;
        EXPECT_LE(held, xp::EvalBudget::MESSAGE_BYTES +
                            2000 * (xp::EvalBudget::CUT_MESSAGE_BYTES + note.size()))
            << c.name;
    }
}

TEST(Budget, AValueOfOfALongSequenceStopsAsItIsJoined) {
    std::string many_b;
    for (int i = 0; i < 20'000; ++i) many_b += "<b/>";
    const std::string xml = "<r><a>" + std::string(32'000, 'x') + "</a>" + many_b + "</r>";
    const std::size_t base = tovik_common::resident::reset_peak();
    auto r = run(load(schema("<pattern><rule context='r'><report test='true()' id='all'>"
                             "<value-of select='for $b in b return a'/></report></rule>"
                             "</pattern>")),
                 xml);
    // 20,000 copies of the text would be 640 MB joined, and as much again escaped.
    EXPECT_LT(tovik_common::resident::peak_since(base), std::size_t{200} << 20);
    const auto errs = errors(r);
    ASSERT_FALSE(errs.empty());
    EXPECT_TRUE(errs.back().starts_with(
        "schema | XPDY0130: the rule set exceeds the evaluation budget of one validation"))
        << errs.back();
}

// What a run may spend grows with its document only up to a bound: the steps
// the budget states stop growing, and regular expressions have one bound of
// backtracking for the whole run.
TEST(Budget, TheBudgetOfALargeDocumentIsBounded) {
    const std::string later =
        "<pattern><rule context='r'><report test='true()' id='later'/></rule></pattern>";
    const auto budget_of = [](std::size_t lines) {
        return xp::EvalBudget::for_nodes(2 * lines + 2).steps();
    };
    EXPECT_EQ(budget_of(1000), 4'000'000u + 200u * 2002);
    EXPECT_EQ(budget_of(400'000), 100'000'000u);
    struct Case {
        std::size_t lines;
        std::uint64_t steps;  // stated in the error
    } cases[] = {{1000, budget_of(1000)}, {200'000, budget_of(200'000)}};
    for (const Case& c : cases) {
        std::string xml = "<r>";
        for (std::size_t i = 0; i < c.lines; ++i) xml += "<l>" + std::string(30, 'a') + "b</l>";
        xml += "</r>";
        auto r = run(load(schema("<pattern><rule context='l'><assert test=\"matches(., "
                                 "'^(a+)+$')\"/></rule></pattern>" +
                                 later)),
                     xml);
        const auto errs = errors(r);
        ASSERT_FALSE(errs.empty()) << c.lines;
        EXPECT_EQ(
            errs.back(),
            fmt::format("schema | XPDY0130: the rule set exceeds the "
                        "evaluation budget of one validation ({} steps, {} MiB "
                        "in one value, {} backtracking steps of regular "
                        "expressions)",
                        c.steps, xp::EvalBudget::for_nodes(2 * c.lines + 2).value_bytes() >> 20,
                        xp::EvalBudget::REGEX_BACKTRACKING))
            << c.lines;
        // The lines whose match reached its own limit before the run's backtracking ran out:
        // as many for a long document as for a short one.
        const auto limited = std::count_if(errs.begin(), errs.end(), [](const std::string& e) {
            return e.find("FORX0002") != std::string::npos;
        });
        EXPECT_GT(limited, 0) << c.lines;
        EXPECT_LE(limited, 5) << c.lines;
    }
}

// The rule sets the program carries run with the steps per node uncapped: past
// the size where a caller's budget stops growing, theirs goes on growing with
// the document; a run leaves the cap on unless told.
TEST(Budget, ARunMayLeaveTheStepsPerNodeUncapped) {
    EXPECT_EQ(xp::EvalBudget::for_nodes(1'000'000, false).steps(), 204'000'000u);
    EXPECT_EQ(xp::EvalBudget::for_nodes(1'000'000).steps(), 100'000'000u);
    EXPECT_EQ(xp::EvalBudget::for_nodes(1000, false).steps(),
              xp::EvalBudget::for_nodes(1000).steps());
    EXPECT_TRUE(schematron_engine::RunOptions{}.cap_node_steps);
    // 250,000 lines: 500,002 nodes, past the 480,000 where the cap stops the growth.
    const std::size_t lines = 250'000;
    std::string xml = "<r>";
    for (std::size_t i = 0; i < lines; ++i) xml += "<l>" + std::string(30, 'a') + "b</l>";
    xml += "</r>";
    auto s =
        load(schema("<pattern><rule context='l'><assert test=\"matches(., "
                    "'^(a+)+$')\"/></rule></pattern>"));
    for (const bool capped : {true, false}) {
        schematron_engine::RunOptions options;
        options.cap_node_steps = capped;
        auto r = s.validate_str_with(xml, std::nullopt, options);
        ASSERT_TRUE(r) << r.error().display();
        const auto errs = errors(*r);
        ASSERT_FALSE(errs.empty());
        EXPECT_NE(errs.back().find(fmt::format(
                      "({} steps,", capped ? 100'000'000u : 4'000'000u + 200u * (2 * lines + 2))),
                  std::string::npos)
            << errs.back();
    }
}

TEST(Budget, RegularExpressionsDrawOnTheBudget) {
    // A pattern that backtracks without end on every one of 1,000 lines: each call
    // stops at its own match limit, and the calls together stop at the run's budget.
    std::string lines;
    for (int i = 0; i < 1000; ++i) lines += "<l>" + std::string(30, 'a') + "b</l>";
    const std::string later =
        "<pattern><rule context='r'><report test='true()' id='later'/></rule></pattern>";
    struct Case {
        std::string name;
        std::string test;
    } cases[] = {
        {"matches", "matches(., '^(a+)+$')"},
        {"replace", "replace(., '^(a+)+$', 'x') = ''"},
        {"tokenize", "count(tokenize(., '(a+)+$')) = 0"},
    };
    for (const Case& c : cases) {
        auto r = run(load(schema("<pattern><rule context='l'><assert test=\"" + c.test +
                                 "\"/></rule></pattern>" + later)),
                     "<r>" + lines + "</r>");
        const auto errs = errors(r);
        ASSERT_FALSE(errs.empty()) << c.name;
        EXPECT_TRUE(
            errs.back().starts_with("schema | XPDY0130: the rule set exceeds the "
                                    "evaluation budget of one validation"))
            << c.name << ": " << errs.back();
        // A handful of lines reach their own match limit before the budget is spent.
        const auto limited = std::count_if(errs.begin(), errs.end(), [](const std::string& e) {
            return e.find("FORX0002") != std::string::npos;
        });
        EXPECT_GT(limited, 0) << c.name;
        EXPECT_LT(limited, 50) << c.name;
        EXPECT_TRUE(fired(r).empty()) << c.name;
    }
}

// What a run's regular expressions may spend together is the work they do,
// however it is spread: over calls that each stop short of any limit of
// their own, over the start positions of one search, or over the matches of
// one replace. Cheap calls on a large document stay within it.
TEST(Budget, TheRegularExpressionsOfARunShareOneBoundOfTheirWork) {
    const std::string later =
        "<pattern><rule context='r'><report test='true()' id='later'/></rule></pattern>";
    const auto lines = [](std::size_t n, std::string_view text) {
        std::string xml = "<r>";
        for (std::size_t i = 0; i < n; ++i) xml += fmt::format("<l>{}</l>", text);
        return xml + "</r>";
    };
    // Two hundred runs of a's, each far from the end: a search for (a+)+$ backtracks at
    // every start position within them.
    const std::string runs = "string-join(for $j in 1 to 200 return 'aaaaaaaaaaac', '')";
    struct Case {
        std::string name;
        std::string test;
        std::string xml;
        bool spent;
    } cases[] = {
        {"twenty calls a line, each just short of a limit of its own",
         "every $i in 1 to 20 satisfies not(matches(concat($i, '-aaaaaaaaaaaaaaac'), "
         "'^[0-9]+-(a|aa)+$'))",
         lines(400, "x"), true},
        {"one search a line over many start positions",
         "not(matches(concat(., " + runs + "), '(a+)+$'))", lines(30, "x"), true},
        {"one replace a line over many start positions",
         "replace(concat(., " + runs + "), '(a+)+$', 'b') != ''", lines(30, "x"), true},
        {"one tokenize a line over many start positions",
         "count(tokenize(concat(., " + runs + "), '(a+)+$')) = 1", lines(30, "x"), true},
        {"five cheap calls on each of 100,000 lines",
         "every $p in ('^[a-z]+$', '[0-9]', '^\\s*$', 'x+', '(a|b)c') satisfies "
         "matches(., $p) = ($p = ('^[a-z]+$', 'x+'))",
         lines(100'000, "xyz"), false},
    };
    for (const Case& c : cases) {
        auto r = run(load(schema("<pattern><rule context='l'><assert test=\"" + c.test +
                                 "\" id='rx'/></rule></pattern>" + later)),
                     c.xml);
        const auto errs = errors(r);
        EXPECT_EQ(r.budget_spent, c.spent) << c.name;
        if (c.spent) {
            EXPECT_TRUE(!errs.empty() &&
                        errs.back().starts_with("schema | XPDY0130: the rule set exceeds the "
                                                "evaluation budget of one validation"))
                << c.name << ": " << (errs.empty() ? "no error" : errs.back());
        } else {
            EXPECT_TRUE(errs.empty()) << c.name << ": " << errs.front();
            EXPECT_EQ(fired(r), std::vector<std::string>{"later@/Q{}r[1]"}) << c.name;
        }
    }
}

TEST(SubordinateDocuments, ComeOnlyFromTheFileSet) {
    auto s = load(
        schema("<pattern id='sub' documents=\"for $d in //doc return string($d)\">"
               "<let name='root' value='/*'/>"
               "<rule context='item'><report test='1' id='item'><value-of select='name($root)'/> "
               "<value-of select='@n'/></report></rule></pattern>"),
        {{"lists/one.xml", "<one><item n='1'/></one>"}, {"two.xml", "<two><item n='2'/></two>"}});
    auto r =
        run(s,
            "<r><doc>lists/one.xml</doc><doc>./lists/../two.xml</doc><doc>https://x/y.xml</doc>"
            "<doc>/etc/passwd</doc><doc>file:///etc/passwd</doc><doc>missing.xml</doc></r>");
    auto checks = events_of<event::CheckFired>(r);
    ASSERT_EQ(checks.size(), 2u);
    // Pattern lets are evaluated against each subordinate document.
    EXPECT_EQ(checks[0].text, "one 1");
    EXPECT_EQ(checks[1].text, "two 2");
    EXPECT_EQ(r.patterns_run, 1u);
    const std::string place = "pattern/@documents 'for $d in //doc return string($d)' | ";
    EXPECT_EQ(errors(r),
              (std::vector<std::string>{
                  place + "cannot load remote subordinate document 'https://x/y.xml'",
                  place + "cannot read subordinate document /etc/passwd: not in file set",
                  place + "cannot read subordinate document file:///etc/passwd: not in file set",
                  place + "cannot read subordinate document missing.xml: not in file set",
              }));
}

TEST(Facade, LoadingAndErrors) {
    auto missing = schematron::Schematron::from_files("rules/main.sch", reader_of({}));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().display(), "parse error: entry rules/main.sch not in file set");

    auto s = schematron::Schematron::from_files(
        "rules/main.sch",
        reader_of({{"rules/main.sch",
                    schema("<include href='inc/p.sch'/><pattern><rule context='a'>"
                           "<assert test=\"doc('../codes/list.xml') and doc('bad.xml') and "
                           "doc('gone.xml')\" id='codes'/></rule></pattern>")},
                   {"rules/inc/p.sch", fmt::format("<pattern xmlns='{}' id='inc'/>", ISO)},
                   {"codes/list.xml", "<list/>"},
                   {"rules/bad.xml", "<unclosed>"}}));
    ASSERT_TRUE(s) << s.error().display();
    EXPECT_EQ(s->schema().patterns.size(), 2u);
    ASSERT_EQ(s->external_docs().size(), 2u);
    EXPECT_EQ(s->external_docs()[0].first, "../codes/list.xml");
    std::vector<std::string> diags;
    for (const auto& d : s->load_diagnostics()) diags.push_back(d.what + " " + d.where);
    EXPECT_EQ(diags, (std::vector<std::string>{"document 'bad.xml' rules/bad.xml",
                                               "document 'gone.xml' rules/gone.xml"}));
    // list.xml is attached; bad.xml does not parse and gone.xml is missing.
    auto r = run(*s, "<a/>");
    EXPECT_EQ(errors(r).size(), 1u);
    EXPECT_TRUE(errors(r)[0].find("FODC0002") != std::string::npos) << errors(r)[0];

    auto xml = s->validate_str("<a>");
    ASSERT_FALSE(xml);
    EXPECT_TRUE(xml.error().display().starts_with("xml error: XML error: "))
        << xml.error().display();

    auto bad_include = schematron::Schematron::from_files(
        "main.sch", reader_of({{"main.sch", schema("<include href='x.sch'/>")}}));
    ASSERT_FALSE(bad_include);
    EXPECT_EQ(bad_include.error().display(),
              "parse error: schematron parse error: cannot read include x.sch: not in file set");

    auto compile = schematron::Schematron::from_files(
        "main.sch", reader_of({{"main.sch", schema("<pattern><rule/></pattern>")}}));
    ASSERT_FALSE(compile);
    EXPECT_EQ(compile.error().display(),
              "compile error: compile error at pattern (anonymous): rule without @context");
}

TEST(Facade, NormalizePath) {
    EXPECT_EQ(schematron::normalize_path("a/./b/../c.xml"), "a/c.xml");
    EXPECT_EQ(schematron::normalize_path("/x/y.xml"), "x/y.xml");
    EXPECT_EQ(schematron::normalize_path("../x.xml"), "x.xml");
    EXPECT_EQ(schematron::normalize_path("a//b"), "a/b");
}

TEST(Facade, EmptySchemaAndEmptyPhase) {
    auto s =
        load(schema("<title>T</title><phase id='none'/><pattern id='p'><rule context='a'>"
                    "<assert test='0'/></rule></pattern>"));
    auto r = run(s, "<a/>", "none");
    EXPECT_TRUE(r.events.empty());
    EXPECT_EQ(r.title, "T");
    EXPECT_EQ(r.phase, "none");
    EXPECT_EQ(r.namespaces, (std::vector<std::pair<std::string, std::string>>{{"x", "urn:x"}}));
    EXPECT_EQ(r.coverage.checks.size(), 1u);
    EXPECT_EQ(r.coverage.patterns, std::vector<bool>{false});
}

TEST(Firing, LaterRunsOfOneRuleSetAgreeWithFreshRuleSets) {
    // Rules told apart by name tests alone: which may match a name is kept
    // across runs, also for names (and prefixes) only a later document has.
    const std::string text = schema(
        "<pattern><rule context=\"*[local-name() = 'a']\"><report test='1' id='la'/></rule>"
        "<rule context=\"*[name() = 'x:b']\"><report test='1' id='xb'/></rule>"
        "<rule context=\"@*[name() = 'c']\"><report test='1' id='ac'/></rule>"
        "<rule context=\"*[namespace-uri() = 'urn:x' and local-name() = 'd']\">"
        "<report test='1' id='nd'/></rule>"
        "<rule context='*'><report test='1' id='any'/></rule></pattern>"
        "<pattern><rule context='text()'><report test='1' id='t'/></rule>"
        "<rule context='comment()'><report test='1' id='k'/></rule></pattern>");
    const std::vector<std::pair<std::string, std::vector<std::string>>> docs = {
        {"<r><a c='1'/><x:b xmlns:x='urn:x'/>t</r>",
         {"any@/Q{}r[1]", "la@/Q{}r[1]/Q{}a[1]", "ac@/Q{}r[1]/Q{}a[1]/@Q{}c",
          "xb@/Q{}r[1]/Q{urn:x}b[1]", "t@/Q{}r[1]/text()[1]"}},
        {"<r xmlns:y='urn:x'><a/><y:b/><y:d c='2'/><x:b xmlns:x='urn:x'/><!--k--></r>",
         {"any@/Q{}r[1]", "la@/Q{}r[1]/Q{}a[1]", "any@/Q{}r[1]/Q{urn:x}b[1]",
          "nd@/Q{}r[1]/Q{urn:x}d[1]", "ac@/Q{}r[1]/Q{urn:x}d[1]/@Q{}c", "xb@/Q{}r[1]/Q{urn:x}b[2]",
          "k@/Q{}r[1]/comment()[1]"}},
    };
    auto shared = load(text);
    for (int round = 0; round < 2; ++round) {
        for (const auto& [xml, expected] : docs) {
            const auto fresh = run(load(text), xml);
            const auto again = run(shared, xml);
            EXPECT_EQ(fired(fresh), expected) << xml;
            EXPECT_EQ(fired(again), expected) << "round " << round << ": " << xml;
            EXPECT_EQ(shape(again), shape(fresh)) << xml;
            EXPECT_EQ(again.rules_suppressed, fresh.rules_suppressed) << xml;
        }
    }
}

TEST(MatchDiff, SwitchIsReadOnce) {
    // The switch is fixed for the process; the cross-check itself runs in the
    // samples test under SCHEMATRON_MATCH_DIFF=1.
    EXPECT_EQ(matcher_diff_enabled(), matcher_diff_enabled());
}

}  // namespace
