// Text digests: SipHash-1-3 against a published vector and against the
// fixture maker's own implementation (tests/data/make_digests.py).

#include <tovik_document_view_commands/digest.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

using tovik_document_view_commands::digest;
using tovik_document_view_commands::siphash13;

std::string unhex(const std::string& hex) {
    if (hex == "-") return {};
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return out;
}

TEST(Digest, SipHash13MatchesThePublishedVector) {
    std::array<std::uint8_t, 16> key{};
    for (std::uint8_t i = 0; i < 16; ++i) key[i] = i;
    // The first SipHash-1-3 vector of the reference tables: key 00..0f, no message.
    EXPECT_EQ(siphash13("", key), 0xabac0158050fc4dcULL);
}

TEST(Digest, TextDigestsMatchTheFixtureMaker) {
    std::ifstream in(TOVIK_TEST_DATA_DIR "/digests.txt");
    ASSERT_TRUE(in) << "run tests/data/make_digests.py";
    std::string line;
    std::size_t count = 0;
    while (std::getline(in, line)) {
        const auto tab = line.find('\t');
        ASSERT_NE(tab, std::string::npos);
        const std::string text = unhex(line.substr(0, tab));
        const std::uint64_t expected = std::stoull(line.substr(tab + 1), nullptr, 16);
        EXPECT_EQ(digest(text), expected) << line.substr(0, 40);
        // The same bytes handed over whole with the closing 0xFF.
        EXPECT_EQ(siphash13(text + '\xFF', {}), expected);
        ++count;
    }
    EXPECT_EQ(count, 6u);
}

TEST(Digest, EqualTextsShareADigestAndNearTextsDoNot) {
    EXPECT_EQ(digest("<a/>"), digest(std::string("<a/>")));
    EXPECT_NE(digest("<a/>"), digest("<a/> "));
    // The closing byte keeps a text apart from the same text ending in 0xFF.
    EXPECT_NE(digest("x"), siphash13("x", {}));
}

}  // namespace
