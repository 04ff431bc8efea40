#include <zandor_parser/object.hpp>

#include <fmt/format.h>
#include <tovik_common/text.hpp>

#include <cmath>
#include <cstring>

namespace zandor_parser {

std::string latin1_to_utf8(ByteView bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (std::uint8_t b : bytes) {
        if (b < 0x80) {
            out.push_back(static_cast<char>(b));
        } else {
            out.push_back(static_cast<char>(0xC0 | (b >> 6)));
            out.push_back(static_cast<char>(0x80 | (b & 0x3F)));
        }
    }
    return out;
}

std::string ParseError::message() const {
    switch (kind) {
        case Kind::Io:
            return "IO-Fehler: " + text;
        case Kind::NotPdf:
            return "kein PDF: " + text;
        case Kind::Syntax:
            return fmt::format("Syntaxfehler bei Offset {}: {}", offset, text);
        case Kind::Xref:
            return "XRef-Fehler: " + text;
        case Kind::Filter:
            return "Filter-Fehler: " + text;
    }
    return text;
}

}  // namespace zandor_parser

namespace zandor_parser::object {

using tovik_common::text::debug_quoted;

namespace {
ByteView view(std::string_view text) {
    return ByteView(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
}
bool bytes_equal(const Bytes& bytes, std::string_view text) {
    return bytes.size() == text.size() &&
           (text.empty() || std::memcmp(bytes.data(), text.data(), text.size()) == 0);
}
}  // namespace

std::string ObjRef::display() const { return fmt::format("{} {} R", num, generation); }

bool CosName::is(std::string_view text) const { return bytes_equal(bytes, text); }
std::string CosName::as_string() const { return latin1_to_utf8(bytes); }
std::string CosString::as_string() const { return latin1_to_utf8(value); }

const CosString* CosValue::as_string() const {
    auto p = std::get_if<4>(&v_);
    return p ? p->get() : nullptr;
}
const CosArray* CosValue::as_array() const {
    auto p = std::get_if<6>(&v_);
    return p ? p->get() : nullptr;
}
const CosDict* CosValue::as_dict() const {
    auto p = std::get_if<7>(&v_);
    return p ? p->get() : nullptr;
}
const CosStream* CosValue::as_stream() const {
    auto p = std::get_if<8>(&v_);
    return p ? p->get() : nullptr;
}
std::shared_ptr<const CosString> CosValue::string_ptr() const {
    auto p = std::get_if<4>(&v_);
    return p ? *p : nullptr;
}
std::shared_ptr<const CosArray> CosValue::array_ptr() const {
    auto p = std::get_if<6>(&v_);
    return p ? *p : nullptr;
}
std::shared_ptr<const CosDict> CosValue::dict_ptr() const {
    auto p = std::get_if<7>(&v_);
    return p ? *p : nullptr;
}
std::shared_ptr<const CosStream> CosValue::stream_ptr() const {
    auto p = std::get_if<8>(&v_);
    return p ? *p : nullptr;
}
const CosDict* CosValue::dict_or_stream_dict() const {
    if (auto d = as_dict()) return d;
    if (auto s = as_stream()) return &s->dict;
    return nullptr;
}

const CosValue* CosDict::get(std::string_view key) const {
    for (const auto& e : entries)
        if (bytes_equal(e.key.bytes, key)) return &e.value;
    return nullptr;
}

std::string CosDict::keys_string() const {
    std::string out;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (i) out.push_back('&');
        out += entries[i].key.as_string();
    }
    return out;
}

CosValue make_string(CosString s) {
    return CosValue(std::shared_ptr<const CosString>(std::make_shared<CosString>(std::move(s))));
}
CosValue make_array(CosArray a) {
    return CosValue(std::shared_ptr<const CosArray>(std::make_shared<CosArray>(std::move(a))));
}
CosValue make_dict(CosDict d) {
    return CosValue(std::shared_ptr<const CosDict>(std::make_shared<CosDict>(std::move(d))));
}
CosValue make_stream(CosStream s) {
    return CosValue(std::shared_ptr<const CosStream>(std::make_shared<CosStream>(std::move(s))));
}
CosName make_name(std::string_view text) {
    auto v = view(text);
    return CosName{Bytes(v.begin(), v.end())};
}

std::string diagnostic_real(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
    std::string s = fmt::format("{}", value);
    if (s.find_first_of(".e") == std::string::npos) s += ".0";
    return s;
}

std::string diagnostic_bytes(ByteView bytes) {
    std::string out = "[";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i) out += ", ";
        out += fmt::format("{}", bytes[i]);
    }
    out += "]";
    return out;
}

std::string diagnostic(const CosName& name) {
    return "CosName(" + diagnostic_bytes(name.bytes) + ")";
}

std::string diagnostic(const CosString& s) {
    return fmt::format(
        "CosString {{ value: {}, is_hex: {}, hex_count: {}, contains_only_hex: {} }}",
        diagnostic_bytes(s.value), s.is_hex, s.hex_count, s.contains_only_hex);
}

std::string diagnostic(const CosDict& dict) {
    std::string out = "CosDict { entries: [";
    for (std::size_t i = 0; i < dict.entries.size(); ++i) {
        if (i) out += ", ";
        out +=
            "(" + diagnostic(dict.entries[i].key) + ", " + diagnostic(dict.entries[i].value) + ")";
    }
    out += "] }";
    return out;
}

std::string diagnostic(const CosStream& s) {
    return fmt::format(
        "CosStream {{ dict: {}, raw: {}, data_offset: {}, real_length: {}, "
        "stream_keyword_crlf_compliant: {}, endstream_keyword_eol_compliant: {} }}",
        diagnostic(s.dict), diagnostic_bytes(s.raw), s.data_offset, s.real_length,
        s.stream_keyword_crlf_compliant, s.endstream_keyword_eol_compliant);
}

std::string diagnostic(const CosValue& v) {
    // Values in messages come from parsed input; nesting is bounded by the
    // parser's depth limit, so this recursion is bounded as well.
    switch (v.kind()) {
        case CosValue::Kind::Null:
            return "Null";
        case CosValue::Kind::Bool:
            return fmt::format("Bool({})", *v.as_bool());
        case CosValue::Kind::Int:
            return fmt::format("Int {{ value: {}, source: {} }}", v.as_int()->value,
                               debug_quoted(v.as_int()->source));
        case CosValue::Kind::Real:
            return fmt::format("Real {{ value: {}, source: {} }}",
                               diagnostic_real(v.as_real()->value),
                               debug_quoted(v.as_real()->source));
        case CosValue::Kind::String:
            return "String(" + diagnostic(*v.as_string()) + ")";
        case CosValue::Kind::Name:
            return "Name(" + diagnostic(*v.as_name()) + ")";
        case CosValue::Kind::Array: {
            std::string out = "Array([";
            const auto& a = *v.as_array();
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (i) out += ", ";
                out += diagnostic(a[i]);
            }
            return out + "])";
        }
        case CosValue::Kind::Dict:
            return "Dict(" + diagnostic(*v.as_dict()) + ")";
        case CosValue::Kind::Stream:
            return "Stream(" + diagnostic(*v.as_stream()) + ")";
        case CosValue::Kind::Ref:
            return fmt::format("Ref(ObjRef {{ num: {}, generation: {} }})", v.as_ref()->num,
                               v.as_ref()->generation);
    }
    return "Null";
}

}  // namespace zandor_parser::object
