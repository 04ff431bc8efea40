#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include <tovik_common/text.hpp>

namespace {

using tovik_common::text::debug_quoted;
using tovik_common::text::trim;

TEST(Text, TrimTakesUnicodeWhiteSpaceOnly) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"", ""},
        {" \t\r\n", ""},
        {"\xC2\xA0"
         "a b\xE3\x80\x80",
         "a b"},  // no-break space, ideographic space
        {"\xE2\x80\x8B"
         "a",
         "\xE2\x80\x8B"
         "a"},                   // zero width space is no white space
        {"a\xE2\x80\xA8", "a"},  // line separator
        {"\x85"
         "a",
         "\x85"
         "a"},  // a lone byte is no character
        {"\xC2\x85"
         "a\xC2",
         "a\xC2"},  // NEL; a cut-off sequence stays
    };
    for (const auto& c : cases) EXPECT_EQ(trim(c.in), c.out) << debug_quoted(c.in);
}

TEST(Text, TrimAsciiAndTrimXmlTakeTheirOwnWhiteSpace) {
    using tovik_common::text::trim_ascii;
    using tovik_common::text::trim_xml;
    using tovik_common::text::trim_xml_end;
    struct Case {
        std::string in, ascii, xml, xml_end;
    };
    const Case cases[] = {
        {"", "", "", ""},
        {" \t\r\n", "", "", ""},
        {"\v\fa b\f\v", "a b", "\v\fa b\f\v", "\v\fa b\f\v"},  // vertical tab, form feed
        {"\n a\t \r", "a", "a", "\n a"},
        // Unicode white space (no-break space, ideographic space) and lone
        // bytes above 0x7F stay.
        {"\xC2\xA0"
         "a\xE3\x80\x80",
         "\xC2\xA0"
         "a\xE3\x80\x80",
         "\xC2\xA0"
         "a\xE3\x80\x80",
         "\xC2\xA0"
         "a\xE3\x80\x80"},
        {"\x85 a \xA0", "\x85 a \xA0", "\x85 a \xA0", "\x85 a \xA0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(trim_ascii(c.in), c.ascii) << debug_quoted(c.in);
        EXPECT_EQ(trim_xml(c.in), c.xml) << debug_quoted(c.in);
        EXPECT_EQ(trim_xml_end(c.in), c.xml_end) << debug_quoted(c.in);
    }
}

TEST(Text, AsciiDigitsAndSpacesOnly) {
    using tovik_common::text::is_ascii_digit;
    using tovik_common::text::is_ascii_space;
    using tovik_common::text::is_xml_space;
    for (char32_t c = 0; c < 0x3100; ++c) {
        EXPECT_EQ(is_ascii_digit(c), c >= '0' && c <= '9') << static_cast<unsigned>(c);
        EXPECT_EQ(is_ascii_space(c), c == ' ' || (c >= 9 && c <= 13)) << static_cast<unsigned>(c);
        EXPECT_EQ(is_xml_space(c), c == ' ' || c == 9 || c == 10 || c == 13)
            << static_cast<unsigned>(c);
    }
    // A signed char above 0x7F is no digit and no space.
    for (const char c : {'\xB0', '\xB9', '\xA0', '\x85'}) {
        EXPECT_FALSE(is_ascii_digit(c));
        EXPECT_FALSE(is_ascii_space(c));
    }
    EXPECT_FALSE(is_ascii_digit(U'\uFF10'));  // full-width zero
}

TEST(Text, DebugQuotedEscapesWhatAMessageCannotShow) {
    struct Case {
        std::string in, out;
    };
    const Case cases[] = {
        {"plain ä", "\"plain ä\""},
        {"\"\\", "\"\\\"\\\\\""},
        {std::string("a\0b", 3), "\"a\\0b\""},
        {"\t\n\r", "\"\\t\\n\\r\""},
        {"\x01\x7F", "\"\\u{1}\\u{7f}\""},
        {"\xC2\x9F\xE2\x80\x8B\xEF\xBB\xBF", "\"\\u{9f}\\u{200b}\\u{feff}\""},
        {"\xFF"
         "a\xC3",
         "\"\\xffa\\xc3\""},
    };
    for (const auto& c : cases) EXPECT_EQ(debug_quoted(c.in), c.out);
}

TEST(Text, DebugQuotedCutsALongText) {
    EXPECT_EQ(debug_quoted("abcdef", 3), "\"abc…\" (6 characters)");
    EXPECT_EQ(debug_quoted("äöü", 3), "\"äöü\"");
    EXPECT_EQ(debug_quoted(std::string(50000, 'k'), 100).size(), 1 + 100 + 3 + 1 + 19);
}

}  // namespace

TEST(Text, ReadDoubleSaturatesOutOfRange) {
    using tovik_common::text::read_double;
    const double inf = HUGE_VAL;
    const struct {
        std::string_view text;
        std::optional<double> value;
    } cases[] = {
        {"1.5", 1.5},
        {"-2e3", -2000.0},
        {"1e400", inf},
        {"-1e400", -inf},
        {"1e-400", 0.0},
        {"0.00000001e-320", 0.0},
        {"1000000000000000000000000000000000e300", inf},
        {"0.001e309", 1e306},
        {"0.0001e-305", 1e-309},
        {"1e99999999999999999999999", inf},
        {"1e-99999999999999999999999", 0.0},
        {"Infinity", inf},
        {"", std::nullopt},
        {"+1", std::nullopt},
        {"1,5", std::nullopt},
        {"1e400x", std::nullopt},
        {" 1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(read_double(c.text), c.value) << c.text;
    EXPECT_TRUE(std::signbit(*read_double("-1e-400")));
    EXPECT_TRUE(std::isnan(*read_double("nan")));
}
