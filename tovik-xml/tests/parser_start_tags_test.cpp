// Start and end tags: the limit on attributes, and the plain (namespace-less) readers.
#include <gtest/gtest.h>

#include <ostream>
#include <span>
#include <string>
#include <tovik_xml/parser/ctxt.hpp>
#include <vector>

namespace {

using namespace tovik_xml::parser::ctxt;

struct Report {
    std::uint32_t domain;
    std::uint32_t code;
    std::uint32_t level;
    std::string message;
    bool operator==(const Report&) const = default;
};

void PrintTo(const Report& r, std::ostream* os) {
    *os << r.domain << "/" << r.code << "/" << r.level << " " << r.message;
}

std::vector<Report> reports(const ParserCtxt& ctxt) {
    std::vector<Report> out;
    for (const auto& e : ctxt.errors) out.push_back({e.domain, e.code, e.level, e.message});
    return out;
}

// A start tag with n attributes a0="" a1="" ... after two namespace declarations.
std::string many_attributes(std::size_t n) {
    std::string text = "<e xmlns:p='urn:u' xmlns='urn:v'";
    for (std::size_t i = 0; i < n; ++i) text += " a" + std::to_string(i) + "=''";
    return text + "/>";
}

TEST(StartTagLimits, AttributesOfOneStartTag) {
    {
        auto ctxt = ParserCtxt::with_default_sax();
        auto doc = ctxt->read_memory(many_attributes(MAX_ATTRIBUTES - 2));
        ASSERT_NE(doc, nullptr);
        EXPECT_TRUE(reports(*ctxt).empty());
    }
    // One more, and a hundred thousand more: refused at the limit, the parser stopped.
    for (std::size_t n : {MAX_ATTRIBUTES - 1, MAX_ATTRIBUTES + 100'000}) {
        auto ctxt = ParserCtxt::with_default_sax();
        auto doc = ctxt->read_memory(many_attributes(n));
        EXPECT_EQ(doc, nullptr);
        EXPECT_EQ(reports(*ctxt),
                  (std::vector<Report>{{DOMAIN_PARSER, 114, LEVEL_FATAL,
                                        "Resource limit exceeded: Maximum number of attributes "
                                        "exceeded\n"}}));
        EXPECT_EQ(ctxt->disable_sax, 2u);
    }
}

// Records the element events and the text a parse sends.
class Recorder : public tovik_xml::parser::sax::SaxHandler {
  public:
    void start_element_ns(ParserCtxt&, const Name& local, const Name&, const Name&,
                          std::span<const tovik_xml::parser::sax::SaxNamespace>,
                          std::span<const tovik_xml::parser::sax::SaxAttribute>,
                          std::size_t) override {
        events.push_back("start " + local.str());
    }
    void end_element_ns(ParserCtxt&, const Name& local, const Name&, const Name&) override {
        events.push_back("end " + local.str());
    }
    void characters(ParserCtxt&, std::string_view text) override {
        events.push_back("text " + std::string(text));
    }
    std::vector<std::string> events;
};

// A context in plain mode (namespace-mode flag clear) over the text.
std::unique_ptr<ParserCtxt> plain_context(std::string text, std::shared_ptr<Recorder> recorder,
                                          std::uint32_t options = 0) {
    auto ctxt = std::make_unique<ParserCtxt>();
    ctxt->sax = std::move(recorder);
    ctxt->sax2 = false;
    ctxt->pedantic = (options & PEDANTIC) != 0;
    ctxt->inputs.push_back(tovik_xml::parser_internals::ParserInput::from_bytes(std::move(text)));
    return ctxt;
}

TEST(PlainTags, ElementsAreCheckedWithoutEvents) {
    struct Case {
        std::string text;
        std::vector<Report> reports;
        std::vector<std::string> events;  // only text: start and end tags send none
    };
    const auto fatal = [](std::uint32_t code, std::string message) {
        return Report{DOMAIN_PARSER, code, LEVEL_FATAL, std::move(message)};
    };
    const std::vector<Case> cases = {
        {"<a x='1' y=\"2\">t<b/></a>", {}, {"text t"}},
        // Names are whole names: prefixes are neither split nor resolved.
        {"<p:a q:x='1'></p:a>", {}, {}},
        {"<a x='1' x='2'/>", {fatal(42, "Attribute x redefined\n")}, {}},
        {"<a p:x='1' p:x='2'/>", {fatal(42, "Attribute p:x redefined\n")}, {}},
        // A name without value is reported and not counted for duplicates; the
        // blanks after it were taken by the look for '='.
        {"<a x x='1'/>",
         {fatal(41, "Specification mandates value for attribute x\n"),
          fatal(65, "attributes construct error\n")},
         {}},
        {"<a x/>", {fatal(41, "Specification mandates value for attribute x\n")}, {}},
        // A missing blank is reported and the attributes are read on.
        {"<a x='1'y='2' y='3'/>",
         {fatal(65, "attributes construct error\n"), fatal(42, "Attribute y redefined\n")},
         {}},
        {"<1a/>", {fatal(68, "start tag: invalid element name\n")}, {}},
        {"<a ='1'/>",
         {fatal(68, "error parsing attribute name\n"),
          fatal(73, "Couldn't find end of Start Tag a line 1\n")},
         {}},
        {"<a xml:space='Preserve'/>",
         {{DOMAIN_PARSER, 102, LEVEL_WARNING,
           "Invalid value \"Preserve\" for xml:space : \"default\" or \"preserve\" expected\n"}},
         {}},
        {"<a>t</b>", {fatal(76, "Opening and ending tag mismatch: a line 0 and b\n")}, {"text t"}},
        {"<a></1>",
         {fatal(73, "expected '>'\n"),
          fatal(76, "Opening and ending tag mismatch: a line 0 and unparsable\n")},
         {}},
        {"<a></a ", {fatal(73, "expected '>'\n")}, {}},
        {"<a><b></a>", {fatal(76, "Opening and ending tag mismatch: b line 0 and a\n")}, {}},
        {"<a>\n<b>", {fatal(77, "Premature end of data in tag b line 2\n")}, {"text \n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto recorder = std::make_shared<Recorder>();
        auto ctxt = plain_context(c.text, recorder);
        ctxt->parse_element();
        EXPECT_EQ(reports(*ctxt), c.reports);
        EXPECT_EQ(recorder->events, c.events);
        EXPECT_TRUE(ctxt->name_stack.empty() || !ctxt->well_formed);
    }
}

TEST(PlainTags, StartTagGivesTheWholeNameAndKeepsXmlSpace) {
    auto recorder = std::make_shared<Recorder>();
    auto ctxt =
        plain_context("<p:a xml:space='preserve' xml:lang='english-US'>", recorder, PEDANTIC);
    auto name = ctxt->parse_start_tag();
    ASSERT_TRUE(name);
    EXPECT_EQ(name->view(), "p:a");
    EXPECT_EQ(ctxt->cur_byte(), '>');
    EXPECT_EQ(ctxt->space_stack.back(), 1);
    EXPECT_EQ(reports(*ctxt),
              (std::vector<Report>{{DOMAIN_PARSER, 98, LEVEL_WARNING,
                                    "Malformed value for xml:lang : english-US\n"}}));
    EXPECT_TRUE(recorder->events.empty());

    auto attribute = plain_context("x = 'v'", recorder)->parse_attribute();
    ASSERT_TRUE(attribute && attribute->second);
    EXPECT_EQ(attribute->first.view(), "x");
    EXPECT_EQ(*attribute->second, "v");
}

TEST(PlainTags, EndTagWithoutItsOpeningBracket) {
    auto recorder = std::make_shared<Recorder>();
    auto ctxt = plain_context("x", recorder);
    ctxt->name_ns_push(ctxt->dict->intern("a"), Name{}, Name{}, 1, 0);
    ctxt->parse_end_tag1();
    EXPECT_EQ(reports(*ctxt),
              (std::vector<Report>{{DOMAIN_PARSER, 74, LEVEL_FATAL, "end tag: '</' not found\n"}}));
    EXPECT_EQ(ctxt->name_stack.size(), 1u);  // nothing is popped
}

}  // namespace

namespace {

// An attribute value as the tree holds it, and the column of the error placed
// right after the start tag (an element of an undeclared prefix), so that the
// value's reading is seen to leave the position where it belongs.
TEST(StartTagValues, ValueAndPositionAfterIt) {
    struct Case {
        const char* what;
        std::string text;  // of the element; its attribute `a` is read
        std::string value;
        std::uint32_t column;  // of the error after the start tag
    };
    const std::string dtd = "<!DOCTYPE e [<!ATTLIST e a NMTOKENS #IMPLIED>]>";
    const std::string plain_dtd = "<!DOCTYPE e [<!ATTLIST e b CDATA #IMPLIED>]>";
    const std::string long_value(200, 'v');
    const Case cases[] = {
        {"plain", plain_dtd + "<e a='x y'><p:x/></e>", "x y", 60},
        {"double quotes", plain_dtd + "<e a=\"it's\"><p:x/></e>", "it's", 61},
        {"empty", plain_dtd + "<e a=''><p:x/></e>", "", 57},
        {"long", plain_dtd + "<e a='" + long_value + "'><p:x/></e>", long_value, 257},
        {"tab and newline", plain_dtd + "<e a='x\ty\nz'><p:x/></e>", "x y z", 8},
        {"reference", plain_dtd + "<e a='x&amp;y'><p:x/></e>", "x&y", 64},
        {"not ASCII", plain_dtd + "<e a='\xc3\xa9t\xc3\xa9'><p:x/></e>", "\xc3\xa9t\xc3\xa9", 60},
        {"tokens without spaces", dtd + "<e a='xy'><p:x/></e>", "xy", 62},
        {"tokens with spaces", dtd + "<e a='  x  y '><p:x/></e>", "x y", 67},
    };
    for (const Case& c : cases) {
        auto ctxt = ParserCtxt::with_default_sax();
        auto doc = ctxt->read_memory(c.text);
        ASSERT_NE(doc, nullptr) << c.what;
        const auto e = doc->node(tovik_xml::tree::Document::DOCUMENT_NODE_ID).last_child;
        const auto a = doc->node(e).first_attr;
        ASSERT_NE(a, 0u) << c.what;
        EXPECT_EQ(doc->node_content(a), c.value) << c.what;
        ASSERT_FALSE(ctxt->errors.empty()) << c.what;
        EXPECT_EQ(ctxt->errors[0].code, 201u) << c.what << ": " << ctxt->errors[0].message;
        EXPECT_EQ(ctxt->errors[0].column, c.column) << c.what;
    }
}

}  // namespace

namespace {

// Every element of a document as "prefix:local=uri" in document order, and
// whether each element's name belongs to `dict`.
std::vector<std::string> element_names(const tovik_xml::tree::Document& doc,
                                       tovik_xml::dict::Dict& dict, bool& all_in_dict) {
    std::vector<std::string> out;
    std::vector<tovik_xml::tree::NodeId> stack{
        doc.node(tovik_xml::tree::Document::DOCUMENT_NODE_ID).first_child};
    while (!stack.empty()) {
        const auto id = stack.back();
        stack.pop_back();
        if (id == 0) continue;
        const auto& n = doc.node(id);
        stack.push_back(n.next);
        if (n.kind != tovik_xml::tree::ELEMENT_NODE) continue;
        stack.push_back(n.first_child);
        std::string text;
        if (n.ns != 0 && doc.ns(n.ns).prefix) text = doc.ns(n.ns).prefix.str() + ":";
        text += n.name.str() + "=" + (n.ns != 0 ? doc.ns(n.ns).uri.str() : "");
        out.push_back(text);
        all_in_dict = all_in_dict && dict.exists(n.name.view()) == n.name;
    }
    return out;
}

// Names repeated through a document, names that differ only in where the
// colon is, and a second document read with another dictionary: each name
// comes out as it was written, from the dictionary of its own read.
TEST(StartTagNames, RepeatedNamesAsWritten) {
    const std::string text =
        "<a:bc xmlns:a='urn:a' xmlns:ab='urn:ab' xmlns='urn:d'>"
        "<ab:c/><a:bc/><ab:c/><abc/><a:bc ab:c='1' a:bc='2'/><abc/><ab:c/></a:bc>";
    const std::vector<std::string> expected = {"a:bc=urn:a",  "ab:c=urn:ab", "a:bc=urn:a",
                                               "ab:c=urn:ab", "abc=urn:d",   "a:bc=urn:a",
                                               "abc=urn:d",   "ab:c=urn:ab"};
    auto ctxt = ParserCtxt::with_default_sax();
    for (int round = 0; round < 2; ++round) {
        // Another dictionary, set up the way a reader that shares its own does.
        ctxt->dict = tovik_xml::dict::Dict::create();
        ctxt->str_xml = ctxt->dict->intern("xml");
        ctxt->str_xmlns = ctxt->dict->intern("xmlns");
        ctxt->str_xml_ns = ctxt->dict->intern("http://www.w3.org/XML/1998/namespace");
        auto doc = ctxt->read_memory(text);
        ASSERT_NE(doc, nullptr) << round;
        EXPECT_TRUE(reports(*ctxt).empty()) << round;
        bool all_in_dict = true;
        EXPECT_EQ(element_names(*doc, *ctxt->dict, all_in_dict), expected) << round;
        EXPECT_TRUE(all_in_dict) << round;
    }
}

// Names a recently-met name is taken for only when every byte agrees: equal lengths with equal
// first and last eight bytes that differ in between, and short names one byte apart.
TEST(StartTagNames, RecentNamesToldApartByEveryByte) {
    const std::string text =
        "<p:abcdefgh1ijklmnopq xmlns:p='urn:p'><p:abcdefgh2ijklmnopq/><p:abcdefgh1ijklmnopq/>"
        "<p:ab/><p:ac/><ab/><ac/><p:abcdefghijklmn/><p:abcdefgXijklmn/><p:ac/>"
        "</p:abcdefgh1ijklmnopq>";
    const std::vector<std::string> expected = {"p:abcdefgh1ijklmnopq=urn:p",
                                               "p:abcdefgh2ijklmnopq=urn:p",
                                               "p:abcdefgh1ijklmnopq=urn:p",
                                               "p:ab=urn:p",
                                               "p:ac=urn:p",
                                               "ab=",
                                               "ac=",
                                               "p:abcdefghijklmn=urn:p",
                                               "p:abcdefgXijklmn=urn:p",
                                               "p:ac=urn:p"};
    auto ctxt = ParserCtxt::with_default_sax();
    auto doc = ctxt->read_memory(text);
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(reports(*ctxt).empty());
    bool all_in_dict = true;
    EXPECT_EQ(element_names(*doc, *ctxt->dict, all_in_dict), expected);
}

// A prefix bound again inside an element, and bound for the first time in a sibling: each
// element and attribute name takes the binding in scope where it stands, however often the
// prefix was looked up before.
TEST(StartTagNames, PrefixBindingsFollowTheirScopes) {
    const std::string text =
        "<p:a xmlns:p='urn:1'><p:b/><p:c xmlns:p='urn:2'><p:d/></p:c><p:e/>"
        "<q:f xmlns:q='urn:3'/><p:g><q:h xmlns:q='urn:4'/></p:g><p:i/></p:a>";
    const std::vector<std::string> expected = {"p:a=urn:1", "p:b=urn:1", "p:c=urn:2",
                                               "p:d=urn:2", "p:e=urn:1", "q:f=urn:3",
                                               "p:g=urn:1", "q:h=urn:4", "p:i=urn:1"};
    auto ctxt = ParserCtxt::with_default_sax();
    for (int round = 0; round < 2; ++round) {
        auto doc = ctxt->read_memory(text);
        ASSERT_NE(doc, nullptr) << round;
        EXPECT_TRUE(reports(*ctxt).empty()) << round;
        bool all_in_dict = true;
        EXPECT_EQ(element_names(*doc, *ctxt->dict, all_in_dict), expected) << round;
    }
    // A prefix used after its binding ended is refused again.
    auto late = ctxt->read_memory("<a><q:f xmlns:q='urn:3'/><q:g/></a>");
    ASSERT_NE(late, nullptr);
    EXPECT_FALSE(reports(*ctxt).empty());
}

}  // namespace
