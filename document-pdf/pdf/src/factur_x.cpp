#include "factur_x.hpp"

#include <algorithm>

#include <fmt/format.h>
#include <tovik_pdf_attach/write.hpp>
#include <zandor_parser/document.hpp>

namespace morvelpdf_pdf::factur_x {

namespace zp = zandor_parser;

namespace {

constexpr std::string_view FX_NS = "urn:factur-x:pdfa:CrossIndustryDocument:invoice:1p0#";

// The local name of the document element of an XML text.
std::string_view root_local_name(std::string_view xml) {
    std::size_t at = 0;
    while ((at = xml.find('<', at)) != std::string_view::npos) {
        if (at + 1 < xml.size() && (xml[at + 1] == '?' || xml[at + 1] == '!')) {
            const auto end = xml.substr(at, 4) == "<!--" ? xml.find("-->", at) : xml.find('>', at);
            if (end == std::string_view::npos) return {};
            at = end + 1;
            continue;
        }
        auto name = xml.substr(at + 1);
        name = name.substr(0, name.find_first_of(" \t\r\n/>"));
        if (const auto colon = name.find(':'); colon != std::string_view::npos)
            name.remove_prefix(colon + 1);
        return name;
    }
    return {};
}

std::string property(std::string_view name, std::string_view description) {
    return fmt::format(
        "<rdf:li rdf:parseType=\"Resource\"><pdfaProperty:name>{}</pdfaProperty:name>"
        "<pdfaProperty:valueType>Text</pdfaProperty:valueType>"
        "<pdfaProperty:category>external</pdfaProperty:category>"
        "<pdfaProperty:description>{}</pdfaProperty:description></rdf:li>",
        name, description);
}

std::string extension_schema() {
    return fmt::format(
        "<rdf:li rdf:parseType=\"Resource\"><pdfaSchema:schema>Factur-X PDFA Extension "
        "Schema</pdfaSchema:schema><pdfaSchema:namespaceURI>{}</pdfaSchema:namespaceURI>"
        "<pdfaSchema:prefix>fx</pdfaSchema:prefix><pdfaSchema:property><rdf:Seq>{}{}{}{}"
        "</rdf:Seq></pdfaSchema:property></rdf:li>",
        FX_NS, property("DocumentFileName", "The name of the embedded XML document"),
        property("DocumentType",
                 "The type of the hybrid document in capital letters, e.g. INVOICE"),
        property("Version",
                 "The actual version of the standard applying to the embedded XML document"),
        property("ConformanceLevel", "The conformance level of the embedded XML document"));
}

}  // namespace

std::string conformance_level(std::string_view specification) {
    struct Level {
        std::string_view marker, level;
    };
    static constexpr Level LEVELS[] = {
        {"factur-x.eu:1p0:minimum", "MINIMUM"},
        {"factur-x.eu:1p0:basicwl", "BASIC WL"},
        {"factur-x.eu:1p0:basic", "BASIC"},
        {"factur-x.eu:1p0:extended", "EXTENDED"},
        {"xrechnung", "XRECHNUNG"},
    };
    for (const auto& level : LEVELS)
        if (specification.find(level.marker) != std::string_view::npos)
            return std::string(level.level);
    return "EN 16931";
}

std::optional<Profile> profile_of(std::string_view xml, const std::vector<terms::Term>& terms) {
    if (root_local_name(xml) != "CrossIndustryInvoice") return std::nullopt;
    std::string_view specification;
    for (const auto& term : terms)
        if (term.id == "BT-24") {
            specification = term.value;
            break;
        }
    return Profile{conformance_level(specification)};
}

std::string with_fx(std::string_view xmp, const Profile& profile) {
    std::string out(xmp);
    const std::string description = fmt::format(
        "<rdf:Description rdf:about=\"\" xmlns:fx=\"{}\"><fx:DocumentType>INVOICE</fx:DocumentType>"
        "<fx:DocumentFileName>factur-x.xml</fx:DocumentFileName><fx:Version>1.0</fx:Version>"
        "<fx:ConformanceLevel>{}</fx:ConformanceLevel></rdf:Description>",
        FX_NS, profile.conformance_level);
    const auto schemas_end = out.find("</rdf:Bag></pdfaExtension:schemas>");
    std::string extension;
    if (schemas_end != std::string::npos)
        out.insert(schemas_end, extension_schema());
    else
        extension = fmt::format(
            "<rdf:Description rdf:about=\"\" "
            "xmlns:pdfaExtension=\"http://www.aiim.org/pdfa/ns/extension/\" "
            "xmlns:pdfaSchema=\"http://www.aiim.org/pdfa/ns/schema#\" "
            "xmlns:pdfaProperty=\"http://www.aiim.org/pdfa/ns/"
            "property#\"><pdfaExtension:schemas><rdf:Bag>{}"
            "</rdf:Bag></pdfaExtension:schemas></rdf:Description>",
            extension_schema());
    const auto rdf_end = out.rfind("</rdf:RDF>");
    if (rdf_end == std::string::npos) return out;
    out.insert(rdf_end, description + extension);
    return out;
}

std::expected<Bytes, std::string> add_metadata(const Bytes& pdf, const Profile& profile) {
    auto doc = zp::document::PdfDocument::from_bytes(pdf);
    if (!doc) return std::unexpected(std::string("Factur-X-Metadaten: das PDF ist unlesbar"));
    const auto catalog = doc->catalog();
    const auto* root = catalog ? catalog->value.as_dict() : nullptr;
    const auto* metadata_ref = root ? root->get("Metadata") : nullptr;
    const auto* ref = metadata_ref ? metadata_ref->as_ref() : nullptr;
    if (!ref)
        return std::unexpected(std::string("Factur-X-Metadaten: das PDF hat keine XMP-Metadaten"));
    const auto metadata = doc->get_object(ref->num, ref->generation);
    const auto* stream = metadata ? metadata->value.as_stream() : nullptr;
    if (!stream)
        return std::unexpected(std::string("Factur-X-Metadaten: das PDF hat keine XMP-Metadaten"));
    auto decoded = doc->decode_stream(*stream);
    if (!decoded)
        return std::unexpected(std::string("Factur-X-Metadaten: der XMP-Strom ist unlesbar"));
    const std::string xmp =
        with_fx({reinterpret_cast<const char*>(decoded->data()), decoded->size()}, profile);

    const auto* newest = doc->trailers.empty() ? nullptr : &doc->trailers.front();
    if (!newest || newest->dict.contains_key("Type"))
        return std::unexpected(std::string(
            "Factur-X-Metadaten: nur klassische Querverweistabellen werden fortgeschrieben"));

    std::string out(pdf.begin(), pdf.end());
    if (!out.empty() && out.back() != '\n') out += '\n';
    const std::size_t object_at = out.size() - doc->header_offset;
    out += fmt::format("{} {} obj\n<< /Type /Metadata /Subtype /XML /Length {} >>\nstream\n",
                       ref->num, ref->generation, xmp.size());
    out += xmp;
    out += "\nendstream\nendobj\n";
    const std::size_t xref_at = out.size() - doc->header_offset;
    std::uint32_t size = doc->xref.entries.empty() ? 0 : doc->xref.entries.rbegin()->first + 1;
    if (const auto* stated = newest->dict.get("Size"))
        if (const auto* n = stated->as_int())
            size = std::max<std::uint32_t>(size, static_cast<std::uint32_t>(n->value));
    size = std::max(size, ref->num + 1);
    out += fmt::format("xref\n0 1\n0000000000 65535 f \n{} 1\n{:010} {:05} n \n", ref->num,
                       object_at, ref->generation);
    out += fmt::format("trailer\n<< /Size {} /Prev {}", size, newest->offset - doc->header_offset);
    tovik_pdf_attach::write::carry_over(out, *doc);
    out += fmt::format(" >>\nstartxref\n{}\n%%EOF\n", xref_at);
    return Bytes(out.begin(), out.end());
}

}  // namespace morvelpdf_pdf::factur_x
