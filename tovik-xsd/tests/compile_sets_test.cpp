// The published schema sets compile from in-memory files through the API door.
#include <gtest/gtest.h>

#include <tovik_xml/regexp.hpp>

#include "support/memory_files.hpp"
#include "tovik_xsd/api.hpp"

namespace {

using namespace tovik_xsd;
using namespace tovik_xsd::schemas_internals;

struct SetCase {
    const char* dir;
    const char* entry;
    const char* root;  // a global element every set declares
};

class CompileSets : public ::testing::TestWithParam<SetCase> {};

TEST_P(CompileSets, CompileWithoutErrorsAndEveryComplexTypeHasItsModel) {
    auto dir = tovik_xsd::testing::artefacts() / "schemas" / GetParam().dir;
    api::Builder b;
    for (auto& [name, bytes] : tovik_xsd::testing::schema_files(dir)) b.add_file(name, bytes);
    auto v = std::move(b).compile_entry(GetParam().entry);
    ASSERT_TRUE(v.has_value()) << v.error().display();
    for (const api::Diagnostic& d : v->diagnostics) {
        EXPECT_LT(d.level, 2u) << d.display();
        ADD_FAILURE() << "warning: " << d.display();  // none expected on the published sets
    }
    EXPECT_TRUE(v->blocked.empty());
    const Schema& s = *v->schema;
    std::uint32_t root = s.get_elem(GetParam().root, std::nullopt);
    bool found = false;
    for (const auto& [key, id] : s.element_names)
        if (key.name.view() == GetParam().root) found = true, root = id;
    ASSERT_TRUE(found);
    const SchemaElement& e = at_id(s.elements, root);
    ASSERT_NE(e.type_def, 0u);
    const SchemaType& t = s.type(e.type_def);
    ASSERT_EQ(t.kind, TYPE_COMPLEX);
    ASSERT_TRUE(t.content_model);
    EXPECT_TRUE(t.content_model->is_determinist());
    int complex = 0, models = 0;
    for (const SchemaType& ty : s.types) {
        if (ty.kind != TYPE_COMPLEX) continue;
        ++complex;
        if (ty.content_type == CONTENT_ELEMENTS || ty.content_type == CONTENT_MIXED) {
            EXPECT_TRUE(ty.content_model) << ty.name.view();
            ++models;
        }
        EXPECT_TRUE(ty.flags & TYPE_FLAG_RESOLVED) << ty.name.view();
    }
    EXPECT_GT(models, 20);
    EXPECT_GT(complex, models);  // the simple-content types carry no model
}

INSTANTIATE_TEST_SUITE_P(
    Published, CompileSets,
    ::testing::Values(SetCase{"ubl-2.1-invoice", "maindoc/UBL-Invoice-2.1.xsd", "Invoice"},
                      SetCase{"ubl-2.1-creditnote", "maindoc/UBL-CreditNote-2.1.xsd", "CreditNote"},
                      SetCase{"cii-d16b", "data/standard/CrossIndustryInvoice_100pD16B.xsd",
                              "CrossIndustryInvoice"},
                      SetCase{"facturx-2.5.2-extended", "FACTUR-X_EXTENDED.xsd",
                              "CrossIndustryInvoice"}));

}  // namespace
