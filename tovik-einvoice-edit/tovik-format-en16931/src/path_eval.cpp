#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/extract.hpp>
#include <tovik_format_en16931/path/eval.hpp>
#include <tovik_format_en16931/path/parse.hpp>

#include <algorithm>

#include <fmt/format.h>

#include "text.hpp"

namespace tovik_format_en16931::path {

using tovik_xmltree::Node;
using tovik_xmltree::NodeType;

namespace {

// The first attribute with that local name, whatever its namespace.
const tovik_xmltree::Attribute* find_attribute(Node element, std::string_view local) {
    for (const tovik_xmltree::Attribute& a : element.attributes())
        if (a.local_name == local) return &a;
    return nullptr;
}

// The text of an element's first child when that child is a text node.
std::optional<std::string_view> leading_text(Node element) {
    Node first = element.first_child();
    if (first.is_null() || !first.is_text()) return std::nullopt;
    return first.text();
}

value::ByteRange to_range(tovik_xmltree::Range r) { return {r.start, r.end}; }

// A predicate's literal against a node's trimmed text. The bindings compare
// boolean indicators with 'true' and 'false'; xs:boolean also writes them as
// "1" and "0", and a document that does must read the same.
bool literal_matches(std::string_view text, std::string_view wanted) {
    if (text == wanted) return true;
    if (wanted == "true") return text == "1";
    if (wanted == "false") return text == "0";
    return false;
}

}  // namespace

bool eval::elem_is(Node node, std::string_view uri, std::string_view local) {
    if (node.is_null() || !node.is_element()) return false;
    // The local name first: it tells most siblings apart.
    if (node.local_name() != local) return false;
    const std::string_view ns = node.namespace_uri();
    return !ns.empty() && ns == uri;
}

bool Pred::eval(Node node, const KnownValues& known) const {
    if (kind == Kind::Position) return true;
    std::string_view wanted;
    if (rhs.kind == Rhs::Kind::Literal) {
        wanted = rhs.text;
    } else {
        auto it = known.find(rhs.text);
        if (it == known.end()) return negated;
        wanted = it->second;
    }
    bool holds = false;
    if (lhs.kind == Lhs::Kind::Attr) {
        if (node.is_element()) {
            if (const auto* a = find_attribute(node, lhs.attr))
                holds = literal_matches(text::trim(a->value), wanted);
        }
    } else {
        std::vector<Node> current{node};
        for (const QName& name : lhs.path) {
            std::vector<Node> next;
            for (Node n : current)
                for (Node child : n.children())
                    if (eval::elem_is(child, name.uri, name.local)) next.push_back(child);
            current = std::move(next);
            if (current.empty()) break;
        }
        for (Node n : current) {
            if (auto t = leading_text(n); t && literal_matches(text::trim(*t), wanted)) {
                holds = true;
                break;
            }
        }
    }
    return negated ? !holds : holds;
}

std::vector<Node> eval::step_matches(const Step& step, std::span<const Node> nodes,
                                     const KnownValues& known) {
    std::vector<Node> result;
    for (Node n : nodes) {
        for (Node child : n.children()) {
            if (!elem_is(child, step.name.uri, step.name.local)) continue;
            bool keep = true;
            for (const Pred& p : step.preds) {
                if (p.kind == Pred::Kind::Cmp && !p.eval(child, known)) {
                    keep = false;
                    break;
                }
            }
            if (keep) result.push_back(child);
        }
    }
    for (const Pred& p : step.preds) {
        if (p.kind != Pred::Kind::Position) continue;
        if (p.position <= result.size()) {
            Node only = result[p.position - 1];
            result.assign(1, only);
        } else {
            result.clear();
        }
    }
    return result;
}

std::vector<PathHit> PathSet::eval(Node document_element, Node context,
                                   const KnownValues& known) const {
    std::vector<PathHit> hits;
    for (const Path& path : paths) {
        std::vector<Node> nodes{path.absolute ? document_element : context};
        std::optional<std::string_view> attr;
        for (const Step& step : path.steps) {
            switch (step.kind) {
                case Step::Kind::Current:
                    break;
                case Step::Kind::Parent: {
                    std::vector<Node> parents;
                    for (Node n : nodes) {
                        Node p = n.parent();
                        if (!p.is_null() && p.is_element()) parents.push_back(p);
                    }
                    nodes = std::move(parents);
                    break;
                }
                case Step::Kind::Attr:
                    attr = step.attr;
                    break;
                case Step::Kind::Elem:
                    nodes = eval::step_matches(step, nodes, known);
                    break;
            }
        }
        for (Node n : nodes) {
            if (!attr) {
                hits.push_back({n, std::nullopt});
            } else if (n.is_element()) {
                if (const auto* a = find_attribute(n, *attr)) hits.push_back({n, a->local_name});
            }
        }
    }
    return hits;
}

std::optional<plan::CreationPlan> PathSet::creation_plan(const KnownValues& known) const {
    if (paths.size() != 1) return std::nullopt;
    plan::CreationPlan result;
    for (const Step& step : paths.front().steps) {
        switch (step.kind) {
            case Step::Kind::Parent:
                return std::nullopt;
            case Step::Kind::Current:
                break;
            case Step::Kind::Attr:
                result.attr = step.attr;
                break;
            case Step::Kind::Elem: {
                plan::PlanStep ps;
                ps.name = fmt::format("{}:{}", step.name.prefix, step.name.local);
                for (const Pred& p : step.preds) {
                    if (p.kind == Pred::Kind::Position) {
                        ps.position = p.position;
                        continue;
                    }
                    if (p.negated) continue;
                    std::string value;
                    if (p.rhs.kind == Rhs::Kind::Literal) {
                        value = p.rhs.text;
                    } else {
                        auto it = known.find(p.rhs.text);
                        if (it == known.end()) return std::nullopt;
                        value = it->second;
                    }
                    if (p.lhs.kind == Lhs::Kind::Path) {
                        std::vector<std::string> chain;
                        for (const QName& q : p.lhs.path)
                            chain.push_back(fmt::format("{}:{}", q.prefix, q.local));
                        ps.children.emplace_back(std::move(chain), std::move(value));
                    } else {
                        ps.attrs.emplace_back(p.lhs.attr, std::move(value));
                    }
                }
                result.steps.push_back(std::move(ps));
                break;
            }
        }
    }
    if (result.steps.empty()) return std::nullopt;
    return result;
}

std::optional<std::pair<std::vector<Node>, std::size_t>> PathSet::longest_match_all(
    Node start, const KnownValues& known) const {
    if (paths.size() != 1) return std::nullopt;
    std::vector<Node> nodes{start};
    std::size_t count = 0;
    for (const Step& step : paths.front().steps) {
        if (step.kind == Step::Kind::Current) continue;
        if (step.kind != Step::Kind::Elem) break;
        std::vector<Node> next = eval::step_matches(step, nodes, known);
        if (next.empty()) break;
        nodes = std::move(next);
        ++count;
    }
    return std::make_pair(std::move(nodes), count);
}

std::vector<std::vector<value::ByteRange>> element_ranges_many(
    const tovik_xmltree::Document& doc, const binding::SyntaxBinding& binding,
    std::span<const std::string_view> path_texts, const KnownValues& known) {
    std::vector<std::vector<value::ByteRange>> result(path_texts.size());
    const Node root = doc.root_element();
    if (root.is_null()) return result;
    for (std::size_t i = 0; i < path_texts.size(); ++i) {
        auto parsed = parse::parse(path_texts[i], binding);
        if (!parsed) continue;
        for (const PathHit& hit : (*parsed)->eval(root, root, known))
            if (!hit.attribute) result[i].push_back(to_range(hit.element.range()));
    }
    return result;
}

std::vector<std::vector<value::ByteRange>> element_ranges_many(
    std::string_view xml, const binding::SyntaxBinding& binding,
    std::span<const std::string_view> path_texts, const KnownValues& known) {
    auto doc = tovik_xmltree::Document::parse(xml, reader_options());
    if (!doc) return std::vector<std::vector<value::ByteRange>>(path_texts.size());
    return element_ranges_many(*doc, binding, path_texts, known);
}

std::vector<value::ByteRange> element_ranges(const tovik_xmltree::Document& doc,
                                             const binding::SyntaxBinding& binding,
                                             std::string_view path_text, const KnownValues& known) {
    const std::string_view texts[] = {path_text};
    return std::move(element_ranges_many(doc, binding, texts, known).front());
}

std::vector<value::ByteRange> element_ranges(std::string_view xml,
                                             const binding::SyntaxBinding& binding,
                                             std::string_view path_text, const KnownValues& known) {
    const std::string_view texts[] = {path_text};
    return std::move(element_ranges_many(xml, binding, texts, known).front());
}

std::vector<Enclosing> enclosing_elements(std::string_view xml,
                                          const binding::SyntaxBinding& binding,
                                          value::ByteRange range) {
    auto doc = tovik_xmltree::Document::parse(xml, reader_options());
    if (!doc) return {};
    return enclosing_elements(*doc, binding, range);
}

std::vector<Enclosing> enclosing_elements(const tovik_xmltree::Document& doc,
                                          const binding::SyntaxBinding& binding,
                                          value::ByteRange range) {
    const Node root = doc.root_element();
    if (root.is_null()) return {};
    // Descend along the elements whose range contains the target; element
    // ranges nest, so this finds the first element with exactly that range.
    std::vector<Node> chain;  // the document element down to the target
    Node current = root;
    while (true) {
        const auto r = current.range();
        if (r.start == range.start && r.end == range.end) break;
        Node next;
        for (Node child : current.children()) {
            if (!child.is_element()) continue;
            const auto cr = child.range();
            if (cr.start <= range.start && range.end <= cr.end) {
                next = child;
                break;
            }
        }
        if (next.is_null()) return {};
        chain.push_back(current);
        current = next;
    }
    // chain holds the ancestors from the document element down to the parent.
    std::vector<Enclosing> records;
    std::optional<std::string_view> type = binding.root_type();
    for (std::size_t i = 1; i < chain.size(); ++i) {
        const Node element = chain[i];
        Enclosing e;
        e.range = to_range(element.range());
        bool found = false;
        if (type) {
            if (auto name = qname_of(element, binding)) {
                for (const sequence::SequenceChild& c : binding.sequence().children(*type)) {
                    if (c.name == *name) {
                        e.required = c.required;
                        type = c.type_name.empty() ? std::nullopt : std::optional(c.type_name);
                        found = true;
                        break;
                    }
                }
            }
        }
        if (!found) {
            e.required = true;
            type.reset();
        }
        // Non-blank text nodes anywhere inside, in document order.
        Node n = element.first_child();
        while (!n.is_null() && !(n == element)) {
            if (n.is_text() && !text::trim(n.text()).empty())
                e.text_ranges.push_back(to_range(n.range()));
            if (n.is_element() && n.has_children()) {
                n = n.first_child();
                continue;
            }
            while (!n.is_null() && !(n == element) && n.next_sibling().is_null()) n = n.parent();
            if (n.is_null() || n == element) break;
            n = n.next_sibling();
        }
        records.push_back(std::move(e));
    }
    std::reverse(records.begin(), records.end());
    return records;
}

std::vector<std::string> path_literals(std::string_view path_text,
                                       const binding::SyntaxBinding& binding) {
    std::vector<std::string> out;
    for (const binding::Implied& entry : binding.implied())
        for (const binding::ImpliedChild& child : entry.children) out.emplace_back(child.text);
    auto parsed = parse::parse(path_text, binding);
    if (!parsed) return out;
    for (const Path& p : (*parsed)->paths)
        for (const Step& s : p.steps)
            for (const Pred& pr : s.preds)
                if (pr.kind == Pred::Kind::Cmp && !pr.negated && pr.lhs.kind == Lhs::Kind::Path &&
                    pr.rhs.kind == Rhs::Kind::Literal)
                    out.push_back(pr.rhs.text);
    return out;
}

std::optional<std::string> qname_of(Node node, const binding::SyntaxBinding& binding) {
    if (node.is_null() || !node.is_element()) return std::nullopt;
    const std::string_view uri = node.namespace_uri();
    if (uri.empty()) return std::nullopt;
    auto prefix = binding.ns_prefix(uri);
    if (!prefix) return std::nullopt;
    return fmt::format("{}:{}", *prefix, node.local_name());
}

}  // namespace tovik_format_en16931::path
