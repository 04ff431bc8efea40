#pragma once

// The frame's popups, each an entity with its own state that draws itself: the
// menus opened from a button (views, print layout, rasterizer), the MCP card of
// the status bar and the SDK card of the start screen. The application object
// holds them and hands in what they show; what a row does to the tabs goes to
// the application object.

#include <tovik_app/layout.hpp>

#include <tovik_page/page.hpp>
#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tovik_app {

class TovikApp;
struct Tab;

namespace mcp {
// The MCP server's state as the window shows it.
struct Mcp {
    enum class Phase : std::uint8_t { Starting, Running, Failed };
    Phase phase = Phase::Starting;
    std::string error;  // Failed: why the port could not be taken
    // Failed: the server tries for the port again and serves once it is free.
    bool retrying = false;
    std::vector<std::string> roots;
};
}  // namespace mcp

namespace popup {

// Whether a popup is drawn: closed, open, or still drawn for a moment after a
// press outside it started its closing.
class Popup {
  public:
    enum class Phase : std::uint8_t { Closed, Open, Closing };

    Phase phase() const { return phase_; }
    bool shown() const { return phase_ != Phase::Closed; }
    bool open() const { return phase_ == Phase::Open; }
    // Counts the openings: each opening animates anew under its own key.
    unsigned key() const { return key_; }
    // The press on the popup's button notes whether it was shown then (from
    // this button, for a popup that several buttons open).
    void press(bool from_here = true) { pressed_ = from_here && shown(); }
    // The click that follows: when the press found the popup shown, the click
    // only closes it (the press is spent); otherwise it opens. Answers whether
    // it opened.
    bool click();
    void close() { phase_ = Phase::Closed; }
    // A press outside: an open popup starts closing. Answers whether it did.
    bool start_closing();
    void finish_closing();

  private:
    Phase phase_ = Phase::Closed;
    bool pressed_ = false;
    unsigned key_ = 0;
};

// The menu of the title bar that turns the active tab's views on and off.
class ViewsMenu {
  public:
    Popup popup;

    static tovik_ui::Entity<ViewsMenu> make(tovik_ui::App& app);
    tovik_ui::Element render(const Tab& tab, const tovik_ui::WeakEntity<TovikApp>& object,
                             tovik_ui::App& app) const;

  private:
    tovik_ui::WeakEntity<ViewsMenu> self_;
};

// The print layout menu of the Typeset column's header.
class ThemeMenu {
  public:
    Popup popup;

    static tovik_ui::Entity<ThemeMenu> make(tovik_ui::App& app);
    tovik_ui::Element render(const Tab& tab, const tovik_ui::WeakEntity<TovikApp>& object,
                             tovik_ui::App& app) const;

  private:
    tovik_ui::WeakEntity<ThemeMenu> self_;
};

// The rasterizer menu of the paged columns' headers: one popup, opened from
// the header of one column at a time.
class RendererMenu {
  public:
    Popup popup;
    layout::ViewKind kind = layout::ViewKind::Original;

    static tovik_ui::Entity<RendererMenu> make(tovik_ui::App& app);
    tovik_ui::Element render(layout::ViewKind column, tovik_page::Renderer current,
                             const tovik_ui::WeakEntity<TovikApp>& object,
                             tovik_ui::App& app) const;

  private:
    tovik_ui::WeakEntity<RendererMenu> self_;
};

// The MCP item of the status bar and the card it opens: how to reach the
// server, with buttons that copy the command and the JSON.
class McpCard {
  public:
    enum class Copied : std::uint8_t { Nothing, Command, Json };
    Popup popup;
    Copied copied = Copied::Nothing;

    static tovik_ui::Entity<McpCard> make(tovik_ui::App& app);
    tovik_ui::Element render_item(const mcp::Mcp& mcp, tovik_ui::App& app) const;
    tovik_ui::Element render(const mcp::Mcp& mcp, tovik_ui::App& app) const;

  private:
    tovik_ui::WeakEntity<McpCard> self_;
    // The sideways scroll of the command line and of the JSON configuration.
    tovik_ui::ScrollHandle command_across_, json_across_;
};

// The card of the SDK line of the start screen, over a scrim.
class SdkCard {
  public:
    // While open, the key its entrance animates under.
    std::optional<unsigned> open;
    unsigned key = 0;  // counts the openings

    void show() { open = ++key; }

    static tovik_ui::Entity<SdkCard> make(tovik_ui::App& app);
    tovik_ui::Element render(tovik_ui::Window& window, tovik_ui::App& app) const;

  private:
    tovik_ui::WeakEntity<SdkCard> self_;
};

}  // namespace popup
}  // namespace tovik_app
