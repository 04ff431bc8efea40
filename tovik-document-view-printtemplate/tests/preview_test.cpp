#include <tovik_document_view_printtemplate/preview.hpp>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using tovik_print_core::setup::PrintSetup;
namespace preview = tovik_document_view_printtemplate::preview;

std::string example() {
    std::ifstream in(
        fs::path(TOVIK_ARTEFACTS_DIR) / "samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml",
        std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool engine_present() {
    return fs::exists(fs::path(TOVIK_NODE_MODULES_DIR) / "@myriaddreamin/typst-ts-node-compiler");
}

// Pixels whose first byte is high and third low, and the other way round.
std::pair<std::size_t, std::size_t> blue_and_red(const tovik_ui::RenderImage& image) {
    std::size_t first = 0, third = 0;
    for (std::size_t i = 0; i + 3 < image.bgra.size(); i += 4) {
        if (image.bgra[i] > 200 && image.bgra[i + 1] < 60 && image.bgra[i + 2] < 60) ++first;
        if (image.bgra[i + 2] > 200 && image.bgra[i + 1] < 60 && image.bgra[i] < 60) ++third;
    }
    return {first, third};
}

TEST(Preview, TheFirstPageAtTileSizeInTheImagesByteOrder) {
    if (!engine_present())
        GTEST_SKIP() << "the Typst engine package is not installed (scripts/setup)";
    const auto* ribbon = morvelpdf_pdf::theme::theme("farbband");
    ASSERT_NE(ribbon, nullptr);
    // A red band: red pixels stand in the third byte of each pixel (BGRA).
    const auto image =
        preview::typeset(example(), PrintSetup{ribbon, {{"accent", "#ff0000"}}}, false);
    ASSERT_NE(image, nullptr);
    // A4 at 0.45 pixels per point.
    EXPECT_NEAR(image->width, 268, 1);
    EXPECT_NEAR(image->height, 379, 1);
    const auto [blue, red] = blue_and_red(*image);
    EXPECT_GT(red, 100u);
    EXPECT_EQ(blue, 0u);
}

TEST(Preview, AnyFailureGivesNoImage) {
    const auto* klassisch = morvelpdf_pdf::theme::theme("klassisch");
    ASSERT_NE(klassisch, nullptr);
    EXPECT_EQ(preview::typeset("not xml", PrintSetup{klassisch, {}}, false), nullptr);
    EXPECT_EQ(
        preview::typeset(example(), PrintSetup{klassisch, {{"logo", "/nonexistent.png"}}}, false),
        nullptr);
}

}  // namespace
