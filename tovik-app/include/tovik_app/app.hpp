#pragma once

// The application object: the root of the main window. It holds the open
// documents as tabs with their views and layouts, the active tab, the
// validator pool lent to the views, the MCP state, the small state of the
// window frame, the palette and the sidebar, and the frame's popups as
// entities of their own. Its operations change it and run inside
// `app.update(object, …)` (its handlers are listeners); its renders only read.

#include <tovik_app/layout.hpp>
#include <tovik_app/popups.hpp>

#include <tovik_document/document.hpp>
#include <tovik_document_view_commands/commands.hpp>
#include <tovik_document_view_form/form.hpp>
#include <tovik_document_view_pdf/pdf.hpp>
#include <tovik_document_view_print/print.hpp>
#include <tovik_document_view_printtemplate/printtemplate.hpp>
#include <tovik_document_view_report/report.hpp>
#include <tovik_document_view_xml/xml.hpp>
#include <tovik_invoice_wizard/wizard.hpp>
#include <tovik_page/page.hpp>

#include <tovik_gui_next/icon.hpp>
#include <tovik_gui_next/motion/tween.hpp>
#include <tovik_gui_next/tokens.hpp>
#include <tovik_ui/app.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/window.hpp>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tovik_commands::meta {
class Meta;
}
namespace tovik_examples {
struct RuleSet;
}
namespace tovik_validation::pool {
class ValidatorPool;
}

namespace tovik_app {

using layout::ViewKind;
using tovik_ui::App;
using tovik_ui::Entity;
using tovik_ui::EntityId;
using tovik_ui::Window;

// Key caps and tooltips name the modifiers of this platform.
std::string key_caps_text(std::string_view binding);
std::vector<std::string> key_caps(std::string_view binding);

namespace chrome {
// A clickable command row of the start screen: the icon in the accent colour,
// the label, and the key caps at the right end. The caller adds the click.
tovik_ui::Element command(const tovik_gui_next::tokens::Tokens& t, std::string id,
                          tovik_gui_next::icon::Icon icon, std::string_view label,
                          const std::vector<std::string>& caps, App& app);
}  // namespace chrome

namespace mcp {
// How a command run in a tab came out: no refusal when it ran, and the number
// it joined the tab's log under when that is known. Read as the refusal alone
// where the number does not matter.
struct RunOutcome {
    std::optional<std::string> refusal;
    std::uint64_t command = 0;
    RunOutcome(std::optional<std::string> refusal = std::nullopt, std::uint64_t command = 0)
        : refusal(std::move(refusal)), command(command) {}
    RunOutcome(std::string refusal) : refusal(std::move(refusal)) {}
    operator std::optional<std::string>() const { return refusal; }
};
// The reply of a command run in a tab.
using RunReply = std::function<void(RunOutcome outcome)>;
}  // namespace mcp

namespace tabs {
enum class PageZoom : std::uint8_t { In, Out, Fit };
// The shared zoom step of the paged views.
void apply(PageZoom zoom, tovik_page::strip::Paged& view, App& app);
}  // namespace tabs

struct Tab {
    layout::Layout layout;
    std::vector<tovik_ui::Subscription> subscriptions;
    tovik_document::Handle document;
    Entity<tovik_document_view_pdf::PdfView> pdf;
    Entity<tovik_document_view_form::FormView> form;
    Entity<tovik_document_view_xml::XmlView> xml;
    Entity<tovik_document_view_commands::CommandsView> commands;
    Entity<tovik_document_view_printtemplate::PrintTemplateView> print_template;
    Entity<tovik_document_view_print::PrintView> print;
    Entity<tovik_document_view_report::ReportView> report;
    Entity<tovik_document_view_printtemplate::PrintConfig> print_config;

    // The tab's view entity of a kind, as something that draws.
    tovik_ui::Element view_element(ViewKind kind) const;
};

enum class NavMode : std::uint8_t { Wide, Rail, Hidden };

namespace palette {
enum class RunKind : std::uint8_t {
    Preset,
    View,
    Dock,
    ZoomDock,
    New,
    Open,
    Save,
    SaveAs,
    Mode,
    Navigation,
    // The print layout of the active tab; the argument is its place in the
    // template list.
    Template
};
struct Run {
    RunKind kind = RunKind::New;
    std::uint8_t argument = 0;
    friend bool operator==(const Run&, const Run&) = default;
};
struct Prompt {
    std::string query;
    tovik_ui::FocusHandle focus;
    std::size_t selected = 0;
};
struct Row {
    Run run;
    std::string title;
    std::string section;
    std::vector<std::string> keys;
    tovik_gui_next::icon::Icon icon;
};
}  // namespace palette

// The close confirmation of a dirty document, drawn over the window; or the
// question before a save writes over a file another program changed.
struct Confirm {
    EntityId document = 0;
    std::string name;
    bool quitting = false;  // asked because the window is being closed
    bool changed_on_disk = false;
    std::size_t unsaved = 1;  // how many documents `name` lists
};
// The answers to the changed-on-disk question.
enum class OnDisk : std::uint8_t { Overwrite, Reload, Cancel };

class TovikApp {
  public:
    std::shared_ptr<tovik_validation::pool::ValidatorPool> pool;
    std::vector<Tab> tabs;
    std::optional<std::size_t> active;
    // Why the last paths given to open were not all opened (a folder among
    // them); cleared by the next open.
    std::optional<std::string> open_refusal;
    Entity<tovik_invoice_wizard::WizardView> wizard;
    tovik_ui::Subscription wizard_subscription;
    std::optional<palette::Prompt> prompt;
    // Where the focus stood when the palette opened: it goes back there as
    // the palette closes.
    std::optional<std::uint64_t> focus_before_palette;
    // Where the focus stood when the wizard opened.
    std::optional<std::uint64_t> focus_before_wizard;
    mcp::Mcp mcp;
    tovik_page::Renderer renderer = tovik_page::Renderer::Portable;
    bool opened_any = false;
    NavMode nav_mode = NavMode::Hidden;
    NavMode nav_last = NavMode::Wide;
    float nav_width = 256;
    tovik_gui_next::motion::tween::Tweened nav_anim;
    bool nav_sections = false;
    // The scroll of the sidebar below its title bar.
    tovik_ui::ScrollHandle nav_scroll;
    tovik_ui::Instant started{};
    std::optional<tovik_ui::Instant> sweep_at;
    // The popups of the frame.
    Entity<popup::ViewsMenu> views_menu;
    Entity<popup::ThemeMenu> theme_menu;
    Entity<popup::RendererMenu> renderer_menu;
    Entity<popup::McpCard> mcp_card;
    Entity<popup::SdkCard> sdk_card;
    // The position of the column header that a column drag hovers over.
    std::optional<std::size_t> column_drop;
    // The confirmation shown, and those asked while it was up, in order: at
    // most one per document and one for closing the window.
    std::optional<Confirm> confirm;
    std::deque<Confirm> confirms_waiting;
    // The commands the MCP server is having run in tabs, each with its own
    // reply: several may be on their way at once, in one tab or in several.
    struct PendingRun {
        EntityId document = 0;
        EntityId requester = 0;  // the run's own, which its answer carries
        mcp::RunReply reply;
        tovik_ui::Subscription subscription;
    };
    std::vector<PendingRun> pending_runs;
    std::uint64_t runs_asked = 0;
    // Ends the program once the window may close; without one the main
    // window is closed in the runtime.
    std::function<void(App&)> quit;

    // The object as an entity (no tabs, the pool given, the sidebar hidden).
    static Entity<TovikApp> make(App& app,
                                 std::shared_ptr<tovik_validation::pool::ValidatorPool> pool);
    EntityId id() const { return self_.id(); }

    // --- tabs
    void open_paths(const std::vector<std::filesystem::path>& paths, Window& window, App& app);
    void open_document(tovik_document::Handle document, Window& window, App& app);
    void open_new(std::string text, std::string name, Window& window, App& app);
    void close_tab(std::size_t index, App& app);
    void choose_columns(EntityId document, App& app);
    void show_form(EntityId document, App& app);
    void zoom_page(tabs::PageZoom zoom, App& app);
    void find_in_page(Window& window, App& app);
    void set_template(std::string id, App& app);
    void set_renderer(tovik_page::Renderer renderer, App& app);
    void open_dialog(Window& window, App& app);
    Tab* active_tab();
    const Tab* active_tab() const;
    // What of a tab can be seen: the active tab's views, and a view's in a
    // window of its own.
    struct Sight {
        bool print = false, pdf = false, form = false;
        bool operator==(const Sight&) const = default;
    };
    std::vector<Sight> in_sight() const;
    // Tells each tab's print, PDF and form view whether it is in sight, when
    // that changed since last told: out of sight they give back what only
    // drawing needs (page images, the form's inputs).
    void tell_sight(App& app);
    // What the views were last told, a tab at a time.
    const std::vector<Sight>& told_sight() const { return told_sight_; }
    std::optional<std::size_t> tab_of(EntityId document) const;

    // --- layout
    void apply_preset(std::size_t number, App& app);
    void toggle_view(ViewKind kind, App& app);
    void toggle_dock(App& app);
    void swap_dock(App& app);
    void zoom_dock(App& app);
    void detach_view(ViewKind kind, App& app);
    void attach_column(EntityId document, ViewKind kind, App& app);
    void windows_changed(App& app);
    void switch_column(ViewKind current, ViewKind chosen, App& app);
    void switch_dock(ViewKind chosen, App& app);
    void move_column(ViewKind dragged, std::size_t target, App& app);
    void resize_column(std::size_t position, float width, App& app);
    void resize_dock(float height, App& app);
    void show_validation(App& app);

    // --- files
    void save_active(App& app);
    void save_active_as(App& app);
    // Save for one document (of the active tab or a detached window): once
    // its edits on their way have landed, a clean one writes nothing, one
    // without a path asks for one, and one whose file another program
    // changed asks first.
    void save_document(const tovik_document::Handle& document, App& app);
    void answer_on_disk(OnDisk answer, App& app);
    // Runs `then` once the edits on their way in every tab have landed.
    void settle_tabs(App& app, std::function<void(App&)> then);
    void close_file(std::size_t index, Window& window, App& app);
    // The answer to the close confirmation: true discards.
    void answer_confirm(bool discard, App& app);
    // Whether the window may close now: only when no tab has an edit on its
    // way, a save running or anything unsaved. Otherwise every tab is settled
    // first, and then the confirmation is shown, or the window closes by
    // itself when nothing is unsaved; until then the answer is "not yet".
    // Never waits on background work.
    bool may_quit(App& app);
    // Quits at once when nothing is unsaved; otherwise asks as closing the
    // window does.
    void request_quit(App& app);
    // The next tab (or, with -1, the one before), round from the last to the
    // first.
    void step_tab(int by, App& app);

    // --- commands view, wizard, palette, sidebar
    void open_commands(Window& window, App& app);
    void start_wizard(Window& window, App& app);
    void close_wizard(Window& window, App& app);
    void open_palette(Window& window, App& app);
    std::vector<palette::Row> palette_rows(App& app) const;
    void palette_key(const tovik_ui::KeyEvent& key, Window& window, App& app);
    void palette_enter(Window& window, App& app);
    // Closes the palette; the focus goes back to where it stood before.
    void close_palette(Window& window);
    void run(palette::Run run, Window& window, App& app);
    void toggle_navigation(App& app);
    void resize_sidebar(float width, App& app);

    // --- MCP: a command for a tab, found by its document's id.
    void run_in_a_tab(EntityId tab, tovik_commands::meta::Meta command, mcp::RunReply reply,
                      App& app);

    // Every 15 s the band of colour runs across the wordmark once.
    void start_sweeps(App& app) const;

    // --- drawing
    tovik_ui::Element render(Window& window, App& app) const;

  private:
    void save_settled(const tovik_document::Handle& document, App& app);
    void close_settled(EntityId document, App& app);
    void run_settled(EntityId tab, std::shared_ptr<tovik_commands::meta::Meta> command,
                     mcp::RunReply reply, App& app);
    void ask(Confirm question, App& app);
    void ask_next(App& app);
    // The documents with unsaved changes or typed work, and the new invoice
    // when the wizard holds values typed.
    std::string unsaved_names(App& app) const;
    std::size_t unsaved_count(App& app) const;
    void quit_discarding(App& app);
    void show_sidebar(App& app);
    // A press outside the open popups starts their closing.
    void close_popups(App& app);
    tovik_ui::Element render_title_bar(Window& window, App& app) const;
    tovik_ui::Element render_presets(App& app) const;
    tovik_ui::Element render_content(Window& window, App& app,
                                     tovik_gui_next::motion::tween::Frames& frames) const;
    tovik_ui::Element render_columns(const Tab& tab, App& app) const;
    tovik_ui::Element render_dock(const Tab& tab, ViewKind kind, App& app) const;
    tovik_ui::Element render_view_actions(ViewKind kind, std::string_view close_tip,
                                          App& app) const;
    tovik_ui::Element render_status_bar(App& app) const;
    tovik_ui::Element render_start(Window& window, App& app,
                                   tovik_gui_next::motion::tween::Frames& frames) const;
    tovik_ui::Element example_row(const tovik_gui_next::tokens::Tokens& t,
                                  const tovik_examples::RuleSet& rules, App& app,
                                  Window& window) const;
    tovik_ui::Element sdk_row(const tovik_gui_next::tokens::Tokens& t, App& app) const;
    tovik_ui::Element render_sidebar(Window& window, App& app,
                                     tovik_gui_next::motion::tween::Frames& frames) const;
    tovik_ui::Element render_palette(Window& window, App& app) const;
    tovik_ui::Element render_confirm(Window& window, App& app) const;
    // The SDK line's sweep phase now (0 under reduced motion).
    float sdk_phase(App& app) const;
    // Settles every tab, then closes the window once no save runs any more
    // (asking first when something is unsaved then), unless that wait was
    // answered meanwhile.
    void quit_when_settled(App& app);
    void quit_settled(App& app);
    // What waits in `settle_tabs` for a tab closed meanwhile waits for it no
    // longer.
    void settled_by_closing(EntityId document, App& app);

    // The window whose root shows this object, if one is open.
    Window* main_window(App& app) const;

    tovik_ui::WeakEntity<TovikApp> self_;
    std::vector<Sight> told_sight_;
    bool quit_after_saves_ = false;  // closing the window waits for the tabs to settle
    // A `settle_tabs` call: the documents not settled yet. `asked` turns true
    // once every tab has been asked, so that `then` runs only after that.
    struct Settling {
        std::vector<EntityId> documents;
        std::function<void(App&)> then;
        bool asked = false;
    };
    std::vector<std::shared_ptr<Settling>> settling_;
};

namespace save {
// Asks for a path (starting in the document's directory with its name
// suggested) and saves the document there; returns at once.
void save_as(const tovik_document::Handle& document, App& app);
}  // namespace save

// The root view of the main window around the application object.
class Root final : public tovik_ui::View {
  public:
    explicit Root(Entity<TovikApp> app) : app_(std::move(app)) {}
    tovik_ui::Element render(Window& window, App& app) override;
    const Entity<TovikApp>& object() const { return app_; }

  private:
    Entity<TovikApp> app_;
};

// The window-wide actions and their keys.
namespace actions {
inline constexpr std::string_view OPEN = "tovik::Open", SAVE = "tovik::Save",
                                  SAVE_AS = "tovik::SaveAs", NEW = "tovik::New",
                                  OPEN_PALETTE = "tovik::OpenPalette",
                                  OPEN_COMMANDS = "tovik::OpenCommands",
                                  TOGGLE_NAVIGATION = "tovik::ToggleNavigation",
                                  NEXT_TAB = "tovik::NextTab", PREVIOUS_TAB = "tovik::PreviousTab",
                                  CLOSE_TAB = "tovik::CloseTab", QUIT = "tovik::Quit",
                                  NEXT_PANE = "tovik::NextPane",
                                  PREVIOUS_PANE = "tovik::PreviousPane";
// Open, Save and SaveAs.
void bind_save_keys(App& app);
// The ten layout actions.
void bind_layout_keys(App& app);
// Palette, commands, new invoice, navigation; the tabs, the panes and quitting.
void bind_shell_keys(App& app);
// The handlers of the main window, registered by the application object.
void register_main(const Entity<TovikApp>& object, App& app);
}  // namespace actions

}  // namespace tovik_app
