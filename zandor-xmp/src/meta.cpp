#include <zandor_xmp/meta.hpp>

#include <unicode/uchar.h>

#include <charconv>

#include <tovik_common/expected.hpp>
#include <tovik_xmltree/tree.hpp>
#include <zandor_xmp/namespaces.hpp>
#include <zandor_xmp/rdf.hpp>

#include "utf8.hpp"

namespace zandor_xmp {

const std::string* XmpNode::text() const {
    if (auto s = std::get_if<XmpSimple>(&value)) return &s->text;
    if (auto u = std::get_if<XmpUri>(&value)) return &u->text;
    return nullptr;
}

namespace {
bool iequals_ascii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}
}  // namespace

std::optional<std::string> XmpNode::language_alternative() const {
    const XmpArray* arr = array();
    if (!arr || arr->kind != ArrayKind::Alt) return std::nullopt;
    bool any_lang = false;
    for (const auto& item : arr->items) any_lang = any_lang || item.lang.has_value();
    if (!any_lang) return std::nullopt;
    const XmpNode* chosen = &arr->items.front();
    for (const auto& item : arr->items)
        if (item.lang && iequals_ascii(*item.lang, "x-default")) {
            chosen = &item;
            break;
        }
    if (const std::string* t = chosen->text()) return *t;
    return std::nullopt;
}

std::expected<XmpMeta, XmpError> XmpMeta::from_document(const tovik_xmltree::Document& document,
                                                        std::string_view encoding) {
    auto built = TOVIK_TRY(rdf::build(document));
    XmpMeta meta;
    meta.encoding = std::string(encoding);
    meta.packet_header = std::move(built.packet_header);
    for (auto& p : built.properties) {
        if (p.namespace_uri == ns::PDFA_EXTENSION && p.name == "schemas")
            meta.extension_property = std::move(p);
        else
            meta.properties.push_back(std::move(p));
    }
    return meta;
}

std::expected<XmpMeta, XmpError> XmpMeta::parse(ByteView bytes) {
    auto decoded = TOVIK_TRY(decode::decode(bytes));
    tovik_xmltree::Options options;
    options.allow_dtd = false;
    options.nodes_limit = UINT32_MAX;
    options.decoded_by_caller = true;
    {
        auto doc = tovik_xmltree::Document::parse(decoded.text, options);
        if (doc) return from_document(*doc, decoded.encoding);
    }
    const std::string repaired = decode::fix_control_chars(decoded.text);
    auto doc = tovik_xmltree::Document::parse(repaired, options);
    if (!doc) return std::unexpected(XmpError{XmpError::Kind::Xml, doc.error().message()});
    return from_document(*doc, decoded.encoding);
}

const XmpNode* XmpMeta::find(std::string_view namespace_uri, std::string_view name) const {
    for (const auto& p : properties)
        if (p.namespace_uri == namespace_uri && p.name == name) return &p;
    return nullptr;
}

std::optional<std::string> XmpMeta::simple_text(std::string_view namespace_uri,
                                                std::string_view name) const {
    const XmpNode* p = find(namespace_uri, name);
    if (!p || !p->text()) return std::nullopt;
    return *p->text();
}

std::optional<std::string> XmpMeta::property_prefix(std::string_view namespace_uri,
                                                    std::string_view name) const {
    const XmpNode* p = find(namespace_uri, name);
    if (!p) return std::nullopt;
    return p->prefix;
}

bool XmpMeta::contains_ns(std::string_view namespace_uri) const {
    for (const auto& p : properties)
        if (p.namespace_uri == namespace_uri) return true;
    return false;
}

std::optional<std::string> XmpMeta::create_date() const {
    return simple_text(ns::XMP, "CreateDate");
}
std::optional<std::string> XmpMeta::modify_date() const {
    return simple_text(ns::XMP, "ModifyDate");
}
std::optional<std::string> XmpMeta::creator_tool() const {
    return simple_text(ns::XMP, "CreatorTool");
}
std::optional<std::string> XmpMeta::keywords() const { return simple_text(ns::PDF, "Keywords"); }
std::optional<std::string> XmpMeta::producer() const { return simple_text(ns::PDF, "Producer"); }
std::optional<std::string> XmpMeta::pdfa_conformance() const {
    return simple_text(ns::PDFAID, "conformance");
}

std::optional<std::int64_t> XmpMeta::pdfa_part() const {
    auto text = simple_text(ns::PDFAID, "part");
    if (!text) return std::nullopt;
    // Trim Unicode white space at both ends.
    std::string_view s = *text;
    std::size_t begin = 0;
    while (begin < s.size()) {
        std::size_t i = begin;
        if (!u_isUWhiteSpace(static_cast<UChar32>(detail::next_char(s, i)))) break;
        begin = i;
    }
    std::size_t end = begin;
    for (std::size_t i = begin; i < s.size();) {
        const char32_t c = detail::next_char(s, i);
        if (!u_isUWhiteSpace(static_cast<UChar32>(c))) end = i;
    }
    s = s.substr(begin, end - begin);
    if (!s.empty() && s[0] == '+') {
        s.remove_prefix(1);
        if (!s.empty() && (s[0] == '-' || s[0] == '+')) return std::nullopt;
    }
    if (s.empty()) return std::nullopt;
    std::int64_t v = 0;
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
    return v;
}

std::optional<std::string> XmpMeta::title() const {
    const XmpNode* p = find(ns::DC, "title");
    return p ? p->language_alternative() : std::nullopt;
}
std::optional<std::string> XmpMeta::description() const {
    const XmpNode* p = find(ns::DC, "description");
    return p ? p->language_alternative() : std::nullopt;
}

std::optional<std::vector<std::string>> XmpMeta::creator() const {
    const XmpNode* p = find(ns::DC, "creator");
    if (!p || !p->array() || p->array()->kind != ArrayKind::Seq) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& item : p->array()->items) {
        if (!item.text()) return std::nullopt;
        out.push_back(*item.text());
    }
    return out;
}

}  // namespace zandor_xmp
