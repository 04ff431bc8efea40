#pragma once

// Embedded font programs (CFF, Type 1, TrueType/OpenType), read far enough to
// tell which glyphs a program holds and how wide they are, and the lookups of
// glyph names on their own. Every reader works on bounds-checked cursors and
// answers "no program" for data it cannot read at its minimum.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace zandor_validation::bridge::fontprog {

using ByteView = std::span<const std::uint8_t>;
using ByteString = std::vector<std::uint8_t>;

// --- CFF (Adobe Technical Note 5176) and Type 2 charstrings (5177) ---

struct FdWidthInfo {
    std::vector<ByteString> local_subrs;
    double nominal_width = 0;
    double default_width = 0;
    double scale = 1;
    std::uint32_t local_bias = 107;
    bool standard_matrix = true;
};

struct CffWidths {
    std::vector<ByteString> charstrings;
    std::vector<ByteString> global_subrs;
    std::vector<FdWidthInfo> fd_infos;
    std::vector<std::uint32_t> fd_select;
    std::uint32_t global_bias = 107;

    // Width of a glyph index in 1/1000 em.
    double width_of_gid(std::uint64_t gid) const;
};

struct CffProgram {
    std::optional<CffWidths> widths;
    std::set<std::string> glyph_names;
    std::set<std::uint64_t> cids;
    std::map<std::string, std::uint32_t, std::less<>> gid_of_name;
    std::map<std::uint64_t, std::uint32_t> gid_of_cid;
    std::uint32_t n_glyphs = 0;
    bool is_cid = false;

    static std::optional<CffProgram> parse(ByteView bytes);
    bool cid_present(std::int64_t cid) const;
    std::optional<double> width_by_cid(std::int64_t cid) const;
    std::optional<double> width_by_name(std::string_view name) const;
};

// --- Type 1 (Adobe Type 1 Font Format) ---

struct T1Program {
    std::map<std::string, std::optional<double>, std::less<>> glyph_widths;
    std::map<std::int64_t, std::string> builtin_encoding;

    static std::optional<T1Program> parse(ByteView bytes);
    bool contains_glyph(std::string_view name) const;
    std::optional<double> width_of(std::string_view name) const;
    std::set<std::string> charset() const;
};

// Type 1 decryption with key r; the first `drop` plain bytes are left out.
ByteString eexec_decrypt(ByteView cipher, std::uint16_t r, std::size_t drop);
// A decimal integer after leading white space; no sign accepted.
std::optional<std::int64_t> ascii_int(ByteView bytes);

// --- TrueType / OpenType ---

struct CmapSubtable {
    std::uint16_t platform_id = 0;
    std::uint16_t encoding_id = 0;
    std::map<std::uint32_t, std::uint16_t> glyphs;  // never holds glyph 0
};

struct TtProgram {
    std::vector<std::uint16_t> advances;
    std::vector<CmapSubtable> cmap_subtables;
    std::map<std::string, std::uint16_t, std::less<>> post_names;
    std::uint16_t units_per_em = 0;
    std::uint16_t num_glyphs = 0;

    static std::optional<TtProgram> parse(ByteView bytes);
    // The first subtable for (platform, encoding), or none.
    const CmapSubtable* subtable(std::uint16_t platform, std::uint16_t encoding) const;
    std::optional<std::uint16_t> gid_from_30(std::uint32_t code) const;
    std::optional<std::uint16_t> gid_for_name(std::string_view name) const;
    std::optional<double> width_of_gid(std::uint16_t gid) const;
};

// One parsed embedded program, whatever its kind.
struct FontProgram {
    std::variant<CffProgram, TtProgram, T1Program> program;

    const CffProgram* cff() const { return std::get_if<CffProgram>(&program); }
    const TtProgram* truetype() const { return std::get_if<TtProgram>(&program); }
    const T1Program* type1() const { return std::get_if<T1Program>(&program); }
};

// "OTTO" programs go to the CFF reader (their "CFF " table), others to TrueType.
std::optional<FontProgram> parse_opentype(ByteView bytes);

// --- Glyph names ---

std::optional<std::uint32_t> agl_lookup(std::string_view name);
bool agl_contains(std::string_view name);
bool symbol_or_zapf_name(std::string_view name);

// Constant tables generated from the glyph list, the CFF standard strings and
// the Macintosh glyph order; the sizes are checked when they are generated.
struct AglEntry {
    std::string_view name;
    std::uint32_t code_point;
};
std::span<const AglEntry> adobe_glyph_list();              // 4,201, by name bytes
std::span<const std::string_view> cff_standard_strings();  // 391
std::span<const std::string_view> mac_glyph_names();       // 258
std::span<const std::string_view> standard_encoding();     // 256 codes, "" unused
// Glyph name to code of Mac OS Roman: 222 entries, by name bytes.
std::optional<std::uint8_t> mac_os_roman_code(std::string_view name);
std::size_t mac_os_roman_size();

}  // namespace zandor_validation::bridge::fontprog
