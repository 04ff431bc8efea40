#pragma once

// Machinery shared by the compiler and the run.

#include <string>
#include <string_view>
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

SharedText share(std::string text);
OptShared share(const std::optional<std::string>& text);

}  // namespace schematron_engine::detail
