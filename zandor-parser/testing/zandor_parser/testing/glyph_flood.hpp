#pragma once

// PDFs whose one page shows every code of many fonts in every text rendering
// mode: each (font, mode, code) is a distinct glyph, so the glyphs the rules
// are to see grow with what the page asks for, not with the file's size.
// Shared by the tests and the benchmarks.

#include <zlib.h>

#include <fmt/format.h>

#include <string>
#include <vector>

#include "pdf_writer.hpp"

namespace zandor_parser::testing {

enum class FloodFont { Type1, Type0 };

struct GlyphFlood {
    FloodFont font = FloodFont::Type1;
    int fonts = 1000;
    int modes = 8;    // rendering modes 0 .. modes - 1
    int codes = 256;  // codes 0 .. codes - 1 of each font in each mode
};

inline std::string flood_deflated(const std::string& in) {
    uLongf size = compressBound(in.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(in.data()), in.size(), Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

// The page's content: each font in each mode shows its codes with one Tj.
inline std::string flood_content(const GlyphFlood& f) {
    const int width = f.font == FloodFont::Type0 ? 4 : 2;  // hex digits of a code
    std::string shown;
    for (int code = 0; code < f.codes; ++code) shown += fmt::format("{:0{}X}", code, width);
    std::string content = "BT\n";
    for (int font = 0; font < f.fonts; ++font)
        for (int mode = 0; mode < f.modes; ++mode)
            content += fmt::format("/F{} 1 Tf {} Tr <{}> Tj\n", font, mode, shown);
    return content + "ET\n";
}

// The whole file; `extra` objects follow the fonts (numbered on from there)
// and `catalog_extra` goes into the catalog, so that a caller can attach files.
inline std::string glyph_flood_pdf(const GlyphFlood& f, const std::string& catalog_extra = "",
                                   const std::vector<std::string>& extra = {}) {
    const std::string content = flood_deflated(flood_content(f));
    std::string fonts;
    for (int font = 0; font < f.fonts; ++font) fonts += fmt::format("/F{} {} 0 R ", font, 5 + font);
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R " + catalog_extra + ">>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << "
        "/Font << " +
            fonts + ">> >> >>",
        fmt::format("<< /Length {} /Filter /FlateDecode >>\nstream\n{}\nendstream", content.size(),
                    content),
    };
    for (int font = 0; font < f.fonts; ++font)
        objects.push_back(
            f.font == FloodFont::Type0
                ? fmt::format("<< /Type /Font /Subtype /Type0 /BaseFont /Flood{} /Encoding "
                              "/Identity-H /DescendantFonts [<< /Type /Font /Subtype "
                              "/CIDFontType2 /BaseFont /Flood{} /CIDSystemInfo << /Registry "
                              "(Adobe) /Ordering (Identity) /Supplement 0 >> >>] >>",
                              font, font)
                : fmt::format("<< /Type /Font /Subtype /Type1 /BaseFont /Flood{} >>", font));
    for (const std::string& object : extra) objects.push_back(object);
    return zandor_parser::testing::write_pdf(objects);
}

// One page of one font showing one glyph `count` times, each with its own
// Tj (or with TJ and an array of the one string, where `array`): few
// distinct glyphs, but as many text operators and string (and array)
// operands.
inline std::string one_glyph_tj_page(int count, bool array = false) {
    std::string content = "BT /F1 0.0001 Tf 100 700 Td\n";
    for (int i = 0; i < count; ++i) content += array ? "[(A)] TJ\n" : "(A) Tj\n";
    const std::string z = flood_deflated(content + "ET\n");
    return write_pdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R /Resources << "
         "/Font << /F1 5 0 R >> >> >>",
         fmt::format("<< /Length {} /Filter /FlateDecode >>\nstream\n{}\nendstream", z.size(), z),
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
}

// The same pages carrying `xml` as the embedded file "factur-x.xml", as a
// hybrid invoice does.
inline std::string glyph_flood_hybrid(const GlyphFlood& f, const std::string& xml) {
    const int filespec = 5 + f.fonts;
    return glyph_flood_pdf(
        f,
        fmt::format("/Names << /EmbeddedFiles << /Names [(factur-x.xml) {} 0 R] >> >> ", filespec),
        {fmt::format("<< /Type /Filespec /F (factur-x.xml) /UF (factur-x.xml) /EF << /F {} 0 R "
                     ">> >>",
                     filespec + 1),
         fmt::format("<< /Type /EmbeddedFile /Length {} >>\nstream\n{}\nendstream", xml.size(),
                     xml)});
}

}  // namespace zandor_parser::testing
