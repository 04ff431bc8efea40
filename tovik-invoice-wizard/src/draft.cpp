#include <tovik_invoice_wizard/draft.hpp>

#include <tovik_format_en16931/date.hpp>

#include <tovik_ui/date_picker.hpp>
#include <tovik_ui/input.hpp>
#include <tovik_ui/select.hpp>
#include <tovik_ui/window.hpp>

#include <algorithm>

namespace tovik_invoice_wizard::draft {

namespace {

using Kind = Field::Kind;

// The line identifier is filled from the line number; references to invoice
// lines name that number too.
constexpr std::string_view LINE_IDENTIFIER = "BT-126";
constexpr std::string_view INVOICE_LINE = "BG-25";

// Editors are read in the hyphen style whatever the draft's syntax: the
// actions write dates in their document's own style.
constexpr auto READ_STYLE = tovik_format_en16931::date::DateStyle::Hyphenated;

bool is_term(const Field& f) { return f.kind == Kind::Term && f.term != nullptr; }
bool is_line_reference(const Field& f) {
    return f.kind == Kind::Pick && f.group != nullptr && f.group->id == INVOICE_LINE;
}

}  // namespace

Given names(std::uint64_t number, bool list) {
    std::string text = std::to_string(number);
    if (list) return std::vector<std::string>{std::move(text)};
    return text;
}

std::vector<tovik_ui::Subscription> watch(const Editor& editor, Watcher watcher,
                                          tovik_ui::App& app) {
    using tovik_ui::InputEvent;
    std::vector<tovik_ui::Subscription> out;
    const auto typed = [w = watcher](const InputEvent& ev, tovik_ui::App& app) {
        const bool commit =
            ev.kind == InputEvent::Kind::PressEnter || ev.kind == InputEvent::Kind::Blur;
        w(commit ? Reaction::Rebuild : Reaction::Redraw, app);
    };
    std::visit(
        [&](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Editor::Date>) {
                out.push_back(app.subscribe<tovik_ui::DatePickerEvent>(
                    c.picker,
                    std::function<void(const tovik_ui::DatePickerEvent&, tovik_ui::App&)>(
                        [w = watcher](const tovik_ui::DatePickerEvent&, tovik_ui::App& app) {
                            w(Reaction::Rebuild, app);
                        })));
            } else if constexpr (std::is_same_v<C, Editor::Code>) {
                out.push_back(app.subscribe<tovik_ui::SelectEvent>(
                    c.select, std::function<void(const tovik_ui::SelectEvent&, tovik_ui::App&)>(
                                  [w = watcher](const tovik_ui::SelectEvent&, tovik_ui::App& app) {
                                      w(Reaction::Rebuild, app);
                                  })));
            } else {
                out.push_back(app.subscribe<InputEvent>(
                    c.input, std::function<void(const InputEvent&, tovik_ui::App&)>(typed)));
            }
        },
        editor.control());
    return out;
}

Filling Filling::make(const Tool& tool, std::uint64_t number,
                      std::span<const std::string_view> hidden, Watcher watcher,
                      tovik_ui::Window& window, tovik_ui::App& app) {
    Filling f;
    f.fields = tool.fields();
    f.tool = &tool;
    f.watcher_ = std::move(watcher);
    for (const Field* field : Field::flatten(f.fields)) {
        if (is_line_reference(*field)) {
            f.given.insert_or_assign(field->key, names(number, field->list));
        } else if (field->kind == Kind::Index) {
            f.given.insert_or_assign(field->key, std::string("0"));
        } else if (is_term(*field)) {
            if (field->term->id == LINE_IDENTIFIER) {
                f.given.insert_or_assign(field->key, std::to_string(number));
                continue;
            }
            const bool hide =
                !field->required && std::ranges::find(hidden, field->term->id) != hidden.end();
            if (!hide) f.add_editor(*field, window, app);
        }
    }
    return f;
}

void Filling::add_editor(const Field& field, tovik_ui::Window& window, tovik_ui::App& app) {
    const auto& term = *field.term;
    // No placeholder in text inputs; the date picker and the code select name
    // what they take.
    tovik_document_fields::EditorOptions options;
    options.date_placeholder = "Date";
    options.code_placeholder = "Code";
    options.search_placeholder = "Code or name";
    auto editor =
        Editor::make(tovik_document_fields::kind_of(term, ""), term, "", options, window, app);
    watches.insert_or_assign(field.key, watch(editor, watcher_, app));
    editors.insert_or_assign(field.key, std::move(editor));
}

bool Filling::touched(tovik_ui::App& app) const {
    return std::ranges::any_of(
        editors, [&](const auto& entry) { return !entry.second.text(READ_STYLE, app).empty(); });
}

Filled Filling::filled(tovik_ui::App& app) const {
    if (!touched(app)) return filled::Untouched{};
    tovik_commands::meta::field::Values values(given.begin(), given.end());
    for (const auto& [key, editor] : editors) {
        auto text = editor.text(READ_STYLE, app);
        if (!text.empty()) values.insert_or_assign(key, std::move(text));
    }
    auto built = tool->build(values);
    if (built) return filled::Ready{std::move(*built)};
    if (!built.error().missing.empty()) return filled::Missing{built.error().missing};
    return filled::Missing{{built.error().message()}};
}

std::set<std::string> Filling::missing_keys(std::span<const std::string_view> asked,
                                            tovik_ui::App& app) const {
    std::set<std::string> out;
    const auto empty = [&](const Field& f) {
        auto it = editors.find(f.key);
        return it == editors.end() || it->second.text(READ_STYLE, app).empty();
    };
    const auto flat = Field::flatten(fields);
    for (const Field* f : flat)
        if (is_term(*f) && std::ranges::find(asked, f->term->id) != asked.end() && empty(*f))
            out.insert(f->key);
    if (touched(app))
        for (const Field* f : flat)
            if (f->required && empty(*f)) out.insert(f->key);
    return out;
}

void Filling::set(std::string_view term, std::string_view text, tovik_ui::Window& window,
                  tovik_ui::App& app) {
    for (const Field* f : Field::flatten(fields)) {
        if (!is_term(*f) || f->term->id != term) continue;
        if (auto it = editors.find(f->key); it != editors.end())
            it->second.set_text(text, window, app);
    }
}

const Field* Filling::optional_field(std::string_view term) const {
    for (const Field* f : Field::flatten(fields))
        if (is_term(*f) && f->term->id == term && !f->required) return f;
    return nullptr;
}

bool Filling::shows(std::string_view term) const {
    const Field* f = optional_field(term);
    return f != nullptr && editors.contains(f->key);
}

bool Filling::written_at(std::string_view term, tovik_ui::App& app) const {
    const Field* f = optional_field(term);
    if (f == nullptr) return false;
    auto it = editors.find(f->key);
    return it != editors.end() && !it->second.text(READ_STYLE, app).empty();
}

void Filling::reveal(std::string_view term, tovik_ui::Window& window, tovik_ui::App& app) {
    const Field* f = optional_field(term);
    if (f == nullptr || editors.contains(f->key)) return;
    add_editor(*f, window, app);
}

void Filling::conceal(std::string_view term) {
    const Field* f = optional_field(term);
    if (f == nullptr) return;
    if (auto it = watches.find(f->key); it != watches.end()) watches.erase(it);
    if (auto it = editors.find(f->key); it != editors.end()) editors.erase(it);
}

void Filling::renumber(std::uint64_t number) {
    for (const Field* f : Field::flatten(fields)) {
        if (is_line_reference(*f))
            given.insert_or_assign(f->key, names(number, f->list));
        else if (is_term(*f) && f->term->id == LINE_IDENTIFIER)
            given.insert_or_assign(f->key, std::to_string(number));
    }
}

void Filling::focus_first(tovik_ui::Window& window, tovik_ui::App& app) const {
    for (const Field* f : Field::flatten(fields)) {
        if (auto it = editors.find(f->key); it != editors.end()) {
            it->second.focus(window, app);
            return;
        }
    }
}

std::vector<std::pair<std::string, std::string>> Filling::written(tovik_ui::App& app) const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const Field* f : Field::flatten(fields)) {
        if (!is_term(*f)) continue;
        auto it = editors.find(f->key);
        if (it == editors.end()) continue;
        auto text = it->second.text(READ_STYLE, app);
        if (!text.empty()) out.emplace_back(std::string(f->term->id), std::move(text));
    }
    return out;
}

}  // namespace tovik_invoice_wizard::draft
