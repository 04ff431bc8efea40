#include <gtest/gtest.h>

#include "tovik_xml/entities.hpp"
#include "tovik_xml/tree.hpp"

namespace {

using namespace tovik_xml::tree;
using tovik_xml::dict::Dict;
using tovik_xml::entities::get_predefined_entity;
using tovik_xml::entities::redeclares_predefined_faithfully;

TEST(Entities, PredefinedIds) {
    EXPECT_EQ(get_predefined_entity("lt"), 0x80000000u);
    EXPECT_EQ(get_predefined_entity("gt"), 0x80000001u);
    EXPECT_EQ(get_predefined_entity("amp"), 0x80000002u);
    EXPECT_EQ(get_predefined_entity("quot"), 0x80000003u);
    EXPECT_EQ(get_predefined_entity("apos"), 0x80000004u);
    EXPECT_EQ(get_predefined_entity(""), 0u);
    EXPECT_EQ(get_predefined_entity("Lt"), 0u);
}

TEST(Entities, FaithfulRedeclarationTable) {
    struct Case {
        const char* name;
        std::uint32_t kind;
        std::optional<const char*> content;
        bool faithful;
    };
    const Case cases[] = {
        {"amp", INTERNAL_GENERAL_ENTITY, "&#38;", true},
        {"amp", INTERNAL_GENERAL_ENTITY, "&", false},
        {"amp", INTERNAL_GENERAL_ENTITY, "&#x26;", true},
        {"lt", INTERNAL_GENERAL_ENTITY, "&#60;", true},
        {"lt", INTERNAL_GENERAL_ENTITY, "&#x3C;", true},
        {"lt", INTERNAL_GENERAL_ENTITY, "&#x3c;", true},
        {"lt", INTERNAL_GENERAL_ENTITY, "&#X3C;", false},
        {"lt", INTERNAL_GENERAL_ENTITY, "&#x03C;", false},
        {"lt", INTERNAL_GENERAL_ENTITY, "<", false},
        {"gt", INTERNAL_GENERAL_ENTITY, ">", true},
        {"quot", INTERNAL_GENERAL_ENTITY, "\"", true},
        {"apos", INTERNAL_GENERAL_ENTITY, "'", true},
        {"gt", EXTERNAL_GENERAL_PARSED_ENTITY, ">", false},
        {"gt", INTERNAL_GENERAL_ENTITY, std::nullopt, false},
        {"x", INTERNAL_GENERAL_ENTITY, "x", false},
        {"lt", INTERNAL_GENERAL_ENTITY, "&#600;", false},
    };
    for (const auto& c : cases) {
        std::optional<std::string_view> content;
        if (c.content) content = *c.content;
        EXPECT_EQ(redeclares_predefined_faithfully(c.name, c.kind, content), c.faithful)
            << c.name << " " << (c.content ? *c.content : "(none)");
    }
}

struct EntitiesDoc : ::testing::Test {
    Document doc{Dict::create()};
    std::expected<EntityId, std::uint32_t> add(bool external, std::string_view name,
                                               std::uint32_t kind,
                                               std::optional<std::string_view> content) {
        return doc.add_entity(external, doc.dict->intern(name), kind, std::nullopt, std::nullopt,
                              content);
    }
};

TEST_F(EntitiesDoc, AddEntityErrorsAndFirstDeclarationWins) {
    EXPECT_EQ(add(true, "x", INTERNAL_GENERAL_ENTITY, "v").error(), 522u);
    doc.int_subset = std::make_unique<Dtd>();
    auto first = add(false, "x", INTERNAL_GENERAL_ENTITY, "first");
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, 1u);
    EXPECT_EQ(add(false, "x", INTERNAL_GENERAL_ENTITY, "second").error(), 107u);
    EXPECT_EQ(doc.entity(doc.get_doc_entity("x")).content, "first");
    EXPECT_EQ(add(false, "y", 6, "v").error(), 115u);
    EXPECT_EQ(add(false, "y", 0, "v").error(), 115u);
    EXPECT_EQ(add(false, "amp", INTERNAL_GENERAL_ENTITY, "&").error(), 117u);
    EXPECT_TRUE(add(false, "gt", INTERNAL_GENERAL_ENTITY, ">"));
    EXPECT_EQ(doc.get_doc_entity("gt"), 2u);  // the declared record is found first
    EXPECT_TRUE(add(false, "lt", INTERNAL_PARAMETER_ENTITY, "<"));
    EXPECT_EQ(doc.entities.size(), 3u);
    const Entity& rec = doc.entity(1);
    EXPECT_EQ(rec.flags, 0u);
    EXPECT_EQ(rec.expanded_size, 0u);
    EXPECT_FALSE(rec.literal.has_value());
    EXPECT_FALSE(rec.uri.has_value());
}

TEST_F(EntitiesDoc, LookupOrderAndStandalone) {
    doc.int_subset = std::make_unique<Dtd>();
    doc.ext_subset = std::make_unique<Dtd>();
    auto internal = add(false, "x", INTERNAL_GENERAL_ENTITY, "int");
    auto external = add(true, "x", INTERNAL_GENERAL_ENTITY, "ext");
    auto only_ext = add(true, "only", INTERNAL_GENERAL_ENTITY, "o");
    ASSERT_TRUE(internal && external && only_ext);
    EXPECT_NE(*internal, *external);
    EXPECT_EQ(doc.get_doc_entity("x"), *internal);
    EXPECT_EQ(doc.get_doc_entity("only"), *only_ext);
    doc.standalone = 1;
    EXPECT_EQ(doc.get_doc_entity("only"), 0u);
    EXPECT_EQ(doc.get_doc_entity("amp"), 0x80000002u);
}

TEST_F(EntitiesDoc, GeneralAndParameterTablesAreSeparate) {
    doc.int_subset = std::make_unique<Dtd>();
    doc.ext_subset = std::make_unique<Dtd>();
    auto general = add(false, "g", INTERNAL_GENERAL_ENTITY, "v");
    auto param = add(true, "p", INTERNAL_PARAMETER_ENTITY, "v");
    ASSERT_TRUE(general && param);
    EXPECT_EQ(doc.get_parameter_entity("g"), 0u);
    EXPECT_EQ(doc.get_doc_entity("p"), 0u);
    EXPECT_EQ(doc.get_parameter_entity("p"), *param);
    doc.standalone = 1;
    EXPECT_EQ(doc.get_parameter_entity("p"), *param);
    EXPECT_EQ(doc.get_parameter_entity("amp"), 0u);
}

}  // namespace
