#include <gtest/gtest.h>

#include <cmath>

#include "value_test_util.hpp"

using namespace value_test;

namespace {

using T = sv::AtomicType;

TEST(ValueTypes, TypeCodesFollowTheFixedOrder) {
    static_assert(T(T::String).code() == 0);
    static_assert(T::Integer == 11);
    static_assert(T::Decimal == 24);
    static_assert(T::DateTimeStamp == 29);
    static_assert(T::AnyAtomicType == 43);
    static_assert(T::Notation == 45);
    EXPECT_TRUE(T().is_none());
    EXPECT_EQ(static_cast<int>(sv::AtomicKind::QName), 21);
    for (int i = 0; i < 46; ++i) {
        T t(static_cast<T::Code>(i));
        EXPECT_EQ(T::from_name(t.local_name()), t) << t.local_name();
    }
}

TEST(ValueTypes, FromName) {
    for (const char* none :
         {"anySimpleType", "NMTOKENS", "IDREFS", "anyType", "Token", "xs:string", "", "untyped"})
        EXPECT_TRUE(T::from_name(none).is_none()) << none;
    EXPECT_EQ(T::from_name("dateTimeStamp"), T::DateTimeStamp);
    EXPECT_EQ(T::from_name("NOTATION"), T::Notation);
}

TEST(ValueTypes, DerivedFrom) {
    const std::pair<T, T> yes[] = {{T::Byte, T::Integer},
                                   {T::UnsignedByte, T::NonNegativeInteger},
                                   {T::Id, T::Token},
                                   {T::DayTimeDuration, T::Duration},
                                   {T::Integer, T::AnyAtomicType},
                                   {T::AnyAtomicType, T::AnyAtomicType},
                                   {T::Integer, T::Decimal}};
    for (auto [a, b] : yes)
        EXPECT_TRUE(a.derived_from(b)) << a.local_name() << " " << b.local_name();
    const std::pair<T, T> no[] = {{T::Integer, T::Long},
                                  {T::PositiveInteger, T::NonPositiveInteger},
                                  {T::AnyAtomicType, T::String}};
    for (auto [a, b] : no)
        EXPECT_FALSE(a.derived_from(b)) << a.local_name() << " " << b.local_name();
}

TEST(ValueTypes, Matches) {
    auto i200 = sv::Atomic::integer(200);
    EXPECT_TRUE(T(T::UnsignedByte).matches(i200));
    EXPECT_TRUE(T(T::Short).matches(i200));
    EXPECT_FALSE(T(T::Byte).matches(i200));
    auto zero = sv::Atomic::integer(0);
    EXPECT_TRUE(T(T::NonNegativeInteger).matches(zero));
    EXPECT_TRUE(T(T::NonPositiveInteger).matches(zero));
    EXPECT_FALSE(T(T::PositiveInteger).matches(zero));
    EXPECT_FALSE(T(T::NegativeInteger).matches(zero));
    EXPECT_FALSE(T(T::Integer).matches(typed("decimal", "5.0")));
    EXPECT_TRUE(T(T::Decimal).matches(zero));
    auto ab = sv::Atomic::string("a b");
    EXPECT_TRUE(T(T::NCName).matches(ab));
    EXPECT_TRUE(T(T::Language).matches(ab));
    EXPECT_FALSE(
        T(T::DateTimeStamp)
            .matches(sv::Atomic::temporal(sv::AtomicKind::DateTime, "2024-01-01T10:00:00")));
    EXPECT_TRUE(
        T(T::DateTimeStamp)
            .matches(sv::Atomic::temporal(sv::AtomicKind::DateTime, "2024-01-01T10:00:00Z")));
    EXPECT_TRUE(
        T(T::DateTimeStamp)
            .matches(sv::Atomic::temporal(sv::AtomicKind::DateTime, "2024-01-01T10:00:00+01:00")));
    EXPECT_TRUE(T(T::Duration).matches(sv::Atomic::year_month_duration(1)));
    EXPECT_FALSE(T(T::YearMonthDuration).matches(sv::Atomic::duration(1, 0)));
    EXPECT_FALSE(T(T::Notation).matches(ab));
    EXPECT_TRUE(T(T::AnyAtomicType).matches(ab));
    EXPECT_FALSE(T().matches(ab));
}

TEST(ValueTypes, ToNum) {
    EXPECT_EQ(show(sv::to_num(sv::Atomic::untyped(" 12 "))), "xs:double 12");
    EXPECT_EQ(show(sv::to_num(sv::Atomic::untyped("INF"))), "xs:double INF");
    EXPECT_EQ(show(sv::to_num(sv::Atomic::untyped("nan"))), "xs:double NaN");
    EXPECT_EQ(show(sv::to_num(sv::Atomic::untyped(".5"))), "xs:double 0.5");
    EXPECT_EQ(show(sv::to_num(sv::Atomic::untyped("\xC2\xA0"
                                                  "5."))),
              "xs:double 5");
    EXPECT_EQ(show(sv::to_num(sv::Atomic::untyped(""))), "FORG0001: cannot cast '' to number");
    EXPECT_EQ(show(sv::to_num(sv::Atomic::untyped(" 1,5"))),
              "FORG0001: cannot cast ' 1,5' to number");
    EXPECT_EQ(show(sv::to_num(sv::Atomic::untyped("--1"))),
              "FORG0001: cannot cast '--1' to number");
    EXPECT_EQ(show(sv::to_num(typed("date", "2024-01-01"))),
              "XPTY0004: xs:date used in numeric operation");
    EXPECT_EQ(show(sv::to_num(sv::Atomic::string("1"))),
              "XPTY0004: xs:string used in numeric operation");
    EXPECT_EQ(show(sv::to_num(typed("decimal", "2.50"))), "xs:decimal 2.5");
}

TEST(ValueTypes, NumAsDouble) {
    EXPECT_EQ(sv::Num::integer(3).as_f64(), 3.0);
    EXPECT_EQ(sv::Num::float_(0.1f).as_f64(), static_cast<double>(0.1f));
    EXPECT_EQ(sv::Num::decimal(*sv::Decimal::parse("0.1")).as_f64(), 0.1);
}

TEST(ValueTypes, NumToDecimalUsesTheShortestForm) {
    EXPECT_EQ(sv::num_to_dec(sv::Num::double_(0.1))->to_string(), "0.1");
    EXPECT_EQ(sv::num_to_dec(sv::Num::float_(0.1f))->to_string(), "0.1");
    EXPECT_EQ(sv::num_to_dec(sv::Num::double_(1e-7))->to_string(), "0.0000001");
    EXPECT_EQ(sv::num_to_dec(sv::Num::double_(std::nan(""))).error().display(),
              "FOCA0001: double not representable as decimal");
    EXPECT_EQ(sv::num_to_dec(sv::Num::float_(1e30f)).error().display(),
              "FOCA0001: float not representable as decimal");
}

TEST(ValueTypes, ErrorsAndTypeNames) {
    EXPECT_EQ(sv::forg("abc", "date").display(), "FORG0001: cannot cast 'abc' to xs:date");
    EXPECT_EQ(sv::xpty(sv::AtomicKind::Boolean, "date").display(),
              "XPTY0004: cannot cast xs:boolean to xs:date");
    EXPECT_EQ(sv::Atomic::integer(1).type_name(), "xs:integer");
    EXPECT_EQ(sv::Atomic::untyped("x").type_name(), "xs:untypedAtomic");
    EXPECT_EQ(typed("gMonthDay", "--01-01").type_name(), "xs:gMonthDay");
}

TEST(ValueTypes, CopiesShareTheTextOfStringKinds) {
    auto v = sv::Atomic::string("shared");
    sv::Atomic copy = v;
    EXPECT_EQ(copy.shared_text().get(), v.shared_text().get());
    EXPECT_EQ(v.to_xpath_string_shared().get(), v.shared_text().get());
    auto q = sv::Atomic::qname(std::string("urn:x"), std::nullopt, "local");
    EXPECT_EQ(q.to_xpath_string(), "local");
    EXPECT_EQ(*q.to_xpath_string_shared(), "local");
}

TEST(ValueTypes, Items) {
    EXPECT_TRUE(sv::XItem::absent().is_absent());
    EXPECT_TRUE(sv::XItem::node(3).is_node());
    EXPECT_EQ(sv::XItem::node(3).node_id(), 3u);
    EXPECT_EQ(sv::XItem::atomic(sv::Atomic::boolean(true)).atomic_value().as_bool(), true);
}

}  // namespace

namespace {

TEST(ValueTypes, QNameValuesCopyDeeply) {
    auto q = sv::Atomic::qname(std::string("urn:x"), std::string("p"), "local");
    sv::Atomic copy = q;
    EXPECT_NE(&copy.as_qname(), &q.as_qname());
    EXPECT_EQ(copy.as_qname(), q.as_qname());
    copy = sv::Atomic::integer(1);
    EXPECT_EQ(q.as_qname().local, "local");
    static_assert(sizeof(sv::Atomic) <= 64, "atomic values stay small");
}

// Values of every payload a kind can hold, each with its string value: copies,
// moves and assignments from one kind to another keep the payload whole.
TEST(ValueTypes, CopiesMovesAndAssignmentsAcrossKinds) {
    const std::vector<std::pair<sv::Atomic, std::string>> values = {
        {sv::Atomic::untyped("a text well beyond the inline capacity of a string"),
         "a text well beyond the inline capacity of a string"},
        {sv::Atomic::boolean(true), "true"},
        {sv::Atomic::integer(-170141183460469231), "-170141183460469231"},
        {typed("decimal", "12345678901234567.125"), "12345678901234567.125"},
        {sv::Atomic::double_(0.5), "0.5"},
        {sv::Atomic::float_(2.5f), "2.5"},
        {typed("date", "2024-02-29"), "2024-02-29"},
        {typed("dateTime", "2024-02-29T23:59:58.5+14:00"), "2024-02-29T23:59:58.5+14:00"},
        {sv::Atomic::day_time_duration(90061), "P1DT1H1M1S"},
        {typed("hexBinary", "0A0B0C"), "0A0B0C"},
        {sv::Atomic::qname(std::string("urn:x"), std::string("p"), "local"), "p:local"},
    };
    for (const auto& [a, a_text] : values) {
        sv::Atomic copy = a;
        sv::Atomic moved = std::move(copy);
        EXPECT_EQ(moved.to_xpath_string(), a_text);
        EXPECT_EQ(a.to_xpath_string(), a_text);
        for (const auto& [b, b_text] : values) {
            sv::Atomic target = a;
            target = b;
            EXPECT_EQ(target.kind(), b.kind()) << a_text << " <- " << b_text;
            EXPECT_EQ(target.to_xpath_string(), b_text) << a_text << " <- " << b_text;
            sv::Atomic source = b;
            target = a;
            target = std::move(source);
            EXPECT_EQ(target.to_xpath_string(), b_text) << a_text << " <- moved " << b_text;
            sv::XItem item = sv::XItem::atomic(a);
            item = sv::XItem::atomic(b);
            EXPECT_EQ(item.atomic_value().to_xpath_string(), b_text);
            item = sv::XItem::node(7);
            EXPECT_EQ(item.node_id(), 7u);
            item = sv::XItem::atomic(b);
            sv::XItem copied_item = item;
            EXPECT_EQ(copied_item.atomic_value().to_xpath_string(), b_text);
        }
        EXPECT_EQ(a.to_xpath_string(), a_text);
    }
}

}  // namespace
