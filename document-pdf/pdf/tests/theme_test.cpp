#include <morvelpdf_pdf/theme.hpp>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

using namespace morvelpdf_pdf::theme;

TEST(ThemeMeta, ValuesTakeTheFirstLineWithTheKey) {
    const char* meta =
        "# name = commented\n"
        "name =\n"
        "name = Later\n"
        "beschreibung = Eine Zeile = mit Gleichheitszeichen \r\n"
        "reihenfolge=  30 \n";
    EXPECT_FALSE(meta_value(meta, "name"));  // the first name line is empty
    EXPECT_EQ(meta_value(meta, "beschreibung"), "Eine Zeile = mit Gleichheitszeichen");
    EXPECT_EQ(meta_value(meta, "reihenfolge"), "30");
    EXPECT_FALSE(meta_value(meta, "Name"));
}

TEST(ThemeMeta, OrderIsASigned64BitInteger) {
    struct Case {
        const char* text;
        std::optional<std::int64_t> order;
    };
    const Case cases[] = {{"10", 10},
                          {"+7", 7},
                          {"-3", -3},
                          {"1e3", {}},
                          {"-", {}},
                          {"", {}},
                          {"9223372036854775808", {}},
                          {"12a", {}},
                          {" 5", {}}};
    for (const auto& c : cases) EXPECT_EQ(parse_order(c.text), c.order) << c.text;
}

TEST(ThemeMeta, FieldLines) {
    const auto fields = meta_fields(
        "feld.accent = Farbe | Farbe des Kopfbands | #1f4b99\n"
        "feld.logo = BILD | Logo\n"
        "feld.footer = Mehrzeilig | Fußzeile |  | ignored\n"
        "feld.nolabel = Text |\n"
        "feld. = Text | leer\n"
        "feld.kind = Zahl | Unbekannt\n"
        "# feld.comment = Text | Kommentar\n"
        "felder = Text | kein Feld\n");
    ASSERT_EQ(fields.size(), 3u);
    EXPECT_EQ(fields[0],
              (ThemeField{"accent", "Farbe des Kopfbands", "#1f4b99", FieldKind::Colour}));
    EXPECT_EQ(fields[1], (ThemeField{"logo", "Logo", std::nullopt, FieldKind::Image}));
    EXPECT_EQ(fields[2], (ThemeField{"footer", "Fußzeile", std::nullopt, FieldKind::MultiLine}));
}

TEST(ThemeDirectory, FontFilesByExtension) {
    EXPECT_TRUE(is_font("a/assets/fonts/Inter-Regular.TTF"));
    EXPECT_TRUE(is_font("x.otc"));
    EXPECT_TRUE(is_font("x.otf"));
    EXPECT_FALSE(is_font("x.ttf.txt"));
    EXPECT_FALSE(is_font("ttf"));
}

TEST(ThemeDirectory, ListOfATreeSortedByOrderThenId) {
    const File tree[] = {
        {"b/theme.meta", "reihenfolge = 20\nname = Bee"},
        {"b/theme.typ", "b"},
        {"c/theme.typ", "c"},  // no meta: named after the folder, sorted last
        {"common.typ", "common"},
        {"d/theme.meta", "reihenfolge = 20"},
        {"d/theme.typ", "d"},
        {"e/theme.meta", "reihenfolge = -5"},  // no layout: dropped
        {"z/fonts/Z.ttf", "font"},
        {"z/fonts/Z-OFL.txt", "licence"},
        {"z/theme.meta", "reihenfolge = 1"},
        {"z/theme.typ", "z"},
        {"z/part.typ", "part"},
    };
    const auto list = build_list(tree);
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[0].id, "z");
    EXPECT_EQ(list[1].name, "Bee");
    EXPECT_EQ(list[2].id, "d");
    EXPECT_EQ(list[3].name, "c");
    EXPECT_EQ(list[3].order, INT64_MAX);
    EXPECT_EQ(list[3].description, "");
    const auto sources = list[0].sources();
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_EQ(sources[0].first, "common.typ");
    EXPECT_EQ(sources[1].first, "z/theme.typ");
    EXPECT_EQ(sources[2].first, "z/part.typ");
    ASSERT_EQ(list[0].assets().size(), 1u);
    EXPECT_EQ(list[0].assets()[0].first, "z/fonts/Z-OFL.txt");
    EXPECT_EQ(list[0].fonts(), (std::vector<std::string_view>{"font"}));
}

TEST(ThemeDirectory, OneFontSetForAllThemesInTreeOrder) {
    // Two themes carry the same family: its file is in the set once, where
    // the tree first has it; a font outside a theme folder is no theme's.
    const File tree[] = {
        {"a/fonts/Mono.ttf", "mono"}, {"a/fonts/Sans.otf", "sans"},   {"a/theme.typ", "a"},
        {"b/fonts/Mono.ttf", "mono"}, {"b/fonts/Serif.ttf", "serif"}, {"b/theme.typ", "b"},
        {"loose.ttf", "loose"},
    };
    EXPECT_EQ(tree_fonts(tree), (std::vector<std::string_view>{"mono", "sans", "serif"}));

    // The embedded set holds every theme's fonts, each file once.
    const auto set = fonts();
    for (const auto& t : themes())
        for (const auto font : t.fonts())
            EXPECT_EQ(std::count(set.begin(), set.end(), font), 1) << t.id;
}

TEST(ThemeDirectory, DeliveredThemes) {
    const char* ids[] = {"klassisch", "kontor", "farbband", "minimal", "kompakt", "mono",
                         "orbit",     "prisma", "karbon",   "ledger",  "atelier", "raster",
                         "summe",     "folio",  "konsole",  "kanzlei", "journal", "abriss"};
    const auto list = themes();
    ASSERT_EQ(list.size(), std::size(ids));
    for (std::size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].id, ids[i]);
    EXPECT_EQ(theme("Klassisch"), nullptr);
    const auto* klassisch = theme("klassisch");
    ASSERT_NE(klassisch, nullptr);
    EXPECT_EQ(klassisch->name, "Klassisch");
    EXPECT_EQ(klassisch->fields.size(), 3u);
    EXPECT_EQ(klassisch->fields[2].default_value, "ja");
    const auto* kompakt = theme("kompakt");
    ASSERT_NE(kompakt, nullptr);
    const auto sources = kompakt->sources();
    ASSERT_EQ(sources.size(), 2u);
    EXPECT_EQ(sources[1].first, "kompakt/theme.typ");
    EXPECT_TRUE(kompakt->assets().empty());
    const auto* farbband = theme("farbband");
    ASSERT_NE(farbband, nullptr);
    ASSERT_EQ(farbband->assets().size(), 1u);
    EXPECT_EQ(farbband->assets()[0].first, "farbband/assets/logo.svg");
}

}  // namespace
