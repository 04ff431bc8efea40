#include <gtest/gtest.h>

#include <schematron_xpath/value.hpp>

namespace sv = schematron_xpath::value;

TEST(ValueTypes, TypeCodesFollowTheFixedOrder) {
    static_assert(sv::AtomicType(sv::AtomicType::String).code() == 0);
    static_assert(sv::AtomicType::Integer == 11);
    static_assert(sv::AtomicType::Decimal == 24);
    static_assert(sv::AtomicType::DateTimeStamp == 29);
    static_assert(sv::AtomicType::AnyAtomicType == 43);
    static_assert(sv::AtomicType::Notation == 45);
    EXPECT_TRUE(sv::AtomicType().is_none());
    EXPECT_EQ(static_cast<int>(sv::AtomicKind::QName), 21);
    EXPECT_TRUE(sv::XItem::absent().is_absent());
    EXPECT_TRUE(sv::XItem::node(3).is_node());
}
