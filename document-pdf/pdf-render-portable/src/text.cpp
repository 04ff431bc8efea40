#include <pdf_render_portable/text.hpp>

#include <algorithm>
#include <cmath>
#include <optional>

#include <pdf_render_portable/render.hpp>
#include <tovik_common/utf8.hpp>

namespace pdf_render_portable::text {

namespace {

float clamp01(double v) {
    if (std::isnan(v)) return 0;
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

// A line being built.
struct Open {
    std::string text;
    std::vector<double> xs;
    double y = 0;
    double size = 0;
    double top = 0;
    double bottom = 0;

    // Appends the characters, the glyph's advance shared evenly among them.
    void write(const std::u32string& chars, double advance) {
        const double step = advance / static_cast<double>(chars.size());
        for (char32_t c : chars) {
            tovik_common::utf8::append(text, c);
            xs.push_back(xs.back() + step);
        }
    }

    std::optional<TextLine> finish(std::size_t page, double width, double height) const {
        if (text.find_first_not_of(" \t\r\n") == std::string::npos) return std::nullopt;
        TextLine line;
        line.text = text;
        line.page = page;
        for (double x : xs) line.xs.push_back(clamp01(x / width));
        line.top = clamp01(top / height);
        float h = clamp01((bottom - top) / height);
        if (std::isnan(h) || h > 1 - line.top) h = 1 - line.top;
        line.height = h;
        return line;
    }
};

}  // namespace

std::vector<TextLine> join(std::vector<Written> glyphs, std::size_t page, double page_width,
                           double page_height) {
    std::vector<TextLine> out;
    if (glyphs.empty() || !(page_width > 0) || !(page_height > 0)) return out;
    std::stable_sort(glyphs.begin(), glyphs.end(), [](const Written& a, const Written& b) {
        if (a.y < b.y) return true;
        if (b.y < a.y) return false;
        return a.x < b.x;
    });
    std::optional<Open> line;
    auto open_with = [&](const Written& g) {
        line = Open{{}, {g.x}, g.y, g.size, g.top, g.y};
        line->write(g.text, g.width);
    };
    for (const auto& glyph : glyphs) {
        if (glyph.text.empty()) continue;
        if (!line) {
            open_with(glyph);
            continue;
        }
        const double s = line->size;
        const double gap = glyph.x - line->xs.back();
        if (gap > -s && std::abs(glyph.y - line->y) < 0.3 * s && gap < 1.5 * s) {
            if (gap > 0.2 * s) {
                line->text += ' ';
                line->xs.push_back(glyph.x);
            } else if (gap > 0) {
                line->xs.back() = glyph.x;  // the previous character reaches to this one
            }
            line->write(glyph.text, glyph.width);
            line->top = std::min(line->top, glyph.top);
            line->bottom = std::max(line->bottom, glyph.y);
        } else {
            if (auto done = line->finish(page, page_width, page_height))
                out.push_back(std::move(*done));
            open_with(glyph);
        }
    }
    if (line)
        if (auto done = line->finish(page, page_width, page_height))
            out.push_back(std::move(*done));
    return out;
}

std::expected<std::vector<TextLine>, std::string> extract_text(std::span<const std::uint8_t> pdf) {
    auto pages = words(pdf);
    if (!pages) return std::unexpected(pages.error());
    std::vector<TextLine> out;
    for (std::size_t index = 0; index < pages->size(); ++index) {
        const auto& page = (*pages)[index];
        if (!(page.size.width > 0) || !(page.size.height > 0)) continue;
        std::vector<Written> glyphs;
        for (const auto& word : page.words)
            for (std::size_t k = 0; k < word.text.size(); ++k)
                glyphs.push_back({std::u32string(1, word.text[k]), word.lefts[k], word.bottom,
                                  word.top, word.size, word.rights[k] - word.lefts[k]});
        auto lines = join(std::move(glyphs), index, page.size.width, page.size.height);
        out.insert(out.end(), std::make_move_iterator(lines.begin()),
                   std::make_move_iterator(lines.end()));
    }
    return out;
}

}  // namespace pdf_render_portable::text
