// The navigation sidebar: the open files, the presets that fit the active one
// and its views; a rail of icons in its narrow form.

#include <tovik_app/app.hpp>

#include <tovik_app/brand.hpp>
#include <tovik_document/file.hpp>
#include <tovik_gui_next/glyphs.hpp>
#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/parts/chrome.hpp>
#include <tovik_gui_next/parts/rail.hpp>
#include <tovik_gui_next/parts/row.hpp>
#include <tovik_gui_next/parts/split.hpp>
#include <tovik_gui_next/parts/tooltip.hpp>
#include <tovik_gui_next/tokens.hpp>

#include <fmt/format.h>

namespace tovik_app {

using namespace tovik_gui_next::parts;
using tovik_gui_next::icon::Icon;
using tovik_gui_next::motion::tween::Frames;
using tovik_gui_next::tokens::Tokens;
using tovik_ui::div;
using tovik_ui::Element;

namespace {
using Weak = tovik_ui::WeakEntity<TovikApp>;

Icon report_icon(tovik_document_view_report::Check c) {
    using tovik_document_view_report::Check;
    switch (c) {
        case Check::Running:
            return Icon::Loader;
        case Check::Valid:
            return Icon::CircleCheck;
        case Check::Invalid:
            return Icon::CircleX;
        case Check::Failed:
            return Icon::TriangleAlert;
    }
    return Icon::Loader;
}

// A click on a file's row makes its tab the active one.
tovik_ui::ClickHandler select_tab(const Weak& weak, std::size_t i) {
    return tovik_ui::listener(weak, [i](TovikApp& o, const tovik_ui::ClickEvent&, Window&,
                                        App& app) {
        if (i >= o.tabs.size()) return;
        o.active = i;
        o.tell_sight(app);
    });
}

// The open buttons of both forms: a click asks for files to open.
tovik_ui::ClickHandler open_file(const Weak& weak) {
    return tovik_ui::listener(weak, [](TovikApp& o, const tovik_ui::ClickEvent&, Window& w,
                                       App& app) { o.open_dialog(w, app); });
}

std::string open_file_tip() {
    return fmt::format("Open file … ({})", key_caps_text("secondary-o"));
}

// The wordmark, inked by the brand sweep while one runs. The sweep moves by
// the clock alone: while it runs the wordmark alone is painted again.
Element wordmark(const TovikApp& o, const Tokens& t, App& app, Frames&) {
    const auto progress_at = [sweep_at = o.sweep_at](tovik_ui::Instant now) {
        return tovik_ui::seconds(now - *sweep_at) / (0.9f * tovik_gui_next::motion::speed_scale());
    };
    auto progress = std::make_shared<std::optional<float>>();
    if (o.sweep_at && !tovik_gui_next::motion::reduced(app)) {
        const float p = progress_at(app.now());
        if (p <= 1) *progress = p;
    }
    const tovik_ui::Hsla base = t.text[0];
    auto mark = div()
                    .with_id("wordmark")
                    .padding(tovik_ui::Edges::xy(12, 4))
                    .text_size(12)
                    .h(tovik_ui::px(20))
                    .child(tovik_gui_next::glyphs::Line{"MORVEL", {}, 0.08f, 0}
                               .with_ink([t, base, progress](float place) {
                                   return brand::sweep_ink(t, base, *progress, place);
                               })
                               .into_element());
    if (progress->has_value())
        mark.moving_by_clock(std::chrono::milliseconds(33),
                             [progress, progress_at](Element&, tovik_ui::Instant now) {
                                 const float p = progress_at(now);
                                 if (p > 1) {
                                     progress->reset();
                                     return false;
                                 }
                                 *progress = p;
                                 return true;
                             });
    return mark;
}

// The "Files" heading; its action stands at the row's right end, clear of
// the heading.
Element files_heading(const Weak& weak, const Tokens& t) {
    auto files = section::section(t, "Files");
    files.items(tovik_ui::Align::Center).child(div().flexible());
    files.child(button::IconButton{.id = "open-file", .icon = Icon::FolderOpen}
                    .tooltip(tooltip::Tip::text_builder(open_file_tip()))
                    .on_click(open_file(weak))
                    .into_element());
    return files;
}

// A file's row: its check's icon, its name, the unsaved mark and the close
// button.
Element file_row(const Tab& tab, std::size_t i, bool active, const Weak& weak, const Tokens& t) {
    auto trailing = div().flex_row().gap(4);
    if (tab.document->dirty()) trailing.child(div().text_colour(t.warning).child("•"));
    trailing.child(button::IconButton{.id = fmt::format("close-file-{}", i), .icon = Icon::Close}
                       .tooltip(tooltip::Tip::text_builder("Close the file"))
                       .on_click(tovik_ui::listener(
                           weak, [i](TovikApp& o, const tovik_ui::ClickEvent&, Window& w,
                                     App& app) { o.close_file(i, w, app); }))
                       .into_element());
    return row::Row::make(fmt::format("file-{}", i), tab.document->name())
        .icon(report_icon(tab.report->state()))
        .selected(active)
        .trailing(std::move(trailing))
        .on_click(select_tab(weak, i))
        .into_element();
}

// Under the active file's row, the layout presets that fit it.
void add_presets(Element& list, const Tab& tab, const Weak& weak) {
    const auto avail = layout::available(tab.document.get());
    for (std::size_t n = 0; n < layout::PRESETS; ++n) {
        if (!layout::fits(n, avail)) continue;
        const auto& p = layout::preset(n);
        list.child(div()
                       .padding(tovik_ui::Edges{0, 0, 0, 12})
                       .child(row::Row::make(fmt::format("layout-{}", p.label), p.label)
                                  .icon(p.icon)
                                  .meta(key_caps_text("secondary-" + std::to_string(n + 1)))
                                  .selected(tab.layout.preset == n)
                                  .on_click(tovik_ui::listener(
                                      weak, [n](TovikApp& o, const tovik_ui::ClickEvent&, Window&,
                                                App& app) { o.apply_preset(n, app); }))
                                  .into_element()));
    }
}

// The open files, the active one with its presets; a line of text while
// there are none.
Element file_list(const TovikApp& o, const Weak& weak, const Tokens& t) {
    if (o.tabs.empty())
        return div()
            .padding(tovik_ui::Edges::xy(4, 0))
            .text_size(12)
            .text_colour(t.text[2])
            .child("No file open yet.");
    auto list = div().with_id("files").flex_col().padding(tovik_ui::Edges{0, 0, 8, 0});
    for (std::size_t i = 0; i < o.tabs.size(); ++i) {
        list.child(file_row(o.tabs[i], i, o.active == i, weak, t));
        if (o.active == i) add_presets(list, o.tabs[i], weak);
    }
    return list;
}

// Whether the form is on screen, in a column or in a window of its own: only
// then can its sections be shown under its row.
bool form_shown(const Tab& tab) {
    return layout::contains(tab.layout.columns, ViewKind::Form) ||
           tab.layout.is_detached(ViewKind::Form);
}

// A view's row, selected while the view is shown; a detached view's row
// carries a mark, the shown form's a button that folds its sections.
Element view_row(const TovikApp& o, const Tab& tab, ViewKind k, const Weak& weak, const Tokens& t) {
    auto r =
        row::Row::make(fmt::format("view-{}", layout::label(k)), layout::label(k))
            .icon(layout::icon(k))
            .selected(tab.layout.shows(k))
            .on_click(tovik_ui::listener(weak, [k](TovikApp& o, const tovik_ui::ClickEvent&,
                                                   Window&, App& app) { o.toggle_view(k, app); }));
    const bool folds = k == ViewKind::Form && form_shown(tab);
    if (!tab.layout.is_detached(k) && !folds) return std::move(r).into_element();
    auto trailing = div().flex_row().gap(4).items(tovik_ui::Align::Center);
    if (tab.layout.is_detached(k))
        trailing.child(tovik_gui_next::icon::at(Icon::ExternalLink, t.text[2], 12));
    if (folds)
        trailing.child(button::IconButton{
            .id = "marks", .icon = o.nav_sections ? Icon::ChevronDown : Icon::ChevronRight}
                           .tooltip(tooltip::Tip::text_builder(
                               o.nav_sections ? "Fold the sections away" : "Show the sections"))
                           .on_click(tovik_ui::listener(
                               weak, [](TovikApp& o, const tovik_ui::ClickEvent&, Window&,
                                        App&) { o.nav_sections = !o.nav_sections; }))
                           .into_element());
    return std::move(r).trailing(std::move(trailing)).into_element();
}

// The form's sections under its row; a click scrolls the form.
void add_sections(Element& list, const Tab& tab) {
    const auto sections = tab.form->sections();
    const std::size_t at = tab.form->active_section();
    auto form = tab.form.downgrade();
    for (std::size_t i = 0; i < sections.size(); ++i)
        list.child(div()
                       .padding(tovik_ui::Edges{0, 0, 0, 12})
                       .child(row::Row::make(fmt::format("section-{}", i), sections[i].title)
                                  .selected(i == at)
                                  .on_click(tovik_ui::listener(
                                      form, [i](tovik_document_view_form::FormView& f,
                                                const tovik_ui::ClickEvent&, Window&,
                                                App& app) { f.select_section(i, app); }))
                                  .into_element()));
}

// The views of the active file, each a row that shows or hides it.
Element view_list(const TovikApp& o, const Tab& tab, const Weak& weak, const Tokens& t) {
    auto list = div().with_id("views").flex_col();
    for (ViewKind k : layout::available(tab.document.get())) {
        list.child(view_row(o, tab, k, weak, t));
        if (k == ViewKind::Form && form_shown(tab) && o.nav_sections) add_sections(list, tab);
    }
    return list;
}

// The wide sidebar's content: the wordmark, the files and, for the active
// file, its views.
void add_wide(Element& content, const TovikApp& o, const Weak& weak, const Tokens& t, App& app,
              Frames& frames) {
    content.child(wordmark(o, t, app, frames));
    content.child(files_heading(weak, t));
    content.child(file_list(o, weak, t));
    const Tab* tab = o.active_tab();
    if (!tab) return;
    content.child(rule::hairline(t));
    content.child(section::section(t, "Views"));
    content.child(view_list(o, *tab, weak, t));
}

// The rail's content: open, a button per file and the way back to the names.
void add_rail(Element& content, const TovikApp& o, const Weak& weak, const Tokens& t) {
    content.child(rail::RailButton{.id = "open-file", .icon = Icon::FolderOpen}
                      .tooltip(tooltip::Tip::text_builder(open_file_tip()))
                      .on_click(open_file(weak))
                      .into_element());
    for (std::size_t i = 0; i < o.tabs.size(); ++i) {
        rail::RailButton b{.id = fmt::format("file-{}", i),
                           .icon = report_icon(o.tabs[i].report->state())};
        b.selected = o.active == i;
        if (o.tabs[i].document->dirty()) b.dot = t.warning;
        content.child(std::move(b)
                          .tooltip(tooltip::Tip::text_builder(o.tabs[i].document->name()))
                          .on_click(select_tab(weak, i))
                          .into_element());
    }
    content.child(rail::RailButton{.id = "nav-wide", .icon = Icon::ChevronRight}
                      .tooltip(tooltip::Tip::text_builder("Back to the names"))
                      .on_click(tovik_ui::listener(
                          weak,
                          [](TovikApp& o, const tovik_ui::ClickEvent&, Window&, App& app) {
                              if (o.nav_mode == NavMode::Wide) return;
                              o.nav_mode = NavMode::Wide;
                              o.nav_last = NavMode::Wide;
                              o.nav_anim.set(o.nav_width, app);
                          }))
                      .into_element());
}

// The rail's head: a strip that moves the window.
Element rail_head() {
    return div()
        .h(tovik_ui::px(32))
        .on_mouse_down([](const tovik_ui::MouseEvent&, Window& w, App&) { w.start_move(); });
}

// The sidebar at its animated width: the head stays, the content below it is
// clipped, and the edge resizes it.
Element framed(Element head, Element content, float width, const Weak& weak) {
    auto clip = div().flex_col().w(tovik_ui::px(width)).h(tovik_ui::percent(100)).overflow_hidden();
    clip.child(std::move(head).fixed());
    clip.child(std::move(content));
    auto bar = sidebar::Sidebar::make(width).on_resize(tovik_ui::listener(
        weak, [](TovikApp& o, float x, Window&, App& app) { o.resize_sidebar(x, app); }));
    bar.content = std::move(clip);
    return std::move(bar).into_element();
}

}  // namespace

Element TovikApp::render_sidebar(Window&, App& app, Frames& frames) const {
    const auto t = Tokens::current(app);
    const NavMode mode = nav_mode == NavMode::Hidden ? nav_last : nav_mode;
    // Below its title bar the sidebar scrolls: with many files, presets and
    // sections nothing in it is squeezed or runs past the window's bottom.
    auto content = div()
                       .flex_col()
                       .grow(1)
                       .min_h(tovik_ui::px(0))
                       .gap(mode == NavMode::Rail ? 4.0f : 0.0f)
                       .track_scroll(nav_scroll)
                       .as_pane();
    Element head;
    if (mode == NavMode::Wide) {
        head = title_bar::title_bar(t);
        add_wide(content, *this, self_, t, app, frames);
    } else {
        head = rail_head();
        add_rail(content, *this, self_, t);
    }
    return framed(std::move(head), std::move(content), nav_anim.read(app).value, self_);
}

}  // namespace tovik_app
