#pragma once

// Chips, hover cards and disclosures.

#include <tovik_gui_next/icon.hpp>
#include <tovik_gui_next/parts/part.hpp>

#include <optional>
#include <string>
#include <vector>

namespace tovik_gui_next::parts {

namespace hover_card {

struct Entry {
    std::string label;
    std::string value;
    std::string detail;
    static Entry make(std::string_view label, std::string_view value, std::string_view detail) {
        return {std::string(label), std::string(value), std::string(detail)};
    }
};

struct HoverCard final : tovik_ui::View {
    std::vector<Entry> rows_;
    std::string title;
    HoverCard(std::vector<Entry> r, std::string t) : rows_(std::move(r)), title(std::move(t)) {}
    Element render(Window&, App& app) override;
    // A builder that makes a card with the title and a copy of the entries.
    static TooltipBuilder rows(std::string_view title, std::vector<Entry> entries);
};

}  // namespace hover_card

namespace chip {

struct Chip {
    TooltipBuilder hover_card_;
    ClickHandler on_click_;
    std::optional<std::string> id_;
    std::string label;
    std::optional<Hsla> tint_;
    std::optional<Hsla> hover_tint_;
    std::optional<icon::Icon> icon_;
    // Reached with Tab and pressed with Enter or Space (needs an id).
    bool keys_ = false;

    static Chip make(std::string_view label) {
        Chip c;
        c.label = std::string(label);
        return c;
    }
    Chip&& id(std::string_view s) && {
        id_ = std::string(s);
        return std::move(*this);
    }
    Chip&& on_click(ClickHandler h) && {
        on_click_ = std::move(h);
        return std::move(*this);
    }
    Chip&& keys(bool v = true) && {
        keys_ = v;
        return std::move(*this);
    }
    Chip&& hover_card(TooltipBuilder b) && {
        hover_card_ = std::move(b);
        return std::move(*this);
    }
    Chip&& tint(Hsla c) && {
        tint_ = c;
        return std::move(*this);
    }
    Chip&& hover_tint(Hsla c) && {
        hover_tint_ = c;
        return std::move(*this);
    }
    Chip&& icon(icon::Icon i) && {
        icon_ = i;
        return std::move(*this);
    }
    Element render(Window&, App& app) &&;
    Element into_element() && { return parts::into_element(std::move(*this)); }
};

}  // namespace chip

namespace disclosure {

struct Disclosure {
    std::string id;
    std::string label;
    std::optional<Element> trailing_;
    ClickHandler on_click_;
    float openness = 0;
    bool keys_ = false;

    static Disclosure make(std::string_view id, std::string_view label, float openness);
    Disclosure&& on_click(ClickHandler h) && {
        on_click_ = std::move(h);
        return std::move(*this);
    }
    Disclosure&& keys(bool v = true) && {
        keys_ = v;
        return std::move(*this);
    }
    Disclosure&& trailing(Element e) && {
        trailing_ = std::move(e);
        return std::move(*this);
    }
    Element render(Window&, App& app) &&;
    Element into_element() && { return parts::into_element(std::move(*this)); }
};

}  // namespace disclosure

}  // namespace tovik_gui_next::parts
