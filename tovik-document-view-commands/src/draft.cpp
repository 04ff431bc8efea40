#include <tovik_document_view_commands/draft.hpp>

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/registry/tool.hpp>
#include <tovik_common/text.hpp>
#include <tovik_format_en16931/date.hpp>

#include <tovik_ui/window.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <cctype>

namespace tovik_document_view_commands::draft {

namespace {

using tovik_format_en16931::term_meta::SemanticType;

using tovik_common::text::trim_ascii;

const tovik_commands::meta::term::Indexed* position_of(const Field& f) {
    return f.kind == Field::Kind::Index && f.indexed ? &*f.indexed : nullptr;
}

}  // namespace

std::string identifier(const Instance& instance) { return instance.line.value_or(""); }

namespace {

// Whether the query is part of the instance's identifier or label, letters
// of any case (ASCII) alike.
bool answers(const Instance& instance, std::string_view query) {
    const auto has = [&](std::string_view text) {
        return std::search(text.begin(), text.end(), query.begin(), query.end(),
                           [](char a, char b) {
                               return std::tolower(static_cast<unsigned char>(a)) ==
                                      std::tolower(static_cast<unsigned char>(b));
                           }) != text.end();
    };
    return (instance.line && has(*instance.line)) || has(instance.label);
}

void find_hits(Search& search, const std::vector<Instance>& list) {
    search.hits.clear();
    const std::string_view query = tovik_common::text::trim(search.query);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (query.empty() || answers(list[i], query)) search.hits.push_back(i);
}

}  // namespace

std::string named(const Instance& instance) {
    auto id = identifier(instance);
    return id.empty() ? fmt::format("{}", instance.index) : id;
}

const Field* Draft::field(std::string_view key) const {
    for (const Field* f : Field::flatten(fields))
        if (f->key == key) return f;
    return nullptr;
}

void Draft::set_tool(const tovik_commands::meta::tool::Tool& t, std::string_view text,
                     std::string_view line_identifier, tovik_ui::Window& window,
                     tovik_ui::App& app) {
    start(t, line_identifier, window, app);
    look(text);
}

void Draft::start(const tovik_commands::meta::tool::Tool& t, std::string_view line_identifier,
                  tovik_ui::Window& window, tovik_ui::App& app) {
    tool = &t;
    fields = t.fields();
    controls.clear();
    instances.clear();
    cleared.clear();
    searches.clear();
    subscriptions.clear();
    for (const Field* f : Field::flatten(fields)) {
        if (f->kind == Field::Kind::Index || f->kind == Field::Kind::Pick) {
            tovik_ui::InputOptions options;
            options.placeholder = "Search by number or name";
            searches.insert_or_assign(
                f->key, Search{tovik_ui::TextInput::make(app, std::string(), options), {}, {}, {}});
        }
        switch (f->kind) {
            case Field::Kind::Term: {
                const auto& term = *f->term;
                const std::string_view initial = term.id == "BT-126" ? line_identifier : "";
                tovik_document_fields::EditorOptions options;
                options.multi_line = term.semantic == SemanticType::Text;
                options.date_placeholder = "Date";
                options.code_placeholder = "Code";
                options.search_placeholder = "Code or name";
                controls.insert_or_assign(
                    f->key, control::Field{tovik_document_fields::Editor::make(
                                tovik_document_fields::kind_of(term, initial), term, initial,
                                options, window, app)});
                break;
            }
            case Field::Kind::Index:
                controls.insert_or_assign(f->key, control::Pick{});
                break;
            case Field::Kind::Group:
                break;
            case Field::Kind::Plain:
                controls.insert_or_assign(
                    f->key, control::Text{tovik_ui::TextInput::make(app, std::string())});
                break;
            case Field::Kind::Pick:
                controls.insert_or_assign(f->key, control::Choice{{}, f->list});
                break;
        }
    }
}

Found look_up(const Lookup& lookup, std::string_view text) {
    Found found;
    for (const Field* f : Field::flatten(lookup.fields)) {
        if (f->kind == Field::Kind::Pick && f->group != nullptr) {
            tovik_commands::meta::term::Indexed all{
                tovik_commands::meta::term::Indexed::Kind::Group, f->group, nullptr};
            found[f->key] = tovik_commands::meta::instance::instances(text, all);
        } else if (const auto* target = position_of(*f)) {
            std::vector<Instance> list;
            if (lookup.scope)
                list = tovik_commands::meta::instance::instances(text, *target,
                                                                 std::string_view(*lookup.scope));
            if (list.empty()) list = tovik_commands::meta::instance::instances(text, *target);
            found[f->key] = std::move(list);
        }
    }
    return found;
}

Lookup Draft::lookup() const {
    Lookup l{fields, std::nullopt};
    // Only position fields list within the chosen line: without one, choosing
    // a line changes nothing a look would find, and the text (tens of
    // megabytes of invoice lines) is not read again.
    const auto flat = Field::flatten(fields);
    if (std::none_of(flat.begin(), flat.end(), [](const Field* f) { return position_of(*f); }))
        return l;
    for (const auto& [key, c] : controls) {
        const auto* choice = std::get_if<control::Choice>(&c);
        if (choice && !choice->names.empty()) {
            l.scope = choice->names.front();
            break;
        }
    }
    return l;
}

void Draft::look(std::string_view text) { take(look_up(lookup(), text)); }

namespace {

// Whether the instance is chosen under this name, without writing its name.
bool is_named(const Instance& instance, std::string_view name) {
    if (instance.line && !instance.line->empty()) return *instance.line == name;
    const fmt::format_int index(instance.index);
    return std::string_view(index.data(), index.size()) == name;
}

}  // namespace

bool Draft::take(Found found) {
    instances = std::move(found);
    reading = false;
    for (auto& [key, search] : searches) {
        const auto it = instances.find(key);
        if (it != instances.end()) find_hits(search, it->second);
    }
    bool dropped = false;
    for (auto& [key, c] : controls) {
        const auto it = instances.find(key);
        const std::size_t n = it == instances.end() ? 0 : it->second.size();
        if (auto* pick = std::get_if<control::Pick>(&c)) {
            if (pick->position && *pick->position >= n) {
                pick->position.reset();
                dropped = true;
            }
        } else if (auto* choice = std::get_if<control::Choice>(&c)) {
            dropped |= std::erase_if(choice->names, [&](const std::string& name) {
                           if (it == instances.end()) return true;
                           for (const auto& i : it->second)
                               if (is_named(i, name)) return false;
                           return true;
                       }) > 0;
        }
    }
    return dropped;
}

void Draft::choose(std::string_view key, std::size_t index, std::string_view text) {
    if (toggle(key, index)) look(text);
}

bool Draft::toggle(std::string_view key, std::size_t index) {
    const auto list = instances.find(key);
    if (list == instances.end() || index >= list->second.size()) return false;
    const std::string name = named(list->second[index]);
    const auto c = controls.find(key);
    if (c == controls.end()) return false;
    if (auto* pick = std::get_if<control::Pick>(&c->second)) {
        if (pick->position == index)
            pick->position.reset();
        else
            pick->position = index;
    } else if (auto* choice = std::get_if<control::Choice>(&c->second)) {
        auto at = std::find(choice->names.begin(), choice->names.end(), name);
        if (at != choice->names.end())
            choice->names.erase(at);
        else if (choice->multiple)
            choice->names.push_back(name);
        else
            choice->names = {name};
    } else {
        return false;
    }
    return true;
}

bool Draft::is_chosen(std::string_view key, std::size_t index) const {
    const auto c = controls.find(key);
    if (c == controls.end()) return false;
    if (const auto* pick = std::get_if<control::Pick>(&c->second)) return pick->position == index;
    if (const auto* choice = std::get_if<control::Choice>(&c->second)) {
        const auto list = instances.find(key);
        if (list == instances.end() || index >= list->second.size()) return false;
        const std::string name = named(list->second[index]);
        return std::find(choice->names.begin(), choice->names.end(), name) != choice->names.end();
    }
    return false;
}

void Draft::search(std::string_view key) {
    const auto s = searches.find(key);
    const auto list = instances.find(key);
    if (s == searches.end() || list == instances.end()) return;
    s->second.query = s->second.input->text();
    find_hits(s->second, list->second);
    s->second.scroll.set_offset(0);
}

void Draft::clear(std::string_view key) {
    if (auto it = cleared.find(key); it != cleared.end())
        cleared.erase(it);
    else
        cleared.insert(std::string(key));
}

std::optional<std::expected<tovik_commands::meta::Meta, Incomplete>> Draft::command(
    tovik_ui::App& app) const {
    if (tool == nullptr) return std::nullopt;
    tovik_commands::meta::field::Values values;
    for (const auto& [key, c] : controls) {
        if (cleared.contains(key)) {
            values.emplace(key, std::string());
            continue;
        }
        if (const auto* f = std::get_if<control::Field>(&c)) {
            auto text = f->editor.text(tovik_format_en16931::date::DateStyle::Hyphenated, app);
            if (!text.empty()) values.emplace(key, std::move(text));
        } else if (const auto* t = std::get_if<control::Text>(&c)) {
            const auto text = trim_ascii(t->input->text());
            if (!text.empty()) values.emplace(key, std::string(text));
        } else if (const auto* pick = std::get_if<control::Pick>(&c)) {
            if (pick->position) values.emplace(key, fmt::format("{}", *pick->position));
        } else if (const auto* choice = std::get_if<control::Choice>(&c)) {
            if (choice->names.empty()) continue;
            if (choice->multiple)
                values.emplace(key, choice->names);
            else
                values.emplace(key, choice->names.front());
        }
    }
    return tool->build(values);
}

namespace {

const tovik_ui::FocusHandle* focus_of(const Control& c, tovik_ui::App& app) {
    if (const auto* f = std::get_if<control::Field>(&c)) return &f->editor.handle(app);
    if (const auto* t = std::get_if<control::Text>(&c)) return &t->input->focus_handle();
    return nullptr;
}

}  // namespace

bool Draft::writing(tovik_ui::Window& window, tovik_ui::App& app) const {
    for (const auto& [key, c] : controls)
        if (const auto* h = focus_of(c, app); h && window.is_focused(*h)) return true;
    return false;
}

bool Draft::writing_at(std::string_view key, tovik_ui::Window& window, tovik_ui::App& app) const {
    const auto c = controls.find(key);
    if (c == controls.end()) return false;
    const auto* h = focus_of(c->second, app);
    return h != nullptr && window.is_focused(*h);
}

bool Draft::focus_first(tovik_ui::Window& window, tovik_ui::App& app) const {
    for (const Field* f : Field::flatten(fields)) {
        if (cleared.contains(f->key)) continue;
        const auto c = controls.find(f->key);
        if (c == controls.end()) continue;
        if (const auto* field = std::get_if<control::Field>(&c->second)) {
            field->editor.focus(window, app);
            return true;
        }
        if (const auto* t = std::get_if<control::Text>(&c->second)) {
            window.focus(t->input->focus_handle());
            return true;
        }
    }
    return false;
}

bool Draft::needs_line() const {
    for (const auto& [key, c] : controls)
        if (const auto* choice = std::get_if<control::Choice>(&c); choice && choice->names.empty())
            return true;
    return false;
}

void Draft::set_text(std::string_view key, std::string_view text, tovik_ui::Window& window,
                     tovik_ui::App& app) {
    const auto c = controls.find(key);
    if (c == controls.end()) return;
    if (auto* f = std::get_if<control::Field>(&c->second))
        f->editor.set_text(text, window, app);
    else if (auto* t = std::get_if<control::Text>(&c->second))
        tovik_ui::TextInput::set_text(app, t->input, text);
}

}  // namespace tovik_document_view_commands::draft
