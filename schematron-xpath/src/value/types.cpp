// The built-in atomic types (names, derivation, instance tests) and the
// numbers of arithmetic and comparison.

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <tovik_common/text.hpp>

#include <schematron_xpath/value.hpp>
#include "text.hpp"

namespace schematron_xpath::value {

namespace {

struct TypeRow {
    std::string_view name;
    AtomicType::Code parent;
};

using T = AtomicType;

constexpr std::array<TypeRow, 46> TYPES = {{
    {"string", T::AnyAtomicType},
    {"normalizedString", T::String},
    {"token", T::NormalizedString},
    {"language", T::Token},
    {"Name", T::Token},
    {"NCName", T::Name},
    {"ID", T::NCName},
    {"IDREF", T::NCName},
    {"ENTITY", T::NCName},
    {"NMTOKEN", T::Token},
    {"boolean", T::AnyAtomicType},
    {"integer", T::Decimal},
    {"nonNegativeInteger", T::Integer},
    {"nonPositiveInteger", T::Integer},
    {"negativeInteger", T::NonPositiveInteger},
    {"positiveInteger", T::NonNegativeInteger},
    {"long", T::Integer},
    {"int", T::Long},
    {"short", T::Int},
    {"byte", T::Short},
    {"unsignedLong", T::NonNegativeInteger},
    {"unsignedInt", T::UnsignedLong},
    {"unsignedShort", T::UnsignedInt},
    {"unsignedByte", T::UnsignedShort},
    {"decimal", T::AnyAtomicType},
    {"double", T::AnyAtomicType},
    {"float", T::AnyAtomicType},
    {"date", T::AnyAtomicType},
    {"dateTime", T::AnyAtomicType},
    {"dateTimeStamp", T::DateTime},
    {"time", T::AnyAtomicType},
    {"duration", T::AnyAtomicType},
    {"yearMonthDuration", T::Duration},
    {"dayTimeDuration", T::Duration},
    {"gYear", T::AnyAtomicType},
    {"gYearMonth", T::AnyAtomicType},
    {"gMonth", T::AnyAtomicType},
    {"gMonthDay", T::AnyAtomicType},
    {"gDay", T::AnyAtomicType},
    {"hexBinary", T::AnyAtomicType},
    {"base64Binary", T::AnyAtomicType},
    {"anyURI", T::AnyAtomicType},
    {"untypedAtomic", T::AnyAtomicType},
    {"anyAtomicType", T::None},
    {"QName", T::AnyAtomicType},
    {"NOTATION", T::AnyAtomicType},
}};

constexpr Int128 pow2(int n) { return static_cast<Int128>(1) << n; }

}  // namespace

AtomicType AtomicType::from_name(std::string_view local_name) {
    for (std::size_t i = 0; i < TYPES.size(); ++i)
        if (TYPES[i].name == local_name) return AtomicType(static_cast<Code>(i));
    return AtomicType();
}

std::string_view AtomicType::local_name() const {
    return is_none() ? std::string_view() : TYPES[code_].name;
}

AtomicType AtomicType::parent() const {
    return is_none() ? AtomicType() : AtomicType(TYPES[code_].parent);
}

bool AtomicType::derived_from(AtomicType base) const {
    if (is_none() || base.is_none()) return false;
    AtomicType a = *this;
    while (true) {
        if (a == base) return true;
        if (a.code_ == AnyAtomicType) return false;
        a = a.parent();
    }
}

std::optional<std::pair<Int128, Int128>> detail::integer_bounds(AtomicType t) {
    constexpr Int128 MAX = std::numeric_limits<Int128>::max();
    constexpr Int128 MIN = std::numeric_limits<Int128>::min();
    switch (t.code()) {
        case T::NonNegativeInteger:
            return std::pair{Int128(0), MAX};
        case T::NonPositiveInteger:
            return std::pair{MIN, Int128(0)};
        case T::NegativeInteger:
            return std::pair{MIN, Int128(-1)};
        case T::PositiveInteger:
            return std::pair{Int128(1), MAX};
        case T::Long:
            return std::pair{-pow2(63), pow2(63) - 1};
        case T::Int:
            return std::pair{-pow2(31), pow2(31) - 1};
        case T::Short:
            return std::pair{Int128(-32768), Int128(32767)};
        case T::Byte:
            return std::pair{Int128(-128), Int128(127)};
        case T::UnsignedLong:
            return std::pair{Int128(0), pow2(64) - 1};
        case T::UnsignedInt:
            return std::pair{Int128(0), pow2(32) - 1};
        case T::UnsignedShort:
            return std::pair{Int128(0), Int128(65535)};
        case T::UnsignedByte:
            return std::pair{Int128(0), Int128(255)};
        default:
            return std::nullopt;
    }
}

bool AtomicType::matches(const Atomic& v) const {
    AtomicKind k = v.kind();
    switch (code_) {
        case String:
        case NormalizedString:
        case Token:
        case Language:
        case Name:
        case NCName:
        case Id:
        case IdRef:
        case Entity:
        case NmToken:
            return k == AtomicKind::String;
        case Boolean:
            return k == AtomicKind::Boolean;
        case Integer:
            return k == AtomicKind::Integer;
        case NonNegativeInteger:
        case NonPositiveInteger:
        case NegativeInteger:
        case PositiveInteger:
        case Long:
        case Int:
        case Short:
        case Byte:
        case UnsignedLong:
        case UnsignedInt:
        case UnsignedShort:
        case UnsignedByte: {
            if (k != AtomicKind::Integer) return false;
            auto b = detail::integer_bounds(*this);
            return v.as_integer() >= b->first && v.as_integer() <= b->second;
        }
        case Decimal:
            return k == AtomicKind::Integer || k == AtomicKind::Decimal;
        case Double:
            return k == AtomicKind::Double;
        case Float:
            return k == AtomicKind::Float;
        case Date:
            return k == AtomicKind::Date;
        case DateTime:
            return k == AtomicKind::DateTime;
        case DateTimeStamp: {
            if (k != AtomicKind::DateTime) return false;
            auto split = split_tz(tovik_common::text::trim(v.text()));
            return split && split->tz.has_value();
        }
        case Time:
            return k == AtomicKind::Time;
        case Duration:
            return v.is_duration();
        case YearMonthDuration:
            return k == AtomicKind::YearMonthDuration;
        case DayTimeDuration:
            return k == AtomicKind::DayTimeDuration;
        case GYear:
            return k == AtomicKind::GYear;
        case GYearMonth:
            return k == AtomicKind::GYearMonth;
        case GMonth:
            return k == AtomicKind::GMonth;
        case GMonthDay:
            return k == AtomicKind::GMonthDay;
        case GDay:
            return k == AtomicKind::GDay;
        case HexBinary:
            return k == AtomicKind::HexBinary;
        case Base64Binary:
            return k == AtomicKind::Base64Binary;
        case AnyUri:
            return k == AtomicKind::AnyUri;
        case UntypedAtomic:
            return k == AtomicKind::UntypedAtomic;
        case AnyAtomicType:
            return true;
        case QName:
            return k == AtomicKind::QName;
        case Notation:
        case None:
            return false;
    }
    return false;
}

// ---------------------------------------------------------------------------
// Numbers

double Num::as_f64() const {
    switch (kind()) {
        case Kind::Integer:
            return static_cast<double>(as_integer());
        case Kind::Decimal:
            return as_decimal().to_f64();
        case Kind::Float:
            return static_cast<double>(as_float());
        case Kind::Double:
            return as_double();
    }
    return std::nan("");
}

Atomic Num::to_atomic() const {
    switch (kind()) {
        case Kind::Integer:
            return Atomic::integer(as_integer());
        case Kind::Decimal:
            return Atomic::decimal(as_decimal());
        case Kind::Float:
            return Atomic::float_(as_float());
        case Kind::Double:
            break;
    }
    return Atomic::double_(as_double());
}

namespace {
// The wide floating-point grammar of untyped operands: sign, digits with one
// optional point, optional exponent, or inf / infinity / nan in any case.
std::optional<double> parse_loose_double(std::string_view t) {
    std::string_view body = t;
    bool neg = false;
    if (!body.empty() && (body[0] == '+' || body[0] == '-')) {
        neg = body[0] == '-';
        body.remove_prefix(1);
    }
    std::string lower;
    for (char c : body) lower.push_back(static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c));
    if (lower == "inf" || lower == "infinity")
        return neg ? -std::numeric_limits<double>::infinity()
                   : std::numeric_limits<double>::infinity();
    if (lower == "nan") return std::numeric_limits<double>::quiet_NaN();
    if (body.empty() || body[0] == '+' || body[0] == '-') return std::nullopt;
    if (!valid_number_lex(body, true)) return std::nullopt;
    auto v = parse_double_lex(body);
    if (!v) return std::nullopt;
    return neg ? -*v : *v;
}
}  // namespace

Result<Num> to_num(const Atomic& value) {
    switch (value.kind()) {
        case AtomicKind::Integer:
            return Num::integer(value.as_integer());
        case AtomicKind::Decimal:
            return Num::decimal(value.as_decimal());
        case AtomicKind::Float:
            return Num::float_(value.as_float());
        case AtomicKind::Double:
            return Num::double_(value.as_double());
        case AtomicKind::UntypedAtomic: {
            auto d = parse_loose_double(tovik_common::text::trim(value.text()));
            if (!d)
                return std::unexpected(
                    Error("FORG0001", fmt::format("cannot cast '{}' to number", value.text())));
            return Num::double_(*d);
        }
        default:
            return std::unexpected(
                Error("XPTY0004", fmt::format("{} used in numeric operation", value.type_name())));
    }
}

Result<value::Decimal> num_to_dec(const Num& n) {
    switch (n.kind()) {
        case Num::Kind::Decimal:
            return n.as_decimal();
        case Num::Kind::Integer: {
            auto d = value::Decimal::from_i128(n.as_integer());
            if (!d)
                return std::unexpected(Error("FOCA0001", "integer not representable as decimal"));
            return *d;
        }
        case Num::Kind::Float: {
            auto d = value::Decimal::from_f32_shortest(n.as_float());
            if (!d) return std::unexpected(Error("FOCA0001", "float not representable as decimal"));
            return *d;
        }
        case Num::Kind::Double:
            break;
    }
    auto d = value::Decimal::from_f64_shortest(n.as_double());
    if (!d) return std::unexpected(Error("FOCA0001", "double not representable as decimal"));
    return *d;
}

}  // namespace schematron_xpath::value
