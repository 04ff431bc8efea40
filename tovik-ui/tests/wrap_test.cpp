// Wrapping text at spaces: where the lines break, and how much text is
// measured to find the breaks of a long paragraph.

#include <tovik_ui/text.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace tovik_ui;

// The fake's metrics at size 14: 7 px a character, 14 px an emoji.
const Font FONT{"Inter", 14, 400};

TEST(WrapText, BreaksAtSpacesAndCutsWordsThatDoNotFit) {
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"aaaa bbbb cccc", 60, {"aaaa", "bbbb", "cccc"}},
        {"aa bb cc dd ee", 63, {"aa bb cc", "dd ee"}},
        {"aa bb cc dd ee", 200, {"aa bb cc dd ee"}},
        {"abcdefghij", 28, {"abcd", "efgh", "ij"}},
        {"ab abcdefghij x", 28, {"ab", "abcd", "efgh", "ij x"}},
        {"abc", 3, {"a", "b", "c"}},
        {"  a", 70, {"a"}},
        {"a  b", 70, {"a  b"}},
        {"a ", 7, {"a", ""}},
        {"", 50, {""}},
        {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80 ab", 28, {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80", "ab"}},
        // The line fills exactly to the width and takes no more.
        {"a b c d e f g h", 49, {"a b c d", "e f g h"}},
    };
    FakeTextSystem ts;
    for (const Case& c : cases)
        EXPECT_EQ(wrap_text(ts, c.text, FONT, c.width), c.lines) << c.text << " @" << c.width;
}

// The breaks of trying one word after another, the rule the wrapping keeps.
std::vector<std::string> word_by_word(TextSystem& ts, std::string_view text, float width) {
    std::vector<std::string> lines;
    std::string current;
    const auto fits = [&](const std::string& s) {
        return s.empty() || ts.shape_line(s, FONT)->width <= width + 0.01f;
    };
    for (std::size_t pos = 0;;) {
        std::size_t end = std::min(text.find(' ', pos), text.size());
        const std::string word(text.substr(pos, end - pos));
        const std::string candidate = current.empty() ? word : current + " " + word;
        if (fits(candidate)) {
            current = candidate;
        } else {
            if (!current.empty()) lines.push_back(current);
            current.clear();
            for (char ch : word) {  // ASCII words: one character each
                if (!current.empty() && !fits(current + ch)) {
                    lines.push_back(current);
                    current.clear();
                }
                current += ch;
            }
        }
        if (end >= text.size()) break;
        pos = end + 1;
    }
    lines.push_back(current);
    return lines;
}

TEST(WrapText, ALongParagraphBreaksAsWordByWordAtEveryWidth) {
    std::string text;
    for (int i = 0; i < 400; ++i) {
        if (i) text += i % 37 == 0 ? "  " : " ";
        text += std::string(1 + (i * 7) % 11, static_cast<char>('a' + i % 26));
        if (i % 53 == 0) text += "xxxxxxxxxxxxxxxxxxxxxxxxx";
    }
    FakeTextSystem ts;
    for (float width : {5.f, 7.f, 30.f, 63.f, 100.f, 175.f, 700.f, 4000.f, 100000.f})
        EXPECT_EQ(wrap_text(ts, text, FONT, width), word_by_word(ts, text, width)) << width;
}

// Counts the bytes handed to shaping.
class CountingText final : public TextSystem {
  public:
    std::shared_ptr<const ShapedLine> shape_line(std::string_view text, const Font& font) override {
        shaped += text.size();
        return fake.shape_line(text, font);
    }
    FakeTextSystem fake;
    std::size_t shaped = 0;
};

// Measuring every growing candidate line measures a line of m words m times
// over; the wrapping measures a paragraph a few times its size, however wide
// its lines are.
TEST(WrapText, MeasuresALongParagraphAFewTimesItsSizeAtAnyWidth) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += i ? " word" : "word";
    for (float width : {70.f, 700.f, 7000.f, 1e9f}) {
        CountingText ts;
        const auto lines = wrap_text(ts, text, FONT, width);
        EXPECT_LE(ts.shaped, 40 * text.size()) << width << " px, " << lines.size() << " lines";
    }
}

}  // namespace
