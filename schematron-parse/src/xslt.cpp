// xsl:key and the small XSLT subset accepted in xsl:function bodies.

#include <schematron_parse/parse.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "reader.hpp"
#include "text.hpp"

namespace schematron_parse {

namespace m = schematron_model;
using namespace reader;
using schematron_xml::NodeKind;

m::SplitName split_qname(const Document& doc, NodeId element, std::string_view qname,
                         std::span<const m::Ns> ns) {
    const auto colon = qname.find(':');
    if (colon == std::string_view::npos) return {std::nullopt, std::string(qname)};
    const auto prefix = qname.substr(0, colon);
    std::string local(qname.substr(colon + 1));
    if (auto uri = doc.lookup_namespace(element, prefix)) return {std::string(*uri), local};
    for (const m::Ns& n : ns) {
        if (n.prefix == prefix) return {n.uri, local};
    }
    return {std::nullopt, local};
}

bool fn_body_has_result(const m::FnBodyInstr& instr) {
    struct Visit {
        bool operator()(const m::FnVariable&) const { return false; }
        bool operator()(const m::FnSequence&) const { return true; }
        bool operator()(const m::FnText&) const { return true; }
        bool operator()(const m::FnForEach& f) const { return any(f.body); }
        bool operator()(const m::FnChoose& c) const {
            for (const auto& b : c.branches) {
                if (any(b.body)) return true;
            }
            return false;
        }
        static bool any(const m::FnBody& body) {
            for (const auto& i : body) {
                if (fn_body_has_result(i)) return true;
            }
            return false;
        }
    };
    return std::visit(Visit{}, instr.instr);
}

std::optional<m::KeyDef> parse_key(const Document& doc, NodeId key) {
    auto name = attr_s(doc, key, "name");
    auto match = attr_s(doc, key, "match");
    if (!name || !match) return std::nullopt;
    m::KeyDef k{std::move(*name), std::move(*match), attr_s(doc, key, "use"), std::nullopt};
    if (k.use) return k;
    for (NodeId c : elem_children(doc, key)) {
        if (!is_xsl(doc, c, "value-of")) continue;
        if (auto select = attr_s(doc, c, "select")) {
            k.use = std::move(select);
            return k;
        }
    }
    std::string text;
    for (NodeId c : doc.children(key)) {
        const auto& n = doc.node(c);
        if (n.kind == NodeKind::Text && !text::all_space(n.text)) {
            text += n.text;
        } else if (n.kind == NodeKind::Element && is_xsl(doc, c, "text")) {
            text += doc.string_value(c);
        }
    }
    k.text = std::move(text);
    return k;
}

namespace {

// A declined declaration carries why it was declined.
template <typename T>
using Decl = std::expected<T, std::string>;

Decl<m::FnBody> read_body(const Document& doc, NodeId element, std::span<const m::Ns> ns);

Decl<m::FnBodyInstr> read_variable(const Document& doc, NodeId c, std::span<const m::Ns> ns) {
    auto name = attr_s(doc, c, "name");
    if (!name) return std::unexpected("xsl:variable without name");
    auto [uri, local] = split_qname(doc, c, *name, ns);
    m::FnVariable v{m::FnVarText{}, std::move(uri), std::move(local)};
    auto kids = elem_children(doc, c);
    if (auto select = attr_s(doc, c, "select")) {
        v.value = m::FnVarSelect{std::move(*select)};
    } else if (kids.size() == 1 &&
               (is_xsl(doc, kids[0], "sequence") || is_xsl(doc, kids[0], "value-of")) &&
               attr_s(doc, kids[0], "select")) {
        v.value = m::FnVarSelect{*attr_s(doc, kids[0], "select")};
    } else if (kids.empty()) {
        v.value = m::FnVarText{doc.string_value(c)};
    } else {
        v.value = m::FnVarBody{TOVIK_TRY(read_body(doc, c, ns))};
    }
    return m::FnBodyInstr{std::move(v)};
}

Decl<m::FnBranch> read_branch(const Document& doc, NodeId c, std::span<const m::Ns> ns,
                              bool needs_test) {
    auto test = attr_s(doc, c, "test");
    if (needs_test && !test) {
        return std::unexpected(fmt::format("xsl:{} without test", local_name(doc, c)));
    }
    return m::FnBranch{needs_test ? std::move(test) : std::nullopt,
                       TOVIK_TRY(read_body(doc, c, ns))};
}

// One instruction; an absent value leaves the child out.
Decl<std::optional<m::FnBodyInstr>> read_instr(const Document& doc, NodeId c,
                                               std::span<const m::Ns> ns) {
    if (!in_xsl(doc, c)) {
        auto name = doc.name(c);
        return std::unexpected(
            fmt::format("element {{{}}}{} in a function body", name->ns.value_or(""), name->local));
    }
    const auto local = local_name(doc, c);
    if (local == "param") return std::nullopt;
    if (local == "text") return m::FnBodyInstr{m::FnText{doc.string_value(c)}};
    if (local == "sequence" || local == "value-of") {
        auto select = attr_s(doc, c, "select");
        if (!select) return std::unexpected(fmt::format("xsl:{} without select", local));
        return m::FnBodyInstr{m::FnSequence{std::move(*select)}};
    }
    if (local == "if")
        return m::FnBodyInstr{m::FnChoose{{TOVIK_TRY(read_branch(doc, c, ns, true))}}};
    if (local == "choose") {
        m::FnChoose choose;
        for (NodeId w : elem_children(doc, c)) {
            const bool when = is_xsl(doc, w, "when");
            if (!when && !is_xsl(doc, w, "otherwise")) continue;
            choose.branches.push_back(TOVIK_TRY(read_branch(doc, w, ns, when)));
        }
        return m::FnBodyInstr{std::move(choose)};
    }
    if (local == "for-each") {
        auto select = attr_s(doc, c, "select");
        if (!select) return std::unexpected("xsl:for-each without select");
        auto body = TOVIK_TRY(read_body(doc, c, ns));
        return m::FnBodyInstr{m::FnForEach{std::move(*select), std::move(body)}};
    }
    if (local == "variable") return TOVIK_TRY(read_variable(doc, c, ns));
    if (local == "message") {
        if (attr_s(doc, c, "terminate") == "yes") {
            return std::unexpected("xsl:message with terminate=\"yes\"");
        }
        return std::nullopt;
    }
    return std::unexpected(fmt::format("unsupported instruction xsl:{}", local));
}

Decl<m::FnBody> read_body(const Document& doc, NodeId element, std::span<const m::Ns> ns) {
    m::FnBody body;
    for (NodeId c : elem_children(doc, element)) {
        auto instr = TOVIK_TRY(read_instr(doc, c, ns));
        if (instr) body.push_back(std::move(*instr));
    }
    return body;
}

}  // namespace

std::optional<m::FnBody> parse_fn_body(const Document& doc, NodeId element,
                                       std::span<const m::Ns> ns) {
    auto body = read_body(doc, element, ns);
    if (!body) return std::nullopt;
    return std::move(*body);
}

namespace reader {
std::expected<m::FunctionDef, std::string> read_function(const Document& doc, NodeId function,
                                                         std::span<const m::Ns> ns) {
    auto name = attr_s(doc, function, "name");
    if (!name) return std::unexpected("xsl:function without name");
    m::FunctionDef f;
    std::tie(f.namespace_, f.name) = split_qname(doc, function, *name, ns);
    for (NodeId c : elem_children(doc, function)) {
        if (!is_xsl(doc, c, "param")) continue;
        auto pname = attr_s(doc, c, "name");
        if (!pname) return std::unexpected("xsl:param without name");
        f.params.push_back(split_qname(doc, c, *pname, ns));
        f.param_types.push_back(attr_s(doc, c, "as"));
    }
    f.as_type = attr_s(doc, function, "as");
    f.body = TOVIK_TRY(read_body(doc, function, ns));
    bool result = false;
    for (const auto& i : f.body) result = result || fn_body_has_result(i);
    if (!result) return std::unexpected("the body produces no result");
    return f;
}

}  // namespace reader

std::optional<m::FunctionDef> parse_function(const Document& doc, NodeId function,
                                             std::span<const m::Ns> ns) {
    auto f = read_function(doc, function, ns);
    if (!f) return std::nullopt;
    return std::move(*f);
}

}  // namespace schematron_parse
