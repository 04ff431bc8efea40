#pragma once

// The XPath 2.0 value model of the Schematron engine: atomic values with their
// lexical and canonical forms, casting, arithmetic, comparison and effective
// boolean value, and the error record of the whole XPath engine.
//
// The model is thin: one value kind per primitive type (and one per duration
// subtype). A derived type (xs:token, xs:int ...) exists only as an AtomicType
// that casts check against and instance tests test; values never remember it.
// There is no implicit time zone: a date, dateTime or time without one counts
// as UTC wherever instants are compared or subtracted.

#include <compare>
#include <cstdint>
#include <expected>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <schematron_xpath/decimal.hpp>

namespace schematron_xml {
class Document;
}

namespace schematron_xpath::value {

using decimal::Decimal;
using decimal::Int128;
using decimal::UInt128;

// Immutable UTF-8 text shared by every copy through an atomic reference count.
using SharedText = std::shared_ptr<const std::string>;
SharedText make_shared_text(std::string_view text);

// Node id of the XML tree of the Schematron engine (schematron_xml::NodeId;
// ascending order is document order).
using NodeId = std::uint32_t;

// ---------------------------------------------------------------------------
// Errors

// One error of the XPath engine: an eight-character W3C code ("XPTY0004") and an
// English message in lower case without a final period.
struct Error {
    std::string code;
    std::string message;

    Error(std::string_view code_, std::string message_)
        : code(code_), message(std::move(message_)) {}
    // "{code}: {message}"
    std::string display() const;
    friend bool operator==(const Error&, const Error&) = default;
};

template <typename T>
using Result = std::expected<T, Error>;

// FORG0001 "cannot cast '{text}' to xs:{type_local_name}"
Error forg(std::string_view text, std::string_view type_local_name);

// ---------------------------------------------------------------------------
// Atomic values

// The 22 value kinds, in their fixed order.
enum class AtomicKind : std::uint8_t {
    String,
    UntypedAtomic,
    AnyUri,
    Boolean,
    Integer,
    Decimal,
    Double,
    Float,
    Date,
    DateTime,
    Time,
    Duration,
    YearMonthDuration,
    DayTimeDuration,
    GYear,
    GYearMonth,
    GMonth,
    GMonthDay,
    GDay,
    HexBinary,
    Base64Binary,
    QName,
};

// "xs:string" ... "xs:QName"
std::string_view type_name(AtomicKind kind);
// XPTY0004 "cannot cast {type_name(kind)} to xs:{type_local_name}"
Error xpty(AtomicKind kind, std::string_view type_local_name);

struct QNameVal {
    std::string local;
    std::optional<std::string> ns;
    std::optional<std::string> prefix;
    friend bool operator==(const QNameVal&, const QNameVal&) = default;
};

// Months and seconds of a duration (an xs:yearMonthDuration has seconds 0, an
// xs:dayTimeDuration months 0).
struct DurationVal {
    std::int64_t months = 0;
    double seconds = 0;
};

using Bytes = std::vector<std::uint8_t>;

class Atomic {
  public:
    // Factories, one per kind.
    static Atomic string(std::string_view text);
    static Atomic string(SharedText text);
    static Atomic untyped(std::string_view text);
    static Atomic untyped(SharedText text);
    static Atomic any_uri(std::string_view text);
    static Atomic any_uri(SharedText text);
    static Atomic boolean(bool value);
    static Atomic integer(Int128 value);
    static Atomic decimal(Decimal value);
    static Atomic double_(double value);
    static Atomic float_(float value);
    // Date, dateTime, time and the five Gregorian kinds hold their text (the
    // canonical form when made by a cast or by arithmetic); it is parsed on use.
    static Atomic temporal(AtomicKind kind, std::string text);
    static Atomic duration(std::int64_t months, double seconds);
    static Atomic year_month_duration(std::int64_t months);
    static Atomic day_time_duration(double seconds);
    static Atomic hex_binary(Bytes bytes);
    static Atomic base64_binary(Bytes bytes);
    static Atomic qname(std::optional<std::string> ns, std::optional<std::string> prefix,
                        std::string local);

    Atomic(const Atomic& other) : kind_(other.kind_) {
        if (slot_of(kind_) == Slot::Plain) {
            ::new (&plain_) Plain(other.plain_);
        } else {
            copy_from(other);
        }
    }
    Atomic(Atomic&& other) noexcept : kind_(other.kind_) { move_from(other); }
    Atomic& operator=(const Atomic& other) {
        if (this != &other) {
            Atomic copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    Atomic& operator=(Atomic&& other) noexcept {
        if (this != &other) {
            destroy();
            kind_ = other.kind_;
            move_from(other);
        }
        return *this;
    }
    ~Atomic() { destroy(); }

    AtomicKind kind() const { return kind_; }
    // "xs:" and the kind's name.
    std::string_view type_name() const { return value::type_name(kind_); }

    bool is_string_like() const {  // string, untypedAtomic, anyURI
        return kind_ <= AtomicKind::AnyUri;
    }
    bool is_numeric() const {  // integer, decimal, double, float
        return kind_ >= AtomicKind::Integer && kind_ <= AtomicKind::Float;
    }
    bool is_duration() const {  // duration and its two subtypes
        return kind_ >= AtomicKind::Duration && kind_ <= AtomicKind::DayTimeDuration;
    }
    bool is_temporal_text() const;  // date, dateTime, time, the five Gregorian kinds

    // Payload access; asking for the payload of another kind is a programming error.
    const SharedText& shared_text() const {  // string, untypedAtomic, anyURI
        if (slot_of(kind_) != Slot::Text) wrong_payload("shared text");
        return text_;
    }
    std::string_view text() const {  // the above and the temporal texts
        if (slot_of(kind_) == Slot::Text) return *text_;
        if (slot_of(kind_) != Slot::Temporal) wrong_payload("text");
        return temporal_;
    }
    bool as_bool() const;
    Int128 as_integer() const;
    const Decimal& as_decimal() const;
    double as_double() const;
    float as_float() const;
    DurationVal as_duration() const;  // any duration kind, missing count 0
    const Bytes& bytes() const;       // hexBinary, base64Binary
    const QNameVal& as_qname() const;

    // The string value: the result of a cast to xs:string.
    std::string to_xpath_string() const;
    // The same as shared text; the value's own text for string, untypedAtomic, anyURI.
    SharedText to_xpath_string_shared() const;

  private:
    // Which member of the payload holds the value: the kind decides, so the
    // value needs no second tag, and values of the plain kinds move as bytes.
    enum class Slot : std::uint8_t { Plain, Text, Temporal, Bytes, QName };
    // A table in read-only data: as a local array it would be built on the
    // stack at every copy, move and destruction of a value.
    static constexpr Slot SLOTS[] = {
        Slot::Text,     Slot::Text,  Slot::Text,     Slot::Plain,    Slot::Plain,    Slot::Plain,
        Slot::Plain,    Slot::Plain, Slot::Temporal, Slot::Temporal, Slot::Temporal, Slot::Plain,
        Slot::Plain,    Slot::Plain, Slot::Temporal, Slot::Temporal, Slot::Temporal, Slot::Temporal,
        Slot::Temporal, Slot::Bytes, Slot::Bytes,    Slot::QName,
    };
    static_assert(std::size(SLOTS) == static_cast<std::size_t>(AtomicKind::QName) + 1,
                  "one slot for every kind");
    [[gnu::always_inline]] static constexpr Slot slot_of(AtomicKind kind) {
        return SLOTS[static_cast<std::size_t>(kind)];
    }
    // The payloads that copy as plain bytes.
    union Plain {
        bool boolean;
        Int128 integer;
        Decimal decimal;
        double f64;
        float f32;
        DurationVal duration;
        constexpr Plain() : boolean(false) {}
    };

    explicit Atomic(AtomicKind kind) : kind_(kind), plain_() {}
    Atomic(AtomicKind kind, SharedText text) : kind_(kind), text_(std::move(text)) {}
    Atomic(AtomicKind kind, std::string text) : kind_(kind), temporal_(std::move(text)) {}
    Atomic(AtomicKind kind, Bytes bytes) : kind_(kind), bytes_(std::move(bytes)) {}
    Atomic(AtomicKind kind, std::unique_ptr<QNameVal> q) : kind_(kind), qname_(std::move(q)) {}

    [[noreturn]] static void wrong_payload(const char* what);
    void copy_from(const Atomic& other);
    [[gnu::always_inline]] void move_from(Atomic& other) noexcept {
        switch (slot_of(kind_)) {
            case Slot::Plain:
                ::new (&plain_) Plain(other.plain_);
                break;
            case Slot::Text:
                ::new (&text_) SharedText(std::move(other.text_));
                break;
            case Slot::Temporal:
                ::new (&temporal_) std::string(std::move(other.temporal_));
                break;
            case Slot::Bytes:
                ::new (&bytes_) Bytes(std::move(other.bytes_));
                break;
            case Slot::QName:
                ::new (&qname_) std::unique_ptr<QNameVal>(std::move(other.qname_));
                break;
        }
    }
    [[gnu::always_inline]] void destroy() noexcept {
        switch (slot_of(kind_)) {
            case Slot::Plain:
                break;
            case Slot::Text:
                text_.~SharedText();
                break;
            case Slot::Temporal:
                temporal_.~basic_string();
                break;
            case Slot::Bytes:
                bytes_.~Bytes();
                break;
            case Slot::QName:
                qname_.~unique_ptr();
                break;
        }
    }

    AtomicKind kind_;
    // The QName payload lives on the heap so that every value stays small; a
    // copy of the value copies it (a text is shared).
    union {
        Plain plain_;
        SharedText text_;
        std::string temporal_;
        Bytes bytes_;
        std::unique_ptr<QNameVal> qname_;
    };
};

// One item of a sequence: a node, an atomic value, or (where an item is
// optional) absent.
class XItem {
  public:
    XItem() noexcept : tag_(Tag::Absent), node_(0) {}
    XItem(const XItem& other) : tag_(other.tag_) {
        if (tag_ == Tag::Atomic) {
            ::new (&atomic_) Atomic(other.atomic_);
        } else {
            node_ = other.node_;
        }
    }
    XItem(XItem&& other) noexcept : tag_(other.tag_) {
        if (tag_ == Tag::Atomic) {
            ::new (&atomic_) Atomic(std::move(other.atomic_));
        } else {
            node_ = other.node_;
        }
    }
    XItem& operator=(const XItem& other) {
        if (this != &other) {
            XItem copy(other);
            *this = std::move(copy);
        }
        return *this;
    }
    XItem& operator=(XItem&& other) noexcept {
        if (this != &other) {
            this->~XItem();
            ::new (this) XItem(std::move(other));
        }
        return *this;
    }
    ~XItem() {
        if (tag_ == Tag::Atomic) atomic_.~Atomic();
    }

    static XItem absent() { return XItem{}; }
    static XItem node(NodeId id) {
        XItem item;
        item.tag_ = Tag::Node;
        item.node_ = id;
        return item;
    }
    static XItem atomic(Atomic value) { return XItem(std::move(value)); }
    // The value itself, made in place (Sequence::emplace_back(value)).
    explicit XItem(const Atomic& value) : tag_(Tag::Atomic), atomic_(value) {}
    explicit XItem(Atomic&& value) noexcept : tag_(Tag::Atomic), atomic_(std::move(value)) {}
    bool is_absent() const { return tag_ == Tag::Absent; }
    bool is_node() const { return tag_ == Tag::Node; }
    bool is_atomic() const { return tag_ == Tag::Atomic; }
    NodeId node_id() const {
        if (tag_ != Tag::Node) wrong_kind("a node");
        return node_;
    }
    const Atomic& atomic_value() const {
        if (tag_ != Tag::Atomic) wrong_kind("an atomic value");
        return atomic_;
    }

  private:
    enum class Tag : std::uint8_t { Absent, Node, Atomic };
    [[noreturn]] static void wrong_kind(const char* what);

    Tag tag_;
    union {
        NodeId node_;
        Atomic atomic_;
    };
};

// The atomic values of the items in order: a node becomes an xs:untypedAtomic
// sharing the node's cached string value, an atomic value is copied.
std::vector<Atomic> atomize(const schematron_xml::Document& doc, std::span<const XItem> items);
// A node's string value or an atomic value's string value ("" for an absent item).
std::string string_of_item(const schematron_xml::Document& doc, const XItem& item);
// The same as shared text (a node's cached string value).
SharedText string_of_item_shared(const schematron_xml::Document& doc, const XItem& item);

// ---------------------------------------------------------------------------
// Built-in atomic types

class AtomicType {
  public:
    // The 46 built-in atomic types in their fixed order, then None (no such type).
    enum Code : std::uint8_t {
        String,
        NormalizedString,
        Token,
        Language,
        Name,
        NCName,
        Id,
        IdRef,
        Entity,
        NmToken,
        Boolean,
        Integer,
        NonNegativeInteger,
        NonPositiveInteger,
        NegativeInteger,
        PositiveInteger,
        Long,
        Int,
        Short,
        Byte,
        UnsignedLong,
        UnsignedInt,
        UnsignedShort,
        UnsignedByte,
        Decimal,
        Double,
        Float,
        Date,
        DateTime,
        DateTimeStamp,
        Time,
        Duration,
        YearMonthDuration,
        DayTimeDuration,
        GYear,
        GYearMonth,
        GMonth,
        GMonthDay,
        GDay,
        HexBinary,
        Base64Binary,
        AnyUri,
        UntypedAtomic,
        AnyAtomicType,
        QName,
        Notation,
        None,
    };

    constexpr AtomicType(Code code = None) : code_(code) {}
    constexpr Code code() const { return code_; }
    constexpr bool is_none() const { return code_ == None; }
    friend constexpr bool operator==(AtomicType, AtomicType) = default;

    // A local name ("integer"), compared exactly; None for anything else.
    static AtomicType from_name(std::string_view local_name);
    // "integer"; "" for None.
    std::string_view local_name() const;
    // The parent type; None for anyAtomicType and None.
    AtomicType parent() const;
    // Whether this type is `base` or derived from it.
    bool derived_from(AtomicType base) const;
    // Whether the value is an instance of this type.
    bool matches(const Atomic& value) const;

  private:
    Code code_;
};

// ---------------------------------------------------------------------------
// Numbers

class Num {
  public:
    enum class Kind : std::uint8_t { Integer, Decimal, Float, Double };

    static Num integer(Int128 v) { return Num{v}; }
    static Num decimal(value::Decimal v) { return Num{v}; }
    static Num float_(float v) { return Num{v}; }
    static Num double_(double v) { return Num{v}; }

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    Int128 as_integer() const { return std::get<0>(v_); }
    const value::Decimal& as_decimal() const { return std::get<1>(v_); }
    float as_float() const { return std::get<2>(v_); }
    double as_double() const { return std::get<3>(v_); }

    // The nearest double (NaN for a decimal without one).
    double as_f64() const;
    // The atomic value of the same kind.
    Atomic to_atomic() const;

  private:
    using V = std::variant<Int128, value::Decimal, float, double>;
    explicit Num(V v) : v_(std::move(v)) {}
    V v_;
};

// Integer, decimal, float, double as they are; untypedAtomic trimmed and read
// as a double (FORG0001 "cannot cast '{}' to number"); other kinds XPTY0004
// "{} used in numeric operation".
Result<Num> to_num(const Atomic& value);
// A decimal as it is, an integer of the same value, a float or double by the
// shortest decimal; FOCA0001 when the decimal type cannot hold it.
Result<Decimal> num_to_dec(const Num& n);

// ---------------------------------------------------------------------------
// Text helpers and casting

// Split at space, tab, CR and LF; empty parts dropped; joined with single spaces.
std::string collapse_ws(std::string_view text);
bool is_name_char(char32_t c);
bool is_xml_name(std::string_view text, bool allow_colon);
std::optional<Bytes> hex_decode(std::string_view text);
std::optional<Bytes> base64_decode(std::string_view text);
std::string hex_encode(std::span<const std::uint8_t> bytes);
std::string base64_encode(std::span<const std::uint8_t> bytes);

Result<Atomic> cast_string_to_boolean(std::string_view text);
// The XPath 2.0 casting rules.
Result<Atomic> cast_atomic(const Atomic& value, AtomicType target);

// Prefix to namespace URI; the empty prefix is the default namespace.
using NamespaceBindings = std::map<std::string, std::string, std::less<>>;
Result<Atomic> resolve_qname_literal(const NamespaceBindings& bindings, std::string_view text);

// ---------------------------------------------------------------------------
// Lexical forms

// A time-zone offset in minutes east of UTC (-840 to 840).
using TimeZone = std::optional<std::int32_t>;

struct TzSplit {
    std::string_view rest;
    TimeZone tz;
};
// The text without its time-zone suffix and the zone; none when the suffix is invalid.
std::optional<TzSplit> split_tz(std::string_view text);

struct DateParts {
    std::int64_t year = 0;
    int month = 1;
    int day = 1;
    TimeZone tz;
};
struct TimeParts {
    int hour = 0;
    int minute = 0;
    double seconds = 0;
    TimeZone tz;
};
struct DateTimeParts {
    std::int64_t year = 0;
    int month = 1;
    int day = 1;
    int hour = 0;
    int minute = 0;
    double seconds = 0;
    TimeZone tz;
};
// Year, month and day as the Gregorian kinds use them (unused fields stay 1 or 0).
struct GParts {
    std::int64_t year = 0;
    int month = 1;
    int day = 1;
    TimeZone tz;
};

std::optional<std::int64_t> parse_year(std::string_view text);
std::optional<DateParts> parse_date_lex(std::string_view text);
std::optional<TimeParts> parse_time_lex(std::string_view text);
std::optional<DateTimeParts> parse_datetime_lex(std::string_view text);
std::optional<GParts> parse_gyear(std::string_view text);
std::optional<GParts> parse_gyearmonth(std::string_view text);
std::optional<GParts> parse_gmonth(std::string_view text);
std::optional<GParts> parse_gmonthday(std::string_view text);
std::optional<GParts> parse_gday(std::string_view text);
// `year_month` allows the Y and M designators, `day_time` the D and time designators.
std::optional<DurationVal> parse_duration_lex(std::string_view text, bool year_month,
                                              bool day_time);
bool valid_number_lex(std::string_view text, bool allow_exponent);
// "INF", "+INF", "-INF", "NaN" or a valid number with exponent; no trimming.
std::optional<double> parse_double_lex(std::string_view text);
std::optional<float> parse_float_lex(std::string_view text);

std::string fmt_year(std::int64_t year);
std::string format_tz(TimeZone tz);
std::string fmt_secs(double seconds);
std::string canonical_date(std::int64_t year, int month, int day, TimeZone tz);
std::string canonical_time(int hour, int minute, double seconds, TimeZone tz);
std::string canonical_datetime(std::int64_t year, int month, int day, int hour, int minute,
                               double seconds, TimeZone tz);
std::string format_duration(std::int64_t months, double seconds);
std::string format_double(double value);
std::string format_float(float value);
std::string format_integer(Int128 value);

// Days from 1970-01-01 in the proleptic Gregorian calendar.
Int128 day_number(std::int64_t year, int month, int day);

// ---------------------------------------------------------------------------
// Arithmetic

// op: '+', '-', '*', 'd' (div), 'i' (idiv), 'm' (mod); XPath 2.0 promotion.
Result<Num> arith(char op, const Num& a, const Num& b);
// None (not temporal) when neither operand is a date, dateTime, time or duration.
Result<std::optional<Atomic>> temporal_arith(char op, const Atomic& a, const Atomic& b);
Result<Atomic> date_add(std::string_view date, std::int64_t months, double seconds);
Result<Atomic> datetime_add(std::string_view datetime, std::int64_t months, double seconds);
Result<Atomic> time_add(std::string_view time, double seconds);

// ---------------------------------------------------------------------------
// Comparison and effective boolean value

// eq ne lt le gt ge (also = != < <= > >= of the general comparison).
enum class CompOp : std::uint8_t { Eq, Ne, Lt, Le, Gt, Ge };

// Less, equal, greater, or unordered (a NaN, or no common kind).
std::partial_ordering num_compare(const Num& a, const Num& b);
Result<bool> value_compare(CompOp op, const Atomic& a, const Atomic& b);
Result<bool> general_pair_compare(CompOp op, const Atomic& a, const Atomic& b);
Result<bool> effective_boolean_value(std::span<const XItem> items);

std::optional<double> datetime_instant(std::string_view text);
std::optional<double> g_instant(const Atomic& value);
// Both yearMonthDuration or both dayTimeDuration; else XPTY0004.
Result<void> check_dur_pair(AtomicKind a, AtomicKind b);

}  // namespace schematron_xpath::value
