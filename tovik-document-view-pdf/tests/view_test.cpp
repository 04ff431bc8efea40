#include "support.hpp"

#include <tovik_document_view_pdf/pdf.hpp>

#include <tovik_document/file.hpp>
#include <tovik_document_view_pdf/raster.hpp>

#include <tovik_ui/clock.hpp>
#include <tovik_ui/testing/entity_access.hpp>
#include <tovik_ui/text.hpp>

#include <gtest/gtest.h>

#include <chrono>

using tovik_ui::testing::get_mut;

namespace {

using namespace pdf_test;
using namespace std::chrono_literals;
using tovik_document::Document;
using tovik_document_view_pdf::PdfView;
using tovik_document_view_pdf::TextState;
namespace state = tovik_document_view_pdf::state;
using tovik_ui::App;

struct Scene final : tovik_ui::View {
    std::function<tovik_ui::Element(tovik_ui::Window&, App&)> build;
    tovik_ui::Element render(tovik_ui::Window& w, App& a) override {
        return tovik_ui::div().flex_col().size(tovik_ui::percent(100)).child(build(w, a));
    }
};

struct Fixture : ::testing::Test {
    std::shared_ptr<tovik_ui::FakeClock> clock = std::make_shared<tovik_ui::FakeClock>();
    App app{clock, std::make_shared<tovik_ui::Platform>(),
            std::make_shared<tovik_ui::FakeTextSystem>()};
    std::shared_ptr<Scene> scene = std::make_shared<Scene>();
    tovik_ui::Window* window = nullptr;
    tovik_document::Handle document;
    tovik_ui::Entity<PdfView> view;

    void open(tovik_document::Handle doc,
              tovik_page::Renderer renderer = tovik_page::Renderer::Portable) {
        document = std::move(doc);
        scene->build = [this](tovik_ui::Window& w, App& a) { return get_mut(view).render(w, a); };
        window = &app.open_window({900, 700}, [this, renderer](tovik_ui::Window& w, App& a) {
            view = PdfView::make(document, renderer, w, a);
            return scene;
        });
    }
    void open_file(const fs::path& path) { open(Document::open(path, app)); }
    void settle() {
        for (int i = 0; i < 4; ++i) {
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
    const state::Page* page() const { return std::get_if<state::Page>(&view->state()); }
    tovik_ui::ImageId image_id() const { return page() ? page()->image->id : 0; }
};

#define NEED(fixture)                    \
    const auto fixture_path = (fixture); \
    if (!fixture_path) GTEST_SKIP() << "the fixture tool (Ghostscript or Typst) is missing"

TEST_F(Fixture, AnXmlDocumentShowsNoPagesAndFindReadsNothing) {
    open(Document::from_text("<Invoice/>", "a.xml", app));
    settle();
    EXPECT_TRUE(std::holds_alternative<state::NoPdf>(view->state()));
    EXPECT_NE(text().find("No pages in this file"), std::string::npos);
    get_mut(view).find(*window, app);
    settle();
    EXPECT_TRUE(view->searching());
    EXPECT_EQ(view->text_state(), TextState::Unread);
    EXPECT_TRUE(view->search()->lines().empty());
    EXPECT_FALSE(view->page_position());
}

TEST_F(Fixture, WaitsForTheDocumentThenShowsTheFirstPage) {
    NEED(pages_pdf(3));
    open_file(*fixture_path);
    EXPECT_TRUE(std::holds_alternative<state::Waiting>(view->state()));
    EXPECT_NE(text().find("Rendering the PDF …"), std::string::npos);
    settle();
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->page, 0u);
    EXPECT_EQ(page()->pages, 3u);
    EXPECT_EQ(page()->scale, 2.0f);
    EXPECT_EQ(page()->image->width, 1190);  // 595 pt at 2 pixels per point
    EXPECT_NE(text().find("Page 1 / 3"), std::string::npos);
    EXPECT_NE(frame().find("pdf-zoom-in"), nullptr);
    EXPECT_NE(frame().find("pdf-find"), nullptr);
}

TEST_F(Fixture, ExactlyOnePageImageAndReleaseFreesIt) {
    NEED(pages_pdf(3));
    open_file(*fixture_path);
    settle();
    frame();
    const auto first = image_id();
    ASSERT_TRUE(window->has_image(first));
    get_mut(view).redraw(2, app);
    // The shown page stays until the new one arrives.
    EXPECT_EQ(image_id(), first);
    settle();
    frame();
    const auto third = image_id();
    EXPECT_NE(third, first);
    EXPECT_EQ(page()->page, 2u);
    EXPECT_FALSE(window->has_image(first));
    EXPECT_TRUE(window->has_image(third));
    get_mut(view).release(app);
    EXPECT_TRUE(std::holds_alternative<state::Waiting>(view->state()));
    EXPECT_FALSE(window->has_image(third));
    // A render that was under way when the tab closed brings nothing back.
    get_mut(view).redraw(1, app);
    get_mut(view).release(app);
    settle();
    EXPECT_TRUE(std::holds_alternative<state::Waiting>(view->state()));
}

TEST_F(Fixture, OutOfSightThePageImageIsGivenBackAndComesBackInSight) {
    NEED(pages_pdf(3));
    open_file(*fixture_path);
    settle();
    get_mut(view).redraw(1, app);
    settle();
    frame();
    const auto shown = image_id();
    ASSERT_TRUE(window->has_image(shown));
    const float height = frame().find("pdf-sheet")->bounds.size.height;

    app.update(view, [](PdfView& v, App& a) { v.set_in_sight(false, a); });
    settle();
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->image, nullptr);
    EXPECT_FALSE(window->has_image(shown));
    // The empty frame keeps the page's shape.
    EXPECT_FLOAT_EQ(frame().find("pdf-sheet")->bounds.size.height, height);

    app.update(view, [](PdfView& v, App& a) { v.set_in_sight(true, a); });
    settle();
    ASSERT_NE(page()->image, nullptr);
    EXPECT_EQ(page()->page, 1u);
    frame();
    EXPECT_TRUE(window->has_image(image_id()));
}

TEST_F(Fixture, PageTurnsRendererSwitchAndPagesPastTheEnd) {
    NEED(pages_pdf(3));
    open_file(*fixture_path);
    settle();
    get_mut(view).render_page(7, app);
    settle();
    EXPECT_EQ(page()->page, 2u);  // past the last: the last
    const auto shown = image_id();
    get_mut(view).set_renderer(tovik_page::Renderer::Portable, app);  // the one in use: nothing
    settle();
    EXPECT_EQ(image_id(), shown);
    get_mut(view).set_renderer(tovik_page::Renderer::Native, app);
    EXPECT_EQ(image_id(), shown);
    settle();
    EXPECT_NE(image_id(), shown);
    EXPECT_EQ(page()->page, 2u);
}

// The program writes the view's file anew (a print saved over it): the view
// draws the file as written.
TEST_F(Fixture, AFileWrittenAnewByTheProgramIsDrawnAnew) {
    NEED(pages_pdf(3));
    const auto two = pages_pdf(2);
    ASSERT_TRUE(two);
    const fs::path file =
        fs::temp_directory_path() / ("tovik-pdf-view-anew-" + std::to_string(::getpid()) + ".pdf");
    fs::copy_file(*fixture_path, file, fs::copy_options::overwrite_existing);
    open_file(file);
    settle();
    ASSERT_NE(page(), nullptr);
    ASSERT_EQ(page()->pages, 3u);
    const std::string bytes = read_file(*two);
    const auto stamp = tovik_document::file::write(file, bytes);
    ASSERT_TRUE(stamp);
    Document::wrote(app, file, bytes, stamp->stamp);
    settle();
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->pages, 2u);
    fs::remove(file);
}

TEST_F(Fixture, DamagedPdfsShowTheRenderersMessage) {
    NEED(pages_pdf(2));
    const auto good = read_file(*fixture_path);
    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"header only", "%PDF-1.7\n"},
        {"garbage", "%PDF-1.4\n" + std::string(5000, '\x07')},
        {"cut in half", good.substr(0, good.size() / 2)},
        {"no trailer", good.substr(0, good.rfind("trailer"))},
    };
    std::vector<Case> all(std::begin(cases), std::end(cases));
    if (have("qpdf")) {  // locked by a user password
        const auto locked = scratch() / "locked.pdf";
        int status = 0;
        run(fmt::format("qpdf --encrypt secret owner 256 -- '{}' '{}'", fixture_path->string(),
                        locked.string()),
            status);
        all.push_back({"locked", read_file(locked)});
    }
    for (const auto& c : all) {
        const auto path = scratch() / fmt::format("damaged-{}.pdf", c.name);
        write_file(path, c.bytes);
        view = {};
        open_file(path);
        settle();
        // Whatever poppler makes of it, the view settles on a page or a message.
        if (const auto* failed = std::get_if<state::Failed>(&view->state())) {
            EXPECT_FALSE(failed->text.empty()) << c.name;
            EXPECT_NE(text().find(failed->text), std::string::npos) << c.name;
        } else {
            EXPECT_NE(page(), nullptr) << c.name;
            EXPECT_STRNE(c.name, "locked");
        }
    }
}

TEST_F(Fixture, AHugeMediaBoxIsDrawnUnderTheRasterBound) {
    NEED(pages_pdf(1, 100000, 100000));
    open_file(*fixture_path);
    settle();
    ASSERT_NE(page(), nullptr) << std::get<state::Failed>(view->state()).text;
    EXPECT_TRUE(page()->bounded);
    const double pixels = double(page()->image->width) * page()->image->height;
    EXPECT_LE(pixels, tovik_page::MAX_RASTER_PIXELS);
    EXPECT_GT(pixels, 0.9 * tovik_page::MAX_RASTER_PIXELS);
    EXPECT_NE(text().find("Page too large: drawn less sharp"), std::string::npos);
}

TEST_F(Fixture, ZoomStepsRasteriseOnlyForASharperImage) {
    NEED(pages_pdf(1));
    open_file(*fixture_path);
    settle();
    tovik_page::strip::change_zoom(get_mut(view), tovik_page::strip::ZoomChange::In, app);
    settle();
    EXPECT_EQ(page()->scale, 2.5f);
    const auto sharp = image_id();
    tovik_page::strip::change_zoom(get_mut(view), tovik_page::strip::ZoomChange::Out, app);
    settle();
    EXPECT_EQ(image_id(), sharp);
}

TEST_F(Fixture, ZoomGestureSettlesOnceAfterTheLastEvent) {
    NEED(pages_pdf(1));
    open_file(*fixture_path);
    settle();
    frame();
    const auto* sheet = &frame().find("pdf-page")->children.front();
    const tovik_ui::Point over{sheet->bounds.left() + 100, sheet->bounds.top() + 100};
    tovik_ui::ScrollEvent wheel;
    wheel.position = over;
    wheel.dy = -4;  // a small step away from the reader: in
    wheel.modifiers.control = true;
    const auto first = image_id();
    for (int i = 0; i < 10; ++i) {
        window->scroll(wheel);
        app.advance(50ms);
    }
    EXPECT_GT(view->zoom(), 1.1f);
    EXPECT_EQ(image_id(), first);  // 50 ms apart: nothing settled yet
    app.advance(100ms);
    settle();
    EXPECT_NE(image_id(), first);
    EXPECT_FLOAT_EQ(page()->scale, tovik_page::zoom::Zoom::raster(view->zoom()));
    // Without the modifier the wheel scrolls; at the top the gesture does nothing.
    const float zoom = view->zoom();
    wheel.modifiers.control = false;
    window->scroll(wheel);
    EXPECT_EQ(view->zoom(), zoom);
    get_mut(view).set_zoom(4);
    wheel.modifiers.control = true;
    window->scroll(wheel);
    EXPECT_EQ(view->zoom(), 4.0f);
}

TEST_F(Fixture, FindReadsTheTextOnceAndTurnsToTheHitsPage) {
    NEED(pages_pdf(6));
    open_file(*fixture_path);
    settle();
    get_mut(view).find(*window, app);
    EXPECT_EQ(view->text_state(), TextState::Reading);
    get_mut(view).find(*window, app);  // under way: not again
    settle();
    EXPECT_EQ(view->text_state(), TextState::Read);
    EXPECT_EQ(view->search()->lines().size(), 6u);
    EXPECT_NE(frame().find("search-bar"), nullptr);
    // Typing "page 5" finds page index 4 and turns there.
    for (char c : std::string("page 5"))
        window->key_down(
            {*tovik_ui::Keystroke::parse(c == ' ' ? "space" : "a"), std::string(1, c)});
    EXPECT_EQ(page()->page, 0u);  // shown until the new page arrives
    settle();
    EXPECT_EQ(page()->page, 4u);
    EXPECT_EQ(frame().find("search-counter")->all_text(), "1 / 1");
    // Closing clears searching and the highlights.
    window->key_down({*tovik_ui::Keystroke::parse("escape"), ""});
    settle();
    EXPECT_FALSE(view->searching());
    EXPECT_EQ(frame().find("search-bar"), nullptr);
    get_mut(view).find(*window, app);
    EXPECT_EQ(view->text_state(), TextState::Read);
}

TEST_F(Fixture, TenThousandPagesRenderTheAskedPageOnly) {
    NEED(pages_pdf(10000));
    open_file(*fixture_path);
    settle();
    ASSERT_NE(page(), nullptr);
    EXPECT_EQ(page()->pages, 10000u);
    get_mut(view).redraw(9999, app);
    settle();
    EXPECT_EQ(page()->page, 9999u);
}

TEST(Raster, SwapsRedAndBlueOfWholePixels) {
    std::vector<std::uint8_t> px = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    tovik_document_view_pdf::raster::rgba_to_bgra(px);
    EXPECT_EQ(px, (std::vector<std::uint8_t>{3, 2, 1, 4, 7, 6, 5, 8, 9, 10}));
}

}  // namespace
