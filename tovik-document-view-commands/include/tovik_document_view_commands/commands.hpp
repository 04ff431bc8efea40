#pragma once

// The commands view of a tab: the tab's command history. Every command run on
// the tab's document is carried out here: it is pushed onto the history, a
// changed text is written back into the document and the requester is
// answered. Beside the log it keeps the console: a query over the catalogue's
// actions, the draft of a picked action and the look-ahead of what the drafted
// command would fix and break.

#include <tovik_document_view_commands/check.hpp>

#include <tovik_document/document.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/window.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tovik_commands::meta {
class Meta;
}
namespace tovik_commands::history {
struct CommandId;
class History;
struct WorkedOut;
}  // namespace tovik_commands::history
namespace tovik_gui_next::tokens {
struct Tokens;
}
namespace tovik_validation::pool {
class ValidatorPool;
}
namespace tovik_validation_core {
struct Report;
}

namespace tovik_document_view_commands {

// Which state of the log the document shows.
struct Position {
    enum class Kind : std::uint8_t { End, Arrived, After };
    Kind kind = Kind::End;
    std::uint64_t after = 0;  // After: the command id

    static Position end() { return {}; }
    static Position arrived() { return {Kind::Arrived, 0}; }
    static Position after_command(std::uint64_t id) { return {Kind::After, id}; }
    friend bool operator==(const Position&, const Position&) = default;
};

// A write of the text after a command was carried out: the command's text
// edit and its key remappings.
struct Write {
    std::optional<tovik_document::TextEdit> edit;
    std::vector<tovik_xml_patch::remap::Remap> remaps;
};

// The view's state (history, known texts, draft, console, look-ahead), defined
// with the implementation.
struct State;

class CommandsView final : public tovik_ui::View {
  public:
    static tovik_ui::Entity<CommandsView> make(
        tovik_document::Handle document,
        std::shared_ptr<tovik_validation::pool::ValidatorPool> pool, tovik_ui::App& app);
    ~CommandsView() override;
    CommandsView(CommandsView&&) noexcept;
    CommandsView& operator=(CommandsView&&) noexcept;

    // Opens the console's list with the drafted action selected and gives the
    // console line the keyboard focus.
    void open(tovik_ui::Window& window, tovik_ui::App& app);
    tovik_ui::Element render(tovik_ui::Window& window, tovik_ui::App& app) override;

    // --- the history
    // Runs one command on the tab; answers the requester when there is one.
    void carry_out(const tovik_commands::meta::Meta& command,
                   std::optional<tovik_ui::EntityId> requester, tovik_ui::App& app);
    // Runs the drafted command.
    void execute(tovik_ui::Window& window, tovik_ui::App& app);
    // Writes the text of the shown position into the document.
    void changed(std::optional<Write> write, tovik_ui::App& app);
    // Takes the document's text as the log's new base when it differs.
    void adopt(tovik_ui::App& app);
    // Works out the known texts again, re-offers and starts checking.
    void refresh(tovik_ui::App& app);
    // Removes a command; later ones are applied again.
    void remove(std::uint64_t id, tovik_ui::App& app);
    // Shows a state of the log in the document (the shown one again: the end).
    void watch(Position requested, bool shown, tovik_ui::App& app);
    void to_end(tovik_ui::App& app);
    void toggle_steps(std::uint64_t id, tovik_ui::App& app);
    // The earlier state the document shows ("the document as it arrived",
    // "the state after #3"); none at the end of the log. The other views of
    // the tab take no edits while there is one.
    std::optional<std::string> detour() const;

    // --- the console
    void look_ahead(tovik_ui::App& app);
    void reoffer();
    void line_key(std::string_view key, bool control, std::string_view text,
                  tovik_ui::Window& window, tovik_ui::App& app);
    void back_to_list(tovik_ui::Window& window, tovik_ui::App& app);
    void open_picker(tovik_ui::Window& window, tovik_ui::App& app);
    void take(std::size_t row, tovik_ui::Window& window, tovik_ui::App& app);
    void pick(std::size_t position, tovik_ui::Window& window, tovik_ui::App& app);
    void drop(tovik_ui::App& app);
    void clear_field(std::string_view key, tovik_ui::Window& window, tovik_ui::App& app);
    void choose(std::string_view key, std::size_t index, tovik_ui::App& app);
    // An event of a draft field's input: Enter runs the command, anything else
    // (a change, focus gained or lost) checks ahead again.
    void input_event(std::string_view key, bool enter, tovik_ui::Window& window,
                     tovik_ui::App& app);
    // Types into a draft field's input (the text becomes the field's text).
    void type_into(std::string_view key, std::string_view text, tovik_ui::Window& window,
                   tovik_ui::App& app);

    // The number of commands in the log.
    std::size_t count() const;
    // The log itself, for those who list its commands.
    const tovik_commands::history::History& history() const;
    const tovik_ui::FocusHandle& focus() const;
    const State& state() const { return *state_; }

  private:
    CommandsView();
    // Follows the document's openings, writes by others and commands run on it.
    void subscribe(tovik_ui::App& app);
    void follow(const tovik_document::DocumentEvent& ev, tovik_ui::App& app);
    // The list of actions over the window while the console's list is open.
    tovik_ui::Element render_picker(const tovik_gui_next::tokens::Tokens& t,
                                    tovik_ui::Window& window) const;
    // Reads the facts of a long text of the log in the background.
    void read_facts(std::uint64_t digest, tovik_document::SharedText text, tovik_ui::App& app);
    // Commands on a long text are worked out in the background, one at a
    // time in the order they came: the first waiting one is started, and
    // joins the log when it is done.
    void work_out_next(tovik_ui::App& app);
    void worked_out(tovik_commands::history::WorkedOut worked, tovik_ui::App& app);
    // A removal from the log of a long text, worked out in its turn: the
    // history after it, taken when the log still ends where it did.
    void removed_away(tovik_commands::history::History after, tovik_document::SharedText before,
                      tovik_commands::history::CommandId next, tovik_ui::App& app);
    // What follows a command's leaving the log.
    void left(std::uint64_t id, tovik_ui::App& app);
    // What follows a command's joining the log: the text written back, the
    // requester answered.
    void joined(tovik_commands::history::CommandId id, std::optional<tovik_ui::EntityId> requester,
                tovik_ui::App& app);
    void start_checking(tovik_ui::App& app);
    void check_next(std::uint64_t generation, std::size_t at, tovik_ui::App& app);
    // Takes the check of the text at `at` of the checking task's list, when
    // the task is still the current one, and goes on with the next.
    void checked(std::uint64_t generation, std::size_t at, std::uint64_t digest, check::Check check,
                 std::shared_ptr<const tovik_validation_core::Report> report, tovik_ui::App& app);
    void cancel_looking(tovik_ui::App& app);
    // Lets the draft look at the current text when its text or scope is new
    // to it; a long text is read in the background, in its turn with the
    // other work on large texts.
    void look_draft(tovik_ui::App& app);
    // Subscribes to the events of the draft's inputs.
    void watch_inputs(tovik_ui::Window& window, tovik_ui::App& app);
    std::optional<std::size_t> drafted_row() const;

    std::unique_ptr<State> state_;
};

}  // namespace tovik_document_view_commands
