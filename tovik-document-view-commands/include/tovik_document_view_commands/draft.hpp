#pragma once

// The command being composed in the console: the picked tool, one input per
// argument field, the instances that instance and position fields choose from
// in the current text, and the fields marked to be emptied. It builds the
// command for the look-ahead and for running.

#include <tovik_commands/meta/registry/field.hpp>
#include <tovik_commands/meta/shared/instance.hpp>
#include <tovik_document_fields/fields.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/input.hpp>

#include <cstddef>
#include <expected>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tovik_commands::meta {
class Meta;
namespace tool {
struct Tool;
}
}  // namespace tovik_commands::meta
namespace tovik_ui {
class Window;
}

namespace tovik_document_view_commands::draft {

using tovik_commands::meta::field::Field;
using tovik_commands::meta::field::Incomplete;
using tovik_commands::meta::instance::Instance;

namespace control {
// A business-term field: its field editor.
struct Field {
    tovik_document_fields::Editor editor;
};
// A free-text field: a plain single-line input.
struct Text {
    tovik_ui::Entity<tovik_ui::TextInput> input;
};
// A position field: the chosen position among its instances.
struct Pick {
    std::optional<std::size_t> position;
};
// An instance field: the chosen instance names.
struct Choice {
    std::vector<std::string> names;
    bool multiple = false;
};
}  // namespace control
using Control = std::variant<control::Field, control::Text, control::Pick, control::Choice>;

// The name under which an instance is chosen: its identifier, else its
// position in decimal.
std::string named(const Instance& instance);

// The identifier text of an instance: the line identifier of an invoice line,
// empty for others.
std::string identifier(const Instance& instance);

// The search over a long list of instances: the query typed into its input,
// the positions in the list that answer it, and the scroll position of the
// rows shown, of which only those in sight are built.
struct Search {
    tovik_ui::Entity<tovik_ui::TextInput> input;
    tovik_ui::ScrollHandle scroll;
    std::string query;
    std::vector<std::size_t> hits;
};
// From this many instances on a field chooses from a searchable list rather
// than from chips.
inline constexpr std::size_t LONG_LIST = 24;

// What a look at a text needs of a draft: its fields and the scope of its
// position fields (the first chosen instance name). It holds no input, so a
// long text is looked at away from the window.
struct Lookup {
    std::vector<Field> fields;
    std::optional<std::string> scope;
};
// The instances a look found, by field key.
using Found = std::map<std::string, std::vector<Instance>, std::less<>>;
// Reads the instances of each instance and position field in the text.
Found look_up(const Lookup& lookup, std::string_view text);

class Draft {
  public:
    const tovik_commands::meta::tool::Tool* tool = nullptr;
    std::vector<Field> fields;
    std::map<std::string, Control, std::less<>> controls;
    std::map<std::string, std::vector<Instance>, std::less<>> instances;
    std::set<std::string, std::less<>> cleared;
    // One per instance or position field.
    std::map<std::string, Search, std::less<>> searches;
    // A look at a long text is under way: the lists still show the last one.
    bool reading = false;

    // Starts a draft of the tool; a line identifier field (BT-126) starts with
    // `line_identifier`.
    void set_tool(const tovik_commands::meta::tool::Tool& tool, std::string_view text,
                  std::string_view line_identifier, tovik_ui::Window& window, tovik_ui::App& app);
    // The same without the look at the text; the caller looks.
    void start(const tovik_commands::meta::tool::Tool& tool, std::string_view line_identifier,
               tovik_ui::Window& window, tovik_ui::App& app);
    // Lists the instances in the current text and drops choices past them.
    void look(std::string_view text);
    // What a look needs now.
    Lookup lookup() const;
    // Takes the instances a look found and drops the choices past them;
    // true when a choice was dropped.
    bool take(Found found);
    // Chooses or unchooses one instance of a field.
    void choose(std::string_view key, std::size_t index, std::string_view text);
    // The same without the look at the text; false when nothing changed.
    bool toggle(std::string_view key, std::size_t index);
    bool is_chosen(std::string_view key, std::size_t index) const;
    // Takes the query of a field's search from its input and finds its hits.
    void search(std::string_view key);
    // Marks the field to be emptied, or takes the mark off.
    void clear(std::string_view key);
    // None without a tool; else the command or what it lacks.
    std::optional<std::expected<tovik_commands::meta::Meta, Incomplete>> command(
        tovik_ui::App& app) const;
    // Whether an input of the draft (or of that field) holds the keyboard focus.
    bool writing(tovik_ui::Window& window, tovik_ui::App& app) const;
    bool writing_at(std::string_view key, tovik_ui::Window& window, tovik_ui::App& app) const;
    // Focuses the first field that takes the focus; false when none does.
    bool focus_first(tovik_ui::Window& window, tovik_ui::App& app) const;
    // Whether an instance field has no chosen instance yet.
    bool needs_line() const;
    // The field with this key, or null.
    const Field* field(std::string_view key) const;

    // Shows a text in a field's input, as if typed (no input event).
    void set_text(std::string_view key, std::string_view text, tovik_ui::Window& window,
                  tovik_ui::App& app);
    // The watching of the inputs' events; dropping them stops it.
    std::vector<tovik_ui::Subscription> subscriptions;
};

}  // namespace tovik_document_view_commands::draft
