#include <tovik_ui/text.hpp>

#include <tovik_common/utf8.hpp>

namespace tovik_ui {

std::shared_ptr<const ShapedLine> FakeTextSystem::shape_line(std::string_view text,
                                                             const Font& font) {
    auto line = std::make_shared<ShapedLine>();
    line->text = std::string(text);
    line->font = font;
    line->ascent = font.size * 0.8f;
    line->descent = font.size * 0.2f;
    float x = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t at = pos;
        const char32_t cp = tovik_common::utf8::next_loose(text, pos);
        const bool emoji = cp >= 0x1F000;
        const float adv = emoji ? font.size : font.size * 0.5f;
        line->glyphs.push_back({static_cast<std::uint32_t>(cp), x, adv, at, emoji});
        x += adv;
    }
    line->width = x;
    return line;
}

namespace {

float width_of(TextSystem& ts, std::string_view s, const Font& f) {
    return s.empty() ? 0 : ts.shape_line(s, f)->width;
}

}  // namespace

std::vector<std::string> wrap_text(TextSystem& ts, std::string_view text, const Font& font,
                                   float width) {
    std::vector<std::string> lines;
    std::string current;
    auto flush = [&] {
        lines.push_back(current);
        current.clear();
    };
    std::size_t pos = 0;
    while (pos <= text.size()) {
        std::size_t end = text.find(' ', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view word = text.substr(pos, end - pos);
        std::string candidate =
            current.empty() ? std::string(word) : current + " " + std::string(word);
        if (width_of(ts, candidate, font) <= width + 0.01f) {
            current = std::move(candidate);
        } else {
            if (!current.empty()) flush();
            // The word alone: cut it between characters while it does not fit.
            const auto shaped = ts.shape_line(word, font);
            std::size_t start_byte = 0;
            float start_x = 0;
            for (std::size_t i = 0; i < shaped->glyphs.size(); ++i) {
                const auto& g = shaped->glyphs[i];
                if (g.x + g.advance - start_x > width + 0.01f && g.byte > start_byte) {
                    lines.emplace_back(word.substr(start_byte, g.byte - start_byte));
                    start_byte = g.byte;
                    start_x = g.x;
                }
            }
            current = std::string(word.substr(start_byte));
        }
        if (end >= text.size()) break;
        pos = end + 1;
    }
    flush();
    return lines;
}

std::string ellipsize(TextSystem& ts, std::string_view text, const Font& font, float width) {
    const auto shaped = ts.shape_line(text, font);
    if (shaped->width <= width + 0.01f) return std::string(text);
    const float dots = width_of(ts, "…", font);
    std::size_t cut = 0;
    for (const auto& g : shaped->glyphs) {
        if (g.x + g.advance + dots > width + 0.01f) break;
        const auto next = static_cast<std::size_t>(&g - shaped->glyphs.data()) + 1;
        cut = next < shaped->glyphs.size() ? shaped->glyphs[next].byte : text.size();
    }
    return std::string(text.substr(0, cut)) + "…";
}

}  // namespace tovik_ui
