#pragma once

// The print view of a tab: the invoice typeset with the tab's print
// configuration into a PDF/A-3 in the background, shown one page at a time with
// clickable business-term marks, searched with find in page, zoomed and turned
// with the page tools, and saved. It typesets again 700 ms after the last
// change of the text or the configuration.

#include <tovik_document/document.hpp>
#include <tovik_document_view_printtemplate/printtemplate.hpp>
#include <tovik_page/bar.hpp>
#include <tovik_page/page.hpp>

#include <morvelpdf_pdf/marks.hpp>
#include <morvelpdf_pdf/render.hpp>
#include <tovik_print_core/setup.hpp>

#include <tovik_gui_next/motion/tween.hpp>
#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/window.hpp>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace tovik_document_view_print {

// Quiet time after the last change of the text or the configuration.
inline constexpr std::chrono::milliseconds RETYPESET{700};
// A typesetting run of a shown print that takes longer than this shows, over
// the old pages, that a new print is on its way.
inline constexpr std::chrono::milliseconds SLOW_PRINT{500};

using Pdf = std::shared_ptr<const std::vector<std::uint8_t>>;

// The shown result of one typesetting run.
struct Print {
    std::vector<morvelpdf_pdf::marks::Mark> marks;
    Pdf pdf;
    // The portable renderer's copy of `pdf`: the same pages without the
    // colour profiles that draw them no differently on screen.
    Pdf screen;
    std::shared_ptr<const tovik_ui::RenderImage> image;
    std::size_t page = 0;
    std::size_t pages = 0;
    float scale = 0;
    // Width over height of the page last rasterised: the frame keeps its
    // shape while the raster is set aside.
    float aspect = 0;
};

namespace state {
struct Loading {};
struct NoInvoice {};
struct Typesetting {};
struct Ready {
    Print print;
};
struct Failed {
    std::string text;
};
}  // namespace state
using PrintState =
    std::variant<state::Loading, state::NoInvoice, state::Typesetting, state::Ready, state::Failed>;

namespace render {
// The business-term id of a form key: the part after the last "/", cut before
// the first "#"; a key without "/" whole.
std::string term_of(std::string_view key);
// The tooltip of a mark: "{name} ({id})", or the id alone without a name.
std::string mark_tip(std::string_view key);
}  // namespace render

// The directory and the file name the save dialog offers for a document.
std::pair<std::filesystem::path, std::string> suggested_path(const tovik_document::Document& d);

class PrintView final : public tovik_ui::View, public tovik_page::strip::Paged {
  public:
    using Config = tovik_ui::Entity<tovik_document_view_printtemplate::PrintConfig>;
    // The document's text as it was when the run started (shared with the
    // document, not copied) and the set-up to typeset it with.
    using Job = std::pair<tovik_document::SharedText, tovik_print_core::setup::PrintSetup>;

    static tovik_ui::Entity<PrintView> make(tovik_document::Handle document, Config config,
                                            tovik_page::Renderer renderer, tovik_ui::Window& window,
                                            tovik_ui::App& app);

    tovik_ui::Element render(tovik_ui::Window& window, tovik_ui::App& app) override;

    // The paged interface. Its calls and the ones below that change the view
    // run inside the view's update, which tells its observers.
    std::optional<tovik_page::strip::PagePosition> page_position() const override;
    float zoom() const override { return zoom_.value; }
    void set_zoom(float factor) override { zoom_.value = factor; }
    std::optional<float> rendered_scale() const override;
    void redraw(std::size_t page, tovik_ui::App& app) override { show_page(page, app); }
    void find(tovik_ui::Window& window, tovik_ui::App& app) override;
    void set_renderer(tovik_page::Renderer renderer, tovik_ui::App& app) override;
    void release(tovik_ui::App& app) override;

    // Schedules a typesetting run after `delay`; a newer one replaces it.
    void print(std::chrono::milliseconds delay, tovik_ui::App& app);
    // The text and set-up to typeset, or nothing (the state says why).
    std::optional<Job> job(tovik_ui::App& app);
    // Rasterises a page of the shown print. While a typesetting run is
    // pending, the request waits for its print.
    void show_page(std::size_t page, tovik_ui::App& app);
    // Asks for a path and writes the shown print there; while a typesetting
    // run is pending, the print it makes.
    void save(tovik_ui::App& app);
    // Whether the view can be seen (its tab is the active one, or it is in a
    // window of its own). Out of sight it keeps no page raster (megabytes a
    // page); back in sight it rasterises the page it was on again.
    // In sight it also holds its print's theme in view (`InView`), out of
    // sight it holds none.
    void set_in_sight(bool in_sight, tovik_ui::App& app);
    bool in_sight() const { return in_sight_; }
    // The theme held in view, if any.
    std::optional<std::string_view> held_in_view() const {
        if (!in_view_) return std::nullopt;
        return in_view_->theme();
    }

    const PrintState& state() const { return state_; }
    const Print* shown() const;
    bool busy() const { return busy_; }
    bool typesetting_pending() const { return pending_; }
    // A typesetting run has been under way for longer than `SLOW_PRINT` and
    // its print has not come yet.
    bool print_on_its_way() const { return on_its_way_; }
    bool searching() const { return searching_; }
    bool find_open() const { return searching_; }
    tovik_page::Renderer renderer() const { return renderer_; }
    const tovik_document::Handle& document() const { return document_; }
    const tovik_ui::Entity<tovik_page::bar::SearchBar>& search() const { return search_; }
    tovik_page::PageScroll& scroll() { return scroll_; }
    const std::string& sheet() const { return sheet_; }

  private:
    // The document's events, the configuration's and the find bar's, heard
    // through this view's update.
    void subscribe(tovik_ui::App& app);
    void run(tovik_ui::App& app);
    void go_on_after_run(tovik_ui::App& app);
    // Marks the print as on its way once the run `task` has typeset for
    // `SLOW_PRINT`; the end of a run takes the mark away.
    void watch_run(std::uint64_t task, tovik_ui::App& app);
    void stop_watching(tovik_ui::App& app);
    void read_lines(tovik_ui::App& app);
    void set_state(PrintState next, tovik_ui::App& app);
    // Gives the shown print's raster back, keeping the page's shape.
    void set_raster_aside(tovik_ui::App& app);
    void hold_in_view(const tovik_print_core::setup::PrintSetup& setup);
    void raster(std::size_t page, tovik_ui::App& app);
    void write_to(Pdf pdf, tovik_ui::App& app);
    void on_search(const tovik_page::bar::SearchEvent& ev, tovik_ui::App& app);
    tovik_ui::Element page_view(const Print& print, tovik_ui::Window& window, tovik_ui::App& app);

    std::vector<tovik_ui::Subscription> subscriptions_;
    std::optional<Job> last_;
    PrintState state_;
    // Two slots: the typesetting run (its timer and its generation) and the
    // page raster; a raster asked for while a run is pending waits for it.
    std::optional<tovik_ui::TimerId> run_timer_;
    std::uint64_t run_task_ = 0;
    std::uint64_t raster_task_ = 0;
    bool pending_ = false;
    std::optional<tovik_ui::TimerId> slow_timer_;
    bool on_its_way_ = false;
    std::optional<std::size_t> waiting_page_;
    bool waiting_save_ = false;
    std::string sheet_;
    tovik_document::Handle document_;
    Config config_;
    tovik_ui::Entity<tovik_page::bar::SearchBar> search_;
    tovik_page::PageScroll scroll_;
    tovik_page::zoom::Zoom zoom_;
    tovik_page::Renderer renderer_ = tovik_page::Renderer::Portable;
    bool busy_ = false;
    bool searching_ = false;
    bool in_sight_ = true;
    // The print's theme kept in view while the view has a print to show.
    std::optional<morvelpdf_pdf::InView> in_view_;
    tovik_ui::WeakEntity<PrintView> self_;
};

}  // namespace tovik_document_view_print
