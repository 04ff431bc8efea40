#include <tovik_ui/editor/code_editor.hpp>
#include <tovik_ui/editor/language.hpp>
#include <tovik_ui/theme.hpp>
#include <tovik_ui/window.hpp>

#include <gtest/gtest.h>
#include <tree_sitter/api.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>
#include <random>
#include <string>

using namespace tovik_ui;
using namespace tovik_ui::editor;

namespace {

void register_xml() {
    static const bool done = [] {
        LanguageConfig config;
        config.name = "xml";
        config.grammar = xml_grammar();
        config.highlight_query = std::string(xml_highlight_query());
        config.local_nodes = {"element"};
        return languages().add(std::move(config)).has_value();
    }();
    ASSERT_TRUE(done);
}

// Parses to the end, however long the slices take on a busy machine.
CodeEditor& parsed(CodeEditor& ed) {
    while (ed.parse_slice(1'000'000)) {
    }
    return ed;
}

const std::string SAMPLE =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!-- Rechnung -->\n"
    "<Invoice xmlns=\"urn:x\" kind='b'>\n"
    "  <cbc:Note>Fish &amp; chips &#228; &euro;</cbc:Note>\n"
    "  <Empty/>\n"
    "  <![CDATA[<raw>]]>\n"
    "  <?pi data?>\n"
    "</Invoice>\n";

struct Scene final : View {
    std::function<Element(Window&, App&)> build;
    Element render(Window& w, App& a) override { return build(w, a); }
};

// An application with one window showing one editor.
struct Fixture {
    std::shared_ptr<FakeClock> clock = std::make_shared<FakeClock>();
    App app{clock};
    Entity<CodeEditor> editor;
    std::shared_ptr<Scene> scene = std::make_shared<Scene>();
    Window* window = nullptr;

    // With `parse` the editor's tree is complete before the first frame.
    explicit Fixture(std::string_view text, Size size = {800, 400}, bool parse = true) {
        register_xml();
        editor = app.insert(CodeEditor("xml", text));
        scene->build = [this](Window&, App& a) {
            return div().size(percent(100)).flex_col().child(code_editor(editor, a));
        };
        window = &app.open_window(size, [this](Window&, App&) { return scene; });
        if (parse) app.update(editor, [](CodeEditor& ed, App&) { parsed(ed); });
    }
    // Lets the parsing that the editor's element started run out: slices on
    // the UI thread, or for a long text parses on background threads.
    void finish_parsing() {
        for (int i = 0; i < 100000 && editor->parsing(); ++i) {
            window->draw();
            app.advance(std::chrono::milliseconds(1));
            app.wait_background();
            app.run_until_idle();
        }
        ASSERT_FALSE(editor->parsing());
    }
    RecordingPainter draw() {
        RecordingPainter p;
        window->draw(&p);
        return p;
    }
};

std::string hex(Hsla c) {
    const Rgba8 v = to_rgba8(c);
    char out[8];
    std::snprintf(out, sizeof out, "#%02x%02x%02x", v.r, v.g, v.b);
    return out;
}

Hsla from_hex_text(const std::string& s) {
    return Hsla::from_hex(std::stoul(s.substr(1), nullptr, 16));
}

// Every capture name of the XML query with a colour of its own.
std::map<std::string, std::string> distinct_colours() {
    register_xml();
    const auto& names = languages().find("xml")->capture_names();
    std::map<std::string, std::string> out;
    for (std::size_t i = 0; i < names.size(); ++i)
        out[names[i]] =
            hex(Hsla{static_cast<float>(i) / static_cast<float>(names.size()), 0.8f, 0.45f, 1});
    return out;
}

void install_theme(App& app, const std::map<std::string, std::string>& syntax,
                   const std::string& foreground = "#101010") {
    std::string json = R"({"name":"t","appearance":"light","style":{"editor.background":"#fafafa",)"
                       R"("editor.foreground":")" +
                       foreground + R"(","syntax":{)";
    bool first = true;
    for (const auto& [name, colour] : syntax) {
        json += (first ? "\"" : ",\"") + name + R"(":{"color":")" + colour + "\"}";
        first = false;
    }
    json += "}}}";
    Theme theme = Theme::builtin(true);
    theme.highlight = json;
    app.set_global(std::move(theme));
}

// The capture tree-sitter itself gives each byte: of the captures over a byte
// the one of the smallest node wins, and of one node the later pattern; the
// query's one text predicate is checked here by hand.
std::vector<std::optional<std::string>> oracle_captures(const std::string& text) {
    TSParser* parser = ts_parser_new();
    ts_parser_set_language(parser, xml_grammar());
    TSTree* tree = ts_parser_parse_string(parser, nullptr, text.data(),
                                          static_cast<std::uint32_t>(text.size()));
    const std::string_view q = xml_highlight_query();
    std::uint32_t err_offset = 0;
    TSQueryError err{};
    TSQuery* query = ts_query_new(xml_grammar(), q.data(), static_cast<std::uint32_t>(q.size()),
                                  &err_offset, &err);
    EXPECT_NE(query, nullptr);
    TSQueryCursor* cursor = ts_query_cursor_new();
    ts_query_cursor_exec(cursor, query, ts_tree_root_node(tree));
    struct Best {
        std::size_t length = SIZE_MAX;
        std::uint32_t pattern = 0;
        std::optional<std::string> name;
    };
    std::vector<Best> best(text.size());
    const std::string builtins[] = {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;"};
    TSQueryMatch m;
    while (ts_query_cursor_next_match(cursor, &m)) {
        for (std::uint16_t i = 0; i < m.capture_count; ++i) {
            std::uint32_t len = 0;
            const char* n = ts_query_capture_name_for_id(query, m.captures[i].index, &len);
            const std::string name(n, len);
            const std::size_t s = ts_node_start_byte(m.captures[i].node);
            const std::size_t e = ts_node_end_byte(m.captures[i].node);
            if (name == "constant.builtin" &&
                std::find(std::begin(builtins), std::end(builtins), text.substr(s, e - s)) ==
                    std::end(builtins))
                continue;
            for (std::size_t b = s; b < e; ++b) {
                Best& cur = best[b];
                if (e - s < cur.length || (e - s == cur.length && m.pattern_index >= cur.pattern))
                    cur = {e - s, m.pattern_index, name};
            }
        }
    }
    ts_query_cursor_delete(cursor);
    ts_query_delete(query);
    ts_tree_delete(tree);
    ts_parser_delete(parser);
    std::vector<std::optional<std::string>> out;
    for (const Best& b : best) out.push_back(b.name);
    return out;
}

// The colour painted on each byte of the text, read back from the recorded
// text pieces (painted left to right per line, covering each line).
std::vector<std::optional<Hsla>> painted_colours(const RecordingPainter& p, const std::string& text,
                                                 float line_height) {
    std::map<long, std::vector<RecordingPainter::TextOp>> by_line;
    for (const auto& op : p.all<RecordingPainter::TextOp>())
        by_line[std::lround(std::floor(op.origin.y / line_height))].push_back(op);
    std::vector<std::optional<Hsla>> out(text.size());
    std::size_t line_start = 0;
    for (long line = 0; line_start <= text.size(); ++line) {
        auto ops = by_line[line];
        std::sort(ops.begin(), ops.end(),
                  [](const auto& a, const auto& b) { return a.origin.x < b.origin.x; });
        std::size_t at = line_start;
        for (const auto& op : ops) {
            EXPECT_EQ(text.compare(at, op.text.size(), op.text), 0) << "line " << line;
            for (std::size_t i = 0; i < op.text.size(); ++i) out[at + i] = op.colour;
            at += op.text.size();
        }
        const auto nl = text.find('\n', line_start);
        if (nl == std::string::npos) break;
        line_start = nl + 1;
    }
    return out;
}

}  // namespace

// The colours on screen are the theme's colours of the captures that
// tree-sitter reports for the same text and query.
TEST(CodeEditorHighlight, PaintedColoursFollowTreeSitterCaptures) {
    Fixture f(SAMPLE);
    const auto colours = distinct_colours();
    install_theme(f.app, colours);
    f.app.update(f.editor, [](CodeEditor& ed, App&) { ed.set_gutter(Gutter::Labels); });
    const auto painted = painted_colours(f.draw(), SAMPLE, 16);
    const auto expected = oracle_captures(SAMPLE);
    std::size_t coloured = 0;
    for (std::size_t b = 0; b < SAMPLE.size(); ++b) {
        if (SAMPLE[b] == '\n') continue;
        ASSERT_TRUE(painted[b]) << "byte " << b << " not painted";
        const Hsla want =
            expected[b] ? from_hex_text(colours.at(*expected[b])) : from_hex_text("#101010");
        EXPECT_EQ(hex(*painted[b]), hex(want))
            << "byte " << b << " '" << SAMPLE[b] << "' capture " << expected[b].value_or("none");
        if (expected[b]) ++coloured;
    }
    EXPECT_GT(coloured, SAMPLE.size() / 2);
}

// What a few well-known pieces of XML are captured as.
TEST(CodeEditorHighlight, CapturesOfKnownTokens) {
    register_xml();
    CodeEditor ed("xml", SAMPLE);
    parsed(ed);
    const auto runs = ed.highlights(0, SAMPLE.size());
    auto capture_at = [&](std::size_t byte) -> std::string {
        for (const auto& h : runs)
            if (h.start <= byte && byte < h.end) return h.capture;
        return "none";
    };
    struct Case {
        std::string token;
        std::string capture;
    } cases[] = {
        {"xml", "keyword"},
        {"version", "property"},
        {"1.0", "number"},
        {"UTF-8", "string.special"},
        {"<!-- Rechnung -->", "comment"},
        {"Invoice", "tag"},
        {"xmlns", "property"},
        {"urn:x", "string"},
        {"cbc:Note", "tag"},
        {"Fish", "markup"},
        {"&amp;", "constant.builtin"},
        {"&#228;", "constant"},
        {"&euro;", "constant"},
        {"<raw>", "markup.raw"},
        {"<![CDATA", "markup.heading"},
        {"]]>", "markup.heading"},
        {"/>", "punctuation.delimiter"},
        {"<?", "punctuation.delimiter"},
        {"pi", "keyword"},
        {" data", "embedded"},
    };
    for (const auto& c : cases) {
        const auto at = SAMPLE.find(c.token);
        ASSERT_NE(at, std::string::npos) << c.token;
        for (std::size_t b = at; b < at + c.token.size(); ++b)
            EXPECT_EQ(capture_at(b), c.capture) << c.token << " at byte " << b;
    }
}

// A capture without a colour of its own takes the colour of its shorter name.
TEST(CodeEditorHighlight, CaptureFallsBackToShorterName) {
    const std::string text = "<a>&amp;</a>";
    Fixture f(text);
    install_theme(f.app, {{"constant", "#aa0000"}, {"tag", "#0000aa"}});
    f.app.update(f.editor, [](CodeEditor& ed, App&) { ed.set_gutter(Gutter::Labels); });
    const auto painted = painted_colours(f.draw(), text, 16);
    EXPECT_EQ(hex(*painted[text.find("&amp;")]), "#aa0000");
    EXPECT_EQ(hex(*painted[1]), "#0000aa");
    EXPECT_EQ(hex(*painted[0]), "#101010");
}

// After each edit the incrementally re-parsed tree highlights exactly as a
// fresh parse of the same text does.
// A text too large for a whole syntax tree is coloured from the part around
// what is asked for, parsed on its own: a line deep inside gets the colours
// the same line has in a small text, and after an edit it follows the edit.
TEST(CodeEditorHighlight, ATextTooLargeForAWholeTreeIsColouredAroundWhatIsAsked) {
    register_xml();
    // Three lines to a block: the part parsed may start inside one.
    const std::string line =
        "  <cac:Line>\n    <cbc:Note a=\"1\">Zeile &amp; mehr</cbc:Note>\n  </cac:Line>\n";
    std::string text = "<r>\n";
    while (text.size() < (std::size_t{9} << 20)) text += line;  // past 8 MB
    text += "</r>\n";
    CodeEditor ed("xml", text);
    EXPECT_FALSE(ed.parsing());  // no whole parse is started
    CodeEditor small("xml", "<r>\n" + line + "</r>\n");
    parsed(small);
    auto shifted = [](std::vector<Highlight> runs, std::size_t by) {
        for (auto& r : runs) r.start += by, r.end += by;
        return runs;
    };
    // Lines near the start, in the middle and at the end.
    for (const std::size_t at :
         {std::size_t{4}, text.size() / 2 - (text.size() / 2 - 4) % line.size(),
          text.size() - 5 - line.size()}) {
        ASSERT_EQ(text.compare(at, line.size(), line), 0) << at;
        EXPECT_EQ(ed.highlights(at, at + line.size()),
                  shifted(small.highlights(4, 4 + line.size()), at - 4))
            << at;
    }
    const std::size_t at = text.size() / 2 - (text.size() / 2 - 4) % line.size();
    const std::size_t word = line.find("Zeile");
    ed.select(at + word, at + word);
    ed.insert("<b>x</b> ");
    small.select(4 + word, 4 + word);
    small.insert("<b>x</b> ");
    parsed(small);
    EXPECT_FALSE(ed.parsing());
    EXPECT_EQ(ed.highlights(at, at + line.size() + 9),
              shifted(small.highlights(4, 4 + line.size() + 9), at - 4));
}

// Texts too large for a whole tree that are no good XML, or one line of
// 9 MB: the part around what is asked for is coloured within what is asked.
TEST(CodeEditorHighlight, ALargeTextOfAnyShapeIsColouredWithinWhatIsAsked) {
    register_xml();
    std::mt19937 rng(5);
    const std::size_t size = std::size_t{9} << 20;
    auto repeated = [&](std::string_view piece) {
        std::string out;
        while (out.size() < size) out += piece;
        return out;
    };
    std::string noise(size, ' ');
    for (char& c : noise) c = "<>/=\"'!?-[]a \n"[rng() % 14];
    const std::string texts[] = {
        repeated("<a b=\"1\">x</a>"),  // one line
        "<a b=\"" + repeated("<c>"),   // an open quote, then tags never closed
        repeated("</c></d>\n"),        // end tags only
        repeated("<!-- <a> --><![CDATA[</b>]]><?p >?>\n"),
        noise,
    };
    for (const std::string& text : texts) {
        CodeEditor ed("xml", text);
        EXPECT_FALSE(ed.parsing());
        for (const std::size_t at : {std::size_t{0}, text.size() / 2, text.size() - 100}) {
            for (const Highlight& h : ed.highlights(at, at + 100)) {
                EXPECT_LE(at, h.start);
                EXPECT_LT(h.start, h.end);
                EXPECT_LE(h.end, at + 100);
            }
        }
    }
}

// A range of a long text is coloured as tree-sitter colours the same bytes
// of the whole text: at its start, in its middle and at its end, across
// lines, within a line, an attribute or a comment, and in a text with an
// error in it.
TEST(CodeEditorHighlight, ARangeIsColouredAsInTheWholeText) {
    register_xml();
    std::string lines;
    for (int i = 0; i < 2000; ++i)
        lines += "  <Line n=\"" + std::to_string(i) +
                 "\"><Name>A &amp; B</Name><!-- note --><Qty unit='EA'>2</Qty></Line>\n";
    const std::string valid = "<?xml version=\"1.0\"?>\n<Invoice xmlns=\"urn:x\">\n" + lines +
                              "  <![CDATA[<raw>]]>\n  <?pi data?>\n</Invoice>\n";
    std::string broken_text = valid;
    broken_text.insert(broken_text.find("<Line n=\"1000\">"), "<Open attr=\"x\" ");
    const std::string& broken = broken_text;
    for (const std::string* text : {&valid, &broken}) {
        CodeEditor ed("xml", *text);
        parsed(ed);
        const auto oracle = oracle_captures(*text);
        const auto line = [&](std::size_t n) { return ed.buffer().line_start(n); };
        const std::size_t middle = text->find("<Line n=\"1001\"");
        const std::pair<std::size_t, std::size_t> ranges[] = {
            {line(0), line(30)},
            {line(990), line(1020)},
            {line(1980), text->size()},
            {middle, middle + 20},
            {text->find("\"1001\"") + 1, text->find("\"1001\"") + 3},
            {text->find("note", middle), text->find("note", middle) + 2},
        };
        for (const auto& [from, to] : ranges) {
            std::vector<std::optional<std::string>> got(to - from);
            for (const auto& h : ed.highlights(from, to))
                for (std::size_t b = h.start; b < h.end; ++b) got[b - from] = h.capture;
            const std::vector<std::optional<std::string>> want(oracle.begin() + from,
                                                               oracle.begin() + to);
            EXPECT_EQ(got, want) << (text == &valid ? "valid " : "broken ") << from << ".." << to;
        }
    }
}

// A query that colours whole elements: a range deep inside a long text
// keeps the colour of the element that holds all of it, however far above.
TEST(CodeEditorHighlight, AQueryOfWholeElementsColoursARangeFromAbove) {
    static const bool added = [] {
        LanguageConfig config;
        config.name = "xml-blocks";
        config.grammar = xml_grammar();
        config.highlight_query = "(element) @block\n(STag (Name) @tag)";
        return languages().add(std::move(config)).has_value();
    }();
    ASSERT_TRUE(added);
    std::string text = "<Invoice>\n";
    for (int i = 0; i < 6000; ++i) text += "  <Line n=\"" + std::to_string(i) + "\">x</Line>\n";
    text += "</Invoice>\n";
    CodeEditor ed("xml-blocks", text);
    parsed(ed);
    const std::size_t line = text.find("<Line n=\"1000\"");
    const auto capture_at = [&](std::size_t from, std::size_t to, std::size_t byte) {
        for (const auto& h : ed.highlights(from, to))
            if (h.start <= byte && byte < h.end) return h.capture;
        return std::string("none");
    };
    // The blanks before the line belong to the invoice's element alone.
    EXPECT_EQ(capture_at(line - 2, line + 20, line - 1), "block");
    EXPECT_EQ(capture_at(line - 2, line + 20, line + 1), "tag");
    EXPECT_EQ(capture_at(line - 2, line - 1, line - 2), "block");
}

TEST(CodeEditorHighlight, APatternsDepthIsItsDeepestNesting) {
    EXPECT_EQ(tovik_ui::editor::nesting_of(""), 0u);
    EXPECT_EQ(tovik_ui::editor::nesting_of("(a) @x"), 1u);
    EXPECT_EQ(tovik_ui::editor::nesting_of("(a (b (c) @x))"), 3u);
    // Brackets in strings and comments do not nest.
    EXPECT_EQ(tovik_ui::editor::nesting_of("[ \"(\" \")\" ] @p ; (((\n(a \"\\\"(\" (b))"), 2u);
}

TEST(CodeEditorHighlight, AQueryNamesTheTypesOfItsPatterns) {
    using tovik_ui::editor::node_types_of;
    const std::pair<std::vector<std::string>, bool> none{{}, false};
    EXPECT_EQ(node_types_of(""), none);
    EXPECT_EQ(node_types_of("(STag (Name) @tag) ; (Hidden)\n(ETag (Name) @tag) \"(Str\" @s"),
              (std::pair<std::vector<std::string>, bool>{{"ETag", "Name", "STag"}, false}));
    // A wildcard inside a pattern matches below a named node; one that
    // starts a pattern matches any node.
    EXPECT_EQ(node_types_of("(contentspec (_ (Name) @p))"),
              (std::pair<std::vector<std::string>, bool>{{"Name", "contentspec"}, false}));
    EXPECT_TRUE(node_types_of("(_) @any").second);
}

TEST(CodeEditorHighlight, IncrementalReparseEqualsFreshParse) {
    register_xml();
    CodeEditor ed("xml", SAMPLE);
    Platform platform;
    parsed(ed);
    auto fresh = [&] {
        CodeEditor other("xml", ed.text());
        return parsed(other).highlights(0, ed.buffer().size());
    };
    struct Step {
        const char* what;
        std::function<void()> apply;
    } steps[] = {
        {"type into a tag name",
         [&] {
             ed.select(SAMPLE.find("Empty") + 2, SAMPLE.find("Empty") + 2);
             ed.insert("XY");
         }},
        {"open a comment that swallows the rest",
         [&] {
             ed.select(0, 0);
             ed.set_cursor({2, 0});
             ed.insert("<!-- ");
         }},
        {"close it again",
         [&] {
             ed.key({*Keystroke::parse("backspace"), ""}, platform);
         }},
        {"remove a closing bracket",
         [&] {
             const auto at = ed.text().find("</cbc:Note>") + 10;
             ed.select(at, at + 1);
             ed.insert("");
         }},
        {"new lines", [&] { ed.replace(5, 5, "\n\n"); }},
        {"whole new text", [&] { ed.set_text("<r a=\"1\">t</r>"); }},
        {"replace by UTF-16 ranges",
         [&] {
             EXPECT_TRUE(ed.replace_all({{1, 2, "root"}, {10, 11, "x&lt;y"}}));
         }},
    };
    for (const auto& s : steps) {
        s.apply();
        parsed(ed);
        EXPECT_EQ(ed.highlights(0, ed.buffer().size()), fresh()) << s.what << ": " << ed.text();
    }
}

TEST(CodeEditorText, ReplacementsApplyFromEndToStart) {
    const std::string text = "Grüße 👍 an 請求\nzweite Zeile";
    struct Case {
        const char* name;
        std::vector<Replacement> edits;
        bool applied;
        std::string result;
    } cases[] = {
        {"ascending order", {{0, 1, "K"}, {9, 11, "für"}}, true, "Krüße 👍 für 請求\nzweite Zeile"},
        {"descending order",
         {{12, 14, "Rechnung"}, {6, 8, "🙂"}},
         true,
         "Grüße 🙂 an Rechnung\nzweite Zeile"},
        {"adjacent ranges", {{0, 3, "A"}, {3, 5, "B"}}, true, "AB 👍 an 請求\nzweite Zeile"},
        {"insertion and deletion",
         {{15, 15, "erste "}, {5, 9, ""}},
         true,
         "Grüßean 請求\nerste zweite Zeile"},
        {"overlapping", {{0, 4, "x"}, {2, 6, "y"}}, false, text},
        {"same start twice", {{3, 3, "x"}, {3, 5, "y"}}, false, text},
        {"past the end", {{0, 1, "x"}, {20, 99, "y"}}, false, text},
        {"start after end", {{4, 2, "x"}}, false, text},
        {"nothing", {}, true, text},
    };
    register_xml();
    for (const auto& c : cases) {
        CodeEditor ed("xml", text);
        const std::size_t zweite = text.find("zweite");
        ed.select(zweite + 1, zweite + 1);
        const std::string after = text.substr(zweite + 1);
        EXPECT_EQ(ed.replace_all(c.edits), c.applied) << c.name;
        EXPECT_EQ(ed.text(), c.result) << c.name;
        // The cursor stays on its character when the edits lie elsewhere.
        EXPECT_EQ(ed.text().substr(ed.cursor_byte()), after) << c.name;
    }
}

TEST(CodeEditorText, CursorByLineAndColumn) {
    register_xml();
    // Columns count UTF-16 units: ä one, the emoji two.
    CodeEditor ed("xml", "ab\nä👍c\n\nlast");
    struct Case {
        editor::Position set;
        editor::Position got;
        std::size_t byte;
    } cases[] = {
        {{0, 0}, {0, 0}, 0},  {{0, 2}, {0, 2}, 2},  {{0, 9}, {0, 2}, 2},  {{1, 1}, {1, 1}, 5},
        {{1, 2}, {1, 1}, 5},  {{1, 3}, {1, 3}, 9},  {{1, 4}, {1, 4}, 10}, {{2, 5}, {2, 0}, 11},
        {{3, 2}, {3, 2}, 14}, {{9, 1}, {3, 1}, 13},
    };
    for (const auto& c : cases) {
        ed.set_cursor(c.set);
        EXPECT_EQ(ed.cursor(), c.got) << c.set.line << ":" << c.set.column;
        EXPECT_EQ(ed.cursor_byte(), c.byte) << c.set.line << ":" << c.set.column;
        EXPECT_EQ(ed.cursor_byte(), ed.anchor_byte());
    }
    EXPECT_EQ(ed.position_of(ed.buffer().size() + 10), (editor::Position{3, 4}));
}

// Keys reach the focused editor; edits emit Changed; a disabled editor refuses
// edits but still moves its cursor.
TEST(CodeEditorKeys, TypingThroughTheWindow) {
    Fixture f("<a>\xF0\x9F\x91\x8D</a>");
    int changes = 0;
    auto sub = f.app.subscribe<Changed>(f.editor, [&](const Changed&, App&) { ++changes; });
    f.draw();
    f.window->click({300, 8});  // right of the first line's end
    EXPECT_TRUE(f.window->is_focused(f.editor->focus_handle()));
    EXPECT_EQ(f.editor->cursor_byte(), f.editor->buffer().line_end(0));
    f.app.update(f.editor, [](CodeEditor& e, App&) { e.select(7, 7); });  // after the emoji
    f.window->key_down({*Keystroke::parse("backspace"), ""});
    EXPECT_EQ(f.editor->text(), "<a></a>");
    f.window->key_down({*Keystroke::parse("x"), "x"});
    f.window->key_down({*Keystroke::parse("shift-left"), ""});
    f.window->key_down({*Keystroke::parse("secondary-c"), ""});
    EXPECT_EQ(f.app.platform().read_clipboard(), "x");
    f.window->key_down({*Keystroke::parse("y"), "y"});
    EXPECT_EQ(f.editor->text(), "<a>y</a>");
    EXPECT_EQ(changes, 3);

    f.app.update(f.editor, [](CodeEditor& ed, App&) { ed.set_disabled(true); });
    f.window->key_down({*Keystroke::parse("z"), "z"});
    f.window->key_down({*Keystroke::parse("secondary-v"), ""});
    f.window->key_down({*Keystroke::parse("left"), ""});
    EXPECT_EQ(f.editor->text(), "<a>y</a>");
    EXPECT_EQ(f.editor->cursor_byte(), 3u);
    EXPECT_EQ(changes, 3);
}

// Labels kept in line order whatever order they come in; the first label of a
// line stays.
TEST(CodeEditorGutter, LineLabelsKeepLineOrder) {
    tovik_ui::editor::LineLabels labels;
    EXPECT_TRUE(labels.emplace(7, "BT7"));
    EXPECT_TRUE(labels.emplace(2, "BT126+"));
    EXPECT_TRUE(labels.emplace(9, "BT9"));
    EXPECT_FALSE(labels.emplace(2, "BT2"));
    std::vector<std::size_t> lines;
    for (const auto& [line, _] : labels) lines.push_back(line);
    EXPECT_EQ(lines, (std::vector<std::size_t>{2, 7, 9}));
    EXPECT_EQ(labels.at(2), "BT126+");
    EXPECT_FALSE(labels.contains(8));
    EXPECT_EQ(labels.find(8), labels.end());
    EXPECT_THROW((void)labels.at(8), std::out_of_range);
    EXPECT_EQ(labels.widest(), 6u);
    EXPECT_EQ(labels, (tovik_ui::editor::LineLabels{{9, "BT9"}, {2, "BT126+"}, {7, "BT7"}}));
}

TEST(CodeEditorGutter, NumbersLabelsAndMenu) {
    Fixture f("<a>\n<b>1</b>\n</a>");
    f.app.update(f.editor, [](CodeEditor& ed, App&) {
        ed.set_gutter_menu("Zeilennummern", "BT-Nummern");
        EXPECT_TRUE(ed.set_line_labels({{1, "BT29"}}));
        EXPECT_FALSE(ed.set_line_labels({{1, "BT29"}}));
    });
    auto texts = [&] {
        std::vector<std::string> out;
        for (const auto& op : f.draw().all<RecordingPainter::TextOp>()) out.push_back(op.text);
        return out;
    };
    auto has = [](const std::vector<std::string>& v, const std::string& s) {
        return std::find(v.begin(), v.end(), s) != v.end();
    };
    auto shown = texts();
    EXPECT_TRUE(has(shown, "1") && has(shown, "2") && has(shown, "3"));
    EXPECT_FALSE(has(shown, "BT29"));

    f.window->mouse_down({10, 20}, 1);  // right button on the gutter
    f.window->mouse_up({10, 20}, 1);
    ASSERT_TRUE(f.editor->gutter_menu_open());
    f.draw();
    const Element* numbers = f.window->tree().find("gutter-line-numbers");
    const Element* labels = f.window->tree().find("gutter-labels");
    ASSERT_TRUE(numbers && labels);
    EXPECT_EQ(numbers->all_text(), "Zeilennummern");
    EXPECT_EQ(labels->all_text(), "BT-Nummern");
    const Rect r = labels->bounds;
    f.window->click({r.left() + 5, r.top() + 5});
    EXPECT_EQ(f.editor->gutter(), Gutter::Labels);
    EXPECT_FALSE(f.editor->gutter_menu_open());
    shown = texts();
    EXPECT_TRUE(has(shown, "BT29"));
    EXPECT_FALSE(has(shown, "2") || has(shown, "3"));
}

// A right click on the gutter opens no menu when the view handed in no labels
// for it.
TEST(CodeEditorGutter, NoMenuWithoutLabels) {
    Fixture f("<a/>");
    f.draw();
    f.window->mouse_down({10, 8}, 1);
    EXPECT_FALSE(f.editor->gutter_menu_open());
}

TEST(CodeEditorView, MarksAndScrollToRange) {
    std::string text;
    for (int i = 0; i < 500; ++i) text += "<line n=\"" + std::to_string(i) + "\"/>\n";
    text = "<r>\n" + text + "</r>";
    Fixture f(text, {600, 300});
    install_theme(f.app, {{"tag", "#0000aa"}});
    f.finish_parsing();
    const std::size_t at = text.find("<line n=\"400\"/>") + 1;
    const Hsla mark = Hsla::from_hex(0x123456);
    f.app.update(f.editor, [&](CodeEditor& ed, App&) {
        ed.set_marks({{at, at + 4, mark}});
        ed.scroll_to(at, at + 4);
    });
    const auto p = f.draw();
    EXPECT_GT(f.editor->scroll_offset(), 0);
    const auto quads = p.all<RecordingPainter::QuadOp>();
    const auto q = std::find_if(quads.begin(), quads.end(),
                                [&](const auto& op) { return op.q.background == mark; });
    ASSERT_NE(q, quads.end()) << "the mark is not painted";
    const Rect r = q->q.bounds;
    EXPECT_GE(r.top(), 0);
    EXPECT_LE(r.bottom(), 300);
    EXPECT_FLOAT_EQ(r.size.width, 4 * 6.5f);  // four characters
    // Under the mark, the tag name of that line.
    const auto ops = p.all<RecordingPainter::TextOp>();
    const auto tag = std::find_if(ops.begin(), ops.end(), [&](const auto& op) {
        return op.text == "line" && op.origin.y > r.top() && op.origin.y < r.bottom();
    });
    ASSERT_NE(tag, ops.end());
    EXPECT_FLOAT_EQ(tag->origin.x, r.left());
    const auto number = std::find_if(ops.begin(), ops.end(), [&](const auto& op) {
        return op.text.find("\"400\"") != std::string::npos && op.origin.y == tag->origin.y;
    });
    EXPECT_NE(number, ops.end());
    // The wheel scrolls, and never above the top.
    f.window->scroll({300, 100}, 0, -1e6f);
    EXPECT_EQ(f.editor->scroll_offset(), 0);
}

namespace {

// Counts what is shaped, beside the fake metrics.
class CountingText final : public TextSystem {
  public:
    std::shared_ptr<const ShapedLine> shape_line(std::string_view text, const Font& font) override {
        shaped.emplace_back(text);
        return fake.shape_line(text, font);
    }
    std::optional<float> ascii_advance(const Font& font) override {
        return fake.ascii_advance(font);
    }
    FakeTextSystem fake;
    std::vector<std::string> shaped;
};

}  // namespace

// Of a long text only the lines in view are shaped, and a frame without
// changes shapes none of them again.
TEST(CodeEditorView, ShapesOnlyVisibleLinesAndKeepsThem) {
    std::string text;
    for (int i = 0; i < 100000; ++i) text += "<v>" + std::to_string(i) + "</v>\n";
    text = "<r>\n" + text + "</r>\n";
    Fixture f(text, {600, 300}, false);
    auto counting = std::make_shared<CountingText>();
    f.app.set_text_system(counting);
    f.draw();
    auto with_text = [&] {
        std::size_t n = 0;
        for (const auto& s : counting->shaped)
            if (s.find('v') != std::string::npos) ++n;
        return n;
    };
    // About 19 lines of 16 pixels, each shaped in its coloured pieces (in the
    // monospaced face, printable ASCII is placed without shaping it whole).
    for (int i = 0; i < 17; ++i) {
        const std::string line = "<v>" + std::to_string(i) + "</v>";
        EXPECT_TRUE(std::any_of(counting->shaped.begin(), counting->shaped.end(),
                                [&](const std::string& s) { return s.find(line) != s.npos; }))
            << line;
    }
    EXPECT_LT(with_text(), 19u * 12);
    for (const auto& s : counting->shaped) EXPECT_EQ(s.find("50000"), std::string::npos);
    counting->shaped.clear();
    f.draw();
    EXPECT_EQ(with_text(), 0u);
    // Typing on the first line shapes that line again, not the others.
    f.app.update(f.editor, [](CodeEditor& ed, App&) {
        ed.set_cursor({1, 0});
        ed.insert("x");
    });
    counting->shaped.clear();
    f.draw();
    EXPECT_GE(with_text(), 1u);
    EXPECT_LE(with_text(), 6u);
}

// A text too large to parse between two frames is painted at once in the
// foreground colour; the parse goes on in slices and the colours follow.
TEST(CodeEditorView, LargeTextIsColouredOnceParsed) {
    std::string text = "<r>\n";
    while (text.size() < 1'000'000) text += "  <cbc:Note>Zeile</cbc:Note>\n";
    text += "</r>\n";
    Fixture f(text, {600, 300}, false);
    install_theme(f.app, {{"tag", "#0000aa"}});
    EXPECT_TRUE(f.editor->parsing());
    auto tag_painted = [&] {
        for (const auto& op : f.draw().all<RecordingPainter::TextOp>())
            if (op.text == "cbc:Note" && hex(op.colour) == "#0000aa") return true;
        return false;
    };
    EXPECT_FALSE(tag_painted());
    f.finish_parsing();
    EXPECT_TRUE(tag_painted());
}

// An invoice written on one line: the line is shaped in small pieces, and
// what is in view is painted, coloured as usual.
TEST(CodeEditorView, LongLineIsPaintedInPart) {
    std::string text = "<r>";
    while (text.size() < 600'000) text += "<a>x</a>";
    text += "</r>";
    Fixture f(text, {600, 300});
    install_theme(f.app, {{"tag", "#0000aa"}});
    auto counting = std::make_shared<CountingText>();
    f.app.set_text_system(counting);
    const auto p = f.draw();
    ASSERT_FALSE(counting->shaped.empty());
    for (const auto& s : counting->shaped) EXPECT_LE(s.size(), 2048u);
    bool tag = false;
    for (const auto& op : p.all<RecordingPainter::TextOp>())
        if (op.text == "a" && hex(op.colour) == "#0000aa") tag = true;
    EXPECT_TRUE(tag);
}

// A start tag of two megabytes of namespace declarations on one line: each
// frame shapes about what it shows, when the line first comes into view, when
// it comes back after the view left it, at its far end and while typing there.
TEST(CodeEditorView, ALineOfMegabytesShapesOnlyWhatIsInView) {
    std::string root = "<Invoice";
    for (int i = 0; root.size() < 2'000'000; ++i)
        root += " xmlns:ns" + std::to_string(i) + "=\"urn:x:" + std::string(60, 'v') + "\"";
    std::string text = "<?xml version=\"1.0\"?>\n" + root + ">\n";
    for (int i = 0; i < 300; ++i) text += "  <cbc:Note>Zeile</cbc:Note>\n";
    text += "</Invoice>\n";
    Fixture f(text, {600, 300});
    auto counting = std::make_shared<CountingText>();
    f.app.set_text_system(counting);
    auto shaped_bytes = [&](const char* step) {
        f.draw();
        std::size_t bytes = 0;
        for (const auto& s : counting->shaped) bytes += s.size();
        // A 600-pixel view holds some hundred characters a line, a few
        // hundred pieces at most are shaped around them.
        EXPECT_LT(bytes, 40'000u) << step;
        EXPECT_LT(counting->shaped.size(), 500u) << step;
        counting->shaped.clear();
    };
    shaped_bytes("shown");
    f.window->click({300, 24});
    const std::pair<const char*, const char*> keys[] = {
        {"end", ""}, {"ctrl-end", ""}, {"ctrl-home", ""}, {"down", ""},
        {"end", ""}, {"z", "z"},       {"z", "z"},        {"home", ""},
    };
    for (const auto& [key, typed] : keys) {
        f.window->key_down({*Keystroke::parse(key), typed});
        shaped_bytes(key);
    }
    EXPECT_NE(f.editor->text().find("\">zz\n"), std::string::npos);
}

// Of an invoice on one line, the end is reached, painted in its colours and
// edited like any other place: the closing tags after a long Base64 value, a
// click far into the line, typing there.
TEST(CodeEditorView, WholeLongLineIsPaintedAndEdited) {
    const std::string text = "<r><a>" + std::string(97'000, 'Q') + "</a><b>x</b></r>";
    Fixture f(text, {600, 300});
    install_theme(f.app, {{"tag", "#0000aa"}});
    auto tags = [](const RecordingPainter& p) {
        std::vector<std::pair<std::string, float>> out;
        for (const auto& op : p.all<RecordingPainter::TextOp>())
            if (hex(op.colour) == "#0000aa") out.emplace_back(op.text, op.origin.x);
        return out;
    };
    f.draw();
    f.window->click({300, 8});
    f.window->key_down({*Keystroke::parse("end"), ""});
    auto p = f.draw();
    // The last tags are drawn inside the editor's 600 pixels.
    std::vector<std::string> names;
    for (const auto& [name, x] : tags(p)) {
        EXPECT_GE(x, 0);
        EXPECT_LT(x, 600);
        names.push_back(name);
    }
    EXPECT_NE(std::find(names.begin(), names.end(), "b"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "r"), names.end());
    // A click on the painted "</b>" puts the cursor there; typing goes in.
    float b_x = -1;
    for (const auto& [name, x] : tags(p))
        if (name == "b") b_x = x;  // the last "b" is the closing tag's
    ASSERT_GT(b_x, 0);
    f.window->click({b_x + 1, 8});
    EXPECT_EQ(f.editor->cursor_byte(), text.rfind("b>"));
    f.window->key_down({*Keystroke::parse("z"), "z"});
    EXPECT_EQ(f.editor->text(), "<r><a>" + std::string(97'000, 'Q') + "</a><b>x</zb></r>");
    p = f.draw();
    bool typed = false;
    for (const auto& op : p.all<RecordingPainter::TextOp>())
        typed = typed || op.text.find('z') != std::string::npos;
    EXPECT_TRUE(typed);
}

// The active place that the cursor's own move makes (an element around it)
// is shown where the cursor is, not at its start a long way to the left.
TEST(CodeEditorView, ScrollToARangeHoldingTheCursorKeepsTheCursorInSight) {
    const std::string text = "<r><a>" + std::string(20'000, 'Q') + "</a></r>";
    Fixture f(text, {600, 300});
    f.draw();
    auto caret_x = [&]() -> std::optional<float> {
        for (const auto& q : f.draw().all<RecordingPainter::QuadOp>())
            if (q.q.bounds.size.width == 1.5f) return q.q.bounds.left();
        return std::nullopt;
    };
    f.window->click({300, 8});
    f.window->key_down({*Keystroke::parse("end"), ""});
    f.app.update(f.editor, [&](CodeEditor& ed, App&) { ed.scroll_to(3, text.size()); });
    auto x = caret_x();
    ASSERT_TRUE(x);
    EXPECT_GT(*x, 0);
    EXPECT_LT(*x, 600);
    // A range elsewhere is brought into view at its start.
    f.app.update(f.editor, [&](CodeEditor& ed, App&) {
        ed.select(10'000, 10'000);
        ed.scroll_to(3, 6);
    });
    bool start_drawn = false;
    for (const auto& op : f.draw().all<RecordingPainter::TextOp>())
        start_drawn = start_drawn || (op.text.find('a') != std::string::npos && op.origin.x < 600);
    EXPECT_TRUE(start_drawn);
}

// A line wider than the editor scrolls across to keep the cursor in view, and
// back again at its start.
TEST(CodeEditorView, ScrollsAcrossToTheCursor) {
    const std::string text = "<a>" + std::string(200, 'x') + "</a>\n<b/>";
    Fixture f(text, {400, 200});
    f.draw();
    f.window->click({100, 8});
    auto caret_x = [](const RecordingPainter& p) -> std::optional<float> {
        for (const auto& q : p.all<RecordingPainter::QuadOp>())
            if (q.q.bounds.size.width == 1.5f) return q.q.bounds.left();
        return std::nullopt;
    };
    auto first_x = [](const RecordingPainter& p) {
        float x = 1e9f;
        for (const auto& op : p.all<RecordingPainter::TextOp>())
            if (op.text == "<" || op.text.starts_with("<a>")) x = std::min(x, op.origin.x);
        return x;
    };
    const float start = first_x(f.draw());
    f.window->key_down({*Keystroke::parse("end"), ""});
    auto p = f.draw();
    ASSERT_TRUE(caret_x(p));
    EXPECT_GT(*caret_x(p), start);
    EXPECT_LT(*caret_x(p), 400);
    EXPECT_LT(first_x(p), start - 200 * 6.5f + 400);  // the line's start went off to the left
    f.window->key_down({*Keystroke::parse("home"), ""});
    p = f.draw();
    EXPECT_FLOAT_EQ(first_x(p), start);
    EXPECT_FLOAT_EQ(*caret_x(p), start);
}

// A wheel notch scrolls whole lines of the editor, and with Shift held it
// scrolls sideways.
TEST(CodeEditorView, WheelScrollsLinesAndShiftScrollsAcross) {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "<a>" + std::string(300, 'x') + "</a>\n";
    Fixture f(text, {400, 200});
    f.draw();
    auto first_x = [](const RecordingPainter& p) {
        float x = 1e9f;
        for (const auto& op : p.all<RecordingPainter::TextOp>())
            if (op.text == "<" || op.text.starts_with("<a>")) x = std::min(x, op.origin.x);
        return x;
    };
    const float start = first_x(f.draw());
    const float line = std::round(f.app.text_system().line_height(13));
    struct Case {
        float dy;
        bool in_lines;
        bool shift;
        float down;    // the scroll offset after it
        float across;  // how far the text moved to the left
    };
    const Case cases[] = {
        {3, true, false, 3 * line, 0},
        {40, false, false, 40, 0},
        {3, true, true, 0, 3 * line},
        {40, false, true, 0, 40},
    };
    for (const Case& c : cases) {
        f.app.update(f.editor, [](CodeEditor& ed, App&) { ed.set_scroll_offset(0); });
        ScrollEvent ev;
        ev.position = {200, 100};
        ev.dy = c.dy;
        ev.in_lines = c.in_lines;
        ev.modifiers.shift = c.shift;
        ev.line_height = 100;  // the window's, not the editor's
        f.window->scroll(ev);
        const auto p = f.draw();
        EXPECT_FLOAT_EQ(f.editor->scroll_offset(), c.down) << c.dy << " " << c.shift;
        EXPECT_FLOAT_EQ(start - first_x(p), c.across) << c.dy << " " << c.shift;
        if (c.across > 0) {
            ScrollEvent back = ev;
            back.dy = -1e6f;
            f.window->scroll(back);
            EXPECT_FLOAT_EQ(first_x(f.draw()), start);
        }
    }
}

// A slice of parsing run from outside the element (a view, a benchmark) leaves
// the element's own slices going until the tree is done.
TEST(CodeEditorView, ParsingGoesOnAfterASliceFromOutside) {
    std::string text = "<r>\n";
    while (text.size() < 300'000) text += "  <cbc:Note>Zeile</cbc:Note>\n";
    text += "</r>\n";
    Fixture f(text, {600, 300}, false);
    f.app.update(f.editor, [](CodeEditor& ed, App&) { EXPECT_TRUE(ed.parse_slice(1)); });
    f.finish_parsing();
}

// A long text is parsed again on a background thread after an edit, without
// the UI thread's clock moving: the tree comes back with the next foreground
// task. An edit made while that parse runs is applied to the tree it gives,
// which colours until a parse of the newest text follows; the colours then
// equal those of the final text parsed whole.
TEST(CodeEditorView, LongTextIsParsedAgainInTheBackgroundAcrossEdits) {
    const std::string line = "  <cbc:Note a=\"1\">Zeile &amp; mehr</cbc:Note>\n";
    std::string text = "<r>\n";
    while (text.size() < 1'000'000) text += line;
    text += "</r>\n";
    Fixture f(text, {600, 300});
    const auto type = [&](std::size_t at, std::string_view typed) {
        f.app.update(f.editor, [&](CodeEditor& ed, App&) {
            ed.select(at, at);
            ed.insert(typed);
        });
    };
    const auto settle = [&] {
        f.app.wait_background();
        f.app.run_until_idle();
    };
    const std::size_t first = 4 + line.size() * 1000 + 20, second = 4 + line.size() * 4000 + 18;
    type(first, "x");
    EXPECT_TRUE(f.editor->parsing());
    f.window->draw();
    settle();
    EXPECT_FALSE(f.editor->parsing());

    type(first, "y");
    f.window->draw();  // a parse of this text starts
    type(second, "<b>1</b>");
    settle();
    EXPECT_TRUE(f.editor->parsing()) << "the tree of the text before the second edit";
    f.window->draw();
    settle();
    EXPECT_FALSE(f.editor->parsing());

    const auto same_as_whole = [&](const char* what) {
        CodeEditor whole("xml", f.editor->text());
        parsed(whole);
        for (const std::size_t at : {first, second, 4 + line.size() * 2000, text.size() - 200}) {
            const std::size_t from = at - 100, to = at + 200;
            EXPECT_EQ(f.editor->highlights(from, to), whole.highlights(from, to))
                << what << " at " << at;
        }
    };
    same_as_whole("after the edits");

    // A whole new text while a parse runs: that parse's tree is not taken.
    type(first, "z");
    f.window->draw();
    std::string other = "<r>\n";
    while (other.size() < 1'000'000) other += "  <b c=\"2\">Text</b>\n";
    other += "</r>\n";
    f.app.update(f.editor, [&](CodeEditor& ed, App&) { ed.set_text(other); });
    settle();
    f.window->draw();
    settle();
    EXPECT_FALSE(f.editor->parsing());
    same_as_whole("after a new text");
}

// An edit in a large text: the element around it is parsed alone and coloured
// as a whole parse colours it, before the whole parse has caught up (its
// incremental parse of a megabyte takes longer than the editor gives it before
// the frame).
TEST(CodeEditorHighlight, EditedElementIsColouredBeforeTheWholeParse) {
    const std::string line = "  <cbc:Note a=\"1\">Zeile &amp; mehr</cbc:Note>\n";
    std::string text = "<r>\n";
    while (text.size() < 1'000'000) text += line;
    text += "</r>\n";
    register_xml();
    CodeEditor ed("xml", text);
    parsed(ed);
    struct Case {
        const char* name;
        std::size_t at;  // in the line
        std::string typed;
    } cases[] = {
        {"a character of a value", 20, "x"},
        {"an entity reference", 20, "&lt;"},
        {"a new attribute", 17, " b=\"2\""},
        {"a new element", 18, "<b>1</b>"},
    };
    std::size_t typed = 0;  // by the cases before, on earlier lines
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const std::size_t from = 4 + line.size() * (1000 + 3000 * i) + typed;
        typed += c.typed.size();
        ed.select(from + c.at, from + c.at);
        ed.insert(c.typed);
        std::string edited = line;
        edited.insert(c.at, c.typed);
        // The same line in a small text, parsed whole.
        CodeEditor small("xml", "<r>\n" + edited + "</r>\n");
        auto want = parsed(small).highlights(4, 4 + edited.size());
        for (auto& h : want) h.start += from - 4, h.end += from - 4;
        EXPECT_TRUE(ed.parsing()) << c.name << ": the whole text was parsed before the frame";
        EXPECT_EQ(ed.highlights(from, from + edited.size()), want) << c.name;
    }
    parsed(ed);
    CodeEditor small("xml", "<r>\n" + line + "</r>\n");
    auto want = parsed(small).highlights(4, 4 + line.size());
    const std::size_t untouched = 4 + line.size() * 2000 + cases[0].typed.size();
    for (auto& h : want) h.start += untouched - 4, h.end += untouched - 4;
    EXPECT_EQ(ed.highlights(untouched, untouched + line.size()), want);
}
