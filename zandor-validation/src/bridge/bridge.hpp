#pragma once

// The builders by which the model objects of one module reach those of the
// others. Each module's objects are private to its source file; only these
// functions cross.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <zandor_validation/bridge/cos.hpp>
#include <zandor_xmp/meta.hpp>
#include <zandor_xmp/schemas.hpp>

#include "common.hpp"
#include "content.hpp"

namespace zandor_validation::bridge {

namespace cos {
// The common links of dictionary-like objects; none for other names.
std::optional<Links> dict_linked(const Doc& document, const CosDict& dict, std::string_view link);
// The decode-parameters text of one filter of the stream.
std::string filter_decode_parms(const PdfDocument& doc, const CosDict& dict,
                                std::string_view filter);
// The value of a file-name entry: its text, or the diagnostic form of another kind.
Value file_key_repr(const PdfDocument& doc, const CosDict& dict, std::string_view key);
// The concatenated strings of a trailer's /ID.
std::optional<std::string> id_string(const PdfDocument& doc, const CosDict& trailer);
ModelHandle cos_stream(const Doc& document, StreamPtr stream);
ModelHandle file_specification(const Doc& document, DictPtr dict);
ModelHandle bbox(const Doc& document, ArrayPtr array);
// The file specifications of the EmbeddedFiles name tree.
std::vector<DictPtr> embedded_file_specs(const PdfDocument& doc);
}  // namespace cos

namespace pd {
struct PageInfo {
    DictPtr page;
    DictPtr resources;
    bool inherited = false;
};
std::vector<PageInfo> collect_pages(const PdfDocument& doc);
ModelHandle page_object(const Doc& document, const PageInfo& page);
ModelHandle document_object(const Doc& document);
ArrayPtr inherited_box(const PdfDocument& doc, const DictPtr& page, std::string_view key);
// Appends the appearance streams of one key (N, D or R) of an annotation.
void appearance_streams(const PdfDocument& doc, const CosDict& annot, std::vector<StreamPtr>& out,
                        std::string_view key);
ModelHandle annotation(const Doc& document, DictPtr annot, ResourcesHandler handler);
ModelHandle xform(const Doc& document, StreamPtr form, const ResourcesHandler& user);
ModelHandle action_object(const Doc& document, DictPtr action);
Links additional_actions(const Doc& document, const CosDict& owner, std::string_view parent_type);
Links collect_outlines(const Doc& document);
std::optional<CosValue> inherited_field_entry(const PdfDocument& doc, const DictPtr& field,
                                              std::string_view key);
ModelHandle form_field_object(const Doc& document, DictPtr field);
ModelHandle acro_form(const Doc& document, DictPtr form);
ModelHandle output_intents(const Doc& document);
std::vector<std::uint8_t> icc_header(const PdfDocument& doc, const CosStream& stream);
std::optional<std::string> icc_profile_md5(const PdfDocument& doc, const CosStream& stream);
std::optional<std::string> output_intents_color_space(const PdfDocument& doc, const CosDict& dict);
ModelHandle icc_profile(std::optional<std::string> subtype, const Doc& document, StreamPtr stream,
                        std::string_view type);
Links oc_properties(const Doc& document);
Links struct_tree_root(const Doc& document);
}  // namespace pd

namespace sig {
ModelHandle signature(const Doc& document, DictPtr dict, std::optional<ObjRef> own_ref);
Links perms_object(const Doc& document);
// Signer-info count and certificate presence of DER PKCS#7 bytes.
struct PkcsFacts {
    std::int64_t signer_info_count = 0;
    bool signing_certificate_present = false;
};
PkcsFacts read_pkcs7(std::span<const std::uint8_t> bytes);
// Where one PDF value written at `pos` ends, by the byte-level scanner of
// the byte-range check; none for a malformed or too deeply nested value.
std::optional<std::size_t> skip_value(std::span<const std::uint8_t> bytes, std::size_t pos);
bool byte_range_covers_document(const PdfDocument& doc, const CosDict& signature,
                                std::optional<ObjRef> own_ref);
}  // namespace sig

namespace af {
std::unordered_set<std::uint64_t> associated_file_ids(const PdfDocument& doc);
}  // namespace af

namespace xmp {
StreamPtr main_metadata_stream(const PdfDocument& doc);
std::shared_ptr<const zandor_xmp::XmpMeta> parse_metadata(const PdfDocument& doc,
                                                          const CosStream& stream);
ModelHandle metadata(const Doc& document, StreamPtr stream, bool catalog_metadata);
}  // namespace xmp

namespace xmp_ext {
// The extension schemas of one packet, built for PDF/A-1 and for PDF/A-2 and -3.
struct ExtensionMaps {
    std::unordered_map<std::string, zandor_xmp::schemas::SchemasDefinition> pdfa1;
    std::unordered_map<std::string, zandor_xmp::schemas::SchemasDefinition> pdfa2_3;
};
ModelHandle schemas_container(zandor_xmp::XmpNode node, std::shared_ptr<const ExtensionMaps> maps);
}  // namespace xmp_ext

namespace external {
Links ef_files(const Doc& document, const CosDict& file_spec);
}  // namespace external

}  // namespace zandor_validation::bridge
