// The colour and easing arithmetic against independent npm packages:
// bezier-easing for the curves, color-convert for RGB to HSL, wcag-contrast
// (with its relative-luminance) for luminance and contrast.

#include <tovik_gui_next/motion/spec.hpp>
#include <tovik_gui_next/tokens.hpp>
#include <tovik_gui_next/tokens/contrast.hpp>
#include <tovik_gui_next/tokens/scheme.hpp>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using namespace tovik_gui_next;

namespace {

const std::string MODULES = TOVIK_NODE_MODULES_DIR;

bool have(const char* package) { return std::filesystem::exists(MODULES + "/" + package); }

// Runs a node script and gives its output lines; empty when node is missing.
std::vector<std::string> run_node(const std::string& script) {
    const auto path = std::filesystem::temp_directory_path() /
                      ("tovik-ui-oracle-" + std::to_string(::getpid()) + ".js");
    std::ofstream(path) << script;
    std::vector<std::string> lines;
    if (FILE* p = ::popen(("node " + path.string() + " 2>&1").c_str(), "r")) {
        char buf[4096];
        std::string all;
        while (std::fgets(buf, sizeof buf, p)) all += buf;
        ::pclose(p);
        std::istringstream in(all);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
    }
    std::filesystem::remove(path);
    return lines;
}

std::vector<std::uint32_t> all_scheme_colours() {
    std::vector<std::uint32_t> out{0x000000, 0xFFFFFF, 0x808080, 0x123456, 0xFE0102, 0x00FF00};
    for (std::uint8_t s = 0; s < tokens::scheme::SCHEMES; ++s)
        for (bool light : {false, true})
            for (auto c : tokens::scheme::set(s, light).colours) out.push_back(c);
    return out;
}

}  // namespace

TEST(Oracles, CubicBezierAgainstBezierEasing) {
    if (!have("bezier-easing"))
        GTEST_SKIP() << "npm bezier-easing is not installed (scripts/setup)";
    const std::vector<motion::curve::CubicBezier> curves = {motion::spec::POPUP_ENTER.curve,
                                                            motion::spec::SIDEBAR.curve,
                                                            motion::spec::CARD_ENTER.curve,
                                                            motion::spec::LOADER.curve,
                                                            motion::spec::HOVER.curve,
                                                            {0.68f, -0.2f, 0.27f, 1.2f},
                                                            {0, 0, 1, 1}};
    std::ostringstream js;
    js << "const B = require('" << MODULES << "/bezier-easing');\nconst curves = [";
    for (const auto& c : curves)
        js << "[" << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2 << "],";
    js << "];\nfor (const c of curves) { const f = B(c[0], c[1], c[2], c[3]);\n"
          "  for (let i = 0; i <= 100; i++) console.log(Math.min(1, Math.max(0, f(i / "
          "100))).toFixed(9)); }\n";
    const auto lines = run_node(js.str());
    ASSERT_EQ(lines.size(), curves.size() * 101) << (lines.empty() ? "node did not run" : lines[0]);
    std::size_t k = 0;
    for (const auto& c : curves)
        for (int i = 0; i <= 100; ++i, ++k)
            EXPECT_NEAR(c.eval(static_cast<float>(i) / 100.f), std::stod(lines[k]), 1e-5)
                << c.x1 << "," << c.y1 << "," << c.x2 << "," << c.y2 << " at " << i;
}

TEST(Oracles, HslAgainstColorConvert) {
    if (!have("color-convert"))
        GTEST_SKIP() << "npm color-convert is not installed (scripts/setup)";
    const auto colours = all_scheme_colours();
    std::ostringstream js;
    js << "const c = require('" << MODULES << "/color-convert');\nconst v = [";
    for (auto x : colours) js << x << ",";
    js << "];\nfor (const x of v) { const h = c.rgb.hsl.raw((x >> 16) & 255, (x >> 8) & 255, x & "
          "255);\n"
          "  console.log(h[0].toFixed(9) + ' ' + h[1].toFixed(9) + ' ' + h[2].toFixed(9)); }\n";
    const auto lines = run_node(js.str());
    ASSERT_EQ(lines.size(), colours.size()) << (lines.empty() ? "node did not run" : lines[0]);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        std::istringstream in(lines[i]);
        double h, s, l;
        in >> h >> s >> l;
        const auto ours = tokens::contrast::hsl(colours[i]);
        EXPECT_NEAR(ours.h * 360, h, 1e-3) << std::hex << colours[i];
        EXPECT_NEAR(ours.s * 100, s, 1e-3) << std::hex << colours[i];
        EXPECT_NEAR(ours.l * 100, l, 1e-3) << std::hex << colours[i];
    }
}

TEST(Oracles, LuminanceAndContrastAgainstWcagContrast) {
    if (!have("wcag-contrast") || !have("relative-luminance"))
        GTEST_SKIP() << "npm wcag-contrast is not installed (scripts/setup)";
    const auto colours = all_scheme_colours();
    std::ostringstream js;
    js << "const w = require('" << MODULES << "/wcag-contrast');\n"
       << "const L = require('" << MODULES << "/relative-luminance');\nconst v = [";
    for (auto x : colours) js << x << ",";
    js << "];\nconst rgb = x => [(x >> 16) & 255, (x >> 8) & 255, x & 255];\n"
          "for (let i = 0; i < v.length; i++) { const j = (i + 7) % v.length;\n"
          "  console.log(L(rgb(v[i])).toFixed(9) + ' ' + w.rgb(rgb(v[i]), rgb(v[j])).toFixed(9)); "
          "}\n";
    const auto lines = run_node(js.str());
    ASSERT_EQ(lines.size(), colours.size()) << (lines.empty() ? "node did not run" : lines[0]);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        std::istringstream in(lines[i]);
        double lum, ratio;
        in >> lum >> ratio;
        const auto a = tokens::contrast::hsl(colours[i]);
        const auto b = tokens::contrast::hsl(colours[(i + 7) % colours.size()]);
        EXPECT_NEAR(tokens::contrast::luminance(a), lum, 2e-5) << std::hex << colours[i];
        EXPECT_NEAR(tokens::contrast::contrast(a, b), ratio, 2e-4) << std::hex << colours[i];
    }
    // Black on white is 21 for both.
    EXPECT_FLOAT_EQ(
        tokens::contrast::contrast(tokens::contrast::hsl(0), tokens::contrast::hsl(0xFFFFFF)), 21);
}
