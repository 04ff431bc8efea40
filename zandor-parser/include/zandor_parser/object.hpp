#pragma once

// COS values: the objects of a PDF file as the reader builds them. Values are
// immutable once built; strings, arrays, dictionaries and streams are shared
// between copies through reference counts and belong to one thread.

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <zandor_parser/error.hpp>

namespace zandor_parser {

using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Bytes as text, one character per byte (byte values 128 to 255 become the
// characters with those codes, written as UTF-8).
std::string latin1_to_utf8(ByteView bytes);

}  // namespace zandor_parser

namespace zandor_parser::object {

struct ObjRef {
    std::uint32_t num = 0;
    std::uint16_t generation = 0;
    bool operator==(const ObjRef&) const = default;
    auto operator<=>(const ObjRef&) const = default;
    std::string display() const;  // "12 0 R"
};

struct CosName {
    Bytes bytes;  // #xx escapes already decoded
    bool is(std::string_view text) const;
    std::string as_string() const;
    bool operator==(const CosName&) const = default;
};

struct CosString {
    Bytes value;
    bool is_hex = false;
    std::uint64_t hex_count = 0;
    bool contains_only_hex = true;
    std::string as_string() const;
    bool operator==(const CosString&) const = default;
};

struct CosInt {
    std::int64_t value = 0;
    std::string source;  // as written in the file
};

struct CosReal {
    double value = 0;
    std::string source;
};

struct CosNull {};

class CosValue;
struct CosDict;
struct CosStream;
using CosArray = std::vector<CosValue>;

class CosValue {
  public:
    enum class Kind { Null, Bool, Int, Real, String, Name, Array, Dict, Stream, Ref };

    CosValue() = default;
    CosValue(CosNull) {}
    template <class B>
    requires std::same_as<B, bool> CosValue(B b) : v_(b) {}
    CosValue(CosInt i) : v_(std::move(i)) {}
    CosValue(CosReal r) : v_(std::move(r)) {}
    CosValue(std::shared_ptr<const CosString> s) : v_(std::move(s)) {}
    CosValue(CosName n) : v_(std::move(n)) {}
    CosValue(std::shared_ptr<const CosArray> a) : v_(std::move(a)) {}
    CosValue(std::shared_ptr<const CosDict> d) : v_(std::move(d)) {}
    CosValue(std::shared_ptr<const CosStream> s) : v_(std::move(s)) {}
    CosValue(ObjRef r) : v_(r) {}

    Kind kind() const { return static_cast<Kind>(v_.index()); }
    bool is_null() const { return kind() == Kind::Null; }

    // Each accessor gives the payload when the value is of that kind, else null.
    const bool* as_bool() const { return std::get_if<1>(&v_); }
    const CosInt* as_int() const { return std::get_if<2>(&v_); }
    const CosReal* as_real() const { return std::get_if<3>(&v_); }
    const CosString* as_string() const;
    const CosName* as_name() const { return std::get_if<5>(&v_); }
    const CosArray* as_array() const;
    const CosDict* as_dict() const;
    const CosStream* as_stream() const;
    const ObjRef* as_ref() const { return std::get_if<9>(&v_); }

    // The shared objects themselves (their identity stays the same for as long
    // as any holder keeps them).
    std::shared_ptr<const CosString> string_ptr() const;
    std::shared_ptr<const CosArray> array_ptr() const;
    std::shared_ptr<const CosDict> dict_ptr() const;
    std::shared_ptr<const CosStream> stream_ptr() const;

    // The dictionary of a Dict, or of a Stream; null otherwise.
    const CosDict* dict_or_stream_dict() const;

  private:
    std::variant<std::monostate, bool, CosInt, CosReal, std::shared_ptr<const CosString>, CosName,
                 std::shared_ptr<const CosArray>, std::shared_ptr<const CosDict>,
                 std::shared_ptr<const CosStream>, ObjRef>
        v_;
};

struct CosDictEntry {
    CosName key;
    CosValue value;
};

struct CosDict {
    std::vector<CosDictEntry> entries;  // in file order, duplicates kept

    // The value of the first entry whose key bytes equal the text's bytes.
    const CosValue* get(std::string_view key) const;
    bool contains_key(std::string_view key) const { return get(key) != nullptr; }
    // Every key as CosName::as_string, joined with "&", in stored order.
    std::string keys_string() const;
};

struct CosStream {
    CosDict dict;
    Bytes raw;                    // the stored, still encoded bytes
    std::size_t data_offset = 0;  // first data byte in the bytes being parsed
    std::size_t real_length = 0;  // measured data length up to the line end before endstream
    bool stream_keyword_crlf_compliant = false;
    bool endstream_keyword_eol_compliant = false;
};

// Shorthands that build shared values.
CosValue make_string(CosString s);
CosValue make_array(CosArray a);
CosValue make_dict(CosDict d);
CosValue make_stream(CosStream s);
CosName make_name(std::string_view text);

// Diagnostic renderings used inside error messages, e.g. Ref(ObjRef { num: 1,
// generation: 0 }), CosName([65, 66]), CosString { value: [..], is_hex: .. }.
std::string diagnostic(const CosValue& value);
std::string diagnostic(const CosDict& dict);
std::string diagnostic(const CosName& name);
std::string diagnostic(const CosString& string);
std::string diagnostic(const CosStream& stream);
std::string diagnostic_real(double value);     // shortest round-trip, 5.0 for 5
std::string diagnostic_bytes(ByteView bytes);  // [1, 2, 3]

}  // namespace zandor_parser::object
