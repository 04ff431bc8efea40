// The item sequence with one inline item: growth, moves and copies between
// inline and heap storage, insertion, erasure and pushing its own items.

#include <gtest/gtest.h>

#include <schematron_xpath/xpath.hpp>

#include <string>

namespace {

namespace sx = schematron_xpath;
namespace sv = schematron_xpath::value;

sv::XItem str(const std::string& s) { return sv::XItem::atomic(sv::Atomic::string(s)); }

std::string text(const sx::Sequence& s) {
    std::string out;
    for (const sv::XItem& item : s) {
        out += item.is_node() ? "#" + std::to_string(item.node_id())
                              : item.atomic_value().to_xpath_string();
        out += ' ';
    }
    return out;
}

TEST(Sequence, InlineAndHeapStorage) {
    sx::Sequence s;
    EXPECT_TRUE(s.empty());
    s.push_back(str("a"));
    EXPECT_EQ(s.capacity(), 1u);
    sx::Sequence moved = std::move(s);
    EXPECT_EQ(text(moved), "a ");
    EXPECT_TRUE(s.empty());  // NOLINT: moved-from state is empty
    for (int i = 0; i < 40; ++i)
        moved.push_back(sx::Sequence::value_type::node(static_cast<sv::NodeId>(i)));
    EXPECT_EQ(moved.size(), 41u);
    sx::Sequence copy = moved;
    sx::Sequence stolen = std::move(moved);
    EXPECT_EQ(text(copy), text(stolen));
    EXPECT_EQ(stolen.back().node_id(), 39u);
    sx::Sequence one{str("x")};
    one = copy;
    EXPECT_EQ(one.size(), 41u);
    one = sx::Sequence{str("y")};
    EXPECT_EQ(text(one), "y ");
    // One item made in place, then grown onto the heap.
    sx::Sequence made(std::in_place, sv::Atomic::string("z"));
    EXPECT_EQ(made.capacity(), 1u);
    made.push_back(sx::Sequence::value_type::node(7));
    EXPECT_EQ(text(made), "z #7 ");
}

TEST(Sequence, InsertEraseAndSelfReference) {
    sx::Sequence s{str("a"), str("d")};
    sx::Sequence mid{str("b"), str("c")};
    s.insert(s.begin() + 1, mid.begin(), mid.end());
    EXPECT_EQ(text(s), "a b c d ");
    s.insert(s.end(), mid.begin(), mid.end());
    EXPECT_EQ(text(s), "a b c d b c ");
    s.erase(s.begin());
    s.erase(s.begin() + 2, s.end());
    EXPECT_EQ(text(s), "b c ");
    // Pushing an item of the sequence itself while it grows.
    sx::Sequence self{str("z")};
    for (int i = 0; i < 5; ++i) self.push_back(self[0]);
    EXPECT_EQ(text(self), "z z z z z z ");
    sx::Sequence tail(self.begin() + 4, self.end());
    EXPECT_EQ(tail.size(), 2u);
    self.clear();
    EXPECT_TRUE(self.empty());
    self.push_back(str("again"));
    EXPECT_EQ(text(self), "again ");
}

}  // namespace
