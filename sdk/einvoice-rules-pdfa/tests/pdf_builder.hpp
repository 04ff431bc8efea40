#pragma once

// Small PDF/A files built in the tests, and the profiles that judge them: a
// clean file by default and fields to break one requirement at a time.

#include <einvoice_rules_pdfa/rules.hpp>
#include <zandor_model/registry.hpp>
#include <zandor_parser/testing/pdf_writer.hpp>
#include <zandor_profile/profile.hpp>
#include <zandor_validation/validate.hpp>

#include <fmt/format.h>

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace pdf_builder {

// The parts of a built file; the defaults make a clean PDF/A-1b file.
struct File {
    std::string header = "%PDF-1.4";
    std::string binary_comment = "%\xE2\xE3\xCF\xD3";
    int part = 1;
    std::string conformance = "B";  // empty: no pdfaid:conformance
    std::string rev;                // pdfaid:rev when not empty
    std::string xpacket_attributes;
    std::string dc_title = "Invoice";
    std::string catalog_extra;
    std::string page_extra;
    std::string resources;  // the entries of the page's resource dictionary
    std::string content = "0 0 1 rg 0 0 10 10 re f\n";
    bool output_intent = true;         // an sRGB-like output intent with an ICC profile
    bool metadata = true;              // the catalog's XMP metadata stream
    std::vector<std::string> objects;  // numbered from 7 on
    std::string trailer_extra =
        "/ID [<00112233445566778899AABBCCDDEEFF> "
        "<00112233445566778899AABBCCDDEEFF>]";
    std::string after_eof;
};

inline std::string stream(const std::string& dict, const std::string& data) {
    return zandor_parser::testing::stream_object(dict, data);
}

// The 128-byte header is all that the profile rules read: size, version 2.1,
// class mntr, colour space RGB, connection space XYZ, signature acsp.
inline std::string icc_profile() {
    std::string h(128, '\0');
    h[3] = static_cast<char>(128);
    h[8] = 2;
    h[9] = 0x10;
    h.replace(12, 4, "mntr");
    h.replace(16, 4, "RGB ");
    h.replace(20, 4, "XYZ ");
    h.replace(36, 4, "acsp");
    return h;
}

// The same header for a CMYK printer profile.
inline std::string cmyk_profile() {
    std::string h = icc_profile();
    h.replace(12, 4, "prtr");
    h.replace(16, 4, "CMYK");
    return h;
}

inline std::string xmp(const File& f) {
    std::string id = fmt::format("<pdfaid:part>{}</pdfaid:part>", f.part);
    if (!f.conformance.empty())
        id += fmt::format("<pdfaid:conformance>{}</pdfaid:conformance>", f.conformance);
    if (!f.rev.empty()) id += fmt::format("<pdfaid:rev>{}</pdfaid:rev>", f.rev);
    return fmt::format(
        "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"{}?>\n"
        "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><rdf:RDF "
        "xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
        "<rdf:Description rdf:about=\"\" xmlns:pdfaid=\"http://www.aiim.org/pdfa/ns/id/\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n{}\n"
        "<dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">{}</rdf:li></rdf:Alt></dc:title>\n"
        "</rdf:Description></rdf:RDF></x:xmpmeta>\n<?xpacket end=\"w\"?>",
        f.xpacket_attributes, id, f.dc_title);
}

// Objects 1 to 6 are the catalog, the page tree, the page, the XMP stream, the
// ICC profile and the page content; the cross-reference table is correct.
inline std::vector<std::uint8_t> build(const File& f) {
    std::vector<std::string> objects;
    std::string catalog = "<< /Type /Catalog /Pages 2 0 R";
    if (f.metadata) catalog += " /Metadata 4 0 R";
    if (f.output_intent)
        catalog +=
            " /OutputIntents [<< /Type /OutputIntent /S /GTS_PDFA1 /OutputConditionIdentifier "
            "(sRGB) /DestOutputProfile 5 0 R >>]";
    objects.push_back(catalog + " " + f.catalog_extra + " >>");
    objects.push_back("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
    objects.push_back(
        fmt::format("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 100 100] /Resources << {} >> "
                    "/Contents 6 0 R {} >>",
                    f.resources, f.page_extra));
    objects.push_back(stream("/Type /Metadata /Subtype /XML", xmp(f)));
    objects.push_back(stream("/N 3", icc_profile()));
    objects.push_back(stream("", f.content));
    objects.insert(objects.end(), f.objects.begin(), f.objects.end());

    zandor_parser::testing::PdfLayout layout;
    layout.header = f.header;
    layout.binary_comment = f.binary_comment;
    layout.xref_eol = "\r\n";
    layout.trailer_extra = " " + f.trailer_extra;
    layout.after_eof = f.after_eof;
    const std::string out = zandor_parser::testing::write_pdf(objects, layout);
    return {out.begin(), out.end()};
}

// The profiles and their model, loaded once for the test program.
class Profiles {
  public:
    static const Profiles& get() {
        static const Profiles profiles;
        return profiles;
    }
    // The ids of the failed checks, and every evaluation error, of one run.
    std::set<std::string> fired(const File& file, std::string_view flavour) const {
        const auto it = profiles_.find(flavour);
        if (it == profiles_.end() || !registry_) return {"no profile " + std::string(flavour)};
        const auto bytes = build(file);
        auto result = zandor_validation::validate_bytes_with(bytes, it->second, *registry_,
                                                             zandor_validation::Detail::Failures);
        if (!result) return {"not loaded: " + result.error().display()};
        std::set<std::string> ids;
        for (const auto& check : result->failed_checks) ids.insert(check.rule.display());
        for (const auto& error : result->errors) ids.insert("error: " + error);
        return ids;
    }

  private:
    Profiles() {
        einvoice_rules_pdfa::install_nested_sources();
        if (auto registry = zandor_model::TypeRegistry::from_sources(einvoice_rules_pdfa::MODEL()))
            registry_ = std::move(*registry);
        for (const auto* d : einvoice_rules_pdfa::PROFILES())
            if (auto p = zandor_profile::Profile::from_xml(d->xml))
                profiles_.emplace(std::string(d->flavour), std::move(*p));
    }
    std::optional<zandor_model::TypeRegistry> registry_;
    std::map<std::string, zandor_profile::Profile, std::less<>> profiles_;
};

}  // namespace pdf_builder
