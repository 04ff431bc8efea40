#include <gtest/gtest.h>

#include <calc_graph/book.hpp>
#include <vector>

namespace {

using calc_graph::book::Book;
using calc_graph::book::Value;
using calc_graph::graph::CalcError;
using calc_graph::graph::NodeId;
using calc_graph::graph::Op;
using money::decimal::Decimal;
using money::decimal::Rounding;

Decimal d(std::string_view text) { return Decimal::parse(text).value(); }
Decimal max_value() { return Decimal::from_parts(false, Decimal::MAX_MANTISSA, 0); }

TEST(Book, WritesACalculationAsExpressions) {
    Book book;
    Value net = book.input("BT-106", "", d("100.00"));
    Value allowance = book.input("BT-107", "", d("10.00"));
    Value rate = book.constant("rate", "19 %", d("0.19"));
    Value base = (net - allowance).named("lines less allowances", "BT-106 − BT-107");
    Value tax = (base * rate).round(2, Rounding::HalfUp).named("tax", "to 2 decimals, half up");
    ASSERT_FALSE(tax.is_error());
    EXPECT_EQ(tax.value()->to_string(), "17.10");
    EXPECT_FALSE(book.first_error().has_value());

    auto graph = book.graph();
    ASSERT_EQ(graph.size(), 6u);
    EXPECT_EQ(graph.nodes()[0].op, Op::input());
    EXPECT_EQ(graph.nodes()[2].op, Op::constant());
    EXPECT_EQ(graph.nodes()[3].label, "lines less allowances");
    EXPECT_EQ(graph.nodes()[3].inputs, (std::vector<NodeId>{0, 1}));
    EXPECT_EQ(graph.nodes()[4].label, "");  // the unrounded product stays unnamed
    EXPECT_EQ(graph.nodes()[4].value.to_string(), "17.1000");
    EXPECT_EQ(graph.nodes()[5].formula, "to 2 decimals, half up");
    EXPECT_EQ(graph.nodes()[5].rounding->to_string(), "0.0000");
}

TEST(Book, SumOfNothingIsRecorded) {
    Book book;
    Value v = book.sum({});
    ASSERT_TRUE(v.is_error());
    EXPECT_EQ(v.result().error().message(), "Operation ohne Eingänge");
    EXPECT_EQ(book.first_error(), CalcError::empty());
}

TEST(Book, SumOverValues) {
    Book book;
    std::vector<Value> parts = {book.input("", "", d("1.10")), book.input("", "", d("2.205"))};
    parts.push_back(parts[0]);
    Value total = book.sum(parts);
    ASSERT_FALSE(total.is_error());
    EXPECT_EQ(total.value()->to_string(), "4.405");
    EXPECT_EQ(book.graph().nodes()[2].inputs, (std::vector<NodeId>{0, 1, 0}));
}

TEST(Book, OverflowTravelsOnAndOnlyTheFirstErrorIsKept) {
    Book book;
    Value big = book.input("", "", max_value());
    Value product = big * big;
    ASSERT_TRUE(product.is_error());
    EXPECT_EQ(product.result().error(), CalcError::overflow("mul"));
    EXPECT_EQ(book.first_error(), CalcError::overflow("mul"));
    EXPECT_EQ(book.graph().size(), 1u);

    // A carried error is passed on, not recorded again, and appends nothing.
    Value sum = big + big;  // records nothing new: the first error stays
    EXPECT_EQ(sum.result().error(), CalcError::overflow("add"));
    Value carried = product + book.input("", "", d("1"));
    EXPECT_EQ(carried.result().error(), CalcError::overflow("mul"));
    EXPECT_EQ(book.first_error(), CalcError::overflow("mul"));
    EXPECT_EQ(book.graph().size(), 2u);

    // The first operand's error wins over the second's.
    Value other = book.sum({});
    EXPECT_EQ((sum - other).result().error(), CalcError::overflow("add"));
    EXPECT_EQ((other - sum).result().error(), CalcError::empty());
    EXPECT_EQ(book.sum(std::vector<Value>{big, other, sum}).result().error(), CalcError::empty());

    // Rounding and naming pass an error through unchanged.
    EXPECT_EQ(product.round(2, Rounding::HalfUp).result().error(), CalcError::overflow("mul"));
    EXPECT_EQ(product.named("x", "y").result().error(), CalcError::overflow("mul"));
    EXPECT_EQ(book.graph().size(), 2u);
    EXPECT_EQ(book.first_error(), CalcError::overflow("mul"));
}

TEST(Book, ValuesOfAnotherBookAreForeign) {
    Book first;
    Book second;
    Value a = first.input("", "", d("1"));
    Value b = second.input("", "", d("2"));
    Value broken = second.sum({});  // second's first error: Empty
    Value r = a + b;
    EXPECT_EQ(r.result().error(), CalcError::foreign_node());
    EXPECT_EQ(r.book(), first);
    EXPECT_EQ(first.first_error(), CalcError::foreign_node());
    // Also when one of the two holds an error.
    Book third;
    Value c = third.input("", "", d("3"));
    EXPECT_EQ((c * broken).result().error(), CalcError::foreign_node());
    EXPECT_EQ(third.first_error(), CalcError::foreign_node());
    EXPECT_EQ(second.first_error(), CalcError::empty());
    // A sum over a value of another book.
    Book fourth;
    EXPECT_EQ(fourth.sum(std::vector<Value>{a}).result().error(), CalcError::foreign_node());
    EXPECT_EQ(fourth.first_error(), CalcError::foreign_node());
    EXPECT_EQ(first.graph().size(), 1u);
}

TEST(Book, NamingReplacesTheTexts) {
    Book book;
    Value v = book.input("old", "old formula", d("5")).named("new", "");
    auto graph = book.graph();
    EXPECT_EQ(graph.nodes()[0].label, "new");
    EXPECT_EQ(graph.nodes()[0].formula, "");
    EXPECT_EQ(v.result().value(), 0u);
}

TEST(Book, CopiesShareOneGraph) {
    Book book;
    Book copy = book;
    Value v = copy.input("", "", d("1"));
    EXPECT_EQ(book.graph().size(), 1u);
    EXPECT_EQ(v.book(), book);
}

}  // namespace
