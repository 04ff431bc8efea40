#include <tovik_common/expected.hpp>
#include <tovik_common/fatal.hpp>

#include <gtest/gtest.h>

#include <string>

namespace {

enum class ParseError { empty, too_long };

std::expected<int, ParseError> length_of(std::string_view text) {
    if (text.empty()) return std::unexpected(ParseError::empty);
    if (text.size() > 3) return std::unexpected(ParseError::too_long);
    return static_cast<int>(text.size());
}

std::expected<int, ParseError> sum_of_lengths(std::string_view a, std::string_view b) {
    int first = TOVIK_TRY(length_of(a));
    int second = TOVIK_TRY(length_of(b));
    return first + second;
}

std::expected<void, ParseError> check(std::string_view a) {
    TOVIK_TRY_VOID(length_of(a));
    return {};
}

TEST(Try, PropagatesValuesAndErrors) {
    EXPECT_EQ(sum_of_lengths("ab", "c"), 3);
    EXPECT_EQ(sum_of_lengths("", "c").error(), ParseError::empty);
    EXPECT_EQ(sum_of_lengths("ab", "long").error(), ParseError::too_long);
    EXPECT_TRUE(check("a").has_value());
    EXPECT_EQ(check("abcd").error(), ParseError::too_long);
}

TEST(Fatal, AbortsWithMessage) {
    EXPECT_DEATH(tovik_common::fatal("broken invariant"), "fatal: broken invariant");
}

}  // namespace
