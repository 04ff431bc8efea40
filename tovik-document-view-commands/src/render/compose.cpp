// The composer: the fields of the drafted command laid out in rows by the
// action's row table, each with its label line, its "empty" chip and its
// editor, the chips of instance fields and the framed box of a record.

#include "render.hpp"

#include <tovik_gui_next/parts/chip.hpp>
#include <tovik_gui_next/parts/chrome.hpp>

#include <tovik_ui/date_picker.hpp>
#include <tovik_ui/input.hpp>
#include <tovik_ui/select.hpp>

#include <tovik_commands/meta/registry/tool.hpp>

#include <fmt/format.h>

#include <array>
#include <set>

namespace tovik_document_view_commands::render {

namespace parts = tovik_gui_next::parts;
using tovik_commands::meta::field::Field;
using tovik_ui::div;
using tovik_ui::Edges;
using tovik_ui::px;

namespace {

// One member of a row: the field name and its fixed width (0: shares the row).
struct Member {
    std::string_view name;
    float width = 0;
};
using Row = std::vector<Member>;
struct Layout {
    std::vector<std::string_view> tools;
    std::vector<Row> rows;
};

const std::vector<Layout>& LAYOUTS() {
    static const std::vector<Layout> table = {
        {{"add_line"},
         {{{"identifier", 96}, {"name"}},
          {{"quantity", 96}, {"unit", 140}, {"net_price"}},
          {{"vat_category"}, {"vat_rate", 96}}}},
        {{"set_line_price"},
         {{{"net_price", 120}, {"price_discount", 120}, {"gross_price", 120}},
          {{"base_quantity", 120}, {"base_quantity_unit", 140}}}},
        {{"set_line_vat"}, {{{"category_code"}, {"rate", 96}}}},
        {{"set_line_period"}, {{{"start_date"}, {"end_date"}}}},
        {{"set_line_object"}, {{{"object_identifier"}, {"object_identifier_scheme", 140}}}},
        {{"set_line_standard_item_id"},
         {{{"standard_identifier"}, {"standard_identifier_scheme", 140}}}},
        {{"add_line_attribute", "set_line_attribute"}, {{{"name"}, {"value"}}}},
        {{"add_line_classification"}, {{{"identifier"}, {"scheme", 140}, {"scheme_version", 120}}}},
        {{"add_line_allowance", "set_line_allowance", "add_line_charge", "set_line_charge"},
         {{{"amount", 120}, {"base_amount", 120}, {"percentage", 96}},
          {{"reason"}, {"reason_code", 140}}}},
        {{"add_document_allowance", "set_document_allowance", "add_document_charge",
          "set_document_charge"},
         {{{"amount", 120}, {"base_amount", 120}, {"percentage", 96}},
          {{"vat_category"}, {"vat_rate", 96}},
          {{"reason"}, {"reason_code", 140}}}},
        {{"set_seller_address", "set_buyer_address", "set_tax_representative"},
         {{{"post_code", 96}, {"city"}}, {{"country_subdivision"}, {"country", 140}}}},
        {{"set_delivery"},
         {{{"start_date"}, {"end_date"}},
          {{"post_code", 96}, {"city"}},
          {{"country_subdivision"}, {"country", 140}}}},
        {{"set_seller_contact", "set_buyer_contact"}, {{{"telephone"}, {"email"}}}},
        {{"add_credit_transfer", "set_credit_transfer"},
         {{{"account_identifier"}, {"account_name"}}}},
        {{"set_payee"},
         {{{"identifier"}, {"identifier_scheme", 140}},
          {{"legal_registration_identifier"}, {"legal_registration_scheme", 140}}}},
        {{"add_supporting_document", "set_supporting_document"},
         {{{"reference"}, {"description"}},
          {{"attached_document_mime_code", 140}, {"attached_document_filename"}}}},
        {{"set_vat_exemption_reason"},
         {{{"category"}, {"rate", 96}}, {{"exemption_reason"}, {"exemption_reason_code", 140}}}},
        {{"set_note"}, {{{"subject_code", 140}, {"note"}}}},
    };
    return table;
}

const Row* row_of(std::string_view tool, std::string_view name) {
    for (const auto& layout : LAYOUTS()) {
        if (std::find(layout.tools.begin(), layout.tools.end(), tool) == layout.tools.end())
            continue;
        for (const auto& row : layout.rows)
            for (const auto& m : row)
                if (m.name == name) return &row;
    }
    return nullptr;
}

Element faint(const Tokens& t, std::string_view s) {
    return div().text_size(12).text_colour(t.text[2]).child(s);
}

// The editor of a term or free-text field: the toolkit's input, date picker
// or searchable select over the draft's control.
Element editor(const State& s, const Tokens& t, const Field& f, Window& window, App& app) {
    const auto c = s.draft.controls.find(f.key);
    if (c == s.draft.controls.end()) return faint(t, "\xE2\x80\x94");
    if (const auto* text = std::get_if<draft::control::Text>(&c->second))
        return tovik_ui::text_input(text->input, window, app);
    const auto* field = std::get_if<draft::control::Field>(&c->second);
    if (!field) return faint(t, "\xE2\x80\x94");
    using Editor = tovik_document_fields::Editor;
    const auto& control = field->editor.control();
    if (const auto* l = std::get_if<Editor::Line>(&control))
        return tovik_ui::text_input(l->input, window, app);
    if (const auto* a = std::get_if<Editor::Area>(&control))
        return tovik_ui::text_input(a->input, window, app);
    if (const auto* n = std::get_if<Editor::Number>(&control))
        return tovik_ui::text_input(n->input, window, app);
    if (const auto* d = std::get_if<Editor::Date>(&control))
        return tovik_ui::date_picker(d->picker, window, app).w(tovik_ui::percent(100));
    const auto& code = std::get<Editor::Code>(control);
    return tovik_ui::select(code.select, window, app).w(tovik_ui::percent(100));
}

// The rows of a long list that the list's box shows at once, and each row's
// height: rows of one height let the list build only those in sight.
constexpr float LIST_ROW = 24;
constexpr std::size_t LIST_ROWS = 6;

// A long list of instances (the lines of a large invoice): a search line over
// a box that scrolls through the instances answering it. Only the rows in
// sight (and a view's height around them) are built; the others stand in as
// two blank boxes.
Element render_long_choice(const State& s, const Tokens& t, const Field& f,
                           const std::vector<draft::Instance>& list, Window& window, App& app) {
    const auto found = s.draft.searches.find(f.key);
    if (found == s.draft.searches.end()) return faint(t, "nothing there");
    const draft::Search& search = found->second;
    const std::vector<std::size_t>& hits = search.hits;
    const float view = LIST_ROW * static_cast<float>(LIST_ROWS);
    const auto row_at = [](float y) {
        return static_cast<std::size_t>(std::max(0.f, y) / LIST_ROW);
    };
    const std::size_t first = std::min(hits.size(), row_at(search.scroll.offset() - view));
    const std::size_t end = std::min(hits.size(), row_at(search.scroll.offset() + 2 * view) + 1);
    Element rows = div()
                       .with_id(fmt::format("list-{}", f.key))
                       .flex_col()
                       .h(px(view))
                       .fixed()
                       .rounded(6)
                       .border(Edges::all(1), t.line[2])
                       .track_scroll(search.scroll);
    auto weak = s.self;
    if (first > 0) rows.child(div().h(px(LIST_ROW * static_cast<float>(first))).fixed());
    for (std::size_t n = first; n < end; ++n) {
        const std::size_t i = hits[n];
        const auto& instance = list[i];
        const bool chosen = s.draft.is_chosen(f.key, i);
        std::string label =
            instance.line ? fmt::format("{}  {}", *instance.line, instance.label) : instance.label;
        if (label.empty()) label = fmt::format("No. {}", instance.index + 1);
        rows.child(
            div()
                .with_id(fmt::format("{}-{}", f.key, instance.index))
                .flex_row()
                .items(tovik_ui::Align::Center)
                .h(px(LIST_ROW))
                .fixed()
                .padding(Edges::xy(8, 0))
                .text_size(12)
                .text_colour(chosen ? t.accent : t.text[1])
                .child(div().grow(1).shrink(1).min_w(px(0)).truncate().child(std::move(label)))
                .on_click(tovik_ui::listener(
                    weak, [key = f.key, i](CommandsView& v, const tovik_ui::ClickEvent&, Window&,
                                           App& app) { v.choose(key, i, app); })));
    }
    if (end < hits.size())
        rows.child(div().h(px(LIST_ROW * static_cast<float>(hits.size() - end))).fixed());
    const std::string count = hits.size() == list.size()
                                  ? fmt::format("{} to choose from", list.size())
                                  : fmt::format("{} of {}", hits.size(), list.size());
    return div()
        .flex_col()
        .gap(4)
        .min_w(px(0))
        .child(div()
                   .flex_row()
                   .items(tovik_ui::Align::Center)
                   .gap(8)
                   .child(div().grow(1).min_w(px(0)).child(
                       tovik_ui::text_input(search.input, window, app)))
                   .child(div().fixed().text_size(11).text_colour(t.text[2]).child(count)))
        .child(hits.empty() ? faint(t, "nothing answers") : std::move(rows));
}

Element render_choice(const State& s, const Tokens& t, const Field& f, Window& window, App& app) {
    const auto list = s.draft.instances.find(f.key);
    if (list == s.draft.instances.end() || list->second.empty()) {
        if (s.draft.reading) return faint(t, "reading the invoice\xE2\x80\xA6");
        const bool position = f.kind == Field::Kind::Index;
        return faint(t, position && s.draft.needs_line() ? "pick a line first" : "nothing there");
    }
    if (list->second.size() >= draft::LONG_LIST)
        return render_long_choice(s, t, f, list->second, window, app);
    Element row = div().flex_row().flex_wrap().gap(4);
    auto weak = s.self;
    for (std::size_t i = 0; i < list->second.size(); ++i) {
        const auto& instance = list->second[i];
        const std::string id = draft::identifier(instance);
        const std::string label = id.empty() ? fmt::format("No. {}", instance.index + 1) : id;
        auto chip = parts::chip::Chip::make(label)
                        .id(fmt::format("{}-{}", f.key, instance.index))
                        .keys()
                        .on_click(tovik_ui::listener(
                            weak, [key = f.key, i](CommandsView& v, const tovik_ui::ClickEvent&,
                                                   Window&, App& app) { v.choose(key, i, app); }));
        if (s.draft.is_chosen(f.key, i)) chip.tint_ = t.accent;
        row.child(std::move(chip).into_element());
    }
    return row;
}

std::optional<Element> render_clear(const State& s, const Tokens& t, const Field& f) {
    if (f.kind != Field::Kind::Term || f.term == nullptr || f.list || f.term->required)
        return std::nullopt;
    const Known* k = s.current();
    if (!k || !k->facts.stated.contains(f.term->id)) return std::nullopt;
    auto weak = s.self;
    auto chip = parts::chip::Chip::make("empty")
                    .id(fmt::format("clear-{}", f.key))
                    .on_click(tovik_ui::listener(
                        weak, [key = f.key](CommandsView& v, const tovik_ui::ClickEvent&, Window& w,
                                            App& app) { v.clear_field(key, w, app); }));
    if (s.draft.cleared.contains(f.key)) chip.tint_ = t.accent;
    return std::move(chip).into_element();
}

std::string label_of(const Field& f) {
    if (f.term != nullptr) return std::string(f.term->name_en);
    if (f.kind == Field::Kind::Index && f.indexed) return std::string(f.indexed->name_en());
    if (f.kind == Field::Kind::Group && f.group != nullptr) return std::string(f.group->name_en);
    return std::string(f.name());
}

}  // namespace

Element render_field(const State& s, const Tokens& t, const Field& f, Width width, float pixels,
                     Window& window, App& app) {
    Element col;
    if (f.kind == Field::Kind::Group) {
        // A record that opens the composer keeps its title and its first row
        // in sight when the console is low.
        Element box = div()
                          .flex_col()
                          .gap(8)
                          .padding(Edges::all(8))
                          .border(Edges{0, 0, 0, 1}, t.line[2])
                          .keeps_first();
        for (auto& e : render_level(s, t, f.fields, window, app)) box.child(std::move(e));
        col = div()
                  .flex_col()
                  .gap(8)
                  .keeps_first(2)
                  .child(div().text_size(11).text_colour(t.text[1]).child(label_of(f)))
                  .child(std::move(box));
    } else {
        col = div().flex_col().gap(2).min_w(px(0)).with_id(fmt::format("field-{}", f.key));
        Element label = div()
                            .flex_row()
                            .items(tovik_ui::Align::Center)
                            .gap(4)
                            .child(parts::text::label(t, label_of(f)));
        if (f.required) label.child(div().text_colour(t.danger).child("*"));
        label.child(render_clear(s, t, f));
        col.child(std::move(label));
        if (s.draft.cleared.contains(f.key))
            col.child(div().text_size(12).text_colour(t.text[2]).child("will be emptied"));
        else if (f.kind == Field::Kind::Pick || f.kind == Field::Kind::Index)
            col.child(render_choice(s, t, f, window, app));
        else
            col.child(editor(s, t, f, window, app));
        if (f.kind == Field::Kind::Plain && !f.note.empty())
            col.child(parts::text::hint(t, f.note));
    }
    switch (width) {
        case Width::Alone:
            col.w(tovik_ui::percent(100));
            break;
        case Width::Sharing:
            col.flexible().min_w(px(120));
            break;
        case Width::Fixed:
            col.w(px(pixels)).fixed();
            break;
    }
    return col;
}

std::vector<Element> render_level(const State& s, const Tokens& t, const std::vector<Field>& fields,
                                  Window& window, App& app) {
    std::vector<Element> out;
    std::set<std::string_view> placed;
    const std::string_view tool = s.draft.tool ? s.draft.tool->name : std::string_view{};
    for (const Field& f : fields) {
        const std::string_view name = f.name();
        if (placed.contains(name)) continue;
        const Row* row = row_of(tool, name);
        if (!row) {
            out.push_back(render_field(s, t, f, Width::Alone, 0, window, app));
            continue;
        }
        for (const auto& m : *row) placed.insert(m.name);
        Element line = div().flex_row().flex_wrap().gap(8).with_id(fmt::format("row-{}", f.key));
        for (const auto& m : *row)
            for (const Field& g : fields)
                if (g.name() == m.name)
                    line.child(render_field(s, t, g, m.width > 0 ? Width::Fixed : Width::Sharing,
                                            m.width, window, app));
        out.push_back(std::move(line));
    }
    return out;
}

}  // namespace tovik_document_view_commands::render
