#include "gallery.hpp"

#include <tovik_gui_next/glyphs.hpp>
#include <tovik_gui_next/logo.hpp>
#include <tovik_gui_next/motion.hpp>
#include <tovik_gui_next/parts/button.hpp>
#include <tovik_gui_next/parts/chip.hpp>
#include <tovik_gui_next/parts/chrome.hpp>
#include <tovik_gui_next/parts/console.hpp>
#include <tovik_gui_next/parts/loader.hpp>
#include <tovik_gui_next/parts/notice.hpp>
#include <tovik_gui_next/parts/palette.hpp>
#include <tovik_gui_next/parts/rail.hpp>
#include <tovik_gui_next/parts/row.hpp>
#include <tovik_gui_next/parts/split.hpp>
#include <tovik_gui_next/parts/status_bar.hpp>
#include <tovik_gui_next/parts/switch.hpp>
#include <tovik_gui_next/tokens.hpp>

namespace tovik_gui_next::gallery {

using namespace tovik_ui;
using namespace tovik_gui_next::parts;
using icon::Icon;
using tokens::Tokens;

namespace {

Element column(float width) { return div().flex_col().gap(10).w(px(width)).fixed(); }

Element buttons(const Tokens& t) {
    using button::Button;
    using button::Variant;
    Element a = div().flex_row().gap(8).items(Align::Center);
    a.child(Button::make("g-primary", "Create invoice")
                .variant(Variant::Primary)
                .icon(Icon::Plus)
                .into_element());
    a.child(Button::make("g-secondary", "Open").into_element());
    a.child(Button::make("g-quiet", "Cancel").variant(Variant::Quiet).into_element());
    a.child(Button::make("g-danger", "Delete anyway").variant(Variant::Danger).into_element());
    Element b = div().flex_row().gap(8).items(Align::Center);
    b.child(Button::make("g-magic", "Auto Fix")
                .variant(Variant::Magic)
                .icon(Icon::WandSparkles)
                .into_element());
    b.child(Button::make("g-selected", "Selected").selected(true).into_element());
    b.child(Button::make("g-disabled", "Disabled").disabled(true).into_element());
    b.child(Button::make("g-small", "Small").small(true).into_element());
    b.child(button::IconButton{.id = "g-icon", .icon = Icon::Settings}.into_element());
    b.child(button::IconButton{.id = "g-icon-small", .icon = Icon::Close, .small = true}
                .into_element());
    Element rail = div().flex_row().gap(6).items(Align::Center).padding({0, 0, 0, 8});
    rail.child(
        rail::RailButton{.id = "g-rail-1", .icon = Icon::Folder, .selected = true}.into_element());
    rail.child(
        rail::RailButton{.id = "g-rail-2", .icon = Icon::Bell, .dot = t.danger}.into_element());
    rail.child(rail::RailButton{.id = "g-rail-3", .icon = Icon::Bot, .tint = t.second_accent}
                   .into_element());
    rail.child(
        rail::RailButton{.id = "g-rail-4", .icon = Icon::Search, .disabled = true}.into_element());
    return div().flex_col().gap(8).child(std::move(a)).child(std::move(b)).child(std::move(rail));
}

Element rows(const Tokens& t) {
    Element list = div().flex_col().gap(2).w(px(300));
    list.child(section::section(t, "Open files"));
    list.child(row::Row::make("g-row-1", "invoice-2024-001.xml")
                   .icon(Icon::File)
                   .meta("Ctrl+1")
                   .selected(true)
                   .into_element());
    list.child(row::Row::make("g-row-2", "credit-note.xml")
                   .icon(Icon::File)
                   .tint(t.warning)
                   .into_element());
    list.child(
        row::Row::make("g-row-3", "A very long file name that does not fit into the row at all.xml")
            .icon(Icon::File)
            .meta("12")
            .into_element());
    list.child(row::Row::make("g-row-4", "Quiet tinted").tint(t.danger).quiet(true).into_element());
    list.child(row::Row::make("g-row-5", "Disabled").disabled(true).into_element());
    Element panel =
        menu::menu(t)
            .child(menu::menu_heading(t, "Appearance"))
            .child(menu_row::MenuRow::make("g-m-1", "Dark").checked(true).into_element())
            .child(menu_row::MenuRow::make("g-m-2", "Light").into_element())
            .child(menu::menu_separator(t))
            .child(menu_row::MenuRow::make("g-m-3", "Delete")
                       .danger(true)
                       .icon(Icon::Delete)
                       .into_element())
            .child(menu_row::MenuRow::make("g-m-4", "Print").disabled(true).into_element());
    Element trigger = button::Button::make("g-menu", "Menu").icon(Icon::ChevronDown).into_element();
    return div()
        .flex_row()
        .gap(16)
        .items(Align::Start)
        .child(std::move(list))
        .child(menu::menu_from(Corner::TopLeft, std::move(trigger), std::move(panel)));
}

Element controls(const Tokens& t) {
    Element chips = div().flex_row().gap(6).items(Align::Center);
    chips.child(chip::Chip::make("BT-1").into_element());
    chips.child(chip::Chip::make("Next")
                    .id("g-chip-1")
                    .tint(t.accent)
                    .icon(Icon::Star)
                    .on_click([](const ClickEvent&, Window&, App&) {})
                    .into_element());
    chips.child(chip::Chip::make("Seller")
                    .id("g-chip-2")
                    .hover_tint(t.success)
                    .on_click([](const ClickEvent&, Window&, App&) {})
                    .into_element());
    Element sw = div().flex_row().gap(16).items(Align::Center);
    sw.child(switch_::Switch::make("g-sw-1", true).label("Totals").into_element());
    sw.child(switch_::Switch::make("g-sw-2", false).label("Notes").into_element());
    sw.child(switch_::Switch::make("g-sw-3", true).disabled(true).label("Locked").into_element());
    Element seg = div().flex_row().gap(12).items(Align::Center);
    seg.child(segmented::Segmented::make("g-seg")
                  .option("Form")
                  .option("XML")
                  .option("Print")
                  .selected(1)
                  .into_element());
    seg.child(segmented::Segmented::make("g-seg-c")
                  .option("Dock")
                  .option("Columns")
                  .compact(true)
                  .into_element());
    seg.child(key_cap::KeyCap::make("Ctrl K").label("Palette").into_element());
    seg.child(key_cap::KeyCap::make("K").into_element());
    Element misc = div().flex_row().gap(12).items(Align::Center);
    misc.child(dot::Dot{t.success, true}.into_element());
    misc.child(dot::Dot{t.danger, false}.into_element());
    misc.child(disclosure::Disclosure::make("g-disc", "Stages", 0.5f).into_element());
    misc.child(loader::Spinner{3, 3, std::nullopt, 0}.into_element());
    misc.child(logo::Logo{t.accent, 40, 0.8f, 0, 1}.into_element());
    misc.child(div().text_size(12).text_colour(t.text[1]).child(glyphs::Line{
        "MORVEL", [t](float x) { return motion::spin(t.accent, t.second_accent, x); }, 0.08f, 22}
                                                                    .into_element()));
    return div()
        .flex_col()
        .gap(10)
        .child(std::move(chips))
        .child(std::move(sw))
        .child(std::move(seg))
        .child(std::move(misc));
}

Element messages(const Tokens& t, Window& w, App& a) {
    Element col = div().flex_col().gap(8).w(px(420));
    col.child(
        notice::Notice::make("The check failed", t.danger, Icon::TriangleAlert)
            .body("The invoice could not be checked against its rules. Try again after saving.")
            .action(button::Button::make("g-retry", "Retry").small(true))
            .into_element());
    col.child(notice::Notice::make("Not run", t.warning, Icon::TriangleAlert)
                  .quote("Above is our reading. The binding wording is the rule's own:",
                         "An invoice shall have a number.")
                  .meta("BR-02")
                  .into_element());
    col.child(notice::Notice::make("Large file", t.second_accent, Icon::Info).into_element());
    Element dlg = dialog::dialog(t)
                      .child(dialog::dialog_title(t, "Delete the line?"))
                      .child(dialog::dialog_body(t, "Deleting takes values with it."))
                      .child(dialog::dialog_actions()
                                 .child(button::Button::make("g-d-cancel", "Cancel")
                                            .variant(button::Variant::Quiet)
                                            .into_element())
                                 .child(button::Button::make("g-d-ok", "Delete anyway")
                                            .variant(button::Variant::Danger)
                                            .into_element()));
    col.child(std::move(dlg));
    col.child(
        hover_card::HoverCard({hover_card::Entry::make("Field", "Invoice number", "BT-1"),
                               hover_card::Entry::make("Purpose", "Identifies the invoice", "")},
                              "A click opens the field in the form")
            .render(w, a));
    return col;
}

std::vector<palette::command::Command> commands() {
    using palette::command::Command;
    std::vector<Command> cs;
    auto add = [&](const char* label, const char* group, std::optional<Icon> icon,
                   std::vector<std::string> keys, const char* hint = nullptr) {
        Command c;
        c.label = label;
        c.group = group;
        c.icon = icon;
        c.keys_ = std::move(keys);
        if (hint) c.hint = hint;
        cs.push_back(std::move(c));
    };
    add("Open file…", "File", Icon::FolderOpen, {"Ctrl", "O"});
    add("Save", "File", Icon::Copy, {"Ctrl", "S"}, "Writes the XML back");
    add("Toggle sidebar", "View", Icon::PanelLeft, {"Ctrl", "B"});
    add("Switch to light mode", "View", Icon::Sun, {});
    add("Check the invoice", "Invoice", Icon::CircleCheck, {}, "Runs every rule");
    return cs;
}

std::vector<console::action::Action> actions() {
    using console::action::Action;
    std::vector<Action> as;
    Action number;
    number.label = "Set invoice number";
    number.group = "Header";
    number.icon = Icon::Asterisk;
    number.hint_ = "Sets the invoice's own number.";
    number.terms_ = {{"BT-1", "Invoice number", "Rechnungsnummer"}};
    Action buyer;
    buyer.label = "Set buyer reference";
    buyer.group = "Header";
    buyer.icon = Icon::User;
    buyer.reason_ = "XRechnung needs it";
    buyer.terms_ = {{"BT-10", "Buyer reference", std::nullopt}};
    Action line;
    line.label = "Add line";
    line.group = "Lines";
    line.icon = Icon::Plus;
    line.keys = {"Ctrl", "L"};
    line.terms_ = {{"BG-25", "Invoice line", std::nullopt}};
    as.push_back(std::move(number));
    as.push_back(std::move(buyer));
    as.push_back(std::move(line));
    return as;
}

}  // namespace

Element gallery(Window& w, App& a) {
    const Tokens t = Tokens::current(a);
    Element top = div().flex_row().gap(24).padding(Edges::all(16)).flexible().min_h(px(0));
    top.child(column(560).child(buttons(t)).child(rows(t)).child(controls(t)));
    top.child(column(420).child(messages(t, w, a)));
    palette::Palette pal = palette::Palette::make("g-palette", commands()).query("");
    Element right = column(480).child(std::move(pal).into_element());
    console::Console open = console::Console::make("g-console", actions()).query("set");
    open.open = true;
    open.focused = true;

    console::Console checking =
        console::Console::make("g-console-2", actions())
            .picked(actions()[0])
            .preflight(console::Preflight{console::Preflight::Counts{2, 1, 3}})
            .run(button::Button::make("g-run", "Run")
                     .variant(button::Variant::Primary)
                     .small(true)
                     .into_element())
            .sentence("Set the invoice number to 2024-001");
    right.child(std::move(open).into_element());
    right.child(std::move(checking).into_element());
    top.child(std::move(right));

    Element icon_rows = div().flex_col().gap(8).padding({0, 16, 8, 16});
    for (std::size_t start = 0; start < icon::COUNT; start += 44) {
        Element icons = div().flex_row().gap(10).items(Align::Center);
        for (std::size_t i = start; i < std::min(icon::COUNT, start + 44); ++i)
            icons.child(icon::at(static_cast<Icon>(i), t.text[1], 16));
        icon_rows.child(std::move(icons));
    }

    Element splits =
        div()
            .h(px(90))
            .padding({0, 16, 0, 16})
            .flex_row()
            .child(split::Split::make("g-split", 80, true)
                       .pane(std::nullopt, surface::card(t).child(text::label(t, "List")))
                       .pane(260.f, surface::card(t).child(text::label(t, "Detail")))
                       .into_element());
    sidebar::Sidebar side = sidebar::Sidebar::make(220);
    side.content = div()
                       .flex_col()
                       .padding(Edges::all(8))
                       .child(text::title(t, "Sidebar"))
                       .child(text::hint(t, "Drag the edge"));

    Element bar = status_bar::status_bar(t);
    bar.child(status_bar::status_slot().child(dot::Dot{t.success, false}.into_element()));
    status_bar::StatusAction verdict = status_bar::StatusAction::make("g-verdict", "Valid");
    verdict.icon = Icon::CircleCheck;
    verdict.tone = t.success;
    verdict.detail = "XRechnung 3.0";
    status_bar::StatusAction mcp = status_bar::StatusAction::make("g-mcp", "MCP");
    mcp.active = true;
    bar.child(std::move(verdict).into_element())
        .child(std::move(mcp).into_element())
        .child(status_bar::status_item(t, "Line 12, column 4"));

    Element main = div()
                       .flex_col()
                       .flexible()
                       .min_w(px(0))
                       .child(title_bar::title_bar(t).child("Gallery"))
                       .child(rule::hairline(t))
                       .child(std::move(top))
                       .child(std::move(icon_rows))
                       .child(std::move(splits))
                       .child(std::move(bar));
    return div()
        .size(percent(100))
        .flex_row()
        .bg(t.surface[2])
        .text_colour(t.text[0])
        .text_size(13)
        .child(std::move(side).into_element())
        .child(std::move(main));
}

Element form(App& a, int fields) {
    const Tokens t = Tokens::current(a);
    Element grid = div().flex_row().gap(16).padding(Edges::all(16));
    const int per_column = (fields + 3) / 4;
    for (int c = 0; c < 4; ++c) {
        Element col = div().flex_col().flexible().gap(2);
        for (int i = c * per_column; i < std::min(fields, (c + 1) * per_column); ++i) {
            col.child(div()
                          .flex_row()
                          .fixed()
                          .items(Align::Center)
                          .gap(8)
                          .h(px(16))
                          .child(div()
                                     .w(px(110))
                                     .fixed()
                                     .truncate()
                                     .overflow_hidden()
                                     .text_size(11)
                                     .text_colour(t.text[2])
                                     .child("BT-" + std::to_string(i + 1) + " Field"))
                          .child(div()
                                     .flexible()
                                     .min_w(px(0))
                                     .truncate()
                                     .overflow_hidden()
                                     .rounded(4)
                                     .bg(t.surface[3])
                                     .padding({0, 4, 0, 4})
                                     .text_size(12)
                                     .child("Value " + std::to_string(i * 37 % 1000))));
        }
        grid.child(std::move(col));
    }
    return div()
        .size(percent(100))
        .flex_col()
        .bg(t.surface[2])
        .text_colour(t.text[0])
        .child(std::move(grid));
}

}  // namespace tovik_gui_next::gallery
