#include <tovik_app/app.hpp>

#include <tovik_app/detach.hpp>

#include <morvelpdf_pdf/theme.hpp>
#include <pdf_render/render.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_designsystem/designsystem.hpp>
#include <tovik_document/file.hpp>
#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/motion/spec.hpp>
#include <tovik_gui_next/popup.hpp>
#include <tovik_gui_next/tokens/current.hpp>
#include <tovik_validation/pool.hpp>

#include <fmt/format.h>

#include <algorithm>

namespace tovik_app {

using tovik_document::Document;
using tovik_document::DocumentEvent;
namespace event = tovik_document::event;
namespace fs = std::filesystem;

std::vector<std::string> key_caps(std::string_view binding) {
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= binding.size()) {
        std::size_t dash = binding.find('-', at);
        // A trailing "-" is the minus key itself.
        if (dash == at && dash + 1 == binding.size()) dash = std::string_view::npos;
        const std::string_view part =
            binding.substr(at, dash == std::string_view::npos ? std::string_view::npos : dash - at);
        if (part == "secondary" || part == "ctrl")
            out.emplace_back("Ctrl");
        else if (part == "shift")
            out.emplace_back("Shift");
        else if (part == "alt")
            out.emplace_back("Alt");
        else if (part.size() == 1)
            out.emplace_back(1,
                             static_cast<char>(std::toupper(static_cast<unsigned char>(part[0]))));
        else
            out.emplace_back(part);
        if (dash == std::string_view::npos) break;
        at = dash + 1;
    }
    return out;
}

std::string key_caps_text(std::string_view binding) {
    std::string out;
    for (const auto& cap : key_caps(binding)) {
        if (!out.empty()) out += "+";
        out += cap;
    }
    return out;
}

namespace tabs {
void apply(PageZoom zoom, tovik_page::strip::Paged& view, App& app) {
    using tovik_page::strip::ZoomChange;
    tovik_page::strip::change_zoom(view,
                                   zoom == PageZoom::Fit  ? ZoomChange::Fit
                                   : zoom == PageZoom::In ? ZoomChange::In
                                                          : ZoomChange::Out,
                                   app);
}
}  // namespace tabs

Entity<TovikApp> TovikApp::make(App& app,
                                std::shared_ptr<tovik_validation::pool::ValidatorPool> pool) {
    TovikApp object;
    object.pool = std::move(pool);
    object.started = app.now();
    object.nav_anim =
        tovik_gui_next::motion::tween::Tweened::make(tovik_gui_next::motion::spec::SIDEBAR, 0, app);
    object.views_menu = popup::ViewsMenu::make(app);
    object.theme_menu = popup::ThemeMenu::make(app);
    object.renderer_menu = popup::RendererMenu::make(app);
    object.mcp_card = popup::McpCard::make(app);
    object.sdk_card = popup::SdkCard::make(app);
    auto entity = app.insert(std::move(object));
    app.update(entity, [&entity](TovikApp& o, App&) { o.self_ = entity.downgrade(); });
    return entity;
}

void TovikApp::close_popups(App& app) {
    // With reduced motion a popup leaves at once, without its closing motion.
    const bool at_once = tovik_gui_next::motion::reduced(app);
    bool closing = false;
    const auto start = [&](const auto& menu) {
        if (!menu->popup.open()) return;
        app.update(menu, [at_once](auto& m, App&) {
            if (at_once)
                m.popup.close();
            else
                m.popup.start_closing();
        });
        closing = !at_once;
    };
    start(views_menu);
    start(mcp_card);
    start(theme_menu);
    start(renderer_menu);
    if (!closing) return;
    // Drawn until the closing motion has run.
    app.after(tovik_gui_next::popup::span_of(tovik_gui_next::motion::spec::POPUP_EXIT),
              [weak = self_](App& app) {
                  auto o = weak.upgrade();
                  if (!o) return;
                  const auto finish = [&app](const auto& menu) {
                      if (menu->popup.phase() == popup::Popup::Phase::Closing)
                          app.update(menu, [](auto& m, App&) { m.popup.finish_closing(); });
                  };
                  finish((*o)->views_menu);
                  finish((*o)->mcp_card);
                  finish((*o)->theme_menu);
                  finish((*o)->renderer_menu);
              });
}

Tab* TovikApp::active_tab() {
    if (!active || *active >= tabs.size()) return nullptr;
    return &tabs[*active];
}

const Tab* TovikApp::active_tab() const {
    if (!active || *active >= tabs.size()) return nullptr;
    return &tabs[*active];
}

std::vector<TovikApp::Sight> TovikApp::in_sight() const {
    std::vector<Sight> out(tabs.size());
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        const bool shown = active == i;
        const auto& l = tabs[i].layout;
        out[i] = {shown || l.is_detached(ViewKind::Typeset),
                  shown || l.is_detached(ViewKind::Original),
                  shown || l.is_detached(ViewKind::Form)};
    }
    return out;
}

void TovikApp::tell_sight(App& app) {
    auto sight = in_sight();
    if (sight == told_sight_) return;
    for (std::size_t i = 0; i < tabs.size(); ++i) {
        // Each view is told again (a closed tab moves the others' places);
        // a view told what it already knows does nothing.
        const Sight seen = sight[i];
        if (tabs[i].print)
            app.update(tabs[i].print, [seen](tovik_document_view_print::PrintView& v, App& app) {
                v.set_in_sight(seen.print, app);
            });
        if (tabs[i].pdf)
            app.update(tabs[i].pdf, [seen](tovik_document_view_pdf::PdfView& v, App& app) {
                v.set_in_sight(seen.pdf, app);
            });
        if (tabs[i].form)
            app.update(tabs[i].form, [seen](tovik_document_view_form::FormView& v, App& app) {
                v.set_in_sight(seen.form, app);
            });
    }
    told_sight_ = std::move(sight);
}

tovik_ui::Element Root::render(Window& window, App& app) {
    // A change of the active tab or of the detached windows that was not told
    // where it was made is told after this frame (a view's state is not
    // changed while drawing).
    if (app_->in_sight() != app_->told_sight())
        app.spawn([object = app_.downgrade()](App& app) {
            if (auto o = object.upgrade())
                app.update(*o, [](TovikApp& t, App& app) { t.tell_sight(app); });
        });
    return app_->render(window, app);
}

Window* TovikApp::main_window(App& app) const {
    for (const auto& w : app.windows())
        if (const auto* root = dynamic_cast<const Root*>(w->root_view().get()))
            if (root->object().id() == id()) return w.get();
    return nullptr;
}

std::optional<std::size_t> TovikApp::tab_of(EntityId document) const {
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i].document.id() == document) return i;
    return std::nullopt;
}

void TovikApp::open_paths(const std::vector<fs::path>& paths, Window& window, App& app) {
    open_refusal.reset();
    for (const fs::path& given : paths) {
        // Compared component by component, after making the path absolute, so
        // one file is one tab however it was named.
        const fs::path path = tovik_document::file::absolute(given).lexically_normal();
        // A folder (dropped, most likely) holds no invoice to show: it is
        // refused here rather than opened as a tab that only says it failed.
        std::error_code ec;
        if (fs::is_directory(path, ec)) {
            const fs::path named = path.has_filename() ? path.filename() : path;
            open_refusal = fmt::format("{} is a folder: only files can be opened.", named.string());
            continue;
        }
        bool matched = false;
        for (std::size_t i = 0; i < tabs.size(); ++i) {
            if (tabs[i].document->source.path.lexically_normal() == path) {
                active = i;
                matched = true;
                break;
            }
        }
        if (matched) continue;
        open_document(Document::open(path, app), window, app);
    }
    tell_sight(app);
}

void TovikApp::open_document(tovik_document::Handle document, Window& window, App& app) {
    Tab tab;
    tab.document = document;
    tab.pdf = tovik_document_view_pdf::PdfView::make(document, renderer, window, app);
    // The form makes its inputs once it is in sight (see `tell_sight`).
    tab.form = tovik_document_view_form::FormView::make(document, window, app, false);
    tab.xml = tovik_document_view_xml::XmlView::make(document, window, app);
    tab.commands = tovik_document_view_commands::CommandsView::make(document, pool, app);
    tab.report = tovik_document_view_report::ReportView::make(document, pool, app);
    tab.print_config = tovik_document_view_printtemplate::PrintConfig::make(app);
    tab.print_template = tovik_document_view_printtemplate::PrintTemplateView::make(
        document, tab.print_config, renderer, window, app);
    tab.print = tovik_document_view_print::PrintView::make(document, tab.print_config, renderer,
                                                           window, app);

    auto weak = self_;
    const EntityId doc_id = document.id();
    tab.subscriptions.push_back(app.subscribe<DocumentEvent>(
        document,
        std::function<void(const DocumentEvent&, App&)>([weak, doc_id](const DocumentEvent& ev,
                                                                       App& app) {
            auto self = weak.upgrade();
            if (!self) return;
            // Writes and saves are told by the document itself.
            if (std::holds_alternative<event::Opened>(ev))
                app.update(*self,
                           [doc_id](TovikApp& o, App& app) { o.choose_columns(doc_id, app); });
            else if (std::holds_alternative<event::ShowForm>(ev))
                app.update(*self, [doc_id](TovikApp& o, App& app) { o.show_form(doc_id, app); });
        })));

    tabs.push_back(std::move(tab));
    active = tabs.size() - 1;
    opened_any = true;
    show_sidebar(app);
}

void TovikApp::show_sidebar(App& app) {
    if (nav_mode == nav_last) return;
    nav_mode = nav_last;
    nav_anim.set(nav_mode == NavMode::Rail ? 52.0f : nav_width, app);
}

void TovikApp::open_new(std::string text, std::string name, Window& window, App& app) {
    auto document = Document::from_text(std::move(text), std::move(name), app);
    open_document(document, window, app);
    choose_columns(document.id(), app);
    tell_sight(app);
}

void TovikApp::close_tab(std::size_t index, App& app) {
    if (index >= tabs.size()) return;
    Tab tab = std::move(tabs[index]);
    tabs.erase(tabs.begin() + static_cast<std::ptrdiff_t>(index));
    app.update(tab.pdf, [](tovik_document_view_pdf::PdfView& v, App& app) { v.release(app); });
    app.update(tab.print,
               [](tovik_document_view_print::PrintView& v, App& app) { v.release(app); });
    app.update(tab.print_template, [](tovik_document_view_printtemplate::PrintTemplateView& v,
                                      App& app) { v.release(app); });
    for (const auto& d : tab.layout.detached)
        if (d.window) detach::close(*d.window, app);
    settled_by_closing(tab.document.id(), app);
    if (tabs.empty())
        active.reset();
    else if (active && (index < *active || *active >= tabs.size()))
        *active = *active > 0 ? *active - 1 : 0;
    const NavMode target = tabs.empty() ? NavMode::Hidden : nav_last;
    if (nav_mode != target) {
        nav_mode = target;
        if (target != NavMode::Hidden) nav_last = target;
        nav_anim.set(target == NavMode::Hidden ? 0.0f
                     : target == NavMode::Rail ? 52.0f
                                               : nav_width,
                     app);
    }
    for (auto run = pending_runs.begin(); run != pending_runs.end();) {
        if (run->document != tab.document.id()) {
            ++run;
            continue;
        }
        auto reply = std::move(run->reply);
        run = pending_runs.erase(run);
        if (reply) reply(std::string("that tab is not open in the window any more"));
    }
    tell_sight(app);
    // The tab's texts, trees and controls go with it: once they are gone,
    // what the allocator keeps free goes back to the system.
    app.spawn([](App&) { pdf_render::give_back_freed(); });
}

void TovikApp::choose_columns(EntityId document, App&) {
    if (auto i = tab_of(document)) {
        Tab& tab = tabs[*i];
        if (!tab.layout.chosen) {
            tab.layout.chosen = true;
            tab.layout.first(layout::available(tab.document.get()));
        }
    }
}

void TovikApp::show_form(EntityId document, App&) {
    if (auto i = tab_of(document)) {
        auto& l = tabs[*i].layout;
        if (!layout::contains(l.columns, ViewKind::Form) && !l.is_detached(ViewKind::Form)) {
            l.preset.reset();
            l.columns.push_back(ViewKind::Form);
        }
    }
}

namespace {
// Runs f on the paged view a tab shows (the typeset page before the PDF) inside
// its update; answers whether there was one.
template <class F>
bool on_paged(const Tab& tab, App& app, F f) {
    if (layout::contains(tab.layout.columns, ViewKind::Typeset) ||
        tab.layout.is_detached(ViewKind::Typeset)) {
        app.update(tab.print, [&f](tovik_page::strip::Paged& v, App& app) { f(v, app); });
        return true;
    }
    if (layout::contains(tab.layout.columns, ViewKind::Original) ||
        tab.layout.is_detached(ViewKind::Original)) {
        app.update(tab.pdf, [&f](tovik_page::strip::Paged& v, App& app) { f(v, app); });
        return true;
    }
    return false;
}
}  // namespace

void TovikApp::zoom_page(tabs::PageZoom zoom, App& app) {
    if (const Tab* tab = active_tab())
        on_paged(*tab, app, [zoom](tovik_page::strip::Paged& view, App& app) {
            tabs::apply(zoom, view, app);
        });
}

void TovikApp::find_in_page(Window& window, App& app) {
    if (const Tab* tab = active_tab())
        on_paged(*tab, app,
                 [&window](tovik_page::strip::Paged& view, App& app) { view.find(window, app); });
}

void TovikApp::set_template(std::string template_id, App& app) {
    Tab* tab = active_tab();
    if (!tab) return;
    if (const auto* chosen = morvelpdf_pdf::theme::theme(template_id))
        tovik_document_view_printtemplate::PrintConfig::set_template(tab->print_config, *chosen,
                                                                     app);
}

void TovikApp::set_renderer(tovik_page::Renderer r, App& app) {
    if (r != renderer) {
        renderer = r;
        for (Tab& tab : tabs) {
            app.update(tab.pdf, [r](tovik_document_view_pdf::PdfView& v, App& app) {
                v.set_renderer(r, app);
            });
            app.update(tab.print, [r](tovik_document_view_print::PrintView& v, App& app) {
                v.set_renderer(r, app);
            });
        }
    }
}

void TovikApp::open_dialog(Window& window, App& app) {
    auto weak = self_;
    Window* w = &window;
    tovik_document::file::ask_read(app, true, [weak, w](std::vector<fs::path> paths, App& app) {
        if (paths.empty()) return;
        if (auto self = weak.upgrade())
            app.update(*self, [&paths, w](TovikApp& o, App& app) { o.open_paths(paths, *w, app); });
    });
}

// --- layout operations

void TovikApp::apply_preset(std::size_t number, App&) {
    Tab* tab = active_tab();
    if (!tab || number >= layout::PRESETS) return;
    tab->layout.apply(number, layout::available(tab->document.get()));
}

void TovikApp::toggle_view(ViewKind kind, App& app) {
    Tab* tab = active_tab();
    if (!tab) return;
    auto& l = tab->layout;
    auto it = std::find_if(l.detached.begin(), l.detached.end(),
                           [kind](const layout::Detached& d) { return d.kind == kind; });
    if (it != l.detached.end()) {
        Window* w = it->window;
        l.detached.erase(it);
        if (w) detach::close(*w, app);
    } else {
        l.toggle(kind);
    }
}

void TovikApp::toggle_dock(App&) {
    Tab* tab = active_tab();
    if (!tab) return;
    auto& l = tab->layout;
    l.preset.reset();
    if (l.dock) {
        l.dock.reset();
        l.zoomed = false;
    } else {
        const auto avail = layout::available(tab->document.get());
        if (!layout::contains(avail, l.last_dock)) l.last_dock = ViewKind::Validation;
        l.dock = l.last_dock;
    }
}

void TovikApp::swap_dock(App&) {
    Tab* tab = active_tab();
    if (!tab) return;
    auto& l = tab->layout;
    const auto avail = layout::available(tab->document.get());
    std::optional<ViewKind> chosen;
    for (ViewKind k : {ViewKind::Validation, ViewKind::History})
        if (layout::contains(avail, k) && (!l.dock || *l.dock != k)) {
            chosen = k;
            break;
        }
    if (!chosen) return;
    l.dock = *chosen;
    l.last_dock = *chosen;
    l.preset.reset();
}

void TovikApp::zoom_dock(App&) {
    Tab* tab = active_tab();
    if (!tab) return;
    auto& l = tab->layout;
    if (l.zoomed)
        l.zoomed = false;
    else if (l.dock)
        l.zoomed = true;
}

void TovikApp::detach_view(ViewKind kind, App& app) {
    Tab* tab = active_tab();
    if (!tab) return;
    auto& l = tab->layout;
    unsigned position = 0;
    if (layout::is_dock(kind)) {
        if (l.dock != kind) return;
    } else {
        auto it = std::find(l.columns.begin(), l.columns.end(), kind);
        if (it == l.columns.end()) return;
        position = static_cast<unsigned>(it - l.columns.begin());
    }
    Window* window = detach::open(self_, *tab, kind, app);
    tab = active_tab();  // the tab list is unchanged, but re-read after the call
    if (window && tab) {
        auto& lay = tab->layout;
        lay.preset.reset();
        if (layout::is_dock(kind)) {
            lay.dock.reset();
            lay.zoomed = false;
        } else {
            std::erase(lay.columns, kind);
        }
        lay.detached.push_back({window, position, kind});
    }
}

void TovikApp::attach_column(EntityId document, ViewKind kind, App& app) {
    auto i = tab_of(document);
    if (!i) return;
    active = *i;
    auto& l = tabs[*i].layout;
    std::optional<unsigned> position;
    auto it = std::find_if(l.detached.begin(), l.detached.end(),
                           [kind](const layout::Detached& d) { return d.kind == kind; });
    if (it != l.detached.end()) {
        position = it->column;
        l.detached.erase(it);
    }
    l.preset.reset();
    if (layout::is_dock(kind)) {
        l.dock = kind;
        l.last_dock = kind;
    } else if (!layout::contains(l.columns, kind)) {
        const std::size_t at =
            position && *position <= l.columns.size() ? *position : l.columns.size();
        l.columns.insert(l.columns.begin() + static_cast<std::ptrdiff_t>(at), kind);
    }
    tell_sight(app);
}

void TovikApp::windows_changed(App& app) {
    for (Tab& tab : tabs)
        std::erase_if(tab.layout.detached, [&app](const layout::Detached& d) {
            return std::none_of(app.windows().begin(), app.windows().end(),
                                [&d](const auto& w) { return w.get() == d.window; });
        });
}

void TovikApp::switch_column(ViewKind current, ViewKind chosen, App&) {
    Tab* tab = active_tab();
    if (!tab) return;
    auto& l = tab->layout;
    if (layout::contains(l.columns, chosen)) return;
    auto it = std::find(l.columns.begin(), l.columns.end(), current);
    if (it == l.columns.end()) return;
    *it = chosen;
    l.preset.reset();
}

void TovikApp::switch_dock(ViewKind chosen, App&) {
    Tab* tab = active_tab();
    if (!tab) return;
    auto& l = tab->layout;
    if (!layout::is_dock(chosen) || l.dock == chosen) return;
    l.dock = chosen;
    l.last_dock = chosen;
    l.preset.reset();
}

void TovikApp::move_column(ViewKind dragged, std::size_t target, App&) {
    Tab* tab = active_tab();
    if (!tab) return;
    auto& cols = tab->layout.columns;
    auto it = std::find(cols.begin(), cols.end(), dragged);
    if (it == cols.end()) return;
    tab->layout.preset.reset();
    cols.erase(it);
    cols.insert(cols.begin() + static_cast<std::ptrdiff_t>(std::min(target, cols.size())), dragged);
}

void TovikApp::resize_column(std::size_t position, float width, App&) {
    Tab* tab = active_tab();
    if (!tab) return;
    auto& w = tab->layout.widths;
    if (w.size() <= position) w.resize(position + 1);
    w[position] = width;
}

void TovikApp::resize_dock(float height, App&) {
    Tab* tab = active_tab();
    if (!tab) return;
    tab->layout.dock_height = height;
}

void TovikApp::show_validation(App&) {
    Tab* tab = active_tab();
    if (!tab) return;
    auto& l = tab->layout;
    if (l.dock == ViewKind::Validation || l.is_detached(ViewKind::Validation)) return;
    l.preset.reset();
    l.dock = ViewKind::Validation;
    l.last_dock = ViewKind::Validation;
}

// --- files

namespace save {
void save_as(const tovik_document::Handle& document, App& app) {
    const fs::path& path = document->source.path;
    fs::path directory = path.has_parent_path() ? path.parent_path() : fs::path();
    if (directory.empty()) directory = tovik_document::file::start_directory();
    tovik_document::file::ask_write(app, directory, document->name(),
                                    [document](std::optional<fs::path> chosen, App& app) {
                                        if (chosen) Document::save_as(document, app, *chosen);
                                    });
}
}  // namespace save

void TovikApp::save_active(App& app) {
    Tab* tab = active_tab();
    if (!tab) return;
    save_document(tab->document, app);
}

void TovikApp::save_document(const tovik_document::Handle& document, App& app) {
    // What was typed a moment ago is part of what the user saves.
    Document::settle(document, app, [weak = self_, document](App& app) {
        if (auto self = weak.upgrade())
            app.update(*self,
                       [&document](TovikApp& o, App& app) { o.save_settled(document, app); });
    });
}

void TovikApp::save_settled(const tovik_document::Handle& document, App& app) {
    if (document->source.path.empty()) {
        if (auto why = document->refusal()) {
            app.update(document, [&why](Document& d, App&) { d.save_error = *why; });
            return;
        }
        save::save_as(document, app);
        return;
    }
    // The file holds this text already; writing it again could only write
    // over what another program put there since.
    if (!document->dirty()) return;
    if (document->changed_on_disk()) {
        ask(Confirm{document.id(), document->name(), false, true}, app);
        return;
    }
    Document::save(document, app);
}

void TovikApp::save_active_as(App& app) {
    Tab* tab = active_tab();
    if (!tab) return;
    // A document the save rule refuses gets no dialog: the title bar says why.
    if (auto why = tab->document->refusal()) {
        app.update(tab->document, [&why](Document& d, App&) { d.save_error = *why; });
        return;
    }
    Document::settle(tab->document, app,
                     [document = tab->document](App& app) { save::save_as(document, app); });
}

void TovikApp::settle_tabs(App& app, std::function<void(App&)> then) {
    auto waiting = std::make_shared<Settling>();
    waiting->then = std::move(then);
    std::vector<tovik_document::Handle> documents;
    for (const Tab& tab : tabs) {
        documents.push_back(tab.document);
        waiting->documents.push_back(tab.document.id());
    }
    std::erase_if(settling_, [](const auto& s) { return !s->then; });
    settling_.push_back(waiting);
    const auto one = [waiting](EntityId document, App& app) {
        if (std::erase(waiting->documents, document) != 0 && waiting->documents.empty() &&
            waiting->asked)
            std::exchange(waiting->then, {})(app);
    };
    for (const auto& d : documents)
        Document::settle(d, app, [one, id = d.id()](App& app) { one(id, app); });
    waiting->asked = true;
    // As a document's settling does: the caller may be in an update of what
    // `then` updates in turn (with no tab open).
    if (waiting->documents.empty() && waiting->then)
        app.after_updates(std::exchange(waiting->then, {}));
}

// A closed tab's edits land nowhere, and its holders may never tell.
void TovikApp::settled_by_closing(EntityId document, App& app) {
    // What runs may settle the tabs anew, adding to the list.
    std::vector<std::function<void(App&)>> done;
    for (const auto& waiting : settling_) {
        if (std::erase(waiting->documents, document) == 0) continue;
        if (waiting->documents.empty() && waiting->asked && waiting->then)
            done.push_back(std::exchange(waiting->then, {}));
    }
    std::erase_if(settling_, [](const auto& s) { return !s->then; });
    for (auto& then : done) app.after_updates(std::move(then));
}

void TovikApp::close_file(std::size_t index, Window&, App& app) {
    if (index >= tabs.size()) return;
    const tovik_document::Handle document = tabs[index].document;
    // The question is asked of the text with its last edits in it.
    Document::settle(document, app, [weak = self_, id = document.id()](App& app) {
        if (auto self = weak.upgrade())
            app.update(*self, [id](TovikApp& o, App& app) { o.close_settled(id, app); });
    });
}

void TovikApp::close_settled(EntityId document, App& app) {
    auto i = tab_of(document);
    if (!i) return;
    const Tab& tab = tabs[*i];
    if (!tab.document->unsaved()) {
        close_tab(*i, app);
        return;
    }
    ask(Confirm{tab.document.id(), tab.document->name(), false}, app);
}

// A question already shown or waiting for the same document (or for closing
// the window) is not asked twice; a new one waits behind the one shown.
void TovikApp::ask(Confirm question, App&) {
    const auto same = [&](const Confirm& c) {
        return c.quitting == question.quitting && c.changed_on_disk == question.changed_on_disk &&
               c.document == question.document;
    };
    if (confirm && same(*confirm)) {
        confirm->name = std::move(question.name);
        confirm->unsaved = question.unsaved;
    } else if (auto it = std::ranges::find_if(confirms_waiting, same);
               it != confirms_waiting.end()) {
        it->name = std::move(question.name);
        it->unsaved = question.unsaved;
    } else if (confirm) {
        confirms_waiting.push_back(std::move(question));
    } else {
        confirm = std::move(question);
    }
}

// Shows the next waiting question that still stands: a document closed
// meanwhile needs none, one saved meanwhile closes at once, and closing the
// window names the documents unsaved now or goes ahead when there are none.
void TovikApp::ask_next(App& app) {
    while (!confirm && !confirms_waiting.empty()) {
        Confirm next = std::move(confirms_waiting.front());
        confirms_waiting.pop_front();
        if (next.quitting) {
            next.name = unsaved_names(app);
            next.unsaved = unsaved_count(app);
            if (next.name.empty()) {
                quit_discarding(app);
                return;
            }
            confirm = std::move(next);
        } else if (auto i = tab_of(next.document)) {
            if (next.changed_on_disk || tabs[*i].document->unsaved())
                confirm = std::move(next);
            else
                close_tab(*i, app);
        }
    }
}

std::string TovikApp::unsaved_names(App& app) const {
    std::string joined;
    if (wizard && wizard->typed(app)) joined = "New invoice";
    for (const Tab& tab : tabs)
        if (tab.document->unsaved()) joined += (joined.empty() ? "" : ", ") + tab.document->name();
    return joined;
}

std::size_t TovikApp::unsaved_count(App& app) const {
    return static_cast<std::size_t>(
        (wizard && wizard->typed(app) ? 1 : 0) +
        std::ranges::count_if(tabs, [](const Tab& tab) { return tab.document->unsaved(); }));
}

// Background work still running (a save, typesetting) ends after the window
// has gone: the program waits for it once its loop has ended.
void TovikApp::quit_discarding(App& app) {
    confirm.reset();
    confirms_waiting.clear();
    quit_after_saves_ = false;
    for (Tab& tab : tabs)
        app.update(tab.document, [](Document& d, App&) {
            d.draft.dirty = false;
            d.kept.clear();
        });
    if (quit)
        quit(app);
    else if (Window* main = main_window(app))
        app.close_window(*main);
}

void TovikApp::answer_on_disk(OnDisk answer, App& app) {
    if (!confirm || !confirm->changed_on_disk) return;
    const Confirm asked = *confirm;
    confirm.reset();
    if (auto i = tab_of(asked.document)) {
        const tovik_document::Handle document = tabs[*i].document;
        if (answer == OnDisk::Overwrite)
            Document::save(document, app);
        else if (answer == OnDisk::Reload)
            Document::reload(document, app);
    }
    ask_next(app);
}

void TovikApp::answer_confirm(bool discard, App& app) {
    if (!confirm || confirm->changed_on_disk) return;
    const Confirm asked = *confirm;
    confirm.reset();
    if (discard) {
        if (asked.quitting) {
            quit_discarding(app);
            return;
        }
        if (auto i = tab_of(asked.document)) close_tab(*i, app);
    }
    ask_next(app);
}

bool TovikApp::may_quit(App& app) {
    const bool at_rest = std::ranges::none_of(
        tabs, [](const Tab& t) { return t.document->saving || t.document->unsettled(); });
    if (!quit_after_saves_ && at_rest && unsaved_names(app).empty()) return true;
    // Edits on their way land first (a value typed a moment ago is unsaved
    // too), and a running save decides whether its document is unsaved: the
    // answer comes then, while the window goes on drawing. Asked again
    // meanwhile, the tabs are settled anew; the first answer acts.
    quit_after_saves_ = true;
    quit_when_settled(app);
    return false;
}

void TovikApp::request_quit(App& app) {
    if (may_quit(app)) quit_discarding(app);
}

void TovikApp::step_tab(int by, App& app) {
    if (wizard || tabs.empty()) return;
    const auto n = static_cast<long>(tabs.size());
    const long from = active && *active < tabs.size() ? static_cast<long>(*active) : 0;
    active = static_cast<std::size_t>(((from + by) % n + n) % n);
    tell_sight(app);
}

void TovikApp::quit_when_settled(App& app) {
    settle_tabs(app, [weak = self_](App& app) {
        if (auto self = weak.upgrade())
            app.update(*self, [](TovikApp& o, App& app) { o.quit_settled(app); });
    });
}

void TovikApp::quit_settled(App& app) {
    if (!quit_after_saves_) return;
    // Typed on meanwhile: that lands first as well.
    if (std::ranges::any_of(tabs, [](const Tab& t) { return t.document->unsettled(); })) {
        quit_when_settled(app);
        return;
    }
    if (std::ranges::any_of(tabs, [](const Tab& t) { return t.document->saving; })) {
        app.after(std::chrono::milliseconds(20), [weak = self_](App& app) {
            if (auto self = weak.upgrade())
                app.update(*self, [](TovikApp& o, App& app) { o.quit_settled(app); });
        });
        return;
    }
    quit_after_saves_ = false;
    std::string names = unsaved_names(app);
    if (names.empty()) {
        quit_discarding(app);
        return;
    }
    ask(Confirm{.name = std::move(names), .quitting = true, .unsaved = unsaved_count(app)}, app);
}

// --- commands view and wizard

void TovikApp::open_commands(Window& window, App& app) {
    Tab* tab = active_tab();
    if (!tab) return;
    if (!layout::contains(layout::available(tab->document.get()), ViewKind::History)) return;
    const auto open = [&](Window& w) {
        app.update(tab->commands, [&w](tovik_document_view_commands::CommandsView& v, App& app) {
            v.open(w, app);
        });
    };
    for (const auto& d : tab->layout.detached)
        if (d.kind == ViewKind::History && d.window) {
            // Focusing a console behind other windows leaves the user typing
            // into nothing they can see.
            app.platform().raise_window(*d.window);
            return open(*d.window);
        }
    if (tab->layout.dock != ViewKind::History) {
        tab->layout.preset.reset();
        tab->layout.dock = ViewKind::History;
        tab->layout.last_dock = ViewKind::History;
    }
    open(window);
}

void TovikApp::start_wizard(Window& window, App& app) {
    if (wizard) return;
    focus_before_wizard = window.focused();
    wizard = tovik_invoice_wizard::WizardView::make(window, app);
    auto weak = self_;
    Window* w = &window;
    wizard_subscription = app.subscribe<tovik_invoice_wizard::WizardEvent>(
        wizard, std::function<void(const tovik_invoice_wizard::WizardEvent&, App&)>(
                    [weak, w](const tovik_invoice_wizard::WizardEvent& ev, App& app) {
                        auto self = weak.upgrade();
                        if (!self) return;
                        app.update(*self, [&ev, w](TovikApp& o, App& app) {
                            if (const auto* c =
                                    std::get_if<tovik_invoice_wizard::wizard_event::Created>(&ev))
                                o.open_new(c->xml, "New invoice", *w, app);
                            o.close_wizard(*w, app);
                        });
                    }));
}

void TovikApp::close_wizard(Window& window, App&) {
    wizard_subscription = tovik_ui::Subscription();
    wizard.reset();
    // The keys go on to where they went before the wizard took them.
    window.refocus(std::exchange(focus_before_wizard, std::nullopt));
}

void TovikApp::start_sweeps(App& app) const {
    struct Loop {
        static void arm(tovik_ui::WeakEntity<TovikApp> weak, App& app) {
            app.after(std::chrono::seconds(15), [weak](App& app) {
                auto o = weak.upgrade();
                if (!o) return;
                app.update(*o, [](TovikApp& o, App& app) { o.sweep_at = app.now(); });
                arm(weak, app);
            });
        }
    };
    Loop::arm(self_, app);
}

// --- sidebar

void TovikApp::toggle_navigation(App& app) {
    const NavMode target = nav_mode == NavMode::Hidden ? nav_last : NavMode::Hidden;
    if (target == nav_mode) return;
    nav_mode = target;
    if (target != NavMode::Hidden) nav_last = target;
    nav_anim.set(target == NavMode::Hidden ? 0.0f
                 : target == NavMode::Rail ? 52.0f
                                           : nav_width,
                 app);
}

void TovikApp::resize_sidebar(float x, App& app) {
    const NavMode mode = x < 30 ? NavMode::Hidden : x < 150 ? NavMode::Rail : NavMode::Wide;
    if (x >= 150) {
        nav_width = std::clamp(x, 208.0f, 400.0f);
        nav_anim.jump(nav_width, app);
    }
    if (mode != nav_mode) {
        nav_mode = mode;
        if (mode != NavMode::Hidden) nav_last = mode;
        nav_anim.set(mode == NavMode::Hidden ? 0.0f
                     : mode == NavMode::Rail ? 52.0f
                                             : nav_width,
                     app);
    }
}

// --- MCP

void TovikApp::run_in_a_tab(EntityId tab_id, tovik_commands::meta::Meta command,
                            mcp::RunReply reply, App& app) {
    auto i = tab_of(tab_id);
    if (!i) {
        reply(std::string("that tab is not open in the window any more"));
        return;
    }
    // The agent's command comes after what the user typed a moment ago.
    auto held = std::make_shared<tovik_commands::meta::Meta>(std::move(command));
    Document::settle(
        tabs[*i].document, app, [weak = self_, tab_id, held, reply = std::move(reply)](App& app) {
            auto self = weak.upgrade();
            if (!self) return;
            app.update(*self,
                       [&](TovikApp& o, App& app) { o.run_settled(tab_id, held, reply, app); });
        });
}

void TovikApp::run_settled(EntityId tab_id, std::shared_ptr<tovik_commands::meta::Meta> command,
                           mcp::RunReply reply, App& app) {
    auto i = tab_of(tab_id);
    if (!i) {
        reply(std::string("that tab is not open in the window any more"));
        return;
    }
    // Every run asks under a requester number of its own, above every
    // entity's id, so that each answer finds the run it belongs to.
    constexpr EntityId RUN_REQUESTERS = EntityId{1} << 63;
    const EntityId requester = RUN_REQUESTERS | ++runs_asked;
    auto weak = self_;
    PendingRun pending;
    pending.document = tab_id;
    pending.requester = requester;
    pending.reply = std::move(reply);
    pending.subscription = app.subscribe<DocumentEvent>(
        tabs[*i].document, std::function<void(const DocumentEvent&, App&)>(
                               [weak, requester](const DocumentEvent& ev, App& app) {
                                   const auto* a = std::get_if<event::AnswerGiven>(&ev);
                                   if (!a || a->answer.requester != requester) return;
                                   auto self = weak.upgrade();
                                   if (!self) return;
                                   auto reply = app.update(*self, [requester](TovikApp& o, App&) {
                                       mcp::RunReply reply;
                                       auto& runs = o.pending_runs;
                                       auto run = std::find_if(runs.begin(), runs.end(),
                                                               [&](const PendingRun& r) {
                                                                   return r.requester == requester;
                                                               });
                                       if (run == runs.end()) return reply;
                                       reply = std::move(run->reply);
                                       runs.erase(run);
                                       return reply;
                                   });
                                   if (reply)
                                       reply(mcp::RunOutcome{a->answer.refusal, a->answer.command});
                               }));
    pending_runs.push_back(std::move(pending));
    Document::run(tabs[*i].document, app, std::move(*command), requester);
}

}  // namespace tovik_app
