// Element content checks of a validating parse: declaration, EMPTY, ANY,
// mixed and element content (by a cached content-model automaton), the
// standalone white-space rule and required attributes (XML 1.0, 3 and 3.3.2).

#include <fmt/format.h>

#include "tovik_xml/error.hpp"
#include "tovik_xml/parser/ctxt.hpp"
#include "tovik_xml/regexp.hpp"
#include "tovik_xml/valid.hpp"

namespace tovik_xml::valid {

namespace {

using regexp::Automata;
using tree::Node;

std::string qualified(const Name& prefix, const Name& local) {
    if (prefix) return fmt::format("{}:{}", prefix.view(), local.view());
    return std::string(local.view());
}

// The element's name as written: prefix and local name.
std::string element_qname(const Document& doc, const Node& e) {
    if (e.ns != 0 && doc.ns(e.ns).prefix) return qualified(doc.ns(e.ns).prefix, e.name);
    return std::string(e.name.view());
}

bool is_blank_text(std::string_view s) {
    for (char c : s) {
        if (c != ' ' && c != '\t' && c != '\n' && c != '\r') return false;
    }
    return true;
}

// Sibling walk that enters the parsed content of entity references.
class ChildWalk {
  public:
    ChildWalk(const Document& doc, NodeId first) : doc_(doc), cur_(first) {}
    NodeId current() const { return cur_; }
    void enter(NodeId ref, NodeId first) {
        stack_.push_back(ref);
        cur_ = first;
    }
    void next() {
        NodeId n = cur_ != 0 ? doc_.node(cur_).next : 0;
        while (n == 0 && !stack_.empty()) {
            n = doc_.node(stack_.back()).next;
            stack_.pop_back();
        }
        cur_ = n;
    }

  private:
    const Document& doc_;
    NodeId cur_;
    std::vector<NodeId> stack_;
};

const ElementDecl* find_decl(const Document& doc, std::string_view local, OptText prefix,
                             bool& external) {
    external = false;
    if (doc.int_subset) {
        if (auto* d = doc.int_subset->element_desc(local, prefix)) return d;
    }
    if (doc.ext_subset) {
        if (auto* d = doc.ext_subset->element_desc(local, prefix)) {
            external = true;
            return d;
        }
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------
// Text forms

void snprintf_element_content(std::string& buf, std::size_t bound, const ElementContent* content,
                              bool enclose) {
    auto remaining = [&] { return bound > buf.size() ? bound - buf.size() : 0; };
    auto ellipsis = [&] {
        if (buf.empty() || buf.back() != '.') buf += " ...";
    };
    if (!content) return;
    std::size_t r = remaining();
    if (r < 5) return;
    if (r < 50) {
        ellipsis();
        return;
    }
    if (enclose) buf += "(";
    switch (content->kind) {
        case tree::CONTENT_PCDATA:
            buf += "#PCDATA";
            break;
        case tree::CONTENT_ELEMENT: {
            std::size_t need = content->name.view().size() +
                               (content->prefix ? content->prefix.view().size() + 11 : 10);
            if (remaining() < need) {
                ellipsis();
                return;
            }
            buf += qualified(content->prefix, content->name);
            break;
        }
        case tree::CONTENT_SEQ:
        case tree::CONTENT_OR: {
            const ElementContent* cur = content;
            while (true) {
                const ElementContent* first = cur->first.get();
                bool enclose_first =
                    first && (first->kind == tree::CONTENT_SEQ || first->kind == tree::CONTENT_OR);
                snprintf_element_content(buf, bound, first, enclose_first);
                r = remaining();
                if (r < 5) return;
                if (r < 50) {
                    ellipsis();
                    return;
                }
                buf += cur->kind == tree::CONTENT_SEQ ? " , " : " | ";
                const ElementContent* second = cur->second.get();
                if (!second) break;
                bool enclose_second =
                    second->kind != tree::CONTENT_ELEMENT &&
                    ((second->kind == tree::CONTENT_OR && cur->kind == tree::CONTENT_SEQ) ||
                     (second->kind == tree::CONTENT_SEQ && cur->kind == tree::CONTENT_OR) ||
                     second->occurs != tree::OCCUR_ONCE);
                if (second->kind == cur->kind && !enclose_second) {
                    cur = second;  // the chain goes on inline
                    continue;
                }
                snprintf_element_content(buf, bound, second, enclose_second);
                break;
            }
            break;
        }
        default:
            break;
    }
    if (remaining() < 3) return;
    if (enclose) buf += ")";
    switch (content->occurs) {
        case tree::OCCUR_OPT:
            buf += "?";
            break;
        case tree::OCCUR_MULT:
            buf += "*";
            break;
        case tree::OCCUR_PLUS:
            buf += "+";
            break;
        default:
            break;
    }
}

void snprintf_elements(std::string& buf, std::size_t bound, const Document& doc, NodeId first,
                       bool enclose) {
    auto remaining = [&] { return bound > buf.size() ? bound - buf.size() : 0; };
    auto ellipsis = [&] {
        if (buf.empty() || buf.back() != '.') buf += " ...";
    };
    if (enclose) {
        std::size_t r = remaining();
        if (r < 5) return;
        if (r < 50) {
            ellipsis();
            return;
        }
        buf += "(";
    }
    for (NodeId cur = first; cur != 0; cur = doc.node(cur).next) {
        std::size_t r = remaining();
        if (r < 5) return;
        if (r < 50) {
            ellipsis();
            return;
        }
        const Node& n = doc.node(cur);
        bool wrote = false;
        switch (n.kind) {
            case tree::ELEMENT_NODE: {
                Name prefix = n.ns != 0 ? doc.ns(n.ns).prefix : Name();
                std::size_t need =
                    n.name.view().size() + 10 + (prefix ? prefix.view().size() + 1 : 0);
                if (r < need) {
                    ellipsis();
                    return;
                }
                buf += qualified(prefix, n.name);
                wrote = true;
                break;
            }
            case tree::TEXT_NODE:
                if (doc.is_blank_node(cur)) break;
                buf += "CDATA";
                wrote = true;
                break;
            case tree::CDATA_SECTION_NODE:
            case tree::ENTITY_REF_NODE:
                buf += "CDATA";
                wrote = true;
                break;
            case tree::ATTRIBUTE_NODE:
            case tree::DOCUMENT_NODE:
            case 10:
            case tree::DOCUMENT_FRAG_NODE:
            case 12:
            case 13:
            case 18:
                buf += "???";
                wrote = true;
                break;
            default:
                break;
        }
        if (wrote && n.next != 0) buf += " ";
    }
    if (enclose && remaining() > 1) buf += ")";
}

// ---------------------------------------------------------------------------
// Content models

std::uint32_t build_a_content_model(ParserCtxt& ctxt, Automata& am, std::uint32_t from,
                                    const ElementContent* content, std::string_view element) {
    if (!content) {
        report_valid(ctxt, 0, ERR_VALID_UNKNOWN, error::LEVEL_ERROR,
                     fmt::format("Found NULL content in content model of {}\n", element), element);
        return 0;
    }
    switch (content->kind) {
        case tree::CONTENT_ELEMENT: {
            std::string token = qualified(content->prefix, content->name);
            switch (content->occurs) {
                case tree::OCCUR_OPT: {
                    std::uint32_t t = am.new_transition(from, 0, token);
                    am.new_epsilon(from, t);
                    return t;
                }
                case tree::OCCUR_MULT: {
                    std::uint32_t s = am.new_epsilon(from, 0);
                    am.new_transition(s, s, token);
                    return s;
                }
                case tree::OCCUR_PLUS: {
                    std::uint32_t t = am.new_transition(from, 0, token);
                    am.new_transition(t, t, token);
                    return t;
                }
                default:
                    return am.new_transition(from, 0, token);
            }
        }
        case tree::CONTENT_SEQ: {
            std::uint32_t start =
                content->occurs != tree::OCCUR_ONCE ? am.new_epsilon(from, 0) : from;
            std::uint32_t cur =
                build_a_content_model(ctxt, am, start, content->first.get(), element);
            if (cur == 0) return 0;
            const ElementContent* next = content->second.get();
            while (next && next->kind == tree::CONTENT_SEQ && next->occurs == tree::OCCUR_ONCE) {
                cur = build_a_content_model(ctxt, am, cur, next->first.get(), element);
                if (cur == 0) return 0;
                next = next->second.get();
            }
            cur = build_a_content_model(ctxt, am, cur, next, element);
            if (cur == 0) return 0;
            std::uint32_t end = am.new_epsilon(cur, 0);
            switch (content->occurs) {
                case tree::OCCUR_OPT:
                    am.new_epsilon(start, end);
                    break;
                case tree::OCCUR_MULT:
                    am.new_epsilon(start, end);
                    am.new_epsilon(cur, start);
                    break;
                case tree::OCCUR_PLUS:
                    am.new_epsilon(cur, start);
                    break;
                default:
                    break;
            }
            return end;
        }
        case tree::CONTENT_OR: {
            bool loops = content->occurs == tree::OCCUR_MULT || content->occurs == tree::OCCUR_PLUS;
            std::uint32_t start = loops ? am.new_epsilon(from, 0) : from;
            std::uint32_t join = am.new_state();
            const ElementContent* node = content;
            while (true) {
                std::uint32_t e =
                    build_a_content_model(ctxt, am, start, node->first.get(), element);
                if (e == 0) return 0;
                am.new_epsilon(e, join);
                const ElementContent* next = node->second.get();
                if (next && next->kind == tree::CONTENT_OR && next->occurs == tree::OCCUR_ONCE) {
                    node = next;
                    continue;
                }
                e = build_a_content_model(ctxt, am, start, next, element);
                if (e == 0) return 0;
                am.new_epsilon(e, join);
                break;
            }
            std::uint32_t end = am.new_epsilon(join, 0);
            switch (content->occurs) {
                case tree::OCCUR_OPT:
                    am.new_epsilon(start, end);
                    break;
                case tree::OCCUR_MULT:
                    am.new_epsilon(start, end);
                    am.new_epsilon(join, start);
                    break;
                case tree::OCCUR_PLUS:
                    am.new_epsilon(join, start);
                    break;
                default:
                    break;
            }
            return end;
        }
        default:
            report_valid(ctxt, 0, ERR_VALID_UNKNOWN, error::LEVEL_ERROR,
                         fmt::format("Found PCDATA in content model of {}\n", element), element);
            return 0;
    }
}

std::int32_t validate_element_content(ParserCtxt& ctxt, NodeId first_child, bool external,
                                      const ElementDecl& decl, NodeId element) {
    Document& doc = *ctxt.document;
    auto key =
        std::make_tuple(external, std::string(decl.name.view()),
                        decl.prefix ? std::optional<std::string>(decl.prefix.str()) : std::nullopt);
    std::shared_ptr<regexp::Regexp> model;
    if (auto it = ctxt.content_models.find(key); it != ctxt.content_models.end()) {
        if (!it->second) return -1;
        model = it->second;
    } else {
        Automata am;
        std::uint32_t end =
            build_a_content_model(ctxt, am, am.init_state(), decl.content.get(), decl.name.view());
        if (end == 0) return -1;
        am.set_final_state(end);
        model = std::move(am).compile();
        if (!model) return -1;
        if (!model->is_determinist()) {
            std::string text;
            snprintf_element_content(text, CONTENT_TEXT_BOUND, decl.content.get(), true);
            report_valid(ctxt, 0, ERR_NOT_DETERMINIST, error::LEVEL_ERROR,
                         fmt::format("Content model of {} is not deterministic: {}\n",
                                     decl.name.view(), text),
                         decl.name.view(), text);
            ctxt.valid = false;
            ctxt.content_models.emplace(std::move(key), nullptr);
            return -1;
        }
        ctxt.content_models.emplace(std::move(key), model);
    }
    auto exec = regexp::ExecCtxt::create(model);
    if (!exec) return -1;

    bool invalid = false;
    ChildWalk walk(doc, first_child);
    while (walk.current() != 0 && !invalid) {
        const Node& n = doc.node(walk.current());
        switch (n.kind) {
            case tree::ELEMENT_NODE: {
                std::string name = n.name ? element_qname(doc, n) : std::string();
                (void)exec->push_string(name);
                break;
            }
            case tree::TEXT_NODE:
                if (!doc.is_blank_node(walk.current())) invalid = true;
                break;
            case tree::CDATA_SECTION_NODE:
                invalid = true;
                break;
            case tree::ENTITY_REF_NODE: {
                const tree::Entity& ent = doc.entity(n.entity);
                if (n.entity != 0 && ent.first_child != 0) {
                    walk.enter(walk.current(), ent.first_child);
                    continue;
                }
                break;
            }
            default:
                break;
        }
        if (invalid) break;
        walk.next();
    }
    if (!invalid) {
        auto fin = exec->push_string(std::nullopt);
        if (fin.has_value() && *fin) return 1;
    }
    std::string expected, got;
    snprintf_element_content(expected, CONTENT_TEXT_BOUND, decl.content.get(), true);
    if (first_child != 0) snprintf_elements(got, CONTENT_TEXT_BOUND, doc, first_child, true);
    report_valid(ctxt, element, ERR_ELEM_CONTENT, error::LEVEL_ERROR,
                 fmt::format("Element {} content does not follow the DTD, expecting {}, got {}\n",
                             decl.name.view(), expected, got),
                 decl.name.view(), expected, got);
    return 0;
}

bool validate_mixed_content(ParserCtxt& ctxt, NodeId element, std::string_view name,
                            const ElementContent* content) {
    Document& doc = *ctxt.document;
    const Node& e = doc.node(element);
    if (content && content->kind == tree::CONTENT_PCDATA) {
        bool ok = true;
        ChildWalk walk(doc, e.first_child);
        while (walk.current() != 0) {
            const Node& n = doc.node(walk.current());
            if (n.kind == tree::ENTITY_REF_NODE && n.first_child != 0 &&
                doc.node(n.first_child).first_child != 0) {
                walk.enter(walk.current(), doc.node(n.first_child).first_child);
                continue;
            }
            if (n.kind != tree::TEXT_NODE && n.kind != tree::CDATA_SECTION_NODE &&
                n.kind != tree::PI_NODE && n.kind != tree::COMMENT_NODE &&
                n.kind != tree::ENTITY_REF_NODE) {
                ok = false;
                break;
            }
            walk.next();
        }
        if (!ok) {
            report_valid(
                ctxt, element, ERR_NOT_PCDATA, error::LEVEL_ERROR,
                fmt::format("Element {} was declared #PCDATA but contains non text nodes\n", name),
                name);
        }
        return ok;
    }
    bool ret = true;
    for (NodeId c = e.first_child; c != 0; c = doc.node(c).next) {
        const Node& child = doc.node(c);
        if (child.kind != tree::ELEMENT_NODE) continue;
        std::string_view local = child.name ? child.name.view() : std::string_view();
        Name prefix = child.ns != 0 ? doc.ns(child.ns).prefix : Name();
        // Walks the choice chain comparing element names with `wanted`.
        auto search = [&](std::string_view wanted, bool strict) -> int {
            for (const ElementContent* m = content; m != nullptr; m = m->second.get()) {
                if (m->kind == tree::CONTENT_OR) {
                    const ElementContent* f = m->first.get();
                    if (f && f->kind == tree::CONTENT_PCDATA) continue;
                    if (!f || f->kind != tree::CONTENT_ELEMENT) return strict ? -1 : 0;
                    if (qualified(f->prefix, f->name) == wanted) return 1;
                } else if (m->kind == tree::CONTENT_ELEMENT) {
                    return qualified(m->prefix, m->name) == wanted ? 1 : 0;
                } else {
                    return strict ? -1 : 0;
                }
            }
            return 0;
        };
        int found = 0;
        if (prefix) found = search(fmt::format("{}:{}", prefix.view(), local), false) == 1;
        if (!found) {
            int r = search(local, true);
            if (r < 0) {
                report_valid(ctxt, 0, ERR_MIXED_CORRUPT, error::LEVEL_ERROR,
                             "Internal: MIXED struct corrupted\n");
            }
            found = r == 1;
        }
        if (!found) {
            report_valid(ctxt, element, ERR_NOT_IN_MIXED, error::LEVEL_ERROR,
                         fmt::format("Element {} is not declared in {} list of possible children\n",
                                     local, name),
                         local, name);
            ret = false;
        }
    }
    return ret;
}

bool validate_required_attributes(ParserCtxt& ctxt, NodeId element, std::string_view name,
                                  std::span<const tree::AttrRef> attributes) {
    Document& doc = *ctxt.document;
    bool ret = true;
    for (const tree::AttrRef& ref : attributes) {
        const tree::Dtd* dtd = ref.subset == 1 ? doc.ext_subset.get() : doc.int_subset.get();
        if (!dtd || ref.attribute == 0 || ref.attribute > dtd->attributes.size()) continue;
        const AttributeDecl& d = dtd->attribute(ref.attribute);
        if (d.default_kind != tree::ATTR_DEFAULT_REQUIRED) continue;
        const Node& e = doc.node(element);
        bool present = false;
        if (d.name.is("xmlns") && !d.prefix) {
            for (NsId ns = e.ns_decls; ns != 0; ns = doc.ns(ns).next) {
                if (!doc.ns(ns).prefix) present = true;
            }
        } else if (d.prefix.is("xmlns")) {
            for (NsId ns = e.ns_decls; ns != 0; ns = doc.ns(ns).next) {
                if (doc.ns(ns).prefix && doc.ns(ns).prefix.view() == d.name.view()) present = true;
            }
        } else {
            int q = -1;
            for (NodeId a = e.first_attr; a != 0 && !present; a = doc.node(a).next) {
                const Node& attr = doc.node(a);
                if (!attr.name || attr.name.view() != d.name.view()) continue;
                if (!d.prefix) {
                    present = true;
                } else if (attr.ns != 0) {
                    Name p = doc.ns(attr.ns).prefix;
                    if (p && p.view() == d.prefix.view()) {
                        present = true;
                    } else {
                        q = 1;
                    }
                } else {
                    q = std::max(q, 0);
                }
            }
            if (!present && q >= 0) {
                std::uint32_t code = q == 0 ? ERR_NO_PREFIX : ERR_DIFFERENT_PREFIX;
                std::string message =
                    q == 0
                        ? fmt::format("Element {} required attribute {}:{} has no prefix\n", name,
                                      d.prefix.view(), d.name.view())
                        : fmt::format("Element {} required attribute {}:{} has different prefix\n",
                                      name, d.prefix.view(), d.name.view());
                report_valid(ctxt, element, code, error::LEVEL_WARNING, std::move(message), name,
                             d.prefix.view(), d.name.view());
                continue;
            }
        }
        if (present) continue;
        if (d.prefix) {
            report_valid(ctxt, element, ERR_MISSING_ATTRIBUTE, error::LEVEL_ERROR,
                         fmt::format("Element {} does not carry attribute {}:{}\n", name,
                                     d.prefix.view(), d.name.view()),
                         name, d.prefix.view(), d.name.view());
        } else {
            report_valid(
                ctxt, element, ERR_MISSING_ATTRIBUTE, error::LEVEL_ERROR,
                fmt::format("Element {} does not carry attribute {}\n", name, d.name.view()), name,
                d.name.view());
        }
        ret = false;
    }
    return ret;
}

bool validate_one_element(ParserCtxt& ctxt, NodeId node) {
    if (!ctxt.document) return false;
    Document& doc = *ctxt.document;
    if (!doc.int_subset && !doc.ext_subset) return false;
    const Node& n = doc.node(node);
    switch (n.kind) {
        case tree::TEXT_NODE:
        case tree::CDATA_SECTION_NODE:
        case tree::ENTITY_REF_NODE:
        case tree::PI_NODE:
        case tree::COMMENT_NODE:
        case tree::XINCLUDE_START:
        case tree::XINCLUDE_END:
            return true;
        case tree::ELEMENT_NODE:
            break;
        default:
            report_valid(ctxt, node, ERR_VALID_UNKNOWN, error::LEVEL_ERROR,
                         "unexpected element type\n");
            return false;
    }
    if (!n.name) return false;
    std::string_view local = n.name.view();
    Name prefix = n.ns != 0 ? doc.ns(n.ns).prefix : Name();
    bool external = false;
    const ElementDecl* decl = nullptr;
    if (prefix) decl = find_decl(doc, local, prefix.view(), external);
    if (!decl) decl = find_decl(doc, local, std::nullopt, external);
    if (!decl || decl->kind == tree::ELEMENT_TYPE_UNDEFINED ||
        decl->kind > tree::ELEMENT_TYPE_ELEMENT) {
        report_valid(ctxt, node, ERR_UNKNOWN_ELEMENT, error::LEVEL_ERROR,
                     fmt::format("No declaration for element {}\n", local), local);
        return false;
    }
    bool content_ok = true;
    switch (decl->kind) {
        case tree::ELEMENT_TYPE_EMPTY:
            if (n.first_child != 0) {
                report_valid(
                    ctxt, node, ERR_NOT_EMPTY, error::LEVEL_ERROR,
                    fmt::format("Element {} was declared EMPTY this one has content\n", local),
                    local);
                content_ok = false;
            }
            break;
        case tree::ELEMENT_TYPE_ANY:
            break;
        case tree::ELEMENT_TYPE_MIXED:
            content_ok = validate_mixed_content(ctxt, node, local, decl->content.get());
            break;
        case tree::ELEMENT_TYPE_ELEMENT: {
            if (external && doc.standalone == 1) {
                for (NodeId c = n.first_child; c != 0; c = doc.node(c).next) {
                    const Node& child = doc.node(c);
                    if (child.kind == tree::TEXT_NODE &&
                        is_blank_text(child.content.value_or(std::string()))) {
                        report_valid(ctxt, node, ERR_STANDALONE_BLANKS, error::LEVEL_ERROR,
                                     fmt::format("standalone: {} declared in the external subset "
                                                 "contains white spaces nodes\n",
                                                 local),
                                     local);
                        content_ok = false;
                        break;
                    }
                }
            }
            if (validate_element_content(ctxt, n.first_child, external, *decl, node) != 1) {
                content_ok = false;
            }
            break;
        }
        default:
            break;
    }
    // The node list may have moved while reporting; take the declaration's list as it is.
    bool attrs_ok = validate_required_attributes(ctxt, node, local, decl->attributes);
    return content_ok && attrs_ok;
}

}  // namespace tovik_xml::valid
