#pragma once

// The glyph line: one line of text laid out and painted glyph by glyph, so that
// it can spread its letters, colour each glyph by its place and fade out where
// it does not fit.

#include <tovik_ui/element.hpp>

#include <functional>
#include <string>

namespace tovik_gui_next::glyphs {

struct Line {
    std::string text;
    std::function<tovik_ui::Hsla(float)> ink;  // colour by place t: 0 first glyph, 1 last
    float tracking = 0;  // extra space after each glyph but the last, × font size
    float fade = 0;      // fade-out width at the right end when the text overflows

    Line&& with_ink(std::function<tovik_ui::Hsla(float)> f) && {
        ink = std::move(f);
        return std::move(*this);
    }
    tovik_ui::Element into_element() &&;
};

// The text in upper case (full case mapping), tracking 0.08, no fade.
Line tracked(std::string_view text);

// Full Unicode upper and lower case mapping of UTF-8 text.
std::string upper(std::string_view text);
std::string lower(std::string_view text);

}  // namespace tovik_gui_next::glyphs
