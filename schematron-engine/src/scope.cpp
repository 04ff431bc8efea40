// Variable scopes and let values of a run.

#include <fmt/format.h>

#include "internal.hpp"

namespace schematron_engine {

namespace xp = schematron_xpath;
namespace value = schematron_xpath::value;

namespace {

// The map behind the handle, ready for writing: copied first when another
// handle sees it. The maps are only ever made here, never as const objects.
template <typename Map>
Map& writable(std::shared_ptr<const Map>& handle) {
    if (handle.use_count() != 1) handle = std::make_shared<Map>(*handle);
    return const_cast<Map&>(*handle);
}

thread_local xp::EvalMemo* ACTIVE_MEMO = nullptr;
thread_local xp::EvalBudget* ACTIVE_BUDGET = nullptr;

}  // namespace

namespace detail {

xp::EvalMemo* active_memo() { return ACTIVE_MEMO; }
MemoScope::MemoScope(xp::EvalMemo& memo) : previous_(ACTIVE_MEMO) { ACTIVE_MEMO = &memo; }
MemoScope::~MemoScope() { ACTIVE_MEMO = previous_; }

xp::EvalBudget* active_budget() { return ACTIVE_BUDGET; }
BudgetScope::BudgetScope(xp::EvalBudget& budget) : previous_(ACTIVE_BUDGET) {
    ACTIVE_BUDGET = &budget;
}
BudgetScope::~BudgetScope() { ACTIVE_BUDGET = previous_; }

bool budget_spent() { return ACTIVE_BUDGET && ACTIVE_BUDGET->spent(); }

std::string cite(std::string_view text, std::size_t bytes) {
    if (text.size() <= bytes) return std::string(text);
    // Cut between characters.
    while (bytes > 0 && (static_cast<unsigned char>(text[bytes]) & 0xC0) == 0x80) --bytes;
    return std::string(text.substr(0, bytes)) + "\u2026";
}

void add_error_event(ValidationReport& report, std::string place, std::string_view message) {
    ++report.errors_kept;
    report.events.push_back(std::make_shared<const event::Error>(
        event::Error{std::move(place), cite(message, CITED_MESSAGE_BYTES)}));
}

}  // namespace detail

VarEnv::VarEnv()
    : variables_(std::make_shared<xp::VarMap>()),
      variable_errors_(std::make_shared<xp::VarErrorMap>()) {}

void VarEnv::bind(const xp::VarName& name, value::Result<xp::Sequence> result) {
    auto& vars = writable(variables_);
    auto& errors = writable(variable_errors_);
    if (result) {
        errors.erase(name);
        vars.insert_or_assign(name, std::move(*result));
    } else {
        vars.erase(name);
        value::Error stored(result.error().code,
                            fmt::format("in let ${}: {}", name.local, result.error().message));
        errors.insert_or_assign(name, std::move(stored));
    }
}

xp::EvalContext Validator::mk_ctx(const Document& document, NodeId item, const VarEnv& env,
                                  const xp::KeyIndex& keys) const {
    auto ctx = xp::EvalContext::with_item(document, value::XItem::node(item));
    ctx.functions = std::cref(functions);
    ctx.variables = env.variables();
    ctx.variable_errors = env.variable_errors();
    ctx.keys = std::cref(keys);
    ctx.memo = detail::active_memo();
    ctx.budget = detail::active_budget();
    return ctx;
}

value::Result<xp::Sequence> Validator::eval_let_value(const CompiledLet& let,
                                                      const Document& document, NodeId item,
                                                      const VarEnv& env,
                                                      const xp::KeyIndex& keys) const {
    if (const auto* e = std::get_if<LetValue::Expr>(&let.value.value)) {
        return e->expr.eval(mk_ctx(document, item, env, keys));
    }
    if (const auto* c = std::get_if<LetValue::Content>(&let.value.value)) {
        xp::Sequence out;
        for (const auto& t : c->texts)
            out.push_back(value::XItem::atomic(value::Atomic::string(t)));
        return out;
    }
    const auto& t = std::get<LetValue::Typed>(let.value.value);
    auto items = t.expr.eval(mk_ctx(document, item, env, keys));
    if (!items) return std::unexpected(std::move(items).error());
    xp::Sequence out;
    for (value::Atomic& a : value::atomize(document, *items)) {
        if (a.kind() == value::AtomicKind::UntypedAtomic) {
            auto cast = value::cast_atomic(a, t.atomic_type);
            if (!cast) return std::unexpected(std::move(cast).error());
            out.push_back(value::XItem::atomic(std::move(*cast)));
        } else {
            out.push_back(value::XItem::atomic(std::move(a)));
        }
    }
    const std::size_t n = out.size();
    bool allowed = true;
    switch (t.occurrence.code()) {
        case xp::Occurrence::ExactlyOne:
            allowed = n == 1;
            break;
        case xp::Occurrence::ZeroOrOne:
            allowed = n <= 1;
            break;
        case xp::Occurrence::OneOrMore:
            allowed = n >= 1;
            break;
        case xp::Occurrence::ZeroOrMore:
            break;
    }
    if (!allowed) {
        return std::unexpected(value::Error(
            "XTTE0570",
            fmt::format("value of let ({} items) does not match as=\"{}\"", n, t.as_text)));
    }
    return out;
}

void Validator::eval_lets(const std::vector<CompiledLet>& lets, const Document& document,
                          NodeId item, VarEnv& env, const xp::KeyIndex& keys) const {
    for (const CompiledLet& let : lets) {
        env.bind(xp::VarName{let.namespace_, let.local},
                 eval_let_value(let, document, item, env, keys));
    }
}

}  // namespace schematron_engine
