#include "internal.hpp"

#include <QByteArray>
#include <QImage>
#include <QPainterPath>
#include <QPen>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace tovik_ui_qt::detail {

using namespace tovik_ui;

QColor qcolour(Hsla c) {
    const Rgba v = c.to_rgba();
    return QColor::fromRgbF(std::clamp(v.r, 0.f, 1.f), std::clamp(v.g, 0.f, 1.f),
                            std::clamp(v.b, 0.f, 1.f), std::clamp(v.a, 0.f, 1.f));
}

namespace {

QPainterPath rounded(const QRectF& r, Corners c) {
    const qreal m = std::min(r.width(), r.height()) / 2;
    auto cl = [m](float v) { return std::clamp<qreal>(v, 0, m); };
    const qreal tl = cl(c.top_left), tr = cl(c.top_right), br = cl(c.bottom_right),
                bl = cl(c.bottom_left);
    QPainterPath p;
    if (tl == 0 && tr == 0 && br == 0 && bl == 0) {
        p.addRect(r);
        return p;
    }
    p.moveTo(r.left() + tl, r.top());
    p.lineTo(r.right() - tr, r.top());
    if (tr > 0) p.arcTo(r.right() - 2 * tr, r.top(), 2 * tr, 2 * tr, 90, -90);
    p.lineTo(r.right(), r.bottom() - br);
    if (br > 0) p.arcTo(r.right() - 2 * br, r.bottom() - 2 * br, 2 * br, 2 * br, 0, -90);
    p.lineTo(r.left() + bl, r.bottom());
    if (bl > 0) p.arcTo(r.left(), r.bottom() - 2 * bl, 2 * bl, 2 * bl, 270, -90);
    p.lineTo(r.left(), r.top() + tl);
    if (tl > 0) p.arcTo(r.left(), r.top(), 2 * tl, 2 * tl, 180, -90);
    p.closeSubpath();
    return p;
}

QRectF qrect(const Rect& r) { return {r.left(), r.top(), r.size.width, r.size.height}; }

// Tinted pictures, by asset, colour and pixel size.
QHash<QString, QImage>& picture_cache() {
    static QHash<QString, QImage> cache;
    return cache;
}

}  // namespace

void QtPainter::quad(const Quad& q) {
    const QRectF r = qrect(q.bounds);
    if (r.width() <= 0 || r.height() <= 0) return;
    p_.setRenderHint(QPainter::Antialiasing, true);
    const QPainterPath outline = rounded(r, q.radius);
    if (q.background && q.background->a > 0) p_.fillPath(outline, qcolour(*q.background));
    const Edges& b = q.border;
    if (q.border_colour.a <= 0) return;
    if (b.top == b.right && b.top == b.bottom && b.top == b.left && b.top > 0) {
        const qreal w = b.top;
        const QRectF inner = r.adjusted(w / 2, w / 2, -w / 2, -w / 2);
        Corners ic = q.radius;
        for (float* v : {&ic.top_left, &ic.top_right, &ic.bottom_right, &ic.bottom_left})
            *v = std::max(0.f, *v - static_cast<float>(w / 2));
        p_.strokePath(rounded(inner, ic), QPen(qcolour(q.border_colour), w));
        return;
    }
    const QColor c = qcolour(q.border_colour);
    p_.save();
    p_.setClipPath(outline, Qt::IntersectClip);
    if (b.top > 0) p_.fillRect(QRectF(r.left(), r.top(), r.width(), b.top), c);
    if (b.bottom > 0) p_.fillRect(QRectF(r.left(), r.bottom() - b.bottom, r.width(), b.bottom), c);
    if (b.left > 0) p_.fillRect(QRectF(r.left(), r.top(), b.left, r.height()), c);
    if (b.right > 0) p_.fillRect(QRectF(r.right() - b.right, r.top(), b.right, r.height()), c);
    p_.restore();
}

void QtPainter::shadow(const Rect& r, const Corners& radius, const Shadow& s) {
    // A blur approximated by a few widening layers of the shadow colour.
    constexpr int LAYERS = 4;
    p_.setRenderHint(QPainter::Antialiasing, true);
    QColor c = qcolour(s.colour);
    const qreal alpha = c.alphaF() / LAYERS;
    for (int i = 0; i < LAYERS; ++i) {
        const qreal grow = s.spread + s.blur * (static_cast<qreal>(i) + 1) / LAYERS / 2;
        QRectF rr = qrect(r).translated(s.offset.x, s.offset.y).adjusted(-grow, -grow, grow, grow);
        if (rr.width() <= 0 || rr.height() <= 0) continue;
        Corners rc = radius;
        for (float* v : {&rc.top_left, &rc.top_right, &rc.bottom_right, &rc.bottom_left})
            *v = std::max(0.f, *v + static_cast<float>(grow));
        c.setAlphaF(alpha);
        p_.fillPath(rounded(rr, rc), c);
    }
}

void QtPainter::push_clip(const Rect& r) {
    p_.save();
    p_.setClipRect(qrect(r), Qt::IntersectClip);
}

void QtPainter::pop_clip() { p_.restore(); }

void QtPainter::push_opacity(float alpha) {
    p_.save();
    p_.setOpacity(p_.opacity() * std::clamp(static_cast<qreal>(alpha), 0.0, 1.0));
}

void QtPainter::pop_opacity() { p_.restore(); }

void QtPainter::text(const ShapedLine& line, Point origin, Hsla colour) {
    const auto* ql = dynamic_cast<const QtShapedLine*>(&line);
    if (!ql) return;
    p_.setPen(qcolour(colour));
    const QPointF at(origin.x, origin.y - line.ascent);
    for (const auto& run : ql->runs) p_.drawGlyphRun(at, run);
}

void QtPainter::glyph(const ShapedLine& line, std::size_t index, Point origin, Hsla colour) {
    const auto* ql = dynamic_cast<const QtShapedLine*>(&line);
    if (!ql || index >= ql->where.size()) return;
    const auto [r, i] = ql->where[index];
    const QGlyphRun& run = ql->runs[r];
    QGlyphRun one;
    one.setRawFont(run.rawFont());
    one.setGlyphIndexes(QList<quint32>{run.glyphIndexes()[i]});
    one.setPositions(QList<QPointF>{QPointF(0, 0)});
    p_.setPen(qcolour(colour));
    p_.drawGlyphRun(QPointF(origin.x, origin.y), one);
}

void QtPainter::svg(std::string_view asset_path, const Rect& r, Hsla colour, float turns) {
    if (!assets_ || r.size.width <= 0 || r.size.height <= 0) return;
    const auto bytes = assets_(asset_path);
    if (!bytes) return;  // a missing picture shows nothing
    const qreal dpr = p_.device() ? p_.device()->devicePixelRatioF() : 1.0;
    const int w = std::max(1, static_cast<int>(std::lround(r.size.width * dpr)));
    const int h = std::max(1, static_cast<int>(std::lround(r.size.height * dpr)));
    const auto v = to_rgba8(colour.with_alpha(1));
    const QString key =
        QString::fromUtf8(asset_path.data(), static_cast<qsizetype>(asset_path.size())) +
        QStringLiteral("|%1|%2|%3|%4x%5").arg(v.r).arg(v.g).arg(v.b).arg(w).arg(h);
    auto& cache = picture_cache();
    auto it = cache.find(key);
    if (it == cache.end()) {
        QByteArray data(bytes->data(), static_cast<qsizetype>(bytes->size()));
        data.replace("currentColor", QColor(v.r, v.g, v.b).name().toUtf8());
        QSvgRenderer renderer(data);
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        if (renderer.isValid()) {
            QPainter ip(&image);
            ip.setRenderHint(QPainter::Antialiasing, true);
            renderer.render(&ip);
        }
        if (cache.size() > 4000) cache.clear();
        it = cache.insert(key, image);
    }
    p_.save();
    p_.setOpacity(p_.opacity() * std::clamp(colour.a, 0.f, 1.f));
    const QRectF target = qrect(r);
    if (turns != 0) {
        p_.translate(target.center());
        p_.rotate(turns * 360.0);
        p_.translate(-target.center());
    }
    p_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p_.drawImage(target, *it);
    p_.restore();
}

void QtPainter::stroke(const Path& path, const Stroke& stroke, Hsla colour) {
    if (stroke.width <= 0) return;
    QPainterPath qp;
    for (const auto& seg : path.segments()) {
        if (auto* m = std::get_if<Path::Move>(&seg))
            qp.moveTo(m->to.x, m->to.y);
        else if (auto* l = std::get_if<Path::Line>(&seg))
            qp.lineTo(l->to.x, l->to.y);
        else if (auto* c = std::get_if<Path::Cubic>(&seg))
            qp.cubicTo(c->c1.x, c->c1.y, c->c2.x, c->c2.y, c->to.x, c->to.y);
    }
    QPen pen(qcolour(colour), stroke.width);
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    if (!stroke.dashes.empty()) {
        // Qt measures dashes in pen widths; a round cap would add to each dash.
        pen.setCapStyle(Qt::FlatCap);
        QList<qreal> pattern;
        for (float d : stroke.dashes) pattern.push_back(std::max<qreal>(d / stroke.width, 1e-3));
        if (pattern.size() % 2) pattern.push_back(pattern.back());
        pen.setDashPattern(pattern);
    }
    p_.setRenderHint(QPainter::Antialiasing, true);
    p_.strokePath(qp, pen);
}

void QtPainter::image(const RenderImage& image, const Rect& r) {
    // BGRA bytes are ARGB32 words on a little-endian machine; no copy is made.
    const QImage view(image.bgra.data(), image.width, image.height, image.width * 4,
                      QImage::Format_ARGB32);
    p_.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p_.drawImage(QRectF(r.left(), r.top(), r.size.width, r.size.height), view);
}

}  // namespace tovik_ui_qt::detail
