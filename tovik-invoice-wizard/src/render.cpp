// The wizard's drawing: header, the first failed action, the five section
// cards with their field grids, line cards and pickers, the footer, and the
// question before values are thrown away.

#include <tovik_invoice_wizard/render.hpp>
#include <tovik_invoice_wizard/wizard.hpp>

#include <tovik_gui_next/icon.hpp>
#include <tovik_gui_next/motion/spec.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/parts/chrome.hpp>
#include <tovik_gui_next/parts/notice.hpp>
#include <tovik_gui_next/parts/question.hpp>
#include <tovik_gui_next/parts/row.hpp>

#include <tovik_ui/date_picker.hpp>
#include <tovik_ui/input.hpp>
#include <tovik_ui/select.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace tovik_invoice_wizard {

namespace {

using tovik_gui_next::icon::Icon;
using tovik_gui_next::parts::button::Button;
using tovik_gui_next::parts::button::Variant;
using tovik_gui_next::tokens::Tokens;
using tovik_ui::Align;
using tovik_ui::App;
using tovik_ui::div;
using tovik_ui::Edges;
using tovik_ui::Element;
using tovik_ui::Justify;
using tovik_ui::percent;
using tovik_ui::px;
using tovik_ui::Window;
namespace menu = tovik_gui_next::parts::menu;
namespace menu_row = tovik_gui_next::parts::menu_row;
namespace question = tovik_gui_next::parts::question;
namespace notice = tovik_gui_next::parts::notice;

constexpr float WIDTH = 680;
constexpr float PICKER_WIDTH = 320;
constexpr float PICKER_HEIGHT = 288;
constexpr float FIELD_MIN_WIDTH = 200;
constexpr float SMALL_ROW = 18;
constexpr float GAP = 12;
// The failure notice scrolls beyond this height.
constexpr float NOTICE_HEIGHT = 96;

// A handler that runs inside an update of the wizard, if it still exists.
template <class F>
tovik_ui::ClickHandler on(tovik_ui::WeakEntity<WizardView> weak, F f) {
    return [weak, f](const tovik_ui::ClickEvent&, Window& w, App& app) {
        if (auto v = weak.upgrade())
            app.update(*v, [&](WizardView& view, App& app) { f(view, w, app); });
    };
}

std::string spot_id(std::string_view prefix, Spot spot) {
    if (spot.kind == Spot::Kind::Section) return fmt::format("{}-section-{}", prefix, spot.index);
    return fmt::format("{}-line-{}", prefix, spot.index);
}

const std::string* first_failure(const tovik_commands::history::History& history,
                                 std::string& holder) {
    for (const auto& stage : history.stages()) {
        if (!stage.result) {
            holder = stage.result.error().message();
            return &holder;
        }
    }
    return nullptr;
}

// Refusals of the replayed actions, under the fields they came from.
void add_refusals(Element& body, const Tokens& t, const std::vector<const Filling*>& here) {
    for (const Filling* f : here) {
        if (!f->refusal) continue;
        body.child(div()
                       .with_id(fmt::format("refusal-{}", f->tool->name))
                       .flex_row()
                       .shrink(0)
                       .gap(6)
                       .items(Align::Center)
                       .text_size(11)
                       .text_colour(t.danger)
                       .child(tovik_gui_next::icon::at(Icon::TriangleAlert, t.danger, 12))
                       .child(div().flexible().child(
                           fmt::format("{} was refused: {}", f->tool->label(), *f->refusal))));
    }
}

// The first failure of the draft, its text whole: wrapped at the card's
// width, the card scrolling inside a bounded height when the text is longer.
Element failure_notice(const Tokens& t, const std::string& failure) {
    return div()
        .with_id("wizard-notice")
        .flex_col()
        .w(percent(100))
        .max_h(px(NOTICE_HEIGHT))
        .overflow_y_scroll()
        .child(div()
                   .flex_col()
                   .shrink(0)
                   .w(percent(100))
                   .child(notice::Notice::make("That did not work", t.danger, Icon::TriangleAlert)
                              .body(failure)
                              .into_element()));
}

}  // namespace

// --- the field grid

namespace render {

Element grid(std::vector<Element> elements) {
    auto rows = div().flex_col().shrink(0).gap(GAP).w(percent(100));
    for (std::size_t at = 0; at < elements.size(); at += 3) {
        auto row = div().flex_row().shrink(0).gap(GAP).w(percent(100));
        for (std::size_t i = at; i < at + 3; ++i) {
            if (i < elements.size())
                row.child(std::move(elements[i]));
            else
                row.child(div().flexible().min_w(px(FIELD_MIN_WIDTH)));
        }
        rows.child(std::move(row));
    }
    return rows;
}

Element render_field(const Tokens& t, const draft::Filling& filling, const draft::Field& field,
                     bool missing, Window& window, App& app) {
    const auto& term = *field.term;
    auto col = div()
                   .with_id(fmt::format("field-{}", term.id))
                   .flex_col()
                   .gap(4)
                   .flexible()
                   .min_w(px(FIELD_MIN_WIDTH));
    col.child(
        div()
            .flex_row()
            .h(px(SMALL_ROW))
            .items(Align::Center)
            .text_size(11)
            .text_colour(t.text[1])
            .child(div().truncate().child(term.name_en))
            .child(field.required ? std::optional<Element>(div().child(" *")) : std::nullopt));
    const auto& editor = filling.editors.at(field.key);
    std::visit(
        [&](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, draft::Editor::Date>)
                col.child(
                    div().flex_col().fixed().child(tovik_ui::date_picker(c.picker, window, app)));
            else if constexpr (std::is_same_v<C, draft::Editor::Code>)
                col.child(div().flex_col().fixed().child(tovik_ui::select(c.select, window, app)));
            else
                col.child(
                    div().flex_col().fixed().child(tovik_ui::text_input(c.input, window, app)));
        },
        editor.control());
    col.child(div()
                  .fixed()
                  .h(px(SMALL_ROW))
                  .text_size(11)
                  .text_colour(t.warning)
                  .child(missing ? "missing" : ""));
    return col;
}

std::vector<Element> fields(const Tokens& t, const draft::Filling& filling,
                            const std::set<std::string>& marked, Window& window, App& app) {
    std::vector<Element> out;
    for (const draft::Field* f : draft::Field::flatten(filling.fields)) {
        if (!filling.editors.contains(f->key) || f->term == nullptr) continue;
        out.push_back(render_field(t, filling, *f, marked.contains(f->key), window, app));
    }
    return out;
}

}  // namespace render

// --- the view

Element WizardView::render(Window& window, App& app) {
    const Tokens t = Tokens::current(app);
    auto weak = self_;
    auto root = div()
                    .with_id("wizard")
                    .flex_col()
                    .flexible()
                    .w(percent(100))
                    .items(Align::Center)
                    .track_focus(focus)
                    .scope_tabs()
                    .text_colour(t.text[0]);
    root.on_key_down([weak](const tovik_ui::KeyEvent& ev, Window&, App& app) {
        if (ev.keystroke.key != "escape") return false;
        auto v = weak.upgrade();
        if (!v) return false;
        app.update(*v, [](WizardView& view, App& app) { view.escape(app); });
        return true;
    });
    root.on_mouse_down([weak](const tovik_ui::MouseEvent&, Window&, App& app) {
        auto v = weak.upgrade();
        if (!v || !(*v)->picker || (*v)->closing) return;
        app.update(*v, [](WizardView& view, App& app) { view.close_picker(app); });
    });

    const auto column = [] {
        return div().flex_col().fixed().w(percent(100)).max_w(px(WIDTH)).padding(Edges::xy(16, 0));
    };
    root.child(column()
                   .padding(Edges{16, 16, 8, 16})
                   .child(div()
                              .flex_row()
                              .items(Align::Center)
                              .justify(Justify::SpaceBetween)
                              .child(div().text_size(18).child("New invoice"))
                              .child(div()
                                         .with_id("wizard-standard")
                                         .text_size(12)
                                         .text_colour(t.text[1])
                                         .child(fmt::format("{} · {}", "EN 16931", "UBL")))));

    // The failure has a place of its own above the sections, kept while there
    // is none, so the fields stay where they are when one shows up.
    std::string failure;
    auto place = div()
                     .with_id("wizard-notice-place")
                     .flex_col()
                     .shrink(0)
                     .w(percent(100))
                     .h(px(NOTICE_HEIGHT));
    if (first_failure(history, failure)) place.child(failure_notice(t, failure));
    root.child(column().padding(Edges{0, 16, 8, 16}).child(std::move(place)));

    auto body = div()
                    .with_id("wizard-sections")
                    .track_scroll(scroll)
                    .flex_col()
                    .flexible()
                    .w(percent(100))
                    .items(Align::Center)
                    .gap(16)
                    .padding(Edges{8, 0, 24, 0});
    const auto table = sections();
    for (std::size_t i = 0; i < table.size(); ++i)
        body.child(render_section(i, table[i], window, app));
    root.child(std::move(body));

    std::size_t missing = 0;
    for (const auto& [title, texts] : open_all(app)) missing += texts.size();
    auto footer = div()
                      .with_id("wizard-footer")
                      .flex_row()
                      .fixed()
                      .w(percent(100))
                      .items(Align::Center)
                      .gap(8)
                      .padding(Edges::xy(16, 10))
                      .border(Edges{1, 0, 0, 0}, t.line[2]);
    std::string count = line_count == 1 ? "One line" : fmt::format("{} lines", line_count);
    if (summary) count += fmt::format(" · {}", *summary);
    footer.child(div().with_id("wizard-summary").text_size(12).text_colour(t.text[1]).child(count));
    footer.child(div().flexible());
    if (missing > 0)
        footer.child(div()
                         .with_id("wizard-missing")
                         .text_size(11)
                         .text_colour(t.warning)
                         .child(missing == 1 ? std::string("One value missing")
                                             : fmt::format("{} values missing", missing)));
    // A footer button reached with Tab: a ring while focused, pressed with
    // Enter or Space.
    const auto keyed = [&](Element button, const tovik_ui::FocusHandle& handle,
                           void (*press)(WizardView&, App&)) {
        auto stop = div().rounded(8).tab_stop_at(handle).border(
            Edges::all(2), t.accent.with_alpha(window.is_focused(handle) ? 0.55f : 0.f));
        stop.on_key_down([weak, press](const tovik_ui::KeyEvent& ev, Window&, App& app) {
            const auto& k = ev.keystroke;
            if ((k.key != "enter" && k.key != "space") || k.control || k.alt || k.meta)
                return false;
            auto v = weak.upgrade();
            if (!v) return false;
            app.update(*v, [press](WizardView& view, App& app) { press(view, app); });
            return true;
        });
        return std::move(stop).child(std::move(button));
    };
    footer.child(
        keyed(Button::make("wizard-cancel", "Cancel")
                  .variant(Variant::Quiet)
                  .on_click(on(weak, [](WizardView& v, Window&, App& app) { v.ask_to_close(app); }))
                  .into_element(),
              cancel_focus, [](WizardView& v, App& app) { v.ask_to_close(app); }));
    footer.child(
        keyed(Button::make("wizard-create", "Create invoice")
                  .variant(Variant::Primary)
                  .icon(Icon::Check)
                  .on_click(on(weak, [](WizardView& v, Window&, App& app) { v.create(app); }))
                  .into_element(),
              create_focus, [](WizardView& v, App& app) { v.create(app); }));
    root.child(std::move(footer));

    if (confirm_discard) {
        const auto discard = [&weak](bool d) {
            return [weak, d](Window&, App& app) {
                if (auto v = weak.upgrade())
                    app.update(*v,
                               [d](WizardView& view, App& app) { view.answer_discard(d, app); });
            };
        };
        root.child(question::Question::make("discard-question", "discard-confirm",
                                            "New invoice has values typed.")
                       .body("Closing throws them away.")
                       .answer({.id = "wizard-discard",
                                .label = "Discard",
                                .variant = Variant::Danger,
                                .act = discard(true)})
                       .answer({.id = "wizard-keep", .label = "Cancel", .act = discard(false)})
                       // Enter alone keeps the typed values.
                       .by_default(1)
                       .on_cancel(discard(false))
                       .render(window, app));
    }
    return root;
}

Element WizardView::render_section(std::size_t index, const WizardSection& section, Window& window,
                                   App& app) {
    const Tokens t = Tokens::current(app);
    const Spot spot = Spot::section(index);
    // Cards keep their height in the scrolling column.
    auto card = div()
                    .with_id(fmt::format("section-{}", index))
                    .flex_col()
                    .shrink(0)
                    .gap(GAP)
                    .w(percent(100))
                    .max_w(px(WIDTH))
                    .padding(Edges::all(16))
                    .rounded(10)
                    .bg(t.surface[1])
                    .border(Edges::all(1), t.line[2]);
    auto header = div().flex_row().fixed().items(Align::Center).justify(Justify::SpaceBetween);
    header.child(div().text_size(15).child(section.title ? *section.title : "Lines"));
    if (section.title) header.child(render_more(spot, window, app));
    card.child(std::move(header));
    card.child(div().text_size(12).text_colour(t.text[2]).child(
        section.title ? section.hint : "What is being charged for. At least one line."));

    if (section.title) {
        std::vector<Element> cells;
        const auto here = at(spot);
        for (const Filling* f : here)
            for (auto& e : render::fields(t, *f, marked(spot, *f, app), window, app))
                cells.push_back(std::move(e));
        card.child(render::grid(std::move(cells)));
        add_refusals(card, t, here);
        return card;
    }
    auto list = div().flex_col().gap(GAP);
    for (std::size_t i = 0; i < lines.size(); ++i)
        list.child(render_line(i, lines[i], lines.size(), window, app));
    list.child(div().flex_row().child(
        Button::make("add-line", "Add line")
            .icon(Icon::Plus)
            .keys()
            .on_click(on(self_, [](WizardView& v, Window& w, App& app) { v.add_line(w, app); }))
            .into_element()));
    card.child(std::move(list));
    return card;
}

Element WizardView::render_line(std::size_t index, const Line&, std::size_t count, Window& window,
                                App& app) {
    const Tokens t = Tokens::current(app);
    auto card = div()
                    .with_id(fmt::format("line-{}", index))
                    .flex_col()
                    .shrink(0)
                    .gap(8)
                    .padding(Edges::all(12))
                    .rounded(10)
                    .bg(t.surface[2]);
    auto header = div().flex_row().fixed().items(Align::Center).justify(Justify::SpaceBetween);
    header.child(tovik_gui_next::parts::text::label(t, fmt::format("Line {}", index + 1)));
    header.child(
        div()
            .flex_row()
            .gap(4)
            .items(Align::Center)
            .child(render_more(Spot::line(index), window, app))
            .child(Button::make(fmt::format("drop-line-{}", index), "Remove")
                       .variant(Variant::Quiet)
                       .disabled(count == 1)
                       .keys()
                       .on_click(on(self_, [index](WizardView& v, Window& w,
                                                   App& app) { v.remove_line(index, w, app); }))
                       .into_element()));
    card.child(std::move(header));
    std::vector<Element> cells;
    const Spot spot = Spot::line(index);
    for (const Filling* f : at(spot))
        for (auto& e : render::fields(t, *f, marked(spot, *f, app), window, app))
            cells.push_back(std::move(e));
    card.child(render::grid(std::move(cells)));
    add_refusals(card, t, at(Spot::line(index)));
    return card;
}

Element WizardView::render_more(Spot spot, Window& window, App& app) {
    auto weak = self_;
    const bool open_here = picker == spot;
    auto button = Button::make(spot_id("more", spot), "Field")
                      .variant(Variant::Quiet)
                      .icon(Icon::Plus)
                      .selected(open_here && !closing)
                      .on_click(on(weak,
                                   [spot](WizardView& v, Window& w, App& app) {
                                       const bool swallow = v.press_closes;
                                       v.press_closes = false;
                                       if (!swallow) v.toggle_picker(spot, w, app);
                                   }))
                      .into_element();
    auto wrapper = div().on_mouse_down([weak](const tovik_ui::MouseEvent& ev, Window&, App& app) {
        if (ev.button != 0) return;
        if (auto v = weak.upgrade())
            app.update(*v,
                       [](WizardView& view, App&) { view.press_closes = view.picker.has_value(); });
    });
    wrapper.child(std::move(button));
    std::optional<Element> panel;
    if (open_here) {
        Window* w = &window;
        App* a = &app;
        const bool leaving = closing.has_value();
        const auto spec = leaving ? tovik_gui_next::motion::spec::POPUP_EXIT
                                  : tovik_gui_next::motion::spec::POPUP_ENTER;
        panel =
            tovik_ui::animated(fmt::format("{}-{}", leaving ? "picker-out" : "picker-in", openings),
                               spec.animation(), [weak, w, a, spot, leaving](float p) {
                                   auto v = weak.upgrade();
                                   if (!v) return div();
                                   // Opening, fades in from 0.3 as it slides 3 px down into
                                   // place; closing, fades out as it slides 3 px up.
                                   const float shift = leaving ? -3.0f * p : -3.0f * (1.0f - p);
                                   const float opacity = leaving ? 1.0f - p : 0.3f + 0.7f * p;
                                   return (*v)->render_picker(spot, shift, opacity, *w, *a);
                               });
    }
    return menu::menu_from(tovik_ui::Corner::TopRight, std::move(wrapper), std::move(panel));
}

Element WizardView::render_picker(Spot spot, float shift, float opacity, Window& window,
                                  App& app) const {
    const Tokens t = Tokens::current(app);
    auto panel = menu::menu(t);
    panel.with_id(spot_id("picker", spot))
        .w(px(PICKER_WIDTH))
        .padding({})
        .margin(Edges{shift, 0, 0, 0})
        .opacity(opacity);
    panel.child(div()
                    .flex_row()
                    .items(Align::Center)
                    .gap(8)
                    .padding(Edges{4, 12, 4, 12})
                    .border(Edges{0, 0, 1, 0}, t.edge(0.08f))
                    .child(tovik_gui_next::icon::at(Icon::Search, t.text[2], 14))
                    .child(div().flexible().child(tovik_ui::text_input(search, window, app))));
    auto list = div()
                    .with_id(spot_id("picker-list", spot))
                    .flex_col()
                    .max_h(px(PICKER_HEIGHT))
                    .overflow_y_scroll()
                    .padding(Edges::all(4));
    const auto entries = offered(spot, app);
    for (const auto& e : entries) list.child(render_offer(spot, e, app));
    if (entries.empty())
        list.child(div()
                       .padding(Edges{12, 8, 12, 8})
                       .text_size(12)
                       .text_colour(t.text[2])
                       .child("Nothing here answers to that"));
    panel.child(std::move(list));
    // The popup places its outermost box by itself, margins aside: the panel
    // moves by its margin within a box of its own.
    return div().child(std::move(panel));
}

Element WizardView::render_offer(Spot spot, const PickerEntry& entry, App& app) const {
    const Tokens t = Tokens::current(app);
    auto row = menu_row::MenuRow::make(spot_id(entry.label, spot), entry.label)
                   .checked(entry.taken)
                   .disabled(entry.written);
    if (entry.written) {
        row.trailing_ = div().text_size(11).text_colour(t.text[2]).child("filled in");
    } else {
        row.on_click_ = on(self_, [spot, entry](WizardView& v, Window& w, App& app) {
            for (const Extra& e : v.extras_for(spot))
                if (e.kind == entry.kind && e.name == entry.name) {
                    v.toggle_extra(spot, e, w, app);
                    return;
                }
        });
    }
    return std::move(row).into_element();
}

}  // namespace tovik_invoice_wizard
