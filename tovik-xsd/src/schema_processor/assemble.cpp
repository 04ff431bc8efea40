// Schema documents named by the instance itself (xsi:schemaLocation and
// xsi:noNamespaceSchemaLocation, XML Schema Part 1, 4.3.2), read into the
// schema while validation runs. Off unless the caller asks for it.

#include "schema_processor/fixup.hpp"
#include "schema_processor/validate.hpp"
#include "tovik_xsd/schema_processor/parse_doc.hpp"

namespace tovik_xsd::schema_processor::assemble {

using namespace schemas_internals;

namespace {

constexpr std::string_view BY_LOCATION = "assemble_by_location";
constexpr std::uint32_t WARN_XSI = 1879;

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

AssembleResult add_document(SchemaValidCtxt& ctxt, std::string_view location, Name ns,
                            tovik_xml::tree::NodeId attr_node) {
    if (!ctxt.xsi_reader) {
        error::internal_err(ctxt, BY_LOCATION, "no parser context available");
        return AssembleResult::Failure;
    }
    std::unique_ptr<ctxt::SchemaParserCtxt> reader = std::move(ctxt.xsi_reader);
    Name absolute = parse_doc::build_absolute_uri(*reader->dict, location, ctxt.document, attr_node,
                                                  std::nullopt);
    if (ctxt.extendable == nullptr || ctxt.schema_ref.use_count() != 1) {
        ctxt.xsi_reader = std::move(reader);
        error::internal_err(ctxt, BY_LOCATION, "the schema is shared");
        return AssembleResult::Failure;
    }
    // The schema is lent to the reader for this step and taken back after it.
    std::unique_ptr<Schema> own = std::move(reader->schema_ptr);
    reader->schema_ptr.reset(ctxt.extendable);
    AssembleResult outcome = AssembleResult::Continue;
    auto r =
        parse_doc::add_schema_doc(*reader, BUCKET_IMPORT, absolute, 0, std::nullopt, {}, {}, ns);
    if (r.is_failure()) {
        outcome = AssembleResult::Failure;
    } else if (!r.is_ok()) {
        outcome = AssembleResult::Error;
    } else if (r.value == 0) {
        error::custom_warning(ctxt, WARN_XSI, {ctxt::INSTANCE_DOC, attr_node},
                              "The document at location '{}' could not be acquired",
                              absolute ? absolute.view() : std::string_view("(null)"));
    } else {
        std::uint32_t bucket = static_cast<std::uint32_t>(r.value);
        if (reader->constructor.main_bucket == 0) reader->constructor.main_bucket = bucket;
        const SchemaBucket& b = reader->schema().bucket(bucket);
        if (b.doc != 0 && !b.parsed) {
            reader->err = 0;
            reader->nberrors = 0;
            auto read = parse_doc::parse_new_doc_with_context(*reader, bucket);
            if (read.is_failure()) {
                outcome = AssembleResult::Failure;
            } else {
                if (reader->nberrors == 0 &&
                    fixup::fixup_components(*reader, reader->constructor.main_bucket))
                    outcome = AssembleResult::Failure;
                ctxt.error_count += reader->nberrors;
                if (reader->err != 0 && ctxt.last_error_code == 0)
                    ctxt.last_error_code = reader->err;
                if (outcome != AssembleResult::Failure && reader->err != 0)
                    outcome = AssembleResult::Error;
            }
        }
    }
    (void)reader->schema_ptr.release();
    reader->schema_ptr = std::move(own);
    for (const auto& rec : reader->errors) ctxt.errors.push(rec);
    reader->errors.clear();
    ctxt.xsi_reader = std::move(reader);
    return outcome;
}

}  // namespace

std::pair<std::string_view, std::string_view> next_token(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && blank(text[i])) ++i;
    std::size_t start = i;
    while (i < text.size() && !blank(text[i])) ++i;
    return {text.substr(start, i - start), text.substr(i)};
}

void create_pctxt_on_vctxt(SchemaValidCtxt& ctxt) {
    if (ctxt.xsi_reader) return;
    ctxt.xsi_reader = ctxt::SchemaParserCtxt::with_dict("*", ctxt.schema().dict);
    ctxt.xsi_reader->resource_loader = ctxt.xsi_loader;
}

AssembleResult assemble_by_xsi(SchemaValidCtxt& ctxt) {
    auto at = validate_attrs::first_meta(ctxt, ctxt::META_XSI_SCHEMA_LOC);
    const bool pairs = at.has_value();
    if (!at) at = validate_attrs::first_meta(ctxt, ctxt::META_XSI_NO_NS_SCHEMA_LOC);
    if (!at) return AssembleResult::Continue;
    const auto& attr = ctxt.attribute_records[*at];
    const tovik_xml::tree::NodeId node = attr.node;
    const std::string value = attr.value.value_or(std::string());
    std::string_view rest = value;
    AssembleResult result = AssembleResult::Continue;
    auto& dict = *ctxt.schema().dict;
    while (true) {
        Name ns;
        if (pairs) {
            auto [token, after] = next_token(rest);
            if (token.empty()) break;
            ns = dict.intern(token);
            rest = after;
        }
        auto [location, after] = next_token(rest);
        if (location.empty()) {
            if (pairs)
                error::custom_warning(ctxt, WARN_XSI, {ctxt::INSTANCE_DOC, node},
                                      "The value must consist of tuples: the target namespace "
                                      "name and the document's URI");
            break;
        }
        rest = after;
        result = add_document(ctxt, dict.intern(location).view(), ns, node);
        if (result == AssembleResult::Failure) {
            error::internal_err(ctxt, "assemble_by_xsi", "assembling schemata");
            return result;
        }
        if (next_token(rest).first.empty()) break;
    }
    return result;
}

}  // namespace tovik_xsd::schema_processor::assemble
