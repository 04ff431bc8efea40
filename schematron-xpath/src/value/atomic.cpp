// Atomic values, their factories and payload access, the error record, and the
// built-in atomic type table.

#include <fmt/format.h>
#include <array>

#include <schematron_xpath/value.hpp>
#include <tovik_common/fatal.hpp>

namespace schematron_xpath::value {

SharedText make_shared_text(std::string_view text) {
    // The empty text is asked for often (an absent argument); one is shared.
    static const SharedText EMPTY = std::make_shared<const std::string>();
    if (text.empty()) return EMPTY;
    return std::make_shared<const std::string>(text);
}

std::string Error::display() const { return fmt::format("{}: {}", code, message); }

Error forg(std::string_view text, std::string_view type_local_name) {
    return Error("FORG0001", fmt::format("cannot cast '{}' to xs:{}", text, type_local_name));
}

Error xpty(AtomicKind kind, std::string_view type_local_name) {
    return Error("XPTY0004",
                 fmt::format("cannot cast {} to xs:{}", type_name(kind), type_local_name));
}

std::string_view type_name(AtomicKind kind) {
    static constexpr std::array<std::string_view, 22> NAMES = {"xs:string",
                                                               "xs:untypedAtomic",
                                                               "xs:anyURI",
                                                               "xs:boolean",
                                                               "xs:integer",
                                                               "xs:decimal",
                                                               "xs:double",
                                                               "xs:float",
                                                               "xs:date",
                                                               "xs:dateTime",
                                                               "xs:time",
                                                               "xs:duration",
                                                               "xs:yearMonthDuration",
                                                               "xs:dayTimeDuration",
                                                               "xs:gYear",
                                                               "xs:gYearMonth",
                                                               "xs:gMonth",
                                                               "xs:gMonthDay",
                                                               "xs:gDay",
                                                               "xs:hexBinary",
                                                               "xs:base64Binary",
                                                               "xs:QName"};
    return NAMES[static_cast<std::size_t>(kind)];
}

// ---------------------------------------------------------------------------
// Factories

Atomic Atomic::string(std::string_view text) { return string(make_shared_text(text)); }
Atomic Atomic::string(SharedText text) { return Atomic(AtomicKind::String, std::move(text)); }
Atomic Atomic::untyped(std::string_view text) { return untyped(make_shared_text(text)); }
Atomic Atomic::untyped(SharedText text) {
    return Atomic(AtomicKind::UntypedAtomic, std::move(text));
}
Atomic Atomic::any_uri(std::string_view text) { return any_uri(make_shared_text(text)); }
Atomic Atomic::any_uri(SharedText text) { return Atomic(AtomicKind::AnyUri, std::move(text)); }
Atomic Atomic::boolean(bool value) {
    Atomic a(AtomicKind::Boolean);
    a.plain_.boolean = value;
    return a;
}
Atomic Atomic::integer(Int128 value) {
    Atomic a(AtomicKind::Integer);
    a.plain_.integer = value;
    return a;
}
Atomic Atomic::decimal(Decimal value) {
    Atomic a(AtomicKind::Decimal);
    a.plain_.decimal = value;
    return a;
}
Atomic Atomic::double_(double value) {
    Atomic a(AtomicKind::Double);
    a.plain_.f64 = value;
    return a;
}
Atomic Atomic::float_(float value) {
    Atomic a(AtomicKind::Float);
    a.plain_.f32 = value;
    return a;
}

Atomic Atomic::temporal(AtomicKind kind, std::string text) {
    switch (kind) {
        case AtomicKind::Date:
        case AtomicKind::DateTime:
        case AtomicKind::Time:
        case AtomicKind::GYear:
        case AtomicKind::GYearMonth:
        case AtomicKind::GMonth:
        case AtomicKind::GMonthDay:
        case AtomicKind::GDay:
            return Atomic(kind, std::move(text));
        default:
            tovik_common::fatal("Atomic::temporal called with a kind that holds no temporal text");
    }
}

Atomic Atomic::duration(std::int64_t months, double seconds) {
    Atomic a(AtomicKind::Duration);
    a.plain_.duration = DurationVal{months, seconds};
    return a;
}
Atomic Atomic::year_month_duration(std::int64_t months) {
    Atomic a(AtomicKind::YearMonthDuration);
    a.plain_.duration = DurationVal{months, 0};
    return a;
}
Atomic Atomic::day_time_duration(double seconds) {
    Atomic a(AtomicKind::DayTimeDuration);
    a.plain_.duration = DurationVal{0, seconds};
    return a;
}
Atomic Atomic::hex_binary(Bytes bytes) { return Atomic(AtomicKind::HexBinary, std::move(bytes)); }
Atomic Atomic::base64_binary(Bytes bytes) {
    return Atomic(AtomicKind::Base64Binary, std::move(bytes));
}
Atomic Atomic::qname(std::optional<std::string> ns, std::optional<std::string> prefix,
                     std::string local) {
    return Atomic(AtomicKind::QName, std::make_unique<QNameVal>(QNameVal{
                                         std::move(local), std::move(ns), std::move(prefix)}));
}

void Atomic::copy_from(const Atomic& other) {
    switch (slot_of(kind_)) {
        case Slot::Plain:
            ::new (&plain_) Plain(other.plain_);
            break;
        case Slot::Text:
            ::new (&text_) SharedText(other.text_);
            break;
        case Slot::Temporal:
            ::new (&temporal_) std::string(other.temporal_);
            break;
        case Slot::Bytes:
            ::new (&bytes_) Bytes(other.bytes_);
            break;
        case Slot::QName:
            ::new (&qname_) std::unique_ptr<QNameVal>(std::make_unique<QNameVal>(*other.qname_));
            break;
    }
}

void Atomic::wrong_payload(const char* what) {
    tovik_common::fatal(fmt::format("Atomic: payload {} asked of a value of another kind", what));
}

void XItem::wrong_kind(const char* what) {
    tovik_common::fatal(fmt::format("XItem: {} asked of an item that holds none", what));
}

// ---------------------------------------------------------------------------
// Kind groups and payload access

bool Atomic::is_temporal_text() const { return slot_of(kind_) == Slot::Temporal; }

bool Atomic::as_bool() const {
    if (kind_ != AtomicKind::Boolean) wrong_payload("boolean");
    return plain_.boolean;
}
Int128 Atomic::as_integer() const {
    if (kind_ != AtomicKind::Integer) wrong_payload("integer");
    return plain_.integer;
}
const Decimal& Atomic::as_decimal() const {
    if (kind_ != AtomicKind::Decimal) wrong_payload("decimal");
    return plain_.decimal;
}
double Atomic::as_double() const {
    if (kind_ != AtomicKind::Double) wrong_payload("double");
    return plain_.f64;
}
float Atomic::as_float() const {
    if (kind_ != AtomicKind::Float) wrong_payload("float");
    return plain_.f32;
}
DurationVal Atomic::as_duration() const {
    if (!is_duration()) wrong_payload("duration");
    return plain_.duration;
}
const Bytes& Atomic::bytes() const {
    if (slot_of(kind_) != Slot::Bytes) wrong_payload("bytes");
    return bytes_;
}
const QNameVal& Atomic::as_qname() const {
    if (slot_of(kind_) != Slot::QName) wrong_payload("QName");
    return *qname_;
}

SharedText Atomic::to_xpath_string_shared() const {
    if (slot_of(kind_) == Slot::Text) return text_;
    return std::make_shared<const std::string>(to_xpath_string());
}

}  // namespace schematron_xpath::value
