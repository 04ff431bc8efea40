#pragma once

// The command being composed in the console: the picked tool, one input per
// argument field, the instances that instance and position fields choose from
// in the current text, and the fields marked to be emptied. It builds the
// command for the look-ahead and for running.

#include <tovik_commands/meta/field.hpp>
#include <tovik_commands/meta/instance.hpp>
#include <tovik_document_fields/fields.hpp>

#include <tovik_ui/element.hpp>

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

// A plain single-line input: its text and its focus.
struct TextInput {
    std::string text;
    tovik_ui::FocusHandle focus;
};

namespace control {
// A business-term field: its field editor.
struct Field {
    tovik_document_fields::Editor editor;
};
// A free-text field.
struct Text {
    TextInput input;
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

class Draft {
  public:
    const tovik_commands::meta::tool::Tool* tool = nullptr;
    std::vector<Field> fields;
    std::map<std::string, Control, std::less<>> controls;
    std::map<std::string, std::vector<Instance>, std::less<>> instances;
    std::set<std::string, std::less<>> cleared;

    // Starts a draft of the tool; a line identifier field (BT-126) starts with
    // `line_identifier`.
    void set_tool(const tovik_commands::meta::tool::Tool& tool, std::string_view text,
                  std::string_view line_identifier);
    // Lists the instances in the current text and drops choices past them.
    void look(std::string_view text);
    // Chooses or unchooses one instance of a field.
    void choose(std::string_view key, std::size_t index, std::string_view text);
    bool is_chosen(std::string_view key, std::size_t index) const;
    // Marks the field to be emptied, or takes the mark off.
    void clear(std::string_view key);
    // None without a tool; else the command or what it lacks.
    std::optional<std::expected<tovik_commands::meta::Meta, Incomplete>> command() const;
    // Whether an input of the draft (or of that field) holds the keyboard focus.
    bool writing(const tovik_ui::Window& window) const;
    bool writing_at(std::string_view key, const tovik_ui::Window& window) const;
    // Focuses the first field that takes the focus; false when none does.
    bool focus_first(tovik_ui::Window& window) const;
    // Whether an instance field has no chosen instance yet.
    bool needs_line() const;
    // The field with this key, or null.
    const Field* field(std::string_view key) const;

    // Sets the text of a field's input (typing, in tests and for the inputs).
    void set_text(std::string_view key, std::string_view text);
};

}  // namespace tovik_document_view_commands::draft
