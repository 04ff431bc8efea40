// Values checked against simple types with facets: the verdicts of the facet table, the codes of
// the three varieties, computed values and the messages of failing values.
#include <gtest/gtest.h>

#include "support/check_ctxt.hpp"
#include "support/facet_cases.hpp"
#include "tovik_xsd/api.hpp"
#include "tovik_xsd/schema_processor/validate_simple.hpp"

namespace {

using namespace tovik_xsd;
using namespace tovik_xsd::schemas_internals;
using tovik_xsd::testing::FACET_CASES;
using tovik_xsd::testing::FACET_TYPES;
namespace vs = schema_processor::validate_simple;

using tovik_xsd::testing::CheckCtxt;

std::string facet_schema() {
    std::string xsd = "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>";
    for (const auto& t : FACET_TYPES) {
        xsd += "<xs:simpleType name='" + std::string(t.name) + "'>" + std::string(t.definition) +
               "</xs:simpleType>";
        xsd +=
            "<xs:element name='e_" + std::string(t.name) + "' type='" + std::string(t.name) + "'/>";
    }
    return xsd + "</xs:schema>";
}

std::shared_ptr<Schema> compiled() {
    static std::shared_ptr<Schema> s = [] {
        api::Builder b;
        b.add_file("facets.xsd", facet_schema());
        auto v = std::move(b).compile_entry("facets.xsd");
        EXPECT_TRUE(v.has_value()) << v.error().display();
        return v ? v->schema : nullptr;
    }();
    return s;
}

std::uint32_t type_id(const Schema& s, std::string_view name) {
    return s.get_type(name, std::nullopt);
}

class FacetTable : public ::testing::TestWithParam<tovik_xsd::testing::FacetCase> {};

TEST_P(FacetTable, ValueHasTheRecommendationsVerdict) {
    auto s = compiled();
    ASSERT_TRUE(s);
    const auto& c = GetParam();
    std::uint32_t t = type_id(*s, c.type);
    ASSERT_NE(t, 0u) << c.type;
    CheckCtxt ctxt(*s);
    auto r = vs::vcheck_cvc_simple_type(ctxt, {}, t, c.value, true, true, false, false);
    EXPECT_EQ(r.has_value(), c.valid) << c.type << " '" << c.value << "'";
    if (r) {
        EXPECT_TRUE(ctxt.reports.empty());
    } else {
        const SchemaType& ty = s->type(t);
        int want = (ty.flags & TYPE_FLAG_VARIETY_LIST)    ? vs::NOT_LIST
                   : (ty.flags & TYPE_FLAG_VARIETY_UNION) ? vs::NOT_UNION
                                                          : vs::NOT_ATOMIC;
        EXPECT_EQ(r.error().code, want);
        EXPECT_FALSE(ctxt.reports.empty());
        for (const auto& rep : ctxt.reports) EXPECT_NE(rep.code, 1818u) << rep.message;
    }
}

INSTANTIATE_TEST_SUITE_P(Facets, FacetTable, ::testing::ValuesIn(FACET_CASES));

TEST(SimpleValues, ComputedValuesFollowTheAcceptingMemberAndListItems) {
    auto s = compiled();
    ASSERT_TRUE(s);
    CheckCtxt ctxt(*s);
    auto num = vs::vcheck_cvc_simple_type(ctxt, {}, type_id(*s, "u_int_str"), "12", true, false,
                                          false, false);
    ASSERT_TRUE(num && *num);
    EXPECT_EQ((**num)[0].type(), datatypes::XS_INT);
    auto text = vs::vcheck_cvc_simple_type(ctxt, {}, type_id(*s, "u_int_str"), "x", true, false,
                                           false, false);
    ASSERT_TRUE(text && *text);
    EXPECT_EQ((**text)[0].type(), datatypes::XS_STRING);
    auto list = vs::vcheck_cvc_simple_type(ctxt, {}, type_id(*s, "l_int"), " 1 2\t3 ", true, false,
                                           false, false);
    ASSERT_TRUE(list && *list);
    EXPECT_EQ((*list)->size(), 3u);
    auto none = vs::vcheck_cvc_simple_type(ctxt, {}, type_id(*s, "l_int"), "1 2", false, false,
                                           false, false);
    ASSERT_TRUE(none);
    EXPECT_FALSE(none->has_value());
    EXPECT_TRUE(ctxt.reports.empty());
}

TEST(SimpleValues, EqualityComparesComputedValues) {
    auto s = compiled();
    CheckCtxt ctxt(*s);
    auto value = [&](std::string_view type, std::string_view v) {
        return **vs::vcheck_cvc_simple_type(ctxt, {}, type_id(*s, type), v, true, false, false,
                                            false);
    };
    using vs::Equality;
    EXPECT_EQ(vs::are_values_equal(*s, value("d_range", "1.0"), value("d_range", "1")),
              Equality::Equal);
    EXPECT_EQ(vs::are_values_equal(*s, value("s_min2max4", "ab"), value("s_min2max4", "ab ")),
              Equality::NotEqual);
    EXPECT_EQ(vs::are_values_equal(*s, value("l_int", "1 2"), value("l_int", "1 2 3")),
              Equality::NotEqual);
    EXPECT_EQ(vs::are_values_equal(*s, {}, value("l_int", "1")), Equality::NotEqual);
    EXPECT_EQ(vs::are_values_equal(*s, value("d_range", "1"), value("s_min2max4", "1 ")),
              Equality::NotEqual);
}

struct MessageCase {
    const char* type;
    const char* value;
    bool fire;
    std::vector<std::uint32_t> codes;
    std::vector<std::string> messages;
};

class FailingValues : public ::testing::TestWithParam<MessageCase> {};

TEST_P(FailingValues, ReportTheirCodesAndTexts) {
    auto s = compiled();
    const auto& c = GetParam();
    CheckCtxt ctxt(*s);
    auto r = vs::vcheck_cvc_simple_type(ctxt, {}, type_id(*s, c.type), c.value, false, c.fire,
                                        false, false);
    ASSERT_FALSE(r);
    std::vector<std::uint32_t> codes;
    std::vector<std::string> messages;
    for (const auto& rep : ctxt.reports) {
        codes.push_back(rep.code);
        messages.push_back(rep.message);
    }
    EXPECT_EQ(codes, c.codes);
    EXPECT_EQ(messages, c.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Messages, FailingValues,
    ::testing::Values(
        // An atomic value's facet error stands alone; a list's is followed by the list error.
        MessageCase{"s_min2max4",
                    "abcde",
                    true,
                    {1832},
                    {"[facet 'maxLength'] The value has a length of '5'; this exceeds the allowed "
                     "maximum length of '4'.\n"}},
        MessageCase{"s_enum",
                    "c",
                    true,
                    {1840},
                    {"[facet 'enumeration'] The value 'c' is not an element of the set {'a', "
                     "'b c'}.\n"}},
        MessageCase{"s_pattern_chain",
                    "AB21",
                    true,
                    {1839},
                    {"[facet 'pattern'] The value 'AB21' is not accepted by the pattern "
                     "'..1.*'.\n"}},
        MessageCase{"i_range",
                    "0",
                    true,
                    {1835},
                    {"[facet 'minExclusive'] The value '0' must be greater than '0'.\n"}},
        MessageCase{"l_len2",
                    "1 x",
                    true,
                    {1824, 1825},
                    {"'x' is not a valid value of the atomic type 'xs:int'.\n",
                     "'1 x' is not a valid value of the list type 'l_len2'.\n"}},
        MessageCase{"l_len2",
                    "1",
                    true,
                    {1830, 1825},
                    {"[facet 'length'] The value has a length of '1'; this differs from the "
                     "allowed length of '2'.\n",
                     "'1' is not a valid value of the list type 'l_len2'.\n"}},
        MessageCase{"u_int_date",
                    "x",
                    true,
                    {1826},
                    {"'x' is not a valid value of the union type 'u_int_date'.\n"}},
        // Enumeration sets are written in canonical form, list values with single blanks.
        MessageCase{"d_enum",
                    "3",
                    true,
                    {1840},
                    {"[facet 'enumeration'] The value '3' is not an element of the set {'1.0', "
                     "'2.5'}.\n"}},
        MessageCase{"l_enum",
                    "2 1",
                    true,
                    {1840, 1825},
                    {"[facet 'enumeration'] The value '2 1' is not an element of the set {'1 "
                     "2'}.\n",
                     "'2 1' is not a valid value of the list type 'l_enum'.\n"}},
        MessageCase{"d_digits", "123.456", false, {}, {}}));

}  // namespace
