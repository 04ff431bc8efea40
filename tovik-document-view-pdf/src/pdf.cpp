#include <tovik_document_view_pdf/pdf.hpp>
#include <tovik_document_view_pdf/raster.hpp>
#include <tovik_document_view_pdf/rows.hpp>

#include <tovik_designsystem/designsystem.hpp>
#include <tovik_gui_next/icon.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/parts/loader.hpp>
#include <tovik_gui_next/parts/status_bar.hpp>
#include <tovik_gui_next/parts/tooltip.hpp>
#include <tovik_gui_next/tokens.hpp>

#include <pdf_render/render.hpp>

#include <span>

namespace tovik_document_view_pdf {

using tovik_page::bar::SearchBar;
using tovik_page::bar::SearchEvent;
using tovik_ui::App;
using tovik_ui::Element;
using tovik_ui::Entity;

namespace {

std::span<const std::uint8_t> bytes_of(const std::shared_ptr<const std::string>& bytes) {
    return {reinterpret_cast<const std::uint8_t*>(bytes->data()), bytes->size()};
}

PageState outcome(std::expected<raster::Raster, std::string> result) {
    if (!result) return state::Failed{std::move(result.error())};
    return state::Page{result->scale, result->page, result->pages, std::move(result->image),
                       result->bounded};
}

}  // namespace

Entity<PdfView> PdfView::make(tovik_document::Handle document, tovik_page::Renderer renderer,
                              tovik_ui::Window& window, App& app) {
    PdfView value;
    value.search_ = SearchBar::make(window, app);
    value.document_ = std::move(document);
    value.renderer_ = renderer;
    auto view = app.insert(std::move(value), [&app](PdfView& fresh, const Entity<PdfView>& self) {
        fresh.self_ = self.downgrade();
        fresh.subscribe(app);
    });
    if (view->document_->loaded)
        app.update(view, [](PdfView& v, App& app) { v.render_page(0, app); });
    return view;
}

void PdfView::subscribe(App& app) {
    auto weak = self_;
    subscriptions_.push_back(app.subscribe<tovik_document::DocumentEvent>(
        document_, std::function<void(const tovik_document::DocumentEvent&, App&)>(
                       [weak](const tovik_document::DocumentEvent& ev, App& app) {
                           // The view shows the file as it was read, or as this
                           // program wrote it anew (a print saved over it): only
                           // a new opening or a new file counts.
                           auto self = weak.upgrade();
                           if (!self) return;
                           if (!std::holds_alternative<tovik_document::event::Opened>(ev) &&
                               (*self)->file_ == (*self)->document_->source.bytes)
                               return;
                           app.update(*self, [](PdfView& v, App& app) {
                               v.text_state_ = TextState::Unread;
                               v.render_page(0, app);
                           });
                       })));
    subscriptions_.push_back(app.subscribe<SearchEvent>(
        search_,
        std::function<void(const SearchEvent&, App&)>(tovik_ui::listener(
            weak, [](PdfView& v, const SearchEvent& ev, App& app) { v.on_search(ev, app); }))));
}

std::optional<tovik_page::strip::PagePosition> PdfView::page_position() const {
    if (const auto* p = std::get_if<state::Page>(&state_))
        return tovik_page::strip::PagePosition{p->page, p->pages};
    return std::nullopt;
}

std::optional<float> PdfView::rendered_scale() const {
    if (const auto* p = std::get_if<state::Page>(&state_)) return p->scale;
    return std::nullopt;
}

void PdfView::take(PageState next, App& app) {
    if (const auto* old = std::get_if<state::Page>(&state_); old && old->image)
        app.drop_image(old->image->id);
    state_ = std::move(next);
    if (!in_sight_) set_image_aside(app);
}

void PdfView::set_image_aside(App& app) {
    if (auto* page = std::get_if<state::Page>(&state_))
        tovik_page::set_image_aside(page->image, page->aspect, app);
}

void PdfView::set_in_sight(bool in_sight, App& app) {
    if (in_sight == in_sight_) return;
    in_sight_ = in_sight;
    if (!in_sight) {
        set_image_aside(app);
        return;
    }
    if (const auto* page = std::get_if<state::Page>(&state_); page && !page->image)
        render_page(page->page, app);
}

void PdfView::render_page(std::size_t page, App& app) {
    if (document_->source.kind != tovik_document::Kind::Pdf) {
        take(state::NoPdf{}, app);
        ++render_task_;  // a render under way is of no use any more
        return;
    }
    if (!std::holds_alternative<state::Page>(state_)) take(state::Waiting{}, app);
    file_ = document_->source.bytes;
    const std::uint64_t task = ++render_task_;
    auto work = [bytes = document_->source.bytes,
                 native = renderer_ == tovik_page::Renderer::Native,
                 scale = tovik_page::zoom::Zoom::raster(zoom_.value),
                 page] { return outcome(raster::rasterize(bytes_of(bytes), native, page, scale)); };
    app.background<PageState>(std::move(work), [weak = self_, task](PageState result, App& app) {
        auto self = weak.upgrade();
        if (!self || (*self)->render_task_ != task) {
            // A stale or orphaned raster never reaches a window's image store.
            if (auto* p = std::get_if<state::Page>(&result); p && p->image)
                app.drop_image(p->image->id);
            return;
        }
        app.update(*self, [&](PdfView& v, App& a) { v.take(std::move(result), a); });
    });
}

void PdfView::set_renderer(tovik_page::Renderer renderer, App& app) {
    if (renderer == renderer_) return;
    renderer_ = renderer;
    const auto* shown = std::get_if<state::Page>(&state_);
    render_page(shown ? shown->page : 0, app);
}

void PdfView::release(App& app) {
    take(state::Waiting{}, app);
    // Results still on their way would bring an image back: make them stale.
    ++render_task_;
}

void PdfView::find(tovik_ui::Window& window, App& app) {
    searching_ = true;
    SearchBar::focus(search_, window);
    if (text_state_ == TextState::Unread) read_text(app);
}

void PdfView::read_text(App& app) {
    if (document_->source.kind != tovik_document::Kind::Pdf) return;
    text_state_ = TextState::Reading;
    const std::uint64_t task = ++text_task_;
    using Lines = std::vector<tovik_page::search::Line>;
    auto work = [bytes = document_->source.bytes] {
        Lines lines;
        auto extracted = pdf_render::extract_text(bytes_of(bytes));
        if (!extracted) return lines;  // counts as no text
        auto physical = rows::rows(std::move(*extracted));
        lines.reserve(physical.size());
        for (auto& l : physical)
            lines.push_back(
                tovik_page::search::Line::make(l.page, l.text, std::move(l.xs), l.top, l.height));
        return lines;
    };
    app.background<Lines>(std::move(work), [weak = self_, task](Lines lines, App& app) {
        auto self = weak.upgrade();
        if (!self || (*self)->text_task_ != task) return;
        app.update(*self, [&](PdfView& v, App& a) {
            v.text_state_ = TextState::Read;
            SearchBar::set_lines(v.search_, std::move(lines), a);
        });
    });
}

void PdfView::on_search(const SearchEvent& ev, App& app) {
    if (std::holds_alternative<tovik_page::bar::event::Closed>(ev)) {
        searching_ = false;
        return;
    }
    const auto& hit = std::get<tovik_page::bar::event::Current>(ev).hit;
    const auto* shown = std::get_if<state::Page>(&state_);
    const std::size_t page = shown ? shown->page : 0;
    if (hit.page != page) render_page(hit.page, app);
    tovik_page::scroll_to(scroll_, hit);
}

void PdfView::zoom_swipe(float delta, tovik_ui::Point point, App& app) {
    const float ratio = zoom_.swipe(delta);
    if (ratio == 1.0f) return;
    tovik_page::zoom_at(scroll_, point, ratio);
    if (swipe_task_) app.cancel(*swipe_task_);
    swipe_task_ = app.after(SWIPE_SETTLE, [weak = self_](App& app) {
        auto self = weak.upgrade();
        if (!self) return;
        app.update(*self, [](PdfView& v, App& app) {
            v.swipe_task_.reset();
            const auto* shown = std::get_if<state::Page>(&v.state_);
            if (shown && tovik_page::zoom::Zoom::raster(v.zoom_.value) > shown->scale)
                v.render_page(shown->page, app);
        });
    });
}

// --- drawing

Element PdfView::render(tovik_ui::Window& window, App& app) {
    const auto t = tovik_gui_next::tokens::Tokens::current(app);
    if (const auto* page = std::get_if<state::Page>(&state_)) return page_view(*page, window, app);
    if (std::holds_alternative<state::NoPdf>(state_))
        return tovik_designsystem::note("No pages in this file", t.text[1]);
    if (const auto* failed = std::get_if<state::Failed>(&state_))
        return tovik_designsystem::note(failed->text, t.text[1]);
    return tovik_ui::div()
        .flex_col()
        .grow(1)
        .centred()
        .gap(12)
        .child([&] {
            tovik_gui_next::parts::loader::Spinner spinner;
            spinner.view = self_.id();
            return std::move(spinner).into_element();
        }())
        .child(tovik_ui::div().text_size(13).text_colour(t.text[1]).child("Rendering the PDF …"));
}

Element PdfView::page_view(const state::Page& page, tovik_ui::Window& window, App& app) {
    using tovik_gui_next::parts::status_bar::status_bar;
    using tovik_gui_next::parts::status_bar::status_item;
    const auto t = tovik_gui_next::tokens::Tokens::current(app);
    auto column = tovik_ui::div().flex_col().grow(1).shrink(1).basis(tovik_ui::px(0));
    if (searching_) {
        column.child(search_->render(window, app));
        if (text_state_ == TextState::Reading)
            column.child(tovik_ui::div()
                             .padding(tovik_ui::Edges::all(8))
                             .text_colour(t.text[1])
                             .child("Reading the text of the file …"));
    }

    auto frame = tovik_page::page_frame(page.image, zoom_.value, page.aspect).with_id("pdf-sheet");
    for (auto& box : tovik_page::highlights(search_->search(), page.page, t))
        frame.child(std::move(box));
    frame.on_scroll([weak = self_](const tovik_ui::ScrollEvent& ev, tovik_ui::Window& w, App& app) {
        if (!ev.modifiers.secondary()) return;  // the page area scrolls as usual
        ev.stop_propagation();
        auto self = weak.upgrade();
        if (!self) return;
        tovik_ui::Point at = ev.position;
        if (const auto* area = w.tree().find("pdf-page")) {
            at.x -= area->bounds.left() + 12;
            at.y -= area->bounds.top() + 12;
        }
        // A wheel turned away from the reader (content moving down) zooms in.
        app.update(*self, [&](PdfView& v, App& app) { v.zoom_swipe(-ev.pixels_y(), at, app); });
    });
    column.child(scroll_.area("pdf-page", zoom_.value, std::move(frame)));

    auto bar = status_bar(t);
    bar.child(tovik_page::bar::fitting([&](tovik_page::bar::Room room) {
        std::vector<Element> items;
        if (auto self = self_.upgrade())
            for (auto& e : tovik_page::bar::controls("pdf", *self, app, room))
                items.push_back(std::move(e));
        if (page.bounded) {
            // Short of room the note keeps only its icon, its words in the tooltip.
            if (room == tovik_page::bar::Room::Full)
                items.push_back(
                    status_item(t, "Page too large: drawn less sharp").with_id("pdf-bounded"));
            else
                items.push_back(tovik_ui::div()
                                    .with_id("pdf-bounded")
                                    .fixed()
                                    .child(tovik_gui_next::icon::at(
                                        tovik_gui_next::icon::Icon::TriangleAlert, t.text[2], 12))
                                    .tooltip(tovik_gui_next::parts::tooltip::Tip::text_builder(
                                        "Page too large: drawn less sharp")));
        }
        return items;
    }));
    column.child(std::move(bar));
    return column;
}

}  // namespace tovik_document_view_pdf
