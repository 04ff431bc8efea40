// The after-change check while no validation front is installed: an edit is
// refused as unchecked, never passed as if nothing were found.

#include <tovik_commands/meta.hpp>

#include <gtest/gtest.h>

#include "support.hpp"

namespace {

namespace meta = tovik_commands::meta;
namespace verify = tovik_commands::meta::verify;

// No front installed for the length of one test.
class WithoutFront : public ::testing::Test {
  protected:
    void SetUp() override { verify::install(nullptr); }
    void TearDown() override { commands_test::install_finds_nothing(); }
};

TEST_F(WithoutFront, AnEditIsRefusedAsUncheckedNeverPassed) {
    const std::string text = commands_test::ubl_sample();
    auto applied = meta::apply(
        text, commands_test::meta("set_line_vat",
                                  {{"line", "1"}, {"category_code", "S"}, {"rate", "6"}}));
    ASSERT_FALSE(applied.has_value());
    const auto* broken = std::get_if<meta::MetaError::Broken>(&applied.error().value);
    ASSERT_NE(broken, nullptr);
    ASSERT_EQ(broken->broken.size(), 1u);
    EXPECT_EQ(broken->broken[0].rule, "?");
    EXPECT_EQ(applied.error().message(), "?: the after-change check is not available");
}

TEST_F(WithoutFront, ARawEditCarriesTheMissingCheckInItsEffect) {
    const std::string text = commands_test::ubl_sample();
    auto applied =
        meta::apply(text, commands_test::meta("set_field", {{"key", "/BT-1"}, {"text", "NEW-1"}}));
    ASSERT_TRUE(applied.has_value()) << applied.error().message();
    ASSERT_EQ(applied->effect.broken.size(), 1u);
    EXPECT_EQ(applied->effect.broken[0].text, verify::UNAVAILABLE);
}

TEST_F(WithoutFront, TheOldTextDoesNotCancelTheMissingCheck) {
    auto validator = verify::SchemaValidator::without_pdfa();
    EXPECT_FALSE(validator->available());
    EXPECT_EQ(verify::added("<a/>", "<a/>", *validator).size(), 1u);
}

}  // namespace
