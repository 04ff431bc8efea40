#include <tovik_document_view_xml/mark.hpp>
#include <tovik_document_view_xml/xml.hpp>

#include <tovik_ui/clock.hpp>
#include <tovik_ui/keymap.hpp>
#include <tovik_ui/testing/entity_access.hpp>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

using tovik_ui::testing::get_mut;

namespace {

using namespace std::chrono_literals;
using tovik_document::Document;
using tovik_document::DocumentEvent;
using tovik_document_view_xml::XmlView;
using tovik_ui::App;

std::string ubl_example() {
    const char* root = std::getenv("TOVIK_ARTEFACTS");
    std::filesystem::path dir = root ? root : TOVIK_ARTEFACTS_DIR;
    std::ifstream in(dir / "samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml",
                     std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

struct Scene final : tovik_ui::View {
    std::function<tovik_ui::Element(tovik_ui::Window&, App&)> build;
    tovik_ui::Element render(tovik_ui::Window& w, App& a) override { return build(w, a); }
};

// One window showing the XML view of one document, on a fake clock.
struct Fixture {
    std::shared_ptr<tovik_ui::FakeClock> clock = std::make_shared<tovik_ui::FakeClock>();
    App app{clock};
    tovik_document::Handle document;
    tovik_ui::Entity<XmlView> view;
    std::shared_ptr<Scene> scene = std::make_shared<Scene>();
    tovik_ui::Window* window = nullptr;
    std::vector<DocumentEvent> events;
    tovik_ui::Subscription recording;

    explicit Fixture(std::string text, bool not_utf8 = false) {
        static const bool registered = [this] {
            tovik_document_view_xml::init(app);
            return true;
        }();
        (void)registered;
        document = Document::from_text(std::move(text), "t.xml", app);
        get_mut(document).source.not_utf8 = not_utf8;
        scene->build = [this](tovik_ui::Window& w, App& a) { return get_mut(view).render(w, a); };
        window = &app.open_window({900, 700}, [this](tovik_ui::Window& w, App& a) {
            view = XmlView::make(document, w, a);
            return scene;
        });
        recording = app.subscribe<DocumentEvent>(
            document, std::function<void(const DocumentEvent&, App&)>(
                          [this](const DocumentEvent& ev, App&) { events.push_back(ev); }));
        settle();
    }
    void settle() {
        app.run_until_idle();
        app.wait_background();
        app.run_until_idle();
    }
    // Keys reach the focused element of the last frame.
    void focus_editor() {
        window->draw();
        window->focus(editor().focus_handle());
    }
    void key(const char* stroke, const char* text = "") {
        window->key_down({*tovik_ui::Keystroke::parse(stroke), text});
    }
    template <class E>
    std::vector<E> of() const {
        std::vector<E> out;
        for (const auto& e : events)
            if (const auto* x = std::get_if<E>(&e)) out.push_back(*x);
        return out;
    }
    tovik_ui::editor::CodeEditor& editor() { return get_mut(view->editor()); }
    std::string shown() {
        window->draw();
        return window->tree().all_text();
    }
};

TEST(XmlView, ShowsTheTextWithTermLabelsAndTheGutterMenu) {
    const std::string text = ubl_example();
    Fixture f(text);
    EXPECT_EQ(f.editor().text(), text);
    EXPECT_EQ(f.editor().language(), "xml");
    EXPECT_EQ(f.editor().gutter(), tovik_ui::editor::Gutter::LineNumbers);
    EXPECT_EQ(f.editor().line_labels(), tovik_document_view_xml::mark::name_lines(text));
    EXPECT_EQ(f.editor().line_labels().at(15), "BT1");
    f.editor().open_gutter_menu({2, 2});
    const std::string menu = f.shown();
    EXPECT_NE(menu.find("Zeilennummern"), std::string::npos);
    EXPECT_NE(menu.find("BT-Nummern"), std::string::npos);
}

// Five keys within 200 ms reach the document once, 200 ms after the last, with
// the view as writer; the labels then follow the written text.
TEST(XmlView, TypingIsWrittenBackOnceAfterQuiet) {
    const std::string text = ubl_example();
    Fixture f(text);
    f.focus_editor();
    const std::size_t line15 = f.editor().buffer().line_start(15);
    f.editor().select(line15, line15);
    for (const char* k : {"a", "b", "c", "d"}) {
        f.key(k, k);
        f.app.advance(40ms);
    }
    f.key("enter");
    f.app.advance(199ms);
    EXPECT_TRUE(f.of<tovik_document::event::Written>().empty());
    EXPECT_EQ(f.document->text(), text);
    f.app.advance(1ms);
    f.settle();
    const auto written = f.of<tovik_document::event::Written>();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].writer, f.view.id());
    EXPECT_FALSE(written[0].edit.has_value());
    std::string expected = text;
    expected.insert(line15, "abcd\n");
    EXPECT_EQ(f.document->text(), expected);
    EXPECT_EQ(f.editor().text(), expected);
    // The reported cursor is where typing stopped.
    const auto located = f.of<tovik_document::event::Locate>();
    ASSERT_FALSE(located.empty());
    EXPECT_EQ(located.back().offset, line15 + 5);
    EXPECT_EQ(f.view->cursor(), line15 + 5);
    // BT-1 moved one line down with the written text.
    EXPECT_EQ(f.editor().line_labels().at(16), "BT1");
}

// A write elsewhere that fits arrives as a replacement: the cursor on a later
// line keeps its line and column although the bytes before it changed.
TEST(XmlView, AFittingEditKeepsTheCursorElsewhere) {
    const std::string text = "<a>\n  <b>1</b>\n  <c>two</c>\n</a>\n";
    Fixture f(text);
    const std::size_t c_value = text.find("two");
    f.editor().select(c_value + 1, c_value + 1);
    const tovik_ui::editor::Position before = f.editor().cursor();
    f.settle();

    std::string changed = text;
    const std::size_t b_value = text.find('1');
    changed.replace(b_value, 1, "12345");
    tovik_document::TextEdit edit{{{b_value, b_value + 1, b_value, b_value + 5}}};
    Document::rewrite(f.document, f.app, changed, edit, {}, 999);
    f.settle();
    EXPECT_EQ(f.editor().text(), changed);
    EXPECT_EQ(f.editor().cursor(), before);
}

// An edit that does not fit (overlapping or outside) gives the whole text.
TEST(XmlView, AnEditThatDoesNotFitTakesTheWholeText) {
    const std::string text = "<a>\n  <b>1</b>\n</a>\n";
    struct Case {
        const char* name;
        tovik_document::TextEdit edit;
    };
    const std::vector<Case> cases = {
        {"overlapping", {{{5, 9, 5, 6}, {7, 10, 6, 7}}}},
        {"outside the old text", {{{5, 400, 5, 6}}}},
        {"not the text it describes", {{{0, 1, 0, 1}}}},
    };
    for (const auto& c : cases) {
        Fixture f(text);
        const std::string changed = "<a>\n  <z>new</z>\n</a>\n";
        Document::rewrite(f.document, f.app, changed, c.edit, {}, 999);
        f.settle();
        EXPECT_EQ(f.editor().text(), changed) << c.name;
    }
}

// Another writer changes the document while typing waits to be written back.
TEST(XmlView, AWriteElsewhereDuringTypingKeepsTheTypingWhenApart) {
    const std::string text = "<a>\n  <b>1</b>\n  <c>two</c>\n</a>\n";
    const std::size_t b_value = text.find('1');
    const std::size_t c_value = text.find("two");
    struct Case {
        const char* name;
        std::size_t at;  // where the incoming edit replaces one byte by "9"
        std::string expected;
    };
    const std::vector<Case> cases = {
        // Apart: the edit is carried over the typing, and the pending write-back
        // writes the merged text.
        {"apart", c_value, "<a>\n  <b>1zz</b>\n  <c>9wo</c>\n</a>\n"},
        // Overlapping: the incoming text wins and is not overwritten later.
        {"overlapping", b_value, "<a>\n  <b>9</b>\n  <c>two</c>\n</a>\n"},
    };
    for (const auto& c : cases) {
        Fixture f(text);
        f.focus_editor();
        f.editor().select(b_value + 1, b_value + 1);
        f.key("z", "z");
        f.key("z", "z");
        f.app.advance(50ms);
        std::string changed = text;
        changed.replace(c.at, 1, "9");
        Document::rewrite(f.document, f.app, changed,
                          tovik_document::TextEdit{{{c.at, c.at + 1, c.at, c.at + 1}}}, {}, 999);
        f.app.advance(300ms);
        f.settle();
        EXPECT_EQ(f.editor().text(), c.expected) << c.name;
        EXPECT_EQ(f.document->text(), c.expected) << c.name;
    }
}

// Saving right after typing does not wait for the write-back's pause: the
// typing is written then and there, once.
TEST(XmlView, SettlingWritesTheTypingBackAtOnce) {
    const std::string text = "<a>\n  <b>1</b>\n</a>\n";
    Fixture f(text);
    f.focus_editor();
    f.editor().select(text.find('1') + 1, text.find('1') + 1);
    f.key("z", "z");
    EXPECT_TRUE(f.document->unsettled());
    std::vector<std::string> settled;
    Document::settle(f.document, f.app,
                     [&](tovik_ui::App&) { settled.push_back(f.document->text()); });
    ASSERT_EQ(settled.size(), 1u);
    EXPECT_EQ(settled[0], "<a>\n  <b>1z</b>\n</a>\n");
    EXPECT_FALSE(f.document->unsettled());
    f.events.clear();
    f.app.advance(300ms);
    f.settle();
    EXPECT_TRUE(f.of<tovik_document::event::Written>().empty());
}

// When a write elsewhere overwrites typing not yet written back, Ctrl-Z brings
// the typing back, and it is written back as the user's text.
TEST(XmlView, TypingOverwrittenElsewhereComesBackWithUndo) {
    const std::string text = "<a>\n  <b>1</b>\n  <c>two</c>\n</a>\n";
    const std::string typed = "<a>\n  <b>1zz</b>\n  <c>two</c>\n</a>\n";
    const std::string theirs = "<a>\n  <b>9</b>\n  <c>two</c>\n</a>\n";
    const std::size_t b_value = text.find('1');
    Fixture f(text);
    f.focus_editor();
    f.editor().select(b_value + 1, b_value + 1);
    f.key("z", "z");
    f.key("z", "z");
    f.app.advance(50ms);
    Document::rewrite(f.document, f.app, theirs,
                      tovik_document::TextEdit{{{b_value, b_value + 1, b_value, b_value + 1}}}, {},
                      999);
    f.settle();
    EXPECT_EQ(f.editor().text(), theirs);
    f.app.advance(300ms);
    f.settle();
    EXPECT_EQ(f.document->text(), theirs);  // the typing's write-back was dropped
    f.events.clear();
    f.key("secondary-z");
    EXPECT_EQ(f.editor().text(), typed);
    f.app.advance(300ms);
    f.settle();
    EXPECT_EQ(f.document->text(), typed);
    const auto written = f.of<tovik_document::event::Written>();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].writer, f.view.id());
    // Undo again takes the typing itself away.
    f.key("secondary-z");
    EXPECT_EQ(f.editor().text(), text);
}

TEST(XmlView, ReportsEachCursorMoveOnce) {
    const std::string text = "<a>\n  <b>1</b>\n</a>\n";
    Fixture f(text);
    f.focus_editor();
    f.editor().select(0, 0);
    f.app.notify(f.view->editor().id());
    f.events.clear();
    f.key("right");
    f.key("right");
    f.key("down");
    f.app.notify(f.view->editor().id());  // a notification without a move
    f.settle();
    const auto located = f.of<tovik_document::event::Locate>();
    std::vector<std::size_t> offsets;
    for (const auto& l : located) offsets.push_back(l.offset);
    EXPECT_EQ(offsets, (std::vector<std::size_t>{1, 2, 6}));
    EXPECT_TRUE(f.of<tovik_document::event::Written>().empty());
}

// Whoever observes the view hears of every change of its state: a text
// written elsewhere that it takes in, a move of its cursor, typing.
TEST(XmlView, ObserversHearOfEachChangeOfTheView) {
    Fixture f("<a>\n  <b>1</b>\n</a>\n");
    f.focus_editor();
    int heard = 0;
    const auto watching = f.app.observe(f.view.id(), [&heard](App&) { ++heard; });
    struct Step {
        const char* name;
        std::function<void()> act;
    };
    const std::vector<Step> steps = {
        {"a write elsewhere",
         [&] {
             Document::rewrite(f.document, f.app, "<a>\n  <b>2</b>\n</a>\n", std::nullopt, {}, 999);
             f.settle();
         }},
        {"a cursor move", [&] { f.key("right"); }},
        {"typing", [&] { f.key("z", "z"); }},
    };
    for (const auto& step : steps) {
        const int before = heard;
        step.act();
        EXPECT_GT(heard, before) << step.name;
    }
}

TEST(XmlView, MarksTheActivePlaceAndReveals) {
    const std::string text = "<a>\n  <b>1</b>\n  <c>two</c>\n</a>\n";
    Fixture f(text);
    const std::size_t two = text.find("two");
    Document::set_active(f.document, f.app, tovik_document::Anchor{{{two, two + 3}}, "BT-1", "k"});
    f.settle();
    ASSERT_EQ(f.editor().marks().size(), 1u);
    EXPECT_EQ(f.editor().marks()[0].start, two);
    EXPECT_EQ(f.editor().marks()[0].end, two + 3);

    Document::set_active(f.document, f.app, tovik_document::Anchor{{{two, 900}}, "BT-1", "k"});
    f.settle();
    EXPECT_TRUE(f.editor().marks().empty());

    Document::reveal(f.document, f.app, tovik_document::Anchor{{{two, two + 3}}, "BT-1", "k"});
    f.settle();
    EXPECT_EQ(f.editor().cursor(), (tovik_ui::editor::Position{2, 5}));
    Document::reveal(f.document, f.app, tovik_document::Anchor{{{5000, 5001}}, "", ""});
    f.settle();
    EXPECT_EQ(f.editor().cursor_byte(), text.size());
    Document::reveal(f.document, f.app, tovik_document::Anchor{std::nullopt, "BT-1", "k"});
    f.settle();
    EXPECT_EQ(f.editor().cursor_byte(), text.size());
}

// A comment pads the text to the size under test.
std::string of_size(std::size_t n) {
    std::string text = "<a><!--";
    text.append(n - text.size() - 7, 'x');
    text += "--></a>";
    return text;
}

TEST(XmlView, Notices) {
    const char* large = "Large file";
    const char* large_body =
        "2 MB \u2014 the editor works out highlighting and wrapping in the "
        "foreground; opening and jumping can stall for a moment.";
    const char* not_utf8 = "The file is not UTF-8";
    const char* not_utf8_body = "What is shown is an approximation; editing is locked.";
    struct Case {
        const char* name;
        std::string text;
        bool not_utf8;
        std::vector<const char*> shown, hidden;
    };
    const std::vector<Case> cases = {
        {"exactly 2,097,152 bytes", of_size(2'097'152), false, {}, {large, not_utf8}},
        {"one byte more", of_size(2'097'153), false, {large, large_body}, {not_utf8}},
        {"not UTF-8", "<a>\xEF\xBF\xBD</a>", true, {not_utf8, not_utf8_body}, {large}},
    };
    for (const auto& c : cases) {
        Fixture f(c.text, c.not_utf8);
        ASSERT_EQ(f.document->text().size(), c.text.size());
        const std::string shown = f.shown();
        for (const char* s : c.shown) EXPECT_NE(shown.find(s), std::string::npos) << c.name << s;
        for (const char* s : c.hidden) EXPECT_EQ(shown.find(s), std::string::npos) << c.name << s;
        EXPECT_EQ(f.editor().disabled(), c.not_utf8) << c.name;
    }
}

TEST(XmlView, ANotUtf8TextCannotBeTyped) {
    Fixture f("<a>\xEF\xBF\xBD</a>", true);
    f.focus_editor();
    f.key("x", "x");
    f.app.advance(300ms);
    f.settle();
    EXPECT_EQ(f.editor().text(), "<a>\xEF\xBF\xBD</a>");
    EXPECT_TRUE(f.of<tovik_document::event::Written>().empty());
}

TEST(XmlView, WithoutTextANote) {
    Fixture f("");
    EXPECT_NE(f.shown().find("No XML in this file"), std::string::npos);
    get_mut(f.document).loaded = false;
    EXPECT_NE(f.shown().find("Loading \u2026"), std::string::npos);
}

}  // namespace

namespace {

// The example with its invoice lines repeated until it has `size` bytes.
std::string invoice_of(std::size_t size) {
    const std::string text = ubl_example();
    const std::size_t first = text.find("<cac:InvoiceLine>");
    const std::size_t last = text.rfind("</cac:InvoiceLine>") + 18;
    const std::string lines = text.substr(first, last - first);
    std::string out = text.substr(0, last);
    while (out.size() + lines.size() + (text.size() - last) < size) out += lines;
    return out + text.substr(last);
}

}  // namespace

// A long text written elsewhere is cut into the editor's chunks on a
// background thread: until it comes back the editor keeps its text and the
// view says that it reads; of two texts written one after the other only the
// newer is taken in.
TEST(XmlView, ALongTextReachesTheEditorFromTheBackground) {
    const std::string small = ubl_example();
    Fixture f(small);
    const std::string older = invoice_of(tovik_document::READ_AT_ONCE + 20'000);
    const std::string newer = invoice_of(tovik_document::READ_AT_ONCE + 90'000);
    Document::rewrite(f.document, f.app, older, std::nullopt, {}, 999);
    EXPECT_EQ(f.editor().buffer().size(), small.size());
    EXPECT_EQ(f.view->work(), XmlView::Work::Reading);
    EXPECT_NE(f.shown().find("Reading the invoice"), std::string::npos);
    Document::rewrite(f.document, f.app, newer, std::nullopt, {}, 999);
    f.settle();
    EXPECT_EQ(f.editor().text(), newer);
    EXPECT_EQ(f.view->work(), XmlView::Work::None);
    EXPECT_EQ(f.shown().find("Reading the invoice"), std::string::npos);
    // A small edit of the long text still arrives as a replacement at once.
    std::string changed = newer;
    const std::size_t at = newer.find("<cbc:ID>12115118") + 8;
    changed[at] = '7';
    Document::rewrite(f.document, f.app, changed,
                      tovik_document::TextEdit{{{at, at + 1, at, at + 1}}}, {}, 999);
    EXPECT_TRUE(f.editor().buffer().equals(changed));
    EXPECT_EQ(f.view->work(), XmlView::Work::None);
}

// Typing into a long text reaches the document once per pause, from a text
// joined in the background; typing on while it is joined drops that joining
// for the newer text's.
TEST(XmlView, TypingIntoALongTextIsWrittenBackFromTheBackground) {
    const std::string text = invoice_of(tovik_document::READ_AT_ONCE + 20'000);
    Fixture f(text);
    ASSERT_EQ(f.editor().text(), text);
    f.focus_editor();
    const std::size_t line15 = f.editor().buffer().line_start(15);
    f.editor().select(line15, line15);
    f.key("a", "a");
    f.app.advance(200ms);
    f.key("b", "b");
    f.app.advance(200ms);
    f.settle();
    std::string expected = text;
    expected.insert(line15, "ab");
    EXPECT_EQ(f.document->text(), expected);
    const auto written = f.of<tovik_document::event::Written>();
    ASSERT_FALSE(written.empty());
    EXPECT_LE(written.size(), 2u);
    EXPECT_EQ(written.back().writer, f.view.id());
    EXPECT_EQ(f.view->work(), XmlView::Work::None);
    EXPECT_EQ(f.view->cursor(), line15 + 2);
}
