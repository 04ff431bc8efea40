// Long chains of derivations and references: a chain the fixup can walk in order compiles, one
// that would have to be followed deeper than the nesting cap stops with an internal error and
// no crash.
#include <gtest/gtest.h>

#include "tovik_xsd/api.hpp"

namespace {

using namespace tovik_xsd;

constexpr int N = 300;

std::string schema(const std::string& body) {
    return "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>" + body + "</xs:schema>";
}

// Each extension nests its base's particle one sequence deeper, so an extension chain longer
// than the cap compiles its types but not its deepest content models.

// t{i} restricts t{i+1}; the last restricts xs:int. `forward` declares the bases first.
std::string simple_chain(bool forward) {
    std::string body;
    for (int k = 0; k < N; ++k) {
        int i = forward ? N - 1 - k : k;
        std::string base = i == N - 1 ? "xs:int" : "t" + std::to_string(i + 1);
        body += "<xs:simpleType name='t" + std::to_string(i) + "'><xs:restriction base='" + base +
                "'/></xs:simpleType>";
    }
    return body;
}

std::string complex_chain(int n, bool forward) {
    std::string body;
    for (int k = 0; k < n; ++k) {
        int i = forward ? n - 1 - k : k;
        std::string name = std::to_string(i);
        std::string particle =
            "<xs:sequence><xs:element name='e" + name + "' minOccurs='0'/></xs:sequence>";
        if (i == n - 1)
            body += "<xs:complexType name='c" + name + "'>" + particle + "</xs:complexType>";
        else
            body += "<xs:complexType name='c" + name +
                    "'><xs:complexContent><xs:extension base='c" + std::to_string(i + 1) + "'>" +
                    particle + "</xs:extension></xs:complexContent></xs:complexType>";
    }
    return body;
}

// g{i} holds a reference to g{i+1}; c's content is g0.
std::string group_chain(int n) {
    std::string body;
    for (int i = 0; i < n; ++i) {
        std::string inner = i == n - 1 ? "<xs:element name='leaf'/>"
                                       : "<xs:group ref='g" + std::to_string(i + 1) + "'/>";
        body += "<xs:group name='g" + std::to_string(i) + "'><xs:sequence>" + inner +
                "</xs:sequence></xs:group>";
    }
    return body + "<xs:complexType name='c'><xs:group ref='g0'/></xs:complexType>";
}

struct LimitCase {
    const char* name;
    std::string body;
    bool compiles;
    const char* first_error;   // start of the first error's message
    bool pass_stopped = true;  // the fixup pass ended on it (content models do not stop it)
};

class ConstructionLimits : public ::testing::TestWithParam<LimitCase> {};

TEST_P(ConstructionLimits, CompileOrStopWithAnInternalError) {
    api::Builder b;
    b.add_file("m.xsd", schema(GetParam().body));
    auto v = std::move(b).compile_entry("m.xsd");
    ASSERT_EQ(v.has_value(), GetParam().compiles) << (v ? "" : v.error().display());
    if (v) return;
    const auto& d = v.error().diagnostics;
    ASSERT_FALSE(d.empty());
    EXPECT_EQ(d.front().code, 3069u);
    EXPECT_TRUE(d.front().text.starts_with(GetParam().first_error)) << d.front().text;
    if (GetParam().pass_stopped)
        EXPECT_EQ(d.back().text, "Internal error: xmlSchemaParse, An internal error occurred.\n");
    else
        EXPECT_EQ(d.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, ConstructionLimits,
    ::testing::Values(
        LimitCase{"SimpleForward", simple_chain(true), true, ""},
        LimitCase{"SimpleBackward", simple_chain(false), false,
                  "Internal error: xmlSchemaFixupSimpleTypeStageTwo, type definitions are derived "
                  "deeper than 256 levels"},
        LimitCase{"ComplexForward", complex_chain(200, true), true, ""},
        LimitCase{"ComplexBackward", complex_chain(N, false), false,
                  "Internal error: xmlSchemaFixupComplexType, type definitions are derived "
                  "deeper than 256 levels"},
        LimitCase{"GroupsWithinTheCap", group_chain(200), true, ""},
        LimitCase{"GroupsBeyondTheCap", group_chain(N), false,
                  "Internal error: xmlSchemaBuildAContentModel, model groups are nested deeper "
                  "than 256 levels",
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
