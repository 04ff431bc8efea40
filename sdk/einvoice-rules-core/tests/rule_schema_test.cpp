#include <einvoice_rules_core/rule_schema.hpp>

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>

namespace {

using einvoice_rules_core::RuleSchema;

TEST(RuleSchema, TwentySetsWithUniqueLabelsAndTheirEntryFile) {
    const auto sets = einvoice_rules_core::all();
    ASSERT_EQ(sets.size(), 20u);
    std::set<std::string_view> labels;
    std::size_t files = 0;
    for (const RuleSchema* set : sets) {
        EXPECT_TRUE(labels.insert(set->label).second) << set->label;
        EXPECT_TRUE(set->file(set->entry).has_value()) << set->label;
        files += set->files().size();
    }
    EXPECT_EQ(files, 37u);
}

TEST(RuleSchema, FileLooksUpTheExactRelativePath) {
    const RuleSchema& cen = einvoice_rules_core::CEN_UBL;
    ASSERT_EQ(cen.files().size(), 6u);
    const auto model = cen.file("abstract/EN16931-model.sch");
    ASSERT_TRUE(model.has_value());
    EXPECT_NE(model->find("BR-01"), std::string_view::npos);
    EXPECT_FALSE(cen.file("./abstract/EN16931-model.sch").has_value());
    EXPECT_FALSE(cen.file("Abstract/EN16931-model.sch").has_value());
    EXPECT_FALSE(cen.file("").has_value());
}

}  // namespace
