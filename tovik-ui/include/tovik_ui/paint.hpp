#pragma once

// Painting: the painter interface that the laid-out tree is drawn through, the
// path builder of canvases, and a painter that records what it is asked to draw,
// so that tests can read a frame without pixels.

#include <tovik_ui/color.hpp>
#include <tovik_ui/element.hpp>
#include <tovik_ui/geometry.hpp>
#include <tovik_ui/text.hpp>

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace tovik_ui {

// A path of lines and cubic Bézier segments.
class Path {
  public:
    struct Move {
        Point to;
    };
    struct Line {
        Point to;
    };
    struct Cubic {
        Point c1, c2, to;
    };
    using Segment = std::variant<Move, Line, Cubic>;

    Path& move_to(Point p) {
        segments_.push_back(Move{p});
        return *this;
    }
    Path& line_to(Point p) {
        segments_.push_back(Line{p});
        return *this;
    }
    Path& cubic_to(Point c1, Point c2, Point to) {
        segments_.push_back(Cubic{c1, c2, to});
        return *this;
    }
    const std::vector<Segment>& segments() const { return segments_; }
    bool empty() const { return segments_.empty(); }

  private:
    std::vector<Segment> segments_;
};

struct Stroke {
    float width = 1;
    std::vector<float> dashes;  // on, off, on, ... lengths in pixels; empty: solid
};

struct Quad {
    Rect bounds;
    Corners radius;
    std::optional<Hsla> background;
    Edges border;
    Hsla border_colour;
};

class Painter {
  public:
    virtual ~Painter() = default;
    virtual void quad(const Quad& q) = 0;
    virtual void shadow(const Rect& r, const Corners& radius, const Shadow& s) = 0;
    virtual void push_clip(const Rect& r) = 0;
    virtual void pop_clip() = 0;
    // Until the matching pop, everything is painted at `alpha` (0 to 1) times
    // the opacity in force. Pushes and pops nest with the clips'.
    virtual void push_opacity(float alpha) = 0;
    virtual void pop_opacity() = 0;
    // One shaped line with its baseline's left end at `origin`.
    virtual void text(const ShapedLine& line, Point origin, Hsla colour) = 0;
    // Glyph `index` of a shaped line with its baseline point at `origin`.
    virtual void glyph(const ShapedLine& line, std::size_t index, Point origin, Hsla colour) = 0;
    virtual void svg(std::string_view asset_path, const Rect& r, Hsla colour, float turns) = 0;
    virtual void stroke(const Path& path, const Stroke& stroke, Hsla colour) = 0;
    virtual void image(const RenderImage& image, const Rect& r) = 0;
};

// Records every call as an operation.
class RecordingPainter final : public Painter {
  public:
    struct QuadOp {
        Quad q;
    };
    struct ShadowOp {
        Rect r;
        Shadow s;
    };
    struct ClipOp {
        Rect r;
        bool push;
    };
    struct OpacityOp {
        float alpha;  // of a push; 0 for a pop
        bool push;
    };
    struct TextOp {
        std::string text;
        Point origin;
        Hsla colour;
        float size;
    };
    struct GlyphOp {
        std::uint32_t glyph;
        Point origin;
        Hsla colour;
        bool emoji;
    };
    struct SvgOp {
        std::string path;
        Rect r;
        Hsla colour;
        float turns;
    };
    struct StrokeOp {
        Path path;
        Stroke stroke;
        Hsla colour;
    };
    struct ImageOp {
        ImageId id;
        Rect r;
    };
    using Op = std::variant<QuadOp, ShadowOp, ClipOp, OpacityOp, TextOp, GlyphOp, SvgOp, StrokeOp,
                            ImageOp>;

    void quad(const Quad& q) override { ops.push_back(QuadOp{q}); }
    void shadow(const Rect& r, const Corners&, const Shadow& s) override {
        ops.push_back(ShadowOp{r, s});
    }
    void push_clip(const Rect& r) override { ops.push_back(ClipOp{r, true}); }
    void pop_clip() override { ops.push_back(ClipOp{{}, false}); }
    void push_opacity(float alpha) override {
        ops.emplace_back(std::in_place_type<OpacityOp>, alpha, true);
    }
    void pop_opacity() override { ops.emplace_back(std::in_place_type<OpacityOp>, 0.f, false); }
    void text(const ShapedLine& line, Point origin, Hsla colour) override {
        ops.push_back(TextOp{line.text, origin, colour, line.font.size});
    }
    void glyph(const ShapedLine& line, std::size_t index, Point origin, Hsla colour) override {
        ops.push_back(GlyphOp{line.glyphs[index].id, origin, colour, line.glyphs[index].emoji});
    }
    void svg(std::string_view asset_path, const Rect& r, Hsla colour, float turns) override {
        ops.push_back(SvgOp{std::string(asset_path), r, colour, turns});
    }
    void stroke(const Path& path, const Stroke& stroke, Hsla colour) override {
        ops.push_back(StrokeOp{path, stroke, colour});
    }
    void image(const RenderImage& image, const Rect& r) override {
        ops.push_back(ImageOp{image.id, r});
    }

    template <class T>
    std::vector<T> all() const {
        std::vector<T> out;
        for (const auto& op : ops)
            if (auto* p = std::get_if<T>(&op)) out.push_back(*p);
        return out;
    }
    std::vector<Op> ops;
};

// Paints a laid-out tree: each box's shadows, background and border, then its
// children (clipped when it hides overflow), text in the inherited style; deferred
// elements after everything else by priority. Fills `hits` with the hit boxes in
// paint order when given.
struct Hit {
    Element* element;
    int parent;  // index into the hit list, -1 at the root
    Rect rect;   // bounds cut by the clips above
    // Painted over the tree in a later round (a popup, a question): the
    // boxes around it neither clip nor scroll it.
    bool over = false;
};
// With a region, paints only what falls into it (clipped to it).
void paint_tree(Element& root, Painter& painter, TextSystem& text, Window* window,
                std::vector<Hit>* hits, const Rect* region = nullptr);

}  // namespace tovik_ui
