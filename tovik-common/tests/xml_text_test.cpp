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
