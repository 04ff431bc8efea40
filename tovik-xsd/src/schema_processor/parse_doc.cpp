#include "tovik_xsd/schema_processor/parse_doc.hpp"

#include <tovik_xml/parser/ctxt.hpp>
#include <tovik_xml/uri.hpp>

#include <tovik_common/fatal.hpp>

#include "schema_processor/attrs.hpp"
#include "schema_processor/perror.hpp"
#include "schema_processor/read_ahead.hpp"
#include "schema_processor/readers.hpp"
#include "tovik_xsd/datatypes.hpp"

namespace tovik_xsd::schema_processor::parse_doc {

using namespace schemas_internals;
using tovik_xml::parser::ctxt::ParserCtxt;
namespace tree = tovik_xml::tree;
namespace sax = tovik_xml::parser::sax;

namespace {

// Hands document requests to the reader's loader and refuses everything else: without a loader
// no location is read, and entities and DTDs named by schema documents are never fetched.
class SchemaDocLoader : public sax::ResourceLoader {
  public:
    explicit SchemaDocLoader(std::shared_ptr<sax::ResourceLoader> inner)
        : inner_(std::move(inner)) {}
    std::expected<tovik_xml::parser_internals::ParserInput, std::uint32_t> load(
        ParserCtxt& ctxt, std::string_view url, sax::OptText public_id,
        std::uint8_t kind) override {
        if (kind != sax::LOAD_DOCUMENT || !inner_) return std::unexpected(1501u);
        return inner_->load(ctxt, url, public_id, kind);
    }

  private:
    std::shared_ptr<sax::ResourceLoader> inner_;
};

// Layout between elements is dropped as it is read: the reader removes every
// blank text node of a schema document anyway (`cleanup_doc`), so building
// them first is wasted.
constexpr std::uint32_t OPTIONS =
    tovik_xml::parser::ctxt::SUBSTITUTE_ENTITIES | tovik_xml::parser::ctxt::DROP_BLANK_TEXT;

NodeId root_element(const tree::Document& doc) {
    for (NodeId c = doc.node(tree::Document::DOCUMENT_NODE_ID).first_child; c != 0;
         c = doc.node(c).next)
        if (doc.node(c).kind == tree::ELEMENT_NODE) return c;
    return 0;
}

Name intern_opt(tovik_xml::dict::Dict& dict, const std::optional<std::string>& s) {
    return s ? dict.intern(*s) : Name();
}

ParseResult error_result(SchemaParserCtxt& ctxt) { return ParseResult::error(ctxt.err); }

}  // namespace

std::uint32_t bucket_create(SchemaParserCtxt& ctxt, std::uint32_t kind, Name target_ns) {
    Schema& s = ctxt.schema();
    if (!s.buckets.empty() && kind == BUCKET_MAIN) {
        error::internal_err(ctxt, "bucket_create", "main bucket but it's not the first one");
        return 0;
    }
    if (s.buckets.empty()) {
        if (kind == BUCKET_INCLUDE || kind == BUCKET_REDEFINE) {
            error::internal_err(ctxt, "bucket_create",
                                "first bucket but it's an include or redefine");
            return 0;
        }
        kind = BUCKET_MAIN;
    }
    if ((kind == BUCKET_MAIN || kind == BUCKET_IMPORT) && s.imports.count(target_ns)) {
        error::internal_err(ctxt, "bucket_create", "failed to add the schema bucket to the hash");
        return 0;
    }
    SchemaBucket b;
    b.kind = kind;
    b.target_ns = target_ns;
    if (kind == BUCKET_INCLUDE || kind == BUCKET_REDEFINE) {
        std::uint32_t cur = ctxt.constructor.bucket;
        if (cur != 0) {
            const SchemaBucket& c = s.bucket(cur);
            b.owner_import =
                (c.kind == BUCKET_MAIN || c.kind == BUCKET_IMPORT) ? cur : c.owner_import;
        }
    }
    std::uint32_t id = push_record(s.buckets, std::move(b));
    if (id == 1) {
        ctxt.constructor.main_bucket = id;
        s.target_ns = target_ns;
    }
    if (kind == BUCKET_MAIN || kind == BUCKET_IMPORT)
        s.imports[target_ns] = id;
    else
        s.includes.push_back(id);
    return id;
}

std::uint32_t get_schema_bucket_by_tns(SchemaParserCtxt& ctxt, const Name& ns, bool imported) {
    const auto& bs = ctxt.schema().buckets;
    for (std::size_t i = 0; i < bs.size(); ++i) {
        const SchemaBucket& b = bs[i];
        bool bad = b.doc == 0 && b.location;
        if (!bad && b.orig_target_ns == ns && b.imported == imported)
            return static_cast<std::uint32_t>(i + 1);
    }
    return 0;
}

std::uint32_t get_chameleon_schema_bucket(SchemaParserCtxt& ctxt, const Name& location,
                                          const Name& ns) {
    const auto& bs = ctxt.schema().buckets;
    for (std::size_t i = 0; i < bs.size(); ++i) {
        const SchemaBucket& b = bs[i];
        if (!b.orig_target_ns && b.location == location && b.target_ns == ns)
            return static_cast<std::uint32_t>(i + 1);
    }
    return 0;
}

Name build_absolute_uri(tovik_xml::dict::Dict& dict, std::optional<std::string_view> location,
                        const Document* doc, NodeId node, std::optional<std::string_view> base) {
    if (!location) return {};
    std::optional<std::string> b;
    if (doc) {
        b = doc->node_get_base(node);
        if (!b) b = doc->url;
    } else if (base) {
        b = std::string(*base);
    } else {
        return dict.intern(*location);
    }
    auto r = tovik_xml::uri::build_uri(*location,
                                       b ? std::optional<std::string_view>(*b) : std::nullopt);
    if (!r) return {};
    return dict.intern(*r);
}

void cleanup_doc(Document& doc, NodeId root) {
    // Only elements have children worth visiting; a node is unlinked once its next sibling is
    // known, which leaves the walk unchanged.
    std::vector<NodeId> stack{root};
    while (!stack.empty()) {
        NodeId n = stack.back();
        stack.pop_back();
        NodeId c = doc.node(n).first_child;
        if (c != 0) {
            std::uint32_t k = doc.node(c).kind;
            if (k == tree::ENTITY_REF_NODE || k == 6 || k == tree::ENTITY_DECL_NODE) continue;
        }
        while (c != 0) {
            const tree::Node& rec = doc.node(c);
            NodeId next = rec.next;
            if (rec.kind == tree::ELEMENT_NODE) {
                stack.push_back(c);
            } else if (rec.kind == tree::TEXT_NODE) {
                if (!rec.content || is_blank(*rec.content)) doc.unlink_node(c);
            } else if (rec.kind != tree::CDATA_SECTION_NODE) {
                doc.unlink_node(c);
            }
            c = next;
        }
    }
}

ParseResult add_schema_doc(SchemaParserCtxt& ctxt, std::uint32_t kind, Name location,
                           std::uint32_t doc_id, std::optional<std::string> bytes, NodeRef invoking,
                           Name source_target_ns, Name import_ns) {
    Schema& s = ctxt.schema();
    std::uint32_t code = kind == BUCKET_IMPORT ? 3082 : kind == BUCKET_REDEFINE ? 3081 : 3050;
    std::uint32_t chosen = 0;
    std::optional<std::size_t> rel;
    std::uint32_t cur = ctxt.constructor.bucket;
    auto set_rel = [&](std::uint32_t target) {
        if (rel) s.bucket(cur).relations[*rel].bucket = target;
    };
    if (kind != BUCKET_MAIN && !s.buckets.empty()) {
        std::uint32_t found = 0;
        if (location) {
            for (std::size_t i = 0; i < s.buckets.size(); ++i)
                if (s.buckets[i].location == location) {
                    found = static_cast<std::uint32_t>(i + 1);
                    break;
                }
            if (found != 0 && found == cur) {
                error::custom_err(ctxt, code, invoking, {},
                                  "The schema must not import/include/redefine itself");
                return ParseResult::ok(found);
            }
        }
        if (cur != 0) {
            s.bucket(cur).relations.push_back(SchemaSchemaRelation{{}, 0, kind});
            rel = s.bucket(cur).relations.size() - 1;
        }
        if (kind == BUCKET_IMPORT) {
            if (rel) s.bucket(cur).relations[*rel].import_ns = import_ns;
            if (!location) return ParseResult::ok(0);
            if (found != 0) {
                set_rel(found);
                return ParseResult::ok(found);
            }
            std::uint32_t by_ns = get_schema_bucket_by_tns(ctxt, import_ns, true);
            if (by_ns != 0) {
                set_rel(by_ns);
                SchemaBucket& b = s.bucket(by_ns);
                if (b.location) {
                    if (b.location != location)
                        error::custom_warning(
                            ctxt, 3083, invoking,
                            "Skipping import of schema located at '{}' for the namespace '{}', "
                            "since this namespace was already imported with the schema located "
                            "at '{}'",
                            location.view(),
                            import_ns ? import_ns.view() : std::string_view("(null)"),
                            b.location.view());
                    return ParseResult::ok(by_ns);
                }
                b.location = location;
                if (b.doc != 0) {
                    error::internal_err(ctxt, "add_schema_doc",
                                        "trying to load a schema doc, but a doc is already "
                                        "assigned to the schema bucket");
                    return ParseResult::failure();
                }
                chosen = by_ns;
            }
        } else if (found != 0) {
            const SchemaBucket& b = s.bucket(found);
            if (!b.orig_target_ns && b.target_ns != source_target_ns) {
                std::uint32_t ch = get_chameleon_schema_bucket(ctxt, location, source_target_ns);
                if (ch != 0) {
                    set_rel(ch);
                    return ParseResult::ok(ch);
                }
            } else {
                set_rel(found);
                return ParseResult::ok(found);
            }
        }
    }
    // Loading.
    std::uint32_t doc = 0;
    Name target_ns;
    if (doc_id != 0) {
        doc = doc_id;
        const auto& url = s.doc(doc_id).url;
        location = url ? ctxt.dict->intern(*url) : ctxt.dict->intern(IN_MEMORY_BUFFER);
    } else if (location || bytes) {
        if (!ctxt.parser) {
            ctxt.parser = ParserCtxt::with_default_sax();
            ctxt.parser->dict = ctxt.dict;
            ctxt.parser->str_xml = ctxt.dict->intern("xml");
            ctxt.parser->str_xmlns = ctxt.dict->intern("xmlns");
            ctxt.parser->str_xml_ns = ctxt.dict->intern(XML_NS);
        }
        ParserCtxt* pctxt = ctxt.parser.get();
        pctxt->set_resource_loader(std::make_shared<SchemaDocLoader>(ctxt.resource_loader));
        std::unique_ptr<tree::Document> parsed;
        if (location) {
            std::optional<ReadAhead::Parsed> ahead;
            if (ctxt.read_ahead) ahead = ctxt.read_ahead->take(location.view());
            if (ahead) {
                parsed = std::move(ahead->doc);
                pctxt->errors = std::move(ahead->errors);
            } else {
                parsed = pctxt->read_file(location.view(), std::nullopt, OPTIONS);
                // What it names is parsed on the helpers while this one is read.
                if (parsed && ctxt.read_ahead) ctxt.read_ahead->discover(*parsed);
            }
        } else {
            parsed = pctxt->read_memory(*bytes, std::nullopt, std::nullopt, OPTIONS);
            if (parsed) parsed->url = std::string(IN_MEMORY_BUFFER);
            location = ctxt.dict->intern(IN_MEMORY_BUFFER);
        }
        for (const auto& e : pctxt->errors) ctxt.errors.push(e);
        if (!parsed) {
            if (pctxt->errors.empty() ||
                pctxt->errors.back().domain == tovik_xml::error::DOMAIN_IO) {
                if (chosen != 0) {
                    SchemaBucket& b = s.bucket(chosen);
                    b.location = location;
                    b.located = false;
                    b.imported = kind == BUCKET_MAIN || kind == BUCKET_IMPORT;
                    set_rel(chosen);
                    return ParseResult::ok(chosen);
                }
                return ParseResult::ok(0);
            }
            error::custom_err(ctxt, 3067, invoking, {}, "Failed to parse the XML resource '{}'",
                              location.view());
            return error_result(ctxt);
        }
        doc = push_record(s.documents, std::move(parsed));
    } else {
        ctxt::p_err_full(ctxt, NodeRef{}, 1758, 2, std::nullopt, 0, 0,
                         "No information for parsing was provided with the given schema parser "
                         "context.\n");
        return ParseResult::failure();
    }
    tree::Document& d = s.doc(doc);
    NodeId root = root_element(d);
    if (root == 0) {
        error::custom_err(ctxt, 1759, invoking, {}, "The document '{}' has no document element",
                          location.view());
        return error_result(ctxt);
    }
    cleanup_doc(d, root);
    if (!is_schema(d, root, "schema")) {
        error::custom_err(ctxt, 1772, invoking, {},
                          "The XML document '{}' is not a schema document", location.view());
        return error_result(ctxt);
    }
    target_ns = intern_opt(*ctxt.dict, d.get_no_ns_prop(root, "targetNamespace"));
    if (chosen == 0) {
        chosen = bucket_create(ctxt, kind, target_ns);
        if (chosen == 0) return ParseResult::failure();
    }
    SchemaBucket& b = s.bucket(chosen);
    b.location = location;
    b.located = true;
    b.doc = doc;
    b.target_ns = target_ns;
    b.orig_target_ns = target_ns;
    b.imported = kind == BUCKET_MAIN || kind == BUCKET_IMPORT;
    set_rel(chosen);
    return ParseResult::ok(chosen);
}

ParseResult parse_new_doc(SchemaParserCtxt& ctxt, std::uint32_t bucket) {
    if (bucket == 0) return ParseResult::ok();
    SchemaBucket& b = ctxt.schema().bucket(bucket);
    if (b.parsed) {
        error::internal_err(ctxt, "parse_new_doc", "reparsing a schema doc");
        return ParseResult::failure();
    }
    if (b.doc == 0) {
        error::internal_err(ctxt, "parse_new_doc", "parsing a schema doc, but there's no doc");
        return ParseResult::failure();
    }
    Name saved_url = ctxt.url;
    Name saved_tns = ctxt.target_ns;
    bool saved_s4s = ctxt.is_s4s;
    ctxt.url = b.location;
    ctxt.target_ns = Name();
    ParseResult r = parse_new_doc_with_context(ctxt, bucket);
    ctxt.url = saved_url;
    ctxt.target_ns = saved_tns;
    ctxt.is_s4s = saved_s4s;
    if (r.is_failure()) ctxt.err = -1;
    return r;
}

ParseResult parse_new_doc_with_context(SchemaParserCtxt& ctxt, std::uint32_t bucket) {
    Schema& s = ctxt.schema();
    std::uint32_t saved_flags = s.flags;
    s.flags &= ~SCHEMA_DOC_DEFAULTS;
    std::uint32_t saved_bucket = ctxt.constructor.bucket;
    SchemaBucket& b = s.bucket(bucket);
    ctxt.target_ns = b.target_ns;
    ctxt.constructor.bucket = bucket;
    if (ctxt.target_ns && ctxt.target_ns.view() == XSD_NS) ctxt.is_s4s = true;
    b.parsed = true;
    std::uint32_t doc = b.doc;
    NodeId root = root_element(s.doc(doc));
    if (root == 0) tovik_common::fatal("a schema document has a root");
    ParseResult r = ParseResult::ok();
    if (enter_nesting(ctxt, doc, root)) {
        r = parse_schema_element(ctxt, doc, root);
        if (r.is_ok()) {
            NodeId first = s.doc(doc).node(root).first_child;
            if (first != 0) {
                std::uint32_t before = ctxt.nberrors;
                r = parse_schema_top_level(ctxt, doc, first);
                if (r.is_ok() && ctxt.nberrors != before) r = error_result(ctxt);
            }
        }
        leave_nesting(ctxt);
    } else {
        r = error_result(ctxt);
    }
    ctxt.constructor.bucket = saved_bucket;
    s.flags = saved_flags;
    return r;
}

SchemaSchemaRelation* relation_mut(std::vector<SchemaBucket>& buckets, std::uint32_t bucket,
                                   std::size_t index) {
    if (bucket == 0) return nullptr;
    auto& rels = at_id(buckets, bucket).relations;
    return index < rels.size() ? &rels[index] : nullptr;
}

std::optional<Name> uri_attr(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                             std::string_view name, std::uint32_t type) {
    NodeId a = attrs::find_attr(ctxt.doc(doc), node, name);
    if (a == 0) return Name();
    auto r = attrs::p_val_attr_node(ctxt, doc, a, type);
    if (r.invalid) {
        perror::p_simple_type_err(ctxt, 3037, doc, node, type, std::nullopt, r.value.view(),
                                  std::nullopt);
        return std::nullopt;
    }
    return r.value;
}

ParseResult parse_import(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node) {
    illegal_attrs(ctxt, doc, node, {"id", "namespace", "schemaLocation"});
    std::uint32_t uri_type = ctxt.schema().builtin(datatypes::XS_ANYURI);
    auto ns_attr = uri_attr(ctxt, doc, node, "namespace", uri_type);
    if (!ns_attr) return error_result(ctxt);
    auto loc_attr = uri_attr(ctxt, doc, node, "schemaLocation", uri_type);
    if (!loc_attr) return error_result(ctxt);
    Name ns = *ns_attr;
    bool has_ns = attrs::find_attr(ctxt.doc(doc), node, "namespace") != 0;
    const Document& d = ctxt.doc(doc);
    NodeId child = d.node(node).first_child;
    if (child != 0 && is_schema(d, child, "annotation")) child = d.node(child).next;
    if (child != 0)
        perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc, node, doc, child, std::nullopt,
                              "(annotation?)");
    Name this_ns;
    if (ctxt.constructor.bucket != 0)
        this_ns = ctxt.schema().bucket(ctxt.constructor.bucket).orig_target_ns;
    if (has_ns) {
        if (ns == this_ns) {
            perror::p_custom_err(ctxt, 3064, perror::NO_ITEM, doc, node,
                                 error::fill("The value of the attribute 'namespace' must not "
                                             "match the target namespace '{}' of the importing "
                                             "schema",
                                             this_ns ? this_ns.view() : std::string_view("")));
            return error_result(ctxt);
        }
    } else if (!this_ns) {
        perror::p_custom_err(ctxt, 3065, perror::NO_ITEM, doc, node,
                             "The attribute 'namespace' must be existent if the importing schema "
                             "has no target namespace");
        return error_result(ctxt);
    }
    std::optional<std::string_view> loc_text;
    if (*loc_attr) loc_text = loc_attr->view();
    Name location = build_absolute_uri(*ctxt.dict, loc_text, &ctxt.doc(doc), node, std::nullopt);
    ParseResult r =
        add_schema_doc(ctxt, BUCKET_IMPORT, location, 0, std::nullopt, {doc, node}, this_ns, ns);
    if (!r.is_ok()) return r;
    std::uint32_t b = static_cast<std::uint32_t>(r.value);
    if (b == 0) {
        if (location)
            error::custom_warning(ctxt, 3084, {doc, node},
                                  "Failed to locate a schema at location '{}'. Skipping the import",
                                  location.view());
        return ParseResult::ok();
    }
    const SchemaBucket& bk = ctxt.schema().bucket(b);
    if (bk.doc != 0 && !bk.parsed) return parse_new_doc(ctxt, b);
    return ParseResult::ok();
}

ParseResult parse_include_or_redefine(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId node,
                                      std::uint32_t kind) {
    const bool redefine = kind == BUCKET_REDEFINE;
    const std::uint32_t code = redefine ? 3081 : 3050;
    illegal_attrs(ctxt, doc, node, {"id", "schemaLocation"});
    attrs::p_val_attr_id(ctxt, doc, node, "id");
    NodeId loc_attr = attrs::find_attr(ctxt.doc(doc), node, "schemaLocation");
    if (loc_attr == 0) {
        perror::p_missing_attr_err(ctxt, 3036, perror::NO_ITEM, doc, node, "schemaLocation",
                                   std::nullopt);
        return error_result(ctxt);
    }
    auto v =
        attrs::p_val_attr_node(ctxt, doc, loc_attr, ctxt.schema().builtin(datatypes::XS_ANYURI));
    if (v.invalid) return error_result(ctxt);
    Name location =
        build_absolute_uri(*ctxt.dict, v.value.view(), &ctxt.doc(doc), node, std::nullopt);
    if (!location) {
        ctxt.err4line(2, ctxt::ERR_INTERNAL, {}, 0,
                      "Internal error: parse_include_or_redefine, could not build an URI "
                      "from the schemaLocation.\n",
                      {std::string("parse_include_or_redefine"), std::nullopt, std::nullopt});
        return ParseResult::failure();
    }
    if (location == ctxt.url) {
        perror::p_custom_err(ctxt, code, perror::NO_ITEM, doc, node,
                             error::fill("The schema document '{}' cannot {} itself.",
                                         location.view(), redefine ? "redefine" : "include"));
        return error_result(ctxt);
    }
    ParseResult r =
        add_schema_doc(ctxt, kind, location, 0, std::nullopt, {doc, node}, ctxt.target_ns, Name());
    if (!r.is_ok()) return r;
    std::uint32_t b = static_cast<std::uint32_t>(r.value);
    ParseResult result = ParseResult::ok();
    if (b == 0 || ctxt.schema().bucket(b).doc == 0) {
        error::custom_err(ctxt, code, {doc, node}, {}, "Failed to load the document '{}' for {}",
                          location.view(), redefine ? "redefinition" : "inclusion");
        result = error_result(ctxt);
    } else {
        SchemaBucket& bk = ctxt.schema().bucket(b);
        if (bk.orig_target_ns && !ctxt.target_ns) {
            error::custom_err(ctxt, 3050, {doc, node}, {},
                              "The target namespace of the included/redefined schema '{}' has to "
                              "be absent, since the including/redefining schema has no target "
                              "namespace",
                              location.view());
            return error_result(ctxt);
        }
        if (bk.orig_target_ns && ctxt.target_ns && bk.orig_target_ns != ctxt.target_ns) {
            std::string msg = error::fill(
                "The target namespace '{}' of the included/redefined schema '{}' differs from "
                "'{}' of the including/redefining schema",
                bk.orig_target_ns.view(), location.view(), ctxt.target_ns.view());
            error::custom_err(ctxt, 3050, {doc, node}, {}, msg);
            return error_result(ctxt);
        }
        bool chameleon = !bk.orig_target_ns && ctxt.target_ns;
        if (chameleon) bk.target_ns = ctxt.target_ns;
        if (!bk.parsed) {
            Schema& s = ctxt.schema();
            bool set_here = chameleon && !(s.flags & SCHEMA_INCLUDING_CONVERT_NS);
            if (set_here) s.flags |= SCHEMA_INCLUDING_CONVERT_NS;
            ParseResult inner = parse_new_doc(ctxt, b);
            if (set_here) s.flags &= ~SCHEMA_INCLUDING_CONVERT_NS;
            if (inner.is_failure()) return inner;
        }
    }
    // Children.
    const Document& d = ctxt.doc(doc);
    NodeId child = d.node(node).first_child;
    if (!redefine) {
        if (child != 0 && is_schema(d, child, "annotation")) child = d.node(child).next;
        if (child != 0) {
            perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc, node, doc, child, std::nullopt,
                                  "(annotation?)");
            result = ParseResult::error(3033);
        }
        return result;
    }
    ctxt.redefined = b;
    ctxt.is_redefine = true;
    for (; child != 0; child = ctxt.doc(doc).node(child).next) {
        const Document& dd = ctxt.doc(doc);
        if (is_schema(dd, child, "annotation")) continue;
        if (is_schema(dd, child, "simpleType")) {
            parse_simple::parse_simple_type(ctxt, doc, child, true);
        } else if (is_schema(dd, child, "complexType")) {
            parse_complex::parse_complex_type(ctxt, doc, child, true);
        } else if (is_schema(dd, child, "group")) {
            parse_group::parse_model_group_definition(ctxt, doc, child);
        } else if (is_schema(dd, child, "attributeGroup")) {
            parse_attr::parse_attribute_group_definition(ctxt, doc, child);
        } else {
            ctxt.redefined = 0;
            ctxt.is_redefine = false;
            perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc, node, doc, child, std::nullopt,
                                  "(annotation | (simpleType | complexType | group | "
                                  "attributeGroup))*");
            return ParseResult::error(3033);
        }
    }
    ctxt.redefined = 0;
    ctxt.is_redefine = false;
    return result;
}

ParseResult parse_schema_element(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId root) {
    std::uint32_t before = ctxt.nberrors;
    auto done = [&]() { return ctxt.nberrors == before ? ParseResult::ok() : error_result(ctxt); };
    attrs::p_val_attr_id(ctxt, doc, root, "id");
    NodeId tns = attrs::find_attr(ctxt.doc(doc), root, "targetNamespace");
    if (tns != 0) {
        auto r =
            attrs::p_val_attr_node(ctxt, doc, tns, ctxt.schema().builtin(datatypes::XS_ANYURI));
        if (r.invalid) {
            ctxt.stop = true;
            return done();
        }
    }
    Schema& s = ctxt.schema();
    auto form = [&](std::string_view name, std::uint32_t bit, std::uint32_t code) {
        NodeId a = attrs::find_attr(ctxt.doc(doc), root, name);
        if (a == 0) return;
        std::string v = ctxt.doc(doc).node_content(a);
        if (v == "qualified")
            s.flags |= bit;
        else if (v != "unqualified")
            perror::p_simple_type_err(ctxt, code, doc, a, 0, "(qualified | unqualified)", v,
                                      std::nullopt);
    };
    form("elementFormDefault", SCHEMA_QUALIF_ELEM, 1705);
    form("attributeFormDefault", SCHEMA_QUALIF_ATTR, 1701);
    auto derivation = [&](std::string_view name, std::uint32_t ext, std::uint32_t restr,
                          std::uint32_t subst, std::uint32_t list, std::uint32_t uni,
                          std::string_view expected) {
        NodeId a = attrs::find_attr(ctxt.doc(doc), root, name);
        if (a == 0) return;
        std::string v = ctxt.doc(doc).node_content(a);
        if (attrs::p_val_attr_block_final(v, s.flags, 0, ext, restr, subst, list, uni) != 0)
            perror::p_simple_type_err(ctxt, 3037, doc, a, 0, expected, v, std::nullopt);
    };
    derivation("finalDefault", SCHEMA_FINAL_DEFAULT_EXTENSION, SCHEMA_FINAL_DEFAULT_RESTRICTION, 0,
               SCHEMA_FINAL_DEFAULT_LIST, SCHEMA_FINAL_DEFAULT_UNION,
               "(#all | List of (extension | restriction | list | union))");
    derivation("blockDefault", SCHEMA_BLOCK_DEFAULT_EXTENSION, SCHEMA_BLOCK_DEFAULT_RESTRICTION,
               SCHEMA_BLOCK_DEFAULT_SUBSTITUTION, 0, 0,
               "(#all | List of (extension | restriction | substitution))");
    return done();
}

ParseResult parse_schema_top_level(SchemaParserCtxt& ctxt, std::uint32_t doc, NodeId child) {
    std::uint32_t entry = ctxt.nberrors;
    auto next = [&](NodeId n) { return ctxt.doc(doc).node(n).next; };
    auto is = [&](NodeId n, std::string_view name) { return is_schema(ctxt.doc(doc), n, name); };
    while (child != 0) {
        if (is(child, "annotation")) {
            parse_decl::parse_annotation(ctxt, doc, child);
            child = next(child);
            continue;
        }
        std::uint32_t before = ctxt.nberrors;
        ParseResult r;
        if (is(child, "import"))
            r = parse_import(ctxt, doc, child);
        else if (is(child, "include"))
            r = parse_include_or_redefine(ctxt, doc, child, BUCKET_INCLUDE);
        else if (is(child, "redefine"))
            r = parse_include_or_redefine(ctxt, doc, child, BUCKET_REDEFINE);
        else
            break;
        if (r.is_failure()) return r;
        if (ctxt.stop || ctxt.nberrors != before) {
            child = 0;
            break;
        }
        child = next(child);
    }
    while (child != 0) {
        if (is(child, "complexType"))
            parse_complex::parse_complex_type(ctxt, doc, child, true);
        else if (is(child, "simpleType"))
            parse_simple::parse_simple_type(ctxt, doc, child, true);
        else if (is(child, "element"))
            parse_decl::parse_element(ctxt, doc, child, true);
        else if (is(child, "attribute"))
            parse_attr::parse_global_attribute(ctxt, doc, child);
        else if (is(child, "attributeGroup"))
            parse_attr::parse_attribute_group_definition(ctxt, doc, child);
        else if (is(child, "notation"))
            parse_attr::parse_notation(ctxt, doc, child);
        else if (is(child, "group"))
            parse_group::parse_model_group_definition(ctxt, doc, child);
        else
            perror::p_content_err(ctxt, 3033, perror::NO_ITEM, doc,
                                  ctxt.doc(doc).node(child).parent, doc, child, std::nullopt,
                                  "((include | import | redefine | annotation)*, (((simpleType | "
                                  "complexType | group | attributeGroup) | element | attribute | "
                                  "notation), annotation*)*)");
        child = next(child);
        while (child != 0 && is(child, "annotation")) {
            parse_decl::parse_annotation(ctxt, doc, child);
            child = next(child);
        }
    }
    ctxt.ctxt_type = 0;
    return ctxt.nberrors != entry ? error_result(ctxt) : ParseResult::ok();
}

std::unique_ptr<ReadAhead> start_read_ahead(SchemaParserCtxt& ctxt) {
    if (ctxt.read_threads <= 1 || ctxt.memory_files.empty()) return nullptr;
    // The helpers intern into the reader's dictionary.
    ctxt.dict->freeze();
    return std::make_unique<ReadAhead>(ctxt.dict, ctxt.memory_files, ctxt.read_threads - 1,
                                       OPTIONS);
}

ParseResult read_schema_set(SchemaParserCtxt& ctxt, std::string_view location) {
    Name loc = ctxt.dict->intern(location);
    ctxt.url = loc;
    ParseResult r = add_schema_doc(ctxt, BUCKET_MAIN, loc, 0, std::nullopt, {}, {}, {});
    if (!r.is_ok()) return r;
    if (r.value == 0) {
        error::custom_err(ctxt, 1757, {}, {}, "Failed to locate the main schema resource at '{}'",
                          location);
        return ParseResult::error(ctxt.err);
    }
    return parse_new_doc_with_context(ctxt, static_cast<std::uint32_t>(r.value));
}

}  // namespace tovik_xsd::schema_processor::parse_doc
