#pragma once

// The read tools: one business term of an open invoice, what a term or group
// is and which codes it takes, what an invoice has become since its file was
// read, and how its derived amounts are worked out. Beside them the lookups
// the other tool modules share: a term's place in the business-term table
// and its occurrences in a document's form.

#include <cstdint>
#include <expected>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <calc_graph/graph.hpp>
#include <tovik_commands.hpp>
#include <tovik_format_en16931/term_meta.hpp>
#include <tovik_format_en16931/terms/invoice.hpp>

#include "kit.hpp"

namespace tovik_format_en16931::binding {
class SyntaxBinding;
}
namespace tovik_format_en16931::form {
struct FormGroup;
}

namespace tovik_mcp::tools::read {

namespace term_meta = tovik_format_en16931::term_meta;

// The module's tool definitions, in list order.
std::vector<Tool> tools();
// The handler of one of the module's tools, or null.
Handler handler(std::string_view name);

Answer read_field(session::Session& session, const Json& arguments);
Answer term_info(session::Session& session, const Json& arguments);
Answer code_list(session::Session& session, const Json& arguments);
Answer explain_amount(session::Session& session, const Json& arguments);
Answer document_diff(session::Session& session, const Json& arguments);

// ---- the business-term table ------------------------------------------------

// A group on the way to what a lookup found, with the kind of the child
// entry it was reached through (the root: a group with an element).
struct Step {
    const term_meta::GroupMeta* group = nullptr;
    term_meta::ChildKind kind = term_meta::ChildKind::Group;
};

struct Place {
    std::variant<const term_meta::TermMeta*, const term_meta::GroupMeta*> found;
    std::vector<Step> path;  // the root first, down to the group holding `found`

    const term_meta::TermMeta* term() const;
    const term_meta::GroupMeta* group() const;
    // Where it lives in one syntax, or nothing when the syntax does not bind
    // it or a group on the way.
    std::optional<std::string> path_in(
        const tovik_format_en16931::binding::SyntaxBinding& binding) const;
};

// A path of a syntax joined on: an absolute segment starts afresh.
std::optional<std::string> join(const std::optional<std::string>& so_far, std::string_view segment);
inline constexpr std::string_view MISSING_TERM = "`term` is missing: which business term is meant?";
// The refusal for a text that names no term or group of the table.
std::string no_term(std::string_view text);

// The term or group with exactly this id; the empty text names the root.
std::optional<Place> place(std::string_view text);
// The term the text names, or the refusal for a group or an unknown id.
std::expected<const term_meta::TermMeta*, std::string> only_term(std::string_view text);

// ---- occurrences in a document ----------------------------------------------

// Where one value stands in the text it was read from: the element that
// holds it, and for an attribute where its raw value starts.
struct Spot {
    std::size_t element = 0;  // "<" of the element's start tag
    std::optional<std::size_t> attribute = std::nullopt;
};

// One place of a business term in a document's form.
struct Occurrence {
    std::string key;
    std::vector<std::string> values;  // the non-empty ones, in slot order
    std::optional<std::string> path;
    bool present = false;          // every group on the way is in the document
    std::vector<Spot> spots = {};  // where each of `values` stands
};

// The values at the spots as the text holds them, white space at their ends
// and all, in the order of the spots; a spot the text does not hold gives
// nothing.
std::vector<std::optional<std::string>> untrimmed(std::string_view text,
                                                  const std::vector<Spot>& spots);

// Appends the occurrences of the term below the group, in form order.
void collect(const tovik_format_en16931::form::FormGroup& group, bool present,
             std::string_view term, std::vector<Occurrence>& out);
// Every occurrence of the term in the invoice in form order, empty ones
// included, without a form of the whole invoice at any one time.
std::vector<Occurrence> instances(tovik_format_en16931::terms::invoice::Invoice invoice,
                                  const tovik_format_en16931::binding::SyntaxBinding& binding,
                                  std::string_view term);
// Every occurrence of the term in form order, empty ones included; nothing
// for a text that is no invoice or a term without a place in it.
std::vector<Occurrence> term_in(std::string_view text, std::string_view term);
// Lets go of what read_field kept of a text, when a document holding it is
// closed, and of texts no document holds any more.
void forget(const std::shared_ptr<const std::string>& text);
// How many terms' instances are kept for the pages to come.
std::size_t paged_kept();
// The form key of the term's first occurrence.
std::optional<std::string> term_key(std::string_view text, std::string_view term);
// The values of all the term's occurrences, in form order.
std::vector<std::string> term_values(std::string_view text, std::string_view term);

// ---- the diff ---------------------------------------------------------------

// What one form key holds: a term's values, or "present" for a group instance.
struct Row {
    std::string id;
    std::string name;
    std::vector<std::string> values;
};
using Rows = std::map<std::string, Row>;

// The rows of an invoice text, or nothing when it is no invoice.
std::optional<Rows> rows(std::string_view text);
void walk(const tovik_format_en16931::form::FormGroup& group, Rows& out);

// ---- amounts ----------------------------------------------------------------

// One node of a calculation as drawn in an explanation.
struct Figure {
    std::string line;
    std::string label;
    std::string note;
    std::string operation;
    std::string value;
    std::vector<calc_graph::graph::NodeId> inputs;
    std::optional<std::string> residual;
    calc_graph::graph::NodeId id = 0;
    bool repeated = false;  // drawn before in the same explanation
};

// The terms of the amounts, a repeat of the one before left out.
std::string worked_out_terms(const std::vector<tovik_commands::Derived>& derived);
// Draws a node and, depth first, its inputs; a node drawn before is drawn
// again with a marker but without its inputs.
void tree(const calc_graph::graph::CalcGraph& graph, calc_graph::graph::NodeId node,
          const std::string& prefix, bool last, bool root,
          std::set<calc_graph::graph::NodeId>& drawn, std::vector<Figure>& out);
// The figures as lines: labels and values in columns, then the tail.
std::vector<std::string> figure_lines(const std::vector<Figure>& figures);

}  // namespace tovik_mcp::tools::read
