#pragma once

// Machinery shared by the Qt sources.

#include <tovik_ui/paint.hpp>
#include <tovik_ui/text.hpp>
#include <tovik_ui_qt/qt.hpp>

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QHash>
#include <QList>
#include <QPainter>
#include <QPixmap>
#include <QStringList>

#include <list>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace tovik_ui_qt::detail {

// A shaped line with the glyph runs Qt made for it.
struct QtShapedLine final : tovik_ui::ShapedLine {
    QList<QGlyphRun> runs;
    // For each glyph of `glyphs`: its run and index inside the run.
    std::vector<std::pair<int, int>> where;
};

class QtTextSystem final : public tovik_ui::TextSystem {
  public:
    std::shared_ptr<const tovik_ui::ShapedLine> shape_line(std::string_view text,
                                                           const tovik_ui::Font& font) override;
    std::vector<std::size_t> grapheme_starts(std::string_view text) override;
    std::vector<tovik_ui::TextRange> words(std::string_view text) override;
    std::optional<float> ascii_advance(const tovik_ui::Font& font) override;
    static QFont qfont(const tovik_ui::Font& f);
    // The families tried in order for a font family: the family itself, the
    // face of its kind on this machine, colour emoji, then DejaVu Sans.
    static QStringList families(std::string_view family);

  private:
    // One line put together from its shaped pieces.
    static std::shared_ptr<const tovik_ui::ShapedLine> join(const tovik_ui::PiecedLine& line);
    // About 64 MB of shaped lines.
    static constexpr std::size_t CACHE_BUDGET = 64u << 20;
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const QtShapedLine>> cache_;
    std::size_t cache_cost_ = 0;
    // The ASCII advance of each font asked for, by family, size and weight.
    std::unordered_map<std::string, std::optional<float>> advances_;
};

QColor qcolour(tovik_ui::Hsla c);

// Paints on a QPainter; pictures come from the asset source and are cached.
class QtPainter final : public tovik_ui::Painter {
  public:
    QtPainter(QPainter& p, const AssetSource& assets) : p_(p), assets_(assets) {}
    void quad(const tovik_ui::Quad& q) override;
    void shadow(const tovik_ui::Rect& r, const tovik_ui::Corners& radius,
                const tovik_ui::Shadow& s) override;
    void push_clip(const tovik_ui::Rect& r) override;
    void pop_clip() override;
    void push_opacity(float alpha) override;
    void pop_opacity() override;
    void text(const tovik_ui::ShapedLine& line, tovik_ui::Point origin,
              tovik_ui::Hsla colour) override;
    void glyph(const tovik_ui::ShapedLine& line, std::size_t index, tovik_ui::Point origin,
               tovik_ui::Hsla colour) override;
    void svg(std::string_view asset_path, const tovik_ui::Rect& r, tovik_ui::Hsla colour,
             float turns) override;
    void stroke(const tovik_ui::Path& path, const tovik_ui::Stroke& stroke,
                tovik_ui::Hsla colour) override;
    void image(const tovik_ui::RenderImage& image, const tovik_ui::Rect& r) override;

  private:
    QPainter& p_;
    const AssetSource& assets_;
};

}  // namespace tovik_ui_qt::detail
