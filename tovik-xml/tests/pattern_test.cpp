#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tovik_xml/pattern.hpp"

namespace {

using namespace tovik_xml::pattern;
using tovik_xml::error::ErrorCollector;

const std::vector<NsBinding> BINDINGS = {{"urn:p", std::string("p")}, {"urn:q", std::string("q")}};

TEST(Pattern, CompileErrors) {
    struct Row {
        std::string_view expr;
        bool field;
        std::uint32_t code;  // 0: refused without a message
        std::string_view message;
        std::string_view extra;
    };
    const Row rows[] = {
        {"@a", false, 1207, "Unexpected attribute axis in '@a'.\n", "@a"},
        {"/a", false, 1207, "Unexpected selection of the document root in '/a'.\n", "/a"},
        {"a//b", false, 1207, "Unexpected subsequent '//' in 'a//b'.\n", "a//b"},
        {"a/", false, 1207, "Unfinished expression 'a/'.\n", "a/"},
        {"./", false, 1207, "Unfinished expression './'.\n", "./"},
        {".a", false, 1207, "Unexpected token after '.' in '.a'.\n", ".a"},
        {"a b", false, 1207, "Failed to compile expression 'a b'.\n", "a b"},
        {"following::a", false, 1207, "The 'element' or 'attribute' axis is expected.\n",
         "following::a"},
        {"attribute::a", false, 1207, "Unexpected attribute axis in 'attribute::a'.\n",
         "attribute::a"},
        {"x:a", false, 1219, "element step : no namespace bound to prefix x\n", "x"},
        {"@x:a", true, 1219, "attribute test : no namespace bound to prefix x\n", "x"},
        {"p :a", false, 1207, "Invalid QName.\n", "p :a"},
        {"a|/b", false, 1207, "Unexpected selection of the document root in '/b'.\n", "/b"},
        {"", false, 0, "", ""},
        {"a|", false, 0, "", ""},
        {"a*", false, 0, "", ""},
    };
    for (const auto& row : rows) {
        ErrorCollector errors;
        auto p = pattern_compile(row.expr, nullptr, row.field, BINDINGS, errors);
        EXPECT_FALSE(p) << row.expr;
        if (row.code == 0) {
            EXPECT_TRUE(errors.empty()) << row.expr;
            continue;
        }
        ASSERT_EQ(errors.size(), 1u) << row.expr;
        EXPECT_EQ(errors[0].domain, 12u);
        EXPECT_EQ(errors[0].level, 2u);
        EXPECT_EQ(errors[0].code, row.code) << row.expr;
        EXPECT_EQ(errors[0].message, row.message) << row.expr;
        EXPECT_EQ(errors[0].str_arg1, std::string(row.extra)) << row.expr;
    }
}

// One event of a document read in order: an element start at a depth below
// the context element (depth 0), or an attribute of the last element.
struct Event {
    int depth;
    std::string_view name;
    std::optional<std::string_view> ns = std::nullopt;
    bool attribute = false;
};

// Runs the events, popping levels as elements end, and gives the answers.
std::vector<bool> run(const Pattern& p, const std::vector<Event>& events) {
    auto ctxt = p.stream_ctxt();
    EXPECT_TRUE(ctxt);
    std::vector<bool> out;
    int open = 0;  // elements pushed and not yet ended
    for (const Event& e : events) {
        if (e.attribute) {
            auto r = ctxt->push_attr(e.name, e.ns);
            EXPECT_TRUE(r.has_value());
            out.push_back(r.value_or(false));
            ctxt->pop();
            continue;
        }
        while (open > e.depth) {
            ctxt->pop();
            --open;
        }
        auto r = ctxt->push(e.name, e.ns);
        EXPECT_TRUE(r.has_value());
        out.push_back(r.value_or(false));
        ++open;
    }
    return out;
}

TEST(Pattern, StreamAnswers) {
    struct Row {
        std::string_view expr;
        bool field;
        std::vector<Event> events;
        std::vector<bool> answers;
    };
    const Row rows[] = {
        {".", false, {{0, "r"}, {1, "a"}, {2, "b"}}, {true, false, false}},
        {"@id", true, {{0, "r"}, {0, "id", std::nullopt, true}}, {false, true}},
        {"@id", true, {{0, "r"}, {1, "c"}, {1, "id", std::nullopt, true}}, {false, false, false}},
        {".//a",
         false,
         {{0, "a"}, {1, "a"}, {2, "b"}, {3, "a"}, {1, "c"}, {2, "a"}},
         {false, true, false, true, false, true}},
        {"a/b",
         false,
         {{0, "r"}, {1, "a"}, {2, "b"}, {2, "c"}, {3, "b"}, {1, "b"}, {1, "a"}, {2, "b"}},
         {false, false, true, false, false, false, false, true}},
        {"a|b",
         false,
         {{0, "r"}, {1, "a"}, {1, "b"}, {1, "c"}, {2, "a"}},
         {false, true, true, false, false}},
        {"child::a", false, {{0, "r"}, {1, "a"}}, {false, true}},
        {"p:a", false, {{0, "r"}, {1, "a", "urn:p"}, {1, "a"}}, {false, true, false}},
        {"p:*", false, {{0, "r"}, {1, "x", "urn:p"}, {1, "x", "urn:q"}}, {false, true, false}},
        {"*", false, {{0, "r"}, {1, "x"}, {2, "y"}}, {false, true, false}},
        {"@xml:lang",
         true,
         {{0, "r"}, {0, "lang", "http://www.w3.org/XML/1998/namespace", true}},
         {false, true}},
        {"a/@n", true, {{0, "r"}, {1, "a"}, {1, "n", std::nullopt, true}}, {false, false, true}},
    };
    for (const auto& row : rows) {
        ErrorCollector errors;
        auto p = pattern_compile(row.expr, nullptr, row.field, BINDINGS, errors);
        ASSERT_TRUE(p) << row.expr;
        EXPECT_EQ(run(*p, row.events), row.answers) << row.expr;
    }
}

TEST(Pattern, ResetAndInconsistentLevels) {
    ErrorCollector errors;
    auto p = pattern_compile("a/b", nullptr, false, BINDINGS, errors);
    ASSERT_TRUE(p);
    auto ctxt = p->stream_ctxt();
    EXPECT_EQ(ctxt->push("r", std::nullopt), false);
    EXPECT_EQ(ctxt->push("a", std::nullopt), false);
    // A push without name and namespace resets every alternative.
    EXPECT_EQ(ctxt->push(std::nullopt, std::nullopt), false);
    EXPECT_EQ(ctxt->subs[0].level, 0);
    EXPECT_TRUE(ctxt->subs[0].states.empty());
    // A state left above its level (the owner did not pop) makes the push an error.
    EXPECT_EQ(ctxt->push("r", std::nullopt), false);
    EXPECT_EQ(ctxt->push("a", std::nullopt), false);
    ctxt->subs[0].level += 1;
    ctxt->subs[0].states.back().level = 1;
    EXPECT_EQ(ctxt->push("b", std::nullopt), std::unexpected(StreamError::Inconsistent));
}

}  // namespace
