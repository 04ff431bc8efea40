#pragma once

// Glyphs a document shows: shown strings cut into character codes (and CIDs
// for Type 0 fonts), the per-thread record of which glyphs each font showed,
// and the questions on glyph presence and character sets that the font
// checks ask of it.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include <zandor_parser/content.hpp>
#include <zandor_validation/bridge/font.hpp>

namespace zandor_validation::bridge::font {

// --- Character codes of shown strings (ISO 32000-1, 9.7.6.2) ---

// One code taken from a shown string; Type 0 fonts give every code a CID.
struct ShownCode {
    std::uint32_t code = 0;
    std::optional<std::int64_t> cid;
    bool operator==(const ShownCode&) const = default;
};

struct CodespaceRange {
    std::uint64_t byte_count = 0;  // length of the low bound's string
    std::uint32_t low = 0;
    std::uint32_t high = 0;
};

struct CidRange {
    std::uint32_t low = 0;
    std::uint32_t high = 0;
    std::int64_t first_cid = 0;
};

// The code-space and CID mappings of an embedded CMap, in file order.
struct CMapMappings {
    std::vector<CodespaceRange> codespace_ranges;
    std::vector<CidRange> cid_ranges;
    std::map<std::uint32_t, std::int64_t> cid_chars;
};

// Reads the begincodespacerange, begincidrange and begincidchar blocks; a
// block ends where its pattern breaks. Never fails.
CMapMappings read_cmap_mappings(std::span<const zandor_parser::content::ContentToken> tokens);

// Simple fonts: one code per byte, no CID.
std::vector<ShownCode> simple_codes(std::span<const std::uint8_t> bytes);
// Identity-H and Identity-V: two bytes a code, CID = code; an odd last byte
// is a code of its own.
std::vector<ShownCode> identity_codes(std::span<const std::uint8_t> bytes);
// The codes of an embedded CMap: the first code-space range that holds the
// next bytes decides the length (one byte when none does); CIDs from the
// cidchar entries, then the first cidrange holding the code, else 0.
std::vector<ShownCode> cmap_codes(std::span<const std::uint8_t> bytes,
                                  const CMapMappings& mappings);

// --- Which glyphs each font showed (the per-thread USED_GLYPHS) ---

struct GlyphUsage {
    std::set<std::string> names;
    std::set<std::int64_t> cids;
};

// Keyed by the identity of the shared font dictionary (for a Type 0 font, its
// descendant CIDFont dictionary).
using UsedGlyphs = std::unordered_map<const void*, GlyphUsage>;

// Finds or creates the font's entry and adds the name and the CID given.
void record_use(const void* font_key, const std::optional<std::string>& name,
                std::optional<std::int64_t> cid);
// The font's entry, or none when nothing was recorded for it.
const GlyphUsage* used_glyphs(const void* font_key);
// Empties the registry (at the start of every validation).
void clear_used_glyphs();
// A nested validation takes the registry out (leaving an empty one) and
// puts it back afterwards, dropping what the nested run recorded.
UsedGlyphs take_used_glyphs();
void restore_used_glyphs(UsedGlyphs saved);

// --- Glyph presence and character sets of embedded programs ---

enum class Presence { Present, Absent, Undecided };

// Whether the glyph of a code (and CID, for CIDFonts) is in the font's
// embedded program; undecided when the font data does not settle it.
Presence glyph_present(const GfPDFont& font, std::uint32_t code, std::optional<std::int64_t> cid);
// The glyph index of a CID in a CIDFont view (see /CIDToGIDMap).
std::optional<std::uint16_t> cid_to_gid(const GfPDFont& cid_font, std::uint64_t cid);
// The Type 3 glyph procedure the code selects through the encoding.
FontStreamPtr type3_charproc(const GfPDFont& font, std::uint32_t code);

// The 256 glyph names of a TrueType font's /Encoding (a name or a dictionary
// with /Differences); null for anything else. Built once per validation and
// font dictionary.
using EncodingArray = std::array<std::string, 256>;
std::shared_ptr<const EncodingArray> truetype_encoding_array(
    const zandor_parser::document::PdfDocument& doc, const FontDictPtr& dict);

// The CIDSet of a CIDFont has the bit of every used CID its program holds.
bool cid_set_lists_all_glyphs(const GfPDFont& cid_font);
// The CharSet of a Type 1 font names every used glyph its program holds.
bool char_set_lists_all_glyphs(const GfPDFont& font);
// Every /Differences name of a TrueType font is in the Adobe Glyph List.
bool differences_are_unicode_compliant(const GfPDFont& font);

// --- Glyph model objects ---

// The "Glyph" (or "CIDGlyph" for a Type 0 font) objects of the strings an
// operator shows with a font (the font object it links to), in order, each
// recorded in the registry. One object stands for every showing of a code
// with a font in one validation. The codes are charged to the work budget;
// more than one operator may carry (OPERATOR_TOKENS_BUDGET) give none, with
// that budget passed and `too_many` set.
std::vector<ModelHandle> used_glyphs_for(const FontPtr& font,
                                         std::span<const std::span<const std::uint8_t>> strings,
                                         bool* too_many = nullptr);
// The two halves of used_glyphs_for, for a caller that decides first and
// makes the objects later: whether the strings get glyph objects (their
// codes charged, as above), and the objects of strings whose codes were
// charged.
bool charge_shown_codes(const FontPtr& font, std::span<const std::span<const std::uint8_t>> strings,
                        bool* too_many = nullptr);
std::vector<ModelHandle> charged_glyphs_for(const FontPtr& font,
                                            std::span<const std::span<const std::uint8_t>> strings);

// Empties everything this module keeps per thread: the registry and the
// decoded tables cached for one validation.
void reset_glyph_state();
// Lets go of the glyph objects of the validation that ends (the registry stays).
void release_glyph_objects();

// The decoded tables (embedded CMaps, CIDToGIDMap streams, TrueType encoding
// arrays, Type 3 glyph widths), taken out as a whole (empty ones stay behind)
// and put back around a nested validation.
struct DecodedTables;
std::shared_ptr<DecodedTables> take_decoded_tables();
void restore_decoded_tables(std::shared_ptr<DecodedTables> tables);

}  // namespace zandor_validation::bridge::font
