// The wizard's drawing in a headless window: header, sections, line cards,
// the field grid with its marks, the footer's counts, the pickers driven by
// the mouse, the notice of a refused action and the question before closing.

#include <tovik_invoice_wizard/wizard.hpp>

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_ui/paint.hpp>

#include "fixture.hpp"

#include <tovik_gui_next/parts/button.hpp>
#include <tovik_ui/testing/entity_access.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using tovik_ui::testing::get_mut;

namespace {

using namespace tovik_invoice_wizard;
using tovik_ui::App;
using tovik_ui::Element;

struct Host final : tovik_ui::View {
    tovik_ui::Entity<WizardView>* view = nullptr;
    Element render(tovik_ui::Window& w, App& app) override {
        return view && *view ? get_mut(*view).render(w, app) : tovik_ui::div();
    }
};

class Drawn : public ::testing::Test {
  protected:
    void SetUp() override {
        fixture::check_edits();
        tovik_designsystem::init(app);
        auto host = std::make_shared<Host>();
        host->view = &view;
        window = &app.open_window({1100, 2400}, [host](tovik_ui::Window&, App&) { return host; });
        view = WizardView::make(*window, app);
        heard = app.subscribe<WizardEvent>(
            view, std::function<void(const WizardEvent&, App&)>(
                      [this](const WizardEvent& e, App&) { events.push_back(e); }));
    }

    const Element& frame() {
        app.run_until_idle();
        window->draw();
        return window->tree();
    }
    const Element* find(std::string_view id) { return frame().find(id); }
    std::string text_of(std::string_view id) {
        const auto* e = find(id);
        return e ? e->all_text() : "<none>";
    }
    void click(std::string_view id) {
        const auto* e = find(id);
        ASSERT_NE(e, nullptr) << id;
        const auto b = e->bounds;
        window->click({b.origin.x + b.size.width / 2, b.origin.y + b.size.height / 2});
        app.run_until_idle();
    }
    void fill(Spot spot, std::string_view term, std::string_view text) {
        for (Filling* f : get_mut(view).at_mut(spot)) f->set(term, text, *window, app);
        app.update(view, [](WizardView& v, App& app) { v.rebuild(app); });
    }

    std::shared_ptr<tovik_ui::FakeClock> clock = std::make_shared<tovik_ui::FakeClock>();
    App app{clock, std::make_shared<tovik_ui::Platform>(),
            std::make_shared<tovik_ui::FakeTextSystem>()};
    tovik_ui::Window* window = nullptr;
    tovik_ui::Entity<WizardView> view;
    std::vector<WizardEvent> events;
    tovik_ui::Subscription heard;
};

std::size_t count_fields(const Element& e) {
    std::size_t n = e.id.starts_with("field-") ? 1 : 0;
    for (const auto& c : e.children) n += count_fields(c);
    return n;
}

// The field grid of a section card: its rows, each with its number of fields
// and of cells.
std::vector<std::pair<std::size_t, std::size_t>> grid_of(const Element& card) {
    const Element* grid = nullptr;
    for (const auto& c : card.children)
        if (count_fields(c) > 0) grid = &c;
    std::vector<std::pair<std::size_t, std::size_t>> out;
    if (grid)
        for (const auto& row : grid->children)
            out.emplace_back(count_fields(row), row.children.size());
    return out;
}

// The fields of a frame whose row under the control reads "missing".
std::size_t marks(const Element& e) {
    std::size_t n = e.id.starts_with("field-") && !e.children.empty() &&
                            e.children.back().all_text() == "missing"
                        ? 1
                        : 0;
    for (const auto& c : e.children) n += marks(c);
    return n;
}

// The number the footer counts: 0 without a count.
std::size_t counted(const Element* footer) {
    if (footer == nullptr) return 0;
    const std::string text = footer->all_text();
    if (text == "One value missing") return 1;
    return std::stoul(text.substr(0, text.find(' ')));
}

TEST_F(Drawn, ANewWizardShowsItsSectionsOneLineAndTheSkeletonsTotal) {
    EXPECT_NE(text_of("wizard").find("New invoice"), std::string::npos);
    EXPECT_EQ(text_of("wizard-standard"), "EN 16931 · UBL");
    const char* titles[] = {"Invoice", "Seller", "Buyer", "Lines", "Payment"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(text_of("section-" + std::to_string(i)).rfind(titles[i], 0), 0u) << i;
    EXPECT_NE(text_of("line-0").find("Line 1"), std::string::npos);
    EXPECT_EQ(find("line-1"), nullptr);
    EXPECT_EQ(text_of("wizard-summary"), "One line · 0.00 EUR");
    // The asked-for fields, each marked and counted.
    EXPECT_EQ(text_of("wizard-missing"), "6 values missing");
    EXPECT_EQ(marks(frame()), 6u);
    // Asked-for fields read "missing" from the start, a line's only once begun.
    EXPECT_NE(text_of("field-BT-1").find("missing"), std::string::npos);
    EXPECT_EQ(text_of("field-BT-153").find("missing"), std::string::npos);
    EXPECT_EQ(find("wizard-notice"), nullptr);
    EXPECT_EQ(text_of("wizard").find("That did not work"), std::string::npos);
}

// An empty date or code field names what it takes; a text field stays blank,
// and a chosen value takes the place of the name.
TEST_F(Drawn, EmptyDateAndCodeFieldsNameWhatTheyTake) {
    // A field is its label, its control and the row for "missing".
    const auto control = [&](std::string_view id) {
        const auto* f = find(id);
        return f != nullptr && f->children.size() == 3 ? f->children[1].all_text() : "<none>";
    };
    struct Case {
        const char* field;
        const char* shown;
    };
    const Case empty[] = {
        {"field-BT-2", "Date"},  {"field-BT-9", "Date"}, {"field-BT-40", "Code"},
        {"field-BT-55", "Code"}, {"field-BT-1", ""},     {"field-BT-84", ""},
    };
    for (const Case& c : empty) EXPECT_EQ(control(c.field), c.shown) << c.field;

    fill(Spot::section(0), "BT-2", "2026-03-15");
    fill(Spot::section(1), "BT-40", "DE");
    EXPECT_EQ(control("field-BT-2"), "15.03.2026");
    EXPECT_EQ(control("field-BT-40").rfind("DE — ", 0), 0u) << control("field-BT-40");

    // The code list's search field, once the select is open.
    std::size_t selects = 0;
    for (const Filling* f : view->at(Spot::section(1)))
        for (const auto& [key, editor] : f->editors)
            if (const auto* code = std::get_if<draft::Editor::Code>(&editor.control())) {
                EXPECT_EQ(code->select->search()->placeholder(), "Code or name") << key;
                ++selects;
            }
    EXPECT_GT(selects, 0u);
}

TEST_F(Drawn, FieldsAreLaidOutThreeToARowWithEmptyCellsFillingTheLast) {
    // Buyer: name, street, city, post code, country.
    EXPECT_EQ(grid_of(*find("section-2")),
              (std::vector<std::pair<std::size_t, std::size_t>>{{3, 3}, {2, 3}}));
    // Payment: the account alone.
    EXPECT_EQ(grid_of(*find("section-4")),
              (std::vector<std::pair<std::size_t, std::size_t>>{{1, 3}}));
    // Invoice with a note taken: number, dates, then the note's two fields.
    app.update(view, [this](WizardView& v, App& app) {
        v.toggle_extra(Spot::section(0), {Extra::Kind::Tool, "add_note", "Note"}, *window, app);
    });
    EXPECT_EQ(grid_of(*find("section-0")),
              (std::vector<std::pair<std::size_t, std::size_t>>{{3, 3}, {2, 3}}));
}

TEST_F(Drawn, CardsKeepTheirHeightWhenTheSectionsOverflowTheWindow) {
    window->resize({1100, 760});
    fill(Spot::section(1), "BT-31", "123");  // a notice above the sections
    const auto control_height = [&](std::string_view id) {
        const auto* e = find(id);
        return e ? e->children.at(1).bounds.size.height : -1.0f;
    };
    const float first = control_height("field-BT-1");
    EXPECT_GT(first, 0);
    for (const char* id : {"field-BT-27", "field-BT-153", "field-BT-152", "field-BT-84"})
        EXPECT_EQ(control_height(id), first) << id;
}

TEST_F(Drawn, LinesAreAddedAndRemovedWithTheirButtons) {
    fill(Spot::line(0), "BT-153", "Chair");
    click("drop-line-0");  // the only line: disabled
    EXPECT_EQ(view->lines.size(), 1u);
    EXPECT_TRUE(view->lines[0].filling.touched(app));
    // Begun, the line marks its other required fields.
    EXPECT_NE(text_of("field-BT-146").find("missing"), std::string::npos);

    click("add-line");
    ASSERT_NE(find("line-1"), nullptr);
    EXPECT_NE(text_of("line-1").find("Line 2"), std::string::npos);
    click("drop-line-0");
    EXPECT_EQ(view->lines.size(), 1u);
    EXPECT_FALSE(view->lines[0].filling.touched(app));
}

// By keys alone: Tab reaches each line's "Remove" ahead of its fields and
// "Add line" after the last line, each with its ring, and Enter or Space
// presses them.
TEST_F(Drawn, TheLineButtonsAreReachedByTabAndPressedByEnterOrSpace) {
    const auto press = [&](std::string_view k) {
        const bool used = window->key_down({*tovik_ui::Keystroke::parse(k), ""});
        frame();
        frame();
        return used;
    };
    const auto ring = [&](std::string_view id) {
        return find(tovik_gui_next::parts::button::ring_id(id)) != nullptr;
    };
    const struct {
        const char* button;
        const char* key;
        std::size_t lines;
    } presses[] = {{"add-line", "enter", 2},
                   {"add-line", "space", 3},
                   {"drop-line-2", "space", 2},
                   {"drop-line-0", "enter", 1}};
    for (const auto& p : presses) {
        window->focus(tovik_ui::FocusHandle::named(p.button));
        frame();
        EXPECT_TRUE(ring(p.button)) << p.button;
        EXPECT_TRUE(press(p.key)) << p.button;
        EXPECT_EQ(view->lines.size(), p.lines) << p.button << " " << p.key;
    }
    click("add-line");
    const std::vector<std::string> order = {"drop-line-0", "drop-line-1", "add-line"};
    window->focus(tovik_ui::FocusHandle::named(order.front()));
    frame();
    std::vector<std::string> reached{order.front()};
    for (int i = 0; i < 60 && reached.back() != order.back(); ++i) {
        ASSERT_TRUE(press("tab"));
        for (const auto& id : order)
            if (window->is_focused(tovik_ui::FocusHandle::named(id))) {
                reached.push_back(id);
                EXPECT_TRUE(ring(id)) << id;
            }
    }
    EXPECT_EQ(reached, order);
}

TEST_F(Drawn, AFieldButtonOpensItsPickerAndAnotherOnlyClosesIt) {
    click("more-section-0");
    ASSERT_NE(find("picker-section-0"), nullptr);
    EXPECT_NE(text_of("picker-list-section-0").find("Purchase order reference"), std::string::npos);
    // Buyer's button while Invoice's picker is open: only closes it.
    click("more-section-2");
    EXPECT_EQ(find("picker-section-2"), nullptr);
    EXPECT_TRUE(view->closing.has_value());
    app.advance(std::chrono::milliseconds(200));
    EXPECT_EQ(find("picker-section-0"), nullptr);
    click("more-section-1");
    ASSERT_NE(find("picker-section-1"), nullptr);
    // A press outside the panel closes it.
    const auto footer = find("wizard-summary")->bounds;
    window->mouse_down({footer.origin.x + 2, footer.origin.y + 2});
    window->mouse_up({footer.origin.x + 2, footer.origin.y + 2});
    EXPECT_TRUE(view->closing.has_value());
    app.advance(std::chrono::milliseconds(200));
    click("more-section-1");
    ASSERT_NE(find("picker-section-1"), nullptr);

    tovik_ui::TextInput::set_text(app, view->search, "zzz");
    EXPECT_EQ(text_of("picker-list-section-1"), "Nothing here answers to that");
    tovik_ui::TextInput::set_text(app, view->search, "trading");
    click(text_of("picker-list-section-1") + "-section-1");
    EXPECT_TRUE(view->at(Spot::section(1))[0]->shows("BT-28"));
    // Still open; the taken entry holds a value: "filled in", and no click removes it.
    fill(Spot::section(1), "BT-28", "Muster");
    EXPECT_NE(text_of("picker-list-section-1").find("filled in"), std::string::npos);
    click(view->offered(Spot::section(1), app).front().label + "-section-1");
    EXPECT_TRUE(view->at(Spot::section(1))[0]->shows("BT-28"));
}

// The opacities a frame pushes, in order.
std::vector<float> fades(tovik_ui::Window& window) {
    tovik_ui::RecordingPainter p;
    window.draw(&p);
    std::vector<float> out;
    for (const auto& op : p.all<tovik_ui::RecordingPainter::OpacityOp>())
        if (op.push) out.push_back(op.alpha);
    return out;
}

// The picker fades in from 0.3 over 140 ms as it slides 3 px down into place,
// and out to nothing over 100 ms.
TEST_F(Drawn, ThePickerFadesInAndOut) {
    frame();
    EXPECT_TRUE(fades(*window).empty());
    click("more-section-0");
    EXPECT_EQ(fades(*window), std::vector<float>{0.3f});
    const float start = find("picker-section-0")->bounds.top();
    app.advance(std::chrono::milliseconds(70));
    const auto half = fades(*window);
    ASSERT_EQ(half.size(), 1u);
    EXPECT_GT(half[0], 0.5f);
    EXPECT_LT(half[0], 1.0f);
    app.advance(std::chrono::milliseconds(100));
    EXPECT_TRUE(fades(*window).empty());  // wholly there
    // Slid 3 px down into place.
    EXPECT_FLOAT_EQ(find("picker-section-0")->bounds.top(), start + 3);
    click("more-section-0");
    ASSERT_TRUE(view->closing.has_value());
    EXPECT_TRUE(fades(*window).empty());  // the fading out starts at 1
    app.advance(std::chrono::milliseconds(60));
    const auto going = fades(*window);
    ASSERT_EQ(going.size(), 1u);
    EXPECT_GT(going[0], 0.0f);
    EXPECT_LT(going[0], 0.5f);
}

TEST_F(Drawn, TheFooterCountsMissingValuesAndARefusedActionIsShown) {
    fill(Spot::section(2), "BT-52", "Hamburg");
    fill(Spot::section(1), "BT-31", "123");
    // The asked-for fields but the seller's VAT identifier, and the Buyer's
    // country.
    EXPECT_EQ(text_of("wizard-missing"), "6 values missing");
    EXPECT_EQ(marks(frame()), 6u);
    EXPECT_NE(text_of("wizard").find("That did not work"), std::string::npos);
    const auto refusal = text_of("refusal-set_seller_vat_id");
    EXPECT_NE(refusal.find(*view->at(Spot::section(1))[1]->refusal), std::string::npos) << refusal;

    // Creating is never blocked: it hands over the draft as it is.
    click("wizard-create");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<wizard_event::Created>(events[0]));
}

// The footer counts exactly the fields that read "missing", whatever is
// typed: one source for both.
TEST_F(Drawn, TheFooterCountsTheMarkedFields) {
    struct Step {
        Spot spot;
        const char* term;
        const char* text;
        std::size_t marked;
    };
    const Step steps[] = {
        {Spot::section(0), "BT-1", "R-1", 5},
        {Spot::line(0), "BT-153", "Chair", 0},  // a begun line marks its required fields
        {Spot::line(0), "BT-129", "2", 0},
        {Spot::section(1), "BT-27", "Muster GmbH", 0},
        {Spot::section(2), "BT-44", "Kunde AG", 0},
        {Spot::section(0), "BT-2", "2026-03-15", 0},
        {Spot::section(1), "BT-31", "DE123456789", 0},
    };
    EXPECT_EQ(counted(find("wizard-missing")), marks(frame()));
    for (const Step& step : steps) {
        SCOPED_TRACE(step.term);
        fill(step.spot, step.term, step.text);
        const std::size_t shown = marks(frame());
        EXPECT_EQ(counted(find("wizard-missing")), shown);
        if (step.marked > 0) {
            EXPECT_EQ(shown, step.marked);
        }
    }
    // Only the payment account is left of the asked-for fields, beside the
    // line's: still counted while it reads "missing".
    EXPECT_NE(text_of("field-BT-84").find("missing"), std::string::npos);
    EXPECT_GE(counted(find("wizard-missing")), 1u);
}

// The failure's text is laid out whole inside its card: wrapped at the
// card's width, the card scrolling when the text is taller than its bound.
TEST_F(Drawn, TheFailureNoticeShowsItsWholeText) {
    window->resize({700, 760});
    fill(Spot::section(1), "BT-31", "123");
    const Element* notice = find("wizard-notice");
    ASSERT_NE(notice, nullptr);
    EXPECT_NE(notice->all_text().find("That did not work"), std::string::npos);
    std::string failure;
    for (const auto& stage : view->history.stages())
        if (!stage.result) {
            failure = stage.result.error().message();
            break;
        }
    ASSERT_FALSE(failure.empty());
    // Its lines are texts of their own, read one after another.
    std::string read = failure;
    std::replace(read.begin(), read.end(), '\n', ' ');
    EXPECT_NE(notice->all_text().find(read), std::string::npos);
    // Every piece of text lies inside the notice's scrolled content.
    const auto box = notice->bounds;
    std::function<void(const Element&)> inside = [&](const Element& e) {
        if (!e.text.empty()) {
            EXPECT_LE(e.bounds.origin.x + e.bounds.size.width, box.origin.x + box.size.width + 0.5f)
                << e.text;
            EXPECT_GT(e.bounds.size.height, 0.0f) << e.text;
        }
        for (const auto& c : e.children) inside(c);
    };
    inside(*notice);
    // A bounded card that scrolls rather than growing without end.
    EXPECT_LE(box.size.height, 160.0f);
}

// The question before typed values are thrown away, by keys: the focus
// starts on Cancel and Tab goes round its two buttons with the ring; Escape
// and Enter keep the values, Tab then Enter throws them away.
TEST_F(Drawn, TheDiscardQuestionIsAnsweredByKeys) {
    fill(Spot::section(0), "BT-1", "R-1");
    const auto press = [&](std::string_view k) {
        const bool used = window->key_down({*tovik_ui::Keystroke::parse(k), ""});
        app.run_until_idle();
        frame();
        frame();
        return used;
    };
    const auto ring = [&](std::string_view id) {
        return find(tovik_gui_next::parts::button::ring_id(id)) != nullptr;
    };
    for (const std::string_view answer : {"escape", "enter", "tab enter"}) {
        click("wizard-cancel");
        frame();
        ASSERT_NE(find("discard-confirm"), nullptr) << answer;
        EXPECT_TRUE(ring("wizard-keep")) << answer;
        EXPECT_TRUE(press("tab"));
        EXPECT_TRUE(ring("wizard-discard")) << answer;
        EXPECT_TRUE(press("tab"));
        EXPECT_TRUE(ring("wizard-keep")) << answer;
        if (answer == "tab enter") {
            EXPECT_TRUE(press("tab"));
            EXPECT_TRUE(press("enter"));
        } else {
            EXPECT_TRUE(press(answer));
        }
        EXPECT_EQ(find("discard-confirm"), nullptr) << answer;
        EXPECT_EQ(events.size(), answer == "tab enter" ? 1u : 0u) << answer;
    }
}

// A failure of several lines shows them line under line in its own place:
// the sections and their fields do not move when it appears.
TEST_F(Drawn, TheFailureKeepsItsLinesAndTheFieldsTheirPlace) {
    window->resize({900, 760});
    const auto top_of = [](const Element& tree, std::string_view id) {
        const Element* e = tree.find(id);
        return e ? e->bounds.top() : -1.0f;
    };
    const float sections = top_of(frame(), "wizard-sections");
    const float field = top_of(frame(), "field-BT-1");
    ASSERT_GE(field, 0.0f);
    fill(Spot::section(1), "BT-31", "123");
    const Element& tree = frame();
    EXPECT_FLOAT_EQ(top_of(tree, "wizard-sections"), sections);
    EXPECT_FLOAT_EQ(top_of(tree, "field-BT-1"), field);
    const Element* notice = tree.find("wizard-notice");
    ASSERT_NE(notice, nullptr);
    const Element* place = tree.find("wizard-notice-place");
    ASSERT_NE(place, nullptr);
    EXPECT_GE(notice->bounds.top(), place->bounds.top() - 0.01f);
    EXPECT_LE(notice->bounds.bottom(), place->bounds.bottom() + 0.01f);
    EXPECT_LE(place->bounds.bottom(), sections + 0.01f);

    std::string failure;
    for (const auto& stage : view->history.stages())
        if (!stage.result) {
            failure = stage.result.error().message();
            break;
        }
    std::vector<std::string> lines;
    for (std::size_t at = 0;;) {
        const std::size_t end = failure.find('\n', at);
        lines.push_back(failure.substr(at, end - at));
        if (end == std::string::npos) break;
        at = end + 1;
    }
    ASSERT_GT(lines.size(), 1u) << failure;
    // Each line of the message is a text of its own, under the one before.
    std::vector<const Element*> texts;
    std::function<void(const Element&)> collect = [&](const Element& e) {
        if (e.kind == Element::Kind::Text) texts.push_back(&e);
        for (const auto& c : e.children) collect(c);
    };
    collect(*notice);
    auto at = std::find_if(texts.begin(), texts.end(),
                           [&](const Element* e) { return e->text == lines.front(); });
    ASSERT_NE(at, texts.end()) << failure;
    ASSERT_GE(static_cast<std::size_t>(texts.end() - at), lines.size());
    for (std::size_t i = 1; i < lines.size(); ++i) {
        EXPECT_EQ(at[i]->text, lines[i].empty() ? " " : lines[i]);
        EXPECT_GE(at[i]->bounds.top(), at[i - 1]->bounds.bottom() - 0.01f) << i;
    }
}

TEST_F(Drawn, CancelAsksBeforeTypedValuesAreThrownAwayAndEscapeClosesAnEmptyWizard) {
    fill(Spot::section(0), "BT-1", "R-1");
    click("wizard-cancel");
    ASSERT_NE(find("discard-confirm"), nullptr);
    EXPECT_TRUE(events.empty());
    click("wizard-keep");
    EXPECT_EQ(find("discard-confirm"), nullptr);
    EXPECT_TRUE(events.empty());
    click("wizard-cancel");
    click("wizard-discard");
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<wizard_event::Cancelled>(events[0]));

    events.clear();
    fill(Spot::section(0), "BT-1", "");
    frame();
    tovik_ui::KeyEvent escape;
    escape.keystroke.key = "escape";
    EXPECT_TRUE(window->key_down(escape));
    app.run_until_idle();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(std::holds_alternative<wizard_event::Cancelled>(events[0]));
}

// The keys of the keyboard-only window test: Tab and Shift-Tab from field to
// field, dates typed into their pickers, codes searched for and chosen with
// Enter, and Enter on "Create invoice". "=" starts a value typed key by key.
// clang-format off
constexpr std::string_view BY_KEYS[] = {
    // Invoice: number, issue date, due date.
    "tab", "=R-2026-001",
    "tab", "=2026-01-15", "enter",
    "tab", "=2026-02-15", "enter",
    // Seller: name and VAT identifier; the address and country are passed over.
    "tab", "=Muster GmbH",
    "tab", "=DE123456789",
    "tab", "tab", "tab", "tab", "tab", "=Kunde AG",
    // The buyer's address and country passed over; the line.
    "tab", "tab", "tab", "tab", "tab", "=Beratung",
    "tab", "=2",
    "tab", "=c62", "enter",
    "tab", "=100",
    // The rate first, then back to the category, which completes the line.
    "tab", "tab", "=19",
    "shift-tab", "=standard", "enter",
    // Past the rate, "Add line"; payment: the IBAN; then Tab to "Create
    // invoice", which Enter presses.
    "tab", "tab", "tab", "=DE89370400440532013000",
    "tab", "tab", "enter"};
// clang-format on

// On a busy machine keys come faster than frames are painted and faster than
// the commits of the fields they leave are worked through. Each key still has
// to reach the field the keys before it left the focus in: no frame is drawn
// between the keys here, and the commits run either after every key (as the
// platform runs its tasks after every event) or only once the next value has
// been typed, so that they land after the keys that follow them.
class ByKeys : public Drawn, public ::testing::WithParamInterface<bool> {};

TEST_P(ByKeys, TypedFasterThanFramesAreDrawnTheyFillTheFieldsTheyWereTypedFor) {
    const bool after_every_key = GetParam();
    frame();
    const auto press = [&](std::string_view stroke, std::string text) {
        window->key_down({*tovik_ui::Keystroke::parse(stroke), std::move(text)});
        if (after_every_key) app.run_until_idle();
    };
    for (std::string_view step : BY_KEYS) {
        if (!step.starts_with('=')) {
            press(step, {});
            continue;
        }
        for (const char c : step.substr(1)) {
            const bool upper = c >= 'A' && c <= 'Z';
            std::string stroke = c == ' '   ? std::string("space")
                                 : c == '-' ? std::string("minus")
                                 : upper    ? std::string(1, static_cast<char>(c - 'A' + 'a'))
                                            : std::string(1, c);
            if (upper) stroke = "shift-" + stroke;
            press(stroke, std::string(1, c));
        }
        app.run_until_idle();
    }
    ASSERT_EQ(events.size(), 1u);
    const auto* created = std::get_if<wizard_event::Created>(&events[0]);
    ASSERT_NE(created, nullptr);
    // Each value whole, as an element's text.
    const std::string& xml = created->xml;
    for (std::string_view value : {"R-2026-001", "2026-01-15", "2026-02-15", "Muster GmbH",
                                   "DE123456789", "Kunde AG", "Beratung", "DE89370400440532013000"})
        EXPECT_NE(xml.find(">" + std::string(value) + "<"), std::string::npos) << value;
    EXPECT_NE(xml.find("unitCode=\"C62\">2<"), std::string::npos);
    EXPECT_NE(xml.find("<cbc:PriceAmount currencyID=\"EUR\">100<"), std::string::npos);
    const auto category = xml.find("<cac:ClassifiedTaxCategory>");
    ASSERT_NE(category, std::string::npos);
    const std::string line_category =
        xml.substr(category, xml.find("</cac:ClassifiedTaxCategory>", category) - category);
    EXPECT_NE(line_category.find(">S<"), std::string::npos) << line_category;
    EXPECT_NE(line_category.find(">19<"), std::string::npos) << line_category;
}

INSTANTIATE_TEST_SUITE_P(Pacing, ByKeys, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                             return p.param ? "TasksAfterEveryKey" : "TasksAfterEveryValue";
                         });

}  // namespace

// Dates typed into the wizard's date fields and left by Tab are taken as
// Enter takes them: the draft holds them and neither reads "missing"; a text
// that is no date keeps the keys, with its refusal under it.
TEST_F(Drawn, DatesTypedAndLeftByTabAreTaken) {
    const auto type = [&](std::string_view text) {
        for (const char c : text) {
            const std::string one(1, c);
            window->key_down({*tovik_ui::Keystroke::parse(one), one});
        }
        frame();
    };
    const auto tab = [&] {
        EXPECT_TRUE(window->key_down({*tovik_ui::Keystroke::parse("tab"), ""}));
        frame();
    };
    const auto focus = [&](std::string_view term) {
        for (Filling* f : get_mut(view).at_mut(Spot::section(0)))
            for (const auto* field : draft::Field::flatten(f->fields))
                if (auto it = f->editors.find(field->key);
                    it != f->editors.end() && field->term && field->term->id == term)
                    it->second.focus(*window, app);
        frame();
    };
    const auto missing = [&](std::string_view term) {
        const Element* e = find(fmt::format("field-{}", term));
        return e && e->children.back().all_text() == "missing";
    };
    focus("BT-2");
    ASSERT_TRUE(missing("BT-2"));
    type("12.01.2015");
    const auto on_bt2 = window->focused();
    tab();
    EXPECT_NE(window->focused(), on_bt2);
    EXPECT_FALSE(missing("BT-2"));
    focus("BT-9");
    type("31.02.2015");
    const auto on_bt9 = window->focused();
    tab();
    EXPECT_EQ(window->focused(), on_bt9);
    EXPECT_NE(frame().all_text().find("BT-9 is not a date"), std::string::npos);
    for (int i = 0; i < 10; ++i) window->key_down({*tovik_ui::Keystroke::parse("backspace"), ""});
    type("13.02.2015");
    tab();
    EXPECT_NE(window->focused(), on_bt9);
    const std::string draft = view->history.document();
    EXPECT_NE(draft.find("<cbc:IssueDate>2015-01-12</cbc:IssueDate>"), std::string::npos);
    EXPECT_NE(draft.find("<cbc:DueDate>2015-02-13</cbc:DueDate>"), std::string::npos);
}
