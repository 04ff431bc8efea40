#include "tovik_xml/sax2.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "tovik_xml/entities.hpp"
#include "tovik_xml/error.hpp"
#include "tovik_xml/parser/ctxt.hpp"
#include "tovik_xml/parser/error_messages.hpp"
#include "tovik_xml/parser/names.hpp"
#include "tovik_xml/uri.hpp"
#include "tovik_xml/valid.hpp"

namespace tovik_xml::sax2 {

namespace {

using parser::ctxt::LARGE_LIMITS;
using parser::ctxt::NO_EXTERNAL_CONTENT;
using tree::Document;
using tree::NodeId;
using tree::NsId;

constexpr std::string_view URI_TOO_LONG = "URI too long";
// Input bytes per node of a typical document, and the most nodes reserved ahead.
constexpr std::size_t NODE_BYTES_ESTIMATE = 16;
constexpr std::size_t MAX_NODE_RESERVE = std::size_t{1} << 20;

void report(ParserCtxt& ctxt, std::uint32_t domain, std::uint32_t code, std::uint32_t level,
            OptText str1, std::string message, OptText str2 = std::nullopt) {
    ctxt.ctxt_err(domain, code, level, str1, str2, std::nullopt, 0, std::move(message));
}

// The tree-builder record of the innermost binding of a prefix, or 0.
NsId binding_record(ParserCtxt& ctxt, const Name& prefix) {
    auto [found, index] = ctxt.ns_lookup_in_entity(prefix);
    if (!found || index >= ctxt.ns_db.binding_info.size()) return 0;
    std::int32_t data = ctxt.ns_db.binding_info[index].sax_data;
    if (data <= 0) return 0;
    auto id = static_cast<NsId>(data);
    return id <= ctxt.document->namespaces.size() ? id : 0;
}

void set_binding_record(ParserCtxt& ctxt, const Name& prefix, NsId id) {
    auto [found, index] = ctxt.ns_lookup_in_entity(prefix);
    if (!found || index >= ctxt.ns_db.binding_info.size()) return;
    ctxt.ns_db.binding_info[index].sax_data = static_cast<std::int32_t>(id);
}

bool in_entity_input(const ParserCtxt& ctxt) {
    return ctxt.has_input() && ctxt.input().entity != 0;
}

// The base for resolving a system identifier: the nearest input with a name.
std::optional<std::string_view> nearest_input_name(const ParserCtxt& ctxt) {
    for (auto it = ctxt.inputs.rbegin(); it != ctxt.inputs.rend(); ++it) {
        if (it->name) return std::string_view(*it->name);
    }
    return std::nullopt;
}

// A validating parse: DTD validation on, well-formed so far, with a document
// that has an internal subset.
bool validating(const ParserCtxt& ctxt) {
    return ctxt.validate && ctxt.well_formed && ctxt.document && ctxt.document->int_subset;
}

std::optional<std::string_view> opt_name(const Name& n) {
    return n ? std::optional<std::string_view>(n.view()) : std::nullopt;
}

}  // namespace

void resource_limit(ParserCtxt& ctxt, std::string_view detail) {
    report(ctxt, error::DOMAIN_PARSER, 114, error::LEVEL_FATAL, detail,
           fmt::format("{}: {}\n", parser::error_messages::err_string(114), detail));
}

std::size_t text_limit(const ParserCtxt& ctxt) {
    return (ctxt.options & LARGE_LIMITS) ? TEXT_LIMIT_HUGE : TEXT_LIMIT;
}

void append_child(ParserCtxt& ctxt, NodeId node) {
    if (ctxt.in_subset != 0 || !ctxt.document) return;
    Document& doc = *ctxt.document;
    NodeId parent = ctxt.node_stack.empty() ? Document::DOCUMENT_NODE_ID : ctxt.node_stack.back();
    doc.append_child(parent, node);
    if (ctxt.has_input() && doc.node(node).kind != tree::TEXT_NODE) {
        doc.node(node).line = ctxt.input().line;
    }
}

NodeId attribute_ns(ParserCtxt& ctxt, Name local, Name prefix, std::string_view value) {
    if (ctxt.node_stack.empty() || !ctxt.document) return 0;
    Document& doc = *ctxt.document;
    NodeId element = ctxt.node_stack.back();

    NsId ns = 0;
    if (prefix) {
        if (!(prefix == ctxt.str_xml)) ns = binding_record(ctxt, prefix);
        if (ns == 0 && prefix.is("xml")) ns = doc.search_ns(element, std::string_view("xml"));
    }

    NodeId attr = doc.new_node(tree::ATTRIBUTE_NODE, local);
    doc.node(attr).ns = ns;
    doc.node(attr).parent = element;

    if (!ctxt.replace_entities && value.find('&') != std::string_view::npos) {
        auto [first, last] = doc.parse_att_value_nodes(attr, value);
        doc.node(attr).first_child = first;
        doc.node(attr).last_child = last;
    } else {
        NodeId text = doc.new_text(value);
        doc.node(text).parent = attr;
        doc.node(attr).first_child = text;
        doc.node(attr).last_child = text;
    }

    if (validating(ctxt)) {
        if (ctxt.replace_entities) {
            ctxt.in_entity = in_entity_input(ctxt);
            ctxt.valid &= valid::validate_one_attribute(ctxt, element, attr, value);
            ctxt.in_entity = false;
        } else {
            std::optional<std::string> checked;
            if (value.find('&') != std::string_view::npos) {
                checked = ctxt.expand_entities_in_att_value(value, false);
                if (checked && !ctxt.atts_special.empty()) {
                    if (auto normal = valid::valid_ctxt_normalize_attribute_value(
                            ctxt, element, local.view(), opt_name(prefix), *checked)) {
                        checked = std::move(normal);
                    }
                }
            }
            ctxt.valid &=
                valid::validate_one_attribute(ctxt, element, attr, checked ? *checked : value);
        }
        return attr;
    }
    // IDs and references of a parse that does not validate.
    if ((ctxt.load_subset & 8) == 0 && !in_entity_input(ctxt)) {
        if (prefix && prefix == ctxt.str_xml && local.is("id")) {
            if (!parser::names::validate_ncname(value, true)) {
                report(ctxt, error::DOMAIN_PARSER, 539, error::LEVEL_ERROR, value,
                       fmt::format("xml:id : attribute value {} is not an NCName\n", value));
            }
            valid::add_id(ctxt, value, attr);
        } else if (valid::is_id(doc, element, attr)) {
            valid::add_id(ctxt, value, attr);
        } else if (valid::is_ref(doc, element, attr)) {
            valid::add_ref(doc, value, attr);
        }
    }
    return attr;
}

void Sax2Handler::start_document(ParserCtxt& ctxt) {
    auto doc = std::make_unique<Document>(ctxt.dict);
    doc->version = ctxt.version.value_or("1.0");
    doc->standalone = ctxt.standalone;
    if (ctxt.has_input()) {
        if (ctxt.input().name) doc->url = uri::canonic_path(*ctxt.input().name);
        // Room for the nodes a document of this size usually holds, so that the
        // node list is not moved while it grows; reserved pages that stay unused
        // are never touched.
        std::size_t expected = ctxt.input().buffer.size() / NODE_BYTES_ESTIMATE;
        doc->reserve_nodes(std::min(expected, MAX_NODE_RESERVE) + 1);
    }
    ctxt.document = std::move(doc);
}

void Sax2Handler::end_document(ParserCtxt& ctxt) {
    if (validating(ctxt)) ctxt.valid &= valid::validate_document_final(ctxt);
    if (!ctxt.document || !ctxt.has_input() || ctxt.document->encoding) return;
    std::uint32_t flags = ctxt.input().flags;
    if (flags &
        (parser_internals::INPUT_DETECTED_MASK | parser_internals::INPUT_SWITCHED_BY_DECL)) {
        ctxt.document->encoding = ctxt.encoding;
    } else if (flags & parser_internals::INPUT_ENCODING_SET) {
        ctxt.document->encoding = "UTF-8";
    }
}

void Sax2Handler::start_element_ns(ParserCtxt& ctxt, const Name& local, const Name& prefix,
                                   const Name& uri, std::span<const SaxNamespace> namespaces,
                                   std::span<const SaxAttribute> attributes,
                                   std::size_t nb_defaulted) {
    if (ctxt.validate) {
        const Document* d = ctxt.document.get();
        bool no_dtd =
            !d || (!d->ext_subset && (!d->int_subset || d->int_subset->is_empty_for_validation()));
        if (no_dtd) {
            ctxt.valid = false;
            report(ctxt, error::DOMAIN_DTD, 522, error::LEVEL_ERROR, std::nullopt,
                   "Validation failed: no DTD found !");
            ctxt.validate = false;
        }
    }
    Name name = (prefix && !uri) ? ctxt.dict->intern_qname(prefix, local.view()) : local;
    if (!ctxt.document) return;
    Document& doc = *ctxt.document;

    NodeId element = doc.new_node(tree::ELEMENT_NODE, name);

    NsId last_decl = 0;
    for (const SaxNamespace& decl : namespaces) {
        NsId id = doc.push_ns(decl.uri, decl.prefix);
        if (last_decl == 0) {
            doc.node(element).ns_decls = id;
        } else {
            doc.ns(last_decl).next = id;
        }
        last_decl = id;
        if (uri && decl.prefix == prefix) doc.node(element).ns = id;
    }
    for (NsId id = doc.node(element).ns_decls; id != 0; id = doc.ns(id).next) {
        Name p = doc.ns(id).prefix;
        if (p && p == ctxt.str_xml) continue;
        set_binding_record(ctxt, p, id);
    }

    if (validating(ctxt)) {
        for (NsId id = doc.node(element).ns_decls; id != 0; id = doc.ns(id).next) {
            Name uri_name = doc.ns(id).uri;
            ctxt.valid &= valid::validate_one_namespace(ctxt, element, opt_name(prefix), id,
                                                        uri_name ? uri_name.view() : "");
        }
    }

    append_child(ctxt, element);
    ctxt.node_stack.push_back(element);

    std::size_t count = attributes.size();
    if ((ctxt.load_subset & 4) == 0) count -= std::min(nb_defaulted, count);

    if (uri) {
        NsId found = 0;
        if (!(prefix == ctxt.str_xml)) found = binding_record(ctxt, prefix);
        if (found == 0 && prefix.is("xml")) found = doc.search_ns(element, std::string_view("xml"));
        if (doc.node(element).ns == 0) {
            if (found != 0) {
                doc.node(element).ns = found;
            } else {
                NsId made = doc.new_ns(element, Name(), prefix);
                if (prefix) {
                    report(ctxt, error::DOMAIN_NAMESPACE, 201, error::LEVEL_WARNING, prefix.view(),
                           fmt::format("Namespace prefix {} was not found\n", prefix.view()));
                } else {
                    report(ctxt, error::DOMAIN_NAMESPACE, 201, error::LEVEL_WARNING, std::nullopt,
                           "Namespace default prefix was not found\n");
                }
                if (made == 0) return;
            }
        }
    }

    NodeId last_attr = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const SaxAttribute& a = attributes[i];
        NodeId attr = 0;
        if (a.prefix && a.uri) {
            attr = attribute_ns(ctxt, a.local_name, a.prefix, a.value);
        } else if (a.prefix) {
            attr = attribute_ns(ctxt, ctxt.dict->intern_qname(a.prefix, a.local_name.view()),
                                Name(), a.value);
        } else {
            attr = attribute_ns(ctxt, a.local_name, Name(), a.value);
        }
        if (attr == 0) continue;
        tree::Node& node = doc.node(attr);
        node.parent = element;
        node.prev = last_attr;
        node.next = 0;
        if (last_attr == 0) {
            doc.node(element).first_attr = attr;
        } else {
            doc.node(last_attr).next = attr;
        }
        last_attr = attr;
    }
    if (ctxt.validate && !ctxt.dtd_final_done) {
        if (!valid::validate_dtd_final(ctxt)) ctxt.valid = false;
        ctxt.valid &= valid::validate_root(ctxt);
        ctxt.dtd_final_done = true;
    }
}

void Sax2Handler::end_element_ns(ParserCtxt& ctxt, const Name&, const Name&, const Name&) {
    if (validating(ctxt) && !ctxt.node_stack.empty()) {
        ctxt.valid &= valid::validate_one_element(ctxt, ctxt.node_stack.back());
    }
    if (!ctxt.node_stack.empty()) ctxt.node_stack.pop_back();
}

void Sax2Handler::characters(ParserCtxt& ctxt, std::string_view text) {
    if (!ctxt.document || ctxt.node_stack.empty()) return;
    Document& doc = *ctxt.document;
    NodeId element = ctxt.node_stack.back();
    NodeId last = doc.node(element).last_child;
    NodeId target = 0;
    if (last != 0 && doc.node(last).kind == tree::TEXT_NODE) {
        std::size_t limit = text_limit(ctxt);
        std::optional<std::string>& stored = doc.node(last).content;
        if (!stored) stored.emplace();
        std::string& content = *stored;
        if (content.size() + text.size() > limit) {
            resource_limit(ctxt, TEXT_TOO_LONG);
            return;
        }
        content.append(text);
        target = last;
    } else {
        target = doc.new_text(text);
        append_child(ctxt, target);
    }
    if (ctxt.has_input()) doc.node(target).line = ctxt.input().line;
}

void Sax2Handler::ignorable_whitespace(ParserCtxt&, std::string_view) {}

void Sax2Handler::cdata_block(ParserCtxt& ctxt, std::string_view text) {
    if (!ctxt.document || ctxt.node_stack.empty()) return;
    append_child(ctxt, ctxt.document->new_cdata_block(text));
}

void Sax2Handler::comment(ParserCtxt& ctxt, std::string_view text) {
    if (!ctxt.document) return;
    append_child(ctxt, ctxt.document->new_comment(text));
}

void Sax2Handler::processing_instruction(ParserCtxt& ctxt, Name target, OptText data) {
    if (!ctxt.document) return;
    append_child(ctxt, ctxt.document->new_pi(std::move(target), data));
}

void Sax2Handler::reference(ParserCtxt& ctxt, Name name) {
    if (!ctxt.document) return;
    append_child(ctxt, ctxt.document->new_reference(std::move(name)));
}

void Sax2Handler::internal_subset(ParserCtxt& ctxt, Name name, OptText public_id,
                                  OptText system_id) {
    if (!ctxt.document) return;
    ctxt.document->int_subset = std::make_unique<tree::Dtd>(std::move(name), public_id, system_id);
}

void Sax2Handler::external_subset(ParserCtxt& ctxt, Name name, OptText public_id,
                                  OptText system_id) {
    if (!system_id || (ctxt.options & NO_EXTERNAL_CONTENT) || !ctxt.document || !ctxt.well_formed) {
        return;
    }
    bool wanted = ctxt.validate || (ctxt.load_subset & (2 | 4)) != 0;
    if (!wanted) return;

    std::optional<std::string_view> base;
    if (ctxt.has_input() && ctxt.input().name) base = *ctxt.input().name;
    if (system_id->size() > MAX_URI_LENGTH || (base && base->size() > MAX_URI_LENGTH)) {
        resource_limit(ctxt, URI_TOO_LONG);
        return;
    }
    std::optional<std::string> url = uri::build_uri(*system_id, base);
    if (!url) {
        report(ctxt, error::DOMAIN_PARSER, 91, error::LEVEL_WARNING, *system_id,
               fmt::format("Can't resolve URI: {}\n", *system_id));
        return;
    }
    if (url->size() > MAX_URI_LENGTH) {
        resource_limit(ctxt, URI_TOO_LONG);
        return;
    }
    std::optional<parser_internals::ParserInput> input =
        ctxt.load_resource(*url, public_id, parser::sax::LOAD_EXTERNAL_DTD);
    if (!input) return;
    if (!ctxt.document) return;
    ctxt.document->ext_subset = std::make_unique<tree::Dtd>(std::move(name), public_id, system_id);

    std::vector<parser_internals::ParserInput> saved_inputs = std::move(ctxt.inputs);
    std::optional<std::string> saved_encoding = std::move(ctxt.encoding);
    ctxt.inputs.clear();
    ctxt.encoding.reset();
    if (ctxt.push_input(std::move(*input))) {
        ctxt.parse_external_subset(public_id, system_id);
        if (!ctxt.inputs.empty()) {
            const auto& in = ctxt.inputs.front();
            std::uint64_t used = in.consumed + in.cur;
            if (used < in.consumed) used = UINT64_MAX;
            ctxt.size_entities =
                ctxt.size_entities > UINT64_MAX - used ? UINT64_MAX : ctxt.size_entities + used;
        }
    }
    ctxt.inputs = std::move(saved_inputs);
    ctxt.encoding = std::move(saved_encoding);
}

void Sax2Handler::entity_decl(ParserCtxt& ctxt, Name name, std::uint32_t type, OptText public_id,
                              OptText system_id, OptText content) {
    if (!ctxt.document) return;
    Document& doc = *ctxt.document;
    bool external = ctxt.in_subset == 2;
    auto added = doc.add_entity(external, name, type, public_id, system_id, content);
    if (!added) {
        switch (added.error()) {
            case 107:
                if (ctxt.pedantic) {
                    std::string_view where = external ? "external" : "internal";
                    report(ctxt, error::DOMAIN_PARSER, 107, error::LEVEL_WARNING, name.view(),
                           fmt::format("Entity({}) already defined in the {} subset\n", name.view(),
                                       where),
                           where);
                }
                break;
            case 117:
                report(ctxt, error::DOMAIN_PARSER, 117, error::LEVEL_WARNING, name.view(),
                       fmt::format("Invalid redeclaration of predefined entity '{}'", name.view()));
                break;
            default:
                report(ctxt, error::DOMAIN_PARSER, 1, error::LEVEL_FATAL, std::nullopt,
                       "Unexpected error code from add_entity\n");
                break;
        }
        return;
    }
    tree::EntityId id = *added;
    if (!system_id || doc.entity(id).uri) return;
    std::optional<std::string> resolved = uri::build_uri(*system_id, nearest_input_name(ctxt));
    if (!resolved) {
        report(ctxt, error::DOMAIN_PARSER, 91, error::LEVEL_WARNING, *system_id,
               fmt::format("Can't resolve URI: {}\n", *system_id));
    } else if (resolved->size() > MAX_URI_LENGTH) {
        resource_limit(ctxt, URI_TOO_LONG);
    } else {
        doc.entity(id).uri = std::move(*resolved);
    }
}

void Sax2Handler::unparsed_entity_decl(ParserCtxt& ctxt, Name name, OptText public_id,
                                       OptText system_id, Name notation) {
    entity_decl(ctxt, std::move(name), tree::EXTERNAL_GENERAL_UNPARSED_ENTITY, public_id, system_id,
                notation ? OptText(notation.view()) : std::nullopt);
}

void Sax2Handler::notation_decl(ParserCtxt& ctxt, Name name, OptText public_id, OptText system_id) {
    if (!ctxt.document) return;
    if (!public_id && !system_id) {
        report(ctxt, error::DOMAIN_PARSER, 105, error::LEVEL_FATAL, name.view(),
               fmt::format("notation declaration handler ({}) externalID or PublicID missing\n",
                           name.view()));
        return;
    }
    if (ctxt.in_subset == 0) {
        report(ctxt, error::DOMAIN_PARSER, 105, error::LEVEL_FATAL, name.view(),
               fmt::format("notation declaration handler ({}) called while not in subset\n",
                           name.view()));
        return;
    }
    if (!valid::add_notation_decl(ctxt, ctxt.in_subset == 2, name, public_id, system_id)) {
        ctxt.valid = false;
    }
}

void Sax2Handler::element_decl(ParserCtxt& ctxt, Name name, std::uint32_t content_type,
                               const tree::ElementContent* content) {
    if (!ctxt.document) return;
    if (ctxt.in_subset == 0) {
        report(ctxt, error::DOMAIN_PARSER, 1, error::LEVEL_FATAL, name.view(),
               fmt::format("element declaration handler ({}) called while not in subset\n",
                           name.view()));
        return;
    }
    if (!valid::add_element_decl(ctxt, ctxt.in_subset == 2, name, content_type, content)) {
        ctxt.valid = false;
    } else if (validating(ctxt)) {
        ctxt.valid &= valid::validate_element_decl(ctxt, ctxt.in_subset == 2, name.view());
    }
}

void Sax2Handler::attribute_decl(ParserCtxt& ctxt, Name element_name, Name attribute_name,
                                 std::uint32_t type, std::uint32_t default_kind,
                                 OptText default_value, std::span<const Name> enumeration) {
    if (!ctxt.document) return;
    if (attribute_name.is("xml:id") && type != tree::ATTR_ID) {
        report(ctxt, error::DOMAIN_PARSER, 540, error::LEVEL_ERROR, std::nullopt,
               "xml:id : attribute type should be ID\n");
    }
    Name prefix, local;
    if (auto parts = parser::names::split_qname3(attribute_name.view())) {
        prefix = ctxt.dict->intern(parts->first);
        local = ctxt.dict->intern(parts->second);
    } else {
        local = attribute_name;
    }
    if (ctxt.in_subset == 0) {
        report(ctxt, error::DOMAIN_PARSER, 1, error::LEVEL_FATAL, local.view(),
               fmt::format("attribute declaration handler ({}) called while not in subset\n",
                           local.view()));
        return;
    }
    std::uint32_t id =
        valid::add_attribute_decl(ctxt, ctxt.in_subset == 2, element_name, local, prefix, type,
                                  default_kind, default_value, enumeration);
    if (id != 0 && validating(ctxt) &&
        !valid::validate_attribute_decl(ctxt, ctxt.in_subset == 2, id)) {
        ctxt.valid = false;
    }
}

std::uint32_t Sax2Handler::get_entity(ParserCtxt& ctxt, Name name) {
    if (ctxt.in_subset == 0) {
        if (tree::EntityId e = entities::get_predefined_entity(name.view())) return e;
    }
    if (!ctxt.document) return entities::get_predefined_entity(name.view());
    Document& doc = *ctxt.document;
    if (doc.standalone != 1) return doc.get_doc_entity(name.view());
    auto without_standalone = [&doc, &name] {
        doc.standalone = 0;
        tree::EntityId e = doc.get_doc_entity(name.view());
        doc.standalone = 1;
        return e;
    };
    if (ctxt.in_subset == 2) return without_standalone();
    tree::EntityId e = doc.get_doc_entity(name.view());
    if (e != 0) return e;
    e = without_standalone();
    if (e != 0) {
        report(ctxt, error::DOMAIN_PARSER, 103, error::LEVEL_FATAL, name.view(),
               fmt::format("Entity({}) document marked standalone but requires external subset\n",
                           name.view()));
    }
    return e;
}

std::uint32_t Sax2Handler::get_parameter_entity(ParserCtxt& ctxt, Name name) {
    if (!ctxt.document) return 0;
    return ctxt.document->get_parameter_entity(name.view());
}

bool Sax2Handler::is_standalone(ParserCtxt& ctxt) {
    return ctxt.document && ctxt.document->standalone == 1;
}

bool Sax2Handler::has_internal_subset(ParserCtxt& ctxt) {
    return ctxt.document && ctxt.document->int_subset != nullptr;
}

bool Sax2Handler::has_external_subset(ParserCtxt& ctxt) {
    return ctxt.document && ctxt.document->ext_subset != nullptr;
}

}  // namespace tovik_xml::sax2
