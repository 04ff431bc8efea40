#include <schematron_parse/parse.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include "reader.hpp"
#include "text.hpp"

namespace schematron_parse {

namespace m = schematron_model;
using schematron_xml::NodeKind;

std::string ParseError::display() const {
    return fmt::format("schematron parse error: {}", message);
}

namespace reader {

std::optional<std::string> attr_s(const Document& doc, NodeId node, std::string_view local) {
    auto v = doc.attribute_value(node, std::nullopt, local);
    if (!v) return std::nullopt;
    return std::string(*v);
}

namespace {
std::optional<std::string_view> ns_of(const Document& doc, NodeId node) {
    auto name = doc.name(node);
    if (!name) return std::nullopt;
    return name->ns;
}
}  // namespace

std::string_view local_name(const Document& doc, NodeId node) {
    auto name = doc.name(node);
    return name ? name->local : std::string_view{};
}

bool in_sch(const Document& doc, NodeId node) {
    auto ns = ns_of(doc, node);
    return ns && (*ns == ISO_NAMESPACE || *ns == SCH15_NAMESPACE);
}

bool is_sch(const Document& doc, NodeId node, std::string_view local) {
    return in_sch(doc, node) && local_name(doc, node) == local;
}

bool in_xsl(const Document& doc, NodeId node) {
    auto ns = ns_of(doc, node);
    return ns && *ns == XSLT_NAMESPACE;
}

bool is_xsl(const Document& doc, NodeId node, std::string_view local) {
    return in_xsl(doc, node) && local_name(doc, node) == local;
}

std::vector<NodeId> elem_children(const Document& doc, NodeId node) {
    std::vector<NodeId> out;
    for (NodeId c : doc.children(node)) {
        if (doc.node(c).kind == NodeKind::Element) out.push_back(c);
    }
    return out;
}

}  // namespace reader

namespace {

using namespace reader;

constexpr std::string_view UNRESOLVED_INCLUDE =
    "unresolved <include> \u2014 use load_file for schemas with includes";
constexpr std::string_view UNRESOLVED_EXTENDS =
    "unresolved <extends> \u2014 use load_file for schemas with top-level extends";

std::vector<std::string> split_attr(const Document& doc, NodeId node, std::string_view local) {
    auto v = attr_s(doc, node, local);
    return v ? text::split_ws(*v) : std::vector<std::string>{};
}

// Message content: texts, sch:name, value-of, xsl:copy-of and nested elements.
// Nesting follows the schema text, whose depth the XML reader bounds.
m::Message parse_message(const Document& doc, NodeId element) {
    m::Message out;
    for (NodeId c : doc.children(element)) {
        const auto& n = doc.node(c);
        if (n.kind == NodeKind::Text) {
            out.push_back({m::TextPart{std::string(n.text)}});
            continue;
        }
        if (n.kind != NodeKind::Element) continue;
        auto name = doc.name(c);
        const bool none = !name->ns;
        const bool sch = in_sch(doc, c);
        const bool xsl = in_xsl(doc, c);
        if (name->local == "name" && (sch || none)) {
            out.push_back({m::NamePart{attr_s(doc, c, "path")}});
        } else if (name->local == "value-of" && (sch || none || xsl)) {
            out.push_back({m::ValueOfPart{attr_s(doc, c, "select").value_or("")}});
        } else if (name->local == "copy-of" && xsl) {
            out.push_back({m::CopyOfPart{attr_s(doc, c, "select").value_or("")}});
        } else {
            out.push_back({m::ElementPart{std::string(name->local), parse_message(doc, c)}});
        }
    }
    return out;
}

m::Let parse_let(const Document& doc, NodeId e) {
    m::Let let;
    let.name = attr_s(doc, e, "name").value_or("");
    let.as_type = attr_s(doc, e, "as");
    let.value = attr_s(doc, e, "value");
    if (!let.value) {
        auto kids = elem_children(doc, e);
        if (!kids.empty()) {
            for (NodeId k : kids) let.content.push_back(doc.string_value(k));
        } else {
            let.text = doc.string_value(e);
        }
    }
    return let;
}

m::Assertion parse_assertion(const Document& doc, NodeId e, bool is_report) {
    m::Assertion a;
    a.id = attr_s(doc, e, "id");
    a.test = attr_s(doc, e, "test").value_or("");
    a.role = attr_s(doc, e, "role");
    a.flag = attr_s(doc, e, "flag");
    a.severity = attr_s(doc, e, "severity");
    a.subject = attr_s(doc, e, "subject");
    a.diagnostics = split_attr(doc, e, "diagnostics");
    a.properties = split_attr(doc, e, "properties");
    a.lang = doc.lang(e);
    a.message = parse_message(doc, e);
    a.is_report = is_report;
    return a;
}

// Where skipped constructs are noted; null when nobody asked.
struct Dropped {
    const Document& doc;
    std::vector<LoadDiagnostic>* out;
    void note(NodeId node, std::string what, std::string why) const {
        if (out) out->push_back({std::move(what), doc.location(node), std::move(why)});
    }
};

m::Rule parse_rule(const Document& doc, NodeId e, const Dropped& dropped) {
    m::Rule r;
    r.id = attr_s(doc, e, "id");
    r.abstract = attr_s(doc, e, "abstract") == "true";
    r.context = attr_s(doc, e, "context");
    r.role = attr_s(doc, e, "role");
    r.flag = attr_s(doc, e, "flag");
    r.subject = attr_s(doc, e, "subject");
    r.severity = attr_s(doc, e, "severity");
    r.visit_each = attr_s(doc, e, "visit-each");
    for (NodeId c : elem_children(doc, e)) {
        if (!in_sch(doc, c)) continue;
        const auto local = local_name(doc, c);
        if (local == "extends") {
            if (auto rule = attr_s(doc, c, "rule")) {
                r.extends.push_back(std::move(*rule));
            } else {
                dropped.note(c, "<extends>", "extends without rule inside a rule");
            }
        } else if (local == "assert" || local == "report") {
            r.assertions.push_back(parse_assertion(doc, c, local == "report"));
        } else if (local == "let") {
            r.lets.push_back(parse_let(doc, c));
        } else if (local != "p" && local != "title") {
            dropped.note(c, fmt::format("<{}>", local), "not read inside a rule");
        }
    }
    return r;
}

ParseResult<m::Pattern> parse_pattern(const Document& doc, NodeId e, bool is_group,
                                      const Dropped& dropped) {
    m::Pattern p;
    p.id = attr_s(doc, e, "id");
    if (!p.id) p.id = attr_s(doc, e, "name");
    p.abstract = attr_s(doc, e, "abstract") == "true";
    p.is_a = attr_s(doc, e, "is-a");
    p.role = attr_s(doc, e, "role");
    p.documents = attr_s(doc, e, "documents");
    p.is_group = is_group;
    for (NodeId c : elem_children(doc, e)) {
        if (!in_sch(doc, c)) continue;
        const auto local = local_name(doc, c);
        if (local == "p") {
            continue;
        } else if (local == "key") {
            dropped.note(c, "<key>", "not read inside a pattern");
        } else if (local == "let") {
            p.lets.push_back(parse_let(doc, c));
        } else if (local == "rule") {
            p.rules.push_back(parse_rule(doc, c, dropped));
        } else if (local == "title") {
            if (!p.title) p.title = doc.string_value(c);
        } else if (local == "param") {
            p.params.emplace_back(attr_s(doc, c, "name").value_or(""),
                                  attr_s(doc, c, "value").value_or(""));
        } else if (local == "include") {
            return std::unexpected(err(std::string(UNRESOLVED_INCLUDE)));
        } else {
            return std::unexpected(
                err(fmt::format("unexpected element <{}> in Schematron pattern", local)));
        }
    }
    return p;
}

// Elements of a container that the reader passes over (documentation aside).
void note_other(const Dropped& dropped, const Document& doc, NodeId c, std::string_view where) {
    if (in_sch(doc, c) && local_name(doc, c) == "p") return;
    auto name = doc.name(c);
    dropped.note(c, fmt::format("<{}>", name->local), fmt::format("not read inside {}", where));
}

m::Phase parse_phase(const Document& doc, NodeId e, const Dropped& dropped) {
    m::Phase ph;
    ph.id = attr_s(doc, e, "id").value_or("");
    ph.from = attr_s(doc, e, "from");
    ph.when = attr_s(doc, e, "when");
    for (NodeId c : elem_children(doc, e)) {
        if (is_sch(doc, c, "active")) {
            if (auto p = attr_s(doc, c, "pattern")) {
                ph.active.push_back(std::move(*p));
            } else {
                dropped.note(c, "<active>", "active without pattern");
            }
        } else if (is_sch(doc, c, "let")) {
            ph.lets.push_back(parse_let(doc, c));
        } else if (in_sch(doc, c)) {
            note_other(dropped, doc, c, "a phase");
        }
    }
    return ph;
}

// One element child of sch:schema.
ParseResult<void> read_schema_child(const Document& doc, NodeId c, m::Schema& s,
                                    std::vector<NodeId>& functions, const Dropped& dropped) {
    if (in_xsl(doc, c)) {
        const auto local = local_name(doc, c);
        if (local == "function") {
            functions.push_back(c);
        } else if (local == "key") {
            if (auto key = parse_key(doc, c)) {
                s.keys.push_back(std::move(*key));
            } else {
                dropped.note(c, "xsl:key", "xsl:key without name or match");
            }
        } else {
            dropped.note(c, fmt::format("xsl:{}", local), "XSLT element not read at schema level");
        }
        return {};
    }
    if (!in_sch(doc, c)) return {};
    const auto local = local_name(doc, c);
    if (local == "p") {
    } else if (local == "key" || local == "schema") {
        dropped.note(c, fmt::format("<{}>", local), "not read at schema level");
    } else if (local == "ns") {
        s.ns.push_back({attr_s(doc, c, "prefix").value_or(""), attr_s(doc, c, "uri").value_or("")});
    } else if (local == "let") {
        s.lets.push_back(parse_let(doc, c));
    } else if (local == "title") {
        if (!s.title) s.title = doc.string_value(c);
    } else if (local == "param") {
        s.params.push_back({attr_s(doc, c, "name").value_or(""), attr_s(doc, c, "value")});
    } else if (local == "phase") {
        s.phases.push_back(parse_phase(doc, c, dropped));
    } else if (local == "pattern" || local == "group") {
        s.patterns.push_back(TOVIK_TRY(parse_pattern(doc, c, local == "group", dropped)));
    } else if (local == "rules") {
        for (NodeId r : elem_children(doc, c)) {
            if (!is_sch(doc, r, "rule")) {
                if (in_sch(doc, r)) note_other(dropped, doc, r, "rules");
                continue;
            }
            m::Rule rule = parse_rule(doc, r, dropped);
            if (!rule.abstract) {
                return std::unexpected(
                    err(fmt::format("<rules> may only contain abstract rules (rule '{}' is not "
                                    "abstract)",
                                    rule.id.value_or("(anonymous)"))));
            }
            s.rules.push_back(std::move(rule));
        }
    } else if (local == "diagnostics") {
        for (NodeId d : elem_children(doc, c)) {
            if (!is_sch(doc, d, "diagnostic")) {
                if (in_sch(doc, d)) note_other(dropped, doc, d, "diagnostics");
                continue;
            }
            s.diagnostics.push_back(
                {attr_s(doc, d, "id").value_or(""), doc.lang(d), parse_message(doc, d)});
        }
    } else if (local == "properties") {
        for (NodeId p : elem_children(doc, c)) {
            if (!is_sch(doc, p, "property")) {
                if (in_sch(doc, p)) note_other(dropped, doc, p, "properties");
                continue;
            }
            s.properties.push_back({attr_s(doc, p, "id").value_or(""), attr_s(doc, p, "role"),
                                    attr_s(doc, p, "scheme"), doc.lang(p), parse_message(doc, p)});
        }
    } else if (local == "include") {
        return std::unexpected(err(std::string(UNRESOLVED_INCLUDE)));
    } else if (local == "extends") {
        return std::unexpected(err(std::string(UNRESOLVED_EXTENDS)));
    } else {
        return std::unexpected(
            err(fmt::format("unexpected element <{}> in Schematron schema", local)));
    }
    return {};
}

}  // namespace

ParseResult<m::Schema> parse_str(std::string_view text, std::vector<LoadDiagnostic>* dropped_out) {
    auto parsed = Document::parse(text);
    if (!parsed) return std::unexpected(err(parsed.error().display()));
    const Document& doc = *parsed;
    auto root = doc.root_element();
    if (!root) return std::unexpected(err("no root element"));
    if (!is_sch(doc, *root, "schema")) {
        auto name = doc.name(*root);
        return std::unexpected(err(fmt::format("root element is not a Schematron schema: {{{}}}{}",
                                               name->ns.value_or(""), name->local)));
    }
    m::Schema s;
    s.id = attr_s(doc, *root, "id");
    s.query_binding = attr_s(doc, *root, "queryBinding");
    s.default_phase = attr_s(doc, *root, "defaultPhase");
    s.schematron_edition = attr_s(doc, *root, "schematronEdition");
    s.schema_version = attr_s(doc, *root, "schemaVersion");
    if (!s.schema_version) s.schema_version = s.schematron_edition;

    const Dropped dropped{doc, dropped_out};
    std::vector<NodeId> functions;
    for (NodeId c : elem_children(doc, *root)) {
        TOVIK_TRY_VOID(read_schema_child(doc, c, s, functions, dropped));
    }
    for (NodeId f : functions) {
        auto fn = read_function(doc, f, s.ns);
        if (fn) {
            s.functions.push_back(std::move(*fn));
        } else {
            dropped.note(f, fmt::format("xsl:function {}", attr_s(doc, f, "name").value_or("")),
                         fn.error());
        }
    }
    return s;
}

}  // namespace schematron_parse
