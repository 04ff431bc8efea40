#pragma once

// What the document-level objects use of the content level: the resources in
// force for a content stream, the content-stream object, transparency
// detection, colour spaces and the two generic model objects.
//
// The content level is not written yet. Until it is, the content-stream
// object offers no operators, transparency detection answers false and
// colour spaces are known by their family name only.

#include <string_view>
#include <utility>
#include <vector>

#include "common.hpp"

namespace zandor_validation::bridge {

struct ResourcesHandler {
    Doc document;
    DictPtr page_resources;
    DictPtr current_resources;
    bool inherited = false;

    // The handler of a stream nested in the parent's content: the same page
    // resources, the given dictionary (an empty one when none) as current ones.
    static ResourcesHandler extended(const ResourcesHandler& parent, DictPtr resources);
};

// The model object "PDContentStream" over one or more streams read as one content.
class GfPDContentStream final : public ModelObject {
  public:
    GfPDContentStream(std::vector<StreamPtr> streams, ResourcesHandler handler, Doc document,
                      std::uint64_t id)
        : streams_(std::move(streams)),
          handler_(std::move(handler)),
          document_(std::move(document)),
          id_(id) {}
    std::string_view type_name() const override { return "PDContentStream"; }
    Prop property(std::string_view) const override { return std::nullopt; }
    Links linked(std::string_view) const override { return {}; }
    std::span<const std::string_view> link_names() const override { return {}; }
    std::uint64_t id() const override { return id_; }

    const std::vector<StreamPtr>& streams() const { return streams_; }
    const ResourcesHandler& handler() const { return handler_; }

  private:
    std::vector<StreamPtr> streams_;
    ResourcesHandler handler_;
    Doc document_;
    std::uint64_t id_;
};

// The context of one transparency question: the streams being walked.
struct TranspCtx {
    std::vector<const CosStream*> stack;
    const ModelObject* page = nullptr;

    static bool guarded_content(TranspCtx& ctx, const std::vector<StreamPtr>& streams,
                                const ResourcesHandler& handler);
    static bool form(TranspCtx& ctx, const StreamPtr& form, const ResourcesHandler& user);
};

// A colour space read from COS data.
struct CsNode {
    std::string family;  // DeviceRGB, ICCBased, Indexed, ...
    CosValue value;      // as given, resolved
};

std::optional<CsNode> cs_from_value(const Doc& document, const CosValue& value,
                                    const ResourcesHandler* handler, const DictPtr& resources,
                                    int flag, int depth);
ModelHandle cs_model_gs(const Doc& document, const CsNode& node, const ResourcesHandler& handler,
                        const void* graphics_state, int flag);

// A model object whose properties and links are computed when it is built.
class GfGeneric final : public ModelObject {
  public:
    using Properties = std::vector<std::pair<std::string_view, Value>>;
    using LinkList = std::vector<std::pair<std::string_view, Links>>;

    GfGeneric(std::string_view type, Properties properties, LinkList links, std::uint64_t id);
    std::string_view type_name() const override { return type_; }
    Prop property(std::string_view name) const override;
    Links linked(std::string_view name) const override;
    std::span<const std::string_view> link_names() const override { return names_; }
    std::uint64_t id() const override { return id_; }

  private:
    std::string_view type_;
    Properties properties_;
    LinkList links_;
    std::vector<std::string_view> names_;
    std::uint64_t id_;
};

// A model object holding one text, such as a role-map name.
class GfNamed final : public ModelObject {
  public:
    GfNamed(std::string text, std::string_view type, std::uint64_t id)
        : text_(std::move(text)), type_(type), id_(id) {}
    std::string_view type_name() const override { return type_; }
    Prop property(std::string_view name) const override;
    Links linked(std::string_view) const override { return {}; }
    std::span<const std::string_view> link_names() const override { return {}; }
    std::uint64_t id() const override { return id_; }
    std::string context_fragment() const override;

  private:
    std::string text_;  // the name's raw bytes
    std::string_view type_;
    std::uint64_t id_;
};

}  // namespace zandor_validation::bridge
