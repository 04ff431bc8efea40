// Signatures and permissions: the signature dictionary, its references, the
// PKCS#7 facts of /Contents (a bounded DER cursor) and the check that the
// signed byte range covers the whole revision but the signature value.

#include <charconv>

#include "bridge.hpp"

namespace zandor_validation::bridge::sig {

namespace {

// ---- DER ------------------------------------------------------------------

struct Tlv {
    std::uint8_t tag = 0;
    std::span<const std::uint8_t> content;
};

// A cursor over the content of one DER value. Every read is bounded by the
// content's end; high tag numbers and the indefinite length are refused.
struct Der {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;

    bool at_end() const { return pos >= bytes.size(); }

    std::optional<Tlv> tlv() {
        if (bytes.size() - pos < 2) return std::nullopt;
        const std::uint8_t tag = bytes[pos];
        if ((tag & 0x1F) == 0x1F) return std::nullopt;
        std::size_t p = pos + 1;
        std::size_t length = bytes[p++];
        if (length >= 0x80) {
            const std::size_t count = length & 0x7F;
            if (count < 1 || count > 4 || bytes.size() - p < count) return std::nullopt;
            length = 0;
            for (std::size_t i = 0; i < count; ++i) length = length << 8 | bytes[p++];
        }
        if (bytes.size() - p < length) return std::nullopt;
        pos = p + length;
        return Tlv{tag, bytes.subspan(p, length)};
    }
};

// The signedData content type 1.2.840.113549.1.7.2.
constexpr std::uint8_t SIGNED_DATA_OID[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x07, 0x02};

bool certificates_well_formed(std::span<const std::uint8_t> content) {
    Der der{content};
    if (der.at_end()) return false;
    while (!der.at_end()) {
        auto e = der.tlv();
        if (!e || e->tag != 0x30) return false;
    }
    return true;
}

}  // namespace

PkcsFacts read_pkcs7(std::span<const std::uint8_t> bytes) {
    PkcsFacts facts;
    Der outer{bytes};
    auto seq = outer.tlv();
    if (!seq || seq->tag != 0x30 || seq->content.empty()) return {};
    Der inner{seq->content};
    auto first = inner.tlv();
    if (!first) return {};
    std::span<const std::uint8_t> signed_data;
    if (first->tag == 0x02) {
        signed_data = seq->content;
    } else if (first->tag == 0x06 &&
               std::ranges::equal(first->content, std::span(SIGNED_DATA_OID))) {
        auto explicit_content = inner.tlv();
        if (!explicit_content || explicit_content->tag != 0xA0) return {};
        Der wrapped{explicit_content->content};
        auto sd = wrapped.tlv();
        if (!sd || sd->tag != 0x30) return {};
        signed_data = sd->content;
    } else {
        return {};
    }
    Der sd{signed_data};
    for (std::uint8_t expected : {std::uint8_t{0x02}, std::uint8_t{0x31}, std::uint8_t{0x30}}) {
        auto e = sd.tlv();
        if (!e || e->tag != expected) return {};
    }
    if (sd.at_end()) return {};
    while (!sd.at_end()) {
        auto e = sd.tlv();
        if (!e) return {};
        if (e->tag == 0xA0) {
            facts.signing_certificate_present = certificates_well_formed(e->content);
        } else if (e->tag == 0xA1) {
            continue;
        } else if (e->tag == 0x31) {
            Der infos{e->content};
            std::int64_t count = 0;
            while (!infos.at_end()) {
                if (!infos.tlv()) return {};
                ++count;
            }
            facts.signer_info_count = count;
            return facts;
        } else {
            return {};
        }
    }
    return {};
}

namespace {

// ---- byte-level scanner ------------------------------------------------------

// Deepest nesting of arrays and dictionaries skip_value follows.
constexpr int MAX_SCAN_DEPTH = 256;

bool is_ws(std::uint8_t b) {
    return b == 0x00 || b == 0x09 || b == 0x0A || b == 0x0C || b == 0x0D || b == 0x20;
}
bool is_delimiter(std::uint8_t b) {
    return is_ws(b) || b == '%' || b == '(' || b == ')' || b == '/' || b == '<' || b == '>' ||
           b == '[' || b == ']';
}

struct Scan {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;

    bool at_end() const { return pos >= bytes.size(); }
    std::uint8_t peek(std::size_t ahead = 0) const {
        return pos + ahead < bytes.size() ? bytes[pos + ahead] : 0;
    }

    void skip_ws() {
        while (!at_end()) {
            if (is_ws(bytes[pos])) {
                ++pos;
            } else if (bytes[pos] == '%') {
                while (!at_end() && bytes[pos] != '\r' && bytes[pos] != '\n') ++pos;
            } else {
                break;
            }
        }
    }

    bool eat_keyword(std::string_view keyword) {
        if (bytes.size() - std::min(pos, bytes.size()) < keyword.size()) return false;
        for (std::size_t i = 0; i < keyword.size(); ++i)
            if (bytes[pos + i] != static_cast<std::uint8_t>(keyword[i])) return false;
        pos += keyword.size();
        return true;
    }

    std::span<const std::uint8_t> token() {
        const std::size_t start = pos;
        while (!at_end() && !is_delimiter(bytes[pos])) ++pos;
        return bytes.subspan(start, pos - start);
    }

    std::optional<std::string> read_name() {
        if (peek() != '/' || at_end()) return std::nullopt;
        ++pos;
        auto t = token();
        return std::string(t.begin(), t.end());
    }

    template <class T>
    std::optional<T> read_int() {
        auto t = token();
        const char* first = reinterpret_cast<const char*>(t.data());
        const char* last = first + t.size();
        if (first != last && *first == '+') ++first;
        if (first == last) return std::nullopt;
        T value{};
        auto [end, ec] = std::from_chars(first, last, value);
        if (ec != std::errc() || end != last) return std::nullopt;
        return value;
    }

    bool skip_value(int depth = 0);
};

bool Scan::skip_value(int depth) {
    if (depth > MAX_SCAN_DEPTH) return false;
    skip_ws();
    if (at_end()) return false;
    const std::uint8_t b = bytes[pos];
    if (b == '(') {
        int nesting = 0;
        while (!at_end()) {
            const std::uint8_t c = bytes[pos++];
            if (c == '\\') {
                ++pos;
            } else if (c == '(') {
                ++nesting;
            } else if (c == ')' && --nesting == 0) {
                return true;
            }
        }
        return false;
    }
    if (b == '/') return read_name().has_value();
    if (b == '<' && peek(1) == '<') {
        pos += 2;
        for (;;) {
            skip_ws();
            if (at_end()) return false;
            if (bytes[pos] == '>') {
                if (peek(1) != '>') return false;
                pos += 2;
                return true;
            }
            if (!read_name() || !skip_value(depth + 1)) return false;
        }
    }
    if (b == '<') {
        while (!at_end())
            if (bytes[pos++] == '>') return true;
        return false;
    }
    if (b == '[') {
        ++pos;
        for (;;) {
            skip_ws();
            if (at_end()) return false;
            if (bytes[pos] == ']') {
                ++pos;
                return true;
            }
            // An element that consumes nothing (a stray ")" or ">") would
            // repeat forever.
            const std::size_t before = pos;
            if (!skip_value(depth + 1) || pos == before) return false;
        }
    }
    token();
    const std::size_t after_first = pos;
    skip_ws();
    if (!at_end() && bytes[pos] >= '0' && bytes[pos] <= '9') {
        token();
        skip_ws();
        if (eat_keyword("R") && (at_end() || is_delimiter(bytes[pos]))) return true;
    }
    pos = after_first;
    return true;
}

struct EofMark {
    std::size_t end = 0;  // from the header offset
    std::size_t eol = 0;
    bool at_end = false;
};

bool bytes_at(std::span<const std::uint8_t> data, std::size_t pos, std::string_view text) {
    if (data.size() - std::min(pos, data.size()) < text.size()) return false;
    return std::equal(text.begin(), text.end(), data.begin() + static_cast<std::ptrdiff_t>(pos),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

EofMark scan_next_eof(std::span<const std::uint8_t> data, std::size_t header_offset,
                      std::size_t start) {
    const EofMark none{data.size() - std::min(header_offset, data.size()), 0, true};
    bool in_stream = false;
    for (std::size_t p = start; p + 5 <= data.size();) {
        if (in_stream) {
            if (bytes_at(data, p, "endstream")) {
                in_stream = false;
                p += 9;
            } else {
                ++p;
            }
            continue;
        }
        if (bytes_at(data, p, "%%EOF")) {
            std::size_t q = p;
            while (q > 0 && data[q - 1] == ' ') --q;
            if (q == 0 || data[q - 1] == '\r' || data[q - 1] == '\n') {
                std::size_t e = p + 5, eol = 0;
                if (e < data.size() && data[e] == '\r') {
                    eol = e + 1 < data.size() && data[e + 1] == '\n' ? 2 : 1;
                } else if (e < data.size() && data[e] == '\n') {
                    eol = 1;
                }
                e += eol;
                return {e - std::min(header_offset, e), eol, e >= data.size()};
            }
        }
        if (bytes_at(data, p, "stream")) {
            in_stream = true;
            p += 6;
            continue;
        }
        ++p;
    }
    return none;
}

// The absolute position of an uncompressed object's "obj" header, when the
// merged cross-reference map gives it a byte offset.
std::optional<std::size_t> object_offset(const PdfDocument& doc, const ObjRef& ref) {
    auto it = doc.xref.entries.find(ref.num);
    if (it == doc.xref.entries.end()) return std::nullopt;
    const auto* in_use = std::get_if<zandor_parser::xref::InUse>(&it->second);
    if (!in_use) return std::nullopt;
    return static_cast<std::size_t>(in_use->offset) + doc.header_offset;
}

// Moves past "n g obj" and white-space.
bool enter_object(Scan& s) {
    s.skip_ws();
    s.token();
    s.skip_ws();
    s.token();
    s.skip_ws();
    if (!s.eat_keyword("obj")) return false;
    s.skip_ws();
    return true;
}

}  // namespace

std::optional<std::size_t> skip_value(std::span<const std::uint8_t> bytes, std::size_t pos) {
    Scan s{bytes, pos};
    if (!s.skip_value()) return std::nullopt;
    return s.pos;
}

bool byte_range_covers_document(const PdfDocument& doc, const CosDict& signature,
                                std::optional<ObjRef> own_ref) {
    ArrayPtr range = array_entry(doc, signature, "ByteRange");
    if (!range || range->size() != 4) return false;
    std::int64_t br[4];
    for (std::size_t i = 0; i < 4; ++i) {
        const CosValue v = doc.resolve((*range)[i]);
        if (!v.as_int()) return false;
        br[i] = v.as_int()->value;
    }
    if (!own_ref) return false;
    auto at = object_offset(doc, *own_ref);
    if (!at) return false;
    const std::span<const std::uint8_t> data(doc.data);
    Scan s{data, *at};
    if (!enter_object(s) || !s.eat_keyword("<<")) return false;
    std::size_t start = 0, end = 0;
    for (;;) {
        s.skip_ws();
        if (s.at_end() || s.peek() == '>') return false;
        auto key = s.read_name();
        if (!key) return false;
        s.skip_ws();
        if (*key != "Contents") {
            if (!s.skip_value()) return false;
            continue;
        }
        if (s.peek() == '(' || s.peek() == '<') {
            start = s.pos;
            if (!s.skip_value()) return false;
            end = s.pos;
        } else {
            auto num = s.read_int<std::uint32_t>();
            s.skip_ws();
            auto gen = s.read_int<std::uint16_t>();
            s.skip_ws();
            if (!num || !gen || !s.eat_keyword("R")) return false;
            auto target = object_offset(doc, ObjRef{*num, *gen});
            if (!target) return false;
            Scan t{data, *target};
            if (!enter_object(t)) return false;
            start = t.pos;
            if (!t.skip_value()) return false;
            end = t.pos;
        }
        break;
    }
    start -= std::min(start, doc.header_offset);
    end -= std::min(end, doc.header_offset);
    std::optional<std::size_t> revision_end;
    for (const auto& t : doc.trailers) {
        const std::size_t off = t.offset - std::min(t.offset, doc.header_offset);
        if (off > end && (!revision_end || off < *revision_end)) revision_end = off;
    }
    const EofMark mark =
        scan_next_eof(data, doc.header_offset, revision_end.value_or(end) + doc.header_offset);
    if (br[0] != 0 || br[1] != static_cast<std::int64_t>(start) ||
        br[2] != static_cast<std::int64_t>(end))
        return false;
    const std::int64_t reach = static_cast<std::int64_t>(mark.end) - static_cast<std::int64_t>(end);
    if (mark.at_end) return br[3] == reach;
    return br[3] >= reach - static_cast<std::int64_t>(mark.eol) && br[3] <= reach;
}

namespace {

// ---- model objects ---------------------------------------------------------------

class GfPkcsDataObject final : public ModelObject {
  public:
    explicit GfPkcsDataObject(PkcsFacts facts) : facts_(facts) {}
    std::string_view type_name() const override { return "PKCSDataObject"; }
    Prop property(std::string_view name) const override {
        if (name == "SignerInfoCount") return Value::integer(facts_.signer_info_count);
        if (name == "signingCertificatePresent") return boolean(facts_.signing_certificate_present);
        return std::nullopt;
    }
    Links linked(std::string_view) const override { return {}; }
    std::span<const std::string_view> link_names() const override { return {}; }
    std::uint64_t id() const override { return id_; }

  private:
    std::uint64_t id_ = take_counter_id();
    PkcsFacts facts_;
};

DictPtr perms_dict(const PdfDocument& doc) {
    DictPtr cat = catalog_dict(doc);
    return cat ? dict_entry(doc, *cat, "Perms") : nullptr;
}

class GfPDSigRef final : public ModelObject {
  public:
    GfPDSigRef(Doc doc, DictPtr d) : doc_(std::move(doc)), d_(std::move(d)) {}
    std::string_view type_name() const override { return "PDSigRef"; }
    Prop property(std::string_view name) const override {
        if (name == "permsContainDocMDP") {
            DictPtr perms = perms_dict(*doc_);
            return boolean(perms && perms->contains_key("DocMDP"));
        }
        if (name == "entries") return str(d_->keys_string());
        return std::nullopt;
    }
    Links linked(std::string_view) const override { return {}; }
    std::span<const std::string_view> link_names() const override { return {}; }
    std::uint64_t id() const override { return identity(d_.get(), ID_PD); }

  private:
    Doc doc_;
    DictPtr d_;
};

class GfPDPerms final : public ModelObject {
  public:
    explicit GfPDPerms(DictPtr d) : d_(std::move(d)) {}
    std::string_view type_name() const override { return "PDPerms"; }
    Prop property(std::string_view name) const override {
        if (name == "entries") return str(d_->keys_string());
        return std::nullopt;
    }
    Links linked(std::string_view) const override { return {}; }
    std::span<const std::string_view> link_names() const override { return {}; }
    std::uint64_t id() const override { return identity(d_.get(), ID_PD); }

  private:
    DictPtr d_;
};

constexpr LinkNames<2> SIGNATURE_LINKS = {"Contents", "Reference"};

class GfPDSignature final : public ModelObject {
  public:
    GfPDSignature(Doc doc, DictPtr d, std::optional<ObjRef> own)
        : doc_(std::move(doc)), d_(std::move(d)), own_(own) {}
    std::string_view type_name() const override { return "PDSignature"; }
    Prop property(std::string_view name) const override {
        if (name == "doesByteRangeCoverEntireDocument")
            return boolean(byte_range_covers_document(*doc_, *d_, own_));
        if (name == "entries") return str(d_->keys_string());
        return std::nullopt;
    }
    Links linked(std::string_view name) const override {
        if (name == "Contents") {
            auto v = entry(*doc_, *d_, "Contents");
            if (!v || !v->as_string()) return {};
            return {std::make_shared<GfPkcsDataObject>(read_pkcs7(v->as_string()->value))};
        }
        if (name == "Reference") {
            Links out;
            if (ArrayPtr a = array_entry(*doc_, *d_, "Reference"))
                for (const CosValue& e : *a)
                    if (DictPtr r = doc_->resolve(e).dict_ptr())
                        out.push_back(std::make_shared<GfPDSigRef>(doc_, std::move(r)));
            return out;
        }
        return {};
    }
    std::span<const std::string_view> link_names() const override { return SIGNATURE_LINKS; }
    std::uint64_t id() const override { return identity(d_.get(), ID_PD); }

  private:
    Doc doc_;
    DictPtr d_;
    std::optional<ObjRef> own_;
};

}  // namespace

ModelHandle signature(const Doc& document, DictPtr dict, std::optional<ObjRef> own_ref) {
    return std::make_shared<GfPDSignature>(document, std::move(dict), own_ref);
}

Links perms_object(const Doc& document) {
    DictPtr perms = perms_dict(*document);
    if (!perms) return {};
    return {std::make_shared<GfPDPerms>(std::move(perms))};
}

}  // namespace zandor_validation::bridge::sig
