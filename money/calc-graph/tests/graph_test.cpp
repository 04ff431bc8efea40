#include <gtest/gtest.h>

#include <calc_graph/graph.hpp>

namespace {

using calc_graph::graph::CalcError;
using calc_graph::graph::CalcGraph;
using calc_graph::graph::NodeId;
using calc_graph::graph::Op;
using money::decimal::Decimal;
using money::decimal::Rounding;

Decimal d(std::string_view text) { return Decimal::parse(text).value(); }

NodeId input(CalcGraph& g, std::string_view value) {
    return g.push("in", "", Op::input(), {}, d(value), std::nullopt);
}

TEST(CalcGraph, IdsFollowTheAppendOrder) {
    CalcGraph g;
    EXPECT_EQ(input(g, "1"), 0u);
    EXPECT_EQ(g.push("fee", "fixed", Op::constant(), {}, d("2.50"), std::nullopt), 1u);
    auto sum = g.add("lines", "BT-106 + fee", 0, 1);
    ASSERT_TRUE(sum.has_value());
    EXPECT_EQ(*sum, 2u);
    ASSERT_EQ(g.size(), 3u);
    const auto& node = g.nodes()[2];
    EXPECT_EQ(node.id, 2u);
    EXPECT_EQ(node.label, "lines");
    EXPECT_EQ(node.formula, "BT-106 + fee");
    EXPECT_EQ(node.inputs, (std::vector<NodeId>{0, 1}));
    EXPECT_EQ(node.op, Op::add());
    EXPECT_EQ(node.value.to_string(), "3.50");
    EXPECT_FALSE(node.rounding.has_value());
}

TEST(CalcGraph, BinaryOperationsComputeInOperandOrder) {
    CalcGraph g;
    input(g, "10.00");
    input(g, "2.5");
    auto diff = g.sub("", "", 0, 1);
    auto prod = g.mul("", "", 0, 1);
    ASSERT_TRUE(diff && prod);
    EXPECT_EQ(g.find(*diff)->value.to_string(), "7.50");
    EXPECT_EQ(g.find(*prod)->value.to_string(), "25.000");
    EXPECT_EQ(g.find(*prod)->op, Op::mul());
}

TEST(CalcGraph, UnknownIdsAreRefusedWithoutAppending) {
    CalcGraph g;
    for (int i = 0; i < 5; ++i) input(g, "1");
    auto r = g.add("", "", 5, 0);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error(), CalcError::bad_node(5));
    EXPECT_EQ(r.error().message(), "unbekannter Knoten #5");
    // The first operand is checked first.
    EXPECT_EQ(g.sub("", "", 7, 9).error(), CalcError::bad_node(7));
    EXPECT_EQ(g.mul("", "", 0, 9).error(), CalcError::bad_node(9));
    EXPECT_EQ(g.round("", "", 5, 2, Rounding::HalfUp).error(), CalcError::bad_node(5));
    EXPECT_EQ(g.size(), 5u);
}

TEST(CalcGraph, OverflowNamesTheOperation) {
    CalcGraph g;
    NodeId big = g.push("", "", Op::input(), {},
                        Decimal::from_parts(false, Decimal::MAX_MANTISSA, 0), std::nullopt);
    auto r = g.mul("", "", big, big);
    ASSERT_FALSE(r.has_value());
    EXPECT_EQ(r.error().message(), "arithmetischer Überlauf in Operation 'mul'");
    EXPECT_EQ(g.add("", "", big, big).error(), CalcError::overflow("add"));
    NodeId list[] = {big, big};
    EXPECT_EQ(g.sum("", "", list).error(), CalcError::overflow("sum"));
    EXPECT_EQ(g.size(), 1u);
}

TEST(CalcGraph, SumKeepsRepeatsAndStopsAtTheFirstFailure) {
    CalcGraph g;
    for (int i = 0; i < 3; ++i) input(g, "0");
    input(g, "1.25");
    NodeId twice[] = {3, 3};
    auto r = g.sum("", "", twice);
    ASSERT_TRUE(r.has_value());
    EXPECT_EQ(g.find(*r)->inputs, (std::vector<NodeId>{3, 3}));
    EXPECT_EQ(g.find(*r)->value.to_string(), "2.50");
    EXPECT_EQ(g.find(*r)->op, Op::sum());

    EXPECT_EQ(g.sum("", "", {}).error(), CalcError::empty());
    EXPECT_EQ(g.sum("", "", {}).error().message(), "Operation ohne Eingänge");
    NodeId bad[] = {3, 8, 9};
    EXPECT_EQ(g.sum("", "", bad).error(), CalcError::bad_node(8));
}

TEST(CalcGraph, RoundingKeepsWhatItTookAway) {
    CalcGraph g;
    input(g, "2.345");
    auto r = g.round("tax", "to 2 decimals, half up", 0, 2, Rounding::HalfUp);
    ASSERT_TRUE(r.has_value());
    const auto& node = *g.find(*r);
    EXPECT_EQ(node.value.to_string(), "2.35");
    ASSERT_TRUE(node.rounding.has_value());
    EXPECT_EQ(node.rounding->to_string(), "-0.005");
    EXPECT_EQ(node.inputs, (std::vector<NodeId>{0}));
    EXPECT_EQ(node.op, Op::round(2, Rounding::HalfUp));
}

TEST(CalcGraph, ErrorMessages) {
    EXPECT_EQ(CalcError::foreign_node().message(), "Knoten stammt aus einem anderen Graphen");
    EXPECT_EQ(CalcError::zero_weight_sum().message(), "Aufteilung mit Gewichtssumme 0");
    EXPECT_EQ(CalcError::inexact().message(),
              "Aufteilung beim gewählten Maßstab nicht exakt erhaltbar");
    EXPECT_EQ(CalcError::overflow("BT-131").message(),
              "arithmetischer Überlauf in Operation 'BT-131'");
}

}  // namespace
