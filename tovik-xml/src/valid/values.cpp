// Attribute and namespace values, the document-wide checks (root, notations,
// ID references) and the checks of declarations (XML 1.0, 3.3.1 and 3.2.1).

#include <algorithm>

#include <fmt/format.h>

#include "tovik_xml/error.hpp"
#include "tovik_xml/parser/ctxt.hpp"
#include "tovik_xml/parser/names.hpp"
#include "tovik_xml/valid.hpp"

namespace tovik_xml::valid {

namespace {

using tree::Node;

OptText opt(const Name& n) { return n ? OptText(n.view()) : std::nullopt; }

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

bool old_rules(const ParserCtxt& ctxt) {
    return (ctxt.options & parser::ctxt::OLD_NAME_RULES) != 0;
}

bool notation_declared(const Document& doc, std::string_view name) {
    return get_dtd_notation_desc(doc.int_subset.get(), name) ||
           get_dtd_notation_desc(doc.ext_subset.get(), name);
}

bool among(const std::vector<Name>& values, std::string_view v) {
    return std::any_of(values.begin(), values.end(), [&](const Name& n) { return n.view() == v; });
}

std::string_view default_text(const AttributeDecl& d) {
    return d.default_value ? std::string_view(*d.default_value) : std::string_view("(null)");
}

bool fixed_differs(const AttributeDecl& d, std::string_view value) {
    return d.default_kind == tree::ATTR_DEFAULT_FIXED &&
           (!d.default_value || *d.default_value != value);
}

}  // namespace

std::vector<std::string_view> blank_separated(std::string_view text) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t start = i;
        while (i < text.size() && !is_blank(text[i])) ++i;
        out.push_back(text.substr(start, i - start));
        while (i < text.size() && is_blank(text[i])) ++i;
    }
    return out;
}

bool validate_attribute_value2(ParserCtxt& ctxt, std::string_view name, std::uint32_t value_type,
                               std::string_view value) {
    if (!ctxt.document) return true;
    Document& doc = *ctxt.document;
    auto entity_kind = [&](std::string_view n) -> std::optional<std::uint32_t> {
        tree::EntityId e = doc.get_doc_entity(n);
        if (e == 0) return std::nullopt;
        return doc.entity(e).kind;
    };
    switch (value_type) {
        case tree::ATTR_ENTITY: {
            auto kind = entity_kind(value);
            if (!kind && doc.standalone == 1) {
                doc.standalone = 0;
                kind = entity_kind(value);
            }
            if (!kind) {
                report_valid(ctxt, 0, ERR_UNKNOWN_ENTITY, error::LEVEL_ERROR,
                             fmt::format("ENTITY attribute {} reference an unknown entity \"{}\"\n",
                                         name, value),
                             name, value);
                return false;
            }
            if (*kind != tree::EXTERNAL_GENERAL_UNPARSED_ENTITY) {
                report_valid(ctxt, 0, ERR_ENTITY_TYPE, error::LEVEL_ERROR,
                             fmt::format("ENTITY attribute {} reference an entity \"{}\" of wrong "
                                         "type\n",
                                         name, value),
                             name, value);
                return false;
            }
            return true;
        }
        case tree::ATTR_ENTITIES: {
            bool ok = true;
            for (std::string_view piece : blank_separated(value)) {
                auto kind = entity_kind(piece);
                if (!kind) {
                    report_valid(ctxt, 0, ERR_UNKNOWN_ENTITY, error::LEVEL_ERROR,
                                 fmt::format("ENTITIES attribute {} reference an unknown entity "
                                             "\"{}\"\n",
                                             name, piece),
                                 name, piece);
                    ok = false;
                } else if (*kind != tree::EXTERNAL_GENERAL_UNPARSED_ENTITY) {
                    report_valid(ctxt, 0, ERR_ENTITY_TYPE, error::LEVEL_ERROR,
                                 fmt::format("ENTITIES attribute {} reference an entity \"{}\" of "
                                             "wrong type\n",
                                             name, piece),
                                 name, piece);
                    ok = false;
                }
            }
            return ok;
        }
        case tree::ATTR_NOTATION:
            if (!notation_declared(doc, value)) {
                report_valid(ctxt, 0, ERR_UNKNOWN_NOTATION, error::LEVEL_ERROR,
                             fmt::format("NOTATION attribute {} reference an unknown notation "
                                         "\"{}\"\n",
                                         name, value),
                             name, value);
                return false;
            }
            return true;
        default:
            return true;
    }
}

bool validate_one_attribute(ParserCtxt& ctxt, NodeId element, NodeId attr, std::string_view value) {
    if (!ctxt.document) return false;
    Document& doc = *ctxt.document;
    if (!doc.int_subset && !doc.ext_subset) return false;
    if (!doc.node(element).name || !doc.node(attr).name) return false;
    Name attr_name = doc.node(attr).name;
    Name elem_name = doc.node(element).name;
    std::string_view an = attr_name.view();
    std::string_view en = elem_name.view();
    NsId ans = doc.node(attr).ns;
    Name attr_prefix = ans != 0 ? doc.ns(ans).prefix : Name();
    auto found = attr_desc_for_element(doc, element, an, opt(attr_prefix));
    if (!found) {
        report_valid(ctxt, element, ERR_UNKNOWN_ATTRIBUTE, error::LEVEL_ERROR,
                     fmt::format("No declaration for attribute {} of element {}\n", an, en), an,
                     en);
        return false;
    }
    const AttributeDecl& d = found->first;
    bool ok = true;
    if (doc.node(attr).attr_type == tree::ATTR_ID) remove_id(doc, attr);
    doc.node(attr).attr_type = d.value_type;
    if (!validate_attribute_value_internal(old_rules(ctxt), d.value_type, value)) {
        report_valid(ctxt, element, ERR_ATTRIBUTE_VALUE, error::LEVEL_ERROR,
                     fmt::format("Syntax of value for attribute {} of {} is not valid\n", an, en),
                     an, en);
        ok = false;
    }
    if (fixed_differs(d, value)) {
        report_valid(ctxt, element, ERR_ATTRIBUTE_DEFAULT, error::LEVEL_ERROR,
                     fmt::format("Value for attribute {} of {} is different from default \"{}\"\n",
                                 an, en, default_text(d)),
                     an, en, d.default_value ? OptText(*d.default_value) : std::nullopt);
        ok = false;
    }
    if (d.value_type == tree::ATTR_ID && !ctxt.in_entity) {
        if (!add_id(ctxt, value, attr)) ok = false;
    }
    if (d.value_type == tree::ATTR_IDREF || d.value_type == tree::ATTR_IDREFS) {
        add_ref(doc, value, attr);
    }
    if (d.value_type == tree::ATTR_NOTATION) {
        if (!notation_declared(doc, value)) {
            report_valid(ctxt, element, ERR_UNKNOWN_NOTATION, error::LEVEL_ERROR,
                         fmt::format("Value \"{}\" for attribute {} of {} is not a declared "
                                     "Notation\n",
                                     value, an, en),
                         value, an, en);
            ok = false;
        }
        if (!among(d.values, value)) {
            report_valid(ctxt, element, ERR_NOT_IN_NOTATIONS, error::LEVEL_ERROR,
                         fmt::format("Value \"{}\" for attribute {} of {} is not among the "
                                     "enumerated notations\n",
                                     value, an, en),
                         value, an, en);
            ok = false;
        }
    }
    if (d.value_type == tree::ATTR_ENUMERATION && !among(d.values, value)) {
        report_valid(ctxt, element, ERR_ATTRIBUTE_VALUE, error::LEVEL_ERROR,
                     fmt::format("Value \"{}\" for attribute {} of {} is not among the enumerated "
                                 "set\n",
                                 value, an, en),
                     value, an, en);
        ok = false;
    }
    if (fixed_differs(d, value)) {
        report_valid(
            ctxt, element, ERR_ATTRIBUTE_VALUE, error::LEVEL_ERROR,
            fmt::format("Value for attribute {} of {} must be \"{}\"\n", an, en, default_text(d)),
            an, en, d.default_value ? OptText(*d.default_value) : std::nullopt);
        ok = false;
    }
    bool value2 = validate_attribute_value2(ctxt, an, d.value_type, value);
    return ok && value2;
}

bool validate_one_namespace(ParserCtxt& ctxt, NodeId element, OptText element_prefix, NsId ns,
                            std::string_view value) {
    if (!ctxt.document) return false;
    Document& doc = *ctxt.document;
    if (!doc.int_subset && !doc.ext_subset) return false;
    if (!doc.ns(ns).uri) return false;
    if (!doc.node(element).name) return false;
    Name declared = doc.ns(ns).prefix;
    std::string_view local = doc.node(element).name.view();
    std::string_view name = declared ? declared.view() : std::string_view("xmlns");
    OptText attr_prefix = declared ? OptText("xmlns") : std::nullopt;
    std::string display = declared ? fmt::format("xmlns:{}", declared.view()) : "xmlns";

    const AttributeDecl* d = nullptr;
    if (element_prefix) {
        std::string q = fmt::format("{}:{}", *element_prefix, local);
        d = get_dtd_qattr_desc(doc.int_subset.get(), q, name, attr_prefix);
        if (!d) d = get_dtd_qattr_desc(doc.ext_subset.get(), q, name, attr_prefix);
    }
    if (!d) {
        d = get_dtd_qattr_desc(doc.int_subset.get(), local, name, attr_prefix);
        if (!d) d = get_dtd_qattr_desc(doc.ext_subset.get(), local, name, attr_prefix);
    }
    // String arguments: the message's, with the display name as the declared
    // prefix, or left out for the default namespace.
    auto report = [&](std::uint32_t code, std::string message, std::vector<std::string_view> args,
                      std::size_t display_at) {
        if (!declared) {
            args.erase(args.begin() + static_cast<std::ptrdiff_t>(display_at));
        } else {
            args[display_at] = declared.view();
        }
        args.resize(3);
        auto at = [&](std::size_t i) { return args[i].data() ? OptText(args[i]) : std::nullopt; };
        report_valid(ctxt, element, code, error::LEVEL_ERROR, std::move(message), at(0), at(1),
                     at(2));
    };
    if (!d) {
        report(ERR_UNKNOWN_ATTRIBUTE,
               fmt::format("No declaration for attribute {} of element {}\n", display, local),
               {display, local}, 0);
        return false;
    }
    bool ok = true;
    if (!validate_attribute_value_internal(old_rules(ctxt), d->value_type, value)) {
        report(ERR_NS_SYNTAX,
               fmt::format("Syntax of value for attribute {} of {} is not valid\n", display, local),
               {display, local}, 0);
        ok = false;
    }
    if (fixed_differs(*d, value)) {
        report(ERR_ATTRIBUTE_DEFAULT,
               fmt::format("Value for attribute {} of {} is different from default \"{}\"\n",
                           display, local, default_text(*d)),
               {display, local,
                d->default_value ? std::string_view(*d->default_value) : std::string_view{}},
               0);
        ok = false;
    }
    if (d->value_type == tree::ATTR_NOTATION) {
        if (!notation_declared(doc, value)) {
            report(ERR_UNKNOWN_NOTATION,
                   fmt::format("Value \"{}\" for attribute {} of {} is not a declared Notation\n",
                               value, display, local),
                   {value, display, local}, 1);
            ok = false;
        }
        if (!among(d->values, value)) {
            report(ERR_NOT_IN_NOTATIONS,
                   fmt::format("Value \"{}\" for attribute {} of {} is not among the enumerated "
                               "notations\n",
                               value, display, local),
                   {value, display, local}, 1);
            ok = false;
        }
    }
    if (d->value_type == tree::ATTR_ENUMERATION && !among(d->values, value)) {
        report(ERR_ATTRIBUTE_VALUE,
               fmt::format("Value \"{}\" for attribute {} of {} is not among the enumerated set\n",
                           value, display, local),
               {value, display, local}, 1);
        ok = false;
    }
    if (fixed_differs(*d, value)) {
        report(ERR_NS_FIXED,
               fmt::format("Value for attribute {} of {} must be \"{}\"\n", display, local,
                           default_text(*d)),
               {display, local,
                d->default_value ? std::string_view(*d->default_value) : std::string_view{}},
               0);
        ok = false;
    }
    bool value2 = validate_attribute_value2(ctxt, name, d->value_type, value);
    return ok && value2;
}

std::optional<std::string> valid_ctxt_normalize_attribute_value(ParserCtxt& ctxt, NodeId element,
                                                                std::string_view name,
                                                                OptText prefix,
                                                                std::string_view value) {
    if (!ctxt.document) return std::nullopt;
    Document& doc = *ctxt.document;
    std::string_view local = name;
    if (!prefix) {
        if (auto parts = parser::names::split_qname3(name)) {
            prefix = parts->first;
            local = parts->second;
        }
    }
    auto found = attr_desc_for_element(doc, element, local, prefix);
    if (!found || found->first.value_type == tree::ATTR_CDATA) return std::nullopt;
    std::string out;
    std::size_t i = 0;
    while (i < value.size() && value[i] == ' ') ++i;
    while (i < value.size()) {
        if (value[i] == ' ') {
            while (i < value.size() && value[i] == ' ') ++i;
            if (i < value.size()) out.push_back(' ');
            continue;
        }
        out.push_back(value[i++]);
    }
    if (doc.standalone == 1 && found->second && out != value) {
        std::string attr = prefix ? fmt::format("{}:{}", *prefix, local) : std::string(local);
        std::string_view elem =
            doc.node(element).name ? doc.node(element).name.view() : std::string_view();
        report_valid(ctxt, element, ERR_STANDALONE_NORMALIZED, error::LEVEL_ERROR,
                     fmt::format("standalone: {} on {} value had to be normalized based on "
                                 "external subset declaration\n",
                                 attr, elem),
                     attr, elem);
        ctxt.valid = false;
    }
    return out;
}

// ---------------------------------------------------------------------------
// The document as a whole

bool validate_root(ParserCtxt& ctxt) {
    if (!ctxt.document) return false;
    Document& doc = *ctxt.document;
    NodeId root = 0;
    for (NodeId c = doc.node(Document::DOCUMENT_NODE_ID).first_child; c != 0;
         c = doc.node(c).next) {
        if (doc.node(c).kind == tree::ELEMENT_NODE) {
            root = c;
            break;
        }
    }
    if (root == 0 || !doc.node(root).name) {
        report_valid(ctxt, 0, ERR_NO_ROOT, error::LEVEL_ERROR, "no root element\n");
        return false;
    }
    if (doc.int_subset && doc.int_subset->name) {
        const Node& r = doc.node(root);
        std::string_view dtd_name = doc.int_subset->name.view();
        if (dtd_name == r.name.view()) return true;
        if (r.ns != 0 && doc.ns(r.ns).prefix &&
            dtd_name == fmt::format("{}:{}", doc.ns(r.ns).prefix.view(), r.name.view())) {
            return true;
        }
        if (dtd_name == "HTML" && r.name.is("html")) return true;
        report_valid(
            ctxt, root, ERR_ROOT_NAME, error::LEVEL_ERROR,
            fmt::format("root and DTD name do not match '{}' and '{}'\n", r.name.view(), dtd_name),
            r.name.view(), dtd_name);
        return false;
    }
    return true;
}

bool validate_notation_use(ParserCtxt& ctxt, std::string_view name) {
    if (!ctxt.document || !ctxt.document->int_subset) return false;
    if (notation_declared(*ctxt.document, name)) return true;
    report_valid(ctxt, 0, ERR_UNKNOWN_NOTATION, error::LEVEL_ERROR,
                 fmt::format("NOTATION {} is not declared\n", name), name);
    return false;
}

bool validate_dtd_final(ParserCtxt& ctxt) {
    if (!ctxt.document) return false;
    Document& doc = *ctxt.document;
    if (!doc.int_subset && !doc.ext_subset) return false;
    bool ok = true;
    for (const tree::Dtd* dtd : {doc.int_subset.get(), doc.ext_subset.get()}) {
        if (!dtd) continue;
        for (const AttributeDecl& a : dtd->attributes) {
            if (a.value_type != tree::ATTR_NOTATION) continue;
            std::string_view written = a.element.view();
            std::string_view local = written;
            OptText prefix;
            if (auto parts = parser::names::split_qname3(written)) {
                prefix = parts->first;
                local = parts->second;
            }
            // A placeholder left by an attribute-list declaration declares nothing.
            auto declared = [&](const tree::Dtd* in) -> const ElementDecl* {
                const ElementDecl* found = get_dtd_qelement_desc(in, local, prefix);
                return found && found->kind != tree::ELEMENT_TYPE_UNDEFINED ? found : nullptr;
            };
            const ElementDecl* e = declared(doc.int_subset.get());
            if (!e) e = declared(doc.ext_subset.get());
            if (!e) {
                report_valid(ctxt, 0, ERR_UNKNOWN_ELEMENT, error::LEVEL_ERROR,
                             fmt::format("attribute {}: could not find decl for element {}\n",
                                         a.name.view(), written),
                             a.name.view(), written);
            } else if (e->kind == tree::ELEMENT_TYPE_EMPTY) {
                report_valid(ctxt, 0, ERR_NOTATION_ON_EMPTY, error::LEVEL_ERROR,
                             fmt::format("NOTATION attribute {} declared for EMPTY element {}\n",
                                         a.name.view(), written),
                             a.name.view(), written);
                ok = false;
            }
        }
        std::vector<tree::EntityId> ids;
        for (const auto& [name, id] : dtd->entities) ids.push_back(id);
        std::sort(ids.begin(), ids.end());
        for (tree::EntityId id : ids) {
            const tree::Entity& ent = doc.entity(id);
            if (ent.kind != tree::EXTERNAL_GENERAL_UNPARSED_ENTITY || !ent.content) continue;
            if (!validate_notation_use(ctxt, *ent.content)) ok = false;
        }
    }
    return ok;
}

bool validate_document_final(ParserCtxt& ctxt) {
    if (!ctxt.document) {
        report_valid(ctxt, 0, ERR_NO_DOCUMENT, error::LEVEL_ERROR,
                     "final document validation: doc == NULL\n");
        return false;
    }
    Document& doc = *ctxt.document;
    // Positions come from the nodes alone while the check runs.
    std::vector<parser_internals::ParserInput> saved = std::move(ctxt.inputs);
    ctxt.inputs.clear();
    bool ok = true;
    std::vector<std::pair<std::string, NodeId>> refs = doc.refs;
    for (const auto& [value, attr] : refs) {
        const Node& a = doc.node(attr);
        std::string_view name = a.name ? a.name.view() : std::string_view();
        NodeId parent = a.parent;
        auto missing = [&](std::string_view kind, std::string_view id) {
            report_valid(
                ctxt, parent, ERR_UNKNOWN_ID, error::LEVEL_ERROR,
                fmt::format("{} attribute {} references an unknown ID \"{}\"\n", kind, name, id),
                name, id);
            ok = false;
        };
        if (a.attr_type == tree::ATTR_IDREF) {
            if (doc.ids.find(value) == doc.ids.end()) missing("IDREF", value);
        } else if (a.attr_type == tree::ATTR_IDREFS) {
            for (std::string_view piece : blank_separated(value)) {
                if (doc.ids.find(piece) == doc.ids.end()) missing("IDREFS", piece);
            }
        }
    }
    ctxt.inputs = std::move(saved);
    return ok;
}

// ---------------------------------------------------------------------------
// Declarations

namespace {

struct Finding {
    std::uint32_t code;
    std::string message;
    OptText str1;
    OptText str2;
};

bool same_name(const ElementContent& a, const ElementContent& b) {
    return a.name.view() == b.name.view() &&
           (a.prefix ? b.prefix && a.prefix.view() == b.prefix.view() : !b.prefix);
}

Finding duplicate_reference(std::string_view element, const ElementContent& node,
                            std::string_view word) {
    if (node.prefix) {
        return {ERR_DUPLICATE_REFERENCE,
                fmt::format("Definition of {} has duplicate references {} {}:{}\n", element, word,
                            node.prefix.view(), node.name.view()),
                element, node.prefix.view()};
    }
    return {ERR_DUPLICATE_REFERENCE,
            fmt::format("Definition of {} has duplicate references {} {}\n", element, word,
                        node.name.view()),
            element, node.name.view()};
}

}  // namespace

bool validate_element_decl(ParserCtxt& ctxt, bool external, std::string_view name) {
    if (!ctxt.document) return false;
    Document& doc = *ctxt.document;
    if (!doc.int_subset && !doc.ext_subset) return false;
    std::string_view local = name;
    OptText prefix;
    if (auto parts = parser::names::split_qname3(name)) {
        prefix = parts->first;
        local = parts->second;
    }
    const tree::Dtd* dtd = external ? doc.ext_subset.get() : doc.int_subset.get();
    if (!dtd) return true;
    const ElementDecl* decl = dtd->element_desc(local, prefix);
    if (!decl) return true;
    std::vector<Finding> findings;
    std::string_view decl_name = decl->name.view();
    if (decl->kind == tree::ELEMENT_TYPE_MIXED) {
        for (const ElementContent* c = decl->content.get(); c && c->kind == tree::CONTENT_OR;
             c = c->second.get()) {
            const ElementContent* a = c->first.get();
            if (!a) break;
            if (a->kind != tree::CONTENT_ELEMENT) continue;
            for (const ElementContent* s = c->second.get(); s; s = s->second.get()) {
                if (s->kind == tree::CONTENT_ELEMENT) {
                    if (same_name(*s, *a))
                        findings.push_back(duplicate_reference(decl_name, *a, "of"));
                    break;
                }
                const ElementContent* f = s->first.get();
                if (!f || f->kind != tree::CONTENT_ELEMENT) break;
                if (same_name(*f, *a)) findings.push_back(duplicate_reference(decl_name, *a, "to"));
            }
        }
    }
    const tree::Dtd* other = external ? doc.int_subset.get() : doc.ext_subset.get();
    if (other) {
        const ElementDecl* again = other->element_desc(local, prefix);
        if (again && again->kind != tree::ELEMENT_TYPE_UNDEFINED) {
            findings.push_back({ERR_ELEM_REDEFINED,
                                fmt::format("Redefinition of element {}\n", decl_name), decl_name,
                                std::nullopt});
        }
    }
    for (Finding& f : findings) {
        report_valid(ctxt, 0, f.code, error::LEVEL_ERROR, std::move(f.message), f.str1, f.str2);
    }
    return findings.empty();
}

std::uint32_t scan_id_attribute_decl(ParserCtxt& ctxt, bool external, std::string_view local,
                                     OptText prefix) {
    if (!ctxt.document) return 0;
    Document& doc = *ctxt.document;
    const tree::Dtd* dtd = external ? doc.ext_subset.get() : doc.int_subset.get();
    if (!dtd || dtd->elements.empty()) return 0;
    const ElementDecl* decl = dtd->element_desc(local, prefix);
    if (!decl) return 0;
    std::uint32_t n = 0;
    for (const tree::AttrRef& ref : decl->attributes) {
        const tree::Dtd* in = ref.subset == 1 ? doc.ext_subset.get() : doc.int_subset.get();
        if (!in || ref.attribute == 0 || ref.attribute > in->attributes.size()) continue;
        if (in->attribute(ref.attribute).value_type == tree::ATTR_ID) ++n;
    }
    return n;
}

bool validate_attribute_decl(ParserCtxt& ctxt, bool external, std::uint32_t attribute) {
    if (!ctxt.document) return false;
    Document& doc = *ctxt.document;
    if (!doc.int_subset && !doc.ext_subset) return false;
    const tree::Dtd* dtd = external ? doc.ext_subset.get() : doc.int_subset.get();
    if (!dtd) return true;
    const AttributeDecl d = dtd->attribute(attribute);  // stops the program when out of range
    std::string_view name = d.name.view();
    std::string_view elem = d.element.view();
    bool ok = true;
    if (d.default_value &&
        !validate_attribute_value_internal(old_rules(ctxt), d.value_type, *d.default_value)) {
        report_valid(ctxt, 0, ERR_ATTRIBUTE_DEFAULT, error::LEVEL_ERROR,
                     fmt::format("Syntax of default value for attribute {} of {} is not valid\n",
                                 name, elem),
                     name, elem);
        ok = false;
    }
    if (d.value_type == tree::ATTR_ID) {
        if (d.default_kind != tree::ATTR_DEFAULT_REQUIRED &&
            d.default_kind != tree::ATTR_DEFAULT_IMPLIED) {
            report_valid(ctxt, 0, ERR_ID_DEFAULT, error::LEVEL_ERROR,
                         fmt::format("ID attribute {} of {} is not valid must be #IMPLIED or "
                                     "#REQUIRED\n",
                                     name, elem),
                         name, elem);
            ok = false;
        }
        std::string_view local = elem;
        OptText prefix;
        if (auto parts = parser::names::split_qname3(elem)) {
            prefix = parts->first;
            local = parts->second;
        }
        std::uint32_t n = 0;
        if (doc.int_subset && doc.int_subset->element_desc(local, prefix)) {
            n = scan_id_attribute_decl(ctxt, false, local, prefix);
        } else if (doc.int_subset) {
            for (const AttributeDecl& a : doc.int_subset->attributes) {
                if (a.element.view() == elem && a.value_type == tree::ATTR_ID) ++n;
            }
        }
        if (n >= 2) {
            report_valid(ctxt, 0, ERR_MULTIPLE_ID, error::LEVEL_ERROR,
                         fmt::format("Element {} has {} ID attribute defined in the internal "
                                     "subset : {}\n",
                                     elem, n, name),
                         elem, name, std::nullopt, static_cast<std::int32_t>(n));
            ok = false;
        } else if (doc.ext_subset) {
            std::uint32_t x = scan_id_attribute_decl(ctxt, true, local, prefix);
            if (x >= 2) {
                report_valid(ctxt, 0, ERR_MULTIPLE_ID, error::LEVEL_ERROR,
                             fmt::format("Element {} has {} ID attribute defined in the external "
                                         "subset : {}\n",
                                         elem, x, name),
                             elem, name, std::nullopt, static_cast<std::int32_t>(x));
                ok = false;
            } else if (x + n >= 2) {
                report_valid(ctxt, 0, ERR_MULTIPLE_ID, error::LEVEL_ERROR,
                             fmt::format("Element {} has ID attributes defined in the internal and "
                                         "external subset : {}\n",
                                         elem, name),
                             elem, name);
                ok = false;
            }
        }
    }
    if (d.default_value && !d.values.empty() && !among(d.values, *d.default_value)) {
        report_valid(ctxt, 0, ERR_ATTRIBUTE_VALUE, error::LEVEL_ERROR,
                     fmt::format("Default value \"{}\" for attribute {} of {} is not among the "
                                 "enumerated set\n",
                                 *d.default_value, name, elem),
                     *d.default_value, name, elem);
        ok = false;
    }
    return ok;
}

}  // namespace tovik_xml::valid
