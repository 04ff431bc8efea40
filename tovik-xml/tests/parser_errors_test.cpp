// Edge cases of the parser with their exact codes, domains, levels and messages.
#include <gtest/gtest.h>

#include <string>
#include <tovik_xml/parser/ctxt.hpp>
#include <vector>

namespace {

using namespace tovik_xml::parser::ctxt;
using tovik_xml::tree::Document;
using tovik_xml::tree::NodeId;

struct Parsed {
    std::unique_ptr<ParserCtxt> ctxt;
    std::unique_ptr<Document> doc;
};

Parsed parse(std::string text, std::uint32_t options = SUBSTITUTE_ENTITIES) {
    Parsed p{ParserCtxt::with_default_sax(), nullptr};
    p.doc = p.ctxt->read_memory(std::move(text), std::string("test.xml"), std::nullopt, options);
    return p;
}

NodeId root_of(const Document& doc) {
    for (NodeId c = doc.node(Document::DOCUMENT_NODE_ID).first_child; c != 0; c = doc.node(c).next)
        if (doc.node(c).kind == tovik_xml::tree::ELEMENT_NODE) return c;
    return 0;
}

struct Expected {
    std::uint32_t domain;
    std::uint32_t code;
    std::uint32_t level;
    std::string message;
};

void expect_errors(const ParserCtxt& ctxt, const std::vector<Expected>& want) {
    ASSERT_EQ(ctxt.errors.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ctxt.errors[i].domain, want[i].domain);
        EXPECT_EQ(ctxt.errors[i].code, want[i].code);
        EXPECT_EQ(ctxt.errors[i].level, want[i].level);
        EXPECT_EQ(ctxt.errors[i].message, want[i].message);
    }
}

struct CharRefCase {
    std::string ref;
    std::string text;  // root content (with recovery)
    std::vector<Expected> errors;
};

TEST(ParserCharRefs, ValuesAndErrors) {
    const std::vector<CharRefCase> cases = {
        {"&#65;", "A", {}},
        {"&#x41;", "A", {}},
        // The eleventh digit of a hexadecimal reference may not be a letter.
        {"&#x0000000000A;",
         "A;",
         {{1, 6, 3, "CharRef: invalid hexadecimal value\n"},
          {1, 9, 3, "character reference: invalid character value 0\n"}}},
        {"&#x00000000041;", "A", {}},
        {"&#1114112;",
         "\xEF\xBF\xBD",
         {{1, 9, 3, "character reference: character reference out of bounds\n"}}},
        {"&#xD800;",
         "\xEF\xBF\xBD",
         {{1, 9, 3, "character reference: invalid character value 55296\n"}}},
        {"&#1;", "\x01", {{1, 9, 3, "character reference: invalid character value 1\n"}}},
        {"&#;", "", {{1, 9, 3, "character reference: invalid character value 0\n"}}},
        {"&#12a;",
         "a;",
         {{1, 7, 3, "CharRef: invalid decimal value\n"},
          {1, 9, 3, "character reference: invalid character value 0\n"}}},
        {"&#X41;",
         "X41;",
         {{1, 7, 3, "CharRef: invalid decimal value\n"},
          {1, 9, 3, "character reference: invalid character value 0\n"}}},
        {"& x", " x", {{1, 68, 3, "entity reference: no name\n"}}},
        {"&amp x", " x", {{1, 23, 3, "EntityRef: expecting ';'\n"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ref);
        auto p = parse("<a>" + c.ref + "</a>", SUBSTITUTE_ENTITIES | RECOVER);
        ASSERT_NE(p.doc, nullptr);
        EXPECT_EQ(p.doc->node_content(root_of(*p.doc)), c.text);
        expect_errors(*p.ctxt, c.errors);
        EXPECT_EQ(p.ctxt->well_formed, c.errors.empty());
    }
}

TEST(ParserAttributes, NormalisationByDeclaredType) {
    auto p = parse(
        "<!DOCTYPE a [<!ATTLIST a t NMTOKENS #IMPLIED d CDATA 'x  y'>]>"
        "<a t='  x \t y  ' c='x&#9;y\r\n z' e='&#38;&amp;'/>");
    ASSERT_NE(p.doc, nullptr);
    NodeId a = root_of(*p.doc);
    EXPECT_EQ(p.doc->get_no_ns_prop(a, "t"), "x y");
    EXPECT_EQ(p.doc->get_no_ns_prop(a, "c"), "x\ty  z");
    EXPECT_EQ(p.doc->get_no_ns_prop(a, "e"), "&&");
    EXPECT_TRUE(p.ctxt->errors.empty());
}

TEST(ParserAttributes, DuplicatesAndNamespaces) {
    auto dup = parse("<a x='1' x='2'/>");
    EXPECT_EQ(dup.doc, nullptr);
    expect_errors(*dup.ctxt, {{1, 42, 3, "Attribute x redefined\n"}});

    auto nsdup = parse("<a xmlns:p='u' xmlns:q='u' p:x='1' q:x='2'/>");
    ASSERT_NE(nsdup.doc, nullptr);
    expect_errors(*nsdup.ctxt, {{3, 203, 2, "Namespaced Attribute x in 'u' redefined\n"}});
    EXPECT_FALSE(nsdup.ctxt->ns_well_formed);

    auto unbound = parse("<p:a/>");
    ASSERT_NE(unbound.doc, nullptr);
    expect_errors(*unbound.ctxt, {{3, 201, 2, "Namespace prefix p on a is not defined\n"}});

    auto lt = parse("<a x='<'/>");
    expect_errors(*lt.ctxt, {{1, 38, 3, "Unescaped '<' not allowed in attributes values\n"}});
}

TEST(ParserErrorLimit, HundredErrorsThenTheFirstFatal) {
    std::string text = "<r>";
    for (int i = 0; i < 120; ++i) text += "<p:a/>";
    text += "&#0;&#0;</r>";
    auto p = parse(text);
    EXPECT_EQ(p.doc, nullptr);
    ASSERT_EQ(p.ctxt->errors.size(), 101u);
    EXPECT_EQ(p.ctxt->errors[99].code, 201u);
    EXPECT_EQ(p.ctxt->errors[100].code, 9u);
    EXPECT_EQ(p.ctxt->errors[100].level, 3u);
    EXPECT_FALSE(p.ctxt->well_formed);

    std::string warn = "<r>";
    for (int i = 0; i < 101; ++i) warn += "<a xml:space='x'/>";
    warn += "</r>";
    auto w = parse(warn);
    ASSERT_NE(w.doc, nullptr);
    ASSERT_EQ(w.ctxt->errors.size(), 100u);
    EXPECT_EQ(w.ctxt->errors[0].message,
              "Invalid value \"x\" for xml:space : \"default\" or \"preserve\" expected\n");
    EXPECT_EQ(w.ctxt->errors[0].level, 1u);
}

TEST(ParserNames, LengthLimit) {
    std::string ok(50000, 'a');
    std::string over(50001, 'a');
    auto a = parse("<" + ok + "/>");
    EXPECT_NE(a.doc, nullptr);
    auto b = parse("<" + over + "/>");
    EXPECT_EQ(b.doc, nullptr);
    ASSERT_FALSE(b.ctxt->errors.empty());
    EXPECT_EQ(b.ctxt->errors[0].code, 110u);
    EXPECT_EQ(b.ctxt->errors[0].message, "Name too long: NCName\n");
    auto c = parse("<" + over + "/>", SUBSTITUTE_ENTITIES | LARGE_LIMITS);
    EXPECT_NE(c.doc, nullptr);
}

TEST(ParserEntities, BillionLaughsStopsWithTheAmplificationError) {
    std::string text = "<!DOCTYPE a [<!ENTITY l0 'lol'>";
    for (int i = 1; i < 10; ++i) {
        text += "<!ENTITY l" + std::to_string(i) + " '";
        for (int k = 0; k < 10; ++k) text += "&l" + std::to_string(i - 1) + ";";
        text += "'>";
    }
    text += "]><a>&l9;</a>";
    auto p = parse(text);
    EXPECT_EQ(p.doc, nullptr);
    ASSERT_FALSE(p.ctxt->errors.empty());
    const auto& last = p.ctxt->errors.records.back();
    EXPECT_EQ(last.code, 114u);
    EXPECT_EQ(last.level, 3u);
    EXPECT_EQ(last.message, "Maximum entity amplification factor exceeded.\n");
    EXPECT_EQ(p.ctxt->disable_sax, 2u);
}

TEST(ParserEntities, SelfReferenceIsALoop) {
    auto p = parse("<!DOCTYPE a [<!ENTITY e '<b>&e;</b>'>]><a>&e;</a>");
    EXPECT_EQ(p.doc, nullptr);
    ASSERT_FALSE(p.ctxt->errors.empty());
    EXPECT_EQ(p.ctxt->errors.records.back().code, 89u);
    EXPECT_EQ(p.ctxt->errors.records.back().message, "Detected an entity reference loop\n");
}

TEST(ParserEntities, InternalEntityIsExpandedIntoTheTree) {
    auto p = parse("<!DOCTYPE a [<!ENTITY e 'x<b>y</b>z'>]><a>1&e;2&e;</a>");
    ASSERT_NE(p.doc, nullptr);
    EXPECT_EQ(p.doc->node_content(root_of(*p.doc)), "1xyz2xyz");
    EXPECT_TRUE(p.ctxt->errors.empty());
}

class RefuseAll : public tovik_xml::parser::sax::ResourceLoader {
  public:
    int calls = 0;
    std::expected<tovik_xml::parser_internals::ParserInput, std::uint32_t> load(
        ParserCtxt&, std::string_view, std::optional<std::string_view>, std::uint8_t) override {
        ++calls;
        return std::unexpected(1501u);
    }
};

TEST(ParserEntities, ExternalEntityIsNeverReadWithoutALoader) {
    const std::string text = "<!DOCTYPE a [<!ENTITY x SYSTEM 'file:///etc/hostname'>]><a>[&x;]</a>";
    for (bool with_loader : {false, true}) {
        SCOPED_TRACE(with_loader);
        auto ctxt = ParserCtxt::with_default_sax();
        auto loader = std::make_shared<RefuseAll>();
        if (with_loader) ctxt->set_resource_loader(loader);
        auto doc = ctxt->read_memory(text, std::string("x.xml"), std::nullopt,
                                     SUBSTITUTE_ENTITIES | RECOVER);
        ASSERT_FALSE(ctxt->errors.empty());
        EXPECT_EQ(ctxt->errors[0].domain, 8u);
        EXPECT_EQ(ctxt->errors[0].code, 1501u);
        EXPECT_EQ(ctxt->errors[0].message,
                  "failed to load \"file:///etc/hostname\": Permission denied\n");
        EXPECT_EQ(doc, nullptr);
        EXPECT_EQ(loader->calls, with_loader ? 1 : 0);
    }
}

TEST(ParserLimits, ElementDepth) {
    auto nest = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += "<a>";
        for (int i = 0; i < n; ++i) s += "</a>";
        return s;
    };
    EXPECT_NE(parse(nest(257)).doc, nullptr);
    auto deep = parse(nest(258));
    EXPECT_EQ(deep.doc, nullptr);
    ASSERT_FALSE(deep.ctxt->errors.empty());
    EXPECT_EQ(deep.ctxt->errors[0].code, 114u);
    EXPECT_EQ(deep.ctxt->errors[0].message, "Excessive depth in document: 257\n");
    EXPECT_NE(parse(nest(2049), SUBSTITUTE_ENTITIES | LARGE_LIMITS).doc, nullptr);
    EXPECT_EQ(parse(nest(2050), SUBSTITUTE_ENTITIES | LARGE_LIMITS).doc, nullptr);
}

TEST(ParserDocument, ProlgAndEndErrors) {
    const std::vector<std::pair<std::string, Expected>> cases = {
        {"", {1, 4, 3, "Document is empty\n"}},
        {"  x", {1, 4, 3, "Start tag expected, '<' not found\n"}},
        {"<a/><b/>", {1, 5, 3, "Extra content at the end of the document\n"}},
        {"<a></b>", {1, 76, 3, "Opening and ending tag mismatch: a line 1 and b\n"}},
        {"<a><b>", {1, 77, 3, "Premature end of data in tag b line 1\n"}},
        {"<?xml version='2.0'?><a/>", {1, 108, 3, "Unsupported version '2.0'\n"}},
        {"<?xml version='1.0' encoding='klingon'?><a/>",
         {1, 32, 3, "Unsupported encoding: klingon\n"}},
        {"<a><!-- a -- b --></a>", {1, 80, 3, "Double hyphen within comment: <!-- a \n"}},
        {"<a>]]></a>", {1, 62, 3, "Sequence ']]>' not allowed in content\n"}},
    };
    for (const auto& [text, want] : cases) {
        SCOPED_TRACE(text);
        auto p = parse(text);
        EXPECT_EQ(p.doc, nullptr);
        ASSERT_FALSE(p.ctxt->errors.empty());
        const auto& e = p.ctxt->errors[0];
        EXPECT_EQ(e.domain, want.domain);
        EXPECT_EQ(e.code, want.code);
        EXPECT_EQ(e.level, want.level);
        EXPECT_EQ(e.message, want.message);
    }
}

TEST(ParserEncodings, DeclaredAndDetected) {
    auto latin = parse(std::string("<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9</a>"));
    ASSERT_NE(latin.doc, nullptr);
    EXPECT_EQ(latin.doc->node_content(root_of(*latin.doc)), "\xC3\xA9");

    std::string utf16 = "\xFF\xFE";
    for (char c : std::string("<?xml version='1.0' encoding='UTF-16'?><a>x</a>")) {
        utf16.push_back(c);
        utf16.push_back('\0');
    }
    auto u = parse(utf16);
    ASSERT_NE(u.doc, nullptr);
    EXPECT_TRUE(u.ctxt->errors.empty());
    EXPECT_EQ(u.ctxt->encoding, "UTF-16");

    auto bom = parse("\xEF\xBB\xBF<?xml version='1.0' encoding='ISO-8859-1'?><a/>");
    ASSERT_NE(bom.doc, nullptr);
    expect_errors(*bom.ctxt,
                  {{1, 113, 1, "Encoding 'ISO-8859-1' doesn't match auto-detected 'UTF-8'\n"}});
    EXPECT_EQ(bom.ctxt->encoding, "UTF-8");

    auto bad = parse("<a>\xC3\x28</a>");
    EXPECT_EQ(bad.doc, nullptr);
    ASSERT_FALSE(bad.ctxt->errors.empty());
    EXPECT_EQ(bad.ctxt->errors[0].domain, 8u);
    EXPECT_EQ(bad.ctxt->errors[0].message,
              "Invalid bytes in character encoding\nBytes: 0xC3 0x28 0x3C 0x2F\n");
}

TEST(ParserEntryPoints, MissingFileAndReuse) {
    auto ctxt = ParserCtxt::with_default_sax();
    auto doc = ctxt->read_file("/nonexistent/dir/x.xml", std::nullopt, SUBSTITUTE_ENTITIES);
    EXPECT_EQ(doc, nullptr);
    expect_errors(
        *ctxt,
        {{8, 1524, 1, "failed to load \"/nonexistent/dir/x.xml\": No such file or directory\n"}});
    auto again = ctxt->read_memory("<a/>", std::nullopt, std::nullopt, SUBSTITUTE_ENTITIES);
    EXPECT_NE(again, nullptr);
    EXPECT_TRUE(ctxt->errors.empty());
    EXPECT_TRUE(ctxt->well_formed);
    EXPECT_TRUE(ctxt->replace_entities);
    EXPECT_FALSE(ctxt->recovery);
    EXPECT_TRUE(ctxt->keep_blanks);
    EXPECT_EQ(ctxt->load_subset, 0u);
}

TEST(ParserDocument, HugeTextNodeWithTheHugeOption) {
    std::string big(50u * 1024 * 1024, 'A');
    auto p = parse("<a>" + big + "</a>", SUBSTITUTE_ENTITIES | LARGE_LIMITS);
    ASSERT_NE(p.doc, nullptr);
    EXPECT_EQ(p.doc->node_content(root_of(*p.doc)).size(), big.size());
}

}  // namespace

namespace {

TEST(ParserNamespaces, DeclarationChecks) {
    const std::vector<std::pair<std::string, std::vector<Expected>>> cases = {
        {"<a xmlns:xml='http://www.w3.org/XML/1998/namespace'/>", {}},
        {"<a xmlns:xml='u:x'/>", {{3, 200, 2, "xml namespace prefix mapped to wrong URI\n"}}},
        {"<a xmlns:p='http://www.w3.org/XML/1998/namespace'/>",
         {{3, 200, 2, "xml namespace URI mapped to wrong prefix\n"}}},
        {"<a xmlns:xmlns='u:x'/>",
         {{3, 200, 2, "redefinition of the xmlns prefix is forbidden\n"}}},
        {"<a xmlns:p=''/>", {{3, 200, 2, "xmlns:p: Empty XML namespace is not allowed\n"}}},
        {"<a xmlns='http://www.w3.org/2000/xmlns/'/>",
         {{3, 200, 2, "reuse of the xmlns namespace name is forbidden\n"}}},
        {"<a xmlns='http://www.w3.org/XML/1998/namespace'/>",
         {{3, 200, 2, "xml namespace URI cannot be the default namespace\n"}}},
        {"<a xmlns='rel/x'/>", {{3, 100, 1, "xmlns: URI rel/x is not absolute\n"}}},
        {"<a xmlns:p='rel/x'/>", {}},
        {"<a xmlns:p='u:1' xmlns:p='u:2'/>", {{1, 42, 3, "Attribute xmlns:p redefined\n"}}},
        {"<a xmlns='u:1' xmlns='u:2'/>", {{1, 42, 3, "Attribute xmlns redefined\n"}}},
        {"<a><?p:q x?></a>", {{3, 205, 2, "colons are forbidden from PI names 'p:q'\n"}}},
        {"<a><?xml-stylesheet x?><?xmlfoo x?></a>",
         {{1, 64, 1, "processing instruction target: invalid name prefix 'xml'\n"}}},
    };
    for (const auto& [text, want] : cases) {
        SCOPED_TRACE(text);
        auto p = parse(text);
        expect_errors(*p.ctxt, want);
    }
}

TEST(ParserNamespaces, ScopesAndUndeclaring) {
    auto p =
        parse("<a xmlns='u:d' xmlns:p='u:p'><b xmlns=''><p:c/></b><d xmlns:p='u:q'><p:e/></d></a>");
    ASSERT_NE(p.doc, nullptr);
    EXPECT_TRUE(p.ctxt->errors.empty());
    NodeId a = root_of(*p.doc);
    const auto& doc = *p.doc;
    auto uri = [&](NodeId n) {
        return doc.node(n).ns ? std::string(doc.ns(doc.node(n).ns).uri.view()) : std::string();
    };
    NodeId b = doc.node(a).first_child;
    NodeId c = doc.node(b).first_child;
    NodeId d = doc.node(b).next;
    NodeId e = doc.node(d).first_child;
    EXPECT_EQ(uri(a), "u:d");
    EXPECT_EQ(uri(b), "");
    EXPECT_EQ(uri(c), "u:p");
    EXPECT_EQ(uri(e), "u:q");
}

}  // namespace
