// Colour spaces read from PDF objects (ISO 32000-1, 8.6), their model
// objects, and the record of Separation colour spaces by colorant name,
// whose occurrences must agree in alternate space and tint transform.

#include <algorithm>

#include <fmt/format.h>

#include "../bridge.hpp"
#include "ext_gstate.hpp"
#include "operators.hpp"

namespace zandor_validation::bridge {
namespace {

constexpr int MAX_DEPTH = 8;

thread_local op::SeparationTables SEPARATIONS;

CosValue name_value(std::string_view text) {
    return CosValue(CosName{Bytes(text.begin(), text.end())});
}

// A name's raw bytes as text, one character per byte.
std::string raw_text(const std::string& raw) {
    return latin1(std::span(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size()));
}

CsNode kind(std::string_view family, CosValue value) {
    return CsNode{.family = std::string(family), .value = std::move(value)};
}

bool are_colorants_present(const PdfDocument& doc, const std::optional<CosValue>& attributes,
                           const std::vector<CosValue>& items) {
    std::set<std::string> allowed;
    if (const CosDict* attrs = attributes ? attributes->as_dict() : nullptr) {
        if (const DictPtr colorants = dict_entry(doc, *attrs, "Colorants"))
            for (const auto& e : colorants->entries) allowed.insert(op::key_of(e.key));
        if (const DictPtr process = dict_entry(doc, *attrs, "Process"))
            if (const ArrayPtr components = array_entry(doc, *process, "Components"))
                for (const CosValue& c : *components)
                    if (const CosValue r = doc.resolve(c); const CosName* n = r.as_name())
                        allowed.insert(op::key_of(*n));
    }
    for (const CosValue& item : items) {
        const CosName* n = item.as_name();
        if (!n) return false;
        const std::string key = op::key_of(*n);
        if (key == "None" || key == "Cyan" || key == "Magenta" || key == "Yellow" || key == "Black")
            continue;
        if (!allowed.contains(key)) return false;
    }
    return true;
}

std::optional<CsNode> from_array(const Doc& document, const CosValue& value, const CosArray& a,
                                 const ResourcesHandler* handler, const DictPtr& level,
                                 int no_defaults, int depth) {
    const PdfDocument& doc = *document;
    if (a.empty()) return std::nullopt;
    if (a.size() == 1) return cs_from_value(document, a[0], handler, level, no_defaults, depth + 1);
    const CosValue head = doc.resolve(a[0]);
    const CosName* family_name = head.as_name();
    if (!family_name) return std::nullopt;
    const std::string family = op::key_of(*family_name);
    auto nested = [&](std::size_t i) -> std::shared_ptr<const CsNode> {
        auto node = cs_from_value(document, a[i], handler, level, no_defaults, depth + 1);
        return node ? std::make_shared<const CsNode>(std::move(*node)) : nullptr;
    };
    if (family == "Lab" || family == "CalRGB" || family == "CalGray" || family == "Pattern")
        return kind(family, value);
    if (family == "CalCMYK")
        return cs_from_name(document, "DeviceCMYK", handler, level, no_defaults, depth);
    if (family == "Indexed") {
        CsNode node = kind(family, value);
        node.sub = nested(1);
        return node;
    }
    if (family == "ICCBased") {
        CsNode node = kind(family, value);
        const CosValue profile = doc.resolve(a[1]);
        if (StreamPtr stream = profile.stream_ptr()) {
            node.profile = stream;
            if (const CosValue* n = stream->dict.get("N"))
                if (const CosValue r = doc.resolve(*n); r.as_int())
                    node.has_n = true, node.n = r.as_int()->value;
        }
        if (const ObjRef* ref = a[1].as_ref()) node.profile_ref = *ref;
        return node;
    }
    if (family == "Separation") {
        CsNode node = kind(family, value);
        if (const CosValue n = doc.resolve(a[1]); n.as_name())
            node.colorant = op::key_of(*n.as_name());
        if (a.size() >= 3) node.sub = nested(2), node.alternate_value = doc.resolve(a[2]);
        if (a.size() >= 4) node.tint_value = doc.resolve(a[3]);
        if (node.colorant)
            SEPARATIONS.occurrences[*node.colorant].emplace_back(node.alternate_value,
                                                                 node.tint_value);
        return node;
    }
    if (family == "DeviceN") {
        CsNode node = kind(family, value);
        std::vector<CosValue> items;
        if (const CosValue names = doc.resolve(a[1]); const CosArray* list = names.as_array())
            for (const CosValue& v : *list) items.push_back(doc.resolve(v));
        node.components = items.size();
        for (const CosValue& item : items)
            if (const CosName* n = item.as_name()) node.colorant_names.push_back(op::key_of(*n));
        if (a.size() >= 3) node.sub = nested(2);
        std::optional<CosValue> attributes;
        if (a.size() >= 5) attributes = doc.resolve(a[4]);
        node.colorants_present = are_colorants_present(doc, attributes, items);
        if (const CosDict* attrs = attributes ? attributes->as_dict() : nullptr)
            if (const DictPtr colorants = dict_entry(doc, *attrs, "Colorants"))
                for (const auto& e : colorants->entries)
                    if (auto c = cs_from_value(document, e.value, handler, level, no_defaults,
                                               depth + 1);
                        c && c->family == "Separation")
                        node.colorants.push_back(std::move(*c));
        return node;
    }
    return std::nullopt;
}

}  // namespace

std::optional<CsNode> cs_from_value(const Doc& document, const CosValue& value,
                                    const ResourcesHandler* handler, const DictPtr& level,
                                    int no_defaults, int depth) {
    if (depth > MAX_DEPTH) return std::nullopt;
    const CosValue v = document->resolve(value);
    if (v.as_dict() || v.as_stream()) return cs_pattern(document, v);
    if (const CosName* n = v.as_name())
        return cs_from_name(document, op::key_of(*n), handler, level, no_defaults, depth);
    if (const CosArray* a = v.as_array())
        return from_array(document, v, *a, handler, level, no_defaults, depth);
    return std::nullopt;
}

std::optional<CsNode> cs_from_name(const Doc& document, std::string_view name,
                                   const ResourcesHandler* handler, const DictPtr& level,
                                   int no_defaults, int depth) {
    if (depth > MAX_DEPTH) return std::nullopt;
    static constexpr std::pair<std::string_view, std::string_view> DEFAULTS[] = {
        {"DeviceGray", "DefaultGray"}, {"DeviceRGB", "DefaultRGB"}, {"DeviceCMYK", "DefaultCMYK"}};
    if (handler && !no_defaults)
        for (const auto& [device, default_name] : DEFAULTS)
            if (name == device)
                if (auto entry = ResourcesHandler::raw_resource(*document, level, "ColorSpace",
                                                                default_name))
                    return cs_from_value(document, *entry, handler, level, 1, 0);
    if (name == "Pattern" || name == "DeviceRGB" || name == "DeviceGray" || name == "DeviceCMYK")
        return kind(name, name_value(name));
    if (!handler) return std::nullopt;
    const auto entry = ResourcesHandler::raw_resource(*document, level, "ColorSpace", name);
    if (!entry) return std::nullopt;
    return cs_from_value(document, *entry, handler, level, no_defaults, depth + 1);
}

std::optional<CsNode> cs_pattern(const Doc& document, const CosValue& value) {
    const DictPtr dict = dict_of(value);
    if (!dict) return std::nullopt;
    const CosValue* type = dict->get("PatternType");
    const CosValue t = type ? document->resolve(*type) : CosValue();
    if (!t.as_int()) return std::nullopt;
    if (t.as_int()->value == 1 && value.as_stream()) return kind("TilingPattern", value);
    if (t.as_int()->value == 2) return kind("ShadingPattern", value);
    return std::nullopt;
}

namespace op {

SeparationTables take_separations() { return std::exchange(SEPARATIONS, {}); }
void restore_separations(SeparationTables tables) { SEPARATIONS = std::move(tables); }
void reset_state() { SEPARATIONS = {}; }

namespace {

using Visited = std::vector<std::pair<const void*, const void*>>;

// Safe form: objects nested deeper than this (through references as well)
// compare as unequal, so a long chain cannot exhaust the stack.
constexpr int MAX_COMPARE_DEPTH = 256;

bool deep_eq(const PdfDocument& doc, const CosValue& a0, const CosValue& b0, Visited& visited,
             int depth = 0);

bool dict_deep_eq(const PdfDocument& doc, const CosDict& a, const CosDict& b,
                  std::initializer_list<std::string_view> excluded, Visited& visited, int depth) {
    auto keys = [&](const CosDict& d) {
        std::vector<std::string> out;
        for (const auto& e : d.entries) {
            std::string k = key_of(e.key);
            if (std::find(excluded.begin(), excluded.end(), k) == excluded.end())
                out.push_back(std::move(k));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto ka = keys(a), kb = keys(b);
    if (ka != kb) return false;
    for (const std::string& k : ka) {
        const CosValue *va = a.get(k), *vb = b.get(k);
        if (!va || !vb || !deep_eq(doc, *va, *vb, visited, depth)) return false;
    }
    return true;
}

bool stream_data_eq(const PdfDocument& doc, const CosStream& a, const CosStream& b) {
    auto bytes = [&](const CosStream& s) {
        if (auto decoded = decode(doc, s)) return *decoded;
        return s.raw;
    };
    return bytes(a) == bytes(b);
}

bool deep_eq(const PdfDocument& doc, const CosValue& a0, const CosValue& b0, Visited& visited,
             int depth) {
    if (depth > MAX_COMPARE_DEPTH) return false;
    const CosValue a = doc.resolve(a0), b = doc.resolve(b0);
    if (a.kind() != b.kind() || a.as_ref()) return false;
    auto seen = [&](const void* x, const void* y) {
        if (std::find(visited.begin(), visited.end(), std::pair{x, y}) != visited.end())
            return true;
        visited.emplace_back(x, y);
        return false;
    };
    switch (a.kind()) {
        case CosValue::Kind::Null:
            return true;
        case CosValue::Kind::Bool:
            return *a.as_bool() == *b.as_bool();
        case CosValue::Kind::Int:
            return a.as_int()->value == b.as_int()->value;
        case CosValue::Kind::Real:
            return a.as_real()->value == b.as_real()->value;
        case CosValue::Kind::String:
            return a.as_string()->value == b.as_string()->value;
        case CosValue::Kind::Name:
            return a.as_name()->bytes == b.as_name()->bytes;
        case CosValue::Kind::Array: {
            if (seen(a.as_array(), b.as_array())) return true;
            const CosArray &x = *a.as_array(), &y = *b.as_array();
            if (x.size() != y.size()) return false;
            for (std::size_t i = 0; i < x.size(); ++i)
                if (!deep_eq(doc, x[i], y[i], visited, depth + 1)) return false;
            return true;
        }
        case CosValue::Kind::Dict:
            if (seen(a.as_dict(), b.as_dict())) return true;
            return dict_deep_eq(doc, *a.as_dict(), *b.as_dict(), {}, visited, depth + 1);
        case CosValue::Kind::Stream:
            if (seen(a.as_stream(), b.as_stream())) return true;
            return dict_deep_eq(doc, a.as_stream()->dict, b.as_stream()->dict,
                                {"Filter", "DecodeParms", "DP", "Length"}, visited, depth + 1) &&
                   stream_data_eq(doc, *a.as_stream(), *b.as_stream());
        default:
            return false;
    }
}

// Whether every occurrence of the node's colorant recorded so far agrees
// with the node's alternate space and tint transform.
bool separation_consistent(const PdfDocument& doc, const CsNode& node) {
    if (!node.colorant) return true;
    if (SEPARATIONS.inconsistent.contains(*node.colorant)) return false;
    const auto it = SEPARATIONS.occurrences.find(*node.colorant);
    if (it == SEPARATIONS.occurrences.end()) return true;
    const auto occurrences = it->second;
    auto same = [&](const std::optional<CosValue>& x, const std::optional<CosValue>& y) {
        if (!x || !y) return !x && !y;
        return cos_deep_eq(doc, *x, *y);
    };
    for (const auto& [alternate, tint] : occurrences)
        if (!same(node.alternate_value, alternate) || !same(node.tint_value, tint)) {
            SEPARATIONS.inconsistent.insert(*node.colorant);
            return false;
        }
    return true;
}

}  // namespace

bool cos_deep_eq(const PdfDocument& doc, const CosValue& a, const CosValue& b) {
    Visited visited;
    return deep_eq(doc, a, b, visited);
}

}  // namespace op

ModelHandle cs_model_gs(const Doc& document, const CsNode& node, const ResourcesHandler& handler,
                        const CsPaint* paint, int) {
    const std::uint64_t id = take_counter_id();
    const PdfDocument& doc = *document;
    GfGeneric::Properties props;
    GfGeneric::LinkList links;
    std::int64_t components = -1;
    std::string_view type = "PDColorSpace";
    auto plain = [&](const CsNode& sub) { return cs_model_gs(document, sub, handler, nullptr, 0); };
    static constexpr std::tuple<std::string_view, std::string_view, std::int64_t> SIMPLE[] = {
        {"DeviceGray", "PDDeviceGray", 1}, {"DeviceRGB", "PDDeviceRGB", 3},
        {"DeviceCMYK", "PDDeviceCMYK", 4}, {"CalGray", "PDCalGray", 1},
        {"CalRGB", "PDCalRGB", 3},         {"Lab", "PDLab", 3},
        {"Pattern", "PDPattern", -1}};
    for (const auto& [family, name, n] : SIMPLE)
        if (node.family == family) type = name, components = n;
    if (node.family == "ICCBased") {
        const bool cmyk = node.has_n && node.n == 4;
        type = cmyk ? "PDICCBasedCMYK" : "PDICCBased";
        if (cmyk) {
            props.emplace_back("OPM", Value::integer(paint ? paint->overprint_mode : 0));
            props.emplace_back("overprintFlag", boolean(paint && paint->overprint));
        }
        props.emplace_back("ICCProfileIndirect",
                           node.profile_ref ? str(fmt::format("{} {}", node.profile_ref->num,
                                                              node.profile_ref->generation))
                                            : Value::null());
        props.emplace_back("ICCProfileMD5", node.profile
                                                ? opt_str(pd::icc_profile_md5(doc, *node.profile))
                                                : Value::null());
        components = node.has_n ? node.n : -1;
        if (node.profile)
            links.emplace_back(
                "iccProfile",
                Links{pd::icc_profile(std::nullopt, document, node.profile, "ICCInputProfile")});
    } else if (node.family == "Indexed") {
        type = "PDIndexed", components = 1;
        if (node.sub) links.emplace_back("base", Links{plain(*node.sub)});
    } else if (node.family == "Separation") {
        type = "PDSeparation", components = 1;
        props.emplace_back("name", node.colorant ? str(raw_text(*node.colorant)) : Value::null());
        props.emplace_back("areTintAndAlternateConsistent",
                           boolean(op::separation_consistent(doc, node)));
        if (node.sub) links.emplace_back("alternate", Links{plain(*node.sub)});
        if (node.colorant)
            links.emplace_back("colorantName",
                               Links{std::make_shared<GfNamed>(*node.colorant, "CosUnicodeName",
                                                               take_counter_id())});
    } else if (node.family == "DeviceN") {
        type = "PDDeviceN", components = static_cast<std::int64_t>(node.components);
        props.emplace_back("areColorantsPresent", boolean(node.colorants_present));
        if (node.sub) links.emplace_back("alternate", Links{plain(*node.sub)});
        Links names, colorants;
        for (const auto& n : node.colorant_names)
            names.push_back(std::make_shared<GfNamed>(n, "CosUnicodeName", take_counter_id()));
        for (const auto& c : node.colorants) colorants.push_back(plain(c));
        if (!names.empty()) links.emplace_back("colorantNames", std::move(names));
        if (!colorants.empty()) links.emplace_back("Colorants", std::move(colorants));
    } else if (node.family == "TilingPattern") {
        type = "PDTilingPattern";
        if (StreamPtr stream = node.value.stream_ptr()) {
            const ResourcesHandler own =
                ResourcesHandler::extended(handler, dict_entry(doc, stream->dict, "Resources"));
            links.emplace_back("contentStream", Links{std::make_shared<GfPDContentStream>(
                                                    std::vector<StreamPtr>{stream}, own, document,
                                                    identity(stream.get(), ID_PATTERN_CONTENT))});
        }
    } else if (node.family == "ShadingPattern") {
        type = "PDShadingPattern";
        if (const DictPtr dict = dict_of(node.value))
            if (const CosValue* shading = dict->get("Shading"))
                links.emplace_back("shading", op::shading_model(document, *shading, handler));
    }
    props.emplace_back("nrComponents", Value::integer(components));
    return std::make_shared<GfGeneric>(type, std::move(props), std::move(links), id);
}

}  // namespace zandor_validation::bridge
