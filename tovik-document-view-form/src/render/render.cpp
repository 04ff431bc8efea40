// Drawing the form: the empty states, the head row with the section
// navigator, the question before values go, and the sections with their
// group cards, tables and the totals.

#include <tovik_document_view_form/build.hpp>
#include <tovik_document_view_form/form.hpp>
#include <tovik_document_view_form/layout.hpp>
#include <tovik_document_view_form/offer.hpp>
#include <tovik_document_view_form/render/chrome.hpp>

#include "../state.hpp"

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_gui_next/hover.hpp>
#include <tovik_gui_next/icon.hpp>
#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/motion/spec.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/parts/chip.hpp>
#include <tovik_gui_next/parts/chrome.hpp>
#include <tovik_gui_next/parts/notice.hpp>
#include <tovik_gui_next/parts/row.hpp>
#include <tovik_gui_next/parts/tooltip.hpp>
#include <tovik_gui_next/tokens.hpp>

#include <tovik_common/fatal.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace tovik_document_view_form {

namespace {

using namespace tovik_gui_next::parts;
using tovik_format_en16931::form::FormField;
using tovik_format_en16931::form::FormGroup;
using tovik_gui_next::icon::Icon;
using tovik_gui_next::tokens::Tokens;
using tovik_ui::App;
using tovik_ui::ClickEvent;
using tovik_ui::div;
using tovik_ui::Edges;
using tovik_ui::Element;
using tovik_ui::percent;
using tovik_ui::px;
using tovik_ui::Window;
using Phase = tovik_gui_next::popup::Popup::Phase;
namespace chrome = render::chrome;
namespace lay = layout;

using Skip = std::span<const std::string_view>;

bool skipped(Skip skip, std::string_view term) {
    return std::find(skip.begin(), skip.end(), term) != skip.end();
}

// A press of the left button that runs an operation of the view in its
// update, when `wanted` says the view has anything to do with it.
template <class F, class Wanted = bool (*)(const FormView&)>
std::function<void(const tovik_ui::MouseEvent&, Window&, App&)> on_left_press(
    tovik_ui::WeakEntity<FormView> weak, F f,
    Wanted wanted = [](const FormView&) { return true; }) {
    return [weak, f = std::move(f), wanted](const tovik_ui::MouseEvent& ev, Window&, App& app) {
        if (ev.button != 0) return;
        auto v = weak.upgrade();
        if (!v || !wanted(v->get())) return;
        app.update(*v, f);
    };
}

// One frame's drawing of a ready form.
struct Draw {
    FormView& view;
    const State& s;
    const form_state::Ready& ready;
    const Tokens t;
    Window& window;
    App& app;
    // The sideways positions of the tables drawn in this frame.
    std::unordered_map<std::string, tovik_ui::ScrollHandle>& tables;

    // A click handler that runs an operation of the view in its update.
    template <class F>
    tovik_ui::ClickHandler act(F f) const {
        return tovik_ui::listener(s.self, [f = std::move(f)](FormView& v, const ClickEvent&,
                                                             Window&, App& app) { f(v, app); });
    }

    bool format_requires_group(std::string_view id) const {
        return s.format &&
               std::find(s.format->required_groups.begin(), s.format->required_groups.end(), id) !=
                   s.format->required_groups.end();
    }
    bool required_term(const FormField& f) const {
        return f.meta->required ||
               (s.format &&
                std::find(s.format->required_terms.begin(), s.format->required_terms.end(),
                          f.meta->id) != s.format->required_terms.end());
    }
    bool active(std::string_view key) const { return s.marked(key); }

    // --- one value of a field

    Element term_chip(const FormField& f, const std::string& key, bool exists, bool on) const {
        auto chip = div().fixed().text_size(11).nowrap().text_colour(on ? t.accent : t.text[2]);
        chip.child(f.meta->id);
        if (!exists) return chip;
        const std::string id = "chip" + key;
        const float hover = tovik_gui_next::hover::value(id, app);
        if (!on && hover > 0)
            chip.text_colour(tovik_gui_next::motion::mix(t.text[2], t.accent, hover));
        return std::move(chip)
            .with_id(id)
            .cursor(tovik_ui::Cursor::PointingHand)
            .on_hover(tovik_gui_next::hover::handler(id))
            .on_click(act([key](FormView& v, App& app) {
                if (auto a = v.anchor(key)) tovik_document::Document::reveal(v.document(), app, *a);
            }));
    }

    Element input(const FormField& f, std::size_t index,
                  std::optional<std::string_view> suffix) const {
        const auto* value = index < f.values.size() ? &f.values[index] : nullptr;
        if (f.meta->semantic == tovik_format_en16931::term_meta::SemanticType::BinaryObject)
            return chrome::note_row(
                t, value ? fmt::format("embedded file, {} characters", value->text.size())
                         : std::string("not in the document"));
        const std::string key = fmt::format("{}#{}", f.key, index);
        auto it = s.inputs.find(key);
        if (it == s.inputs.end()) return chrome::note_row(t, "not provided for in this syntax");
        const FieldInput& in = it->second;
        auto element = chrome::control(in.editor, t, suffix, in.writable(), window, app);
        // The date picker and the select tell of their focus through a hook
        // on their focus handle; the text inputs report it themselves.
        using Editor = tovik_document_fields::Editor;
        if (std::holds_alternative<Editor::Date>(in.editor.control()) ||
            std::holds_alternative<Editor::Code>(in.editor.control())) {
            auto weak = s.self;
            auto cell = in.key;
            element.track_focus(in.editor.handle(app))
                .on_focus_change([weak, cell](bool gained, Window&, App& app) {
                    // The focus may move while the form itself is being
                    // updated (a reveal focusing the input).
                    app.after_updates(
                        tovik_ui::listener(weak, [cell, gained](FormView& v, App& app) {
                            if (gained)
                                v.keys_arrived(*cell, app);
                            else
                                v.keys_left(cell);
                        }));
                });
        }
        return element;
    }

    Element field(const FormField& f, std::size_t index, const FormField* companion) const {
        const std::string key = fmt::format("{}#{}", f.key, index);
        const bool exists = index < f.values.size();
        const bool on = active(key);
        auto column = div().flex_col().gap(4);
        auto first = div().flex_row().gap(4).items(tovik_ui::Align::Center).text_size(11);
        first.child(term_chip(f, key, exists, on));
        // A long name wraps rather than losing its end in a narrow cell.
        first.child(div().grow(1).shrink(1).text_colour(t.text[1]).child(
            index == 0 ? std::string(f.meta->name_en)
                       : fmt::format("{} {}", f.meta->name_en, index + 1)));
        if (required_term(f)) first.child(div().fixed().text_colour(t.warning).child("*"));
        column.child(std::move(first));
        auto second = div().flex_row().gap(4);
        second.child(input(f, index, std::nullopt));
        if (companion)
            second.child(
                div().fixed().w(px(120)).flex_col().child(input(*companion, 0, std::nullopt)));
        column.child(std::move(second));
        if (on) return chrome::mark_field(std::move(column), t, s.mark);
        return column;
    }

    // --- cards

    std::optional<Element> cell(const FormGroup& g, const lay::Cell& c) const {
        const auto hit = chrome::find_owned(g, c.term);
        if (!hit || !view.shows_field(*hit->first, *hit->second)) return std::nullopt;
        const FormField* companion = nullptr;
        if (!c.companion.empty())
            if (auto other = chrome::find_owned(g, c.companion)) companion = other->second;
        const auto size = lay::size_of(c.width);
        auto column = div()
                          .flex_col()
                          .gap(8)
                          .basis(px(size.basis))
                          .grow(size.grow)
                          .shrink(1)
                          .min_w(px(0))
                          .max_w(px(size.max_width));
        const std::size_t n = std::max<std::size_t>(hit->second->values.size(), 1);
        for (std::size_t i = 0; i < n; ++i)
            column.child(field(*hit->second, i, i == 0 ? companion : nullptr));
        return column;
    }

    std::optional<Element> line(const FormGroup& g, std::span<const lay::Cell> cells,
                                Skip skip) const {
        // Cells that no longer fit beside each other move to a line of their
        // own, so a narrow column shows every input.
        auto row = div().flex_row().flex_wrap().gap(12);
        bool any = false;
        for (const auto& c : cells) {
            if (skipped(skip, c.term)) continue;
            if (auto e = cell(g, c)) {
                row.child(std::move(*e));
                any = true;
            }
        }
        if (!any) return std::nullopt;
        return row;
    }

    std::vector<Element> rows(const FormGroup& g, std::span<const lay::LayoutItem> items,
                              Skip skip) const {
        std::vector<Element> out;
        std::optional<std::string_view> pending;
        for (const auto& item : items) {
            std::vector<Element> made;
            switch (item.kind) {
                case lay::LayoutItem::Kind::Heading:
                    pending = item.text;
                    continue;
                case lay::LayoutItem::Kind::Row:
                    if (auto e = line(g, item.cells, skip)) made.push_back(std::move(*e));
                    break;
                case lay::LayoutItem::Kind::Slot:
                    made = child(g.groups, item.text, skip);
                    break;
            }
            if (made.empty()) continue;
            if (pending) out.push_back(chrome::heading(t, *pending));
            pending.reset();
            for (auto& e : made) out.push_back(std::move(e));
        }
        return out;
    }

    std::vector<Element> rest(const FormGroup& g, const lay::GroupLayout& shape, Skip skip) const {
        std::vector<Element> out;
        const auto terms = lay::unplaced_terms(g, shape);
        const auto groups = lay::unplaced_groups(g, shape);
        if (terms.empty() && groups.empty()) return out;
        std::vector<lay::Cell> cells;
        for (auto id : terms) cells.push_back({id, {}, lay::WidthClass::Half});
        if (auto e = line(g, cells, skip)) out.push_back(std::move(*e));
        for (auto id : groups)
            for (auto& e : child(g.groups, id, skip)) out.push_back(std::move(e));
        if (!out.empty()) out.insert(out.begin(), chrome::heading(t, "Other details"));
        return out;
    }

    std::vector<Element> body(const FormGroup& g, Skip skip) const {
        std::vector<Element> out;
        const std::string_view id = g.meta->id;
        const lay::GroupLayout* shape = lay::of(id);
        if (shape) {
            switch (shape->kind) {
                case lay::GroupLayout::Kind::Card:
                    out = rows(g, shape->items, skip);
                    break;
                case lay::GroupLayout::Kind::Sum: {
                    auto ladder = div().flex_col().gap(4);
                    for (const auto& sum : shape->sums)
                        if (auto e = rung(g, sum)) ladder.child(std::move(*e));
                    out.push_back(std::move(ladder));
                    break;
                }
                case lay::GroupLayout::Kind::Table: {
                    std::vector<const FormGroup*> one{&g};
                    out.push_back(table(one, *shape));
                    break;
                }
            }
            for (auto& e : rest(g, *shape, skip)) out.push_back(std::move(e));
        }
        return out;
    }

    std::optional<Element> rung(const FormGroup& g, const lay::SumLine& sum) const {
        const auto hit = chrome::find_owned(g, sum.term);
        if (!hit) return std::nullopt;
        const FormField& f = *hit->second;
        std::optional<std::string_view> currency;
        auto pick = [&](const char* id) -> bool {
            auto it = s.currencies.find(id);
            if (it == s.currencies.end()) return false;
            currency = it->second;
            return true;
        };
        if (sum.term != "BT-111" || !pick("BT-6")) pick("BT-5");
        const std::string key = f.key + "#0";
        const bool on = active(key);
        auto block = div().flex_col().gap(2).items(tovik_ui::Align::End);
        if (sum.emphasis > 0) block = chrome::rule(std::move(block), t, sum.emphasis);
        // Where the name and the amount do not fit side by side, the amount
        // goes under the name, still at the right end.
        auto row = div()
                       .flex_row()
                       .flex_wrap()
                       .justify(tovik_ui::Justify::End)
                       .gap(8)
                       .items(tovik_ui::Align::Center)
                       .w(percent(100));
        auto named = div().flex_row().gap(8).items(tovik_ui::Align::Center).grow(1);
        named.child(term_chip(f, key, !f.values.empty(), on));
        auto name = div().grow(1).shrink(1).text_size(13).text_colour(t.text[0]);
        // The amount the sum comes to is named in a heavier face.
        if (sum.emphasis == 2)
            name.child(chrome::weighted(f.meta->name_en, 500));
        else
            name.child(f.meta->name_en);
        named.child(std::move(name));
        if (required_term(f)) named.child(div().fixed().text_colour(t.warning).child("*"));
        row.child(std::move(named));
        auto amount = div().fixed().flex_row().gap(8).items(tovik_ui::Align::Center);
        amount.child(div().fixed().w(px(12)).text_size(13).child(sum.sign));
        amount.child(div().fixed().w(px(150)).flex_col().child(input(f, 0, currency)));
        row.child(std::move(amount));
        block.child(std::move(row));
        if (on) return chrome::mark_field(std::move(block), t, s.mark);
        return block;
    }

    std::vector<const FormGroup*> listed(const std::vector<FormGroup>& groups,
                                         std::string_view id) const {
        std::vector<const FormGroup*> out;
        for (const auto& g : groups)
            if (g.meta->id == id && (g.present || s.show_all || view.shows_group(g)))
                out.push_back(&g);
        return out;
    }

    std::vector<Element> child(const std::vector<FormGroup>& groups, std::string_view id,
                               Skip skip) const {
        std::vector<Element> out;
        const auto batch = listed(groups, id);
        if (batch.empty()) return out;
        const lay::GroupLayout* shape = lay::of(id);
        if (shape && shape->kind == lay::GroupLayout::Kind::Table) {
            auto block = nested_frame();
            block.child(batch_header(batch));
            block.child(table(batch, *shape));
            out.push_back(std::move(block));
            return out;
        }
        for (std::size_t i = 0; i < batch.size(); ++i)
            out.push_back(nested(*batch[i], i, batch.size(), skip));
        return out;
    }

    Element nested_frame() const {
        return div()
            .flex_col()
            .gap(8)
            .margin(Edges{4, 0, 0, 0})
            .padding(Edges{8, 0, 0, 0})
            .border(Edges{1, 0, 0, 0}, t.line[2]);
    }

    chrome::HeaderLine header_of(const FormGroup& g, bool large) const {
        chrome::HeaderLine h;
        h.title = g.title();
        h.id = g.meta->id;
        h.large = large;
        h.present = g.present;
        h.required = !h.id.empty() && (g.required || format_requires_group(h.id));
        if (h.id.empty()) {
            h.total = g.fields.size();
            h.filled = static_cast<std::size_t>(
                std::count_if(g.fields.begin(), g.fields.end(),
                              [](const FormField& f) { return !f.is_empty(); }));
        } else {
            h.filled = g.filled_count();
            h.total = g.term_count();
        }
        return h;
    }

    Element batch_header(const std::vector<const FormGroup*>& batch) const {
        chrome::HeaderLine h;
        const std::string_view name = batch.front()->meta->name_en;
        h.title =
            batch.size() == 1 ? std::string(name) : fmt::format("{} ({})", name, batch.size());
        h.id = batch.front()->meta->id;
        for (const FormGroup* g : batch) {
            h.filled += g->filled_count();
            h.total += g->term_count();
        }
        h.large = true;
        return chrome::header_line(div(), t, h);
    }

    bool controllable(const FormGroup& g) const {
        return !g.meta->id.empty() && g.kind == tovik_format_en16931::term_meta::ChildKind::Group &&
               g.path.has_value();
    }

    std::optional<Element> add(const FormGroup& g) const {
        if (!controllable(g)) return std::nullopt;
        if (g.present && !g.repeatable) return std::nullopt;
        const std::string key = g.key;
        const std::string label(g.meta->id);
        return button::Button::make("add" + key, g.meta->name_en)
            .icon(Icon::Plus)
            .wraps(true)
            .keys()
            .on_click(
                act([key, label](FormView& v, App& app) { v.create_instance(key, label, app); }))
            .into_element();
    }

    std::optional<Element> controls(const FormGroup& g, std::size_t position, std::size_t count,
                                    bool large) const {
        if (!controllable(g)) return std::nullopt;
        bool can_move = false, can_remove = false;
        if (g.present) {
            can_move = g.repeatable && count > 1;
            can_remove = !g.required || count > 1;
            if (g.required && count <= 1 && !large) return std::nullopt;
        } else if (!large) {
            return std::nullopt;
        }
        const std::size_t i = g.index.value_or(position);
        const std::string key = g.key;
        const std::string label(g.meta->id);
        auto strip = div().fixed().w(px(84)).flex_row().justify(tovik_ui::Justify::End);
        auto icon_button = [&](std::string id, Icon icon, const char* tip, bool enabled,
                               tovik_ui::ClickHandler click) {
            button::IconButton b{.id = std::move(id), .icon = icon};
            b.disabled = !enabled;
            return std::move(b)
                .keys()
                .tooltip(tooltip::Tip::text_builder(tip))
                .on_click(std::move(click))
                .into_element();
        };
        strip.child(icon_button("up" + key, Icon::ArrowUp, "Move up",
                                g.present && can_move && i > 0,
                                act([key, i, label](FormView& v, App& app) {
                                    v.move_instance(key, i - 1, label, app);
                                })));
        strip.child(icon_button("down" + key, Icon::ArrowDown, "Move down",
                                g.present && can_move && position + 1 < count,
                                act([key, i, label](FormView& v, App& app) {
                                    v.move_instance(key, i + 1, label, app);
                                })));
        strip.child(icon_button(
            "del" + key, Icon::Minus, "Remove", g.present && can_remove,
            act([key, label](FormView& v, App& app) { v.delete_instance(key, label, app); })));
        return strip;
    }

    Element card(const FormGroup& g, std::size_t position, std::size_t count) const {
        auto c = surface::card(t);
        auto head = div()
                        .flex_row()
                        .flex_wrap()
                        .justify(tovik_ui::Justify::End)
                        .gap(8)
                        .items(tovik_ui::Align::Center);
        head = chrome::header_line(std::move(head), t, header_of(g, true));
        head.children.back().grow(1);
        if (auto ctl = controls(g, position, count, true)) head.child(std::move(*ctl));
        c.child(std::move(head));
        for (auto& e : body(g, {})) c.child(std::move(e));
        if (position + 1 == count)
            if (auto a = add(g)) c.child(div().margin(Edges{4, 0, 0, 0}).child(std::move(*a)));
        return c;
    }

    Element nested(const FormGroup& g, std::size_t position, std::size_t count, Skip skip) const {
        auto block = nested_frame();
        auto head = div()
                        .flex_row()
                        .flex_wrap()
                        .justify(tovik_ui::Justify::End)
                        .gap(8)
                        .items(tovik_ui::Align::Center);
        head = chrome::header_line(std::move(head), t, header_of(g, false));
        head.children.back().grow(1);
        if (auto ctl = controls(g, position, count, false)) head.child(std::move(*ctl));
        block.child(std::move(head));
        for (auto& e : body(g, skip)) block.child(std::move(e));
        if (position + 1 == count)
            if (auto a = add(g)) block.child(div().margin(Edges{4, 0, 0, 0}).child(std::move(*a)));
        return block;
    }

    // --- tables

    Element column_box(const lay::Column& c) const {
        return div().basis(px(c.width)).grow(c.width / 100).shrink(1).min_w(px(64));
    }

    Element table(const std::vector<const FormGroup*>& batch, const lay::GroupLayout& shape) const {
        // At its narrowest a row is its lead (28) and its controls (84), each
        // column at 64, and a gap of 8 after the lead and after each column:
        // narrower, the row runs out past the table and its last button is cut.
        auto column = div().flex_col().gap(4).min_w(
            px(72.0f * static_cast<float>(shape.columns.size()) + 120.0f));
        auto header = div()
                          .flex_row()
                          .gap(8)
                          .padding(Edges{0, 0, 4, 0})
                          .border(Edges{0, 0, 1, 0}, t.line[2])
                          .text_size(11)
                          .text_colour(t.text[1]);
        header.child(div().fixed().w(px(28)));
        for (const auto& c : shape.columns) header.child(column_box(c).truncate().child(c.label));
        header.child(div().fixed().w(px(84)));
        column.child(std::move(header));
        for (std::size_t i = 0; i < batch.size(); ++i) column.child(table_row(batch, i, shape));
        if (auto a = add(*batch.front()))
            column.child(div().margin(Edges{4, 0, 0, 0}).child(std::move(*a)));
        // Wider than its column, the table scrolls sideways; the wheel's
        // upright turns still scroll the form.
        const std::string id = "table" + batch.front()->key;
        tovik_ui::ScrollHandle across;
        if (auto it = s.tables.find(id); it != s.tables.end()) across = it->second;
        tables.emplace(id, across);
        // The box keeps room inside its clip for the focus ring of a button
        // at its edge (the row buttons at the right, "+" at the left), and
        // gives that room back outside, so that the table stays in line.
        constexpr float RING_ROOM = 4;
        return div()
            .with_id(id)
            .flex_col()
            .margin(Edges::all(-RING_ROOM))
            .padding(Edges::all(RING_ROOM))
            .track_scroll_x(across)
            .child(std::move(column));
    }

    Element table_row(const std::vector<const FormGroup*>& batch, std::size_t position,
                      const lay::GroupLayout& shape) const {
        const FormGroup& g = *batch[position];
        const bool open = s.open.contains(g.key);
        auto out = div().flex_col().gap(4);
        auto row = div().flex_row().gap(8).items(tovik_ui::Align::Center);
        auto lead = div().fixed().w(px(28));
        if (!shape.items.empty()) {
            const std::string key = g.key;
            lead.child(
                button::IconButton{.id = "open" + key,
                                   .icon = open ? Icon::ChevronDown : Icon::ChevronRight}
                    .keys()
                    .on_click(act([key](FormView& v, App& app) { v.toggle_detail(key, app); }))
                    .into_element());
        }
        row.child(std::move(lead));
        for (const auto& c : shape.columns) {
            auto box = column_box(c).flex_col();
            if (auto hit = chrome::find_owned(g, c.term)) box.child(table_cell(*hit->second));
            row.child(std::move(box));
        }
        if (auto ctl = controls(g, position, batch.size(), true))
            row.child(std::move(*ctl));
        else
            row.child(div().fixed().w(px(84)));
        out.child(std::move(row));
        if (open) {
            std::vector<std::string_view> skip;
            for (const auto& c : shape.columns) skip.push_back(c.term);
            auto detail = div()
                              .flex_col()
                              .gap(8)
                              .margin(Edges{0, 0, 0, 28})
                              .border(Edges{0, 0, 0, 2}, t.line[2])
                              .padding(Edges{8, 0, 8, 12});
            for (auto& e : rows(g, shape.items, skip)) detail.child(std::move(e));
            for (auto& e : rest(g, shape, skip)) detail.child(std::move(e));
            out.child(std::move(detail));
        }
        return out;
    }

    Element table_cell(const FormField& f) const {
        const std::string key = f.key + "#0";
        auto cell = div().flex_col().child(input(f, 0, std::nullopt));
        if (active(key)) return chrome::mark_field(std::move(cell), t, s.mark);
        return cell;
    }

    // --- sections

    Element offer_row(std::size_t section, const offer::Offer& o) const {
        const std::string id(o.id);
        auto trailing = div().text_size(11);
        if (o.filled)
            trailing.text_colour(t.success).child("filled in");
        else
            trailing.text_colour(t.text[2]).child(o.id);
        return menu_row::MenuRow::make(fmt::format("{}-{}", o.id, section), o.name)
            .checked(o.shown)
            .trailing(std::move(trailing))
            .on_click(act([id](FormView& v, App& app) { v.toggle_picked(id, app); }))
            .into_element();
    }

    Element more(std::size_t i) const {
        const bool here = s.picker_section == i;
        auto button = button::Button::make(fmt::format("more{}", i), "Field")
                          .icon(Icon::Plus)
                          .selected(here && s.picker_open())
                          .keys()
                          .on_click(act([i](FormView& v, App& app) { v.toggle_picker(i, app); }))
                          .into_element();
        auto trigger = div().on_mouse_down(
            on_left_press(s.self, [](FormView& v, App&) { v.press_picker_button(); }));
        trigger.child(std::move(button));
        std::optional<Element> panel;
        if (here && s.picker_shown()) panel = picker(i);
        return menu::menu_from(tovik_ui::Corner::TopRight, std::move(trigger), std::move(panel));
    }

    Element picker(std::size_t i) const {
        auto search_row = div()
                              .flex_row()
                              .gap(8)
                              .items(tovik_ui::Align::Center)
                              .padding(Edges::xy(12, 4))
                              .border(Edges{0, 0, 1, 0}, t.edge(0.08f));
        search_row.child(tovik_gui_next::icon::at(Icon::Search, t.text[2], 12));
        search_row.child(
            div().grow(1).min_w(px(0)).child(tovik_ui::text_input(s.search, window, app)));
        auto list = div()
                        .with_id(fmt::format("picker-list{}", i))
                        .flex_col()
                        .max_h(px(288))
                        .overflow_y_scroll()
                        .padding(Edges{4, 0, 4, 0});
        const auto offers = view.offered(i);
        for (const auto& o : offers) list.child(offer_row(i, o));
        if (offers.empty())
            list.child(div()
                           .padding(Edges::xy(12, 4))
                           .text_size(12)
                           .text_colour(t.text[2])
                           .child("Nothing here answers to that"));
        auto panel = menu::menu_flush(t).with_id(fmt::format("picker{}", i)).w(px(320));
        panel.child(std::move(search_row)).child(std::move(list));
        panel.stop_mouse_down();
        const bool opening = s.picker.phase == Phase::Open;
        const auto spec = opening ? tovik_gui_next::motion::spec::POPUP_ENTER
                                  : tovik_gui_next::motion::spec::POPUP_EXIT;
        auto holder = std::make_shared<Element>(std::move(panel));
        return tovik_ui::animated(
            fmt::format("{}{}", opening ? "picker-in" : "picker-out", s.picker_opened),
            spec.animation(), [holder, opening](float p) {
                // Opening, the panel fades in from 0.3 as it drops 3 px into
                // place; closing, it fades out as it rises 3 px.
                const float shift = opening ? -3.0f * (1.0f - p) : -3.0f * p;
                const float opacity = opening ? 0.3f + 0.7f * p : 1.0f - p;
                // The popup places its outermost box by itself, margins
                // aside: the panel moves by its margin within a box of its own.
                Element e = std::move(*holder);
                return div().child(
                    div().margin(Edges{shift, 0, 0, 0}).opacity(opacity).child(std::move(e)));
            });
    }

    Element section(std::size_t i) const {
        const auto& sec = ready.sections[i];
        const FormGroup& root = *ready.root;
        // Laid out in full only where the list's view is near, as the list.
        auto column = div().flex_col().gap(12).padding(Edges{12, 0, 0, 0}).lay_out_near_view_only();
        // In a narrow column the counts and the "Field" button go under the
        // title, at the right end.
        auto head = div()
                        .flex_row()
                        .flex_wrap()
                        .justify(tovik_ui::Justify::End)
                        .gap(8)
                        .items(tovik_ui::Align::Center);
        head.child(div().shrink(1).text_size(18).child(sec.title));
        head.child(div().grow(1).flex_col().child(rule::hairline(t)));
        head.child(
            div().fixed().child(text::label(t, fmt::format("{}/{}", sec.filled, sec.total))));
        head.child(more(i));
        column.child(std::move(head));
        if (sec.top_level) column.child(card(root, 0, 1));
        std::vector<const FormGroup*> groups;
        for (std::size_t at : sec.groups) {
            if (at >= root.groups.size())
                tovik_common::fatal("a section names a group of the root");
            groups.push_back(&root.groups[at]);
        }
        std::vector<std::string_view> done;
        for (const FormGroup* g : groups) {
            const std::string_view id = g->meta->id;
            if (std::find(done.begin(), done.end(), id) != done.end()) continue;
            done.push_back(id);
            std::vector<const FormGroup*> batch;
            for (const FormGroup* other : groups)
                if (other->meta->id == id &&
                    (other->present || s.show_all || view.shows_group(*other)))
                    batch.push_back(other);
            if (batch.empty()) continue;
            const lay::GroupLayout* shape = lay::of(id);
            if (shape && shape->kind == lay::GroupLayout::Kind::Table) {
                auto c = surface::card(t);
                c.child(batch_header(batch));
                c.child(table(batch, *shape));
                column.child(std::move(c));
            } else {
                for (std::size_t n = 0; n < batch.size(); ++n)
                    column.child(card(*batch[n], n, batch.size()));
            }
        }
        return column;
    }

    Element step(const char* id, Icon icon, const char* tip, std::size_t target,
                 bool enabled) const {
        button::IconButton b{.id = id, .icon = icon};
        b.disabled = !enabled;
        return std::move(b)
            .keys()
            .tooltip(tooltip::Tip::text_builder(tip))
            .on_click(act([target](FormView& v, App& app) { v.select_section(target, app); }))
            .into_element();
    }

    // The chips naming the syntax and the format, and how many terms are filled.
    Element head_chips() const {
        auto left = div()
                        .flex_row()
                        .flex_wrap()
                        .gap(8)
                        .items(tovik_ui::Align::Center)
                        .grow(1)
                        .min_w(px(0))
                        .nowrap();
        left.child(chip::Chip::make(ready.binding->label()).id("form-binding").into_element());
        if (s.format)
            left.child(chip::Chip::make(s.format->family).id("form-format").into_element());
        left.child(div()
                       .with_id("form-count")
                       .fixed()
                       .child(text::label(t, fmt::format("{}/{}", ready.root->filled_count(),
                                                         ready.root->term_count()))));
        return left;
    }

    // "All fields" and the section navigator. They keep to the column's right
    // edge, on the chips' line or on a line of their own.
    Element head_controls() const {
        auto right = div()
                         .flex_row()
                         .flex_wrap()
                         .justify(tovik_ui::Justify::End)
                         .gap(8)
                         .items(tovik_ui::Align::Center)
                         .grow(1)
                         .min_w(px(0));
        const bool all = s.show_all;
        right.child(button::Button::make("all-fields", "All fields")
                        .selected(all)
                        .keys()
                        .on_click(act([all](FormView& v, App& app) { v.set_show_all(!all, app); }))
                        .into_element());
        auto nav = div().flex_row().gap(4).items(tovik_ui::Align::Center);
        const std::size_t n = ready.sections.size();
        const std::size_t j = view.active_section();
        nav.child(
            step("section-prev", Icon::ChevronLeft, "Previous section", j > 0 ? j - 1 : 0, j > 0));
        if (j < n) {
            nav.child(div().max_w(px(140)).text_size(13).truncate().child(ready.sections[j].title));
            nav.child(text::label(
                t, fmt::format("{}/{}", ready.sections[j].filled, ready.sections[j].total)));
        }
        nav.child(step("section-next", Icon::ChevronRight, "Next section",
                       n == 0 ? 0 : std::min(j + 1, n - 1), n > 0 && j + 1 < n));
        right.child(std::move(nav));
        return right;
    }

    Element head() const {
        // The list below takes the height; the head keeps its own.
        auto block = div()
                         .fixed()
                         .flex_col()
                         .gap(4)
                         .padding(Edges::xy(12, 4))
                         .border(Edges{0, 0, 1, 0}, t.line[2]);
        // A narrow column puts the controls on a line of their own under the
        // chips, and the chips under each other, each kept whole.
        auto row = div().flex_row().flex_wrap().gap(8).items(tovik_ui::Align::Center);
        row.child(head_chips());
        row.child(head_controls());
        block.child(std::move(row));
        // Why an edit was refused must be readable whole at any width: the
        // notice has a line of its own under the controls and wraps there
        // instead of being squeezed out beside the chips.
        if (s.notice)
            block.child(
                div().with_id("form-notice").text_size(11).text_colour(t.text[1]).child(*s.notice));
        return block;
    }

    Element question() const {
        std::string items;
        for (const auto& item : s.ask->items) items += (items.empty() ? "" : ", ") + item;
        auto actions = div().flex_row().gap(8);
        actions.child(button::Button::make("ask-confirm", "Delete anyway")
                          .variant(button::Variant::Danger)
                          .keys()
                          .on_click(act([](FormView& v, App& app) { v.confirm(app); }))
                          .into_element());
        // Enter alone keeps the values: the deletion is a choice of its own,
        // never the reflex after the Enter that pressed "−".
        actions.child(button::Button::make("ask-cancel", "Cancel")
                          .keys()
                          .first_focus()
                          .on_click(act([](FormView& v, App& app) { v.cancel(app); }))
                          .into_element());
        auto n =
            notice::Notice::make("Deleting takes values with it", t.warning, Icon::TriangleAlert)
                .body("The form shows them once more elsewhere.")
                .meta(items);
        n.action_ = std::move(actions);
        // Until it is answered the question has the keyboard: typing on in
        // the form would edit values that the deletion is about to take.
        return div()
            .with_id("form-question")
            .fixed()
            .padding(Edges::all(8))
            .hold_keys()
            .on_key_down(tovik_ui::listener(
                s.self,
                [](FormView& v, const tovik_ui::KeyEvent& ev, Window&, App& app) {
                    if (!dialog::is_escape(ev)) return false;
                    v.cancel(app);
                    return true;
                }))
            .child(std::move(n).into_element());
    }

    Element content() const {
        auto list = div()
                        .with_id("form-content")
                        .flex_col()
                        .grow(1)
                        .min_h(px(0))
                        .padding(Edges::all(12))
                        .gap(12)
                        .track_scroll(s.scroll)
                        .lay_out_near_view_only();
        for (std::size_t i = 0; i < ready.sections.size(); ++i) list.child(section(i));
        return list;
    }
};

}  // namespace

namespace {

// Scrolls a selected section to the top once the list is laid out.
void scroll_to_selected(State& s, Window& window) {
    if (!s.selected_section) return;
    if (!s.ready()) {
        s.selected_section.reset();
    } else if (auto first = s.scroll.child_bounds(0)) {
        if (auto target = s.scroll.child_bounds(*s.selected_section))
            s.scroll.set_offset(target->origin.y - first->origin.y);
        s.selected_section.reset();
    } else {
        window.request_frame();
    }
}

// A revealed cell of a table wider than its column: the table scrolls
// sideways until the cell shows.
void bring_sideways(State& s, Window& window, const tovik_ui::Rect& mark) {
    constexpr float ROOM = 16;
    for (const auto& [id, handle] : s.tables) {
        const tovik_ui::Element* table = window.tree().find(id);
        if (!table) continue;
        const tovik_ui::Rect b = table->bounds;
        const float middle = mark.top() + mark.size.height / 2;
        if (middle < b.top() || middle >= b.bottom()) continue;
        float x = handle.x_offset();
        if (mark.right() > b.right())
            x += std::min(mark.right() - b.right(), mark.left() - b.left()) + ROOM;
        else if (mark.left() < b.left())
            x -= b.left() - mark.left() + ROOM;
        else
            continue;
        const auto& st = *handle.state();
        auto across = handle;
        across.set_x_offset(std::clamp(x, 0.0f, std::max(0.0f, st.content_width - st.width)));
        window.request_frame();
    }
}

// Brings a revealed field into view once its mark was painted: a third of
// the way down. A mark far from the view is laid out with guessed text
// sizes and not painted: its guessed place brings it near first.
void bring_revealed_near(State& s, Window& window) {
    if (!std::exchange(s.reveal_pending, false)) return;
    const tovik_ui::Element* viewport = window.tree().find("form-content");
    std::optional<tovik_ui::Rect> guessed;
    if (!s.selected_section && !*s.mark && viewport)
        if (const tovik_ui::Element* far = window.tree().find("form-mark")) guessed = far->bounds;
    if (s.selected_section || !(*s.mark || guessed) || !viewport) {
        if (s.reveal_frames >= 1) {
            s.reveal_pending = true;
            --s.reveal_frames;
            window.request_frame();
        }
    } else {
        if (guessed && s.reveal_frames >= 1) {
            s.reveal_pending = true;
            --s.reveal_frames;
            window.request_frame();
        }
        const tovik_ui::Rect mark = guessed ? *guessed : **s.mark;
        const tovik_ui::Rect vp = viewport->bounds;
        const float top = vp.origin.y, bottom = vp.origin.y + vp.size.height;
        if (mark.origin.y < top || mark.origin.y + mark.size.height > bottom) {
            const float most = std::max(0.0f, s.scroll.content_height() - vp.size.height);
            const float next = s.scroll.offset() + (mark.origin.y - top - vp.size.height / 3.0f);
            s.scroll.set_offset(std::clamp(next, 0.0f, most));
            window.request_frame();
        }
        bring_sideways(s, window, mark);
    }
}

// What stands in for the form while there is none: a long text being read
// in the background (the window goes on meanwhile), a text without a form,
// or one too large to build it for unless asked to.
std::optional<Element> without_form(const State& s) {
    if (s.loading)
        return div()
            .flex_col()
            .size(percent(100))
            .child(empty::Empty::make("Reading the invoice \u2026", Icon::LayoutDashboard)
                       .hint(fmt::format("{} MB", s.loading->text->size() / 1'000'000))
                       .into_element());
    if (const auto* failed = std::get_if<form_state::Failed>(&s.state))
        return div()
            .flex_col()
            .size(percent(100))
            .child(empty::Empty::make("No form", Icon::LayoutDashboard)
                       .hint(failed->message)
                       .into_element());
    if (const auto* large = std::get_if<form_state::TooLarge>(&s.state)) {
        if (large->planned > build::ANYWAY_LIMIT)
            return div()
                .flex_col()
                .size(percent(100))
                .child(empty::Empty::make("Very large invoice", Icon::LayoutDashboard)
                           .hint(fmt::format(
                               "{} fields. That is more than the form holds even when asked "
                               "({} at most): its inputs would take several gigabytes of "
                               "memory. The source view shows the invoice.",
                               large->planned, build::ANYWAY_LIMIT))
                           .into_element());
        return div()
            .flex_col()
            .size(percent(100))
            .child(empty::Empty::make("Very large invoice", Icon::LayoutDashboard)
                       .hint(fmt::format(
                           "{} fields. The form builds an input for every one of them and "
                           "rebuilds them on every keystroke \u2014 that takes time and a lot "
                           "of memory. The source view shows the invoice without the detour.",
                           large->planned))
                       .action(button::Button::make("form-anyway", "Build the form anyway")
                                   .variant(button::Variant::Primary)
                                   .on_click(tovik_ui::listener(
                                       s.self, [](FormView& v, const ClickEvent&, Window&,
                                                  App& app) { v.build_anyway(app); })))
                       .into_element());
    }
    return std::nullopt;
}

}  // namespace

tovik_ui::Element FormView::render(tovik_ui::Window& window, tovik_ui::App& app) {
    State& s = *state_;
    s.window = &window;
    const Tokens t = Tokens::current(app);
    scroll_to_selected(s, window);
    bring_revealed_near(s, window);
    if (auto placeholder = without_form(s)) return std::move(*placeholder);
    std::unordered_map<std::string, tovik_ui::ScrollHandle> tables;
    const Draw d{*this, s, *s.ready(), t, window, app, tables};
    auto root = div()
                    .flex_col()
                    .size(percent(100))
                    .overflow_hidden()
                    .scope_tabs()
                    .bg(t.surface[0])
                    .text_colour(t.text[0]);
    // A press in the form closes an open picker; while none is open, a press
    // leaves the view alone.
    root.on_mouse_down(on_left_press(
        s.self, [](FormView& v, App& app) { v.close_picker(app); },
        [](const FormView& v) { return v.state().picker_open(); }));
    root.child(d.head());
    if (s.ask) root.child(d.question());
    root.child(d.content());
    s.tables = std::move(tables);
    return root;
}

}  // namespace tovik_document_view_form
