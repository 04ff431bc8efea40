#pragma once

// Facets on each primitive family (XML Schema Part 2, 4.3): fixture types and values with their
// verdicts, written from the recommendation. Each type is a global simple type; each value is
// checked against it.

#include <cstdint>
#include <string_view>

namespace tovik_xsd::testing {

struct FacetType {
    std::string_view name;
    std::string_view definition;  // the content of <xs:simpleType name='...'>
};

struct FacetCase {
    std::string_view type;
    std::string_view value;
    bool valid;
};

inline constexpr FacetType FACET_TYPES[] = {
    // string family: lengths in characters, whitespace before the facets.
    {"s_len3", "<xs:restriction base='xs:string'><xs:length value='3'/></xs:restriction>"},
    {"s_min2max4",
     "<xs:restriction base='xs:string'><xs:minLength value='2'/><xs:maxLength value='4'/>"
     "</xs:restriction>"},
    {"s_collapse_len3",
     "<xs:restriction base='xs:string'><xs:whiteSpace value='collapse'/><xs:length value='3'/>"
     "</xs:restriction>"},
    {"s_pattern",
     "<xs:restriction base='xs:string'><xs:pattern value='[A-Z]{2}\\d+'/></xs:restriction>"},
    {"s_two_patterns",
     "<xs:restriction base='xs:string'><xs:pattern value='a+'/><xs:pattern value='b+'/>"
     "</xs:restriction>"},
    {"s_pattern_chain",
     "<xs:restriction base='s_pattern'><xs:pattern value='..1.*'/></xs:restriction>"},
    {"s_enum",
     "<xs:restriction base='xs:string'><xs:enumeration value='a'/><xs:enumeration value='b c'/>"
     "</xs:restriction>"},
    {"s_enum_narrow", "<xs:restriction base='s_enum'><xs:enumeration value='a'/></xs:restriction>"},
    {"tok_enum", "<xs:restriction base='xs:token'><xs:enumeration value='x y'/></xs:restriction>"},
    {"uri_maxlen", "<xs:restriction base='xs:anyURI'><xs:maxLength value='10'/></xs:restriction>"},
    // decimal family.
    {"d_digits",
     "<xs:restriction base='xs:decimal'><xs:totalDigits value='4'/><xs:fractionDigits value='2'/>"
     "</xs:restriction>"},
    {"d_range",
     "<xs:restriction base='xs:decimal'><xs:minInclusive value='-1.5'/><xs:maxExclusive "
     "value='10'/>"
     "</xs:restriction>"},
    {"d_enum",
     "<xs:restriction base='xs:decimal'><xs:enumeration value='1.0'/><xs:enumeration value='2.50'/>"
     "</xs:restriction>"},
    {"i_range",
     "<xs:restriction base='xs:integer'><xs:minExclusive value='0'/><xs:maxInclusive value='100'/>"
     "</xs:restriction>"},
    {"i_digits", "<xs:restriction base='xs:int'><xs:totalDigits value='2'/></xs:restriction>"},
    {"i_pattern",
     "<xs:restriction base='xs:integer'><xs:pattern value='\\d{3}'/></xs:restriction>"},
    // float and double.
    {"f_range",
     "<xs:restriction base='xs:float'><xs:minInclusive value='0'/><xs:maxInclusive value='1E3'/>"
     "</xs:restriction>"},
    {"db_enum",
     "<xs:restriction base='xs:double'><xs:enumeration value='INF'/><xs:enumeration value='1e0'/>"
     "</xs:restriction>"},
    // dates, times and durations.
    {"dt_range",
     "<xs:restriction base='xs:dateTime'><xs:minInclusive value='2020-01-01T00:00:00Z'/>"
     "<xs:maxExclusive value='2021-01-01T00:00:00Z'/></xs:restriction>"},
    {"date_min",
     "<xs:restriction base='xs:date'><xs:minExclusive value='2020-02-28'/></xs:restriction>"},
    {"time_max",
     "<xs:restriction base='xs:time'><xs:maxInclusive value='12:00:00'/></xs:restriction>"},
    {"gy_range",
     "<xs:restriction base='xs:gYear'><xs:minInclusive value='1999'/><xs:maxInclusive "
     "value='2001'/>"
     "</xs:restriction>"},
    {"dur_max",
     "<xs:restriction base='xs:duration'><xs:maxInclusive value='P1Y'/></xs:restriction>"},
    {"dur_enum",
     "<xs:restriction base='xs:duration'><xs:enumeration value='PT60M'/></xs:restriction>"},
    // boolean: pattern only.
    {"b_pattern",
     "<xs:restriction base='xs:boolean'><xs:pattern value='true|false'/></xs:restriction>"},
    // binary: lengths in octets.
    {"hex_len2", "<xs:restriction base='xs:hexBinary'><xs:length value='2'/></xs:restriction>"},
    {"b64_max3",
     "<xs:restriction base='xs:base64Binary'><xs:maxLength value='3'/></xs:restriction>"},
    // lists: lengths in items.
    {"l_int", "<xs:list itemType='xs:int'/>"},
    {"l_len2", "<xs:restriction base='l_int'><xs:length value='2'/></xs:restriction>"},
    {"l_min1", "<xs:restriction base='l_int'><xs:minLength value='1'/></xs:restriction>"},
    {"l_enum", "<xs:restriction base='l_int'><xs:enumeration value='1 2'/></xs:restriction>"},
    // unions: members in order, facets of the union on the accepted value.
    {"u_int_str", "<xs:union memberTypes='xs:int xs:string'/>"},
    {"u_int_date", "<xs:union memberTypes='xs:int xs:date'/>"},
    {"u_pattern", "<xs:restriction base='u_int_date'><xs:pattern value='\\d+'/></xs:restriction>"},
    {"u_enum",
     "<xs:restriction base='u_int_date'><xs:enumeration value='7'/><xs:enumeration "
     "value='2000-01-01'/>"
     "</xs:restriction>"},
};

inline constexpr FacetCase FACET_CASES[] = {
    {"s_len3", "abc", true},
    {"s_len3", "ab", false},
    {"s_len3", "\xC3\xA4\xC3\xB6\xC3\xBC", true},  // three characters, six bytes
    {"s_len3", " ab", true},
    {"s_min2max4", "a", false},
    {"s_min2max4", "ab", true},
    {"s_min2max4", "abcd", true},
    {"s_min2max4", "abcde", false},
    {"s_collapse_len3", "  abc  ", true},
    {"s_collapse_len3", "a  b", true},
    {"s_collapse_len3", "a b c", false},
    {"s_pattern", "AB12", true},
    {"s_pattern", "ab12", false},
    {"s_pattern", "AB", false},
    {"s_two_patterns", "bbb", true},
    {"s_two_patterns", "ab", false},
    {"s_pattern_chain", "AB1", true},
    {"s_pattern_chain", "AB21", false},
    {"s_pattern_chain", "Ab1", false},
    {"s_enum", "a", true},
    {"s_enum", "b c", true},
    {"s_enum", "b  c", false},
    {"s_enum", "c", false},
    {"s_enum_narrow", "a", true},
    {"s_enum_narrow", "b c", false},
    {"tok_enum", " x   y ", true},
    {"tok_enum", "xy", false},
    {"uri_maxlen", "http://a.b", true},
    {"uri_maxlen", "http://a.bc", false},
    {"d_digits", "12.34", true},
    {"d_digits", "12.345", false},
    {"d_digits", "123.45", false},
    {"d_digits", "0012.30", true},
    {"d_digits", "1234", true},
    {"d_range", "-1.5", true},
    {"d_range", "-1.51", false},
    {"d_range", "9.999", true},
    {"d_range", "10", false},
    {"d_range", "10.0", false},
    {"d_enum", "1", true},
    {"d_enum", "2.5", true},
    {"d_enum", "+01.000", true},
    {"d_enum", "2", false},
    {"i_range", "0", false},
    {"i_range", "1", true},
    {"i_range", "100", true},
    {"i_range", "101", false},
    {"i_range", "+007", true},
    {"i_digits", "99", true},
    {"i_digits", "100", false},
    {"i_digits", "-09", true},
    {"i_pattern", "123", true},
    {"i_pattern", "0123", false},
    {"f_range", "0", true},
    {"f_range", "-0.1", false},
    {"f_range", "1000", true},
    {"f_range", "1000.5", false},
    {"f_range", "NaN", false},
    {"db_enum", "INF", true},
    {"db_enum", "1.0", true},
    {"db_enum", "-INF", false},
    {"dt_range", "2020-06-01T12:00:00Z", true},
    {"dt_range", "2021-01-01T00:00:00Z", false},
    {"dt_range", "2020-12-31T23:00:00-02:00", false},
    {"dt_range", "2019-12-31T23:00:00-02:00", true},
    {"date_min", "2020-02-29", true},
    {"date_min", "2020-02-28", false},
    {"time_max", "12:00:00", true},
    {"time_max", "12:00:01", false},
    {"gy_range", "2000", true},
    {"gy_range", "2002", false},
    {"dur_max", "P11M", true},
    {"dur_max", "P13M", false},
    {"dur_max", "P365D", false},
    {"dur_enum", "PT1H", true},
    {"dur_enum", "PT3600S", true},
    {"dur_enum", "PT61M", false},
    {"b_pattern", "true", true},
    {"b_pattern", "1", false},
    {"hex_len2", "0AFF", true},
    {"hex_len2", "0AF", false},
    {"hex_len2", "0A", false},
    {"b64_max3", "AQID", true},
    {"b64_max3", "AQIDBA==", false},
    {"l_len2", "1 2", true},
    {"l_len2", " 1\t 2 ", true},
    {"l_len2", "1", false},
    {"l_len2", "1 x", false},
    {"l_min1", "", false},
    {"l_min1", "5", true},
    {"l_enum", "1  2", true},
    {"l_enum", "2 1", false},
    {"u_int_str", "12", true},
    {"u_int_str", "x", true},
    {"u_int_date", "x", false},
    {"u_pattern", "42", true},
    {"u_pattern", "2000-01-01", false},
    {"u_enum", "07", true},
    {"u_enum", "2000-01-01", true},
    {"u_enum", "8", false},
};

}  // namespace tovik_xsd::testing
