// Every byte in character data and in names, at every place within and past
// a 16-byte stretch, is classified as XML 1.0 says (sections 2.2, 2.4, 2.3).

#include <gtest/gtest.h>
#include <tovik_xmltree/tree.hpp>

#include <fmt/format.h>

#include <cctype>
#include <string>

namespace tovik_xmltree {
namespace {

constexpr int PLACES = 40;

TEST(Scan, EveryByteInCharacterData) {
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        for (int k = 0; k < PLACES; ++k) {
            const std::string before(static_cast<std::size_t>(k), 'x');
            const std::string text = "<a>" + before + c + std::string(20, 'y') + "</a>";
            auto doc = Document::parse(text);
            const std::string where = fmt::format("byte {:#04x} after {} bytes", b, k);
            if (c == '<' || c == '&') {
                EXPECT_FALSE(doc.has_value()) << where;
                continue;
            }
            const bool plain = (b >= 0x20 && b < 0x80) || c == '\t' || c == '\n' || c == '\r';
            if (!plain) {
                ASSERT_FALSE(doc.has_value()) << where;
                EXPECT_EQ(doc.error().kind, ErrorKind::NonXmlChar) << where;
                EXPECT_EQ(doc.error().message().substr(doc.error().message().rfind(" at ")),
                          fmt::format(" at 1:{}", 4 + k))
                    << where;
                continue;
            }
            ASSERT_TRUE(doc.has_value()) << where << ": " << doc.error().message();
            const char read = c == '\r' ? '\n' : c;
            EXPECT_EQ(doc->root_element().text_content(), before + read + std::string(20, 'y'))
                << where;
        }
    }
}

TEST(Scan, MultiByteCharactersInCharacterDataAndNames) {
    for (int k = 0; k < PLACES; ++k) {
        const std::string run(static_cast<std::size_t>(k), 'x');
        const std::string name = "n" + run + "\xC3\xA9" + "m";
        const std::string text = "<" + name + ">" + run + "\xC3\xA9" + "</" + name + ">";
        auto doc = Document::parse(text);
        ASSERT_TRUE(doc.has_value()) << k << ": " << doc.error().message();
        EXPECT_EQ(doc->root_element().local_name(), name) << k;
        EXPECT_EQ(doc->root_element().text_content(), run + "\xC3\xA9") << k;
        // U+00D7 is not a name character.
        EXPECT_FALSE(Document::parse("<n" + run + "\xC3\x97/>").has_value()) << k;
    }
}

TEST(Scan, EveryAsciiByteInAName) {
    for (int b = 0x21; b < 0x80; ++b) {
        const char c = static_cast<char>(b);
        if (c == ':') continue;  // a prefix: the qualified-name tests read those
        const bool name_char = std::isalnum(b) || c == '-' || c == '.' || c == '_';
        for (int k = 1; k < PLACES; ++k) {
            const std::string before(static_cast<std::size_t>(k), 'n');
            const std::string whole = before + c + std::string(20, 'm');
            const std::string text = "<" + whole + "/>";
            auto doc = Document::parse(text);
            const std::string where = fmt::format("byte {:#04x} after {} bytes", b, k);
            if (name_char) {
                ASSERT_TRUE(doc.has_value()) << where << ": " << doc.error().message();
                EXPECT_EQ(doc->root_element().local_name(), whole) << where;
            } else if (doc.has_value()) {
                EXPECT_EQ(doc->root_element().local_name(), before) << where;
            }
        }
    }
}

}  // namespace
}  // namespace tovik_xmltree
