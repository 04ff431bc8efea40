#include "text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

using tovik_mcp::text::base64;

TEST(Text, Base64OfTheRfc4648Vectors) {
    using namespace std::string_view_literals;
    const std::pair<std::string_view, std::string_view> encoded[] = {{""sv, ""sv},
                                                                     {"f"sv, "Zg=="sv},
                                                                     {"fo"sv, "Zm8="sv},
                                                                     {"foo"sv, "Zm9v"sv},
                                                                     {"foob"sv, "Zm9vYg=="sv},
                                                                     {"fooba"sv, "Zm9vYmE="sv},
                                                                     {"foobar"sv, "Zm9vYmFy"sv},
                                                                     {"\xff\xfe\x00"sv, "//4A"sv},
                                                                     {"\xfb\xff"sv, "+/8="sv}};
    for (auto [bytes, text] : encoded) EXPECT_EQ(base64(bytes), text) << bytes;
}

TEST(Text, Base64OfALongTextIsPaddedOnlyAtTheEnd) {
    // Longer than one piece of the encoder, and not a whole number of 3-byte groups.
    std::string bytes((std::size_t{3} << 20) + 4, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    const auto head = std::string_view(bytes).substr(0, std::size_t{3} << 20);
    const auto tail = std::string_view(bytes).substr(head.size());
    const auto text = base64(bytes);
    EXPECT_EQ(text.size(), (bytes.size() + 2) / 3 * 4);
    EXPECT_EQ(text, base64(head) + base64(tail));
    EXPECT_EQ(text.find('='), text.size() - 2);
}

// A summary that cites a long value already is bounded as it stands: it comes
// back as it is, while a long text without a citation, or with long words
// around one, is cited.
TEST(Text, ACitationIsNotCitedAgain) {
    using tovik_mcp::text::cited;
    using tovik_mcp::text::cited_once;
    const std::string sevens(150, '7');
    const std::string odd = std::string(120, 'a') + "\"\\\n\x01\xff\u00e4";
    const std::string words(110, 'w');
    // A quoted start that shows fewer characters than a citation does.
    const std::string short_quote =
        std::string(90, 'p') + "\"" + std::string(50, 'q') + "…\" (150 characters)";
    const struct {
        std::string text;
        bool as_it_is;
    } cases[] = {
        {"Nummer " + cited(sevens), true},
        {cited(sevens), true},
        {cited(odd), true},
        {"vom " + cited(sevens) + " bis " + cited(odd), true},
        {"Nummer 42", true},
        {sevens, false},
        {words + " " + cited(sevens), false},
        {short_quote, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cited_once(c.text), c.as_it_is ? c.text : cited(c.text)) << c.text;
        if (!c.as_it_is) {
            EXPECT_NE(cited_once(c.text), c.text) << c.text;
        }
    }
}
