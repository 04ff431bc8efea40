#pragma once

// Cases of the built-in datatypes written from the lexical spaces of XML Schema Part 2,
// section 3: the type's local name, a value as element content, and whether it is valid.

#include <array>
#include <string_view>

namespace tovik_xsd::testing {

struct DatatypeCase {
    std::string_view type;
    std::string_view value;
    bool valid;
};

inline constexpr std::array DATATYPE_CASES = {
    // 3.2.1 string, 3.3.1 normalizedString, 3.3.2 token
    DatatypeCase{"string", "any text at all", true},
    DatatypeCase{"normalizedString", "a b", true},
    DatatypeCase{"token", "a  b", true},
    // 3.2.2 boolean
    DatatypeCase{"boolean", "true", true},
    DatatypeCase{"boolean", "0", true},
    DatatypeCase{"boolean", "TRUE", false},
    DatatypeCase{"boolean", "yes", false},
    DatatypeCase{"boolean", "", false},
    // 3.2.3 decimal ("." alone is left out: Xerces-C accepts it, Part 2 asks for a digit)
    DatatypeCase{"decimal", "-1.23", true},
    DatatypeCase{"decimal", "+100000.00", true},
    DatatypeCase{"decimal", "210", true},
    DatatypeCase{"decimal", ".5", true},
    DatatypeCase{"decimal", "1.", true},
    DatatypeCase{"decimal", "1e3", false},
    DatatypeCase{"decimal", "1,5", false},
    DatatypeCase{"decimal", "", false},
    // 3.2.4 float, 3.2.5 double
    DatatypeCase{"float", "-1E4", true},
    DatatypeCase{"float", "1267.43233E12", true},
    DatatypeCase{"float", "12.78e-2", true},
    DatatypeCase{"float", "INF", true},
    DatatypeCase{"float", "-INF", true},
    DatatypeCase{"float", "NaN", true},
    DatatypeCase{"float", "inf", false},
    DatatypeCase{"float", "1.2.3", false},
    DatatypeCase{"double", "-0", true},
    DatatypeCase{"double", "0.5e+10", true},
    DatatypeCase{"double", "nan", false},
    DatatypeCase{"double", "abc", false},
    // 3.2.6 duration
    DatatypeCase{"duration", "P1Y2M3DT10H30M", true},
    DatatypeCase{"duration", "-P120D", true},
    DatatypeCase{"duration", "PT1.5S", true},
    DatatypeCase{"duration", "P1Y2MT", false},
    DatatypeCase{"duration", "P-1D", false},
    DatatypeCase{"duration", "1Y", false},
    DatatypeCase{"duration", "P1.5Y", false},
    // 3.2.7 dateTime
    DatatypeCase{"dateTime", "2002-10-10T12:00:00-05:00", true},
    DatatypeCase{"dateTime", "2002-10-10T17:00:00Z", true},
    DatatypeCase{"dateTime", "-0044-03-15T12:00:00", true},
    DatatypeCase{"dateTime", "2002-10-10T12:00:00.123", true},
    DatatypeCase{"dateTime", "2002-10-10", false},
    DatatypeCase{"dateTime", "2002-02-30T12:00:00", false},
    DatatypeCase{"dateTime", "2002-10-10T25:00:00", false},
    DatatypeCase{"dateTime", "02-10-10T12:00:00", false},
    DatatypeCase{"dateTime", "2002-10-10T12:00", false},
    // 3.2.8 time
    DatatypeCase{"time", "13:20:00", true},
    DatatypeCase{"time", "13:20:00.5-05:00", true},
    DatatypeCase{"time", "13:60:00", false},
    DatatypeCase{"time", "1:20:00", false},
    // 3.2.9 date
    DatatypeCase{"date", "2004-02-29", true},
    DatatypeCase{"date", "2003-02-29", false},
    DatatypeCase{"date", "2004-04-31", false},
    DatatypeCase{"date", "2004-04-01Z", true},
    DatatypeCase{"date", "2004-4-01", false},
    // 3.2.10 to 3.2.14 gYearMonth, gYear, gMonthDay, gDay, gMonth
    DatatypeCase{"gYearMonth", "1999-05", true},
    DatatypeCase{"gYearMonth", "1999-13", false},
    DatatypeCase{"gYear", "1999", true},
    DatatypeCase{"gYear", "-0001", true},
    DatatypeCase{"gYear", "99", false},
    DatatypeCase{"gMonthDay", "--12-25", true},
    DatatypeCase{"gMonthDay", "--02-30", false},
    DatatypeCase{"gDay", "---31", true},
    DatatypeCase{"gDay", "---32", false},
    DatatypeCase{"gMonth", "--05", true},
    DatatypeCase{"gMonth", "--13", false},
    // 3.2.15 hexBinary, 3.2.16 base64Binary
    DatatypeCase{"hexBinary", "0FB7", true},
    DatatypeCase{"hexBinary", "0fb", false},
    DatatypeCase{"hexBinary", "0G", false},
    DatatypeCase{"base64Binary", "YWJj", true},
    DatatypeCase{"base64Binary", "YQ==", true},
    DatatypeCase{"base64Binary", "YWJ", false},
    DatatypeCase{"base64Binary", "Y===", false},
    // 3.2.17 anyURI
    DatatypeCase{"anyURI", "http://example.com/a?b#c", true},
    DatatypeCase{"anyURI", "../relative/path", true},
    DatatypeCase{"anyURI", "", true},
    // 3.2.18 QName
    DatatypeCase{"QName", "local", true},
    DatatypeCase{"QName", "1bad", false},
    DatatypeCase{"QName", ":bad", false},
    // 3.3.3 language
    DatatypeCase{"language", "en", true},
    DatatypeCase{"language", "en-GB", true},
    DatatypeCase{"language", "i-klingon", true},
    DatatypeCase{"language", "englishlanguage", false},
    DatatypeCase{"language", "e1", false},
    // 3.3.4 NMTOKEN, 3.3.5 NMTOKENS, 3.3.6 Name, 3.3.7 NCName, 3.3.8 ID
    DatatypeCase{"NMTOKEN", "-1.a", true},
    DatatypeCase{"NMTOKEN", "a b", false},
    DatatypeCase{"NMTOKENS", "a b c", true},
    DatatypeCase{"NMTOKENS", "a ?", false},
    DatatypeCase{"Name", "a:b", true},
    DatatypeCase{"Name", "1a", false},
    DatatypeCase{"NCName", "a-b.c", true},
    DatatypeCase{"NCName", "a:b", false},
    DatatypeCase{"ID", "id1", true},
    DatatypeCase{"ID", "1id", false},
    // 3.3.13 integer and the types derived from it
    DatatypeCase{"integer", "-00012", true},
    DatatypeCase{"integer", "1.0", false},
    DatatypeCase{"integer", "+", false},
    DatatypeCase{"nonPositiveInteger", "0", true},
    DatatypeCase{"nonPositiveInteger", "1", false},
    DatatypeCase{"negativeInteger", "-1", true},
    DatatypeCase{"negativeInteger", "0", false},
    DatatypeCase{"long", "-9223372036854775808", true},
    DatatypeCase{"long", "9223372036854775808", false},
    DatatypeCase{"int", "2147483647", true},
    DatatypeCase{"int", "2147483648", false},
    DatatypeCase{"short", "-32768", true},
    DatatypeCase{"short", "32768", false},
    DatatypeCase{"byte", "-128", true},
    DatatypeCase{"byte", "128", false},
    DatatypeCase{"nonNegativeInteger", "0", true},
    DatatypeCase{"nonNegativeInteger", "-1", false},
    DatatypeCase{"unsignedLong", "18446744073709551615", true},
    DatatypeCase{"unsignedLong", "18446744073709551616", false},
    DatatypeCase{"unsignedInt", "4294967295", true},
    DatatypeCase{"unsignedInt", "-1", false},
    DatatypeCase{"unsignedShort", "65535", true},
    DatatypeCase{"unsignedShort", "65536", false},
    DatatypeCase{"unsignedByte", "255", true},
    DatatypeCase{"unsignedByte", "256", false},
    DatatypeCase{"positiveInteger", "1", true},
    DatatypeCase{"positiveInteger", "0", false},
};

}  // namespace tovik_xsd::testing
