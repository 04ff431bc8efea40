#include <tovik_pdf_attach/read.hpp>
#include <tovik_pdf_attach/write.hpp>

#include <fmt/format.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <set>
#include <vector>

#include "mod_date.hpp"

namespace tovik_pdf_attach::write {

namespace {

using zandor_parser::Bytes;
using zandor_parser::ByteView;
using zandor_parser::document::PdfDocument;
using namespace zandor_parser::object;

constexpr char HEX[] = "0123456789ABCDEF";

void append_hex(std::string& out, std::uint8_t byte) {
    out.push_back(HEX[byte >> 4]);
    out.push_back(HEX[byte & 0xF]);
}

// The MD5 digest (RFC 1321) as 32 upper-case hexadecimal digits.
std::string md5_hex(ByteView data) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int size = 0;
    EVP_Digest(data.data(), data.size(), digest.data(), &size, EVP_md5(), nullptr);
    std::string out;
    for (unsigned int i = 0; i < size; ++i) append_hex(out, digest[i]);
    return out;
}

// Fields of the signature-field tree visited at most.
constexpr std::size_t MAX_FIELDS = 100'000;

// Whether the form holds a signature field (its own or inherited type "Sig")
// whose value is a signature dictionary with a "ByteRange": a signed PDF.
bool is_signed(const PdfDocument& doc) {
    auto catalog = doc.catalog();
    const CosDict* root = catalog ? catalog->value.as_dict() : nullptr;
    const CosValue* form_entry = root ? root->get("AcroForm") : nullptr;
    if (form_entry == nullptr) return false;
    const CosValue form = doc.resolve(*form_entry);
    const CosValue* fields_entry = form.as_dict() ? form.as_dict()->get("Fields") : nullptr;
    if (fields_entry == nullptr) return false;
    const CosValue fields = doc.resolve(*fields_entry);
    const CosArray* top = fields.as_array();
    if (top == nullptr) return false;

    struct Pending {
        CosValue field;
        bool signature;  // the type inherited from the parent
    };
    std::vector<Pending> stack;
    for (const CosValue& f : *top) stack.push_back({doc.resolve(f), false});
    std::set<const CosDict*> visited;
    while (!stack.empty() && visited.size() < MAX_FIELDS) {
        const Pending p = std::move(stack.back());
        stack.pop_back();
        const CosDict* field = p.field.as_dict();
        if (field == nullptr || !visited.insert(field).second) continue;
        bool signature = p.signature;
        if (const CosValue* type = field->get("FT")) {
            const CosValue t = doc.resolve(*type);
            signature = t.as_name() && t.as_name()->is("Sig");
        }
        if (signature) {
            if (const CosValue* v = field->get("V")) {
                const CosValue value = doc.resolve(*v);
                if (value.as_dict() && value.as_dict()->contains_key("ByteRange")) return true;
            }
        }
        if (const CosValue* kids = field->get("Kids")) {
            const CosValue k = doc.resolve(*kids);
            if (const CosArray* array = k.as_array()) {
                for (const CosValue& kid : *array) stack.push_back({doc.resolve(kid), signature});
            }
        }
    }
    return false;
}

// The size of the updated file's cross-reference data: above every object
// number of the input and at least every trailer's "Size".
std::uint64_t size_of(const PdfDocument& doc) {
    std::uint64_t size = 0;
    for (const auto& trailer : doc.trailers) {
        if (const CosValue* s = trailer.dict.get("Size")) {
            if (const CosInt* i = s->as_int(); i && i->value > 0) {
                size = std::max(size, static_cast<std::uint64_t>(i->value));
            }
        }
    }
    if (!doc.xref.entries.empty()) {
        size = std::max<std::uint64_t>(size, std::uint64_t{doc.xref.entries.rbegin()->first} + 1);
    }
    return size;
}

void append_big_endian(std::string& out, std::uint64_t value, int bytes) {
    for (int i = bytes - 1; i >= 0; --i)
        out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

void write_name(std::string& out, const CosName& name) {
    static constexpr std::string_view DELIMITERS = "#%()/<>[]{}";
    out.push_back('/');
    for (const std::uint8_t b : name.bytes) {
        if (b <= 32 || b >= 127 ||
            DELIMITERS.find(static_cast<char>(b)) != std::string_view::npos) {
            out.push_back('#');
            append_hex(out, b);
        } else {
            out.push_back(static_cast<char>(b));
        }
    }
}

void write_value(std::string& out, const CosValue& value) {
    switch (value.kind()) {
        case CosValue::Kind::Null:
        case CosValue::Kind::Stream:  // a stream cannot be written in place
            out += "null";
            return;
        case CosValue::Kind::Bool:
            out += *value.as_bool() ? "true" : "false";
            return;
        case CosValue::Kind::Int:
            out += value.as_int()->source;
            return;
        case CosValue::Kind::Real:
            out += value.as_real()->source;
            return;
        case CosValue::Kind::String:
            out.push_back('<');
            for (const std::uint8_t b : value.as_string()->value) append_hex(out, b);
            out.push_back('>');
            return;
        case CosValue::Kind::Name:
            write_name(out, *value.as_name());
            return;
        case CosValue::Kind::Array: {
            out.push_back('[');
            bool first = true;
            for (const CosValue& element : *value.as_array()) {
                if (!first) out.push_back(' ');
                first = false;
                write_value(out, element);
            }
            out.push_back(']');
            return;
        }
        case CosValue::Kind::Dict:
            out += "<<";
            for (const CosDictEntry& entry : value.as_dict()->entries) {
                out.push_back(' ');
                write_name(out, entry.key);
                out.push_back(' ');
                write_value(out, entry.value);
            }
            out += " >>";
            return;
        case CosValue::Kind::Ref:
            out += fmt::format("{} {} R", value.as_ref()->num, value.as_ref()->generation);
            return;
    }
}

void carry_over(std::string& out, const PdfDocument& doc) {
    for (const char* key : {"Root", "Info", "ID"}) {
        for (const auto& trailer : doc.trailers) {
            if (const CosValue* value = trailer.dict.get(key)) {
                out += fmt::format(" /{} ", key);
                write_value(out, *value);
                break;
            }
        }
    }
}

std::expected<Bytes, AttachError> replace(ByteView pdf, ByteView xml) {
    auto parsed = PdfDocument::from_bytes(Bytes(pdf.begin(), pdf.end()));
    if (!parsed) return std::unexpected(AttachError::broken(parsed.error().message()));
    const PdfDocument& doc = *parsed;
    for (const auto& trailer : doc.trailers) {
        if (trailer.dict.contains_key("Encrypt")) return std::unexpected(AttachError::encrypted());
    }
    const auto attachment = read::locate(doc);
    if (!attachment) return std::unexpected(AttachError::missing());
    if (is_signed(doc)) return std::unexpected(AttachError::is_signed());

    const std::size_t header = doc.header_offset;
    const auto& newest = doc.trailers.front();
    const std::uint64_t previous = newest.offset >= header ? newest.offset - header : 0;
    const CosValue* type = newest.dict.get("Type");
    const bool stream_form = type && type->as_name() && type->as_name()->is("XRef");
    const auto [num, generation] = attachment->reference;
    std::optional<CosName> subtype;
    if (auto old = doc.get_object(num, generation)) {
        if (const CosDict* dict = old->value.dict_or_stream_dict()) {
            if (const CosValue* s = dict->get("Subtype"); s && s->as_name())
                subtype = *s->as_name();
        }
    }
    const std::uint64_t size = size_of(doc);

    std::string out(pdf.begin(), pdf.end());
    if (out.empty() || out.back() != '\n') out.push_back('\n');
    const std::uint64_t stream_at = out.size() - header;
    out += fmt::format("{} {} obj\n<< /Type /EmbeddedFile", num, generation);
    if (subtype) {
        out += " /Subtype ";
        write_name(out, *subtype);
    }
    out += fmt::format(" /Length {} /Params << /Size {} /CheckSum <{}> /ModDate {} >> >>\nstream\n",
                       xml.size(), xml.size(), md5_hex(xml), pdf_date_now());
    out.append(xml.begin(), xml.end());
    out += "\nendstream\nendobj\n";
    const std::uint64_t xref_at = out.size() - header;

    // Stream entries hold offsets in 4 bytes, table entries in 10 digits.
    const std::uint64_t largest = stream_form ? UINT32_MAX : 9'999'999'999;
    if (xref_at > largest) {
        return std::unexpected(AttachError::broken(
            fmt::format("offset {} does not fit a cross-reference entry", xref_at)));
    }
    if (stream_form) {
        out += fmt::format("{} 0 obj\n<< /Type /XRef /Size {} /Index [{} 1 {} 1] /W [1 4 2]", size,
                           size + 1, num, size);
        carry_over(out, doc);
        out += fmt::format(" /Prev {} /Length 14 >>\nstream\n", previous);
        out.push_back('\x01');
        append_big_endian(out, stream_at, 4);
        append_big_endian(out, generation, 2);
        out.push_back('\x01');
        append_big_endian(out, xref_at, 4);
        append_big_endian(out, 0, 2);
        out += "\nendstream\nendobj\n";
    } else {
        out += fmt::format("xref\n{} 1\n{:010} {:05} n \ntrailer\n<< /Size {}", num, stream_at,
                           generation, size);
        carry_over(out, doc);
        out += fmt::format(" /Prev {} >>\n", previous);
    }
    out += fmt::format("startxref\n{}\n%%EOF\n", xref_at);
    return Bytes(out.begin(), out.end());
}

}  // namespace tovik_pdf_attach::write
