// Built-in datatypes: the table, white space, lexical spaces, computed values, canonical
// forms, ordering and facet primitives.
#include <gtest/gtest.h>

#include <cmath>

#include "tovik_xsd/datatypes.hpp"
#include "tovik_xsd/datatypes/atomic.hpp"
#include "tovik_xsd/datatypes/canon.hpp"
#include "tovik_xsd/datatypes/compare.hpp"
#include "tovik_xsd/datatypes/facets.hpp"

namespace {

using namespace tovik_xsd::datatypes;
using tovik_xsd::schemas_internals::Schema;
using tovik_xsd::schemas_internals::SchemaFacet;
namespace si = tovik_xsd::schemas_internals;

Schema& builtins() {
    static Schema* s = [] {
        auto* schema = new Schema(tovik_xml::dict::Dict::create());
        init_types(*schema);
        return schema;
    }();
    return *s;
}

// `skip_ws`: the caller already applied the white-space step.
std::optional<ValueList> val(std::uint32_t number, std::string_view text, bool skip_ws = false) {
    Schema& s = builtins();
    return atomic::val_atomic_type(s, get_builtin_type(s, number), text, nullptr, 0,
                                   skip_ws ? 1 : 0, !skip_ws, false);
}

SchemaVal one(std::uint32_t number, std::string_view text) {
    auto v = val(number, text);
    if (!v || v->size() != 1) ADD_FAILURE() << "not one value: " << text;
    return v && !v->empty() ? v->front() : SchemaVal{};
}

TEST(BuiltinTable, LookupsByNameAndNumber) {
    const Schema& s = builtins();
    EXPECT_EQ(s.types.size(), 46u);
    EXPECT_EQ(get_predefined_type(s, "string", si::XSD_NS), 3u);
    EXPECT_EQ(get_predefined_type(s, "string", std::nullopt), 0u);
    EXPECT_EQ(get_predefined_type(s, "string", "http://www.w3.org/2001/XMLSchema/"), 0u);
    EXPECT_EQ(get_predefined_type(s, "String", si::XSD_NS), 0u);
    EXPECT_EQ(get_builtin_type(s, XS_ANYTYPE), 1u);
    EXPECT_EQ(get_builtin_type(s, XS_ANYSIMPLETYPE), 2u);
    EXPECT_EQ(get_builtin_type(s, XS_NMTOKENS), 46u);
    // anyType is its own base; anySimpleType derives from it.
    EXPECT_EQ(s.type(1).base_type.id, 1u);
    EXPECT_EQ(s.type(2).base_type.id, 1u);
    EXPECT_EQ(s.type(1).content_type, si::CONTENT_MIXED);
    // A Schema lookup of a built-in name in the XML Schema namespace finds the built-in type.
    EXPECT_EQ(s.get_type("decimal", si::XSD_NS), 4u);
    // The list types hold a minLength 1 facet.
    const auto& idrefs = s.type(get_builtin_type(s, XS_IDREFS));
    ASSERT_EQ(idrefs.facets.size(), 1u);
    const SchemaFacet& f = si::at_id(s.facets, idrefs.facets[0]);
    EXPECT_EQ(f.kind, si::FACET_MIN_LENGTH);
    EXPECT_EQ(facets::get_facet_value_as_ulong(f), 1u);
    EXPECT_EQ(facets::validate_length_facet_internal(f, XS_STRING, "", nullptr, WS_PRESERVE).code,
              facets::ERR_MIN_LENGTH);
}

TEST(WhiteSpace, CollapseAndReplace) {
    std::string buf;
    std::string_view in = "  a\tb  ";
    EXPECT_EQ(collapse_string(in, buf), "a b");
    std::string_view clean = "one two";
    std::string_view out = collapse_string(clean, buf);
    EXPECT_EQ(out.data(), clean.data());  // no copy
    EXPECT_EQ(collapse_string("   ", buf), "");
    EXPECT_EQ(collapse_string("", buf), "");
    EXPECT_EQ(whitespace_replace("a\r\nb", buf), "a  b");
    std::string_view plain = "a b";
    EXPECT_EQ(whitespace_replace(plain, buf).data(), plain.data());
}

TEST(Values, CopyRefusesListTypedValues) {
    ValueList ids{SchemaVal{ValString{"x", XS_ID}}};
    EXPECT_TRUE(copy_value(ids).has_value());
    ValueList tokens{SchemaVal{ValString{"x", XS_NMTOKENS}}};
    EXPECT_FALSE(copy_value(tokens).has_value());
}

struct Lexical {
    std::uint32_t type;
    const char* text;
    bool valid;
    bool skip_ws = false;
};

class LexicalSpaces : public ::testing::TestWithParam<Lexical> {};

TEST_P(LexicalSpaces, Verdict) {
    const auto& p = GetParam();
    EXPECT_EQ(val(p.type, p.text, p.skip_ws).has_value(), p.valid)
        << "type " << p.type << " '" << p.text << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Builtins, LexicalSpaces,
    ::testing::Values(
        Lexical{XS_DECIMAL, "-0", true}, Lexical{XS_DECIMAL, " 007.500 ", true, true},
        Lexical{XS_DECIMAL, "1.", true}, Lexical{XS_DECIMAL, ".5", true},
        Lexical{XS_DECIMAL, ".", false}, Lexical{XS_DECIMAL, "+", false},
        Lexical{XS_DECIMAL, "1e3", false}, Lexical{XS_INT, "2147483648", false},
        Lexical{XS_INT, "-2147483648", true},
        Lexical{XS_UNSIGNED_LONG, "18446744073709551615", true},
        Lexical{XS_UNSIGNED_LONG, "18446744073709551616", false},
        Lexical{XS_NEGATIVE_INTEGER, "-0", false}, Lexical{XS_NON_POSITIVE_INTEGER, "-0", true},
        Lexical{XS_POSITIVE_INTEGER, "-0", false}, Lexical{XS_UNSIGNED_BYTE, "-0", true},
        Lexical{XS_BYTE, "128", false}, Lexical{XS_INTEGER, "1.0", false},
        Lexical{XS_FLOAT, "NaN", true}, Lexical{XS_FLOAT, "-NaN", false},
        Lexical{XS_FLOAT, "INF", true}, Lexical{XS_FLOAT, "-INF", true},
        Lexical{XS_FLOAT, "+INF", false}, Lexical{XS_FLOAT, ".5E-3", true},
        Lexical{XS_DOUBLE, "1.5e+3", true}, Lexical{XS_DOUBLE, "1e", false},
        Lexical{XS_DOUBLE, "1e+", false}, Lexical{XS_DOUBLE, "1ex", false},
        Lexical{XS_DOUBLE, "+-1", false}, Lexical{XS_BOOLEAN, "TRUE", false},
        Lexical{XS_BOOLEAN, " 1 ", true, true}, Lexical{XS_BOOLEAN, "", false},
        Lexical{XS_DATETIME, "2004-02-29T24:00:00", true},
        Lexical{XS_DATETIME, "2003-02-29T10:00:00", false},
        Lexical{XS_DATETIME, "0000-01-01T00:00:00", false},
        Lexical{XS_DATETIME, "10000-01-01T00:00:00", true},
        Lexical{XS_DATETIME, "01000-01-01T00:00:00", false},
        Lexical{XS_DATETIME, "2004-01-01T10:00:00+14:00", true},
        Lexical{XS_DATETIME, "2004-01-01T10:00:00+14:01", false},
        Lexical{XS_DATETIME, "2004-01-01", false}, Lexical{XS_TIME, "24:00:00", true},
        Lexical{XS_TIME, "24:00:01", false}, Lexical{XS_GMONTHDAY, "--02-29", true},
        Lexical{XS_GMONTHDAY, "--02-30", false}, Lexical{XS_GMONTH, "--12--", false},
        Lexical{XS_GMONTH, "--12", true}, Lexical{XS_GYEAR, "-0001", true},
        Lexical{XS_GYEAR, "2004-05:00", true}, Lexical{XS_GDAY, "---05", true},
        Lexical{XS_GYEARMONTH, "2004-13", false}, Lexical{XS_DATE, "2004-04-31", false},
        Lexical{XS_DURATION, "P1Y2M3DT4H5M6.5S", true}, Lexical{XS_DURATION, "P", false},
        Lexical{XS_DURATION, "PT", false}, Lexical{XS_DURATION, "P1.5D", false},
        Lexical{XS_DURATION, "PT1H2D", false}, Lexical{XS_DURATION, "-P1D", true},
        Lexical{XS_HEXBINARY, "0fb7", true}, Lexical{XS_HEXBINARY, "0fb", false},
        Lexical{XS_BASE64BINARY, "YQ==", true}, Lexical{XS_BASE64BINARY, "YR==", false},
        Lexical{XS_BASE64BINARY, "Y Q = =", true}, Lexical{XS_BASE64BINARY, "YQ=A", false},
        Lexical{XS_ANYURI, "http://a/b c", true}, Lexical{XS_ANYURI, "", true},
        Lexical{XS_ANYURI, "http://[x", false}, Lexical{XS_LANGUAGE, "en-GB", true},
        Lexical{XS_LANGUAGE, "1en", false}, Lexical{XS_LANGUAGE, "en-", false},
        Lexical{XS_LANGUAGE, "abcdefghi", false}, Lexical{XS_NCNAME, "a:b", false},
        Lexical{XS_NAME, "a:b", true}, Lexical{XS_NMTOKEN, "-1", true},
        Lexical{XS_NMTOKENS, "", false}, Lexical{XS_IDREFS, "", true},
        Lexical{XS_ENTITIES, "a", false}, Lexical{XS_QNAME, "p:x", true},
        Lexical{XS_QNAME, "p:", false}, Lexical{XS_NOTATION, "p", false}));

TEST(ComputedValues, DecimalDigitStrings) {
    struct Row {
        std::uint32_t type;
        const char* text;
        const char* digits;
        std::uint32_t ip, fp;
    };
    for (const Row& r :
         {Row{XS_DECIMAL, "-0", "-0.0", 1, 1}, Row{XS_DECIMAL, "007.500", "+7.5", 1, 1},
          Row{XS_DECIMAL, "1.", "+1.0", 1, 1}, Row{XS_DECIMAL, "-.25", "-0.25", 1, 2},
          Row{XS_INTEGER, "-0012", "-12.0", 2, 1}, Row{XS_LONG, "0", "+0.0", 1, 1}}) {
        SchemaVal v = one(r.type, r.text);
        const auto& d = std::get<ValDecimal>(v.v);
        EXPECT_EQ(d.dec.digits, r.digits) << r.text;
        EXPECT_EQ(d.dec.integral_places, r.ip) << r.text;
        EXPECT_EQ(d.dec.fractional_places, r.fp) << r.text;
        EXPECT_EQ(d.type, r.type);
    }
    EXPECT_EQ(SchemaValDecimal::from_integer(INT64_MIN).digits, "-9223372036854775808.0");
    EXPECT_EQ(SchemaValDecimal::from_integer(5).digits, "+5.0");
    EXPECT_EQ(std::get<ValDecimal>(one(XS_DECIMAL, "0.05").v).dec.significant_digit_count(), 2u);
    EXPECT_EQ(std::get<ValDecimal>(one(XS_DECIMAL, "120").v).dec.significant_digit_count(), 3u);
    EXPECT_EQ(std::get<ValDecimal>(one(XS_DECIMAL, "0").v).dec.significant_digit_count(), 1u);
}

TEST(ComputedValues, OtherKinds) {
    auto dur = std::get<ValDuration>(one(XS_DURATION, "PT36H").v);
    EXPECT_EQ(dur.days, 1);
    EXPECT_EQ(dur.seconds, 43200);
    EXPECT_EQ(std::get<ValDuration>(one(XS_DURATION, "-P1D").v).days, -1);
    auto hex = std::get<ValHexBinary>(one(XS_HEXBINARY, "0fb7").v);
    EXPECT_EQ(hex.digits, "0FB7");
    EXPECT_EQ(hex.octets, 2u);
    EXPECT_EQ(std::get<ValBase64Binary>(one(XS_BASE64BINARY, "YQ==").v).octets, 1u);
    auto q = std::get<ValQName>(one(XS_QNAME, "p:x").v);
    EXPECT_EQ(q.local, "p:x");
    EXPECT_FALSE(q.ns.has_value());
    EXPECT_TRUE(std::isnan(std::get<ValFloat>(one(XS_FLOAT, "NaN").v).value));
    EXPECT_EQ(std::get<ValDouble>(one(XS_DOUBLE, "1e0").v).value, 1.0);
    EXPECT_EQ(std::get<ValString>(one(XS_NAME, " ab ").v).text, "ab");
}

TEST(CanonicalForms, Table) {
    struct Row {
        std::uint32_t type;
        const char* text;
        const char* canon;
    };
    for (const Row& r : {
             Row{XS_DATETIME, "2000-01-01T00:30:00+01:00", "1999-12-31T23:30:00Z"},
             Row{XS_TIME, "10:00:05.5", "10:00:05.5"},
             Row{XS_TIME, "10:00:05", "10:00:05"},
             Row{XS_UNSIGNED_INT, "007", "7"},
             Row{XS_INTEGER, "-0", "-0"},
             Row{XS_DECIMAL, "12.5", "12.5"},
             Row{XS_DECIMAL, "12", "12.0"},
             Row{XS_DECIMAL, "-0.5", "-0.5"},
             Row{XS_DOUBLE, "NaN", "nan"},
             Row{XS_DOUBLE, "1.5", "1.50000000000000e+00"},
             Row{XS_DOUBLE, "-0.001", "-1.00000000000000e-03"},
             Row{XS_DOUBLE, "1e100", "1.00000000000000e+100"},
             Row{XS_FLOAT, "0.1", "1.00000001490116e-01"},
             Row{XS_FLOAT, "-INF", "-inf"},
             Row{XS_DURATION, "P1D", "P0Y0M1DT0H0M0S"},
             Row{XS_DURATION, "-PT90M", "-P0Y0M0DT1H30M0S"},
             Row{XS_GYEAR, "-0001", "-001"},
             Row{XS_GMONTHDAY, "--02-29", "--02-29"},
             Row{XS_GDAY, "---05", "---05"},
             Row{XS_HEXBINARY, "0fb7", "0FB7"},
             Row{XS_BOOLEAN, "1", "true"},
             Row{XS_TOKEN, "a  b", "a b"},
         }) {
        EXPECT_EQ(canon::get_canon_value(one(r.type, r.text)), std::string(r.canon)) << r.text;
    }
    EXPECT_EQ(canon::format_general(5, 2), "05");
    EXPECT_EQ(canon::format_general(5.5, 2), "05.5");
    EXPECT_EQ(canon::format_general(59.999, 2), "59.999");
    EXPECT_EQ(canon::format_general(0.00001, 2), "1e-05");
}

TEST(Ordering, Table) {
    struct Row {
        std::uint32_t xt;
        const char* x;
        std::uint32_t yt;
        const char* y;
        int expected;
    };
    for (const Row& r : {
             Row{XS_DECIMAL, "+0.0", XS_DECIMAL, "-0.0", 0},
             Row{XS_DECIMAL, "10.5", XS_DECIMAL, "9.75", 1},
             Row{XS_DECIMAL, "-10.5", XS_DECIMAL, "-9.75", -1},
             Row{XS_INTEGER, "3", XS_DECIMAL, "3.0", 0},
             Row{XS_DATETIME, "2000-01-01T12:00:00", XS_DATETIME, "2000-01-01T12:00:00Z", 2},
             Row{XS_DATETIME, "2000-01-01T12:00:00", XS_DATETIME, "2000-01-02T03:00:00Z", -1},
             Row{XS_DATETIME, "2000-01-01T13:00:00+01:00", XS_DATETIME, "2000-01-01T12:00:00Z", 0},
             Row{XS_DATE, "2000-01-02", XS_DATE, "2000-01-01", 1},
             Row{XS_GYEAR, "2000", XS_GYEARMONTH, "2000-05", 2},
             Row{XS_GDAY, "---05", XS_GMONTHDAY, "--05-05", 2},
             Row{XS_DURATION, "P1M", XS_DURATION, "P30D", 2},
             Row{XS_DURATION, "P1M", XS_DURATION, "P32D", -1},
             Row{XS_DURATION, "PT24H", XS_DURATION, "P1D", 0},
             Row{XS_FLOAT, "NaN", XS_FLOAT, "NaN", 0},
             Row{XS_FLOAT, "NaN", XS_FLOAT, "1", 1},
             Row{XS_FLOAT, "0.5", XS_DOUBLE, "0.5", 0},
             Row{XS_BOOLEAN, "true", XS_BOOLEAN, "0", 1},
             Row{XS_TOKEN, "a b", XS_TOKEN, "a c", -1},
             Row{XS_HEXBINARY, "00", XS_HEXBINARY, "0000", -1},
             Row{XS_QNAME, "a", XS_QNAME, "b", 2},
             Row{XS_DECIMAL, "1", XS_DATE, "2000-01-01", 3},
         }) {
        EXPECT_EQ(compare::compare_values(one(r.xt, r.x), one(r.yt, r.y)), r.expected)
            << r.x << " vs " << r.y;
    }
    // Strings: preserved texts are equal or not; other modes read white space their way.
    SchemaVal a{ValString{"a  b", XS_STRING}};
    EXPECT_EQ(compare::compare_values_internal(XS_STRING, &a, std::nullopt, WS_PRESERVE, XS_STRING,
                                               nullptr, std::string_view("a b"), WS_PRESERVE),
              2);
    EXPECT_EQ(compare::compare_values_internal(XS_STRING, &a, std::nullopt, WS_COLLAPSE, XS_STRING,
                                               nullptr, std::string_view("a b"), WS_PRESERVE),
              0);
    EXPECT_EQ(compare::norm_len("  a   b "), 3u);
}

SchemaFacet facet(std::uint32_t kind, std::uint32_t value_type, std::string_view value) {
    SchemaFacet f;
    f.kind = kind;
    f.value = builtins().dict->intern(value);
    f.computed = std::make_shared<ValueList>();
    f.computed->push_back(one(value_type, value));
    return f;
}

TEST(FacetPrimitives, DigitsLengthsAndBounds) {
    auto check = [](const SchemaFacet& f, std::uint32_t t, std::string_view text) {
        SchemaVal v = one(t, text);
        return facets::validate_facet_internal(f, WS_COLLAPSE, t, text, &v,
                                               t == XS_STRING ? WS_PRESERVE : WS_COLLAPSE);
    };
    SchemaFacet total = facet(si::FACET_TOTAL_DIGITS, XS_POSITIVE_INTEGER, "2");
    EXPECT_EQ(check(total, XS_DECIMAL, "0.05"), facets::FACET_OK);
    EXPECT_EQ(check(total, XS_DECIMAL, "12"), facets::FACET_OK);
    EXPECT_EQ(check(total, XS_DECIMAL, "123"), facets::ERR_TOTAL_DIGITS);
    SchemaFacet frac = facet(si::FACET_FRACTION_DIGITS, XS_NON_NEGATIVE_INTEGER, "0");
    EXPECT_EQ(check(frac, XS_DECIMAL, "12"), facets::FACET_OK);
    EXPECT_EQ(check(frac, XS_DECIMAL, "1.5"), facets::ERR_FRACTION_DIGITS);
    SchemaFacet min_len = facet(si::FACET_MIN_LENGTH, XS_NON_NEGATIVE_INTEGER, "4");
    EXPECT_EQ(check(min_len, XS_TOKEN, "a  b"), facets::ERR_MIN_LENGTH);  // collapsed: 3
    SchemaVal s{ValString{"a  b", XS_STRING}};
    EXPECT_EQ(
        facets::validate_facet_internal(min_len, WS_COLLAPSE, XS_STRING, "a  b", &s, WS_PRESERVE),
        facets::FACET_OK);
    SchemaFacet max_incl = facet(si::FACET_MAX_INCLUSIVE, XS_DATE, "2000-01-01");
    EXPECT_EQ(check(max_incl, XS_DATE, "1999-12-31"), facets::FACET_OK);
    EXPECT_EQ(check(max_incl, XS_DATE, "2000-01-02"), facets::ERR_MAX_INCLUSIVE);
    SchemaFacet max_dt = facet(si::FACET_MAX_INCLUSIVE, XS_DATETIME, "2000-01-01T12:00:00Z");
    // Indeterminate counts as a violation.
    EXPECT_EQ(check(max_dt, XS_DATETIME, "2000-01-01T12:00:00"), facets::ERR_MAX_INCLUSIVE);
    SchemaFacet min_excl = facet(si::FACET_MIN_EXCLUSIVE, XS_INTEGER, "5");
    EXPECT_EQ(check(min_excl, XS_INTEGER, "5"), facets::ERR_MIN_EXCLUSIVE);
    EXPECT_EQ(check(min_excl, XS_INTEGER, "6"), facets::FACET_OK);
    SchemaFacet en = facet(si::FACET_ENUMERATION, XS_TOKEN, "a b");
    EXPECT_EQ(check(en, XS_TOKEN, " a  b "), facets::FACET_OK);
    EXPECT_EQ(check(en, XS_TOKEN, "a c"), facets::ERR_ENUMERATION);
    SchemaFacet len = facet(si::FACET_LENGTH, XS_NON_NEGATIVE_INTEGER, "2");
    EXPECT_EQ(check(len, XS_HEXBINARY, "0fb7"), facets::FACET_OK);
    EXPECT_EQ(check(len, XS_QNAME, "abc"), facets::FACET_OK);  // length never applies to QNames
}

}  // namespace

#include "support/datatype_cases.hpp"

namespace {

// The verdicts of the table written from XML Schema Part 2 (Xerces-C agrees with every row:
// see the conformance test).
TEST(DatatypeCases, VerdictsOfTheTable) {
    int checked = 0;
    for (const auto& c : tovik_xsd::testing::DATATYPE_CASES) {
        std::uint32_t id =
            get_predefined_type(builtins(), c.type, tovik_xsd::schemas_internals::XSD_NS);
        ASSERT_NE(id, 0u) << c.type;
        std::uint32_t number = builtins().type(id).builtin;
        EXPECT_EQ(val(number, c.value).has_value(), c.valid) << c.type << " '" << c.value << "'";
        EXPECT_EQ(atomic::check_atomic_type(builtins(), id, c.value, nullptr, 0), c.valid)
            << "lexical check alone: " << c.type << " '" << c.value << "'";
        ++checked;
    }
    EXPECT_GT(checked, 100);
}

}  // namespace

#include <tovik_xml/regexp.hpp>

namespace {

TEST(FacetPrimitives, PatternsRunOnTheCompiledExpression) {
    SchemaFacet f;
    f.kind = si::FACET_PATTERN;
    f.value = builtins().dict->intern("[A-Z]{2}[0-9]+");
    EXPECT_EQ(
        facets::validate_facet_internal(f, WS_COLLAPSE, XS_TOKEN, "AB12", nullptr, WS_COLLAPSE),
        facets::FACET_INTERNAL);  // not compiled yet
    auto re = tovik_xml::regexp::Regexp::compile(f.value.view());
    ASSERT_TRUE(re.has_value());
    f.regexp = *re;
    SchemaVal v = one(XS_TOKEN, " AB12 ");
    EXPECT_EQ(facets::validate_facet_internal(f, WS_COLLAPSE, XS_TOKEN, " AB12 ", &v, WS_COLLAPSE),
              facets::FACET_OK);  // the collapsed value is matched
    EXPECT_EQ(
        facets::validate_facet_internal(f, WS_COLLAPSE, XS_TOKEN, "ab12", nullptr, WS_COLLAPSE),
        facets::ERR_PATTERN);
}

// A pattern that needs backtracking draws on the budget of the run the check
// belongs to: once that is spent it answers 7001 at once, while patterns
// matched without backtracking still answer.
TEST(FacetPrimitives, PatternsDrawOnTheBudgetOfTheirRun) {
    const std::string hostile = std::string(24, 'a') + "!";
    struct Row {
        const char* pattern;
        std::string value;
        std::int64_t budget;  // steps left before the check
        int code;
        bool spent;  // the budget is spent afterwards
    };
    const Row rows[] = {
        {"(a*){2,30}b", hostile, 1000, facets::FACET_INTERNAL, true},
        {"(a*){2,30}b", hostile, tovik_xml::regexp::EXEC_BUDGET_STEPS, facets::FACET_INTERNAL,
         true},
        {"(a*){2,30}b", "aab", 1000, facets::FACET_OK, false},
        {"(\\p{L}|\\p{IsBasicLatin})*x", hostile, 0, facets::ERR_PATTERN, true},
        {"(\\p{L}|\\p{IsBasicLatin})*x", "abcx", 0, facets::FACET_OK, true},
    };
    for (const Row& row : rows) {
        SchemaFacet f;
        f.kind = si::FACET_PATTERN;
        auto re = tovik_xml::regexp::Regexp::compile(row.pattern);
        ASSERT_TRUE(re.has_value()) << row.pattern;
        f.regexp = *re;
        tovik_xml::regexp::ExecBudget budget{row.budget};
        EXPECT_EQ(facets::validate_facet_internal(f, WS_COLLAPSE, XS_STRING, row.value, nullptr,
                                                  WS_COLLAPSE, budget),
                  row.code)
            << row.pattern << " on " << row.value;
        EXPECT_EQ(budget.steps <= 0, row.spent) << row.pattern << " on " << row.value;
    }
}

}  // namespace

#include <tovik_xml/parser/ctxt.hpp>

namespace {

// Values checked at the nodes of a document: namespaces, IDs, references and entities.
TEST(LexicalSpaces, WithTheirDocument) {
    auto pc = tovik_xml::parser::ctxt::ParserCtxt::with_default_sax();
    auto doc = pc->read_memory(
        "<!DOCTYPE r [<!NOTATION n SYSTEM 'x'><!ENTITY u SYSTEM 'u.bin' NDATA n>]>"
        "<r xmlns:q='urn:q' xmlns='urn:d' a='1' b='2' c='3' d='4'/>",
        std::nullopt, std::nullopt, tovik_xml::parser::ctxt::SUBSTITUTE_ENTITIES);
    ASSERT_NE(doc, nullptr);
    Schema s(doc->dict);
    init_types(s);
    tovik_xml::tree::NodeId r = doc->node(1).first_child;
    while (doc->node(r).kind != tovik_xml::tree::ELEMENT_NODE) r = doc->node(r).next;
    tovik_xml::tree::NodeId a = doc->node(r).first_attr, b = doc->node(a).next;
    auto check = [&](std::uint32_t number, std::string_view text, tovik_xml::tree::NodeId node) {
        return atomic::val_atomic_type(s, get_builtin_type(s, number), text, doc.get(), node, 0,
                                       true, false);
    };
    auto q = check(XS_QNAME, "q:x", r);
    ASSERT_TRUE(q);
    EXPECT_EQ(std::get<ValQName>(q->front().v).ns, "urn:q");
    EXPECT_EQ(std::get<ValQName>(check(XS_QNAME, "x", r)->front().v).ns, "urn:d");
    EXPECT_FALSE(check(XS_QNAME, "p:x", r));  // unbound prefix
    EXPECT_TRUE(check(XS_ID, "i1", a));
    EXPECT_EQ(doc->node(a).attr_type, tovik_xml::tree::ATTR_ID);
    EXPECT_FALSE(check(XS_ID, "i1", b));  // the same ID on another attribute
    EXPECT_TRUE(check(XS_ENTITY, "u", r));
    EXPECT_FALSE(check(XS_ENTITY, "v", r));
    EXPECT_TRUE(check(XS_NOTATION, "n", r));
    EXPECT_FALSE(check(XS_NOTATION, "m", r));
    EXPECT_TRUE(check(XS_IDREFS, "i1 i2", b));
    EXPECT_EQ(doc->node(b).attr_type, tovik_xml::tree::ATTR_IDREFS);
}

}  // namespace
