#include <calc_graph/book.hpp>
#include <tovik_common/fatal.hpp>

namespace calc_graph::book {

namespace {

// Exclusive access to a book's record for the length of one operation.
class Hold {
  public:
    explicit Hold(Inner& inner) : inner_(inner) {
        if (inner_.busy) tovik_common::fatal("a calculation book was entered while in use");
        inner_.busy = true;
    }
    ~Hold() { inner_.busy = false; }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

    Inner* operator->() const { return &inner_; }

    // Keeps an error the operation produced when none is kept yet.
    std::expected<NodeId, CalcError> record(std::expected<NodeId, CalcError> result) const {
        if (!result && !inner_.first_error) inner_.first_error = result.error();
        return result;
    }

  private:
    Inner& inner_;
};

}  // namespace

Book::Book() : inner_(std::make_shared<Inner>()) {}

Value Book::input(std::string label, std::string formula, Decimal value) const {
    Hold hold(*inner_);
    NodeId id = hold->graph.push(std::move(label), std::move(formula), graph::Op::input(), {},
                                 value, std::nullopt);
    return Value(*this, id);
}

Value Book::constant(std::string label, std::string formula, Decimal value) const {
    Hold hold(*inner_);
    NodeId id = hold->graph.push(std::move(label), std::move(formula), graph::Op::constant(), {},
                                 value, std::nullopt);
    return Value(*this, id);
}

Value Book::sum(std::span<const Value> values) const {
    Hold hold(*inner_);
    std::vector<NodeId> ids;
    ids.reserve(values.size());
    for (const Value& v : values) {
        if (v.book_ != *this)
            return Value(*this, hold.record(std::unexpected(CalcError::foreign_node())));
        if (!v.node_) return Value(*this, v.node_);
        ids.push_back(*v.node_);
    }
    return Value(*this, hold.record(hold->graph.sum({}, {}, ids)));
}

CalcGraph Book::graph() const {
    Hold hold(*inner_);
    return hold->graph;
}

std::optional<CalcError> Book::first_error() const {
    Hold hold(*inner_);
    return hold->first_error;
}

Value Value::binary(Binary op, const Value& a, const Value& b) {
    Hold hold(*a.book_.inner_);
    if (a.book_ != b.book_)
        return Value(a.book_, hold.record(std::unexpected(CalcError::foreign_node())));
    if (!a.node_) return Value(a.book_, a.node_);
    if (!b.node_) return Value(a.book_, b.node_);
    auto& g = hold->graph;
    switch (op) {
        case Binary::Add:
            return Value(a.book_, hold.record(g.add({}, {}, *a.node_, *b.node_)));
        case Binary::Sub:
            return Value(a.book_, hold.record(g.sub({}, {}, *a.node_, *b.node_)));
        case Binary::Mul:
            return Value(a.book_, hold.record(g.mul({}, {}, *a.node_, *b.node_)));
    }
    tovik_common::fatal("unknown binary operation");
}

Value Value::round(std::uint32_t places, Rounding mode) const {
    if (!node_) return *this;
    Hold hold(*book_.inner_);
    return Value(book_, hold.record(hold->graph.round({}, {}, *node_, places, mode)));
}

Value Value::named(std::string label, std::string formula) const {
    if (!node_) return *this;
    Hold hold(*book_.inner_);
    if (!hold->graph.rename(*node_, std::move(label), std::move(formula)))
        tovik_common::fatal("a value names a node its book does not have");
    return *this;
}

std::expected<Decimal, CalcError> Value::value() const {
    if (!node_) return std::unexpected(node_.error());
    Hold hold(*book_.inner_);
    const auto* node = hold->graph.find(*node_);
    if (node == nullptr) tovik_common::fatal("a value names a node its book does not have");
    return node->value;
}

}  // namespace calc_graph::book
