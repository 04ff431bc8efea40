#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "value_test_util.hpp"

using namespace value_test;

namespace {

struct CastCase {
    const char* from_type;
    const char* from_lex;
    const char* target;
    const char* expected;  // show() of the result
};

class CastTable : public ::testing::TestWithParam<CastCase> {};

TEST_P(CastTable, CastsAsTheTableSays) {
    const CastCase& c = GetParam();
    auto source = typed(c.from_type, c.from_lex);
    auto target = sv::AtomicType::from_name(c.target);
    ASSERT_FALSE(target.is_none()) << c.target;
    EXPECT_EQ(show(sv::cast_atomic(source, target)), c.expected)
        << c.from_type << " '" << c.from_lex << "' as " << c.target;
}

// clang-format off
const CastCase CASES[] = {
    // integer family
    {"string", "  12  ", "integer", "xs:integer 12"},
    {"string", "+12", "integer", "xs:integer 12"},
    {"string", "1.0", "integer", "FORG0001: cannot cast '1.0' to xs:integer"},
    {"string", "12 3", "integer", "FORG0001: cannot cast '12 3' to xs:integer"},
    {"string", "", "integer", "FORG0001: cannot cast '' to xs:integer"},
    {"string", "+", "integer", "FORG0001: cannot cast '+' to xs:integer"},
    {"string", "300", "byte", "FORG0001: value 300 out of range for the requested integer type"},
    {"string", "300", "short", "xs:integer 300"},
    {"string", "abc", "int", "FORG0001: cannot cast 'abc' to xs:integer"},
    {"string", "170141183460469231731687303715884105728", "integer",
     "FORG0001: cannot cast '170141183460469231731687303715884105728' to xs:integer"},
    {"string", "-170141183460469231731687303715884105728", "integer",
     "xs:integer -170141183460469231731687303715884105728"},
    {"double", "2.9", "integer", "xs:integer 2"},
    {"double", "-2.9", "integer", "xs:integer -2"},
    {"double", "1e39", "integer", "FOCA0002: double out of integer range"},
    {"float", "3e38", "integer", "xs:integer 170141183460469231731687303715884105727"},
    {"double", "NaN", "integer", "FOCA0002: cannot cast NaN/INF to integer"},
    {"float", "-INF", "integer", "FOCA0002: cannot cast NaN/INF to integer"},
    {"decimal", "3.99", "integer", "xs:integer 3"},
    {"boolean", "true", "integer", "xs:integer 1"},
    {"integer", "200", "unsignedByte", "xs:integer 200"},
    {"integer", "-1", "nonNegativeInteger", "FORG0001: value -1 out of range for the requested integer type"},
    {"anyURI", "http://x", "integer", "XPTY0004: cannot cast xs:anyURI to xs:integer"},
    {"date", "2024-01-01", "long", "XPTY0004: cannot cast xs:date to xs:integer"},
    // decimal
    {"boolean", "true", "decimal", "xs:decimal 1"},
    {"string", "5.", "decimal", "xs:decimal 5"},
    {"string", ".5", "decimal", "xs:decimal 0.5"},
    {"string", "1e3", "decimal", "FORG0001: cannot cast '1e3' to xs:decimal"},
    {"string", "INF", "decimal", "FORG0001: cannot cast 'INF' to xs:decimal"},
    {"string", "123456789012345678901234567890", "decimal",
     "FORG0001: cannot cast '123456789012345678901234567890' to xs:decimal"},
    {"double", "0.1", "decimal", "xs:decimal 0.1000000000000000055511151231"},
    {"double", "INF", "decimal", "FOCA0002: cannot cast NaN/INF to decimal"},
    {"double", "1e30", "decimal", "FOCA0001: double out of decimal range"},
    {"float", "1e30", "decimal", "FOCA0001: float out of decimal range"},
    // double and float
    {"string", "1e3", "double", "xs:double 1000"},
    {"string", "INF", "double", "xs:double INF"},
    {"string", "+INF", "double", "xs:double INF"},
    {"string", "inf", "double", "FORG0001: cannot cast 'inf' to xs:double"},
    {"integer", "12345678", "double", "xs:double 1.2345678E7"},
    {"decimal", "0.1", "float", "xs:float 0.1"},
    {"double", "1e300", "float", "xs:float INF"},
    // boolean
    {"string", " true ", "boolean", "xs:boolean true"},
    {"string", " TRUE ", "boolean", "FORG0001: cannot cast 'TRUE' to xs:boolean"},
    {"string", "yes", "boolean", "FORG0001: cannot cast 'yes' to xs:boolean"},
    {"double", "NaN", "boolean", "xs:boolean false"},
    {"decimal", "0.0", "boolean", "xs:boolean false"},
    {"date", "2024-01-01", "boolean", "XPTY0004: cannot cast xs:date to xs:boolean"},
    // string-derived types
    {"string", "a  b", "token", "xs:string a b"},
    {"string", "a\tb  c", "normalizedString", "xs:string a b  c"},
    {"string", " en-US ", "language", "xs:string en-US"},
    {"string", "en_US", "language", "FORG0001: cannot cast 'en_US' to xs:language"},
    // Pieces of up to eight characters are valid: "language" has eight.
    {"string", "english-language", "language", "xs:string english-language"},
    {"string", "en-languages", "language", "FORG0001: cannot cast 'en-languages' to xs:language"},
    {"string", "1en", "language", "FORG0001: cannot cast '1en' to xs:language"},
    {"string", "a:b", "Name", "xs:string a:b"},
    {"string", "a:b", "NCName", "FORG0001: cannot cast 'a:b' to xs:NCName"},
    {"string", "a:b", "ID", "FORG0001: cannot cast 'a:b' to xs:NCName"},
    {"string", "-abc", "NMTOKEN", "xs:string -abc"},
    {"string", "-abc", "Name", "FORG0001: cannot cast '-abc' to xs:Name"},
    {"string", "", "NMTOKEN", "FORG0001: cannot cast '' to xs:NMTOKEN"},
    {"string", "", "NCName", "FORG0001: cannot cast '' to xs:NCName"},
    {"string", "\xC3\xA9t\xC3\xA9", "NCName", "xs:string \xC3\xA9t\xC3\xA9"},
    {"integer", "42", "string", "xs:string 42"},
    {"double", "1e6", "untypedAtomic", "xs:untypedAtomic 1.0E6"},
    // anyURI
    {"string", "a%2Fb", "anyURI", "xs:anyURI a%2Fb"},
    {"string", "a b", "anyURI", "xs:anyURI a b"},
    {"string", "a%2", "anyURI", "FORG0001: cannot cast 'a%2' to xs:anyURI"},
    {"string", "a%zz", "anyURI", "FORG0001: cannot cast 'a%zz' to xs:anyURI"},
    {"integer", "1", "anyURI", "XPTY0004: cannot cast xs:integer to xs:anyURI"},
    // QName
    {"string", "p:local", "QName", "xs:QName p:local"},
    {"untypedAtomic", "p:local", "QName", "XPTY0004: cannot cast xs:untypedAtomic to xs:QName"},
    {"string", "1a", "QName", "FORG0001: cannot cast '1a' to xs:QName"},
    // dates and times
    {"date", "2024-05-01Z", "dateTime", "xs:dateTime 2024-05-01T00:00:00Z"},
    {"date", "2024-05-01+02:00", "dateTime", "xs:dateTime 2024-05-01T00:00:00+02:00"},
    {"dateTime", "2024-05-01T13:45:30.500-05:00", "time", "xs:time 13:45:30.5-05:00"},
    {"dateTime", "2024-05-01T13:45:30.500-05:00", "gYearMonth", "xs:gYearMonth 2024-05-05:00"},
    {"dateTime", "2024-05-01T13:45:30.500-05:00", "gDay", "xs:gDay ---01-05:00"},
    {"dateTime", "2024-05-01T13:45:30-00:00", "date", "xs:date 2024-05-01Z"},
    {"string", "2024-02-29T23:59:59.9999999999", "dateTime", "xs:dateTime 2024-02-29T23:59:59.999999999"},
    {"date", "-0044-03-15Z", "gYear", "xs:gYear -0044Z"},
    {"date", "2024-02-29", "gMonthDay", "xs:gMonthDay --02-29"},
    {"date", "2024-02-29", "gMonth", "xs:gMonth --02"},
    {"string", "2024-05-01T10:00:00", "dateTimeStamp", "FORG0001: cannot cast '2024-05-01T10:00:00' to xs:dateTimeStamp"},
    {"string", "2024-05-01T10:00:00Z", "dateTimeStamp", "xs:dateTime 2024-05-01T10:00:00Z"},
    {"string", "2024-13-01T10:00:00Z", "dateTimeStamp", "FORG0001: cannot cast '2024-13-01T10:00:00Z' to xs:dateTimeStamp"},
    {"boolean", "true", "date", "XPTY0004: cannot cast xs:boolean to xs:date"},
    {"time", "10:00:00", "date", "XPTY0004: cannot cast xs:time to xs:date"},
    {"string", "2023-02-29", "date", "FORG0001: cannot cast '2023-02-29' to xs:date"},
    // durations
    {"yearMonthDuration", "P1Y2M", "dayTimeDuration", "xs:dayTimeDuration PT0S"},
    {"dayTimeDuration", "P1DT2H", "yearMonthDuration", "xs:yearMonthDuration P0M"},
    {"string", "P1D", "yearMonthDuration", "FORG0001: cannot cast 'P1D' to xs:yearMonthDuration"},
    {"string", "P1Y", "dayTimeDuration", "FORG0001: cannot cast 'P1Y' to xs:dayTimeDuration"},
    {"duration", "P1Y2M3DT4H", "yearMonthDuration", "xs:yearMonthDuration P1Y2M"},
    {"duration", "P1Y2M3DT4H", "dayTimeDuration", "xs:dayTimeDuration P3DT4H"},
    {"yearMonthDuration", "P14M", "duration", "xs:duration P1Y2M"},
    // binary
    {"string", "0A1b", "hexBinary", "xs:hexBinary 0A1B"},
    {"string", "ABC", "hexBinary", "FORG0001: cannot cast 'ABC' to xs:hexBinary"},
    {"string", "QUJD", "base64Binary", "xs:base64Binary QUJD"},
    {"string", "QUJ D", "base64Binary", "xs:base64Binary QUJD"},
    {"string", "QUJ", "base64Binary", "FORG0001: cannot cast 'QUJ' to xs:base64Binary"},
    {"string", "QR==", "base64Binary", "FORG0001: cannot cast 'QR==' to xs:base64Binary"},
    {"hexBinary", "414243", "base64Binary", "xs:base64Binary QUJD"},
    {"base64Binary", "QQ==", "hexBinary", "xs:hexBinary 41"},
    // forbidden targets
    {"string", "x", "anyAtomicType", "XPST0080: casting to xs:anyAtomicType is not permitted"},
    {"string", "x", "NOTATION", "XPST0080: casting to xs:NOTATION is not permitted"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cases, CastTable, ::testing::ValuesIn(CASES));

TEST(Cast, DecimalFromDoubleRoundTripsThroughString) {
    auto d = sv::cast_atomic(sv::Atomic::double_(0.1), sv::AtomicType::Decimal);
    ASSERT_TRUE(d);
    auto s = sv::cast_atomic(*d, sv::AtomicType::String);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->text(), "0.1000000000000000055511151231");
}

TEST(Cast, CastToStringSharesTheTextOfStringLikeValues) {
    auto v = sv::Atomic::untyped("abc");
    auto s = sv::cast_atomic(v, sv::AtomicType::String);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->shared_text().get(), v.shared_text().get());
}

TEST(Cast, TextHelpers) {
    EXPECT_EQ(sv::collapse_ws("  a \t\n b  "), "a b");
    EXPECT_EQ(sv::collapse_ws("a\xC2\xA0"
                              "b"),
              "a\xC2\xA0"
              "b");  // only four characters count
    EXPECT_TRUE(sv::is_xml_name("a:b", true));
    EXPECT_FALSE(sv::is_xml_name("a:b", false));
    EXPECT_FALSE(sv::is_xml_name("", true));
    EXPECT_FALSE(sv::is_xml_name("1a", true));
    EXPECT_EQ(sv::hex_decode(""), sv::Bytes{});
    EXPECT_FALSE(sv::hex_decode("0G"));
    EXPECT_EQ(sv::base64_decode("QQ=="), (sv::Bytes{0x41}));
    EXPECT_FALSE(sv::base64_decode("Q==="));
    EXPECT_FALSE(sv::base64_decode("QQ=A"));
    EXPECT_EQ(sv::base64_encode(sv::Bytes{1, 2}), "AQI=");
}

TEST(Cast, ResolveQNameLiteral) {
    sv::NamespaceBindings none;
    auto xs = sv::resolve_qname_literal(none, "xs:integer");
    ASSERT_TRUE(xs);
    EXPECT_EQ(xs->as_qname().ns, "http://www.w3.org/2001/XMLSchema");
    EXPECT_EQ(xs->as_qname().prefix, "xs");
    EXPECT_EQ(show(sv::resolve_qname_literal(none, "foo:bar")),
              "FONS0004: no namespace bound to prefix 'foo'");
    EXPECT_EQ(show(sv::resolve_qname_literal(none, " 1x ")), "FORG0001: invalid QName ' 1x '");
    sv::NamespaceBindings empty_default{{"", ""}, {"p", "urn:p"}};
    auto bar = sv::resolve_qname_literal(empty_default, "bar");
    ASSERT_TRUE(bar);
    EXPECT_FALSE(bar->as_qname().ns.has_value());
    auto pbar = sv::resolve_qname_literal(empty_default, "p:bar");
    ASSERT_TRUE(pbar);
    EXPECT_EQ(pbar->as_qname().ns, "urn:p");
    sv::NamespaceBindings with_default{{"", "urn:d"}};
    EXPECT_EQ(sv::resolve_qname_literal(with_default, "bar")->as_qname().ns, "urn:d");
}

}  // namespace
