// The log entries: the document as it arrived, then one card per command with
// its headline, arguments, total, steps, broken rules and the errors of the
// state after it, beside a rail whose dot tells the state's verdict.

#include "render.hpp"

#include <tovik_document_view_commands/words.hpp>

#include <tovik_gui_next/icon.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/parts/chip.hpp>
#include <tovik_gui_next/parts/chrome.hpp>
#include <tovik_gui_next/parts/loader.hpp>
#include <tovik_gui_next/parts/notice.hpp>
#include <tovik_gui_next/parts/tooltip.hpp>

#include <tovik_commands/meta.hpp>
#include <tovik_common/text.hpp>

#include <fmt/format.h>

namespace tovik_document_view_commands::render {

namespace parts = tovik_gui_next::parts;
using tovik_gui_next::icon::Icon;
using tovik_ui::div;
using tovik_ui::Edges;
using tovik_ui::px;

namespace {

Element text_line(std::string_view s, float size, Hsla colour) {
    return div().text_size(size).text_colour(colour).child(s);
}

}  // namespace

Element key_cap(const Tokens& t, std::string_view key) {
    return div()
        .flex_row()
        .centred()
        .min_w(px(18))
        .h(px(18))
        .padding(Edges::xy(4, 0))
        .rounded(4)
        .border(Edges::all(1), t.edge(0.2f))
        .text_size(11)
        .text_colour(t.text[1])
        .child(key);
}

Element thread(const Tokens& t, Hsla dot, bool first, Element content) {
    Element rail = div()
                       .flex_col()
                       .items(tovik_ui::Align::Center)
                       .w(px(16))
                       .fixed()
                       .child(div().w(px(1)).h(px(16)).bg(first ? Hsla{0, 0, 0, 0} : t.line[2]))
                       .child(parts::dot::Dot{dot, false}.into_element())
                       .child(div().w(px(1)).grow(1).bg(t.line[2]));
    return div()
        .flex_row()
        .gap(8)
        .child(std::move(rail))
        .child(div()
                   .flex_col()
                   .grow(1)
                   .shrink(1)
                   .min_w(px(0))
                   .padding(Edges{0, 0, 8, 0})
                   .child(std::move(content)));
}

Hsla dot_colour(const Tokens& t, const Known* known, bool refused) {
    if (refused) return t.warning;
    if (!known) return t.text[3];
    if (std::holds_alternative<check::Checking>(known->check)) return t.text[3];
    if (std::holds_alternative<check::NotChecked>(known->check)) return t.second_accent;
    return std::get<check::Done>(known->check).verdict.errors > 0 ? t.danger : t.success;
}

Element render_total(const Tokens& t, const Known* after, const Known* before) {
    Element row = div().flex_row().items(tovik_ui::Align::Baseline).gap(8);
    if (!after || !after->facts.total) {
        row.child(text_line("no total", 12, t.text[2]));
        return row;
    }
    row.child(div().with_id("total").text_size(15).text_colour(t.text[0]).child(
        fmt::format("{} \xE2\x82\xAC", words::money(*after->facts.total))));
    if (before && before->facts.total) {
        const auto a = words::cents(*after->facts.total), b = words::cents(*before->facts.total);
        if (a && b && *a != *b) row.child(text_line(words::write(*a - *b, "+"), 12, t.text[1]));
    }
    return row;
}

std::optional<Element> render_verdict(const Tokens& t, const Known* known,
                                      tovik_ui::EntityId view) {
    if (!known) return std::nullopt;
    if (std::holds_alternative<check::Checking>(known->check)) {
        parts::loader::Spinner spinner;
        spinner.view = view;
        return div()
            .flex_row()
            .items(tovik_ui::Align::Center)
            .gap(4)
            .child(std::move(spinner).into_element())
            .child(text_line("checking", 11, t.text[1]));
    }
    if (std::holds_alternative<check::NotChecked>(known->check))
        return parts::chip::Chip::make("not checked")
            .icon(Icon::TriangleAlert)
            .tint(t.second_accent)
            .into_element();
    const auto& v = std::get<check::Done>(known->check).verdict;
    const bool bad = v.errors > 0;
    return parts::chip::Chip::make(check::Verdict::label(v))
        .icon(bad ? Icon::CircleX : Icon::CircleCheck)
        .tint(bad ? t.danger : t.success)
        .into_element();
}

Element render_watch(const State& s, Position which, bool shown) {
    const std::string id = which.kind == Position::Kind::Arrived
                               ? std::string("watch-origin")
                               : fmt::format("watch-{}", which.after);
    auto weak = s.self;
    parts::button::IconButton b;
    b.id = id;
    b.icon = Icon::Eye;
    b.selected = shown;
    b.small = true;
    return std::move(b)
        .keys()
        .tooltip(parts::tooltip::Tip::text_builder("This state in the other views"))
        .on_click(tovik_ui::listener(
            weak, [which, shown](CommandsView& v, const tovik_ui::ClickEvent&, Window&,
                                 App& app) { v.watch(which, shown, app); }))
        .into_element();
}

std::vector<Element> render_errors(const Tokens& t, const Known* known) {
    std::vector<Element> out;
    if (!known) return out;
    auto one = [&](std::string_view message, const std::optional<std::string>& detail) {
        Element e = div().flex_col().child(text_line(message, 12, t.text[1]));
        if (detail) e.child(text_line(*detail, 11, t.text[2]));
        out.push_back(std::move(e));
    };
    if (const auto* done = std::get_if<check::Done>(&known->check))
        for (const auto& n : done->verdict.named) one(n.message, n.detail);
    if (const auto* failed = std::get_if<check::NotChecked>(&known->check))
        one(failed->reason, std::nullopt);
    return out;
}

namespace {

Element card(const Tokens& t, bool on_show) {
    Element c = parts::surface::card(t).flex_col().gap(8).padding(Edges::all(12));
    if (on_show) c.style.border_colour = t.accent;
    return c;
}

Element header(float gap) { return div().flex_row().items(tovik_ui::Align::Center).gap(gap); }

// A command's headline in its entry's header, cut short where room ends. A
// headline that names a huge value is cited, as its arguments are: the cut
// still lays out the whole text first.
Element headline(std::string_view text, Hsla colour) {
    return div().grow(1).shrink(1).min_w(px(0)).truncate().text_size(13).text_colour(colour).child(
        tovik_common::text::cited(text));
}

}  // namespace

Element render_origin(const State& s, const Tokens& t) {
    const Known* known = s.at(0);
    const bool on_show = s.position.kind == Position::Kind::Arrived;
    Element c = card(t, on_show).with_id("origin");
    Element head = header(8).child(
        div().grow(1).text_size(13).text_colour(t.text[1]).child("The document as it arrived"));
    head.child(render_verdict(t, known, s.id));
    head.child(render_watch(s, Position::arrived(), on_show));
    c.child(std::move(head));
    c.child(
        div()
            .flex_row()
            .gap(8)
            .child(render_total(t, known, nullptr))
            .child(parts::text::label(t, fmt::format("{} lines", known ? known->facts.lines : 0))));
    if (s.counted_in > 0)
        c.child(parts::text::hint(
            t, fmt::format("{} commands are counted in here \xE2\x80\x94 the document was changed "
                           "outside.",
                           s.counted_in)));
    if (s.history.stages().empty())
        c.child(text_line("Nothing done yet. It starts below.", 12, t.text[2]));
    for (auto& e : render_errors(t, known)) c.child(std::move(e));
    return thread(t, dot_colour(t, known, false), true, std::move(c));
}

namespace stage {

Element rule_said(const Tokens& t, std::string_view marker,
                  const tovik_commands::meta::verify::Broken& b) {
    auto n = parts::notice::Notice::make(fmt::format("{} \xC2\xB7 {}", marker, b.rule), t.warning,
                                         Icon::TriangleAlert)
                 .body(b.text);
    if (b.message)
        n.quote_ = std::pair<std::string, std::string>(
            "Above is our reading. The binding wording is the rule's own:", *b.message);
    if (b.place) n.meta_ = *b.place;
    return std::move(n).into_element();
}

Element refusal(const Tokens& t, const tovik_commands::meta::MetaError& error) {
    Element col = div().flex_col().gap(8);
    if (const auto* broken = std::get_if<tovik_commands::meta::MetaError::Broken>(&error.value)) {
        for (const auto& b : broken->broken) col.child(rule_said(t, "Not run", b));
    } else {
        col.child(parts::notice::Notice::make("Not run", t.warning, Icon::TriangleAlert)
                      .body(error.message())
                      .into_element());
    }
    col.child(text_line("The document stays as it was.", 12, t.text[2]));
    return col;
}

std::optional<Element> broken(const Tokens& t, const tovik_commands::meta::Effect& effect) {
    if (effect.broken.empty()) return std::nullopt;
    Element col = div().flex_col().gap(8);
    for (const auto& b : effect.broken) col.child(rule_said(t, "Broken", b));
    return col;
}

}  // namespace stage

namespace {

struct KindWord {
    std::string_view word;
    Hsla colour;
};

KindWord kind_word(const Tokens& t, tovik_commands::meta::Subject::Kind kind) {
    using K = tovik_commands::meta::Subject::Kind;
    switch (kind) {
        case K::Structure:
            return {"structure", t.text[3]};
        case K::Given:
            return {"given", t.text[1]};
        case K::Implied:
            return {"made up", t.warning};
        case K::Rule:
            return {"rule", t.accent};
    }
    return {"structure", t.text[3]};
}

Element render_effect(const State& s, const Tokens& t, std::uint64_t id,
                      const tovik_commands::meta::Effect& effect) {
    const bool open = s.expanded.contains(id);
    std::size_t made_up = 0;
    for (const auto& step : effect.steps)
        if (step.subject.kind == tovik_commands::meta::Subject::Kind::Implied) ++made_up;
    auto weak = s.self;
    auto row = parts::disclosure::Disclosure::make(fmt::format("steps-{}", id),
                                                   fmt::format("{} steps", effect.steps.size()),
                                                   open ? 1.0f : 0.0f)
                   .keys()
                   .on_click(tovik_ui::listener(
                       weak, [id](CommandsView& v, const tovik_ui::ClickEvent&, Window&, App& app) {
                           v.toggle_steps(id, app);
                       }));
    if (made_up > 0) row.trailing_ = (text_line(fmt::format("{} made up", made_up), 12, t.warning));
    Element block = div().flex_col().gap(2).child(std::move(row).into_element());
    if (!open) return block;
    Element lines = div().flex_col().gap(2).padding(Edges{0, 0, 0, 16}).text_size(12);
    for (const auto& step : effect.steps) {
        const auto word = kind_word(t, step.subject.kind);
        lines.child(
            header(8)
                .child(div().w(px(76)).fixed().text_colour(word.colour).child(word.word))
                .child(div().w(px(64)).fixed().truncate().text_colour(t.text[1]).child(
                    step.subject.id))
                .child(div().grow(1).shrink(1).min_w(px(0)).truncate().text_colour(t.text[2]).child(
                    words::edit(step.command))));
    }
    block.child(std::move(lines));
    return block;
}

}  // namespace

Element render_stage(const State& s, const Tokens& t, std::size_t i) {
    const auto& stage = s.history.stages()[i];
    const Known* after = s.at(i + 1);
    const Known* before = s.at(i);
    const std::uint64_t id = stage.id.value;
    const bool on_show = s.position == Position::after_command(id);
    Element c = card(t, on_show).with_id(fmt::format("entry-{}", id));

    auto weak = s.self;
    parts::button::IconButton remove;
    remove.id = fmt::format("drop-{}", id);
    remove.icon = Icon::Close;
    remove.small = true;
    Element head = header(8)
                       .child(text_line(stage.id.to_string(), 12, t.text[2]))
                       .child(headline(stage.action.headline(), t.text[0]));
    head.child(render_verdict(t, after, s.id));
    head.child(render_watch(s, Position::after_command(id), on_show));
    head.child(
        std::move(remove)
            .keys()
            .tooltip(parts::tooltip::Tip::text_builder("Remove the command"))
            .on_click(tovik_ui::listener(weak, [id](CommandsView& v, const tovik_ui::ClickEvent&,
                                                    Window&, App& app) { v.remove(id, app); }))
            .into_element());
    c.child(std::move(head));

    const auto known = s.summaries.find(stage.id.value);
    std::vector<std::string> worked_out;
    if (known == s.summaries.end()) worked_out = words::arguments(stage.action);
    const std::vector<std::string>& summaries =
        known != s.summaries.end() ? known->second : worked_out;
    if (!summaries.empty()) {
        // A long argument wraps onto the next line and ends in "…" at the
        // card's edge rather than running past it.
        Element chips = div().flex_row().flex_wrap().gap(4).min_w(px(0)).overflow_hidden();
        for (const auto& a : summaries)
            chips.child(div()
                            .min_w(px(0))
                            .max_w(tovik_ui::percent(100))
                            .overflow_hidden()
                            .child(parts::chip::Chip::make(a).into_element()));
        c.child(std::move(chips));
    }
    if (!stage.result) {
        c.child(stage::refusal(t, stage.result.error()));
    } else {
        c.child(render_total(t, after, before));
        c.child(render_effect(s, t, id, *stage.result));
        c.child(stage::broken(t, *stage.result));
    }
    for (auto& e : render_errors(t, after)) c.child(std::move(e));
    return thread(t, dot_colour(t, after, !stage.result), false, std::move(c));
}

Element render_waiting(const State& s, const Tokens& t, std::size_t i) {
    parts::loader::Spinner spinner;
    spinner.view = s.id;
    Element head = header(8)
                       .child(std::move(spinner).into_element())
                       .child(text_line(i > 0                   ? "waiting"
                                        : s.waiting[i].removing ? "removing"
                                                                : "running",
                                        12, t.text[2]))
                       .child(headline(s.waiting[i].command->headline(), t.text[1]));
    Element c = card(t, false).with_id(fmt::format("waiting-{}", i));
    c.child(std::move(head));
    return thread(t, t.text[3], false, std::move(c));
}

}  // namespace tovik_document_view_commands::render
