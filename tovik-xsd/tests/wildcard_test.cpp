// The namespace constraints of wildcards: union, intersection, subset and namespace allowed,
// written as "any", "{a, b, -}" (- for no namespace), "not(a)" and "not(-)".
#include <gtest/gtest.h>

#include <tovik_xml/dict.hpp>

#include "schema_processor/fixup.hpp"
#include "tovik_xsd/schema_processor/ctxt.hpp"

namespace {

using namespace tovik_xsd;
using namespace tovik_xsd::schemas_internals;
namespace wc = tovik_xsd::schema_processor::wildcard;
using schema_processor::ctxt::SchemaParserCtxt;

std::unique_ptr<SchemaParserCtxt> make_ctxt() {
    return SchemaParserCtxt::with_dict("w.xsd", tovik_xml::dict::Dict::create());
}

Name name_of(SchemaParserCtxt& c, std::string_view t) {
    return t == "-" ? Name() : c.dict->intern(t);
}

std::uint32_t add(SchemaParserCtxt& c, std::string_view text) {
    SchemaWildcard w;
    w.kind = TYPE_ANY_ATTRIBUTE;
    if (text == "any") {
        w.any = true;
    } else if (text.starts_with("not(")) {
        w.negated_ns = name_of(c, text.substr(4, text.size() - 5));
    } else {
        std::string_view body = text.substr(1, text.size() - 2);
        while (!body.empty()) {
            auto comma = body.find(',');
            std::string_view item = body.substr(0, comma);
            while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
            w.ns_set.push_back(name_of(c, item));
            body = comma == std::string_view::npos ? std::string_view() : body.substr(comma + 1);
        }
    }
    return push_record(c.schema().wildcards, std::move(w));
}

std::string show(SchemaParserCtxt& c, std::uint32_t id) {
    const SchemaWildcard& w = at_id(c.schema().wildcards, id);
    if (w.any) return "any";
    if (w.negated_ns) return "not(" + (*w.negated_ns ? w.negated_ns->str() : "-") + ")";
    std::string out = "{";
    for (std::size_t i = 0; i < w.ns_set.size(); ++i)
        out += (i ? ", " : "") + (w.ns_set[i] ? w.ns_set[i].str() : std::string("-"));
    return out + "}";
}

struct AlgebraCase {
    const char* w;
    const char* o;
    bool intersect;
    const char* result;
    std::uint32_t error;  // 0, or the code reported
};

class WildcardAlgebra : public ::testing::TestWithParam<AlgebraCase> {};

TEST_P(WildcardAlgebra, ChangesTheFirstWildcardInPlace) {
    const AlgebraCase& k = GetParam();
    auto c = make_ctxt();
    std::uint32_t w = add(*c, k.w), o = add(*c, k.o);
    std::uint32_t r =
        k.intersect ? wc::intersect_wildcards(*c, w, o) : wc::union_wildcards(*c, w, o);
    EXPECT_EQ(show(*c, w), k.result) << k.w << (k.intersect ? " & " : " | ") << k.o;
    EXPECT_EQ(show(*c, o), k.o);  // the second stays as it was
    if (k.error == 0) {
        EXPECT_EQ(c->errors.size(), 0u);
        return;
    }
    EXPECT_EQ(r, k.error);
    ASSERT_EQ(c->errors.size(), 1u);
    EXPECT_EQ(c->errors[0].code, k.error);
    EXPECT_EQ(c->errors[0].message, k.intersect
                                        ? "The intersection of the wildcard is not expressible.\n"
                                        : "The union of the wildcard is not expressible.\n");
}

INSTANTIATE_TEST_SUITE_P(UnionAndIntersection, WildcardAlgebra,
                         ::testing::Values(AlgebraCase{"{a}", "{a, b}", false, "{b, a}", 0},
                                           AlgebraCase{"{a, b}", "{a}", false, "{a, b}", 0},
                                           AlgebraCase{"{a}", "{b, c}", false, "{c, b, a}", 0},
                                           AlgebraCase{"{a}", "any", false, "any", 0},
                                           AlgebraCase{"any", "not(a)", false, "any", 0},
                                           AlgebraCase{"not(a)", "not(b)", false, "not(-)", 0},
                                           AlgebraCase{"not(a)", "{a, -}", false, "any", 0},
                                           AlgebraCase{"not(a)", "{a}", false, "not(-)", 0},
                                           AlgebraCase{"not(a)", "{-, b}", false, "not(a)", 1794},
                                           AlgebraCase{"not(a)", "{b}", false, "not(a)", 0},
                                           AlgebraCase{"{b}", "not(a)", false, "not(a)", 0},
                                           AlgebraCase{"not(-)", "{-}", false, "any", 0},
                                           AlgebraCase{"not(-)", "{a}", false, "not(-)", 0},
                                           AlgebraCase{"{a}", "not(-)", false, "not(-)", 0},
                                           AlgebraCase{"any", "{a}", true, "{a}", 0},
                                           AlgebraCase{"{a}", "any", true, "{a}", 0},
                                           AlgebraCase{"{a, b}", "{b, c}", true, "{b}", 0},
                                           AlgebraCase{"not(a)", "{a, b, -}", true, "{b}", 0},
                                           AlgebraCase{"{a, b, -}", "not(-)", true, "{a, b}", 0},
                                           AlgebraCase{"not(a)", "not(b)", true, "not(a)", 1793},
                                           AlgebraCase{"not(-)", "not(a)", true, "not(a)", 0},
                                           AlgebraCase{"not(a)", "not(-)", true, "not(a)", 0},
                                           AlgebraCase{"{a}", "{a, b}", true, "{a}", 0}));

struct SubsetCase {
    const char* sub;
    const char* super;
    bool subset;
};

class WildcardSubset : public ::testing::TestWithParam<SubsetCase> {};

TEST_P(WildcardSubset, IsANamespaceSubset) {
    auto c = make_ctxt();
    std::uint32_t a = add(*c, GetParam().sub), b = add(*c, GetParam().super);
    EXPECT_EQ(wc::check_cos_ns_subset(c->schema(), a, b), GetParam().subset)
        << GetParam().sub << " <= " << GetParam().super;
}

INSTANTIATE_TEST_SUITE_P(
    Subsets, WildcardSubset,
    ::testing::Values(SubsetCase{"{a}", "{a, b}", true}, SubsetCase{"{a}", "not(b)", true},
                      SubsetCase{"{-}", "not(a)", true}, SubsetCase{"{a}", "not(a)", false},
                      SubsetCase{"{-}", "not(-)", false}, SubsetCase{"not(a)", "not(a)", true},
                      SubsetCase{"not(a)", "not(b)", false}, SubsetCase{"not(a)", "any", true},
                      SubsetCase{"any", "any", true}, SubsetCase{"any", "{a}", false}));

TEST(WildcardNamespace, AllowedNamespaces) {
    auto c = make_ctxt();
    struct Row {
        const char* wildcard;
        const char* ns;
        bool allowed;
    } rows[] = {{"{-}", "-", true},     {"any", "-", true},    {"not(a)", "-", false},
                {"not(-)", "-", false}, {"not(-)", "a", true}, {"not(b)", "a", true},
                {"not(a)", "a", false}, {"{a, b}", "b", true}, {"{a}", "-", false}};
    for (const Row& r : rows) {
        std::uint32_t w = add(*c, r.wildcard);
        EXPECT_EQ(wc::check_cvc_wildcard_namespace(c->schema(), w, name_of(*c, r.ns)), r.allowed)
            << r.wildcard << " allows " << r.ns;
    }
}

}  // namespace
