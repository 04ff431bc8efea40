// The frame's popups: each menu's button and card, the MCP item and card, the
// SDK card.

#include <tovik_app/popups.hpp>

#include <tovik_app/app.hpp>

#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/motion/spec.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/parts/chrome.hpp>
#include <tovik_gui_next/parts/notice.hpp>
#include <tovik_gui_next/parts/question.hpp>
#include <tovik_gui_next/parts/row.hpp>
#include <tovik_gui_next/parts/status_bar.hpp>
#include <tovik_gui_next/parts/tooltip.hpp>
#include <tovik_gui_next/tokens.hpp>
#include <tovik_print_core/setup.hpp>

#include <fmt/format.h>

namespace tovik_app::popup {

using namespace tovik_gui_next::parts;
using tovik_gui_next::icon::Icon;
using tovik_gui_next::tokens::Tokens;
using tovik_ui::App;
using tovik_ui::ClickEvent;
using tovik_ui::div;
using tovik_ui::Edges;
using tovik_ui::Element;
using tovik_ui::listener;
using tovik_ui::MouseEvent;
using tovik_ui::percent;
using tovik_ui::px;
using tovik_ui::Window;

bool Popup::click() {
    if (pressed_) {
        pressed_ = false;
        return false;
    }
    phase_ = Phase::Open;
    ++key_;
    return true;
}

bool Popup::start_closing() {
    if (phase_ != Phase::Open) return false;
    phase_ = Phase::Closing;
    return true;
}

void Popup::finish_closing() {
    if (phase_ == Phase::Closing) phase_ = Phase::Closed;
}

namespace {

TooltipBuilder tip(std::string_view text) { return tooltip::Tip::text_builder(text); }

// A new popup entity that knows its own handle.
template <class T>
tovik_ui::Entity<T> inserted(App& app, tovik_ui::WeakEntity<T> T::*self) {
    auto entity = app.insert(T{});
    app.update(entity, [&entity, self](T& popup, App&) { popup.*self = entity.downgrade(); });
    return entity;
}

// The wrapper around a popup's button that notes, on the press, whether the
// popup was shown.
template <class T>
Element pressing(std::string id, const tovik_ui::WeakEntity<T>& self, Element button) {
    return div()
        .with_id(std::move(id))
        .on_mouse_down(
            listener(self, [](T& menu, const MouseEvent&, Window&, App&) { menu.popup.press(); }))
        .child(std::move(button));
}

// A popup card in motion. Opening, it fades in from 0.3 as it slides 3 px into
// place; closing, it fades out as it slides 3 px back. `from` is the side it
// slides from: -1 above (a menu under its button), 1 below (a card over the
// status bar). `place` lays the card out at an opacity and a downward shift.
// Each opening and each closing runs under the popup's key, so every opening
// animates anew; with reduced motion the card stands still.
using Place = std::function<Element(Element card, float opacity, float shift)>;

Element hung(Element card, float opacity, float shift) {
    // The anchor places its child box whole; the shift is a margin inside it.
    return div().opacity(opacity).child(div().margin(Edges{shift, 0, 0, 0}).child(std::move(card)));
}

Element in_motion(std::string_view name, const Popup& popup, float from, Element card, App& app,
                  const Place& place = hung) {
    if (tovik_gui_next::motion::reduced(app)) return place(std::move(card), 1, 0);
    const bool opening = popup.open();
    const auto& spec = opening ? tovik_gui_next::motion::spec::POPUP_ENTER
                               : tovik_gui_next::motion::spec::POPUP_EXIT;
    auto holder = std::make_shared<Element>(std::move(card));
    return tovik_ui::animated(fmt::format("{}-{}-{}", name, opening ? "in" : "out", popup.key()),
                              spec.animation(), [holder, place, opening, from](float p) {
                                  const float away = opening ? 1.0f - p : p;
                                  const float opacity = opening ? 0.3f + 0.7f * p : 1.0f - p;
                                  return place(std::move(*holder), opacity, 3.0f * from * away);
                              });
}

// A copyable monospace block: one row per line of the text, each kept whole
// with its white space; lines wider than the card scroll sideways (the copy
// button takes the whole text).
Element copy_block(const Tokens& t, std::string id, std::string_view text,
                   const tovik_ui::ScrollHandle& across) {
    auto block = div()
                     .with_id(std::move(id))
                     .flex_col()
                     .items(tovik_ui::Align::Start)
                     .padding(Edges::all(8))
                     .rounded(6)
                     .bg(t.wash(0.05f))
                     .text_size(11)
                     .text_colour(t.text[1])
                     .font("monospace")
                     .nowrap()
                     .overflow_hidden()
                     .track_scroll_x(across);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t nl = text.find('\n', at);
        std::string_view line =
            text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        if (!line.empty() && line.back() == '\r' && nl != std::string_view::npos)
            line.remove_suffix(1);
        block.child(div().child(line));
        if (nl == std::string_view::npos) break;
        at = nl + 1;
    }
    return div().padding(Edges::xy(8, 4)).child(std::move(block));
}

}  // namespace

// --- views menu

tovik_ui::Entity<ViewsMenu> ViewsMenu::make(App& app) { return inserted(app, &ViewsMenu::self_); }

Element ViewsMenu::render(const Tab& tab, const tovik_ui::WeakEntity<TovikApp>& object,
                          App& app) const {
    const Tokens t = Tokens::current(app);
    auto button = button::IconButton{.id = "views", .icon = Icon::Plus, .selected = popup.open()}
                      .tooltip(tip("Turn views on and off"))
                      .on_click(listener(self_, [](ViewsMenu& m, const ClickEvent&, Window&,
                                                   App&) { m.popup.click(); }))
                      .into_element();
    std::optional<Element> card;
    if (popup.shown()) {
        const auto avail = layout::available(tab.document.get());
        auto m = menu::menu(t);
        m.with_id("views-card");
        std::vector<ViewKind> cols, dock;
        for (ViewKind k : avail) (layout::is_dock(k) ? dock : cols).push_back(k);
        auto add = [&](ViewKind k) {
            auto row =
                menu_row::MenuRow::make(fmt::format("view-{}", layout::label(k)), layout::label(k))
                    .icon(layout::icon(k))
                    .checked(tab.layout.shows(k))
                    .on_click(listener(object, [k](TovikApp& o, const ClickEvent&, Window&,
                                                   App& app) { o.toggle_view(k, app); }));
            if (tab.layout.is_detached(k))
                std::move(row).trailing(
                    tovik_gui_next::icon::at(Icon::ExternalLink, t.text[2], 12));
            m.child(std::move(row).into_element());
        };
        if (!cols.empty()) {
            m.child(menu::menu_heading(t, "Columns"));
            for (ViewKind k : cols) add(k);
        }
        if (!cols.empty() && !dock.empty()) m.child(menu::menu_separator(t));
        if (!dock.empty()) {
            m.child(menu::menu_heading(t, "Bottom"));
            for (ViewKind k : dock) add(k);
        }
        // A press outside the open card starts its closing.
        m.block_mouse();
        card = in_motion("views", popup, -1, std::move(m), app);
    }
    return menu::menu_from(tovik_ui::Corner::TopRight,
                           pressing("views-button", self_, std::move(button)), std::move(card));
}

// --- print layout menu

tovik_ui::Entity<ThemeMenu> ThemeMenu::make(App& app) { return inserted(app, &ThemeMenu::self_); }

Element ThemeMenu::render(const Tab& tab, const tovik_ui::WeakEntity<TovikApp>& object,
                          App& app) const {
    const Tokens t = Tokens::current(app);
    const auto* chosen = tab.print_config->chosen();
    std::optional<std::string> current;
    if (chosen) current = std::string(chosen->id);
    std::string tip_text = "Print layout";
    if (chosen) tip_text = "Print layout: " + tovik_print_core::english::name(*chosen);
    auto button =
        button::IconButton{.id = "theme-button", .icon = Icon::Palette, .selected = popup.open()}
            .tooltip(tip(tip_text))
            .on_click(listener(
                self_, [](ThemeMenu& m, const ClickEvent&, Window&, App&) { m.popup.click(); }))
            .into_element();
    std::optional<Element> card;
    if (popup.shown()) {
        auto m = menu::menu(t);
        m.with_id("theme-card").block_mouse();
        m.child(menu::menu_heading(t, "Print layout"));
        auto list = div().with_id("theme-list").flex_col().max_h(px(288)).overflow_y_scroll();
        for (const auto& theme : tovik_print_core::setup::templates()) {
            const std::string id(theme.id);
            auto pick = listener(object, [id](TovikApp& o, const ClickEvent&, Window&, App& app) {
                o.set_template(id, app);
            });
            auto close = listener(
                self_, [](ThemeMenu& m, const ClickEvent&, Window&, App&) { m.popup.close(); });
            list.child(
                menu_row::MenuRow::make("theme-" + id, tovik_print_core::english::name(theme))
                    .checked(current && *current == id)
                    .on_click([pick, close](const ClickEvent& e, Window& w, App& app) {
                        pick(e, w, app);
                        close(e, w, app);
                    })
                    .into_element());
        }
        m.child(std::move(list));
        card = in_motion("theme", popup, -1, std::move(m), app);
    }
    return menu::menu_from(tovik_ui::Corner::TopRight,
                           pressing("theme-picker", self_, std::move(button)), std::move(card));
}

// --- rasterizer menu

tovik_ui::Entity<RendererMenu> RendererMenu::make(App& app) {
    return inserted(app, &RendererMenu::self_);
}

Element RendererMenu::render(ViewKind column, tovik_page::Renderer current,
                             const tovik_ui::WeakEntity<TovikApp>& object, App& app) const {
    const Tokens t = Tokens::current(app);
    const std::string label(layout::label(column));
    const bool mine = kind == column;
    auto button =
        button::IconButton{.id = "renderer-button-" + label,
                           .icon = Icon::Settings2,
                           .selected = mine && popup.open()}
            .tooltip(tip(fmt::format("Rasterizer: {}", tovik_page::renderer_name(current))))
            .on_click(listener(self_,
                               [column](RendererMenu& m, const ClickEvent&, Window&, App&) {
                                   if (m.popup.click()) m.kind = column;
                               }))
            .into_element();
    // The press notes the popup as shown only when it hangs from this column.
    auto wrapper =
        div()
            .with_id("renderer-" + label)
            .on_mouse_down(listener(self_, [column](RendererMenu& m, const MouseEvent&, Window&,
                                                    App&) { m.popup.press(m.kind == column); }));
    wrapper.child(std::move(button));
    std::optional<Element> card;
    if (mine && popup.shown()) {
        auto m = menu::menu(t);
        m.with_id("renderer-card").block_mouse();
        m.child(menu::menu_heading(t, "Rasterizer"));
        for (tovik_page::Renderer r :
             {tovik_page::Renderer::Portable, tovik_page::Renderer::Native}) {
            const std::string name(tovik_page::renderer_name(r));
            auto pick = listener(object, [r](TovikApp& o, const ClickEvent&, Window&, App& app) {
                o.set_renderer(r, app);
            });
            auto close = listener(
                self_, [](RendererMenu& m, const ClickEvent&, Window&, App&) { m.popup.close(); });
            m.child(menu_row::MenuRow::make("renderer-" + name, name)
                        .checked(current == r)
                        .on_click([pick, close](const ClickEvent& e, Window& w, App& app) {
                            pick(e, w, app);
                            close(e, w, app);
                        })
                        .into_element());
        }
        card = in_motion("renderer", popup, -1, std::move(m), app);
    }
    return menu::menu_from(tovik_ui::Corner::TopRight, std::move(wrapper), std::move(card));
}

// --- MCP item and card

tovik_ui::Entity<McpCard> McpCard::make(App& app) { return inserted(app, &McpCard::self_); }

Element McpCard::render_item(const mcp::Mcp& mcp, App& app) const {
    const Tokens t = Tokens::current(app);
    std::string label = mcp.phase == mcp::Mcp::Phase::Starting  ? "MCP …"
                        : mcp.phase == mcp::Mcp::Phase::Running ? "MCP 16931"
                                                                : "MCP off";
    auto item = status_bar::StatusAction::make("mcp", label)
                    .on_click(listener(self_, [](McpCard& c, const ClickEvent&, Window&, App&) {
                        if (c.popup.click()) c.copied = Copied::Nothing;
                    }));
    item.icon = Icon::SquareTerminal;
    item.active = popup.open();
    if (mcp.phase == mcp::Mcp::Phase::Failed) item.tone = t.danger;
    return div()
        .on_mouse_down(
            listener(self_, [](McpCard& c, const MouseEvent&, Window&, App&) { c.popup.press(); }))
        .child(std::move(item).into_element());
}

Element McpCard::render(const mcp::Mcp& mcp, App& app) const {
    const Tokens t = Tokens::current(app);
    auto card = menu::menu(t);
    card.with_id("mcp-card").w(px(380)).padding(Edges::all(8)).gap(8).block_mouse();
    card.child(menu::menu_heading(t, "MCP"));
    std::string text;
    if (mcp.phase == mcp::Mcp::Phase::Starting) {
        text = "Taking the port …";
    } else if (mcp.phase == mcp::Mcp::Phase::Running) {
        std::string roots;
        for (const auto& r : mcp.roots) roots += (roots.empty() ? "" : ", ") + r;
        text = fmt::format(
            "Runs while this window is open. Every command is a tool — for a model, a script, "
            "anything "
            "that speaks JSON. Only on {}, never on the network, and it reads and writes files "
            "under {} "
            "and nowhere else.",
            "127.0.0.1:16931", roots);
    } else if (mcp.retrying) {
        text = fmt::format(
            "Port {} is not free: {}. Usually a second window holds it — then its server answers, "
            "and this one takes over when the other window closes.",
            16931, mcp.error);
    } else {
        text = fmt::format(
            "Port {} is not free: {}. Usually a second window holds it — then its server answers "
            "and "
            "this one stays quiet.",
            16931, mcp.error);
    }
    auto hint = [&](std::string_view s) {
        return div().padding(Edges::xy(8, 4)).text_colour(t.text[2]).text_size(12).child(s);
    };
    card.child(hint(text));
    if (mcp.phase == mcp::Mcp::Phase::Running) {
        const std::string url = "http://127.0.0.1:16931/mcp";
        const std::string command =
            fmt::format("claude mcp add --transport http tovik {} -s project", url);
        const std::string json = fmt::format(
            "{{\n  \"mcpServers\": {{\n    \"tovik\": {{ \"type\": \"http\", \"url\": \"{}\" }}\n  "
            "}}\n}}",
            url);
        card.child(copy_block(t, "mcp-command", command, command_across_));
        card.child(hint(
            "The scope at the end writes it into the repository, so it travels with the invoices "
            "and "
            "each person allows it once. Left out, it stays with whoever ran it. Either way: close "
            "this window and the tools are not there at all."));
        card.child(hint("Anything else takes the address itself:"));
        card.child(copy_block(t, "mcp-json", json, json_across_));
        card.child(
            hint("What lies in these tabs it can read and change — a command it sends lands in "
                 "that tab's "
                 "log, beside what was typed here, and comes back out the same way. Saving and "
                 "closing stay "
                 "here. What it opens itself is its own and does not stand in these tabs."));
        auto copy = [&](const char* id, const char* label, Copied which, std::string payload) {
            const bool done = copied == which;
            return button::Button::make(id, done ? "Copied" : label)
                .icon(done ? Icon::Check : Icon::Copy)
                .keys()
                .on_click([self = self_, which, payload](const ClickEvent& e, Window& w, App& app) {
                    app.platform().write_clipboard(payload);
                    listener(self, [which](McpCard& c, const ClickEvent&, Window&, App&) {
                        c.copied = which;
                    })(e, w, app);
                })
                .into_element();
        };
        card.child(
            dialog::dialog_actions()
                .child(copy("mcp-copy-command", "Copy the command", Copied::Command, command))
                .child(copy("mcp-copy-json", "Copy as JSON", Copied::Json, json)));
    }
    // Over the status bar's right end; it rises into place.
    return in_motion("mcp", popup, 1, std::move(card), app,
                     [](Element card, float opacity, float shift) {
                         return div()
                             .absolute()
                             .right(px(8))
                             .bottom(px(32 - shift))
                             .opacity(opacity)
                             .child(std::move(card));
                     });
}

// --- SDK card

tovik_ui::Entity<SdkCard> SdkCard::make(App& app) { return inserted(app, &SdkCard::self_); }

Element SdkCard::render(Window& window, App& app) const {
    const Tokens t = Tokens::current(app);
    const auto close = [weak = self_](Window&, App& app) {
        if (auto c = weak.upgrade()) app.update(*c, [](SdkCard& c, App&) { c.open.reset(); });
    };
    struct Fact {
        const char* name;
        const char* detail;
        const char* count;
    };
    Element facts = div().flex_col();
    for (const Fact& f :
         {Fact{"PDF/A", "own engine", "2,907 files"}, Fact{"XSD", "own engine", "39,345 cases"},
          Fact{"Schematron", "own engine", "14,968 cases"}})
        facts.child(div()
                        .flex_row()
                        .h(px(30))
                        .gap(8)
                        .text_size(12)
                        .items(tovik_ui::Align::Center)
                        .child(div().text_colour(t.text[1]).child(f.name))
                        .child(div().flexible().text_colour(t.text[2]).child(f.detail))
                        .child(div().w(px(104)).text_colour(t.text[2]).child(f.count)));
    auto question =
        tovik_gui_next::parts::question::Question::make("sdk-scrim", "sdk-card", "MORVEL Sdk 0.1")
            .note(std::move(facts))
            .note(div()
                      .flex_col()
                      .gap(4)
                      .text_size(12)
                      .text_colour(t.text[1])
                      .child(div().child(
                          "The three validation engines are this program's own, written from the "
                          "standards and held to the recorded pass counts of the conformance "
                          "cases they were written against."))
                      .child(div().child("A fuzzer holds the XSD engine to its message table, "
                                         "message by message.")))
            .answer({.id = "sdk-close", .label = "Close", .act = close})
            .on_cancel(close)
            .click_beside_cancels();
    // The card comes in over the scrim: it fades in as it rises 8 px into place.
    if (!tovik_gui_next::motion::reduced(app))
        std::move(question).entering([key = open.value_or(0)](Element card) {
            auto holder = std::make_shared<Element>(std::move(card));
            return tovik_ui::animated(fmt::format("sdk-{}", key),
                                      tovik_gui_next::motion::spec::CARD_ENTER.animation(),
                                      [holder](float p) {
                                          const float shift = 8.0f * (1.0f - p);
                                          return div()
                                              .margin(Edges{shift, 0, -shift, 0})
                                              .opacity(p)
                                              .child(std::move(*holder));
                                      });
        });
    return std::move(question).render(window, app);
}

}  // namespace tovik_app::popup
