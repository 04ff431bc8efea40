#include "request.hpp"

#include <gtest/gtest.h>

#include <malloc.h>

#include <string>

using Json = nlohmann::ordered_json;

namespace {

// A string of `size` bytes, as JSON text: a repeated piece with escapes, a
// character outside ASCII and a surrogate pair, so that a long string is
// read with everything a string may hold.
std::string long_string(std::size_t size) {
    const std::string piece = R"(ab\"\n\u00e9\ud83d\ude00é/\/\t)";
    std::string out = "\"";
    while (out.size() + piece.size() < size) out += piece;
    out.append(size - out.size() - 1, 'x');
    return out + "\"";
}

// The bytes of the heap in use now.
std::size_t in_use() {
    const auto info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

}  // namespace

TEST(Request, ReadsAsTheGeneralParserDoesKeepingOrderAndTheLastOfARepeatedKey) {
    const std::string texts[] = {
        R"({"z":1,"a":[true,null,-2,18446744073709551615,1.5e3,"s\u00e9"],"m":{"y":{},"x":[]}})",
        R"({"b":1,"a":2,"b":3})",
        R"({"o":{"k":1,"j":2,"k":{"deep":[{"k":4,"k":5}]}}})",
        R"([1,{"a":1,"a":2},[]])",
        R"("text")",
        "  42 ",
        // Strings read from the text itself, as values, beside keys and numbers.
        R"({"a":)" + long_string(70'000) + R"(,"b":[)" + long_string(100'000) + R"(,1e999,)" +
            long_string(65'536) + R"(],)" + long_string(80'000) + R"(:1})",
    };
    for (const auto& text : texts) {
        auto read = tovik_mcp::request::parse(text);
        ASSERT_TRUE(read.has_value()) << text.substr(0, 200);
        auto general = text;
        // A number beyond a double reads as its text.
        if (auto at = general.find("1e999"); at != std::string::npos)
            general.replace(at, 5, R"("1e999")");
        EXPECT_EQ(read->dump(), Json::parse(general).dump()) << text.substr(0, 200);
    }
    EXPECT_EQ(tovik_mcp::request::parse(R"({"b":1,"a":2,"b":3})")->dump(), R"({"b":3,"a":2})");
}

TEST(Request, NoJsonTextIsNothing) {
    const std::string pad(70'000, 'x');
    const std::string texts[] = {
        "", "{", R"({"a":1,})", R"({"a" 1})", "[1]]", "{} {}", "nul", R"("\ud800")", "\"\xff\"",
        // The same faults in strings read from the text itself.
        "[\"" + pad + "\\ud800\"]", "[\"" + pad + "\\udc00\\ud800\"]", "[\"" + pad + "\xff\"]",
        "[\"" + pad + "\xc0\xaf\"]", "[\"" + pad + "\x01\"]", "[\"" + pad + "\\x\"]",
        "[\"" + pad + "\\u12g4\"]"};
    for (const auto& text : texts) EXPECT_FALSE(tovik_mcp::request::parse(text)) << text;
}

TEST(Request, ManyKeysInOneObjectAreAllKept) {
    std::string text = "{";
    for (int i = 0; i < 50'000; ++i)
        text += (i ? ",\"" : "\"") + std::to_string(i) + "\":" + std::to_string(i);
    text += ",\"0\":-1}";
    auto read = tovik_mcp::request::parse(text);
    ASSERT_TRUE(read.has_value());
    ASSERT_EQ(read->size(), 50'000u);
    EXPECT_EQ(read->begin().key(), "0");
    EXPECT_EQ(read->front(), -1);
    EXPECT_EQ(read->back(), 49'999);
}

// A request's long string is held at its length, not at the room the
// parser's buffer had grown to (the next power of two, twice as much just
// above one), and the bytes counted for the value cover what it holds.
TEST(Request, ALongStringIsHeldAtItsLengthAndCountedAtWhatItHolds) {
    for (const std::size_t size : {std::size_t{33} << 20, (std::size_t{16} << 20) + 10}) {
        const auto text = R"({"name":"add_note","arguments":{"note":)" + long_string(size) + "}}";
        const auto before = in_use();
        auto read = tovik_mcp::request::parse(text, {64, 10'000, 100'000, 1'000'000});
        const auto held = in_use() - before;
        ASSERT_TRUE(read.value.has_value());
        const auto& note = (*read.value)["arguments"]["note"].get_ref<const std::string&>();
        EXPECT_LT(held, note.size() + (note.size() >> 4)) << size;
        // Within what the allocator rounds a block to.
        EXPECT_GE(read.kept + (std::size_t{64} << 10), held) << size;
        EXPECT_LT(read.kept, held + (std::size_t{64} << 10)) << size;
    }
}

// Many small values are counted at what they hold too.
TEST(Request, ManySmallValuesAreCountedAtWhatTheyHold) {
    struct Case {
        std::string_view what, item;
    };
    for (const auto& c :
         {Case{"numbers", "1"}, Case{"short strings", R"("abcdefghijklmnopqrstu")"},
          Case{"objects", R"({"k":"abcdefghijklmnopqrstuvwxyz"})"}, Case{"arrays", "[1,2]"}}) {
        std::string text = R"({"x":[)";
        for (int i = 0; i < 90'000; ++i) (text += i ? "," : "") += c.item;
        text += "]}";
        const auto before = in_use();
        auto read = tovik_mcp::request::parse(text, {64, 10'000, 100'000, 1'000'000});
        const auto held = in_use() - before;
        ASSERT_TRUE(read.value.has_value()) << c.what;
        EXPECT_GE(read.kept + read.kept / 10, held) << c.what;
        EXPECT_LE(read.kept, held + held / 2) << c.what;
    }
}
