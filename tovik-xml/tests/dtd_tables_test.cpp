#include <gtest/gtest.h>

#include "tovik_xml/parser/ctxt.hpp"
#include "tovik_xml/tree.hpp"
#include "tovik_xml/valid.hpp"

namespace {

using namespace tovik_xml::tree;
using namespace tovik_xml::valid;
using tovik_xml::dict::Name;
using tovik_xml::parser::ctxt::ParserCtxt;

struct DtdTables : ::testing::Test {
    std::unique_ptr<ParserCtxt> ctxt = ParserCtxt::with_default_sax();

    void SetUp() override {
        ctxt->document = std::make_unique<Document>(ctxt->dict);
        ctxt->document->int_subset = std::make_unique<Dtd>();
    }
    Name n(std::string_view text) { return ctxt->dict->intern(text); }
    Dtd& internal() { return *ctxt->document->int_subset; }
    std::uint32_t attr(std::string_view element, std::string_view name, bool external = false,
                       std::uint32_t type = ATTR_CDATA,
                       std::optional<std::string_view> dflt = std::nullopt,
                       std::string_view prefix = {}) {
        return add_attribute_decl(*ctxt, external, n(element), n(name),
                                  prefix.empty() ? Name() : n(prefix), type,
                                  dflt ? ATTR_DEFAULT_NONE : ATTR_DEFAULT_IMPLIED, dflt, {});
    }
    std::vector<std::string> attr_order(std::string_view element) {
        std::vector<std::string> out;
        const ElementDecl* decl = internal().element_desc(element, std::nullopt);
        if (!decl) return out;
        for (AttrRef ref : decl->attributes)
            out.push_back(internal().attribute(ref.attribute).name.str());
        return out;
    }
};

TEST(DtdRecord, EmptyRecordAndKeys) {
    Dtd dtd(Name(), std::string_view("-//P//EN"), std::string_view("s.dtd"));
    EXPECT_EQ(dtd.public_id, "-//P//EN");
    EXPECT_EQ(dtd.element_desc("e", std::nullopt), nullptr);
    EXPECT_EQ(dtd.attr_desc_id("e", "a", std::nullopt), 0u);
    auto dict = tovik_xml::dict::Dict::create();
    ElementDecl decl;
    decl.name = dict->intern("e");
    decl.prefix = dict->intern("p");
    dtd.elements.emplace(Dtd::element_key("e", std::string_view("p")), std::move(decl));
    EXPECT_EQ(dtd.element_desc("e", std::nullopt), nullptr);
    EXPECT_NE(dtd.element_desc("e", std::string_view("p")), nullptr);

    AttributeDecl a;
    a.name = dict->intern("a");
    a.element = dict->intern("p:e");
    EXPECT_EQ(dtd.add_attribute_decl(a), 1u);
    EXPECT_EQ(dtd.add_attribute_decl(a), 0u);
    EXPECT_EQ(dtd.attributes.size(), 1u);
    EXPECT_EQ(dtd.attr_desc_id("p:e", "a", std::nullopt), 1u);
    EXPECT_EQ(dtd.attr_desc_id("e", "a", std::nullopt), 0u);
}

TEST_F(DtdTables, ElementRedefinitionIsRefused) {
    EXPECT_TRUE(add_element_decl(*ctxt, false, n("e"), ELEMENT_TYPE_EMPTY, nullptr));
    EXPECT_FALSE(add_element_decl(*ctxt, false, n("e"), ELEMENT_TYPE_ANY, nullptr));
    EXPECT_TRUE(ctxt->errors.empty());
    ctxt->validate = true;
    EXPECT_FALSE(add_element_decl(*ctxt, false, n("e"), ELEMENT_TYPE_ANY, nullptr));
    ASSERT_EQ(ctxt->errors.size(), 1u);
    const auto& err = ctxt->errors[0];
    EXPECT_EQ(err.domain, 23u);
    EXPECT_EQ(err.code, 509u);
    EXPECT_EQ(err.level, 2u);
    EXPECT_EQ(err.message, "Redefinition of element e\n");
    EXPECT_EQ(err.str_arg1, "e");
    EXPECT_EQ(internal().element_desc("e", std::nullopt)->kind, ELEMENT_TYPE_EMPTY);
}

TEST_F(DtdTables, KindAndContentMustAgree) {
    ElementContent model(CONTENT_ELEMENT, OCCUR_ONCE, n("a"));
    EXPECT_FALSE(add_element_decl(*ctxt, false, n("x"), ELEMENT_TYPE_EMPTY, &model));
    EXPECT_FALSE(add_element_decl(*ctxt, false, n("x"), ELEMENT_TYPE_ELEMENT, nullptr));
    EXPECT_FALSE(add_element_decl(*ctxt, false, n("x"), 7, nullptr));
    EXPECT_FALSE(add_element_decl(*ctxt, true, n("x"), ELEMENT_TYPE_EMPTY, nullptr));  // no subset
    EXPECT_TRUE(add_element_decl(*ctxt, false, n("p:x"), ELEMENT_TYPE_ELEMENT, &model));
    const ElementDecl* decl = internal().element_desc("x", std::string_view("p"));
    ASSERT_NE(decl, nullptr);
    ASSERT_TRUE(decl->content);
    EXPECT_NE(decl->content.get(), &model);
    EXPECT_TRUE(decl->content->same_tree(model));
    ElementDecl copy = decl->deep_copy();
    EXPECT_TRUE(copy.content->same_tree(*decl->content));
    EXPECT_NE(copy.content.get(), decl->content.get());
}

TEST_F(DtdTables, PlaceholderKeepsAttributesOfLaterElementDeclaration) {
    EXPECT_NE(attr("e", "a"), 0u);
    const ElementDecl* placeholder = internal().element_desc("e", std::nullopt);
    ASSERT_NE(placeholder, nullptr);
    EXPECT_EQ(placeholder->kind, ELEMENT_TYPE_UNDEFINED);
    EXPECT_TRUE(add_element_decl(*ctxt, false, n("e"), ELEMENT_TYPE_EMPTY, nullptr));
    const ElementDecl* real = internal().element_desc("e", std::nullopt);
    EXPECT_EQ(real->kind, ELEMENT_TYPE_EMPTY);
    EXPECT_EQ(attr_order("e"), std::vector<std::string>{"a"});
}

TEST_F(DtdTables, ExternalDeclarationTakesOverInternalPlaceholder) {
    ctxt->document->ext_subset = std::make_unique<Dtd>();
    EXPECT_NE(attr("e", "a"), 0u);
    EXPECT_TRUE(add_element_decl(*ctxt, true, n("e"), ELEMENT_TYPE_ANY, nullptr));
    EXPECT_EQ(internal().element_desc("e", std::nullopt), nullptr);
    const ElementDecl* ext = ctxt->document->ext_subset->element_desc("e", std::nullopt);
    ASSERT_NE(ext, nullptr);
    EXPECT_EQ(ext->attributes.size(), 1u);
}

TEST_F(DtdTables, AttributeDeclaredTwice) {
    EXPECT_EQ(attr("e", "a"), 1u);
    EXPECT_EQ(attr("e", "a"), 0u);
    EXPECT_TRUE(ctxt->errors.empty());
    ctxt->validate = true;
    EXPECT_EQ(attr("e", "a"), 0u);
    ASSERT_EQ(ctxt->errors.size(), 1u);
    EXPECT_EQ(ctxt->errors[0].code, 501u);
    EXPECT_EQ(ctxt->errors[0].level, 1u);
    EXPECT_EQ(ctxt->errors[0].domain, 23u);
    EXPECT_EQ(ctxt->errors[0].message, "Attribute a of element e: already defined\n");
    EXPECT_EQ(internal().attributes.size(), 1u);
}

TEST_F(DtdTables, InternalDeclarationWinsSilentlyOverExternal) {
    ctxt->document->ext_subset = std::make_unique<Dtd>();
    ctxt->validate = true;
    EXPECT_NE(attr("e", "a"), 0u);
    EXPECT_EQ(attr("e", "a", true), 0u);
    EXPECT_TRUE(ctxt->errors.empty());
    EXPECT_TRUE(ctxt->document->ext_subset->attributes.empty());
}

TEST_F(DtdTables, AttributeOrder) {
    attr("e", "a");
    attr("e", "xmlns");
    attr("e", "b");
    EXPECT_EQ(attr_order("e"), (std::vector<std::string>{"xmlns", "a", "b"}));
    for (const char* name : {"a", "b", "c", "d"}) attr("f", name);
    EXPECT_EQ(attr_order("f"), (std::vector<std::string>{"a", "d", "c", "b"}));
    attr("f", "p", false, ATTR_CDATA, std::nullopt, "xmlns");
    EXPECT_EQ(attr_order("f").front(), "p");
}

TEST_F(DtdTables, InvalidDefaultValueIsDroppedWhenValidating) {
    ctxt->validate = true;
    std::uint32_t id = attr("e", "id", false, ATTR_ID, std::string_view("1abc"));
    ASSERT_NE(id, 0u);
    EXPECT_FALSE(ctxt->valid);
    ASSERT_EQ(ctxt->errors.size(), 1u);
    const auto& err = ctxt->errors[0];
    EXPECT_EQ(err.code, 500u);
    EXPECT_EQ(err.domain, 23u);
    EXPECT_EQ(err.message, "Attribute id of e: invalid default value\n");
    EXPECT_EQ(err.str_arg1, "e");
    EXPECT_EQ(err.str_arg2, "id");
    EXPECT_EQ(err.str_arg3, "1abc");
    EXPECT_FALSE(internal().attribute(id).default_value.has_value());
}

TEST_F(DtdTables, Notations) {
    EXPECT_FALSE(add_notation_decl(*ctxt, false, n("none"), std::nullopt, std::nullopt));
    EXPECT_TRUE(ctxt->errors.empty());
    EXPECT_EQ(get_dtd_notation_desc(&internal(), "none"), nullptr);
    EXPECT_TRUE(add_notation_decl(*ctxt, false, n("gif"), std::nullopt, std::string_view("v")));
    ASSERT_NE(get_dtd_notation_desc(&internal(), "gif"), nullptr);
    EXPECT_EQ(get_dtd_notation_desc(&internal(), "gif")->system_id, "v");
    ctxt->validate = true;
    EXPECT_FALSE(add_notation_decl(*ctxt, false, n("gif"), std::string_view("p"), std::nullopt));
    ASSERT_EQ(ctxt->errors.size(), 1u);
    EXPECT_EQ(ctxt->errors[0].code, 526u);
    EXPECT_EQ(ctxt->errors[0].message, "notation declaration: gif already defined\n");
}

TEST_F(DtdTables, AttributeDeclarationForPrefixedElement) {
    Document& doc = *ctxt->document;
    ASSERT_NE(attr("e", "a", false, ATTR_CDATA), 0u);
    ASSERT_NE(attr("p:e", "a", false, ATTR_ID), 0u);
    Node e;
    e.kind = ELEMENT_NODE;
    e.name = n("e");
    NodeId el = doc.push_node(e);
    doc.node(el).ns = doc.new_ns(el, n("urn:p"), n("p"));
    auto found = attr_desc_for_element(doc, el, "a", std::nullopt);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first.value_type, ATTR_ID);
    EXPECT_FALSE(found->second);
    EXPECT_NE(get_dtd_qattr_desc(&internal(), "p:e", "a", std::nullopt), nullptr);
    EXPECT_EQ(get_dtd_qattr_desc(nullptr, "p:e", "a", std::nullopt), nullptr);
    EXPECT_EQ(get_dtd_qelement_desc(nullptr, "e", std::nullopt), nullptr);
}

TEST(DtdValueSyntax, ValuesByDeclaredType) {
    struct Case {
        std::uint32_t type;
        const char* value;
        bool valid;
    };
    const Case cases[] = {
        {ATTR_CDATA, "", true},          {ATTR_CDATA, "anything < at all", true},
        {ATTR_NMTOKENS, " a  b ", true}, {ATTR_NMTOKENS, "\ta b", true},
        {ATTR_NMTOKENS, "a\tb", false},  {ATTR_NMTOKENS, "", false},
        {ATTR_ENUMERATION, "1x", true},  {ATTR_IDREFS, "a b ", false},
        {ATTR_IDREFS, "a  b", true},     {ATTR_IDREFS, " a", false},
        {ATTR_IDREFS, "a\nb", false},    {ATTR_ENTITIES, "e1 e2", true},
        {ATTR_NMTOKEN, "", false},       {ATTR_NMTOKEN, "-1.x", true},
        {ATTR_NMTOKEN, "a b", false},    {ATTR_ID, "1abc", false},
        {ATTR_ID, "abc", true},          {ATTR_ID, "p:abc", true},
        {ATTR_IDREF, "", false},         {ATTR_NOTATION, "gif", true},
        {ATTR_ENTITY, "a b", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(validate_attribute_value_internal(false, c.type, c.value), c.valid)
            << "type " << c.type << " value '" << c.value << "'";
    }
}

}  // namespace
