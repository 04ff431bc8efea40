// Content-stream objects: the decoded content of one or more streams, its
// operators, and the resource names it uses that are inherited or undefined.

#include <algorithm>

#include "operators.hpp"

namespace zandor_validation::bridge {

using zandor_parser::content::InlineImage;
using zandor_parser::content::Operand;
using zandor_parser::content::Operator;

namespace {

constexpr std::string_view CONTENT_LINKS[] = {"operators"};
constexpr std::string_view DEVICE_NAMES[] = {"DeviceRGB", "DeviceGray", "DeviceCMYK", "Pattern"};

CosValue name_value(std::string_view key) {
    return CosValue(CosName{Bytes(key.begin(), key.end())});
}

}  // namespace

std::optional<CosValue> ResourcesHandler::raw_resource(const PdfDocument& doc, const DictPtr& level,
                                                       std::string_view category,
                                                       std::string_view key) {
    if (!level) return std::nullopt;
    const CosValue* cat = level->get(category);
    if (!cat) return std::nullopt;
    const CosValue resolved = doc.resolve(*cat);
    const CosDict* dict = resolved.as_dict();
    if (!dict) return std::nullopt;
    const CosValue* entry = dict->get(key);
    if (!entry) return std::nullopt;
    return doc.resolve(*entry);
}

std::optional<CosValue> ResourcesHandler::lookup(std::string_view category,
                                                 std::string_view key) const {
    if (auto own = raw_resource(*document, current_resources, category, key)) return own;
    return raw_resource(*document, page_resources, category, key);
}

std::optional<CsNode> ResourcesHandler::colorspace(std::string_view key) const {
    auto level_colorspace = [&](const DictPtr& level) {
        if (auto entry = raw_resource(*document, level, "ColorSpace", key))
            return cs_from_value(document, *entry, this, level, 0, 0);
        return cs_from_name(document, key, this, level, 0, 0);
    };
    if (current_resources) {
        auto own = level_colorspace(current_resources);
        if (!own && page_resources) own = level_colorspace(page_resources);
        return own;
    }
    if (page_resources) return level_colorspace(page_resources);
    for (std::string_view device : DEVICE_NAMES)
        if (key == device) return CsNode{std::string(device), name_value(key)};
    return std::nullopt;
}

std::optional<CsNode> ResourcesHandler::pattern(std::string_view key) const {
    auto found = raw_resource(*document, current_resources, "Pattern", key);
    if (!found) found = raw_resource(*document, page_resources, "Pattern", key);
    if (!found) return std::nullopt;
    return cs_pattern(document, *found);
}

Bytes GfPDContentStream::data() const {
    Bytes out;
    for (std::size_t i = 0; i < streams_.size(); ++i) {
        if (i > 0) out.push_back(0x0D);
        const auto decoded = decode_content(*document_, streams_[i]);
        out.insert(out.end(), decoded->begin(), decoded->end());
    }
    return out;
}

std::shared_ptr<const TokenizedContent> GfPDContentStream::content() const {
    return tokenized_content(*document_, streams_);
}

const ResourceNames& GfPDContentStream::cached_resource_names() const {
    if (!resource_names_)
        resource_names_ =
            std::make_shared<const ResourceNames>(op::resource_names(*content(), handler_));
    return *resource_names_;
}

Prop GfPDContentStream::property(std::string_view name) const {
    auto joined = [](const std::vector<std::string>& names) {
        std::string out;
        for (const auto& n : names) out += (out.empty() ? "" : ",") + n;
        return str(out);
    };
    if (name == "inheritedResourceNames") return joined(cached_resource_names().inherited);
    if (name == "undefinedResourceNames") return joined(cached_resource_names().undefined);
    return std::nullopt;
}

std::unique_ptr<ChildCursor> GfPDContentStream::linked_one_by_one(std::string_view name) const {
    if (name != "operators") return nullptr;
    return op::operator_cursor(document_, content(), handler_);
}

Links GfPDContentStream::linked(std::string_view name) const {
    Links out;
    if (auto cursor = linked_one_by_one(name))
        for (ModelHandle child; cursor->next(child);) out.push_back(std::move(child));
    return out;
}

std::span<const std::string_view> GfPDContentStream::link_names() const { return CONTENT_LINKS; }

namespace op {

ResourceNames resource_names(const TokenizedContent& content, const ResourcesHandler& handler) {
    struct State {
        std::optional<CsNode> fill, stroke;
        bool color = true;
    };
    State state;
    SavedStates<State> saved;
    std::vector<CosValue> operands;
    ResourceNames names;
    const PdfDocument& doc = *handler.document;

    auto record = [&](std::string_view category, const CosValue* operand) {
        const CosName* name = operand ? operand->as_name() : nullptr;
        if (!name) return;
        const std::string key = key_of(*name);
        std::vector<std::string>* list = nullptr;
        const bool in_page =
            ResourcesHandler::raw_resource(doc, handler.page_resources, category, key).has_value();
        if (handler.current_resources) {
            if (ResourcesHandler::raw_resource(doc, handler.current_resources, category, key))
                return;
            list = in_page ? &names.inherited : &names.undefined;
        } else if (in_page) {
            if (!handler.inherited) return;
            list = &names.inherited;
        } else {
            list = &names.undefined;
        }
        const std::string text = name->as_string();
        if (std::find(list->begin(), list->end(), text) == list->end()) list->push_back(text);
    };
    auto last = [&]() -> const CosValue* { return operands.empty() ? nullptr : &operands.back(); };
    auto first = [&]() -> const CosValue* {
        return operands.empty() ? nullptr : &operands.front();
    };

    zandor_parser::content::ContentTape::Reader tokens(content.tape);
    while (auto token = tokens.next()) {
        if (auto* operand = std::get_if<Operand>(&*token)) {
            if (!charge_work(tokens.weight())) break;
            operands.push_back(std::move(operand->value));
            continue;
        }
        if (!charge_work(tokens.weight())) break;
        if (std::holds_alternative<InlineImage>(*token)) {
            operands.clear();
            continue;
        }
        const std::string_view op =
            std::get<zandor_parser::content::ContentTape::OperatorName>(*token).name;
        if (op == "q") {
            saved.push(state);
        } else if (op == "Q") {
            saved.pop(state);
        } else if (op == "d1") {
            state.color = false;
        } else if (state.color &&
                   (op == "g" || op == "G" || op == "rg" || op == "RG" || op == "k" || op == "K")) {
            const char* family = op[0] == 'g' || op[0] == 'G'   ? "DeviceGray"
                                 : op[0] == 'k' || op[0] == 'K' ? "DeviceCMYK"
                                                                : "DeviceRGB";
            (std::islower(static_cast<unsigned char>(op[0])) ? state.fill : state.stroke) =
                CsNode{family, name_value(family)};
        } else if (state.color && (op == "cs" || op == "CS")) {
            if (const CosName* name = last() ? last()->as_name() : nullptr) {
                const std::string key = key_of(*name);
                if (std::find(std::begin(DEVICE_NAMES), std::end(DEVICE_NAMES), key) ==
                    std::end(DEVICE_NAMES))
                    record("ColorSpace", last());
                (op == "cs" ? state.fill : state.stroke) = handler.colorspace(key);
            }
        } else if (state.color && (op == "scn" || op == "SCN")) {
            auto& cs = op == "scn" ? state.fill : state.stroke;
            if (cs && (cs->is_pattern_space() || cs->is_pattern())) {
                const CosName* name = last() ? last()->as_name() : nullptr;
                record("Pattern", last());
                cs = name ? handler.pattern(key_of(*name)) : std::nullopt;
            }
        } else if (op == "sh") {
            if (state.color) record("Shading", last());
        } else if (op == "gs") {
            record("ExtGState", last());
        } else if (op == "Do") {
            record("XObject", last());
        } else if (op == "Tf") {
            record("Font", first());
        } else if (op == "BDC" || op == "DP") {
            record("Properties", last());
        }
        operands.clear();
    }
    return names;
}

}  // namespace op
}  // namespace zandor_validation::bridge
