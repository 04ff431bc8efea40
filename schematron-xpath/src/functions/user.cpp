// Calls of functions declared in a rule set (xsl:function).

#include "dispatch.hpp"

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

namespace schematron_xpath::functions {

namespace {

struct InstrOutput {
    bool text_mode = false;
    Sequence items;
    std::string text;
};

bool occurrence_fits(Occurrence occ, std::size_t n) {
    switch (occ.code()) {
        case Occurrence::ExactlyOne:
            return n == 1;
        case Occurrence::ZeroOrOne:
            return n <= 1;
        case Occurrence::OneOrMore:
            return n >= 1;
        case Occurrence::ZeroOrMore:
            return true;
    }
    return true;
}

Result<Sequence> eval_compiled(Ev& ev, const XPath& xpath, const Focus& focus) {
    return ev.eval(xpath.expr(), focus);
}

Result<void> exec(Ev& ev, const FnBody& body, const Focus& focus, InstrOutput& out);

Result<void> exec_one(Ev& ev, const FnInstr& instr, const Focus& focus, InstrOutput& out) {
    return std::visit(
        [&](const auto& in) -> Result<void> {
            using T = std::decay_t<decltype(in)>;
            if constexpr (std::is_same_v<T, FnInstr::Variable>) {
                Sequence v;
                if (const auto* xpath = std::get_if<XPath>(&in.value)) {
                    v = TOVIK_TRY(eval_compiled(ev, *xpath, focus));
                } else {
                    v = one_str(std::get<std::string>(in.value));
                }
                ev.locals.emplace_back(in.name, std::move(v));
                return {};
            } else if constexpr (std::is_same_v<T, FnInstr::VariableBody>) {
                const std::size_t height = ev.locals.size();
                InstrOutput text{true, {}, {}};
                auto r = exec(ev, in.body, focus, text);
                ev.locals.resize(height);
                if (!r) return r;
                ev.locals.emplace_back(in.name, one_str(text.text));
                return {};
            } else if constexpr (std::is_same_v<T, FnInstr::Choose>) {
                for (const auto& branch : in.branches) {
                    bool take = true;
                    if (branch.test) {
                        Sequence v = TOVIK_TRY(eval_compiled(ev, *branch.test, focus));
                        take = TOVIK_TRY(value::effective_boolean_value(v));
                    }
                    if (take) return exec(ev, branch.body, focus, out);
                }
                return {};
            } else if constexpr (std::is_same_v<T, FnInstr::ForEach>) {
                Sequence items = TOVIK_TRY(eval_compiled(ev, in.select, focus));
                const std::uint64_t size = items.size();
                for (std::uint64_t i = 0; i < size; ++i) {
                    Focus inner{std::move(items[i]), i + 1, size};
                    const std::size_t height = ev.locals.size();
                    auto r = exec(ev, in.body, inner, out);
                    ev.locals.resize(height);
                    if (!r) return r;
                }
                return {};
            } else {
                Sequence v = TOVIK_TRY(eval_compiled(ev, in.select, focus));
                if (!out.text_mode) {
                    out.items.insert(out.items.end(), std::make_move_iterator(v.begin()),
                                     std::make_move_iterator(v.end()));
                    return {};
                }
                for (std::size_t i = 0; i < v.size(); ++i) {
                    if (i > 0) out.text += ' ';
                    out.text += *value::string_of_item_shared(ev.document, v[i]);
                }
                return {};
            }
        },
        instr.instr);
}

Result<void> exec(Ev& ev, const FnBody& body, const Focus& focus, InstrOutput& out) {
    for (const FnInstr& instr : body) TOVIK_TRY_VOID(exec_one(ev, instr, focus, out));
    return {};
}

}  // namespace

Result<Sequence> call_user(Ev& ev, const UserFunction& table_entry,
                           const std::vector<ast::Expr>& args, const Focus& focus) {
    const UserFunction function = table_entry;  // a body never sees changes to the table
    std::vector<Sequence> values;
    values.reserve(args.size());
    for (const ast::Expr& arg : args) values.push_back(TOVIK_TRY(ev.eval(arg, focus)));
    if (values.size() != function.params.size()) {
        return std::unexpected(Error("XPST0017", "wrong number of arguments"));
    }
    const std::size_t height = ev.locals.size();
    for (std::size_t i = 0; i < values.size(); ++i) {
        Sequence v = std::move(values[i]);
        if (i < function.param_types.size() && function.param_types[i]) {
            auto converted = convert_to_type(ev.document, std::move(v), *function.param_types[i]);
            if (!converted) {
                ev.locals.resize(height);
                return std::unexpected(std::move(converted).error());
            }
            v = std::move(*converted);
        }
        if (i < function.param_occurrences.size() &&
            !occurrence_fits(function.param_occurrences[i], v.size())) {
            ev.locals.resize(height);
            return std::unexpected(
                type_error(fmt::format("a sequence of {} item(s) is not allowed for parameter ${}",
                                       v.size(), function.params[i].local)));
        }
        ev.locals.emplace_back(function.params[i], std::move(v));
    }
    InstrOutput out;
    Focus body_focus{std::nullopt, 1, 1};
    auto r = ev.nested([&] { return exec(ev, function.body, body_focus, out); });
    ev.locals.resize(height);
    if (!r) return std::unexpected(std::move(r).error());
    if (function.result_type)
        return convert_to_type(ev.document, std::move(out.items), *function.result_type);
    return std::move(out.items);
}

Result<void> exec_fn_instrs(Ev& ev, const FnBody& body, const Focus& focus, Sequence& out) {
    InstrOutput o;
    auto r = exec(ev, body, focus, o);
    out.insert(out.end(), o.items.begin(), o.items.end());
    return r;
}

Result<Sequence> convert_to_type(const Document& doc, Sequence items, value::AtomicType type) {
    if (type.code() == value::AtomicType::UntypedAtomic ||
        type.code() == value::AtomicType::AnyAtomicType) {
        return items;
    }
    Sequence out;
    out.reserve(items.size());
    for (Atomic& a : value::atomize(doc, items)) {
        if (a.kind() == value::AtomicKind::UntypedAtomic) {
            out.push_back(XItem::atomic(TOVIK_TRY(value::cast_atomic(a, type))));
        } else {
            out.push_back(XItem::atomic(std::move(a)));
        }
    }
    return out;
}

}  // namespace schematron_xpath::functions
