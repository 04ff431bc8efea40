#pragma once

// The built-in datatypes of XML Schema 1.0 (Part 2): the 46 built-in types as
// type components of every schema, their lookups, the two white-space
// operations and the computed values that lexical checks produce.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "tovik_xsd/schemas_internals.hpp"

namespace tovik_xsd::datatypes {

using schemas_internals::Schema;

// Built-in type numbers.
inline constexpr std::uint32_t XS_STRING = 1;
inline constexpr std::uint32_t XS_NORMALIZED_STRING = 2;
inline constexpr std::uint32_t XS_DECIMAL = 3;
inline constexpr std::uint32_t XS_TIME = 4;
inline constexpr std::uint32_t XS_GDAY = 5;
inline constexpr std::uint32_t XS_GMONTH = 6;
inline constexpr std::uint32_t XS_GMONTHDAY = 7;
inline constexpr std::uint32_t XS_GYEAR = 8;
inline constexpr std::uint32_t XS_GYEARMONTH = 9;
inline constexpr std::uint32_t XS_DATE = 10;
inline constexpr std::uint32_t XS_DATETIME = 11;
inline constexpr std::uint32_t XS_DURATION = 12;
inline constexpr std::uint32_t XS_FLOAT = 13;
inline constexpr std::uint32_t XS_DOUBLE = 14;
inline constexpr std::uint32_t XS_BOOLEAN = 15;
inline constexpr std::uint32_t XS_TOKEN = 16;
inline constexpr std::uint32_t XS_LANGUAGE = 17;
inline constexpr std::uint32_t XS_NMTOKEN = 18;
inline constexpr std::uint32_t XS_NMTOKENS = 19;
inline constexpr std::uint32_t XS_NAME = 20;
inline constexpr std::uint32_t XS_QNAME = 21;
inline constexpr std::uint32_t XS_NCNAME = 22;
inline constexpr std::uint32_t XS_ID = 23;
inline constexpr std::uint32_t XS_IDREF = 24;
inline constexpr std::uint32_t XS_IDREFS = 25;
inline constexpr std::uint32_t XS_ENTITY = 26;
inline constexpr std::uint32_t XS_ENTITIES = 27;
inline constexpr std::uint32_t XS_NOTATION = 28;
inline constexpr std::uint32_t XS_ANYURI = 29;
inline constexpr std::uint32_t XS_INTEGER = 30;
inline constexpr std::uint32_t XS_NON_POSITIVE_INTEGER = 31;
inline constexpr std::uint32_t XS_NEGATIVE_INTEGER = 32;
inline constexpr std::uint32_t XS_NON_NEGATIVE_INTEGER = 33;
inline constexpr std::uint32_t XS_POSITIVE_INTEGER = 34;
inline constexpr std::uint32_t XS_INT = 35;
inline constexpr std::uint32_t XS_UNSIGNED_INT = 36;
inline constexpr std::uint32_t XS_LONG = 37;
inline constexpr std::uint32_t XS_UNSIGNED_LONG = 38;
inline constexpr std::uint32_t XS_SHORT = 39;
inline constexpr std::uint32_t XS_UNSIGNED_SHORT = 40;
inline constexpr std::uint32_t XS_BYTE = 41;
inline constexpr std::uint32_t XS_UNSIGNED_BYTE = 42;
inline constexpr std::uint32_t XS_HEXBINARY = 43;
inline constexpr std::uint32_t XS_BASE64BINARY = 44;
inline constexpr std::uint32_t XS_ANYTYPE = 45;
inline constexpr std::uint32_t XS_ANYSIMPLETYPE = 46;

// The four blanks of XML: space, tab, line feed and carriage return.
inline constexpr bool is_blank_char(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// White-space modes.
inline constexpr std::uint32_t WS_UNKNOWN = 0;
inline constexpr std::uint32_t WS_PRESERVE = 1;
inline constexpr std::uint32_t WS_REPLACE = 2;
inline constexpr std::uint32_t WS_COLLAPSE = 3;

// An arbitrary-precision decimal in normal form: sign, integral digits without
// leading zeros ("0" when none), ".", fractional digits without trailing zeros
// ("0" when none). 12 is "+12.0".
struct SchemaValDecimal {
    std::string digits;
    std::uint32_t integral_places = 1;
    std::uint32_t fractional_places = 1;

    static SchemaValDecimal from_integer(std::int64_t n);
    bool is_integer() const;
    std::uint32_t significant_digit_count() const;
    // -1, 0 or 1.
    static int compare(const SchemaValDecimal& x, const SchemaValDecimal& y);
    int compare_with_integer(std::int64_t n) const;
};

struct DateRecord {
    std::int64_t year = 0;
    double second = 0;
    std::uint32_t month = 0;
    std::uint32_t day = 0;
    std::uint32_t hour = 0;
    std::uint32_t minute = 0;
    std::int32_t tz_offset = 0;  // minutes east of UTC
    bool has_tz = false;
};

struct ValString {
    std::string text;
    std::uint32_t type = XS_STRING;
};
struct ValDecimal {
    SchemaValDecimal dec;
    std::uint32_t type = XS_DECIMAL;
};
struct ValDateTime {
    DateRecord date;
    std::uint32_t type = XS_DATETIME;
};
struct ValDuration {
    std::int64_t months = 0;
    std::int64_t days = 0;
    double seconds = 0;
};
struct ValQName {
    std::string local;
    std::optional<std::string> ns;
    std::uint32_t type = XS_QNAME;
};
struct ValHexBinary {
    std::string digits;
    std::uint32_t octets = 0;
};
struct ValBase64Binary {
    std::string text;
    std::uint32_t octets = 0;
};
struct ValFloat {
    float value = 0;
};
struct ValDouble {
    double value = 0;
};
struct ValBoolean {
    bool value = false;
};

// A computed value; the variant index is the value's tag (0 String ... 9 Boolean).
struct SchemaVal {
    std::variant<ValString, ValDecimal, ValDateTime, ValDuration, ValQName, ValHexBinary,
                 ValBase64Binary, ValFloat, ValDouble, ValBoolean>
        v;
    // The built-in type number of the value (fixed numbers for the untyped variants).
    std::uint32_t type() const;
};

using ValueList = std::vector<SchemaVal>;

// Fills a fresh schema with the 46 built-in types (type ids 1 to 46).
void init_types(Schema& schema);
// The type id of a built-in type number, 0 when there is none.
std::uint32_t get_builtin_type(const Schema& schema, std::uint32_t number);
// The built-in type of that local name in the XML Schema namespace; 0 otherwise.
std::uint32_t get_predefined_type(const Schema& schema, std::string_view local,
                                  std::optional<std::string_view> ns);
// The white-space mode that a built-in type number applies before parsing.
std::uint32_t builtin_whitespace(std::uint32_t number);

// Tab, line feed and carriage return become spaces. Gives `text` itself when it has none of
// them, else a view of `buffer`.
std::string_view whitespace_replace(std::string_view text, std::string& buffer);
// Blanks at both ends removed, inner runs of blanks become one space. Gives a slice of `text`
// when no copy is needed, else a view of `buffer`.
std::string_view collapse_string(std::string_view text, std::string& buffer);
std::string collapse_string(std::string_view text);

SchemaVal dup_val(const SchemaVal& value);
// A deep copy; none when a value carries the number of NMTOKENS, IDREFS, ENTITIES or anyType.
std::optional<ValueList> copy_value(const ValueList& values);

}  // namespace tovik_xsd::datatypes
