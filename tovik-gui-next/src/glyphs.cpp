#include <tovik_gui_next/glyphs.hpp>

#include <tovik_ui/paint.hpp>

#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <algorithm>

namespace tovik_gui_next::glyphs {

std::string upper(std::string_view text) {
    std::string out;
    icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
        .toUpper(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

std::string lower(std::string_view text) {
    std::string out;
    icu::UnicodeString::fromUTF8(
        icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())))
        .toLower(icu::Locale::getRoot())
        .toUTF8String(out);
    return out;
}

Line tracked(std::string_view text) { return Line{upper(text), {}, 0.08f, 0}; }

namespace {

tovik_ui::Font font_of(const tovik_ui::TextStyle& st) { return {st.family, st.font_size, 400}; }
float line_height(tovik_ui::TextSystem& ts, const tovik_ui::TextStyle& st) {
    return st.line_height ? *st.line_height : ts.line_height(st.font_size);
}

}  // namespace

tovik_ui::Element Line::into_element() && {
    auto line = std::make_shared<Line>(std::move(*this));
    auto measure = [line](tovik_ui::Size avail, const tovik_ui::LayoutCx& cx) {
        const auto shaped = cx.text.shape_line(line->text, font_of(cx.style));
        const float spacing = line->tracking * cx.style.font_size;
        const auto n = shaped->glyphs.size();
        float w = shaped->width + (n > 0 ? static_cast<float>(n - 1) * spacing : 0);
        if (avail.width < tovik_ui::INF) w = std::min(w, avail.width);
        return tovik_ui::Size{w, line_height(cx.text, cx.style)};
    };
    auto paint = [line](tovik_ui::Rect b, tovik_ui::PaintCx& cx) {
        const auto shaped = cx.text.shape_line(line->text, font_of(cx.style));
        const float spacing = line->tracking * cx.style.font_size;
        const std::size_t n = shaped->glyphs.size();
        if (n == 0) return;
        const float total = shaped->width + spacing * static_cast<float>(n - 1);
        const float limit = b.size.width + 0.5f;
        const float fade = total > limit ? line->fade : 0;
        const float lh = line_height(cx.text, cx.style);
        const float top = b.top() + (lh - shaped->ascent - shaped->descent) * 0.5f;
        const float baseline = top + shaped->ascent;
        cx.painter.push_clip(b);
        for (std::size_t i = 0; i < n; ++i) {
            const float x = shaped->glyphs[i].x + static_cast<float>(i) * spacing;
            const float r =
                i + 1 < n ? shaped->glyphs[i + 1].x + static_cast<float>(i + 1) * spacing : total;
            if (r > limit) continue;
            float alpha = 1;
            if (fade > 0 && r > b.size.width - fade) {
                alpha = (b.size.width - r) / fade;
                if (alpha <= 0) continue;
            }
            tovik_ui::Hsla colour =
                line->ink ? line->ink(static_cast<float>(i) /
                                      static_cast<float>(std::max<std::size_t>(n - 1, 1)))
                          : cx.style.colour;
            if (!shaped->glyphs[i].emoji) colour.a = std::clamp(colour.a * alpha, 0.f, 1.f);
            cx.painter.glyph(*shaped, i, {b.left() + x, baseline}, colour);
        }
        cx.painter.pop_clip();
    };
    tovik_ui::Element e = tovik_ui::custom(std::move(measure), std::move(paint));
    e.text = line->text;
    return e;
}

}  // namespace tovik_gui_next::glyphs
