#pragma once

// A compact text form of syntax trees for golden tests.
//
//   literals     int(1) dec(1.5) dbl(1000) str("a")
//   names        a (no namespace), Q{uri}a, fn:name for the function library
//   paths        path(/ child::a descendant::b[pred]) ; path(child::a) for relative ones
//   operators    arith(+ L R), gc(lt L R), vc(eq L R), nc(is L R), or(...), and(...), ...

#include <schematron_xml/intern.hpp>
#include <schematron_xpath/ast.hpp>
#include <schematron_xpath/parser.hpp>

#include <fmt/format.h>

#include <string>

namespace ast_print {

namespace ast = schematron_xpath::ast;
namespace value = schematron_xpath::value;

inline std::string name_text(const std::optional<std::string>& ns, const std::string& local) {
    if (!ns) return local;
    if (*ns == schematron_xpath::parser::FN_NAMESPACE) return "fn:" + local;
    return fmt::format("Q{{{}}}{}", *ns, local);
}

inline std::string interned(std::uint32_t id) {
    auto parts = schematron_xml::intern::name_parts(id);
    std::optional<std::string> ns;
    if (parts.ns) ns = std::string(*parts.ns);
    return name_text(ns, std::string(parts.local));
}

inline std::string print(const ast::Expr& e);

inline std::string list(const std::vector<ast::Expr>& items) {
    std::string out;
    for (const auto& item : items) {
        if (!out.empty()) out += ' ';
        out += print(item);
    }
    return out;
}

inline std::string predicates(const std::vector<ast::Expr>& preds) {
    std::string out;
    for (const auto& p : preds) out += "[" + print(p) + "]";
    return out;
}

inline std::string kind_name(const std::optional<ast::KindName>& name) {
    if (!name) return "";
    return interned(name->name_id);
}

inline std::string kind_test(const ast::KindTest& k) {
    using K = ast::KindTest;
    if (std::holds_alternative<K::AnyNode>(k.kind)) return "node()";
    if (std::holds_alternative<K::Text>(k.kind)) return "text()";
    if (std::holds_alternative<K::Comment>(k.kind)) return "comment()";
    if (const auto* pi = std::get_if<K::ProcessingInstruction>(&k.kind)) {
        return "processing-instruction(" + pi->target.value_or("") + ")";
    }
    if (const auto* el = std::get_if<K::Element>(&k.kind))
        return "element(" + kind_name(el->name) + ")";
    if (const auto* at = std::get_if<K::Attribute>(&k.kind)) {
        return "attribute(" + kind_name(at->name) + ")";
    }
    return "document-node()";
}

inline std::string node_test(const ast::NodeTest& t) {
    using N = ast::NodeTest;
    if (const auto* n = std::get_if<N::Name>(&t.test)) return interned(n->name_id);
    if (const auto* w = std::get_if<N::NsWildcard>(&t.test)) return fmt::format("Q{{{}}}*", w->ns);
    if (const auto* l = std::get_if<N::LocalWildcard>(&t.test)) return "*:" + l->local;
    if (std::holds_alternative<N::Any>(t.test)) return "*";
    return kind_test(std::get<N::Kind>(t.test).test);
}

inline constexpr const char* AXIS_NAMES[] = {
    "child",
    "descendant",
    "attribute",
    "self",
    "descendant-or-self",
    "following-sibling",
    "following",
    "parent",
    "ancestor",
    "preceding-sibling",
    "preceding",
    "ancestor-or-self",
    "namespace",
};

inline std::string step(const ast::Step& s) {
    if (const auto* a = std::get_if<ast::Step::Axis>(&s.step)) {
        return fmt::format("{}::{}{}", AXIS_NAMES[static_cast<int>(a->axis)], node_test(a->test),
                           predicates(a->predicates));
    }
    const auto& f = std::get<ast::Step::Filter>(s.step);
    return "step(" + print(*f.primary) + ")" + predicates(f.predicates);
}

inline std::string atomic_type(value::AtomicType t) { return "xs:" + std::string(t.local_name()); }

inline std::string seq_type(const ast::SeqType& t) {
    static constexpr const char* OCC[] = {"", "?", "*", "+"};
    std::string occ = OCC[static_cast<int>(t.occurrence)];
    if (std::holds_alternative<ast::SeqItem::AnyItem>(t.item.item)) return "item()" + occ;
    if (const auto* a = std::get_if<ast::SeqItem::Atomic>(&t.item.item))
        return atomic_type(a->type) + occ;
    if (const auto* k = std::get_if<ast::SeqItem::Kind>(&t.item.item))
        return kind_test(k->test) + occ;
    return "empty-sequence()";
}

inline std::string bindings(const std::vector<ast::Binding>& bs) {
    std::string out;
    for (const auto& b : bs) {
        if (!out.empty()) out += ' ';
        out += "$" + name_text(b.name.ns, b.name.local) + " := " + print(*b.expr);
    }
    return out;
}

inline constexpr const char* COMP_NAMES[] = {"eq", "ne", "lt", "le", "gt", "ge"};
inline constexpr const char* NODE_OP_NAMES[] = {"is", "<<", ">>"};

inline std::string literal(const value::Atomic& v) {
    switch (v.kind()) {
        case value::AtomicKind::Integer:
            return "int(" + v.to_xpath_string() + ")";
        case value::AtomicKind::Decimal:
            return "dec(" + v.to_xpath_string() + ")";
        case value::AtomicKind::Double:
            return "dbl(" + v.to_xpath_string() + ")";
        case value::AtomicKind::String:
            return "str(\"" + v.to_xpath_string() + "\")";
        default:
            return "lit(" + std::string(v.type_name()) + ")";
    }
}

inline std::string print(const ast::Expr& e) {
    using E = ast::Expr;
    return std::visit(
        [](const auto& n) -> std::string {
            using T = std::decay_t<decltype(n)>;
            if constexpr (std::is_same_v<T, E::Literal>) {
                return literal(n.value);
            } else if constexpr (std::is_same_v<T, E::VarRef>) {
                return "$" + name_text(n.name.ns, n.name.local);
            } else if constexpr (std::is_same_v<T, E::ContextItem>) {
                return ".";
            } else if constexpr (std::is_same_v<T, E::Root>) {
                return "root";
            } else if constexpr (std::is_same_v<T, E::Sequence>) {
                return "seq(" + list(n.items) + ")";
            } else if constexpr (std::is_same_v<T, E::For>) {
                return "for(" + bindings(n.bindings) + " return " + print(*n.ret) + ")";
            } else if constexpr (std::is_same_v<T, E::Quantified>) {
                return std::string(n.every ? "every(" : "some(") + bindings(n.bindings) +
                       " satisfies " + print(*n.satisfies) + ")";
            } else if constexpr (std::is_same_v<T, E::If>) {
                return "if(" + print(*n.cond) + " then " + print(*n.then_branch) + " else " +
                       print(*n.else_branch) + ")";
            } else if constexpr (std::is_same_v<T, E::Or>) {
                return "or(" + list(n.operands) + ")";
            } else if constexpr (std::is_same_v<T, E::And>) {
                return "and(" + list(n.operands) + ")";
            } else if constexpr (std::is_same_v<T, E::GeneralComp>) {
                return fmt::format("gc({} {} {})", COMP_NAMES[static_cast<int>(n.op)],
                                   print(*n.left), print(*n.right));
            } else if constexpr (std::is_same_v<T, E::ValueComp>) {
                return fmt::format("vc({} {} {})", COMP_NAMES[static_cast<int>(n.op)],
                                   print(*n.left), print(*n.right));
            } else if constexpr (std::is_same_v<T, E::NodeComp>) {
                return fmt::format("nc({} {} {})", NODE_OP_NAMES[static_cast<int>(n.op)],
                                   print(*n.left), print(*n.right));
            } else if constexpr (std::is_same_v<T, E::Range>) {
                return "range(" + print(*n.lower) + " " + print(*n.upper) + ")";
            } else if constexpr (std::is_same_v<T, E::Arith>) {
                return fmt::format("arith({} {} {})", n.op, print(*n.left), print(*n.right));
            } else if constexpr (std::is_same_v<T, E::Union>) {
                return "union(" + list(n.operands) + ")";
            } else if constexpr (std::is_same_v<T, E::Intersect>) {
                return "intersect(" + print(*n.left) + " " + print(*n.right) + ")";
            } else if constexpr (std::is_same_v<T, E::Except>) {
                return "except(" + print(*n.left) + " " + print(*n.right) + ")";
            } else if constexpr (std::is_same_v<T, E::InstanceOf>) {
                return "instance-of(" + print(*n.operand) + " " + seq_type(n.type) + ")";
            } else if constexpr (std::is_same_v<T, E::Treat>) {
                return "treat(" + print(*n.operand) + " " + seq_type(n.type) + ")";
            } else if constexpr (std::is_same_v<T, E::Castable>) {
                return "castable(" + print(*n.operand) + " " + atomic_type(n.type) +
                       (n.allow_empty ? "?" : "") + ")";
            } else if constexpr (std::is_same_v<T, E::Cast>) {
                return "cast(" + print(*n.operand) + " " + atomic_type(n.type) +
                       (n.allow_empty ? "?" : "") + ")";
            } else if constexpr (std::is_same_v<T, E::Neg>) {
                return "neg(" + print(*n.operand) + ")";
            } else if constexpr (std::is_same_v<T, E::Path>) {
                std::string out = "path(";
                if (n.start) out += print(**n.start) + " ";
                bool first = true;
                for (const auto& s : n.steps) {
                    if (!first) out += ' ';
                    first = false;
                    out += step(s);
                }
                return out + ")";
            } else if constexpr (std::is_same_v<T, E::Filter>) {
                return "filter(" + print(*n.base) + ")" + predicates(n.predicates);
            } else {
                return name_text(n.name.ns, n.name.local) + "(" + list(n.args) + ")";
            }
        },
        e.node);
}

}  // namespace ast_print
