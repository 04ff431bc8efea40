// Declarations of the internal subset as events: content models, attribute lists, entities and
// notations.
#include <gtest/gtest.h>

#include <string>
#include <tovik_xml/parser/ctxt.hpp>
#include <vector>

namespace {

using namespace tovik_xml::parser::ctxt;
using tovik_xml::tree::ElementContent;

// Writes a content model as text: kinds as seq(...) / or(...), occurrences as ?, *, +.
std::string model(const ElementContent* c) {
    if (!c) return "-";
    std::string occ = c->occurs == 2 ? "?" : c->occurs == 3 ? "*" : c->occurs == 4 ? "+" : "";
    if (c->kind == tovik_xml::tree::CONTENT_PCDATA) return "#PCDATA" + occ;
    if (c->kind == tovik_xml::tree::CONTENT_ELEMENT)
        return (c->prefix ? std::string(c->prefix.view()) + ":" : "") +
               std::string(c->name.view()) + occ;
    return std::string(c->kind == tovik_xml::tree::CONTENT_SEQ ? "seq(" : "or(") +
           model(c->first.get()) + "," + model(c->second.get()) + ")" + occ;
}

struct Recorder : tovik_xml::parser::sax::SaxHandler {
    std::vector<std::string> events;
    void element_decl(ParserCtxt&, Name name, std::uint32_t type,
                      const ElementContent* c) override {
        events.push_back("element " + std::string(name.view()) + " " + std::to_string(type) + " " +
                         model(c));
    }
    void attribute_decl(ParserCtxt&, Name e, Name a, std::uint32_t type, std::uint32_t def,
                        std::optional<std::string_view> value, std::span<const Name> en) override {
        std::string s = "attlist " + std::string(e.view()) + " " + std::string(a.view()) + " " +
                        std::to_string(type) + " " + std::to_string(def) + " [" +
                        std::string(value.value_or("-")) + "]";
        for (const Name& n : en) s += " " + std::string(n.view());
        events.push_back(s);
    }
    void entity_decl(ParserCtxt&, Name name, std::uint32_t type,
                     std::optional<std::string_view> pub, std::optional<std::string_view> sys,
                     std::optional<std::string_view> content) override {
        events.push_back("entity " + std::string(name.view()) + " " + std::to_string(type) + " " +
                         std::string(pub.value_or("-")) + " " + std::string(sys.value_or("-")) +
                         " [" + std::string(content.value_or("-")) + "]");
    }
    void unparsed_entity_decl(ParserCtxt&, Name name, std::optional<std::string_view>,
                              std::optional<std::string_view> sys, Name notation) override {
        events.push_back("unparsed " + std::string(name.view()) + " " +
                         std::string(sys.value_or("-")) + " " + std::string(notation.view()));
    }
    void notation_decl(ParserCtxt&, Name name, std::optional<std::string_view> pub,
                       std::optional<std::string_view> sys) override {
        events.push_back("notation " + std::string(name.view()) + " " +
                         std::string(pub.value_or("-")) + " " + std::string(sys.value_or("-")));
    }
};

struct DtdRun {
    std::vector<std::string> events;
    std::vector<std::string> messages;
    std::unique_ptr<ParserCtxt> ctxt;
};

DtdRun run(const std::string& subset, std::uint32_t options = RECOVER) {
    DtdRun r;
    r.ctxt = std::make_unique<ParserCtxt>();
    auto rec = std::make_shared<Recorder>();
    r.ctxt->sax = rec;
    r.ctxt->read_memory("<!DOCTYPE e [" + subset + "]><e/>", std::nullopt, std::nullopt, options);
    r.events = rec->events;
    for (const auto& e : r.ctxt->errors)
        r.messages.push_back(std::to_string(e.code) + " " + e.message);
    return r;
}

struct Case {
    std::string subset;
    std::vector<std::string> events;
    std::vector<std::string> errors;
};

TEST(ParserDtd, ElementDeclarations) {
    const std::vector<Case> cases = {
        {"<!ELEMENT e EMPTY>", {"element e 1 -"}, {}},
        {"<!ELEMENT e ANY>", {"element e 2 -"}, {}},
        {"<!ELEMENT e (#PCDATA)>", {"element e 3 #PCDATA"}, {}},
        {"<!ELEMENT e (#PCDATA)*>", {"element e 3 #PCDATA*"}, {}},
        {"<!ELEMENT e (#PCDATA|a|b)*>", {"element e 3 or(#PCDATA,or(a,b))*"}, {}},
        {"<!ELEMENT e (#PCDATA|a)>", {}, {"52 MixedContentDecl : '|' or ')*' expected\n"}},
        {"<!ELEMENT e (a,b,c)>", {"element e 4 seq(a,seq(b,c))"}, {}},
        {"<!ELEMENT e (a|b,c)>", {}, {"66 element content declaration: '|' expected\n"}},
        {"<!ELEMENT e (a)>", {"element e 4 a"}, {}},
        {"<!ELEMENT e (a)+>", {"element e 4 a+"}, {}},
        {"<!ELEMENT e (a?)+>", {"element e 4 a*"}, {}},
        {"<!ELEMENT e (a|b*)+>", {"element e 4 or(a,b)*"}, {}},
        {"<!ELEMENT e (a*|b|c)+>", {"element e 4 or(a*,or(b,c))+"}, {}},
        {"<!ELEMENT e (a|b*|c?)*>", {"element e 4 or(a,or(b,c))*"}, {}},
        {"<!ELEMENT e (x:a)>", {"element e 4 x:a"}, {}},
        {"<!ELEMENT e (a,(b|c)?,d*)>", {"element e 4 seq(a,seq(or(b,c)?,d*))"}, {}},
        {"<!ELEMENT e FOO>", {}, {"54 element declaration: 'EMPTY', 'ANY' or '(' expected\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subset);
        DtdRun r = run(c.subset);
        EXPECT_EQ(r.events, c.events);
        ASSERT_GE(r.messages.size(), c.errors.size());
        for (std::size_t i = 0; i < c.errors.size(); ++i) EXPECT_EQ(r.messages[i], c.errors[i]);
        if (c.errors.empty()) {
            EXPECT_TRUE(r.messages.empty());
        }
    }
}

TEST(ParserDtd, ContentModelDepth) {
    auto nest = [](int n) {
        return "<!ELEMENT e " + std::string(n, '(') + "a" + std::string(n, ')') + ">";
    };
    EXPECT_EQ(run(nest(256)).events.size(), 1u);
    DtdRun deep = run(nest(257));
    EXPECT_TRUE(deep.events.empty());
    ASSERT_FALSE(deep.messages.empty());
    EXPECT_EQ(deep.messages[0], "114 element content declaration: depth 257 too deep\n");
    EXPECT_EQ(run(nest(2048), RECOVER | LARGE_LIMITS).events.size(), 1u);
}

TEST(ParserDtd, AttributeLists) {
    const std::vector<Case> cases = {
        {"<!ATTLIST e a CDATA #IMPLIED>", {"attlist e a 1 3 [-]"}, {}},
        {"<!ATTLIST e a NMTOKENS '  x   y  '>", {"attlist e a 8 1 [x y]"}, {}},
        {"<!ATTLIST e a CDATA ' x '>", {"attlist e a 1 1 [ x ]"}, {}},
        {"<!ATTLIST e x:a CDATA #FIXED 'v'>",
         {"attlist e x:a 1 4 [v]"},
         {"201 Namespace prefix x for a on e is not defined\n"}},
        {"<!ATTLIST e a NOTATION (gif|png) #REQUIRED>", {"attlist e a 10 2 [-] gif png"}, {}},
        {"<!ATTLIST e a (x|y) 'x' b ID #IMPLIED>",
         {"attlist e a 9 1 [x] x y", "attlist e b 2 3 [-]"},
         {}},
        {"<!ATTLIST e a IDREF#IMPLIED>", {}, {"65 Space required after the attribute type\n"}},
        {"<!ATTLIST e a (x|) 'x'>",
         {},
         {"67 NmToken expected in ATTLIST enumeration\n",
          "65 Space required after the attribute type\n"}},
        {"<!ATTLIST e>", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subset);
        DtdRun r = run(c.subset);
        EXPECT_EQ(r.events, c.events);
        ASSERT_GE(r.messages.size(), c.errors.size());
        for (std::size_t i = 0; i < c.errors.size(); ++i) EXPECT_EQ(r.messages[i], c.errors[i]);
        if (c.errors.empty()) {
            EXPECT_TRUE(r.messages.empty());
        }
    }
}

TEST(ParserDtd, EntitiesAndNotations) {
    const std::vector<Case> cases = {
        {"<!ENTITY e 'x'>", {"entity e 1 - - [x]"}, {}},
        {"<!ENTITY % p 'a'>", {"entity p 4 - - [a]"}, {}},
        {"<!ENTITY %p 'a'>", {"entity p 4 - - [a]"}, {"65 Space required after '%%'\n"}},
        {"<!ENTITY e SYSTEM 'f.xml'>", {"entity e 2 - f.xml [-]"}, {}},
        {"<!ENTITY e SYSTEM 'f.xml#x'>",
         {"entity e 2 - f.xml#x [-]"},
         {"92 Fragment not allowed\n"}},
        {"<!ENTITY % p SYSTEM 'f.dtd#x'>", {}, {"92 Fragment not allowed\n"}},
        {"<!ENTITY e SYSTEM 'f.gif' NDATA gif>", {"unparsed e f.gif gif"}, {}},
        {"<!ENTITY e SYSTEM 'f.gif'NDATA gif>",
         {"unparsed e f.gif gif"},
         {"65 Space required before 'NDATA'\n"}},
        {"<!NOTATION n PUBLIC '-//X//EN'>", {"notation n -//X//EN -"}, {}},
        {"<!ENTITY a:b 'x'>",
         {"entity a:b 1 - - [x]"},
         {"205 colons are forbidden from entities names 'a:b'\n"}},
        {"<!ENTITY e 'x' junk>",
         {"entity e 1 - - [x]"},
         {"37 entity declaration: entity e not terminated\n"}},
        {"<!ENTITY e 'a & b'>",
         {"entity e 1 - - []"},
         {"87 EntityValue: '&' forbidden except for entities references\n"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.subset);
        DtdRun r = run(c.subset);
        EXPECT_EQ(r.events, c.events);
        ASSERT_GE(r.messages.size(), c.errors.size());
        for (std::size_t i = 0; i < c.errors.size(); ++i) EXPECT_EQ(r.messages[i], c.errors[i]);
    }
    EXPECT_EQ(run("<!ENTITY e 'a&#60;b&amp;c'>").events,
              std::vector<std::string>{"entity e 1 - - [a<b&amp;c]"});
    auto tree = ParserCtxt::with_default_sax();
    tree->read_memory("<!DOCTYPE e [<!ENTITY % p 'x'><!ENTITY e '%p;'>]><e/>", std::nullopt,
                      std::nullopt, SUBSTITUTE_ENTITIES);
    ASSERT_FALSE(tree->errors.empty());
    EXPECT_EQ(tree->errors[0].code, 88u);
    EXPECT_EQ(tree->errors[0].message, "PEReferences forbidden in internal subset\n");
}

}  // namespace

namespace {

struct NoDocument : tovik_xml::parser::sax::SaxHandler {
    std::string seen;
    void end_document(ParserCtxt& c) override {
        if (!c.document) return;
        seen = c.document->version.value_or("");
        if (c.document->int_subset)
            seen += " / " + std::string(c.document->int_subset->name.view());
        auto id = c.document->get_doc_entity("e");
        if (id != 0) seen += " / " + c.document->entity(id).content.value_or("");
    }
};

TEST(ParserDtd, EntitiesKeptWithoutADocument) {
    ParserCtxt c;
    auto h = std::make_shared<NoDocument>();
    c.sax = h;
    c.read_memory("<!DOCTYPE a [<!ENTITY e 'x'>]><a/>", std::nullopt, std::nullopt,
                  SUBSTITUTE_ENTITIES);
    EXPECT_EQ(h->seen, "SAX compatibility mode document / fake / x");
    EXPECT_EQ(c.document, nullptr);
}

}  // namespace
