#pragma once

// The print-template view of a tab: a tile with a live preview for every
// built-in print template, and below them editors for the fields of the chosen
// template. Everything done here goes into the tab's print configuration.

#include <tovik_document/document.hpp>
#include <tovik_document_view_printtemplate/config.hpp>
#include <tovik_document_view_printtemplate/preview.hpp>
#include <tovik_page/page.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/input.hpp>
#include <tovik_ui/window.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tovik_document_view_printtemplate {

// The editor of one field that is no switch: a single-line input, or for a
// multi-line field a text area growing from 1 to 4 rows.
struct FieldInput {
    tovik_ui::Entity<tovik_ui::TextInput> state;
    std::string key;
    std::string label;
    std::optional<std::string> default_value;
    morvelpdf_pdf::theme::FieldKind kind = morvelpdf_pdf::theme::FieldKind::Text;
    tovik_ui::Subscription subscription;
    // Why the last file chosen through the pick button was not taken.
    std::optional<std::string> refusal;

    bool area() const { return state->multi_line(); }
};

// The placeholder of a field's editor: its default, else "#rrggbb" for a
// colour, "path to an image file" for an image and "empty" for the rest.
std::string placeholder(const ThemeField& field);

class PrintTemplateView final : public tovik_ui::View {
  public:
    static tovik_ui::Entity<PrintTemplateView> make(tovik_document::Handle document,
                                                    tovik_ui::Entity<PrintConfig> config,
                                                    tovik_page::Renderer renderer,
                                                    tovik_ui::Window& window, tovik_ui::App& app);
    tovik_ui::Element render(tovik_ui::Window& window, tovik_ui::App& app) override;

    // Builds the editors anew when another template is chosen; keeps them
    // (and what they hold) while the same one stays chosen.
    void sync_inputs(tovik_ui::App& app);
    // Gives back every preview image; the shell calls it when the tab closes.
    void release(tovik_ui::App& app);
    // The pick button of an image field: the file chosen in the open dialog
    // becomes the field's value when it is an image the templates take.
    void pick(std::string key, tovik_ui::App& app);

    const std::vector<FieldInput>& inputs() const { return inputs_; }
    const FieldInput* input(std::string_view key) const;
    const std::map<std::string, preview::Preview, std::less<>>& previews() const {
        return previews_;
    }
    bool native() const { return native_; }
    bool has_text() const { return has_text_; }
    bool stale() const { return stale_; }
    // Whether a refresh is waiting for its delay or making previews.
    bool refreshing() const { return task_.running; }
    // What makes the preview pictures (tests put their own).
    void set_typesetter(preview::Typesetter typesetter) { typesetter_ = std::move(typesetter); }

  private:
    struct Candidate {
        const Theme* theme;
        tovik_print_core::setup::PrintSetup setup;
    };
    // The pending preview work: a newer refresh replaces it, and the results
    // of a replaced one are dropped.
    struct Task {
        std::uint64_t generation = 0;
        std::optional<tovik_ui::TimerId> timer;
        bool running = false;
    };

    void check(tovik_ui::App& app);
    void refresh(std::vector<Candidate> candidates, std::shared_ptr<const std::string> text,
                 tovik_ui::App& app);
    // One refresh under way: its previews to make, the text they are made
    // from, the next to start and how many are being made.
    struct Run {
        std::vector<Candidate> candidates;
        std::shared_ptr<const std::string> text;
        std::size_t next = 0;
        std::size_t in_flight = 0;
    };
    // Drops the pending preview work: its timer, and the results of jobs
    // already running.
    void cancel(tovik_ui::App& app);
    void start_job(std::uint64_t generation, std::shared_ptr<Run> run, tovik_ui::App& app);
    void keep(const Theme& theme, preview::Preview preview, tovik_ui::App& app);
    // The configuration's and the document's events, heard through this
    // view's update.
    void subscribe(tovik_ui::App& app);
    void follow(const tovik_document::DocumentEvent& event);
    // What the tiles go by: whether there is text to preview, as the pending
    // check will find it.
    bool shows_text() const;
    tovik_ui::Element render_tile(const Theme& theme, tovik_ui::Window& window,
                                  tovik_ui::App& app) const;
    tovik_ui::Element render_field(const ThemeField& field, tovik_ui::Window& window,
                                   tovik_ui::App& app) const;

    std::vector<FieldInput> inputs_;
    std::vector<tovik_ui::Subscription> subscriptions_;
    Task task_;
    tovik_document::Handle document_;
    tovik_ui::Entity<PrintConfig> config_;
    std::map<std::string, preview::Preview, std::less<>> previews_;
    tovik_ui::ScrollHandle scroll_;
    std::shared_ptr<const std::string> text_;
    std::optional<std::string> built_for_;
    bool native_ = false;
    bool has_text_ = false;
    bool stale_ = true;
    tovik_ui::WeakEntity<PrintTemplateView> self_;
    preview::Typesetter typesetter_ = preview::typeset;
};

}  // namespace tovik_document_view_printtemplate
