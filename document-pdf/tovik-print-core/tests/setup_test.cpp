#include <tovik_print_core/setup.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

using tovik_print_core::setup::PrintSetup;
namespace fs = std::filesystem;

std::string read_text(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string sample(const char* relative) {
    return read_text(fs::path(TOVIK_ARTEFACTS_DIR) / "samples/cen-en16931" / relative);
}

PrintSetup setup_of(const char* id) { return {morvelpdf_pdf::theme::theme(id), {}}; }

TEST(PrintSetup, EqualityComparesTemplateAndEveryValue) {
    auto a = setup_of("klassisch");
    auto b = setup_of("klassisch");
    EXPECT_TRUE(a.eq(b));
    b.values["undeclared"] = "x";  // ignored in the print, but not the same set-up
    EXPECT_FALSE(a.eq(b));
    EXPECT_FALSE(a.eq(setup_of("kontor")));
}

TEST(PrintSetup, ReadingAndConversionErrorsComeFirst) {
    const auto klassisch = setup_of("klassisch");
    EXPECT_EQ(klassisch.render("not xml").error().rfind("XML nicht parsebar: ", 0), 0u);
    EXPECT_EQ(klassisch.render("<a/>").error(), "kein bekanntes Rechnungsformat");
}

TEST(PrintSetup, ImageFieldErrorsNameTheEnglishLabel) {
    auto klassisch = setup_of("klassisch");
    klassisch.values["logo"] = "/nonexistent/logo.png";
    const auto xml = sample("ubl/examples/ubl-tc434-example1.xml");
    EXPECT_EQ(klassisch.render(xml).error(),
              "Logo: /nonexistent/logo.png: No such file or directory");
    const auto refuse = [](std::string_view) -> std::expected<morvelpdf_pdf::Bytes, std::string> {
        return std::unexpected(std::string("the path lies outside the roots"));
    };
    EXPECT_EQ(klassisch.render(xml, refuse).error(), "Logo: the path lies outside the roots");
}

TEST(EnglishNames, EveryDeliveredThemeAndFieldHasOne) {
    const std::pair<const char*, const char*> names[] = {
        {"klassisch", "Classic"}, {"kontor", "Merchant"}, {"farbband", "Ribbon"},
        {"minimal", "Minimal"},   {"kompakt", "Compact"}, {"mono", "Mono"},
        {"orbit", "Orbit"},       {"prisma", "Prism"},    {"karbon", "Carbon"},
        {"ledger", "Ledger"},     {"atelier", "Atelier"}, {"raster", "Grid"},
        {"summe", "Total"},       {"folio", "Folio"},     {"konsole", "Console"},
        {"kanzlei", "Chancery"},  {"journal", "Journal"}, {"abriss", "Breakdown"},
    };
    for (const auto& [id, english] : names) {
        const auto* theme = morvelpdf_pdf::theme::theme(id);
        ASSERT_NE(theme, nullptr) << id;
        EXPECT_EQ(tovik_print_core::english::name(*theme), english);
        for (const auto& field : theme->fields)
            EXPECT_NE(tovik_print_core::english::label(*theme, field), field.label)
                << id << " " << field.key;
    }
    // A theme or field without an entry shows its own name or label.
    morvelpdf_pdf::theme::Theme later;
    later.id = "neu";
    later.name = "Neu";
    EXPECT_EQ(tovik_print_core::english::name(later), "Neu");
    EXPECT_EQ(tovik_print_core::english::label(later, {"logo", "Eigenes Logo", std::nullopt, {}}),
              "Eigenes Logo");
}

}  // namespace
