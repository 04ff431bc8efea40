// COS-level model objects: values, the document root, trailers, the
// cross-reference facts, indirect objects, streams, the information
// dictionary, file specifications and the high-level document object.

#include <cmath>
#include <limits>
#include <unordered_set>

#include <fmt/format.h>

#include <tovik_common/fatal.hpp>
#include <zandor_parser/dates.hpp>
#include <zandor_validation/bridge/cos.hpp>
#include <zandor_xmp/dates.hpp>

#include "bridge.hpp"

namespace zandor_validation::bridge::cos {

namespace {

using Kind = CosValue::Kind;

// ---- value objects --------------------------------------------------------

class GfCosNull final : public ModelObject {
  public:
    std::string_view type_name() const override { return "CosNull"; }
    Prop property(std::string_view) const override { return std::nullopt; }
    Links linked(std::string_view) const override { return {}; }
    std::span<const std::string_view> link_names() const override { return {}; }
    std::uint64_t id() const override { return id_; }

  private:
    std::uint64_t id_ = take_counter_id();
};

class GfCosBool final : public ModelObject {
  public:
    explicit GfCosBool(bool value) : value_(value) {}
    std::string_view type_name() const override { return "CosBool"; }
    Prop property(std::string_view name) const override {
        if (name == "value") return boolean(value_);
        return std::nullopt;
    }
    Links linked(std::string_view) const override { return {}; }
    std::span<const std::string_view> link_names() const override { return {}; }
    std::uint64_t id() const override { return id_; }

  private:
    std::uint64_t id_ = take_counter_id();
    bool value_;
};

class GfCosNumber final : public ModelObject {
  public:
    GfCosNumber(std::string source, std::string_view type, std::int64_t int_value,
                double real_value)
        : source_(std::move(source)),
          type_(type),
          id_(take_counter_id()),
          int_value_(int_value),
          real_value_(real_value) {}
    std::string_view type_name() const override { return type_; }
    Prop property(std::string_view name) const override {
        if (name == "stringValue") return str(source_);
        if (name == "intValue") return Value::integer(int_value_);
        if (name == "realValue") return Value::real(real_value_);
        return std::nullopt;
    }
    Links linked(std::string_view) const override { return {}; }
    std::span<const std::string_view> link_names() const override { return {}; }
    std::uint64_t id() const override { return id_; }

  private:
    std::string source_;
    std::string_view type_;
    std::uint64_t id_;
    std::int64_t int_value_;
    double real_value_;
};

// A real truncated toward zero, saturating, 0 for NaN.
std::int64_t truncated(double d) {
    if (std::isnan(d)) return 0;
    if (d >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
    if (d <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

bool private_use(char32_t c) {
    return (c >= 0xE000 && c <= 0xF8FF) || (c >= 0xF0000 && c <= 0xFFFFD) ||
           (c >= 0x100000 && c <= 0x10FFFD);
}

// UTF-16BE code units after a byte order mark, as code points; unpaired
// surrogates become `unpaired` (or are skipped when it is 0).
template <class F>
void each_utf16(std::span<const std::uint8_t> bytes, char32_t unpaired, F&& f) {
    const std::size_t units = bytes.size() / 2;
    for (std::size_t i = 0; i < units; ++i) {
        char32_t u = static_cast<char32_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units) {
            const char32_t low = static_cast<char32_t>(bytes[2 * i + 2] << 8 | bytes[2 * i + 3]);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                f(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        if (u >= 0xD800 && u <= 0xDFFF) {
            if (unpaired) f(unpaired);
            continue;
        }
        f(u);
    }
}

class GfCosString final : public ModelObject {
  public:
    explicit GfCosString(std::shared_ptr<const CosString> s, std::uint64_t id = 0)
        : s_(std::move(s)), id_(id) {}
    std::string_view type_name() const override { return "CosString"; }
    Prop property(std::string_view name) const override {
        if (name == "value") return str(s_->as_string());
        if (name == "isHex") return boolean(s_->is_hex);
        if (name == "hexCount") return Value::integer(static_cast<std::int64_t>(s_->hex_count));
        if (name == "containsOnlyHex") return boolean(s_->contains_only_hex);
        if (name == "containsPUA") return boolean(contains_pua());
        return std::nullopt;
    }
    Links linked(std::string_view) const override { return {}; }
    std::span<const std::string_view> link_names() const override { return {}; }
    std::uint64_t id() const override { return id_ != 0 ? id_ : identity(s_.get(), ID_WRAP); }
    std::shared_ptr<const void> identity_record() const override { return id_ != 0 ? nullptr : s_; }

  private:
    bool contains_pua() const {
        const auto& v = s_->value;
        if (v.size() < 2 || v[0] != 0xFE || v[1] != 0xFF) return false;
        bool found = false;
        each_utf16(std::span(v).subspan(2), 0,
                   [&](char32_t c) { found = found || private_use(c); });
        return found;
    }
    std::shared_ptr<const CosString> s_;
    std::uint64_t id_;  // 0: the record's identity
};

class GfCosName final : public ModelObject {
  public:
    explicit GfCosName(std::string name) : name_(std::move(name)) {}
    std::string_view type_name() const override { return "CosName"; }
    Prop property(std::string_view name) const override {
        if (name == "internalRepresentation") return str(name_);
        return std::nullopt;
    }
    Links linked(std::string_view) const override { return {}; }
    std::span<const std::string_view> link_names() const override { return {}; }
    std::uint64_t id() const override { return id_; }
    std::string context_fragment() const override { return "/" + name_; }

  private:
    std::string name_;
    std::uint64_t id_ = take_counter_id();
};

constexpr LinkNames<1> ELEMENTS = {"elements"};

class GfCosArray final : public ModelObject {
  public:
    GfCosArray(Doc doc, ArrayPtr a, std::uint64_t id = 0)
        : doc_(std::move(doc)), a_(std::move(a)), id_(id) {}
    std::string_view type_name() const override { return "CosArray"; }
    Prop property(std::string_view name) const override {
        if (name == "size") return Value::integer(static_cast<std::int64_t>(a_->size()));
        return std::nullopt;
    }
    Links linked(std::string_view name) const override {
        Links out;
        if (name == "elements")
            for (std::size_t i = 0; i < a_->size(); ++i) {
                const CosValue& e = (*a_)[i];
                if (id_ != 0 && e.as_string())
                    out.push_back(std::make_shared<GfCosString>(e.string_ptr(), id_ + 2 * (i + 1)));
                else
                    out.push_back(wrap(doc_, e));
            }
        return out;
    }
    std::span<const std::string_view> link_names() const override { return ELEMENTS; }
    std::uint64_t id() const override { return id_ != 0 ? id_ : identity(a_.get(), ID_WRAP); }
    std::shared_ptr<const void> identity_record() const override { return id_ != 0 ? nullptr : a_; }

  private:
    Doc doc_;
    ArrayPtr a_;
    std::uint64_t id_;  // 0: the record's identity
};

constexpr LinkNames<3> DICT_LINKS = {"keys", "values", "metadata"};

class GfCosDict final : public ModelObject {
  public:
    GfCosDict(Doc doc, DictPtr d) : doc_(std::move(doc)), d_(std::move(d)) {}
    std::string_view type_name() const override { return "CosDict"; }
    Prop property(std::string_view name) const override {
        if (name == "size") return Value::integer(static_cast<std::int64_t>(d_->entries.size()));
        if (name == "keysString") return str(d_->keys_string());
        return std::nullopt;
    }
    Links linked(std::string_view name) const override {
        return dict_linked(doc_, *d_, name).value_or(Links{});
    }
    std::span<const std::string_view> link_names() const override { return DICT_LINKS; }
    std::uint64_t id() const override { return identity(d_.get(), ID_WRAP); }
    std::shared_ptr<const void> identity_record() const override { return d_; }

  private:
    Doc doc_;
    DictPtr d_;
};

Value number_as_real(const PdfDocument& doc, const CosArray& a, std::size_t i) {
    if (i >= a.size()) return Value::null();
    const CosValue v = doc.resolve(a[i]);
    if (const auto* n = v.as_int()) return Value::real(static_cast<double>(n->value));
    if (const auto* r = v.as_real()) return Value::real(r->value);
    return Value::null();
}

class GfCosBBox final : public ModelObject {
  public:
    GfCosBBox(Doc doc, ArrayPtr a) : doc_(std::move(doc)), a_(std::move(a)) {}
    std::string_view type_name() const override { return "CosBBox"; }
    Prop property(std::string_view name) const override {
        static constexpr std::string_view SIDES[] = {"left", "bottom", "right", "top"};
        for (std::size_t i = 0; i < 4; ++i)
            if (name == SIDES[i]) return number_as_real(*doc_, *a_, i);
        if (name == "size") return Value::integer(static_cast<std::int64_t>(a_->size()));
        return std::nullopt;
    }
    Links linked(std::string_view name) const override {
        Links out;
        if (name == "elements")
            for (const CosValue& e : *a_) out.push_back(wrap(doc_, e));
        return out;
    }
    std::span<const std::string_view> link_names() const override { return ELEMENTS; }
    std::uint64_t id() const override { return identity(a_.get(), ID_WRAP); }
    std::shared_ptr<const void> identity_record() const override { return a_; }

  private:
    Doc doc_;
    ArrayPtr a_;
};

class GfCosFilter final : public ModelObject {
  public:
    GfCosFilter(std::string name, std::string parms)
        : name_(std::move(name)), parms_(std::move(parms)) {}
    std::string_view type_name() const override { return "CosFilter"; }
    Prop property(std::string_view name) const override {
        if (name == "internalRepresentation") return str(name_);
        if (name == "decodeParms") return str(parms_);
        return std::nullopt;
    }
    Links linked(std::string_view) const override { return {}; }
    std::span<const std::string_view> link_names() const override { return {}; }
    std::uint64_t id() const override { return id_; }

  private:
    std::string name_;
    std::string parms_;
    std::uint64_t id_ = take_counter_id();
};

// The filter objects of a stream dictionary's /Filter.
Links filter_list(const PdfDocument& doc, const CosDict& dict) {
    std::vector<std::string> names;
    if (auto f = entry(doc, dict, "Filter")) {
        if (const CosArray* a = f->as_array()) {
            for (const CosValue& e : *a)
                if (const CosValue r_ = doc.resolve(e); const CosName* n = r_.as_name())
                    names.push_back(n->as_string());
        } else if (const CosName* n = f->as_name()) {
            names.push_back(n->as_string());
        }
    }
    Links out;
    for (std::string& n : names) {
        std::string parms = filter_decode_parms(doc, dict, n);
        out.push_back(std::make_shared<GfCosFilter>(std::move(n), std::move(parms)));
    }
    return out;
}

constexpr LinkNames<4> STREAM_LINKS = {"keys", "values", "metadata", "filters"};

class GfCosStream final : public ModelObject {
  public:
    GfCosStream(Doc doc, StreamPtr s) : doc_(std::move(doc)), s_(std::move(s)) {}
    std::string_view type_name() const override { return "CosStream"; }
    Prop property(std::string_view name) const override {
        const CosDict& d = s_->dict;
        if (name == "size") return Value::integer(static_cast<std::int64_t>(d.entries.size()));
        if (name == "keysString") return str(d.keys_string());
        if (name == "Length") {
            auto v = entry(*doc_, d, "Length");
            if (v && v->as_int()) return Value::integer(v->as_int()->value);
            return Value::null();
        }
        if (name == "realLength") return Value::integer(static_cast<std::int64_t>(s_->real_length));
        if (name == "streamKeywordCRLFCompliant") return boolean(s_->stream_keyword_crlf_compliant);
        if (name == "endstreamKeywordEOLCompliant")
            return boolean(s_->endstream_keyword_eol_compliant);
        if (name == "F" || name == "FFilter" || name == "FDecodeParms")
            return file_key_repr(*doc_, d, name);
        return std::nullopt;
    }
    Links linked(std::string_view name) const override {
        if (name == "filters") return filter_list(*doc_, s_->dict);
        return dict_linked(doc_, s_->dict, name).value_or(Links{});
    }
    std::span<const std::string_view> link_names() const override { return STREAM_LINKS; }
    std::uint64_t id() const override { return identity(s_.get(), ID_WRAP); }
    std::shared_ptr<const void> identity_record() const override { return s_; }

  private:
    Doc doc_;
    StreamPtr s_;
};

// ---- information dictionary ----------------------------------------------

// Trailing U+0000 characters removed.
std::string without_trailing_nul(std::string text) {
    while (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

Value date_entry(const PdfDocument& doc, const CosDict& dict, std::string_view key) {
    auto v = entry(doc, dict, key);
    if (!v || !v->as_string()) return Value::null();
    return str(without_trailing_nul(text_string(v->as_string()->value)));
}

Value entry_text(const PdfDocument& doc, const CosDict& dict, std::string_view key) {
    auto v = entry(doc, dict, key);
    if (!v) return Value::null();
    switch (v->kind()) {
        case Kind::Bool:
            return str(*v->as_bool() ? "true" : "false");
        case Kind::Int:
            return str(v->as_int()->source);
        case Kind::Real:
            return str(v->as_real()->source);
        case Kind::String:
            return str(without_trailing_nul(text_string(v->as_string()->value)));
        case Kind::Name:
            return str("/" + v->as_name()->as_string());
        case Kind::Array:
            return str("COSArray");
        case Kind::Dict:
            return str("COSDictionary");
        case Kind::Stream:
            return str("COSStream");
        default:
            return Value::null();
    }
}

Value dates_match(const PdfDocument& doc, const CosDict& dict, std::string_view key,
                  const std::optional<std::string>& xmp_date) {
    const Value info = date_entry(doc, dict, key);
    if (info.is_null()) return Value::null();
    if (!xmp_date) return boolean(false);
    auto xmp_instant = zandor_xmp::dates::parse_iso8601(*xmp_date);
    if (!xmp_instant) return boolean(false);
    auto info_instant = zandor_parser::dates::parse_pdf_date(info.as_str());
    return boolean(info_instant && *info_instant == *xmp_instant);
}

class GfCosInfo final : public ModelObject {
  public:
    GfCosInfo(Doc doc, DictPtr d, std::shared_ptr<const zandor_xmp::XmpMeta> xmp)
        : doc_(std::move(doc)), d_(std::move(d)), xmp_(std::move(xmp)) {}
    std::string_view type_name() const override { return "CosInfo"; }
    Prop property(std::string_view name) const override {
        static constexpr std::string_view TEXTS[] = {"Title",   "Author",   "Subject",
                                                     "Creator", "Producer", "Keywords"};
        if (name == "size") return Value::integer(static_cast<std::int64_t>(d_->entries.size()));
        if (name == "keysString") return str(d_->keys_string());
        for (std::string_view t : TEXTS)
            if (name == t) return entry_text(*doc_, *d_, name);
        if (name == "CreationDate" || name == "ModDate") return date_entry(*doc_, *d_, name);
        const zandor_xmp::XmpMeta* x = xmp_.get();
        if (name == "XMPTitle") return x ? opt_str(x->title()) : Value::null();
        if (name == "XMPDescription") return x ? opt_str(x->description()) : Value::null();
        if (name == "XMPCreator" || name == "XMPCreatorSize") {
            auto creator = x ? x->creator() : std::nullopt;
            if (!creator) return Value::null();
            if (name == "XMPCreatorSize")
                return Value::integer(static_cast<std::int64_t>(creator->size()));
            if (creator->size() == 1) return str(creator->front());
            return str(fmt::format("[{}]", fmt::join(*creator, ",")));
        }
        if (name == "XMPCreatorTool") return x ? opt_str(x->creator_tool()) : Value::null();
        if (name == "XMPProducer") return x ? opt_str(x->producer()) : Value::null();
        if (name == "XMPKeywords") return x ? opt_str(x->keywords()) : Value::null();
        if (name == "XMPCreateDate") return x ? opt_str(x->create_date()) : Value::null();
        if (name == "XMPModifyDate") return x ? opt_str(x->modify_date()) : Value::null();
        if (name == "doCreationDatesMatch")
            return dates_match(*doc_, *d_, "CreationDate",
                               x ? x->create_date() : std::optional<std::string>());
        if (name == "doModDatesMatch")
            return dates_match(*doc_, *d_, "ModDate",
                               x ? x->modify_date() : std::optional<std::string>());
        return std::nullopt;
    }
    Links linked(std::string_view name) const override {
        return dict_linked(doc_, *d_, name).value_or(Links{});
    }
    std::span<const std::string_view> link_names() const override { return DICT_LINKS; }
    std::uint64_t id() const override { return identity(d_.get(), ID_WRAP); }
    std::shared_ptr<const void> identity_record() const override { return d_; }

  private:
    Doc doc_;
    DictPtr d_;
    std::shared_ptr<const zandor_xmp::XmpMeta> xmp_;
};

// ---- trailer, cross-reference, indirect objects --------------------------

constexpr LinkNames<5> TRAILER_LINKS = {"keys", "values", "metadata", "Info", "Encrypt"};

class GfCosTrailer final : public ModelObject {
  public:
    GfCosTrailer(CosDict d, Doc doc) : d_(std::move(d)), doc_(std::move(doc)) {}
    std::string_view type_name() const override { return "CosTrailer"; }
    Prop property(std::string_view name) const override {
        if (name == "size") return Value::integer(static_cast<std::int64_t>(d_.entries.size()));
        if (name == "keysString") return str(d_.keys_string());
        if (name == "isEncrypted") return boolean(d_.contains_key("Encrypt"));
        return std::nullopt;
    }
    Links linked(std::string_view name) const override {
        if (name == "Info") {
            DictPtr info = dict_entry(*doc_, d_, "Info");
            if (!info) return {};
            std::shared_ptr<const zandor_xmp::XmpMeta> meta;
            if (StreamPtr s = xmp::main_metadata_stream(*doc_))
                meta = xmp::parse_metadata(*doc_, *s);
            return {std::make_shared<GfCosInfo>(doc_, std::move(info), std::move(meta))};
        }
        if (name == "Encrypt") return {};
        return dict_linked(doc_, d_, name).value_or(Links{});
    }
    std::span<const std::string_view> link_names() const override { return TRAILER_LINKS; }
    std::uint64_t id() const override { return id_; }

  private:
    CosDict d_;
    Doc doc_;
    std::uint64_t id_ = take_counter_id();
};

class GfCosXRef final : public ModelObject {
  public:
    explicit GfCosXRef(Doc doc) : doc_(std::move(doc)) {}
    std::string_view type_name() const override { return "CosXRef"; }
    Prop property(std::string_view name) const override {
        if (name == "subsectionHeaderSpaceSeparated")
            return boolean(doc_->xref.subsection_header_space_separated);
        if (name == "xrefEOLMarkersComplyPDFA") return boolean(doc_->xref.xref_eol_markers_comply);
        return std::nullopt;
    }
    Links linked(std::string_view) const override { return {}; }
    std::span<const std::string_view> link_names() const override { return {}; }
    std::uint64_t id() const override { return identity(doc_.get(), ID_XREF); }

  private:
    Doc doc_;
};

constexpr LinkNames<1> INDIRECT_LINKS = {"directObject"};

class GfCosIndirect final : public ModelObject {
  public:
    GfCosIndirect(Doc doc, ObjRef ref) : doc_(std::move(doc)), ref_(ref) {}
    std::string_view type_name() const override { return "CosIndirect"; }
    Prop property(std::string_view name) const override {
        if (name != "spacingCompliesPDFA") return std::nullopt;
        auto obj = doc_->get_object(ref_.num, ref_.generation);
        return boolean(!obj || obj->spacing_complies.value_or(true));
    }
    Links linked(std::string_view name) const override {
        if (name != "directObject") return {};
        auto obj = doc_->get_object(ref_.num, ref_.generation);
        return {wrap(doc_, obj ? doc_->resolve(obj->value) : CosValue())};
    }
    std::span<const std::string_view> link_names() const override { return INDIRECT_LINKS; }
    std::uint64_t id() const override {
        return std::uint64_t{ref_.num} * 1048576 + std::uint64_t{ref_.generation} * 16 + 2;
    }
    std::string context_fragment() const override { return ref_.display(); }

  private:
    Doc doc_;
    ObjRef ref_;
};

// ---- file specifications --------------------------------------------------

constexpr LinkNames<4> FILESPEC_LINKS = {"keys", "values", "metadata", "EF"};

class GfCosFileSpecification final : public ModelObject {
  public:
    GfCosFileSpecification(Doc doc, DictPtr d) : doc_(std::move(doc)), d_(std::move(d)) {}
    std::string_view type_name() const override { return "CosFileSpecification"; }
    Prop property(std::string_view name) const override {
        if (name == "F" || name == "UF") return file_key_repr(*doc_, *d_, name);
        if (name == "size") return Value::integer(static_cast<std::int64_t>(d_->entries.size()));
        if (name == "keysString") return str(d_->keys_string());
        if (name == "containsEF") return boolean(d_->contains_key("EF"));
        if (name == "containsDesc") return boolean(d_->contains_key("Desc"));
        if (name == "AFRelationship") return name_value(*doc_, *d_, "AFRelationship");
        if (name == "isAssociatedFile") {
            if (FLAVOUR_PART != 3) return boolean(false);
            return boolean(af::associated_file_ids(*doc_).contains(identity(d_.get(), ID_WRAP)));
        }
        if (name == "presentInEmbeddedFiles") return boolean(true);
        return std::nullopt;
    }
    Links linked(std::string_view name) const override {
        if (name == "EF") return external::ef_files(doc_, *d_);
        return dict_linked(doc_, *d_, name).value_or(Links{});
    }
    std::span<const std::string_view> link_names() const override { return FILESPEC_LINKS; }
    std::uint64_t id() const override { return identity(d_.get(), ID_WRAP); }
    std::shared_ptr<const void> identity_record() const override { return d_; }

  private:
    Doc doc_;
    DictPtr d_;
};

// ---- the document root ----------------------------------------------------

std::optional<CosValue> catalog_entry(const PdfDocument& doc, std::string_view key) {
    DictPtr cat = catalog_dict(doc);
    if (!cat) return std::nullopt;
    return entry(doc, *cat, key);
}

std::optional<bool> mark_info_entry(const PdfDocument& doc, std::string_view key) {
    auto mi = catalog_entry(doc, "MarkInfo");
    if (!mi) return std::nullopt;
    DictPtr d = dict_of(*mi);
    if (!d) return std::nullopt;
    auto v = entry(doc, *d, key);
    if (!v || !v->as_bool()) return std::nullopt;
    return *v->as_bool();
}

Value id_value(const PdfDocument& doc, const zandor_parser::document::TrailerInfo* t) {
    if (!t) return Value::null();
    return opt_str(id_string(doc, t->dict));
}

constexpr LinkNames<6> DOCUMENT_LINKS = {"xref",          "trailer",  "indirectObjects",
                                         "EmbeddedFiles", "document", "doc"};

class GfCosDocument final : public ModelObject {
  public:
    explicit GfCosDocument(Doc doc) : doc_(std::move(doc)) {}
    std::string_view type_name() const override { return "CosDocument"; }
    Prop property(std::string_view name) const override;
    Links linked(std::string_view name) const override;
    std::span<const std::string_view> link_names() const override { return DOCUMENT_LINKS; }
    std::uint64_t id() const override { return identity(doc_.get(), ID_WRAP); }

  private:
    Doc doc_;
};

Prop GfCosDocument::property(std::string_view name) const {
    const PdfDocument& d = *doc_;
    if (name == "nrIndirects")
        return Value::integer(static_cast<std::int64_t>(d.indirect_object_count()));
    if (name == "header") return str(d.header);
    if (name == "headerOffset") return Value::integer(static_cast<std::int64_t>(d.header_offset));
    if (name == "headerVersion") return Value::real(d.version);
    static constexpr std::string_view HEADER_BYTES[] = {"headerByte1", "headerByte2", "headerByte3",
                                                        "headerByte4"};
    for (std::size_t i = 0; i < 4; ++i)
        if (name == HEADER_BYTES[i])
            return Value::integer(d.header_bytes[i] ? std::int64_t{*d.header_bytes[i]} : -1);
    if (name == "postEOFDataSize")
        return Value::integer(d.post_eof_size ? static_cast<std::int64_t>(*d.post_eof_size) : -1);
    if (name == "isLinearized") return boolean(d.linearized && !d.startxref_is_last());
    if (name == "firstPageID" || name == "firstPageIDValue")
        return id_value(d, d.first_page_trailer());
    if (name == "lastID") {
        const bool last = FLAVOUR_PART == 1 || !d.linearized || d.startxref_is_last();
        return id_value(d, last ? d.last_trailer() : d.first_page_trailer());
    }
    if (name == "lastIDValue") return id_value(d, d.last_trailer());
    if (name == "Marked") return boolean(mark_info_entry(d, "Marked").value_or(false));
    if (name == "Suspects") return boolean(mark_info_entry(d, "Suspects").value_or(false));
    if (name == "MarkInfo" || name == "ViewerPreferences") {
        auto v = catalog_entry(d, name);
        DictPtr dict = v ? dict_of(*v) : nullptr;
        return dict ? str(dict->keys_string()) : Value::null();
    }
    if (name == "DisplayDocTitle") {
        auto v = catalog_entry(d, "ViewerPreferences");
        DictPtr dict = v ? dict_of(*v) : nullptr;
        if (!dict) return Value::null();
        auto t = entry(d, *dict, "DisplayDocTitle");
        return t && t->as_bool() ? boolean(*t->as_bool()) : Value::null();
    }
    if (name == "NeedsRendering") {
        auto v = catalog_entry(d, "NeedsRendering");
        return boolean(v && v->as_bool() && *v->as_bool());
    }
    if (name == "Requirements") {
        auto v = catalog_entry(d, "Requirements");
        if (!v) return Value::null();
        std::string text;
        if (const CosArray* a = v->as_array()) {
            for (const CosValue& e : *a) {
                DictPtr r = dict_of(d.resolve(e));
                if (!r) continue;
                auto s = name_entry(d, *r, "S");
                if (!s) continue;
                if (!text.empty()) text += ' ';
                text += *s;
            }
        }
        return str(std::move(text));
    }
    if (name == "containsInfo")
        return boolean(!d.trailers.empty() && d.trailers.front().dict.contains_key("Info"));
    if (name == "containsPieceInfo") return boolean(catalog_entry(d, "PieceInfo").has_value());
    if (name == "isOptionalContentPresent")
        return boolean(catalog_entry(d, "OCProperties").has_value());
    if (name == "containsEmbeddedFiles") {
        auto v = catalog_entry(d, "Names");
        DictPtr names = v ? dict_of(*v) : nullptr;
        return boolean(names && names->contains_key("EmbeddedFiles"));
    }
    return std::nullopt;
}

Links GfCosDocument::linked(std::string_view name) const {
    const PdfDocument& d = *doc_;
    if (name == "xref") return {std::make_shared<GfCosXRef>(doc_)};
    if (name == "trailer") {
        if (d.trailers.empty()) return {};
        return {std::make_shared<GfCosTrailer>(d.trailers.front().dict, doc_)};
    }
    if (name == "indirectObjects") {
        Links out;
        for (ObjRef r : d.indirect_refs()) out.push_back(std::make_shared<GfCosIndirect>(doc_, r));
        return out;
    }
    if (name == "EmbeddedFiles") {
        Links out;
        for (DictPtr spec : embedded_file_specs(d)) out.push_back(file_specification(doc_, spec));
        return out;
    }
    if (name == "document") return {pd::document_object(doc_)};
    return {};
}

}  // namespace

// ---- shared operations ----------------------------------------------------

ModelHandle wrap(const Doc& document, const CosValue& value) {
    const CosValue v = document->resolve(value);
    switch (v.kind()) {
        case Kind::Null:
            return std::make_shared<GfCosNull>();
        case Kind::Bool:
            return std::make_shared<GfCosBool>(*v.as_bool());
        case Kind::Int: {
            const auto& i = *v.as_int();
            return std::make_shared<GfCosNumber>(i.source, "CosInteger", i.value,
                                                 static_cast<double>(i.value));
        }
        case Kind::Real: {
            const auto& r = *v.as_real();
            return std::make_shared<GfCosNumber>(r.source, "CosReal", truncated(r.value), r.value);
        }
        case Kind::String:
            return std::make_shared<GfCosString>(v.string_ptr());
        case Kind::Name:
            return std::make_shared<GfCosName>(v.as_name()->as_string());
        case Kind::Array:
            return std::make_shared<GfCosArray>(document, v.array_ptr());
        case Kind::Dict: {
            DictPtr d = v.dict_ptr();
            // The /Type as written: a reference there is not followed.
            const CosValue* type = d->get("Type");
            if (type && type->as_name() && type->as_name()->is("Filespec"))
                return file_specification(document, std::move(d));
            return std::make_shared<GfCosDict>(document, std::move(d));
        }
        case Kind::Stream:
            return cos_stream(document, v.stream_ptr());
        case Kind::Ref:
            break;
    }
    tovik_common::fatal("resolve gave a reference");
}

ModelHandle string_operand(std::shared_ptr<const CosString> string, std::uint64_t id) {
    return std::make_shared<GfCosString>(std::move(string), id);
}

ModelHandle array_operand(const Doc& document, ArrayPtr array, std::uint64_t id) {
    return std::make_shared<GfCosArray>(document, std::move(array), id);
}

std::optional<Links> dict_linked(const Doc& document, const CosDict& dict, std::string_view link) {
    if (link == "keys") {
        Links out;
        for (const auto& e : dict.entries)
            out.push_back(std::make_shared<GfCosName>(e.key.as_string()));
        return out;
    }
    if (link == "values") {
        Links out;
        for (const auto& e : dict.entries) out.push_back(wrap(document, e.value));
        return out;
    }
    if (link == "metadata") return Links{};
    return std::nullopt;
}

namespace {

// PDFDocEncoding bytes 0x18-0x1F and 0x80-0x9E (ISO 32000-1 Annex D).
constexpr char32_t DOC_ENCODING_18[8] = {0x02D8, 0x02C7, 0x02C6, 0x02D9,
                                         0x02DD, 0x02DB, 0x02DA, 0x02DC};
constexpr char32_t DOC_ENCODING_80[31] = {
    0x2022, 0x2020, 0x2021, 0x2026, 0x2014, 0x2013, 0x0192, 0x2044, 0x2039, 0x203A, 0x2212,
    0x2030, 0x201E, 0x201C, 0x201D, 0x2018, 0x2019, 0x201A, 0x2122, 0xFB01, 0xFB02, 0x0141,
    0x0152, 0x0160, 0x0178, 0x017D, 0x0131, 0x0142, 0x0153, 0x0161, 0x017E};

char32_t doc_encoding(std::uint8_t b) {
    if (b >= 0x18 && b <= 0x1F) return DOC_ENCODING_18[b - 0x18];
    if (b >= 0x80 && b <= 0x9E) return DOC_ENCODING_80[b - 0x80];
    if (b == 0xA0) return 0x20AC;
    if (b == 0x7F || b == 0x9F) return 0xFFFD;
    return b;
}

}  // namespace

std::string text_string(std::span<const std::uint8_t> bytes) {
    std::string out;
    if (bytes.size() >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        each_utf16(bytes.subspan(2), 0xFFFD, [&](char32_t c) { append_utf8(out, c); });
        return out;
    }
    if (bytes.size() >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF)
        return utf8_repaired(bytes.subspan(3));
    for (std::uint8_t b : bytes) append_utf8(out, doc_encoding(b));
    return out;
}

std::string filter_decode_parms(const PdfDocument& doc, const CosDict& dict,
                                std::string_view filter) {
    const CosValue* raw = dict.get("DecodeParms");
    if (!raw) raw = dict.get("DP");
    if (!raw) return "Default";
    if (filter != "Crypt") return "Custom";
    const CosValue parms = doc.resolve(*raw);
    if (DictPtr d = dict_of(parms))
        if (auto n = name_entry(doc, *d, "Name")) return *n;
    return "Identity";
}

Value file_key_repr(const PdfDocument& doc, const CosDict& dict, std::string_view key) {
    auto v = entry(doc, dict, key);
    if (!v) return Value::null();
    if (const CosString* s = v->as_string()) return str(s->as_string());
    if (const CosName* n = v->as_name()) return str(n->as_string());
    return str(zandor_parser::object::diagnostic(*v));
}

std::optional<std::string> id_string(const PdfDocument& doc, const CosDict& trailer) {
    auto v = entry(doc, trailer, "ID");
    if (!v || !v->as_array()) return std::nullopt;
    std::string out;
    for (const CosValue& e : *v->as_array())
        if (const CosValue r_ = doc.resolve(e); const CosString* s = r_.as_string())
            out += s->as_string();
    return out;
}

ModelHandle cos_stream(const Doc& document, StreamPtr stream) {
    return std::make_shared<GfCosStream>(document, std::move(stream));
}

ModelHandle file_specification(const Doc& document, DictPtr dict) {
    return std::make_shared<GfCosFileSpecification>(document, std::move(dict));
}

ModelHandle bbox(const Doc& document, ArrayPtr array) {
    return std::make_shared<GfCosBBox>(document, std::move(array));
}

ModelHandle cos_document(const Doc& document) { return std::make_shared<GfCosDocument>(document); }

std::vector<DictPtr> embedded_file_specs(const PdfDocument& doc) {
    std::vector<DictPtr> result;
    auto names_v = catalog_entry(doc, "Names");
    DictPtr names = names_v ? dict_of(*names_v) : nullptr;
    if (!names) return result;
    const CosValue* root = names->get("EmbeddedFiles");
    if (!root) return result;
    // A shared subtree is collected once: the visited set keys on the shared
    // node record, so a tree whose kids share subtrees stays linear. The
    // objects the engine sees are the same, as file specifications reached
    // twice share their ids.
    std::unordered_set<const void*> visited;
    std::vector<CosValue> stack{*root};
    while (!stack.empty()) {
        CosValue node = std::move(stack.back());
        stack.pop_back();
        DictPtr d = dict_of(doc.resolve(node));
        if (!d || !visited.insert(d.get()).second) continue;
        if (ArrayPtr kids = array_entry(doc, *d, "Kids"))
            for (const CosValue& k : *kids) stack.push_back(k);
        if (ArrayPtr pairs = array_entry(doc, *d, "Names"))
            for (std::size_t i = 0; i + 1 < pairs->size(); i += 2)
                if (DictPtr spec = doc.resolve((*pairs)[i + 1]).dict_ptr())
                    result.push_back(std::move(spec));
    }
    return result;
}

}  // namespace zandor_validation::bridge::cos
