#include <tovik_ui/theme.hpp>

namespace tovik_ui {

namespace {

// Name, dark value, light value (packed RGB); alpha 1.
struct Builtin {
    const char* name;
    std::uint32_t dark, light;
};

constexpr Builtin BUILTIN[] = {
    {"background", 0x0A0A0A, 0xFFFFFF},
    {"foreground", 0xF5F5F5, 0x0A0A0A},
    {"border", 0x262626, 0xE5E5E5},
    {"window_border", 0x262626, 0xE5E5E5},
    {"input_border", 0x262626, 0xE5E5E5},
    {"accent", 0x262626, 0xF5F5F5},
    {"accent_foreground", 0xF5F5F5, 0x0A0A0A},
    {"accordion", 0x0A0A0A, 0xFFFFFF},
    {"group_box", 0x171717, 0xF5F5F5},
    {"group_box_foreground", 0xF5F5F5, 0x0A0A0A},
    {"caret", 0xF5F5F5, 0x0A0A0A},
    {"ring", 0x737373, 0xA3A3A3},
    {"selection", 0x1D4ED8, 0x93C5FD},
    {"drag_border", 0x3B82F6, 0x3B82F6},
    {"drop_target", 0x1E3A8A, 0xDBEAFE},
    {"primary", 0xF5F5F5, 0x171717},
    {"primary_active", 0xD4D4D4, 0x262626},
    {"primary_hover", 0xE5E5E5, 0x262626},
    {"primary_foreground", 0x171717, 0xFAFAFA},
    {"info", 0x2563EB, 0x2563EB},
    {"info_active", 0x1D4ED8, 0x1D4ED8},
    {"info_hover", 0x3B82F6, 0x3B82F6},
    {"info_foreground", 0xFFFFFF, 0xFFFFFF},
    {"danger", 0xDC2626, 0xEF4444},
    {"danger_active", 0xB91C1C, 0xDC2626},
    {"danger_hover", 0xEF4444, 0xF87171},
    {"danger_foreground", 0xFFFFFF, 0xFFFFFF},
    {"warning", 0xEAB308, 0xEAB308},
    {"warning_active", 0xCA8A04, 0xCA8A04},
    {"warning_hover", 0xFACC15, 0xFACC15},
    {"warning_foreground", 0x0A0A0A, 0x0A0A0A},
    {"success", 0x16A34A, 0x16A34A},
    {"success_active", 0x15803D, 0x15803D},
    {"success_hover", 0x22C55E, 0x22C55E},
    {"success_foreground", 0xFFFFFF, 0xFFFFFF},
    {"secondary", 0x262626, 0xF5F5F5},
    {"secondary_active", 0x404040, 0xE5E5E5},
    {"secondary_hover", 0x333333, 0xEDEDED},
    {"secondary_foreground", 0xF5F5F5, 0x171717},
    {"link", 0x60A5FA, 0x2563EB},
    {"link_active", 0x3B82F6, 0x1D4ED8},
    {"link_hover", 0x93C5FD, 0x3B82F6},
    {"muted", 0x262626, 0xF5F5F5},
    {"muted_foreground", 0xA3A3A3, 0x737373},
    {"description_list_label", 0x171717, 0xF5F5F5},
    {"description_list_label_foreground", 0xA3A3A3, 0x525252},
    {"popover", 0x0A0A0A, 0xFFFFFF},
    {"popover_foreground", 0xF5F5F5, 0x0A0A0A},
    {"list", 0x0A0A0A, 0xFFFFFF},
    {"list_active", 0x262626, 0xF5F5F5},
    {"list_active_border", 0x525252, 0xD4D4D4},
    {"list_even", 0x111111, 0xFAFAFA},
    {"list_head", 0x0A0A0A, 0xFFFFFF},
    {"list_hover", 0x1A1A1A, 0xF5F5F5},
    {"table", 0x0A0A0A, 0xFFFFFF},
    {"table_active", 0x262626, 0xF5F5F5},
    {"table_active_border", 0x525252, 0xD4D4D4},
    {"table_even", 0x111111, 0xFAFAFA},
    {"table_head", 0x0A0A0A, 0xFFFFFF},
    {"table_head_foreground", 0xA3A3A3, 0x737373},
    {"table_hover", 0x1A1A1A, 0xF5F5F5},
    {"table_row_border", 0x262626, 0xE5E5E5},
    {"table_footer", 0x171717, 0xF5F5F5},
    {"sidebar", 0x171717, 0xFAFAFA},
    {"sidebar_foreground", 0xF5F5F5, 0x0A0A0A},
    {"sidebar_border", 0x262626, 0xE5E5E5},
    {"sidebar_accent", 0x262626, 0xF5F5F5},
    {"sidebar_accent_foreground", 0xF5F5F5, 0x171717},
    {"sidebar_primary", 0xF5F5F5, 0x171717},
    {"sidebar_primary_foreground", 0x171717, 0xFAFAFA},
    {"tab", 0x0A0A0A, 0xFFFFFF},
    {"tab_foreground", 0xA3A3A3, 0x737373},
    {"tab_active", 0x171717, 0xF5F5F5},
    {"tab_active_foreground", 0xF5F5F5, 0x0A0A0A},
    {"tab_bar", 0x0A0A0A, 0xFFFFFF},
    {"tab_bar_segmented", 0x171717, 0xF5F5F5},
    {"title_bar", 0x0A0A0A, 0xFFFFFF},
    {"title_bar_border", 0x262626, 0xE5E5E5},
    {"tiles", 0x171717, 0xF5F5F5},
    {"scrollbar", 0x0A0A0A, 0xFFFFFF},
    {"scrollbar_thumb", 0x525252, 0xA3A3A3},
    {"scrollbar_thumb_hover", 0x737373, 0x737373},
    {"skeleton", 0x262626, 0xE5E5E5},
    {"progress_bar", 0xF5F5F5, 0x171717},
    {"slider_bar", 0xF5F5F5, 0x171717},
    {"slider_thumb", 0x0A0A0A, 0xFFFFFF},
    {"switch", 0x404040, 0xD4D4D4},
    {"switch_thumb", 0xF5F5F5, 0xFFFFFF},
    {"button", 0x0A0A0A, 0xFFFFFF},
    {"status_bar", 0x0A0A0A, 0xFFFFFF},
    {"overlay", 0x000000, 0x000000},
    {"chart_1", 0x2563EB, 0x2563EB},
    {"chart_2", 0x16A34A, 0x16A34A},
    {"chart_3", 0xEAB308, 0xEAB308},
    {"chart_4", 0xDC2626, 0xDC2626},
    {"chart_5", 0x9333EA, 0x9333EA},
    {"red", 0xEF4444, 0xDC2626},
    {"green", 0x22C55E, 0x16A34A},
    {"blue", 0x3B82F6, 0x2563EB},
    {"yellow", 0xEAB308, 0xCA8A04},
    {"magenta", 0xD946EF, 0xC026D3},
    {"cyan", 0x06B6D4, 0x0891B2},
};

}  // namespace

Theme Theme::builtin(bool light) {
    Theme t;
    t.light = light;
    for (const auto& b : BUILTIN) t.set(b.name, Hsla::from_hex(light ? b.light : b.dark));
    t.set("overlay", Hsla::from_hex(0).with_alpha(light ? 0.4f : 0.6f));
    t.highlight = R"({"name":"builtin","appearance":")" + std::string(light ? "light" : "dark") +
                  R"(","style":{}})";
    return t;
}

std::optional<Hsla> Theme::colour(std::string_view name) const {
    auto it = colours.find(name);
    if (it == colours.end()) return std::nullopt;
    return it->second;
}

}  // namespace tovik_ui
