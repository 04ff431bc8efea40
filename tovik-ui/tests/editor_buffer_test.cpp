#include <tovik_ui/editor/buffer.hpp>

#include <gtest/gtest.h>

#include <random>
#include <string>

using tovik_ui::editor::TextBuffer;

namespace {

// What the buffer must answer, worked out on a plain string.
std::size_t naive_line_start(const std::string& s, std::size_t line) {
    std::size_t at = 0;
    for (std::size_t l = 0; l < line; ++l) {
        const auto nl = s.find('\n', at);
        if (nl == std::string::npos) return s.size();
        at = nl + 1;
    }
    return at;
}

std::size_t naive_line_of(const std::string& s, std::size_t byte) {
    return static_cast<std::size_t>(
        std::count(s.begin(), s.begin() + static_cast<long>(byte), '\n'));
}

void expect_lines(const TextBuffer& b, const std::string& s) {
    ASSERT_EQ(b.size(), s.size());
    ASSERT_EQ(b.text(), s);
    const std::size_t lines = static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')) + 1;
    ASSERT_EQ(b.line_count(), lines);
    for (std::size_t l = 0; l < lines; l += 1 + lines / 50) {
        const std::size_t start = naive_line_start(s, l);
        ASSERT_EQ(b.line_start(l), start) << "line " << l;
        const auto nl = s.find('\n', start);
        ASSERT_EQ(b.line_end(l), nl == std::string::npos ? s.size() : nl) << "line " << l;
    }
    for (std::size_t at = 0; at <= s.size(); at += 1 + s.size() / 97)
        ASSERT_EQ(b.line_of(at), naive_line_of(s, at)) << "byte " << at;
}

}  // namespace

// Random edits over many chunks: the text, the line index and the slices always
// agree with the same edits made to a plain string.
TEST(TextBuffer, LineIndexFollowsEdits) {
    std::mt19937 rng(7);
    std::string s;
    for (int i = 0; i < 3000; ++i) s += "<cbc:Note>line " + std::to_string(i) + "</cbc:Note>\n";
    TextBuffer b(s);
    expect_lines(b, s);
    const std::string inserts[] = {"", "x", "\n", "\n\n<a>\n", std::string(9000, 'y') + "\n", "ä€"};
    for (int step = 0; step < 400; ++step) {
        const std::size_t start = rng() % (s.size() + 1);
        const std::size_t len = step % 7 == 0 ? rng() % 20000 : rng() % 12;
        const std::size_t end = std::min(s.size(), start + len);
        const std::string& with = inserts[rng() % std::size(inserts)];
        s.replace(start, end - start, with);
        b.replace(start, end, with);
        if (step % 20 == 0) expect_lines(b, s);
        const std::size_t a = rng() % (s.size() + 1), z = std::min(s.size(), a + rng() % 9000);
        ASSERT_EQ(b.slice(a, z), s.substr(a, z - a));
    }
    expect_lines(b, s);
    b.replace(0, b.size(), "");
    expect_lines(b, "");
}

// A buffer made over a shared text reads it in place: the same edits give
// the same text and lines as over a copy, the shared text is never changed,
// and the buffer lets go of it once no chunk is a part of it.
TEST(TextBuffer, ASharedTextIsReadInPlaceAndLeftUnchanged) {
    std::mt19937 rng(11);
    std::string s;
    for (int i = 0; i < 20000; ++i) s += "<cbc:ID>\u00e4 " + std::to_string(i) + "</cbc:ID>\n";
    const std::string original = s;
    const auto shared = std::make_shared<const std::string>(s);
    const std::weak_ptr<const std::string> watch = shared;
    {
        TextBuffer b(shared);
        expect_lines(b, s);
        EXPECT_EQ(b.utf16_size(), TextBuffer(s).utf16_size());
        EXPECT_GT(watch.use_count(), 1);
        for (int step = 0; step < 40; ++step) {
            const std::size_t start = rng() % (s.size() + 1);
            const std::size_t end = std::min(s.size(), start + rng() % 30);
            s.replace(start, end - start, "x\n");
            b.replace(start, end, "x\n");
        }
        expect_lines(b, s);
        EXPECT_EQ(*shared, original);
        EXPECT_GT(watch.use_count(), 1);  // untouched chunks are parts of it
        b.assign("<a/>");
        EXPECT_EQ(watch.use_count(), 1);  // only the test's own handle is left
    }
}

TEST(TextBuffer, EdgeLines) {
    struct Case {
        std::string text;
        std::size_t lines;
    } cases[] = {{"", 1}, {"\n", 2}, {"a", 1}, {"a\n", 2}, {"\n\nb", 3}};
    for (const auto& c : cases) {
        TextBuffer b(c.text);
        EXPECT_EQ(b.line_count(), c.lines) << c.text;
        expect_lines(b, c.text);
        EXPECT_EQ(b.line_start(c.lines + 5), c.text.size());
    }
}

// UTF-16 offsets at every character boundary, and inside characters.
TEST(TextBuffer, Utf16Offsets) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::size_t> byte_at_unit;  // for units 0..size
    } cases[] = {
        {"ascii", "ab", {0, 1, 2}},
        {"umlaut", "äö", {0, 2, 4}},
        {"cjk", "請求", {0, 3, 6}},
        // U+1F44D U+1F3FD: two surrogate pairs; a unit inside a pair goes to the pair's start.
        {"emoji with modifier", "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD", {0, 0, 4, 4, 8}},
        // e + combining acute: two units, one byte and two bytes.
        {"combining", "e\xCC\x81x", {0, 1, 3, 4}},
    };
    for (const auto& c : cases) {
        TextBuffer b(c.text);
        EXPECT_EQ(b.utf16_size(), c.byte_at_unit.size() - 1) << c.name;
        for (std::size_t u = 0; u < c.byte_at_unit.size(); ++u)
            EXPECT_EQ(b.byte_from_utf16(u), c.byte_at_unit[u]) << c.name << " unit " << u;
        EXPECT_EQ(b.byte_from_utf16(c.byte_at_unit.size() + 3), c.text.size()) << c.name;
        for (std::size_t u = 0; u < c.byte_at_unit.size(); ++u) {
            const std::size_t byte = c.byte_at_unit[u];
            if (u > 0 && c.byte_at_unit[u - 1] == byte) continue;  // inside a pair
            EXPECT_EQ(b.utf16_from_byte(byte), u) << c.name << " byte " << byte;
        }
    }
    // A byte inside a character counts from the character's start.
    TextBuffer b("aä");
    EXPECT_EQ(b.utf16_from_byte(2), 1u);
    EXPECT_EQ(b.char_start(2), 1u);
}

// Chunks are cut at character boundaries, so the UTF-16 sums hold over a text
// of many chunks of multi-byte characters.
TEST(TextBuffer, Utf16AcrossChunks) {
    std::string s;
    for (int i = 0; i < 5000; ++i) s += "ä€\xF0\x9F\x98\x80x";
    TextBuffer b(s);
    const std::size_t per = 1 + 1 + 2 + 1;  // units of one group
    const std::size_t bytes = 2 + 3 + 4 + 1;
    EXPECT_EQ(b.utf16_size(), per * 5000);
    for (std::size_t g = 0; g < 5000; g += 37) {
        EXPECT_EQ(b.byte_from_utf16(g * per + 2), g * bytes + 5);
        EXPECT_EQ(b.utf16_from_byte(g * bytes + 9), g * per + 4);
    }
    b.replace(3, 3, "\n");
    EXPECT_EQ(b.utf16_size(), per * 5000 + 1);
    EXPECT_EQ(b.byte_from_utf16(5000 * per + 1), b.size());
}

// A copy shares the chunks and keeps its text while the original is edited
// (the XML view joins such a copy on another thread); equality is told chunk
// by chunk.
TEST(TextBuffer, ACopyKeepsItsTextWhileTheOriginalIsEdited) {
    std::string s;
    for (int i = 0; i < 3000; ++i) s += "<a>line " + std::to_string(i) + "</a>\n";
    TextBuffer b(s);
    const TextBuffer copy = b;
    b.replace(10, 20, "changed");
    b.replace(b.size() - 5, b.size(), "");
    EXPECT_EQ(copy.text(), s);
    EXPECT_TRUE(copy.equals(s));
    EXPECT_FALSE(b.equals(s));
    std::string edited = s;
    edited.replace(10, 10, "changed");
    edited.resize(edited.size() - 5);
    EXPECT_TRUE(b.equals(edited));
    EXPECT_FALSE(b.equals(edited + "x"));
    std::string other = edited;
    other[other.size() / 2] = '#';
    EXPECT_FALSE(b.equals(other));
}
