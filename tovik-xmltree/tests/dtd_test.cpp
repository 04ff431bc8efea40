#include <gtest/gtest.h>
#include <tovik_xmltree/tree.hpp>

#include <string>

namespace tovik_xmltree {
namespace {

Options with_dtd() {
    Options options;
    options.allow_dtd = true;
    return options;
}

TEST(Dtd, InternalEntitiesExpandInTextAndAttributes) {
    const std::string text =
        "<!DOCTYPE r [\n"
        "  <!ELEMENT r ANY>\n"
        "  <!ATTLIST r a CDATA #IMPLIED x CDATA '>'>\n"
        "  <!ENTITY name 'World'>\n"
        "  <!ENTITY greet 'Hello &name;&#33;'>\n"
        "  <!ENTITY tagged '<b t=\"&name;\">in</b>'>\n"
        "  <!ENTITY ws 'a\tb'>\n"
        "  <!ENTITY % pe 'ignored'>\n"
        "  <!ENTITY ext SYSTEM 'http://example.invalid/x'>\n"
        "  <!-- comment --><?pi x?>\n"
        "]>\n"
        "<r a='&greet; &ws;'>[&greet;]&tagged;end</r>";
    auto doc = Document::parse(text, with_dtd());
    ASSERT_TRUE(doc.has_value()) << doc.error().message();
    Node r = doc->root_element();
    EXPECT_EQ(r.attribute("a"), "Hello World! a b");
    Node t = r.first_child();
    EXPECT_EQ(t.text(), "[Hello World!]");
    const std::size_t first_ref = text.find("[&greet;]");
    EXPECT_EQ(t.range(), (Range{first_ref, first_ref + 9}));
    Node b = t.next_sibling();
    EXPECT_EQ(b.local_name(), "b");
    EXPECT_EQ(b.attribute("t"), "World");
    EXPECT_EQ(b.text_content(), "in");
    // A node from a replacement text carries the reference's range.
    const std::size_t tagged = text.find("&tagged;");
    EXPECT_EQ(b.range(), (Range{tagged, tagged + 8}));
    EXPECT_EQ(b.next_sibling().text(), "end");
    EXPECT_EQ(r.text_content(), "[Hello World!]inend");
}

TEST(Dtd, ParameterEntitiesBetweenDeclarationsAreRead) {
    auto doc = Document::parse(
        "<!DOCTYPE r [<!ENTITY % decls '<!ENTITY x \"from a parameter entity\">'> %decls;"
        "<!ENTITY % far SYSTEM 'http://example.invalid/d.ent'> %far;]><r>&x;</r>",
        with_dtd());
    ASSERT_TRUE(doc.has_value()) << doc.error().message();
    EXPECT_EQ(doc->root_element().text_content(), "from a parameter entity");

    auto loop = Document::parse("<!DOCTYPE r [<!ENTITY % a '%a;'>]><r/>", with_dtd());
    ASSERT_FALSE(loop.has_value());
    EXPECT_EQ(loop.error().kind, ErrorKind::UnknownToken);  // not allowed in an entity value

    auto self = Document::parse("<!DOCTYPE r [<!ENTITY % a '&#37;a;'> %a;]><r/>", with_dtd());
    ASSERT_FALSE(self.has_value());
    EXPECT_EQ(self.error().kind, ErrorKind::EntityReferenceLoop);
}

TEST(Dtd, ExternalEntitiesAreNeverLoaded) {
    auto doc = Document::parse(
        "<!DOCTYPE r SYSTEM 'file:///etc/passwd' [<!ENTITY x SYSTEM 'file:///etc/passwd'>]>"
        "<r>&x;</r>",
        with_dtd());
    ASSERT_FALSE(doc.has_value());
    EXPECT_EQ(doc.error().kind, ErrorKind::UnknownEntityReference);
}

TEST(Dtd, RefusedByDefault) {
    auto doc = Document::parse("<?xml version='1.0'?>\n<!DOCTYPE r [<!ENTITY a 'b'>]><r/>");
    ASSERT_FALSE(doc.has_value());
    EXPECT_EQ(doc.error().kind, ErrorKind::DtdDetected);
}

std::string billion_laughs() {
    std::string text = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n";
    for (int i = 1; i <= 9; ++i) {
        text += " <!ENTITY lol" + std::to_string(i) + " \"";
        for (int j = 0; j < 10; ++j)
            text += i == 1 ? "&lol;" : "&lol" + std::to_string(i - 1) + ";";
        text += "\">\n";
    }
    text += "]>\n<lolz>&lol9;</lolz>\n";
    return text;
}

TEST(Dtd, BillionLaughsStopsAtTheExpansionLimit) {
    const std::string text = billion_laughs();
    auto doc = Document::parse(text, with_dtd());
    ASSERT_FALSE(doc.has_value());
    EXPECT_EQ(doc.error().kind, ErrorKind::EntityExpansionLimitReached);
    EXPECT_EQ(doc.error().message(), "entity expansion limit reached at 14:7");

    // Within the limit the same construction expands fully.
    Options small = with_dtd();
    std::string three = text;
    three.replace(three.find("&lol9;</lolz>"), 6, "&lol3;");
    auto ok = Document::parse(three, small);
    ASSERT_TRUE(ok.has_value()) << ok.error().message();
    EXPECT_EQ(ok->root_element().text_content().size(), 3000u);
}

TEST(Dtd, ManyEmptyExpansionsAlsoCount) {
    std::string text = "<!DOCTYPE r [<!ENTITY e ''>";
    text += "<!ENTITY f '";
    for (int i = 0; i < 1000; ++i) text += "&e;";
    text += "'><!ENTITY g '";
    for (int i = 0; i < 1000; ++i) text += "&f;";
    text += "'>]><r>&g;&g;&g;</r>";
    auto doc = Document::parse(text, with_dtd());
    ASSERT_FALSE(doc.has_value());
    EXPECT_EQ(doc.error().kind, ErrorKind::EntityExpansionLimitReached);
}

TEST(Dtd, DeepEntityNestingIsALoop) {
    std::string text = "<!DOCTYPE r [<!ENTITY e0 'x'>";
    for (int i = 1; i <= 12; ++i) {
        text += "<!ENTITY e" + std::to_string(i) + " '&e" + std::to_string(i - 1) + ";'>";
    }
    text += "]><r>&e12;</r>";
    auto doc = Document::parse(text, with_dtd());
    ASSERT_FALSE(doc.has_value());
    EXPECT_EQ(doc.error().kind, ErrorKind::EntityReferenceLoop);
    Options deeper = with_dtd();
    deeper.entity_depth_limit = 20;
    auto ok = Document::parse(text, deeper);
    ASSERT_TRUE(ok.has_value()) << ok.error().message();
    EXPECT_EQ(ok->root_element().text_content(), "x");
}

}  // namespace
}  // namespace tovik_xmltree
