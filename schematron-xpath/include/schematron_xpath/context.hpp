#pragma once

// The dynamic context of one evaluation: the document, the context item, the
// variables, the functions declared in a rule set and the key index. A caller
// builds one (EvalContext::with_item fills every default) and hands it to the
// entry points of XPath; an evaluation only reads it.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include <schematron_xml/document.hpp>
#include <schematron_xpath/ast.hpp>
#include <schematron_xpath/node_filter.hpp>
#include <schematron_xpath/value.hpp>
#include <schematron_xpath/xpath.hpp>

namespace schematron_xpath {

class EvalMemo;

// A variable name: optional namespace URI and local name.
using VarName = ast::ExpandedName;

using VarMap = std::map<VarName, Sequence, std::less<>>;
using VarErrorMap = std::map<VarName, value::Error, std::less<>>;

// The key index of a validation run: key name to its entries.
using KeyIndex = std::unordered_map<std::string, std::vector<node_filter::KeyEntry>>;

// ---------------------------------------------------------------------------
// Functions declared in a rule set (xsl:function)

struct FnInstr;
using FnBody = std::vector<FnInstr>;

struct FnInstr {
    struct Variable {
        VarName name;
        std::variant<XPath, std::string> value;  // select, or literal text content
    };
    struct VariableBody {
        VarName name;
        FnBody body;
    };
    struct Choose {
        struct Branch {
            std::optional<XPath> test;  // none: otherwise
            FnBody body;
        };
        std::vector<Branch> branches;
    };
    struct ForEach {
        FnBody body;
        XPath select;
    };
    struct Sequence {
        XPath select;
    };
    std::variant<Variable, VariableBody, Choose, ForEach, Sequence> instr;
};

struct UserFunction {
    std::vector<VarName> params;
    std::vector<std::optional<value::AtomicType>> param_types;
    std::vector<Occurrence> param_occurrences;
    FnBody body;
    std::optional<value::AtomicType> result_type;
};

// Key of the function table: namespace URI, local name, arity.
struct FunctionKey {
    std::string ns;
    std::string local;
    std::size_t arity = 0;
    friend bool operator==(const FunctionKey&, const FunctionKey&) = default;
};
// The same key over borrowed texts, for look-ups without copying.
struct FunctionKeyView {
    std::string_view ns;
    std::string_view local;
    std::size_t arity = 0;
};
struct FunctionKeyHash {
    using is_transparent = void;
    std::size_t operator()(const FunctionKey& key) const;
    std::size_t operator()(const FunctionKeyView& key) const;
};
struct FunctionKeyEq {
    using is_transparent = void;
    template <class A, class B>
    bool operator()(const A& a, const B& b) const {
        return a.arity == b.arity && std::string_view(a.ns) == std::string_view(b.ns) &&
               std::string_view(a.local) == std::string_view(b.local);
    }
};
using FunctionTable = std::unordered_map<FunctionKey, UserFunction, FunctionKeyHash, FunctionKeyEq>;

// ---------------------------------------------------------------------------
// The work budget of a validation run

// What the evaluations of one validation run may spend together: steps
// (evaluations of an expression, of a nested expression or of a function
// body, and the compiling of regular expressions) and the size of any one value they build (items
// and the text of a single string). One budget per run and thread, handed to every context of the
// run; once it is spent every further evaluation fails with XPDY0130, so that a hostile rule set
// ends with one clear error instead of running on. The budget grows with the document: a fixed
// part, and a part per node that lets a node set of the whole document be built many times over.
// For a caller's rule set the part per node stops growing (at 480,000 nodes, about 90,000 lines of
// an invoice), so that no document buys a run of minutes. The rule sets the program carries are its
// own and take steps that grow with the document and no faster (the XRechnung rules about 1,100 a
// line): their runs leave the part per node uncapped, so that they validate the largest invoices
// the program opens (200,000 lines).
//
// Two further bounds do not grow with the document: the backtracking of
// regular expressions, and the text of the messages of fired checks, which
// the report keeps. Past the second the run goes on and each further message
// is cut short with a note (see `take_message_bytes`).
class EvalBudget {
  public:
    static constexpr std::uint64_t BASE_STEPS = 4'000'000;
    static constexpr std::uint64_t STEPS_PER_NODE = 200;
    static constexpr std::uint64_t MAX_NODE_STEPS = 96'000'000;
    static constexpr std::uint64_t BASE_VALUE_BYTES = 16ull << 20;
    static constexpr std::uint64_t VALUE_BYTES_PER_NODE = 64;
    static constexpr std::uint64_t MAX_NODE_VALUE_BYTES = 48ull << 20;
    // Steps of the regular-expression engine (each item of a pattern it
    // tries, forward or backtracking, at every start position), all calls of
    // the run together (about a second of matching).
    static constexpr std::uint64_t REGEX_BACKTRACKING = 64'000'000;
    // Message text of the run's fired checks, all together.
    static constexpr std::uint64_t MESSAGE_BYTES = 32ull << 20;
    // What a message may still hold once the run's message text is used up.
    static constexpr std::uint64_t CUT_MESSAGE_BYTES = 256;

    EvalBudget(std::uint64_t steps, std::uint64_t value_bytes)
        : steps_(steps), value_bytes_(value_bytes) {}
    // The budget of a run over a document of this many nodes; `capped`:
    // the steps per node stop at MAX_NODE_STEPS.
    static EvalBudget for_nodes(std::uint64_t nodes, bool capped = true) {
        const std::uint64_t counted = std::min<std::uint64_t>(nodes, 1ull << 40);
        const std::uint64_t node_steps = STEPS_PER_NODE * counted;
        return EvalBudget(
            BASE_STEPS + (capped ? std::min(node_steps, MAX_NODE_STEPS) : node_steps),
            BASE_VALUE_BYTES + std::min(VALUE_BYTES_PER_NODE * counted, MAX_NODE_VALUE_BYTES));
    }

    // One more step; false when the steps are spent.
    bool take_step() {
        if (steps_used_ >= steps_) {
            spent_ = true;
            return false;
        }
        ++steps_used_;
        return true;
    }
    // Several steps at once (text built outside an evaluation, counted by its
    // size); false, and the budget spent, when fewer are left.
    bool take_steps(std::uint64_t n) {
        if (steps_ - steps_used_ < n) {
            steps_used_ = steps_;
            spent_ = true;
            return false;
        }
        steps_used_ += n;
        return true;
    }
    // Whether a value of this many bytes may be built; a larger one spends
    // the budget.
    bool admits(std::uint64_t bytes) {
        if (bytes > value_bytes_) spent_ = true;
        return !spent_;
    }
    // Steps of the engine left to the run's regular expressions.
    std::uint64_t backtracking_left() const { return REGEX_BACKTRACKING - backtracking_used_; }
    // Charges backtracking done; the budget is spent when it passes what is left.
    void take_backtracking(std::uint64_t n) {
        if (n > backtracking_left()) {
            backtracking_used_ = REGEX_BACKTRACKING;
            steps_used_ = steps_;
            spent_ = true;
            return;
        }
        backtracking_used_ += n;
    }
    // How many of `wanted` bytes of message text one message may add: all
    // of them while the run's message text lasts; past it at most
    // CUT_MESSAGE_BYTES of one message (`already` bytes in it so far). The
    // bytes granted are drawn from what is left.
    std::uint64_t take_message_bytes(std::uint64_t wanted, std::uint64_t already) {
        const std::uint64_t left = MESSAGE_BYTES - message_bytes_used_;
        const std::uint64_t cut_left =
            already < CUT_MESSAGE_BYTES ? CUT_MESSAGE_BYTES - already : 0;
        const std::uint64_t granted = std::min(wanted, std::max(left, cut_left));
        message_bytes_used_ += std::min(granted, left);
        return granted;
    }

    bool spent() const { return spent_; }
    std::uint64_t steps() const { return steps_; }
    std::uint64_t value_bytes() const { return value_bytes_; }
    std::uint64_t steps_used() const { return steps_used_; }

  private:
    std::uint64_t steps_;
    std::uint64_t value_bytes_;
    std::uint64_t steps_used_ = 0;
    std::uint64_t backtracking_used_ = 0;
    std::uint64_t message_bytes_used_ = 0;
    bool spent_ = false;
};

// ---------------------------------------------------------------------------
// The dynamic context

struct EvalContext {
    std::optional<value::XItem> item;
    std::optional<value::XItem> current;
    std::uint64_t position = 1;
    std::uint64_t size = 1;
    std::reference_wrapper<const schematron_xml::Document> document;
    std::shared_ptr<const VarMap> variables;
    std::shared_ptr<const VarErrorMap> variable_errors;
    std::reference_wrapper<const FunctionTable> functions;
    std::reference_wrapper<const KeyIndex> keys;
    // Path to document node of the documents the document functions see.
    std::unordered_map<std::string, schematron_xml::NodeId> documents;
    std::unordered_map<schematron_xml::NodeId, std::string> document_uris;
    std::optional<std::string> base_uri;
    // Values kept for the run (memo.hpp); none: every expression is computed.
    EvalMemo* memo = nullptr;
    // The run's work budget; none: unbounded.
    EvalBudget* budget = nullptr;

    // Every field at its default: the item as context and current item,
    // position and size 1, no variables, functions or keys, and the documents
    // appended to the document (a later path replaces an earlier one).
    static EvalContext with_item(const schematron_xml::Document& document,
                                 std::optional<value::XItem> item);
};

// The shared empty defaults, made once per process.
const std::shared_ptr<const VarMap>& empty_vars();
const std::shared_ptr<const VarErrorMap>& empty_var_errors();
const FunctionTable& empty_functions();
const KeyIndex& empty_keys();

}  // namespace schematron_xpath
