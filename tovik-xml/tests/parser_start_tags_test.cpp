// Start and end tags: the limit on attributes, and the plain (namespace-less) readers.
#include <gtest/gtest.h>

#include <ostream>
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

}  // namespace
