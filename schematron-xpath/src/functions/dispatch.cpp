// Resolution of function calls and the helpers shared by every family.

#include "dispatch.hpp"

#include <schematron_xpath/parser.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include <algorithm>
#include <tuple>
#include <unordered_map>

#include "../eval/axes.hpp"

namespace schematron_xpath::functions {

using value::AtomicKind;
using value::AtomicType;

namespace {

Error xpst17(std::string message) { return Error("XPST0017", std::move(message)); }

// The registration table: every family's entries, looked up by local name.
const std::unordered_map<std::string_view, std::vector<const Entry*>>& registry() {
    static const auto table = [] {
        std::unordered_map<std::string_view, std::vector<const Entry*>> map;
        for (auto family : {string_entries(), regex_entries(), uri_entries(), qname_entries(),
                            numeric_entries(), datetime_entries(), format_entries(), node_entries(),
                            document_entries(), sequence_entries()}) {
            for (const Entry& e : family) map[e.name].push_back(&e);
        }
        return map;
    }();
    return table;
}

bool unsupported_any_arity(std::string_view name) {
    return name == "format-dateTime" || name == "unparsed-text";
}
bool unsupported_other_arity(std::string_view name) {
    return name == "document" || name == "key" || name == "format-date" || name == "format-number";
}

Result<Sequence> system_property(Call& c) {
    SharedText text = TOVIK_TRY(one_string(c.doc(), c.arg(0)));
    Atomic q = TOVIK_TRY(value::resolve_qname_literal(c.ev.namespaces, *text));
    const value::QNameVal& name = q.as_qname();
    if (!name.ns || *name.ns != XSLT_NAMESPACE) return one_str("");
    static const std::pair<std::string_view, std::string_view> PROPERTIES[] = {
        {"version", "2.0"},
        {"vendor", PRODUCT_NAME},
        {"product-name", PRODUCT_NAME},
        {"product-version", "0.1.0"},
        {"is-schema-aware", "no"},
        {"supports-serialization", "no"},
        {"supports-backwards-compatibility", "no"},
    };
    for (const auto& [key, val] : PROPERTIES) {
        if (name.local == key) return one_str(val);
    }
    return one_str("");
}

Result<Sequence> construct(Ev& ev, const ast::Expr::Call& call, AtomicType type,
                           const Focus& focus);

Result<Sequence> constructor(Ev& ev, const ast::Expr::Call& call, const Focus& focus) {
    if (call.args.size() != 1) {
        return std::unexpected(xpst17(fmt::format("xs:{} expects 1 argument", call.name.local)));
    }
    AtomicType type = AtomicType::from_name(call.name.local);
    if (type.is_none()) {
        return std::unexpected(xpst17(fmt::format("unknown type xs:{}", call.name.local)));
    }
    return construct(ev, call, type, focus);
}

// A constructor call with one argument and a known type.
Result<Sequence> construct(Ev& ev, const ast::Expr::Call& call, AtomicType type,
                           const Focus& focus) {
    const Sequence arg = TOVIK_TRY(ev.eval(call.args[0], focus));
    const eval::OneAtom value(ev.document, arg);
    if (value.count() == 0) return Sequence{};
    if (value.count() > 1) {
        return std::unexpected(type_error("constructor argument must be a singleton"));
    }
    if (type.code() == AtomicType::QName) {
        if (value.value().kind() == AtomicKind::QName) return one(value.value());
        return one(TOVIK_TRY(
            value::resolve_qname_literal(ev.namespaces, value.value().to_xpath_string())));
    }
    return one(TOVIK_TRY(value::cast_atomic(value.value(), type)));
}

// The functions handled before the table, by their code in Call::builtin.
enum PreDispatched : std::uint16_t {
    FN_NOT = 1,
    FN_BOOLEAN,
    FN_EXISTS,
    FN_EMPTY,
    FN_TRUE,
    FN_FALSE,
    FN_POSITION,
    FN_LAST,
    FN_CURRENT,
};

// The code of a function handled before the table; 0 for any other.
std::uint16_t pre_dispatched(std::string_view name, std::size_t arity) {
    static constexpr std::tuple<std::string_view, std::size_t, PreDispatched> NAMES[] = {
        {"not", 1, FN_NOT},           {"boolean", 1, FN_BOOLEAN}, {"exists", 1, FN_EXISTS},
        {"empty", 1, FN_EMPTY},       {"true", 0, FN_TRUE},       {"false", 0, FN_FALSE},
        {"position", 0, FN_POSITION}, {"last", 0, FN_LAST},       {"current", 0, FN_CURRENT},
    };
    for (const auto& [n, a, code] : NAMES) {
        if (n == name && a == arity) return code;
    }
    return 0;
}

// The value of not(), boolean(), exists(), empty(), true() and false().
Result<bool> pre_dispatched_boolean(Ev& ev, std::uint16_t code, const ast::Expr::Call& call,
                                    const Focus& focus) {
    switch (code) {
        case FN_NOT:
            return !TOVIK_TRY(ev.eval_ebv(call.args[0], focus));
        case FN_BOOLEAN:
            return ev.eval_ebv(call.args[0], focus);
        case FN_EXISTS:
            return ev.nested([&] { return ev.eval_exists(call.args[0], focus); });
        case FN_EMPTY:
            return !TOVIK_TRY(ev.nested([&] { return ev.eval_exists(call.args[0], focus); }));
        case FN_TRUE:
            return true;
        default:
            return false;
    }
}

Result<Sequence> run_pre_dispatched(Ev& ev, std::uint16_t code, const ast::Expr::Call& call,
                                    const Focus& focus) {
    switch (code) {
        case FN_POSITION:
        case FN_LAST:
            if (!focus.item) {
                return std::unexpected(Error(
                    "XPDY0002", fmt::format("{}() with absent context item", call.name.local)));
            }
            return one_int(code == FN_POSITION ? focus.position : focus.size);
        case FN_CURRENT:
            if (!ev.current)
                return std::unexpected(Error("XPDY0002", "current() is undefined here"));
            return one(*ev.current);
        default:
            return one_bool(TOVIK_TRY(pre_dispatched_boolean(ev, code, call, focus)));
    }
}

}  // namespace

namespace {

// Values of Call::builtin: not looked up, a function handled before the
// table (PreDispatched), an entry of the table, or a constructor
// (xs:decimal(x)) by its type's code.
constexpr std::uint16_t FIRST_ENTRY = 16;
constexpr std::uint16_t FIRST_CONSTRUCTOR = 0x8000;

// Every entry of the table, in a fixed order.
const std::vector<const Entry*>& entries() {
    static const std::vector<const Entry*> list = [] {
        std::vector<const Entry*> out;
        for (const auto& [name, list] : registry()) out.insert(out.end(), list.begin(), list.end());
        return out;
    }();
    return list;
}

const Entry* find_entry(std::string_view name, std::size_t arity) {
    auto it = registry().find(name);
    if (it == registry().end()) return nullptr;
    for (const Entry* e : it->second) {
        if (arity >= e->min_arity && (e->max_arity == VARIADIC || arity <= e->max_arity)) return e;
    }
    return nullptr;
}

}  // namespace

void resolve(ast::Expr::Call& call) {
    if (call.name.ns && *call.name.ns == parser::XS_NAMESPACE) {
        const AtomicType type = AtomicType::from_name(call.name.local);
        if (call.args.size() == 1 && !type.is_none()) {
            call.builtin = static_cast<std::uint16_t>(FIRST_CONSTRUCTOR + type.code());
        }
        return;
    }
    if (call.name.ns && *call.name.ns != parser::FN_NAMESPACE) return;
    call.builtin = builtin_code(call.name.local, call.args.size());
}

std::uint16_t builtin_code(std::string_view name, std::size_t arity) {
    if (const std::uint16_t code = pre_dispatched(name, arity)) return code;
    const Entry* entry = find_entry(name, arity);
    if (!entry) return 0;
    const auto& list = entries();
    const auto at = std::find(list.begin(), list.end(), entry);
    return static_cast<std::uint16_t>(FIRST_ENTRY + (at - list.begin()));
}

namespace {

Result<Sequence> run_entry(Ev& ev, const Entry& entry, const ast::Expr::Call& call,
                           const Focus& focus) {
    Call c{ev, focus, call.name.local, {}};
    c.args.reserve(call.args.size());
    for (const ast::Expr& arg : call.args) {
        Result<Sequence>& value = c.args.add([&] { return ev.eval(arg, focus); });
        if (!value) return std::unexpected(std::move(value).error());
    }
    return entry.fn(c);
}

}  // namespace

namespace {

// count() of a node chain without predicates: the nodes counted as the
// search meets them, the argument's nesting level, budget step and value
// size taken as if it were built.
Result<Sequence> count_chain(Ev& ev, const ast::Expr::Path& chain, const Focus& focus) {
    if (ev.depth + 1 > eval::MAX_DEPTH) return std::unexpected(eval::depth_error());
    if (ev.budget && !ev.budget->take_step())
        return std::unexpected(eval::budget_error(*ev.budget));
    std::uint64_t count = 0;
    eval::walk_chain(ev.document, focus.item->node_id(), chain.steps, [&](NodeId) {
        ++count;
        return true;
    });
    if (ev.budget && !ev.budget->admits(count * sizeof(XItem)))
        return std::unexpected(eval::budget_error(*ev.budget));
    return one_int(static_cast<value::Int128>(count));
}

}  // namespace

Result<Sequence> call(Ev& ev, const ast::Expr::Call& call, const Focus& focus) {
    // Resolved after parsing: a function of the library, no namespace to compare.
    if (call.builtin >= FIRST_CONSTRUCTOR) {
        const auto code = static_cast<AtomicType::Code>(call.builtin - FIRST_CONSTRUCTOR);
        return construct(ev, call, AtomicType(code), focus);
    }
    if (call.builtin >= FIRST_ENTRY) {
        const Entry& entry = *entries()[call.builtin - FIRST_ENTRY];
        if (call.args.size() == 1 && std::holds_alternative<ast::Expr::Path>(call.args[0].node) &&
            entry.name == "count") {
            if (const auto* chain = eval::plain_chain(call.args[0], focus))
                return count_chain(ev, *chain, focus);
        }
        return run_entry(ev, entry, call, focus);
    }
    if (call.builtin != 0) return run_pre_dispatched(ev, call.builtin, call, focus);
    const std::string_view ns =
        call.name.ns ? std::string_view(*call.name.ns) : parser::FN_NAMESPACE;
    if (ns == parser::XS_NAMESPACE) return constructor(ev, call, focus);
    if (ns != parser::FN_NAMESPACE) {
        auto it = ev.functions.find(FunctionKeyView{ns, call.name.local, call.args.size()});
        if (it == ev.functions.end()) {
            return std::unexpected(
                xpst17(fmt::format("unknown function {{{}}}{}", ns, call.name.local)));
        }
        return call_user(ev, it->second, call.args, focus);
    }
    const std::string_view name = call.name.local;
    const std::size_t arity = call.args.size();
    if (const std::uint16_t code = pre_dispatched(name, arity)) {
        return run_pre_dispatched(ev, code, call, focus);
    }
    const Entry* entry = find_entry(name, arity);
    if (!entry && name == "system-property" && arity == 1) {
        static constexpr Entry SYSTEM_PROPERTY{"system-property", 1, 1, system_property};
        entry = &SYSTEM_PROPERTY;
    }
    if (!entry) {
        if (unsupported_any_arity(name) || unsupported_other_arity(name)) {
            return std::unexpected(xpst17(fmt::format("function fn:{} is not supported", name)));
        }
        return std::unexpected(xpst17(fmt::format("unknown function fn:{}#{}", name, arity)));
    }
    return run_entry(ev, *entry, call, focus);
}

std::optional<Result<bool>> call_boolean(Ev& ev, const ast::Expr::Call& call, const Focus& focus) {
    if (call.builtin >= FIRST_ENTRY && call.builtin < FIRST_CONSTRUCTOR) {
        if (auto b = code_list_contains(ev, call, focus)) return b;
        return text_test(ev, call, focus);
    }
    if (call.builtin < FN_NOT || call.builtin > FN_FALSE) return std::nullopt;
    return pre_dispatched_boolean(ev, call.builtin, call, focus);
}

bool is_builtin(std::string_view name, std::size_t arity) {
    if (pre_dispatched(name, arity) != 0 || (name == "system-property" && arity == 1)) return true;
    auto it = registry().find(name);
    if (it == registry().end()) return false;
    for (const Entry* e : it->second) {
        if (arity >= e->min_arity && (e->max_arity == VARIADIC || arity <= e->max_arity))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Results and errors

Sequence nodes_in_order(std::vector<NodeId> ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    Sequence out;
    out.reserve(ids.size());
    for (NodeId id : ids) out.push_back(XItem::node(id));
    return out;
}

Error type_error(std::string message) { return Error("XPTY0004", std::move(message)); }

// ---------------------------------------------------------------------------
// String readers

Result<SharedText> one_string(const Document& doc, const Sequence& seq) {
    if (seq.size() != 1) return std::unexpected(type_error("expected exactly one item"));
    return value::string_of_item_shared(doc, seq[0]);
}

Result<SharedText> zero_or_one_string(const Document& doc, const Sequence& seq) {
    if (seq.empty()) return value::make_shared_text("");
    if (seq.size() > 1) return std::unexpected(type_error("expected at most one item"));
    return value::string_of_item_shared(doc, seq[0]);
}

namespace {

Result<SharedText> string_like(const Atomic& a, std::string_view label) {
    if (!a.is_string_like()) {
        return std::unexpected(
            type_error(fmt::format("{}: expected xs:string, got {}", label, a.type_name())));
    }
    return a.shared_text();
}

}  // namespace

Result<std::optional<SharedText>> conv_str_opt(const Document& doc, const Sequence& seq,
                                               std::string_view label) {
    if (seq.empty()) return std::optional<SharedText>();
    if (seq.size() > 1) {
        return std::unexpected(type_error(fmt::format("{}: expected at most one item", label)));
    }
    if (seq[0].is_node())
        return std::optional<SharedText>(doc.string_value_shared(seq[0].node_id()));
    return std::optional<SharedText>(TOVIK_TRY(string_like(seq[0].atomic_value(), label)));
}

Result<SharedText> conv_str(const Document& doc, const Sequence& seq, std::string_view label) {
    auto text = TOVIK_TRY(conv_str_opt(doc, seq, label));
    if (!text) {
        return std::unexpected(type_error(fmt::format("{}: expected exactly one string", label)));
    }
    return std::move(*text);
}

Result<SharedText> conv_str_or_empty(const Document& doc, const Sequence& seq,
                                     std::string_view label) {
    Result<std::optional<SharedText>> text = conv_str_opt(doc, seq, label);
    if (!text) return std::unexpected(std::move(text).error());
    if (!text->has_value()) return value::make_shared_text("");
    return std::move(**text);
}

Result<std::vector<SharedText>> conv_str_list(const Document& doc, const Sequence& seq,
                                              std::string_view label) {
    std::vector<SharedText> out;
    out.reserve(seq.size());
    for (const XItem& item : seq) {
        if (item.is_node()) {
            out.push_back(doc.string_value_shared(item.node_id()));
        } else {
            out.push_back(TOVIK_TRY(string_like(item.atomic_value(), label)));
        }
    }
    return out;
}

Result<void> check_collation(const Document& doc, const Sequence& seq) {
    if (seq.size() != 1) return std::unexpected(type_error("expected exactly one item"));
    std::string text = value::string_of_item(doc, seq[0]);
    if (text == CODEPOINT_COLLATION) return {};
    if (!text.empty() && text.find(':') == std::string::npos &&
        CODEPOINT_COLLATION.ends_with("/" + text)) {
        return {};
    }
    return std::unexpected(Error("FOCH0002", fmt::format("unsupported collation '{}'", text)));
}

// ---------------------------------------------------------------------------
// Argument and context helpers

Result<NodeId> context_node(const Focus& focus) {
    if (!focus.item) return std::unexpected(Error("XPDY0002", "context item is undefined"));
    if (!focus.item->is_node()) return std::unexpected(type_error("context item is not a node"));
    return focus.item->node_id();
}

Result<XItem> require_context(const Focus& focus) {
    if (!focus.item) return std::unexpected(Error("XPDY0002", "context item is undefined"));
    return *focus.item;
}

Result<std::optional<NodeId>> node_arg_or_context(const Focus& focus, const Sequence* arg) {
    if (!arg) return std::optional<NodeId>(TOVIK_TRY(context_node(focus)));
    return one_opt_node(*arg);
}

Result<NodeId> one_node(const Sequence& seq) {
    if (seq.size() != 1 || !seq[0].is_node()) {
        return std::unexpected(type_error("expected a single node"));
    }
    return seq[0].node_id();
}

Result<std::optional<NodeId>> one_opt_node(const Sequence& seq) {
    if (seq.empty()) return std::optional<NodeId>();
    if (seq.size() != 1 || !seq[0].is_node()) {
        return std::unexpected(type_error("expected an optional node"));
    }
    return std::optional<NodeId>(seq[0].node_id());
}

Result<Atomic> one_atomic(const Document& doc, const Sequence& seq) {
    if (seq.size() != 1) return std::unexpected(type_error("expected exactly one atomic value"));
    if (seq[0].is_node()) return Atomic::untyped(doc.string_value_shared(seq[0].node_id()));
    return seq[0].atomic_value();
}

Result<std::optional<Atomic>> one_opt_atomic(const Document& doc, const Sequence& seq) {
    if (seq.empty()) return std::optional<Atomic>();
    if (seq.size() > 1) return std::unexpected(type_error("expected at most one atomic value"));
    return std::optional<Atomic>(TOVIK_TRY(one_atomic(doc, seq)));
}

Result<SharedText> context_string(const Document& doc, const Focus& focus) {
    XItem item = TOVIK_TRY(require_context(focus));
    return value::string_of_item_shared(doc, item);
}

}  // namespace schematron_xpath::functions
