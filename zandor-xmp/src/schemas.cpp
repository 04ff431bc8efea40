#include <zandor_xmp/schemas.hpp>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#include <unicode/locid.h>
#include <unicode/unistr.h>

#include <memory>
#include <mutex>

#include <tovik_common/text.hpp>
#include <zandor_xmp/namespaces.hpp>

namespace zandor_xmp::schemas {

namespace {

std::string to_lower(std::string_view s) {
    icu::UnicodeString u =
        icu::UnicodeString::fromUTF8(icu::StringPiece(s.data(), static_cast<int32_t>(s.size())));
    u.toLower(icu::Locale::getRoot());
    std::string out;
    u.toUTF8String(out);
    return out;
}

struct CodeDeleter {
    void operator()(pcre2_code* c) const { pcre2_code_free(c); }
};
using Code = std::unique_ptr<pcre2_code, CodeDeleter>;

// Compiled patterns, cached per thread (a failed compilation is cached as null).
const pcre2_code* compiled(std::string_view pattern) {
    thread_local std::unordered_map<std::string, Code> cache;
    auto it = cache.find(std::string(pattern));
    if (it != cache.end()) return it->second.get();
    std::string_view body = pattern;
    std::uint32_t options = PCRE2_UTF | PCRE2_DOLLAR_ENDONLY;
    if (body.starts_with("(?s)")) {
        body.remove_prefix(4);
        options |= PCRE2_DOTALL;
    }
    int error = 0;
    PCRE2_SIZE offset = 0;
    Code code(pcre2_compile(reinterpret_cast<PCRE2_SPTR>(body.data()), body.size(), options, &error,
                            &offset, nullptr));
    const pcre2_code* raw = code.get();
    cache.emplace(std::string(pattern), std::move(code));
    return raw;
}

bool ends_with(std::string_view s, std::string_view suffix) { return s.ends_with(suffix); }

}  // namespace

std::string simplified_type(std::string_view name) {
    const std::string lower = to_lower(name);
    std::string_view rest = lower;
    std::string result;
    while (true) {
        const std::size_t p = rest.find("choice");
        if (p == std::string_view::npos) break;
        std::size_t keep = p;
        if (p >= 5 && rest.substr(p - 5, 5) == "open ") keep = p - 5;
        if (p >= 7 && rest.substr(p - 7, 7) == "closed ") keep = p - 7;
        std::size_t resume = p + 6;
        if (resume < rest.size() && rest[resume] == ' ') {
            resume = p + 7;
            if (rest.substr(resume, 3) == "of ") resume = p + 10;
        }
        result.append(rest.substr(0, keep));
        rest = rest.substr(std::min(resume, rest.size()));
    }
    result.append(rest);
    std::string out(tovik_common::text::trim(result));
    if (out.empty()) return "text";
    if ((ends_with(out, "bag") || ends_with(out, "seq") || ends_with(out, "alt")) &&
        !ends_with(out, "lang alt"))
        out += " text";
    return out;
}

bool full_match(std::string_view pattern, std::string_view text) {
    const pcre2_code* code = compiled(pattern);
    if (!code) return false;
    std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> md(
        pcre2_match_data_create_from_pattern(code, nullptr), &pcre2_match_data_free);
    if (!md) return false;
    const int rc = pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0,
                               md.get(), nullptr);
    if (rc <= 0) return false;
    const PCRE2_SIZE* ov = pcre2_get_ovector_pointer(md.get());
    return ov[0] == 0 && ov[1] == text.size();
}

// --- ValidatorsContainer -------------------------------------------------

ValidatorsContainer ValidatorsContainer::base() {
    ValidatorsContainer c;
    c.add("date", DateType{});
    c.add("lang alt", LangAltType{});
    for (const char* n : {"uri", "url", "xpath"}) c.add(n, UriType{});
    c.add("boolean", PatternType{"^True$|^False$"});
    c.add("integer", PatternType{R"(^[+-]?\d+$)"});
    c.add("real", PatternType{R"(^[+-]?\d+\.?\d*|[+-]?\d*\.?\d+$)"});
    c.add("mimetype", PatternType{R"(^[-\w+\.]+/[-\w+\.]+$)"});
    for (const char* n : {"propername", "text", "agentname", "rational", "renditionclass"})
        c.add(n, PatternType{});
    return c;
}

void ValidatorsContainer::add(std::string_view type_name, TypeValidator validator) {
    validators_.insert_or_assign(simplified_type(type_name), std::move(validator));
}

void ValidatorsContainer::register_struct(std::string_view type_name, std::string namespace_uri,
                                          std::map<std::string, std::string> fields) {
    add(type_name, StructType{std::move(namespace_uri), std::move(fields)});
}

void ValidatorsContainer::register_struct_table(std::string_view type_name,
                                                const std::vector<std::string_view>& table) {
    if (table.empty()) return;
    std::map<std::string, std::string> fields;
    for (std::size_t i = 1; i + 1 < table.size(); i += 2)
        fields.insert_or_assign(std::string(table[i]), std::string(table[i + 1]));
    register_struct(type_name, std::string(table[0]), std::move(fields));
}

namespace {
std::string_view strip_containers(std::string_view t) {
    while (t.size() >= 4 &&
           (t.starts_with("bag ") || t.starts_with("alt ") || t.starts_with("seq ")))
        t.remove_prefix(4);
    return t;
}
}  // namespace

bool ValidatorsContainer::is_known_type(std::string_view type_name) const {
    const std::string s = simplified_type(type_name);
    return validators_.contains(std::string(strip_containers(s)));
}

bool ValidatorsContainer::validate(const XmpNode& node, std::string_view type_name) const {
    return validate_simplified(node, simplified_type(type_name));
}

bool ValidatorsContainer::validate_simplified(const XmpNode& node, std::string_view t) const {
    if (t == "any") return true;
    static constexpr std::pair<std::string_view, ArrayKind> kinds[] = {
        {"bag ", ArrayKind::Bag}, {"alt ", ArrayKind::Alt}, {"seq ", ArrayKind::Seq}};
    for (const auto& [prefix, kind] : kinds) {
        if (!t.starts_with(prefix)) continue;
        const XmpArray* arr = node.array();
        if (!arr || arr->kind != kind) return false;
        const std::string_view item_type = t.substr(4);
        for (const auto& item : arr->items)
            if (!validate_simplified(item, item_type)) return false;
        return true;
    }
    auto it = validators_.find(std::string(t));
    if (it == validators_.end()) return false;
    const TypeValidator& v = it->second;
    if (auto p = std::get_if<PatternType>(&v)) {
        const std::string* text = node.text();
        if (!text) return false;
        return !p->pattern || full_match(*p->pattern, *text);
    }
    if (std::holds_alternative<DateType>(v)) {
        const std::string* text = node.text();
        return text && full_match(DATE_PATTERN, *text);
    }
    if (std::holds_alternative<LangAltType>(v)) {
        const XmpArray* arr = node.array();
        if (!arr || arr->kind != ArrayKind::Alt) return false;
        if (arr->items.empty()) return true;
        for (const auto& item : arr->items)
            if (item.lang) return true;
        return false;
    }
    if (std::holds_alternative<UriType>(v)) return node.is_textual();
    const auto& st = std::get<StructType>(v);
    const XmpStruct* s = node.structure();
    if (!s) return false;
    for (const auto& field : s->fields) {
        if (st.fields.empty()) return false;
        auto f = st.fields.find(field.name);
        if (f == st.fields.end() || field.namespace_uri != st.namespace_uri) return false;
        if (!validate(field, f->second)) return false;
    }
    return true;
}

ValidatorsContainer basic_container() {
    ValidatorsContainer c = ValidatorsContainer::base();
    c.register_struct_table("dimensions", {ns::ST_DIM, "w", "real", "h", "real", "unit", "text"});
    c.register_struct_table("thumbnail", {ns::XMP_G_IMG, "height", "integer", "width", "integer",
                                          "image", "text", "format", "text"});
    c.register_struct_table(
        "resourceevent", {ns::ST_EVT, "action", "text", "instanceID", "uri", "parameters", "text",
                          "softwareAgent", "agentname", "when", "date"});
    c.register_struct_table(
        "resourceref",
        {ns::ST_REF, "instanceID", "uri", "documentID", "uri", "versionID", "text",
         "renditionClass", "renditionclass", "renditionParams", "text", "manager", "agentname",
         "managerVariant", "text", "manageTo", "uri", "manageUI", "uri"});
    c.register_struct_table(
        "version", {ns::ST_VER, "comments", "text", "event", "resourceevent", "modifyDate", "date",
                    "modifier", "propername", "version", "text"});
    c.register_struct_table("job", {ns::ST_JOB, "name", "text", "id", "text", "url", "url"});
    c.register_struct_table("flash", {ns::EXIF, "Fired", "boolean", "Function", "boolean",
                                      "RedEyeMode", "boolean", "Return", "text", "Mode", "text"});
    c.register_struct_table("oecf/sfr", {ns::EXIF, "Columns", "integer", "Rows", "integer", "Names",
                                         "seq text", "Values", "seq rational"});
    c.register_struct_table(
        "cfapattern", {ns::EXIF, "Columns", "integer", "Rows", "integer", "Values", "seq integer"});
    c.register_struct_table("devicesettings", {ns::EXIF, "Columns", "integer", "Rows", "integer",
                                               "Settings", "seq text"});
    return c;
}

ValidatorsContainer container_pdfa1() {
    ValidatorsContainer c = basic_container();
    c.add("gpscoordinate", PatternType{R"(^\d{2},\d{2}[,\.]\d{2}[NSEW]$)"});
    c.add("locale", PatternType{"(?s)(^.*$)"});
    return c;
}

ValidatorsContainer container_pdfa2_3() {
    ValidatorsContainer c = basic_container();
    c.add("gpscoordinate", PatternType{R"(^\d{1,3},\d{1,2}(,\d{1,2}|\.\d+)[NSEW]$)"});
    c.add("locale", PatternType{"(?s)(^.*$)"});
    c.register_struct_table(
        "colorant", {ns::XMP_G, "swatchName", "text",    "mode",    "text",    "type",   "text",
                     "cyan",    "real",       "magenta", "real",    "yellow",  "real",   "black",
                     "real",    "red",        "integer", "green",   "integer", "blue",   "integer",
                     "L",       "real",       "A",       "integer", "B",       "integer"});
    c.register_struct_table(
        "font", {ns::ST_FNT, "fontName", "text", "fontFamily", "text", "fontFace", "text",
                 "fontType", "text", "versionString", "text", "composite", "boolean",
                 "fontFileName", "text", "childFontFiles", "seq text"});
    c.register_struct_table("beatsplicestretch",
                            {ns::XMP_DM, "useFileBeatsMarker", "boolean", "riseInDecibel", "real",
                             "riseInTimeDuration", "time"});
    c.register_struct_table(
        "marker", {ns::XMP_DM, "startTime", "any", "duration", "any", "comment", "text", "name",
                   "text", "location", "uri", "target", "text", "type", "text"});
    c.register_struct_table(
        "media", {ns::XMP_DM, "path", "uri", "track", "text", "startTime", "time", "duration",
                  "time", "managed", "boolean", "webStatement", "uri"});
    c.register_struct_table("projectlink", {ns::XMP_DM, "path", "uri", "type", "text"});
    c.register_struct_table("resamplestretch", {ns::XMP_DM, "quality", "text"});
    c.register_struct_table("time", {ns::XMP_DM, "value", "integer", "scale", "rational"});
    c.register_struct_table("timecode", {ns::XMP_DM, "timeValue", "text", "timeFormat", "text"});
    c.register_struct_table(
        "timescalestretch",
        {ns::XMP_DM, "frameSize", "real", "frameOverlappingPercentage", "real", "quality", "text"});
    return c;
}

// --- SchemasDefinition ---------------------------------------------------

void SchemasDefinition::register_property(std::string_view namespace_uri, std::string_view name,
                                          std::string_view type_name) {
    if (!container_.is_known_type(type_name)) return;
    properties_.emplace(std::make_pair(std::string(namespace_uri), std::string(name)),
                        std::string(type_name));
}

const std::string* SchemasDefinition::defined_type(const XmpNode& node) const {
    auto it = properties_.find(std::make_pair(node.namespace_uri, node.name));
    return it == properties_.end() ? nullptr : &it->second;
}

std::optional<bool> SchemasDefinition::corresponds_defined_type(const XmpNode& node) const {
    const std::string* type = defined_type(node);
    if (!type) return std::nullopt;
    return container_.validate_simplified(node, simplified_type(*type));
}

// --- extension schemas ---------------------------------------------------

namespace {

// The text of a read field, or none when it is not textual.
std::optional<std::string> text_of(const XmpNode& field) {
    if (const std::string* t = field.text()) return *t;
    return std::nullopt;
}

bool has_fields(const XmpNode& n) { return n.structure() && !n.structure()->fields.empty(); }

// name and valueType of a structure in the given namespace, the last seen counting.
std::pair<std::optional<std::string>, std::optional<std::string>> name_and_type(
    const XmpNode& item, std::string_view ns_uri) {
    std::optional<std::string> name, type;
    for (const auto& f : item.structure()->fields) {
        if (f.namespace_uri != ns_uri) continue;
        if (f.name == "name")
            name = text_of(f);
        else if (f.name == "valueType")
            type = text_of(f);
    }
    return {name, type};
}

}  // namespace

std::unordered_map<std::string, SchemasDefinition> extension_schemas(const XmpNode* node,
                                                                     bool pdfa1) {
    std::unordered_map<std::string, SchemasDefinition> result;
    if (!node || node->namespace_uri != ns::PDFA_EXTENSION || node->name != "schemas" ||
        !node->array())
        return result;
    for (const auto& item : node->array()->items) {
        if (!has_fields(item)) continue;
        std::optional<std::string> namespace_uri;
        const XmpNode* property = nullptr;
        const XmpNode* value_type = nullptr;
        for (const auto& f : item.structure()->fields) {
            if (f.namespace_uri != ns::PDFA_SCHEMA) continue;
            if (f.name == "namespaceURI")
                namespace_uri = text_of(f);
            else if (f.name == "property" && f.array())
                property = &f;
            else if (f.name == "valueType" && f.array())
                value_type = &f;
        }
        if (!namespace_uri || !property) continue;

        ValidatorsContainer container = pdfa1 ? container_pdfa1() : container_pdfa2_3();
        if (value_type) {
            for (const auto& vt : value_type->array()->items) {
                if (!has_fields(vt)) continue;
                std::optional<std::string> type_ns, type_name;
                std::optional<std::map<std::string, std::string>> fields;
                for (const auto& f : vt.structure()->fields) {
                    if (f.namespace_uri != ns::PDFA_TYPE) continue;
                    if (f.name == "namespaceURI") {
                        type_ns = text_of(f);
                    } else if (f.name == "type") {
                        type_name = text_of(f);
                    } else if (f.name == "field" && f.array()) {
                        std::map<std::string, std::string> map;
                        for (const auto& fd : f.array()->items) {
                            if (!has_fields(fd)) continue;
                            auto [name, type] = name_and_type(fd, ns::PDFA_FIELD);
                            if (name && type) map.insert_or_assign(*name, *type);
                        }
                        fields = std::move(map);
                    }
                }
                if (!type_name) continue;
                if (fields && !fields->empty() && type_ns)
                    container.register_struct(*type_name, *type_ns, *fields);
                else
                    container.add(*type_name, PatternType{});
            }
        }
        SchemasDefinition def(std::move(container));
        for (const auto& p : property->array()->items) {
            if (!has_fields(p)) continue;
            auto [name, type] = name_and_type(p, ns::PDFA_PROPERTY);
            if (name && type) def.register_property(*namespace_uri, *name, *type);
        }
        result.insert_or_assign(*namespace_uri, std::move(def));
    }
    return result;
}

}  // namespace zandor_xmp::schemas
