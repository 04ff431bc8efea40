#pragma once

// The PDF view of a tab: the PDF the document was opened from, as it was read,
// one page at a time as an image rasterised in the background, zoomed with the
// page tools and the Ctrl-wheel gesture, with find in page over its text. A
// document that is not a PDF shows no pages.

#include <tovik_document/document.hpp>
#include <tovik_page/bar.hpp>
#include <tovik_page/page.hpp>

#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/window.hpp>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace tovik_document_view_pdf {

// Quiet time after the last zoom gesture before a sharper image is drawn.
inline constexpr std::chrono::milliseconds SWIPE_SETTLE{150};

namespace state {
// No page yet: the document is not loaded, or a render is under way.
struct Waiting {};
// The document is not a PDF.
struct NoPdf {};
// A rendered page is shown.
struct Page {
    float scale = 0;  // raster scale asked for
    std::size_t page = 0;
    std::size_t pages = 0;
    std::shared_ptr<const tovik_ui::RenderImage> image;
    bool bounded = false;  // drawn less sharp to stay under the raster bound
    // Width over height of the page: the frame keeps its shape while the
    // image is set aside.
    float aspect = 0;
};
// The last render failed.
struct Failed {
    std::string text;
};
}  // namespace state
using PageState = std::variant<state::Waiting, state::NoPdf, state::Page, state::Failed>;

enum class TextState : unsigned char { Unread, Reading, Read };

class PdfView final : public tovik_ui::View, public tovik_page::strip::Paged {
  public:
    static tovik_ui::Entity<PdfView> make(tovik_document::Handle document,
                                          tovik_page::Renderer renderer, tovik_ui::Window& window,
                                          tovik_ui::App& app);

    tovik_ui::Element render(tovik_ui::Window& window, tovik_ui::App& app) override;

    // The paged interface.
    std::optional<tovik_page::strip::PagePosition> page_position() const override;
    float zoom() const override { return zoom_.value; }
    void set_zoom(float factor) override { zoom_.value = factor; }
    std::optional<float> rendered_scale() const override;
    void redraw(std::size_t page, tovik_ui::App& app) override { render_page(page, app); }
    void find(tovik_ui::Window& window, tovik_ui::App& app) override;
    void set_renderer(tovik_page::Renderer renderer, tovik_ui::App& app) override;
    void release(tovik_ui::App& app) override;

    // Starts rendering a page at the raster scale of the current zoom; only
    // the latest request is ever shown.
    void render_page(std::size_t page, tovik_ui::App& app);
    // Starts reading the text of the PDF for find in page, once per opening.
    void read_text(tovik_ui::App& app);
    // A zoom gesture of strength `delta` around `point` (relative to the page
    // area's viewport).
    void zoom_swipe(float delta, tovik_ui::Point point, tovik_ui::App& app);
    // Whether the view can be seen (its tab is the active one, or it is in a
    // window of its own). Out of sight it keeps no page image; back in sight
    // it renders the page it was on again.
    void set_in_sight(bool in_sight, tovik_ui::App& app);
    bool in_sight() const { return in_sight_; }

    const tovik_document::Handle& document() const { return document_; }
    const PageState& state() const { return state_; }
    TextState text_state() const { return text_state_; }
    bool searching() const { return searching_; }
    bool find_open() const { return searching_; }
    tovik_page::Renderer renderer() const { return renderer_; }
    const tovik_ui::Entity<tovik_page::bar::SearchBar>& search() const { return search_; }
    tovik_page::PageScroll& scroll() { return scroll_; }

  private:
    // Follows the document's openings and the find bar's hits and closing.
    void subscribe(tovik_ui::App& app);
    void take(PageState next, tovik_ui::App& app);
    // Gives the shown page's image back, keeping the page's shape.
    void set_image_aside(tovik_ui::App& app);
    void on_search(const tovik_page::bar::SearchEvent& ev, tovik_ui::App& app);
    tovik_ui::Element page_view(const state::Page& page, tovik_ui::Window& window,
                                tovik_ui::App& app);

    std::vector<tovik_ui::Subscription> subscriptions_;
    PageState state_;
    bool in_sight_ = true;
    // Task slots: a newer request makes the older one's result stale.
    std::uint64_t render_task_ = 0;
    std::uint64_t text_task_ = 0;
    std::optional<tovik_ui::TimerId> swipe_task_;
    tovik_document::Handle document_;
    // The file the pages were last drawn from.
    std::shared_ptr<const std::string> file_;
    tovik_ui::Entity<tovik_page::bar::SearchBar> search_;
    tovik_page::PageScroll scroll_;
    tovik_page::zoom::Zoom zoom_;
    tovik_page::Renderer renderer_ = tovik_page::Renderer::Portable;
    bool searching_ = false;
    TextState text_state_ = TextState::Unread;
    tovik_ui::WeakEntity<PdfView> self_;
};

}  // namespace tovik_document_view_pdf
