#include "render.hpp"

#include <tovik_document_view_printtemplate/printtemplate.hpp>

#include <tovik_document/file.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/tokens.hpp>

#include <tovik_ui/testing/entity_access.hpp>
#include <tovik_ui/text.hpp>

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

using tovik_ui::testing::get_mut;

namespace {

using namespace std::chrono_literals;
using morvelpdf_pdf::theme::FieldKind;
using tovik_document::Document;
using tovik_document_view_printtemplate::PrintConfig;
using tovik_document_view_printtemplate::PrintTemplateView;
using tovik_document_view_printtemplate::Theme;
using tovik_document_view_printtemplate::ThemeField;
using tovik_ui::App;

ThemeField field(std::string key, FieldKind kind,
                 std::optional<std::string> default_value = std::nullopt) {
    ThemeField f;
    f.key = std::move(key);
    f.label = "label of " + f.key;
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

// Index 0 is chosen first ("klassisch").
const std::vector<Theme>& templates() {
    static const std::vector<Theme> list = {
        theme("klassisch",
              {field("accent", FieldKind::Colour, "#1f4b99"),
               field("thanks", FieldKind::Switch, "true"), field("logo", FieldKind::Image),
               field("footer", FieldKind::MultiLine), field("note", FieldKind::Text)}),
        theme("a", {field("accent", FieldKind::Colour)}),
        theme("bad"),
        theme("switches", {field("x", FieldKind::Switch), field("y", FieldKind::Switch, "ja")}),
    };
    return list;
}

struct Scene final : tovik_ui::View {
    std::function<tovik_ui::Element(tovik_ui::Window&, App&)> build;
    tovik_ui::Element render(tovik_ui::Window& w, App& a) override { return build(w, a); }
};

// One window showing the template view of one document on a fake clock; the
// previews are made by a typesetter that records what it was given and fails
// for the template "bad".
struct Fixture {
    struct Job {
        std::string id;
        std::map<std::string, std::string> values;
        std::string text;
    };

    std::shared_ptr<tovik_ui::FakeClock> clock = std::make_shared<tovik_ui::FakeClock>();
    App app{clock, std::make_shared<tovik_ui::Platform>(),
            std::make_shared<tovik_ui::FakeTextSystem>()};
    tovik_document::Handle document;
    tovik_ui::Entity<PrintConfig> config;
    tovik_ui::Entity<PrintTemplateView> view;
    std::shared_ptr<Scene> scene = std::make_shared<Scene>();
    tovik_ui::Window* window = nullptr;
    std::mutex mutex;
    std::vector<Job> jobs;

    explicit Fixture(std::string text = "<Invoice/>", std::span<const Theme> list = templates()) {
        document = Document::from_text(std::move(text), "t.xml", app);
        config = PrintConfig::make(list, app);
        scene->build = [this](tovik_ui::Window& w, App& a) { return get_mut(view).render(w, a); };
        window = &app.open_window({900, 700}, [this](tovik_ui::Window& w, App& a) {
            view = PrintTemplateView::make(document, config, tovik_page::Renderer::Portable, w, a);
            get_mut(view).set_typesetter(
                [this](const std::string& text, const tovik_print_core::setup::PrintSetup& setup,
                       bool) -> std::shared_ptr<const tovik_ui::RenderImage> {
                    std::lock_guard lock(mutex);
                    jobs.push_back({std::string(setup.template_->id), setup.values, text});
                    if (setup.template_->id == "bad") return nullptr;
                    return *tovik_ui::make_image(2, 3, std::vector<std::uint8_t>(24, 0x80));
                });
            return scene;
        });
        frame();
    }
    // Draws a frame and runs what it started.
    void frame() {
        window->draw();
        app.run_until_idle();
    }
    // Lets time pass (drawing as the window would) and every preview job end.
    void pass(tovik_ui::Duration d) {
        app.advance(d);
        for (int i = 0; i < 64; ++i) {
            app.wait_background();
            app.run_until_idle();
        }
        frame();
    }
    std::vector<std::string> made() {
        std::lock_guard lock(mutex);
        std::vector<std::string> ids;
        for (const auto& j : jobs) ids.push_back(j.id);
        jobs.clear();
        return ids;
    }
    const tovik_ui::Element* find(std::string_view id) const { return window->tree().find(id); }
    void click(std::string_view id) {
        const auto* e = find(id);
        ASSERT_NE(e, nullptr) << id;
        window->click({e->bounds.origin.x + e->bounds.size.width / 2,
                       e->bounds.origin.y + e->bounds.size.height / 2});
        app.run_until_idle();
        frame();
    }
    void type(std::string_view key, std::string_view text) {
        const auto* input = view->input(key);
        ASSERT_NE(input, nullptr) << key;
        tovik_ui::TextInput::edit(app, input->state,
                                  [&](tovik_ui::EditBuffer& b) { b.insert(text, app.now()); });
        app.run_until_idle();
    }
    void choose(std::size_t index) { PrintConfig::set_template(config, templates()[index], app); }
};

const std::vector<std::string> ALL = {"klassisch", "a", "bad", "switches"};

// The chosen template's preview was made first; the others after it, in any
// order (they are made side by side).
std::vector<std::string> first_then_rest(std::vector<std::string> ids) {
    if (!ids.empty()) std::sort(ids.begin() + 1, ids.end());
    return ids;
}
const std::vector<std::string> ALL_MADE = {"klassisch", "a", "bad", "switches"};

// ---- editors ---------------------------------------------------------------

TEST(TemplateInputs, OneEditorPerFieldThatIsNoSwitchWithItsPlaceholder) {
    Fixture f;
    struct Expect {
        const char* key;
        const char* placeholder;
        bool area;
    };
    const std::vector<Expect> expected = {{"accent", "#1f4b99", false},
                                          {"logo", "path to an image file", false},
                                          {"footer", "empty", true},
                                          {"note", "empty", false}};
    ASSERT_EQ(f.view->inputs().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& input = f.view->inputs()[i];
        EXPECT_EQ(input.key, expected[i].key);
        EXPECT_EQ(input.state->placeholder(), expected[i].placeholder) << input.key;
        EXPECT_EQ(input.area(), expected[i].area) << input.key;
        EXPECT_EQ(input.state->text(), "");
    }
    EXPECT_EQ(tovik_document_view_printtemplate::placeholder(field("c", FieldKind::Colour)),
              "#rrggbb");
    // Switches are drawn from the configuration, as is a template of switches only.
    EXPECT_NE(f.find("field-thanks"), nullptr);
    f.choose(3);
    f.frame();
    EXPECT_TRUE(f.view->inputs().empty());
    EXPECT_NE(f.find("template-fields"), nullptr);
    EXPECT_NE(f.find("field-x"), nullptr);
    EXPECT_NE(f.find("field-y"), nullptr);
    // A template without fields has no fields region.
    f.choose(2);
    f.frame();
    EXPECT_EQ(f.find("template-fields"), nullptr);
}

TEST(TemplateInputs, TypingWritesEveryChangeAndKeepsTheEditor) {
    Fixture f;
    const auto before = f.view->input("note")->state.id();
    f.type("note", "Danke");
    EXPECT_EQ(f.config->value("note"), "Danke");
    f.type("note", "!");
    EXPECT_EQ(f.config->value("note"), "Danke!");
    EXPECT_EQ(f.view->input("note")->state.id(), before);
    EXPECT_EQ(f.view->input("note")->state->buffer().selection().head, 6u);
    // Another template's editors, then this one's again with its values.
    f.choose(1);
    EXPECT_EQ(f.view->input("note"), nullptr);
    f.type("accent", "#ff0000");
    f.choose(0);
    EXPECT_EQ(f.view->input("note")->state->text(), "Danke!");
    EXPECT_EQ(f.view->input("accent")->state->text(), "");
    f.choose(1);
    EXPECT_EQ(f.view->input("accent")->state->text(), "#ff0000");
}

TEST(TemplateInputs, TheSwatchFillsWithTheHexColourOfTheValueOrTheDefault) {
    App app;
    const auto t = tovik_gui_next::tokens::Tokens::of(0, true);
    struct Case {
        const char* stored;
        std::optional<std::string> default_value;
        std::optional<tovik_ui::Hsla> fill;
    };
    const auto red = tovik_ui::Hsla::parse_hex("#ff0000");
    const std::vector<Case> cases = {
        {"", "#1f4b99", tovik_ui::Hsla::parse_hex("#1f4b99")},
        {"#ff0000", "#1f4b99", red},
        {"  #f00 ", std::nullopt, red},  // the swatch trims; the value keeps its blanks
        {"#ff000080", std::nullopt, tovik_ui::Hsla::parse_hex("#ff000080")},
        {"red", "#1f4b99", std::nullopt},
        {"#ff00", std::nullopt, tovik_ui::Hsla::parse_hex("#ff00")},
        {"#ff0", std::nullopt, tovik_ui::Hsla::parse_hex("#ff0")},
        {"#ff00000", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const std::vector<Theme> one = {
            theme("klassisch", {field("accent", FieldKind::Colour, c.default_value)})};
        auto config = PrintConfig::make(one, app);
        PrintConfig::set_value(config, "accent", c.stored, app);
        EXPECT_EQ(config->value("accent"), c.stored);
        const auto square =
            tovik_document_view_printtemplate::render::swatch(config.get(), one[0].fields[0], t);
        EXPECT_EQ(square.style.background, c.fill) << '"' << c.stored << '"';
    }
}

TEST(TemplateInputs, ASwitchIsDrawnFromItsDefaultAndAClickStoresTheOtherWord) {
    Fixture f;
    EXPECT_TRUE(f.config->is_on(templates()[0].fields[1]));
    f.click("field-thanks");
    EXPECT_EQ(f.config->value("thanks"), "false");
    f.click("field-thanks");
    EXPECT_EQ(f.config->value("thanks"), "true");
}

TEST(TemplateInputs, APickedImageBecomesTheValueAndANonImageIsRefusedClearly) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tovik-pick-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto png = dir / "logo.png";
    const auto txt = dir / "logo.txt";
    std::ofstream(png, std::ios::binary) << std::string("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16);
    std::ofstream(txt) << "not a picture\n";

    Fixture f;
    std::vector<std::filesystem::path> answer;
    tovik_document::file::set_dialogs(
        f.app, {.open = [&](bool, const std::filesystem::path&) { return answer; }, .save = {}});
    const auto pick = [&](std::vector<std::filesystem::path> chosen) {
        answer = std::move(chosen);
        f.click("pick-logo");
        f.pass(0ms);
    };

    f.pass(1200ms);
    f.made();
    pick({png});
    EXPECT_EQ(f.view->input("logo")->state->text(), png.string());
    EXPECT_EQ(f.config->value("logo"), png.string());
    // The next preview is made with it.
    f.pass(1200ms);
    {
        std::lock_guard lock(f.mutex);
        ASSERT_EQ(f.jobs.size(), 1u);
        EXPECT_EQ(f.jobs[0].values.at("logo"), png.string());
    }

    pick({txt});
    EXPECT_EQ(f.config->value("logo"), png.string());
    EXPECT_EQ(f.view->input("logo")->state->text(), png.string());
    ASSERT_NE(f.find("refusal-logo"), nullptr);
    EXPECT_EQ(f.find("refusal-logo")->all_text(),
              txt.string() + ": not an image file (PNG, JPEG, GIF, WebP or SVG)");

    // Cancelled: nothing changes; typing clears the refusal.
    pick({});
    EXPECT_EQ(f.config->value("logo"), png.string());
    f.type("logo", "x");
    f.frame();
    EXPECT_EQ(f.find("refusal-logo"), nullptr);
    std::filesystem::remove_all(dir);
}

// ---- previews ---------------------------------------------------------------

TEST(TemplatePreviews, AreMadeOnceTheDelayPassedChosenTemplateFirst) {
    Fixture f;
    EXPECT_TRUE(f.view->has_text());
    f.pass(1199ms);
    EXPECT_TRUE(f.made().empty());
    f.pass(1ms);
    EXPECT_EQ(first_then_rest(f.made()), ALL_MADE);
    EXPECT_EQ(f.view->previews().size(), 4u);
    EXPECT_FALSE(f.view->refreshing());
    // Drawing again makes nothing new.
    f.pass(2s);
    EXPECT_TRUE(f.made().empty());
}

TEST(TemplatePreviews, TypingMakesOnlyTheChosenTemplatesPreview1200msAfterTheLastKey) {
    Fixture f;
    f.pass(1200ms);
    f.made();
    f.choose(1);
    f.frame();
    f.pass(2s);
    EXPECT_TRUE(f.made().empty()) << "choosing another template changes no set-up";
    for (const char* key : {"#", "f", "0"}) {
        f.type("accent", key);
        f.frame();
        f.pass(500ms);
    }
    EXPECT_TRUE(f.made().empty());
    f.pass(699ms);
    EXPECT_TRUE(f.made().empty());
    f.pass(1ms);
    std::lock_guard lock(f.mutex);
    ASSERT_EQ(f.jobs.size(), 1u);
    EXPECT_EQ(f.jobs[0].id, "a");
    EXPECT_EQ(f.jobs[0].values, (std::map<std::string, std::string>{{"accent", "#f0"}}));
}

TEST(TemplatePreviews, ATypedChangeUndoneWithinTheDelayMakesNothing) {
    Fixture f;
    f.pass(1200ms);
    f.made();
    f.type("note", "x");
    f.frame();
    f.pass(600ms);
    tovik_ui::TextInput::edit(f.app, f.view->input("note")->state, [&](tovik_ui::EditBuffer& b) {
        b.delete_backward(f.app.text_system(), f.app.now());
    });
    f.frame();
    EXPECT_EQ(f.config->value("note"), "");
    f.pass(2s);
    EXPECT_TRUE(f.made().empty());
    EXPECT_FALSE(f.view->refreshing());
    EXPECT_TRUE(f.view->previews().at("klassisch").setup.values.empty());
}

TEST(TemplatePreviews, AnEditedTextRemakesEveryPreviewChosenFirst) {
    Fixture f;
    f.pass(1200ms);
    f.made();
    f.choose(3);
    Document::set_xml(f.document, f.app, "<Invoice>2</Invoice>", 0);
    f.frame();
    f.pass(1200ms);
    std::lock_guard lock(f.mutex);
    std::vector<std::string> ids;
    for (const auto& j : f.jobs) {
        ids.push_back(j.id);
        EXPECT_EQ(j.text, "<Invoice>2</Invoice>");
    }
    EXPECT_EQ(first_then_rest(ids),
              (std::vector<std::string>{"switches", "a", "bad", "klassisch"}));
}

TEST(TemplatePreviews, NothingIsTypesetBeforeTheDocumentIsLoadedOrWhileItIsEmpty) {
    Fixture f("");
    f.pass(2s);
    EXPECT_TRUE(f.made().empty());
    EXPECT_FALSE(f.view->has_text());
    // Every tile without a preview shows the warning.
    for (const auto& id : ALL) {
        const auto* thumb = f.find("template-" + id + "-preview");
        ASSERT_NE(thumb, nullptr);
        EXPECT_EQ(thumb->children.front().text, "icons/triangle-alert.svg");
    }
    get_mut(f.document).loaded = false;
    Document::set_xml(f.document, f.app, "<Invoice/>", 0);
    f.frame();
    f.pass(2s);
    EXPECT_TRUE(f.made().empty());
    // The read ends: its opened event starts the previews.
    Document::finish(f.document, f.app, tovik_document::Content{.bytes = "", .text = "<Invoice/>"});
    f.frame();
    EXPECT_TRUE(f.view->has_text());
    f.pass(1200ms);
    EXPECT_EQ(first_then_rest(f.made()), ALL_MADE);
}

// The previews of a large invoice are made one at a time: each reads the
// whole invoice, and its typesetting process works on one at a time.
TEST(TemplatePreviews, TheChosenIsMadeAloneThenTheOthersAFewAtATime) {
    std::vector<Theme> many;
    for (const char* id : {"klassisch", "t1", "t2", "t3", "t4", "t5", "t6", "t7"})
        many.push_back(theme(id));
    const std::string large =
        "<Invoice><!--" + std::string(tovik_document_view_printtemplate::preview::LARGE_TEXT, '-') +
        "--></Invoice>";
    struct Case {
        std::string text;
        int fewest, most;
    };
    const Case cases[] = {
        {"<Invoice/>", 2, static_cast<int>(tovik_document_view_printtemplate::preview::JOBS)},
        {large, 1, 1},
    };
    for (const auto& c : cases) {
        Fixture f(c.text, many);
        std::mutex mutex;
        std::vector<std::pair<std::string, int>> started;  // id, jobs running with it
        int running = 0;
        int most = 0;
        get_mut(f.view).set_typesetter([&](const std::string&,
                                           const tovik_print_core::setup::PrintSetup& setup,
                                           bool) -> std::shared_ptr<const tovik_ui::RenderImage> {
            {
                std::lock_guard lock(mutex);
                started.emplace_back(std::string(setup.template_->id), ++running);
                most = std::max(most, running);
            }
            std::this_thread::sleep_for(20ms);
            std::lock_guard lock(mutex);
            --running;
            return nullptr;
        });
        f.pass(1200ms);
        ASSERT_EQ(started.size(), many.size()) << c.text.size();
        EXPECT_EQ(started[0], (std::pair<std::string, int>{"klassisch", 1}));
        EXPECT_GE(most, c.fewest) << c.text.size();
        EXPECT_LE(most, c.most) << c.text.size();
        EXPECT_EQ(f.view->previews().size(), many.size());
        EXPECT_FALSE(f.view->refreshing());
    }
}

TEST(TemplatePreviews, AFailedPreviewShowsTheWarningAndIsTriedAgainOnlyAfterAChange) {
    const std::vector<Theme> list = {theme("klassisch", {field("accent", FieldKind::Colour)}),
                                     theme("bad", {field("logo", FieldKind::Image)})};
    Fixture f("<Invoice/>", list);
    // Pending tiles draw nothing but their breathing background.
    EXPECT_TRUE(f.find("template-bad-preview")->children.empty());
    f.pass(1200ms);
    EXPECT_EQ(f.made(), (std::vector<std::string>{"klassisch", "bad"}));
    const auto* bad = f.find("template-bad-preview");
    EXPECT_EQ(bad->children.front().text, "icons/triangle-alert.svg");
    EXPECT_EQ(f.find("template-klassisch-preview")->children.front().kind,
              tovik_ui::Element::Kind::Image);
    f.pass(5s);
    EXPECT_TRUE(f.made().empty());
    PrintConfig::set_template(f.config, list[1], f.app);
    PrintConfig::set_value(f.config, "logo", "/elsewhere.png", f.app);
    f.frame();
    f.pass(1200ms);
    EXPECT_EQ(f.made(), (std::vector<std::string>{"bad"}));
}

TEST(TemplatePreviews, ReleaseGivesBackEveryImage) {
    Fixture f;
    f.pass(1200ms);
    std::vector<tovik_ui::ImageId> shown;
    for (const auto& id : ALL)
        if (const auto& image = f.view->previews().at(id).image) shown.push_back(image->id);
    ASSERT_EQ(shown.size(), 3u);  // "bad" failed
    for (auto id : shown) EXPECT_TRUE(f.window->has_image(id));
    // A replaced preview gives its image back at once.
    f.type("note", "x");
    f.frame();
    f.pass(1200ms);
    EXPECT_FALSE(f.window->has_image(shown[0]));
    get_mut(f.view).release(f.app);
    EXPECT_TRUE(f.view->previews().empty());
    for (auto id : shown) EXPECT_FALSE(f.window->has_image(id));
}

TEST(TemplatePreviews, TheRendererIsTheOneGivenAtCreation) {
    App app;
    auto document = Document::from_text("<Invoice/>", "t.xml", app);
    auto config = PrintConfig::make(templates(), app);
    auto& window = app.open_window(
        {400, 300}, [](tovik_ui::Window&, App&) { return std::make_shared<Scene>(); });
    EXPECT_TRUE(PrintTemplateView::make(document, config, tovik_page::Renderer::Native, window, app)
                    ->native());
    EXPECT_FALSE(
        PrintTemplateView::make(document, config, tovik_page::Renderer::Portable, window, app)
            ->native());
}

TEST(TemplateView, WithoutTemplatesOnlyTheEmptyStateIsShown) {
    Fixture f("<Invoice/>", std::span<const Theme>{});
    EXPECT_EQ(f.window->tree().all_text(), "No templates built in");
    f.pass(2s);
    EXPECT_TRUE(f.made().empty());
}

TEST(TemplateView, TilesFillRowsAsWideAsTheRegion) {
    Fixture f;
    f.frame();
    EXPECT_EQ(f.find("templates")->children.size(), 1u);  // 900 pixels: all four in a row
    f.window->resize({300, 700});
    f.frame();
    f.frame();  // the rows follow the width of the last layout
    const auto& rows = f.find("templates")->children;
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].children.size(), 2u);
    EXPECT_EQ(rows[0].children[0].id, "template-klassisch");
    EXPECT_EQ(rows[1].children[1].id, "template-switches");
}

// The "Typeset" preset gives the view a column of about 280 pixels by 400 in a
// shorter window: the tiles take the column's height with the settings below
// them, so a whole tile shows above the settings and a click on its lower
// edge chooses it.
TEST(TemplateView, TilesStandWholeAboveTheSettingsInAShortColumn) {
    Fixture f;
    f.window->resize({280, 400});
    f.frame();
    f.frame();
    const auto* view = f.find("print-template-view");
    const auto* tiles = f.find("templates");
    const auto* fields = f.find("template-fields");
    ASSERT_NE(view, nullptr);
    ASSERT_NE(tiles, nullptr);
    ASSERT_NE(fields, nullptr);
    EXPECT_GE(fields->bounds.top() + 0.01f, tiles->bounds.bottom());
    const auto* tile = f.find("template-a");
    ASSERT_NE(tile, nullptr);
    EXPECT_GE(tile->bounds.size.height, 181);
    EXPECT_LE(tile->bounds.bottom(), view->bounds.bottom() + 0.01f);
    EXPECT_LE(tile->bounds.bottom(), fields->bounds.top() + 0.01f);
    f.window->click(
        {tile->bounds.origin.x + tile->bounds.size.width / 2, tile->bounds.bottom() - 24});
    f.app.run_until_idle();
    EXPECT_EQ(f.config->chosen()->id, "a");
}

// The tiles are tab stops in their order: Tab moves from one to the next
// with its ring, Enter chooses the focused one's template.
TEST(TemplateView, TabReachesEveryTileAndEnterChoosesIt) {
    Fixture f;
    const auto press = [&](std::string_view stroke) {
        f.window->key_down({*tovik_ui::Keystroke::parse(stroke), {}});
        f.app.run_until_idle();
        f.frame();
    };
    for (const auto& theme : templates()) {
        press("tab");
        const std::string id = "template-" + std::string(theme.id);
        EXPECT_TRUE(f.window->is_focused(tovik_ui::FocusHandle::named(id))) << id;
        EXPECT_NE(f.find(tovik_gui_next::parts::button::ring_id(id)), nullptr) << id;
    }
    press("shift-tab");
    const auto& before_last = templates()[templates().size() - 2];
    press("enter");
    EXPECT_EQ(f.config->chosen()->id, before_last.id);
    EXPECT_NE(f.find("template-" + std::string(before_last.id) + "-check"), nullptr);
}

TEST(TemplateView, AClickOnATileChoosesItsTemplate) {
    Fixture f;
    f.click("template-a");
    EXPECT_EQ(f.config->chosen()->id, "a");
    EXPECT_NE(f.find("template-a-check"), nullptr);
    EXPECT_EQ(f.find("template-klassisch-check"), nullptr);
}

}  // namespace
