#pragma once

// A shared handle on one calculation graph of decimals with which a
// calculation is written as ordinary expressions over `Value` handles. An error
// travels through the following operations instead of stopping the
// calculation, and the book remembers the first error any operation produced.
//
// A book and its values belong to one thread; copies of a handle share one
// graph, which lives as long as any handle or value refers to it.

#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include <calc_graph/graph.hpp>
#include <money/decimal.hpp>

namespace calc_graph::book {

using graph::CalcError;
using graph::CalcGraph;
using graph::NodeId;
using money::decimal::Decimal;
using money::decimal::Rounding;

// The record a book's handles share: the graph and the first error.
struct Inner {
    CalcGraph graph;
    std::optional<CalcError> first_error;
    bool busy = false;  // an operation holds the record
};

class Value;

class Book {
  public:
    // An empty graph and no error.
    Book();

    // A node of operation Input or Constant; never fails.
    Value input(std::string label, std::string formula, Decimal value) const;
    Value constant(std::string label, std::string formula, Decimal value) const;
    // A Sum node over the values, with empty texts. In list order, a value of
    // another book gives ForeignNode and a value holding an error gives that
    // error; an empty list gives Empty.
    Value sum(std::span<const Value> values) const;

    // A copy of the graph as it stands.
    CalcGraph graph() const;
    // The first error any operation of this book produced.
    std::optional<CalcError> first_error() const;

    // The same book (copies of one handle).
    friend bool operator==(const Book& a, const Book& b) { return a.inner_ == b.inner_; }

  private:
    friend class Value;
    std::shared_ptr<Inner> inner_;
};

// The result of one book operation: a node of its book, or the error that
// stands in its place.
class Value {
  public:
    enum class Binary : std::uint8_t { Add, Sub, Mul };

    // A new Add, Sub or Mul node with empty texts. Values of different books
    // give ForeignNode (even when one holds an error); else the first value's
    // error, else the second's, else the graph's result. The value belongs to
    // a's book.
    static Value binary(Binary op, const Value& a, const Value& b);
    friend Value operator+(const Value& a, const Value& b) { return binary(Binary::Add, a, b); }
    friend Value operator-(const Value& a, const Value& b) { return binary(Binary::Sub, a, b); }
    friend Value operator*(const Value& a, const Value& b) { return binary(Binary::Mul, a, b); }

    // A new Round node with empty texts; an error value comes back unchanged.
    Value round(std::uint32_t places, Rounding mode) const;
    // Replaces the texts of this value's node and gives the value back; an
    // error value is given back and nothing is written.
    Value named(std::string label, std::string formula) const;

    bool is_error() const { return !node_.has_value(); }
    // The node id, or the error.
    const std::expected<NodeId, CalcError>& result() const { return node_; }
    // The node's number, or the error.
    std::expected<Decimal, CalcError> value() const;
    const Book& book() const { return book_; }

  private:
    friend class Book;
    Value(Book book, std::expected<NodeId, CalcError> node)
        : book_(std::move(book)), node_(std::move(node)) {}

    Book book_;
    std::expected<NodeId, CalcError> node_;
};

}  // namespace calc_graph::book
