#include <tovik_document_view_print/print.hpp>

#include <tovik_document_view_pdf/raster.hpp>

#include <morvelpdf_pdf/render.hpp>
#include <tovik_document/file.hpp>
#include <tovik_format_en16931/label.hpp>

#include <tovik_common/utf8.hpp>
#include <tovik_designsystem/designsystem.hpp>
#include <tovik_gui_next/hover.hpp>
#include <tovik_gui_next/icon.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/parts/loader.hpp>
#include <tovik_gui_next/parts/notice.hpp>
#include <tovik_gui_next/parts/status_bar.hpp>
#include <tovik_gui_next/parts/tooltip.hpp>
#include <tovik_gui_next/tokens.hpp>

#include <fmt/format.h>

#include <span>

namespace tovik_document_view_print {

namespace fs = std::filesystem;
using tovik_page::bar::SearchBar;
using tovik_page::bar::SearchEvent;
using tovik_print_core::setup::PrintSetup;
using tovik_ui::App;
using tovik_ui::Element;
using tovik_ui::Entity;

namespace render {

std::string term_of(std::string_view key) {
    if (const auto slash = key.rfind('/'); slash != std::string_view::npos)
        key = key.substr(slash + 1);
    if (const auto hash = key.find('#'); hash != std::string_view::npos) key = key.substr(0, hash);
    return std::string(key);
}

std::string mark_tip(std::string_view key) {
    const std::string term = term_of(key);
    if (const auto name = tovik_format_en16931::label::name(term))
        return fmt::format("{} ({})", *name, term);
    return term;
}

}  // namespace render

std::pair<fs::path, std::string> suggested_path(const tovik_document::Document& d) {
    const fs::path& path = d.source.path;
    fs::path dir = path.parent_path();
    if (dir.empty()) dir = tovik_document::file::start_directory();
    const std::string raw = path.stem().string();
    std::string stem;
    for (std::size_t pos = 0; pos < raw.size();) {
        const char32_t c = tovik_common::utf8::next_loose(raw, pos);
        const bool surrogate = c >= 0xD800 && c < 0xE000;
        tovik_common::utf8::append(stem,
                                   surrogate || c > 0x10FFFF ? tovik_common::utf8::REPLACEMENT : c);
    }
    if (stem.empty()) stem = "rechnung";
    return {dir, fmt::format("{}.pdf", stem)};
}

namespace {

std::span<const std::uint8_t> bytes_of(const Pdf& pdf) { return {pdf->data(), pdf->size()}; }

void drop(const std::shared_ptr<const tovik_ui::RenderImage>& image, App& app) {
    if (image) app.drop_image(image->id);
}

// What a typesetting run hands back to the view: the print with its first
// page. Its text lines follow (`search_lines`), so the page is shown without
// waiting for them.
using Typeset = std::expected<Print, std::string>;

// What the page rasters draw: the print itself for the native renderer, the
// portable one's copy otherwise.
const Pdf& drawn(const Print& print, bool native) { return native ? print.pdf : print.screen; }

// The print with the page `page` drawn (the last one when it has fewer), so
// that a print made again after an edit stays on the page the view was on;
// typeset for the view's hold `in_view` (0 for none).
Typeset typeset(const PrintView::Job& job, bool native, float scale, std::size_t page,
                std::uint64_t in_view) {
    const morvelpdf_pdf::InView::Typesetting held(in_view);
    auto marked = job.second.render(*job.first, tovik_print_core::setup::read_file,
                                    morvelpdf_pdf::Lines::Later);
    if (!marked) return std::unexpected(std::move(marked.error()));
    Print print{std::move(marked->marks), nullptr, nullptr, nullptr, 0, 0, scale};
    print.screen =
        std::make_shared<const std::vector<std::uint8_t>>(morvelpdf_pdf::for_screen(marked->pdf));
    print.pdf = std::make_shared<const std::vector<std::uint8_t>>(std::move(marked->pdf));
    auto raster = tovik_document_view_pdf::raster::rasterize(bytes_of(drawn(print, native)), native,
                                                             page, scale);
    if (!raster) return std::unexpected(std::move(raster.error()));
    print.image = std::move(raster->image);
    print.page = raster->page;
    print.pages = raster->pages;
    return print;
}

// The find-in-page lines of a print; none when its text cannot be read.
std::optional<std::vector<tovik_page::search::Line>> search_lines(const Pdf& pdf) {
    auto read = morvelpdf_pdf::text_lines(bytes_of(pdf));
    if (!read) return std::nullopt;
    std::vector<tovik_page::search::Line> lines;
    lines.reserve(read->size());
    for (auto& l : *read)
        lines.push_back(
            tovik_page::search::Line::make(l.page, l.text, std::move(l.xs), l.top, l.height));
    return lines;
}

// The page area with the loader standing over its top: the old pages stay
// readable, and reachable by the pointer, beneath it.
Element on_its_way(Element pages, const tovik_gui_next::tokens::Tokens& t,
                   tovik_ui::EntityId view) {
    tovik_gui_next::parts::loader::Spinner spinner;
    spinner.view = view;
    auto mark = tovik_ui::div()
                    .with_id("print-loader")
                    .flex_row()
                    .items(tovik_ui::Align::Center)
                    .gap(8)
                    .padding({6, 12, 6, 10})
                    .rounded(8)
                    .bg(t.surface[5])
                    .border(tovik_ui::Edges::all(1), t.edge(0.1f))
                    .shadow(tovik_gui_next::parts::large_shadow())
                    .text_size(12)
                    .text_colour(t.text[1])
                    .child(std::move(spinner).into_element())
                    .child("being typeset again …");
    return tovik_ui::div()
        .flex_col()
        .grow(1)
        .shrink(1)
        .basis(tovik_ui::px(0))
        .child(std::move(pages))
        .child(tovik_ui::div()
                   .absolute()
                   .top(tovik_ui::px(16))
                   .left(tovik_ui::px(0))
                   .right(tovik_ui::px(0))
                   .flex_row()
                   .justify(tovik_ui::Justify::Center)
                   .child(std::move(mark)));
}

}  // namespace

Entity<PrintView> PrintView::make(tovik_document::Handle document, Config config,
                                  tovik_page::Renderer renderer, tovik_ui::Window& window,
                                  App& app) {
    PrintView value;
    value.search_ = SearchBar::make(window, app);
    value.document_ = std::move(document);
    value.config_ = std::move(config);
    value.renderer_ = renderer;
    auto view =
        app.insert(std::move(value), [&app](PrintView& fresh, const Entity<PrintView>& self) {
            fresh.self_ = self.downgrade();
            fresh.sheet_ = fmt::format("print-sheet-{}", self.id());
            fresh.subscribe(app);
        });
    if (view->document_->loaded)
        app.update(view,
                   [](PrintView& v, App& app) { v.print(std::chrono::milliseconds(0), app); });
    return view;
}

void PrintView::subscribe(App& app) {
    using tovik_document::DocumentEvent;
    using tovik_document_view_printtemplate::PrintConfigEvent;
    subscriptions_.push_back(app.subscribe<DocumentEvent>(
        document_,
        std::function<void(const DocumentEvent&, App&)>(
            [weak = self_](const DocumentEvent& ev, App& app) {
                // Only an opening and a write change what is printed; the
                // document's other events (the active place moving, a form to
                // show, a command run) leave the view as it is.
                const bool opened = std::holds_alternative<tovik_document::event::Opened>(ev);
                if (!opened && !std::holds_alternative<tovik_document::event::Written>(ev)) return;
                auto self = weak.upgrade();
                if (!self) return;
                app.update(*self, [opened](PrintView& v, App& app) {
                    if (opened) {
                        v.print(std::chrono::milliseconds(0), app);
                        return;
                    }
                    v.busy_ = true;
                    v.print(RETYPESET, app);
                });
            })));
    subscriptions_.push_back(app.subscribe<PrintConfigEvent>(
        config_, std::function<void(const PrintConfigEvent&, App&)>(
                     tovik_ui::listener(self_, [](PrintView& v, const PrintConfigEvent&, App& app) {
                         v.busy_ = true;
                         v.print(RETYPESET, app);
                     }))));
    subscriptions_.push_back(app.subscribe<SearchEvent>(
        search_,
        std::function<void(const SearchEvent&, App&)>(tovik_ui::listener(
            self_, [](PrintView& v, const SearchEvent& ev, App& app) { v.on_search(ev, app); }))));
}

const Print* PrintView::shown() const {
    if (const auto* ready = std::get_if<state::Ready>(&state_)) return &ready->print;
    return nullptr;
}

std::optional<tovik_page::strip::PagePosition> PrintView::page_position() const {
    if (const Print* p = shown()) return tovik_page::strip::PagePosition{p->page, p->pages};
    return std::nullopt;
}

std::optional<float> PrintView::rendered_scale() const {
    if (const Print* p = shown()) return p->scale;
    return std::nullopt;
}

void PrintView::set_state(PrintState next, App& app) {
    if (const Print* old = shown()) drop(old->image, app);
    state_ = std::move(next);
    if (!shown()) last_.reset();
}

// --- typesetting

void PrintView::print(std::chrono::milliseconds delay, App& app) {
    pending_ = true;
    const std::uint64_t task = ++run_task_;
    if (run_timer_) app.cancel(*run_timer_);
    run_timer_.reset();
    auto go = [weak = self_, task](App& app) {
        auto self = weak.upgrade();
        if (!self || (*self)->run_task_ != task) return;
        app.update(*self, [](PrintView& v, App& app) { v.run(app); });
    };
    if (delay.count() == 0)
        app.spawn(std::move(go));
    else
        run_timer_ = app.after(delay, std::move(go));
}

std::optional<PrintView::Job> PrintView::job(App& app) {
    if (!document_->loaded) {
        set_state(state::Loading{}, app);
        return std::nullopt;
    }
    if (document_->text().empty()) {
        set_state(state::NoInvoice{}, app);
        return std::nullopt;
    }
    std::optional<PrintSetup> setup = config_->setup();
    if (!setup) {
        set_state(state::Failed{"No template chosen"}, app);
        return std::nullopt;
    }
    if (!shown()) set_state(state::Typesetting{}, app);
    return Job{document_->shared_text(), std::move(*setup)};
}

void PrintView::run(App& app) {
    run_timer_.reset();
    auto next = job(app);
    if (!next) {
        go_on_after_run(app);
        return;
    }
    if (last_ && (last_->first == next->first || *last_->first == *next->first) &&
        last_->second.eq(next->second)) {
        busy_ = false;
        go_on_after_run(app);
        return;
    }
    const std::uint64_t task = run_task_;
    hold_in_view(next->second);
    watch_run(task, app);
    auto work = [job = *next, native = renderer_ == tovik_page::Renderer::Native,
                 scale = tovik_page::zoom::Zoom::raster(zoom_.value),
                 page = shown() ? shown()->page : std::size_t{0},
                 in_view = in_view_ ? in_view_->id() : 0] {
        return typeset(job, native, scale, page, in_view);
    };
    app.background<Typeset>(std::move(work), [weak = self_, task, job = std::move(*next)](
                                                 Typeset outcome, App& app) mutable {
        auto self = weak.upgrade();
        if (!self || (*self)->run_task_ != task) {
            if (outcome) drop(outcome->image, app);
            return;
        }
        app.update(*self, [&](PrintView& v, App& a) {
            if (outcome) {
                v.set_state(state::Ready{std::move(*outcome)}, a);
                if (!v.in_sight_) v.set_raster_aside(a);
                v.last_ = std::move(job);
                v.read_lines(a);
            } else {
                v.set_state(state::Failed{std::move(outcome.error())}, a);
            }
            v.busy_ = false;
            v.go_on_after_run(a);
        });
    });
}

// The text lines of the shown print, read in the background once its first
// page is shown; they replace the search bar's lines while that print is
// still shown, and a print whose text cannot be read leaves them as they are.
void PrintView::read_lines(App& app) {
    const Print* p = shown();
    if (!p) return;
    using Lines = std::optional<std::vector<tovik_page::search::Line>>;
    app.background<Lines>([pdf = p->pdf] { return search_lines(pdf); },
                          [weak = self_, pdf = p->pdf](Lines lines, App& app) {
                              auto self = weak.upgrade();
                              if (!self || !lines) return;
                              const Print* now = (*self)->shown();
                              if (!now || now->pdf != pdf) return;
                              SearchBar::set_lines((*self)->search_, std::move(*lines), app);
                          });
}

// A run ended (stored, skipped or stopped in `job`): what waited for it goes on
// with the print now shown, or is dropped without one.
void PrintView::go_on_after_run(App& app) {
    pending_ = false;
    stop_watching(app);
    const auto page = std::exchange(waiting_page_, std::nullopt);
    const bool save_now = std::exchange(waiting_save_, false);
    if (const Print* p = shown()) {
        if (page && *page != p->page) raster(*page, app);
        if (save_now) write_to(p->pdf, app);
    }
}

// A run replaced by a newer one before it showed the mark leaves the
// watching to the newer run; one that showed it keeps it up until a run ends,
// as a new print is still on its way.
void PrintView::watch_run(std::uint64_t task, App& app) {
    if (slow_timer_) app.cancel(*slow_timer_);
    slow_timer_ = app.after(SLOW_PRINT, [weak = self_, task](App& app) {
        auto self = weak.upgrade();
        if (!self || (*self)->run_task_ != task || !(*self)->pending_) return;
        app.update(*self, [](PrintView& v, App&) {
            v.slow_timer_.reset();
            v.on_its_way_ = true;
        });
    });
}

void PrintView::stop_watching(App& app) {
    if (slow_timer_) app.cancel(*slow_timer_);
    slow_timer_.reset();
    on_its_way_ = false;
}

// --- pages

void PrintView::show_page(std::size_t page, App& app) {
    if (pending_) {
        waiting_page_ = page;
        return;
    }
    if (!shown()) return;
    raster(page, app);
}

void PrintView::raster(std::size_t page, App& app) {
    const Pdf pdf = shown()->pdf;
    const bool native = renderer_ == tovik_page::Renderer::Native;
    const std::uint64_t task = ++raster_task_;
    const float scale = tovik_page::zoom::Zoom::raster(zoom_.value);
    auto work = [source = drawn(*shown(), native), native, page, scale] {
        return tovik_document_view_pdf::raster::rasterize(bytes_of(source), native, page, scale);
    };
    using Result = std::expected<tovik_document_view_pdf::raster::Raster, std::string>;
    app.background<Result>(std::move(work), [weak = self_, task, pdf](Result result, App& app) {
        auto self = weak.upgrade();
        const Print* now = self ? (*self)->shown() : nullptr;
        if (!self || (*self)->raster_task_ != task || !now || now->pdf != pdf) {
            if (result) drop(result->image, app);
            return;
        }
        app.update(*self, [&](PrintView& v, App& a) {
            if (!result) {
                v.set_state(state::Failed{std::move(result.error())}, a);
                return;
            }
            Print& p = std::get<state::Ready>(v.state_).print;
            drop(p.image, a);
            p.image = std::move(result->image);
            p.page = result->page;
            p.pages = result->pages;
            p.scale = result->scale;
            if (!v.in_sight_) v.set_raster_aside(a);
        });
    });
}

void PrintView::set_raster_aside(App& app) {
    if (auto* ready = std::get_if<state::Ready>(&state_))
        tovik_page::set_image_aside(ready->print.image, ready->print.aspect, app);
}

// The typesetting process keeps its memo of this print across the pauses
// between edits while the view shows it; a view out of sight (a tab behind
// another) holds nothing, so that its process rests as any other.
void PrintView::hold_in_view(const tovik_print_core::setup::PrintSetup& setup) {
    const auto* theme = setup.template_;
    if (!in_sight_ || !theme) return;
    if (!in_view_ || in_view_->theme() != theme->id) in_view_.emplace(std::string(theme->id));
}

void PrintView::set_in_sight(bool in_sight, App& app) {
    if (in_sight == in_sight_) return;
    in_sight_ = in_sight;
    if (!in_sight) {
        in_view_.reset();
        set_raster_aside(app);
        return;
    }
    if (last_) hold_in_view(last_->second);
    // A run under way brings its own raster.
    if (const Print* p = shown(); p && !p->image && !pending_) raster(p->page, app);
}

void PrintView::set_renderer(tovik_page::Renderer renderer, App& app) {
    if (renderer == renderer_) return;
    renderer_ = renderer;
    if (const Print* p = shown()) show_page(p->page, app);
}

void PrintView::release(App& app) {
    set_state(state::Loading{}, app);
    in_view_.reset();
    // Nothing on its way may bring a print or an image back after the tab closed.
    ++run_task_;
    ++raster_task_;
    if (run_timer_) app.cancel(*run_timer_);
    run_timer_.reset();
    pending_ = false;
    stop_watching(app);
    waiting_page_.reset();
    waiting_save_ = false;
}

// --- find

void PrintView::find(tovik_ui::Window& window, App&) {
    searching_ = true;
    SearchBar::focus(search_, window);
}

void PrintView::on_search(const SearchEvent& ev, App& app) {
    if (std::holds_alternative<tovik_page::bar::event::Closed>(ev)) {
        searching_ = false;
        return;
    }
    const auto& hit = std::get<tovik_page::bar::event::Current>(ev).hit;
    const Print* p = shown();
    if (hit.page != (p ? p->page : 0)) show_page(hit.page, app);
    tovik_page::scroll_to(scroll_, hit);
}

// --- saving

void PrintView::save(App& app) {
    // The print is made from the text with what was typed a moment ago in it:
    // once that has landed, its typesetting run is the pending one.
    if (document_->unsettled()) {
        tovik_document::Document::settle(document_, app, [weak = self_](App& app) {
            app.spawn([weak](App& app) {
                if (auto v = weak.upgrade())
                    app.update(*v, [](PrintView& v, App& app) { v.save(app); });
            });
        });
        return;
    }
    if (pending_) {
        waiting_save_ = true;
        return;
    }
    if (const Print* p = shown()) write_to(p->pdf, app);
}

void PrintView::write_to(Pdf pdf, App& app) {
    auto [dir, name] = suggested_path(document_.get());
    tovik_document::file::ask_write(
        app, std::move(dir), std::move(name),
        [weak = self_, pdf = std::move(pdf)](std::optional<fs::path> path, App& app) {
            if (!path) return;
            std::string bytes(pdf->begin(), pdf->end());
            auto written = tovik_document::file::write(*path, bytes);
            if (written) {
                // Saved over the tab's own file (the hybrid it was opened
                // from) or another tab's: that tab now holds this print.
                tovik_document::Document::wrote(app, *path, bytes, written->stamp);
                return;
            }
            auto self = weak.upgrade();
            if (!self) return;
            app.update(*self, [&](PrintView& v, App& a) {
                v.set_state(state::Failed{std::move(written.error())}, a);
            });
        });
}

// --- drawing

Element PrintView::render(tovik_ui::Window& window, App& app) {
    const auto t = tovik_gui_next::tokens::Tokens::current(app);
    auto waiting = [&](const char* text) {
        tovik_gui_next::parts::loader::Spinner spinner;
        spinner.view = self_.id();
        return tovik_ui::div()
            .flex_col()
            .grow(1)
            .centred()
            .gap(12)
            .child(std::move(spinner).into_element())
            .child(tovik_ui::div().text_size(13).text_colour(t.text[1]).child(text));
    };
    Element out;
    if (const Print* p = shown())
        out = page_view(*p, window, app);
    else if (std::holds_alternative<state::Loading>(state_))
        out = waiting("Loading …");
    else if (std::holds_alternative<state::Typesetting>(state_))
        out = waiting("Typesetting the invoice …");
    else if (std::holds_alternative<state::NoInvoice>(state_))
        out = tovik_designsystem::note("This file carries no invoice", t.text[1]);
    else
        out = tovik_ui::div()
                  .flex_col()
                  .grow(1)
                  .padding(tovik_ui::Edges::all(12))
                  .child(tovik_gui_next::parts::notice::Notice::make(
                             "The invoice cannot be typeset", t.danger,
                             tovik_gui_next::icon::Icon::TriangleAlert)
                             .body(std::get<state::Failed>(state_).text)
                             .into_element());
    tovik_gui_next::motion::tween::Frames{}.pump(window, app);
    return out;
}

Element PrintView::page_view(const Print& print, tovik_ui::Window& window, App& app) {
    using tovik_gui_next::parts::button::Button;
    using tovik_gui_next::parts::button::Variant;
    using tovik_gui_next::parts::status_bar::status_bar;
    using tovik_gui_next::parts::status_bar::status_item;
    using tovik_gui_next::parts::tooltip::Tip;
    const auto t = tovik_gui_next::tokens::Tokens::current(app);
    auto column = tovik_ui::div().flex_col().grow(1).shrink(1).basis(tovik_ui::px(0));
    if (searching_) column.child(search_->render(window, app));

    auto frame = tovik_page::page_frame(print.image, zoom_.value, print.aspect)
                     .with_id("print-sheet")
                     .on_hover(tovik_gui_next::hover::handler(sheet_));
    const float fade = tovik_gui_next::hover::value(sheet_, app);
    for (std::size_t i = 0; i < print.marks.size(); ++i) {
        const auto& mark = print.marks[i];
        if (mark.page != print.page) continue;
        const std::string id = fmt::format("print-mark-{}", i);
        const float alpha = window.is_hovered(id) ? 0.22f : 0.1f * fade;
        frame.child(tovik_ui::div()
                        .with_id(id)
                        .absolute()
                        .left(tovik_ui::percent(mark.x * 100))
                        .top(tovik_ui::percent(mark.y * 100))
                        .w(tovik_ui::percent(mark.width * 100))
                        .h(tovik_ui::percent(mark.height * 100))
                        .rounded(2)
                        .cursor(tovik_ui::Cursor::PointingHand)
                        .bg(t.accent.with_alpha(alpha))
                        .on_hover([](bool, tovik_ui::Window& w, App&) { w.request_frame(); })
                        .tooltip(Tip::text_builder(render::mark_tip(mark.key)))
                        .on_click([doc = document_.downgrade(), key = mark.key](
                                      const tovik_ui::ClickEvent&, tovik_ui::Window&, App& app) {
                            if (auto d = doc.upgrade())
                                tovik_document::Document::show_form(*d, app, key);
                        }));
    }
    for (auto& box : tovik_page::highlights(search_->search(), print.page, t))
        frame.child(std::move(box));
    auto pages = scroll_.area("print-page", zoom_.value, std::move(frame));
    if (on_its_way_) pages = on_its_way(std::move(pages), t, self_.id());
    column.child(std::move(pages));

    auto bar = status_bar(t);
    bar.child(tovik_page::bar::fitting([&](tovik_page::bar::Room room) {
        using tovik_page::bar::Room;
        std::vector<Element> items;
        auto save = tovik_ui::listener(self_, [](PrintView& v, const tovik_ui::ClickEvent&,
                                                 tovik_ui::Window&, App& app) { v.save(app); });
        // Short of room the view's own items keep only their icons.
        if (room == Room::Full || room == Room::Compact)
            items.push_back(Button::make("print-save", "Save …")
                                .icon(tovik_gui_next::icon::Icon::File)
                                .variant(Variant::Quiet)
                                .small(true)
                                .tooltip(Tip::text_builder("Write the PDF to a file"))
                                .on_click(save)
                                .into_element());
        else
            items.push_back(
                tovik_gui_next::parts::button::IconButton{.id = "print-save",
                                                          .icon = tovik_gui_next::icon::Icon::File,
                                                          .variant = Variant::Quiet,
                                                          .small = true}
                    .tooltip(Tip::text_builder("Write the PDF to a file"))
                    .on_click(save)
                    .into_element());
        if (auto self = self_.upgrade())
            for (auto& e : tovik_page::bar::controls("print", *self, app, room))
                items.push_back(std::move(e));
        if (busy_) {
            if (room == Room::Full)
                items.push_back(status_item(t, "being typeset again …").with_id("print-busy"));
            else
                items.push_back(tovik_ui::div()
                                    .with_id("print-busy")
                                    .fixed()
                                    .child(tovik_gui_next::icon::at(
                                        tovik_gui_next::icon::Icon::Loader, t.text[2], 12))
                                    .tooltip(Tip::text_builder("being typeset again …")));
        }
        return items;
    }));
    column.child(std::move(bar));
    return column;
}

}  // namespace tovik_document_view_print
