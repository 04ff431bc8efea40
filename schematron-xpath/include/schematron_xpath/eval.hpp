#pragma once

// The evaluator: the state of one evaluation (Ev), the focus handed from step
// to step, and the operations of expressions, paths and boolean short-cuts.
// Made by XPath::make_ev and used by the function library; callers outside
// the engine go through the entry points of XPath.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include <schematron_xml/document.hpp>
#include <schematron_xpath/ast.hpp>
#include <schematron_xpath/context.hpp>
#include <schematron_xpath/memo.hpp>
#include <schematron_xpath/value.hpp>

namespace schematron_xpath::eval {

using schematron_xml::Document;
using schematron_xml::NodeId;
using value::Result;

// More nested evaluations than this fail with XPDY0130.
inline constexpr std::uint64_t MAX_DEPTH = 512;
// The largest number of integers a range may build.
inline constexpr value::Int128 MAX_RANGE = 10'000'000;

struct Focus {
    std::optional<value::XItem> item;  // absent: the context item is undefined
    std::uint64_t position = 1;
    std::uint64_t size = 1;
};

value::Error depth_error();
// The error of an evaluation past its run's budget.
value::Error budget_error(const EvalBudget& budget);
// The bytes a value of these items holds: the items, and the text of a single
// string.
inline std::uint64_t value_bytes(const Sequence& items) {
    std::uint64_t bytes = items.size() * sizeof(value::XItem);
    if (items.size() == 1 && items[0].is_atomic() && items[0].atomic_value().is_string_like())
        bytes += items[0].atomic_value().text().size();
    return bytes;
}

// The atomized value of an operand that must be a single item, without a
// list: count() counts the items atomization keeps (nodes and atomic values),
// value() is the first one's (a node's made here, an atomic value not copied).
class OneAtom {
  public:
    OneAtom(const Document& doc, const Sequence& items);
    OneAtom(const OneAtom&) = delete;
    OneAtom& operator=(const OneAtom&) = delete;

    std::size_t count() const { return count_; }
    const value::Atomic& value() const { return *value_; }

  private:
    std::size_t count_ = 0;
    const value::Atomic* value_ = nullptr;
    std::optional<value::Atomic> node_value_;
};

class Ev {
  public:
    std::optional<value::XItem> current;
    std::uint64_t depth = 0;
    const Document& document;
    const VarMap& variables;
    const VarErrorMap& variable_errors;
    const FunctionTable& functions;
    const KeyIndex& keys;
    const std::unordered_map<std::string, NodeId>& documents;
    const std::unordered_map<NodeId, std::string>& document_uris;
    const std::optional<std::string>& base_uri;
    const value::NamespaceBindings& namespaces;
    std::vector<std::pair<VarName, Sequence>> locals;
    // The run's memo when it belongs to this document.
    EvalMemo* memo = nullptr;
    // The run's work budget, if any.
    EvalBudget* budget = nullptr;

    Ev(const EvalContext& context, const value::NamespaceBindings& namespaces);

    // Runs `body` one nesting level deeper.
    template <class F>
    auto nested(F&& body) -> decltype(body()) {
        if (depth + 1 > MAX_DEPTH) return std::unexpected(depth_error());
        if (budget && !budget->take_step()) return std::unexpected(budget_error(*budget));
        ++depth;
        auto result = body();
        --depth;
        return result;
    }

    // ---- expressions ----
    Result<Sequence> eval_inner(const ast::Expr& expr, const Focus& focus);
    Result<Sequence> eval(const ast::Expr& expr, const Focus& focus);
    Result<void> eval_for(const std::vector<ast::Binding>& bindings, std::size_t index,
                          const ast::Expr& ret, const Focus& focus, Sequence& out);

    // ---- paths ----
    Result<Sequence> eval_path(const ast::Expr::Path& path, const Focus& focus);
    Result<Sequence> eval_step(const ast::Step& step, const Focus& focus);
    Result<Sequence> apply_predicates(Sequence items, std::span<const ast::Expr> predicates);
    // The steps of a path from `first` on, from the nodes before that step,
    // which `current` holds and is replaced by the path's value.
    Result<void> eval_steps(const ast::Expr::Path& path, std::size_t first, Sequence& current);
    // A filter step over several nodes evaluated once per document of them
    // when its value depends on nothing else of the focus; none otherwise.
    Result<std::optional<Sequence>> step_by_root(const ast::Step& step, const Sequence& current);
    // The nodes a node chain (ast::Expr::Path::node_chain) selects from a
    // node, appended in document order.
    Result<void> chain_nodes(NodeId node, std::span<const ast::Step> steps, Sequence& out);

    // ---- boolean short-cuts ----
    Result<bool> eval_ebv(const ast::Expr& expr, const Focus& focus);
    Result<bool> eval_ebv_inner(const ast::Expr& expr, const Focus& focus);
    Result<bool> eval_exists(const ast::Expr& expr, const Focus& focus);
    Result<bool> path_exists(const ast::Expr::Path& path, const Focus& focus);
    Result<bool> item_path_exists(const value::XItem& item, std::span<const ast::Step> steps);
    Result<bool> eval_quantified(const std::vector<ast::Binding>& bindings, std::size_t index,
                                 const ast::Expr& satisfies, const Focus& focus, bool every);

    // A variable's value: locals innermost first, then the context's
    // variables, then its stored errors.
    Result<Sequence> lookup_var(const VarName& name) const;

  private:
    // The two entry points without the memo.
    Result<Sequence> eval_node(const ast::Expr& expr, const Focus& focus);
    Result<bool> ebv_node(const ast::Expr& expr, const Focus& focus);
    Result<Sequence> general_compare(const ast::Expr::GeneralComp& e, const Focus& focus);
    Result<bool> general_compare_bool(const ast::Expr::GeneralComp& e, const Focus& focus);
    // A general comparison with a literal operand, the literal's value used
    // where it is; none when neither operand is a literal.
    std::optional<Result<bool>> literal_compare(const ast::Expr::GeneralComp& e,
                                                const Focus& focus);
    Result<std::optional<bool>> range_fast_path(value::CompOp op, const ast::Expr& range,
                                                const ast::Expr& other, const Focus& focus);
    Result<Sequence> range(const ast::Expr::Range& e, const Focus& focus);
    Result<Sequence> set_op(const ast::Expr& left, const ast::Expr& right, bool intersect,
                            const Focus& focus);
    Result<Sequence> instance_of(const ast::Expr::InstanceOf& e, const Focus& focus);
    Result<Sequence> castable(const ast::Expr::Castable& e, const Focus& focus);
    Result<Sequence> cast(const ast::Expr::Cast& e, const Focus& focus);
    Result<std::vector<value::Atomic>> eval_atomized(const ast::Expr& expr, const Focus& focus,
                                                     bool nested_level);
    // "//x" and "//@x" as one scan of each subtree.
    Result<Sequence> descendant_scan(const Sequence& from,
                                     const std::vector<const ast::Step::Axis*>& targets);
    // A path that names something the document lacks, from a node.
    bool path_yields_nothing(const ast::Expr::Path& path, const Focus& focus) const;
    // A path with an index point (ast::IndexPoint) through the run's value
    // indexes: its value, or whether it yields anything. None when the
    // ordinary evaluation must decide: a failure on this way, whatever it is,
    // leaves the answer (and the failure it reports) to that evaluation.
    std::optional<Sequence> indexed_path(const ast::Expr::Path& path, const Focus& focus);
    std::optional<bool> indexed_exists(const ast::Expr::Path& path, const Focus& focus);
    // The nodes at the index point that pass its predicates up to (and
    // without) the first one left to test, which it returns.
    std::optional<std::pair<std::vector<NodeId>, std::size_t>> index_candidates(
        const ast::Expr::Path& path, const Focus& focus);
    const std::vector<NodeId>* index_prefix(const ast::IndexPoint& point, const Focus& focus,
                                            std::vector<NodeId>& scratch);
    std::optional<std::vector<NodeId>> index_lookup(const ast::IndexPoint& point,
                                                    const ast::Expr& predicate,
                                                    const std::vector<NodeId>& set);
};

// ---- helpers shared with the function library and the patterns ----

bool matches_seq_type(const Document& doc, std::span<const value::XItem> items,
                      const ast::SeqType& type);
std::optional<value::AtomicType> static_atomic_type(const ast::Expr& expr);
Result<value::Int128> int_of(const value::Atomic& value);
Result<NodeId> single_node(std::span<const value::XItem> items);
Result<Sequence> step_postprocess(Sequence items);
// The same in place.
Result<void> order_step_items(Sequence& items);
bool node_test_matches(const Document& doc, NodeId node, const ast::NodeTest& test, ast::Axis axis);
bool kind_matches(const Document& doc, NodeId node, const ast::KindTest& test);
NodeId subtree_end(const Document& doc, NodeId node);
// Whether the name id occurs anywhere in the document.
bool document_has_name(const Document& doc, std::uint32_t name_id);
// The names a path of axis steps needs the document to have: those of its
// leading steps up to the first with a predicate (the path may begin with a
// plain node selection); empty where no such shortcut is sound.
std::vector<std::uint32_t> needed_names(const ast::Expr::Path& path);
// Whether a path is a node chain (ast::Expr::Path::node_chain).
bool is_node_chain(const ast::Expr::Path& path);
// The path of an expression that is a node chain without predicates and
// keeps no value, from a node focus: it cannot fail, so its nodes may be
// used as the search meets them, in document order. None for any other.
const ast::Expr::Path* plain_chain(const ast::Expr& expr, const Focus& focus);
// Descendants of the node passing the test, in document order.
void visit_descendants(const Document& doc, NodeId node, const ast::NodeTest& test, ast::Axis axis,
                       std::vector<NodeId>& out);

value::Error err(std::string_view code, std::string message);

// The fact:: bits of an expression, worked out from its tree.
std::uint8_t static_facts(const ast::Expr& expr);
// A predicate that reads no position and whose value is a plain boolean, in
// a node context or an atomic one (from its facts when they are known).
bool plain_predicate(const ast::Expr& predicate, bool node_context);

}  // namespace schematron_xpath::eval
