#include <tovik_designsystem/theme.hpp>

#include <tovik_gui_next/tokens/contrast.hpp>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace tovik_designsystem::theme {

using tovik_gui_next::tokens::Tokens;
using tovik_gui_next::tokens::contrast::over;
using tovik_ui::Hsla;

namespace {

struct Painted {
    const char* name;
    Hsla (*colour)(const Tokens&);
};

// Toolkit colours without an entry keep the built-in theme's value.
constexpr Painted PAINTED[] = {
    {"background", [](const Tokens& t) { return t.surface[2]; }},
    {"foreground", [](const Tokens& t) { return t.text[0]; }},
    {"border", [](const Tokens& t) { return t.line[0]; }},
    {"window_border", [](const Tokens& t) { return t.line[0]; }},
    {"input_border", [](const Tokens& t) { return t.line[0]; }},
    {"accent", [](const Tokens& t) { return over(t.surface[2], t.selected_fill()); }},
    {"accent_foreground", [](const Tokens& t) { return t.text[0]; }},
    {"accordion", [](const Tokens& t) { return t.surface[2]; }},
    {"group_box", [](const Tokens& t) { return t.surface[3]; }},
    {"group_box_foreground", [](const Tokens& t) { return t.text[0]; }},
    {"caret", [](const Tokens& t) { return t.accent; }},
    {"ring", [](const Tokens& t) { return t.accent; }},
    {"selection", [](const Tokens& t) { return t.accent.with_alpha(0.3f); }},
    {"drag_border", [](const Tokens& t) { return t.accent; }},
    {"drop_target", [](const Tokens& t) { return t.accent.with_alpha(0.15f); }},
    {"primary", [](const Tokens& t) { return t.accent; }},
    {"primary_active", [](const Tokens& t) { return t.pressed(t.accent); }},
    {"primary_hover", [](const Tokens& t) { return t.hovered(t.accent); }},
    {"primary_foreground", [](const Tokens& t) { return t.on(t.accent); }},
    {"info", [](const Tokens& t) { return t.accent; }},
    {"info_active", [](const Tokens& t) { return t.pressed(t.accent); }},
    {"info_hover", [](const Tokens& t) { return t.hovered(t.accent); }},
    {"info_foreground", [](const Tokens& t) { return t.on(t.accent); }},
    {"danger", [](const Tokens& t) { return t.danger; }},
    {"danger_active", [](const Tokens& t) { return t.pressed(t.danger); }},
    {"danger_hover", [](const Tokens& t) { return t.hovered(t.danger); }},
    {"danger_foreground", [](const Tokens& t) { return t.on(t.danger); }},
    {"warning", [](const Tokens& t) { return t.warning; }},
    {"warning_active", [](const Tokens& t) { return t.pressed(t.warning); }},
    {"warning_hover", [](const Tokens& t) { return t.hovered(t.warning); }},
    {"warning_foreground", [](const Tokens& t) { return t.on(t.warning); }},
    {"success", [](const Tokens& t) { return t.success; }},
    {"success_active", [](const Tokens& t) { return t.pressed(t.success); }},
    {"success_hover", [](const Tokens& t) { return t.hovered(t.success); }},
    {"success_foreground", [](const Tokens& t) { return t.on(t.success); }},
    {"secondary", [](const Tokens& t) { return t.surface[3]; }},
    {"secondary_active", [](const Tokens& t) { return t.pressed(t.surface[3]); }},
    {"secondary_hover", [](const Tokens& t) { return t.hovered(t.surface[3]); }},
    {"secondary_foreground", [](const Tokens& t) { return t.text[0]; }},
    {"link", [](const Tokens& t) { return t.accent; }},
    {"link_active", [](const Tokens& t) { return t.pressed(t.accent); }},
    {"link_hover", [](const Tokens& t) { return t.hovered(t.accent); }},
    {"muted", [](const Tokens& t) { return t.surface[3]; }},
    {"muted_foreground", [](const Tokens& t) { return t.text[2]; }},
    {"description_list_label", [](const Tokens& t) { return t.surface[3]; }},
    {"description_list_label_foreground", [](const Tokens& t) { return t.text[1]; }},
    {"popover", [](const Tokens& t) { return t.surface[5]; }},
    {"popover_foreground", [](const Tokens& t) { return t.text[0]; }},
    {"list", [](const Tokens& t) { return t.surface[2]; }},
    {"list_active", [](const Tokens& t) { return over(t.surface[2], t.selected_fill()); }},
    {"list_active_border", [](const Tokens& t) { return t.accent; }},
    {"list_even", [](const Tokens& t) { return t.surface[3]; }},
    {"list_head", [](const Tokens& t) { return t.surface[1]; }},
    {"list_hover", [](const Tokens& t) { return t.hovered(t.surface[2]); }},
    {"table", [](const Tokens& t) { return t.surface[2]; }},
    {"table_active", [](const Tokens& t) { return over(t.surface[2], t.selected_fill()); }},
    {"table_active_border", [](const Tokens& t) { return t.accent; }},
    {"table_even", [](const Tokens& t) { return t.surface[3]; }},
    {"table_head", [](const Tokens& t) { return t.surface[1]; }},
    {"table_head_foreground", [](const Tokens& t) { return t.text[2]; }},
    {"table_hover", [](const Tokens& t) { return t.hovered(t.surface[2]); }},
    {"table_row_border", [](const Tokens& t) { return t.line[2]; }},
    {"sidebar", [](const Tokens& t) { return t.surface[1]; }},
    {"sidebar_foreground", [](const Tokens& t) { return t.text[0]; }},
    {"sidebar_border", [](const Tokens& t) { return t.line[0]; }},
    {"sidebar_accent", [](const Tokens& t) { return over(t.surface[1], t.selected_fill()); }},
    {"sidebar_accent_foreground", [](const Tokens& t) { return t.text[0]; }},
    {"sidebar_primary", [](const Tokens& t) { return t.accent; }},
    {"sidebar_primary_foreground", [](const Tokens& t) { return t.on(t.accent); }},
    {"tab", [](const Tokens& t) { return t.surface[1]; }},
    {"tab_foreground", [](const Tokens& t) { return t.text[2]; }},
    {"tab_active", [](const Tokens& t) { return t.surface[2]; }},
    {"tab_active_foreground", [](const Tokens& t) { return t.text[0]; }},
    {"tab_bar", [](const Tokens& t) { return t.surface[1]; }},
    {"tab_bar_segmented", [](const Tokens& t) { return t.surface[3]; }},
    {"title_bar", [](const Tokens& t) { return t.surface[1]; }},
    {"title_bar_border", [](const Tokens& t) { return t.line[2]; }},
    {"tiles", [](const Tokens& t) { return t.surface[3]; }},
    {"scrollbar",
     [](const Tokens&) {
         return Hsla{0, 0, 0, 0};
     }},
    {"scrollbar_thumb", [](const Tokens& t) { return t.ink(0.2f); }},
    {"scrollbar_thumb_hover", [](const Tokens& t) { return t.ink(0.32f); }},
    {"skeleton", [](const Tokens& t) { return t.ink(0.05f); }},
    {"progress_bar", [](const Tokens& t) { return t.accent; }},
    {"slider_bar", [](const Tokens& t) { return t.accent; }},
    {"slider_thumb", [](const Tokens& t) { return t.text[0]; }},
    {"switch", [](const Tokens& t) { return over(t.surface[2], t.ink(0.11f)); }},
    {"switch_thumb", [](const Tokens& t) { return t.text[0]; }},
};

std::string hex(Hsla c) {
    const auto v = tovik_ui::to_rgba8(c);
    return fmt::format("#{:02x}{:02x}{:02x}", v.r, v.g, v.b);
}

}  // namespace

void paint(tovik_ui::Theme& theme, const Tokens& t) {
    for (const auto& p : PAINTED) theme.set(p.name, p.colour(t));

    nlohmann::ordered_json style;
    style["editor.background"] = hex(t.surface[2]);
    style["editor.foreground"] = hex(t.text[0]);
    style["editor.active_line.background"] =
        hex(over(t.surface[2], t.ink(t.light ? 0.13f : 0.12f)));
    style["editor.line_number"] = hex(t.text[2]);
    style["editor.active_line_number"] = hex(t.text[0]);
    style["error"] = hex(t.danger);
    style["warning"] = hex(t.warning);
    style["info"] = hex(t.accent);
    style["success"] = hex(t.success);
    style["hint"] = hex(t.text[1]);
    const std::pair<const char*, Hsla> syntax[] = {
        {"tag", t.accent},
        {"tag.doctype", t.warning},
        {"attribute", t.second_accent},
        {"string", t.success},
        {"string.special", t.success},
        {"string.special.symbol", t.success},
        {"comment", t.text[1]},
        {"punctuation", t.text[1]},
        {"punctuation.bracket", t.text[1]},
        {"punctuation.delimiter", t.text[1]},
        {"operator", t.text[1]},
        {"constant", t.warning},
        {"number", t.warning},
        {"boolean", t.warning},
        {"keyword", t.accent},
        {"type", t.warning},
        {"property", t.text[0]},
        {"embedded", t.text[0]},
    };
    nlohmann::ordered_json captures = nlohmann::ordered_json::object();
    for (const auto& [name, colour] : syntax) captures[name] = {{"color", hex(colour)}};
    style["syntax"] = captures;
    nlohmann::ordered_json highlight;
    highlight["name"] = "tovik";
    highlight["appearance"] = t.light ? "light" : "dark";
    highlight["style"] = style;
    theme.highlight = highlight.dump();
}

}  // namespace tovik_designsystem::theme
