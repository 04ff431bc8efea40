// Document-structure model objects: the document, pages, annotations, form
// XObjects and groups, actions, outlines, interactive forms, output intents
// and ICC profiles, optional content and the structure tree root.

#include <algorithm>
#include <charconv>
#include <set>
#include <unordered_set>

#include <fmt/format.h>

#include <zandor_validation/bridge/md5.hpp>

#include "bridge.hpp"

namespace zandor_validation::bridge::pd {

namespace {

using cos::bbox;

Value int_or_null(const PdfDocument& doc, const CosDict& d, std::string_view key) {
    auto v = entry(doc, d, key);
    return v && v->as_int() ? Value::integer(v->as_int()->value) : Value::null();
}

ModelHandle group_object(const Doc& doc, DictPtr group, DictPtr resources);

// ---- pages ----------------------------------------------------------------

constexpr LinkNames<9> PAGE_LINKS = {"AA",      "contentStream", "annots",  "Group", "MediaBox",
                                     "CropBox", "BleedBox",      "TrimBox", "ArtBox"};

std::vector<StreamPtr> content_streams(const PdfDocument& doc, const CosDict& page) {
    std::vector<StreamPtr> out;
    auto v = entry(doc, page, "Contents");
    if (!v) return out;
    if (StreamPtr s = v->stream_ptr()) {
        out.push_back(std::move(s));
    } else if (const CosArray* a = v->as_array()) {
        for (const CosValue& e : *a)
            if (StreamPtr s = doc.resolve(e).stream_ptr()) out.push_back(std::move(s));
    }
    return out;
}

class GfPDPage final : public ModelObject {
  public:
    GfPDPage(Doc doc, PageInfo info) : doc_(std::move(doc)), info_(std::move(info)) {}
    std::string_view type_name() const override { return "PDPage"; }
    Prop property(std::string_view name) const override;
    Links linked(std::string_view name) const override;
    std::span<const std::string_view> link_names() const override { return PAGE_LINKS; }
    std::uint64_t id() const override { return identity(info_.page.get(), ID_PD); }

  private:
    ResourcesHandler handler() const { return {doc_, info_.resources, nullptr, info_.inherited}; }
    bool contains_transparency() const;

    Doc doc_;
    PageInfo info_;
};

Links bbox_link(const Doc& doc, ArrayPtr a) {
    if (!a) return {};
    return {bbox(doc, std::move(a))};
}

Links GfPDPage::linked(std::string_view name) const {
    const PdfDocument& d = *doc_;
    const CosDict& page = *info_.page;
    if (name == "AA") return additional_actions(doc_, page, "Page");
    if (name == "contentStream") {
        auto streams = content_streams(d, page);
        if (streams.empty()) return {};
        const std::uint64_t id = streams.size() == 1
                                     ? identity(streams.front().get(), ID_CONTENT_STREAM)
                                     : identity(info_.page.get(), ID_CONTENT_STREAM);
        return {std::make_shared<GfPDContentStream>(std::move(streams), handler(), doc_, id)};
    }
    if (name == "annots") {
        Links out;
        if (ArrayPtr a = array_entry(d, page, "Annots"))
            for (const CosValue& e : *a)
                if (DictPtr annot = d.resolve(e).dict_ptr())
                    out.push_back(annotation(doc_, std::move(annot), handler()));
        return out;
    }
    if (name == "Group") {
        if (DictPtr g = dict_entry(d, page, "Group"))
            return {group_object(doc_, std::move(g), info_.resources)};
        return {};
    }
    if (name == "MediaBox" || name == "CropBox")
        return bbox_link(doc_, inherited_box(d, info_.page, name));
    if (name == "BleedBox" || name == "TrimBox" || name == "ArtBox")
        return bbox_link(doc_, array_entry(d, page, name));
    return {};
}

bool GfPDPage::contains_transparency() const {
    const PdfDocument& d = *doc_;
    const ResourcesHandler h = handler();
    TranspCtx ctx{{}, this};
    if (TranspCtx::guarded_content(ctx, content_streams(d, *info_.page), h)) return true;
    ArrayPtr annots = array_entry(d, *info_.page, "Annots");
    if (!annots) return false;
    for (const CosValue& e : *annots) {
        DictPtr annot = d.resolve(e).dict_ptr();
        if (!annot) continue;
        std::vector<StreamPtr> streams;
        for (std::string_view key : {"N", "D", "R"}) appearance_streams(d, *annot, streams, key);
        for (const StreamPtr& s : streams) {
            TranspCtx fresh{{}, this};
            if (TranspCtx::form(fresh, s, h)) return true;
        }
    }
    return false;
}

Prop GfPDPage::property(std::string_view name) const {
    const PdfDocument& d = *doc_;
    const CosDict& page = *info_.page;
    if (name == "containsAA") return boolean(page.contains_key("AA"));
    if (name == "containsGroupCS") {
        DictPtr g = dict_or_stream_entry(d, page, "Group");
        return boolean(g && g->contains_key("CS"));
    }
    if (name == "outputColorSpace") {
        if (FLAVOUR_PART != 4) return Value::null();
        return opt_str(output_intents_color_space(d, page));
    }
    if (name == "containsPresSteps") return boolean(page.contains_key("PresSteps"));
    if (name == "containsAnnotations") return boolean(page.contains_key("Annots"));
    if (name == "containsTransparency") return boolean(contains_transparency());
    return std::nullopt;
}

// ---- annotations ----------------------------------------------------------

constexpr std::string_view ANNOT_TYPES[][2] = {
    {"Ink", "PDInkAnnot"},
    {"Link", "PDLinkAnnot"},
    {"Popup", "PDPopupAnnot"},
    {"Movie", "PDMovieAnnot"},
    {"Sound", "PDSoundAnnot"},
    {"Stamp", "PDRubberStampAnnot"},
    {"Widget", "PDWidgetAnnot"},
    {"Screen", "PDScreenAnnot"},
    {"TrapNet", "PDTrapNetAnnot"},
    {"Watermark", "PDWatermarkAnnot"},
    {"PrinterMark", "PDPrinterMarkAnnot"},
    {"FileAttachment", "PDFileAttachmentAnnot"},
};

constexpr LinkNames<3> ANNOT_LINKS = {"appearance", "A", "AA"};

Value rect_extent(const PdfDocument& doc, const CosDict& annot, std::size_t from, std::size_t to) {
    ArrayPtr rect = array_entry(doc, annot, "Rect");
    if (!rect || to >= rect->size()) return Value::null();
    auto number = [&](std::size_t i) -> std::optional<double> {
        const CosValue v = doc.resolve((*rect)[i]);
        if (const auto* n = v.as_int()) return static_cast<double>(n->value);
        if (const auto* r = v.as_real()) return r->value;
        return std::nullopt;
    };
    auto a = number(from), b = number(to);
    if (!a || !b) return Value::null();
    return Value::real(std::abs(*b - *a));
}

class GfPDAnnot final : public ModelObject {
  public:
    GfPDAnnot(std::string_view type, Doc doc, DictPtr annot, ResourcesHandler handler)
        : type_(type),
          doc_(std::move(doc)),
          annot_(std::move(annot)),
          handler_(std::move(handler)) {}
    std::string_view type_name() const override { return type_; }
    Prop property(std::string_view name) const override;
    Links linked(std::string_view name) const override {
        const PdfDocument& d = *doc_;
        if (name == "appearance") {
            std::vector<StreamPtr> streams;
            for (std::string_view key : {"N", "D", "R"})
                appearance_streams(d, *annot_, streams, key);
            Links out;
            for (StreamPtr& s : streams) out.push_back(xform(doc_, std::move(s), handler_));
            return out;
        }
        if (name == "A") {
            if (DictPtr a = dict_entry(d, *annot_, "A")) return {action_object(doc_, std::move(a))};
            return {};
        }
        if (name == "AA")
            return additional_actions(doc_, *annot_,
                                      type_ == "PDWidgetAnnot" ? "WidgetAnnot" : "Annot");
        return {};
    }
    std::span<const std::string_view> link_names() const override { return ANNOT_LINKS; }
    std::uint64_t id() const override { return identity(annot_.get(), ID_PD); }

  private:
    std::string_view type_;
    Doc doc_;
    DictPtr annot_;
    ResourcesHandler handler_;
};

Prop GfPDAnnot::property(std::string_view name) const {
    const PdfDocument& d = *doc_;
    const CosDict& a = *annot_;
    if (name == "F") return int_or_null(d, a, "F");
    if (name == "FT") {
        auto ft = inherited_field_entry(d, annot_, "FT");
        const CosValue v = ft ? d.resolve(*ft) : CosValue();
        return v.as_name() ? str(v.as_name()->as_string()) : Value::null();
    }
    if (name == "CA") {
        auto v = entry(d, a, "CA");
        if (v && v->as_real()) return Value::real(v->as_real()->value);
        if (v && v->as_int()) return Value::real(static_cast<double>(v->as_int()->value));
        return Value::null();
    }
    if (name == "AP") {
        DictPtr ap = dict_entry(d, a, "AP");
        return ap ? str(ap->keys_string()) : Value::null();
    }
    if (name == "width") return rect_extent(d, a, 0, 2);
    if (name == "height") return rect_extent(d, a, 1, 3);
    if (name == "N_type") {
        DictPtr ap = dict_entry(d, a, "AP");
        if (!ap || !ap->contains_key("N")) return Value::null();
        return str(dict_entry(d, *ap, "N") ? "Dict" : "Stream");
    }
    if (name == "Subtype") return name_value(d, a, "Subtype");
    if (name == "Contents") {
        auto v = entry(d, a, "Contents");
        return v && v->as_string() ? str(v->as_string()->as_string()) : Value::null();
    }
    static constexpr std::string_view KEYS[][2] = {{"containsC", "C"},
                                                   {"containsA", "A"},
                                                   {"containsIC", "IC"},
                                                   {"containsAA", "AA"},
                                                   {"containsLang", "Lang"}};
    for (const auto& [prop, key] : KEYS)
        if (name == prop) return boolean(a.contains_key(key));
    if (name == "containsAppearances") {
        DictPtr ap = dict_entry(d, a, "AP");
        if (!ap) return boolean(false);
        for (std::string_view key : {"N", "D", "R"}) {
            if (!ap->contains_key(key)) continue;
            const CosValue v = *entry(d, *ap, key);
            if (const CosDict* states = v.as_dict()) return boolean(!states->entries.empty());
            return boolean(true);
        }
        return boolean(false);
    }
    return std::nullopt;
}

// ---- form XObjects and groups ---------------------------------------------

constexpr LinkNames<1> GROUP_LINKS = {"colorSpace"};

class GfPDGroup final : public ModelObject {
  public:
    GfPDGroup(Doc doc, DictPtr group, DictPtr resources)
        : doc_(std::move(doc)), group_(std::move(group)), resources_(std::move(resources)) {}
    std::string_view type_name() const override { return "PDGroup"; }
    Prop property(std::string_view name) const override {
        if (name == "S") return name_value(*doc_, *group_, "S");
        return std::nullopt;
    }
    Links linked(std::string_view name) const override {
        if (name != "colorSpace") return {};
        const CosValue* cs = group_->get("CS");
        if (!cs) return {};
        const ResourcesHandler handler{doc_, resources_, nullptr, false};
        auto node = cs_from_value(doc_, *cs, resources_ ? &handler : nullptr, resources_, 0, 0);
        if (!node) return {};
        return {cs_model_gs(doc_, *node, handler, nullptr, 0)};
    }
    std::span<const std::string_view> link_names() const override { return GROUP_LINKS; }
    std::uint64_t id() const override { return identity(group_.get(), ID_PD); }

  private:
    Doc doc_;
    DictPtr group_;
    DictPtr resources_;
};

ModelHandle group_object(const Doc& doc, DictPtr group, DictPtr resources) {
    return std::make_shared<GfPDGroup>(doc, std::move(group), std::move(resources));
}

constexpr LinkNames<2> XFORM_LINKS = {"contentStream", "Group"};

class GfPDXForm final : public ModelObject {
  public:
    GfPDXForm(Doc doc, StreamPtr form, ResourcesHandler handler)
        : doc_(std::move(doc)), form_(std::move(form)), handler_(std::move(handler)) {}
    std::string_view type_name() const override { return "PDXForm"; }
    Prop property(std::string_view name) const override {
        const CosDict& d = form_->dict;
        if (name == "Subtype" || name == "Subtype2") return name_value(*doc_, d, name);
        static constexpr std::string_view KEYS[][2] = {{"containsPS", "PS"},
                                                       {"containsRef", "Ref"},
                                                       {"containsOPI", "OPI"},
                                                       {"containsSMask", "SMask"}};
        for (const auto& [prop, key] : KEYS)
            if (name == prop) return boolean(d.contains_key(key));
        if (name == "isInherited") return boolean(false);
        return std::nullopt;
    }
    Links linked(std::string_view name) const override {
        if (name == "contentStream")
            return {std::make_shared<GfPDContentStream>(std::vector<StreamPtr>{form_}, handler_,
                                                        doc_,
                                                        identity(form_.get(), ID_CONTENT_STREAM))};
        if (name == "Group") {
            if (DictPtr g = dict_entry(*doc_, form_->dict, "Group"))
                return {
                    std::make_shared<GfPDGroup>(doc_, std::move(g), handler_.current_resources)};
        }
        return {};
    }
    std::span<const std::string_view> link_names() const override { return XFORM_LINKS; }
    std::uint64_t id() const override { return identity(form_.get(), ID_PD); }

  private:
    Doc doc_;
    StreamPtr form_;
    ResourcesHandler handler_;
};

// ---- actions ----------------------------------------------------------------

constexpr std::string_view ACTION_TYPES[][2] = {{"GoTo", "PDGoToAction"},
                                                {"GoToR", "PDGoToRemoteAction"},
                                                {"Named", "PDNamedAction"},
                                                {"Rendition", "PDRenditionAction"}};

constexpr LinkNames<1> ACTION_LINKS = {"Next"};

class GfPDAction final : public ModelObject {
  public:
    GfPDAction(Doc doc, DictPtr action, std::string_view type)
        : doc_(std::move(doc)), action_(std::move(action)), type_(type) {}
    std::string_view type_name() const override { return type_; }
    Prop property(std::string_view name) const override {
        if (name == "S") return name_value(*doc_, *action_, "S");
        if (name == "N" && type_ == "PDNamedAction") return name_value(*doc_, *action_, "N");
        if (name == "containsStructDestination" && type_ == "PDGoToAction")
            return boolean(action_->contains_key("SD"));
        return std::nullopt;
    }
    Links linked(std::string_view name) const override {
        if (name != "Next") return {};
        auto next = entry(*doc_, *action_, "Next");
        if (!next) return {};
        if (DictPtr d = next->dict_ptr()) return {action_object(doc_, std::move(d))};
        Links out;
        if (const CosArray* a = next->as_array())
            for (const CosValue& e : *a)
                if (DictPtr d = doc_->resolve(e).dict_ptr()) out.push_back(action_object(doc_, d));
        return out;
    }
    std::span<const std::string_view> link_names() const override { return ACTION_LINKS; }
    std::uint64_t id() const override { return identity(action_.get(), ID_PD); }

  private:
    Doc doc_;
    DictPtr action_;
    std::string_view type_;
};

constexpr LinkNames<1> AA_LINKS = {"Actions"};

class GfPDAdditionalActions final : public ModelObject {
  public:
    GfPDAdditionalActions(Doc doc, DictPtr aa, std::string_view parent)
        : doc_(std::move(doc)), aa_(std::move(aa)), parent_(parent) {}
    std::string_view type_name() const override { return "PDAdditionalActions"; }
    Prop property(std::string_view name) const override {
        if (name == "entries") return str(aa_->keys_string());
        if (name == "parentType") return str(std::string(parent_));
        return std::nullopt;
    }
    Links linked(std::string_view name) const override {
        Links out;
        if (name == "Actions")
            for (const auto& e : aa_->entries)
                if (DictPtr d = doc_->resolve(e.value).dict_ptr())
                    out.push_back(action_object(doc_, d));
        return out;
    }
    std::span<const std::string_view> link_names() const override { return AA_LINKS; }
    std::uint64_t id() const override { return identity(aa_.get(), ID_PD); }

  private:
    Doc doc_;
    DictPtr aa_;
    std::string_view parent_;
};

// ---- outlines -----------------------------------------------------------------

constexpr LinkNames<1> OUTLINE_LINKS = {"A"};

class GfPDOutline final : public ModelObject {
  public:
    GfPDOutline(Doc doc, DictPtr item) : doc_(std::move(doc)), item_(std::move(item)) {}
    std::string_view type_name() const override { return "PDOutline"; }
    Prop property(std::string_view) const override { return std::nullopt; }
    Links linked(std::string_view name) const override {
        if (name == "A")
            if (DictPtr a = dict_entry(*doc_, *item_, "A"))
                return {action_object(doc_, std::move(a))};
        return {};
    }
    std::span<const std::string_view> link_names() const override { return OUTLINE_LINKS; }
    std::uint64_t id() const override { return identity(item_.get(), ID_PD); }

  private:
    Doc doc_;
    DictPtr item_;
};

// ---- interactive forms ----------------------------------------------------------

constexpr LinkNames<1> ACROFORM_LINKS = {"formFields"};

Links field_objects(const Doc& doc, const CosDict& d, std::string_view key) {
    Links out;
    if (ArrayPtr a = array_entry(*doc, d, key))
        for (const CosValue& e : *a)
            if (DictPtr f = doc->resolve(e).dict_ptr()) out.push_back(form_field_object(doc, f));
    return out;
}

class GfPDAcroForm final : public ModelObject {
  public:
    GfPDAcroForm(Doc doc, DictPtr form) : doc_(std::move(doc)), form_(std::move(form)) {}
    std::string_view type_name() const override { return "PDAcroForm"; }
    Prop property(std::string_view name) const override {
        if (name == "NeedAppearances") {
            auto v = entry(*doc_, *form_, "NeedAppearances");
            return v && v->as_bool() ? boolean(*v->as_bool()) : Value::null();
        }
        if (name == "containsXFA") return boolean(form_->contains_key("XFA"));
        return std::nullopt;
    }
    Links linked(std::string_view name) const override {
        if (name == "formFields") return field_objects(doc_, *form_, "Fields");
        return {};
    }
    std::span<const std::string_view> link_names() const override { return ACROFORM_LINKS; }
    std::uint64_t id() const override { return identity(form_.get(), ID_PD); }

  private:
    Doc doc_;
    DictPtr form_;
};

constexpr LinkNames<2> FIELD_LINKS = {"AA", "Kids"};
constexpr LinkNames<3> SIG_FIELD_LINKS = {"AA", "Kids", "V"};

class GfPDFormField final : public ModelObject {
  public:
    GfPDFormField(Doc doc, DictPtr field, std::string_view type)
        : doc_(std::move(doc)), field_(std::move(field)), type_(type) {}
    std::string_view type_name() const override { return type_; }
    Prop property(std::string_view name) const override {
        const PdfDocument& d = *doc_;
        if (name == "FT") {
            auto ft = inherited_field_entry(d, field_, "FT");
            const CosValue v = ft ? d.resolve(*ft) : CosValue();
            return v.as_name() ? str(v.as_name()->as_string()) : Value::null();
        }
        if (name == "Ff") return int_or_null(d, *field_, "Ff");
        if (name == "containsAA") return boolean(field_->contains_key("AA"));
        if (name == "containsLang") return boolean(field_->contains_key("Lang"));
        return std::nullopt;
    }
    Links linked(std::string_view name) const override {
        if (name == "AA") return additional_actions(doc_, *field_, "FormField");
        if (name == "Kids") return field_objects(doc_, *field_, "Kids");
        if (name == "V" && is_signature()) {
            auto v = inherited_field_entry(*doc_, field_, "V");
            if (!v) return {};
            DictPtr sig = doc_->resolve(*v).dict_ptr();
            if (!sig) return {};
            std::optional<ObjRef> ref;
            if (const ObjRef* r = v->as_ref()) ref = *r;
            return {sig::signature(doc_, std::move(sig), ref)};
        }
        return {};
    }
    std::span<const std::string_view> link_names() const override {
        if (is_signature()) return SIG_FIELD_LINKS;
        return FIELD_LINKS;
    }
    std::uint64_t id() const override { return identity(field_.get(), ID_FIELD); }

  private:
    bool is_signature() const { return type_ == "PDSignatureField"; }
    Doc doc_;
    DictPtr field_;
    std::string_view type_;
};

// ---- output intents and ICC profiles --------------------------------------------

std::string ref_text(const ObjRef& r) { return fmt::format("{} {}", r.num, r.generation); }

constexpr LinkNames<1> INTENTS_LINKS = {"outputIntents"};

class GfOutputIntents final : public ModelObject {
  public:
    GfOutputIntents(std::vector<DictPtr> intents, std::vector<std::optional<ObjRef>> refs, Doc doc)
        : intents_(std::move(intents)), refs_(std::move(refs)), doc_(std::move(doc)) {}
    std::string_view type_name() const override { return "OutputIntents"; }
    Prop property(std::string_view name) const override {
        if (name == "outputProfileIndirects") {
            std::vector<std::string> texts;
            for (const auto& r : refs_)
                if (r) texts.push_back(ref_text(*r));
            return str(fmt::format("{}", fmt::join(texts, ",")));
        }
        if (name == "sameOutputProfileIndirect") {
            std::size_t n = 0;
            std::vector<ObjRef> present;
            for (std::size_t i = 0; i < intents_.size(); ++i) {
                if (!intents_[i]->contains_key("DestOutputProfile")) continue;
                ++n;
                if (refs_[i]) present.push_back(*refs_[i]);
            }
            if (n < 2) return boolean(true);
            if (present.size() != n) return boolean(false);
            return boolean(std::all_of(present.begin(), present.end(),
                                       [&](const ObjRef& r) { return r == present.front(); }));
        }
        return std::nullopt;
    }
    Links linked(std::string_view name) const override;
    std::span<const std::string_view> link_names() const override { return INTENTS_LINKS; }
    std::uint64_t id() const override { return id_; }

  private:
    std::vector<DictPtr> intents_;
    std::vector<std::optional<ObjRef>> refs_;
    Doc doc_;
    std::uint64_t id_ = take_counter_id();
};

constexpr LinkNames<1> INTENT_LINKS = {"destProfile"};

class GfPDOutputIntent final : public ModelObject {
  public:
    GfPDOutputIntent(Doc doc, DictPtr intent) : doc_(std::move(doc)), intent_(std::move(intent)) {}
    std::string_view type_name() const override { return "PDOutputIntent"; }
    Prop property(std::string_view name) const override {
        const PdfDocument& d = *doc_;
        const CosDict& i = *intent_;
        if (name == "S") return name_value(d, i, "S");
        if (name == "ICCProfileMD5") {
            StreamPtr s = stream_entry(d, i, "DestOutputProfile");
            return s ? opt_str(icc_profile_md5(d, *s)) : Value::null();
        }
        if (name == "destOutputProfileIndirect") {
            const CosValue* raw = i.get("DestOutputProfile");
            return raw && raw->as_ref() ? str(ref_text(*raw->as_ref())) : Value::null();
        }
        if (name == "OutputConditionIdentifier") {
            auto v = entry(d, i, "OutputConditionIdentifier");
            return v && v->as_string() ? str(v->as_string()->as_string()) : Value::null();
        }
        if (name == "containsDestOutputProfileRef")
            return boolean(i.contains_key("DestOutputProfileRef"));
        return std::nullopt;
    }
    Links linked(std::string_view name) const override {
        if (name != "destProfile") return {};
        StreamPtr s = stream_entry(*doc_, *intent_, "DestOutputProfile");
        if (!s) return {};
        return {
            icc_profile(name_entry(*doc_, *intent_, "S"), doc_, std::move(s), "ICCOutputProfile")};
    }
    std::span<const std::string_view> link_names() const override { return INTENT_LINKS; }
    std::uint64_t id() const override { return identity(intent_.get(), ID_PD); }

  private:
    Doc doc_;
    DictPtr intent_;
};

Links GfOutputIntents::linked(std::string_view name) const {
    Links out;
    if (name == "outputIntents")
        for (const DictPtr& i : intents_)
            out.push_back(std::make_shared<GfPDOutputIntent>(doc_, i));
    return out;
}

class GfIccProfile final : public ModelObject {
  public:
    GfIccProfile(std::optional<std::string> subtype, Doc doc, StreamPtr stream,
                 std::string_view type)
        : subtype_(std::move(subtype)),
          doc_(std::move(doc)),
          stream_(std::move(stream)),
          type_(type) {}
    std::string_view type_name() const override { return type_; }
    Prop property(std::string_view name) const override {
        if (name == "N") return int_or_null(*doc_, stream_->dict, "N");
        if (name == "S") return opt_str(subtype_);
        if (name == "version") {
            auto h = icc_header(*doc_, *stream_);
            if (h.size() < 10) return Value::null();
            const std::string text = fmt::format("{}.{}", h[8], h[9] >> 4);
            double v = 0;
            std::from_chars(text.data(), text.data() + text.size(), v);
            return Value::real(v);
        }
        if (name == "isValid") return boolean(icc_header(*doc_, *stream_).size() == 128);
        if (name == "deviceClass") return header_ascii(12);
        if (name == "colorSpace") return header_ascii(16);
        return std::nullopt;
    }
    Links linked(std::string_view) const override { return {}; }
    std::span<const std::string_view> link_names() const override { return {}; }
    std::uint64_t id() const override { return identity(stream_.get(), ID_ICC); }

    Value header_ascii(std::size_t offset) const {
        auto h = icc_header(*doc_, *stream_);
        if (h.size() < offset + 4) return Value::null();
        return str(latin1(std::span(h).subspan(offset, 4)));
    }

  private:
    std::optional<std::string> subtype_;
    Doc doc_;
    StreamPtr stream_;
    std::string_view type_;
};

// ---- optional content -------------------------------------------------------------

// Removes from `missing` every name the /Order array reaches. The arrays on
// the way are kept in a set, so an array that contains itself ends the walk.
void oc_walk(const PdfDocument& doc, const ArrayPtr& order, std::set<std::string>& missing) {
    struct Frame {
        ArrayPtr array;
        std::size_t next = 0;
    };
    std::vector<Frame> stack{{order}};
    std::unordered_set<const CosArray*> walking{order.get()};
    while (!stack.empty()) {
        Frame& top = stack.back();
        if (top.next >= top.array->size()) {
            walking.erase(top.array.get());
            stack.pop_back();
            continue;
        }
        const CosValue v = doc.resolve((*top.array)[top.next++]);
        if (ArrayPtr nested = v.array_ptr()) {
            if (walking.insert(nested.get()).second) stack.push_back({std::move(nested)});
        } else if (const CosDict* d = v.as_dict()) {
            if (auto n = string_key(doc, *d)) missing.erase(*n);
        }
    }
}

ModelHandle oc_config(const PdfDocument& doc, const CosDict& config,
                      const std::vector<std::string>& ocg_names, bool duplicate) {
    const std::uint64_t id = take_counter_id();
    GfGeneric::Properties props;
    props.emplace_back("Name", opt_str(string_key(doc, config)));
    props.emplace_back("hasDuplicateName", boolean(duplicate));
    Value as = Value::null();
    if (config.contains_key("AS")) {
        std::string text;
        if (ArrayPtr a = array_entry(doc, config, "AS"))
            for (const CosValue& e : *a)
                if (const CosValue r_ = doc.resolve(e); const CosDict* usage = r_.as_dict())
                    if (auto ev = name_entry(doc, *usage, "Event")) text += *ev;
        as = str(std::move(text));
    }
    props.emplace_back("AS", std::move(as));
    Value missing_value = Value::null();
    if (ArrayPtr order = array_entry(doc, config, "Order")) {
        std::set<std::string> missing(ocg_names.begin(), ocg_names.end());
        oc_walk(doc, order, missing);
        if (!missing.empty()) missing_value = str(fmt::format("{}", fmt::join(missing, ",")));
    }
    props.emplace_back("OCGsNotContainedInOrder", std::move(missing_value));
    return std::make_shared<GfGeneric>("PDOCConfig", std::move(props), GfGeneric::LinkList{}, id);
}

}  // namespace

// ---- builders ---------------------------------------------------------------------

std::vector<PageInfo> collect_pages(const PdfDocument& doc) {
    std::vector<PageInfo> result;
    DictPtr cat = catalog_dict(doc);
    if (!cat || !cat->contains_key("Pages")) return result;
    std::vector<std::pair<CosValue, DictPtr>> stack{{*entry(doc, *cat, "Pages"), nullptr}};
    std::unordered_set<const CosDict*> visited;
    while (!stack.empty()) {
        auto [node_v, passed] = std::move(stack.back());
        stack.pop_back();
        DictPtr node = node_v.dict_ptr();
        if (!node || !visited.insert(node.get()).second) continue;
        DictPtr own = dict_entry(doc, *node, "Resources");
        const bool inherited = !own;
        DictPtr resources = own ? own : passed;
        if (name_entry(doc, *node, "Type") == "Page") {
            result.push_back({node, resources, inherited});
            continue;
        }
        if (ArrayPtr kids = array_entry(doc, *node, "Kids"))
            for (auto it = kids->rbegin(); it != kids->rend(); ++it)
                stack.emplace_back(doc.resolve(*it), resources);
    }
    return result;
}

ModelHandle page_object(const Doc& document, const PageInfo& page) {
    return std::make_shared<GfPDPage>(document, page);
}

ArrayPtr inherited_box(const PdfDocument& doc, const DictPtr& page, std::string_view key) {
    std::unordered_set<const CosDict*> visited;
    for (DictPtr node = page; node; node = dict_entry(doc, *node, "Parent")) {
        if (!visited.insert(node.get()).second) return nullptr;
        if (node->contains_key(key)) return array_entry(doc, *node, key);
    }
    return nullptr;
}

void appearance_streams(const PdfDocument& doc, const CosDict& annot, std::vector<StreamPtr>& out,
                        std::string_view key) {
    DictPtr ap = dict_entry(doc, annot, "AP");
    if (!ap) return;
    auto v = entry(doc, *ap, key);
    if (!v) return;
    if (StreamPtr s = v->stream_ptr()) {
        out.push_back(std::move(s));
    } else if (const CosDict* states = v->as_dict()) {
        for (const auto& e : states->entries)
            if (StreamPtr s = doc.resolve(e.value).stream_ptr()) out.push_back(std::move(s));
    }
}

ModelHandle annotation(const Doc& document, DictPtr annot, ResourcesHandler handler) {
    std::string_view type = "PDAnnot";
    if (auto subtype = name_entry(*document, *annot, "Subtype"))
        for (const auto& row : ANNOT_TYPES)
            if (*subtype == row[0]) type = row[1];
    return std::make_shared<GfPDAnnot>(type, document, std::move(annot), std::move(handler));
}

ModelHandle xform(const Doc& document, StreamPtr form, const ResourcesHandler& user) {
    DictPtr resources = dict_entry(*document, form->dict, "Resources");
    return std::make_shared<GfPDXForm>(document, std::move(form),
                                       ResourcesHandler::extended(user, std::move(resources)));
}

ModelHandle action_object(const Doc& document, DictPtr action) {
    std::string_view type = "PDAction";
    if (auto s = name_entry(*document, *action, "S"))
        for (const auto& row : ACTION_TYPES)
            if (*s == row[0]) type = row[1];
    return std::make_shared<GfPDAction>(document, std::move(action), type);
}

Links additional_actions(const Doc& document, const CosDict& owner, std::string_view parent_type) {
    DictPtr aa = dict_entry(*document, owner, "AA");
    if (!aa) return {};
    return {std::make_shared<GfPDAdditionalActions>(document, std::move(aa), parent_type)};
}

Links collect_outlines(const Doc& document) {
    const PdfDocument& doc = *document;
    Links result;
    DictPtr cat = catalog_dict(doc);
    DictPtr root = cat ? dict_entry(doc, *cat, "Outlines") : nullptr;
    if (!root) return result;
    std::unordered_set<const CosDict*> visited{root.get()};
    std::vector<DictPtr> stack;
    if (DictPtr first = dict_entry(doc, *root, "First")) stack.push_back(std::move(first));
    while (!stack.empty()) {
        DictPtr item = std::move(stack.back());
        stack.pop_back();
        if (!visited.insert(item.get()).second) continue;
        if (DictPtr next = dict_entry(doc, *item, "Next")) stack.push_back(std::move(next));
        if (DictPtr first = dict_entry(doc, *item, "First")) stack.push_back(std::move(first));
        result.push_back(std::make_shared<GfPDOutline>(document, std::move(item)));
    }
    return result;
}

std::optional<CosValue> inherited_field_entry(const PdfDocument& doc, const DictPtr& field,
                                              std::string_view key) {
    std::unordered_set<const CosDict*> visited;
    for (DictPtr node = field; node; node = dict_entry(doc, *node, "Parent")) {
        if (!visited.insert(node.get()).second) return std::nullopt;
        if (const CosValue* v = node->get(key)) return *v;
    }
    return std::nullopt;
}

ModelHandle form_field_object(const Doc& document, DictPtr field) {
    auto ft = inherited_field_entry(*document, field, "FT");
    const CosValue v = ft ? document->resolve(*ft) : CosValue();
    const bool sig = v.as_name() && v.as_name()->is("Sig");
    return std::make_shared<GfPDFormField>(document, std::move(field),
                                           sig ? "PDSignatureField" : "PDFormField");
}

ModelHandle acro_form(const Doc& document, DictPtr form) {
    return std::make_shared<GfPDAcroForm>(document, std::move(form));
}

ModelHandle output_intents(const Doc& document) {
    const PdfDocument& doc = *document;
    DictPtr cat = catalog_dict(doc);
    ArrayPtr array = cat ? array_entry(doc, *cat, "OutputIntents") : nullptr;
    if (!array) return nullptr;
    std::vector<DictPtr> intents;
    std::vector<std::optional<ObjRef>> refs;
    for (const CosValue& e : *array) {
        DictPtr d = doc.resolve(e).dict_ptr();
        if (!d) continue;
        const CosValue* raw = d->get("DestOutputProfile");
        refs.push_back(raw && raw->as_ref() ? std::optional<ObjRef>(*raw->as_ref()) : std::nullopt);
        intents.push_back(std::move(d));
    }
    return std::make_shared<GfOutputIntents>(std::move(intents), std::move(refs), document);
}

std::vector<std::uint8_t> icc_header(const PdfDocument& doc, const CosStream& stream) {
    auto data = decode(doc, stream);
    if (!data) return {};
    data->resize(std::min<std::size_t>(data->size(), 128));
    return std::move(*data);
}

std::optional<std::string> icc_profile_md5(const PdfDocument& doc, const CosStream& stream) {
    const auto header = icc_header(doc, stream);
    if (header.size() >= 100 &&
        std::any_of(header.begin() + 84, header.begin() + 100, [](std::uint8_t b) { return b; }))
        return latin1(std::span(header).subspan(84, 16));
    std::size_t size = header.size();
    if (header.size() >= 4)
        size = std::size_t{header[0]} << 24 | std::size_t{header[1]} << 16 |
               std::size_t{header[2]} << 8 | header[3];
    auto data = decode(doc, stream);
    if (!data || data->size() < size) return std::nullopt;
    auto zero = [&](std::size_t from, std::size_t to) {
        if (size >= to) std::fill(data->begin() + from, data->begin() + to, 0);
    };
    zero(44, 48);
    zero(64, 68);
    zero(84, 100);
    const auto digest = md5::md5(std::span(*data).first(size));
    if (std::all_of(digest.begin(), digest.end(), [](std::uint8_t b) { return b == 0; }))
        return std::nullopt;
    return latin1(digest);
}

std::optional<std::string> output_intents_color_space(const PdfDocument& doc, const CosDict& dict) {
    ArrayPtr array = array_entry(doc, dict, "OutputIntents");
    if (!array) return std::nullopt;
    for (const CosValue& e : *array) {
        DictPtr d = doc.resolve(e).dict_ptr();
        if (!d || name_entry(doc, *d, "S") != "GTS_PDFA1") continue;
        StreamPtr profile = stream_entry(doc, *d, "DestOutputProfile");
        if (!profile) continue;
        auto h = icc_header(doc, *profile);
        if (h.size() >= 20) return latin1(std::span(h).subspan(16, 4));
    }
    return std::nullopt;
}

ModelHandle icc_profile(std::optional<std::string> subtype, const Doc& document, StreamPtr stream,
                        std::string_view type) {
    return std::make_shared<GfIccProfile>(std::move(subtype), document, std::move(stream), type);
}

Links oc_properties(const Doc& document) {
    const PdfDocument& doc = *document;
    DictPtr cat = catalog_dict(doc);
    DictPtr props = cat ? dict_entry(doc, *cat, "OCProperties") : nullptr;
    if (!props) return {};
    std::vector<std::string> ocg_names;
    if (ArrayPtr ocgs = array_entry(doc, *props, "OCGs"))
        for (const CosValue& e : *ocgs)
            if (const CosValue r_ = doc.resolve(e); const CosDict* g = r_.as_dict())
                ocg_names.push_back(string_key(doc, *g).value_or(""));
    const std::uint64_t id = take_counter_id();
    GfGeneric::LinkList links;
    std::vector<std::string> seen;
    if (DictPtr d = dict_entry(doc, *props, "D")) {
        links.emplace_back("D", Links{oc_config(doc, *d, ocg_names, false)});
        if (auto n = string_key(doc, *d)) seen.push_back(*n);
    }
    Links configs;
    if (ArrayPtr a = array_entry(doc, *props, "Configs")) {
        for (const CosValue& e : *a) {
            const CosValue r_ = doc.resolve(e);
            const CosDict* c = r_.as_dict();
            if (!c) continue;
            auto n = string_key(doc, *c);
            const bool duplicate = n && std::find(seen.begin(), seen.end(), *n) != seen.end();
            configs.push_back(oc_config(doc, *c, ocg_names, duplicate));
            if (n) seen.push_back(*n);
        }
    }
    const bool contains_configs = !configs.empty();
    links.emplace_back("Configs", std::move(configs));
    GfGeneric::Properties p;
    p.emplace_back("containsConfigs", boolean(contains_configs));
    return {std::make_shared<GfGeneric>("PDOCProperties", std::move(p), std::move(links), id)};
}

Links struct_tree_root(const Doc& document) {
    const PdfDocument& doc = *document;
    DictPtr cat = catalog_dict(doc);
    DictPtr root = cat ? dict_entry(doc, *cat, "StructTreeRoot") : nullptr;
    if (!root) return {};
    Links names;
    if (DictPtr role_map = dict_entry(doc, *root, "RoleMap")) {
        for (const auto& e : role_map->entries) {
            const CosValue v = doc.resolve(e.value);
            const CosName* n = v.as_name();
            if (!n) continue;
            names.push_back(
                std::make_shared<GfNamed>(std::string(e.key.bytes.begin(), e.key.bytes.end()),
                                          "CosUnicodeName", take_counter_id()));
            names.push_back(std::make_shared<GfNamed>(std::string(n->bytes.begin(), n->bytes.end()),
                                                      "CosUnicodeName", take_counter_id()));
        }
    }
    GfGeneric::LinkList links;
    links.emplace_back("roleMapNames", std::move(names));
    return {std::make_shared<GfGeneric>("PDStructTreeRoot", GfGeneric::Properties{},
                                        std::move(links), take_counter_id())};
}

// ---- the document object -------------------------------------------------------------

namespace {

constexpr LinkNames<10> PD_DOCUMENT_LINKS = {
    "outputIntents", "pages",    "metadata",     "AcroForm",       "AA",
    "OpenAction",    "Outlines", "OCProperties", "StructTreeRoot", "Perms"};

class GfPDDocument final : public ModelObject {
  public:
    explicit GfPDDocument(Doc doc) : doc_(std::move(doc)) {}
    std::string_view type_name() const override { return "PDDocument"; }
    Prop property(std::string_view name) const override {
        const PdfDocument& d = *doc_;
        DictPtr cat = catalog_dict(d);
        if (name == "Version") return cat ? name_value(d, *cat, "Version") : Value::null();
        if (name == "containsAA") return boolean(cat && cat->contains_key("AA"));
        if (name == "containsMetadata") return boolean(cat && cat->contains_key("Metadata"));
        if (name == "containsStructTreeRoot")
            return boolean(cat && dict_entry(d, *cat, "StructTreeRoot"));
        if (name == "containsAlternatePresentations") {
            DictPtr names = cat ? dict_entry(d, *cat, "Names") : nullptr;
            auto v = names ? entry(d, *names, "AlternatePresentations") : std::nullopt;
            return boolean(v && !v->is_null());
        }
        if (name == "containsXRefStream") return boolean(d.xref.has_stream);
        if (name == "outputColorSpace")
            return cat ? opt_str(output_intents_color_space(d, *cat)) : Value::null();
        return std::nullopt;
    }
    Links linked(std::string_view name) const override;
    std::span<const std::string_view> link_names() const override { return PD_DOCUMENT_LINKS; }
    std::uint64_t id() const override { return identity(doc_.get(), ID_PD_DOCUMENT); }

  private:
    Doc doc_;
};

Links GfPDDocument::linked(std::string_view name) const {
    const PdfDocument& d = *doc_;
    if (name == "outputIntents") {
        if (ModelHandle o = output_intents(doc_)) return {std::move(o)};
        return {};
    }
    if (name == "pages") {
        Links out;
        for (const PageInfo& p : collect_pages(d)) out.push_back(page_object(doc_, p));
        return out;
    }
    if (name == "metadata") {
        if (StreamPtr s = xmp::main_metadata_stream(d)) return {xmp::metadata(doc_, s, true)};
        return {};
    }
    DictPtr cat = catalog_dict(d);
    if (!cat) return {};
    if (name == "AcroForm") {
        if (DictPtr f = dict_entry(d, *cat, "AcroForm")) return {acro_form(doc_, std::move(f))};
        return {};
    }
    if (name == "AA") return additional_actions(doc_, *cat, "Catalog");
    if (name == "OpenAction") {
        if (DictPtr a = dict_entry(d, *cat, "OpenAction"))
            return {action_object(doc_, std::move(a))};
        return {};
    }
    if (name == "Outlines") return collect_outlines(doc_);
    if (name == "OCProperties") return oc_properties(doc_);
    if (name == "StructTreeRoot") return struct_tree_root(doc_);
    if (name == "Perms") return sig::perms_object(doc_);
    return {};
}

}  // namespace

ModelHandle document_object(const Doc& document) {
    return std::make_shared<GfPDDocument>(document);
}

}  // namespace zandor_validation::bridge::pd
