// The commands view on screen: the log (or the empty state), the note that an
// earlier state is shown, the console with the draft's check line, sentence,
// run row and fields, and the picker over the window while the list is open.

#include "render.hpp"

#include <tovik_gui_next/icon.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/parts/chrome.hpp>
#include <tovik_gui_next/parts/console.hpp>
#include <tovik_gui_next/parts/notice.hpp>
#include <tovik_gui_next/parts/tooltip.hpp>

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/registry/tool.hpp>

#include <fmt/format.h>

namespace tovik_document_view_commands {

namespace parts = tovik_gui_next::parts;
namespace console = tovik_gui_next::parts::console;
using render::Tokens;
using tovik_gui_next::icon::Icon;
using tovik_ui::App;
using tovik_ui::div;
using tovik_ui::Edges;
using tovik_ui::Element;
using tovik_ui::px;
using tovik_ui::Window;

namespace {

constexpr std::string_view PLACEHOLDER = "Command, field name or BT number";
constexpr float LOG_PADDING = 16;
// When the view is too low for all of it, the composer's fields give way
// first (they scroll) down to their first row, then the log, entirely, then
// the note of an earlier state, and only then the console's check line; its
// search line, the first row of fields and the run line stay. The log and the
// note shrink by these all but nothing of factors, so that each waits for the
// one before.
constexpr float LOG_GIVES_WAY = 1e-4f;
constexpr float NOTE_GIVES_WAY = 1e-8f;

Element render_detour(const State& s, const Tokens& t, std::string_view shown) {
    auto weak = s.self;
    return div()
        .with_id("detour")
        .shrink(NOTE_GIVES_WAY)
        .overflow_hidden()
        .padding(Edges{12, 12, 0, 12})
        .child(parts::notice::Notice::make("Not at the end of the log", t.accent, Icon::Eye)
                   .body(fmt::format(
                       "Form, source and validation show {}. A new command still goes to "
                       "the end.",
                       shown))
                   .action(parts::button::Button::make("to-end", "To the end")
                               .on_click(tovik_ui::listener(
                                   weak, [](CommandsView& v, const tovik_ui::ClickEvent&, Window&,
                                            App& app) { v.to_end(app); })))
                   .into_element());
}

std::optional<console::Preflight> preflight(const Ahead& a) {
    using P = console::Preflight;
    struct Map {
        P operator()(const ahead::Idle&) const {
            return {P::Note{"Fill in the values and they get checked ahead."}};
        }
        P operator()(const ahead::Refused& r) const { return {P::Warning{r.text}}; }
        P operator()(const ahead::Failed& f) const {
            return {P::Note{fmt::format("Not checked ahead: {}", f.text)}};
        }
        P operator()(const ahead::Checking&) const { return {P::Checking{}}; }
        P operator()(const ahead::Counted& c) const {
            return {P::Counts{c.fixed, c.broken, c.errors}};
        }
    };
    return std::visit(Map{}, a);
}

std::optional<std::size_t> picked_row(const State& s) {
    if (!s.draft.tool) return std::nullopt;
    const auto position = s.catalogue->position_of(s.draft.tool->name);
    if (!position) return std::nullopt;
    for (std::size_t row = 0; row < s.offer.order.size(); ++row)
        if (s.offer.order[row] == *position) return row;
    return std::nullopt;
}

// The log of the commands run, or the empty state of a tab without invoice
// text.
Element render_log(const State& s, const Tokens& t) {
    if (s.history.base().empty())
        return div().flex_col().grow(1).centred().child(
            parts::empty::Empty::make("Nothing to command", Icon::Inbox)
                .hint("This file carries no invoice for commands to run on.")
                .into_element());
    Element log = div()
                      .with_id("log")
                      .flex_col()
                      .grow(1)
                      .shrink(LOG_GIVES_WAY)
                      .basis_last_child()
                      .min_h(px(0))
                      .padding(Edges::all(LOG_PADDING))
                      .track_scroll(s.log_scroll);
    // Entries well outside the log's view as of its last layout stand in as
    // blank boxes of their last height: only what can be seen is built and
    // laid out, and the scroll range stays as it was.
    const tovik_ui::Rect view = s.log_scroll.viewport_bounds();
    auto off_screen = [&](std::size_t child) -> std::optional<float> {
        const auto b = s.log_scroll.child_bounds(child);
        if (!b || view.size.height <= 0) return std::nullopt;
        const float margin = view.size.height;
        if (b->bottom() >= view.top() - margin && b->top() <= view.bottom() + margin)
            return std::nullopt;
        return b->size.height;
    };
    auto entry = [&](std::size_t child, auto&& build) {
        if (auto height = off_screen(child))
            log.child(div().h(px(*height)).fixed());
        else
            log.child(build());
    };
    entry(0, [&] { return render::render_origin(s, t); });
    for (std::size_t i = 0; i < s.history.stages().size(); ++i)
        entry(i + 1, [&] { return render::render_stage(s, t, i); });
    for (std::size_t i = 0; i < s.waiting.size(); ++i) log.child(render::render_waiting(s, t, i));
    return log;
}

// The drafted command's run row: the way back to the list while a field is
// being written, the Enter key cap and the Run button.
Element render_run(const State& s, const Tokens& t, bool writing, bool runnable) {
    auto weak = s.self;
    Element run = div().flex_row().items(tovik_ui::Align::Center).gap(8);
    if (writing)
        run.child(div()
                      .flex_row()
                      .items(tovik_ui::Align::Center)
                      .gap(4)
                      .child(render::key_cap(t, "Esc"))
                      .child(div().text_size(11).text_colour(t.text[2]).child("Back to the list")));
    if (!s.line.open) run.child(render::key_cap(t, "\xE2\x8F\x8E"));
    run.child(
        parts::button::Button::make("run", "Run")
            .variant(parts::button::Variant::Primary)
            .disabled(!runnable)
            .on_click(tovik_ui::listener(weak, [](CommandsView& v, const tovik_ui::ClickEvent&,
                                                  Window& w, App& app) { v.execute(w, app); }))
            .into_element());
    return run;
}

// Up to three actions suggested next, other than the drafted one; none when
// there is nothing to suggest.
std::optional<Element> render_next(const State& s, const Tokens& t) {
    if (s.suggestions.empty()) return std::nullopt;
    auto weak = s.self;
    Element next = div()
                       .flex_row()
                       .flex_wrap()
                       .items(tovik_ui::Align::Center)
                       .gap(8)
                       .child(div().text_size(11).text_colour(t.text[1]).child("Next"));
    std::size_t shown = 0;
    for (const auto& sug : s.suggestions) {
        if (shown == 3) break;
        if (sug.index >= s.catalogue->offers.tools.size()) continue;
        const auto* tool = s.catalogue->offers.tools[sug.index];
        if (tool == s.draft.tool) continue;
        ++shown;
        const std::size_t position = sug.index;
        next.child(parts::button::Button::make(fmt::format("next-{}", position), tool->label())
                       .small(true)
                       .tooltip(parts::tooltip::Tip::text_builder(sug.reason))
                       .on_click(tovik_ui::listener(
                           weak, [position](CommandsView& v, const tovik_ui::ClickEvent&, Window& w,
                                            App& app) { v.pick(position, w, app); }))
                       .into_element());
    }
    if (shown == 0) return std::nullopt;
    return next;
}

// The console's arguments: the draft's fields, the first row kept in sight
// while the rest scrolls, and the actions suggested next.
Element render_arguments(const State& s, const Tokens& t, Window& window, App& app) {
    Element arguments = div().flex_col().gap(8).keeps_first();
    if (!s.draft.fields.empty()) {
        Element fields = div().flex_col().gap(8).min_w(px(500)).keeps_first();
        for (auto& e : render::render_level(s, t, s.draft.fields, window, app))
            fields.child(std::move(e));
        arguments.child(div()
                            .with_id("compose-fields")
                            .flex_col()
                            .keeps_first()
                            .track_scroll_x(s.compose_scroll)
                            .child(std::move(fields)));
    }
    if (auto next = render_next(s, t)) {
        arguments.child(parts::rule::hairline(t));
        arguments.child(std::move(*next));
    }
    return arguments;
}

// The console: the search line, and with a drafted action its check line,
// sentence, run row and arguments.
console::Console render_console(const State& s, const Tokens& t, Window& window, App& app) {
    auto weak = s.self;
    const bool writing = s.draft.writing(window, app);
    const std::optional<std::size_t> picked = picked_row(s);
    auto console_part = console::Console::make("commands", s.offer.actions)
                            .query(s.line.query)
                            .arguments_scroll(s.arguments_scroll);
    console_part.placeholder = std::string(PLACEHOLDER);
    console_part.selected = s.line.selected;
    if (picked) console_part.picked_ = s.offer.actions[*picked];
    // The line looks focused only while it has the keys itself: a composer
    // field being written wears the focus alone.
    console_part.focused = !s.line.open && window.is_focused(s.line.focus);
    console_part.on_open_ =
        tovik_ui::listener(weak, [](CommandsView& v, const tovik_ui::ClickEvent&, Window& w,
                                    App& app) { v.open_picker(w, app); });
    if (!s.draft.tool) return console_part;
    console_part.preflight_ = preflight(s.ahead);
    const auto command = s.draft.command(app);
    std::string sentence;
    if (command && *command)
        sentence = (*command)->headline();
    else if (command)
        sentence = command->error().message();
    console_part.sentence_ = sentence;
    console_part.run_ = render_run(s, t, writing, command && *command);
    console_part.arguments_ = render_arguments(s, t, window, app);
    return console_part;
}

// The console's area: a click in it gives the search line the keyboard focus
// (unless a field is being written) and keys go to the search line.
Element render_console_area(const State& s, const Tokens& t, Window& window, App& app) {
    auto weak = s.self;
    return div()
        .with_id("commands-console")
        .flex_col()
        .shrink_to_content()
        .padding(Edges::all(12))
        .tab_stop_at(s.line.focus)
        .child(render_console(s, t, window, app).into_element())
        .on_click([weak](const tovik_ui::ClickEvent&, Window& w, App& app) {
            auto v = weak.upgrade();
            if (!v || (*v)->state().draft.writing(w, app)) return;
            app.update(*v, [&w](CommandsView& c, App&) { w.focus(c.focus()); });
        })
        .on_key_down(tovik_ui::listener(
            weak, [](CommandsView& v, const tovik_ui::KeyEvent& ev, Window& w, App& app) {
                const bool writing = v.state().draft.writing(w, app);
                // Tab goes on to the next stop from the line as from a chip
                // or a field: into the log, or the composer's fields.
                if (ev.keystroke.key == "tab" && !v.state().line.open) return false;
                v.line_key(ev.keystroke.key, ev.keystroke.control, ev.text, w, app);
                // In a field only Escape belongs to the console.
                return !writing || ev.keystroke.key == "escape";
            }));
}

}  // namespace

Element CommandsView::render(Window& window, App& app) {
    const State& s = *state_;
    const Tokens t = Tokens::current(app);
    // One round of Tab through the log's stops and the console's.
    Element root =
        div().flex_col().grow(1).w(tovik_ui::percent(100)).h(tovik_ui::percent(100)).scope_tabs();
    root.child(render_log(s, t));
    if (auto shown = detour()) root.child(render_detour(s, t, *shown));
    root.child(render_console_area(s, t, window, app));
    if (s.line.open) root.child(render_picker(t, window));
    return root;
}

Element CommandsView::render_picker(const Tokens& t, Window& window) const {
    const State& s = *state_;
    auto weak = s.self;
    const auto rows = console::filter::matches(s.line.query, s.offer.actions);
    auto picker = console::Console::make("picker", s.offer.actions).query(s.line.query);
    picker.placeholder = std::string(PLACEHOLDER);
    picker.empty = "Nothing here answers to that";
    picker.open = true;
    picker.focused = true;
    picker.floating = true;
    picker.selected = rows.empty() ? 0 : console::filter::step(s.line.selected, rows.size(), 0);
    if (const auto picked = picked_row(s)) picker.picked_ = s.offer.actions[*picked];
    picker.on_pick_ = std::make_shared<console::IndexHandler>(tovik_ui::listener(
        weak, [](CommandsView& v, std::size_t row, Window& w, App& app) { v.take(row, w, app); }));
    picker.on_aim_ = std::make_shared<console::IndexHandler>(
        tovik_ui::listener(weak, [rows](CommandsView& v, std::size_t row, Window&, App&) {
            for (std::size_t i = 0; i < rows.size(); ++i)
                if (rows[i] == row) v.state_->line.selected = i;
        }));
    Element scrim =
        parts::dialog::scrim_over(t, window)
            .with_id("picker-scrim")
            .flex_col()
            .items(tovik_ui::Align::Center)
            .padding(Edges{120, 0, 0, 0})
            .on_click(tovik_ui::listener(weak, [](CommandsView& v, const tovik_ui::ClickEvent&,
                                                  Window&, App&) { v.state_->line.open = false; }))
            .child(div()
                       .with_id("picker")
                       .on_click([](const tovik_ui::ClickEvent&, Window&, App&) {})
                       .child(std::move(picker).into_element()));
    return parts::dialog::over_window(std::move(scrim));
}

}  // namespace tovik_document_view_commands
