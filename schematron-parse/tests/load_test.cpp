#include <schematron_parse/load.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

namespace m = schematron_model;
using namespace schematron_parse;

constexpr std::string_view ISO = "http://purl.oclc.org/dsdl/schematron";

// A reader over an in-memory file set that records the paths asked for.
struct Files {
    std::map<std::string, std::string> files;
    std::vector<std::string> asked;
    IncludeReader reader() {
        return [this](std::string_view path) -> std::expected<std::string, std::string> {
            asked.emplace_back(path);
            std::string_view name = path;
            while (name.starts_with("./")) name.remove_prefix(2);
            auto it = files.find(std::string(name));
            if (it == files.end()) return std::unexpected("not in file set");
            return it->second;
        };
    }
};

std::string schema(std::string_view body) {
    return fmt::format(
        "<schema xmlns=\"{}\" xmlns:xi=\"http://www.w3.org/2001/XInclude\">{}</schema>", ISO, body);
}

TEST(Includes, TextWithoutIncludesComesBackByteForByte) {
    Files f;
    const std::string text = "<?xml version='1.0'?>\n<!-- c --><a  x = 'y' >&amp;<b/></a>\n";
    auto out = resolve_includes(text, "", 0, f.reader());
    ASSERT_TRUE(out) << out.error().display();
    EXPECT_EQ(*out, text);
    EXPECT_TRUE(f.asked.empty());
}

TEST(Includes, SplicesEachAtItsPlaceWithPathsRelativeToTheIncluder) {
    Files f;
    f.files["dir/a.sch"] = fmt::format(
        "<pattern xmlns='{}' id='long-pattern-name'><include href='sub/r.sch'/></pattern>", ISO);
    f.files["dir/sub/r.sch"] = fmt::format("<rule xmlns='{}' context='x'/>", ISO);
    f.files["dir/b.sch"] = fmt::format("<pattern xmlns='{}' id='b'/>", ISO);
    f.files["dir/frag.sch"] =
        fmt::format("<lib xmlns='{}'><pattern id='one'/><pattern xml:id='two'/></lib>", ISO);
    auto out =
        resolve_includes(schema("<include href='a.sch'/><title>T</title><xi:include href='b.sch'/>"
                                "<include href='frag.sch#two'/>"),
                         "dir", 0, f.reader());
    ASSERT_TRUE(out) << out.error().display();
    EXPECT_EQ(f.asked, (std::vector<std::string>{"dir/a.sch", "dir/sub/r.sch", "dir/b.sch",
                                                 "dir/frag.sch"}));
    auto s = parse_str(*out);
    ASSERT_TRUE(s) << s.error().display();
    ASSERT_EQ(s->patterns.size(), 3u);
    EXPECT_EQ(s->patterns[0].id, "long-pattern-name");
    EXPECT_EQ(s->patterns[0].rules.size(), 1u);
    EXPECT_EQ(s->patterns[1].id, "b");
    EXPECT_EQ(s->patterns[2].id, std::nullopt);  // xml:id is not a pattern id
    EXPECT_EQ(s->title, "T");
}

TEST(Includes, ExtendsWithHrefSplicesTheChildrenOnly) {
    Files f;
    f.files["base.sch"] = fmt::format(
        "<rule xmlns='{}' id='outer'>text<let name='a' value='1'/><assert test='t'/></rule>", ISO);
    auto s = load_str_with(
        schema("<pattern><rule context='c'><extends href='base.sch'/></rule></pattern>"), "",
        f.reader());
    ASSERT_TRUE(s) << s.error().display();
    const m::Rule& r = s->patterns[0].rules[0];
    EXPECT_EQ(r.id, std::nullopt);
    EXPECT_EQ(r.lets.size(), 1u);
    EXPECT_EQ(r.assertions.size(), 1u);
}

TEST(Includes, InheritedLanguageIsWrittenOnTheSplicedElement) {
    auto doc = schematron_xml::Document::parse(
        "<a xml:lang='de\"x'><b  c='1'/><d xml:lang='fr'/><e/></a>");
    ASSERT_TRUE(doc);
    const auto kids = doc->children(*doc->root_element());
    // Inserted right after the element name, the rest as standalone serialization gives it.
    const std::string b = doc->serialize_node_standalone(kids[0]);
    EXPECT_EQ(serialize_with_lang(*doc, kids[0]), "<b xml:lang=\"de&quot;x\"" + b.substr(2));
    EXPECT_EQ(serialize_with_lang(*doc, kids[1]), doc->serialize_node_standalone(kids[1]));
    const std::string e = doc->serialize_node_standalone(kids[2]);
    EXPECT_EQ(serialize_with_lang(*doc, kids[2]), "<e xml:lang=\"de&quot;x\"" + e.substr(2));
    EXPECT_EQ(serialize_with_lang(*doc, *doc->root_element()),
              doc->serialize_node_standalone(*doc->root_element()));
}

TEST(Includes, InheritedLanguageIsEscapedAsAnAttributeValue) {
    auto doc = schematron_xml::Document::parse("<a xml:lang='x&amp;&lt;y'><b/></a>");
    ASSERT_TRUE(doc);
    const auto b = doc->children(*doc->root_element())[0];
    EXPECT_EQ(serialize_with_lang(*doc, b),
              "<b xml:lang=\"x&amp;&lt;y\"" + doc->serialize_node_standalone(b).substr(2));
}

TEST(Includes, Failures) {
    Files f;
    f.files["self.sch"] = schema("<include href='self.sch'/>");
    f.files["bad.sch"] = "<a>";
    f.files["lib.sch"] = "<lib><x id='a'/></lib>";
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {schema("<include href='self.sch'/>"), "include nesting too deep (cycle?)"},
        {schema("<include/>"), "include without href"},
        {schema("<include href='missing.sch'/>"),
         "cannot read include missing.sch: not in file set"},
        // The included text is scanned for its own includes first, whose error comes back
        // unchanged.
        {schema("<include href='bad.sch'/>"), "XML error: "},
        {schema("<include href='lib.sch#nope'/>"), "fragment 'nope' not found in lib.sch"},
        {"<a", "XML error: "},
    };
    for (const Case& c : cases) {
        auto out = resolve_includes(c.text, "", 0, f.reader());
        ASSERT_FALSE(out) << c.text;
        EXPECT_TRUE(out.error().message.starts_with(c.message)) << out.error().message;
    }
}

// An included text that cannot hold an include of its own is read once, one
// that may is scanned for includes first: either way a text that does not
// parse gives the reader's message alone, and a text whose includes only a
// document type declaration brings still has them spliced.
TEST(Includes, IncludedTextsReadOnceOrScannedFirst) {
    Files f;
    f.files["inner.sch"] = fmt::format("<rule xmlns='{}' context='inner'/>", ISO);
    struct Case {
        std::string included;
        std::string message;                // empty: loads
        std::vector<std::string> contexts;  // of the pattern's rules
    } cases[] = {
        {"<a>", "XML error: the root node was opened but never closed", {}},
        {"<a>should include</a", "XML error: unexpected end of stream", {}},
        {"<a><include/></a", "XML error: unexpected end of stream", {}},
        {"<!DOCTYPE a><a></b>", "XML error: expected 'a' tag, not 'b' at 1:16", {}},
        {fmt::format("<rule xmlns='{}' context='x'>should include, extends</rule>", ISO),
         "",
         {"x"}},
        {fmt::format("<!DOCTYPE rule [<!ENTITY inc \"&#60;&#105;nclude xmlns='{0}' "
                     "href='inner.sch'/>\">]><rule xmlns='{0}' context='x'/>",
                     ISO),
         "",
         {"x"}},
        {fmt::format("<!DOCTYPE p [<!ENTITY inc \"&#60;&#105;nclude xmlns='{0}' "
                     "href='inner.sch'/>\">]><pattern xmlns='{0}'>&inc;</pattern>",
                     ISO),
         "",
         {"inner"}},
    };
    for (const Case& c : cases) {
        f.files["inc.sch"] = c.included;
        const bool rule = c.included.find("<rule") != std::string::npos;
        const std::string text = rule ? schema("<pattern><include href='inc.sch'/></pattern>")
                                      : schema("<include href='inc.sch'/>");
        auto out = load_str_with(text, "", f.reader());
        if (!c.message.empty()) {
            ASSERT_FALSE(out) << c.included;
            EXPECT_EQ(out.error().message, c.message) << c.included;
            continue;
        }
        ASSERT_TRUE(out) << c.included << ": " << out.error().display();
        ASSERT_EQ(out->patterns.size(), 1u) << c.included;
        std::vector<std::string> contexts;
        for (const m::Rule& r : out->patterns[0].rules) contexts.push_back(r.context.value_or(""));
        EXPECT_EQ(contexts, c.contexts) << c.included;
    }
}

// Includes read on several threads: the same text, or the same first failure
// in document order, as on one.
TEST(Includes, SeveralThreadsSpliceAsOne) {
    const std::map<std::string, std::string> files = {
        {"a.sch", fmt::format("<pattern xmlns='{}' id='a'><include href='n.sch'/></pattern>", ISO)},
        {"n.sch", fmt::format("<rule xmlns='{}' context='n'/>", ISO)},
        {"b.sch", fmt::format("<pattern xmlns='{}' id='b' xml:lang='de'/>", ISO)},
        {"lib.sch", fmt::format("<lib xmlns='{}'><pattern id='one'/><p xml:id='two'/></lib>", ISO)},
        {"bad.sch", "<a>"},
    };
    const IncludeReader reader =
        [&files](std::string_view path) -> std::expected<std::string, std::string> {
        auto it = files.find(std::string(path));
        if (it == files.end()) return std::unexpected("not in file set");
        return it->second;
    };
    const std::string_view cases[] = {
        "<include href='a.sch'/><title>T</title><xi:include href='b.sch'/>"
        "<include href='lib.sch#two'/><include href='a.sch'/>",
        "<include href='a.sch'/><include href='missing.sch'/><include href='bad.sch'/>",
        "<include href='a.sch'/><include href='bad.sch'/><include href='missing.sch'/>",
        "<include href='lib.sch#nope'/><include href='missing.sch'/>",
    };
    for (const std::string_view body : cases) {
        const std::string text = schema(body);
        const auto one = resolve_includes(text, "", 0, reader, 1);
        const auto four = resolve_includes(text, "", 0, reader, 4);
        ASSERT_EQ(one.has_value(), four.has_value()) << body;
        if (one) {
            EXPECT_EQ(*one, *four) << body;
        } else {
            EXPECT_EQ(one.error().message, four.error().message) << body;
        }
    }
}

TEST(Includes, SixteenNestedLevelsLoadSeventeenFail) {
    for (int levels : {16, 17}) {
        Files f;
        for (int i = 1; i <= levels; ++i) {
            f.files[fmt::format("f{}.sch", i)] =
                i < levels ? fmt::format("<w><include xmlns='{}' href='f{}.sch'/></w>", ISO, i + 1)
                           : "<leaf/>";
        }
        auto out = resolve_includes(schema("<include href='f1.sch'/>"), "", 0, f.reader());
        EXPECT_EQ(out.has_value(), levels == 16) << levels;
    }
}

TEST(Substitute, LongerNamesAndNameCharactersBlock) {
    const Params params{{"ab", "AB"}, {"a", "A"}};
    struct Case {
        std::string_view in, out;
    } cases[] = {
        {"$a $ab $abc", "A AB $abc"},
        {"$a.x $a_x $a-x $a/x $a)", "$a.x $a_x $a-x A/x A)"},
        {"$a\u00e9 $a\u0663 $a", "$a\u00e9 $a\u0663 A"},
        {"$$a", "$A"},
    };
    for (const Case& c : cases) EXPECT_EQ(substitute(c.in, params), c.out) << c.in;
    // The order of the list does not matter for prefixes.
    EXPECT_EQ(substitute("$ab $a", Params{{"a", "A"}, {"ab", "AB"}}), "AB A");
}

// Each parameter is replaced in the text the earlier ones left: a value may
// bring in a later parameter's name, or complete one, but never an earlier
// one's; names with characters that do not continue a name still match.
TEST(Substitute, LaterParametersSeeEarlierReplacements) {
    struct Case {
        Params params;
        std::string_view in, out;
    } cases[] = {
        {{{"a", "$b"}, {"b", "B"}}, "$a", "B"},
        {{{"b", "B"}, {"a", "$b"}}, "$a", "$b"},
        {{{"a", "b"}, {"b", "B"}}, "$$a", "B"},
        {{{"a", "$"}, {"b", "B"}}, "$ab $a b", "$ab $ b"},
        {{{"a", "x"}, {"xy", "Z"}}, "$a y $a", "x y x"},
        {{{"a", "1"}, {"a", "2"}}, "$a", "1"},
        {{{"a", "$a"}, {"a", "2"}}, "$a", "2"},
        {{{"p:q", "X"}, {"p", "P"}}, "$p:q $p:r", "X P:r"},
        {{{"\u00e9", "E"}}, "$\u00e9 $\u00e9a $\u00e9.", "E $\u00e9a $\u00e9."},
        {{{"", "E"}, {"a", "A"}}, "$a $", "A E"},
        {{{"a", "A"}}, "no dollar", "no dollar"},
    };
    for (const Case& c : cases) EXPECT_EQ(substitute(c.in, c.params), c.out) << c.in;
}

std::string abstract_fixture(std::string_view extra = "") {
    return schema(fmt::format(
        "<phase id='ph'><active pattern='abs'/><active pattern='i1'/></phase>"
        "<pattern abstract='true' id='abs'><title>Abstract</title>"
        "<let name='pl' value='$p'/>"
        "<rule context='$ctx' id='r1'><let name='rl' value='$p'/>"
        "<assert test='$p = 1' subject='$p' diagnostics='d' properties='pr'>"
        "<value-of select='$p'/> and $p</assert></rule>"
        "<rule abstract='true' id='ar'><assert test='inherited'/></rule></pattern>"
        "<pattern is-a='abs' id='i1'><param name='p' value='one'/><param name='ctx' value='a'/>"
        "<let name='own' value='1'/><rule context='ignored'/></pattern>"
        "<pattern is-a='abs' id='i2'><title>Second</title><param name='p' value='two'/>"
        "<param name='ctx' value='b'/></pattern>{}"
        "<diagnostics><diagnostic id='d'>Diag <value-of select='$p'/></diagnostic></diagnostics>"
        "<properties><property id='pr'>$p</property></properties>",
        extra));
}

TEST(Resolve, AbstractPatternsAreInstantiatedWithTheirParameters) {
    Files f;
    auto s = load_str_with(abstract_fixture(), "", f.reader());
    ASSERT_TRUE(s) << s.error().display();
    ASSERT_EQ(s->patterns.size(), 2u);
    EXPECT_EQ(s->phases[0].active, std::vector<std::string>{"i1"});

    const m::Pattern& p1 = s->patterns[0];
    EXPECT_EQ(p1.id, "i1");
    EXPECT_EQ(p1.title, "Abstract");
    EXPECT_FALSE(p1.abstract);
    EXPECT_FALSE(p1.is_a);
    ASSERT_EQ(p1.lets.size(), 2u);
    EXPECT_EQ(p1.lets[0].value, "one");
    EXPECT_EQ(p1.lets[1].name, "own");
    ASSERT_EQ(p1.rules.size(), 1u);  // the abstract rule is dropped, P's own rule not used
    const m::Rule& r = p1.rules[0];
    EXPECT_EQ(r.context, "a");
    EXPECT_EQ(r.lets[0].value, "one");
    const m::Assertion& a = r.assertions[0];
    EXPECT_EQ(a.test, "one = 1");
    EXPECT_EQ(a.subject, "one");
    EXPECT_EQ(a.message, (m::Message{{m::ValueOfPart{"one"}}, {m::TextPart{" and $p"}}}));
    EXPECT_EQ(a.diagnostics, std::vector<std::string>{"d\x01"
                                                      "1"});
    EXPECT_EQ(a.properties, std::vector<std::string>{"pr\x01"
                                                     "2"});

    const m::Pattern& p2 = s->patterns[1];
    EXPECT_EQ(p2.title, "Second");
    EXPECT_EQ(p2.rules[0].context, "b");
    EXPECT_EQ(p2.rules[0].assertions[0].diagnostics, std::vector<std::string>{"d\x01"
                                                                              "3"});

    ASSERT_EQ(s->diagnostics.size(), 3u);
    EXPECT_EQ(s->diagnostics[1].id,
              "d\x01"
              "1");
    EXPECT_EQ(s->diagnostics[1].message[1], (m::MessagePart{m::ValueOfPart{"one"}}));
    EXPECT_EQ(s->diagnostics[2].message[1], (m::MessagePart{m::ValueOfPart{"two"}}));
    ASSERT_EQ(s->properties.size(), 3u);
    EXPECT_EQ(s->properties[1].message[0], (m::MessagePart{m::TextPart{"$p"}}));
    EXPECT_TRUE(s->rules.empty());
}

TEST(Resolve, ExtendsInlinesInheritedContentInFront) {
    Files f;
    auto s = load_str_with(
        schema("<rules><rule abstract='true' id='x'><extends rule='y'/><let name='lx' value='1'/>"
               "<assert test='x'/></rule><rule abstract='true' id='y'><let name='ly' value='1'/>"
               "<assert test='y'/></rule><rule abstract='true' id='z'><assert test='z'/></rule>"
               "</rules><pattern><rule context='c'><extends rule='x'/><extends rule='z'/>"
               "<let name='own' value='1'/><assert test='own'/></rule></pattern>"),
        "", f.reader());
    ASSERT_TRUE(s) << s.error().display();
    const m::Rule& r = s->patterns[0].rules[0];
    std::vector<std::string> tests, lets;
    for (const auto& a : r.assertions) tests.push_back(a.test);
    for (const auto& l : r.lets) lets.push_back(l.name);
    EXPECT_EQ(tests, (std::vector<std::string>{"z", "y", "x", "own"}));
    EXPECT_EQ(lets, (std::vector<std::string>{"ly", "lx", "own"}));
    EXPECT_TRUE(r.extends.empty());
}

TEST(Resolve, Failures) {
    struct Case {
        std::string text;
        std::string message;
    } cases[] = {
        {schema("<pattern is-a='nope'/>"), "is-a references unknown abstract pattern 'nope'"},
        {schema(
             "<rules><rule abstract='true' id='x'/></rules>"
             "<pattern><rule context='c'><extends rule='x'/><extends rule='x'/></rule></pattern>"),
         "cyclic extends of rule 'x'"},
        {schema("<rules><rule abstract='true' id='x'><extends rule='x'/></rule></rules>"
                "<pattern><rule context='c'><extends rule='x'/></rule></pattern>"),
         "cyclic extends of rule 'x'"},
        {schema("<pattern><rule id='x' context='a'/><rule context='c'><extends rule='x'/></rule>"
                "</pattern>"),
         "extends references unknown rule 'x'"},
    };
    for (const Case& c : cases) {
        Files f;
        auto s = load_str_with(c.text, "", f.reader());
        ASSERT_FALSE(s) << c.text;
        EXPECT_EQ(s.error().message, c.message);
    }
}

}  // namespace
