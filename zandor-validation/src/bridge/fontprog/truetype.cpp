// TrueType and OpenType font programs: hmtx advances, head/maxp facts, cmap
// subtables of formats 0, 4 and 6 and the glyph names of a version 2.0 post
// table. OpenType programs with CFF outlines go to the CFF reader.

#include "cursor.hpp"

#include <map>

namespace zandor_validation::bridge::fontprog {
namespace {

using Directory = std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>>;

constexpr std::uint32_t tag(const char (&t)[5]) {
    return std::uint32_t(std::uint8_t(t[0])) << 24 | std::uint32_t(std::uint8_t(t[1])) << 16 |
           std::uint32_t(std::uint8_t(t[2])) << 8 | std::uint8_t(t[3]);
}

std::optional<Directory> sfnt_tables(const Cursor& c) {
    const auto count = c.u16(4);
    if (!count) return std::nullopt;
    Directory dir;
    for (std::uint32_t i = 0; i < *count; ++i) {
        const std::uint64_t at = 12 + 16 * std::uint64_t{i};
        if (!c.has(at, 16)) return std::nullopt;
        const std::uint32_t offset = *c.u32(at + 8);
        if (offset > c.data.size()) return std::nullopt;
        dir[*c.u32(at)] = {offset, *c.u32(at + 12)};
    }
    return dir;
}

std::optional<std::uint32_t> table(const Directory& dir, std::uint32_t t) {
    const auto it = dir.find(t);
    if (it == dir.end()) return std::nullopt;
    return it->second.first;
}

using GlyphMap = std::map<std::uint32_t, std::uint16_t>;

// Safe form: the codes one cmap table may map in all its subtables together.
// A sound font maps each code once per subtable; a hostile one can repeat
// overlapping full-range segments or point thousands of records at one
// subtable. Subtables past the budget are left empty.
constexpr std::uint64_t CMAP_CODE_BUDGET = std::uint64_t{1} << 20;

std::optional<GlyphMap> cmap_format_0(const Cursor& c, std::uint64_t at, std::uint64_t& budget) {
    if (budget < 256) return std::nullopt;
    budget -= 256;
    if (!c.has(at + 6, 256)) return std::nullopt;
    GlyphMap m;
    for (std::uint32_t code = 0; code < 256; ++code)
        if (const std::uint8_t g = c.data[at + 6 + code]) m[code] = g;
    return m;
}

std::optional<GlyphMap> cmap_format_4(const Cursor& c, std::uint64_t at, std::uint64_t& budget) {
    const auto x2 = c.u16(at + 6);
    if (!x2) return std::nullopt;
    const std::uint64_t seg_x2 = *x2 & ~1u;
    GlyphMap m;
    for (std::uint64_t i = 0; i < seg_x2 / 2; ++i) {
        const auto end = c.u16(at + 14 + 2 * i);
        const auto start = c.u16(at + 16 + seg_x2 + 2 * i);
        const auto delta = c.u16(at + 16 + 2 * seg_x2 + 2 * i);
        const std::uint64_t range_at = at + 16 + 3 * seg_x2 + 2 * i;
        const auto range = c.u16(range_at);
        if (!end || !start || !delta || !range) return std::nullopt;
        if (*end < *start || (*start == 0xFFFF && *end == 0xFFFF)) continue;
        const std::uint64_t codes = std::uint64_t{*end} - *start + 1;
        if (codes > budget) return std::nullopt;
        budget -= codes;
        for (std::uint32_t code = *start; code <= *end; ++code) {
            std::uint32_t glyph = code;
            if (*range != 0) {
                const auto g = c.u16(range_at + *range + 2 * std::uint64_t{code - *start});
                if (!g) return std::nullopt;
                if (*g == 0) continue;
                glyph = *g;
            }
            if (const auto mapped = static_cast<std::uint16_t>(glyph + *delta)) m[code] = mapped;
        }
    }
    return m;
}

std::optional<GlyphMap> cmap_format_6(const Cursor& c, std::uint64_t at, std::uint64_t& budget) {
    const auto first = c.u16(at + 6);
    const auto count = c.u16(at + 8);
    if (!first || !count || *count > budget) return std::nullopt;
    budget -= *count;
    GlyphMap m;
    for (std::uint32_t k = 0; k < *count; ++k) {
        const auto g = c.u16(at + 10 + 2 * std::uint64_t{k});
        if (!g) return std::nullopt;
        if (*g) m[*first + k] = *g;
    }
    return m;
}

std::optional<std::map<std::string, std::uint16_t, std::less<>>> parse_post_names(
    const Cursor& c, std::uint64_t at) {
    if (c.u32(at) != 0x00020000u || !c.has(at, 34)) return std::nullopt;
    const std::uint16_t n = *c.u16(at + 32);
    if (!c.has(at + 34, 2 * std::uint64_t{n})) return std::nullopt;
    std::vector<std::string> strings;
    for (std::uint64_t pos = at + 34 + 2 * std::uint64_t{n}; pos < c.data.size();) {
        const std::uint8_t length = c.data[pos];
        if (!c.has(pos + 1, length)) break;
        strings.push_back(utf8_lossy(c.slice(pos + 1, length)));
        pos += 1 + length;
    }
    std::map<std::string, std::uint16_t, std::less<>> names;
    for (std::uint16_t gid = 0; gid < n; ++gid) {
        const std::uint16_t index = *c.u16(at + 34 + 2 * std::uint64_t{gid});
        if (index >= 258 && index - 258u < strings.size()) names[strings[index - 258u]] = gid;
    }
    return names;
}

}  // namespace

std::optional<TtProgram> TtProgram::parse(ByteView bytes) {
    const Cursor c{bytes};
    const auto version = c.u32(0);
    if (!version || (*version != 0x00010000u && *version != tag("true"))) return std::nullopt;
    const auto dir = sfnt_tables(c);
    if (!dir) return std::nullopt;
    const auto head = table(*dir, tag("head"));
    const auto maxp = table(*dir, tag("maxp"));
    const auto hhea = table(*dir, tag("hhea"));
    const auto hmtx = table(*dir, tag("hmtx"));
    if (!head || !maxp || !hhea || !hmtx) return std::nullopt;
    const auto upem = c.u16(*head + std::uint64_t{18});
    const auto glyphs = c.u16(*maxp + std::uint64_t{4});
    const auto metrics = c.u16(*hhea + std::uint64_t{34});
    if (!upem || !glyphs || !metrics) return std::nullopt;
    TtProgram p;
    p.units_per_em = *upem;
    p.num_glyphs = *glyphs;
    p.advances.reserve(*metrics);
    for (std::uint64_t i = 0; i < *metrics; ++i) {
        const auto advance = c.u16(*hmtx + 4 * i);
        if (!advance) return std::nullopt;
        p.advances.push_back(*advance);
    }
    if (const auto cmap = table(*dir, tag("cmap"))) {
        const auto records = c.u16(*cmap + std::uint64_t{2});
        if (!records) return std::nullopt;
        std::uint64_t budget = CMAP_CODE_BUDGET;
        for (std::uint64_t i = 0; i < *records; ++i) {
            const std::uint64_t at = *cmap + 4 + 8 * i;
            if (!c.has(at, 8)) return std::nullopt;
            CmapSubtable sub{*c.u16(at), *c.u16(at + 2), {}};
            const std::uint64_t sub_at = *cmap + std::uint64_t{*c.u32(at + 4)};
            std::optional<GlyphMap> glyph_map;
            switch (c.u16(sub_at).value_or(0xFFFF)) {
                case 0:
                    glyph_map = cmap_format_0(c, sub_at, budget);
                    break;
                case 4:
                    glyph_map = cmap_format_4(c, sub_at, budget);
                    break;
                case 6:
                    glyph_map = cmap_format_6(c, sub_at, budget);
                    break;
                default:
                    break;
            }
            if (glyph_map) sub.glyphs = std::move(*glyph_map);
            p.cmap_subtables.push_back(std::move(sub));
        }
    }
    if (const auto post = table(*dir, tag("post")))
        if (auto names = parse_post_names(c, *post)) p.post_names = std::move(*names);
    return p;
}

const CmapSubtable* TtProgram::subtable(std::uint16_t platform, std::uint16_t encoding) const {
    for (const CmapSubtable& sub : cmap_subtables)
        if (sub.platform_id == platform && sub.encoding_id == encoding) return &sub;
    return nullptr;
}

std::optional<std::uint16_t> TtProgram::gid_from_30(std::uint32_t code) const {
    const CmapSubtable* sub = subtable(3, 0);
    if (!sub || sub->glyphs.empty()) return std::nullopt;
    // The range is taken from the subtable's first code.
    const std::uint32_t high = (sub->glyphs.begin()->first >> 8) & 0xFF;
    if (high != 0x00 && high != 0xF0 && high != 0xF1 && high != 0xF2) return std::nullopt;
    const auto it = sub->glyphs.find(code + high * 256);
    if (it == sub->glyphs.end()) return std::nullopt;
    return it->second;
}

std::optional<std::uint16_t> TtProgram::gid_for_name(std::string_view name) const {
    auto ask = [](const CmapSubtable* sub, std::uint32_t code) -> std::optional<std::uint16_t> {
        if (!sub || sub->glyphs.empty()) return std::nullopt;
        const auto it = sub->glyphs.find(code);
        if (it == sub->glyphs.end()) return std::nullopt;
        return it->second;
    };
    if (const auto unicode = agl_lookup(name))
        if (const auto g = ask(subtable(3, 1), *unicode)) return g;
    if (const auto code = mac_os_roman_code(name))
        if (const auto g = ask(subtable(1, 0), *code)) return g;
    if (const auto it = post_names.find(name); it != post_names.end() && it->second != 0)
        return it->second;
    return std::nullopt;
}

std::optional<double> TtProgram::width_of_gid(std::uint16_t gid) const {
    if (advances.empty() || units_per_em == 0) return std::nullopt;
    const std::size_t index = std::min<std::size_t>(gid, advances.size() - 1);
    return advances[index] * 1000.0 / units_per_em;
}

std::optional<FontProgram> parse_opentype(ByteView bytes) {
    const Cursor c{bytes};
    if (bytes.size() < 4) return std::nullopt;
    if (c.u32(0) == tag("OTTO")) {
        const auto dir = sfnt_tables(c);
        if (!dir) return std::nullopt;
        const auto it = dir->find(tag("CFF "));
        if (it == dir->end() || !c.has(it->second.first, it->second.second)) return std::nullopt;
        auto cff = CffProgram::parse(c.slice(it->second.first, it->second.second));
        if (!cff) return std::nullopt;
        return FontProgram{std::move(*cff)};
    }
    auto tt = TtProgram::parse(bytes);
    if (!tt) return std::nullopt;
    return FontProgram{std::move(*tt)};
}

}  // namespace zandor_validation::bridge::fontprog
