// Image model objects: image XObjects with their masks and alternates, inline
// images (ISO 32000-1, 8.9), and the JPEG 2000 header facts of JPX images.

#include <zandor_validation/bridge/jpeg2000.hpp>

#include "image.hpp"

namespace zandor_validation::bridge::op {
namespace {

using zandor_parser::content::expand_cs_abbreviation;
using zandor_parser::content::inline_image_key;

constexpr std::string_view XIMAGE_LINKS[] = {"imageCS", "jpxStream", "Alternates",
                                             "Intent",  "SMask",     "Mask"};
constexpr std::string_view INLINE_LINKS[] = {"imageCS", "Intent", "F"};

Links colour_space_object(const Doc& doc, const std::optional<CsNode>& node,
                          const ResourcesHandler& handler) {
    if (!node) return {};
    return {cs_model_gs(doc, *node, handler, nullptr, 0)};
}

Links intent_object(const CosValue* value) {
    const CosName* n = value ? value->as_name() : nullptr;
    if (!n) return {};
    return {std::make_shared<GfNamed>(key_of(*n), "CosRenderingIntent", take_counter_id())};
}

class GfJpeg2000 final : public ModelObject {
  public:
    GfJpeg2000(jpeg2000::Jpeg2000Header header, bool has_colour_space, std::uint64_t id)
        : h_(header), has_colour_space_(has_colour_space), id_(id) {}
    std::string_view type_name() const override { return "JPEG2000"; }
    std::uint64_t id() const override { return id_; }
    Links linked(std::string_view) const override { return {}; }
    std::span<const std::string_view> link_names() const override { return {}; }
    Prop property(std::string_view name) const override {
        if (name == "nrColorChannels") return Value::integer(h_.channels);
        if (name == "nrColorSpaceSpecs") return Value::integer(h_.colr_count);
        if (name == "nrColorSpacesWithApproxField") return Value::integer(h_.approx_count);
        if (name == "colrMethod") return Value::integer(h_.colr_method);
        if (name == "colrEnumCS")
            return h_.colr_enum_cs ? Value::integer(*h_.colr_enum_cs) : Value::null();
        if (name == "bitDepth") return Value::integer(h_.bit_depth);
        if (name == "bpccBoxPresent") return boolean(h_.bpcc_present);
        if (name == "hasColorSpace") return boolean(has_colour_space_);
        return std::nullopt;
    }

  private:
    jpeg2000::Jpeg2000Header h_;
    bool has_colour_space_;
    std::uint64_t id_;
};

class GfPDXImage final : public ModelObject {
  public:
    GfPDXImage(std::string_view type, Doc doc, StreamPtr stream, ResourcesHandler handler,
               std::optional<CsNode> inherited)
        : type_(type),
          doc_(std::move(doc)),
          stream_(std::move(stream)),
          handler_(std::move(handler)),
          inherited_(std::move(inherited)) {}
    std::string_view type_name() const override { return type_; }
    std::uint64_t id() const override { return identity(stream_.get(), ID_IMAGE); }
    std::span<const std::string_view> link_names() const override { return XIMAGE_LINKS; }

    Prop property(std::string_view name) const override {
        const CosDict& d = stream_->dict;
        if (name == "Subtype") return name_value(*doc_, d, "Subtype");
        if (name == "containsOPI") return boolean(d.contains_key("OPI"));
        if (name == "containsSMask") return boolean(d.contains_key("SMask"));
        if (name == "containsAlternates") return boolean(d.contains_key("Alternates"));
        if (name == "Interpolate") {
            const auto v = entry(*doc_, d, "Interpolate");
            return boolean(v && v->as_bool() && *v->as_bool());
        }
        if (name == "BitsPerComponent") {
            const auto v = entry(*doc_, d, "BitsPerComponent");
            return v && v->as_int() ? Value::integer(v->as_int()->value) : Value::null();
        }
        if (name == "isMask") return boolean(type_ == "PDMaskImage");
        if (name == "isInherited") return boolean(false);
        return std::nullopt;
    }

    Links linked(std::string_view name) const override {
        const CosDict& d = stream_->dict;
        const bool mask = type_ == "PDMaskImage", smask = type_ == "PDSMaskImage";
        if (name == "imageCS" && !mask && !smask)
            return colour_space_object(doc_, image_cs(), handler_);
        if (name == "jpxStream") return jpx();
        if (name == "Alternates" && !smask) {
            Links out;
            if (const ArrayPtr alternates = array_entry(*doc_, d, "Alternates"))
                for (const CosValue& a : *alternates)
                    if (const CosValue r = doc_->resolve(a); const CosDict* alt = r.as_dict())
                        if (StreamPtr image = stream_entry(*doc_, *alt, "Image"))
                            out.push_back(std::make_shared<GfPDXImage>("PDXImage", doc_, image,
                                                                       handler_, inherited_));
            return out;
        }
        if (name == "Intent" && !mask) {
            const auto v = entry(*doc_, d, "Intent");
            return intent_object(v ? &*v : nullptr);
        }
        if ((name == "SMask" && !smask) || (name == "Mask" && !mask && !smask))
            if (StreamPtr s = stream_entry(*doc_, d, name))
                return {
                    std::make_shared<GfPDXImage>(name == "SMask" ? "PDSMaskImage" : "PDMaskImage",
                                                 doc_, s, handler_, std::nullopt)};
        return {};
    }

  private:
    std::optional<CsNode> image_cs() const {
        const CosDict& d = stream_->dict;
        if (const auto m = entry(*doc_, d, "ImageMask"); m && m->as_bool() && *m->as_bool())
            return inherited_;
        const auto cs = entry(*doc_, d, "ColorSpace");
        if (!cs) return std::nullopt;
        if (const CosName* n = cs->as_name()) return handler_.colorspace(key_of(*n));
        if (const CosArray* a = cs->as_array(); a && a->size() == 1)
            if (const CosValue e = doc_->resolve(a->front()); const CosName* n = e.as_name())
                return handler_.colorspace(key_of(*n));
        const DictPtr level =
            handler_.current_resources ? handler_.current_resources : handler_.page_resources;
        return cs_from_value(doc_, *cs, &handler_, level, 0, 0);
    }

    Links jpx() const {
        const auto filter = entry(*doc_, stream_->dict, "Filter");
        bool jpx = false;
        if (filter && filter->as_name()) jpx = filter->as_name()->is("JPXDecode");
        if (const CosArray* a = filter ? filter->as_array() : nullptr)
            for (const CosValue& f : *a)
                if (const CosValue r = doc_->resolve(f);
                    r.as_name() && r.as_name()->is("JPXDecode"))
                    jpx = true;
        if (!jpx) return {};
        const auto cs = entry(*doc_, stream_->dict, "ColorSpace");
        return {std::make_shared<GfJpeg2000>(jpeg2000::parse(stream_->raw), cs && !cs->is_null(),
                                             identity(stream_.get(), ID_JPEG2000))};
    }

    std::string_view type_;
    Doc doc_;
    StreamPtr stream_;
    ResourcesHandler handler_;
    std::optional<CsNode> inherited_;
};

class GfPDInlineImage final : public ModelObject {
  public:
    GfPDInlineImage(Doc doc, DictPtr dict, ResourcesHandler handler,
                    std::optional<CsNode> inherited)
        : doc_(std::move(doc)),
          dict_(std::move(dict)),
          handler_(std::move(handler)),
          inherited_(std::move(inherited)),
          id_(take_counter_id()) {}
    std::string_view type_name() const override { return "PDInlineImage"; }
    std::uint64_t id() const override { return id_; }
    std::span<const std::string_view> link_names() const override { return INLINE_LINKS; }

    Prop property(std::string_view name) const override {
        auto key = [&](std::string_view full,
                       std::string_view abbreviated) -> std::optional<CosValue> {
            const CosValue* v = inline_image_key(*dict_, full, abbreviated);
            return v ? std::optional(doc_->resolve(*v)) : std::nullopt;
        };
        if (name == "Subtype") return Value::null();
        if (name == "containsOPI") return boolean(dict_->contains_key("OPI"));
        if (name == "containsSMask") return boolean(dict_->contains_key("SMask"));
        if (name == "containsAlternates") return boolean(dict_->contains_key("Alternates"));
        if (name == "Interpolate") {
            const auto v = key("Interpolate", "I");
            return boolean(v && v->as_bool() && *v->as_bool());
        }
        if (name == "BitsPerComponent") {
            const auto v = key("BitsPerComponent", "BPC");
            return v && v->as_int() ? Value::integer(v->as_int()->value) : Value::null();
        }
        if (name == "isMask" || name == "isInherited") return boolean(false);
        return std::nullopt;
    }

    Links linked(std::string_view name) const override {
        if (name == "imageCS") return colour_space_object(doc_, image_cs(), handler_);
        if (name == "Intent") return intent_object(dict_->get("Intent"));
        if (name == "F") {
            const CosValue* f = inline_image_key(*dict_, "Filter", "F");
            if (!f) return {};
            const CosValue v = doc_->resolve(*f);
            auto filter = [](const CosName& n) {
                return std::make_shared<GfNamed>(key_of(n), "CosIIFilter", take_counter_id());
            };
            if (const CosName* n = v.as_name()) return {filter(*n)};
            Links out;
            if (const CosArray* a = v.as_array())
                for (const CosValue& e : *a) {
                    const CosValue r = doc_->resolve(e);
                    if (!r.as_name()) return {};
                    out.push_back(filter(*r.as_name()));
                }
            return out;
        }
        return {};
    }

  private:
    std::optional<CsNode> image_cs() const {
        if (const CosValue* m = inline_image_key(*dict_, "ImageMask", "IM"))
            if (const CosValue r = doc_->resolve(*m); r.as_bool() && *r.as_bool())
                return inherited_;
        const CosValue* cs = inline_image_key(*dict_, "ColorSpace", "CS");
        if (!cs) return std::nullopt;
        const CosValue v = doc_->resolve(*cs);
        const DictPtr level =
            handler_.current_resources ? handler_.current_resources : handler_.page_resources;
        if (const CosName* n = v.as_name()) {
            const std::string name = expand_cs_abbreviation(*n);
            if (!level) {
                if (name == "DeviceGray" || name == "DeviceRGB" || name == "DeviceCMYK" ||
                    name == "Pattern")
                    return cs_from_name(doc_, name, nullptr, nullptr, 0, 0);
                return std::nullopt;
            }
            if (auto entry = ResourcesHandler::raw_resource(*doc_, level, "ColorSpace", name))
                return cs_from_value(doc_, *entry, &handler_, level, 0, 0);
            return cs_from_name(doc_, name, &handler_, level, 0, 0);
        }
        return cs_from_value(doc_, v, level ? &handler_ : nullptr, level, 0, 0);
    }

    Doc doc_;
    DictPtr dict_;
    ResourcesHandler handler_;
    std::optional<CsNode> inherited_;
    std::uint64_t id_;
};

}  // namespace

ModelHandle image_xobject(const Doc& document, StreamPtr stream, const ResourcesHandler& handler,
                          const std::optional<CsNode>& fill) {
    return std::make_shared<GfPDXImage>("PDXImage", document, std::move(stream), handler, fill);
}

ModelHandle inline_image(const Doc& document, DictPtr dict, const ResourcesHandler& handler,
                         const std::optional<CsNode>& fill) {
    return std::make_shared<GfPDInlineImage>(document, std::move(dict), handler, fill);
}

}  // namespace zandor_validation::bridge::op
