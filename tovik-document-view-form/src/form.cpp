#include <tovik_document_view_form/form.hpp>

#include <tovik_document_view_form/added.hpp>
#include <tovik_document_view_form/build.hpp>
#include <tovik_document_view_form/keys.hpp>
#include <tovik_document_view_form/layout.hpp>
#include <tovik_document_view_form/offer.hpp>
#include <tovik_document_view_form/place.hpp>

#include "format.hpp"
#include "reading.hpp"
#include "state.hpp"

#include <tovik_commands/meta/payment/set_payment_means.hpp>
#include <tovik_commands/meta/raw/add_instance.hpp>
#include <tovik_commands/meta/raw/move_instance.hpp>
#include <tovik_commands/meta/raw/remove_instance.hpp>
#include <tovik_commands/meta/raw/set_field.hpp>
#include <tovik_common/large.hpp>
#include <tovik_formats.hpp>
#include <tovik_xml_patch.hpp>

#include <tovik_ui/date_picker.hpp>
#include <tovik_ui/select.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace tovik_document_view_form {

namespace {

using tovik_document::DocumentEvent;
using tovik_document_fields::Editor;
using tovik_document_fields::Kind;
using tovik_format_en16931::form::FormField;
using tovik_format_en16931::form::FormGroup;
using tovik_ui::App;
namespace event = tovik_document::event;
namespace patch = tovik_xml_patch;
using Phase = tovik_gui_next::popup::Popup::Phase;

constexpr tovik_ui::Duration COMMIT_DELAY = std::chrono::milliseconds(200);

Kind kind_of_editor(const Editor& e) {
    return std::visit(
        [](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Editor::Number>)
                return Kind::Number;
            else if constexpr (std::is_same_v<C, Editor::Date>)
                return Kind::Date;
            else if constexpr (std::is_same_v<C, Editor::Code>)
                return Kind::Code;
            else
                return Kind::Text;
        },
        e.control());
}

// The key of a group creation: a final "[digits]" removed.
std::string group_key(std::string_view key) {
    if (auto split = patch::remap::split_indexed(key)) return std::string(split->first);
    return std::string(key);
}

// The field key of an input key: the part before its last "#".
std::string_view field_key(std::string_view input_key) {
    const auto hash = input_key.rfind('#');
    return hash == std::string_view::npos ? input_key : input_key.substr(0, hash);
}

bool listed(std::span<const std::string_view> ids, std::string_view id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Subscribes the view to an event of another entity; the handler runs in the
// view's update, so that what it changes is drawn.
template <class E, class T, class F>
tovik_ui::Subscription heard(App& app, const tovik_ui::Entity<T>& emitter,
                             tovik_ui::WeakEntity<FormView> view, F f) {
    return app.subscribe<E>(emitter, std::function<void(const E&, App&)>(
                                         tovik_ui::listener(std::move(view), std::move(f))));
}

}  // namespace

// --- State

tovik_ui::Window* State::live_window(App& app) const {
    for (const auto& w : app.windows())
        if (w.get() == window) return window;
    return app.windows().empty() ? nullptr : app.windows().front().get();
}

bool State::focused(const FieldInput& input, App& app) const {
    for (const auto& w : app.windows())
        if (input.editor.is_focused(*w, app)) return true;
    return false;
}

bool State::marked(std::string_view key) const {
    const auto& a = document->active;
    return a && a->key == key && !(keys_left && *keys_left == key);
}

namespace {
// Text inputs that cannot be written are disabled: drawn so and deaf to
// keys. The date picker and the select have no such state; they are covered
// instead where they are drawn.
void follow_writable(FieldInput& input, App& app) {
    const bool disabled = !input.writable();
    std::visit(
        [&](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Editor::Line> || std::is_same_v<C, Editor::Area> ||
                          std::is_same_v<C, Editor::Number>) {
                if (c.input->disabled() != disabled)
                    tovik_ui::TextInput::set_disabled(app, c.input, disabled);
            }
        },
        input.editor.control());
}

// A choice from a list or a calendar: it holds no text of the user's that
// would be lost, nothing to mend by typing on.
bool is_choice(const Editor& editor) {
    return std::holds_alternative<Editor::Date>(editor.control()) ||
           std::holds_alternative<Editor::Code>(editor.control());
}

// An input without the keyboard shows the value the document holds; so does
// a choice with it, since a refused choice left showing reads as taken.
void show_stored(const State& s, FieldInput& input, App& app) {
    if (s.focused(input, app) && !is_choice(input.editor)) return;
    const std::string_view stored =
        input.value ? std::string_view(input.value->text) : std::string_view();
    if (input.editor.text(date_style(s), app) == stored) return;
    if (auto* w = s.live_window(app)) input.editor.set_text(stored, *w, app);
}

bool shows_empty_text(const Editor& editor) { return is_choice(editor); }

// Whether a date picker or a select holds keys typed and not taken yet, or a
// date that was refused. (An input being carried across an edit has no
// control meanwhile.)
bool holds_typed(const State& s, bool refused) {
    return std::ranges::any_of(s.inputs, [refused](const auto& entry) {
        const Editor& e = entry.second.editor;
        return refused ? e.holds_refused() : e.holds_typed();
    });
}

// The document is held while a commit waits for the pause in typing, while
// keys typed into a date picker or a select are not taken yet and while a
// command handed to the tab is unanswered; saving or an agent's call does
// not wait for the pause: the waiting commit is made now, and the typed keys
// are taken. A refused date left in its picker keeps the document unsaved.
void hold_while_writing(State& s, App& app) {
    tovik_document::Document::keep(s.document, app, s.self, holds_typed(s, true));
    if (!s.pending && s.unanswered == 0 && !holds_typed(s, false)) {
        tovik_document::Document::release(s.document, app, s.self.id());
        return;
    }
    tovik_document::Document::hold(s.document, app, s.self, [self = s.self](App& app) {
        auto v = self.upgrade();
        if (!v) return;
        app.update(*v, [](FormView& v, App& app) {
            const State& s = v.state();
            if (auto cell = s.pending_key) v.commit(std::string(*cell), app);
            tovik_ui::Window* window = s.live_window(app);
            bool took = false;
            for (const auto& [key, input] : s.inputs)
                if (window && input.editor.holds_typed()) {
                    input.editor.take_typed(*window, app);
                    took = true;
                }
            // A control that went with its input while typed into holds
            // nothing any more.
            if (!took && !s.pending && s.unanswered == 0)
                tovik_document::Document::release(s.document, app, s.id);
        });
    });
}

// Moves the keyboard to an input, unless it cannot be written.
void focus_input(const State& s, const FieldInput& input, App& app) {
    if (!input.writable()) return;
    if (auto* w = s.live_window(app)) input.editor.focus(*w, app);
}
}  // namespace

tovik_format_en16931::date::DateStyle date_style(const State& s) {
    if (const auto* r = s.ready()) return r->binding->date_style();
    return tovik_format_en16931::date::DateStyle::Hyphenated;
}

// --- lifecycle

FormView::FormView() : state_(std::make_unique<State>()) {}
FormView::~FormView() = default;
FormView::FormView(FormView&&) noexcept = default;
FormView& FormView::operator=(FormView&&) noexcept = default;

const tovik_document::Handle& FormView::document() const { return state_->document; }

tovik_ui::Entity<FormView> FormView::make(tovik_document::Handle document, tovik_ui::Window& window,
                                          App& app, bool in_sight) {
    FormView view;
    view.state_->document = std::move(document);
    view.state_->window = &window;
    view.state_->in_sight = in_sight;
    auto entity = app.insert(
        std::move(view), [&app](FormView& fresh, const tovik_ui::Entity<FormView>& self) {
            State& s = *fresh.state_;
            s.self = self.downgrade();
            s.id = self.id();
            tovik_ui::InputOptions search_options;
            search_options.placeholder = "Search fields";
            s.search = tovik_ui::TextInput::make(app, "", std::move(search_options));
            fresh.subscribe(app);
        });
    app.update(entity, [](FormView& v, App& app) {
        v.request(v.state_->document->shared_text(), {}, app);
    });
    return entity;
}

void FormView::subscribe(App& app) {
    State& s = *state_;
    s.document_events = heard<DocumentEvent>(
        app, s.document, s.self,
        [](FormView& v, const DocumentEvent& ev, App& app) { v.follow(ev, app); });
    // A change of the search filters the picker's offers; Enter takes the
    // first one not shown yet.
    s.search_events = heard<tovik_ui::InputEvent>(
        app, s.search, s.self, [](FormView& v, const tovik_ui::InputEvent& ev, App& app) {
            if (ev.kind == tovik_ui::InputEvent::Kind::PressEnter) v.take_first(app);
        });
}

// Every event draws the view anew through its update, a new active place
// among them.
void FormView::follow(const DocumentEvent& ev, App& app) {
    State& s = *state_;
    if (std::holds_alternative<event::Opened>(ev)) {
        pull({}, app);
    } else if (const auto* w = std::get_if<event::Written>(&ev)) {
        if (w->writer != s.id) pull(w->remaps, app);
    } else if (const auto* l = std::get_if<event::Locate>(&ev)) {
        locate(l->offset, app);
    } else if (const auto* f = std::get_if<event::ShowForm>(&ev)) {
        seek(f->key, app);
    } else if (const auto* a = std::get_if<event::AnswerGiven>(&ev)) {
        if (a->answer.requester != s.id) return;
        if (s.unanswered > 0) {
            --s.unanswered;
            hold_while_writing(s, app);
        }
        if (!a->answer.refusal) return;
        s.notice = *a->answer.refusal;
        // The refused text stays for the user to mend only while the input
        // has the keyboard; once it is left, it shows what the document holds.
        if (s.last_commit)
            if (auto it = s.inputs.find(*s.last_commit); it != s.inputs.end())
                show_stored(s, it->second, app);
    }
}

// --- sections

std::vector<SectionInfo> FormView::sections() const {
    std::vector<SectionInfo> out;
    if (const auto* r = state_->ready())
        for (const auto& sec : r->sections)
            out.push_back({std::string(sec.title), sec.filled, sec.total});
    return out;
}

std::size_t FormView::active_section() const {
    const State& s = *state_;
    if (s.selected_section) return *s.selected_section;
    // The first section whose bottom lies below the top of the viewport.
    const float top = s.scroll.offset();
    for (std::size_t i = 0; i < s.scroll.child_count(); ++i) {
        const auto b = s.scroll.child_bounds(i);
        if (b && b->origin.y + b->size.height > top + 1) return i;
    }
    return 0;
}

void FormView::select_section(std::size_t index, App&) { state_->selected_section = index; }

// --- loading

void FormView::pull(std::span<const tovik_xml_patch::remap::Remap> remaps, App& app) {
    const State& s = *state_;
    const auto& latest = s.loading ? s.loading->text : s.text;
    if (s.document->shared_text() == latest || s.document->text() == *latest) return;
    request(s.document->shared_text(), remaps, app);
}

void FormView::request(std::shared_ptr<const std::string> text,
                       std::span<const tovik_xml_patch::remap::Remap> remaps, App& app) {
    State& s = *state_;
    // The keys of a change still being read move on with this one.
    std::vector<tovik_xml_patch::remap::Remap> all;
    if (s.loading) all = std::move(s.loading->remaps);
    all.insert(all.end(), remaps.begin(), remaps.end());
    s.loading.reset();
    const std::uint64_t generation = ++s.readings;
    if (text->size() <= tovik_document::READ_AT_ONCE) {
        load(std::move(text), all, app);
        return;
    }
    auto shared = std::move(text);
    s.loading = State::Loading{generation, shared, std::move(all)};
    const bool from_pdf = s.document->source.kind == tovik_document::Kind::Pdf;
    app.background<reading::Reading>(
        [shared, from_pdf, anyway = s.anyway] {
            return tovik_common::large::in_turn(
                shared->size(), [&] { return reading::read(*shared, from_pdf, anyway); });
        },
        [weak = s.self, generation, shared](reading::Reading read, App& app) {
            auto view = weak.upgrade();
            // A newer text was asked for meanwhile: this reading is stale.
            if (!view || !(*view)->state_->loading ||
                (*view)->state_->loading->generation != generation)
                return;
            app.update(*view, [&](FormView& v, App& app) {
                const auto remaps = std::move(v.state_->loading->remaps);
                v.state_->loading.reset();
                v.apply(shared, std::move(read), remaps, app);
            });
        });
}

void FormView::drop_ask() {
    State& s = *state_;
    if (!s.ask) return;
    s.ask.reset();
    s.notice = "The deletion was not carried out.";
}

void FormView::load(std::string text, std::span<const tovik_xml_patch::remap::Remap> remaps,
                    App& app) {
    load(std::make_shared<const std::string>(std::move(text)), remaps, app);
}

void FormView::load(std::shared_ptr<const std::string> text,
                    std::span<const tovik_xml_patch::remap::Remap> remaps, App& app) {
    State& s = *state_;
    const bool from_pdf = s.document->source.kind == tovik_document::Kind::Pdf;
    reading::Reading read = reading::read(*text, from_pdf, s.anyway);
    apply(std::move(text), std::move(read), remaps, app);
}

namespace {

using tovik_format_en16931::binding::SyntaxBinding;
using tovik_format_en16931::date::DateStyle;
using tovik_xml_patch::remap::Remap;

// A commit still waiting for an input whose place left the document is given
// up, with a word rather than losing the typed text silently.
void give_up_pending(State& s, const FieldInput& input, DateStyle style, App& app) {
    s.notice = fmt::format("{}: \u201c{}\u201d was not written \u2014 its place left the document.",
                           input.term->id, keys::shorten(input.editor.text(style, app)));
    app.cancel(*s.pending);
    s.pending.reset();
    s.pending_key.reset();
    hold_while_writing(s, app);
}

// Carries the inputs across the key remappings of an edit: one whose place
// lives on moves to its new key; one whose value went keeps its key unless a
// moved one takes it; one whose group instance went is dropped.
void carry_inputs(State& s, std::span<const Remap> remaps, App& app) {
    std::unordered_map<std::string, FieldInput> placed;
    std::vector<std::pair<std::string, FieldInput>> emptied;
    for (auto& [key, input] : s.inputs) {
        const keys::Fate fate = keys::moved(remaps, key);
        *input.key = fate.key;
        switch (fate.kind) {
            case keys::Fate::Kind::Same:
                placed.insert_or_assign(fate.key, std::move(input));
                break;
            case keys::Fate::Kind::Emptied:
                emptied.emplace_back(fate.key, std::move(input));
                break;
            case keys::Fate::Kind::Cut:
                if (s.pending && s.pending_key == input.key)
                    give_up_pending(s, input, date_style(s), app);
                break;
        }
    }
    for (auto& [key, input] : emptied) placed.try_emplace(key, std::move(input));
    s.inputs = std::move(placed);
}

// Carries the open details across the same remappings; a detail whose place
// did not live on closes.
void carry_open(State& s, std::span<const Remap> remaps) {
    std::set<std::string> open;
    for (const auto& key : s.open) {
        keys::Fate fate = keys::moved(remaps, key);
        if (fate.kind == keys::Fate::Kind::Same) open.insert(std::move(fate.key));
    }
    s.open = std::move(open);
}

// A text without a form keeps no inputs and says why there is none.
void settle_unread(State& s, reading::Reading& read) {
    s.inputs.clear();
    if (auto* failed = std::get_if<form_state::Failed>(&read.result))
        s.state = std::move(*failed);
    else
        s.state = std::get<form_state::TooLarge>(read.result);
}

// One value slot of a field, as its input is to show it.
struct Slot {
    std::string key;
    std::optional<tovik_format_en16931::value::Value> value;
    Kind kind = Kind::Text;
    // What a date picker or a code select shows while empty: whether a value
    // can be made here.
    std::string empty_text;

    std::string_view shown() const { return value ? std::string_view(value->text) : ""; }
};

Slot slot_of(const FormField& f, std::size_t index) {
    Slot slot;
    slot.key = fmt::format("{}#{}", f.key, index);
    if (index < f.values.size()) slot.value = f.values[index];
    slot.kind = tovik_document_fields::kind_of(*f.meta, slot.shown());
    const bool writable = slot.value ? slot.value->span.has_value() : f.path.has_value();
    slot.empty_text = writable ? "empty" : "cannot be created";
    return slot;
}

// An input of an earlier build serves the slot when its control is of the
// slot's kind; the empty text of a date picker or a code select is fixed when
// it is made, so one whose answer changed is made anew.
bool serves(const FieldInput& input, const Slot& slot) {
    return kind_of_editor(input.editor) == slot.kind &&
           (!shows_empty_text(input.editor) || input.empty_text == slot.empty_text);
}

// Gives a kept input its slot's value; a text being typed into it stays.
void refresh(const State& s, FieldInput& input, const FormField& f, Slot&& slot, DateStyle style,
             tovik_ui::Window& window, App& app) {
    const std::string_view stored =
        input.value ? std::string_view(input.value->text) : std::string_view();
    const std::string current = input.editor.text(style, app);
    const bool typing = current != stored && s.focused(input, app);
    if (!typing && current != slot.shown()) input.editor.set_text(slot.shown(), window, app);
    input.value = std::move(slot.value);
    input.path = f.path;
}

// A new input for the slot, its control made for the window.
FieldInput make_input(const FormField& f, Slot& slot, tovik_ui::Window& window, App& app) {
    tovik_document_fields::EditorOptions options;
    options.placeholder = f.path ? "empty" : "cannot be created";
    options.multi_line = layout::is_prose(f.meta->id);
    options.date_placeholder = slot.empty_text;
    options.code_placeholder = slot.empty_text;
    options.search_placeholder = "code or name";
    Editor editor = Editor::make(slot.kind, *f.meta, slot.shown(), options, window, app);
    return FieldInput{
        std::move(slot.value),
        std::move(editor),
        {},
        f.path,
        f.meta,
        std::make_shared<std::string>(slot.key),
        0,
        slot.empty_text,
    };
}

// Inputs this build did not find go; a commit still waiting for one of them
// is given up, with a word.
void drop_unseen(State& s, std::uint64_t generation, DateStyle style, App& app) {
    if (s.pending && s.pending_key)
        for (auto& [key, input] : s.inputs)
            if (input.seen != generation && input.key == s.pending_key)
                give_up_pending(s, input, style, app);
    std::erase_if(s.inputs,
                  [generation](const auto& entry) { return entry.second.seen != generation; });
}

// The form to draw: its sections, with the detail of an instance just made
// open.
form_state::Ready ready_form(State& s, std::shared_ptr<FormGroup> root,
                             const SyntaxBinding& binding,
                             const std::optional<std::string>& fresh) {
    if (fresh)
        if (auto key = build::newest(*root, *fresh)) s.open.insert(std::move(*key));
    form_state::Ready ready;
    ready.sections = sections::split(*root);
    ready.binding = &binding;
    ready.root = std::move(root);
    return ready;
}

// The group of the form under `key`, present in the text or not (the form
// also shows absent groups, under their keys, to be filled in).
const FormGroup* group_at(const FormGroup& g, std::string_view key) {
    std::vector<const FormGroup*> todo{&g};
    while (!todo.empty()) {
        const FormGroup* at = todo.back();
        todo.pop_back();
        if (at->key == key) return at;
        for (const auto& child : at->groups) todo.push_back(&child);
    }
    return nullptr;
}

bool holds_instance(const FormGroup& g, std::string_view key) { return group_at(g, key); }

// Whether the instance `key` is written in the text.
bool holds_present(const FormGroup& g, std::string_view key) {
    const FormGroup* at = group_at(g, key);
    return at && at->present;
}

// Gives the keys to the first writable input of an instance, in the form's
// order, so that the next key goes on there rather than at the form's top.
void focus_instance(const State& s, std::string_view instance, App& app) {
    const auto* ready = s.ready();
    if (!ready) return;
    std::vector<const FormField*> fields;
    build::collect_fields(*ready->root, fields);
    const std::string prefix = std::string(instance) + "/";
    for (const FormField* f : fields) {
        if (!f->key.starts_with(prefix)) continue;
        const auto it = s.inputs.find(slot_of(*f, 0).key);
        if (it == s.inputs.end() || !it->second.writable()) continue;
        focus_input(s, it->second, app);
        return;
    }
}

// The instance that takes a removed one's place: the next one, which moved
// up into its key, else the one before it.
std::optional<std::string> neighbour(const FormGroup& root, std::string_view removed) {
    const auto open = removed.rfind('[');
    if (open == std::string_view::npos || removed.back() != ']') return std::nullopt;
    std::size_t index = 0;
    for (const char c : removed.substr(open + 1, removed.size() - open - 2)) {
        if (c < '0' || c > '9') return std::nullopt;
        index = index * 10 + static_cast<std::size_t>(c - '0');
    }
    const std::string_view group = removed.substr(0, open);
    if (holds_instance(root, removed)) return std::string(removed);
    if (index == 0) return std::nullopt;
    std::string before = fmt::format("{}[{}]", group, index - 1);
    if (holds_instance(root, before)) return before;
    return std::nullopt;
}

// What follows the instance `removed` in its section as the form stands
// now: the first writable input after its fields, and the section itself.
std::optional<State::AfterRemoval> after_removal(const State& s, std::string_view removed,
                                                 std::optional<std::size_t> section) {
    const auto* ready = s.ready();
    if (!ready || !section || *section >= ready->sections.size()) return std::nullopt;
    State::AfterRemoval out{std::nullopt, *section};
    std::vector<const FormField*> fields;
    for (const std::size_t at : ready->sections[*section].groups)
        build::collect_fields(ready->root->groups[at], fields);
    const std::string inside = std::string(removed) + "/";
    bool passed = false;
    for (const FormField* f : fields) {
        if (f->key.starts_with(inside)) {
            passed = true;
            continue;
        }
        if (!passed) continue;
        const auto it = s.inputs.find(slot_of(*f, 0).key);
        if (it == s.inputs.end() || !it->second.writable()) continue;
        out.input = it->first;
        break;
    }
    return out;
}

// Gives the keys to what took a removed instance's place, scrolled into view.
void focus_after_removal(const State& s, const State::AfterRemoval& after, App& app) {
    tovik_ui::Window* window = s.live_window(app);
    if (!window) return;
    const auto it = after.input ? s.inputs.find(*after.input) : s.inputs.end();
    if (it != s.inputs.end() && it->second.writable())
        focus_input(s, it->second, app);
    else
        window->focus(tovik_ui::FocusHandle::named(fmt::format("more{}", after.section)));
    window->show_focus();
}

}  // namespace

void FormView::apply(std::shared_ptr<const std::string> text, reading::Reading&& read,
                     std::span<const Remap> remaps, App& app) {
    State& s = *state_;
    s.text = std::move(text);
    const std::optional<std::string> fresh = std::exchange(s.fresh, std::nullopt);
    const std::optional<std::string> removed = std::exchange(s.removed, std::nullopt);
    const auto after = std::exchange(s.after_removal, std::nullopt);
    drop_ask();
    if (!remaps.empty()) {
        carry_inputs(s, remaps, app);
        carry_open(s, remaps);
    }
    auto* model = std::get_if<reading::Model>(&read.result);
    if (!model) {
        settle_unread(s, read);
        follow_active(remaps, app);
        return;
    }
    s.format = model->format;
    s.currencies = std::move(model->currencies);
    // Controls are made for the window the form was last drawn in (the
    // program's windows outlive their tabs; without any there is nothing to
    // make them for).
    tovik_ui::Window* window = s.live_window(app);
    if (!window) {
        s.inputs.clear();
        s.state = form_state::Failed{};
        return;
    }
    // Inputs are refreshed in place; those this text has no key for go after.
    const std::uint64_t generation = ++s.generation;
    const SyntaxBinding& binding = *model->binding;
    if (s.in_sight) place_inputs(*model->root, binding, generation, *window, app);
    drop_unseen(s, generation, binding.date_style(), app);
    s.state = ready_form(s, std::move(model->root), binding, fresh);
    follow_active(remaps, app);
    // The keys stood on the button that made or removed an instance.
    if (fresh) {
        if (auto made = build::newest(*s.ready()->root, *fresh)) focus_instance(s, *made, app);
    } else if (removed) {
        // The instance is gone when its key moved on or no longer exists.
        const FormGroup& root = *s.ready()->root;
        if (!remaps.empty())
            if (auto next = neighbour(root, *removed)) {
                focus_instance(s, *next, app);
                return;
            }
        if (after && (!remaps.empty() || !holds_present(root, *removed)))
            focus_after_removal(s, *after, app);
    }
}

bool FormView::in_sight() const { return state_->in_sight; }

std::size_t FormView::input_count() const { return state_->inputs.size(); }

void FormView::set_in_sight(bool in_sight, App& app) {
    State& s = *state_;
    if (s.in_sight == in_sight) return;
    s.in_sight = in_sight;
    if (!in_sight) {
        if (s.pending_key) commit(std::string(*s.pending_key), app);
        // A question waiting names inputs by their keys and stays answerable.
        s.inputs.clear();
        return;
    }
    const auto* ready = s.ready();
    tovik_ui::Window* window = s.live_window(app);
    if (!ready || !window) return;
    place_inputs(*ready->root, *ready->binding, ++s.generation, *window, app);
}

void FormView::place_inputs(const FormGroup& root, const SyntaxBinding& binding,
                            std::uint64_t generation, tovik_ui::Window& window, App& app) {
    State& s = *state_;
    std::vector<const FormField*> fields;
    build::collect_fields(root, fields);
    const DateStyle style = binding.date_style();
    for (const FormField* f : fields) {
        if (!build::gets_inputs(*f, binding)) continue;
        const std::size_t slots = std::max<std::size_t>(f->values.size(), 1);
        for (std::size_t index = 0; index < slots; ++index) {
            Slot slot = slot_of(*f, index);
            if (auto old = s.inputs.find(slot.key);
                old != s.inputs.end() && serves(old->second, slot)) {
                refresh(s, old->second, *f, std::move(slot), style, window, app);
                old->second.seen = generation;
                follow_writable(old->second, app);
                continue;
            }
            FieldInput input = make_input(*f, slot, window, app);
            watch(input, app);
            input.seen = generation;
            follow_writable(input, app);
            s.inputs.insert_or_assign(std::move(slot.key), std::move(input));
        }
    }
}

// The input's control tells the view what the user does: typing schedules a
// commit, the keyboard arriving makes it the active place, Return, leaving it
// and a pick commit it. The handlers name the input by its key cell, which
// follows it across key remappings.
void FormView::watch(FieldInput& input, App& app) {
    const auto& self = state_->self;
    if (self.expired()) return;
    auto cell = input.key;
    auto picked = [cell](FormView& v, const auto&, App& app) {
        const std::string k = *cell;
        v.make_active(k, app);
        v.commit(k, app);
    };
    // Keys typed into a picker or a select and not taken are held for saving
    // and closing.
    auto held = [](FormView& v, const tovik_ui::TypingEvent&, App& app) {
        hold_while_writing(*v.state_, app);
    };
    auto typed = [cell](FormView& v, const tovik_ui::InputEvent& ev, App& app) {
        const std::string k = *cell;
        switch (ev.kind) {
            case tovik_ui::InputEvent::Kind::Change:
                v.schedule_commit(k, app);
                break;
            case tovik_ui::InputEvent::Kind::Focus:
                v.keys_arrived(k, app);
                break;
            case tovik_ui::InputEvent::Kind::PressEnter:
                v.commit(k, app);
                break;
            case tovik_ui::InputEvent::Kind::Blur:
                v.keys_left(cell);
                v.commit(k, app);
                break;
        }
    };
    std::visit(
        [&](const auto& c) {
            using C = std::decay_t<decltype(c)>;
            if constexpr (std::is_same_v<C, Editor::Date>) {
                input.subscriptions.push_back(
                    heard<tovik_ui::DatePickerEvent>(app, c.picker, self, picked));
                input.subscriptions.push_back(
                    heard<tovik_ui::TypingEvent>(app, c.picker, self, held));
            } else if constexpr (std::is_same_v<C, Editor::Code>) {
                input.subscriptions.push_back(
                    heard<tovik_ui::SelectEvent>(app, c.select, self, picked));
                input.subscriptions.push_back(
                    heard<tovik_ui::TypingEvent>(app, c.select, self, held));
            } else
                input.subscriptions.push_back(
                    heard<tovik_ui::InputEvent>(app, c.input, self, typed));
        },
        input.editor.control());
}

void FormView::follow_active(std::span<const tovik_xml_patch::remap::Remap> remaps, App& app) {
    State& s = *state_;
    const auto& active = s.document->active;
    if (!active) return;
    const keys::Fate fate = keys::moved(remaps, active->key);
    if (fate.kind == keys::Fate::Kind::Cut) {
        auto it = s.inputs.find(fate.key);
        if (it != s.inputs.end()) focus_input(s, it->second, app);
    }
    tovik_document::Document::set_active(s.document, app, anchor(fate.key));
}

// --- writing

void FormView::schedule_commit(std::string_view key, App& app) {
    State& s = *state_;
    if (!s.ready()) return;
    auto it = s.inputs.find(std::string(key));
    if (it == s.inputs.end() || !s.focused(it->second, app)) return;
    const std::string text = it->second.editor.text(date_style(s), app);
    if (text.empty()) return;
    if (tovik_document_fields::kind_of(*it->second.term, text) != kind_of_editor(it->second.editor))
        return;
    if (s.pending) app.cancel(*s.pending);
    s.pending_key = it->second.key;
    s.pending = app.after(COMMIT_DELAY,
                          tovik_ui::listener(s.self, [cell = s.pending_key](FormView& v, App& app) {
                              v.state_->pending.reset();
                              v.commit(*cell, app);
                          }));
    hold_while_writing(s, app);
}

void FormView::commit(std::string_view key, App& app) {
    State& s = *state_;
    if (s.pending) app.cancel(*s.pending);
    s.pending.reset();
    s.pending_key.reset();
    write_value(key, app);
    // Held on while the command written is on its way into the log.
    hold_while_writing(s, app);
}

void FormView::write_value(std::string_view key, App& app) {
    State& s = *state_;
    if (!s.ready()) return;
    auto it = s.inputs.find(std::string(key));
    if (it == s.inputs.end()) return;
    FieldInput& input = it->second;
    std::string text = input.editor.text(date_style(s), app);
    const std::string label(input.term->id);
    s.last_commit = input.key;
    const std::string k(key);
    const patch::Command command{patch::Command::SetValue{k, text}};
    run(command,
        tovik_commands::meta::Meta(tovik_commands::meta::set_field::SetField{k, std::move(text)}),
        label, app);
    // A text the edit itself refused, in an input already left: the input
    // shows the stored value again (a question waiting keeps the text).
    if (s.ask) return;
    if (auto it = s.inputs.find(k); it != s.inputs.end()) show_stored(s, it->second, app);
}

void FormView::create_instance(std::string_view key, std::string_view label, App& app) {
    State& s = *state_;
    std::string group = group_key(key);
    s.fresh = group;
    const patch::Command command{patch::Command::CreateInstance{group}};
    if (group == "/BG-25" && s.ready()) {
        run(command, tovik_commands::meta::Meta(added::new_line(*s.text, *s.ready()->root)), label,
            app);
    } else if (group == "/BG-16") {
        run(command,
            tovik_commands::meta::Meta(
                tovik_commands::meta::set_payment_means::SetPaymentMeans{"1", std::nullopt}),
            label, app);
    } else {
        run(command,
            tovik_commands::meta::Meta(tovik_commands::meta::add_instance::AddInstance{group}),
            label, app);
    }
}

void FormView::delete_instance(std::string_view key, std::string_view label, App& app) {
    const std::string k(key);
    state_->removed = k;
    state_->after_removal = after_removal(*state_, k, section_of(k + "/"));
    run(patch::Command{patch::Command::DeleteInstance{k}},
        tovik_commands::meta::Meta(tovik_commands::meta::remove_instance::RemoveInstance{k}), label,
        app);
}

void FormView::move_instance(std::string_view key, std::size_t to, std::string_view label,
                             App& app) {
    const std::string k(key);
    run(patch::Command{patch::Command::MoveInstance{k, to}},
        tovik_commands::meta::Meta(tovik_commands::meta::move_instance::MoveInstance{k, to}), label,
        app);
}

void FormView::run(const tovik_xml_patch::Command& command, tovik_commands::meta::Meta action,
                   std::string_view label, App& app) {
    State& s = *state_;
    auto outcome = command.apply(*s.text);
    if (!outcome || std::holds_alternative<patch::Change::Nothing>(outcome->change.value)) {
        // Nothing is made or removed: the keys stay where they are.
        s.fresh.reset();
        s.removed.reset();
        s.after_removal.reset();
        if (!outcome) s.notice = fmt::format("{}: {}", label, outcome.error().message());
        return;
    }
    if (const auto* removed = std::get_if<patch::Change::Removed>(&outcome->change.value);
        removed && !removed->keys.empty()) {
        drop_ask();
        std::vector<std::string> items;
        for (const auto& gone : removed->keys) {
            std::string item = gone;
            std::vector<std::string> values;
            const FieldInput* first = nullptr;
            for (std::size_t slot = 0;; ++slot) {
                auto it = s.inputs.find(fmt::format("{}#{}", gone, slot));
                if (it == s.inputs.end()) break;
                if (!first) first = &it->second;
                if (it->second.value) {
                    std::string v = keys::shorten(it->second.value->text);
                    if (!v.empty()) values.push_back(std::move(v));
                }
            }
            if (first) {
                item = fmt::format("{} {}", first->term->id, first->term->name_en);
                if (!values.empty()) item = fmt::format("{} ({})", item, fmt::join(values, ", "));
            }
            if (std::find(items.begin(), items.end(), item) == items.end())
                items.push_back(std::move(item));
        }
        s.ask = Ask{std::move(items), std::move(action)};
        return;
    }
    s.notice.reset();
    hand_over(std::move(action), app);
}

void FormView::hand_over(tovik_commands::meta::Meta action, App& app) {
    State& s = *state_;
    ++s.unanswered;
    hold_while_writing(s, app);
    const auto document = s.document;
    const auto id = s.id;
    tovik_document::Document::run(document, app, std::move(action), id);
}

void FormView::confirm(App& app) {
    State& s = *state_;
    auto ask = std::exchange(s.ask, std::nullopt);
    if (!ask) return;
    s.notice.reset();
    hand_over(std::move(ask->action), app);
}

void FormView::cancel(App& app) {
    State& s = *state_;
    if (!std::exchange(s.ask, std::nullopt)) return;
    s.removed.reset();
    s.after_removal.reset();
    load(s.text, {}, app);
}

// --- places

std::optional<tovik_document::Anchor> FormView::anchor(std::string_view key) const {
    auto it = state_->inputs.find(std::string(key));
    if (it == state_->inputs.end()) return std::nullopt;
    const FieldInput& input = it->second;
    tovik_document::Anchor a;
    a.term = std::string(input.term->id);
    a.key = std::string(key);
    if (input.value) {
        const auto range = input.value->span ? *input.value->span : input.value->element;
        a.span = std::pair{range.start, range.end};
    }
    return a;
}

void FormView::make_active(std::string_view key, App& app) {
    tovik_document::Document::set_active(state_->document, app, anchor(key));
}

void FormView::keys_arrived(std::string_view key, App& app) {
    state_->keys_left.reset();
    make_active(key, app);
}

void FormView::keys_left(std::shared_ptr<std::string> key) {
    const auto& a = state_->document->active;
    if (key && a && a->key == *key) state_->keys_left = std::move(key);
}

std::optional<std::size_t> FormView::section_of(std::string_view key) const {
    const auto* r = state_->ready();
    if (!r) return std::nullopt;
    const auto& groups = r->root->groups;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        const std::string prefix = groups[i].key + "/";
        if (!key.starts_with(prefix)) continue;
        for (std::size_t n = 0; n < r->sections.size(); ++n)
            if (std::find(r->sections[n].groups.begin(), r->sections[n].groups.end(), i) !=
                r->sections[n].groups.end())
                return n;
        return std::nullopt;
    }
    for (std::size_t n = 0; n < r->sections.size(); ++n)
        if (r->sections[n].top_level) return n;
    return std::nullopt;
}

void FormView::seek(std::string_view place, App& app) {
    State& s = *state_;
    const auto* r = s.ready();
    if (!r) return;
    std::string key;
    if (place.starts_with("/")) {
        key = std::string(place);
        // A field's form key stands for its first value.
        if (!s.inputs.contains(key) && key.find('#') == std::string::npos) key += "#0";
    } else {
        const FormField* f = place::field_of(*r->root, place);
        if (!f) return;
        key = f->key + "#0";
    }
    if (!s.inputs.contains(key)) return;
    if (auto section = section_of(key)) s.selected_section = section;
    s.keys_left.reset();
    if (auto a = anchor(key)) tovik_document::Document::reveal(s.document, app, *a);
    *s.mark = std::nullopt;
    s.reveal_pending = true;
    s.reveal_frames = 4;
    auto it = s.inputs.find(key);
    if (it != s.inputs.end()) focus_input(s, it->second, app);
}

void FormView::locate(std::size_t offset, App& app) {
    State& s = *state_;
    const std::string* best = nullptr;
    std::tuple<bool, std::size_t> best_rank{};
    for (const auto& [key, input] : s.inputs) {
        if (!input.value) continue;
        const auto& e = input.value->element;
        if (offset < e.start || offset > e.end) continue;
        const bool in_text = input.value->span && input.value->span->start <= offset &&
                             offset <= input.value->span->end;
        const std::tuple<bool, std::size_t> rank{!in_text, e.end - e.start};
        if (!best || rank < best_rank || (rank == best_rank && key < *best)) {
            best = &key;
            best_rank = rank;
        }
    }
    std::optional<tovik_document::Anchor> a;
    if (best) a = anchor(*best);
    if (a) {
        const auto section = section_of(a->key);
        if (section && *section != active_section()) s.selected_section = section;
        if (s.document->active != a) {
            s.keys_left.reset();
            *s.mark = std::nullopt;
            s.reveal_pending = true;
            s.reveal_frames = 4;
        }
    }
    tovik_document::Document::set_active(s.document, app, std::move(a));
}

void FormView::toggle_detail(std::string_view key, App&) {
    State& s = *state_;
    const std::string k(key);
    if (!s.open.erase(k)) s.open.insert(k);
}

bool FormView::shows_field(const FormGroup& group, const FormField& field) const {
    const State& s = *state_;
    if (s.show_all) return true;
    if (!field.values.empty()) return true;
    const std::string_view gid = group.meta ? group.meta->id : std::string_view{};
    const bool counts = gid.empty() || group.present || group.required ||
                        (s.format && listed(s.format->required_groups, gid));
    if (counts &&
        (field.meta->required || (s.format && listed(s.format->required_terms, field.meta->id))))
        return true;
    if (s.revealed.contains(std::string(field.meta->id))) return true;
    const auto& active = s.document->active;
    return active && field_key(active->key) == field.key;
}

bool FormView::shows_group(const FormGroup& group) const {
    if (state_->show_all || group.present) return true;
    for (const auto& f : group.fields)
        if (shows_field(group, f)) return true;
    for (const auto& g : group.groups)
        if (shows_group(g)) return true;
    return false;
}

// --- the field picker

std::vector<offer::Offer> FormView::offered(std::size_t section) const {
    const State& s = *state_;
    std::vector<offer::Offer> out;
    const auto* r = s.ready();
    if (!r || section >= r->sections.size()) return out;
    const std::string query = tovik_ui::lower_case(s.search->text());
    std::vector<const FormField*> fields;
    const auto& sec = r->sections[section];
    if (sec.top_level)
        for (const auto& f : r->root->fields) fields.push_back(&f);
    for (std::size_t i : sec.groups) build::collect_fields(r->root->groups[i], fields);
    for (const FormField* f : fields) {
        if (f->meta->required || (s.format && listed(s.format->required_terms, f->meta->id)))
            continue;
        const bool filled = !f->values.empty();
        auto it = std::find_if(out.begin(), out.end(),
                               [&](const offer::Offer& o) { return o.id == f->meta->id; });
        if (it != out.end()) {
            it->filled = it->filled || filled;
            continue;
        }
        out.push_back({f->meta->id, f->meta->name_en, false, filled});
    }
    std::vector<offer::Offer> kept;
    for (auto& o : out) {
        o.shown = o.filled || s.revealed.contains(std::string(o.id));
        if (offer::answers(query, o)) kept.push_back(o);
    }
    return kept;
}

void FormView::toggle_picker(std::size_t section, App& app) {
    State& s = *state_;
    const bool pressed_while_shown = std::exchange(s.picker_pressed, false);
    const bool same = s.picker_section == section;
    if (s.picker.phase == Phase::Closing && same && pressed_while_shown) {
        // The press on this button began the closing; the click keeps it so.
        return;
    }
    if (s.picker.phase != Phase::Open || !same) {
        ++s.picker_opened;
        s.picker_section = section;
        s.picker.phase = Phase::Open;
        tovik_ui::TextInput::set_text(app, s.search, "");
        if (auto* w = s.live_window(app)) w->focus(s.search->focus_handle());
        return;
    }
    close_picker(app);
}

void FormView::press_picker_button() { state_->picker_pressed = state_->picker_shown(); }

void FormView::close_picker(App& app) {
    State& s = *state_;
    if (s.picker.phase != Phase::Open) return;
    s.picker.close(app);
    tovik_gui_next::popup::reap(app, s.self, [](FormView& v) { return &v.state_->picker; });
}

void FormView::toggle_picked(std::string_view term, App&) {
    State& s = *state_;
    const std::string id(term);
    if (!s.revealed.erase(id)) s.revealed.insert(id);
}

void FormView::take_first(App& app) {
    State& s = *state_;
    if (s.picker.phase != Phase::Open) return;
    for (const auto& o : offered(s.picker_section))
        if (!o.shown) {
            toggle_picked(o.id, app);
            return;
        }
}

void FormView::set_show_all(bool on, App&) { state_->show_all = on; }

void FormView::build_anyway(App& app) {
    State& s = *state_;
    // Past the ceiling the reading would decline again, after reading it all.
    if (const auto* large = std::get_if<form_state::TooLarge>(&s.state);
        large && large->planned > build::ANYWAY_LIMIT)
        return;
    s.anyway = true;
    request(s.loading ? s.loading->text : s.text, {}, app);
}

}  // namespace tovik_document_view_form
