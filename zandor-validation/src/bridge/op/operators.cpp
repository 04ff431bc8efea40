// The operator walk: one model object per content operator, built from the
// operands and the part of the graphics state later operators need
// (ISO 32000-1, 8.4 and 9.3: graphics and text state).

#include <zandor_validation/bridge/cos.hpp>
#include <zandor_validation/bridge/font.hpp>
#include <zandor_validation/bridge/glyph.hpp>

#include <tovik_common/fatal.hpp>

#include "../bridge.hpp"
#include "ext_gstate.hpp"
#include "image.hpp"
#include "operators.hpp"

namespace zandor_validation::bridge::op {
namespace {

using zandor_parser::content::ContentTape;
using zandor_parser::content::InlineImage;
using zandor_parser::content::Operand;
using zandor_parser::content::Operator;

struct GraphicState {
    std::optional<CsNode> fill_cs;
    std::optional<CsNode> stroke_cs;
    std::int64_t rendering_mode = 0;
    DictPtr font;
    std::int64_t overprint_mode = 0;
    bool color_allowed = true;
    bool stroke_overprint = false;
    bool fill_overprint = false;
};

// How a link takes its children from the operands.
enum class Take { LastNumber, LastInt, FirstArray, Numbers, FirstNumber, LastName };

struct LinkSpec {
    std::string_view name;
    Take take;
};

// Operators whose objects carry operand links only.
struct OperandOp {
    std::string_view keyword;
    std::string_view type;
    std::vector<LinkSpec> links;
};

const std::vector<OperandOp>& operand_ops() {
    static const std::vector<OperandOp> OPS = {
        {"w", "Op_w_line_width", {{"lineWidth", Take::LastNumber}}},
        {"J", "Op_J_line_cap", {{"lineCap", Take::LastInt}}},
        {"j", "Op_j_line_join", {{"lineJoin", Take::LastInt}}},
        {"M", "Op_M_miter_limit", {{"miterLimit", Take::LastNumber}}},
        {"d", "Op_d", {{"dashArray", Take::FirstArray}, {"dashPhase", Take::LastNumber}}},
        {"i", "Op_i", {{"flatness", Take::LastNumber}}},
        {"cm", "Op_cm", {{"matrix", Take::Numbers}}},
        {"m", "Op_m_moveto", {{"point", Take::Numbers}}},
        {"l", "Op_l", {{"point", Take::Numbers}}},
        {"c", "Op_c", {{"controlPoints", Take::Numbers}}},
        {"v", "Op_v", {{"controlPoints", Take::Numbers}}},
        {"y", "Op_y", {{"controlPoints", Take::Numbers}}},
        {"re", "Op_re", {{"rectBox", Take::Numbers}}},
        {"Td",
         "Op_Td",
         {{"horizontalOffset", Take::FirstNumber}, {"verticalOffset", Take::LastNumber}}},
        {"TD",
         "Op_TD_Big",
         {{"horizontalOffset", Take::FirstNumber}, {"verticalOffset", Take::LastNumber}}},
        {"Tm", "Op_Tm", {{"controlPoints", Take::Numbers}}},
        {"Tc", "Op_Tc", {{"charSpace", Take::LastNumber}}},
        {"Tw", "Op_Tw", {{"wordSpace", Take::LastNumber}}},
        {"Tz", "Op_Tz", {{"scale", Take::LastNumber}}},
        {"TL", "Op_Tl", {{"leading", Take::LastNumber}}},
        {"Ts", "Op_Ts", {{"rise", Take::LastNumber}}},
        {"d0",
         "Op_d0",
         {{"horizontalDisplacement", Take::FirstNumber},
          {"verticalDisplacement", Take::LastNumber}}},
        {"MP", "Op_MP", {{"tag", Take::LastName}}},
        {"BMC", "Op_BMC", {{"tag", Take::LastName}}},
        {"h", "Op_h", {}},
        {"n", "Op_n", {}},
        {"W", "Op_W_clip", {}},
        {"W*", "Op_WStar", {}},
        {"BT", "Op_BT", {}},
        {"ET", "Op_ET", {}},
        {"T*", "Op_T_Star", {}},
        {"EMC", "Op_EMC", {}},
        {"BX", "Op_BX", {}},
        {"EX", "Op_EX", {}},
    };
    return OPS;
}

// Painting operators and which colour spaces they paint with.
struct PaintOp {
    std::string_view keyword;
    std::string_view type;
    bool fill;
    bool stroke;
};
constexpr PaintOp PAINT_OPS[] = {
    {"f", "Op_f_fill", true, false},
    {"F", "Op_F_fill_obsolete", true, false},
    {"f*", "Op_FStar", true, false},
    {"S", "Op_S_stroke", false, true},
    {"s", "Op_s_close_stroke", false, true},
    {"B", "Op_B_fill_stroke", true, true},
    {"B*", "Op_BStar_eofill_stroke", true, true},
    {"b", "Op_b_closepath_fill_stroke", true, true},
    {"b*", "Op_bstar_closepath_eofill_stroke", true, true},
};

// Colour operators: which colour space they set and the object they make.
struct ColorOp {
    std::string_view keyword;
    std::string_view type;
    bool stroke;
    std::string_view device;  // the device space of G/g, RG/rg, K/k
};
constexpr ColorOp COLOR_OPS[] = {
    {"G", "Op_G_stroke", true, "DeviceGray"},  {"g", "Op_g_fill", false, "DeviceGray"},
    {"RG", "Op_RG_stroke", true, "DeviceRGB"}, {"rg", "Op_rg_fill", false, "DeviceRGB"},
    {"K", "Op_K_stroke", true, "DeviceCMYK"},  {"k", "Op_k_fill", false, "DeviceCMYK"},
};

// The colour-space families whose model objects depend on the family alone:
// an operator painting or setting one of them can be made later from what
// the first pass keeps. Others (ICC profiles read, Separation colorants
// compared with those met so far) are made in the first pass, in order.
constexpr std::string_view PLAIN_FAMILIES[] = {"",        "DeviceGray", "DeviceRGB", "DeviceCMYK",
                                               "CalGray", "CalRGB",     "Lab",       "Pattern"};

// The family's code in PLAIN_FAMILIES (0 for no space), or none for a space
// whose object is made at once.
std::optional<std::uint8_t> plain_family(const CsNode* cs) {
    if (!cs) return std::uint8_t{0};
    for (std::size_t i = 1; i < std::size(PLAIN_FAMILIES); ++i)
        if (cs->family == PLAIN_FAMILIES[i]) return static_cast<std::uint8_t>(i);
    return std::nullopt;
}

// What the first pass keeps of one operator (or inline image): how to make
// its objects when the walk comes to them.
struct Step {
    enum class Kind : std::uint8_t {
        Made,      // `value` objects made in the first pass
        Operands,  // operand_ops() row `value`
        Paint,     // PAINT_OPS row `value`; `fill`, `stroke`: families painted
        Colour,    // COLOR_OPS row `value`; `fill`: the family set
        Save,      // q at nesting level `value`
        Restore,
        RenderingMode,
        Type3Glyph,
        Intent,
        ColourValues,  // SC (`value` 0) or sc (1)
        Font,
        Text,  // a text operator: `value` indexes the text states, `fill`, `stroke`: families
               // painted, `glyphs`: whether its codes were charged
        Undefined,
    };
    Kind kind = Kind::Made;
    std::uint8_t fill = 0;
    std::uint8_t stroke = 0;
    bool glyphs = false;
    std::uint32_t value = 0;
};

// The font and rendering mode a text operator left for later shows with.
struct TextState {
    DictPtr font;
    std::int64_t rendering_mode = 0;
    bool operator==(const TextState&) const = default;
};

// The operands of one operator and the objects made of them.
class Operands {
  public:
    explicit Operands(Doc document) : doc_(std::move(document)) {}

    // An operand; a string or array of a tape with the id that stands for
    // it there.
    void add(CosValue value, std::uint64_t id = 0) {
        values_.push_back(std::move(value));
        ids_.push_back(id);
    }
    void clear() {
        values_.clear();
        ids_.clear();
    }

    Links wrap(const CosValue* v) const {
        if (!v) return {};
        if (v >= values_.data() && v < values_.data() + values_.size())
            if (const std::uint64_t id = ids_[static_cast<std::size_t>(v - values_.data())]) {
                if (v->as_array()) return {cos::array_operand(doc_, v->array_ptr(), id)};
                return {cos::string_operand(v->string_ptr(), id)};
            }
        return {cos::wrap(doc_, *v)};
    }
    const CosValue* first() const { return values_.empty() ? nullptr : &values_.front(); }
    const CosValue* last() const { return values_.empty() ? nullptr : &values_.back(); }
    const CosValue* at(std::size_t i) const { return i < values_.size() ? &values_[i] : nullptr; }
    static bool is_number(const CosValue* v) { return v && (v->as_int() || v->as_real()); }
    const CosName* last_name_value() const { return last() ? last()->as_name() : nullptr; }

    Links take(Take how) const {
        switch (how) {
            case Take::LastNumber:
                return is_number(last()) ? wrap(last()) : Links{};
            case Take::FirstNumber:
                return is_number(first()) ? wrap(first()) : Links{};
            case Take::LastInt:
                return last() && last()->as_int() ? wrap(last()) : Links{};
            case Take::FirstArray:
                return first() && first()->as_array() ? wrap(first()) : Links{};
            case Take::LastName:
                return last() && last()->as_name() ? wrap(last()) : Links{};
            case Take::Numbers: {
                Links all;
                for (const CosValue& v : values_) {
                    if (is_number(&v))
                        all.push_back(cos::wrap(doc_, v));
                    else if (const CosArray* a = v.as_array())
                        for (const CosValue& e : *a) all.push_back(cos::wrap(doc_, e));
                }
                return all;
            }
        }
        return {};
    }
    Links first_name() const { return first() && first()->as_name() ? wrap(first()) : Links{}; }
    Links last_string() const { return last() && last()->as_string() ? wrap(last()) : Links{}; }

  private:
    Doc doc_;
    std::vector<CosValue> values_;
    std::vector<std::uint64_t> ids_;  // 0 for the other operands
};

// The id of the string or array operand the reader gave last, 0 for another
// token.
std::uint64_t operand_id(const TokenizedContent& content, const ContentTape::Reader& tokens) {
    if (const auto index = tokens.string_index()) return content.string_id(*index);
    if (const auto place = tokens.array_place()) return content.array_id(*place);
    return 0;
}

GfGeneric::LinkList operand_links(const OperandOp& row, const Operands& operands) {
    GfGeneric::LinkList links;
    for (const LinkSpec& link : row.links) links.emplace_back(link.name, operands.take(link.take));
    return links;
}

ModelHandle make_generic(std::string_view type, GfGeneric::Properties props,
                         GfGeneric::LinkList links) {
    return std::make_shared<GfGeneric>(type, std::move(props), std::move(links), take_counter_id());
}

// The object of a plain colour space, with or without a painting operator's
// overprint state (which a plain space does not show).
Links plain_space(const Doc& document, const ResourcesHandler& handler, std::uint8_t family) {
    const CsNode node{std::string(PLAIN_FAMILIES[family])};
    return {cs_model_gs(document, node, handler, nullptr, 0)};
}

// The strings a text operator shows: its last operand, or for TJ the
// string elements of its array (numbers and references passed over).
std::vector<std::span<const std::uint8_t>> shown_strings(const Operands& operands, bool array) {
    std::vector<std::span<const std::uint8_t>> strings;
    const CosValue* last = operands.last();
    if (!array) {
        if (const CosString* s = last ? last->as_string() : nullptr) strings.emplace_back(s->value);
    } else if (const CosArray* elements = last ? last->as_array() : nullptr) {
        for (const CosValue& element : *elements)
            if (const CosString* s = element.as_string()) strings.emplace_back(s->value);
    }
    return strings;
}

// A text operator's type and the links of its operands.
std::string_view text_operator(std::string_view op, const Operands& operands,
                               GfGeneric::LinkList& links) {
    if (op == "TJ") {
        const CosValue* last = operands.last();
        links.emplace_back("specialStrings",
                           last && last->as_array() ? operands.wrap(last) : Links{});
        return "Op_TJ_Big";
    }
    links.emplace_back("showString", operands.last_string());
    if (op == "'") return "Op_Quote";
    if (op == "\"") {
        links.emplace_back("wordSpacing", operands.take(Take::FirstNumber));
        links.emplace_back("characterSpacing", Operands::is_number(operands.at(1))
                                                   ? operands.wrap(operands.at(1))
                                                   : Links{});
        return "Op_DoubleQuote";
    }
    return "Op_Tj";
}

// Makes the objects of an operator that the first pass left for later.
ModelHandle make_later(const Doc& document, const ResourcesHandler& handler, const Step& step,
                       const Operands& operands, std::string_view op,
                       std::span<const TextState> texts) {
    switch (step.kind) {
        case Step::Kind::Made:
            break;
        case Step::Kind::Operands: {
            const OperandOp& row = operand_ops()[step.value];
            return make_generic(row.type, {}, operand_links(row, operands));
        }
        case Step::Kind::Paint: {
            GfGeneric::LinkList links;
            if (step.fill) links.emplace_back("fillCS", plain_space(document, handler, step.fill));
            if (step.stroke)
                links.emplace_back("strokeCS", plain_space(document, handler, step.stroke));
            return make_generic(PAINT_OPS[step.value].type, {}, std::move(links));
        }
        case Step::Kind::Colour: {
            Links space = plain_space(document, handler, step.fill);
            return make_generic(
                COLOR_OPS[step.value].type, {},
                {{"colorSpace", std::move(space)}, {"colorValues", operands.take(Take::Numbers)}});
        }
        case Step::Kind::Save:
            return make_generic("Op_q_gsave", {{"nestingLevel", Value::integer(step.value)}}, {});
        case Step::Kind::Restore:
            return make_generic("Op_Q_grestore", {}, {});
        case Step::Kind::RenderingMode: {
            Value mode = Value::null();
            if (const auto* n = operands.last() ? operands.last()->as_int() : nullptr)
                mode = Value::integer(n->value);
            return make_generic("Op_Tr", {{"renderingMode", mode}}, {});
        }
        case Step::Kind::Type3Glyph: {
            Links points = operands.take(Take::Numbers);
            return make_generic("Op_d1", {}, {{"controlPoints", std::move(points)}});
        }
        case Step::Kind::Intent: {
            Links intent;
            if (const CosName* n = operands.last_name_value())
                intent.push_back(
                    std::make_shared<GfNamed>(key_of(*n), "CosRenderingIntent", take_counter_id()));
            return make_generic("Op_ri", {}, {{"renderingIntent", std::move(intent)}});
        }
        case Step::Kind::ColourValues:
            return make_generic(step.value == 0 ? "Op_SC_stroke" : "Op_sc_fill", {},
                                {{"colorValues", operands.take(Take::Numbers)}});
        case Step::Kind::Font: {
            Links size = operands.take(Take::LastNumber);
            return make_generic("Op_Tf", {},
                                {{"size", std::move(size)}, {"fontName", operands.first_name()}});
        }
        case Step::Kind::Text: {
            GfGeneric::LinkList links;
            const std::string_view type = text_operator(op, operands, links);
            const TextState& text = texts[step.value];
            Links font, glyphs;
            if (text.font)
                if (auto model =
                        font::font_model(document, text.font, handler, text.rendering_mode)) {
                    if (step.glyphs)
                        glyphs =
                            font::charged_glyphs_for(model, shown_strings(operands, op == "TJ"));
                    font.push_back(std::move(model));
                }
            links.emplace_back("font", std::move(font));
            links.emplace_back("usedGlyphs", std::move(glyphs));
            if (step.fill) links.emplace_back("fillCS", plain_space(document, handler, step.fill));
            if (step.stroke)
                links.emplace_back("strokeCS", plain_space(document, handler, step.stroke));
            return make_generic(type, {}, std::move(links));
        }
        case Step::Kind::Undefined:
            return make_generic("Op_Undefined", {{"name", str(std::string(op))}}, {});
    }
    tovik_common::fatal("make_later: an operator made in the first pass");
}

// The first pass over a content stream's operators: it follows the graphics
// state, reads every resource an operator names and makes, in order, the
// objects whose making reads or changes more than their operands; of the
// others it keeps a Step, and their objects are made when the walk comes to
// them, so that a stream of millions of operators is not held as objects.
class Walk {
  public:
    Walk(const Doc& document, const ResourcesHandler& handler)
        : doc_(document), handler_(handler), operands_(document) {
        state_.fill_cs = handler.colorspace("DeviceGray");
        state_.stroke_cs = handler.colorspace("DeviceGray");
    }

    struct Result {
        std::vector<Step> steps;       // one per operator and inline image
        Links made;                    // the objects of the steps made here, in order
        std::vector<TextState> texts;  // of the text operators left for later
    };

    // The cursor reads the tokens again up to where the walk stopped, to make the objects
    // the walk left for later: each token is charged here for both readings, since the walk
    // decides how far the second one goes.
    static constexpr std::size_t READINGS = 2;

    Result run(const TokenizedContent& content, ContentTape::Reader& tokens) {
        while (auto token = tokens.next()) {
            if (auto* operand = std::get_if<Operand>(&*token)) {
                if (!charge_work(READINGS * tokens.weight())) break;
                operands_.add(std::move(operand->value), operand_id(content, tokens));
                continue;
            }
            if (!charge_work(READINGS * tokens.weight())) break;
            step_ = Step{};
            if (const auto* image = std::get_if<InlineImage>(&*token))
                inline_image(*image);
            else
                operator_(std::get<ContentTape::OperatorName>(*token).name);
            out_.steps.push_back(step_);
            if (hostile_) break;
            operands_.clear();
        }
        return std::move(out_);
    }

  private:
    void push(std::string_view type, GfGeneric::Properties props, GfGeneric::LinkList links) {
        out_.made.push_back(make_generic(type, std::move(props), std::move(links)));
        ++step_.value;
    }
    void later(Step::Kind kind, std::uint32_t value = 0, std::uint8_t fill = 0,
               std::uint8_t stroke = 0) {
        step_ = Step{kind, fill, stroke, false, value};
    }

    Links wrap(const CosValue* v) const { return operands_.wrap(v); }
    const CosValue* first() const { return operands_.first(); }
    const CosValue* last() const { return operands_.last(); }
    static bool is_number(const CosValue* v) { return Operands::is_number(v); }
    const CosName* last_name_value() const { return operands_.last_name_value(); }
    Links take(Take how) const { return operands_.take(how); }
    Links first_name() const { return operands_.first_name(); }
    Links last_string() const { return operands_.last_string(); }

    // A colour space object in plain form (no overprint) or painting form.
    Links colour_space(const std::optional<CsNode>& cs, const CsPaint* paint) const {
        if (!cs) return {};
        return {cs_model_gs(doc_, *cs, handler_, paint, 0)};
    }
    Links paint_cs(bool stroke) const {
        const CsPaint paint{state_.overprint_mode,
                            stroke ? state_.stroke_overprint : state_.fill_overprint};
        return colour_space(stroke ? state_.stroke_cs : state_.fill_cs, &paint);
    }

    void operator_(std::string_view op) {
        const auto& rows = operand_ops();
        for (std::size_t r = 0; r < rows.size(); ++r)
            if (op == rows[r].keyword) return later(Step::Kind::Operands, r);
        for (std::size_t r = 0; r < std::size(PAINT_OPS); ++r)
            if (const PaintOp& row = PAINT_OPS[r]; op == row.keyword) {
                const bool fill = state_.color_allowed && row.fill && state_.fill_cs;
                const bool stroke = state_.color_allowed && row.stroke && state_.stroke_cs;
                const auto fill_family = plain_family(fill ? &*state_.fill_cs : nullptr);
                const auto stroke_family = plain_family(stroke ? &*state_.stroke_cs : nullptr);
                if (fill_family && stroke_family)
                    return later(Step::Kind::Paint, r, *fill_family, *stroke_family);
                GfGeneric::LinkList links;
                if (fill) links.emplace_back("fillCS", paint_cs(false));
                if (stroke) links.emplace_back("strokeCS", paint_cs(true));
                return push(row.type, {}, std::move(links));
            }
        for (std::size_t r = 0; r < std::size(COLOR_OPS); ++r)
            if (const ColorOp& row = COLOR_OPS[r]; op == row.keyword) {
                if (!state_.color_allowed) return;
                auto& cs = row.stroke ? state_.stroke_cs : state_.fill_cs;
                cs = handler_.colorspace(row.device);
                if (!cs)
                    cs = CsNode{std::string(row.device),
                                CosValue(CosName{Bytes(row.device.begin(), row.device.end())})};
                if (const auto family = plain_family(&*cs))
                    return later(Step::Kind::Colour, r, *family);
                Links space = colour_space(cs, nullptr);
                return push(
                    row.type, {},
                    {{"colorSpace", std::move(space)}, {"colorValues", take(Take::Numbers)}});
            }
        if (op == "q") {
            const std::size_t depth = stack_.push(state_);
            return later(Step::Kind::Save, static_cast<std::uint32_t>(depth));
        }
        if (op == "Q") {
            stack_.pop(state_);
            return later(Step::Kind::Restore);
        }
        if (op == "Tr") {
            if (const auto* n = last() ? last()->as_int() : nullptr)
                state_.rendering_mode = n->value >= 0 && n->value <= 7 ? n->value : 0;
            return later(Step::Kind::RenderingMode);
        }
        if (op == "d1") {
            later(Step::Kind::Type3Glyph);
            state_.color_allowed = false;
            return;
        }
        if (op == "ri") {
            if (!state_.color_allowed) return;
            return later(Step::Kind::Intent);
        }
        if (op == "gs") return graphics_state();
        if (op == "CS" || op == "cs") {
            if (!state_.color_allowed) return;
            auto& cs = op == "CS" ? state_.stroke_cs : state_.fill_cs;
            const CosName* n = last_name_value();
            cs = n ? handler_.colorspace(key_of(*n)) : std::nullopt;
            Links space = colour_space(cs, nullptr);
            Links values = take(Take::Numbers);
            return push("OpColor", {},
                        {{"colorSpace", std::move(space)},
                         {"colorValues", std::move(values)},
                         {"patternName", take(Take::LastName)}});
        }
        if (op == "SC" || op == "sc") {
            if (!state_.color_allowed) return;
            return later(Step::Kind::ColourValues, op == "SC" ? 0 : 1);
        }
        if (op == "SCN" || op == "scn") {
            if (!state_.color_allowed) return;
            auto& cs = op == "SCN" ? state_.stroke_cs : state_.fill_cs;
            if (cs && cs->is_pattern_space()) {
                const CosName* n = last_name_value();
                cs = n ? handler_.pattern(key_of(*n)) : std::nullopt;
            }
            Links space = colour_space(cs, nullptr);
            Links values = take(Take::Numbers);
            return push(op == "SCN" ? "Op_SCN_stroke" : "Op_scn_fill", {},
                        {{"colorSpace", std::move(space)},
                         {"colorValues", std::move(values)},
                         {"patternName", take(Take::LastName)}});
        }
        if (op == "Tf") {
            const CosName* n = first() ? first()->as_name() : nullptr;
            state_.font = nullptr;
            if (n)
                if (auto found = handler_.lookup("Font", key_of(*n)))
                    state_.font = found->as_dict() ? dict_of(*found) : nullptr;
            return later(Step::Kind::Font);
        }
        if (op == "Tj" || op == "'" || op == "\"" || op == "TJ") return show_text(op);
        if (op == "Do") return draw_xobject();
        if (op == "sh") {
            if (!state_.color_allowed) return;
            Links shading;
            if (const CosName* n = last_name_value())
                if (auto found = handler_.lookup("Shading", key_of(*n)))
                    shading = shading_model(doc_, *found, handler_);
            return push("Op_sh", {}, {{"shading", std::move(shading)}});
        }
        if (op == "BDC" || op == "DP") {
            Links tag = first_name();
            Links properties;
            if (const CosName* n = last_name_value()) {
                if (auto found = handler_.lookup("Properties", key_of(*n));
                    found && found->as_dict())
                    properties = wrap(&*found);
            } else if (last() && last()->as_dict()) {
                properties = wrap(last());
            }
            return push(op == "BDC" ? "Op_BDC" : "Op_DP", {},
                        {{"tag", std::move(tag)}, {"properties", std::move(properties)}});
        }
        later(Step::Kind::Undefined);
    }

    void graphics_state() {
        std::optional<CosValue> found;
        if (const CosName* n = last_name_value()) found = handler_.lookup("ExtGState", key_of(*n));
        const CosDict* ext = found ? found->as_dict() : nullptr;
        if (ext) {
            const PdfDocument& doc = *doc_;
            if (const CosValue* f = ext->get("Font")) {
                const CosValue v = doc.resolve(*f);
                if (const CosArray* a = v.as_array(); a && !a->empty()) {
                    const CosValue first_element = doc.resolve(a->front());
                    if (first_element.as_dict()) state_.font = dict_of(first_element);
                }
            }
            auto boolean_entry = [&](std::string_view key) -> std::optional<bool> {
                const CosValue* v = ext->get(key);
                if (!v) return std::nullopt;
                const CosValue r = doc.resolve(*v);
                if (const bool* b = r.as_bool()) return *b;
                return std::nullopt;
            };
            if (auto op = boolean_entry("OP"))
                state_.stroke_overprint = state_.fill_overprint = *op;
            if (auto op = boolean_entry("op")) state_.fill_overprint = *op;
            if (const CosValue* v = ext->get("OPM")) {
                const CosValue r = doc.resolve(*v);
                if (const auto* n = r.as_int()) state_.overprint_mode = n->value;
            }
        }
        Links object;
        if (ext) object.push_back(ext_gstate(doc_, found->dict_ptr()));
        push("Op_gs", {}, {{"extGState", std::move(object)}});
    }

    // A text operator's object is left for later when it paints with plain colour spaces (or
    // none): what it shows is decided here, from the font in force, and its glyphs are made
    // when the walk comes to it, so that a stream of millions of text operators is not held
    // as objects.
    void show_text(std::string_view op) {
        const auto strings = shown_strings(operands_, op == "TJ");
        font::FontPtr model;
        if (state_.font)
            model = font::font_model(doc_, state_.font, handler_, state_.rendering_mode);
        // An operator that shows more than one may carry keeps its object (its strings and
        // font are checked) without glyphs; the content after it is left unread.
        const bool glyphs = model && font::charge_shown_codes(model, strings, &hostile_);
        bool fill = false, stroke = false;
        if (state_.color_allowed) {
            const std::int64_t mode = state_.rendering_mode;
            fill = (mode == 0 || mode == 2 || mode == 4 || mode == 6) && state_.fill_cs;
            stroke = (mode == 1 || mode == 2 || mode == 5 || mode == 6) && state_.stroke_cs;
        }
        const auto fill_family = plain_family(fill ? &*state_.fill_cs : nullptr);
        const auto stroke_family = plain_family(stroke ? &*state_.stroke_cs : nullptr);
        if (fill_family && stroke_family) {
            const TextState text{state_.font, state_.rendering_mode};
            if (out_.texts.empty() || !(out_.texts.back() == text)) out_.texts.push_back(text);
            step_ = Step{Step::Kind::Text, *fill_family, *stroke_family, glyphs,
                         static_cast<std::uint32_t>(out_.texts.size() - 1)};
            return;
        }
        GfGeneric::LinkList links;
        const std::string_view type = text_operator(op, operands_, links);
        Links font, used;
        if (model) {
            if (glyphs) used = font::charged_glyphs_for(model, strings);
            font.push_back(std::move(model));
        }
        links.emplace_back("font", std::move(font));
        links.emplace_back("usedGlyphs", std::move(used));
        if (fill) links.emplace_back("fillCS", paint_cs(false));
        if (stroke) links.emplace_back("strokeCS", paint_cs(true));
        push(type, {}, std::move(links));
    }

    void draw_xobject() {
        Links object;
        if (const CosName* n = last_name_value())
            if (auto found = handler_.lookup("XObject", key_of(*n)))
                if (StreamPtr stream = found->stream_ptr()) {
                    const auto subtype = name_entry(*doc_, stream->dict, "Subtype");
                    if (subtype == "Form") {
                        object.push_back(pd::xform(doc_, stream, handler_));
                    } else if (subtype == "PS") {
                        object.push_back(std::make_shared<GfGeneric>(
                            "PDXObject",
                            GfGeneric::Properties{
                                {"Subtype", str("PS")},
                                {"containsOPI", boolean(stream->dict.contains_key("OPI"))},
                                {"containsSMask", boolean(stream->dict.contains_key("SMask"))}},
                            GfGeneric::LinkList{}, identity(stream.get(), ID_PS_XOBJECT)));
                    } else if (subtype == "Image") {
                        object.push_back(image_xobject(doc_, stream, handler_, state_.fill_cs));
                    }
                }
        push("Op_Do", {}, {{"xObject", std::move(object)}});
    }

    void inline_image(const InlineImage& image) {
        bool mask = false;
        if (const CosValue* m =
                zandor_parser::content::inline_image_key(*image.dict, "ImageMask", "IM"))
            if (const bool* b = m->as_bool()) mask = *b;
        if (!state_.color_allowed && !mask) return;
        push("Op_BI", {}, {});
        Links dict{cos::wrap(doc_, CosValue(image.dict))};
        push("Op_ID", {}, {{"inlineImageDictionary", std::move(dict)}});
        Links object{op::inline_image(doc_, image.dict, handler_, state_.fill_cs)};
        push("Op_EI", {}, {{"inlineImage", std::move(object)}});
    }

    Doc doc_;
    const ResourcesHandler& handler_;
    GraphicState state_;
    SavedStates<GraphicState> stack_;
    Operands operands_;
    Step step_;
    Result out_;
    bool hostile_ = false;  // an operator showed more codes than one may carry: the walk ends
};

// Gives a content stream's operator objects in order: those the first pass
// made, and the others made from its steps as the stream is read again.
class OperatorCursor final : public ChildCursor {
  public:
    OperatorCursor(Doc document, std::shared_ptr<const TokenizedContent> content,
                   ResourcesHandler handler)
        : doc_(std::move(document)),
          handler_(std::move(handler)),
          content_(std::move(content)),
          tokens_(content_->tape),
          operands_(doc_) {
        Walk::Result walked = Walk(doc_, handler_).run(*content_, tokens_);
        steps_ = std::move(walked.steps);
        made_ = std::move(walked.made);
        texts_ = std::move(walked.texts);
        tokens_.restart();
    }

    bool next(ModelHandle& child) override {
        while (true) {
            if (made_left_ > 0) {
                --made_left_;
                child = std::move(made_[next_made_++]);
                return true;
            }
            auto token = tokens_.next();
            if (!token || next_step_ == steps_.size()) return false;
            if (auto* operand = std::get_if<Operand>(&*token)) {
                operands_.add(std::move(operand->value), operand_id(*content_, tokens_));
                continue;
            }
            const Step& step = steps_[next_step_++];
            if (step.kind == Step::Kind::Made) {
                made_left_ = step.value;
                operands_.clear();
                continue;
            }
            const auto* op = std::get_if<ContentTape::OperatorName>(&*token);
            child = make_later(doc_, handler_, step, operands_, op ? op->name : "", texts_);
            operands_.clear();
            return true;
        }
    }

  private:
    Doc doc_;
    ResourcesHandler handler_;
    std::shared_ptr<const TokenizedContent> content_;
    ContentTape::Reader tokens_;
    Operands operands_;
    std::vector<Step> steps_;
    Links made_;
    std::vector<TextState> texts_;
    std::size_t next_step_ = 0;
    std::size_t next_made_ = 0;
    std::uint32_t made_left_ = 0;
};

}  // namespace

std::unique_ptr<ChildCursor> operator_cursor(const Doc& document,
                                             std::shared_ptr<const TokenizedContent> content,
                                             const ResourcesHandler& handler) {
    return std::make_unique<OperatorCursor>(document, std::move(content), handler);
}

Links all_operators(const Doc& document, Bytes data, const ResourcesHandler& handler) {
    OperatorCursor cursor(document, tokenize(std::make_shared<const Bytes>(std::move(data))),
                          handler);
    Links out;
    for (ModelHandle child; cursor.next(child);) out.push_back(std::move(child));
    return out;
}

}  // namespace zandor_validation::bridge::op
