#include <gtest/gtest.h>
#include <tovik_common/xml_text.hpp>

#include <string>

TEST(XmlText, EscapesTextAndAttributesInBothStyles) {
    using tovik_common::xml_text::escape_attr;
    using tovik_common::xml_text::escape_text;
    const std::string in = "a&b<c>d\"e'f\tg\nh\ri \xC3\xBC";
    EXPECT_EQ(escape_text(in), "a&amp;b&lt;c&gt;d\"e'f\tg\nh\ri \xC3\xBC");
    EXPECT_EQ(escape_attr(in), "a&amp;b&lt;c&gt;d&quot;e'f&#9;g&#10;h&#13;i \xC3\xBC");
    EXPECT_EQ(escape_attr(in, {.apostrophe = true, .white_space_as_reference = false}),
              "a&amp;b&lt;c&gt;d&quot;e&apos;f g h i \xC3\xBC");
}

// Appending keeps what is there and escapes at either end and in runs.
TEST(XmlText, AppendsAfterWhatIsThere) {
    using tovik_common::xml_text::append_attr;
    using tovik_common::xml_text::append_text;
    struct Case {
        std::string_view in, text, attr;
    } cases[] = {
        {"", "", ""},
        {"plain", "plain", "plain"},
        {"&&<>", "&amp;&amp;&lt;&gt;", "&amp;&amp;&lt;&gt;"},
        {"<a x='1'>", "&lt;a x='1'&gt;", "&lt;a x='1'&gt;"},
        {"\"\r\n", "\"\r\n", "&quot;&#13;&#10;"},
        {std::string_view("a\0&", 3), std::string_view("a\0&amp;", 7),
         std::string_view("a\0&amp;", 7)},
    };
    for (const Case& c : cases) {
        std::string text = "x&";
        append_text(text, c.in);
        EXPECT_EQ(text, "x&" + std::string(c.text)) << c.in;
        std::string attr = "y<";
        append_attr(attr, c.in);
        EXPECT_EQ(attr, "y<" + std::string(c.attr)) << c.in;
    }
}
