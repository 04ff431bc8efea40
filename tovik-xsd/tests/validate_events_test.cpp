// Validating from the parser's events gives the report of building the whole tree and walking it:
// every diagnostic (code, level, line, text) and the verdict, on the sample invoices, their
// mutated copies, the test-set invoices, the instance fixtures and the cases below.
#include <gtest/gtest.h>

#include <tovik_xml/parser/ctxt.hpp>

#include "schema_processor/validate_events.hpp"
#include "support/instance_fixtures.hpp"
#include "support/instance_mutations.hpp"

namespace {

using namespace tovik_xsd;
using namespace tovik_xsd::testing;
using schema_processor::ctxt::SchemaValidCtxt;
using schema_processor::validate_events::EventValidator;

struct PathReport {
    bool well_formed = false;
    bool streamed = false;
    int verdict = -1;
    std::vector<std::string> diagnostics;  // parser's, then validator's
};

std::string error_line(const tovik_xml::error::XmlError& e) {
    return std::to_string(e.domain) + "/" + std::to_string(e.code) + "/" + std::to_string(e.level) +
           " " + e.file.value_or("-") + ":" + std::to_string(e.line) + " [" +
           e.node_name.value_or("") + "] " + e.message;
}

PathReport report_of(const api::Validator& v, std::string_view text, bool walk_tree) {
    namespace pc = tovik_xml::parser::ctxt;
    SchemaValidCtxt vctxt(v.schema);
    auto validator = walk_tree ? std::make_shared<EventValidator>(vctxt, EventValidator::WalkTree{})
                               : std::make_shared<EventValidator>(vctxt);
    auto parser = pc::ParserCtxt::with_default_sax();
    parser->sax = validator;
    auto doc = parser->read_memory(std::string(text), "doc.xml", std::nullopt,
                                   pc::SUBSTITUTE_ENTITIES | pc::LARGE_LIMITS);
    PathReport out;
    for (const auto& e : parser->errors) out.diagnostics.push_back(error_line(e));
    out.well_formed = doc != nullptr;
    out.streamed = validator->streamed();
    if (!doc) return out;
    out.verdict = validator->finish(std::move(doc));
    for (const auto& e : vctxt.errors) out.diagnostics.push_back(error_line(e));
    return out;
}

// Both ways; returns whether the events were validated as they came.
bool expect_same(const api::Validator& v, std::string_view text, const std::string& name) {
    PathReport events = report_of(v, text, false);
    PathReport walked = report_of(v, text, true);
    EXPECT_EQ(events.well_formed, walked.well_formed) << name;
    EXPECT_EQ(events.verdict, walked.verdict) << name;
    EXPECT_EQ(events.diagnostics, walked.diagnostics) << name;
    EXPECT_FALSE(walked.streamed);
    return events.streamed;
}

TEST(ValidateEvents, SameReportsOnTheInvoicesAndTheirMutations) {
    auto samples = plain_samples();
    ASSERT_EQ(samples.size(), 76u);
    auto tests = test_set_invoices();
    ASSERT_GT(tests.size(), 100u);
    std::size_t compared = 0, invalid = 0;
    for (const auto* list : {&samples, &tests}) {
        for (const Instance& s : *list) {
            const api::Validator& v = validator(s.set);
            EXPECT_TRUE(expect_same(v, s.text, s.name)) << s.name;
            ++compared;
            if (list != &samples) continue;
            for (std::size_t row = 0; row < std::size(MUTATIONS); ++row) {
                auto text = mutate(s, row);
                if (!text) continue;
                expect_same(v, *text, s.name + ": " + MUTATIONS[row].name);
                ++compared;
                invalid += report_of(v, *text, false).verdict == 1;
            }
        }
    }
    std::printf("[ summary ] %zu documents compared, %zu mutated copies invalid\n", compared,
                invalid);
    EXPECT_GE(invalid, 500u);
}

TEST(ValidateEvents, SameReportsOnTheInstanceFixtures) {
    for (const InstanceFixture& f : INSTANCE_FIXTURES) {
        api::Validator v = tovik_xsd::testing::compile_fixture_schema(f.schema);
        expect_same(v, f.instance, f.name);
    }
}

// Text made of several parser events, content split by markup, skipped content, namespaces
// declared on the way, IDs, and documents that are not well-formed or carry a DTD.
TEST(ValidateEvents, SameReportsWhereTextAndMarkupInterleave) {
    api::Validator v = tovik_xsd::testing::compile_fixture_schema(
        "<xs:element name='r'><xs:complexType><xs:sequence>"
        "<xs:element name='n' type='xs:integer' minOccurs='0' maxOccurs='unbounded'/>"
        "<xs:element name='s' type='xs:string' minOccurs='0' maxOccurs='unbounded'/>"
        "<xs:element name='q' type='xs:QName' minOccurs='0' maxOccurs='unbounded'/>"
        "<xs:element name='m' minOccurs='0' maxOccurs='unbounded'><xs:complexType mixed='true'>"
        "<xs:sequence><xs:element name='b' type='xs:string' minOccurs='0' "
        "maxOccurs='unbounded'/></xs:sequence></xs:complexType></xs:element>"
        "<xs:element name='e' minOccurs='0' maxOccurs='unbounded'><xs:complexType>"
        "<xs:sequence><xs:element name='b' type='xs:string' minOccurs='0'/></xs:sequence>"
        "<xs:attribute name='id' type='xs:ID'/></xs:complexType></xs:element>"
        "<xs:element name='x' minOccurs='0' maxOccurs='unbounded'><xs:complexType><xs:sequence>"
        "<xs:any processContents='skip' minOccurs='0' maxOccurs='unbounded'/></xs:sequence>"
        "</xs:complexType></xs:element>"
        "</xs:sequence></xs:complexType></xs:element>");
    struct Case {
        const char* name;
        const char* text;
        bool streamed = true;
    };
    const Case cases[] = {
        {"number split by a character reference", "<r><n>1&#50;3</n><n>4&#x20;5</n></r>"},
        {"number split by a comment", "<r><n>12<!-- c -->3</n><n>1<!--c-->x</n></r>"},
        {"number split by a processing instruction", "<r><n>1<?p d?>2</n><n>1<?p?>y</n></r>"},
        {"number in CDATA and text", "<r><n><![CDATA[1]]>2</n><n>3<![CDATA[x]]></n></r>"},
        {"empty CDATA", "<r><n><![CDATA[]]></n><s><![CDATA[]]></s></r>"},
        {"predefined entities in text", "<r><s>a&amp;b&lt;</s><n>&#49;&#50;</n><n>&amp;</n></r>"},
        {"mixed content pieces", "<r><m>a<b>x</b>b<!--c-->c<b/>d</m><m>t<x/></m></r>"},
        {"text in element-only content", "<r> <e> <b>v</b> x </e><e>\n<b/>\n</e>y</r>"},
        {"text pieces in element-only content", "<r><e>x<!--c-->y<?p?>z<![CDATA[w]]>v</e></r>"},
        {"skipped content keeps its text", "<r><x><a>t<n>no</n></a>u</x><n>z</n></r>"},
        {"QName prefixes bound on the way",
         "<r xmlns:p='urn:p'><q>p:a</q><q xmlns:z='urn:z'>z:b</q><q>z:c</q><q>xml:l</q>"
         "<q xmlns='urn:d'>d</q></r>"},
        {"duplicate IDs", "<r><e id='a'/><e id='b'/><e id='a'/><e id='1'/></r>"},
        {"elements after an invalid one",
         "<r><n>x</n><s>a</s><n>2</n><q>u:v</q><e><c/></e><e id='z'><b>1</b></e></r>"},
        {"undeclared root", "<w><n>1</n></w>"},
        {"root without content model", "<n>12<!--x-->3</n>"},
        {"comments and instructions around the root",
         "<?p a?><!--c--><r><n>1</n></r><!--d--><?q?>"},
        {"not well-formed after invalid content", "<r><n>x</n><s>a</r>"},
        {"internal subset", "<!DOCTYPE r [<!ENTITY e '12'>]><r><n>&e;</n><n>y</n></r>", false},
        {"xml:id", "<r><e xml:id='a'/><e xml:id='a'/><e xml:id='1'/></r>"},
    };
    for (const Case& c : cases) EXPECT_EQ(expect_same(v, c.text, c.name), c.streamed) << c.name;
}

}  // namespace
