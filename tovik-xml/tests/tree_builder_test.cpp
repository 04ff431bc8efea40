#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "tovik_xml/parser/ctxt.hpp"
#include "tovik_xml/sax2.hpp"
#include "tovik_xml/tree.hpp"

namespace {

using namespace tovik_xml::tree;
using tovik_xml::dict::Name;
using tovik_xml::parser::ctxt::ParserCtxt;

constexpr std::uint32_t NOENT = 2;

struct Parsed {
    std::unique_ptr<ParserCtxt> ctxt = ParserCtxt::with_default_sax();
    std::unique_ptr<Document> doc;

    explicit Parsed(std::string_view text, std::uint32_t options = NOENT,
                    std::optional<std::string> name = std::nullopt) {
        doc = ctxt->read_memory(std::string(text), std::move(name), std::nullopt, options);
    }
    NodeId root() const {
        for (NodeId n = doc->node(1).first_child; n; n = doc->node(n).next) {
            if (doc->node(n).kind == ELEMENT_NODE) return n;
        }
        return 0;
    }
    NodeId child(NodeId parent, std::string_view name) const {
        for (NodeId n = doc->node(parent).first_child; n; n = doc->node(n).next) {
            if (doc->node(n).kind == ELEMENT_NODE && doc->node(n).name.is(name)) return n;
        }
        return 0;
    }
    NodeId attr(NodeId element, std::string_view name) const {
        for (NodeId a = doc->node(element).first_attr; a; a = doc->node(a).next) {
            if (doc->node(a).name.is(name)) return a;
        }
        return 0;
    }
    std::vector<NodeId> children(NodeId parent) const {
        std::vector<NodeId> out;
        for (NodeId n = doc->node(parent).first_child; n; n = doc->node(n).next) out.push_back(n);
        return out;
    }
    bool has_error(std::uint32_t code) const {
        for (const auto& e : ctxt->errors) {
            if (e.code == code) return true;
        }
        return false;
    }
    const tovik_xml::error::XmlError* error(std::uint32_t code) const {
        for (const auto& e : ctxt->errors) {
            if (e.code == code) return &e;
        }
        return nullptr;
    }
};

TEST(TreeBuilder, DocumentShapeAndTopLevelNodes) {
    Parsed p(
        "<?xml version='1.0' encoding='UTF-8'?>\n<!--c--><?pi data?><r a='1'>t<e/></r><!--after-->",
        NOENT, "s://h/dir/a b.xml");
    ASSERT_TRUE(p.doc);
    EXPECT_EQ(p.doc->version, "1.0");
    EXPECT_EQ(p.doc->url, "s://h/dir/a%20b.xml");
    EXPECT_EQ(p.doc->encoding, "UTF-8");
    auto top = p.children(1);
    ASSERT_EQ(top.size(), 4u);
    EXPECT_EQ(p.doc->node(top[0]).kind, COMMENT_NODE);
    EXPECT_EQ(p.doc->node(top[1]).kind, PI_NODE);
    EXPECT_EQ(p.doc->node(top[1]).content, "data");
    EXPECT_EQ(p.doc->node(top[2]).kind, ELEMENT_NODE);
    EXPECT_EQ(p.doc->node(top[3]).kind, COMMENT_NODE);
    NodeId r = p.root();
    EXPECT_EQ(p.doc->node(r).line, 2u);
    NodeId a = p.attr(r, "a");
    ASSERT_NE(a, 0u);
    EXPECT_EQ(p.doc->node_content(a), "1");
    EXPECT_EQ(p.doc->node(a).parent, r);
    EXPECT_EQ(p.doc->node_content(r), "t");
}

TEST(TreeBuilder, CharacterEventsCoalesceIntoOneTextNode) {
    Parsed p("<r>a\n&amp;\nb<![CDATA[c]]></r>");
    ASSERT_TRUE(p.doc);
    auto kids = p.children(p.root());
    ASSERT_EQ(kids.size(), 2u);
    EXPECT_EQ(p.doc->node(kids[0]).kind, TEXT_NODE);
    EXPECT_EQ(p.doc->node(kids[0]).content, "a\n&\nb");
    EXPECT_EQ(p.doc->node(kids[0]).line, 3u);
    EXPECT_EQ(p.doc->node(kids[1]).kind, CDATA_SECTION_NODE);
}

TEST(TreeBuilder, TextNodeLimitThroughCoalescing) {
    auto ctxt = ParserCtxt::with_default_sax();
    ctxt->document = std::make_unique<Document>(ctxt->dict);
    tovik_xml::sax2::Sax2Handler handler;
    handler.start_element_ns(*ctxt, ctxt->dict->intern("r"), Name(), Name(), {}, {}, 0);
    std::string chunk(1'000'000, 'x');
    for (int i = 0; i < 10; ++i) handler.characters(*ctxt, chunk);
    EXPECT_TRUE(ctxt->errors.empty());
    NodeId text = ctxt->document->node(ctxt->node_stack.back()).first_child;
    EXPECT_EQ(ctxt->document->node(text).content->size(), 10'000'000u);
    handler.characters(*ctxt, "y");
    ASSERT_EQ(ctxt->errors.size(), 1u);
    const auto& err = ctxt->errors[0];
    EXPECT_EQ(err.code, 114u);
    EXPECT_EQ(err.level, 3u);
    EXPECT_EQ(err.domain, 1u);
    EXPECT_EQ(err.message, "Resource limit exceeded: Text node too long\n");
    EXPECT_EQ(err.str_arg1, "Text node too long");
    EXPECT_EQ(ctxt->disable_sax, 2u);
    EXPECT_EQ(ctxt->document->node(text).content->size(), 10'000'000u);
}

TEST(TreeBuilder, LineFeedOfATrailingCrLfIsKept) {
    struct Case {
        const char* xml;
        const char* content;
    };
    const Case cases[] = {
        {"<r>a\r\nb\r\n</r>", "a\nb\n"},
        {"<r>\r\n</r>", "\n"},
        {"<r>a\r\n&amp;</r>", "a\n&"},
        {"<r>a\r\n<b/></r>", "a\n"},
    };
    for (const Case& c : cases) {
        Parsed parsed(c.xml, 2);
        ASSERT_TRUE(parsed.doc) << c.xml;
        EXPECT_EQ(parsed.doc->node_content(parsed.root()), c.content) << c.xml;
    }
}

TEST(TreeBuilder, HugeTextNodeWithHugeOption) {
    // Lines ending in CR LF reach the builder in pieces that are joined.
    std::string line = std::string(998, 'A') + "\r\n";
    std::string text = "<r>";
    for (int i = 0; i < 12'000; ++i) text += line;
    text += "end</r>";
    Parsed huge(text, NOENT | 524288);
    ASSERT_TRUE(huge.doc);
    EXPECT_EQ(huge.doc->node_content(huge.root()).size(), 11'988'003u);
    Parsed normal(text, NOENT);
    EXPECT_FALSE(normal.doc);
    EXPECT_TRUE(normal.has_error(114));
}

TEST(TreeBuilder, ElementNamespaces) {
    Parsed p("<p:r xmlns:p='urn:p' xmlns='urn:d'><e/><q:u/><x xml:lang='en' p:a='1' b='2'/></p:r>");
    ASSERT_TRUE(p.doc);
    Document& d = *p.doc;
    NodeId r = p.root();
    ASSERT_NE(d.node(r).ns, 0u);
    EXPECT_TRUE(d.ns(d.node(r).ns).prefix.is("p"));
    EXPECT_EQ(d.node(r).ns, d.node(r).ns_decls);
    NodeId e = p.child(r, "e");
    ASSERT_NE(e, 0u);
    EXPECT_TRUE(d.ns(d.node(e).ns).uri.is("urn:d"));
    NodeId unbound = p.child(r, "q:u");
    ASSERT_NE(unbound, 0u);
    EXPECT_EQ(d.node(unbound).ns, 0u);
    NodeId x = p.child(r, "x");
    NodeId lang = p.attr(x, "lang");
    ASSERT_NE(lang, 0u);
    EXPECT_EQ(d.node(lang).ns, d.ensure_xml_ns());
    NodeId pa = p.attr(x, "a");
    ASSERT_NE(pa, 0u);
    EXPECT_TRUE(d.ns(d.node(pa).ns).uri.is("urn:p"));
    NodeId b = p.attr(x, "b");
    EXPECT_EQ(d.node(b).ns, 0u);  // default namespaces do not apply to attributes
    EXPECT_EQ(d.ns_list(x).size(), 2u);
}

TEST(TreeBuilder, DefaultedAttributesOnlyWithTheDefaultsOption) {
    const char* text = "<!DOCTYPE r [<!ATTLIST r d CDATA 'dv'>]><r a='1'/>";
    Parsed without(text);
    ASSERT_TRUE(without.doc);
    EXPECT_EQ(without.attr(without.root(), "d"), 0u);
    EXPECT_NE(without.attr(without.root(), "a"), 0u);
    EXPECT_EQ(without.doc->get_no_ns_prop(without.root(), "d"), "dv");
    Parsed with(text, NOENT | 8);
    ASSERT_TRUE(with.doc);
    NodeId d = with.attr(with.root(), "d");
    ASSERT_NE(d, 0u);
    EXPECT_EQ(with.doc->node_content(d), "dv");
}

TEST(TreeBuilder, AttributeValuesWithAndWithoutSubstitution) {
    const char* text = "<!DOCTYPE r [<!ENTITY e 'ent'>]><r a='x&e;y' b='p&amp;q'>&e;</r>";
    Parsed kept(text, 0);
    ASSERT_TRUE(kept.doc);
    Document& d = *kept.doc;
    NodeId a = kept.attr(kept.root(), "a");
    auto kids = kept.children(a);
    ASSERT_EQ(kids.size(), 3u);
    EXPECT_EQ(d.node(kids[0]).content, "x");
    EXPECT_EQ(d.node(kids[1]).kind, ENTITY_REF_NODE);
    EXPECT_EQ(d.node(kids[2]).content, "y");
    EXPECT_EQ(d.node_content(a), "xenty");
    NodeId body = d.node(kept.root()).first_child;
    EXPECT_EQ(d.node(body).kind, ENTITY_REF_NODE);
    EXPECT_EQ(d.node_content(kept.root()), "ent");

    Parsed replaced(text, NOENT);
    ASSERT_TRUE(replaced.doc);
    NodeId ra = replaced.attr(replaced.root(), "a");
    ASSERT_EQ(replaced.children(ra).size(), 1u);
    EXPECT_EQ(replaced.doc->node_content(ra), "xenty");
    NodeId rb = replaced.attr(replaced.root(), "b");
    ASSERT_EQ(replaced.children(rb).size(), 1u);
    EXPECT_EQ(replaced.doc->node_content(rb), "p&q");
    EXPECT_EQ(replaced.doc->node_content(replaced.root()), "ent");
}

TEST(TreeBuilder, IdsAndReferences) {
    Parsed p(
        "<!DOCTYPE r [<!ATTLIST e id ID #IMPLIED ref IDREF #IMPLIED>"
        "<!ENTITY inner '<e id=\"hidden\"/>'>]>"
        "<r><e id='a'/><e ref='a' xml:id='1x'/>&inner;</r>",
        0);
    ASSERT_TRUE(p.doc);
    EXPECT_EQ(p.doc->ids.count("a"), 1u);
    EXPECT_EQ(p.doc->ids.count("hidden"), 0u);
    EXPECT_EQ(p.doc->ids.count("1x"), 1u);
    const auto* err = p.error(539);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->message, "xml:id : attribute value 1x is not an NCName\n");
    EXPECT_EQ(err->level, 2u);
    ASSERT_EQ(p.doc->refs.size(), 1u);
    EXPECT_EQ(p.doc->refs[0].first, "a");
}

TEST(TreeBuilder, DuplicateIdIsReportedWithItsElement) {
    Parsed p("<!DOCTYPE r [<!ATTLIST e id ID #IMPLIED>]><r>\n<e id='x'/>\n<e id='x'/></r>");
    ASSERT_TRUE(p.doc);
    const auto* err = p.error(513);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->domain, 23u);
    EXPECT_EQ(err->message, "ID x already defined\n");
    EXPECT_EQ(err->node_name, "e");
}

TEST(TreeBuilder, EntityRedeclarations) {
    Parsed twice("<!DOCTYPE r [<!ENTITY x 'one'><!ENTITY x 'two'>]><r>&x;</r>");
    ASSERT_TRUE(twice.doc);
    EXPECT_TRUE(twice.ctxt->errors.empty());
    EXPECT_EQ(twice.doc->node_content(twice.root()), "one");

    Parsed pedantic("<!DOCTYPE r [<!ENTITY x 'one'><!ENTITY x 'two'>]><r>&x;</r>", NOENT | 128);
    const auto* w = pedantic.error(107);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->level, 1u);
    EXPECT_EQ(w->message, "Entity(x) already defined in the internal subset\n");

    Parsed faithful("<!DOCTYPE r [<!ENTITY lt '&#38;#60;'>]><r>&lt;</r>");
    ASSERT_TRUE(faithful.doc);
    EXPECT_FALSE(faithful.has_error(117));
    Parsed unfaithful("<!DOCTYPE r [<!ENTITY lt '<'>]><r/>");
    const auto* bad = unfaithful.error(117);
    ASSERT_NE(bad, nullptr);
    EXPECT_EQ(bad->level, 1u);
    EXPECT_EQ(bad->message, "Invalid redeclaration of predefined entity 'lt'");
}

TEST(TreeBuilder, ExternalSystemIdentifiersAreResolvedNotRead) {
    Parsed p("<!DOCTYPE r [<!ENTITY x SYSTEM 'ext.xml'>]><r/>", NOENT, "s://h/dir/doc.xml");
    ASSERT_TRUE(p.doc);
    EntityId e = p.doc->get_doc_entity("x");
    ASSERT_NE(e, 0u);
    EXPECT_EQ(p.doc->entity(e).uri, "s://h/dir/ext.xml");
    EXPECT_EQ(p.doc->entity(e).system_id, "ext.xml");
}

TEST(TreeBuilder, ExternalEntityContentIsNeverReadWithoutALoader) {
    std::ifstream in("/etc/hostname");
    std::stringstream secret;
    secret << in.rdbuf();
    std::string host = secret.str();
    while (!host.empty() && (host.back() == '\n' || host.back() == '\r')) host.pop_back();
    Parsed p("<!DOCTYPE r [<!ENTITY x SYSTEM 'file:///etc/hostname'>]><r>&x;</r>");
    if (p.doc) {
        std::string all = p.doc->node_content(1);
        if (!host.empty()) {
            EXPECT_EQ(all.find(host), std::string::npos);
        }
    }
    for (const auto& err : p.ctxt->errors) {
        if (!host.empty()) {
            EXPECT_EQ(err.message.find(host), std::string::npos) << err.message;
        }
        if (err.context && !host.empty()) {
            EXPECT_EQ(err.context->input.text.find(host), std::string::npos);
        }
    }
}

TEST(TreeBuilder, ValidationWithoutDeclarationsReportsNoDtd) {
    Parsed p("<!DOCTYPE r []><r><e/></r>", NOENT | 16);
    const auto* err = p.error(522);
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(err->domain, 4u);
    EXPECT_EQ(err->level, 2u);
    EXPECT_EQ(err->message, "Validation failed: no DTD found !");
    int count = 0;
    for (const auto& e : p.ctxt->errors) count += e.code == 522;
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(p.ctxt->valid);
    EXPECT_FALSE(p.ctxt->validate);
}

TEST(TreeBuilder, DeclarationsOutsideASubsetAreFatal) {
    struct Case {
        std::function<void(ParserCtxt&, tovik_xml::sax2::Sax2Handler&)> call;
        std::uint32_t code;
        const char* message;
    };
    const Case cases[] = {
        {[](ParserCtxt& c, auto& h) {
             h.notation_decl(c, c.dict->intern("gif"), std::nullopt, std::nullopt);
         },
         105, "notation declaration handler (gif) externalID or PublicID missing\n"},
        {[](ParserCtxt& c, auto& h) {
             h.notation_decl(c, c.dict->intern("gif"), std::string_view("pub"), std::nullopt);
         },
         105, "notation declaration handler (gif) called while not in subset\n"},
        {[](ParserCtxt& c, auto& h) {
             h.element_decl(c, c.dict->intern("e"), ELEMENT_TYPE_EMPTY, nullptr);
         },
         1, "element declaration handler (e) called while not in subset\n"},
        {[](ParserCtxt& c, auto& h) {
             h.attribute_decl(c, c.dict->intern("e"), c.dict->intern("p:a"), ATTR_CDATA,
                              ATTR_DEFAULT_IMPLIED, std::nullopt, {});
         },
         1, "attribute declaration handler (a) called while not in subset\n"},
    };
    for (const auto& c : cases) {
        auto ctxt = ParserCtxt::with_default_sax();
        ctxt->document = std::make_unique<Document>(ctxt->dict);
        tovik_xml::sax2::Sax2Handler h;
        c.call(*ctxt, h);
        ASSERT_EQ(ctxt->errors.size(), 1u) << c.message;
        EXPECT_EQ(ctxt->errors[0].code, c.code);
        EXPECT_EQ(ctxt->errors[0].level, 3u);
        EXPECT_EQ(ctxt->errors[0].domain, 1u);
        EXPECT_EQ(ctxt->errors[0].message, c.message);
        EXPECT_FALSE(ctxt->well_formed);
    }
}

TEST(TreeBuilder, StandaloneLookupOfExternalEntities) {
    auto ctxt = ParserCtxt::with_default_sax();
    ctxt->document = std::make_unique<Document>(ctxt->dict);
    Document& d = *ctxt->document;
    d.int_subset = std::make_unique<Dtd>();
    d.ext_subset = std::make_unique<Dtd>();
    auto in = d.add_entity(false, ctxt->dict->intern("in"), INTERNAL_GENERAL_ENTITY, std::nullopt,
                           std::nullopt, std::string_view("i"));
    auto ex = d.add_entity(true, ctxt->dict->intern("ex"), INTERNAL_GENERAL_ENTITY, std::nullopt,
                           std::nullopt, std::string_view("e"));
    d.standalone = 1;
    ctxt->recovery = true;
    tovik_xml::sax2::Sax2Handler h;
    EXPECT_EQ(h.get_entity(*ctxt, ctxt->dict->intern("in")), *in);
    EXPECT_TRUE(ctxt->errors.empty());
    EXPECT_EQ(h.get_entity(*ctxt, ctxt->dict->intern("ex")), *ex);
    ASSERT_EQ(ctxt->errors.size(), 1u);
    EXPECT_EQ(ctxt->errors[0].code, 103u);
    EXPECT_EQ(ctxt->errors[0].message,
              "Entity(ex) document marked standalone but requires external subset\n");
    EXPECT_EQ(d.standalone, 1);
    ctxt->in_subset = 2;
    EXPECT_EQ(h.get_entity(*ctxt, ctxt->dict->intern("ex")), *ex);
    EXPECT_EQ(ctxt->errors.size(), 1u);
    EXPECT_EQ(h.get_entity(*ctxt, ctxt->dict->intern("amp")), 0x80000002u);
}

TEST(TreeBuilder, DeepDocumentsAreFreedWithoutRecursion) {
    // Deeper than the parser allows, built through the handler directly.
    auto ctxt = ParserCtxt::with_default_sax();
    ctxt->document = std::make_unique<Document>(ctxt->dict);
    tovik_xml::sax2::Sax2Handler h;
    Name e = ctxt->dict->intern("e");
    for (int i = 0; i < 300000; ++i) h.start_element_ns(*ctxt, e, Name(), Name(), {}, {}, 0);
    h.characters(*ctxt, "deep");
    EXPECT_EQ(ctxt->document->node_content(1), "deep");
    ctxt->document.reset();
}

}  // namespace
