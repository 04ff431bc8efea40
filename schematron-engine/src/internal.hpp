#pragma once

// Machinery shared by the compiler and the run.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <schematron_engine/validator.hpp>
#include <schematron_xpath/memo.hpp>

namespace schematron_engine::detail {

// The state of one compilation: the static context and the document
// references found in the expressions compiled so far.
struct CompileContext {
    schematron_xpath::parser::StaticContext statics;
    std::vector<std::string> literal_refs;
    std::vector<std::string> variable_refs;
};

// Compiles an expression of the schema, recording the documents it opens
// with document() or doc() first.
CompileResult<XPath> compile_expr(CompileContext& context, std::string_view text,
                                  std::string_view place);
// The literal and variable references of document()/doc() calls in a text.
void scan_document_refs(std::string_view text, std::vector<std::string>& literals,
                        std::vector<std::string>& variables);
// The external document paths: literal references, then the quoted values of
// the lets that variable references name.
std::vector<std::string> resolve_document_paths(const CompileContext& context,
                                                const schematron_model::Schema& schema);

CompileResult<CompiledParts> compile_parts(const schematron_model::Message& parts,
                                           std::string_view place,
                                           const schematron_xpath::parser::StaticContext& statics);
SharedText static_message_text(const schematron_model::Message& parts);
CompileResult<schematron_xpath::FnBody> compile_body(const schematron_model::FnBody& body,
                                                     std::string_view place,
                                                     CompileContext& context);

// Pieces between runs of Unicode white space joined with single blanks.
std::string collapse_unicode_ws(std::string_view text);

// The memo of the run on this thread (schematron_xpath/memo.hpp), handed to
// every context mk_ctx makes; set only while the patterns run, whose
// expressions all outlive it.
schematron_xpath::EvalMemo* active_memo();
class MemoScope {
  public:
    explicit MemoScope(schematron_xpath::EvalMemo& memo);
    MemoScope(const MemoScope&) = delete;
    MemoScope& operator=(const MemoScope&) = delete;
    ~MemoScope();

  private:
    schematron_xpath::EvalMemo* previous_;
};

// The work budget of the run on this thread, handed to every context the run
// makes; set for the whole run.
schematron_xpath::EvalBudget* active_budget();
class BudgetScope {
  public:
    explicit BudgetScope(schematron_xpath::EvalBudget& budget);
    BudgetScope(const BudgetScope&) = delete;
    BudgetScope& operator=(const BudgetScope&) = delete;
    ~BudgetScope();

  private:
    schematron_xpath::EvalBudget* previous_;
};

// Whether the run on this thread has spent its budget: it stops at the first
// evaluation past it, and records the budget's error once, when it ends.
bool budget_spent();

// An expression or a message as an error cites it: whole up to CITED_BYTES,
// else its start and an ellipsis. An expression may be as long as a rule set
// makes it, and a message may quote a value of the document.
inline constexpr std::size_t CITED_BYTES = 120;
inline constexpr std::size_t CITED_MESSAGE_BYTES = 1000;
std::string cite(std::string_view text, std::size_t bytes = CITED_BYTES);

// Records an Error event, unless the budget is spent (every evaluation fails
// then, for the one reason the run states at its end) or the report already
// keeps ValidationReport::MAX_ERRORS (counted as left out). `place` gives the
// place and is called only for an error that is kept.
void add_error_event(ValidationReport& report, std::string place, std::string_view message);
template <typename Place>
void add_error(ValidationReport& report, Place&& place, std::string_view message) {
    if (budget_spent()) return;
    if (report.errors_kept >= ValidationReport::MAX_ERRORS) {
        ++report.errors_left_out;
        return;
    }
    add_error_event(report, std::forward<Place>(place)(), message);
}

SharedText share(std::string text);
OptShared share(const std::optional<std::string>& text);

}  // namespace schematron_engine::detail
