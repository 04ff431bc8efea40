// The font-program readers against fontTools on installed fonts: a TrueType
// font (DejaVu Sans), an OpenType font with CFF outlines and a Type 1 font
// (Nimbus Sans from the URW base 35).

#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include <zandor_validation/bridge/fontprog.hpp>

#include "bridge_fixture_files.hpp"

namespace {

using namespace zandor_validation::bridge::fontprog;
using zandor_validation::testing::read_text;
using zandor_validation::testing::run;

constexpr const char* DEJAVU_SANS = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* NIMBUS_OTF = "/usr/share/fonts/opentype/urw-base35/NimbusSans-Regular.otf";
constexpr const char* NIMBUS_T1 = "/usr/share/fonts/type1/urw-base35/NimbusSans-Regular.t1";

struct Oracle {
    std::string bytes;
    std::vector<std::vector<std::string>> facts;  // one fact a line, split at blanks
    ByteView view() const {
        return {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()};
    }
};

// The font's bytes and what fontTools reads from it; none when either is missing.
std::optional<Oracle> oracle(const char* mode, const char* path) {
    if (!std::filesystem::exists(path)) return std::nullopt;
    const auto out = run(fmt::format("{} {}/fonttools_facts.py {} {} 2>/dev/null",
                                     ZANDOR_FONTTOOLS_PYTHON, ZANDOR_TESTS_DIR, mode, path));
    if (!out || out->empty()) return std::nullopt;
    Oracle o{read_text(path), {}};
    std::istringstream lines(*out);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        auto& fact = o.facts.emplace_back();
        for (std::string w; words >> w;) fact.push_back(w);
    }
    return o;
}

TEST(BridgeFontprogOracle, TrueTypeAgreesWithFontTools) {
    const auto o = oracle("ttf", DEJAVU_SANS);
    if (!o) GTEST_SKIP() << "DejaVu Sans or fontTools not found";
    const auto p = TtProgram::parse(o->view());
    ASSERT_TRUE(p);
    const CmapSubtable* sub = nullptr;
    std::size_t subtables = 0, mappings = 0, post = 0, glyphs = 0;
    std::map<std::uint32_t, std::uint16_t> expected_map;
    auto close_subtable = [&] {
        if (sub) {
            EXPECT_EQ(sub->glyphs, expected_map) << sub->platform_id << "," << sub->encoding_id;
        }
        expected_map.clear();
    };
    for (const auto& f : o->facts) {
        if (f[0] == "upem") {
            EXPECT_EQ(p->units_per_em, std::stoul(f[1]));
        }
        if (f[0] == "glyphs") {
            EXPECT_EQ(p->num_glyphs, std::stoul(f[1]));
        }
        if (f[0] == "adv") {
            const auto gid = static_cast<std::uint16_t>(std::stoul(f[1]));
            ASSERT_TRUE(p->width_of_gid(gid));
            EXPECT_DOUBLE_EQ(*p->width_of_gid(gid), std::stod(f[2]) * 1000 / p->units_per_em)
                << gid;
            ++glyphs;
        }
        if (f[0] == "cmap") {
            close_subtable();
            ASSERT_LT(subtables, p->cmap_subtables.size());
            sub = &p->cmap_subtables[subtables++];
            EXPECT_EQ(sub->platform_id, std::stoul(f[1]));
            EXPECT_EQ(sub->encoding_id, std::stoul(f[2]));
        }
        if (f[0] == "map") {
            expected_map[static_cast<std::uint32_t>(std::stoul(f[1]))] =
                static_cast<std::uint16_t>(std::stoul(f[2]));
            ++mappings;
        }
        if (f[0] == "post") {
            const auto it = p->post_names.find(f[1]);
            ASSERT_NE(it, p->post_names.end()) << f[1];
            EXPECT_EQ(it->second, std::stoul(f[2])) << f[1];
            ++post;
        }
    }
    close_subtable();
    EXPECT_EQ(subtables, p->cmap_subtables.size());
    EXPECT_EQ(post, p->post_names.size());
    EXPECT_EQ(glyphs, p->num_glyphs);
    EXPECT_GT(mappings, 5000u);
    EXPECT_GT(post, 5000u);
}

TEST(BridgeFontprogOracle, OpenTypeCffCharsetAndWidthsAgreeWithFontTools) {
    const auto o = oracle("cff", NIMBUS_OTF);
    if (!o) GTEST_SKIP() << "Nimbus Sans (OpenType) or fontTools not found";
    const auto program = parse_opentype(o->view());
    ASSERT_TRUE(program);
    const CffProgram* p = program->cff();
    ASSERT_NE(p, nullptr);
    EXPECT_FALSE(p->is_cid);
    ASSERT_TRUE(p->widths);
    std::size_t names = 0, widths = 0;
    std::vector<std::string> name_of_gid;
    for (const auto& f : o->facts) {
        if (f[0] == "glyphs") {
            EXPECT_EQ(p->n_glyphs, std::stoul(f[1]));
        }
        if (f[0] == "name") {
            EXPECT_TRUE(p->glyph_names.contains(f[1])) << f[1];
            const auto it = p->gid_of_name.find(f[1]);
            ASSERT_NE(it, p->gid_of_name.end()) << f[1];
            EXPECT_EQ(it->second, std::stoul(f[2]));
            name_of_gid.push_back(f[1]);
            ++names;
        }
        if (f[0] == "width") {
            const auto gid = std::stoul(f[1]);
            EXPECT_DOUBLE_EQ(p->widths->width_of_gid(gid), std::stod(f[2])) << gid;
            EXPECT_EQ(p->width_by_name(name_of_gid.at(gid)), std::stod(f[2]));
            ++widths;
        }
    }
    EXPECT_EQ(names, p->glyph_names.size());
    EXPECT_EQ(widths, p->n_glyphs);
    EXPECT_GT(widths, 800u);
}

TEST(BridgeFontprogOracle, Type1GlyphsWidthsAndEncodingAgreeWithFontTools) {
    const auto o = oracle("t1", NIMBUS_T1);
    if (!o) GTEST_SKIP() << "Nimbus Sans (Type 1) or fontTools not found";
    const auto p = T1Program::parse(o->view());
    ASSERT_TRUE(p);
    std::size_t glyphs = 0;
    std::map<std::int64_t, std::string> encoding;
    for (const auto& f : o->facts) {
        if (f[0] == "glyph") {
            ASSERT_TRUE(p->contains_glyph(f[1])) << f[1];
            EXPECT_EQ(p->width_of(f[1]), std::stod(f[2])) << f[1];
            ++glyphs;
        }
        if (f[0] == "enc") encoding[std::stoll(f[1])] = f[2];
    }
    EXPECT_EQ(glyphs, p->glyph_widths.size());
    EXPECT_GT(glyphs, 800u);
    EXPECT_EQ(p->builtin_encoding, encoding);
    EXPECT_GT(encoding.size(), 100u);
}

}  // namespace
