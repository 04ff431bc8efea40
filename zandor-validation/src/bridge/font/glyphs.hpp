#pragma once

// The glyph services over COS data: how a Type 0 font cuts its strings, the
// presence and character-set questions, and the glyph model objects.

#include <zandor_validation/bridge/glyph.hpp>

#include <unordered_map>

#include "../common.hpp"

namespace zandor_validation::bridge::font {

// The code-space and CID ranges of an embedded CMap arranged for lookup, so
// that a code costs a search rather than a walk of every range; the answers
// are those of the walk in file order.
class CMapCut;
std::shared_ptr<const CMapCut> make_cmap_cut(const CMapMappings& mappings);
std::vector<ShownCode> cut_codes(std::span<const std::uint8_t> bytes, const CMapMappings& mappings,
                                 const CMapCut& cut);

// How a Type 0 font's /Encoding cuts shown strings: Identity-H or -V, an
// embedded CMap, or not at all (missing, a predefined CMap of another name,
// an unreadable stream). Read once per font and operator; embedded CMaps
// are read once per validation.
struct Type0Cut {
    bool identity = false;
    std::shared_ptr<const CMapMappings> cmap;
    std::shared_ptr<const CMapCut> cut;  // with cmap

    bool usable() const { return identity || cmap; }
    // The codes of the bytes, each with a CID; none when not usable.
    std::vector<ShownCode> codes(std::span<const std::uint8_t> bytes) const;
};
Type0Cut type0_cut(const PdfDocument& doc, const CosDict& type0_font);
std::vector<ShownCode> type0_codes(const PdfDocument& doc, const CosDict& type0_font,
                                   std::span<const std::uint8_t> bytes);

// glyph_present and GfPDFont::width_from_program with the font's program
// already in hand (for a Type 0 font, its descendant's), as a caller that asks
// for many glyphs of one font passes it.
Presence glyph_present_in(const GfPDFont& font, const fontprog::FontProgram* program,
                          std::uint32_t code, std::optional<std::int64_t> cid);
std::optional<double> program_width(const GfPDFont& font, const fontprog::FontProgram& program,
                                    std::uint32_t code, std::optional<std::int64_t> cid);

// What this module decodes once per validation and looks up per glyph, by
// the stream or dictionary it came from; each entry holds its source so that
// the address stays its own while the entry lives.
struct CachedMappings {
    StreamPtr stream;
    std::shared_ptr<const CMapMappings> mappings;
    std::shared_ptr<const CMapCut> cut;
};
struct CachedGidMap {
    StreamPtr stream;
    std::vector<std::uint16_t> gids;
};
struct CachedEncoding {
    DictPtr dict;
    std::shared_ptr<const EncodingArray> names;
};
struct CachedType3Width {
    StreamPtr stream;
    std::optional<double> width;
};
// A glyph object is made once per font dictionary, rendering mode and code
// (its properties depend on nothing else) and linked again by every later
// operator that shows it, so that the rule engine checks it once.
struct GlyphKey {
    const CosDict* font;
    std::int64_t rendering_mode;
    std::uint32_t code;
    std::int64_t cid;
    bool operator==(const GlyphKey&) const = default;
};
struct GlyphKeyHash {
    std::size_t operator()(const GlyphKey& k) const {
        std::size_t h = std::hash<const void*>()(k.font);
        for (const std::uint64_t part : {static_cast<std::uint64_t>(k.rendering_mode),
                                         std::uint64_t{k.code}, static_cast<std::uint64_t>(k.cid)})
            h = h * 1'000'003u ^ std::hash<std::uint64_t>()(part);
        return h;
    }
};
struct CachedGlyph {
    DictPtr font;  // held, so that its address is not reused
    ModelHandle glyph;
};
struct DecodedTables {
    // Embedded CMaps of Type 0 fonts.
    std::unordered_map<const CosStream*, CachedMappings> cmaps;
    // CIDToGIDMap streams.
    std::unordered_map<const CosStream*, CachedGidMap> gid_maps;
    // TrueType encoding arrays, by font dictionary.
    std::unordered_map<const CosDict*, CachedEncoding> truetype_encodings;
    // The d0/d1 width of Type 3 glyph procedures.
    std::unordered_map<const CosStream*, CachedType3Width> type3_widths;
    // The glyph objects made so far.
    std::unordered_map<GlyphKey, CachedGlyph, GlyphKeyHash> glyphs;
};
inline thread_local DecodedTables DECODED;

// The glyph names a font dictionary's /Encoding gives: a named encoding, or
// a dictionary's /BaseEncoding and /Differences; and the descriptor's
// symbolic flag, which decides whether a TrueType font's encoding counts.
struct DeclaredEncoding {
    bool symbolic = false;
    // MacRoman, WinAnsi or MacExpert; none for StandardEncoding or no name.
    const font_tables::EncodingTable* base = nullptr;
    std::unordered_map<std::uint32_t, std::string> differences;
};
// What a font dictionary's /Encoding gives, read once per validation.
std::shared_ptr<const DeclaredEncoding> declared_encoding(const PdfDocument& doc,
                                                          const FontDictPtr& dict);

// The glyph index of a CID in a CIDFont: the /CIDToGIDMap stream's
// big-endian 16-bit entry (decoded once per validation), or the CID itself
// below 65536 when the map is missing, /Identity or malformed.
std::optional<std::uint16_t> cid_to_gid(const PdfDocument& doc, const CosDict& cid_font,
                                        std::uint64_t cid);
// Whether a CIDSet has the bit of the CID set: byte CID / 8, most
// significant bit first; past the data the bit is clear.
bool cid_set_has(std::span<const std::uint8_t> cid_set, std::uint64_t cid);
// The glyph names of a font descriptor's /CharSet string (/A/B gives A and B).
std::set<std::string> char_set_names(const PdfDocument& doc, const CosDict& descriptor);

}  // namespace zandor_validation::bridge::font
