#pragma once

// A filling: the wizard's draft of one editing action. It holds a field editor
// for each argument field the user fills in and the values the wizard fills in
// itself (the line number of an invoice line, references to that line, the
// index of a group instance), and turns them into the action, or into the list
// of what is still missing.

#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/registry/field.hpp>
#include <tovik_commands/meta/registry/tool.hpp>
#include <tovik_document_fields/fields.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/entity.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tovik_ui {
class Window;
}

namespace tovik_invoice_wizard::draft {

using tovik_commands::meta::Meta;
using tovik_commands::meta::field::Field;
using tovik_commands::meta::field::Given;
using tovik_commands::meta::tool::Tool;
using tovik_document_fields::Editor;

// What an editor's event asks of the wizard: to be drawn again, or to replay
// its draft (a value was committed) and then be drawn again.
enum class Reaction : std::uint8_t { Redraw, Rebuild };
using Watcher = std::function<void(Reaction, tovik_ui::App&)>;

namespace filled {
// No editor holds a text: the filling stands for nothing yet.
struct Untouched {};
// The names of the fields the action still needs, or one error text.
struct Missing {
    std::vector<std::string> texts;
};
struct Ready {
    Meta action;
};
}  // namespace filled
using Filled = std::variant<filled::Untouched, filled::Missing, filled::Ready>;

class Filling {
  public:
    std::vector<Field> fields;
    const Tool* tool = nullptr;
    std::map<std::string, Editor, std::less<>> editors;
    std::map<std::string, Given, std::less<>> given;
    std::map<std::string, std::vector<tovik_ui::Subscription>, std::less<>> watches;
    // Why the filling's action was refused when the draft was last replayed.
    std::optional<std::string> refusal;

    // A filling of the tool for line `number` (0 outside a line); optional
    // fields of the hidden terms get no editor until revealed. The watcher
    // hears the events of every editor the filling makes.
    static Filling make(const Tool& tool, std::uint64_t number,
                        std::span<const std::string_view> hidden, Watcher watcher,
                        tovik_ui::Window& window, tovik_ui::App& app);

    Filled filled(tovik_ui::App& app) const;
    // Whether an editor holds a text.
    bool touched(tovik_ui::App& app) const;
    // The keys to mark as missing: empty fields of the asked-for terms, and
    // once the filling is touched every empty required field.
    std::set<std::string> missing_keys(std::span<const std::string_view> asked,
                                       tovik_ui::App& app) const;
    // Shows the text in every editor of the term.
    void set(std::string_view term, std::string_view text, tovik_ui::Window& window,
             tovik_ui::App& app);
    // Whether the term's optional field has an editor, and whether it holds a text.
    bool shows(std::string_view term) const;
    bool written_at(std::string_view term, tovik_ui::App& app) const;
    // Gives the term's optional field an editor, or takes it (and its text) away.
    void reveal(std::string_view term, tovik_ui::Window& window, tovik_ui::App& app);
    void conceal(std::string_view term);
    // The line identifier and the line references follow a new line number.
    void renumber(std::uint64_t number);
    // The first shown field, in field order, takes the keyboard focus.
    void focus_first(tovik_ui::Window& window, tovik_ui::App& app) const;

    // The (term, text) pairs of the term fields whose editors hold a text.
    std::vector<std::pair<std::string, std::string>> written(tovik_ui::App& app) const;

  private:
    const Field* optional_field(std::string_view term) const;
    void add_editor(const Field& field, tovik_ui::Window& window, tovik_ui::App& app);
    Watcher watcher_;
};

// The value of a line reference: the number in decimal, as a list of one when
// the field takes a list.
Given names(std::uint64_t number, bool list);

// Subscribes the watcher to the events of the editor's control: text inputs
// ask for a redraw while typing and for a rebuild on Enter and on leaving the
// field; date pickers and code selects ask for a rebuild on every choice.
std::vector<tovik_ui::Subscription> watch(const Editor& editor, Watcher watcher,
                                          tovik_ui::App& app);

}  // namespace tovik_invoice_wizard::draft
