#include <gtest/gtest.h>

#include <tovik_xml_patch/remap.hpp>

namespace {

using tovik_xml_patch::remap::indexed_suffix;
using tovik_xml_patch::remap::Remap;
using tovik_xml_patch::remap::split_indexed;

struct Case {
    const char* key;
    const char* expected;  // nullptr: the key vanished
};

void expect_all(const Remap& remap, std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        auto got = remap.apply(c.key);
        if (c.expected == nullptr) {
            EXPECT_FALSE(got.has_value()) << *got;
        } else {
            ASSERT_TRUE(got.has_value());
            EXPECT_EQ(*got, c.expected);
        }
    }
}

TEST(RemapTest, SplitIndexedTakesTheFinalIndexOnly) {
    EXPECT_EQ(split_indexed("/BG-25[2]"), (std::pair<std::string_view, std::size_t>{"/BG-25", 2}));
    EXPECT_EQ(split_indexed("/BG-25[0]/BG-27[+01]"),
              (std::pair<std::string_view, std::size_t>{"/BG-25[0]/BG-27", 1}));
    EXPECT_FALSE(split_indexed("/BG-25[2]/BT-126"));
    EXPECT_FALSE(split_indexed("/BG-4"));
    EXPECT_FALSE(split_indexed("/BG-25[]"));
    EXPECT_FALSE(split_indexed("/BG-25[-1]"));
    EXPECT_FALSE(split_indexed("/BG-25[99999999999999999999999]"));
}

TEST(RemapTest, IndexedSuffixNeedsTheBracketRightAfterThePrefix) {
    EXPECT_EQ(indexed_suffix("/BG-25[3]/BT-126", "/BG-25"),
              (std::pair<std::size_t, std::string_view>{3, "/BT-126"}));
    EXPECT_FALSE(indexed_suffix("/BG-25[0]", "/BG-2"));
    EXPECT_FALSE(indexed_suffix("/BG-25", "/BG-25"));
    EXPECT_FALSE(indexed_suffix("/BG-25[x]/BT-126", "/BG-25"));
    EXPECT_FALSE(indexed_suffix("/BG-25[3", "/BG-25"));
}

TEST(RemapTest, RemovalShiftsLaterInstancesDown) {
    const Remap r = Remap::after_removal("/BG-25[1]");
    EXPECT_EQ(r, (Remap{Remap::Removed{"/BG-25", 1}}));
    expect_all(r, {
                      {"/BG-25[0]/BT-126", "/BG-25[0]/BT-126"},
                      {"/BG-25[1]/BT-126", nullptr},
                      {"/BG-25[1]", nullptr},
                      {"/BG-25[2]/BG-31/BT-158#0", "/BG-25[1]/BG-31/BT-158#0"},
                      {"/BG-2", "/BG-2"},
                      {"/BG-25[x]/BT-126", "/BG-25[x]/BT-126"},
                  });
    EXPECT_EQ(Remap::after_removal("/BG-4/BG-6"), Remap{});
    // A prefix never matches a longer group id.
    expect_all(Remap::after_removal("/BG-2[0]"), {{"/BG-25[0]", "/BG-25[0]"}});
}

TEST(RemapTest, MovesRotateTheIndicesBetween) {
    expect_all(Remap::after_move("/BG-25[3]", 1), {
                                                      {"/BG-25[3]", "/BG-25[1]"},
                                                      {"/BG-25[1]", "/BG-25[2]"},
                                                      {"/BG-25[2]/BT-126", "/BG-25[3]/BT-126"},
                                                      {"/BG-25[0]", "/BG-25[0]"},
                                                      {"/BG-25[4]", "/BG-25[4]"},
                                                      {"/BG-25[+02]", "/BG-25[3]"},
                                                  });
    expect_all(Remap::after_move("/BG-25[1]", 3), {
                                                      {"/BG-25[1]", "/BG-25[3]"},
                                                      {"/BG-25[2]", "/BG-25[1]"},
                                                      {"/BG-25[3]", "/BG-25[2]"},
                                                      {"/BG-25[x]/BT-126", "/BG-25[x]/BT-126"},
                                                  });
    EXPECT_EQ(Remap::after_move("/BG-25[2]", 2), Remap{});
    EXPECT_EQ(Remap::after_move("/BG-4", 2), Remap{});
}

TEST(RemapTest, ValueRemovalShiftsLaterSlots) {
    const Remap r = Remap::after_value_removal("/BG-25[0]/BG-31/BT-158", 1);
    expect_all(r, {
                      {"/BG-25[0]/BG-31/BT-158#0", "/BG-25[0]/BG-31/BT-158#0"},
                      {"/BG-25[0]/BG-31/BT-158#1", nullptr},
                      {"/BG-25[0]/BG-31/BT-158#2", "/BG-25[0]/BG-31/BT-158#1"},
                      {"/BG-25[0]/BG-31/BT-158", "/BG-25[0]/BG-31/BT-158"},
                      {"/BG-25[0]/BG-31/BT-158#x", "/BG-25[0]/BG-31/BT-158#x"},
                      {"/BG-25[0]/BG-31/BT-1580#2", "/BG-25[0]/BG-31/BT-1580#2"},
                  });
}

}  // namespace
