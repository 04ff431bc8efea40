#include <gtest/gtest.h>

#include <tovik_xml_patch/format/splice.hpp>
#include <tovik_xml_patch/format/write.hpp>

namespace {

using tovik_format_en16931::value::ByteRange;
using tovik_format_en16931::value::Value;
using tovik_format_en16931::value::ValueKind;
using tovik_xml_patch::format::CreateError;
using namespace tovik_xml_patch::format::write;

// A value over the first occurrence of `content` inside the first occurrence
// of `element` of the text.
Value value_at(std::string_view text, std::string_view element, std::string_view content,
               ValueKind kind) {
    const std::size_t e = text.find(element);
    const std::size_t c = text.find(content, e);
    Value v;
    v.element = {e, e + element.size()};
    v.content = ByteRange{c, c + content.size()};
    v.kind = kind;
    return v;
}

TEST(EscapeTest, TextAndAttributeEscapes) {
    EXPECT_EQ(escape_text("a&b<c>d\"e'f\tg\nh\ri"), "a&amp;b&lt;c&gt;d\"e'f\tg\nh\ri");
    EXPECT_EQ(escape_attr("a&b<c>d\"e'f\tg\nh\ri"), "a&amp;b&lt;c&gt;d&quot;e&apos;f g h i");
    EXPECT_EQ(escape_text("Gr\xC3\xBC\xC3\x9F"), "Gr\xC3\xBC\xC3\x9F");
}

TEST(TagNameTest, NameUpToBlankSlashOrGreaterThan) {
    const std::string t = "<cbc:Note a=\"1\">x</cbc:Note><cbc:ID/><b>y</b>";
    EXPECT_EQ(tag_name(t, 0, 28), "cbc:Note");
    EXPECT_EQ(tag_name(t, 28, 37), "cbc:ID");
    EXPECT_EQ(tag_name(t, 37, 45), "b");
    EXPECT_FALSE(tag_name(t, 0, 4));   // ends inside the name
    EXPECT_FALSE(tag_name(t, 0, 1));   // only "<"
    EXPECT_FALSE(tag_name(t, 5, 10));  // does not begin with "<"
    EXPECT_FALSE(tag_name(t, 10, 5));  // backwards
    EXPECT_FALSE(tag_name(t, 0, 999));
}

TEST(WriteValueTest, ReplacesExactlyTheContent) {
    const std::string t = "<r>\n  <!-- keep -->\n  <a>old</a>\n  <b>x</b>\n</r>\n";
    const Value v = value_at(t, "<a>old</a>", "old", ValueKind::Element);
    EXPECT_EQ(write_value(t, v, "R&D <1>"),
              "<r>\n  <!-- keep -->\n  <a>R&amp;D &lt;1&gt;</a>\n  <b>x</b>\n</r>\n");
}

TEST(WriteValueTest, EmptyContentAndEmptyElementTag) {
    const std::string t = "<r><a></a><b />\n</r>";
    Value a;
    a.element = {3, 10};
    a.content = ByteRange{6, 6};
    EXPECT_EQ(write_value(t, a, "x"), "<r><a>x</a><b />\n</r>");

    const Value b = value_at(t, "<b />", "/>", ValueKind::EmptyElement);
    EXPECT_EQ(write_value(t, b, "1 & 2"), "<r><a></a><b >1 &amp; 2</b>\n</r>");

    Value broken = b;
    broken.content = ByteRange{11, 13};  // "<b" instead of "/>"
    EXPECT_EQ(write_value(t, broken, "x"), std::unexpected(CreateError::Kind::Mismatch));
}

TEST(WriteValueTest, AttributeKeepsItsQuotes) {
    const std::string t = "<r><a unitCode='H87'>1</a></r>";
    const Value v = value_at(t, "<a unitCode='H87'>1</a>", "H87", ValueKind::Attribute);
    EXPECT_EQ(write_value(t, v, "a\"b'\nc"), "<r><a unitCode='a&quot;b&apos; c'>1</a></r>");
}

TEST(WriteValueTest, RefusesValuesThatDoNotFit) {
    const std::string t = "<r><a>1</a></r>";
    Value v = value_at(t, "<a>1</a>", "1", ValueKind::Element);
    Value no_content = v;
    no_content.content.reset();
    EXPECT_EQ(write_value(t, no_content, "x"), std::unexpected(CreateError::Kind::Unsupported));
    Value past_end = v;
    past_end.content = ByteRange{5, 99};
    EXPECT_EQ(write_value(t, past_end, "x"), std::unexpected(CreateError::Kind::Mismatch));
    Value backwards = v;
    backwards.content = ByteRange{7, 6};
    EXPECT_EQ(write_value(t, backwards, "x"), std::unexpected(CreateError::Kind::Mismatch));
    Value not_element = v;
    not_element.element = {4, 11};
    EXPECT_EQ(write_value(t, not_element, "x"), std::unexpected(CreateError::Kind::Mismatch));

    const std::string u = "<r><a>\xC3\xBC</a></r>";
    Value inside = value_at(u, "<a>\xC3\xBC</a>", "\xC3\xBC", ValueKind::Element);
    inside.content->end -= 1;  // cuts the character
    EXPECT_EQ(write_value(u, inside, "x"), std::unexpected(CreateError::Kind::Mismatch));
}

TEST(WriteValueTest, LineBreaksFollowTheDocument) {
    const std::string crlf = "<r>\r\n  <a>old</a>\r\n</r>\r\n";
    const Value v = value_at(crlf, "<a>old</a>", "old", ValueKind::Element);
    EXPECT_EQ(write_value(crlf, v, "one\ntwo\r\nthree\rfour"),
              "<r>\r\n  <a>one\r\ntwo\r\nthree\r\nfour</a>\r\n</r>\r\n");

    const std::string lf = "<r>\n  <a>old</a>\n</r>\n";
    const Value w = value_at(lf, "<a>old</a>", "old", ValueKind::Element);
    EXPECT_EQ(write_value(lf, w, "one\r\ntwo\rthree"), "<r>\n  <a>one\ntwo\nthree</a>\n</r>\n");
}

}  // namespace
