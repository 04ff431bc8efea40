// Transparency detection: a light reading of content that tracks only what
// can make painting transparent (soft masks, blend modes, constant alpha,
// transparency groups, transparent patterns and Type 3 glyphs; ISO 32000-1,
// 11.3 to 11.6) and follows forms, tiling patterns and glyph procedures.

#include <algorithm>
#include <map>
#include <utility>

#include <zandor_validation/bridge/font.hpp>
#include <zandor_validation/bridge/glyph.hpp>

#include "operators.hpp"

namespace zandor_validation::bridge {
namespace {

using zandor_parser::ByteView;
using zandor_parser::content::InlineImage;
using zandor_parser::content::Operand;
using zandor_parser::content::Operator;

constexpr std::size_t MAX_NESTING = 128;

struct TranspState {
    std::optional<CsNode> fill, stroke;
    std::optional<CosValue> soft_mask, blend_mode;
    double stroke_alpha = 1.0, fill_alpha = 1.0;
    std::int64_t rendering_mode = 0;
    DictPtr font;
    bool color = true;
};

CsNode device(std::string_view family) {
    return CsNode{std::string(family), CosValue(CosName{Bytes(family.begin(), family.end())})};
}

std::optional<double> number(const CosValue& v) {
    if (const auto* i = v.as_int()) return static_cast<double>(i->value);
    if (const auto* r = v.as_real()) return r->value;
    return std::nullopt;
}

// The soft-mask and blend-mode test.
bool base(const PdfDocument& doc, const TranspState& s) {
    if (s.soft_mask && (s.soft_mask->as_dict() || s.soft_mask->as_stream())) return true;
    if (!s.blend_mode || s.blend_mode->is_null()) return false;
    if (const CosName* n = s.blend_mode->as_name()) return !n->is("Normal");
    if (const CosArray* a = s.blend_mode->as_array(); a && a->size() == 1) {
        const CosValue e = doc.resolve(a->front());
        const CosName* n = e.as_name();
        return n && !n->is("Normal");
    }
    return true;
}

class Walker {
  public:
    Walker(TranspCtx& ctx, const ResourcesHandler& handler)
        : ctx_(ctx), h_(handler), doc_(*handler.document) {}

    bool run(const TokenizedContent& content) {
        bool found = false;
        zandor_parser::content::ContentTape::Reader tokens(content.tape);
        while (auto token = tokens.next()) {
            if (auto* operand = std::get_if<Operand>(&*token)) {
                if (!charge_work(tokens.weight())) break;
                operands_.push_back(std::move(operand->value));
                continue;
            }
            if (!charge_work(tokens.weight())) break;
            if (std::holds_alternative<InlineImage>(*token))
                found |= fill_transparent();
            else
                found |=
                    step(std::get<zandor_parser::content::ContentTape::OperatorName>(*token).name);
            operands_.clear();
        }
        return found;
    }

  private:
    const CosValue* last() const { return operands_.empty() ? nullptr : &operands_.back(); }
    const CosName* last_name() const { return last() ? last()->as_name() : nullptr; }
    bool fill_transparent() const { return base(doc_, s_) || s_.fill_alpha < 1; }
    bool stroke_transparent() const { return base(doc_, s_) || s_.stroke_alpha < 1; }
    bool pattern(const std::optional<CsNode>& cs) { return TranspCtx::pattern(ctx_, cs, h_); }

    bool step(std::string_view op) {
        if (op == "q")
            saved_.push(s_);
        else if (op == "Q") {
            saved_.pop(s_);
        } else if (op == "gs") {
            const CosName* n = last_name();
            const auto found = n ? h_.lookup("ExtGState", op::key_of(*n)) : std::nullopt;
            if (const CosDict* ext = found ? found->as_dict() : nullptr) {
                if (auto v = entry(doc_, *ext, "SMask")) s_.soft_mask = *v;
                if (auto v = entry(doc_, *ext, "BM")) s_.blend_mode = *v;
                if (auto v = entry(doc_, *ext, "ca"); v && number(*v)) s_.fill_alpha = *number(*v);
                if (auto v = entry(doc_, *ext, "CA"); v && number(*v))
                    s_.stroke_alpha = *number(*v);
                if (const ArrayPtr f = array_entry(doc_, *ext, "Font"); f && !f->empty())
                    if (const CosValue first = doc_.resolve(f->front()); first.as_dict())
                        s_.font = dict_of(first);
            }
        } else if (op == "Tf") {
            const CosName* n = operands_.empty() ? nullptr : operands_.front().as_name();
            const auto found = n ? h_.lookup("Font", op::key_of(*n)) : std::nullopt;
            s_.font = found && found->as_dict() ? dict_of(*found) : nullptr;
        } else if (op == "Tr") {
            if (const auto* i = last() ? last()->as_int() : nullptr)
                s_.rendering_mode = i->value >= 0 && i->value <= 7 ? i->value : 0;
        } else if (op == "d1") {
            s_.color = false;
        } else if (op == "cs" || op == "CS") {
            if (s_.color) {
                const CosName* n = last_name();
                (op == "cs" ? s_.fill : s_.stroke) =
                    n ? h_.colorspace(op::key_of(*n)) : std::nullopt;
            }
        } else if (op == "g" || op == "rg" || op == "k" || op == "G" || op == "RG" || op == "K") {
            if (s_.color) {
                const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(op[0])));
                (std::islower(static_cast<unsigned char>(op[0])) ? s_.fill : s_.stroke) =
                    device(c == 'g'   ? "DeviceGray"
                           : c == 'r' ? "DeviceRGB"
                                      : "DeviceCMYK");
            }
        } else if (op == "scn" || op == "SCN") {
            auto& cs = op == "scn" ? s_.fill : s_.stroke;
            if (s_.color && cs && (cs->is_pattern_space() || cs->is_pattern())) {
                const CosName* n = last_name();
                cs = n ? h_.pattern(op::key_of(*n)) : std::nullopt;
            }
        } else if (op == "S" || op == "s") {
            return stroke_transparent() || pattern(s_.stroke);
        } else if (op == "f" || op == "F" || op == "f*") {
            return fill_transparent() || pattern(s_.fill);
        } else if (op == "B" || op == "b" || op == "B*" || op == "b*") {
            return fill_transparent() || s_.stroke_alpha < 1 || pattern(s_.fill) ||
                   pattern(s_.stroke);
        } else if (op == "sh") {
            return fill_transparent();
        } else if (op == "Do") {
            const CosName* n = last_name();
            const auto found = n ? h_.lookup("XObject", op::key_of(*n)) : std::nullopt;
            if (fill_transparent()) return true;
            if (const StreamPtr xobject = found ? found->stream_ptr() : nullptr)
                return xobject_test(xobject);
        } else if (op == "Tj" || op == "TJ" || op == "'" || op == "\"") {
            return text(op == "TJ");
        }
        return false;
    }

    bool xobject_test(const StreamPtr& xobject) {
        const auto subtype = name_entry(doc_, xobject->dict, "Subtype");
        if (subtype == "Form") return TranspCtx::form(ctx_, xobject, h_);
        if (subtype != "Image") return false;
        if (const auto mask = entry(doc_, xobject->dict, "SMask"); mask && mask->as_stream())
            return true;
        const auto in_data = entry(doc_, xobject->dict, "SMaskInData");
        return in_data && in_data->as_int() && in_data->as_int()->value > 0;
    }

    bool text(bool array) {
        const std::int64_t mode = s_.rendering_mode;
        if (mode == 3 || mode == 7) return false;
        if (mode == 0 || mode == 4) {
            if (fill_transparent() || pattern(s_.fill)) return true;
        } else if (mode == 1 || mode == 5) {
            if (base(doc_, s_) || s_.stroke_alpha < 1 || pattern(s_.stroke)) return true;
        } else {
            if (fill_transparent() || pattern(s_.fill) || s_.stroke_alpha < 1 || pattern(s_.stroke))
                return true;
        }
        if (!s_.font) return false;
        Bytes shown;
        if (array) {
            if (const CosArray* a = last() ? last()->as_array() : nullptr)
                for (const CosValue& e : *a)
                    if (const CosString* str = e.as_string())
                        shown.insert(shown.end(), str->value.begin(), str->value.end());
        } else if (const CosString* str = last() ? last()->as_string() : nullptr) {
            shown = str->value;
        }
        return type3_font(s_.font, shown);
    }

    bool type3_font(const DictPtr& font, const Bytes& shown) {
        if (name_entry(doc_, *font, "Subtype") != "Type3") return false;
        const auto view = font::font_model(h_.document, font, h_, 0);
        if (!view) return false;
        bool found = false;
        for (std::uint8_t code : shown)
            if (const StreamPtr proc = font::type3_charproc(*view, code))
                found |= TranspCtx::guarded_content(ctx_, {proc}, *view->resources());
        return found;
    }

    TranspCtx& ctx_;
    const ResourcesHandler& h_;
    const PdfDocument& doc_;
    TranspState s_;
    SavedStates<TranspState> saved_;
    std::vector<CosValue> operands_;
};

using AnswerKey = std::tuple<const void*, const void*, const void*>;

// The answers of the running validation that hold whatever the question: a
// content shared by many pages, or drawn by forms on many pages, is walked
// once. Each entry holds what its key's addresses belong to.
struct SharedAnswer {
    std::shared_ptr<const TokenizedContent> content;
    DictPtr current_resources, page_resources;
    bool found;
};
thread_local std::map<AnswerKey, SharedAnswer> SHARED_ANSWERS;

}  // namespace

void clear_transparency_answers() { SHARED_ANSWERS.clear(); }

bool TranspCtx::guarded_content(TranspCtx& ctx, const std::vector<StreamPtr>& streams,
                                const ResourcesHandler& handler) {
    if (streams.empty()) return false;
    const CosStream* first = streams.front().get();
    // Safe form: forms, patterns and glyphs nested deeper than this are not
    // walked (each level recurses), so a hostile chain cannot exhaust the stack.
    if (std::find(ctx.stack.begin(), ctx.stack.end(), first) != ctx.stack.end() ||
        ctx.stack.size() >= MAX_NESTING) {
        ctx.cut = true;
        return false;
    }
    // Resources are keyed by the document's shared dictionaries; a content
    // without resources of its own has a fresh empty one, keyed as none.
    auto resources_key = [](const DictPtr& d) -> const void* {
        return d && !d->entries.empty() ? d.get() : nullptr;
    };
    // The content, not its first stream, keys the answer: two pages may
    // start their contents with one stream and go on differently.
    const auto content = tokenized_content(*handler.document, streams);
    const AnswerKey key(content.get(), resources_key(handler.current_resources),
                        resources_key(handler.page_resources));
    if (const auto it = SHARED_ANSWERS.find(key); it != SHARED_ANSWERS.end())
        return it->second.found;
    if (const auto it = ctx.answers.find(key); it != ctx.answers.end()) {
        ctx.cut |= it->second.cut;
        return it->second.found;
    }
    ctx.stack.push_back(first);
    const bool cut_above = std::exchange(ctx.cut, false);
    const bool found = Walker(ctx, handler).run(*content);
    ctx.stack.pop_back();
    ctx.answers[key] = {found, ctx.cut};
    if (!ctx.cut)
        SHARED_ANSWERS.emplace(
            key, SharedAnswer{content, handler.current_resources, handler.page_resources, found});
    ctx.cut |= cut_above;
    return found;
}

bool TranspCtx::form(TranspCtx& ctx, const StreamPtr& form, const ResourcesHandler& user) {
    const PdfDocument& doc = *user.document;
    if (DictPtr group = dict_entry(doc, form->dict, "Group"))
        if (name_entry(doc, *group, "S") == "Transparency") return true;
    return guarded_content(
        ctx, {form}, ResourcesHandler::extended(user, dict_entry(doc, form->dict, "Resources")));
}

bool TranspCtx::pattern(TranspCtx& ctx, const std::optional<CsNode>& cs,
                        const ResourcesHandler& handler) {
    if (!cs || cs->family != "TilingPattern") return false;
    const StreamPtr stream = cs->value.stream_ptr();
    if (!stream) return false;
    const PdfDocument& doc = *handler.document;
    return guarded_content(
        ctx, {stream},
        ResourcesHandler::extended(handler, dict_entry(doc, stream->dict, "Resources")));
}

}  // namespace zandor_validation::bridge
