#include <tovik_document_view_print/print.hpp>

#include "../../document-pdf/tovik-print-core/tests/long_invoice.hpp"

#include <tovik_document/file.hpp>
#include <tovik_document/open.hpp>
#include <tovik_print_core/testing/outside.hpp>
#include <tovik_validation_pdfa/pdfa.hpp>

#include <tovik_ui/clock.hpp>
#include <tovik_ui/testing/entity_access.hpp>
#include <tovik_ui/text.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

using tovik_ui::testing::get_mut;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using tovik_document::Document;
using tovik_document_view_print::PrintView;
using tovik_document_view_printtemplate::PrintConfig;
namespace state = tovik_document_view_print::state;
using tovik_ui::App;

using tovik_print_core::testing::engine_present;
using tovik_print_core::testing::have;
using tovik_print_core::testing::read_file;
using tovik_print_core::testing::run;

fs::path sample(const char* name) {
    const char* root = std::getenv("TOVIK_ARTEFACTS");
    return fs::path(root && *root ? root : TOVIK_ARTEFACTS_DIR) /
           "samples/cen-en16931/ubl/examples" / name;
}

struct Scene final : tovik_ui::View {
    std::function<tovik_ui::Element(tovik_ui::Window&, App&)> build;
    tovik_ui::Element render(tovik_ui::Window& w, App& a) override {
        return tovik_ui::div().flex_col().size(tovik_ui::percent(100)).child(build(w, a));
    }
};

struct Fixture : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / fmt::format("tovik-print-view-{}", ::getpid());
    std::shared_ptr<tovik_ui::FakeClock> clock = std::make_shared<tovik_ui::FakeClock>();
    App app{clock, std::make_shared<tovik_ui::Platform>(),
            std::make_shared<tovik_ui::FakeTextSystem>()};
    std::shared_ptr<Scene> scene = std::make_shared<Scene>();
    tovik_ui::Window* window = nullptr;
    tovik_document::Handle document;
    tovik_ui::Entity<PrintConfig> config;
    tovik_ui::Entity<PrintView> view;
    std::vector<tovik_document::DocumentEvent> events;
    tovik_ui::Subscription recording;
    std::optional<fs::path> save_to;  // the save dialog's answer

    void SetUp() override {
        if (!engine_present())
            GTEST_SKIP() << "the Typst engine package is not installed (scripts/setup)";
        fs::create_directories(dir);
        tovik_document::file::Dialogs dialogs;
        dialogs.save = [this](const fs::path&, const std::string&) { return save_to; };
        tovik_document::file::set_dialogs(app, std::move(dialogs));
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void open(const char* name, bool without_templates = false) {
        const auto path = dir / "invoice.xml";
        fs::copy_file(sample(name), path, fs::copy_options::overwrite_existing);
        document = Document::open(path, app);
        config = without_templates
                     ? PrintConfig::make(
                           std::span<const tovik_document_view_printtemplate::Theme>{}, app)
                     : PrintConfig::make(app);
        recording = app.subscribe<tovik_document::DocumentEvent>(
            document,
            std::function<void(const tovik_document::DocumentEvent&, App&)>(
                [this](const tovik_document::DocumentEvent& e, App&) { events.push_back(e); }));
        scene->build = [this](tovik_ui::Window& w, App& a) { return get_mut(view).render(w, a); };
        window = &app.open_window({900, 1000}, [this](tovik_ui::Window& w, App& a) {
            view = PrintView::make(document, config, tovik_page::Renderer::Portable, w, a);
            return scene;
        });
    }
    void settle() {
        for (int i = 0; i < 5; ++i) {
            app.run_until_idle();
            app.wait_background();
        }
        app.run_until_idle();
    }
    const tovik_ui::Element& frame() {
        window->draw();
        return window->tree();
    }
    std::string text() { return frame().all_text(); }
    const tovik_document_view_print::Print* shown() const { return view->shown(); }
    void write(std::string text) { Document::set_xml(document, app, std::move(text), 0); }
    std::string pdftotext(const fs::path& pdf, int page) {
        int status = 0;
        return run(fmt::format("pdftotext -enc UTF-8 -f {0} -l {0} '{1}' -", page, pdf.string()),
                   status);
    }
};

TEST_F(Fixture, LoadingThenTypesettingThenThePrint) {
    open("ubl-tc434-example1.xml");
    EXPECT_TRUE(std::holds_alternative<state::Loading>(view->state()));
    EXPECT_NE(text().find("Loading …"), std::string::npos);
    app.run_until_idle();
    app.wait_background();
    app.run_until_idle();  // opened: a run without delay starts
    EXPECT_TRUE(std::holds_alternative<state::Typesetting>(view->state()) || shown());
    settle();
    ASSERT_NE(shown(), nullptr) << text();
    EXPECT_EQ(shown()->page, 0u);
    EXPECT_GE(shown()->pages, 1u);
    EXPECT_EQ(shown()->scale, 2.0f);
    EXPECT_FALSE(shown()->marks.empty());
    EXPECT_FALSE(view->search()->lines().empty());
    EXPECT_NE(frame().find("print-save"), nullptr);
    EXPECT_NE(frame().find("print-zoom-in"), nullptr);
}

TEST_F(Fixture, WritesAreDebouncedAndTheBusyMarkClearsWithThePrint) {
    open("ubl-tc434-example1.xml");
    settle();
    ASSERT_NE(shown(), nullptr);
    const auto first = shown()->pdf;
    const std::string original = document->text();
    std::string edited = original;
    edited.replace(edited.find("12115118"), 8, "77115118");
    write(edited + " ");
    app.advance(500ms);
    write(edited);
    EXPECT_TRUE(view->busy());
    EXPECT_NE(text().find("being typeset again …"), std::string::npos);
    app.advance(699ms);
    app.wait_background();
    app.run_until_idle();
    EXPECT_EQ(shown()->pdf, first);  // not yet: 700 ms after the last write
    app.advance(1ms);
    settle();
    ASSERT_NE(shown(), nullptr);
    EXPECT_NE(shown()->pdf, first);
    EXPECT_FALSE(view->busy());
    const auto second = shown()->pdf;
    // A configuration event that changes nothing: no typesetting, the mark clears.
    app.emit(config, tovik_document_view_printtemplate::PrintConfigEvent{});
    EXPECT_TRUE(view->busy());
    app.advance(700ms);
    settle();
    EXPECT_EQ(shown()->pdf, second);
    EXPECT_FALSE(view->busy());
}

// A print made again that takes longer than half a second says so over the
// old pages, which stay shown until the new print comes; a quick one never
// shows the loader, and a run that fails replaces it with the failure.
TEST_F(Fixture, ALongPrintInViewShowsTheLoaderOverTheOldPages) {
    open("ubl-tc434-example1.xml");
    settle();
    ASSERT_NE(shown(), nullptr);
    auto loader = [&] { return frame().find("print-loader") != nullptr; };
    ASSERT_FALSE(loader());

    // A quick print: its run ends before the clock reaches the mark.
    write(std::string(document->text()) + " ");
    app.advance(tovik_document_view_print::RETYPESET);
    settle();
    app.advance(2s);
    EXPECT_FALSE(view->print_on_its_way());
    EXPECT_FALSE(loader());

    // 400 lines take seconds to typeset, while the test's clock stands still.
    const auto old = shown()->pdf;
    const auto image = shown()->image;
    write(tovik_print_core::testing::long_invoice(400));
    app.advance(tovik_document_view_print::RETYPESET);
    ASSERT_TRUE(view->typesetting_pending());
    app.advance(tovik_document_view_print::SLOW_PRINT - 1ms);
    ASSERT_EQ(shown()->pdf, old) << "the long print came too soon to tell";
    EXPECT_FALSE(loader());
    app.advance(1ms);
    ASSERT_EQ(shown()->pdf, old) << "the long print came too soon to tell";
    EXPECT_TRUE(view->print_on_its_way());
    ASSERT_TRUE(loader());
    EXPECT_NE(frame().find("print-loader")->all_text().find("being typeset again …"),
              std::string::npos);
    // The old page stays drawn beneath it.
    EXPECT_EQ(shown()->image, image);
    ASSERT_NE(frame().find("print-sheet"), nullptr);
    EXPECT_TRUE(window->has_image(image->id));
    settle();
    ASSERT_NE(shown(), nullptr);
    EXPECT_NE(shown()->pdf, old);
    EXPECT_FALSE(view->print_on_its_way());
    EXPECT_FALSE(loader());

    // Again, and while the long run is on its way the text is broken: the
    // loader stays through the quiet time, then the failure is said.
    write(tovik_print_core::testing::long_invoice(401));
    app.advance(tovik_document_view_print::RETYPESET + tovik_document_view_print::SLOW_PRINT);
    ASSERT_TRUE(loader());
    write("<Invoice/>");
    app.advance(tovik_document_view_print::RETYPESET / 2);
    EXPECT_TRUE(loader());
    app.advance(tovik_document_view_print::RETYPESET / 2);
    settle();
    ASSERT_TRUE(std::holds_alternative<state::Failed>(view->state()));
    EXPECT_FALSE(view->print_on_its_way());
    EXPECT_FALSE(loader());
    EXPECT_NE(text().find("The invoice cannot be typeset"), std::string::npos);
}

// A run takes the document's text as the document holds it: starting one
// copies nothing on the UI thread, however long the invoice is, and the run
// after a write holds the newly written text.
TEST_F(Fixture, ARunHoldsTheDocumentsTextWithoutACopy) {
    open("ubl-tc434-example1.xml");
    settle();
    ASSERT_NE(shown(), nullptr);
    auto job = get_mut(view).job(app);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->first, document->shared_text());
    const std::string original = document->text();
    write(original + " ");
    job = get_mut(view).job(app);
    ASSERT_TRUE(job);
    EXPECT_EQ(job->first, document->shared_text());
    EXPECT_EQ(*job->first, original + " ");
}

// The Typeset column beside a form (270 px) and at a third of the window
// (420 px), typesetting again: the page arrows, save and the busy mark stand
// inside the column.
TEST_F(Fixture, TheStatusBarFitsNarrowColumnsWhileTypesettingAgain) {
    open("ubl-tc434-example1.xml");
    settle();
    ASSERT_NE(shown(), nullptr);
    write(document->text() + " ");
    ASSERT_TRUE(view->busy());
    for (float width : {270.f, 420.f}) {
        SCOPED_TRACE(width);
        window->resize({width, 700});
        const auto& tree = frame();
        for (const char* id :
             {"print-save", "print-find", "print-prev-page", "print-next-page", "print-busy"}) {
            const auto* e = tree.find(id);
            ASSERT_NE(e, nullptr) << id;
            EXPECT_GE(e->bounds.left(), 0) << id;
            EXPECT_LE(e->bounds.right(), width + 0.01f) << id;
        }
    }
}

TEST_F(Fixture, AnEmptyTextShowsNoInvoiceAndRestoringItTypesetsAgain) {
    open("ubl-tc434-example1.xml");
    settle();
    const std::string original = document->text();
    write("");
    app.advance(700ms);
    settle();
    EXPECT_TRUE(std::holds_alternative<state::NoInvoice>(view->state()));
    EXPECT_NE(text().find("This file carries no invoice"), std::string::npos);
    write(original);  // the same text as the print before: typeset again all the same
    app.advance(700ms);
    settle();
    EXPECT_NE(shown(), nullptr);
}

TEST_F(Fixture, FieldValuesReachThePrintAndNoTemplateFails) {
    open("ubl-tc434-example1.xml");
    settle();
    ASSERT_NE(shown(), nullptr);
    const auto before = shown()->pdf;
    const auto* chosen = config->chosen();
    ASSERT_NE(chosen, nullptr);
    const auto field = std::find_if(
        chosen->fields.begin(), chosen->fields.end(),
        [](const auto& f) { return f.kind == morvelpdf_pdf::theme::FieldKind::MultiLine; });
    ASSERT_NE(field, chosen->fields.end());
    PrintConfig::set_value(config, field->key, "Tovik prints this footer", app);
    EXPECT_TRUE(view->busy());
    app.advance(700ms);
    settle();
    ASSERT_NE(shown(), nullptr);
    EXPECT_NE(shown()->pdf, before);
    EXPECT_FALSE(view->busy());
    EXPECT_FALSE(
        tovik_page::search::hits("Tovik prints this footer", view->search()->lines()).empty());

    view = {};
    window = nullptr;
    open("ubl-tc434-example1.xml", true);
    settle();
    ASSERT_TRUE(std::holds_alternative<state::Failed>(view->state()));
    EXPECT_EQ(std::get<state::Failed>(view->state()).text, "No template chosen");
    EXPECT_NE(text().find("The invoice cannot be typeset"), std::string::npos);
}

TEST_F(Fixture, TermMarksCoverTheMarkedAreasAndShowTheirForm) {
    open("ubl-tc434-example1.xml");
    settle();
    ASSERT_NE(shown(), nullptr);
    const auto& tree = frame();
    const auto* sheet = tree.find("print-sheet");
    ASSERT_NE(sheet, nullptr);
    const auto& marks = shown()->marks;
    std::size_t drawn = 0;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const auto* e = tree.find(fmt::format("print-mark-{}", i));
        if (marks[i].page != 0) {
            EXPECT_EQ(e, nullptr);
            continue;
        }
        ASSERT_NE(e, nullptr) << i;
        ++drawn;
        const auto& b = e->bounds;
        const auto& s = sheet->bounds;
        EXPECT_NEAR(b.left(), s.left() + marks[i].x * s.size.width, 0.01f) << marks[i].key;
        EXPECT_NEAR(b.top(), s.top() + marks[i].y * s.size.height, 0.01f) << marks[i].key;
        EXPECT_NEAR(b.size.width, marks[i].width * s.size.width, 0.01f) << marks[i].key;
        EXPECT_NEAR(b.size.height, marks[i].height * s.size.height, 0.01f) << marks[i].key;
    }
    EXPECT_GT(drawn, 5u);
    // A click on the invoice number's mark asks for its field.
    std::size_t number = marks.size();
    for (std::size_t i = 0; i < marks.size(); ++i)
        if (marks[i].page == 0 &&
            tovik_document_view_print::render::term_of(marks[i].key) == "BT-1")
            number = i;
    ASSERT_LT(number, marks.size());
    const auto* e = frame().find(fmt::format("print-mark-{}", number));
    const tovik_ui::Point p{e->bounds.left() + 1, e->bounds.top() + 1};
    window->mouse_down(p);
    window->mouse_up(p);
    ASSERT_FALSE(events.empty());
    const auto* show = std::get_if<tovik_document::event::ShowForm>(&events.back());
    ASSERT_NE(show, nullptr);
    EXPECT_EQ(show->key, marks[number].key);
}

TEST_F(Fixture, APageTurnDuringTheQuietTimeWaitsAndTheSaveCarriesTheEdit) {
    if (!have("pdftotext")) GTEST_SKIP() << "pdftotext is missing";
    open("ubl-tc434-example2.xml");
    settle();
    ASSERT_NE(shown(), nullptr);
    ASSERT_GE(shown()->pages, 2u);
    std::string edited = document->text();
    const auto at = edited.find("TOSL108");
    ASSERT_NE(at, std::string::npos);
    edited.replace(at, 7, "TOSL999");
    write(edited);
    app.advance(300ms);
    get_mut(view).redraw(1, app);  // a page turn within the quiet time
    save_to = dir / "saved.pdf";
    get_mut(view).save(app);  // and a save: both wait for the run
    settle();
    EXPECT_FALSE(fs::exists(*save_to));
    app.advance(400ms);
    settle();
    ASSERT_NE(shown(), nullptr);
    EXPECT_EQ(shown()->page, 1u);  // the turn was kept, on the new print
    ASSERT_TRUE(fs::exists(*save_to));
    EXPECT_NE(pdftotext(*save_to, 1).find("TOSL999"), std::string::npos);
}

// A print made again after an edit shows the page the view was on, scrolled
// as it was, and the last page when the new print has fewer.
TEST_F(Fixture, AnEditKeepsThePageAndTheScroll) {
    open("ubl-tc434-example2.xml");
    settle();
    ASSERT_NE(shown(), nullptr);
    ASSERT_GE(shown()->pages, 2u);
    tovik_page::strip::change_zoom(get_mut(view), tovik_page::strip::ZoomChange::In, app);
    get_mut(view).redraw(1, app);
    settle();
    frame();
    ASSERT_EQ(shown()->page, 1u);
    const float y = std::min(120.0f, get_mut(view).scroll().max_y());
    ASSERT_GT(y, 0.0f);
    get_mut(view).scroll().set(0, y);
    frame();
    const auto first = shown()->pdf;
    std::string edited = document->text();
    edited.replace(edited.find("TOSL108"), 7, "TOSL999");
    write(edited);
    app.advance(tovik_document_view_print::RETYPESET);
    settle();
    frame();
    ASSERT_NE(shown(), nullptr);
    ASSERT_NE(shown()->pdf, first);
    EXPECT_EQ(shown()->page, 1u);
    EXPECT_EQ(get_mut(view).scroll().y(), y);
}

TEST_F(Fixture, TheSavedPrintPassesTheOutsideChecks) {
    for (const char* tool : {"qpdf", "pdfdetach", "pdftotext"})
        if (!have(tool)) GTEST_SKIP() << tool << " is missing";
    open("ubl-tc434-example3.xml");
    settle();
    ASSERT_NE(shown(), nullptr);
    save_to = dir / "invoice.pdf";
    frame();
    const auto* button = frame().find("print-save");
    ASSERT_NE(button, nullptr);
    const tovik_ui::Point p{button->bounds.left() + 4, button->bounds.top() + 4};
    window->mouse_down(p);
    window->mouse_up(p);
    settle();
    ASSERT_TRUE(fs::exists(*save_to));
    EXPECT_FALSE(fs::exists(tovik_document::file::temporary(*save_to)));
    int status = 0;
    const auto check = run(fmt::format("qpdf --check '{}' 2>&1", save_to->string()), status);
    EXPECT_EQ(status, 0) << check;
    const auto list = run(fmt::format("pdfdetach -list '{}'", save_to->string()), status);
    EXPECT_NE(list.find(".xml"), std::string::npos) << list;
    const auto out = dir / "attached";
    fs::create_directories(out);
    run(fmt::format("pdfdetach -saveall -o '{}' '{}'", out.string(), save_to->string()), status);
    bool carried = false;
    for (const auto& f : fs::directory_iterator(out))
        carried = carried || read_file(f.path()) == document->text();
    EXPECT_TRUE(carried) << "the attached XML differs from the tab's text";
    const auto page1 = pdftotext(*save_to, 1);
    for (const char* wanted : {"TOSL108", "SubscriptionSeller", "2.005,00 DKK"})
        EXPECT_NE(page1.find(wanted), std::string::npos) << wanted << "\n" << page1;
    // The project's own PDF/A validator finds it compliant with PDF/A-3b.
    auto validator = tovik_validation_pdfa::PdfaValidator::make();
    ASSERT_TRUE(validator) << validator.error();
    const auto report =
        validator->report(tovik_validation_core::Document::detect(read_file(*save_to)), false);
    EXPECT_EQ(report.label, "PDF/A-3b");
    EXPECT_EQ(report.status.kind, tovik_validation_core::StatusKind::Passed)
        << (report.findings.empty() ? "" : report.findings.front().message);
    // Cancelling the dialog and a failing write.
    save_to.reset();
    get_mut(view).save(app);
    settle();
    EXPECT_NE(shown(), nullptr);
    save_to = dir / "no-such-dir" / "x.pdf";
    get_mut(view).save(app);
    settle();
    ASSERT_TRUE(std::holds_alternative<state::Failed>(view->state()));
    EXPECT_NE(std::get<state::Failed>(view->state()).text.find("no-such-dir"), std::string::npos);
}

TEST_F(Fixture, ZoomPageTurnsRendererAndRelease) {
    open("ubl-tc434-example2.xml");
    settle();
    ASSERT_NE(shown(), nullptr);
    tovik_page::strip::change_zoom(get_mut(view), tovik_page::strip::ZoomChange::In, app);
    settle();
    EXPECT_EQ(shown()->scale, 2.5f);
    const auto sharp = shown()->image->id;
    tovik_page::strip::change_zoom(get_mut(view), tovik_page::strip::ZoomChange::Out, app);
    settle();
    EXPECT_EQ(shown()->image->id, sharp);
    get_mut(view).redraw(99, app);
    settle();
    EXPECT_EQ(shown()->page, shown()->pages - 1);
    get_mut(view).set_renderer(tovik_page::Renderer::Native, app);
    settle();
    EXPECT_NE(shown()->image->id, sharp);
    frame();
    const auto image = shown()->image->id;
    EXPECT_TRUE(window->has_image(image));
    get_mut(view).release(app);
    EXPECT_TRUE(std::holds_alternative<state::Loading>(view->state()));
    EXPECT_FALSE(window->has_image(image));
}

TEST_F(Fixture, OutOfSightThePageRasterIsGivenBackAndComesBackInSight) {
    open("ubl-tc434-example2.xml");
    settle();
    ASSERT_NE(shown(), nullptr);
    get_mut(view).redraw(1, app);
    settle();
    ASSERT_EQ(shown()->page, 1u);
    frame();
    const auto image = shown()->image;
    ASSERT_TRUE(window->has_image(image->id));
    const float aspect = static_cast<float>(image->width) / static_cast<float>(image->height);
    const float width = frame().find("print-sheet")->bounds.size.width;
    const float height = frame().find("print-sheet")->bounds.size.height;

    app.update(view, [](PrintView& v, App& a) { v.set_in_sight(false, a); });
    settle();
    EXPECT_EQ(shown()->image, nullptr);
    EXPECT_FALSE(window->has_image(image->id));
    EXPECT_FLOAT_EQ(shown()->aspect, aspect);
    // The empty frame keeps the page's shape.
    EXPECT_FLOAT_EQ(frame().find("print-sheet")->bounds.size.width, width);
    EXPECT_FLOAT_EQ(frame().find("print-sheet")->bounds.size.height, height);
    // A run that ends out of sight keeps no raster either.
    const auto before = shown()->pdf;
    write(std::string(document->text()) + " ");
    app.advance(700ms);
    settle();
    ASSERT_NE(shown(), nullptr);
    EXPECT_NE(shown()->pdf, before);
    EXPECT_EQ(shown()->image, nullptr);

    app.update(view, [](PrintView& v, App& a) { v.set_in_sight(true, a); });
    settle();
    ASSERT_NE(shown()->image, nullptr);
    EXPECT_EQ(shown()->page, 1u);  // the page it was on, of the new run
    frame();
    EXPECT_TRUE(window->has_image(shown()->image->id));
}

// A print view in a tab behind another holds no theme in view, so that its
// typesetting process rests; shown again, it holds its print's theme.
TEST_F(Fixture, OutOfSightThePrintIsNotHeldInView) {
    open("ubl-tc434-example2.xml");
    settle();
    ASSERT_NE(shown(), nullptr);
    const auto held = view->held_in_view();
    ASSERT_TRUE(held.has_value());
    const std::string theme(*held);

    app.update(view, [](PrintView& v, App& a) { v.set_in_sight(false, a); });
    EXPECT_FALSE(view->held_in_view().has_value());
    // A run out of sight holds nothing either.
    write(std::string(document->text()) + " ");
    app.advance(700ms);
    settle();
    EXPECT_FALSE(view->held_in_view().has_value());

    app.update(view, [](PrintView& v, App& a) { v.set_in_sight(true, a); });
    EXPECT_EQ(view->held_in_view(), std::optional<std::string_view>(theme));
}

TEST_F(Fixture, FindTurnsToTheHitsPageAndClosingClearsIt) {
    open("ubl-tc434-example2.xml");
    settle();
    ASSERT_NE(shown(), nullptr);
    // A text whose first hit lies on the second page.
    std::string query;
    for (const auto& line : view->search()->lines()) {
        if (line.page != 1 || line.text.size() < 8) continue;
        const std::string candidate = line.text.substr(0, 8);
        const bool ascii = std::all_of(candidate.begin(), candidate.end(),
                                       [](char c) { return c > ' ' && c < 127; });
        const auto found = tovik_page::search::hits(candidate, view->search()->lines());
        if (ascii && !found.empty() && found.front().page == 1) {
            query = candidate;
            break;
        }
    }
    ASSERT_FALSE(query.empty());
    get_mut(view).find(*window, app);
    EXPECT_TRUE(view->searching());
    frame();
    for (char c : query) window->key_down({*tovik_ui::Keystroke::parse("a"), std::string(1, c)});
    EXPECT_EQ(shown()->page, 0u);  // shown until the second page arrives
    settle();
    EXPECT_EQ(shown()->page, 1u);
    EXPECT_FALSE(frame().find("search-counter")->all_text().empty());
    window->key_down({*tovik_ui::Keystroke::parse("escape"), ""});
    EXPECT_FALSE(view->searching());
    EXPECT_TRUE(view->search()->search().hits.empty());
    EXPECT_EQ(frame().find("search-bar"), nullptr);
}

TEST(TermOf, TheIdAfterTheLastSlashBeforeTheHash) {
    const std::pair<const char*, const char*> cases[] = {
        {"/BG-25[0]/BT-126", "BT-126"},
        {"/BG-25[2]/BG-31/BT-158#1", "BT-158"},
        {"BT-1", "BT-1"},
        {"/BT-22#3", "BT-22"},
        {"BG-4", "BG-4"},
    };
    for (auto [key, term] : cases) EXPECT_EQ(tovik_document_view_print::render::term_of(key), term);
    EXPECT_EQ(tovik_document_view_print::render::mark_tip("/BG-25[0]/BT-126"),
              "Invoice line identifier (BT-126)");
    EXPECT_EQ(tovik_document_view_print::render::mark_tip("BT-999"), "BT-999");
}

TEST(SuggestedPath, BesideTheFileNamedAfterItsStem) {
    App app;
    Document d;
    d.source.path = "/tmp/x/rechnung-7.xml";
    EXPECT_EQ(tovik_document_view_print::suggested_path(d),
              std::make_pair(fs::path("/tmp/x"), std::string("rechnung-7.pdf")));
    d.source.path = "/tmp/x/original.pdf";
    EXPECT_EQ(tovik_document_view_print::suggested_path(d).second, "original.pdf");
    d.source.path = "";
    EXPECT_EQ(tovik_document_view_print::suggested_path(d),
              std::make_pair(tovik_document::file::start_directory(), std::string("rechnung.pdf")));
    d.source.path =
        "/tmp/a\xff"
        "b.xml";
    EXPECT_EQ(tovik_document_view_print::suggested_path(d).second,
              "a\xEF\xBF\xBD"
              "b.pdf");
}

// The print saved over the tab's own file: the tab holds that file now, so
// that the next save asks nothing about another program and replaces the
// invoice inside this print, whose pages stay.
TEST_F(Fixture, APrintSavedOverTheTabsOwnFileBecomesItsFile) {
    open("ubl-tc434-example1.xml");
    settle();
    ASSERT_NE(shown(), nullptr);
    save_to = document->source.path;
    get_mut(view).save(app);
    settle();
    const std::string print = read_file(*save_to);
    ASSERT_TRUE(print.starts_with("%PDF-"));
    EXPECT_EQ(document->source.kind, tovik_document::Kind::Pdf);
    EXPECT_EQ(*document->source.bytes, print);
    EXPECT_FALSE(document->changed_on_disk());
    EXPECT_FALSE(document->dirty());
    EXPECT_FALSE(document->pages_behind);

    std::string edited = document->text();
    const auto at = edited.find("12115118");
    ASSERT_NE(at, std::string::npos);
    edited.replace(at, 8, "R-NEW-1");
    write(edited);
    ASSERT_FALSE(document->changed_on_disk());
    Document::save(document, app);
    settle();
    const std::string saved = read_file(*save_to);
    EXPECT_EQ(saved.substr(0, print.size()), print);
    EXPECT_EQ(tovik_document::open::content_of(saved).text, edited);
    EXPECT_FALSE(document->dirty());
}

}  // namespace
