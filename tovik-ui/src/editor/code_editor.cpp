#include <tovik_ui/editor/code_editor.hpp>

#include "highlighter.hpp"

#include <tovik_common/utf8.hpp>
#include <tovik_ui/app.hpp>
#include <tovik_ui/paint.hpp>
#include <tovik_ui/theme.hpp>
#include <tovik_ui/window.hpp>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace tovik_ui::editor {

namespace {

constexpr const char* FONT_FAMILY = "DejaVu Sans Mono";
constexpr float FONT_SIZE = 13;
constexpr float GUTTER_PADDING = 10;
constexpr float TEXT_PADDING = 8;
constexpr float CARET_WIDTH = 1.5f;
// The longest range of the text highlighted in one query (longer views, and
// views across a long line, query the painted part of each line).
constexpr std::size_t MAX_HIGHLIGHT_RANGE = 256 * 1024;
// Parsing right after an edit, at the opening of a text, and in each later
// slice on the UI thread (microseconds).
constexpr std::uint64_t EDIT_PARSE_US = 30'000;
constexpr std::uint64_t OPEN_PARSE_US = 5'000;
constexpr std::uint64_t SLICE_PARSE_US = 8'000;
// From this size on the whole text is parsed on a background thread instead:
// even an incremental parse costs time in proportion to the text, more than a
// frame has for it.
constexpr std::size_t BACKGROUND_PARSE_FROM = 256 * 1024;

using tovik_common::utf8::is_continuation;

// The colours the editor paints with, read from the theme's highlight JSON.
struct Palette {
    Hsla background = white();
    Hsla foreground = black();
    Hsla active_line = transparent();
    Hsla line_number = black().with_alpha(0.5f);
    Hsla active_line_number = black();
    Hsla selection = Hsla::from_hex(0x93C5FD);
    Hsla caret = black();
    std::unordered_map<std::string, Hsla> syntax;

    // The colour of a capture name, else of its shorter forms ("string.special"
    // for "string.special.symbol", then "string").
    std::optional<Hsla> capture(std::string_view name) const {
        std::string key(name);
        while (true) {
            if (auto it = syntax.find(key); it != syntax.end()) return it->second;
            const auto dot = key.rfind('.');
            if (dot == std::string::npos) return std::nullopt;
            key.resize(dot);
        }
    }
};

std::optional<Hsla> hex_colour(const nlohmann::json& v) {
    if (!v.is_string()) return std::nullopt;
    const std::string& s = v.get_ref<const std::string&>();
    if (s.size() != 7 || s[0] != '#') return std::nullopt;
    std::uint32_t rgb = 0;
    for (std::size_t i = 1; i < 7; ++i) {
        const char c = s[i];
        const int d = c >= '0' && c <= '9'   ? c - '0'
                      : c >= 'a' && c <= 'f' ? c - 'a' + 10
                      : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                             : -1;
        if (d < 0) return std::nullopt;
        rgb = rgb << 4 | static_cast<std::uint32_t>(d);
    }
    return Hsla::from_hex(rgb);
}

Palette read_palette(const Theme& theme) {
    Palette p;
    if (auto c = theme.colour("background")) p.background = *c;
    if (auto c = theme.colour("foreground")) p.foreground = p.active_line_number = *c;
    if (auto c = theme.colour("selection")) p.selection = *c;
    if (auto c = theme.colour("caret")) p.caret = *c;
    const auto j = nlohmann::json::parse(theme.highlight, nullptr, false);
    if (!j.is_object() || !j.contains("style") || !j["style"].is_object()) return p;
    const auto& style = j["style"];
    const std::pair<const char*, Hsla*> fields[] = {
        {"editor.background", &p.background},
        {"editor.foreground", &p.foreground},
        {"editor.active_line.background", &p.active_line},
        {"editor.line_number", &p.line_number},
        {"editor.active_line_number", &p.active_line_number},
    };
    for (const auto& [key, out] : fields)
        if (style.contains(key))
            if (auto c = hex_colour(style[key])) *out = *c;
    if (style.contains("syntax") && style["syntax"].is_object())
        for (const auto& [name, value] : style["syntax"].items())
            if (value.is_object() && value.contains("color"))
                if (auto c = hex_colour(value["color"])) p.syntax.emplace(name, *c);
    return p;
}

// Where the element was painted and how it scrolls; written by the paint step
// and read by the mouse handlers, as the runtime's scroll states are.
struct Viewport {
    float offset = 0;
    float x_offset = 0;
    std::optional<std::size_t> reveal_line;
    std::optional<std::size_t> reveal_byte;  // brought into view across
    Rect bounds;
    float line_height = 16;
    float gutter_width = 0;
    Rect caret;  // where an input method places its window
};

// The drag payload that extends an editor's selection.
struct EditorDrag {
    EntityId editor;
};

// A line cut whole into pieces (for positions), and the part of it in sight
// shaped in pieces of one colour (for painting). A line of any length costs a
// frame what its part in sight does: only pieces beyond printable ASCII are
// shaped for their width.
struct ShapedEditorLine {
    std::shared_ptr<const PiecedLine> whole;
    TextRange window;                                   // the bytes in sight this frame
    TextRange painted;                                  // the bytes `pieces` cover
    std::vector<std::pair<std::size_t, Hsla>> colours;  // piece start in the line, colour
    struct Piece {
        float x;
        std::shared_ptr<const ShapedLine> shaped;
        Hsla colour;
    };
    std::vector<Piece> pieces;
};

Quad fill(Rect r, Hsla colour) {
    Quad q;
    q.bounds = r;
    q.background = colour;
    return q;
}

}  // namespace

struct CodeEditor::Impl {
    std::string language_name;
    TextBuffer buffer;
    std::unique_ptr<Highlighter> highlighter;
    // Caret, selection, composition and history: the toolkit's editing core.
    EditCore core;
    std::vector<Mark> marks;
    bool disabled = false;
    Gutter gutter = Gutter::LineNumbers;
    LineLabels labels;
    std::string menu_line_numbers, menu_labels;
    bool menu_open = false;
    Point menu_at;
    FocusHandle focus;
    std::shared_ptr<Viewport> view = std::make_shared<Viewport>();
    // Caches of the paint step: the shaped lines of the last frame and the
    // palette of the theme text it was read from.
    mutable std::unordered_map<std::size_t, ShapedEditorLine> lines;
    // Whether a chain of parse slices is under way (set by the element, cleared
    // by the chain when it ends).
    std::shared_ptr<bool> parse_scheduled = std::make_shared<bool>(false);
    mutable std::string palette_source;
    mutable Palette palette;

    // The buffer as the editing core's text: every edit also moves the syntax
    // tree and the marks.
    struct Text final : EditText {
        Impl& ed;
        explicit Text(Impl& ed) : ed(ed) {}
        std::size_t size() const override { return ed.buffer.size(); }
        std::string slice(std::size_t start, std::size_t end) const override {
            return ed.buffer.slice(start, end);
        }
        std::size_t line_start(std::size_t byte) const override {
            return ed.buffer.line_start(ed.buffer.line_of(byte));
        }
        std::size_t line_end(std::size_t byte) const override {
            return ed.buffer.line_end(ed.buffer.line_of(byte));
        }
        void replace(TextRange r, std::string_view text) override {
            ed.apply(r.start, r.end, text);
        }
    };

    const Palette& palette_of(const Theme& theme) const {
        const std::string source = theme.highlight + (theme.light ? "l" : "d");
        if (source != palette_source) {
            palette = read_palette(theme);
            palette_source = source;
        }
        return palette;
    }

    std::size_t clamp(std::size_t byte) const { return buffer.char_start(byte); }
    std::size_t head() const { return core.selection().head; }
    std::size_t sel_start() const { return core.selection().start(); }
    std::size_t sel_end() const { return core.selection().end(); }

    // Changes the bytes [start, end) with the syntax tree and the marks; the
    // caret is the core's to move.
    void apply(std::size_t start, std::size_t end, std::string_view text) {
        TreeEdit e;
        if (highlighter) {
            e.start = start;
            e.old_end = end;
            e.start_point = point_of(buffer, start);
            e.old_end_point = point_of(buffer, end);
        }
        buffer.replace(start, end, text);
        const std::size_t new_end = start + text.size();
        if (highlighter) {
            e.new_end = new_end;
            e.new_end_point = point_of(buffer, new_end);
            highlighter->edit(buffer, e);
            // The element around the edit is coloured at once when it parses
            // alone; the whole text then follows in slices after the frame.
            if (!highlighter->parse_local(buffer, start, new_end) &&
                buffer.size() < BACKGROUND_PARSE_FROM)
                highlighter->step(buffer, EDIT_PARSE_US);
        }
        for (Mark& m : marks) {
            m.start = shift(m.start, start, end, new_end);
            m.end = shift(m.end, start, end, new_end);
        }
    }
    static std::size_t shift(std::size_t pos, std::size_t start, std::size_t end,
                             std::size_t new_end) {
        if (pos >= end) return pos - end + new_end;
        if (pos > start) return new_end;
        return pos;
    }

    // An edit from the program, outside the history: the history follows it.
    void replace_bytes(std::size_t start, std::size_t end, std::string_view text) {
        start = std::min(start, buffer.size());
        end = std::clamp(end, start, buffer.size());
        if (start == end && text.empty()) return;
        apply(start, end, text);
        core.adopt({start, end}, text.size());
    }

    void set_text(std::string_view text) {
        TextBuffer made(text);
        set_buffer(std::move(made));
    }
    void set_buffer(TextBuffer made) {
        const std::size_t caret = head();
        buffer = std::move(made);
        if (highlighter) {
            highlighter->parse(buffer);
            if (buffer.size() < BACKGROUND_PARSE_FROM) highlighter->step(buffer, OPEN_PARSE_US);
        }
        core.reset(clamp(caret));
        std::erase_if(marks, [&](const Mark& m) { return m.end > buffer.size(); });
    }

    Position position_of(std::size_t byte) const {
        byte = clamp(byte);
        const std::size_t line = buffer.line_of(byte);
        return {line,
                buffer.utf16_from_byte(byte) - buffer.utf16_from_byte(buffer.line_start(line))};
    }
    std::size_t byte_of(Position p) const {
        const std::size_t line = std::min(p.line, buffer.line_count() - 1);
        const std::size_t start = buffer.line_start(line);
        const std::size_t byte = buffer.byte_from_utf16(buffer.utf16_from_byte(start) + p.column);
        return std::min(byte, buffer.line_end(line));
    }

    KeyResult key(const KeyEvent& ev, Platform& platform, TextSystem& ts, Instant now);
};

namespace {

std::unique_ptr<Highlighter> highlighter_for(std::string_view language) {
    if (language.empty()) return nullptr;
    auto lang = languages().find(language);
    return lang ? std::make_unique<Highlighter>(std::move(lang)) : nullptr;
}

}  // namespace

CodeEditor::CodeEditor(std::string_view language, std::string_view text)
    : impl_(std::make_unique<Impl>()) {
    impl_->language_name = std::string(language);
    impl_->highlighter = highlighter_for(language);
    impl_->set_text(text);
}
CodeEditor::~CodeEditor() = default;
CodeEditor::CodeEditor(CodeEditor&&) noexcept = default;
CodeEditor& CodeEditor::operator=(CodeEditor&&) noexcept = default;

const TextBuffer& CodeEditor::buffer() const { return impl_->buffer; }
std::string CodeEditor::text() const { return impl_->buffer.text(); }
void CodeEditor::set_text(std::string_view text) { impl_->set_text(text); }
void CodeEditor::set_buffer(TextBuffer buffer) { impl_->set_buffer(std::move(buffer)); }

void CodeEditor::replace(std::size_t start, std::size_t end, std::string_view text) {
    const auto& b = impl_->buffer;
    const std::size_t from = b.byte_from_utf16(start);
    impl_->replace_bytes(from, std::max(from, b.byte_from_utf16(end)), text);
}

bool CodeEditor::replace_all(std::vector<Replacement> replacements) {
    std::stable_sort(replacements.begin(), replacements.end(),
                     [](const Replacement& a, const Replacement& b) { return a.start > b.start; });
    std::size_t limit = impl_->buffer.utf16_size();
    for (const Replacement& r : replacements) {
        if (r.start > r.end || r.end > limit) return false;
        limit = r.start;
    }
    for (const Replacement& r : replacements) replace(r.start, r.end, r.text);
    return true;
}

Position CodeEditor::cursor() const { return impl_->position_of(impl_->head()); }
void CodeEditor::set_cursor(Position p) {
    const std::size_t at = impl_->byte_of(p);
    impl_->core.set_selection({at, at});
}
std::size_t CodeEditor::cursor_byte() const { return impl_->head(); }
std::size_t CodeEditor::anchor_byte() const { return impl_->core.selection().anchor; }
void CodeEditor::select(std::size_t anchor, std::size_t cursor) {
    impl_->core.set_selection({impl_->clamp(anchor), impl_->clamp(cursor)});
}
std::optional<TextRange> CodeEditor::marked() const { return impl_->core.marked(); }
std::uint64_t CodeEditor::revision() const { return impl_->core.revision(); }
Position CodeEditor::position_of(std::size_t byte) const { return impl_->position_of(byte); }
std::size_t CodeEditor::byte_of(Position p) const { return impl_->byte_of(p); }

void CodeEditor::set_marks(std::vector<Mark> marks) { impl_->marks = std::move(marks); }
const std::vector<Mark>& CodeEditor::marks() const { return impl_->marks; }
void CodeEditor::set_disabled(bool disabled) { impl_->disabled = disabled; }
bool CodeEditor::disabled() const { return impl_->disabled; }

void CodeEditor::reveal_cursor() {
    impl_->view->reveal_line = impl_->buffer.line_of(impl_->head());
    impl_->view->reveal_byte = impl_->head();
}
void CodeEditor::scroll_to(std::size_t start_byte, std::size_t end_byte) {
    impl_->view->reveal_line = impl_->buffer.line_of(start_byte);
    // A range that holds the cursor (the place the cursor itself made active)
    // is shown where the cursor is: across a long line its start may lie a
    // screen or more to the left.
    const std::size_t head = impl_->head();
    const bool holds_cursor = head >= start_byte && head <= end_byte &&
                              impl_->buffer.line_of(head) == impl_->buffer.line_of(start_byte);
    impl_->view->reveal_byte = std::min(holds_cursor ? head : start_byte, impl_->buffer.size());
}
float CodeEditor::scroll_offset() const { return impl_->view->offset; }
void CodeEditor::set_scroll_offset(float y) { impl_->view->offset = std::max(0.f, y); }

void CodeEditor::set_gutter(Gutter g) { impl_->gutter = g; }
Gutter CodeEditor::gutter() const { return impl_->gutter; }
bool CodeEditor::set_line_labels(LineLabels labels) {
    if (labels == impl_->labels) return false;
    impl_->labels = std::move(labels);
    return true;
}
const LineLabels& CodeEditor::line_labels() const { return impl_->labels; }
void CodeEditor::set_gutter_menu(std::string line_numbers, std::string labels) {
    impl_->menu_line_numbers = std::move(line_numbers);
    impl_->menu_labels = std::move(labels);
}
bool CodeEditor::gutter_menu_open() const { return impl_->menu_open; }
void CodeEditor::open_gutter_menu(Point at) {
    impl_->menu_open = !impl_->menu_line_numbers.empty() || !impl_->menu_labels.empty();
    impl_->menu_at = at;
}
void CodeEditor::close_gutter_menu() { impl_->menu_open = false; }
const std::string& CodeEditor::language() const { return impl_->language_name; }
bool CodeEditor::parsing() const { return impl_->highlighter && impl_->highlighter->pending(); }
const FocusHandle& CodeEditor::focus_handle() const { return impl_->focus; }

std::vector<Highlight> CodeEditor::highlights(std::size_t start, std::size_t end) const {
    std::vector<Highlight> out;
    if (!impl_->highlighter) return out;
    const auto& names = impl_->highlighter->language().capture_names();
    for (const HighlightRun& r : impl_->highlighter->runs(impl_->buffer, start, end))
        out.push_back({r.start, r.end, names[r.capture]});
    return out;
}

bool CodeEditor::insert(std::string_view text) {
    if (impl_->disabled) return false;
    Impl::Text t(*impl_);
    return impl_->core.insert(t, text, Instant{});
}

bool CodeEditor::replace_text(std::string_view text) {
    if (impl_->buffer.equals(text)) return false;
    // One replacement of what lies between the common start and end.
    const std::string old = impl_->buffer.text();
    std::size_t front = 0;
    const std::size_t shorter = std::min(old.size(), text.size());
    while (front < shorter && old[front] == text[front]) ++front;
    std::size_t back = 0;
    while (back < shorter - front && old[old.size() - 1 - back] == text[text.size() - 1 - back])
        ++back;
    // Both ends on character boundaries of both texts.
    auto inside = [](std::string_view s, std::size_t at) {
        return at < s.size() && is_continuation(static_cast<unsigned char>(s[at]));
    };
    while (front > 0 && (inside(old, front) || inside(text, front))) --front;
    while (back > 0 && (inside(old, old.size() - back) || inside(text, text.size() - back))) --back;
    Impl::Text t(*impl_);
    return impl_->core.replace(t, {front, old.size() - back},
                               text.substr(front, text.size() - back - front));
}

bool CodeEditor::undo() {
    if (impl_->disabled) return false;
    Impl::Text t(*impl_);
    return impl_->core.undo(t);
}
bool CodeEditor::redo() {
    if (impl_->disabled) return false;
    Impl::Text t(*impl_);
    return impl_->core.redo(t);
}
bool CodeEditor::can_undo() const { return impl_->core.can_undo(); }
bool CodeEditor::can_redo() const { return impl_->core.can_redo(); }

bool CodeEditor::input_method(const InputMethodEvent& ev, Instant now) {
    if (impl_->disabled) return false;
    Impl::Text t(*impl_);
    const std::uint64_t before = impl_->core.revision();
    if (!ev.commit.empty()) impl_->core.commit(t, ev.commit, now);
    if (!ev.preedit.empty() || impl_->core.marked())
        impl_->core.set_marked(t, ev.preedit, ev.preedit_cursor);
    return impl_->core.revision() != before;
}

KeyResult CodeEditor::key(const KeyEvent& ev, Platform& platform) {
    // Without the window's text system the base rules find the clusters.
    static FakeTextSystem rules;
    return impl_->key(ev, platform, rules, Instant{});
}

KeyResult CodeEditor::key(const KeyEvent& ev, App& app) {
    return impl_->key(ev, app.platform(), app.text_system(), app.now());
}

KeyResult CodeEditor::Impl::key(const KeyEvent& ev, Platform& platform, TextSystem& ts,
                                Instant now) {
    const Keystroke& k = ev.keystroke;
    if (k.alt || k.meta) return KeyResult::Ignored;
    const bool extend = k.shift;
    const std::string& key = k.key;
    Text t(*this);
    auto moved = [&](Motion m) {
        core.move(t, ts, m, extend);
        return KeyResult::Moved;
    };
    const std::uint64_t before = core.revision();
    auto edited = [&](auto&& f) {
        if (disabled) return KeyResult::Ignored;
        f();
        return core.revision() != before ? KeyResult::Edited : KeyResult::Moved;
    };
    if (key == "left") return moved(k.control ? Motion::WordLeft : Motion::Left);
    if (key == "right") return moved(k.control ? Motion::WordRight : Motion::Right);
    if (key == "up" && !k.control) return moved(Motion::Up);
    if (key == "down" && !k.control) return moved(Motion::Down);
    if (key == "home") return moved(k.control ? Motion::TextStart : Motion::LineStart);
    if (key == "end") return moved(k.control ? Motion::TextEnd : Motion::LineEnd);
    if (key == "backspace")
        return edited([&] {
            if (k.control)
                core.delete_word_backward(t, ts);
            else
                core.delete_backward(t, ts, now);
        });
    if (key == "delete") return edited([&] { core.delete_forward(t, ts, now); });
    if (k.control) {
        if (key == "a") {
            core.select_all(t);
            return KeyResult::Moved;
        }
        if (key == "c") {
            if (sel_start() == sel_end()) return KeyResult::Ignored;
            platform.write_clipboard(buffer.slice(sel_start(), sel_end()));
            return KeyResult::Moved;
        }
        if (key == "x") {
            if (sel_start() == sel_end()) return KeyResult::Ignored;
            return edited([&] {
                if (std::string cut = core.cut(t); !cut.empty())
                    platform.write_clipboard(std::move(cut));
            });
        }
        if (key == "v") return edited([&] { core.paste(t, platform.read_clipboard()); });
        if (key == "z" || key == "y")
            return edited([&] {
                if (key == "y" || k.shift)
                    core.redo(t);
                else
                    core.undo(t);
            });
        return KeyResult::Ignored;
    }
    if (key == "enter") return edited([&] { core.insert(t, "\n", now); });
    // Typed characters, without the control characters some keys yield.
    std::string typed;
    for (char c : ev.text)
        if (static_cast<unsigned char>(c) >= 0x20 ? c != 0x7F : c == '\t') typed += c;
    if (typed.empty()) return KeyResult::Ignored;
    return edited([&] { core.insert(t, typed, now); });
}

namespace {

// The pieces of one colour of a line: each highlight run over the line, the
// foreground between them.
std::vector<std::pair<std::size_t, Hsla>> line_colours(const CodeEditor& ed,
                                                       const std::vector<Highlight>& runs,
                                                       std::size_t line_start, std::size_t line_end,
                                                       const Palette& pal) {
    std::vector<std::pair<std::size_t, Hsla>> out;
    auto push = [&](std::size_t at, Hsla c) {
        if (!out.empty() && out.back().second == c) return;
        if (!out.empty() && out.back().first == at)
            out.back().second = c;
        else
            out.emplace_back(at, c);
    };
    std::size_t at = line_start;
    (void)ed;
    const auto first =
        std::lower_bound(runs.begin(), runs.end(), line_start,
                         [](const Highlight& h, std::size_t b) { return h.end <= b; });
    for (auto it = first; it != runs.end() && it->start < line_end; ++it) {
        const std::size_t s = std::max(it->start, line_start);
        if (s > at) push(at - line_start, pal.foreground);
        push(s - line_start, pal.capture(it->capture).value_or(pal.foreground));
        at = std::min(it->end, line_end);
    }
    if (at < line_end || out.empty()) push(at - line_start, pal.foreground);
    return out;
}

void paint_editor(const CodeEditor& ed, const CodeEditor::Impl& st, Rect bounds, PaintCx& cx) {
    Viewport& vp = *st.view;
    const Theme fallback = Theme::builtin(false);
    const Theme* theme = cx.window ? cx.window->app().try_global<Theme>() : nullptr;
    const Palette& pal = st.palette_of(theme ? *theme : fallback);
    const Font font{FONT_FAMILY, FONT_SIZE, 400};
    const float lh = std::round(cx.text.line_height(FONT_SIZE));
    const TextBuffer& buf = st.buffer;
    const std::size_t lines = buf.line_count();

    // Gutter width from the widest number or label.
    std::size_t chars = std::max<std::size_t>(3, std::to_string(lines).size());
    if (st.gutter == Gutter::Labels) chars = std::max(chars, st.labels.widest());
    const float digit = cx.text.shape_line("0", font)->width;
    const float gutter = GUTTER_PADDING * 2 + digit * static_cast<float>(chars);

    vp.bounds = bounds;
    vp.line_height = lh;
    vp.gutter_width = gutter;
    const float height = bounds.size.height;
    if (vp.reveal_line) {
        const float y = static_cast<float>(*vp.reveal_line) * lh;
        if (y < vp.offset || y + lh > vp.offset + height) vp.offset = y - height / 3;
        vp.reveal_line.reset();
    }
    const float content = static_cast<float>(lines) * lh;
    vp.offset = std::clamp(vp.offset, 0.f, std::max(0.f, content - lh));

    Painter& p = cx.painter;
    p.quad(fill(bounds, pal.background));
    p.push_clip(bounds);
    const Rect text_area{{bounds.left() + gutter, bounds.top()},
                         {std::max(0.f, bounds.size.width - gutter), height}};
    const std::size_t first = static_cast<std::size_t>(vp.offset / lh);
    const std::size_t last =
        std::min(lines - 1, static_cast<std::size_t>((vp.offset + height) / lh));
    const std::size_t head = st.head();
    const std::size_t cursor_line = buf.line_of(head);
    const std::optional<TextRange> marked = st.core.marked();
    const bool focused = cx.window && cx.window->is_focused(st.focus);
    // Lines are not wrapped; each is cut whole into pieces (kept while its
    // text stays), and of a long one only the pieces in sight are coloured,
    // shaped and painted: in the monospaced face the others are placed by
    // their length.
    std::unordered_map<std::size_t, ShapedEditorLine> kept;
    auto whole_of = [&](std::size_t line) -> std::shared_ptr<const PiecedLine> {
        if (auto it = kept.find(line); it != kept.end()) return it->second.whole;
        const std::size_t ls = buf.line_start(line);
        std::string text = buf.slice(ls, buf.line_end(line));
        ShapedEditorLine out;
        if (auto it = st.lines.find(line);
            it != st.lines.end() && it->second.whole->text() == text) {
            out = std::move(it->second);
            st.lines.erase(it);
        } else {
            // The line as it was before an edit lends the pieces the edit left alone.
            const PiecedLine* before = it != st.lines.end() ? it->second.whole.get() : nullptr;
            out.whole = std::make_shared<const PiecedLine>(cx.text, text, font, before,
                                                           PieceShaping::Needed);
        }
        auto whole = out.whole;
        kept.emplace(line, std::move(out));
        return whole;
    };
    const std::size_t sel_start = st.sel_start(), sel_end = st.sel_end();
    const float text_width = std::max(0.f, bounds.size.width - gutter - 2 * TEXT_PADDING);

    // Across: keep the byte to reveal inside the text area.
    if (vp.reveal_byte) {
        const std::size_t at = std::min(*vp.reveal_byte, buf.size());
        const std::size_t line = buf.line_of(at), ls = buf.line_start(line);
        const float x = whole_of(line)->x_of(at - ls);
        if (x - vp.x_offset > text_width - digit * 2 || x < vp.x_offset)
            vp.x_offset = std::max(0.f, x - text_width * (x < vp.x_offset ? 1.f / 3 : 2.f / 3));
        vp.reveal_byte.reset();
    }
    // The bytes of each line in view that are painted: the pieces that reach
    // into the text area (a blank piece's width either side).
    bool windowed = false;
    for (std::size_t line = first; line <= last && first < lines; ++line) {
        const auto whole = whole_of(line);
        const auto& pieces = whole->pieces();
        const auto [from, to] =
            whole->pieces_between(vp.x_offset - TEXT_PADDING, vp.x_offset + text_width + digit);
        TextRange window;
        if (from < to)
            window = {pieces[from].start,
                      to < pieces.size() ? pieces[to].start : whole->text().size()};
        kept[line].window = window;
        windowed = windowed || window.start > 0 || window.end < whole->text().size();
    }
    const std::size_t view_start = buf.line_start(first), view_end = buf.line_end(last);
    std::vector<Highlight> runs;
    if (!windowed && view_end - view_start <= MAX_HIGHLIGHT_RANGE) {
        runs = ed.highlights(view_start, view_end);
    } else {
        // Lines in sight whole are asked for together, the part in sight of
        // a long line alone: a query costs about as much for a line as for a
        // screenful when the lines lie inside one large element (a start tag
        // of many declarations).
        std::size_t from = 0, to = 0;
        const auto ask = [&] {
            if (from >= to) return;
            auto more = ed.highlights(from, to);
            runs.insert(runs.end(), std::make_move_iterator(more.begin()),
                        std::make_move_iterator(more.end()));
        };
        for (std::size_t line = first; line <= last && first < lines; ++line) {
            const std::size_t ls = buf.line_start(line);
            const TextRange w = kept[line].window;
            if (w.empty()) {
                if (from < to && ls == to + 1 && buf.line_end(line) == ls) to = ls;
                continue;
            }
            const std::size_t a = ls + w.start, b = ls + w.end;
            if (from < to && a == to + 1 && b - from <= MAX_HIGHLIGHT_RANGE) {
                to = b;  // the line break between them goes with them
                continue;
            }
            ask();
            from = a;
            to = b;
        }
        ask();
    }

    const float text_x = bounds.left() + gutter + TEXT_PADDING - vp.x_offset;
    if (cursor_line >= first && cursor_line <= last && pal.active_line.a > 0)
        p.quad(
            fill({{bounds.left(), bounds.top() + static_cast<float>(cursor_line) * lh - vp.offset},
                  {bounds.size.width, lh}},
                 pal.active_line));
    struct GutterLabel {
        std::string text;
        float baseline;
        bool active;
    };
    std::vector<GutterLabel> gutter_labels;
    p.push_clip(text_area);

    for (std::size_t line = first; line <= last && first < lines; ++line) {
        const std::size_t ls = buf.line_start(line), le = buf.line_end(line);
        const float top = bounds.top() + static_cast<float>(line) * lh - vp.offset;
        ShapedEditorLine& shaped = kept[line];
        const PiecedLine& whole = *shaped.whole;
        const TextRange window = shaped.window;
        auto colours = window.empty()
                           ? std::vector<std::pair<std::size_t, Hsla>>{}
                           : line_colours(ed, runs, ls + window.start, ls + window.end, pal);
        for (auto& c : colours) c.first += window.start;
        if (colours != shaped.colours || shaped.painted != window) {
            shaped.pieces.clear();
            const std::string_view text = whole.text();
            for (std::size_t i = 0; i < colours.size(); ++i) {
                const std::size_t a = colours[i].first;
                const std::size_t b = i + 1 < colours.size() ? colours[i + 1].first : window.end;
                if (a >= b) continue;
                shaped.pieces.push_back({whole.x_of(a),
                                         cx.text.shape_line(text.substr(a, b - a), font),
                                         colours[i].second});
            }
            shaped.colours = std::move(colours);
            shaped.painted = window;
        }
        const float baseline = top + (lh - (whole.ascent() + whole.descent())) / 2 + whole.ascent();
        auto band = [&](std::size_t a, std::size_t b, Hsla colour) {
            if (b < ls || a > le || (a == b)) return;
            const float x0 = whole.x_of(std::max(a, ls) - ls);
            const float x1 = b > le ? whole.width() + digit / 2 : whole.x_of(b - ls);
            if (x1 > x0) p.quad(fill({{text_x + x0, top}, {x1 - x0, lh}}, colour));
        };
        for (const Mark& m : st.marks) band(m.start, m.end, m.colour);
        if (sel_start != sel_end) band(sel_start, sel_end, pal.selection.with_alpha(0.45f));
        for (const auto& piece : shaped.pieces)
            p.text(*piece.shaped, {text_x + piece.x, baseline}, piece.colour);
        // The text an input method is composing, underlined.
        if (marked && marked->end > ls && marked->start <= le) {
            const float x0 = whole.x_of(std::max(marked->start, ls) - ls);
            const float x1 = whole.x_of(std::min(marked->end, le) - ls);
            if (x1 > x0) p.quad(fill({{text_x + x0, baseline + 2}, {x1 - x0, 1}}, pal.foreground));
        }
        if (line == cursor_line) {
            const Rect caret{{text_x + whole.x_of(head - ls), top + 1}, {CARET_WIDTH, lh - 2}};
            vp.caret = caret;
            if (focused && !st.disabled) p.quad(fill(caret, pal.caret));
        }

        // The gutter: right-aligned numbers, or left-aligned labels.
        std::string label;
        if (st.gutter == Gutter::LineNumbers) {
            label = std::to_string(line + 1);
        } else if (auto it = st.labels.find(line); it != st.labels.end()) {
            label = it->second;
        }
        if (!label.empty())
            gutter_labels.push_back({std::move(label), baseline, line == cursor_line});
    }
    p.pop_clip();
    for (const GutterLabel& g : gutter_labels) {
        const auto shaped = cx.text.shape_line(g.text, font);
        const float gx = st.gutter == Gutter::LineNumbers
                             ? bounds.left() + gutter - GUTTER_PADDING - shaped->width
                             : bounds.left() + GUTTER_PADDING;
        p.text(*shaped, {gx, g.baseline}, g.active ? pal.active_line_number : pal.line_number);
    }
    p.pop_clip();
    st.lines = std::move(kept);
}

// The byte under a point of the editor's text area.
std::size_t byte_at(const CodeEditor::Impl& st, Point at, TextSystem& text) {
    const Viewport& vp = *st.view;
    const float y = at.y - vp.bounds.top() + vp.offset;
    const std::size_t line = std::min(st.buffer.line_count() - 1,
                                      static_cast<std::size_t>(std::max(0.f, y) / vp.line_height));
    const std::size_t ls = st.buffer.line_start(line);
    const float x = at.x - vp.bounds.left() - vp.gutter_width - TEXT_PADDING + vp.x_offset;
    std::shared_ptr<const PiecedLine> shaped;
    if (auto it = st.lines.find(line); it != st.lines.end()) shaped = it->second.whole;
    if (!shaped)
        shaped = std::make_shared<const PiecedLine>(text, st.buffer.line(line),
                                                    Font{FONT_FAMILY, FONT_SIZE, 400}, nullptr,
                                                    PieceShaping::Needed);
    return ls + shaped->byte_at_x(x);
}

Element menu_entry(const WeakEntity<CodeEditor>& weak, std::string id, const std::string& label,
                   Gutter mode, bool chosen, const Palette& pal) {
    return div()
        .with_id(std::move(id))
        .padding(Edges::xy(12, 5))
        .text_colour(chosen ? pal.active_line_number : pal.foreground)
        .pressed_bg(pal.active_line)
        .child(label)
        .on_click([weak, mode](const ClickEvent&, Window&, App& app) {
            if (auto e = weak.upgrade())
                app.update(*e, [&](CodeEditor& ed, App&) {
                    ed.set_gutter(mode);
                    ed.close_gutter_menu();
                });
        });
}

}  // namespace

namespace {

// Parses on in slices with a pause between them, in which the window paints
// and takes its events.
void continue_parsing(const WeakEntity<CodeEditor>& weak, std::shared_ptr<bool> scheduled,
                      App& app) {
    app.after(std::chrono::milliseconds(1), [weak, scheduled](App& app) {
        auto e = weak.upgrade();
        if (!e) return;
        bool more = false;
        app.update(*e, [&](CodeEditor& ed, App&) { more = ed.parse_slice(SLICE_PARSE_US); });
        if (more)
            continue_parsing(weak, scheduled, app);
        else
            *scheduled = false;
    });
}

}  // namespace

bool CodeEditor::parse_slice(std::uint64_t budget_us) {
    return impl_->highlighter && impl_->highlighter->step(impl_->buffer, budget_us);
}

Element code_editor(const Entity<CodeEditor>& editor, App& app) {
    const CodeEditor::Impl& st = *editor->impl_;
    const WeakEntity<CodeEditor> weak = editor.downgrade();
    if (editor->parsing() && !*st.parse_scheduled) {
        *st.parse_scheduled = true;
        if (st.buffer.size() < BACKGROUND_PARSE_FROM) {
            continue_parsing(weak, st.parse_scheduled, app);
        } else {
            // The text as it is now is parsed on a background thread and the
            // tree taken back when done; when the text moved on meanwhile,
            // another parse follows from the next frame.
            using Job = std::shared_ptr<Highlighter::Job>;
            app.background<Job>(
                [job = st.highlighter->job(st.buffer)] {
                    job->run();
                    return job;
                },
                [weak, scheduled = st.parse_scheduled](Job job, App& app) {
                    *scheduled = false;
                    auto e = weak.upgrade();
                    if (!e) return;
                    app.update(*e, [&](CodeEditor& ed, App&) {
                        if (ed.impl_->highlighter) ed.impl_->highlighter->take(*job);
                    });
                });
        }
    }
    const Theme fallback = Theme::builtin(false);
    const Theme* theme = app.try_global<Theme>();
    const Palette& pal = st.palette_of(theme ? *theme : fallback);

    Element body = custom(
        [](Size available, const LayoutCx&) {
            return Size{available.width, 0};
        },
        [weak](Rect r, PaintCx& cx) {
            if (auto e = weak.upgrade()) paint_editor(e->get(), *e->get().impl_, r, cx);
        });
    body.with_id("code-editor-text").flexible().cursor(Cursor::Text);

    Element root = div();
    root.with_id("code-editor")
        .flex_col()
        .flexible()
        .relative()
        .overflow_hidden()
        .tab_stop_at(st.focus)
        .child(std::move(body))
        .on_mouse_down([weak](const MouseEvent& ev, Window& window, App& app) {
            auto e = weak.upgrade();
            if (!e) return;
            const CodeEditor::Impl& s = *e->get().impl_;
            const Viewport& vp = *s.view;
            const bool in_gutter = ev.position.x < vp.bounds.left() + vp.gutter_width;
            window.focus(s.focus);
            app.update(*e, [&](CodeEditor& ed, App&) {
                if (ed.gutter_menu_open()) return ed.close_gutter_menu();
                if (ev.button == 1 && in_gutter)
                    return ed.open_gutter_menu(
                        {ev.position.x - vp.bounds.left(), ev.position.y - vp.bounds.top()});
                if (ev.button != 0) return;
                CodeEditor::Impl& st = *ed.impl_;
                const std::size_t at = byte_at(st, ev.position, app.text_system());
                const std::size_t anchor = ev.modifiers.shift ? st.core.selection().anchor : at;
                st.core.select(CodeEditor::Impl::Text(st), app.text_system(), {anchor, at});
            });
        })
        .on_click([weak](const ClickEvent& ev, Window&, App& app) {
            auto e = weak.upgrade();
            if (!e || ev.click_count < 2) return;
            app.update(*e, [&](CodeEditor& ed, App&) {
                CodeEditor::Impl& st = *ed.impl_;
                if (ev.position.x < st.view->bounds.left() + st.view->gutter_width) return;
                const CodeEditor::Impl::Text t(st);
                const std::size_t at = byte_at(st, ev.position, app.text_system());
                if (ev.click_count == 2)
                    st.core.select_word_at(t, app.text_system(), at);
                else
                    st.core.select_line_at(t, at);
            });
        })
        .drag_source(EditorDrag{editor.id()})
        .on_drag_move<EditorDrag>(
            [weak, id = editor.id()](const DragMoveEvent& ev, Window&, App& app) {
                auto e = weak.upgrade();
                const auto* drag = ev.as<EditorDrag>();
                if (!e || !drag || drag->editor != id) return;
                app.update(*e, [&](CodeEditor& ed, App&) {
                    CodeEditor::Impl& st = *ed.impl_;
                    const std::size_t at = byte_at(st, ev.pointer, app.text_system());
                    st.core.select(CodeEditor::Impl::Text(st), app.text_system(),
                                   {st.core.selection().anchor, at});
                    ed.reveal_cursor();
                });
            })
        .on_focus_change([weak](bool, Window&, App& app) {
            if (auto e = weak.upgrade())
                app.update(*e, [](CodeEditor& ed, App&) { ed.impl_->core.break_group(); });
        })
        .on_input_method([weak](const InputMethodEvent& ev, Window&, App& app) {
            auto e = weak.upgrade();
            if (!e) return;
            bool edited = false;
            app.update(*e, [&](CodeEditor& ed, App& app) {
                edited = ed.input_method(ev, app.now());
                ed.reveal_cursor();
            });
            if (edited) app.emit(*e, Changed{});
        })
        .input_caret([view = st.view]() { return view->caret; })
        .on_scroll([weak](const ScrollEvent& ev, Window&, App& app) {
            if (auto e = weak.upgrade())
                app.update(*e, [&](CodeEditor& ed, App&) {
                    Viewport& vp = *ed.impl_->view;
                    // A notch counts the editor's own lines; Shift turns an
                    // upright wheel sideways.
                    const float unit = ev.in_lines ? vp.line_height : 1.f;
                    float down = ev.dy * unit, across = ev.dx * unit;
                    if (ev.modifiers.shift && across == 0) std::swap(down, across);
                    ed.set_scroll_offset(ed.scroll_offset() + down);
                    vp.x_offset = std::max(0.f, vp.x_offset + across);
                });
        })
        .on_key_down([weak](const KeyEvent& ev, Window&, App& app) {
            auto e = weak.upgrade();
            if (!e) return false;
            const Keystroke& k = ev.keystroke;
            if (k.control && !k.alt && !k.meta && k.key == "v") {
                if (e->get().impl_->disabled) return false;
                // The text goes in where the cursor stands when it comes.
                app.platform().read_clipboard_then([weak, &app](std::string text) {
                    auto e = weak.upgrade();
                    if (!e) return;
                    bool edited = false;
                    app.update(*e, [&](CodeEditor& ed, App&) {
                        CodeEditor::Impl& st = *ed.impl_;
                        if (st.disabled) return;
                        const std::uint64_t before = st.core.revision();
                        CodeEditor::Impl::Text t(st);
                        st.core.paste(t, text);
                        edited = st.core.revision() != before;
                        ed.reveal_cursor();
                    });
                    if (edited) app.emit(*e, Changed{});
                });
                return true;
            }
            KeyResult result = KeyResult::Ignored;
            app.update(*e, [&](CodeEditor& ed, App&) {
                result = ed.key(ev, app);
                if (result != KeyResult::Ignored) ed.reveal_cursor();
            });
            if (result == KeyResult::Edited) app.emit(*e, Changed{});
            return result != KeyResult::Ignored;
        });
    if (st.menu_open) {
        Element menu = div();
        menu.with_id("code-editor-gutter-menu")
            .flex_col()
            .stop_mouse_down()
            .padding(Edges::all(4))
            .bg(pal.background)
            .border(Edges::all(1), pal.line_number)
            .rounded(6)
            .text_size(12)
            .child(menu_entry(weak, "gutter-line-numbers", st.menu_line_numbers,
                              Gutter::LineNumbers, st.gutter == Gutter::LineNumbers, pal))
            .child(menu_entry(weak, "gutter-labels", st.menu_labels, Gutter::Labels,
                              st.gutter == Gutter::Labels, pal));
        root.child(anchored(Corner::TopLeft, st.menu_at, 8, deferred(1, std::move(menu))));
    }
    return root;
}

}  // namespace tovik_ui::editor
