#include <tovik_common/shared_string.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <unordered_set>
#include <vector>

namespace {

using tovik_common::SharedString;

TEST(SharedString, ReadsAsTheTextItWasMadeFrom) {
    const std::string with_nul("a\0b", 3);
    for (const std::string& text :
         {std::string(), std::string("BR-CO-10"), with_nul, std::string(100000, 'x')}) {
        const SharedString s(text);
        EXPECT_EQ(s.view(), text);
        EXPECT_EQ(s.str(), text);
        EXPECT_EQ(s.size(), text.size());
        EXPECT_EQ(s.empty(), text.empty());
        EXPECT_EQ(s.c_str()[s.size()], '\0');
        EXPECT_EQ(fmt::format("[{}]", s), "[" + text + "]");
        EXPECT_TRUE(s == text);
    }
    EXPECT_EQ(SharedString().view(), "");
    EXPECT_STREQ(SharedString().c_str(), "");
}

TEST(SharedString, CopiesShareOneBlockAndOutliveTheOriginal) {
    std::optional<SharedString> original(SharedString("a finding's message"));
    SharedString copy = *original;
    SharedString assigned;
    assigned = copy;
    EXPECT_TRUE(copy.shares(*original));
    EXPECT_TRUE(assigned.shares(*original));
    EXPECT_EQ(copy.data(), original->data());

    const SharedString equal("a finding's message");
    EXPECT_FALSE(equal.shares(copy));
    EXPECT_EQ(equal, copy);
    EXPECT_NE(SharedString("another"), copy);
    EXPECT_LT(SharedString("a"), SharedString("b"));
    EXPECT_EQ(std::hash<SharedString>{}(equal), std::hash<SharedString>{}(copy));

    original.reset();
    EXPECT_EQ(copy, "a finding's message");
    SharedString moved = std::move(copy);
    EXPECT_TRUE(copy.empty());  // NOLINT: a moved-from text is empty
    EXPECT_EQ(moved, assigned);
    moved = moved;  // assigning a text to itself keeps it
    EXPECT_EQ(moved, "a finding's message");
}

// Copies made and dropped on several threads at once leave the text intact
// and free it once (the sanitizer build sees a double free or a leak).
TEST(SharedString, CopiesOnManyThreadsCountTheirHolders) {
    const SharedString shared(std::string(64, 'm'));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&shared] {
            std::vector<SharedString> copies;
            for (int i = 0; i < 20000; ++i) {
                copies.push_back(shared);
                if (i % 3 == 0) copies.pop_back();
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(shared, std::string(64, 'm'));
}

}  // namespace
