#pragma once

// The new-invoice wizard: five sections (Invoice, Seller, Buyer, Lines,
// Payment) of fillings of catalogue actions. Whenever a value is committed the
// ready actions are replayed with the command history on an empty invoice
// skeleton; the history's document is the draft. "Create invoice" reports the
// draft's text, Cancel and Escape report that the wizard was cancelled.

#include <tovik_invoice_wizard/draft.hpp>

#include <tovik_commands/history.hpp>
#include <tovik_gui_next/motion/spec.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/input.hpp>
#include <tovik_ui/window.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace tovik_invoice_wizard {

using draft::Filling;
using tovik_gui_next::motion::spec::MotionSpec;

namespace wizard_event {
struct Created {
    std::string xml;
};
struct Cancelled {};
}  // namespace wizard_event
using WizardEvent = std::variant<wizard_event::Created, wizard_event::Cancelled>;

// Where a picker opens: a section (0 to 4) or a line (from 0).
struct Spot {
    enum class Kind : std::uint8_t { Section, Line };
    Kind kind = Kind::Section;
    std::size_t index = 0;
    static Spot section(std::size_t i) { return {Kind::Section, i}; }
    static Spot line(std::size_t i) { return {Kind::Line, i}; }
    friend bool operator==(const Spot&, const Spot&) = default;
};

// One invoice line: its `add_line` filling and its extra fillings.
struct Line {
    Filling filling;
    std::vector<Filling> extras;
};

// One offer of a section or a line: a further action, or an optional field of
// an action already shown.
struct Extra {
    enum class Kind : std::uint8_t { Tool, Term };
    Kind kind = Kind::Tool;
    std::string_view name;   // the tool name or the term identifier
    std::string_view label;  // tools only; a term shows its English name
};

struct WizardSection {
    std::optional<std::string_view> title;  // none for the lines section
    std::string_view hint;
    std::span<const std::string_view> tools;
    std::span<const Extra> extras;
};

// The five sections in order; the fourth is the lines section.
std::span<const WizardSection> sections();
inline constexpr std::size_t LINES_SECTION = 3;
// The extras offered on every line.
std::span<const Extra> line_extras();
// The terms the wizard always asks for: never hidden, never offered.
std::span<const std::string_view> asked_for_terms();

// The after-change check of the draft's replays (defined with the model).
class ReplayCheck;

struct PickerEntry {
    Extra::Kind kind = Extra::Kind::Tool;
    std::string name;
    std::string label;
    bool taken = false;
    bool written = false;
};

class WizardView final : public tovik_ui::View {
  public:
    std::optional<Spot> picker;
    std::optional<tovik_ui::Instant> closing;
    MotionSpec motion = tovik_gui_next::motion::spec::POPUP_EXIT;
    std::vector<std::vector<Filling>> fillings;
    std::vector<Line> lines;
    tovik_commands::history::History history{std::string()};
    std::optional<std::string> summary;
    std::uint64_t line_count = 0;
    tovik_ui::FocusHandle focus;
    // The footer's buttons as the last tab stops, pressed with Enter or Space.
    tovik_ui::FocusHandle cancel_focus;
    tovik_ui::FocusHandle create_focus;
    tovik_ui::Entity<tovik_ui::TextInput> search;
    tovik_ui::ScrollHandle scroll;
    std::uint64_t openings = 0;
    tovik_ui::Subscription search_subscription;
    bool press_closes = false;
    // Closing with values typed asks first; this is the open question.
    bool confirm_discard = false;

    // A new wizard in its own entity, built on the UBL skeleton.
    static tovik_ui::Entity<WizardView> make(tovik_ui::Window& window, tovik_ui::App& app);

    void build(tovik_ui::Window& window, tovik_ui::App& app);
    // The actions of the ready fillings in replay order.
    std::vector<draft::Meta> actions(tovik_ui::App& app) const;
    void rebuild(tovik_ui::App& app);

    void add_line(tovik_ui::Window& window, tovik_ui::App& app);
    void remove_line(std::size_t index, tovik_ui::Window& window, tovik_ui::App& app);
    Line new_line(std::uint64_t number, tovik_ui::Window& window, tovik_ui::App& app);

    void toggle_picker(Spot spot, tovik_ui::Window& window, tovik_ui::App& app);
    void close_picker(tovik_ui::App& app);
    void escape(tovik_ui::App& app);
    void take_first(tovik_ui::Window& window, tovik_ui::App& app);
    void toggle_extra(Spot spot, const Extra& extra, tovik_ui::Window& window, tovik_ui::App& app);
    std::vector<PickerEntry> offered(Spot spot, tovik_ui::App& app) const;

    bool asked_for(Spot spot, const Extra& extra) const;
    bool taken(Spot spot, const Extra& extra) const;
    bool written(Spot spot, const Extra& extra, tovik_ui::App& app) const;
    std::optional<std::string> label_of(Spot spot, const Extra& extra) const;

    std::vector<const Filling*> at(Spot spot) const;
    std::vector<Filling*> at_mut(Spot spot);

    // The keys of the shown fields of a filling at a spot that read
    // "missing": the one source of the marks under the fields and of the
    // footer's count.
    std::set<std::string> marked(Spot spot, const Filling& filling, tovik_ui::App& app) const;
    // The sections that miss something, with the names of their marked
    // fields; the lines section gathers those of every line.
    std::vector<std::pair<std::string, std::vector<std::string>>> open_all(
        tovik_ui::App& app) const;
    std::vector<std::string> open(std::size_t section, tovik_ui::App& app) const;

    // Whether any field holds a value.
    bool typed(tovik_ui::App& app) const;
    // Cancel or Escape without an open picker: closes at once when nothing is
    // typed, otherwise asks whether to discard.
    void ask_to_close(tovik_ui::App& app);
    void answer_discard(bool discard, tovik_ui::App& app);
    // Rebuilds and reports the draft's text.
    void create(tovik_ui::App& app);

    // The extras offered at a spot: a section's, or the line extras.
    std::span<const Extra> extras_for(Spot spot) const;

    tovik_ui::Element render(tovik_ui::Window& window, tovik_ui::App& app) override;
    tovik_ui::Element render_section(std::size_t index, const WizardSection& section,
                                     tovik_ui::Window& window, tovik_ui::App& app);
    tovik_ui::Element render_line(std::size_t index, const Line& line, std::size_t count,
                                  tovik_ui::Window& window, tovik_ui::App& app);
    tovik_ui::Element render_more(Spot spot, tovik_ui::Window& window, tovik_ui::App& app);
    // The picker's panel, moved `shift` px down and painted at `opacity` by
    // its animation.
    tovik_ui::Element render_picker(Spot spot, float shift, float opacity, tovik_ui::Window& window,
                                    tovik_ui::App& app) const;
    tovik_ui::Element render_offer(Spot spot, const PickerEntry& entry, tovik_ui::App& app) const;

  private:
    // Follows the search line of the picker: a change filters the offers
    // again, Enter takes the first.
    void subscribe(tovik_ui::Window& window, tovik_ui::App& app);
    // The actions with the filling each comes from (none for the removal of
    // the placeholder line).
    std::vector<std::pair<draft::Meta, const Filling*>> collect(tovik_ui::App& app) const;
    draft::Watcher watcher() const;
    std::vector<std::string_view> hidden_terms(Spot spot) const;
    // Brings `history` to the replay of the actions on the skeleton.
    void replay(std::vector<draft::Meta> list);
    tovik_ui::WeakEntity<WizardView> self_;
    // Shared with the pipelines of the histories, which keep a pointer to it.
    std::shared_ptr<ReplayCheck> check_;
    // Whether `history` was made checking each action; `spare_` was made the
    // other way, for the same or an earlier list of actions, and serves the
    // next replay made that way.
    bool checked_each_ = false;
    tovik_commands::history::History spare_{std::string()};
    // The last draft of an unchecked replay that was judged, and whether it
    // added no error to the skeleton.
    std::string judged_;
    bool stands_ = false;
};

}  // namespace tovik_invoice_wizard
