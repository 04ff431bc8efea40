#include <tovik_xml/parser/ctxt.hpp>

#include "schema_processor/validate.hpp"
#include "tovik_xsd/schema_processor/report.hpp"

namespace tovik_xsd::schema_processor::ctxt {

namespace tree = tovik_xml::tree;

SchemaValidCtxt::SchemaValidCtxt(std::shared_ptr<const schemas_internals::Schema> schema)
    : schema_ref(std::move(schema)), dict(tovik_xml::dict::Dict::create()) {}

SchemaValidCtxt::SchemaValidCtxt(std::shared_ptr<schemas_internals::Schema> schema, Extending)
    : schema_ref(schema), extendable(schema.get()), dict(tovik_xml::dict::Dict::create()) {}

SchemaValidCtxt::~SchemaValidCtxt() = default;

const void* NameKeys::add(const Name& name, const tovik_xml::dict::Dict& dict) {
    if ((count_ + 1) * 2 > slots_.size()) {
        std::vector<std::pair<const void*, const void*>> old(
            std::max<std::size_t>(64, slots_.size() * 2), {nullptr, nullptr});
        old.swap(slots_);
        const std::size_t mask = slots_.size() - 1;
        for (const auto& entry : old) {
            if (entry.first == nullptr) continue;
            std::size_t i = slot(entry.first, mask);
            while (slots_[i].first != nullptr) i = (i + 1) & mask;
            slots_[i] = entry;
        }
    }
    const std::string_view text = name.view();
    // A text with a '*' is compared as a wildcard and one with a '|' as part of "name|ns": both
    // keep their texts. The dictionary keeps every name it holds, so the identity outlives the
    // handle.
    const void* key =
        text.find_first_of("*|") == std::string_view::npos ? dict.exists(text).identity() : nullptr;
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = slot(name.identity(), mask);
    while (slots_[i].first != nullptr) i = (i + 1) & mask;
    slots_[i] = {name.identity(), key};
    ++count_;
    return key;
}

NodeRef SchemaValidCtxt::active_node() const {
    switch (active.kind) {
        case ActiveRecord::Kind::Element:
            if (element_stack[active.index].node != 0)
                return {INSTANCE_DOC, element_stack[active.index].node};
            break;
        case ActiveRecord::Kind::Attribute:
            if (attribute_records[active.index].node != 0)
                return {INSTANCE_DOC, attribute_records[active.index].node};
            break;
        case ActiveRecord::Kind::None:
            break;
    }
    return {};
}

const tree::Document* SchemaValidCtxt::err_doc(NodeRef node) {
    if (node.doc == INSTANCE_DOC) return document;
    if (node.doc == 0 || node.doc > schema_ref->documents.size()) return nullptr;
    return &schema_ref->doc(node.doc);
}

std::string SchemaValidCtxt::format_current_node() {
    switch (active.kind) {
        case ActiveRecord::Kind::Element: {
            const auto& e = element_stack[active.index];
            return "Element '" + report::format_qname(e.namespace_name, e.local_name) + "': ";
        }
        case ActiveRecord::Kind::Attribute: {
            const auto& a = attribute_records[active.index];
            std::string out = "Element '";
            if (depth >= 0 && static_cast<std::size_t>(depth) < open_records) {
                const auto& e = element_stack[static_cast<std::size_t>(depth)];
                out += report::format_qname(e.namespace_name, e.local_name);
            }
            return out + "', attribute '" + report::format_qname(a.namespace_name, a.local_name) +
                   "': ";
        }
        case ActiveRecord::Kind::None:
            break;
    }
    return {};
}

std::uint32_t SchemaValidCtxt::current_node_type() {
    switch (active.kind) {
        case ActiveRecord::Kind::Element:
            return 1;
        case ActiveRecord::Kind::Attribute:
            return 2;
        case ActiveRecord::Kind::None:
            break;
    }
    return 0;
}

void SchemaValidCtxt::err4line(std::uint32_t level, std::uint32_t code, NodeRef node,
                               std::int32_t line, std::string message, error::StrArgs args) {
    std::optional<std::string> file;
    if (line != 0) {
        node = {};
        if (document && document->url) file = document->url;
    } else if (node.is_none() && depth >= 0) {
        node = active_node();
    }
    v_err_full(*this, node, code, level, std::move(file), line, 0, std::move(message),
               std::move(args));
}

void v_err_full(SchemaValidCtxt& ctxt, NodeRef node, std::uint32_t code, std::uint32_t level,
                std::optional<std::string> file, std::int32_t line, std::uint32_t column,
                std::string message, error::StrArgs args) {
    if (ctxt.last_error_code == 2) return;
    if (level != 1) {
        ++ctxt.error_count;
        ctxt.last_error_code = static_cast<std::int32_t>(code);
    }
    tovik_xml::error::XmlError rec;
    rec.domain = tovik_xml::error::DOMAIN_SCHEMAS_VALID;
    rec.code = code;
    rec.level = level;
    if (!node.is_none() && node.node != 0) {
        if (const tree::Document* doc = ctxt.err_doc(node)) {
            NodeId el = doc->element_parent(node.node);
            rec.file = doc->url;
            const tree::Node& e = doc->node(el);
            if (e.kind == tree::ELEMENT_NODE && e.line != 0) {
                rec.line = static_cast<std::int32_t>(e.line);
            } else {
                auto l = doc->line_no(el);
                rec.line = l ? static_cast<std::int32_t>(*l) : -1;
            }
            if (e.kind == tree::ELEMENT_NODE && e.name) rec.node_name = e.name.str();
        }
    }
    if (file) rec.file = std::move(file);
    if (line != 0) rec.line = line;
    rec.column = column;
    rec.message = std::move(message);
    rec.str_arg1 = std::move(args.a1);
    rec.str_arg2 = std::move(args.a2);
    rec.str_arg3 = std::move(args.a3);
    ctxt.errors.push(std::move(rec));
}

}  // namespace tovik_xsd::schema_processor::ctxt

namespace tovik_xsd::schema_processor::validate_doc {

namespace tree = tovik_xml::tree;
using ctxt::INSTANCE_DOC;

bool skipping(const SchemaValidCtxt& ctxt) {
    return ctxt.skip_depth != -1 && ctxt.depth >= ctxt.skip_depth;
}

namespace {

Name ns_name(const tree::Document& doc, const tree::Node& n) {
    if (n.ns == 0) return {};
    return doc.ns(n.ns).uri;
}

}  // namespace

Step enter_element(SchemaValidCtxt& ctxt, tree::NodeId node) {
    const tree::Document& doc = *ctxt.document;
    const tree::Node& n = doc.node(node);
    ++ctxt.depth;
    if (!validate_elem::validator_push_elem(ctxt)) return Step::Failure;
    auto& rec = ctxt.element_stack[static_cast<std::size_t>(ctxt.depth)];
    rec.node = node;
    rec.line = static_cast<std::int32_t>(n.line);
    rec.local_name = n.name;
    rec.namespace_name = ns_name(doc, n);
    rec.flags |= ctxt::ELEM_INFO_EMPTY;
    for (tree::NodeId a = n.first_attr; a != 0; a = doc.node(a).next) {
        const tree::Node& an = doc.node(a);
        std::optional<std::string> value;
        if (an.first_child != 0) value = doc.node_content(a);
        validate_attrs::push_attribute(ctxt, a, static_cast<std::int32_t>(n.line),
                                       an.name ? an.name : ctxt.dict->intern(""), ns_name(doc, an),
                                       std::move(value));
    }
    VResult r = validate_elem::validate_elem(ctxt);
    if (r == VResult::Failure) {
        error::internal_err(ctxt, "doc_walk", "calling validate_elem()");
        return Step::Failure;
    }
    if (r == VResult::Proceed && !skipping(ctxt)) return Step::Descend;
    if (!leave_element(ctxt, node)) return Step::Failure;
    return Step::Done;
}

void push_text(SchemaValidCtxt& ctxt, std::uint32_t kind, std::string_view text) {
    if (auto* e = ctxt.active_elem()) e->flags &= ~ctxt::ELEM_INFO_EMPTY;
    validate_elem::v_push_text(ctxt, kind, text);
}

void push_element_only_text(SchemaValidCtxt& ctxt, bool blank) {
    if (auto* e = ctxt.active_elem()) e->flags &= ~ctxt::ELEM_INFO_EMPTY;
    validate_elem::v_push_element_only_text(ctxt, blank);
}

bool leave_element(SchemaValidCtxt& ctxt, tree::NodeId node) {
    const auto* e = ctxt.active_elem();
    if (!e || e->node != node) {
        error::internal_err(ctxt, "v_doc_walk", "element position mismatch");
        return false;
    }
    if (!validate_elem::validator_pop_elem(ctxt)) {
        error::internal_err(ctxt, "v_doc_walk", "calling validator_pop_elem()");
        return false;
    }
    return true;
}

void entity_reference_failure(SchemaValidCtxt& ctxt) {
    error::internal_err(ctxt, "v_doc_walk",
                        "there is at least one entity reference in the node-tree currently being "
                        "validated. Processing of entities with this XML Schema processor is not "
                        "supported (yet). Please substitute entities before validation.");
}

void start_run(SchemaValidCtxt& ctxt) {
    ctxt.name_keys.clear();
    ctxt.last_error_code = 0;
    ctxt.error_count = 0;
    ctxt.depth = -1;
    ctxt.skip_depth = -1;
    ctxt.has_keyrefs = false;
    ctxt.create_idc_node_tables = false;
    ctxt.xsi_assembling = (ctxt.options & 2) != 0;
    if (ctxt.xsi_assembling && !ctxt.xsi_reader) {
        assemble::create_pctxt_on_vctxt(ctxt);
    }
    validate_idc::augment_idcs(ctxt);
}

int finish_run(SchemaValidCtxt& ctxt, bool failed) {
    clear_valid_ctxt(ctxt);
    if (failed) return RUN_FAILURE;
    if (ctxt.last_error_code == -1) return RUN_FAILURE;
    return ctxt.last_error_code != 0 ? RUN_INVALID : RUN_VALID;
}

namespace {

constexpr std::string_view NO_ROOT = "The document has no document element";

tree::NodeId document_element(const tree::Document& doc) {
    for (tree::NodeId c = doc.node(tree::Document::DOCUMENT_NODE_ID).first_child; c != 0;
         c = doc.node(c).next)
        if (doc.node(c).kind == tree::ELEMENT_NODE) return c;
    return 0;
}

enum class Walk { Done, Failure };

Walk doc_walk(SchemaValidCtxt& ctxt) {
    tree::Document& doc = *ctxt.document;
    const tree::NodeId root = ctxt.validation_root;
    tree::NodeId node = root;
    while (true) {
        const tree::Node& n = doc.node(node);
        if (!skipping(ctxt)) {
            if (n.kind == tree::TEXT_NODE || n.kind == tree::CDATA_SECTION_NODE) {
                push_text(ctxt, n.kind, n.content ? std::string_view(*n.content) : "");
            } else if (n.kind == tree::ELEMENT_NODE) {
                Step step = enter_element(ctxt, node);
                if (step == Step::Failure) return Walk::Failure;
                if (step == Step::Done && node == root) return Walk::Done;
                if (step == Step::Descend) {
                    if (n.first_child != 0) {
                        node = n.first_child;
                        continue;
                    }
                    if (!leave_element(ctxt, node)) return Walk::Failure;
                    if (node == root) return Walk::Done;
                }
            } else if (n.kind == tree::ENTITY_REF_NODE || n.kind == 6) {
                entity_reference_failure(ctxt);
                return Walk::Failure;
            }
        }
        // Next sibling, or up.
        while (true) {
            if (node == root) return Walk::Done;
            const tree::Node& cur = doc.node(node);
            if (cur.next != 0) {
                node = cur.next;
                break;
            }
            node = cur.parent;
            if (node == 0) return Walk::Done;
            if (doc.node(node).kind == tree::ELEMENT_NODE) {
                if (!leave_element(ctxt, node)) return Walk::Failure;
            }
            if (node == root) return Walk::Done;
        }
    }
}

int v_start(SchemaValidCtxt& ctxt) {
    start_run(ctxt);
    if (!ctxt.document) {
        error::internal_err(ctxt, "v_start", "no instance to validate");
        clear_valid_ctxt(ctxt);
        return RUN_FAILURE;
    }
    if (ctxt.validation_root == 0) {
        ctxt.validation_root = document_element(*ctxt.document);
        if (ctxt.validation_root == 0) {
            error::custom_err(ctxt, 1, {}, {}, NO_ROOT);
            clear_valid_ctxt(ctxt);
            return RUN_INVALID;
        }
    }
    ctxt.depth = -1;
    return finish_run(ctxt, doc_walk(ctxt) == Walk::Failure);
}

}  // namespace

void clear_valid_ctxt(SchemaValidCtxt& ctxt) {
    ctxt.validation_root = 0;
    ctxt.has_keyrefs = false;
    ctxt.aidcs.clear();
    ctxt.xpath_states.clear();
    ctxt.attribute_records.clear();
    ctxt.element_stack.clear();
    ctxt.open_records = 0;
    ctxt.node_qnames.clear();
    ctxt.name_keys.clear();
    ctxt.dict = tovik_xml::dict::Dict::create();
}

int validate_doc(SchemaValidCtxt& ctxt, std::unique_ptr<tree::Document> doc) {
    ctxt.owned_document = std::move(doc);
    ctxt.document = ctxt.owned_document.get();
    tree::NodeId root = document_element(*ctxt.document);
    if (root == 0) {
        error::custom_err(ctxt, 1872, {INSTANCE_DOC, tree::Document::DOCUMENT_NODE_ID}, {},
                          NO_ROOT);
        return RUN_INVALID;
    }
    ctxt.validation_root = root;
    return v_start(ctxt);
}

}  // namespace tovik_xsd::schema_processor::validate_doc
