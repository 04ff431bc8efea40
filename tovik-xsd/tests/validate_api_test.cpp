// The validation door: repeated and parallel runs, external resources, large attachments,
// documents that are not well-formed, and the display of instance diagnostics.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include "support/instance_mutations.hpp"

namespace {

using namespace tovik_xsd;
using namespace tovik_xsd::testing;

const Instance& example2() {
    static const Instance value = [] {
        for (Instance& s : plain_samples())
            if (s.name == "cen-en16931/ubl/examples/ubl-tc434-example2.xml") return s;
        return Instance{};
    }();
    return value;
}

TEST(ValidateApi, SameBytesTwiceGiveEqualReports) {
    const Instance& s = example2();
    ASSERT_FALSE(s.text.empty());
    const api::Validator& v = validator(s.set);
    for (std::size_t row : {0u, 3u, 6u}) {
        auto text = mutate(s, row);
        ASSERT_TRUE(text);
        api::Report a = v.validate(*text);
        api::Report b = v.validate(*text);
        EXPECT_EQ(a.outcome, api::Outcome::Invalid);
        EXPECT_FALSE(a.diagnostics.empty());
        EXPECT_EQ(a, b);
    }
}

TEST(ValidateApi, FourThreadsWithAValidatorEachGiveTheReportsOfOne) {
    auto samples = plain_samples();
    std::vector<Instance> cases;
    for (const Instance& s : samples) {
        cases.push_back(s);
        if (auto m = mutate(s, 3)) cases.push_back({s.name + " bad decimal", *m, s.set, s.path});
    }
    std::vector<api::Report> one;
    for (const Instance& c : cases) one.push_back(validator(c.set).validate_named(c.name, c.text));
    std::vector<std::vector<api::Report>> per_thread(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            // validator() keeps one compiled set per thread.
            for (std::size_t i = 0; i < cases.size(); ++i)
                per_thread[t].push_back(
                    validator(cases[i].set).validate_named(cases[i].name, cases[i].text));
        });
    for (auto& th : threads) th.join();
    for (std::size_t t = 0; t < 4; ++t) {
        ASSERT_EQ(per_thread[t].size(), one.size());
        for (std::size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ(per_thread[t][i], one[i]) << cases[i].name;
    }
}

std::string read_hostname() {
    std::ifstream f("/etc/hostname");
    std::string s;
    std::getline(f, s);
    return s;
}

TEST(ValidateApi, ExternalEntitiesAreRefusedAndNoByteOfThemAppears) {
    api::Builder b;
    b.add_file("s.xsd",
               "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:element name='r' "
               "type='xs:string'/></xs:schema>");
    b.add_file("inner.ent", "secret text");
    auto v = std::move(b).compile_entry("s.xsd");
    ASSERT_TRUE(v);
    const std::string hostname = read_hostname();
    struct Row {
        const char* system;
        const char* url;
    };
    for (Row row :
         {Row{"file:///etc/hostname", "file:///etc/hostname"}, Row{"inner.ent", "inner.ent"}}) {
        std::string doc =
            std::string("<!DOCTYPE r [<!ENTITY x SYSTEM '") + row.system + "'>]><r>&x;</r>";
        api::Report r = v->validate(doc);
        EXPECT_NE(r.outcome, api::Outcome::Valid) << row.system;
        ASSERT_EQ(r.blocked.size(), 1u) << row.system;
        EXPECT_EQ(r.blocked[0].url, row.url);
        EXPECT_EQ(r.blocked[0].reason, api::resource::Reason::Kind);
        for (const auto& d : r.diagnostics) {
            if (!hostname.empty()) {
                EXPECT_EQ(d.display().find(hostname), std::string::npos);
            }
            EXPECT_EQ(d.display().find("secret text"), std::string::npos);
        }
    }
    // Declared but never referenced: nothing is fetched.
    api::Report quiet =
        v->validate("<!DOCTYPE r [<!ENTITY x SYSTEM 'file:///etc/hostname'>]><r>text</r>");
    EXPECT_EQ(quiet.outcome, api::Outcome::Valid);
    EXPECT_TRUE(quiet.blocked.empty());
}

TEST(ValidateApi, FiftyMegabyteAttachmentIsValid) {
    const Instance& s = example2();
    const std::string small = "VGVzdGluZyBCYXNlNjQgZW5jb2Rpbmc=";
    auto at = s.text.find(small);
    ASSERT_NE(at, std::string::npos);
    std::string big(50u << 20, 'A');
    std::string text = s.text;
    text.replace(at, small.size(), big);
    api::Report r = validator(s.set).validate(text);
    EXPECT_EQ(r.outcome, api::Outcome::Valid);
    for (const auto& d : r.diagnostics) ADD_FAILURE() << d.display();
    // A bad character in it is found.
    text[at + (25u << 20)] = '*';
    api::Report bad = validator(s.set).validate(text);
    EXPECT_EQ(bad.outcome, api::Outcome::Invalid);
    ASSERT_FALSE(bad.diagnostics.empty());
    EXPECT_EQ(bad.diagnostics[0].code, 1824u);
}

TEST(ValidateApi, NotWellFormedInputRunsNoValidation) {
    const api::Validator& v = validator(SetId::UblInvoice);
    for (std::string_view text :
         {std::string_view(""), std::string_view("<Invoice"), std::string_view("<a></b>")}) {
        api::Report r = v.validate(text);
        EXPECT_EQ(r.outcome, api::Outcome::NotWellFormed);
        ASSERT_FALSE(r.diagnostics.empty());
        for (const auto& d : r.diagnostics) EXPECT_NE(d.domain, 17u);
        EXPECT_EQ(r.diagnostics.back().level, 3u);
    }
}

TEST(ValidateApi, InstanceDiagnosticsDisplayWithNameAndLine) {
    api::Builder b;
    b.add_file("s.xsd",
               "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'><xs:element name='r' "
               "type='xs:integer'/></xs:schema>");
    auto v = std::move(b).compile_entry("s.xsd");
    ASSERT_TRUE(v);
    api::Report r = v->validate("<?xml version='1.0'?>\n\n<r>x</r>");
    ASSERT_EQ(r.diagnostics.size(), 1u);
    EXPECT_EQ(r.diagnostics[0].display(),
              "in_memory_buffer:3: Element 'r': 'x' is not a valid value of the atomic type "
              "'xs:integer'.");
    api::Report named = v->validate_named("inv.xml", "<r>x</r>");
    EXPECT_EQ(named.diagnostics[0].display().substr(0, 10), "inv.xml:1:");
}

}  // namespace

namespace {

// A hostile schema's pattern under many values: patterns without counters are
// matched in time linear in the value, and the backtracking of counted ones
// shares one budget per validation, so a document of a hundred such values
// ends with an answer instead of running for minutes.
TEST(ValidateApi, HostilePatternsAnswerWithinOneBudgetPerValidation) {
    struct Row {
        std::string_view pattern;
        api::Outcome outcome;
        std::string_view first_message;
        std::size_t diagnostics;
    };
    const Row rows[] = {
        {"(\\p{L}|\\p{IsBasicLatin})*x", api::Outcome::Invalid,
         "Element 'v': [facet 'pattern'] The value 'aaaaaaaaaaaaaaaaaaaaaaaa!' is not accepted by "
         "the pattern '(\\p{L}|\\p{IsBasicLatin})*x'.",
         100},
        {"(a*){2,30}b", api::Outcome::InternalFailure,
         "Internal error: validate_facets, validating against a pattern facet: the "
         "matching work allowed for this validation is spent.",
         0},
    };
    for (const auto& row : rows) {
        api::Builder b;
        b.add_file("p.xsd",
                   "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>"
                   "<xs:simpleType name='t'><xs:restriction base='xs:string'>"
                   "<xs:pattern value='" +
                       std::string(row.pattern) +
                       "'/></xs:restriction></xs:simpleType>"
                       "<xs:element name='r'><xs:complexType><xs:sequence>"
                       "<xs:element name='v' type='t' maxOccurs='unbounded'/>"
                       "</xs:sequence></xs:complexType></xs:element></xs:schema>");
        auto v = std::move(b).compile_entry("p.xsd");
        ASSERT_TRUE(v.has_value()) << v.error().display();
        std::string doc = "<r>";
        for (int i = 0; i < 100; ++i) doc += "<v>" + std::string(24, 'a') + "!</v>";
        doc += "</r>";
        api::Report r = v->validate(doc);
        EXPECT_EQ(r.outcome, row.outcome) << row.pattern;
        ASSERT_FALSE(r.diagnostics.empty()) << row.pattern;
        EXPECT_EQ(r.diagnostics[0].message(), row.first_message) << row.pattern;
        if (row.diagnostics != 0) {
            EXPECT_EQ(r.diagnostics.size(), row.diagnostics) << row.pattern;
        }
    }
}

}  // namespace
