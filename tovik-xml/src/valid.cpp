#include "tovik_xml/valid.hpp"

#include <limits>

#include <fmt/format.h>

#include "tovik_xml/error.hpp"
#include "tovik_xml/parser/ctxt.hpp"
#include "tovik_xml/parser/names.hpp"

namespace tovik_xml::valid {

namespace {

using parser::names::scan_name;
using tree::AttrRef;

constexpr std::uint32_t DOMAIN_VALID = error::DOMAIN_VALID;
constexpr std::size_t NO_LIMIT = std::numeric_limits<std::size_t>::max();

OptText opt(const Name& n) { return n ? OptText(n.view()) : std::nullopt; }

Dtd* subset_of(Document& doc, bool external) {
    return external ? doc.ext_subset.get() : doc.int_subset.get();
}

// (local, prefix) of a qualified name, both interned.
std::pair<Name, Name> split_interned(dict::Dict& dict, std::string_view name) {
    if (auto parts = parser::names::split_qname3(name)) {
        return {dict.intern(parts->second), dict.intern(parts->first)};
    }
    return {dict.intern(name), Name()};
}

std::size_t scan(std::string_view text, unsigned flags) {
    return scan_name(text, NO_LIMIT, flags).length;
}

}  // namespace

std::unique_ptr<ElementContent> copy_doc_element_content(dict::Dict* dict,
                                                         const ElementContent& content) {
    if (dict) return content.deep_copy(dict);
    // Without a dictionary the names become fresh shared texts of their own.
    auto own = dict::Dict::create();
    return content.deep_copy(own.get());
}

bool add_element_decl(ParserCtxt& ctxt, bool external, Name name, std::uint32_t kind,
                      const ElementContent* content) {
    switch (kind) {
        case tree::ELEMENT_TYPE_EMPTY:
        case tree::ELEMENT_TYPE_ANY:
            if (content) return false;
            break;
        case tree::ELEMENT_TYPE_MIXED:
        case tree::ELEMENT_TYPE_ELEMENT:
            if (!content) return false;
            break;
        default:
            return false;
    }
    auto [local, prefix] = split_interned(*ctxt.dict, name.view());
    std::unique_ptr<ElementContent> copy;
    if (content) copy = copy_doc_element_content(ctxt.dict.get(), *content);
    if (!ctxt.document) return false;
    Document& doc = *ctxt.document;
    std::string key = Dtd::element_key(local.view(), opt(prefix));

    std::vector<AttrRef> taken;
    if (doc.int_subset) {
        auto it = doc.int_subset->elements.find(key);
        if (it != doc.int_subset->elements.end() &&
            it->second.kind == tree::ELEMENT_TYPE_UNDEFINED) {
            taken = std::move(it->second.attributes);
            doc.int_subset->elements.erase(it);
        }
    }
    Dtd* target = subset_of(doc, external);
    if (!target) return false;
    auto it = target->elements.find(key);
    if (it != target->elements.end()) {
        if (it->second.kind != tree::ELEMENT_TYPE_UNDEFINED) {
            if (ctxt.validate) {
                err_valid_node(ctxt, 0, ERR_ELEM_REDEFINED,
                               fmt::format("Redefinition of element {}\n", name.view()),
                               name.view());
            }
            return false;
        }
        it->second.kind = kind;
        it->second.content = std::move(copy);
        return true;
    }
    ElementDecl decl;
    decl.name = local;
    decl.prefix = prefix;
    decl.attributes = std::move(taken);
    decl.content = std::move(copy);
    decl.kind = kind;
    target->elements.emplace(std::move(key), std::move(decl));
    return true;
}

std::uint32_t add_attribute_decl(ParserCtxt& ctxt, bool external, Name element, Name name,
                                 Name prefix, std::uint32_t value_type, std::uint32_t default_kind,
                                 OptText default_value, std::span<const Name> values) {
    if (default_value && ctxt.validate) {
        bool old_rules = (ctxt.options & parser::ctxt::OLD_NAME_RULES) != 0;
        if (!validate_attribute_value_internal(old_rules, value_type, *default_value)) {
            ctxt.ctxt_err(DOMAIN_VALID, ERR_ATTRIBUTE_DEFAULT, error::LEVEL_ERROR, element.view(),
                          name.view(), *default_value, 0,
                          fmt::format("Attribute {} of {}: invalid default value\n", name.view(),
                                      element.view()));
            ctxt.valid = false;
            default_value.reset();
        }
    }
    if (!ctxt.document) return 0;
    Document& doc = *ctxt.document;
    Dtd* target = nullptr;
    if (!external) {
        target = doc.int_subset.get();
    } else {
        if (doc.int_subset &&
            doc.int_subset->attr_desc_id(element.view(), name.view(), opt(prefix)) != 0) {
            return 0;
        }
        target = doc.ext_subset.get();
    }
    if (!target) return 0;

    auto [elem_local, elem_prefix] = split_interned(*ctxt.dict, element.view());
    std::string key = Dtd::element_key(elem_local.view(), opt(elem_prefix));
    if (!target->elements.contains(key)) {
        ElementDecl placeholder;
        placeholder.name = elem_local;
        placeholder.prefix = elem_prefix;
        target->elements.emplace(key, std::move(placeholder));
    }

    AttributeDecl decl;
    decl.name = name;
    decl.prefix = prefix;
    decl.element = element;
    decl.value_type = value_type;
    decl.default_kind = default_kind;
    if (default_value) decl.default_value = std::string(*default_value);
    decl.values.assign(values.begin(), values.end());
    std::uint32_t id = target->add_attribute_decl(std::move(decl));
    if (id == 0) {
        if (ctxt.validate) {
            ctxt.ctxt_err(DOMAIN_VALID, ERR_ATTRIBUTE_REDEF, error::LEVEL_WARNING, name.view(),
                          element.view(), std::nullopt, 0,
                          fmt::format("Attribute {} of element {}: already defined\n", name.view(),
                                      element.view()));
        }
        return 0;
    }

    // Namespace-declaring attributes gather at the front of the element's list.
    std::vector<AttrRef>& list = target->elements.find(key)->second.attributes;
    AttrRef ref{static_cast<std::uint8_t>(external ? 1 : 0), id};
    std::size_t pos = list.size();
    if (name.is("xmlns") || prefix.is("xmlns") || list.empty()) {
        pos = 0;
    } else {
        for (std::size_t i = 0; i + 1 < list.size(); ++i) {
            const Dtd* dtd = subset_of(doc, list[i].subset == 1);
            if (dtd && list[i].attribute != 0 && list[i].attribute <= dtd->attributes.size() &&
                dtd->attribute(list[i].attribute).name.is("xmlns")) {
                continue;
            }
            pos = i + 1;
            break;
        }
    }
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(pos), ref);
    return id;
}

bool add_notation_decl(ParserCtxt& ctxt, bool external, Name name, OptText public_id,
                       OptText system_id) {
    if (!public_id && !system_id) return false;
    if (!ctxt.document) return false;
    Dtd* target = subset_of(*ctxt.document, external);
    if (!target) return false;
    if (target->notations.contains(name.view())) {
        if (ctxt.validate) {
            ctxt.ctxt_err(DOMAIN_VALID, ERR_NOTATION_REDEFINED, error::LEVEL_ERROR, name.view(),
                          std::nullopt, std::nullopt, 0,
                          fmt::format("notation declaration: {} already defined\n", name.view()));
        }
        return false;
    }
    Notation n;
    n.name = name;
    if (public_id) n.public_id = std::string(*public_id);
    if (system_id) n.system_id = std::string(*system_id);
    target->notations.emplace(std::string(name.view()), std::move(n));
    return true;
}

const ElementDecl* get_dtd_qelement_desc(const Dtd* dtd, std::string_view name, OptText prefix) {
    return dtd ? dtd->element_desc(name, prefix) : nullptr;
}

const AttributeDecl* get_dtd_qattr_desc(const Dtd* dtd, std::string_view element,
                                        std::string_view name, OptText prefix) {
    if (!dtd) return nullptr;
    std::uint32_t id = dtd->attr_desc_id(element, name, prefix);
    if (id == 0 || id > dtd->attributes.size()) return nullptr;
    return &dtd->attribute(id);
}

const Notation* get_dtd_notation_desc(const Dtd* dtd, std::string_view name) {
    if (!dtd || dtd->notations.empty()) return nullptr;
    auto it = dtd->notations.find(name);
    return it == dtd->notations.end() ? nullptr : &it->second;
}

std::optional<std::pair<AttributeDecl, bool>> attr_desc_for_element(const Document& doc,
                                                                    NodeId element,
                                                                    std::string_view name,
                                                                    OptText prefix) {
    const tree::Node& e = doc.node(element);
    if (!e.name) return std::nullopt;
    auto lookup = [&](std::string_view elem) -> std::optional<std::pair<AttributeDecl, bool>> {
        if (auto* d = get_dtd_qattr_desc(doc.int_subset.get(), elem, name, prefix)) {
            return std::pair<AttributeDecl, bool>{*d, false};
        }
        if (auto* d = get_dtd_qattr_desc(doc.ext_subset.get(), elem, name, prefix)) {
            return std::pair<AttributeDecl, bool>{*d, true};
        }
        return std::nullopt;
    };
    if (e.ns != 0 && doc.ns(e.ns).prefix) {
        std::string qname = fmt::format("{}:{}", doc.ns(e.ns).prefix.view(), e.name.view());
        if (auto found = lookup(qname)) return found;
    }
    return lookup(e.name.view());
}

bool validate_nmtokens_value_internal(std::string_view value, std::uint32_t scan_flags) {
    unsigned flags = scan_flags | parser::names::SCAN_NMTOKEN;
    std::size_t i = 0;
    while (i < value.size() &&
           (value[i] == ' ' || value[i] == '\t' || value[i] == '\n' || value[i] == '\r')) {
        ++i;
    }
    std::size_t n = scan(value.substr(i), flags);
    if (n == 0) return false;
    i += n;
    while (i < value.size()) {
        if (value[i] != ' ') return false;
        while (i < value.size() && value[i] == ' ') ++i;
        if (i == value.size()) return true;
        n = scan(value.substr(i), flags);
        if (n == 0) return false;
        i += n;
    }
    return true;
}

bool validate_attribute_value_internal(bool old_rules, std::uint32_t value_type,
                                       std::string_view value) {
    unsigned base = old_rules ? parser::names::SCAN_OLD_RULES : 0;
    switch (value_type) {
        case tree::ATTR_CDATA:
            return true;
        case tree::ATTR_IDREFS:
        case tree::ATTR_ENTITIES: {
            std::size_t i = 0;
            std::size_t n = scan(value, base);
            if (n == 0) return false;
            i += n;
            while (i < value.size()) {
                if (value[i] != ' ') return false;
                while (i < value.size() && value[i] == ' ') ++i;
                n = scan(value.substr(i), base);
                if (n == 0) return false;
                i += n;
            }
            return true;
        }
        case tree::ATTR_NMTOKEN:
            return !value.empty() &&
                   scan(value, base | parser::names::SCAN_NMTOKEN) == value.size();
        case tree::ATTR_NMTOKENS:
        case tree::ATTR_ENUMERATION:
            return validate_nmtokens_value_internal(value, base);
        case tree::ATTR_ID:
        case tree::ATTR_IDREF:
        case tree::ATTR_ENTITY:
        case tree::ATTR_NOTATION:
            return !value.empty() && scan(value, base) == value.size();
        default:
            return false;
    }
}

void report_valid(ParserCtxt& ctxt, NodeId node, std::uint32_t code, std::uint32_t level,
                  std::string message, OptText str1, OptText str2, OptText str3,
                  std::int32_t int1) {
    std::size_t before = ctxt.errors.size();
    ctxt.ctxt_err(DOMAIN_VALID, code, level, str1, str2, str3, int1, std::move(message));
    if (ctxt.errors.size() > before && node != 0 && ctxt.document) {
        error::update_from_node(ctxt.errors.back(), *ctxt.document, node);
    }
}

void err_valid_node(ParserCtxt& ctxt, NodeId node, std::uint32_t code, std::string message,
                    OptText str1, OptText str2, OptText str3) {
    std::size_t before = ctxt.errors.size();
    ctxt.ctxt_err(DOMAIN_VALID, code, error::LEVEL_ERROR, str1, str2, str3, 0, std::move(message));
    if (ctxt.errors.size() > before && node != 0 && ctxt.document) {
        error::update_from_node(ctxt.errors.back(), *ctxt.document, node);
    }
}

// ---------------------------------------------------------------------------
// IDs and references

bool add_id_safe(Document& doc, std::string_view value, NodeId attr) {
    return doc.add_id_safe(value, attr);
}

bool add_id(ParserCtxt& ctxt, std::string_view value, NodeId attr) {
    if (!ctxt.document) return false;
    Document& doc = *ctxt.document;
    if (add_id_safe(doc, value, attr)) return true;
    // An empty value is refused without a report: it is no duplicate.
    if (value.empty()) return false;
    std::size_t before = ctxt.errors.size();
    ctxt.ctxt_err(DOMAIN_VALID, ERR_ID_REDEFINED, error::LEVEL_ERROR, value, std::nullopt,
                  std::nullopt, 0, fmt::format("ID {} already defined\n", value));
    NodeId owner = doc.node(attr).parent;
    if (ctxt.errors.size() > before && owner != 0 && doc.node(owner).kind == tree::ELEMENT_NODE) {
        error::update_from_node(ctxt.errors.back(), doc, owner);
    }
    return false;
}

bool remove_id(Document& doc, NodeId attr) { return doc.remove_id(attr); }

void add_ref(Document& doc, std::string_view value, NodeId attr) {
    doc.node(attr);  // range check
    doc.refs.emplace_back(std::string(value), attr);
}

bool is_id(const Document& doc, NodeId element, NodeId attr) { return doc.is_id(element, attr); }

bool is_ref(const Document& doc, NodeId element, NodeId attr) {
    if (element == 0 || (!doc.int_subset && !doc.ext_subset)) return false;
    const tree::Node& e = doc.node(element);
    const tree::Node& a = doc.node(attr);
    if (!e.name || !a.name) return false;
    Name attr_prefix = a.ns != 0 ? doc.ns(a.ns).prefix : Name();
    const AttributeDecl* d =
        get_dtd_qattr_desc(doc.int_subset.get(), e.name.view(), a.name.view(), opt(attr_prefix));
    if (!d) {
        d = get_dtd_qattr_desc(doc.ext_subset.get(), e.name.view(), a.name.view(),
                               opt(attr_prefix));
    }
    return d && (d->value_type == tree::ATTR_IDREF || d->value_type == tree::ATTR_IDREFS);
}

}  // namespace tovik_xml::valid
