// Fuzz target: the first byte chooses a reader, the rest is its input — a CFF,
// Type 1 or TrueType/OpenType font program (every glyph's width and name
// asked), a JP2 header, or a content stream drawn on a page with resources
// (its operators walked to the leaves, its resource names and transparency
// asked). Not part of the CI build; see README.md in this directory.

#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include <zandor_validation/bridge/fontprog.hpp>
#include <zandor_validation/bridge/jpeg2000.hpp>
#include <zandor_validation/bridge/op.hpp>

#include "../src/bridge/bridge.hpp"

namespace {

using namespace zandor_validation;
using namespace zandor_validation::bridge;

// Follows every link down to a bounded depth, visiting each (type, id)
// once as the rule engine does, and asks every object a few properties.
void walk(const ModelHandle& object, int depth,
          std::set<std::pair<std::string, std::uint64_t>>& seen) {
    if (!object || depth > 12 || seen.size() > 20000) return;
    if (!seen.emplace(std::string(object->type_name()), object->id()).second) return;
    for (const char* p :
         {"nrComponents", "areTintAndAlternateConsistent", "ICCProfileMD5", "nrColorChannels",
          "HalftoneType", "BMNameValue", "inheritedResourceNames"})
        (void)object->property(p);
    for (std::string_view link : object->link_names())
        for (const auto& c : object->linked(link)) walk(c, depth + 1, seen);
}

void content(const std::uint8_t* data, std::size_t size) {
    const std::string body(reinterpret_cast<const char*>(data), size);
    const std::string resources =
        "<< /ColorSpace << /CS0 [/Separation /Spot /DeviceCMYK 6 0 R] /CS1 [/Indexed /CS0 1 <00>] "
        ">> "
        "/ExtGState << /GS0 << /ca 0.5 /BM [/Multiply] /HT << /HalftoneType 5 /Cyan << "
        "/HalftoneType 1 >> >> >> >> "
        "/XObject << /Fm 5 0 R /Im 7 0 R >> /Pattern << /P0 8 0 R >> /Font << /F1 9 0 R >> >>";
    const std::string objects[] = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /Contents 4 0 R /Resources " + resources + " >>",
        "<< /Length " + std::to_string(body.size()) + " >>\nstream\n" + body + "\nendstream",
        "<< /Subtype /Form /Length " + std::to_string(body.size()) + " >>\nstream\n" + body +
            "\nendstream",
        "<< /FunctionType 2 /Domain [0 1] /C1 [1 0 0 0] /N 1 >>",
        "<< /Subtype /Image /Width 1 /Height 1 /SMask 7 0 R /Filter /JPXDecode /Length 0 "
        ">>\nstream\n\nendstream",
        "<< /PatternType 1 /Length " + std::to_string(body.size()) + " >>\nstream\n" + body +
            "\nendstream",
        "<< /Type /Font /Subtype /Type3 /CharProcs << /a 5 0 R >> /Encoding << /Differences [0 /a] "
        ">> >>"};
    std::string pdf = "%PDF-1.7\n";
    std::string xref = "xref\n0 10\n0000000000 65535 f \n";
    for (std::size_t i = 0; i < std::size(objects); ++i) {
        char line[32];
        std::snprintf(line, sizeof line, "%010zu 00000 n \n", pdf.size());
        xref += line;
        pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t at = pdf.size();
    pdf += xref + "trailer\n<< /Size 10 /Root 1 0 R >>\nstartxref\n" + std::to_string(at) +
           "\n%%EOF\n";
    auto loaded = zandor_parser::document::PdfDocument::from_bytes(
        zandor_parser::Bytes(pdf.begin(), pdf.end()));
    if (!loaded) return;
    const auto doc =
        std::make_shared<const zandor_parser::document::PdfDocument>(std::move(*loaded));
    const auto page = cos::wrap(doc, doc->resolve(CosValue(ObjRef{3, 0})));
    const auto pages = pd::document_object(doc)->linked("pages");
    for (const auto& p : pages) {
        (void)p->property("containsTransparency");
        for (const auto& c : p->linked("contentStream")) {
            (void)c->property("inheritedResourceNames");
            (void)c->property("undefinedResourceNames");
            std::set<std::pair<std::string, std::uint64_t>> seen;
            walk(c, 0, seen);
        }
    }
    (void)page;
    op::reset_state();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const fontprog::ByteView bytes(data + 1, size - 1);
    switch (data[0] % 5) {
        case 0:
            if (auto p = fontprog::CffProgram::parse(bytes)) {
                for (std::uint32_t g = 0; g < p->n_glyphs && g < 4096; ++g)
                    (void)p->width_by_cid(g);
                for (const auto& n : p->glyph_names) (void)p->width_by_name(n);
            }
            break;
        case 1:
            if (auto p = fontprog::T1Program::parse(bytes)) (void)p->charset();
            break;
        case 2:
            if (auto p = fontprog::parse_opentype(bytes))
                if (const auto* tt = p->truetype()) {
                    for (std::uint32_t g = 0; g < tt->num_glyphs && g < 4096; ++g)
                        (void)tt->width_of_gid(static_cast<std::uint16_t>(g));
                    (void)tt->gid_from_30(0x41);
                    (void)tt->gid_for_name("A");
                }
            break;
        case 3:
            (void)jpeg2000::parse(bytes);
            break;
        default:
            content(data + 1, size - 1);
            break;
    }
    return 0;
}
