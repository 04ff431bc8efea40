// XMP metadata model objects: the catalog's metadata stream, its parsed
// packet, the packet's top-level properties and its PDF/A identification.

#include <fmt/format.h>

#include <zandor_xmp/namespaces.hpp>

#include "bridge.hpp"

namespace zandor_validation::bridge::xmp {

namespace {

using zandor_xmp::XmpMeta;
using zandor_xmp::XmpNode;
using zandor_xmp::schemas::SchemasDefinition;
using Packet = std::shared_ptr<const XmpMeta>;
using Maps = std::shared_ptr<const xmp_ext::ExtensionMaps>;

// The PDF/UA identification namespace (ISO 14289-1).
constexpr std::string_view PDFUAID = "http://www.aiim.org/pdfua/ns/id/";

Value header_attribute(const Packet& packet, std::string_view name) {
    if (!packet || !packet->packet_header) return Value::null();
    const std::string& h = *packet->packet_header;
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    for (char quote : {'\'', '"'}) {
        for (std::size_t at = h.find(name); at != std::string::npos; at = h.find(name, at + 1)) {
            std::size_t p = at + name.size();
            while (p < h.size() && is_space(h[p])) ++p;
            if (p >= h.size() || h[p] != '=') continue;
            ++p;
            while (p < h.size() && is_space(h[p])) ++p;
            if (p >= h.size() || h[p] != quote) continue;
            const std::size_t close = h.find(quote, p + 1);
            if (close == std::string::npos) continue;
            return str(h.substr(p + 1, close - p - 1));
        }
    }
    return Value::null();
}

const SchemasDefinition* find_definition(
    const std::unordered_map<std::string, SchemasDefinition>& map, const std::string& ns) {
    auto it = map.find(ns);
    return it == map.end() ? nullptr : &it->second;
}

class GfXmpProperty final : public ModelObject {
  public:
    GfXmpProperty(Packet packet, Maps maps, std::size_t index)
        : packet_(std::move(packet)), maps_(std::move(maps)), index_(index) {}
    std::string_view type_name() const override { return "XMPProperty"; }
    Prop property(std::string_view name) const override {
        const XmpNode& node = packet_->properties[index_];
        using zandor_xmp::schemas::predefined_pdfa1;
        using zandor_xmp::schemas::predefined_pdfa2_3;
        if (name == "isPredefinedInXMP2004")
            return boolean(predefined_pdfa1().is_defined_property(node));
        if (name == "isPredefinedInXMP2005")
            return boolean(predefined_pdfa2_3().is_defined_property(node));
        if (name == "isDefinedInCurrentPackage") {
            const SchemasDefinition* current = current_definition();
            return boolean(current && current->is_defined_property(node));
        }
        if (name == "isDefinedInMainPackage") {
            const SchemasDefinition* d = find_definition(maps_->pdfa2_3, node.namespace_uri);
            return boolean(main_ && d && d->is_defined_property(node));
        }
        if (name == "predefinedType") {
            const SchemasDefinition* d = schemas_definition();
            const std::string* type = d ? d->defined_type(node) : nullptr;
            return type ? str(*type) : Value::null();
        }
        if (name == "isValueTypeCorrect") {
            const SchemasDefinition* d = schemas_definition();
            auto ok = d ? d->corresponds_defined_type(node) : std::nullopt;
            return ok ? boolean(*ok) : Value::null();
        }
        return std::nullopt;
    }
    Links linked(std::string_view) const override { return {}; }
    std::span<const std::string_view> link_names() const override { return {}; }
    std::uint64_t id() const override { return id_; }
    std::string context_fragment() const override {
        const XmpNode& node = packet_->properties[index_];
        return fmt::format("{} - {}:{}", node.namespace_uri, node.prefix, node.name);
    }

  private:
    const SchemasDefinition* current_definition() const {
        const auto& map = FLAVOUR_PART == 1 ? maps_->pdfa1 : maps_->pdfa2_3;
        return find_definition(map, packet_->properties[index_].namespace_uri);
    }
    const SchemasDefinition* schemas_definition() const {
        const XmpNode& node = packet_->properties[index_];
        if (const SchemasDefinition* c = current_definition(); c && c->is_defined_property(node))
            return c;
        const SchemasDefinition& pre = FLAVOUR_PART == 1
                                           ? zandor_xmp::schemas::predefined_pdfa1()
                                           : zandor_xmp::schemas::predefined_pdfa2_3();
        return pre.is_defined_property(node) ? &pre : nullptr;
    }

    Packet packet_;
    Maps maps_;
    std::uint64_t id_ = take_counter_id();
    std::size_t index_;
    bool main_ = true;
};

class GfPdfaIdentification final : public ModelObject {
  public:
    explicit GfPdfaIdentification(Packet packet) : packet_(std::move(packet)) {}
    std::string_view type_name() const override { return "PDFAIdentification"; }
    Prop property(std::string_view name) const override {
        const XmpMeta& p = *packet_;
        if (name == "part") {
            auto part = p.pdfa_part();
            return part ? Value::integer(*part) : Value::null();
        }
        if (name == "conformance") return opt_str(p.pdfa_conformance());
        if (name == "rev") return opt_str(p.simple_text(zandor_xmp::ns::PDFAID, "rev"));
        static constexpr std::string_view PREFIXES[][2] = {{"partPrefix", "part"},
                                                           {"conformancePrefix", "conformance"},
                                                           {"amdPrefix", "amd"},
                                                           {"corrPrefix", "corr"},
                                                           {"revPrefix", "rev"}};
        for (const auto& [prop, local] : PREFIXES)
            if (name == prop) return opt_str(p.property_prefix(zandor_xmp::ns::PDFAID, local));
        return std::nullopt;
    }
    Links linked(std::string_view) const override { return {}; }
    std::span<const std::string_view> link_names() const override { return {}; }
    std::uint64_t id() const override { return id_; }

  private:
    Packet packet_;
    std::uint64_t id_ = take_counter_id();
};

constexpr LinkNames<4> PACKAGE_LINKS = {"Properties", "ExtensionSchemasContainers",
                                        "PDFAIdentification", "PDFUAIdentification"};

class GfMainXmpPackage final : public ModelObject {
  public:
    GfMainXmpPackage(Maps maps, std::uint64_t id, Packet packet)
        : maps_(std::move(maps)), id_(id), packet_(std::move(packet)) {}
    std::string_view type_name() const override { return "MainXMPPackage"; }
    Prop property(std::string_view name) const override {
        if (name == "bytes" || name == "encoding") return header_attribute(packet_, name);
        if (name == "actualEncoding") return packet_ ? str(packet_->encoding) : Value::null();
        if (name == "isSerializationValid") return boolean(packet_ != nullptr);
        if (name == "containsPDFAIdentification")
            return boolean(packet_ && packet_->contains_ns(zandor_xmp::ns::PDFAID));
        if (name == "containsPDFUAIdentification")
            return boolean(packet_ && packet_->contains_ns(PDFUAID));
        if (name == "dc_title") return packet_ ? opt_str(packet_->title()) : Value::null();
        if (name == "declarations") return Value::array({});
        return std::nullopt;
    }
    Links linked(std::string_view name) const override {
        if (!packet_) return {};
        if (name == "Properties") {
            Links out;
            for (std::size_t i = 0; i < packet_->properties.size(); ++i)
                out.push_back(std::make_shared<GfXmpProperty>(packet_, maps_, i));
            return out;
        }
        if (name == "ExtensionSchemasContainers") {
            if (!packet_->extension_property) return {};
            return {xmp_ext::schemas_container(packet_->extension_property->clone(), maps_)};
        }
        if (name == "PDFAIdentification") {
            if (!packet_->contains_ns(zandor_xmp::ns::PDFAID)) return {};
            return {std::make_shared<GfPdfaIdentification>(packet_)};
        }
        return {};
    }
    std::span<const std::string_view> link_names() const override { return PACKAGE_LINKS; }
    std::uint64_t id() const override { return id_; }

  private:
    Maps maps_;
    std::uint64_t id_;
    Packet packet_;
};

constexpr LinkNames<2> METADATA_LINKS = {"XMPPackage", "stream"};

class GfPDMetadata final : public ModelObject {
  public:
    GfPDMetadata(Doc doc, StreamPtr stream, bool catalog)
        : doc_(std::move(doc)), stream_(std::move(stream)), catalog_(catalog) {}
    std::string_view type_name() const override { return "PDMetadata"; }
    Prop property(std::string_view name) const override {
        if (name == "Filter") {
            auto f = entry(*doc_, stream_->dict, "Filter");
            if (!f) return Value::null();
            if (const CosName* n = f->as_name()) return str(n->as_string());
            if (const CosArray* a = f->as_array()) {
                std::vector<std::string> names;
                for (const CosValue& e : *a)
                    if (const CosValue r_ = doc_->resolve(e); const CosName* n = r_.as_name())
                        names.push_back(n->as_string());
                if (names.empty()) return Value::null();
                return str(fmt::format("{}", fmt::join(names, " ")));
            }
            return Value::null();
        }
        if (name == "isCatalogMetadata") return boolean(catalog_);
        return std::nullopt;
    }
    Links linked(std::string_view name) const override {
        if (name == "XMPPackage" && catalog_) {
            Packet packet = parse_metadata(*doc_, *stream_);
            const std::uint64_t id = take_counter_id();
            auto maps = std::make_shared<xmp_ext::ExtensionMaps>();
            const XmpNode* ext =
                packet && packet->extension_property ? &*packet->extension_property : nullptr;
            maps->pdfa1 = zandor_xmp::schemas::extension_schemas(ext, true);
            maps->pdfa2_3 = zandor_xmp::schemas::extension_schemas(ext, false);
            return {std::make_shared<GfMainXmpPackage>(std::move(maps), id, std::move(packet))};
        }
        if (name == "stream") return {cos::cos_stream(doc_, stream_)};
        return {};
    }
    std::span<const std::string_view> link_names() const override { return METADATA_LINKS; }
    std::uint64_t id() const override { return identity(stream_.get(), ID_METADATA); }

  private:
    Doc doc_;
    StreamPtr stream_;
    bool catalog_;
};

}  // namespace

StreamPtr main_metadata_stream(const PdfDocument& doc) {
    DictPtr cat = catalog_dict(doc);
    return cat ? stream_entry(doc, *cat, "Metadata") : nullptr;
}

std::shared_ptr<const XmpMeta> parse_metadata(const PdfDocument& doc, const CosStream& stream) {
    auto bytes = decode(doc, stream);
    if (!bytes) return nullptr;
    auto meta = XmpMeta::parse(*bytes);
    if (!meta) return nullptr;
    return std::make_shared<const XmpMeta>(std::move(*meta));
}

ModelHandle metadata(const Doc& document, StreamPtr stream, bool catalog_metadata) {
    return std::make_shared<GfPDMetadata>(document, std::move(stream), catalog_metadata);
}

}  // namespace zandor_validation::bridge::xmp
