// Extended graphics states, halftones and shadings as model objects
// (ISO 32000-1, 8.4.5, 10.5 and 8.7.4.3).

#include "ext_gstate.hpp"

namespace zandor_validation::bridge::op {
namespace {

constexpr std::string_view EXT_GSTATE_LINKS[] = {"RI", "HT", "bm"};
constexpr std::string_view HALFTONE_LINKS[] = {"halftones"};

std::string name_text(const CosName& n) { return n.as_string(); }

class GfPDHalftone final : public ModelObject {
  public:
    // A component halftone of a type 5 halftone names its colorant.
    GfPDHalftone(CosValue value, Doc doc, const std::string* colorant = nullptr)
        : value_(std::move(value)), doc_(std::move(doc)), id_(take_counter_id()) {
        if (colorant) colorant_ = *colorant;
    }
    std::string_view type_name() const override { return "PDHalftone"; }
    std::uint64_t id() const override { return id_; }
    std::span<const std::string_view> link_names() const override { return HALFTONE_LINKS; }

    std::optional<std::int64_t> halftone_type() const {
        if (const CosName* n = value_.as_name())
            return n->is("Default") ? std::optional<std::int64_t>(1) : std::nullopt;
        if (const DictPtr d = dict_of(value_))
            if (const CosValue* t = d->get("HalftoneType"))
                if (const CosValue r = doc_->resolve(*t); const auto* i = r.as_int())
                    return i->value;
        return std::nullopt;
    }

    Prop property(std::string_view name) const override {
        const DictPtr dict = dict_of(value_);
        if (name == "HalftoneType") {
            const auto t = halftone_type();
            return t ? Value::integer(*t) : Value::null();
        }
        if (name == "HalftoneName") {
            if (!dict) return Value::null();
            const auto v = entry(*doc_, *dict, "HalftoneName");
            if (v && v->as_string()) return str(latin1(v->as_string()->value));
            if (v && v->as_name()) return str(name_text(*v->as_name()));
            return Value::null();
        }
        if (name == "colorantName") return opt_str(colorant_);
        if (name == "TransferFunction") {
            if (!dict) return Value::null();
            const auto v = entry(*doc_, *dict, "TransferFunction");
            if (!v || v->is_null()) return Value::null();
            if (const CosName* n = v->as_name()) return str(name_text(*n));
            return str("Custom");
        }
        return std::nullopt;
    }

    Links linked(std::string_view name) const override {
        Links out;
        if (name != "halftones" || halftone_type() != 5) return out;
        const DictPtr dict = dict_of(value_);
        if (!dict) return out;
        for (const auto& e : dict->entries) {
            const CosValue v = doc_->resolve(e.value);
            if (v.as_dict() || v.as_stream()) {
                const std::string colorant = e.key.as_string();
                out.push_back(std::make_shared<GfPDHalftone>(v, doc_, &colorant));
            }
        }
        return out;
    }

  private:
    std::optional<std::string> colorant_;
    CosValue value_;
    Doc doc_;
    std::uint64_t id_;
};

class GfPDExtGState final : public ModelObject {
  public:
    GfPDExtGState(Doc doc, DictPtr dict) : doc_(std::move(doc)), dict_(std::move(dict)) {}
    std::string_view type_name() const override { return "PDExtGState"; }
    std::uint64_t id() const override { return identity(dict_.get(), ID_EXT_GSTATE); }
    std::span<const std::string_view> link_names() const override { return EXT_GSTATE_LINKS; }

    Prop property(std::string_view name) const override {
        static constexpr std::pair<std::string_view, std::string_view> KEY_TESTS[] = {
            {"containsTR", "TR"},   {"containsTR2", "TR2"}, {"containsBM", "BM"},
            {"containsHTP", "HTP"}, {"containsHTO", "HTO"}, {"containsSMask", "SMask"}};
        static constexpr std::pair<std::string_view, std::string_view> NAME_VALUES[] = {
            {"BMNameValue", "BM"}, {"TR2NameValue", "TR2"}, {"SMaskNameValue", "SMask"}};
        if (name == "CA" || name == "ca") {
            const auto v = entry(*doc_, *dict_, name);
            if (v && v->as_int()) return Value::real(static_cast<double>(v->as_int()->value));
            if (v && v->as_real()) return Value::real(v->as_real()->value);
            return Value::null();
        }
        for (const auto& [prop, key] : KEY_TESTS)
            if (name == prop) return boolean(dict_->contains_key(key));
        for (const auto& [prop, key] : NAME_VALUES)
            if (name == prop) return opt_str(name_entry(*doc_, *dict_, key));
        return std::nullopt;
    }

    Links linked(std::string_view name) const override {
        if (name == "RI") {
            if (const auto v = entry(*doc_, *dict_, "RI"); v && v->as_name())
                return {std::make_shared<GfNamed>(key_of(*v->as_name()), "CosRenderingIntent",
                                                  take_counter_id())};
            return {};
        }
        if (name == "HT") {
            if (const auto v = entry(*doc_, *dict_, "HT");
                v && (v->as_name() || v->as_dict() || v->as_stream()))
                return {std::make_shared<GfPDHalftone>(*v, doc_)};
            return {};
        }
        if (name == "bm") {
            const auto v = entry(*doc_, *dict_, "BM");
            if (!v) return {};
            auto named = [](const CosName& n) -> Links {
                return {std::make_shared<GfNamed>(key_of(n), "CosBM", take_counter_id())};
            };
            if (const CosName* n = v->as_name()) return named(*n);
            if (const CosArray* a = v->as_array())
                for (const CosValue& e : *a)
                    if (const CosValue r = doc_->resolve(e); const CosName* n = r.as_name())
                        return named(*n);
        }
        return {};
    }

  private:
    Doc doc_;
    DictPtr dict_;
};

}  // namespace

ModelHandle ext_gstate(const Doc& document, DictPtr dict) {
    return std::make_shared<GfPDExtGState>(document, std::move(dict));
}

Links shading_model(const Doc& document, const CosValue& value, const ResourcesHandler& handler) {
    const CosValue v = document->resolve(value);
    const DictPtr dict = dict_of(v);
    if (!dict) return {};
    GfGeneric::LinkList links;
    if (const CosValue* cs = dict->get("ColorSpace")) {
        const DictPtr level =
            handler.current_resources ? handler.current_resources : handler.page_resources;
        const auto node = level ? cs_from_value(document, *cs, &handler, level, 0, 0)
                                : cs_from_value(document, *cs, nullptr, nullptr, 0, 0);
        if (node) {
            Links space{cs_model_gs(document, *node, handler, nullptr, 0)};
            links.emplace_back("colorSpace", std::move(space));
        }
    }
    return {std::make_shared<GfGeneric>("PDShading", GfGeneric::Properties{}, std::move(links),
                                        take_counter_id())};
}

}  // namespace zandor_validation::bridge::op
