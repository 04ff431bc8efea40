#include <tovik_document_view_printtemplate/config.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using morvelpdf_pdf::theme::FieldKind;
using tovik_document_view_printtemplate::PrintConfig;
using tovik_document_view_printtemplate::PrintConfigEvent;
using tovik_document_view_printtemplate::Theme;
using tovik_document_view_printtemplate::ThemeField;
using tovik_ui::App;

ThemeField field(std::string key, FieldKind kind,
                 std::optional<std::string> default_value = std::nullopt) {
    ThemeField f;
    f.key = std::move(key);
    f.kind = kind;
    f.default_value = std::move(default_value);
    return f;
}

Theme theme(std::string_view id, std::vector<ThemeField> fields = {}) {
    Theme t;
    t.name = std::string(id);
    t.id = id;
    t.fields = std::move(fields);
    return t;
}

const std::vector<Theme>& three() {
    static const std::vector<Theme> list = {
        theme("a", {field("accent", FieldKind::Colour), field("thanks", FieldKind::Switch, "ja")}),
        theme("klassisch", {field("footer", FieldKind::MultiLine)}), theme("b")};
    return list;
}

// A configuration that counts its events.
struct Counted {
    App app;
    tovik_ui::Entity<PrintConfig> config;
    int events = 0;
    tovik_ui::Subscription counting;

    explicit Counted(std::span<const Theme> templates = three()) {
        config = PrintConfig::make(templates, app);
        counting = app.subscribe<PrintConfigEvent>(
            config, std::function<void(const PrintConfigEvent&, App&)>(
                        [this](const PrintConfigEvent&, App&) { ++events; }));
    }
    void set(std::string_view key, std::string_view value) {
        PrintConfig::set_value(config, key, value, app);
    }
    void choose(std::size_t index) { PrintConfig::set_template(config, three()[index], app); }
};

TEST(PrintConfig, ANewConfigurationChoosesKlassischElseTheFirstElseNone) {
    App app;
    EXPECT_EQ(PrintConfig::make(three(), app)->chosen()->id, "klassisch");
    const std::vector<Theme> without = {theme("x"), theme("y")};
    EXPECT_EQ(PrintConfig::make(without, app)->chosen()->id, "x");
    EXPECT_EQ(PrintConfig::make({}, app)->chosen(), nullptr);
    // The built-in list has it.
    ASSERT_NE(PrintConfig::make(app)->chosen(), nullptr);
    EXPECT_EQ(PrintConfig::make(app)->chosen()->id, "klassisch");
}

TEST(PrintConfig, WithoutTemplatesNothingIsStoredOrEmitted) {
    Counted c{std::span<const Theme>{}};
    c.set("accent", "#fff");
    EXPECT_EQ(c.events, 0);
    EXPECT_EQ(c.config->value("accent"), "");
    EXPECT_FALSE(c.config->setup().has_value());
}

// Each step runs on the configuration as the steps before left it.
TEST(PrintConfig, EveryEffectiveChangeEmitsOnceAndNoOtherDoes) {
    struct Step {
        const char* what;
        std::function<void(Counted&)> run;
        int events;
        const char* footer;  // the value of "footer" afterwards
    };
    const std::vector<Step> steps = {
        {"choose the chosen template", [](Counted& c) { c.choose(1); }, 0, ""},
        {"store a value", [](Counted& c) { c.set("footer", "Bank"); }, 1, "Bank"},
        {"store the same value", [](Counted& c) { c.set("footer", "Bank"); }, 0, "Bank"},
        {"store another value", [](Counted& c) { c.set("footer", "Bank AG"); }, 1, "Bank AG"},
        {"a value differing in blanks only", [](Counted& c) { c.set("footer", "Bank AG "); }, 1,
         "Bank AG "},
        {"empty removes the key", [](Counted& c) { c.set("footer", ""); }, 1, ""},
        {"empty on a key that holds nothing", [](Counted& c) { c.set("footer", ""); }, 1, ""},
        {"choose another template", [](Counted& c) { c.choose(2); }, 1, ""},
        {"choose it again", [](Counted& c) { c.choose(2); }, 0, ""},
    };
    Counted c;
    for (const auto& step : steps) {
        const int before = c.events;
        step.run(c);
        EXPECT_EQ(c.events - before, step.events) << step.what;
        EXPECT_EQ(c.config->value("footer"), step.footer) << step.what;
    }
}

TEST(PrintConfig, AnEmptyValueLeavesNoKeyInTheSetup) {
    Counted c;
    c.set("footer", "x");
    c.set("footer", "");
    const auto setup = c.config->setup();
    ASSERT_TRUE(setup.has_value());
    EXPECT_EQ(setup->template_->id, "klassisch");
    EXPECT_TRUE(setup->values.empty());
}

TEST(PrintConfig, ValuesAreKeptPerTemplateAcrossSwitches) {
    Counted c;
    c.choose(0);
    c.set("accent", "#1f4b99");
    c.choose(1);
    EXPECT_EQ(c.config->value("accent"), "");
    c.set("footer", "Register");
    // The other template's set-up carries its values while it is not chosen.
    EXPECT_EQ(c.config->setup_of(three()[0]).values,
              (std::map<std::string, std::string>{{"accent", "#1f4b99"}}));
    EXPECT_TRUE(c.config->setup_of(three()[2]).values.empty());
    c.choose(0);
    EXPECT_EQ(c.config->value("accent"), "#1f4b99");
    EXPECT_EQ(c.config->value("footer"), "");
    c.choose(1);
    EXPECT_EQ(c.config->value("footer"), "Register");
    EXPECT_TRUE(c.config->setup()->eq(c.config->setup_of(three()[1])));
}

TEST(PrintConfig, SwitchesReadTheFourWordsInAnyCase) {
    struct Case {
        const char* stored;
        std::optional<std::string> default_value;
        bool on;
    };
    const std::vector<Case> cases = {
        {"TRUE", std::nullopt, true},
        {"Ja", std::nullopt, true},
        {"ON", std::nullopt, true},
        {"1", std::nullopt, true},
        {"true ", std::nullopt, false},
        {"yes", "true", false},
        {"0", "true", false},
        {"false", "ja", false},
        {"", "true", true},
        {"", "Ja", true},
        {"", std::nullopt, false},
        {"", "", false},
        {"", "nein", false},
    };
    for (const auto& k : cases) {
        Counted c;
        c.choose(0);
        c.set("thanks", k.stored);
        const auto thanks = field("thanks", FieldKind::Switch, k.default_value);
        EXPECT_EQ(c.config->is_on(thanks), k.on)
            << '"' << k.stored << "\" with default " << k.default_value.value_or("(none)");
    }
}

}  // namespace
