#pragma once

// The form view's state, shared by its operations and its drawing.

#include <tovik_document_view_form/form.hpp>
#include <tovik_document_view_form/sections.hpp>

#include <tovik_commands/meta.hpp>
#include <tovik_document_fields/fields.hpp>
#include <tovik_format_en16931/binding.hpp>
#include <tovik_format_en16931/form.hpp>
#include <tovik_gui_next/popup.hpp>

#include <tovik_ui/input.hpp>

#include <einvoice_core/format.hpp>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace tovik_document_view_form {

// One input of the form: one value slot of one field.
struct FieldInput {
    std::optional<tovik_format_en16931::value::Value> value;
    tovik_document_fields::Editor editor;
    std::vector<tovik_ui::Subscription> subscriptions;
    std::optional<std::string> path;
    const tovik_format_en16931::term_meta::TermMeta* term = nullptr;
    // The input's key; it follows the input across key remappings, so that
    // the handlers of its control and a pending commit name it still.
    std::shared_ptr<std::string> key;
    // The build that last found the input's key in the text.
    std::uint64_t seen = 0;
    // What a date picker or a code select shows while it holds nothing.
    std::string empty_text;

    // A value is written in place when its text stands literally in the
    // document; a missing one where its path says how to make it.
    bool writable() const { return value ? value->span.has_value() : path.has_value(); }
};

// A change that would remove values, waiting for the user's word.
struct Ask {
    std::vector<std::string> items;
    tovik_commands::meta::Meta action;
};

namespace form_state {
struct Failed {
    std::string message;
};
struct TooLarge {
    std::size_t planned = 0;
};
struct Ready {
    std::vector<sections::Section> sections;
    const tovik_format_en16931::binding::SyntaxBinding* binding = nullptr;
    std::shared_ptr<const tovik_format_en16931::form::FormGroup> root;
};
}  // namespace form_state
using FormState = std::variant<form_state::Failed, form_state::TooLarge, form_state::Ready>;

struct State {
    tovik_document::Handle document;
    tovik_ui::WeakEntity<FormView> self;
    tovik_ui::EntityId id = 0;
    // The window the view was last drawn in (its input controls' focus).
    tovik_ui::Window* window = nullptr;

    // The text the form was built from, shared with the document.
    std::shared_ptr<const std::string> text = std::make_shared<const std::string>();
    FormState state = form_state::Failed{};
    std::unordered_map<std::string, FieldInput> inputs;
    // Out of sight the form makes no inputs (see `FormView::set_in_sight`).
    bool in_sight = true;
    std::uint64_t generation = 0;
    std::set<std::string> open;
    std::set<std::string> revealed;
    bool show_all = false;
    bool anyway = false;
    const einvoice_core::Format* format = nullptr;
    std::unordered_map<std::string, std::string> currencies;
    std::optional<Ask> ask;
    std::optional<std::string> notice;
    std::optional<std::string> fresh;
    // The instance a removal asked for: once it is gone, the keys go to its
    // neighbour, since the button they stood on went with it.
    std::optional<std::string> removed;
    // Where the keys go when the removed instance leaves none in its place:
    // the first input after it in its section (by key), else that section's
    // "Field" button.
    struct AfterRemoval {
        std::optional<std::string> input;
        std::size_t section = 0;
    };
    std::optional<AfterRemoval> after_removal;
    // The scheduled commit: its timer and the key cell of its input.
    std::optional<tovik_ui::TimerId> pending;
    std::shared_ptr<std::string> pending_key;
    // The key cell of the input whose commit was last handed to the tab.
    std::shared_ptr<std::string> last_commit;
    // Commands handed to the tab and not answered yet: until they have joined
    // its log (or were refused) the document is held, so that saving,
    // closing and an agent's call wait for them, however long a large text
    // takes to work them out.
    std::size_t unanswered = 0;

    std::size_t picker_section = 0;
    tovik_gui_next::popup::Popup picker{
        tovik_gui_next::motion::spec::POPUP_EXIT, tovik_gui_next::popup::Popup::Phase::Gone, {}};
    unsigned picker_opened = 0;
    bool picker_pressed = false;
    tovik_ui::Entity<tovik_ui::TextInput> search;

    tovik_ui::ScrollHandle scroll;
    // The sideways scroll of each table by its element id, kept while the
    // table is drawn.
    std::unordered_map<std::string, tovik_ui::ScrollHandle> tables;
    std::optional<std::size_t> selected_section;
    std::shared_ptr<std::optional<tovik_ui::Rect>> mark =
        std::make_shared<std::optional<tovik_ui::Rect>>();
    bool reveal_pending = false;
    int reveal_frames = 0;
    // The key cell of the active place's input after the keys went from it to
    // another element (the console, a row's button): its mark gives way, so
    // that only the element with the keys looks focused, until the keys come
    // back or another view shows a place.
    std::shared_ptr<std::string> keys_left;

    tovik_ui::Subscription document_events;
    tovik_ui::Subscription search_events;
    // A text being read in the background, with the key remappings of the
    // changes that led to it; only the newest reading asked for is taken.
    struct Loading {
        std::uint64_t generation = 0;
        std::shared_ptr<const std::string> text;
        std::vector<tovik_xml_patch::remap::Remap> remaps;
    };
    std::optional<Loading> loading;
    std::uint64_t readings = 0;

    const form_state::Ready* ready() const { return std::get_if<form_state::Ready>(&state); }
    bool picker_open() const { return picker.phase == tovik_gui_next::popup::Popup::Phase::Open; }
    bool picker_shown() const { return picker.phase != tovik_gui_next::popup::Popup::Phase::Gone; }
    // A live window to focus controls in: the last drawn in, else the first.
    tovik_ui::Window* live_window(tovik_ui::App& app) const;
    // Whether the input's control has the keyboard focus in any window.
    bool focused(const FieldInput& input, tovik_ui::App& app) const;
    // Whether the input of this key is the active place and marked so.
    bool marked(std::string_view key) const;
};

// The date style of the form's syntax (hyphens when there is no form).
tovik_format_en16931::date::DateStyle date_style(const State& s);

}  // namespace tovik_document_view_form
