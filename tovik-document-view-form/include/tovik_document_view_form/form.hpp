#pragma once

// The Form view of a tab: an input for every business term of the invoice, in
// eleven sections of group cards, tables and the totals. It is built from the
// text of the tab's document and rebuilt whenever that text changes; every
// change the user makes becomes an editing action that the tab runs. It
// follows its tab's document entity. Its operations are run inside the
// runtime's update (App::update, tovik_ui::listener), which draws it anew.

#include <tovik_document/document.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/window.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovik_commands::meta {
class Meta;
}
namespace tovik_xml_patch {
struct Command;
}
namespace tovik_format_en16931::form {
struct FormGroup;
struct FormField;
}  // namespace tovik_format_en16931::form
namespace tovik_format_en16931::binding {
class SyntaxBinding;
}

namespace tovik_document_view_form {

namespace offer {
struct Offer;
}
namespace reading {
struct Reading;
}

// One section of the form as the sidebar lists it.
struct SectionInfo {
    std::string title;
    std::size_t filled = 0;
    std::size_t terms = 0;
};

// The view's state (text, form, inputs, switches, picker) and one input of
// it, defined with the implementation.
struct State;
struct FieldInput;

class FormView final : public tovik_ui::View {
  public:
    // A form made out of sight reads its text but makes no inputs until it
    // is shown.
    static tovik_ui::Entity<FormView> make(tovik_document::Handle document,
                                           tovik_ui::Window& window, tovik_ui::App& app,
                                           bool in_sight = true);
    ~FormView() override;
    FormView(FormView&&) noexcept;
    FormView& operator=(FormView&&) noexcept;

    tovik_ui::Element render(tovik_ui::Window& window, tovik_ui::App& app) override;
    const tovik_document::Handle& document() const;

    // --- sections, for the sidebar
    std::vector<SectionInfo> sections() const;
    // The selected section, else the one at the top of the form.
    std::size_t active_section() const;
    // Scrolls the form to the section at the next frame.
    void select_section(std::size_t index, tovik_ui::App& app);

    // --- loading
    // Rebuilds the form from a text and the key remappings of its edit.
    void load(std::string text, std::span<const tovik_xml_patch::remap::Remap> remaps,
              tovik_ui::App& app);
    void load(std::shared_ptr<const std::string> text,
              std::span<const tovik_xml_patch::remap::Remap> remaps, tovik_ui::App& app);
    // Loads the document's text when it differs from the form's (or from the
    // one being read).
    void pull(std::span<const tovik_xml_patch::remap::Remap> remaps, tovik_ui::App& app);
    // Loads a text: a short one at once, a long one read in the background and
    // built when its reading comes back still the newest asked for; the form
    // shows that it is being read meanwhile.
    void request(std::shared_ptr<const std::string> text,
                 std::span<const tovik_xml_patch::remap::Remap> remaps, tovik_ui::App& app);

    // --- writing
    // Commits the input 200 ms after its last change.
    void schedule_commit(std::string_view key, tovik_ui::App& app);
    void commit(std::string_view key, tovik_ui::App& app);
    void create_instance(std::string_view key, std::string_view label, tovik_ui::App& app);
    void delete_instance(std::string_view key, std::string_view label, tovik_ui::App& app);
    void move_instance(std::string_view key, std::size_t to, std::string_view label,
                       tovik_ui::App& app);
    // Tries the structural edit on the form's text and hands the action to
    // the tab, asks first when values would go with it, or tells why not.
    void run(const tovik_xml_patch::Command& command, tovik_commands::meta::Meta action,
             std::string_view label, tovik_ui::App& app);
    void confirm(tovik_ui::App& app);
    void cancel(tovik_ui::App& app);

    // --- places
    std::optional<tovik_document::Anchor> anchor(std::string_view key) const;
    std::optional<std::size_t> section_of(std::string_view key) const;
    // Shows the place another view asks for: an input key, a field's form key,
    // a term id or a group id.
    void seek(std::string_view place, tovik_ui::App& app);
    // Makes the input at an offset of the text the active place.
    void locate(std::size_t offset, tovik_ui::App& app);
    void toggle_detail(std::string_view key, tovik_ui::App& app);
    // The keys arriving at an input make it the active place; leaving it for
    // another element takes the mark off it.
    void keys_arrived(std::string_view key, tovik_ui::App& app);
    void keys_left(std::shared_ptr<std::string> key);
    bool shows_field(const tovik_format_en16931::form::FormGroup& group,
                     const tovik_format_en16931::form::FormField& field) const;
    bool shows_group(const tovik_format_en16931::form::FormGroup& group) const;

    // --- the field picker
    std::vector<offer::Offer> offered(std::size_t section) const;
    void toggle_picker(std::size_t section, tovik_ui::App& app);
    // A press on a picker's button: notes whether a picker was showing, so
    // that the click that follows closes it rather than opening it again.
    void press_picker_button();
    void close_picker(tovik_ui::App& app);
    // Adds the term to the picked ones, or takes it out again.
    void toggle_picked(std::string_view term, tovik_ui::App& app);
    void take_first(tovik_ui::App& app);

    void set_show_all(bool on, tovik_ui::App& app);
    // "Build the form anyway".
    void build_anyway(tovik_ui::App& app);

    // Whether the form can be seen (its tab is the active one, or it is in a
    // window of its own). Out of sight it keeps its model but none of its
    // inputs (thousands for an invoice of a hundred lines); an edit still
    // waiting is written first. Back in sight the inputs are made again.
    void set_in_sight(bool in_sight, tovik_ui::App& app);
    bool in_sight() const;
    // How many inputs the form holds now.
    std::size_t input_count() const;

    const State& state() const { return *state_; }

  private:
    FormView();
    // Builds the form from a text and what was read from it.
    void apply(std::shared_ptr<const std::string> text, reading::Reading&& read,
               std::span<const tovik_xml_patch::remap::Remap> remaps, tovik_ui::App& app);
    // Gives every value slot of the form's fields an input: one of the last
    // build refreshed in place, else a new one for the window, watched.
    void place_inputs(const tovik_format_en16931::form::FormGroup& root,
                      const tovik_format_en16931::binding::SyntaxBinding& binding,
                      std::uint64_t generation, tovik_ui::Window& window, tovik_ui::App& app);
    void watch(FieldInput& input, tovik_ui::App& app);
    void drop_ask();
    void follow_active(std::span<const tovik_xml_patch::remap::Remap> remaps, tovik_ui::App& app);
    // The document's and the search field's events, heard through this view's
    // update.
    void subscribe(tovik_ui::App& app);
    void follow(const tovik_document::DocumentEvent& ev, tovik_ui::App& app);
    void make_active(std::string_view key, tovik_ui::App& app);
    // The input's text handed to the tab as its value (nothing when the
    // input is gone).
    void write_value(std::string_view key, tovik_ui::App& app);
    // Hands the command to the tab, holding the document until it is answered.
    void hand_over(tovik_commands::meta::Meta action, tovik_ui::App& app);

    std::unique_ptr<State> state_;
};

}  // namespace tovik_document_view_form
