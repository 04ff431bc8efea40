#pragma once

// The calculation graph: every step of a calculation as a node (an input, a
// constant, a sum, a difference, a product or a rounding) with the nodes it was
// computed from, its value, a label and a formula text, so that a derived
// amount can be explained step by step. Nodes are only appended; a node's id is
// its position and stays valid for the life of the graph.

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <money/decimal.hpp>
#include <money/math.hpp>

namespace calc_graph::graph {

using money::decimal::Rounding;

using NodeId = std::uint32_t;

// The operation of a node. `Round` carries its places and mode.
struct Op {
    enum class Kind : std::uint8_t {
        Input,     // a value taken from outside, such as the document
        Constant,  // a fixed value
        Add,       // two inputs, in operand order
        Sub,
        Mul,
        Sum,    // one or more inputs
        Round,  // one input
    };

    Kind kind = Kind::Input;
    std::uint32_t places = 0;            // Round only
    Rounding mode = Rounding::HalfEven;  // Round only

    static constexpr Op input() { return {Kind::Input}; }
    static constexpr Op constant() { return {Kind::Constant}; }
    static constexpr Op add() { return {Kind::Add}; }
    static constexpr Op sub() { return {Kind::Sub}; }
    static constexpr Op mul() { return {Kind::Mul}; }
    static constexpr Op sum() { return {Kind::Sum}; }
    static constexpr Op round(std::uint32_t places, Rounding mode) {
        return {Kind::Round, places, mode};
    }

    friend bool operator==(const Op&, const Op&) = default;
};

// The error of a graph operation; `message()` gives its fixed text.
struct CalcError {
    enum class Kind : std::uint8_t {
        Overflow,       // `op` names the operation
        BadNode,        // `node` is the unknown id
        Empty,          // an operation without inputs
        ZeroWeightSum,  // an allocation whose weights add up to 0
        Inexact,        // an allocation that cannot be kept exact at the chosen scale
        ForeignNode,    // a node of another graph
    };

    Kind kind = Kind::Empty;
    std::string op;   // Overflow
    NodeId node = 0;  // BadNode

    static CalcError overflow(std::string op) { return {Kind::Overflow, std::move(op), 0}; }
    static CalcError bad_node(NodeId node) { return {Kind::BadNode, {}, node}; }
    static CalcError empty() { return {Kind::Empty, {}, 0}; }
    static CalcError zero_weight_sum() { return {Kind::ZeroWeightSum, {}, 0}; }
    static CalcError inexact() { return {Kind::Inexact, {}, 0}; }
    static CalcError foreign_node() { return {Kind::ForeignNode, {}, 0}; }

    // "arithmetischer Überlauf in Operation 'mul'", "unbekannter Knoten #5", ...
    std::string message() const;

    friend bool operator==(const CalcError&, const CalcError&) = default;
};

// One node, its fields in a fixed order.
template <money::math::Numeric N>
struct BasicNode {
    std::string label;           // what the node stands for; may be empty
    std::string formula;         // how the value came about; may be empty
    std::vector<NodeId> inputs;  // in operand order; empty for inputs and constants
    Op op;
    N value;
    std::optional<N> rounding;  // Round only: the unrounded minus the rounded value
    NodeId id = 0;
};

template <money::math::Numeric N>
class BasicCalcGraph {
  public:
    using Node = BasicNode<N>;

    // Appends a node with the next id and gives that id. Never fails.
    NodeId push(std::string label, std::string formula, Op op, std::vector<NodeId> inputs, N value,
                std::optional<N> rounding);

    // a + b, a − b, a × b: BadNode for an unknown id (a checked first), Overflow
    // ("add", "sub", "mul") when the result does not fit. A failure appends
    // nothing.
    std::expected<NodeId, CalcError> add(std::string label, std::string formula, NodeId a,
                                         NodeId b);
    std::expected<NodeId, CalcError> sub(std::string label, std::string formula, NodeId a,
                                         NodeId b);
    std::expected<NodeId, CalcError> mul(std::string label, std::string formula, NodeId a,
                                         NodeId b);
    // The sum of the listed nodes (repeats count again): Empty for an empty
    // list, else the first unknown id (BadNode) or overflow ("sum") in list order.
    std::expected<NodeId, CalcError> sum(std::string label, std::string formula,
                                         std::span<const NodeId> ids);
    // The value of node `id` rounded; the node keeps what the rounding took away.
    std::expected<NodeId, CalcError> round(std::string label, std::string formula, NodeId id,
                                           std::uint32_t places, Rounding mode);

    // Replaces the texts of a node (false for an unknown id); its operation,
    // inputs and value never change.
    bool rename(NodeId id, std::string label, std::string formula);

    std::span<const Node> nodes() const { return nodes_; }
    std::size_t size() const { return nodes_.size(); }
    bool contains(NodeId id) const { return id < nodes_.size(); }
    // The node with that id, or null.
    const Node* find(NodeId id) const { return contains(id) ? &nodes_[id] : nullptr; }

  private:
    enum class Binary { Add, Sub, Mul };
    std::expected<NodeId, CalcError> binary(Binary kind, std::string label, std::string formula,
                                            NodeId a, NodeId b);

    std::vector<Node> nodes_;
};

using Node = BasicNode<money::decimal::Decimal>;
using CalcGraph = BasicCalcGraph<money::decimal::Decimal>;

// ---------------------------------------------------------------------------
// Implementation of the template.

template <money::math::Numeric N>
NodeId BasicCalcGraph<N>::push(std::string label, std::string formula, Op op,
                               std::vector<NodeId> inputs, N value, std::optional<N> rounding) {
    auto id = static_cast<NodeId>(nodes_.size());
    nodes_.push_back(Node{std::move(label), std::move(formula), std::move(inputs), op,
                          std::move(value), std::move(rounding), id});
    return id;
}

template <money::math::Numeric N>
std::expected<NodeId, CalcError> BasicCalcGraph<N>::binary(Binary kind, std::string label,
                                                           std::string formula, NodeId a,
                                                           NodeId b) {
    if (!contains(a)) return std::unexpected(CalcError::bad_node(a));
    if (!contains(b)) return std::unexpected(CalcError::bad_node(b));
    const N& x = nodes_[a].value;
    const N& y = nodes_[b].value;
    std::optional<N> result;
    Op op;
    const char* name = "";
    switch (kind) {
        case Binary::Add:
            result = x.checked_add(y), op = Op::add(), name = "add";
            break;
        case Binary::Sub:
            result = x.checked_sub(y), op = Op::sub(), name = "sub";
            break;
        case Binary::Mul:
            result = x.checked_mul(y), op = Op::mul(), name = "mul";
            break;
    }
    if (!result) return std::unexpected(CalcError::overflow(name));
    return push(std::move(label), std::move(formula), op, {a, b}, std::move(*result), std::nullopt);
}

template <money::math::Numeric N>
std::expected<NodeId, CalcError> BasicCalcGraph<N>::add(std::string label, std::string formula,
                                                        NodeId a, NodeId b) {
    return binary(Binary::Add, std::move(label), std::move(formula), a, b);
}

template <money::math::Numeric N>
std::expected<NodeId, CalcError> BasicCalcGraph<N>::sub(std::string label, std::string formula,
                                                        NodeId a, NodeId b) {
    return binary(Binary::Sub, std::move(label), std::move(formula), a, b);
}

template <money::math::Numeric N>
std::expected<NodeId, CalcError> BasicCalcGraph<N>::mul(std::string label, std::string formula,
                                                        NodeId a, NodeId b) {
    return binary(Binary::Mul, std::move(label), std::move(formula), a, b);
}

template <money::math::Numeric N>
std::expected<NodeId, CalcError> BasicCalcGraph<N>::sum(std::string label, std::string formula,
                                                        std::span<const NodeId> ids) {
    if (ids.empty()) return std::unexpected(CalcError::empty());
    N total{};
    for (NodeId id : ids) {
        if (!contains(id)) return std::unexpected(CalcError::bad_node(id));
        auto next = total.checked_add(nodes_[id].value);
        if (!next) return std::unexpected(CalcError::overflow("sum"));
        total = std::move(*next);
    }
    return push(std::move(label), std::move(formula), Op::sum(),
                std::vector<NodeId>(ids.begin(), ids.end()), std::move(total), std::nullopt);
}

template <money::math::Numeric N>
std::expected<NodeId, CalcError> BasicCalcGraph<N>::round(std::string label, std::string formula,
                                                          NodeId id, std::uint32_t places,
                                                          Rounding mode) {
    if (!contains(id)) return std::unexpected(CalcError::bad_node(id));
    auto [rounded, difference] = nodes_[id].value.round(places, mode);
    return push(std::move(label), std::move(formula), Op::round(places, mode), {id},
                std::move(rounded), std::move(difference));
}

template <money::math::Numeric N>
bool BasicCalcGraph<N>::rename(NodeId id, std::string label, std::string formula) {
    if (!contains(id)) return false;
    nodes_[id].label = std::move(label);
    nodes_[id].formula = std::move(formula);
    return true;
}

extern template class BasicCalcGraph<money::decimal::Decimal>;

}  // namespace calc_graph::graph
