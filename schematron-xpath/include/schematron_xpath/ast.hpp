#pragma once

// The syntax tree of one XPath 2.0 expression, as the parser makes it.
//
// A tree is a plain value: every node owns its children, there are no parent
// links and no sharing (except the reference-counted text of string literals),
// and nothing changes it after parsing. Copying a tree copies it deeply. Names
// are stored resolved: prefixes are replaced by namespace URIs, and element and
// attribute name tests hold interned name ids. Parentheses leave no trace.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include <schematron_xpath/value.hpp>

namespace schematron_xpath::ast {

// An owned, never-null child with deep copy.
template <class T>
class Box {
  public:
    Box(T value) : ptr_(std::make_unique<T>(std::move(value))) {}  // NOLINT: implicit by design
    Box(const Box& other) : ptr_(std::make_unique<T>(*other.ptr_)) {}
    Box(Box&&) noexcept = default;
    Box& operator=(const Box& other) {
        if (this != &other) ptr_ = std::make_unique<T>(*other.ptr_);
        return *this;
    }
    Box& operator=(Box&&) noexcept = default;
    ~Box() = default;

    T& operator*() { return *ptr_; }
    const T& operator*() const { return *ptr_; }
    T* operator->() { return ptr_.get(); }
    const T* operator->() const { return ptr_.get(); }
    const T& get() const { return *ptr_; }

  private:
    std::unique_ptr<T> ptr_;
};

struct Expr;

// Comparison operator of GeneralComp and ValueComp: eq 0, ne 1, lt 2, le 3, gt 4, ge 5.
using CompOp = value::CompOp;

// Operator of NodeComp: is 0, precedes ("<<") 1, follows (">>") 2.
enum class NodeOp : std::uint8_t { Is, Precedes, Follows };

enum class Axis : std::uint8_t {
    Child,
    Descendant,
    Attribute,
    Self,
    DescendantOrSelf,
    FollowingSibling,
    Following,
    Parent,
    Ancestor,
    PrecedingSibling,
    Preceding,
    AncestorOrSelf,
    Namespace,
};

// An expanded name of a variable or function: namespace URI (absent when the
// source name had no prefix; a function's is always set) and local name.
struct ExpandedName {
    std::optional<std::string> ns;
    std::string local;
    bool operator==(const ExpandedName&) const = default;
    auto operator<=>(const ExpandedName&) const = default;
};

// The name argument of element() and attribute().
struct KindName {
    std::string local;
    std::optional<std::string> ns;  // present only when the source name had a prefix
    std::uint32_t name_id = 0;      // interned (ns, local)
    bool operator==(const KindName&) const = default;
};

struct KindTest {
    struct AnyNode {
        bool operator==(const AnyNode&) const = default;
    };
    struct Text {
        bool operator==(const Text&) const = default;
    };
    struct Comment {
        bool operator==(const Comment&) const = default;
    };
    struct ProcessingInstruction {
        std::optional<std::string> target;
        bool operator==(const ProcessingInstruction&) const = default;
    };
    struct Element {
        std::optional<KindName> name;  // none: any name
        bool operator==(const Element&) const = default;
    };
    struct Attribute {
        std::optional<KindName> name;
        bool operator==(const Attribute&) const = default;
    };
    struct Document {
        bool operator==(const Document&) const = default;
    };
    std::variant<AnyNode, Text, Comment, ProcessingInstruction, Element, Attribute, Document> kind;
    bool operator==(const KindTest&) const = default;
};

struct NodeTest {
    struct Name {
        std::uint32_t name_id;  // interned (namespace or none, local)
        bool operator==(const Name&) const = default;
    };
    struct NsWildcard {
        std::string ns;  // p:*
        bool operator==(const NsWildcard&) const = default;
    };
    struct LocalWildcard {
        std::string local;  // *:n
        bool operator==(const LocalWildcard&) const = default;
    };
    struct Any {
        bool operator==(const Any&) const = default;
    };
    struct Kind {
        KindTest test;
        bool operator==(const Kind&) const = default;
    };
    std::variant<Name, NsWildcard, LocalWildcard, Any, Kind> test;
    bool operator==(const NodeTest&) const = default;
};

// The occurrence of a sequence type: exactly one 0, "?" 1, "*" 2, "+" 3.
enum class SeqOccurrence : std::uint8_t { ExactlyOne, ZeroOrOne, ZeroOrMore, OneOrMore };

struct SeqItem {
    struct AnyItem {
        bool operator==(const AnyItem&) const = default;
    };
    struct Atomic {
        value::AtomicType type;
    };
    struct Kind {
        KindTest test;
        bool operator==(const Kind&) const = default;
    };
    struct Empty {
        bool operator==(const Empty&) const = default;
    };
    std::variant<AnyItem, Atomic, Kind, Empty> item;
};

struct SeqType {
    SeqItem item;
    SeqOccurrence occurrence = SeqOccurrence::ExactlyOne;  // meaningless for Empty
};

struct Step {
    struct Axis {
        NodeTest test;
        std::vector<Expr> predicates;
        ast::Axis axis = ast::Axis::Child;
    };
    // A primary expression used as a step: a variable, a parenthesised
    // expression, a literal, "." or a function call inside a path.
    struct Filter {
        Box<Expr> primary;
        std::vector<Expr> predicates;
    };
    std::variant<Axis, Filter> step;
};

// Whether the value of an expression may be kept and reused within one
// validation run over one document (memo.hpp): ByRoot when it depends on
// nothing but the document of the context node, ByName when it depends on
// nothing but the context node's kind and name, ByNode for a predicate that
// depends on nothing but the context node (kept only where a rule set uses it
// in more than one place), ByNodeValue for an operand of a comparison that
// depends on nothing but the context node while the other side reads a
// variable (its value kept per node, likewise only where used
// in more than one place). Set once after parsing on the largest such
// expressions only; memo_id is equal for equal expressions.
enum class Memo : std::uint8_t { None, ByRoot, ByName, ByNode, ByNodeValue };

// A predicate "OP = K" of an axis step, where OP reads nothing but the node
// it is tested on and K is a literal or a variable: over a large node set the
// run keeps, once per set, the nodes by the values of OP, so that the
// predicate is a look-up of K's values (memo.hpp). Every predicate of the
// step is a plain boolean, so the step may filter the union of its nodes
// instead of each context node's nodes apart. The prefix is the path up to
// the step's axis and the predicates before this one.
struct IndexPoint {
    std::size_t step = 0;
    std::size_t predicate = 0;
    bool op_left = true;          // OP is the left operand, K the right one
    bool by_root = false;         // the prefix depends on the document alone
    std::uint64_t prefix_id = 0;  // equal for equal prefixes, in the process
    std::uint64_t op_id = 0;      // likewise for OP
    Box<Expr> prefix;
};

// One binding of a for or quantified expression.
struct Binding {
    ExpandedName name;
    Box<Expr> expr;
};

struct Expr {
    struct Literal {
        value::Atomic value;  // xs:string, xs:integer, xs:decimal or xs:double
    };
    struct VarRef {
        ExpandedName name;
    };
    struct ContextItem {};
    struct Root {};
    struct Sequence {
        std::vector<Expr> items;  // "()" is the empty list
    };
    struct For {
        Box<Expr> ret;
        std::vector<Binding> bindings;
    };
    struct Quantified {
        bool every = false;
        Box<Expr> satisfies;
        std::vector<Binding> bindings;
    };
    struct If {
        Box<Expr> cond;
        Box<Expr> then_branch;
        Box<Expr> else_branch;
    };
    struct Or {
        std::vector<Expr> operands;
    };
    struct And {
        std::vector<Expr> operands;
    };
    struct GeneralComp {
        CompOp op;
        Box<Expr> left;
        Box<Expr> right;
    };
    struct ValueComp {
        CompOp op;
        Box<Expr> left;
        Box<Expr> right;
    };
    struct NodeComp {
        NodeOp op;
        Box<Expr> left;
        Box<Expr> right;
    };
    struct Range {
        Box<Expr> lower;
        Box<Expr> upper;
    };
    // op: '+', '-', '*', 'd' (div), 'i' (idiv), 'm' (mod).
    struct Arith {
        char op;
        Box<Expr> left;
        Box<Expr> right;
    };
    struct Union {
        std::vector<Expr> operands;
    };
    struct Intersect {
        Box<Expr> left;
        Box<Expr> right;
    };
    struct Except {
        Box<Expr> left;
        Box<Expr> right;
    };
    struct InstanceOf {
        Box<Expr> operand;
        SeqType type;
    };
    struct Treat {
        Box<Expr> operand;
        SeqType type;
    };
    struct Castable {
        Box<Expr> operand;
        value::AtomicType type;
        bool allow_empty = false;
    };
    struct Cast {
        Box<Expr> operand;
        value::AtomicType type;
        bool allow_empty = false;
    };
    struct Neg {
        Box<Expr> operand;
    };
    struct Path {
        std::optional<Box<Expr>> start;  // absent (relative) or Root (absolute)
        std::vector<Step> steps;
        // Set after parsing where a predicate of the path can be answered
        // from a value index of the run (IndexPoint).
        std::shared_ptr<const IndexPoint> index;
        // Set after parsing: the names of the leading steps whose absence
        // from the document makes the path select nothing (no predicate that
        // could fail comes before them).
        std::vector<std::uint32_t> needed_names;
        // Set after parsing: a relative path of child, attribute and self
        // steps, predicates (plain booleans) only on the last one. From one
        // node it selects in document order step inside step, without
        // building each step's nodes.
        bool node_chain = false;
    };
    struct Filter {
        Box<Expr> base;
        std::vector<Expr> predicates;
    };
    struct Call {
        ExpandedName name;
        std::vector<Expr> args;
        // The built-in function the call resolves to, found once after
        // parsing: 0 not looked up, else an index into the function library.
        std::uint16_t builtin = 0;
        // Set after parsing: which function of the text forms the call is
        // (functions::text_call), 0 for none.
        std::uint8_t text_form = 0;
    };

    std::variant<Literal, VarRef, ContextItem, Root, Sequence, For, Quantified, If, Or, And,
                 GeneralComp, ValueComp, NodeComp, Range, Arith, Union, Intersect, Except,
                 InstanceOf, Treat, Castable, Cast, Neg, Path, Filter, Call>
        node;
    Memo memo = Memo::None;
    std::uint8_t facts = 0;     // fact:: bits, worked out once after parsing
    std::uint64_t memo_id = 0;  // equal for equal marked expressions, in the process
};

// What the evaluator would otherwise work out from the tree on every call.
namespace fact {
inline constexpr std::uint8_t KNOWN = 1;         // the other bits are set
inline constexpr std::uint8_t STREAMABLE = 2;    // a path searched depth first
inline constexpr std::uint8_t PLAIN_NODE = 4;    // a predicate that is a plain boolean on nodes
inline constexpr std::uint8_t PLAIN_ATOMIC = 8;  // ... and on atomic values
// Reads nothing of its focus but the document of the context node: no
// context item, position or size beyond "/" (variables and the like are fixed
// while one expression is evaluated), so that as a step of a path it has one
// value for all the context nodes of one document.
inline constexpr std::uint8_t ROOT_FOCUS = 16;
}  // namespace fact

}  // namespace schematron_xpath::ast
