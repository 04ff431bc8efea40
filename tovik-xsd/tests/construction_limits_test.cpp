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
        EXPECT_EQ(d.back().text, "Internal error: fixup::parse, An internal error occurred.\n");
    else
        EXPECT_EQ(d.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Chains, ConstructionLimits,
    ::testing::Values(
        LimitCase{"SimpleForward", simple_chain(true), true, ""},
        LimitCase{"SimpleBackward", simple_chain(false), false,
                  "Internal error: fixup_simple_type_stage_two, type definitions are derived "
                  "deeper than 256 levels"},
        LimitCase{"ComplexForward", complex_chain(200, true), true, ""},
        LimitCase{"ComplexBackward", complex_chain(N, false), false,
                  "Internal error: fixup_complex_type, type definitions are derived "
                  "deeper than 256 levels"},
        LimitCase{"GroupsWithinTheCap", group_chain(200), true, ""},
        LimitCase{"GroupsBeyondTheCap", group_chain(N), false,
                  "complex type 'c': The content model nests model groups deeper than 256 "
                  "levels.",
                  false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// Content models refused before their automaton is built (too deep, too large, past the
// schema's budget) or before it is kept (a determinism check past its work limit): each type
// gives one error, and nothing else is reported. Built to be costly: the refusals must come
// first.
struct ModelLimitCase {
    const char* name;
    std::string body;
    const char* message;  // every report's text after "complex type '...': "
    std::size_t reports;
};

std::string optional_sequence(int n, const std::string& occurs) {
    std::string body = "<xs:complexType name='c'><xs:sequence>";
    for (int i = 0; i < n; ++i)
        body += "<xs:element name='e" + std::to_string(i) + "' " + occurs + "/>";
    return body + "</xs:sequence></xs:complexType>";
}

// g{i} is a sequence of two references to g{i+1}: the tree a build walks doubles per level.
std::string doubling_groups(int n) {
    std::string body;
    for (int i = 0; i < n; ++i) {
        std::string inner = i == n - 1 ? "<xs:element name='leaf'/>"
                                       : "<xs:group ref='g" + std::to_string(i + 1) +
                                             "'/><xs:group ref='g" + std::to_string(i + 1) + "'/>";
        body += "<xs:group name='g" + std::to_string(i) + "'><xs:sequence>" + inner +
                "</xs:sequence></xs:group>";
    }
    return body + "<xs:complexType name='c'><xs:group ref='g0'/></xs:complexType>";
}

// A group of a thousand optional elements and `types` complex types whose content is a
// reference to it.
std::string shared_group(int types) {
    std::string elements;
    for (int i = 0; i < 1000; ++i)
        elements += "<xs:element name='e" + std::to_string(i) + "' minOccurs='0'/>";
    std::string body = "<xs:group name='g'><xs:sequence>" + elements + "</xs:sequence></xs:group>";
    for (int t = 0; t < types; ++t)
        body += "<xs:complexType name='c" + std::to_string(t) +
                "'><xs:group ref='g'/></xs:complexType>";
    return body;
}

class ContentModelLimits : public ::testing::TestWithParam<ModelLimitCase> {};

TEST_P(ContentModelLimits, RefuseTheModelWithOneErrorPerType) {
    api::Builder b;
    b.add_file("m.xsd", schema(GetParam().body));
    auto v = std::move(b).compile_entry("m.xsd");
    ASSERT_FALSE(v.has_value());
    const auto& d = v.error().diagnostics;
    ASSERT_EQ(d.size(), GetParam().reports);
    for (const auto& r : d) {
        EXPECT_EQ(r.code, 3069u);
        EXPECT_TRUE(r.text.starts_with("complex type '")) << r.text;
        EXPECT_EQ(r.text.substr(r.text.find("': ") + 3), GetParam().message);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Models, ContentModelLimits,
    ::testing::Values(
        ModelLimitCase{"OptionalElementsPastTheSize", optional_sequence(1100, "minOccurs='0'"),
                       "The content model holds more than 1024 particles.\n", 1},
        ModelLimitCase{"GroupsDoubledPerLevel", doubling_groups(40),
                       "The content model holds more than 1024 particles.\n", 1},
        // Extensions of extensions: the types nested past the cap are refused, each once.
        ModelLimitCase{"ExtensionChainPastTheNesting", complex_chain(3000, true),
                       "The content model nests model groups deeper than 256 levels.\n",
                       3000 - 256},
        ModelLimitCase{"CountedElementsPastTheDeterminismWork",
                       optional_sequence(300, "minOccurs='0' maxOccurs='2'"),
                       "The content model is too large to check its determinism.\n", 1},
        // One group of a thousand optional elements in the content of many types: the types
        // past the schema's budget are refused, each once.
        ModelLimitCase{"OneLargeGroupInManyTypes", shared_group(100),
                       "The content models of the schema are too large to build together.\n",
                       100 - 16},
        ModelLimitCase{"OneLargeGroupInEvenMoreTypes", shared_group(1000),
                       "The content models of the schema are too large to build together.\n",
                       1000 - 16}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
