// The copy of a print that screens draw, without the standard colour profiles
// and the marks' links: its pages must look exactly like the print's own, in
// every layout and with a logo that brings a colour profile of its own.

#include <tovik_print_core/setup.hpp>
#include <tovik_print_core/testing/outside.hpp>

#include <pdf_render_portable/render.hpp>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <zlib.h>

namespace {

namespace fs = std::filesystem;
using morvelpdf_pdf::Profiles;
using morvelpdf_pdf::without_colour_profiles;
using tovik_print_core::setup::PrintSetup;
using tovik_print_core::testing::engine_present;
using tovik_print_core::testing::read_file;

// The scales of a template preview and of the print view at zoom 1.
constexpr float SCALES[] = {0.45f, 2.0f};

std::string example() {
    return read_file(fs::path(TOVIK_ARTEFACTS_DIR) /
                     "samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml");
}

bool contains(const morvelpdf_pdf::Bytes& pdf, std::string_view what) {
    return std::string_view(reinterpret_cast<const char*>(pdf.data()), pdf.size()).find(what) !=
           std::string_view::npos;
}

// How many bytes of page 1's pixels differ between the two PDFs at a scale.
std::size_t differing(const morvelpdf_pdf::Bytes& a, const morvelpdf_pdf::Bytes& b, float scale) {
    const auto first = pdf_render_portable::render_page(a, 0, scale);
    const auto second = pdf_render_portable::render_page(b, 0, scale);
    EXPECT_TRUE(first && second);
    if (!first || !second || first->pixels.size() != second->pixels.size()) return std::size_t(-1);
    std::size_t n = 0;
    for (std::size_t i = 0; i < first->pixels.size(); ++i)
        n += first->pixels[i] != second->pixels[i];
    return n;
}

TEST(ScreenCopy, EveryLayoutLooksTheSame) {
    if (!engine_present())
        GTEST_SKIP() << "the Typst engine package is not installed (scripts/setup)";
    const auto xml = example();
    for (const auto& theme : tovik_print_core::setup::templates()) {
        SCOPED_TRACE(theme.id);
        const auto marked = PrintSetup{&theme, {}}.render(xml, tovik_print_core::setup::read_file,
                                                          morvelpdf_pdf::Lines::Later);
        ASSERT_TRUE(marked) << marked.error();
        const auto screen = morvelpdf_pdf::for_screen(marked->pdf);
        // Every profile of a layout is left out, so no page builds a
        // transform, and no page reads its links.
        EXPECT_FALSE(contains(screen, "/ICCBased"));
        EXPECT_FALSE(contains(screen, "/OutputIntents"));
        EXPECT_FALSE(contains(screen, "/Annots"));
        EXPECT_TRUE(contains(marked->pdf, "/OutputIntents"));
        EXPECT_TRUE(contains(marked->pdf, "/Annots"));
        for (const float scale : SCALES) EXPECT_EQ(differing(marked->pdf, screen, scale), 0u);
    }
}

void put_chunk(std::string& png, std::string_view type, const std::string& data) {
    const auto be32 = [&](std::uint32_t v) {
        for (int shift = 24; shift >= 0; shift -= 8) png += static_cast<char>((v >> shift) & 0xff);
    };
    be32(static_cast<std::uint32_t>(data.size()));
    const std::string body = std::string(type) + data;
    png += body;
    be32(static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
}

std::string deflated(const std::string& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size,
             reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()));
    out.resize(size);
    return out;
}

// A 64 × 32 PNG of saturated colours carrying the ICC profile (an iCCP chunk).
std::string png_with_profile(const std::string& profile) {
    constexpr std::uint32_t W = 64, H = 32;
    std::string rows;
    for (std::uint32_t y = 0; y < H; ++y) {
        rows += '\0';
        for (std::uint32_t x = 0; x < W; ++x) {
            rows += static_cast<char>(x < W / 2 ? 255 : 20);
            rows += static_cast<char>(y < H / 2 ? 40 : 200);
            rows += static_cast<char>(60 + x);
        }
    }
    std::string png = "\x89PNG\r\n\x1a\n";
    put_chunk(png, "IHDR", std::string("\0\0\0\x40\0\0\0\x20\x08\x02\0\0\0", 13));
    put_chunk(png, "iCCP", std::string("wide\0\0", 6) + deflated(profile));
    put_chunk(png, "IDAT", deflated(rows));
    put_chunk(png, "IEND", "");
    return png;
}

TEST(ScreenCopy, ALogosOwnProfileAndTheOutputIntentStay) {
    if (!engine_present())
        GTEST_SKIP() << "the Typst engine package is not installed (scripts/setup)";
    // A wide-gamut profile, whose colours differ from the screen's own.
    const fs::path wide = "/usr/share/color/icc/ghostscript/rommrgb.icc";
    const auto profile = read_file(wide);
    if (profile.empty()) GTEST_SKIP() << wide << " is missing (ghostscript, scripts/setup)";
    const fs::path logo = fs::path(::testing::TempDir()) / "screen-colours-logo.png";
    std::ofstream(logo, std::ios::binary) << png_with_profile(profile);

    const PrintSetup setup{morvelpdf_pdf::theme::theme("klassisch"), {{"logo", logo.string()}}};
    const auto marked =
        setup.render(example(), tovik_print_core::setup::read_file, morvelpdf_pdf::Lines::Later);
    ASSERT_TRUE(marked) << marked.error();
    const auto screen = morvelpdf_pdf::for_screen(marked->pdf);
    EXPECT_TRUE(contains(screen, "/ICCBased"));
    EXPECT_TRUE(contains(screen, "/OutputIntents"));
    for (const float scale : SCALES) EXPECT_EQ(differing(marked->pdf, screen, scale), 0u);
    // Leaving the logo's profile out as well would change its pixels.
    EXPECT_GT(differing(marked->pdf, without_colour_profiles(marked->pdf, Profiles::All), 2.0f),
              0u);
}

}  // namespace
