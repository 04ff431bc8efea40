// The published schema sets read from memory into components.
#include <gtest/gtest.h>

#include <tovik_xmltree/tree.hpp>

#include "support/memory_files.hpp"
#include "tovik_xsd/schemas_internals.hpp"

namespace {

using namespace tovik_xsd;
using namespace tovik_xsd::schemas_internals;
using tovik_xsd::testing::Files;

struct SetCase {
    const char* dir;
    const char* main;
};

struct Counts {
    int elements = 0, complex_types = 0, simple_types = 0, attribute_groups = 0, groups = 0;
    bool operator==(const Counts&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Counts& c) {
    return os << "elements " << c.elements << ", complex types " << c.complex_types
              << ", simple types " << c.simple_types << ", attribute groups " << c.attribute_groups
              << ", groups " << c.groups;
}

// Top-level declarations counted apart, with the reader with byte ranges.
Counts count_in_files(const Files& files) {
    Counts c;
    constexpr std::string_view XS = "http://www.w3.org/2001/XMLSchema";
    for (const auto& [path, text] : files) {
        tovik_xmltree::Options opts;
        opts.allow_dtd = true;
        auto doc = tovik_xmltree::Document::parse(text, opts);
        EXPECT_TRUE(doc.has_value()) << path;
        if (!doc) continue;
        for (auto child : doc->root_element().children()) {
            if (!child.is_element() || child.namespace_uri() != XS) continue;
            std::string_view n = child.local_name();
            if (n == "element") ++c.elements;
            if (n == "complexType") ++c.complex_types;
            if (n == "simpleType") ++c.simple_types;
            if (n == "attributeGroup") ++c.attribute_groups;
            if (n == "group") ++c.groups;
        }
    }
    return c;
}

Counts count_in_schema(const Schema& s) {
    Counts c;
    for (const SchemaBucket& b : s.buckets)
        for (const SchemaItemRef& g : b.globals) {
            if (g.kind == ITEM_ELEMENT) ++c.elements;
            if (g.kind == ITEM_TYPE && s.type(g.id).kind == TYPE_COMPLEX) ++c.complex_types;
            if (g.kind == ITEM_TYPE && s.type(g.id).kind == TYPE_SIMPLE) ++c.simple_types;
            if (g.kind == ITEM_ATTRIBUTE_GROUP) ++c.attribute_groups;
            if (g.kind == ITEM_MODEL_GROUP_DEF) ++c.groups;
        }
    return c;
}

class SchemaSets : public ::testing::TestWithParam<SetCase> {};

TEST_P(SchemaSets, ReadWithoutErrorsAndEveryTopLevelDeclaration) {
    auto dir = tovik_xsd::testing::artefacts() / "schemas" / GetParam().dir;
    Files files = tovik_xsd::testing::schema_files(dir);
    ASSERT_FALSE(files.empty()) << dir;
    auto set = tovik_xsd::testing::read_set(files, GetParam().main);
    for (const auto& e : set.ctxt->errors) {
        EXPECT_NE(e.domain, 16u) << e.message;
        EXPECT_LT(e.level, 2u) << e.domain << "/" << e.code << ": " << e.message;
    }
    EXPECT_TRUE(set.result.is_ok());
    EXPECT_EQ(set.ctxt->nberrors, 0u);
    const Schema& s = set.ctxt->schema();
    // Every file the main document reaches is one bucket with its document; the top-level
    // declarations of those files are the global components.
    Files reached;
    for (const SchemaBucket& b : s.buckets) {
        EXPECT_NE(b.doc, 0u) << b.location.view();
        auto it = files.find(b.location.view());
        ASSERT_NE(it, files.end()) << b.location.view();
        reached.insert(*it);
    }
    EXPECT_EQ(reached.size(), s.buckets.size());
    EXPECT_GE(reached.size() + 1, files.size());
    Counts expected = count_in_files(reached);
    EXPECT_EQ(count_in_schema(s), expected);
    EXPECT_GT(expected.elements + expected.complex_types + expected.simple_types, 90);
}

INSTANTIATE_TEST_SUITE_P(
    Published, SchemaSets,
    ::testing::Values(SetCase{"ubl-2.1-invoice", "maindoc/UBL-Invoice-2.1.xsd"},
                      SetCase{"ubl-2.1-creditnote", "maindoc/UBL-CreditNote-2.1.xsd"},
                      SetCase{"cii-d16b", "data/standard/CrossIndustryInvoice_100pD16B.xsd"},
                      SetCase{"facturx-2.5.2-extended", "FACTUR-X_EXTENDED.xsd"}));

}  // namespace
