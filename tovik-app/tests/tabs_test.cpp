// The application object headless: tabs, files, the frame's element tree, the
// palette, the close confirmation, commands run for the MCP bridge and the MCP
// state with its port held.

#include <tovik_app/app.hpp>
#include <tovik_app/serve.hpp>
#include <tovik_app/start.hpp>

#include <tovik_app/brand.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/header/set_invoice_number.hpp>
#include <tovik_designsystem/designsystem.hpp>
#include <tovik_document/file.hpp>
#include <tovik_examples/examples.hpp>
#include <tovik_gui_next/hover.hpp>
#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/motion/spec.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/tokens.hpp>
#include <tovik_gui_next/tokens/contrast.hpp>
#include <tovik_invoice_wizard/wizard.hpp>
#include <tovik_print_core/setup.hpp>
#include <tovik_ui/paint.hpp>
#include <tovik_ui/testing/entity_access.hpp>
#include <tovik_ui/text.hpp>
#include <tovik_validation/pool.hpp>
#include <tovik_validation_verify/verify.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <future>
#include <iostream>
#include <thread>

using tovik_ui::testing::get_mut;

namespace {

// While set, fsync of a folder fails in this test program, as on a folder
// the user may write into but not open (mode 0333) or a disk that cannot
// take it.
std::atomic<bool> FOLDER_SYNC_FAILS{false};

}  // namespace

// Stands in for the C library's fsync in this test program.
extern "C" int fsync(int fd) {
    struct stat st {};
    if (FOLDER_SYNC_FAILS && ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        errno = EIO;
        return -1;
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace {

using namespace tovik_app;
namespace fs = std::filesystem;

const fs::path SAMPLE =
    fs::path(TOVIK_ARTEFACTS_DIR) / "samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml";

struct Shell : ::testing::Test {
    std::shared_ptr<tovik_ui::FakeClock> clock = std::make_shared<tovik_ui::FakeClock>();
    tovik_ui::App app{clock, std::make_shared<tovik_ui::Platform>(),
                      std::make_shared<tovik_ui::FakeTextSystem>()};
    Entity<TovikApp> object;
    tovik_ui::Window* window = nullptr;
    fs::path dir;
    std::vector<std::string> asked;  // dialogs shown

    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("tovik-shell-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        // Edits are checked against the validation front, as in the program.
        tovik_validation_verify::install();
        tovik_designsystem::init(app);
        start::keys(app);
        object = TovikApp::make(app, std::make_shared<tovik_validation::pool::ValidatorPool>(
                                         tovik_validation::pool::ValidatorPool::inline_backend()));
        actions::register_main(object, app);
        tovik_document::file::Dialogs d;
        d.open = [this](bool, const fs::path&) {
            asked.push_back("open");
            return std::vector<fs::path>{};
        };
        d.save = [this](const fs::path& in, const std::string& name) -> std::optional<fs::path> {
            asked.push_back("save " + (in / name).string());
            return dir / "saved.xml";
        };
        tovik_document::file::set_dialogs(app, d);
        auto o = object;
        window = &app.open_window({1100, 760}, [o](tovik_ui::Window&, tovik_ui::App&) {
            return std::make_shared<Root>(o);
        });
    }
    void TearDown() override {
        settle();
        fs::remove_all(dir);
    }
    void settle() {
        for (int i = 0; i < 3; ++i) {
            app.wait_background();
            app.run_until_idle();
            app.advance(std::chrono::milliseconds(600));
        }
        app.wait_background();
        app.run_until_idle();
    }
    fs::path copy_sample(const std::string& name) {
        fs::copy_file(SAMPLE, dir / name, fs::copy_options::overwrite_existing);
        return dir / name;
    }
    const tovik_ui::Element& frame() {
        window->draw();
        return window->tree();
    }
    bool has(std::string_view id) { return frame().find(id) != nullptr; }
    // One tab open, changed and being saved; the window's quit sets `quit`.
    void saving_a_changed_tab(bool& quit) {
        get_mut(object).open_paths({copy_sample("a.xml")}, *window, app);
        settle();
        tovik_document::Document::set_xml(object->tabs[0].document, app, "<changed/>", 1);
        tovik_document::Document::save(object->tabs[0].document, app);
        ASSERT_TRUE(object->tabs[0].document->saving);
        get_mut(object).quit = [&quit](tovik_ui::App&) { quit = true; };
    }
    bool key(std::string_view binding) {
        auto k = tovik_ui::Keystroke::parse(binding);
        return window->key_down({*k, ""});
    }
};

TEST_F(Shell, NoTabShowsTheStartScreenAndOnlyTheMcpItem) {
    for (const char* id : {"navigation", "appearance", "start-new", "start-open", "sdk", "mcp"})
        EXPECT_TRUE(has(id)) << id;
    for (const char* id :
         {"save", "save-as", "views", "preset-All", "verdict", "commands", "title"})
        EXPECT_FALSE(has(id)) << id;
    EXPECT_EQ(object->nav_mode, NavMode::Hidden);
    EXPECT_EQ(frame().find("mcp")->all_text(), "MCP …");
}

// The text elements of a subtree, in tree order.
void texts_of(const tovik_ui::Element& e, std::vector<const tovik_ui::Element*>& out) {
    if (e.kind == tovik_ui::Element::Kind::Text) out.push_back(&e);
    for (const auto& c : e.children) texts_of(c, out);
}

TEST_F(Shell, TheStartMarkDrawsItselfOnOnceThenStands) {
    using namespace std::chrono_literals;
    auto strokes = [&] {
        tovik_ui::RecordingPainter p;
        window->draw(&p);
        return p.all<tovik_ui::RecordingPainter::StrokeOp>();
    };
    struct Step {
        std::chrono::milliseconds at;  // since the first frame
        std::size_t strokes;
        std::size_t dashed;  // strokes still growing
    };
    // The circle starts alone; at half time (the curve is symmetric) the first
    // two strokes grow; at the end all four stand complete.
    const Step steps[] = {{0ms, 0, 0}, {300ms, 1, 1}, {900ms, 2, 2}, {1900ms, 4, 0}};
    std::chrono::milliseconds now{0};
    for (const Step& s : steps) {
        app.advance(s.at - now);
        now = s.at;
        const auto ops = strokes();
        EXPECT_EQ(ops.size(), s.strokes) << s.at.count();
        EXPECT_EQ(std::count_if(ops.begin(), ops.end(),
                                [](const auto& op) {
                                    // Dashes [drawn, whole]: short of the whole by a visible bit.
                                    const auto& d = op.stroke.dashes;
                                    return !d.empty() && d[0] < d[1] - 0.05f;
                                }),
                  static_cast<long>(s.dashed))
            << s.at.count();
    }
    // Once a document was opened, the start screen comes back with the
    // finished mark at once.
    get_mut(object).open_paths({copy_sample("a.xml")}, *window, app);
    settle();
    get_mut(object).close_file(0, *window, app);
    ASSERT_TRUE(object->tabs.empty());
    EXPECT_EQ(strokes().size(), 4u);
}

TEST_F(Shell, TheStartScreenPaintsItsSweepAloneUntilMotionIsReducedAndARestingTabDrawsNothing) {
    using namespace std::chrono_literals;
    const auto t = tovik_gui_next::tokens::Tokens::current(app);
    const auto sdk_colours = [this] {
        std::vector<const tovik_ui::Element*> chars;
        texts_of(*window->tree().find("sdk"), chars);
        std::vector<tovik_ui::Hsla> colours;
        for (const auto* c : chars) colours.push_back(c->text_style.colour);
        return colours;
    };
    frame();
    app.advance(3s);
    frame();
    // Once the mark stands, the SDK line sweeps on without frames: the line
    // alone is painted again, about 20 times a second, in the phase of its
    // instant.
    EXPECT_FALSE(window->needs_frame());
    const auto frames = window->frame_count();
    const auto repaints = window->repaint_count();
    app.advance(1s);
    EXPECT_EQ(window->frame_count(), frames);
    EXPECT_EQ(window->repaint_count() - repaints, 20u);
    {
        const auto colours = sdk_colours();
        ASSERT_EQ(colours.size(), 13u);  // "MORVEL", "Sdk", "0.1" and the party popper
        const float phase = tovik_app::brand::sdk_phase_at(app.now(), object->started);
        for (std::size_t i = 0; i < 12; ++i)
            EXPECT_EQ(colours[i], tovik_app::brand::sdk_ink(t, i / 11.0f, phase)) << i;
        EXPECT_EQ(colours[12], t.text[0]);
    }
    // Under reduced motion the line stands at its first phase and nothing is
    // painted again.
    app.set_global(tovik_gui_next::motion::ReducedMotion{true});
    frame();
    EXPECT_FALSE(window->needs_frame());
    const auto standing = window->repaint_count();
    app.advance(1s);
    EXPECT_EQ(window->repaint_count(), standing);
    std::vector<const tovik_ui::Element*> chars;
    texts_of(*frame().find("sdk"), chars);
    ASSERT_EQ(chars.size(), 13u);
    EXPECT_EQ(chars[0]->text, "M");
    EXPECT_EQ(chars[12]->text, "🎉");
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(chars[i]->text_style.colour, tovik_app::brand::sdk_ink(t, i / 11.0f, 0)) << i;
    EXPECT_EQ(chars[0]->text_style.colour, tovik_app::commands::pink(t));
    EXPECT_EQ(chars[12]->text_style.colour, t.text[0]);
    app.set_global(tovik_gui_next::motion::ReducedMotion{false});

    // A tab at rest draws nothing by itself; the brand sweep every 15 s paints
    // the wordmark again while it runs, with one frame for its start, and
    // then stops.
    get_mut(object).open_paths({copy_sample("a.xml")}, *window, app);
    settle();
    frame();
    app.advance(1s);
    frame();
    EXPECT_FALSE(window->needs_frame()) << "nothing moves";
    const auto before = window->repaint_count();
    app.advance(1s);
    EXPECT_EQ(window->repaint_count(), before) << "nothing is painted again";
    object->start_sweeps(app);
    app.advance(15s);
    ASSERT_TRUE(object->sweep_at);
    EXPECT_TRUE(window->needs_frame());
    frame();
    EXPECT_FALSE(window->needs_frame()) << "the sweep runs without frames";
    const auto sweep_frames = window->frame_count();
    app.advance(1s);
    EXPECT_GT(window->repaint_count(), before + 10);
    const auto swept = window->repaint_count();
    app.advance(1s);
    EXPECT_EQ(window->repaint_count(), swept) << "the sweep is over";
    EXPECT_EQ(window->frame_count(), sweep_frames);
}

TEST_F(Shell, OneFileIsOneTabHoweverItIsNamed) {
    const fs::path a = copy_sample("a.xml"), b = copy_sample("b.xml");
    get_mut(object).open_paths({a, b}, *window, app);
    EXPECT_EQ(object->tabs.size(), 2u);
    EXPECT_EQ(object->active, 1u);
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    get_mut(object).open_paths({"a.xml", dir / "." / "a.xml", fs::path(dir.string() + "//a.xml")},
                               *window, app);
    fs::current_path(here);
    EXPECT_EQ(object->tabs.size(), 2u);
    EXPECT_EQ(object->active, 0u);
    settle();
    EXPECT_EQ(object->nav_mode, NavMode::Wide);
}

// A folder given to open (dropped on the window) opens no tab; one sentence
// says why, and the next open takes it away.
TEST_F(Shell, AFolderIsRefusedWithOneSentence) {
    const fs::path folder = dir / "Rechnungen";
    fs::create_directories(folder);
    get_mut(object).open_paths({folder}, *window, app);
    EXPECT_TRUE(object->tabs.empty());
    const auto* said = frame().find("open-refusal");
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->all_text(), "Rechnungen is a folder: only files can be opened.");
    // Beside a file, the file still opens.
    get_mut(object).open_paths({folder, copy_sample("a.xml")}, *window, app);
    EXPECT_EQ(object->tabs.size(), 1u);
    EXPECT_NE(frame().find("open-refusal"), nullptr);
    get_mut(object).open_paths({copy_sample("b.xml")}, *window, app);
    EXPECT_EQ(object->tabs.size(), 2u);
    EXPECT_EQ(frame().find("open-refusal"), nullptr);
}

// Only the views in sight keep what drawing alone needs: the page images of
// the prints and PDFs, and the form's inputs.
TEST_F(Shell, OnlyViewsInSightKeepWhatDrawingNeeds) {
    get_mut(object).open_paths({copy_sample("a.xml"), copy_sample("b.xml")}, *window, app);
    settle();
    frame();
    settle();
    const auto& tabs = object->tabs;
    ASSERT_EQ(tabs.size(), 2u);
    EXPECT_FALSE(tabs[0].print->in_sight());
    EXPECT_TRUE(tabs[1].print->in_sight());
    EXPECT_FALSE(tabs[0].pdf->in_sight());
    EXPECT_TRUE(tabs[1].pdf->in_sight());
    if (const auto* p = tabs[0].print->shown()) {
        EXPECT_EQ(p->image, nullptr);
    }
    // The first tab's form was never in sight: it made no inputs.
    EXPECT_FALSE(tabs[0].form->in_sight());
    EXPECT_TRUE(tabs[0].form->input_count() == 0);
    EXPECT_FALSE(tabs[0].form->sections().empty());
    EXPECT_FALSE(tabs[1].form->input_count() == 0);

    // A click on the first file's row shows its views at the next frame.
    app.update(object, [](TovikApp& o, tovik_ui::App&) { o.active = 0; });
    frame();
    settle();
    EXPECT_EQ(object->active, 0u);
    EXPECT_TRUE(tabs[0].print->in_sight());
    EXPECT_FALSE(tabs[1].print->in_sight());
    EXPECT_TRUE(tabs[0].pdf->in_sight());
    EXPECT_FALSE(tabs[1].pdf->in_sight());
    ASSERT_NE(tabs[0].print->shown(), nullptr);
    if (const auto* p = tabs[0].print->shown()) {
        EXPECT_NE(p->image, nullptr);
    }
    if (const auto* p = tabs[1].print->shown()) {
        EXPECT_EQ(p->image, nullptr);
    }
    EXPECT_FALSE(tabs[0].form->input_count() == 0);
    EXPECT_TRUE(tabs[1].form->input_count() == 0);

    // A view in a window of its own stays in sight whichever tab is active.
    get_mut(object).detach_view(ViewKind::Typeset, app);
    get_mut(object).detach_view(ViewKind::Form, app);
    app.update(object, [](TovikApp& o, tovik_ui::App&) { o.active = 1; });
    frame();
    settle();
    EXPECT_TRUE(tabs[0].print->in_sight());
    EXPECT_TRUE(tabs[1].print->in_sight());
    EXPECT_FALSE(tabs[0].form->input_count() == 0);
    EXPECT_FALSE(tabs[1].form->input_count() == 0);

    // Closing the first tab moves the second to its place, in sight.
    get_mut(object).close_tab(0, app);
    frame();
    settle();
    ASSERT_EQ(tabs.size(), 1u);
    EXPECT_TRUE(tabs[0].print->in_sight());
    EXPECT_TRUE(tabs[0].form->in_sight());
}

TEST_F(Shell, ATabGetsItsLayoutWhenReadAndItsFrame) {
    get_mut(object).open_paths({copy_sample("a.xml")}, *window, app);
    EXPECT_TRUE(has("save"));
    EXPECT_EQ(frame().find("main")->all_text().find("Loading …") != std::string::npos, true);
    settle();
    const Tab& tab = object->tabs[0];
    EXPECT_EQ(tab.layout.columns, (std::vector<ViewKind>{ViewKind::Typeset, ViewKind::Form}));
    EXPECT_EQ(tab.layout.dock, ViewKind::Validation);
    for (const char* id : {"title", "save", "save-as", "views", "preset-Pages + Form", "verdict",
                           "commands", "source-kind", "columns", "rows", "file-0", "close-file-0"})
        EXPECT_TRUE(has(id)) << id;
    EXPECT_EQ(frame().find("title")->all_text(), "a.xml");
    EXPECT_EQ(frame().find("source-kind")->all_text(), "XML");
    // The check ran on the pool and the status bar shows its verdict.
    EXPECT_NE(object->tabs[0].report->state(), tovik_document_view_report::Check::Running);
    EXPECT_EQ(frame().find("verdict")->all_text(), object->tabs[0].report->verdict());
    EXPECT_NE(object->tabs[0].report->verdict(), "Checking");
}

// The icons drawn in an element's subtree, by asset path.
std::vector<std::string> icons_in(const tovik_ui::Element& e) {
    std::vector<std::string> out;
    if (e.kind == tovik_ui::Element::Kind::Svg) out.push_back(e.text);
    for (const auto& c : e.children)
        for (auto& i : icons_in(c)) out.push_back(std::move(i));
    return out;
}

TEST_F(Shell, TheStatusBarKeepsTheVerdictAndMarksTheCheckOfAChangedText) {
    get_mut(object).open_paths({copy_sample("a.xml")}, *window, app);
    settle();
    const std::string before = object->tabs[0].report->verdict();
    EXPECT_EQ(icons_in(*frame().find("verdict")),
              std::vector<std::string>{"icons/circle-check.svg"});
    tovik_document::Document::run(
        object->tabs[0].document, app,
        tovik_commands::meta::Meta(
            tovik_commands::meta::set_invoice_number::SetInvoiceNumber{"TEST-43"}),
        std::nullopt);
    EXPECT_EQ(frame().find("verdict")->all_text(), before);
    EXPECT_EQ(icons_in(*frame().find("verdict")), std::vector<std::string>{"icons/loader.svg"});
    settle();
    EXPECT_EQ(icons_in(*frame().find("verdict")),
              std::vector<std::string>{"icons/circle-check.svg"});
}

TEST_F(Shell, ACommandForTheTabComesBackRanAndCtrlSWritesIt) {
    const fs::path a = copy_sample("a.xml");
    get_mut(object).open_paths({a}, *window, app);
    settle();
    std::optional<std::optional<std::string>> reply;
    get_mut(object).run_in_a_tab(
        object->tabs[0].document.id(),
        tovik_commands::meta::Meta(
            tovik_commands::meta::set_invoice_number::SetInvoiceNumber{"TEST-42"}),
        [&](std::optional<std::string> refusal) { reply = refusal; }, app);
    ASSERT_TRUE(reply);
    EXPECT_FALSE(*reply);
    EXPECT_TRUE(object->tabs[0].document->dirty());
    EXPECT_EQ(object->tabs[0].commands->count(), 1u);
    EXPECT_TRUE(has("dirty"));

    EXPECT_TRUE(key("ctrl-s"));
    settle();
    EXPECT_FALSE(object->tabs[0].document->dirty());
    const auto written = *tovik_document::file::read(a);
    EXPECT_NE(written.find("TEST-42"), std::string::npos);
    EXPECT_FALSE(fs::exists(tovik_document::file::temporary(a)));

    std::optional<std::optional<std::string>> gone;
    get_mut(object).run_in_a_tab(
        999999,
        tovik_commands::meta::Meta(tovik_commands::meta::set_invoice_number::SetInvoiceNumber{"X"}),
        [&](std::optional<std::string> refusal) { gone = refusal; }, app);
    ASSERT_TRUE(gone && *gone);
    EXPECT_EQ(**gone, "that tab is not open in the window any more");
}

TEST_F(Shell, WhileAnEarlierStateIsShownTheEditingViewsWaitAndARunGoesToTheEnd) {
    const fs::path a = copy_sample("a.xml");
    get_mut(object).open_paths({a}, *window, app);
    settle();
    auto run = [&](const char* number) {
        std::optional<std::optional<std::string>> reply;
        get_mut(object).run_in_a_tab(
            object->tabs[0].document.id(),
            tovik_commands::meta::Meta(
                tovik_commands::meta::set_invoice_number::SetInvoiceNumber{number}),
            [&](std::optional<std::string> refusal) { reply = refusal; }, app);
        return reply;
    };
    ASSERT_TRUE(run("A-1"));
    ASSERT_TRUE(run("A-2"));
    auto& commands = object->tabs[0].commands;
    const std::string end = object->tabs[0].document->text();
    // No note while the log is at its end.
    EXPECT_FALSE(has("back-to-end-validation"));
    get_mut(commands).watch(tovik_document_view_commands::Position::arrived(), false, app);
    EXPECT_EQ(object->tabs[0].document->text().find("A-2"), std::string::npos);
    // The editing views in sight are covered under a note naming the shown state.
    ASSERT_TRUE(has("back-to-end-validation"));
    EXPECT_TRUE(has("held-validation"));
    EXPECT_NE(frame().all_text().find("This view shows the document as it arrived and takes no "
                                      "edits."),
              std::string::npos);
    const auto* button = frame().find("back-to-end-validation");
    const tovik_ui::Point p{button->bounds.origin.x + 2, button->bounds.origin.y + 2};
    window->mouse_down(p);
    window->mouse_up(p);
    EXPECT_FALSE(commands->detour());
    EXPECT_EQ(object->tabs[0].document->text(), end);
    EXPECT_FALSE(has("held-validation"));

    // A command sent from outside while an earlier state is shown goes to the
    // end of the log; no command is lost.
    get_mut(commands).watch(tovik_document_view_commands::Position::after_command(1), false, app);
    const auto reply = run("A-3");
    ASSERT_TRUE(reply);
    EXPECT_FALSE(*reply);
    EXPECT_FALSE(commands->detour());
    EXPECT_EQ(commands->count(), 3u);
    EXPECT_NE(object->tabs[0].document->text().find("A-3"), std::string::npos);
}

// A command is unsaved until a file holds it, whichever state of the log the
// tab shows: closing asks while the shown state is the one on disk, and
// Ctrl-S while an earlier state is shown writes the end of the log.
TEST_F(Shell, AnEarlierStateShownIsNeverTakenForTheSavedOne) {
    struct Case {
        const char* name;
        tovik_document_view_commands::Position shown;
        bool save;
        bool asks_on_close;
    };
    const Case cases[] = {
        {"arrived, not saved", tovik_document_view_commands::Position::arrived(), false, true},
        {"after #1, saved", tovik_document_view_commands::Position::after_command(1), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path a = copy_sample("a.xml");
        get_mut(object).open_paths({a}, *window, app);
        settle();
        for (const char* number : {"A-1", "A-2"})
            get_mut(object).run_in_a_tab(
                object->tabs[0].document.id(),
                tovik_commands::meta::Meta(
                    tovik_commands::meta::set_invoice_number::SetInvoiceNumber{number}),
                [](std::optional<std::string>) {}, app);
        get_mut(object->tabs[0].commands).watch(c.shown, false, app);
        ASSERT_EQ(object->tabs[0].document->text().find("A-2"), std::string::npos);
        EXPECT_TRUE(object->tabs[0].document->dirty());
        if (c.save) {
            EXPECT_TRUE(key("ctrl-s"));
            settle();
            EXPECT_NE(tovik_document::file::read(a)->find("<cbc:ID>A-2</cbc:ID>"),
                      std::string::npos);
        }
        EXPECT_EQ(object->tabs[0].document->dirty(), c.asks_on_close);
        get_mut(object).close_file(0, *window, app);
        EXPECT_EQ(object->confirm.has_value(), c.asks_on_close);
        if (object->confirm) get_mut(object).answer_confirm(true, app);
        EXPECT_TRUE(object->tabs.empty());
    }
}

// Another program wrote the tab's file since it was read: Ctrl-S asks before
// writing over it, and does what the answer says; a clean tab writes nothing.
TEST_F(Shell, SavingOverAFileAnotherProgramChangedAsksFirst) {
    struct Case {
        const char* name;
        bool edited;
        std::optional<OnDisk> answer;  // none: no question
        bool file_is_theirs;
        bool dirty_after;
    };
    const Case cases[] = {
        {"clean", false, std::nullopt, true, false},
        {"overwrite", true, OnDisk::Overwrite, false, false},
        {"reload", true, OnDisk::Reload, true, false},
        {"cancel", true, OnDisk::Cancel, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path a = copy_sample(std::string(c.name) + ".xml");
        get_mut(object).open_paths({a}, *window, app);
        settle();
        if (c.edited)
            get_mut(object).run_in_a_tab(
                object->tabs[0].document.id(),
                tovik_commands::meta::Meta(
                    tovik_commands::meta::set_invoice_number::SetInvoiceNumber{"MINE-1"}),
                [](std::optional<std::string>) {}, app);
        std::string theirs = *tovik_document::file::read(a);
        theirs.replace(theirs.find("<cbc:ID>"), 8, "<cbc:ID>THEIRS-");
        ASSERT_TRUE(tovik_document::file::write(a, theirs));

        EXPECT_TRUE(key("ctrl-s"));
        settle();
        EXPECT_EQ(*tovik_document::file::read(a), theirs) << "nothing written unasked";
        ASSERT_EQ(object->confirm.has_value(), c.answer.has_value());
        if (c.answer) {
            ASSERT_TRUE(has("disk-confirm"));
            EXPECT_NE(
                frame()
                    .find("disk-confirm")
                    ->all_text()
                    .find(std::string(c.name) + ".xml was changed on disk by another program."),
                std::string::npos);
            get_mut(object).answer_on_disk(*c.answer, app);
            settle();
        }
        const std::string on_disk = *tovik_document::file::read(a);
        EXPECT_EQ(on_disk == theirs, c.file_is_theirs);
        if (!c.file_is_theirs) {
            EXPECT_NE(on_disk.find("MINE-1"), std::string::npos);
        }
        EXPECT_EQ(object->tabs[0].document->dirty(), c.dirty_after);
        if (c.answer == OnDisk::Reload) {
            EXPECT_EQ(object->tabs[0].document->text(), theirs);
        }
        EXPECT_FALSE(has("disk-confirm"));
        get_mut(object).close_tab(0, app);
    }
}

TEST_F(Shell, ARefusedCommandLeavesTheDocumentAsItWas) {
    get_mut(object).open_new("<NoInvoice/>", "New invoice", *window, app);
    const EntityId tab = object->tabs[0].document.id();
    std::optional<std::optional<std::string>> reply;
    get_mut(object).run_in_a_tab(
        tab,
        tovik_commands::meta::Meta(tovik_commands::meta::set_invoice_number::SetInvoiceNumber{"1"}),
        [&](std::optional<std::string> refusal) { reply = refusal; }, app);
    ASSERT_TRUE(reply && *reply);
    EXPECT_FALSE((*reply)->empty());
    EXPECT_EQ(object->tabs[0].document->text(), "<NoInvoice/>");
}

TEST_F(Shell, TheCommandsViewRefusesACommandThatBreaksARuleAndNamesIt) {
    get_mut(object).open_paths({copy_sample("a.xml")}, *window, app);
    settle();
    const std::string before = object->tabs[0].document->text();
    auto run = [&](std::string_view tool, std::string_view arguments) {
        auto command = tovik_commands::meta::Meta::from_tool_text(tool, arguments);
        EXPECT_TRUE(command) << tool;
        std::optional<std::optional<std::string>> reply;
        get_mut(object).run_in_a_tab(
            object->tabs[0].document.id(), std::move(*command),
            [&](std::optional<std::string> refusal) { reply = refusal; }, app);
        EXPECT_TRUE(reply) << tool;
        return reply.value_or(std::nullopt);
    };
    // An exempt line without an exempt breakdown entry.
    const auto refusal = run("set_line_vat", R"({"line": "1", "category_code": "E", "rate": "0"})");
    ASSERT_TRUE(refusal);
    EXPECT_NE(refusal->find("BR-E-10"), std::string::npos) << *refusal;
    EXPECT_EQ(object->tabs[0].document->text(), before);
    EXPECT_FALSE(object->tabs[0].document->dirty());
    // A raw write is never refused by the check.
    const auto raw = run("set_field", R"({"key": "/BT-5", "text": "ZZZ"})");
    EXPECT_FALSE(raw) << raw.value_or("");
    EXPECT_NE(object->tabs[0].document->text().find(">ZZZ<"), std::string::npos);
}

TEST_F(Shell, ClosingADirtyTabAsksAndDiscardClosesTheOneAskedAbout) {
    get_mut(object).open_paths({copy_sample("a.xml"), copy_sample("b.xml")}, *window, app);
    settle();
    tovik_document::Document::set_xml(object->tabs[0].document, app, "<changed/>", 1);
    get_mut(object).close_file(1, *window, app);  // clean: closes at once
    EXPECT_EQ(object->tabs.size(), 1u);
    get_mut(object).close_file(0, *window, app);
    ASSERT_TRUE(object->confirm);
    EXPECT_NE(frame().find("close-confirm")->all_text().find("a.xml has unsaved changes."),
              std::string::npos);
    get_mut(object).answer_confirm(false, app);
    EXPECT_EQ(object->tabs.size(), 1u);
    get_mut(object).close_file(0, *window, app);
    get_mut(object).answer_confirm(true, app);
    EXPECT_TRUE(object->tabs.empty());
    EXPECT_FALSE(object->active);
    EXPECT_EQ(object->nav_mode, NavMode::Hidden);
    EXPECT_TRUE(has("start-new"));
}

TEST_F(Shell, ClosingTheWindowWithUnsavedTabsAsks) {
    get_mut(object).open_paths({copy_sample("a.xml")}, *window, app);
    settle();
    EXPECT_TRUE(get_mut(object).may_quit(app));  // nothing unsaved
    tovik_document::Document::set_xml(object->tabs[0].document, app, "<changed/>", 1);
    bool quit = false;
    get_mut(object).quit = [&](tovik_ui::App&) { quit = true; };
    EXPECT_FALSE(get_mut(object).may_quit(app));
    ASSERT_TRUE(object->confirm);
    EXPECT_TRUE(has("close-discard"));
    get_mut(object).answer_confirm(false, app);
    EXPECT_FALSE(quit);
    EXPECT_FALSE(get_mut(object).may_quit(app));
    get_mut(object).answer_confirm(true, app);
    EXPECT_TRUE(quit);
}

// What the keys, closing the window and an agent's list do right after
// typing into the form, without the pause the form waits for: the typed value
// lands first and each acts on it, on a short invoice and on one above the length read at once
// (an invoice with a PDF of its own), whose commands are worked out in the
// background.
TEST_F(Shell, KeysAndClosingTheWindowRightAfterTypingActOnTheTypedValue) {
    start::guard_close(object, *window);
    bool quit = false;
    get_mut(object).quit = [&](tovik_ui::App&) { quit = true; };
    const std::string small = *tovik_document::file::read(SAMPLE);
    std::string large = small;
    large.insert(large.find("<cac:AccountingSupplierParty>"),
                 "<cac:AdditionalDocumentReference><cbc:ID>ATT-1</cbc:ID><cac:Attachment>"
                 "<cbc:EmbeddedDocumentBinaryObject mimeCode=\"application/pdf\" "
                 "filename=\"a.pdf\">" +
                     std::string(400 * 1024, 'A') +
                     "</cbc:EmbeddedDocumentBinaryObject></cac:Attachment>"
                     "</cac:AdditionalDocumentReference>");
    ASSERT_GT(large.size(), tovik_document::READ_AT_ONCE);
    namespace bridge = tovik_mcp::bridge;
    auto listed = std::make_shared<bridge::Slot<std::vector<tovik_mcp::tabs::Tab>>>();
    enum class Then { AsksToQuit, AsksToClose, Saved, Listed };
    struct Case {
        const char* name;
        std::function<void()> act;
        Then then;
    };
    const std::vector<Case> cases = {
        {"Ctrl-Q", [&] { EXPECT_TRUE(key("secondary-q")); }, Then::AsksToQuit},
        {"closing the window", [&] { EXPECT_FALSE(window->close_guard(*window, app)); },
         Then::AsksToQuit},
        {"Ctrl-W", [&] { EXPECT_TRUE(key("secondary-w")); }, Then::AsksToClose},
        {"Ctrl-S", [&] { EXPECT_TRUE(key("secondary-s")); }, Then::Saved},
        {"an agent's list",
         [&] {
             listed = std::make_shared<bridge::Slot<std::vector<tovik_mcp::tabs::Tab>>>();
             start::answer(object,
                           bridge::Open{bridge::Reply<std::vector<tovik_mcp::tabs::Tab>>(listed)},
                           app);
         },
         Then::Listed},
    };
    for (const std::string* text : {&small, static_cast<const std::string*>(&large)}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(fmt::format("{} on {} bytes", c.name, text->size()));
            quit = false;
            const fs::path path = dir / "a.xml";
            std::ofstream(path, std::ios::binary) << *text;
            get_mut(object).open_paths({path}, *window, app);
            settle();
            ASSERT_EQ(object->tabs.size(), 1u);
            const auto document = object->tabs[0].document;
            ASSERT_GT(object->tabs[0].form->input_count(), 0u);
            tovik_document::Document::show_form(document, app, "/BT-1");
            app.run_until_idle();
            for (const char* k : {"end", "9"})
                window->key_down({*tovik_ui::Keystroke::parse(k), k[1] ? "" : k});
            ASSERT_TRUE(document->unsettled());
            c.act();
            EXPECT_FALSE(quit);
            settle();
            EXPECT_FALSE(quit);
            EXPECT_NE(document->text().find("<cbc:ID>121151189</cbc:ID>"), std::string::npos);
            switch (c.then) {
                case Then::AsksToQuit:
                case Then::AsksToClose:
                    EXPECT_TRUE(object->confirm);
                    if (!object->confirm) break;
                    EXPECT_EQ(object->confirm->quitting, c.then == Then::AsksToQuit);
                    EXPECT_EQ(object->confirm->name, "a.xml");
                    EXPECT_TRUE(has("close-discard"));
                    get_mut(object).answer_confirm(false, app);
                    break;
                case Then::Saved:
                    EXPECT_FALSE(object->confirm);
                    EXPECT_FALSE(document->dirty());
                    EXPECT_NE(tovik_document::file::read(path)->find("<cbc:ID>121151189</cbc:ID>"),
                              std::string::npos);
                    break;
                case Then::Listed: {
                    auto list =
                        listed->receive(bridge::system_clock(),
                                        std::chrono::steady_clock::now() + std::chrono::seconds(5));
                    ASSERT_TRUE(list);
                    ASSERT_EQ(list->size(), 1u);
                    ASSERT_TRUE((*list)[0].shared);
                    EXPECT_NE((*list)[0].shared->find("<cbc:ID>121151189</cbc:ID>"),
                              std::string::npos);
                    EXPECT_TRUE((*list)[0].unsaved);
                    break;
                }
            }
            EXPECT_EQ(object->tabs.size(), 1u);
            while (!object->tabs.empty()) get_mut(object).close_tab(0, app);
            settle();
        }
    }
}

// A date typed into its field is taken as the field is left by Tab, as
// Enter takes it, and a date typed and not left yet is taken by Ctrl-S and
// asked about by Ctrl-W and Ctrl-Q; a text that is no date keeps the keys
// on Tab, with its refusal, and closing asks about it.
TEST_F(Shell, ADateTypedIntoItsFieldIsTakenByTabAndCountsForSaveCloseAndQuit) {
    start::guard_close(object, *window);
    bool quit = false;
    get_mut(object).quit = [&](tovik_ui::App&) { quit = true; };
    const fs::path cii =
        fs::path(TOVIK_ARTEFACTS_DIR) / "samples/cen-en16931/cii/examples/CII_example1.xml";
    struct Field {
        const char* name;
        fs::path sample;
        const char* term;
        const char* written;  // 12.01.2015 as the syntax writes it
    };
    const std::vector<Field> fields = {
        {"UBL BT-2", SAMPLE, "/BT-2", "<cbc:IssueDate>2015-01-12</cbc:IssueDate>"},
        {"CII BT-2", cii, "/BT-2", ">20150112</udt:DateTimeString>\n        </ram:IssueDateTime>"},
        {"CII BT-9", cii, "/BT-9", ">20150112</udt:DateTimeString></ram:DueDateDateTime>"},
    };
    enum class Then { Kept, Saved, AsksToClose, AsksToQuit };
    struct Case {
        const char* name;
        const char* typed;
        std::vector<const char*> keys;  // after the typing, through the window
        Then then;
    };
    const std::vector<Case> cases = {
        {"Tab", "12.01.2015", {"tab"}, Then::Kept},
        {"Tab, Ctrl-S", "12.01.2015", {"tab", "secondary-s"}, Then::Saved},
        {"Ctrl-S", "12.01.2015", {"secondary-s"}, Then::Saved},
        {"Ctrl-W", "12.01.2015", {"secondary-w"}, Then::AsksToClose},
        {"Ctrl-Q", "12.01.2015", {"secondary-q"}, Then::AsksToQuit},
        {"a text that is no date, Tab, Ctrl-W",
         "32.01.2015",
         {"tab", "secondary-w"},
         Then::AsksToClose},
        {"a text that is no date, Ctrl-Q", "32.01.2015", {"secondary-q"}, Then::AsksToQuit},
    };
    for (const Field& f : fields) {
        for (const Case& c : cases) {
            SCOPED_TRACE(fmt::format("{}: {}", f.name, c.name));
            quit = false;
            const fs::path path = dir / "a.xml";
            fs::copy_file(f.sample, path, fs::copy_options::overwrite_existing);
            const std::string before = *tovik_document::file::read(path);
            get_mut(object).open_paths({path}, *window, app);
            settle();
            ASSERT_EQ(object->tabs.size(), 1u);
            const auto document = object->tabs[0].document;
            tovik_document::Document::show_form(document, app, f.term);
            app.run_until_idle();
            frame();
            const auto focused = window->focused();
            ASSERT_TRUE(focused);
            for (const char* ch = c.typed; *ch; ++ch) {
                const std::string one(1, *ch);
                window->key_down({*tovik_ui::Keystroke::parse(one), one});
            }
            frame();
            const bool date = std::string_view(c.typed) != "32.01.2015";
            for (const char* k : c.keys) {
                EXPECT_TRUE(key(k)) << k;
                frame();
                // A refused text keeps the keys and shows why.
                if (std::string_view(k) == "tab") {
                    EXPECT_EQ(window->focused() == focused, !date);
                    EXPECT_EQ(frame().all_text().find(fmt::format(
                                  "{} is not a date", std::string_view(f.term).substr(1))) !=
                                  std::string::npos,
                              !date);
                }
            }
            EXPECT_FALSE(quit);
            settle();
            EXPECT_FALSE(quit);
            EXPECT_EQ(document->text().find(f.written) != std::string::npos, date);
            const std::string on_disk = *tovik_document::file::read(path);
            EXPECT_EQ(on_disk.find(f.written) != std::string::npos, c.then == Then::Saved);
            switch (c.then) {
                case Then::Kept:
                    EXPECT_FALSE(object->confirm);
                    EXPECT_TRUE(document->dirty());
                    EXPECT_EQ(on_disk, before);
                    break;
                case Then::Saved:
                    EXPECT_FALSE(object->confirm);
                    EXPECT_FALSE(document->dirty());
                    break;
                case Then::AsksToClose:
                case Then::AsksToQuit:
                    EXPECT_EQ(on_disk, before);
                    ASSERT_TRUE(object->confirm);
                    EXPECT_EQ(object->confirm->quitting, c.then == Then::AsksToQuit);
                    EXPECT_EQ(object->confirm->name, "a.xml");
                    get_mut(object).answer_confirm(false, app);
                    break;
            }
            EXPECT_EQ(object->tabs.size(), 1u);
            while (!object->tabs.empty()) get_mut(object).close_tab(0, app);
            settle();
        }
    }
}

// Every control that can hold keys typed and not taken yet: typed into, then
// Ctrl-S, Ctrl-W or Ctrl-Q through the window's keys. What a save can write
// is in the file; what it cannot (a command composed and not run, values in
// the new-invoice wizard) makes closing and quitting ask. A search typed
// into the console names nothing to keep, and the print set-up takes every
// key as it comes (it lives with the tab and is not saved).
TEST_F(Shell, KeysTypedIntoEveryKindOfControlAreSavedOrAskedAbout) {
    start::guard_close(object, *window);
    bool quit = false;
    get_mut(object).quit = [&](tovik_ui::App&) { quit = true; };
    const auto type = [&](std::string_view text) {
        for (const char c : text) {
            const std::string one(1, c);
            window->key_down({*tovik_ui::Keystroke::parse(c == ' ' ? "space" : one), one});
        }
        frame();
    };
    const auto form_field = [&](const char* term, const char* typed) {
        return [this, term, typed, type] {
            tovik_document::Document::show_form(object->tabs[0].document, app, term);
            app.run_until_idle();
            frame();
            type(typed);
        };
    };
    const auto edit_field = [&](const char* term, const char* typed) {
        return [this, term, typed, type] {
            tovik_document::Document::show_form(object->tabs[0].document, app, term);
            app.run_until_idle();
            window->key_down({*tovik_ui::Keystroke::parse("end"), ""});
            type(typed);
        };
    };
    std::string print_key;
    // What the save writes, or none when it writes nothing; whether closing
    // the tab and quitting ask.
    struct Kind {
        const char* name;
        std::function<void()> type;
        const char* saved;
        bool asks;
        std::function<bool()> kept = [] { return true; };
    };
    const std::vector<Kind> kinds = {
        {"a form's text input", edit_field("/BT-1", "9"), "<cbc:ID>121151189</cbc:ID>", true},
        {"a form's date picker", form_field("/BT-2", "12.01.2015"),
         "<cbc:IssueDate>2015-01-12</cbc:IssueDate>", true},
        {"a form's select, typed ahead", form_field("/BT-5", "usd"),
         "<cbc:DocumentCurrencyCode>USD</cbc:DocumentCurrencyCode>", true},
        {"the XML editor",
         [&] {
             get_mut(object).apply_preset(0, app);  // the pages and the XML
             frame();
             window->focus(object->tabs[0].xml->editor()->focus_handle());
             window->key_down({*tovik_ui::Keystroke::parse("secondary-end"), ""});
             type("<!--XMLTYPED-->");
         },
         "<!--XMLTYPED-->", true},
        {"the composer's fields",
         [&] {
             EXPECT_TRUE(key("secondary-shift-k"));
             type("invoice number");
             EXPECT_TRUE(key("enter"));
             frame();
             type("R-COMPOSED");
         },
         nullptr, true},
        {"the console line",
         [&] {
             EXPECT_TRUE(key("secondary-shift-k"));
             type("invoice number");
         },
         nullptr, false},
        {"the print set-up",
         [&] {
             get_mut(object).apply_preset(6, app);  // every view
             frame();
             const auto& inputs = object->tabs[0].print_template->inputs();
             ASSERT_FALSE(inputs.empty());
             print_key = inputs.front().key;
             window->focus(inputs.front().state->focus_handle());
             type("Q");
         },
         nullptr, false,
         [&] {
             return std::string(object->tabs[0].print_config->value(print_key)).ends_with("Q");
         }},
    };
    const std::vector<const char*> keys = {"secondary-s", "secondary-w", "secondary-q"};
    for (const Kind& k : kinds) {
        for (const char* pressed : keys) {
            SCOPED_TRACE(fmt::format("{}, {}", k.name, pressed));
            quit = false;
            const fs::path path = copy_sample("a.xml");
            const std::string before = *tovik_document::file::read(path);
            get_mut(object).open_paths({path}, *window, app);
            settle();
            ASSERT_EQ(object->tabs.size(), 1u);
            k.type();
            EXPECT_TRUE(key(pressed));
            settle();
            const std::string on_disk = *tovik_document::file::read(path);
            const std::string_view p(pressed);
            if (p == "secondary-s") {
                EXPECT_FALSE(object->confirm);
                if (k.saved)
                    EXPECT_NE(on_disk.find(k.saved), std::string::npos);
                else
                    EXPECT_EQ(on_disk, before);
                EXPECT_TRUE(k.kept());
            } else {
                EXPECT_EQ(on_disk, before);
                EXPECT_EQ(object->confirm.has_value(), k.asks);
                if (k.asks && object->confirm) {
                    EXPECT_EQ(object->confirm->quitting, p == "secondary-q");
                    EXPECT_EQ(object->confirm->name, "a.xml");
                    get_mut(object).answer_confirm(false, app);
                }
                EXPECT_EQ(object->tabs.size(), k.asks || p == "secondary-q" ? 1u : 0u);
                EXPECT_EQ(quit, !k.asks && p == "secondary-q");
            }
            while (!object->tabs.empty()) get_mut(object).close_tab(0, app);
            settle();
        }
    }
    // The new-invoice wizard: a value typed in it makes quitting ask, and so
    // does a date typed into it and not taken yet.
    for (const char* typed : {"R-7", "12.01.2015"}) {
        SCOPED_TRACE(typed);
        quit = false;
        EXPECT_TRUE(key("secondary-n"));
        frame();
        ASSERT_TRUE(object->wizard);
        const std::string_view term = std::string_view(typed) == "R-7" ? "BT-1" : "BT-2";
        for (const auto& f : object->wizard->fillings[0])
            for (const auto* field : tovik_invoice_wizard::draft::Field::flatten(f.fields))
                if (auto it = f.editors.find(field->key);
                    it != f.editors.end() && field->term && field->term->id == term)
                    it->second.focus(*window, app);
        frame();
        type(typed);
        EXPECT_TRUE(key("secondary-q"));
        settle();
        EXPECT_FALSE(quit);
        ASSERT_TRUE(object->confirm);
        EXPECT_TRUE(object->confirm->quitting);
        EXPECT_EQ(object->confirm->name, "New invoice");
        get_mut(object).answer_confirm(false, app);
        ASSERT_TRUE(object->wizard);
        get_mut(object).close_wizard(*window, app);
        settle();
    }
}

// Typesetting or any other background work does not hold the window: the
// question comes at once and Discard closes without waiting for the work.
TEST_F(Shell, ClosingTheWindowAsksAndQuitsWhileBackgroundWorkRuns) {
    get_mut(object).open_paths({copy_sample("a.xml")}, *window, app);
    settle();
    tovik_document::Document::set_xml(object->tabs[0].document, app, "<changed/>", 1);
    // Work that runs until released (or for 20 s at most).
    auto released = std::make_shared<std::atomic<bool>>(false);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    app.background<int>(
        [released, finished] {
            for (int i = 0; i < 2000 && !*released; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            *finished = true;
            return 0;
        },
        [](int, tovik_ui::App&) {});
    bool quit = false;
    get_mut(object).quit = [&](tovik_ui::App&) { quit = true; };
    EXPECT_FALSE(get_mut(object).may_quit(app));
    EXPECT_FALSE(*finished) << "the question waited for the background work";
    EXPECT_TRUE(has("close-discard"));
    get_mut(object).answer_confirm(true, app);
    EXPECT_TRUE(quit);
    EXPECT_FALSE(*finished) << "Discard waited for the background work";
    *released = true;
}

// The same with work that waits on a future until the test releases it, and
// tells through a promise that it has ended. The work outlives this body, so
// it holds its own copy of the future and its own share of the promise.
TEST_F(Shell, ClosingTheWindowAsksAndQuitsWhileWorkWaitsOnAFuture) {
    using namespace std::chrono_literals;
    get_mut(object).open_paths({copy_sample("a.xml")}, *window, app);
    settle();
    tovik_document::Document::set_xml(object->tabs[0].document, app, "<changed/>", 1);
    std::promise<void> release;
    const std::shared_future<void> released = release.get_future().share();
    auto finish = std::make_shared<std::promise<void>>();
    const std::shared_future<void> finished = finish->get_future().share();
    app.background<int>(
        [released, finish] {
            released.wait_for(20s);
            finish->set_value();
            return 0;
        },
        [](int, tovik_ui::App&) {});
    bool quit = false;
    get_mut(object).quit = [&](tovik_ui::App&) { quit = true; };
    EXPECT_FALSE(get_mut(object).may_quit(app));
    EXPECT_EQ(finished.wait_for(0s), std::future_status::timeout)
        << "the question waited for the background work";
    EXPECT_TRUE(has("close-discard"));
    get_mut(object).answer_confirm(true, app);
    EXPECT_TRUE(quit);
    EXPECT_EQ(finished.wait_for(0s), std::future_status::timeout)
        << "Discard waited for the background work";
    release.set_value();
    EXPECT_EQ(finished.wait_for(20s), std::future_status::ready);
}

// A save still running decides whether anything is unsaved: the window
// neither asks nor waits, and closes by itself once the save has ended.
TEST_F(Shell, ClosingTheWindowDuringASaveClosesItWhenTheSaveHasEnded) {
    bool quit = false;
    saving_a_changed_tab(quit);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_FALSE(get_mut(object).may_quit(app));
    EXPECT_FALSE(get_mut(object).may_quit(app));  // closing again waits with the first
    EXPECT_FALSE(object->confirm);
    EXPECT_FALSE(quit);
    settle();
    EXPECT_TRUE(quit);
    EXPECT_FALSE(object->confirm);
    std::ifstream saved(dir / "a.xml");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "<changed/>");
}

// Closing the window again after the last tab went while the first close
// waited for a save: from inside an update of the window's object, as the
// close guard asks, nothing is left to settle and the window closes.
TEST_F(Shell, ClosingTheWindowAgainWithNoTabLeftClosesIt) {
    bool quit = false;
    saving_a_changed_tab(quit);
    ASSERT_FALSE(HasFatalFailure());
    const auto may_quit = [&] {
        return app.update(object, [](TovikApp& o, tovik_ui::App& app) { return o.may_quit(app); });
    };
    EXPECT_FALSE(may_quit());
    get_mut(object).close_tab(0, app);
    ASSERT_TRUE(object->tabs.empty());
    EXPECT_FALSE(may_quit());
    settle();
    EXPECT_TRUE(quit);
}

// Closing a tab asks; closing the window meanwhile waits behind that question
// and, when it comes, names only what is unsaved then.
TEST_F(Shell, AQuitQuestionWaitsBehindAPendingCloseQuestion) {
    get_mut(object).open_paths({copy_sample("a.xml"), copy_sample("b.xml")}, *window, app);
    settle();
    for (auto& tab : object->tabs)
        tovik_document::Document::set_xml(tab.document, app, "<changed/>", 1);
    bool quit = false;
    get_mut(object).quit = [&](tovik_ui::App&) { quit = true; };
    const auto question = [&] { return frame().find("close-confirm")->all_text(); };

    get_mut(object).close_file(0, *window, app);
    EXPECT_FALSE(get_mut(object).may_quit(app));
    EXPECT_FALSE(get_mut(object).may_quit(app));  // asked once
    EXPECT_NE(question().find("a.xml has unsaved changes."), std::string::npos) << question();
    get_mut(object).answer_confirm(true, app);
    ASSERT_EQ(object->tabs.size(), 1u);
    EXPECT_NE(question().find("b.xml has unsaved changes."), std::string::npos) << question();
    EXPECT_FALSE(quit);
    get_mut(object).answer_confirm(true, app);
    EXPECT_TRUE(quit);
}

// A tab closed while an edit is on its way into it counts as settled: the
// quit (or an agent's list) that waited for every tab goes on with the tabs
// still open, though the closed tab's edit never tells that it landed.
TEST_F(Shell, ATabClosedWhileItsEditsAreOnTheirWayCountsAsSettled) {
    namespace bridge = tovik_mcp::bridge;
    enum class Waits { Quit, List };
    struct Case {
        const char* name;
        Waits waits;
        bool other_unsaved;
    };
    const Case cases[] = {
        {"Ctrl-Q with another tab unsaved", Waits::Quit, true},
        {"Ctrl-Q with nothing else unsaved", Waits::Quit, false},
        {"an agent's list", Waits::List, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool quit = false;
        get_mut(object).quit = [&](tovik_ui::App&) { quit = true; };
        get_mut(object).open_paths({copy_sample("a.xml"), copy_sample("b.xml")}, *window, app);
        settle();
        ASSERT_EQ(object->tabs.size(), 2u);
        if (c.other_unsaved)
            tovik_document::Document::set_xml(object->tabs[0].document, app, "<changed/>", 1);
        const auto closed = object->tabs[1].document;
        tovik_document::Document::set_xml(closed, app, "<changed/>", 1);
        get_mut(object).close_file(1, *window, app);
        ASSERT_TRUE(object->confirm);
        // Work that can only be waited for, and whose end never comes.
        tovik_document::Document::hold(closed, app,
                                       tovik_document::Pending{4242, [] { return false; }, {}});
        auto listed = std::make_shared<bridge::Slot<std::vector<tovik_mcp::tabs::Tab>>>();
        if (c.waits == Waits::Quit)
            EXPECT_TRUE(key("secondary-q"));
        else
            start::answer(object,
                          bridge::Open{bridge::Reply<std::vector<tovik_mcp::tabs::Tab>>(listed)},
                          app);
        settle();
        get_mut(object).answer_confirm(true, app);  // closes b.xml
        settle();
        ASSERT_EQ(object->tabs.size(), 1u);
        if (c.waits == Waits::Quit) {
            if (c.other_unsaved) {
                EXPECT_FALSE(quit);
                ASSERT_TRUE(object->confirm);
                EXPECT_TRUE(object->confirm->quitting);
                EXPECT_EQ(object->confirm->name, "a.xml");
                get_mut(object).answer_confirm(false, app);
            } else {
                EXPECT_TRUE(quit);
                EXPECT_FALSE(object->confirm);
            }
        } else {
            auto list = listed->receive(bridge::system_clock(),
                                        std::chrono::steady_clock::now() + std::chrono::seconds(5));
            ASSERT_TRUE(list);
            ASSERT_EQ(list->size(), 1u);
            EXPECT_EQ((*list)[0].path, dir / "a.xml");
        }
        while (!object->tabs.empty()) get_mut(object).close_tab(0, app);
        settle();
    }
}

TEST_F(Shell, CancellingACloseQuestionShowsTheQuitQuestionBehindIt) {
    get_mut(object).open_paths({copy_sample("a.xml"), copy_sample("b.xml")}, *window, app);
    settle();
    for (auto& tab : object->tabs)
        tovik_document::Document::set_xml(tab.document, app, "<changed/>", 1);
    bool quit = false;
    get_mut(object).quit = [&](tovik_ui::App&) { quit = true; };

    get_mut(object).close_file(1, *window, app);
    EXPECT_FALSE(get_mut(object).may_quit(app));
    get_mut(object).close_file(0, *window, app);
    get_mut(object).answer_confirm(false, app);  // keeps b.xml
    ASSERT_TRUE(object->confirm);
    EXPECT_TRUE(object->confirm->quitting);
    EXPECT_EQ(object->confirm->name, "a.xml, b.xml");
    EXPECT_NE(frame().find("close-confirm")->all_text().find("a.xml, b.xml have unsaved changes."),
              std::string::npos);
    get_mut(object).answer_confirm(false, app);  // stays open
    ASSERT_TRUE(object->confirm);                // the close question for a.xml, asked last
    EXPECT_EQ(object->confirm->name, "a.xml");
    get_mut(object).answer_confirm(false, app);
    EXPECT_FALSE(object->confirm);
    EXPECT_FALSE(quit);
    EXPECT_EQ(object->tabs.size(), 2u);
}

TEST_F(Shell, SaveAsOfADocumentThatCannotBeSavedSaysWhyWithoutADialog) {
    fs::path bad = dir / "bad.xml";
    std::ofstream(bad, std::ios::binary) << "<a>\xFF</a>";
    get_mut(object).open_paths({bad}, *window, app);
    settle();
    EXPECT_TRUE(key("ctrl-shift-s"));
    settle();
    EXPECT_TRUE(asked.empty());
    EXPECT_NE(frame().find("main")->all_text().find("Not saved"), std::string::npos);
    EXPECT_NE(frame().find("main")->all_text().find("the file is not UTF-8"), std::string::npos);
}

// A save whose file is renamed into place is done even when the folder
// cannot be synced afterwards: the tab turns clean with the file's stamp, and
// says that the folder was not synced, never "Not saved"; the next save then
// does not take this program's own write for another program's.
TEST_F(Shell, ASaveIntoAFolderThatCannotBeSyncedIsSavedWithAWarning) {
    const fs::path a = copy_sample("a.xml");
    get_mut(object).open_paths({a}, *window, app);
    settle();
    const auto& document = object->tabs[0].document;
    tovik_document::Document::set_xml(document, app, "<first/>", 1);
    FOLDER_SYNC_FAILS = true;
    EXPECT_TRUE(key("ctrl-s"));
    settle();
    FOLDER_SYNC_FAILS = false;
    EXPECT_EQ(*tovik_document::file::read(a), "<first/>");
    EXPECT_FALSE(document->save_error);
    EXPECT_FALSE(document->dirty());
    EXPECT_FALSE(document->changed_on_disk());
    std::string main = frame().find("main")->all_text();
    EXPECT_EQ(main.find("Not saved"), std::string::npos) << main;
    EXPECT_NE(main.find("Saved, but the folder could not be synced"), std::string::npos) << main;
    EXPECT_NE(main.find(dir.string() + ": Input/output error"), std::string::npos) << main;

    tovik_document::Document::set_xml(document, app, "<second/>", 1);
    EXPECT_TRUE(key("ctrl-s"));
    settle();
    EXPECT_FALSE(object->confirm) << "asked about another program";
    EXPECT_EQ(*tovik_document::file::read(a), "<second/>");
    EXPECT_FALSE(document->dirty());
    main = frame().find("main")->all_text();
    EXPECT_EQ(main.find("could not be synced"), std::string::npos) << main;
}

// A saved hybrid whose invoice changed says that its pages still show the
// earlier one and offers to print them anew; the same invoice saved again
// says nothing.
TEST_F(Shell, SavingAChangedHybridSaysItsPagesShowTheEarlierInvoice) {
    const std::string xml = *tovik_document::file::read(SAMPLE);
    const tovik_print_core::setup::PrintSetup setup{morvelpdf_pdf::theme::theme("klassisch"), {}};
    ASSERT_TRUE(setup.template_);
    auto printed = setup.render(xml);
    ASSERT_TRUE(printed) << printed.error();
    const fs::path pdf = dir / "hybrid.pdf";
    std::ofstream(pdf, std::ios::binary)
        .write(reinterpret_cast<const char*>(printed->pdf.data()),
               static_cast<std::streamsize>(printed->pdf.size()));
    struct Case {
        const char* name;
        bool change;
        const char* keys;
        bool notice;
    };
    for (const Case& c : {Case{"BT-1 changed, saved in place", true, "ctrl-s", true},
                          Case{"unchanged, saved as", false, "ctrl-shift-s", false}}) {
        SCOPED_TRACE(c.name);
        const fs::path path = dir / (std::string(c.change ? "changed" : "same") + ".pdf");
        fs::copy_file(pdf, path, fs::copy_options::overwrite_existing);
        while (!object->tabs.empty()) get_mut(object).close_tab(0, app);
        get_mut(object).open_paths({path}, *window, app);
        settle();
        ASSERT_EQ(object->tabs.size(), 1u);
        const auto& document = object->tabs[0].document;
        ASSERT_EQ(*document->draft.text, xml);
        std::string text = xml;
        if (c.change) {
            const auto at = text.find("12115118");
            ASSERT_NE(at, std::string::npos);
            text.replace(at, 8, "12115119");
            tovik_document::Document::set_xml(document, app, text, 1);
        }
        EXPECT_FALSE(has("print-anew"));
        EXPECT_TRUE(key(c.keys));
        settle();
        ASSERT_FALSE(document->save_error) << *document->save_error;
        const fs::path written = c.change ? path : dir / "saved.xml";
        ASSERT_TRUE(fs::exists(written));
        const std::string main = frame().find("main")->all_text();
        EXPECT_EQ(main.find("The pages show the earlier invoice") != std::string::npos, c.notice)
            << main;
        EXPECT_EQ(has("print-anew"), c.notice);
        if (!c.notice) continue;
        EXPECT_NE(main.find("Print the pages anew from the changed invoice"), std::string::npos);
        // The offer brings the layout choice and the print of the changed invoice.
        const auto* offer = frame().find("print-anew");
        ASSERT_NE(offer, nullptr);
        const tovik_ui::Point p{offer->bounds.origin.x + 2, offer->bounds.origin.y + 2};
        window->mouse_down(p);
        window->mouse_up(p);
        const auto& columns = object->tabs[0].layout.columns;
        EXPECT_EQ(columns, (std::vector<ViewKind>{ViewKind::PrintLayout, ViewKind::Typeset}));
        const auto& print = object->tabs[0].print;
        for (int i = 0;
             i < 40 &&
             (print->busy() ||
              !std::holds_alternative<tovik_document_view_print::state::Ready>(print->state()));
             ++i)
            settle();
        EXPECT_TRUE(
            std::holds_alternative<tovik_document_view_print::state::Ready>(print->state()));
        // Hover fades live per thread with the times of this test's clock:
        // the pointer's press here is no later test's hover.
        tovik_gui_next::hover::store() = {};
    }
}

// The agent's list holds the tabs with text: a tab still being read and a
// document without text are left out.
TEST_F(Shell, TheAgentsListLeavesOutTabsWithoutText) {
    using namespace std::chrono_literals;
    namespace bridge = tovik_mcp::bridge;
    get_mut(object).open_paths({copy_sample("a.xml")}, *window, app);
    settle();
    get_mut(object).open_new("", "Nothing yet", *window, app);
    get_mut(object).open_paths({copy_sample("b.xml")}, *window, app);
    ASSERT_EQ(object->tabs.size(), 3u);
    ASSERT_TRUE(object->tabs[2].document->text().empty());  // still being read
    auto slot = std::make_shared<bridge::Slot<std::vector<tovik_mcp::tabs::Tab>>>();
    start::answer(object, bridge::Open{bridge::Reply<std::vector<tovik_mcp::tabs::Tab>>(slot)},
                  app);
    app.run_until_idle();
    auto list = slot->receive(bridge::system_clock(), std::chrono::steady_clock::now() + 5s);
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].path, dir / "a.xml");
    EXPECT_EQ((*list)[0].id, object->tabs[0].document.id());
    ASSERT_TRUE((*list)[0].shared);
    EXPECT_EQ(*(*list)[0].shared, object->tabs[0].document->text());
}

TEST_F(Shell, NewDocumentSavesThroughTheDialogAndThenInPlace) {
    get_mut(object).open_new("<Invoice/>", "New invoice", *window, app);
    EXPECT_TRUE(object->tabs[0].layout.chosen);
    EXPECT_TRUE(key("ctrl-s"));
    settle();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "save " + (fs::current_path() / "New invoice").string());
    EXPECT_EQ(object->tabs[0].document->name(), "saved.xml");
    EXPECT_EQ(*tovik_document::file::read(dir / "saved.xml"), "<Invoice/>");
}

TEST_F(Shell, PaletteRowsAndKeys) {
    EXPECT_TRUE(key("ctrl-k"));
    ASSERT_TRUE(object->prompt);
    std::vector<std::string> titles;
    for (const auto& r : object->palette_rows(app)) titles.push_back(r.title);
    EXPECT_EQ(titles, (std::vector<std::string>{"New invoice", "Open invoice …", "Switch to light",
                                                "Show the navigation"}));
    EXPECT_TRUE(has("palette-scrim"));
    for (char c : std::string("zzz"))
        window->key_down({*tovik_ui::Keystroke::parse(std::string(1, c)), std::string(1, c)});
    EXPECT_EQ(object->prompt->query, "zzz");
    EXPECT_NE(frame().find("palette-scrim")->all_text().find("Nothing here answers to that"),
              std::string::npos)
        << frame().find("palette-scrim")->all_text();
    window->key_down({*tovik_ui::Keystroke::parse("escape"), ""});
    EXPECT_FALSE(object->prompt);
}

// With a tab, the palette has a row per print layout, and running one by
// keys alone prints the tab in that layout.
TEST_F(Shell, PaletteChoosesEveryPrintLayout) {
    get_mut(object).open_paths({copy_sample("a.xml")}, *window, app);
    settle();
    std::vector<std::string> layouts;
    for (const auto& r : object->palette_rows(app))
        if (r.section == "Print") layouts.push_back(r.title);
    std::vector<std::string> expected;
    for (const auto& theme : tovik_print_core::setup::templates())
        expected.push_back("Print layout: " + tovik_print_core::english::name(theme));
    EXPECT_EQ(layouts, expected);
    EXPECT_TRUE(key("ctrl-k"));
    for (char c : std::string("layout: ribbon"))
        window->key_down(
            {*tovik_ui::Keystroke::parse(c == ' ' ? std::string("space") : std::string(1, c)),
             std::string(1, c)});
    EXPECT_TRUE(key("enter"));
    EXPECT_FALSE(object->prompt);
    ASSERT_NE(object->tabs[0].print_config->chosen(), nullptr);
    EXPECT_EQ(object->tabs[0].print_config->chosen()->id, "farbband");
}

TEST_F(Shell, DetachedWindowAnswersOnlySaveAndDocksBack) {
    get_mut(object).open_paths({copy_sample("a.xml")}, *window, app);
    settle();
    get_mut(object).detach_view(ViewKind::Form, app);
    auto& l = object->tabs[0].layout;
    ASSERT_EQ(l.detached.size(), 1u);
    EXPECT_EQ(l.columns, (std::vector<ViewKind>{ViewKind::Typeset}));
    tovik_ui::Window* detached = l.detached[0].window;
    detached->draw();
    EXPECT_NE(detached->tree().all_text().find("a.xml — Form"), std::string::npos);
    EXPECT_FALSE(detached->key_down({*tovik_ui::Keystroke::parse("ctrl-k"), ""}) && object->prompt);
    EXPECT_FALSE(object->prompt);
    get_mut(object).attach_column(object->tabs[0].document.id(), ViewKind::Form, app);
    EXPECT_EQ(l.columns, (std::vector<ViewKind>{ViewKind::Typeset, ViewKind::Form}));

    // A detached window closed by its own button turns its view off.
    get_mut(object).detach_view(ViewKind::Validation, app);
    ASSERT_EQ(l.detached.size(), 1u);
    tovik_ui::Window* own = l.detached[0].window;
    ASSERT_TRUE(own->close_guard);
    EXPECT_TRUE(own->close_guard(*own, app));
    EXPECT_TRUE(l.detached.empty());
    EXPECT_FALSE(l.shows(ViewKind::Validation));
}

// The commands key with History in a window of its own brings that window to
// the front; with History in the dock no window is raised.
TEST_F(Shell, CommandsKeyRaisesTheHistorysOwnWindow) {
    get_mut(object).open_paths({copy_sample("a.xml")}, *window, app);
    settle();
    auto& l = get_mut(object).tabs[0].layout;
    EXPECT_TRUE(key("ctrl-shift-k"));
    ASSERT_EQ(l.dock, ViewKind::History);
    EXPECT_TRUE(app.platform().raised().empty());
    get_mut(object).detach_view(ViewKind::History, app);
    ASSERT_EQ(l.detached.size(), 1u);
    const tovik_ui::Window* own = l.detached[0].window;
    EXPECT_TRUE(key("ctrl-shift-k"));
    ASSERT_EQ(app.platform().raised().size(), 1u);
    EXPECT_EQ(app.platform().raised()[0], own);
    EXPECT_FALSE(l.dock);  // the main window's dock stays as it was
}

// The card spaces its parts 8 apart inside 8 of padding, sets its code in
// the second text colour, and names the root as the server resolves it.
TEST_F(Shell, McpCardSpacingCodeColourAndResolvedRoot) {
    fs::create_directories(dir / "home");
    const std::string raw = (dir / "home" / ".." / "home" / "").string();
    const char* before = std::getenv("HOME");
    const std::string kept = before ? before : "";
    ::setenv("HOME", raw.c_str(), 1);
    const auto roots = start::mcp_roots();
    if (before)
        ::setenv("HOME", kept.c_str(), 1);
    else
        ::unsetenv("HOME");
    EXPECT_EQ(roots, (std::vector<std::string>{fs::canonical(dir / "home").string()}));

    get_mut(object).mcp.phase = mcp::Mcp::Phase::Running;
    get_mut(object).mcp.roots = roots;
    frame();
    const auto* item = frame().find("mcp");
    ASSERT_NE(item, nullptr);
    const tovik_ui::Point p{item->bounds.origin.x + 2, item->bounds.origin.y + 2};
    window->mouse_down(p);
    window->mouse_up(p);
    const auto* card = frame().find("mcp-card");
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->style.padding, tovik_ui::Edges::all(8));
    EXPECT_EQ(card->style.gap, 8.0f);
    EXPECT_NE(card->all_text().find("files under " + roots[0] + " and nowhere else."),
              std::string::npos)
        << card->all_text();
    const auto t = tovik_gui_next::tokens::Tokens::current(app);
    for (const char* id : {"mcp-command", "mcp-json"}) {
        const auto* block = frame().find(id);
        ASSERT_NE(block, nullptr) << id;
        EXPECT_EQ(block->style.text_colour, t.text[1]) << id;
    }
}

// The card's copy buttons by keys: each wears the ring when it has the
// focus, Tab goes from the first to the second, and Enter or Space copies.
TEST_F(Shell, McpCardsCopyButtonsAreReachedByTabAndPressedByEnterOrSpace) {
    get_mut(object).mcp.phase = mcp::Mcp::Phase::Running;
    get_mut(object).mcp.roots = {"/home/someone"};
    const auto p = frame().find("mcp")->bounds.origin;
    window->mouse_down({p.x + 2, p.y + 2});
    window->mouse_up({p.x + 2, p.y + 2});
    ASSERT_TRUE(has("mcp-card"));
    const auto ring = [&](std::string_view id) {
        return frame().find(tovik_gui_next::parts::button::ring_id(id)) != nullptr;
    };
    const std::string command =
        "claude mcp add --transport http tovik http://127.0.0.1:16931/mcp -s project";
    const struct {
        const char* button;
        const char* key;
        bool starts_with_command;
    } presses[] = {{"mcp-copy-command", "space", true},
                   {"mcp-copy-json", "enter", false},
                   {"mcp-copy-command", "enter", true}};
    for (const auto& c : presses) {
        app.platform().write_clipboard("");
        window->focus(tovik_ui::FocusHandle::named(c.button));
        EXPECT_TRUE(ring(c.button)) << c.button;
        EXPECT_TRUE(key(c.key)) << c.button;
        EXPECT_EQ(app.platform().read_clipboard() == command, c.starts_with_command) << c.button;
        EXPECT_FALSE(app.platform().read_clipboard().empty()) << c.button;
    }
    window->focus(tovik_ui::FocusHandle::named("mcp-copy-command"));
    frame();
    EXPECT_TRUE(key("tab"));
    EXPECT_TRUE(ring("mcp-copy-json"));
}

TEST_F(Shell, McpCardCopiesAndAPressOutsideClosesIt) {
    get_mut(object).mcp.phase = mcp::Mcp::Phase::Running;
    get_mut(object).mcp.roots = {"/home/someone"};
    frame();
    auto click = [&](std::string_view id) {
        const auto* e = frame().find(id);
        ASSERT_NE(e, nullptr) << id;
        const tovik_ui::Point p{e->bounds.origin.x + 2, e->bounds.origin.y + 2};
        window->mouse_down(p);
        window->mouse_up(p);
    };
    click("mcp");
    ASSERT_TRUE(has("mcp-card"));
    EXPECT_NE(frame()
                  .find("mcp-card")
                  ->all_text()
                  .find("claude mcp add --transport http tovik "
                        "http://127.0.0.1:16931/mcp -s project"),
              std::string::npos);
    // The blocks keep each line whole, indent and all, in the monospace face.
    std::vector<const tovik_ui::Element*> texts;
    std::vector<const tovik_ui::Element*> stack{frame().find("mcp-card")};
    while (!stack.empty()) {
        const auto* e = stack.back();
        stack.pop_back();
        if (e->kind == tovik_ui::Element::Kind::Text) texts.push_back(e);
        for (const auto& c : e->children) stack.push_back(&c);
    }
    std::size_t block_lines = 0;
    for (const auto* e : texts)
        if (e->text.starts_with("claude ") || e->text.starts_with("{") ||
            e->text.starts_with(" ") || e->text.starts_with("}")) {
            ++block_lines;
            EXPECT_EQ(e->lines, std::vector<std::string>{e->text}) << e->text;
            EXPECT_EQ(e->text_style.family, "monospace") << e->text;
        }
    EXPECT_EQ(block_lines, 1u + 5u);
    click("mcp-copy-command");
    EXPECT_EQ(app.platform().read_clipboard(),
              "claude mcp add --transport http tovik http://127.0.0.1:16931/mcp -s project");
    click("mcp-copy-json");
    EXPECT_EQ(app.platform().read_clipboard(),
              "{\n  \"mcpServers\": {\n    \"tovik\": { \"type\": \"http\", \"url\": "
              "\"http://127.0.0.1:16931/mcp\" }\n  }\n}");
    EXPECT_EQ(frame().find("mcp-copy-json")->all_text(), "Copied");
    EXPECT_EQ(frame().find("mcp-copy-command")->all_text(), "Copy the command");
    click("mcp");  // the press closes it; the click does not open it again
    app.advance(std::chrono::milliseconds(200));
    EXPECT_FALSE(has("mcp-card"));
    click("mcp");
    EXPECT_TRUE(has("mcp-card"));
    EXPECT_EQ(frame().find("mcp-copy-json")->all_text(), "Copy as JSON");
    window->mouse_down({500, 300});  // anywhere else
    window->mouse_up({500, 300});
    app.advance(std::chrono::milliseconds(200));
    EXPECT_FALSE(has("mcp-card"));
}

// Where an element stands and how strongly it is painted: its top edge and
// the product of its own opacity and its ancestors'.
struct Seen {
    float top = 0;
    float opacity = 1;
};
std::optional<Seen> seen(const tovik_ui::Element& e, std::string_view id, float opacity = 1) {
    const float here = opacity * e.style.opacity;
    if (e.id == id) return Seen{e.bounds.top(), here};
    for (const auto& c : e.children)
        if (auto s = seen(c, id, here)) return s;
    return std::nullopt;
}

// The frame's popups open and close in motion: opening, the card fades in from
// 0.3 as it slides 3 px into place (the menus down from their buttons, the MCP
// card up from the status bar); closing, it fades out as it slides back. The
// samples are taken at the start and half way through each motion.
TEST_F(Shell, PopupsFadeAndSlideInAndOut) {
    using tovik_gui_next::motion::spec::POPUP_ENTER;
    using tovik_gui_next::motion::spec::POPUP_EXIT;
    get_mut(object).mcp.phase = mcp::Mcp::Phase::Running;
    get_mut(object).open_paths({copy_sample("a.xml")}, *window, app);
    settle();
    ASSERT_TRUE(object->tabs[0].layout.shows(ViewKind::Typeset));
    struct Case {
        const char* button;
        const char* card;
        float from;  // -1: slides down from above, 1: rises from below
    };
    const Case cases[] = {
        {"views-button", "views-card", -1},  // the sidebar has a "views" of its own
        {"renderer-button-Typeset", "renderer-card", -1},
        {"mcp", "mcp-card", 1},
    };
    const float in_half = POPUP_ENTER.eased(0.5f), out_half = POPUP_EXIT.eased(0.5f);
    const tovik_ui::Point outside{550, 748};
    ASSERT_GT(in_half, 0.1f);
    ASSERT_LT(in_half, 0.95f);
    auto click_on = [&](std::string_view id) {
        const auto* e = frame().find(id);
        ASSERT_NE(e, nullptr) << id;
        window->click({e->bounds.left() + 4, e->bounds.top() + 4});
    };
    for (const Case& c : cases) {
        for (int round = 0; round < 2; ++round) {  // each opening animates anew
            const std::string what = fmt::format("{} #{}", c.card, round + 1);
            click_on(c.button);
            const auto start = seen(frame(), c.card);
            ASSERT_TRUE(start) << what;
            EXPECT_TRUE(window->needs_frame()) << what;
            app.advance(POPUP_ENTER.period() / 2);
            const auto half = seen(frame(), c.card);
            app.advance(POPUP_ENTER.period());
            const auto rest = seen(frame(), c.card);
            ASSERT_TRUE(half && rest) << what;
            EXPECT_FALSE(window->needs_frame()) << what << ": at rest";
            EXPECT_NEAR(start->opacity, 0.3f, 1e-4) << what;
            EXPECT_NEAR(start->top - rest->top, 3 * c.from, 1e-3) << what;
            EXPECT_NEAR(half->opacity, 0.3f + 0.7f * in_half, 1e-3) << what;
            EXPECT_NEAR(half->top - rest->top, 3 * c.from * (1 - in_half), 1e-3) << what;
            EXPECT_NEAR(rest->opacity, 1, 1e-6) << what;
            // A press outside (on the status bar's free middle) starts the closing.
            window->click(outside);
            const auto leaving = seen(frame(), c.card);
            app.advance(POPUP_EXIT.period() / 2);
            const auto out = seen(frame(), c.card);
            ASSERT_TRUE(leaving && out) << what;
            EXPECT_NEAR(leaving->opacity, 1, 1e-4) << what;
            EXPECT_NEAR(leaving->top, rest->top, 1e-3) << what;
            EXPECT_NEAR(out->opacity, 1 - out_half, 1e-3) << what;
            EXPECT_NEAR(out->top - rest->top, 3 * c.from * out_half, 1e-3) << what;
            app.advance(POPUP_EXIT.period());
            EXPECT_FALSE(seen(frame(), c.card)) << what << ": gone after its motion";
        }
    }
    // With reduced motion a popup stands in place at once and leaves at once.
    app.set_global(tovik_gui_next::motion::ReducedMotion{true});
    for (const Case& c : cases) {
        frame();
        click_on(c.button);
        const auto at_once = seen(frame(), c.card);
        ASSERT_TRUE(at_once) << c.card;
        EXPECT_EQ(at_once->opacity, 1) << c.card;
        window->click(outside);
        EXPECT_FALSE(seen(frame(), c.card)) << c.card;
    }
    app.set_global(tovik_gui_next::motion::ReducedMotion{false});
}

// The SDK card comes in over its scrim: it fades in as it rises 8 px into
// place, eased by its own curve, anew at each opening; with reduced motion it
// stands in place at once.
TEST_F(Shell, TheSdkCardRisesIntoPlace) {
    using tovik_gui_next::motion::spec::CARD_ENTER;
    const float half_way = CARD_ENTER.eased(0.5f);
    for (int round = 0; round < 2; ++round) {
        app.update(object->sdk_card, [](popup::SdkCard& card, tovik_ui::App&) { card.show(); });
        EXPECT_EQ(object->sdk_card->open, static_cast<unsigned>(round + 1));
        const auto start = seen(frame(), "sdk-card");
        app.advance(CARD_ENTER.period() / 2);
        const auto half = seen(frame(), "sdk-card");
        app.advance(CARD_ENTER.period());
        const auto rest = seen(frame(), "sdk-card");
        ASSERT_TRUE(start && half && rest) << round;
        EXPECT_NEAR(start->opacity, 0, 1e-4) << round;
        EXPECT_NEAR(start->top - rest->top, 8, 1e-3) << round;
        EXPECT_NEAR(half->opacity, half_way, 1e-3) << round;
        EXPECT_NEAR(half->top - rest->top, 8 * (1 - half_way), 1e-3) << round;
        EXPECT_NEAR(rest->opacity, 1, 1e-6) << round;
        const auto* close = frame().find("sdk-close");
        ASSERT_NE(close, nullptr);
        window->click({close->bounds.left() + 4, close->bounds.top() + 4});
        EXPECT_FALSE(object->sdk_card->open);
        EXPECT_FALSE(seen(frame(), "sdk-card"));
    }
    app.set_global(tovik_gui_next::motion::ReducedMotion{true});
    app.update(object->sdk_card, [](popup::SdkCard& card, tovik_ui::App&) { card.show(); });
    const auto at_once = seen(frame(), "sdk-card");
    ASSERT_TRUE(at_once);
    EXPECT_EQ(at_once->opacity, 1);
    app.set_global(tovik_gui_next::motion::ReducedMotion{false});
}

// The SDK card owns the keys as the questions do: the ring on Close as it
// opens, no binding behind it, Escape and Enter close it, and the focus is
// back where it stood.
TEST_F(Shell, TheSdkCardOwnsTheKeys) {
    app.set_global(tovik_gui_next::motion::ReducedMotion{true});
    const auto probe = tovik_ui::FocusHandle::named("before-the-card");
    for (const char* answer : {"escape", "enter"}) {
        SCOPED_TRACE(answer);
        window->focus(probe);
        frame();
        app.update(object->sdk_card, [](popup::SdkCard& card, tovik_ui::App&) { card.show(); });
        frame();
        frame();
        EXPECT_TRUE(frame().find(tovik_gui_next::parts::button::ring_id("sdk-close")));
        EXPECT_TRUE(key("secondary-k"));
        EXPECT_FALSE(object->prompt);
        EXPECT_TRUE(key(answer));
        frame();
        EXPECT_FALSE(object->sdk_card->open);
        EXPECT_FALSE(has("sdk-scrim"));
        EXPECT_TRUE(window->is_focused(probe));
    }
    app.set_global(tovik_gui_next::motion::ReducedMotion{false});
}

// Files dragged onto the window from outside tint it with the accent while
// they are over it; dropped, each opens in a tab as the open dialog's choice
// would (a file already open is only activated, a file that holds no invoice
// shows why).
TEST_F(Shell, FilesDroppedOnTheWindowOpenInTabs) {
    const auto t = tovik_gui_next::tokens::Tokens::current(app);
    const auto tinted =
        tovik_gui_next::tokens::contrast::over(t.surface[0], t.accent.with_alpha(0.12f));
    ASSERT_NE(tinted, t.surface[0]);
    const fs::path a = copy_sample("a.xml"), notes = dir / "notes.txt";
    std::ofstream(notes) << "not an invoice\n";
    const tovik_ui::Point at{550, 400};
    EXPECT_EQ(frame().find("root")->style.background, t.surface[0]);
    window->files_enter(at, tovik_ui::ExternalFiles{{a.string(), notes.string()}});
    EXPECT_TRUE(window->needs_frame());
    EXPECT_EQ(frame().find("root")->style.background, tinted);
    // Carried out again: nothing opens and the tint goes.
    window->files_leave();
    EXPECT_EQ(frame().find("root")->style.background, t.surface[0]);
    EXPECT_TRUE(object->tabs.empty());

    window->files_enter(at, tovik_ui::ExternalFiles{{a.string(), notes.string()}});
    frame();
    EXPECT_TRUE(window->files_drop(at));
    ASSERT_EQ(object->tabs.size(), 2u);
    EXPECT_EQ(object->tabs[0].document->source.path, a);
    EXPECT_EQ(object->tabs[1].document->source.path, notes);
    EXPECT_EQ(object->active, 1u);
    EXPECT_EQ(frame().find("root")->style.background, t.surface[0]);
    settle();
    EXPECT_EQ(frame().find("title")->all_text(), "notes.txt");
    EXPECT_EQ(layout::available(object->tabs[1].document.get()),
              std::vector<ViewKind>{ViewKind::Validation});
    EXPECT_EQ(object->tabs[1].report->state(), tovik_document_view_report::Check::Invalid);
    EXPECT_EQ(object->tabs[0].report->state(), tovik_document_view_report::Check::Valid);
    // The same file dropped again only brings its tab forward.
    window->files_enter(at, tovik_ui::ExternalFiles{{a.string()}});
    frame();
    EXPECT_TRUE(window->files_drop(at));
    EXPECT_EQ(object->tabs.size(), 2u);
    EXPECT_EQ(object->active, 0u);
}

// The card's command line and JSON configuration are wider than the card:
// their blocks stay inside it and scroll sideways; a sideways wheel over the
// command moves its lines and leaves the other block where it was.
TEST_F(Shell, TheMcpBlocksStayInsideTheCardAndScrollSideways) {
    get_mut(object).mcp.phase = mcp::Mcp::Phase::Running;
    get_mut(object).mcp.roots = {"/home/someone"};
    const auto* item = frame().find("mcp");
    ASSERT_NE(item, nullptr);
    const tovik_ui::Point p{item->bounds.origin.x + 2, item->bounds.origin.y + 2};
    window->mouse_down(p);
    window->mouse_up(p);
    const auto& tree = frame();
    const auto* card = tree.find("mcp-card");
    ASSERT_NE(card, nullptr);
    for (const char* id : {"mcp-command", "mcp-json"}) {
        const auto* block = tree.find(id);
        ASSERT_NE(block, nullptr) << id;
        EXPECT_LE(block->bounds.right(), card->bounds.right()) << id;
        EXPECT_GE(block->bounds.left(), card->bounds.left()) << id;
        ASSERT_TRUE(block->scroll) << id;
        // Every line keeps its width: the block's content is its longest.
        float longest = 0;
        for (const auto& line : block->children)
            longest = std::max(longest, line.bounds.size.width);
        EXPECT_FLOAT_EQ(block->scroll->content_width, longest) << id;
    }
    EXPECT_GT(tree.find("mcp-command")->scroll->content_width,
              tree.find("mcp-command")->scroll->width + 40);
    const auto* command = tree.find("mcp-command");
    const tovik_ui::Point over{command->bounds.origin.x + 20, command->bounds.origin.y + 10};
    const float line_x = command->children.front().bounds.left();
    window->scroll(over, 120, 0);
    EXPECT_LT(frame().find("mcp-command")->children.front().bounds.left(), line_x - 50);
    EXPECT_EQ(frame().find("mcp-json")->scroll->x_offset, 0);
}

// Three files, the presets of the active one and the form's sections fill
// more than a 600 px window: the sidebar keeps the wordmark's height, scrolls
// below its title bar, and its last row can be scrolled into the window.
TEST_F(Shell, TheSidebarScrollsWhatItCannotShow) {
    window->resize({1100, 600});
    get_mut(object).open_paths({copy_sample("a.xml"), copy_sample("b.xml"), copy_sample("c.xml")},
                               *window, app);
    settle();
    get_mut(object).nav_sections = true;
    ASSERT_EQ(object->tabs.size(), 3u);
    const auto* mark = frame().find("wordmark");
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->bounds.size.height, 20);
    const auto* views = frame().find("views");
    ASSERT_NE(views, nullptr);
    ASSERT_FALSE(views->children.empty());
    EXPECT_GT(views->children.back().bounds.bottom(), 600);
    window->scroll({100, 300}, 0, 2000);
    const auto& last = frame().find("views")->children.back();
    EXPECT_LE(last.bounds.bottom(), 600);
    EXPECT_GT(last.bounds.top(), 0);
}

// A term chip of a finding, clicked in the report, shows its field in a
// 270 px form: the field ends up whole in the form's view, marked.
TEST_F(Shell, AReportTermChipShowsItsFieldInANarrowForm) {
    const fs::path invoice = copy_sample("due.xml");
    {
        std::ifstream in(invoice);
        std::stringstream text;
        text << in.rdbuf();
        std::string xml = text.str();
        const std::string from = "<cbc:PayableAmount currencyID=\"EUR\">250.33";
        xml.replace(xml.find(from), from.size(), "<cbc:PayableAmount currencyID=\"EUR\">999.00");
        std::ofstream(invoice, std::ios::trunc) << xml;
    }
    window->resize({1280, 800});
    get_mut(object).open_paths({invoice}, *window, app);
    settle();
    get_mut(object).apply_preset(1, app);
    frame();
    // Pages and the form: the pages take what the 270 px form leaves.
    const float area = frame().find("content")->bounds.size.width;
    get_mut(object).resize_column(0, area - 270 - 8, app);
    settle();
    auto click = [&](std::string_view id) {
        const auto* e = frame().find(id);
        ASSERT_NE(e, nullptr) << id;
        const tovik_ui::Point p{e->bounds.origin.x + e->bounds.size.width / 2,
                                e->bounds.origin.y + e->bounds.size.height / 2};
        window->mouse_down(p);
        window->mouse_up(p);
        app.run_until_idle();
    };
    // The finding of the rule that names BT-115.
    std::vector<std::string> findings;
    std::vector<const tovik_ui::Element*> stack{&frame()};
    while (!stack.empty()) {
        const auto* e = stack.back();
        stack.pop_back();
        if (e->id.starts_with("finding-")) findings.push_back(e->id);
        for (const auto& c : e->children) stack.push_back(&c);
    }
    std::string finding;
    for (const auto& id : findings) {
        click(id);
        if (frame().find("field-BT-115")) {
            finding = id;
            break;
        }
    }
    ASSERT_FALSE(finding.empty());
    const auto* form = frame().find("form-content");
    ASSERT_NE(form, nullptr);
    EXPECT_NEAR(form->bounds.size.width, 270, 30);
    click("field-BT-115");
    // Frames as the window asks for them.
    for (int i = 0; i < 20 && window->needs_frame(); ++i) {
        window->draw();
        app.run_until_idle();
    }
    const auto& tree = frame();
    const auto* mark = tree.find("form-mark");
    ASSERT_NE(mark, nullptr);
    const tovik_ui::Rect vp = tree.find("form-content")->bounds;
    EXPECT_GE(mark->bounds.top(), vp.top());
    EXPECT_LE(mark->bounds.bottom(), vp.bottom());
}

TEST_F(Shell, SidebarFollowsTheDraggedEdge) {
    struct Case {
        float x;
        NavMode mode;
        float width;
    };
    const Case cases[] = {{120, NavMode::Rail, 256},
                          {20, NavMode::Hidden, 256},
                          {500, NavMode::Wide, 400},
                          {170, NavMode::Wide, 208}};
    for (const Case& c : cases) {
        get_mut(object).resize_sidebar(c.x, app);
        EXPECT_EQ(object->nav_mode, c.mode) << c.x;
        EXPECT_EQ(object->nav_width, c.width) << c.x;
    }
    get_mut(object).resize_sidebar(120, app);
    get_mut(object).toggle_navigation(app);
    EXPECT_EQ(object->nav_mode, NavMode::Hidden);
    get_mut(object).toggle_navigation(app);
    EXPECT_EQ(object->nav_mode, NavMode::Rail);
}

TEST_F(Shell, TheOpenFileButtonStandsClearOfTheFilesHeading) {
    get_mut(object).open_paths({copy_sample("a.xml")}, *window, app);
    settle();
    const tovik_ui::Element* section = nullptr;
    std::vector<const tovik_ui::Element*> stack{&frame()};
    while (!stack.empty() && !section) {
        const auto* e = stack.back();
        stack.pop_back();
        for (const auto& c : e->children) {
            if (c.id == "open-file") section = e;
            stack.push_back(&c);
        }
    }
    ASSERT_NE(section, nullptr);
    const tovik_ui::Rect heading = section->children.front().bounds;
    const tovik_ui::Rect button = section->children.back().bounds;
    EXPECT_EQ(section->children.back().id, "open-file");
    EXPECT_GT(button.left(), heading.right() + 8);
    EXPECT_FLOAT_EQ(button.right(), section->bounds.right() - 8);
    EXPECT_NEAR(button.top() + button.size.height / 2, heading.top() + heading.size.height / 2,
                0.5f);
}

TEST_F(Shell, ZoomAndFindGoToTheShownPagedView) {
    get_mut(object).open_paths({copy_sample("a.xml")}, *window, app);
    settle();
    Tab& tab = get_mut(object).tabs[0];  // Typeset and Form
    get_mut(object).zoom_page(tabs::PageZoom::In, app);
    EXPECT_EQ(tab.print->zoom(), 1.25f);
    EXPECT_EQ(tab.pdf->zoom(), 1.0f);
    get_mut(object).zoom_page(tabs::PageZoom::Fit, app);
    EXPECT_EQ(tab.print->zoom(), 1.0f);
    EXPECT_TRUE(key("ctrl-f"));
    EXPECT_TRUE(tab.print->find_open());
    get_mut(object).toggle_view(ViewKind::Typeset, app);  // neither paged view shown: nothing
    get_mut(object).zoom_page(tabs::PageZoom::In, app);
    EXPECT_EQ(tab.print->zoom(), 1.0f);
    EXPECT_EQ(tab.pdf->zoom(), 1.0f);
}

TEST_F(Shell, ColumnPickersSetTheTemplateAndTheRenderer) {
    get_mut(object).open_paths({copy_sample("a.xml")}, *window, app);
    settle();  // Typeset and Form
    auto click = [&](std::string_view id) {
        const auto* e = frame().find(id);
        ASSERT_NE(e, nullptr) << id;
        const tovik_ui::Point p{e->bounds.origin.x + 2, e->bounds.origin.y + 2};
        window->mouse_down(p);
        window->mouse_up(p);
    };
    EXPECT_TRUE(has("renderer-Typeset"));
    EXPECT_FALSE(has("renderer-Form"));
    click("renderer-button-Typeset");
    ASSERT_TRUE(has("renderer-card"));
    click("renderer-Native");
    EXPECT_EQ(object->renderer, tovik_page::Renderer::Native);
    EXPECT_EQ(object->tabs[0].print->renderer(), tovik_page::Renderer::Native);
    EXPECT_EQ(object->tabs[0].pdf->renderer(), tovik_page::Renderer::Native);
    app.advance(std::chrono::milliseconds(200));
    EXPECT_FALSE(has("renderer-card"));
    ASSERT_GE(tovik_print_core::setup::templates().size(), 2u);
    {
        click("theme-button");
        ASSERT_TRUE(has("theme-card"));
        const auto& list = frame().find("theme-list")->children;
        ASSERT_GE(list.size(), 2u);
        const std::string second = list[1].id;
        click(second);
        ASSERT_TRUE(object->tabs[0].print_config->chosen());
        EXPECT_EQ("theme-" + std::string(object->tabs[0].print_config->chosen()->id), second);
    }
}

TEST_F(Shell, DockAndColumnOperations) {
    get_mut(object).open_paths({copy_sample("a.xml")}, *window, app);
    settle();
    auto& l = object->tabs[0].layout;
    get_mut(object).apply_preset(6, app);  // XML, Form, Print layout, Typeset over Validation
    get_mut(object).toggle_dock(app);
    EXPECT_FALSE(l.dock);
    get_mut(object).toggle_dock(app);
    EXPECT_EQ(l.dock, ViewKind::Validation);
    get_mut(object).swap_dock(app);
    EXPECT_EQ(l.dock, ViewKind::History);
    get_mut(object).zoom_dock(app);
    EXPECT_TRUE(l.zoomed);
    get_mut(object).toggle_dock(app);  // closing clears the zoom
    EXPECT_FALSE(l.zoomed);
    get_mut(object).zoom_dock(app);  // nothing to zoom
    EXPECT_FALSE(l.zoomed);
    get_mut(object).toggle_dock(app);
    EXPECT_EQ(l.dock, ViewKind::History);  // the last dock view comes back

    get_mut(object).move_column(ViewKind::Xml, 2, app);
    EXPECT_EQ(l.columns, (std::vector<ViewKind>{ViewKind::Form, ViewKind::PrintLayout,
                                                ViewKind::Xml, ViewKind::Typeset}));
    get_mut(object).switch_column(ViewKind::Xml, ViewKind::Typeset,
                                  app);  // Typeset already stands there
    EXPECT_EQ(l.columns[2], ViewKind::Xml);
    get_mut(object).resize_column(1, 300, app);
    get_mut(object).toggle_view(ViewKind::Form, app);
    EXPECT_EQ(l.widths[1], 300.0f);  // the width stays with the position
    get_mut(object).apply_preset(2, app);
    EXPECT_TRUE(l.widths.empty());
    get_mut(object).show_validation(app);
    EXPECT_EQ(l.dock, ViewKind::Validation);
}

TEST_F(Shell, DraggingAColumnHeaderOntoAnotherMovesTheColumn) {
    get_mut(object).open_paths({copy_sample("a.xml")}, *window, app);
    settle();
    auto& l = object->tabs[0].layout;
    get_mut(object).apply_preset(2, app);  // XML + Form
    ASSERT_EQ(l.columns, (std::vector<ViewKind>{ViewKind::Xml, ViewKind::Form}));
    auto centre = [&](std::string_view id) {
        const auto b = frame().find(id)->bounds;
        return tovik_ui::Point{b.left() + b.size.width / 2, b.top() + b.size.height / 2};
    };
    auto drag = [&](std::string_view from, tovik_ui::Point to) {
        window->mouse_down(centre(from));
        window->mouse_move(to);
        window->draw();
        window->mouse_move(to);
    };
    const auto xml_header = centre("column-header-0");
    drag("column-header-1", xml_header);
    // The header under the pointer shows the drop in the accent colour, the
    // dragged view's label follows the pointer.
    const auto drop_colour = tovik_gui_next::tokens::Tokens::current(app).accent.with_alpha(0.15f);
    EXPECT_EQ(frame().find("column-header-0")->style.background, drop_colour);
    EXPECT_NE(frame().find("column-header-1")->style.background, drop_colour);
    ASSERT_NE(frame().find("column-drag"), nullptr);
    EXPECT_EQ(frame().find("column-drag")->all_text(), "Form");
    window->mouse_up(xml_header);
    EXPECT_EQ(l.columns, (std::vector<ViewKind>{ViewKind::Form, ViewKind::Xml}));
    EXPECT_FALSE(l.preset);
    EXPECT_FALSE(object->column_drop);
    EXPECT_FALSE(has("column-drag"));
    // Dropped beside every header: nothing moves.
    drag("column-header-0", {550, 700});
    window->mouse_up({550, 700});
    EXPECT_EQ(l.columns, (std::vector<ViewKind>{ViewKind::Form, ViewKind::Xml}));
    EXPECT_FALSE(object->column_drop);
    // Onto its own header: no move, and the preset choice is cleared.
    get_mut(object).apply_preset(2, app);
    drag("column-header-0", {centre("column-header-0").x + 20, centre("column-header-0").y});
    window->mouse_up({centre("column-header-0").x + 20, centre("column-header-0").y});
    EXPECT_EQ(l.columns, (std::vector<ViewKind>{ViewKind::Xml, ViewKind::Form}));
    EXPECT_FALSE(l.preset);
}

TEST_F(Shell, McpOffWhileThePortIsHeld) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ::listen(fd, 1);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    start::serve_mcp(object, app, ntohs(addr.sin_port));
    for (int i = 0; i < 200 && object->mcp.phase == mcp::Mcp::Phase::Starting; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        app.advance(std::chrono::milliseconds(20));
    }
    ::close(fd);
    EXPECT_EQ(object->mcp.phase, mcp::Mcp::Phase::Failed);
    EXPECT_EQ(frame().find("mcp")->all_text(), "MCP off");
}

// Every wrapping text under the element is at least as wide as its widest word
// (the fake text system of the fixture measures alike).
void expect_words_fit(const tovik_ui::Element& e, std::string_view where) {
    static tovik_ui::FakeTextSystem ts;
    if (e.kind == tovik_ui::Element::Kind::Text &&
        e.text_style.overflow == tovik_ui::TextOverflow::Wrap) {
        const tovik_ui::Font f{e.text_style.family, e.text_style.font_size, 400};
        std::size_t at = 0;
        while (at < e.text.size()) {
            std::size_t end = e.text.find(' ', at);
            if (end == std::string::npos) end = e.text.size();
            if (end > at) {
                EXPECT_GE(e.bounds.size.width + 0.01f,
                          ts.shape_line(e.text.substr(at, end - at), f)->width)
                    << where << ": \"" << e.text << "\" cut to " << e.lines.size() << " lines";
            }
            at = end + 1;
        }
    }
    for (const auto& c : e.children) expect_words_fit(c, where);
}

TEST_F(Shell, StartScreenListsEveryExampleRowUnderItsHeading) {
    const tovik_ui::Element& root = frame();
    const tovik_ui::Element* examples = root.find("examples");
    ASSERT_NE(examples, nullptr);
    const auto& rulesets = tovik_examples::rulesets();
    ASSERT_EQ(examples->children.size(), rulesets.size() + 1);
    // The heading stands above the rows, whole: eight capitals of 5 px at size
    // 10 with 0.8 px after all but the last.
    const tovik_ui::Element& heading = examples->children[0];
    EXPECT_GE(heading.children[0].bounds.size.width, 8 * 5 + 7 * 0.8f - 0.01f);
    float top = heading.bounds.bottom();
    for (std::size_t i = 0; i < rulesets.size(); ++i) {
        const auto& rs = rulesets[i];
        const tovik_ui::Element& row = examples->children[i + 1];
        EXPECT_EQ(row.id, fmt::format("example-{}", rs.label));
        EXPECT_FLOAT_EQ(row.bounds.top(), top) << rs.label;
        EXPECT_FLOAT_EQ(row.bounds.size.height, 30) << rs.label;
        EXPECT_FLOAT_EQ(row.bounds.size.width, 420) << rs.label;
        EXPECT_EQ(row.children[0].all_text(), rs.label);
        EXPECT_EQ(row.children[0].children[0].lines.size(), 1u) << rs.label;
        top = row.bounds.bottom();
        float left = 0;
        for (std::string_view syntax : {"UBL", "CII"}) {
            bool offered = false;
            for (const auto* ex : rs.examples) offered = offered || ex->syntax == syntax;
            const auto* chip = root.find(fmt::format("example-{}-{}", rs.label, syntax));
            ASSERT_EQ(chip != nullptr, offered) << rs.label << " " << syntax;
            if (!chip) continue;
            EXPECT_EQ(chip->all_text(), syntax);
            EXPECT_GT(chip->bounds.left(), left);
            left = chip->bounds.left();
        }
    }
    expect_words_fit(*examples, "examples");
}

// The example rows by keys alone: Tab reaches the first of them, which wears
// the ring, and Enter opens its example in a tab.
TEST_F(Shell, TabReachesAnExampleRowAndEnterOpensIt) {
    const auto& first = tovik_examples::rulesets().front();
    const std::string id = fmt::format("example-{}", first.label);
    const auto row = tovik_ui::FocusHandle::named(id);
    frame();
    bool reached = false;
    for (int i = 0; i < 12 && !reached; ++i) {
        key("tab");
        frame();
        reached = window->is_focused(row);
    }
    ASSERT_TRUE(reached);
    EXPECT_TRUE(has(tovik_gui_next::parts::button::ring_id(id)));
    ASSERT_TRUE(object->tabs.empty());
    EXPECT_TRUE(key("enter"));
    settle();
    ASSERT_EQ(object->tabs.size(), 1u);
}

TEST_F(Shell, TheSdkLineSweepsItsColoursWithoutFramesWhileTheStartScreenShows) {
    // Hover fades live per thread: one left by an earlier test would ask for
    // frames.
    tovik_gui_next::hover::store() = {};
    auto first_colour = [&] {
        // "sdk" > the group of "MORVEL" > its "M", in the tree on screen.
        return *window->tree().find("sdk")->children[0].children[0].style.text_colour;
    };
    settle();
    // Once the mark has drawn itself on, nothing but the line moves.
    frame();
    app.advance(std::chrono::seconds(3));
    frame();
    const tovik_ui::Hsla before = first_colour();
    const auto frames = window->frame_count();
    const auto repaints = window->repaint_count();
    app.advance(std::chrono::milliseconds(250));
    EXPECT_EQ(window->frame_count(), frames);
    EXPECT_GT(window->repaint_count(), repaints);
    const tovik_ui::Hsla after = first_colour();
    EXPECT_GT(std::abs(after.h - before.h) + std::abs(after.l - before.l), 0.01f);
}

TEST_F(Shell, TheSdkCardNamesTheEnginesWithTheirCountsAndBothNotes) {
    app.update(object->sdk_card, [](popup::SdkCard& card, tovik_ui::App&) { card.show(); });
    const auto* card = frame().find("sdk-card");
    ASSERT_NE(card, nullptr);
    // The card's texts in reading order.
    std::vector<const tovik_ui::Element*> texts;
    std::vector<const tovik_ui::Element*> stack{card};
    while (!stack.empty()) {
        const auto* e = stack.back();
        stack.pop_back();
        if (e->kind == tovik_ui::Element::Kind::Text) texts.push_back(e);
        for (auto c = e->children.rbegin(); c != e->children.rend(); ++c) stack.push_back(&*c);
    }
    std::vector<std::string> words;
    for (const auto* e : texts) words.push_back(e->text);
    const std::string fuzzer =
        "A fuzzer holds the XSD engine to its message table, message by message.";
    const std::vector<std::string> facts = {
        "PDF/A",        "own engine", "2,907 files", "XSD",          "own engine",
        "39,345 cases", "Schematron", "own engine",  "14,968 cases",
    };
    const auto first = std::ranges::find(words, "PDF/A");
    ASSERT_LE(first + static_cast<std::ptrdiff_t>(facts.size() + 2), words.end());
    EXPECT_EQ(std::vector<std::string>(first, first + static_cast<std::ptrdiff_t>(facts.size())),
              facts);
    // Two notes 4 px apart at 12 px, the second the fuzzer's, then the close button.
    const auto* one = texts[static_cast<std::size_t>(first - words.begin()) + facts.size()];
    const auto* two = texts[static_cast<std::size_t>(first - words.begin()) + facts.size() + 1];
    EXPECT_NE(one->text.find("own"), std::string::npos) << one->text;
    EXPECT_EQ(two->text, fuzzer);
    EXPECT_EQ(two->text_style.font_size, 12);
    const float last_line = one->bounds.origin.y + one->bounds.size.height;
    EXPECT_NEAR(two->bounds.origin.y - last_line, 4, 0.5);
    EXPECT_EQ(words.back(), "Close");
}

TEST_F(Shell, StartCommandsShowTheKeysOfTheirActionsAsCaps) {
    for (const auto& [id, action] :
         {std::pair{"start-new", actions::NEW}, std::pair{"start-open", actions::OPEN}}) {
        std::vector<std::string> bound;
        for (const auto& b : app.keymap().bindings())
            if (b.action == action && b.context.empty()) bound = key_caps(b.keystroke.to_string());
        ASSERT_FALSE(bound.empty()) << id;
        const tovik_ui::Element* row = frame().find(id);
        ASSERT_NE(row, nullptr);
        // The caps are the row's last child, one 18 px high box per key.
        const tovik_ui::Element& caps = row->children.back();
        ASSERT_EQ(caps.children.size(), bound.size()) << id;
        for (std::size_t i = 0; i < bound.size(); ++i) {
            EXPECT_EQ(caps.children[i].all_text(), bound[i]) << id;
            EXPECT_FLOAT_EQ(caps.children[i].bounds.size.height, 18) << id;
            EXPECT_GE(caps.children[i].bounds.size.width, 18) << id;
        }
        expect_words_fit(*row, id);
    }
}

TEST_F(Shell, ColumnHeadersKeepTheirWordsUnderEveryPreset) {
    get_mut(object).open_paths({copy_sample("a.xml")}, *window, app);
    settle();
    for (float width : {1100.f, 1280.f, 900.f}) {
        window->resize({width, 760});
        for (std::size_t preset = 0; preset < 7; ++preset) {
            get_mut(object).apply_preset(preset, app);
            const tovik_ui::Element& root = frame();
            const std::size_t columns = object->tabs[0].layout.columns.size();
            for (std::size_t i = 0; i < columns; ++i) {
                const auto* head = root.find(fmt::format("column-header-{}", i));
                ASSERT_NE(head, nullptr) << preset << " " << i;
                expect_words_fit(*head,
                                 fmt::format("preset {} at {} px, column {}", preset, width, i));
            }
        }
    }
}

TEST_F(Shell, EveryPresetFitsTheWindowWithTheSidebarOpen) {
    get_mut(object).open_paths({copy_sample("a.xml")}, *window, app);
    settle();
    ASSERT_TRUE(has("sidebar"));
    for (float width : {1100.f, 900.f}) {
        window->resize({width, 760});
        for (std::size_t preset = 0; preset < 7; ++preset) {
            get_mut(object).apply_preset(preset, app);
            const tovik_ui::Element& root = frame();
            for (std::string_view id : {"content", "main"}) {
                const auto* e = root.find(id);
                ASSERT_NE(e, nullptr) << id;
                EXPECT_LE(e->bounds.right(), width + 0.01f)
                    << id << " overflows the window under preset " << preset << " at " << width
                    << " px";
            }
        }
    }
}

TEST_F(Shell, AFailedReadShowsWhyAndOffersOnlyValidation) {
    struct Case {
        const char* name;
        fs::path path;
        std::string reason;
    };
    const fs::path locked = dir / "locked.xml";
    fs::copy_file(SAMPLE, locked);
    fs::permissions(locked, fs::perms::none);
    const fs::path truncated = dir / "truncated.xml";
    {
        std::ifstream in(SAMPLE, std::ios::binary);
        std::string text((std::istreambuf_iterator<char>(in)), {});
        std::ofstream(truncated, std::ios::binary) << text.substr(0, text.size() / 2);
    }
    std::vector<Case> cases = {
        {"missing path", dir / "missing.xml",
         (dir / "missing.xml").string() + ": No such file or directory"},
    };
    if (::geteuid() == 0) {
        std::cout << "[ SKIPPED  ] the unreadable file: root reads every file\n";
    } else {
        cases.push_back({"unreadable file", locked, locked.string() + ": Permission denied"});
    }
    for (const auto& c : cases) {
        get_mut(object).open_paths({c.path}, *window, app);
        settle();
        const Tab& tab = *object->active_tab();
        EXPECT_EQ(tab.document->read_error, c.reason) << c.name;
        EXPECT_EQ(tab.report->state(), tovik_document_view_report::Check::Failed) << c.name;
        EXPECT_EQ(tab.report->outcome().reason, c.reason) << c.name;
        EXPECT_EQ(layout::available(tab.document.get()),
                  std::vector<ViewKind>{ViewKind::Validation})
            << c.name;
        EXPECT_EQ(frame().find("verdict")->all_text(), "The check failed") << c.name;
        const tovik_ui::Element* failure = frame().find("report-failure");
        ASSERT_NE(failure, nullptr) << c.name;
        EXPECT_NE(failure->all_text().find(c.reason), std::string::npos)
            << c.name << ": " << failure->all_text();
    }
    // A truncated XML fails the well-formedness step: the verdict counts its
    // errors and the finding shown names the line where the text broke off.
    get_mut(object).open_paths({truncated}, *window, app);
    settle();
    const Tab& tab = *object->active_tab();
    EXPECT_EQ(tab.report->state(), tovik_document_view_report::Check::Invalid);
    EXPECT_NE(tab.report->verdict().find("(XSD)"), std::string::npos) << tab.report->verdict();
    EXPECT_NE(tab.report->verdict().find("error"), std::string::npos) << tab.report->verdict();
    const tovik_ui::Element* where = frame().find("location");
    ASSERT_NE(where, nullptr);
    EXPECT_NE(where->all_text().find("line"), std::string::npos) << where->all_text();
    fs::permissions(locked, fs::perms::owner_all);
}

TEST(Verdict, StatusBarTexts) {
    using tovik_document_view_report::Check;
    using tovik_document_view_report::Outcome;
    struct Case {
        Outcome outcome;
        const char* text;
    };
    const Case cases[] = {
        {{Check::Running, false, 0, "", ""}, "Checking"},
        {{Check::Failed, false, 0, "", "a.xml: line 3: unexpected end"}, "The check failed"},
        {{Check::Invalid, true, 0, "", ""}, "Not checked — no known invoice format"},
        {{Check::Valid, false, 0, "XSD, Schematron", ""}, "Fully validated (XSD, Schematron)"},
        {{Check::Invalid, false, 1, "XSD", ""}, "1 error (XSD)"},
        {{Check::Invalid, false, 3, "XSD, Schematron", ""}, "3 errors (XSD, Schematron)"},
        {{Check::Invalid, false, 0, "Schematron", ""}, "Invalid (Schematron)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(tovik_document_view_report::verdict_of(c.outcome), c.text);
}

TEST(Keys, CapsNameThisPlatformsModifiers) {
    EXPECT_EQ(key_caps("secondary-shift-k"), (std::vector<std::string>{"Ctrl", "Shift", "K"}));
    EXPECT_EQ(key_caps_text("secondary-alt-j"), "Ctrl+Alt+J");
    EXPECT_EQ(key_caps_text("secondary--"), "Ctrl+-");
    EXPECT_EQ(key_caps_text("secondary-\\"), "Ctrl+\\");
}

}  // namespace

TEST_F(Shell, PageKeysActOnThePrintViewThenThePdfViewThenNothing) {
    if (std::system("command -v gs >/dev/null 2>&1") != 0) GTEST_SKIP() << "gs is missing";
    const fs::path ps = dir / "one.ps", pdf = dir / "one.pdf";
    std::ofstream(ps)
        << "%!PS\n/Helvetica findfont 20 scalefont setfont 72 700 moveto (Rechnung) show "
           "showpage\n";
    ASSERT_EQ(std::system(("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile='" +
                           pdf.string() + "' '" + ps.string() + "'")
                              .c_str()),
              0);
    get_mut(object).open_paths({pdf}, *window, app);
    settle();
    Tab& tab = get_mut(object).tabs[0];
    ASSERT_TRUE(layout::contains(tab.layout.columns, ViewKind::Original));
    const bool typeset = layout::contains(tab.layout.columns, ViewKind::Typeset);
    if (typeset) get_mut(object).toggle_view(ViewKind::Typeset, app);
    struct Step {
        const char* keys;
        float pdf_zoom;
        float print_zoom;
    };
    // The original shown alone: the keys reach the PDF view.
    for (const Step& s : {Step{"ctrl-=", 1.25f, 1}, Step{"ctrl-shift-=", 1.5f, 1},
                          Step{"ctrl-+", 2, 1}, Step{"ctrl--", 1.5f, 1}, Step{"ctrl-0", 1, 1}}) {
        EXPECT_TRUE(key(s.keys)) << s.keys;
        EXPECT_EQ(tab.pdf->zoom(), s.pdf_zoom) << s.keys;
        EXPECT_EQ(tab.print->zoom(), s.print_zoom) << s.keys;
    }
    EXPECT_TRUE(key("ctrl-f"));
    EXPECT_TRUE(tab.pdf->find_open());
    EXPECT_FALSE(tab.print->find_open());
    // With the typeset preview shown too, the keys act on it.
    get_mut(object).toggle_view(ViewKind::Typeset, app);
    ASSERT_TRUE(layout::contains(tab.layout.columns, ViewKind::Typeset));
    EXPECT_TRUE(key("ctrl-="));
    EXPECT_EQ(tab.print->zoom(), 1.25f);
    EXPECT_EQ(tab.pdf->zoom(), 1.0f);
    // Neither shown: nothing moves.
    get_mut(object).toggle_view(ViewKind::Typeset, app);
    get_mut(object).toggle_view(ViewKind::Original, app);
    ASSERT_FALSE(layout::contains(tab.layout.columns, ViewKind::Original));
    ASSERT_FALSE(layout::contains(tab.layout.columns, ViewKind::Typeset));
    key("ctrl-=");
    EXPECT_EQ(tab.print->zoom(), 1.25f);
    EXPECT_EQ(tab.pdf->zoom(), 1.0f);
}

TEST_F(Shell, TheSidebarListsTheFormsSectionsUnderItsRow) {
    get_mut(object).open_paths({copy_sample("a.xml")}, *window, app);
    settle();
    auto click = [&](std::string_view id) {
        const auto* e = frame().find(id);
        ASSERT_NE(e, nullptr) << id;
        window->click({e->bounds.origin.x + e->bounds.size.width / 2,
                       e->bounds.origin.y + e->bounds.size.height / 2});
    };
    // The form is a column: its row offers the sections, folded at first.
    EXPECT_TRUE(has("marks"));
    EXPECT_FALSE(has("section-0"));
    click("marks");
    EXPECT_TRUE(object->nav_sections);
    for (int i = 0; i < 11; ++i) EXPECT_TRUE(has("section-" + std::to_string(i))) << i;
    EXPECT_FALSE(has("section-11"));  // no "Other details" in this invoice
    EXPECT_EQ(frame().find("section-2")->all_text(), "Buyer");
    // A section row scrolls the form to that section.
    click("section-2");
    EXPECT_EQ(object->tabs[0].form->active_section(), 2u);
    // Without the form in a column neither the toggle nor the rows are drawn.
    get_mut(object).toggle_view(ViewKind::Form, app);
    EXPECT_FALSE(has("marks"));
    EXPECT_FALSE(has("section-0"));
}

// Each question of the shell takes the focus on its default answer as it
// opens and keeps the keys: Tab and Shift-Tab go round its buttons and draw
// the ring there, a binding and typing reach nothing behind it, Escape is
// Cancel and Enter gives the default answer, which throws nothing away; the
// focus is back where it stood each time.
TEST_F(Shell, TheShellsQuestionsAreAnsweredByKeys) {
    struct Case {
        const char* name;
        std::function<void(TovikApp&, const fs::path&)> ask;
        const char* scrim;
        std::vector<const char*> answers;  // in the order shown, the default first
        std::function<bool()> answered;    // what the default answer does
        bool enter_answers;                // whether Enter's answer does it
        bool tab_enter_answers;            // whether Tab then Enter does it
    };
    // Enter keeps the changes, as Cancel; Discard is had by Tab and Enter.
    bool quit = false;
    const std::vector<Case> cases = {
        {"closing a tab",
         [&](TovikApp& o, const fs::path&) { o.close_file(0, *window, app); },
         "close-question",
         {"close-cancel", "close-discard"},
         [&] { return object->tabs.empty(); },
         false,
         true},
        {"closing the window",
         [&](TovikApp& o, const fs::path&) { (void)o.may_quit(app); },
         "close-question",
         {"close-cancel", "close-discard"},
         [&] { return quit; },
         false,
         true},
        // Another program wrote the file: Enter keeps both texts.
        {"saving over another program's change",
         [&](TovikApp& o, const fs::path& file) {
             ASSERT_TRUE(tovik_document::file::write(file, "<theirs/>"));
             o.save_active(app);
         },
         "disk-question",
         {"disk-cancel", "disk-overwrite", "disk-reload"},
         [&] { return object->tabs[0].document->text() != "<changed/>"; },
         false,
         false},
    };
    const auto probe = tovik_ui::FocusHandle::named("before-the-question");
    const auto ring = [&](std::string_view id) {
        return frame().find(tovik_gui_next::parts::button::ring_id(id)) != nullptr;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path file = copy_sample("a.xml");
        get_mut(object).open_paths({file}, *window, app);
        settle();
        tovik_document::Document::set_xml(object->tabs[0].document, app, "<changed/>", 1);
        get_mut(object).quit = [&](tovik_ui::App&) { quit = true; };
        quit = false;
        window->focus(probe);
        frame();
        for (const std::string_view answer : {"escape", "enter", "tab enter"}) {
            SCOPED_TRACE(answer);
            c.ask(get_mut(object), file);
            app.run_until_idle();
            ASSERT_TRUE(object->confirm);
            ASSERT_TRUE(has(c.scrim));
            frame();
            EXPECT_TRUE(ring(c.answers[0]));
            // Round the buttons in reading order both ways from the default:
            // Cancel, Discard; Cancel, Overwrite, Reload.
            const std::size_t n = c.answers.size();
            for (std::size_t step = 1; step <= n; ++step) {
                EXPECT_TRUE(key("tab"));
                EXPECT_TRUE(ring(c.answers[step % n])) << step;
            }
            for (std::size_t step = 1; step <= n; ++step) {
                EXPECT_TRUE(key("shift-tab"));
                EXPECT_TRUE(ring(c.answers[(n - step) % n])) << step;
            }
            EXPECT_TRUE(key("secondary-k"));
            EXPECT_TRUE(key("down"));
            EXPECT_TRUE(window->key_down({*tovik_ui::Keystroke::parse("x"), "x"}));
            EXPECT_FALSE(object->prompt);
            EXPECT_TRUE(object->confirm);
            EXPECT_EQ(object->tabs[0].document->text(), "<changed/>");
            if (answer == "tab enter") {
                EXPECT_TRUE(key("tab"));
                EXPECT_TRUE(key("enter"));
            } else {
                EXPECT_TRUE(key(answer));
            }
            app.run_until_idle();
            settle();
            frame();
            EXPECT_FALSE(object->confirm);
            EXPECT_FALSE(has(c.scrim));
            EXPECT_EQ(c.answered(), answer == "enter"       ? c.enter_answers
                                    : answer == "tab enter" ? c.tab_enter_answers
                                                            : false);
            EXPECT_TRUE(window->is_focused(probe));
        }
        while (!object->tabs.empty()) get_mut(object).close_tab(0, app);
    }
}

// The wizard gives the keys back where they went before it: the open
// console list it was started from takes Escape again.
TEST_F(Shell, CancellingTheWizardGivesTheFocusBackToTheConsole) {
    get_mut(object).open_paths({copy_sample("a.xml")}, *window, app);
    settle();
    EXPECT_TRUE(key("secondary-shift-k"));
    frame();
    const auto& commands = object->tabs[0].commands;
    ASSERT_TRUE(window->is_focused(commands->focus()));
    ASSERT_TRUE(has("picker-list"));
    EXPECT_TRUE(key("secondary-n"));
    frame();
    ASSERT_TRUE(object->wizard);
    EXPECT_FALSE(window->is_focused(commands->focus()));
    EXPECT_TRUE(key("escape"));  // nothing typed: the wizard closes at once
    app.run_until_idle();
    frame();
    ASSERT_FALSE(object->wizard);
    EXPECT_TRUE(window->is_focused(commands->focus()));
    EXPECT_TRUE(has("picker-list"));
    EXPECT_TRUE(key("escape"));
    frame();
    EXPECT_FALSE(has("picker-list"));
}

// The desktop's keys for tabs and for quitting: Ctrl-Tab and Ctrl-Shift-Tab
// go round the tabs, Ctrl-W closes the active one and Ctrl-Q quits, each
// asking first about unsaved changes as the close button and closing the
// window do.
TEST_F(Shell, CtrlTabSwitchesTabsAndCtrlWAndCtrlQAskAsTheMouseDoes) {
    get_mut(object).open_paths({copy_sample("a.xml"), copy_sample("b.xml"), copy_sample("c.xml")},
                               *window, app);
    settle();
    bool quit = false;
    get_mut(object).quit = [&](tovik_ui::App&) { quit = true; };
    ASSERT_EQ(object->active, 2u);
    const std::vector<std::pair<const char*, std::size_t>> steps = {{"secondary-tab", 0},
                                                                    {"secondary-tab", 1},
                                                                    {"secondary-shift-tab", 0},
                                                                    {"secondary-shift-tab", 2}};
    for (const auto& [k, to] : steps) {
        EXPECT_TRUE(key(k)) << k;
        EXPECT_EQ(object->active, to) << k;
    }
    EXPECT_TRUE(key("secondary-w"));  // c.xml is clean: closed at once
    ASSERT_EQ(object->tabs.size(), 2u);
    EXPECT_FALSE(object->confirm);
    get_mut(object).active = 0;
    tovik_document::Document::set_xml(object->tabs[0].document, app, "<changed/>", 1);
    EXPECT_TRUE(key("secondary-w"));
    ASSERT_TRUE(object->confirm);
    frame();
    EXPECT_NE(frame().find("close-confirm")->all_text().find("a.xml has unsaved changes."),
              std::string::npos);
    EXPECT_TRUE(key("escape"));
    frame();
    EXPECT_EQ(object->tabs.size(), 2u);
    EXPECT_TRUE(key("secondary-q"));
    ASSERT_TRUE(object->confirm);
    frame();
    EXPECT_FALSE(quit);
    EXPECT_TRUE(key("escape"));
    frame();
    EXPECT_FALSE(quit);
    // Enter alone keeps the tab; Tab to Discard and Enter closes it.
    EXPECT_TRUE(key("secondary-w"));
    frame();
    EXPECT_TRUE(key("enter"));
    frame();
    EXPECT_FALSE(object->confirm);
    ASSERT_EQ(object->tabs.size(), 2u);
    EXPECT_TRUE(key("secondary-w"));
    frame();
    EXPECT_TRUE(key("tab"));
    EXPECT_TRUE(key("enter"));
    frame();
    ASSERT_EQ(object->tabs.size(), 1u);
    EXPECT_EQ(object->tabs[0].document->name(), "b.xml");
    EXPECT_TRUE(key("secondary-q"));  // nothing unsaved: no question
    EXPECT_FALSE(object->confirm);
    EXPECT_TRUE(quit);
}

// Two commands of the agent on their way at once, one worked out in the
// background on a large tab: each is answered with its own outcome and the
// number it joined its tab's log under.
TEST_F(Shell, EveryRunOfTheAgentGetsItsOwnAnswer) {
    using namespace std::chrono_literals;
    namespace bridge = tovik_mcp::bridge;
    namespace meta = tovik_commands::meta;
    auto large = *tovik_document::file::read(SAMPLE);
    large.insert(large.rfind("</"), "<!--" + std::string(300 * 1024, 'x') + "-->");
    ASSERT_GT(large.size(), tovik_document::READ_AT_ONCE);
    std::ofstream(dir / "large.xml", std::ios::binary) << large;
    get_mut(object).open_paths({dir / "large.xml", copy_sample("small.xml")}, *window, app);
    settle();
    ASSERT_EQ(object->tabs.size(), 2u);
    get_mut(object).run_in_a_tab(
        object->tabs[1].document.id(),
        meta::Meta(meta::set_invoice_number::SetInvoiceNumber{"S-0"}),
        [](std::optional<std::string>) {}, app);
    settle();

    // Two server threads ask through the bridge at once; the window takes
    // both requests before either is worked out.
    auto queue = std::make_shared<bridge::Queue>();
    bridge::Bridge server(queue);
    const struct {
        std::size_t tab;
        std::string number;
    } asked[] = {{0, "L-1"}, {1, "S-1"}};
    std::optional<tovik_mcp::tabs::Ran> answers[2];
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < 2; ++i)
        threads.emplace_back([&, i, id = object->tabs[asked[i].tab].document.id()] {
            answers[i] = server.run(
                id, meta::Meta(meta::set_invoice_number::SetInvoiceNumber{asked[i].number}));
        });
    std::vector<bridge::Ask> asks;
    for (auto until = std::chrono::steady_clock::now() + 5s;
         asks.size() < 2 && std::chrono::steady_clock::now() < until;) {
        if (auto ask = queue->try_receive())
            asks.push_back(std::move(*ask));
        else
            std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(asks.size(), 2u);
    for (auto& ask : asks) start::answer(object, std::move(ask), app);
    settle();
    for (auto& thread : threads) thread.join();
    const std::uint64_t numbers[] = {1, 2};
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& ran = answers[i];
        ASSERT_TRUE(ran) << asked[i].number;
        EXPECT_EQ(ran->kind, tovik_mcp::tabs::Ran::Kind::Done) << ran->reason;
        EXPECT_EQ(ran->command, numbers[i]) << asked[i].number;
        EXPECT_NE(object->tabs[asked[i].tab].document->text().find(asked[i].number),
                  std::string::npos);
    }
}
