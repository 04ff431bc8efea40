#include <gtest/gtest.h>

#include <zandor_xmp/decode.hpp>

using namespace zandor_xmp;

namespace {
std::vector<std::uint8_t> b(std::initializer_list<int> v) {
    std::vector<std::uint8_t> out;
    for (int x : v) out.push_back(static_cast<std::uint8_t>(x));
    return out;
}
}  // namespace

TEST(XmpDecode, ChoosesEncoding) {
    struct Case {
        std::vector<std::uint8_t> bytes;
        std::string text;
        std::string encoding;
    } cases[] = {
        {b({0xEF, 0xBB, 0xBF, 'a', 'b'}), "ab", "UTF-8"},
        {b({0xEF, 0xBB}), "\xC3\xAF\xC2\xBB", "UTF-8"},
        {b({0xFE, 0xFF, 0x00, 0x3C, 0x00, 0x3F}), "<?", "UTF-16"},
        {b({0xFF, 0xFE, 0x3C, 0x00}), "<", "UTF-16"},
        {b({0x3C, 0x00, 0x3F, 0x00}), "<?", "UTF-16LE"},
        {b({0x00, 0x3C, 0x00, 0x3F}), "<?", "UTF-16BE"},
        {b({0x00, 0x00, 0xFE, 0xFF, 0x00, 0x00, 0x00, 0x3C}), "<", "UTF-32BE"},
        {b({0xFF, 0xFE, 0x00, 0x00, 0x3C, 0x00, 0x00, 0x00}), "<", "UTF-32"},
        {b({0x3C, 0x00, 0x00, 0x00}), "<", "UTF-32LE"},
        {b({0x00, 0x00, 0x00, 0x3C}), "<", "UTF-32"},
        {b({'a', 0xE9, 'b'}),
         "a\xC3\xA9"
         "b",
         "UTF-8"},
        {b({0xC3, 0xA9}), "\xEC\x8E\xA9", "UTF-16"},
        {b({0x3C}), "<", "UTF-8"},
        {b({0xFE, 0xFF, 0xFE, 0xFF, 0x00, 0x41, 0xFE, 0xFF}), "A\xEF\xBB\xBF", "UTF-16"},
        {b({0xFE, 0xFF, 0xD8, 0x3D, 0xDE, 0x00}), "\xF0\x9F\x98\x80", "UTF-16"},
    };
    for (const auto& c : cases) {
        auto d = decode::decode(c.bytes);
        ASSERT_TRUE(d) << c.encoding;
        EXPECT_EQ(d->text, c.text) << c.encoding;
        EXPECT_EQ(d->encoding, c.encoding);
    }
}

TEST(XmpDecode, InvalidUnits) {
    auto lone = decode::decode(b({0xFE, 0xFF, 0xD8, 0x00, 0x00, 0x41}));
    ASSERT_FALSE(lone);
    EXPECT_EQ(lone.error().message(), "ungültiges UTF-16");
    EXPECT_EQ(lone.error().kind, XmpError::Kind::Decode);
    auto big = decode::decode(b({0x00, 0x00, 0xFE, 0xFF, 0x00, 0x11, 0x00, 0x00}));
    ASSERT_FALSE(big);
    EXPECT_EQ(big.error().message(), "ungültiges UTF-32");
}

TEST(XmpDecode, FixControlChars) {
    struct Case {
        std::string in;
        std::string out;
    } cases[] = {
        {std::string("a\x01z"), "a z"},
        {"&#1;", " "},
        {"&#x1F;", " "},
        {"&#x0001;", " "},
        {"&#+1;", " "},
        {"&#xD800;x", " x"},
        {"&#65;&#x41;", "&#65;&#x41;"},
        {"&#00001;", "&#00001;"},
        {"&#x;&amp;", "&#x;&amp;"},
        {"&#1 x", "&#1 x"},
        {"&#-;", "&#-;"},
        {"\t\n\r&#9;&#10;&#13;", "\t\n\r&#9;&#10;&#13;"},
        {"\x7F\xC2\x85", " \xC2\x85"},
    };
    for (const auto& c : cases) EXPECT_EQ(decode::fix_control_chars(c.in), c.out) << c.in;
}
