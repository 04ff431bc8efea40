#pragma once

// What the document-level objects use of the content level: the resources in
// force for a content stream, the content-stream object, transparency
// detection, colour spaces and the two generic model objects.
//
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "common.hpp"

namespace zandor_validation::bridge {

struct CsNode;

struct ResourcesHandler {
    Doc document;
    DictPtr page_resources;
    DictPtr current_resources;
    bool inherited = false;

    // The handler of a stream nested in the parent's content: the same page
    // resources, the given dictionary (an empty one when none) as current ones.
    static ResourcesHandler extended(const ResourcesHandler& parent, DictPtr resources);

    // In one level's dictionary, the entry of the category and then of the
    // name, both resolved; none when the category is no dictionary.
    static std::optional<CosValue> raw_resource(const PdfDocument& doc, const DictPtr& level,
                                                std::string_view category, std::string_view key);
    // The resource of the category and name: the current resources when they
    // have it, else the page's (the first that has it decides).
    std::optional<CosValue> lookup(std::string_view category, std::string_view key) const;
    // The colour space a name denotes, and the pattern of a Pattern resource.
    std::optional<CsNode> colorspace(std::string_view key) const;
    std::optional<CsNode> pattern(std::string_view key) const;
};

// The resource names a content uses that only the page's inherited resources
// define, or that nothing defines; each name once, in order of first use.
struct ResourceNames {
    std::vector<std::string> inherited;
    std::vector<std::string> undefined;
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
    Prop property(std::string_view name) const override;
    Links linked(std::string_view name) const override;
    // The operators, made one by one.
    std::unique_ptr<ChildCursor> linked_one_by_one(std::string_view name) const override;
    std::span<const std::string_view> link_names() const override;
    std::uint64_t id() const override { return id_; }

    const std::vector<StreamPtr>& streams() const { return streams_; }
    const ResourcesHandler& handler() const { return handler_; }
    // The decoded data of the streams, one CR between two streams.
    Bytes data() const;
    // That data with its tokens, shared by every reader in the validation.
    std::shared_ptr<const TokenizedContent> content() const;
    const ResourceNames& cached_resource_names() const;

  private:
    std::vector<StreamPtr> streams_;
    ResourcesHandler handler_;
    Doc document_;
    std::uint64_t id_;
    mutable std::shared_ptr<const ResourceNames> resource_names_;
};

// The context of one transparency question: the streams being walked.
struct TranspCtx {
    std::vector<const CosStream*> stack;
    const ModelObject* page = nullptr;
    // Answers already found in this question, per (content, current
    // resources, page resources): a chain of forms each drawing the next
    // twice would otherwise be walked an exponential number of times. With
    // each answer, whether its walk met a stream it left unwalked (one
    // further up, or past the nesting limit): such an answer holds for this
    // question only, every other one for the whole validation.
    struct Answer {
        bool found;
        bool cut;
    };
    std::map<std::tuple<const void*, const void*, const void*>, Answer> answers{};
    // Whether the walks under way met such a stream.
    bool cut = false;

    static bool guarded_content(TranspCtx& ctx, const std::vector<StreamPtr>& streams,
                                const ResourcesHandler& handler);
    static bool form(TranspCtx& ctx, const StreamPtr& form, const ResourcesHandler& user);
    // A fill or stroke with this colour space: only tiling patterns are walked.
    static bool pattern(TranspCtx& ctx, const std::optional<CsNode>& cs,
                        const ResourcesHandler& handler);
};

// Forgets the transparency answers of the validation that ends.
void clear_transparency_answers();

// A colour space read from COS data. Sub-spaces are shared and never change,
// so copying a node is cheap and keeps its meaning.
struct CsNode {
    std::string family;  // DeviceRGB, ICCBased, Indexed, ..., TilingPattern, ShadingPattern
    CosValue value{};    // as given, resolved (the pattern stream or dictionary for patterns)

    // ICCBased
    bool has_n = false;
    std::int64_t n = 0;
    StreamPtr profile{};
    std::optional<ObjRef> profile_ref{};  // when the profile was given by reference
    // Indexed base, Separation and DeviceN alternate
    std::shared_ptr<const CsNode> sub{};
    // Separation
    std::optional<std::string> colorant{};
    std::optional<CosValue> alternate_value{}, tint_value{};
    // DeviceN
    std::vector<std::string> colorant_names{};
    std::vector<CsNode> colorants{};
    std::uint64_t components = 0;
    bool colorants_present = false;

    bool is_pattern_space() const { return family == "Pattern"; }
    bool is_pattern() const { return family == "TilingPattern" || family == "ShadingPattern"; }
};

// Reads a colour space from a value (names looked up in `level` when a
// handler is given); `no_defaults` turns the Default* substitution off.
// Depths above 8 read as nothing.
std::optional<CsNode> cs_from_value(const Doc& document, const CosValue& value,
                                    const ResourcesHandler* handler, const DictPtr& level,
                                    int no_defaults, int depth);
std::optional<CsNode> cs_from_name(const Doc& document, std::string_view name,
                                   const ResourcesHandler* handler, const DictPtr& level,
                                   int no_defaults, int depth);
// A pattern resource (dictionary or stream) as a pattern colour space.
std::optional<CsNode> cs_pattern(const Doc& document, const CosValue& value);

// What a painting operator adds to a colour space: the overprint mode and
// the overprint flag of its fill or stroke.
struct CsPaint {
    std::int64_t overprint_mode = 0;
    bool overprint = false;
};
ModelHandle cs_model_gs(const Doc& document, const CsNode& node, const ResourcesHandler& handler,
                        const CsPaint* paint, int flag);

namespace op {
// The per-thread record of Separation colour spaces: every occurrence
// (alternate, tint transform) read per colorant name, and the names found
// inconsistent. A nested validation sets them aside and restores them.
struct SeparationTables {
    std::map<std::string, std::vector<std::pair<std::optional<CosValue>, std::optional<CosValue>>>>
        occurrences;
    std::set<std::string> inconsistent;
};
SeparationTables take_separations();
void restore_separations(SeparationTables tables);
// Equality of COS objects compared as PDF objects (references followed,
// stream data decoded, cycles closed by the pairs being compared).
bool cos_deep_eq(const PdfDocument& doc, const CosValue& a, const CosValue& b);
}  // namespace op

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
