#include <embedded/common_test_files.hpp>

#include <gtest/gtest.h>

namespace {

TEST(Embed, TableHoldsPathsAndBytes) {
    auto files = embedded::common_test_files();
    ASSERT_EQ(files.size(), 2u);
    EXPECT_EQ(files[0].path, "hello.txt");
    EXPECT_EQ(files[0].bytes, "hello\nworld\n");
    EXPECT_EQ(files[0].bytes.data()[files[0].bytes.size()], '\0');
    EXPECT_EQ(files[1].path, "sub/empty.txt");
    EXPECT_TRUE(files[1].bytes.empty());
}

TEST(Embed, FindsByPath) {
    auto files = embedded::common_test_files();
    EXPECT_EQ(tovik_common::find_embedded(files, "hello.txt"), "hello\nworld\n");
    EXPECT_FALSE(tovik_common::find_embedded(files, "missing.txt").has_value());
}

}  // namespace
