#pragma once

// The state of one instance validation: the instance document, the records of
// the open elements and of the current start tag's attributes, the identity-
// constraint state, the error collector and the counters that decide the
// result. One context serves one run on one thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <tovik_xml/error.hpp>
#include <tovik_xml/pattern.hpp>
#include <tovik_xml/regexp.hpp>
#include <tovik_xml/tree.hpp>

#include "tovik_xsd/datatypes.hpp"
#include "tovik_xsd/schema_processor/ctxt.hpp"
#include "tovik_xsd/schema_processor/error.hpp"
#include "tovik_xsd/schemas_internals.hpp"

namespace tovik_xsd::schema_processor::ctxt {

using datatypes::ValueList;
using schemas_internals::Name;
using schemas_internals::NodeRef;

// Node references into the instance document carry this document index (index 0 stands for
// "no node" in the component store).
inline constexpr std::uint32_t INSTANCE_DOC = 0xFFFFFFFFu;

inline constexpr std::uint32_t ERR_VALIDATION_INTERNAL = 1818;

// Flags of element records.
inline constexpr std::uint32_t ELEM_INFO_NILLED = 1u << 0;
inline constexpr std::uint32_t ELEM_INFO_TYPE_FROM_XSI = 1u << 1;
inline constexpr std::uint32_t ELEM_INFO_VALUE_NEEDED = 1u << 2;
inline constexpr std::uint32_t ELEM_INFO_EMPTY = 1u << 3;
inline constexpr std::uint32_t ELEM_INFO_CONTENT_INVALID = 1u << 4;
inline constexpr std::uint32_t ELEM_INFO_NOT_EXPECTED = 1u << 5;
inline constexpr std::uint32_t ELEM_INFO_TYPE_INVALID = 1u << 6;

// Meta kinds of attribute records.
inline constexpr std::uint32_t META_NONE = 0;
inline constexpr std::uint32_t META_XSI_TYPE = 1;
inline constexpr std::uint32_t META_XSI_NIL = 2;
inline constexpr std::uint32_t META_XSI_SCHEMA_LOC = 3;
inline constexpr std::uint32_t META_XSI_NO_NS_SCHEMA_LOC = 4;
inline constexpr std::uint32_t META_XMLNS = 5;

// Assessment states of attribute records.
enum class AttrState : std::uint8_t {
    Unknown = 1,
    Assessed = 2,
    Missing = 4,
    InvalidValue = 5,
    NoType = 6,
    FixedMismatch = 7,
    Defaulted = 8,
    WildStrictNoDecl = 10,
    WildSkip = 13,
    WildLaxNoDecl = 14,
    WildDuplicateId = 15,
    WildAndUseId = 16,
    MetaAttribute = 17,
};

// One key of an identity constraint: the simple type of the field's node and its value.
struct IdcKey {
    std::uint32_t type = 0;
    ValueList values;
};
using IdcKeyRef = std::shared_ptr<IdcKey>;
using KeySeq = std::vector<IdcKeyRef>;

// A target node of a selector with its complete key sequence.
struct IdcNode {
    KeySeq keys;
    std::int32_t line = 0;
    std::int32_t qname = -1;  // index into node_qnames (keyref targets)
};
using IdcNodeRef = std::shared_ptr<IdcNode>;

struct IdcMatcher {
    std::int32_t depth = 0;
    std::size_t aidc = 0;  // index into the augmented list
    std::uint32_t idc = 0;
    std::uint32_t kind = 0;
    std::vector<std::optional<KeySeq>> key_seqs;  // by target depth - matcher depth
    std::vector<IdcNodeRef> targets;
    std::unordered_multimap<std::string, std::size_t> lookup;
};

struct IdcBinding {
    std::uint32_t idc = 0;
    std::vector<IdcNodeRef> table;
    std::vector<IdcNodeRef> dupls;
};

struct AugmentedIdc {
    std::uint32_t idc = 0;
    std::int32_t keyref_depth = -1;
};

struct IdcStateObj {
    bool selector = true;
    std::size_t field = 0;
    std::vector<std::int32_t> history;
    std::unique_ptr<tovik_xml::pattern::StreamCtxt> stream;
    std::int32_t matcher_depth = 0;
    std::size_t matcher_index = 0;
    std::int32_t depth = 0;
};

struct SchemaNodeInfo {
    tovik_xml::tree::NodeId node = 0;
    std::int32_t line = 0;
    Name local_name;
    Name namespace_name;
    // The character content collected so far: a view of the first piece (into the instance tree,
    // or kept by the event validator until the element ends), the pieces joined in
    // `value_joined` once there is a second.
    std::optional<std::string_view> value;
    std::string value_joined;
    bool joined = false;
    ValueList computed_value;
    std::uint32_t type_id = 0;
    std::uint32_t decl_id = 0;
    std::int32_t depth = 0;
    std::uint32_t flags = 0;
    std::unique_ptr<tovik_xml::regexp::ExecCtxt> content_exec;
    // The content model run of an earlier element at this depth, kept to be restarted.
    std::unique_ptr<tovik_xml::regexp::ExecCtxt> spare_exec;
    std::vector<IdcMatcher> matchers;
    std::vector<IdcBinding> bindings;
    bool has_keyrefs = false;
    bool applied_xpath = false;
    // Set while an element holds the record; a record reset when its element ended is fresh.
    bool in_use = false;

    std::optional<std::string_view> text() const {
        if (joined) return std::string_view(value_joined);
        return value;
    }
    // Whether the content is a view of a piece that must stay valid until the next one is added.
    bool holds_view() const { return value && !joined; }
    void append_text(std::string_view piece) {
        if (!value && !joined) {
            value = piece;
            return;
        }
        if (!joined) {
            value_joined.assign(*value);
            joined = true;
        }
        value_joined.append(piece);
    }
    // A fresh record for the next element at this depth (lists keep their room).
    void reset(std::int32_t at_depth) {
        node = 0;
        line = 0;
        local_name = {};
        namespace_name = {};
        value.reset();
        value_joined.clear();
        joined = false;
        computed_value.clear();
        type_id = 0;
        decl_id = 0;
        depth = at_depth;
        flags = 0;
        if (content_exec) spare_exec = std::move(content_exec);
        matchers.clear();
        bindings.clear();
        has_keyrefs = false;
        applied_xpath = false;
        in_use = false;
    }
};

struct SchemaAttrInfo {
    tovik_xml::tree::NodeId node = 0;
    std::int32_t line = 0;
    Name local_name;
    Name namespace_name;
    std::optional<std::string> value;
    ValueList computed_value;
    std::optional<std::string> constraint_value;
    std::uint32_t meta = META_NONE;
    AttrState state = AttrState::Unknown;
    std::uint32_t type_id = 0;
    bool value_needed = false;
    std::uint32_t decl_id = 0;
    std::uint32_t use_id = 0;
};

// The schema dictionary's identity of each instance name met in a run: the keys content models
// compare (see tovik_xml::regexp::Regexp::key_inputs). An instance name stays stored while
// the run's document lives, so its identity stands for its text until the run ends.
class NameKeys {
  public:
    // The key of `name`'s text in `dict`; null for a null name, a text the dictionary does not
    // hold, or one holding '*' or '|' (compared as text).
    const void* key(const Name& name, const tovik_xml::dict::Dict& dict) {
        if (!name) return nullptr;
        const void* id = name.identity();
        if (!slots_.empty()) {
            const std::size_t mask = slots_.size() - 1;
            for (std::size_t i = slot(id, mask);; i = (i + 1) & mask) {
                if (slots_[i].first == id) return slots_[i].second;
                if (slots_[i].first == nullptr) break;
            }
        }
        return add(name, dict);
    }
    void clear() {
        slots_.clear();
        count_ = 0;
    }

  private:
    static std::size_t slot(const void* id, std::size_t mask) {
        return static_cast<std::size_t>(
                   (reinterpret_cast<std::uintptr_t>(id) >> 4) * 0x9e3779b97f4a7c15ull >> 40) &
               mask;
    }
    const void* add(const Name& name, const tovik_xml::dict::Dict& dict);

    // Open addressing over a power-of-two table kept at most half full: (instance name, key).
    std::vector<std::pair<const void*, const void*>> slots_;
    std::size_t count_ = 0;
};

struct ActiveRecord {
    enum class Kind : std::uint8_t { None, Element, Attribute } kind = Kind::None;
    std::size_t index = 0;
};

class SchemaValidCtxt : public error::AbstractCtxt {
  public:
    // A validation against a schema that other validations may read at the same time: it
    // writes nothing into the schema.
    explicit SchemaValidCtxt(std::shared_ptr<const schemas_internals::Schema> schema);
    // A validation that may read the documents named by the instance's xsi hints into the
    // schema; it must hold the schema alone.
    struct Extending {};
    SchemaValidCtxt(std::shared_ptr<schemas_internals::Schema> schema, Extending);
    ~SchemaValidCtxt() override;

    // First, so that it ends last: what the validation holds may name the schema's names.
    std::shared_ptr<const schemas_internals::Schema> schema_ref;
    // The same schema when the validation may add to it (the xsi hints); none otherwise.
    schemas_internals::Schema* extendable = nullptr;
    ActiveRecord active;
    tovik_xml::error::ErrorCollector errors;
    // The records of the open elements are the first `open_records`; those after them are kept
    // for later elements at their depth (with their content model runs, to be restarted).
    std::vector<SchemaNodeInfo> element_stack;
    std::size_t open_records = 0;
    std::vector<SchemaAttrInfo> attribute_records;
    std::vector<AugmentedIdc> aidcs;
    std::vector<IdcStateObj> xpath_states;
    std::vector<std::pair<Name, Name>> node_qnames;  // (namespace, local name)
    // Per type id: 0 not yet known, 1 its attribute uses add records to an element without
    // attributes, 2 they add none.
    std::vector<std::uint8_t> adds_attributes;
    // Per simple type id, once known: 1 when its texts go through the whole check, otherwise one
    // more than the built-in type whose lexical space decides a text nobody reads (0: not known).
    std::vector<std::uint32_t> lexical_builtins;
    // The content models' keys of the instance names met in this run.
    NameKeys name_keys;
    // The instance document being validated: the whole tree, or, while the parser's events are
    // validated as they come, the parser's document holding the open elements only.
    tovik_xml::tree::Document* document = nullptr;
    std::unique_ptr<tovik_xml::tree::Document> owned_document;
    DictRef dict;
    std::unique_ptr<SchemaParserCtxt> xsi_reader;
    // The loader of the documents named by xsi:schemaLocation hints (none: nothing is read).
    std::shared_ptr<ResourceLoader> xsi_loader;
    // Where the content-model callback leaves the component of the transition a push took.
    std::shared_ptr<schemas_internals::SchemaItemRef> push_result =
        std::make_shared<schemas_internals::SchemaItemRef>();
    std::int32_t last_error_code = 0;
    std::uint32_t error_count = 0;
    std::uint32_t options = 0;
    tovik_xml::tree::NodeId validation_root = 0;
    std::int32_t depth = -1;
    std::int32_t skip_depth = -1;
    bool xsi_assembling = false;
    bool has_keyrefs = false;
    bool create_idc_node_tables = false;

    // AbstractCtxt
    void err4line(std::uint32_t level, std::uint32_t code, NodeRef node, std::int32_t line,
                  std::string message, error::StrArgs args) override;
    const schemas_internals::Schema& schema() override { return *schema_ref; }
    std::uint32_t ctxt_kind() const override { return 1; }
    const tovik_xml::tree::Document* err_doc(NodeRef node) override;
    std::string format_current_node() override;
    std::uint32_t current_node_type() override;

    SchemaNodeInfo* active_elem() {
        return active.kind == ActiveRecord::Kind::Element ? &element_stack[active.index] : nullptr;
    }
    void activate_elem(std::size_t index) { active = {ActiveRecord::Kind::Element, index}; }
    void activate_attr(std::size_t index) { active = {ActiveRecord::Kind::Attribute, index}; }
    // The node of the active record in the instance document, or none.
    NodeRef active_node() const;
};

// Builds one validation record (domain 17) and appends it to the collector.
void v_err_full(SchemaValidCtxt& ctxt, NodeRef node, std::uint32_t code, std::uint32_t level,
                std::optional<std::string> file, std::int32_t line, std::uint32_t column,
                std::string message, error::StrArgs args);

}  // namespace tovik_xsd::schema_processor::ctxt
