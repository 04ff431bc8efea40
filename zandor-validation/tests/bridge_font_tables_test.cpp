// ToUnicode CMaps: blocks, ranges, destinations, and the carried UCS2 maps.

#include <gtest/gtest.h>

#include <zandor_validation/bridge/font_tables.hpp>

namespace {

using namespace zandor_validation::bridge::font_tables;

ToUnicodeCMap parse(std::string_view text) {
    return parse_tounicode_cmap({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
}

TEST(BridgeToUnicode, CodesToText) {
    const ToUnicodeCMap map = parse(
        "/CIDInit /ProcSet findresource begin 12 dict begin begincmap\n"
        "1 begincodespacerange <00> <FF> endcodespacerange\n"
        "2 beginbfchar <01> <0041> <02> /B <03> <FFFE> <04> <D83DDE00> <05> <41> <06> <D800> <07> "
        "(lit) endbfchar\n"
        "5 beginbfrange <10> <12> <0061> <20> <22> [<0078> /y (z)] <30> <3F> <> <40> <41> <00FF> "
        "<0150> <02FF> <0030> <50> <52> (x) endbfrange\n"
        "1 beginbfrange <60> <60> <0001FFFFFFFFFFFFFFFF> endbfrange\n"
        "endcmap CMapName currentdict /CMap defineresource pop end end");
    const std::pair<std::uint32_t, std::optional<std::string>> cases[] = {
        {0x01, "A"},
        {0x02, "B"},
        {0x03, "\xEF\xBF\xBE"},
        {0x04, "\xF0\x9F\x98\x80"},
        {0x05, "A"},             // one byte: that code point
        {0x06, "\xEF\xBF\xBD"},  // an unpaired surrogate
        {0x07, std::nullopt},    // a literal string ends the block
        {0x11, "b"},
        {0x12, "c"},
        {0x13, std::nullopt},
        {0x20, "x"},
        {0x21, "y"},
        {0x22, std::nullopt},  // (z) uses up its code, stores nothing
        {0x35, std::nullopt},  // an empty destination appends nothing
        {0x41, "\xC4\x80"},    // 00FF + 1 = 0100
        {0x150, "0"},          // the range stays in its 256-code block: <0150> to <01FF>
        {0x1FF, "\xC3\x9F"},   // 0030 + 0xAF = 00DF
        {0x200, std::nullopt},
        {0x50, std::nullopt},  // (x) destination ends the block
    };
    for (const auto& [code, want] : cases)
        EXPECT_EQ(map.get_unicode(code), want) << std::hex << code;
}

TEST(BridgeToUnicode, CarriedUcs2Maps) {
    const auto carried = carried_ucs2_cmaps();
    ASSERT_EQ(carried.size(), 5u);
    EXPECT_EQ(carried[2].first, "Adobe-Japan1-UCS2");
    EXPECT_EQ(carried[2].second, 294111u);
    const auto japan = ucs2_cmap("Adobe-Japan1-UCS2");
    ASSERT_TRUE(japan);
    EXPECT_EQ(japan->get_unicode(1), " ");
    EXPECT_EQ(japan->get_unicode(34), "A");
    EXPECT_EQ(ucs2_cmap("Adobe-Japan1-UCS2"), japan);  // parsed once
    EXPECT_FALSE(ucs2_cmap("Adobe-Foo-UCS2"));
    EXPECT_EQ(utf16be_to_string(std::vector<std::uint8_t>{0x00, 0x41, 0x00}), "A");
}

}  // namespace
