#include <gtest/gtest.h>

#include <fmt/format.h>

#include <zandor_profile/profile.hpp>

namespace {

using zandor_profile::Profile;
using zandor_profile::Reference;
using zandor_profile::RuleId;

constexpr std::string_view FULL = R"(<?xml version="1.0" encoding="utf-8"?>
<p:profile xmlns:p="http://example.org/profiles" flavour="PDFA_1_B">
  <p:details creator="tovik" created="2026-01-01">
    <p:name>  PDF/A-1B rules </p:name>
    <p:description>All rules</p:description>
  </p:details>
  <p:hash>ignored</p:hash>
  <p:rules>
    <p:rule object="CosDocument" deferred="true" tags="a, b,">
      <p:id specification="ISO_19005_1" clause="6.1.2" testNumber="+7"/>
      <p:description>The header</p:description>
      <p:test>  headerOffset == 0 &amp;&amp; headerVersion != '' </p:test>
      <p:error>
        <p:message>File header %1 (offset = %2)</p:message>
        <p:arguments><p:argument> header </p:argument><p:argument>headerOffset</p:argument></p:arguments>
      </p:error>
      <p:references>
        <p:reference specification="ISO 32000-1:2008" clause="7.5.2"/>
        <p:reference clause="7.5.3"/>
      </p:references>
    </p:rule>
    <p:rule object="PDPage" deferred="True"><p:id specification="S" clause="1" testNumber="2"/></p:rule>
    <other/>
  </p:rules>
  <p:variables>
    <p:variable name="pages" object="PDPage"><p:defaultValue>0</p:defaultValue><p:value>pages + 1</p:value></p:variable>
  </p:variables>
</p:profile>)";

TEST(Profile, ReadsEveryPart) {
    auto p = Profile::from_xml(FULL);
    ASSERT_TRUE(p) << p.error().display();
    EXPECT_EQ(p->flavour, "PDFA_1_B");
    EXPECT_EQ(p->name, "PDF/A-1B rules");
    EXPECT_EQ(p->description, "All rules");
    EXPECT_EQ(p->creator, "tovik");
    ASSERT_EQ(p->rules.size(), 2u);
    const auto& r = p->rules[0];
    EXPECT_EQ(r.object, "CosDocument");
    EXPECT_TRUE(r.deferred);
    EXPECT_EQ(r.tags, (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(r.id, (RuleId{"ISO_19005_1", "6.1.2", 7}));
    EXPECT_EQ(r.id.display(), "ISO_19005_1 6.1.2-t7");
    EXPECT_EQ(r.description, "The header");
    EXPECT_EQ(r.test, "headerOffset == 0 && headerVersion != ''");
    EXPECT_EQ(r.error.message, "File header %1 (offset = %2)");
    EXPECT_EQ(r.error.arguments, (std::vector<std::string>{"header", "headerOffset"}));
    EXPECT_EQ(r.references, (std::vector<Reference>{{"ISO 32000-1:2008", "7.5.2"}, {"", "7.5.3"}}));
    const auto& bare = p->rules[1];
    EXPECT_FALSE(bare.deferred);
    EXPECT_TRUE(bare.tags.empty());
    EXPECT_TRUE(bare.error.message.empty());
    EXPECT_TRUE(bare.error.arguments.empty());
    EXPECT_TRUE(bare.test.empty());
    ASSERT_EQ(p->variables.size(), 1u);
    EXPECT_EQ(p->variables[0].name, "pages");
    EXPECT_EQ(p->variables[0].object, "PDPage");
    EXPECT_EQ(p->variables[0].default_value, "0");
    EXPECT_EQ(p->variables[0].value, "pages + 1");
    EXPECT_EQ((RuleId{"ISO_19005_3", "6.1.2", 1}).display(), "ISO_19005_3 6.1.2-t1");
}

TEST(Profile, EmptyProfileAndDetailsDefaults) {
    auto p = Profile::from_xml("<profile><rules/></profile>");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->flavour, "");
    EXPECT_EQ(p->name, "");
    EXPECT_TRUE(p->rules.empty());
    EXPECT_TRUE(p->variables.empty());
    auto tags = Profile::from_xml(
        R"(<profile><rules><rule object="A" tags=""><id specification="S" clause="1" testNumber="1"/></rule></rules></profile>)");
    ASSERT_TRUE(tags);
    EXPECT_EQ(tags->rules[0].tags, std::vector<std::string>{""});
}

std::string rule_error(std::string_view rule) {
    auto p = Profile::from_xml(fmt::format("<profile><rules>{}</rules></profile>", rule));
    return p ? std::string("OK") : p.error().display();
}

TEST(Profile, Errors) {
    const std::pair<std::string_view, std::string_view> rules[] = {
        {"<rule/>", "ungültiges Profil: Regel ohne <id>"},
        {"<rule><id specification='S' clause='1' testNumber='1'/></rule>",
         "ungültiges Profil: <rule> ohne Attribut 'object'"},
        {"<rule object='A'><id clause='1' testNumber='1'/></rule>",
         "ungültiges Profil: <id> ohne Attribut 'specification'"},
        {"<rule object='A'><id specification='S' testNumber='1'/></rule>",
         "ungültiges Profil: <id> ohne Attribut 'clause'"},
        {"<rule object='A'><id specification='S' clause='1'/></rule>",
         "ungültiges Profil: <id> ohne Attribut 'testNumber'"},
        {"<rule object='A'><id specification='S' clause='1' testNumber=''/></rule>",
         "ungültiges Profil: testNumber ist keine Zahl"},
        {"<rule object='A'><id specification='S' clause='1' testNumber='-1'/></rule>",
         "ungültiges Profil: testNumber ist keine Zahl"},
        {"<rule object='A'><id specification='S' clause='1' testNumber='7a'/></rule>",
         "ungültiges Profil: testNumber ist keine Zahl"},
        {"<rule object='A'><id specification='S' clause='1' testNumber='4294967296'/></rule>",
         "ungültiges Profil: testNumber ist keine Zahl"},
        {"<rule object='A'><id specification='S' clause='1' testNumber='4294967295'/></rule>",
         "OK"},
    };
    for (const auto& [rule, expected] : rules) EXPECT_EQ(rule_error(rule), expected) << rule;

    const std::pair<std::string_view, std::string_view> docs[] = {
        {"<profiles/>", "ungültiges Profil: Wurzelelement 'profile' erwartet, gefunden 'profiles'"},
        {"<profile><variables><variable object='A'/></variables></profile>",
         "ungültiges Profil: <variable> ohne Attribut 'name'"},
        {"<profile><variables><variable name='v'/></variables></profile>",
         "ungültiges Profil: <variable> ohne Attribut 'object'"},
    };
    for (const auto& [doc, expected] : docs) {
        auto p = Profile::from_xml(doc);
        ASSERT_FALSE(p) << doc;
        EXPECT_EQ(p.error().display(), expected);
    }
    auto dtd = Profile::from_xml("<!DOCTYPE profile [<!ENTITY x 'y'>]><profile/>");
    ASSERT_FALSE(dtd);
    EXPECT_EQ(dtd.error().kind, zandor_profile::ProfileError::Kind::Xml);
    EXPECT_TRUE(dtd.error().display().starts_with("XML-Fehler: ")) << dtd.error().display();
    EXPECT_EQ(Profile::from_xml("<profile>").error().kind, zandor_profile::ProfileError::Kind::Xml);
}

}  // namespace
