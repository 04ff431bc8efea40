// Context options, entry points, the input stack and character reading.
#include <gtest/gtest.h>

#include <tovik_xml/parser/ctxt.hpp>

namespace {

using namespace tovik_xml::parser::ctxt;
using tovik_xml::parser_internals::ParserInput;

class Answer : public tovik_xml::parser::sax::ResourceLoader {
  public:
    explicit Answer(std::uint32_t code) : code_(code) {}
    std::expected<ParserInput, std::uint32_t> load(ParserCtxt&, std::string_view,
                                                   std::optional<std::string_view>,
                                                   std::uint8_t) override {
        return std::unexpected(code_);
    }

  private:
    std::uint32_t code_;
};

TEST(ParserCtxtOptions, DerivedFields) {
    auto c = ParserCtxt::with_default_sax();
    c->read_memory("<a/>", std::nullopt, std::nullopt, 134217740u);
    EXPECT_EQ(c->load_subset, 14u);
    c->read_memory("<a/>", std::nullopt, std::nullopt, 1u | 128u | 256u);
    EXPECT_TRUE(c->recovery);
    EXPECT_FALSE(c->validate);
    EXPECT_TRUE(c->pedantic);
    EXPECT_FALSE(c->keep_blanks);
}

TEST(ParserCtxtEntryPoints, LoaderRefusalIsFatalAndValidationRaisesMissingFiles) {
    auto c = ParserCtxt::with_default_sax();
    c->set_resource_loader(std::make_shared<Answer>(1501));
    EXPECT_EQ(c->read_file("x.xml", std::nullopt, SUBSTITUTE_ENTITIES), nullptr);
    ASSERT_EQ(c->errors.size(), 1u);
    EXPECT_EQ(c->errors[0].level, 3u);
    EXPECT_EQ(c->errors[0].code, 1501u);
    EXPECT_EQ(c->errors[0].message, "failed to load \"x.xml\": Permission denied\n");

    auto v = ParserCtxt::with_default_sax();
    EXPECT_EQ(v->read_file("/no/such/file.xml", std::nullopt, DTD_VALIDATION), nullptr);
    ASSERT_EQ(v->errors.size(), 1u);
    EXPECT_EQ(v->errors[0].level, 2u);
    EXPECT_EQ(v->errors[0].domain, 8u);
}

TEST(ParserCtxtEntryPoints, RecoveryKeepsTheDocumentUnlessCatastrophic) {
    auto c = ParserCtxt::with_default_sax();
    EXPECT_NE(
        c->read_memory("<a><b></a>", std::nullopt, std::nullopt, SUBSTITUTE_ENTITIES | RECOVER),
        nullptr);
    EXPECT_FALSE(c->well_formed);
    c->set_resource_loader(std::make_shared<Answer>(1501));
    EXPECT_EQ(c->read_memory("<!DOCTYPE a [<!ENTITY e SYSTEM 'e.xml'>]><a>&e;</a>", std::nullopt,
                             std::nullopt, SUBSTITUTE_ENTITIES | RECOVER),
              nullptr);
    EXPECT_EQ(c->err_no, 1501u);
}

TEST(ParserCtxtInputs, DepthLimit) {
    for (bool huge : {false, true}) {
        auto c = ParserCtxt::with_default_sax();
        c->read_memory("<a/>", std::nullopt, std::nullopt, huge ? LARGE_LIMITS : 0);
        std::size_t limit = huge ? 40 : 20;
        for (std::size_t i = 0; i < limit; ++i)
            ASSERT_TRUE(c->push_input(ParserInput::from_bytes("x")));
        std::uint32_t first_id = c->inputs.front().id;
        EXPECT_FALSE(c->push_input(ParserInput::from_bytes("x")));
        EXPECT_EQ(c->errors.records.back().code, 114u);
        EXPECT_EQ(c->errors.records.back().message, "Maximum entity nesting depth exceeded");
        EXPECT_EQ(c->disable_sax, 2u);
        EXPECT_GT(first_id, 1u);  // input numbers go on across documents
    }
}

TEST(ParserCtxtInputs, CharacterReadingAndLines) {
    auto c = ParserCtxt::with_default_sax();
    c->inputs.push_back(ParserInput::from_bytes("a\rb\r\nc"));
    c->next_char();
    c->next_char();  // lone carriage return: a new line
    EXPECT_EQ(c->input().line, 2u);
    EXPECT_EQ(c->input().col, 1u);
    c->next_char();
    auto ch = c->current_char();  // carriage return + line feed read as one line feed
    EXPECT_EQ(ch.value, static_cast<std::uint32_t>('\n'));
    c->nextl(ch.length);
    EXPECT_EQ(c->input().line, 3u);
    EXPECT_EQ(c->cur_byte(), 'c');
    c->skip(10);
    EXPECT_EQ(c->input().cur, c->input().end());
    EXPECT_EQ(c->input().col, 11u);

    auto bad = ParserCtxt::with_default_sax();
    bad->inputs.push_back(ParserInput::from_bytes("\xC3\x28\xC3\x28"));
    EXPECT_EQ(bad->current_char().value, ParserCtxt::INVALID_CHAR);
    bad->next_char();
    bad->next_char();
    EXPECT_EQ(bad->current_char().value, ParserCtxt::INVALID_CHAR);
    ASSERT_EQ(bad->errors.size(), 1u);
    EXPECT_EQ(bad->errors[0].message,
              "Invalid bytes in character encoding\nBytes: 0xC3 0x28 0xC3 0x28\n");
}

TEST(ParserCtxtEncodings, DetectionAndCallerChoice) {
    auto ucs4 = ParserCtxt::with_default_sax();
    ucs4->read_memory(std::string("\0\0\0<\0\0\0a", 8), std::nullopt, std::nullopt, 0);
    ASSERT_FALSE(ucs4->errors.empty());
    EXPECT_EQ(ucs4->errors[0].code, 32u);
    EXPECT_EQ(ucs4->errors[0].message, "Unsupported encoding\n");

    const std::string latin = "<?xml version='1.0' encoding='ISO-8859-1'?><a>\xE9</a>";
    auto ignore = ParserCtxt::with_default_sax();
    EXPECT_EQ(ignore->read_memory(latin, std::nullopt, std::nullopt, IGNORE_DECLARED_ENCODING),
              nullptr);
    ASSERT_FALSE(ignore->errors.empty());
    EXPECT_EQ(ignore->errors[0].code, 81u);
    EXPECT_EQ(ignore->errors[0].message,
              "Invalid bytes in character encoding\nBytes: 0xE9 0x3C 0x2F 0x61\n");

    // A caller's UTF-8 fixes the encoding: the declaration no longer switches it.
    auto fixed = ParserCtxt::with_default_sax();
    EXPECT_EQ(fixed->read_memory(latin, std::nullopt, std::string("UTF-8"), 0), nullptr);
    auto unknown = ParserCtxt::with_default_sax();
    EXPECT_NE(unknown->read_memory(latin, std::nullopt, std::string("klingon"), 0), nullptr);
    ASSERT_FALSE(unknown->errors.empty());
    EXPECT_EQ(unknown->errors[0].level, 1u);
    EXPECT_EQ(unknown->errors[0].message, "Unsupported encoding: klingon\n");
}

TEST(ParserCtxtErrors, EntityTextErrorsCarryTheOuterPosition) {
    auto c = ParserCtxt::with_default_sax();
    c->read_memory("<!DOCTYPE a [<!ENTITY e '<b>x</c>'>]>\n<a>&e;</a>", std::string("doc.xml"),
                   std::nullopt, SUBSTITUTE_ENTITIES);
    ASSERT_FALSE(c->errors.empty());
    const auto& e = c->errors[0];
    EXPECT_EQ(e.file, "doc.xml");
    EXPECT_EQ(e.line, 2);
    ASSERT_TRUE(e.context);
    ASSERT_TRUE(e.context->inner);
    EXPECT_EQ(e.code, 76u);
    EXPECT_EQ(e.column, 7u);
    EXPECT_EQ(e.context->input.text, "<a>&e;</a>");
    EXPECT_EQ(e.context->inner->text, "<b>x</c>");
}

}  // namespace

namespace {

std::string children_of_root(const std::string& text) {
    auto c = ParserCtxt::with_default_sax();
    auto doc =
        c->read_memory(text, std::nullopt, std::nullopt, SUBSTITUTE_ENTITIES | DROP_BLANK_TEXT);
    if (!doc) return "no document";
    using tovik_xml::tree::Document;
    tovik_xml::tree::NodeId root = 0;
    for (auto n = doc->node(Document::DOCUMENT_NODE_ID).first_child; n != 0; n = doc->node(n).next)
        if (doc->node(n).kind == tovik_xml::tree::ELEMENT_NODE) root = n;
    std::string out;
    for (auto n = doc->node(root).first_child; n != 0; n = doc->node(n).next) {
        const auto& rec = doc->node(n);
        out += rec.kind == tovik_xml::tree::TEXT_NODE ? "[" + rec.content.value_or("") + "]"
                                                      : std::string(rec.name.view());
    }
    return out;
}

TEST(ParserCtxtBlanks, DroppedOnlyWhereIgnorable) {
    EXPECT_EQ(children_of_root("<!DOCTYPE a [<!ELEMENT a (b)*><!ELEMENT b ANY>]><a> <b/> </a>"),
              "b");
    EXPECT_EQ(children_of_root("<!DOCTYPE a [<!ELEMENT a ANY>]><a> <b/> </a>"), "[ ]b[ ]");
    EXPECT_EQ(children_of_root("<r><a/> <b/></r>"), "ab");
    EXPECT_EQ(children_of_root("<r> </r>"), "[ ]");
    EXPECT_EQ(children_of_root("<r>x <a/> </r>"), "[x ]a[ ]");
}

}  // namespace
