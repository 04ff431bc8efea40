#pragma once

// A compiled XML Schema: the parsed schema documents of a schema set, every
// component read from them in one table per kind, the global name tables, the
// imported namespaces and the built-in types. Components are plain records
// addressed by 1-based 32-bit ids (0 means none) and refer to each other by
// ids, never by references; nothing is removed before the Schema goes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <tovik_xml/dict.hpp>
#include <tovik_xml/tree.hpp>

namespace tovik_xml::pattern {
class Pattern;
}
namespace tovik_xml::regexp {
class Regexp;
}

namespace tovik_xsd::datatypes {
struct SchemaVal;
}

namespace tovik_xsd::schemas_internals {

using tovik_xml::dict::DictRef;
using tovik_xml::dict::Name;
using tovik_xml::tree::Document;
using tovik_xml::tree::NodeId;

// The XML Schema namespace name and the XML Schema instance namespace name.
inline constexpr std::string_view XSD_NS = "http://www.w3.org/2001/XMLSchema";
inline constexpr std::string_view XSI_NS = "http://www.w3.org/2001/XMLSchema-instance";
// The XML namespace name (bound to the prefix xml).
inline constexpr std::string_view XML_NS = "http://www.w3.org/XML/1998/namespace";

// maxOccurs="unbounded".
inline constexpr std::int32_t UNBOUNDED = 1073741824;

// Kinds of `SchemaItemRef`.
inline constexpr std::uint32_t ITEM_TYPE = 0;
inline constexpr std::uint32_t ITEM_ELEMENT = 1;
inline constexpr std::uint32_t ITEM_ATTRIBUTE = 2;
inline constexpr std::uint32_t ITEM_ATTRIBUTE_GROUP = 3;
inline constexpr std::uint32_t ITEM_ATTRIBUTE_USE = 4;
inline constexpr std::uint32_t ITEM_ATTRIBUTE_USE_PROHIB = 5;
inline constexpr std::uint32_t ITEM_WILDCARD = 6;
inline constexpr std::uint32_t ITEM_FACET = 7;
inline constexpr std::uint32_t ITEM_NOTATION = 8;
inline constexpr std::uint32_t ITEM_PARTICLE = 9;
inline constexpr std::uint32_t ITEM_MODEL_GROUP = 10;
inline constexpr std::uint32_t ITEM_MODEL_GROUP_DEF = 11;
inline constexpr std::uint32_t ITEM_QNAME_REF = 12;
inline constexpr std::uint32_t ITEM_IDC = 13;
inline constexpr std::uint32_t ITEM_NONE = 14;

// Kind codes of the components themselves (schema type codes).
inline constexpr std::uint32_t TYPE_BASIC = 1;
inline constexpr std::uint32_t TYPE_ANY = 2;
inline constexpr std::uint32_t TYPE_SIMPLE = 4;
inline constexpr std::uint32_t TYPE_COMPLEX = 5;
inline constexpr std::uint32_t TYPE_SEQUENCE = 6;
inline constexpr std::uint32_t TYPE_CHOICE = 7;
inline constexpr std::uint32_t TYPE_ALL = 8;
inline constexpr std::uint32_t TYPE_RESTRICTION = 12;
inline constexpr std::uint32_t TYPE_EXTENSION = 13;
inline constexpr std::uint32_t TYPE_ELEMENT = 14;
inline constexpr std::uint32_t TYPE_ATTRIBUTE = 15;
inline constexpr std::uint32_t TYPE_ATTRIBUTE_GROUP = 16;
inline constexpr std::uint32_t TYPE_GROUP = 17;
inline constexpr std::uint32_t TYPE_NOTATION = 18;
inline constexpr std::uint32_t TYPE_ANY_ATTRIBUTE = 21;
inline constexpr std::uint32_t TYPE_IDC_UNIQUE = 22;
inline constexpr std::uint32_t TYPE_IDC_KEY = 23;
inline constexpr std::uint32_t TYPE_IDC_KEYREF = 24;
inline constexpr std::uint32_t TYPE_PARTICLE = 25;
inline constexpr std::uint32_t TYPE_ATTRIBUTE_USE = 26;
inline constexpr std::uint32_t FACET_MIN_INCLUSIVE = 1000;
inline constexpr std::uint32_t FACET_MIN_EXCLUSIVE = 1001;
inline constexpr std::uint32_t FACET_MAX_INCLUSIVE = 1002;
inline constexpr std::uint32_t FACET_MAX_EXCLUSIVE = 1003;
inline constexpr std::uint32_t FACET_TOTAL_DIGITS = 1004;
inline constexpr std::uint32_t FACET_FRACTION_DIGITS = 1005;
inline constexpr std::uint32_t FACET_PATTERN = 1006;
inline constexpr std::uint32_t FACET_ENUMERATION = 1007;
inline constexpr std::uint32_t FACET_WHITESPACE = 1008;
inline constexpr std::uint32_t FACET_LENGTH = 1009;
inline constexpr std::uint32_t FACET_MAX_LENGTH = 1010;
inline constexpr std::uint32_t FACET_MIN_LENGTH = 1011;
inline constexpr std::uint32_t TYPE_EXTRA_QNAME_REF = 2000;
inline constexpr std::uint32_t TYPE_EXTRA_ATTR_USE_PROHIB = 2001;

// Content types of type definitions.
inline constexpr std::uint32_t CONTENT_UNKNOWN = 0;
inline constexpr std::uint32_t CONTENT_EMPTY = 1;
inline constexpr std::uint32_t CONTENT_ELEMENTS = 2;
inline constexpr std::uint32_t CONTENT_MIXED = 3;
inline constexpr std::uint32_t CONTENT_SIMPLE = 4;
inline constexpr std::uint32_t CONTENT_BASIC = 6;
inline constexpr std::uint32_t CONTENT_ANY = 7;

// Flags of type definitions.
inline constexpr std::uint32_t TYPE_FLAG_MIXED = 1;
inline constexpr std::uint32_t TYPE_FLAG_DERIVED_EXTENSION = 2;
inline constexpr std::uint32_t TYPE_FLAG_DERIVED_RESTRICTION = 4;
inline constexpr std::uint32_t TYPE_FLAG_GLOBAL = 8;
inline constexpr std::uint32_t TYPE_FLAG_VARIETY_ATOMIC = 32;
inline constexpr std::uint32_t TYPE_FLAG_VARIETY_LIST = 64;
inline constexpr std::uint32_t TYPE_FLAG_VARIETY_UNION = 128;
inline constexpr std::uint32_t TYPE_FLAG_FINAL_EXTENSION = 512;
inline constexpr std::uint32_t TYPE_FLAG_FINAL_RESTRICTION = 1024;
inline constexpr std::uint32_t TYPE_FLAG_FINAL_LIST = 2048;
inline constexpr std::uint32_t TYPE_FLAG_FINAL_UNION = 4096;
inline constexpr std::uint32_t TYPE_FLAG_HAS_FACETS = 8192;
inline constexpr std::uint32_t TYPE_FLAG_BUILTIN_PRIMITIVE = 16384;
inline constexpr std::uint32_t TYPE_FLAG_BLOCK_EXTENSION = 262144;
inline constexpr std::uint32_t TYPE_FLAG_BLOCK_RESTRICTION = 524288;
inline constexpr std::uint32_t TYPE_FLAG_ABSTRACT = 1048576;
// Set by the fixup.
inline constexpr std::uint32_t TYPE_FLAG_MARKED = 1u << 16;
inline constexpr std::uint32_t TYPE_FLAG_FACETS_NEED_VALUE = 1u << 21;
inline constexpr std::uint32_t TYPE_FLAG_INTERNAL_RESOLVED = 1u << 22;
inline constexpr std::uint32_t TYPE_FLAG_INVALID = 1u << 23;
inline constexpr std::uint32_t TYPE_FLAG_WS_PRESERVE = 1u << 24;
inline constexpr std::uint32_t TYPE_FLAG_WS_REPLACE = 1u << 25;
inline constexpr std::uint32_t TYPE_FLAG_WS_COLLAPSE = 1u << 26;
inline constexpr std::uint32_t TYPE_FLAG_NORMVALUE_NEEDED = 1u << 28;
inline constexpr std::uint32_t TYPE_FLAG_FIXUP_1 = 1u << 29;
inline constexpr std::uint32_t TYPE_FLAG_REDEFINED = 1u << 30;
inline constexpr std::uint32_t TYPE_FLAG_RESOLVED = 1u << 31;

// Flags of element declarations.
inline constexpr std::uint32_t ELEM_NILLABLE = 0x1;
inline constexpr std::uint32_t ELEM_GLOBAL = 0x2;
inline constexpr std::uint32_t ELEM_FIXED = 0x8;
inline constexpr std::uint32_t ELEM_ABSTRACT = 0x10;
inline constexpr std::uint32_t ELEM_BLOCK_EXTENSION = 0x800;
inline constexpr std::uint32_t ELEM_BLOCK_RESTRICTION = 0x1000;
inline constexpr std::uint32_t ELEM_BLOCK_SUBSTITUTION = 0x2000;
inline constexpr std::uint32_t ELEM_FINAL_EXTENSION = 0x8000;
inline constexpr std::uint32_t ELEM_FINAL_RESTRICTION = 0x10000;
// Set by the fixup.
inline constexpr std::uint32_t ELEM_CIRCULAR = 0x200;
inline constexpr std::uint32_t ELEM_SUBST_GROUP_HEAD = 0x20000;
inline constexpr std::uint32_t ELEM_INTERNAL_CHECKED = 0x40000;
inline constexpr std::uint32_t ELEM_RESOLVED = 0x80000;

// Flags of attribute declarations, uses and groups.
inline constexpr std::uint32_t ATTR_GLOBAL = 0x1;
inline constexpr std::uint32_t ATTR_FIXED = 0x200;
inline constexpr std::uint32_t ATTR_USE_FIXED = 0x1;
inline constexpr std::uint32_t ATTR_GROUP_GLOBAL = 0x2;
inline constexpr std::uint32_t ATTR_GROUP_HAS_REFS = 0x10;
// Set by the fixup.
inline constexpr std::uint32_t ATTR_RESOLVED = 0x400;
inline constexpr std::uint32_t ATTR_GROUP_EXPANDED = 0x1;
inline constexpr std::uint32_t ATTR_GROUP_MARKED = 0x4;
inline constexpr std::uint32_t ATTR_GROUP_REDEFINED = 0x8;
inline constexpr std::uint32_t GROUP_MARKED = 0x1;
inline constexpr std::uint32_t GROUP_REDEFINED = 0x2;

// Uses of attribute uses.
inline constexpr std::uint32_t USE_PROHIBITED = 0;
inline constexpr std::uint32_t USE_REQUIRED = 1;
inline constexpr std::uint32_t USE_OPTIONAL = 2;

// processContents of wildcards.
inline constexpr std::uint32_t PC_SKIP = 1;
inline constexpr std::uint32_t PC_LAX = 2;
inline constexpr std::uint32_t PC_STRICT = 3;

// The flags word of the schema: defaults of the document being read.
inline constexpr std::uint32_t SCHEMA_QUALIF_ELEM = 1;
inline constexpr std::uint32_t SCHEMA_QUALIF_ATTR = 2;
inline constexpr std::uint32_t SCHEMA_FINAL_DEFAULT_EXTENSION = 4;
inline constexpr std::uint32_t SCHEMA_FINAL_DEFAULT_RESTRICTION = 8;
inline constexpr std::uint32_t SCHEMA_FINAL_DEFAULT_LIST = 16;
inline constexpr std::uint32_t SCHEMA_FINAL_DEFAULT_UNION = 32;
inline constexpr std::uint32_t SCHEMA_BLOCK_DEFAULT_EXTENSION = 64;
inline constexpr std::uint32_t SCHEMA_BLOCK_DEFAULT_RESTRICTION = 128;
inline constexpr std::uint32_t SCHEMA_BLOCK_DEFAULT_SUBSTITUTION = 256;
inline constexpr std::uint32_t SCHEMA_INCLUDING_CONVERT_NS = 512;
inline constexpr std::uint32_t SCHEMA_DOC_DEFAULTS = 511;

// Bucket kinds.
inline constexpr std::uint32_t BUCKET_MAIN = 0;
inline constexpr std::uint32_t BUCKET_IMPORT = 1;
inline constexpr std::uint32_t BUCKET_INCLUDE = 2;
inline constexpr std::uint32_t BUCKET_REDEFINE = 3;

// A component of any kind.
struct SchemaItemRef {
    std::uint32_t kind = ITEM_NONE;
    std::uint32_t id = 0;
    bool is_none() const { return kind == ITEM_NONE; }
    bool operator==(const SchemaItemRef&) const = default;
};

// A node of a schema document: (document id, node id); document id 0 is none.
struct NodeRef {
    std::uint32_t doc = 0;
    NodeId node = 0;
    bool is_none() const { return doc == 0; }
    bool operator==(const NodeRef&) const = default;
};

using ValueList = std::vector<datatypes::SchemaVal>;

struct SchemaType {
    std::uint32_t kind = TYPE_SIMPLE;
    Name name;
    Name target_ns;
    NodeRef node;
    std::uint32_t builtin = 0;
    SchemaItemRef base_type;
    Name base_name;
    Name base_ns;
    SchemaItemRef content;  // content particle, list item type or first union member
    std::uint32_t content_type = CONTENT_UNKNOWN;
    std::uint32_t content_type_def = 0;
    std::vector<SchemaItemRef> member_types;
    std::vector<SchemaItemRef> attribute_uses;
    std::vector<std::uint32_t> facets;
    std::vector<std::uint32_t> facet_set;
    std::uint32_t attribute_wildcard = 0;
    std::uint32_t flags = 0;
    // The compiled content model of a complex type with element-only or mixed content.
    std::shared_ptr<tovik_xml::regexp::Regexp> content_model;
};

struct SchemaElement {
    Name name;
    Name target_ns;
    NodeRef node;
    std::vector<std::uint32_t> idcs;
    Name type_name;
    Name type_ns;
    Name subst_group;
    Name subst_group_ns;
    Name value;  // default or fixed value as written
    std::shared_ptr<ValueList> computed;
    std::uint32_t flags = 0;
    std::uint32_t type_def = 0;
    std::uint32_t subst_group_head = 0;  // element id, set by the fixup
};

struct SchemaAttribute {
    Name name;
    Name target_ns;
    NodeRef node;
    Name type_name;
    Name type_ns;
    Name value;
    std::shared_ptr<ValueList> computed;
    std::uint32_t flags = 0;
    std::uint32_t type_def = 0;
};

struct SchemaAttributeGroup {
    Name name;
    Name target_ns;
    NodeRef node;
    std::vector<SchemaItemRef> attribute_uses;
    std::uint32_t attribute_wildcard = 0;
    std::uint32_t flags = ATTR_GROUP_GLOBAL;
};

struct SchemaAttributeUse {
    SchemaItemRef attr_decl;
    NodeRef node;
    std::uint32_t use = USE_OPTIONAL;
    Name value;
    std::shared_ptr<ValueList> computed;
    std::uint32_t flags = 0;
};

struct SchemaAttributeUseProhib {
    Name name;
    Name target_ns;
    NodeRef node;
};

struct SchemaWildcard {
    std::uint32_t kind = TYPE_ANY;
    NodeRef node;
    bool any = false;
    std::vector<Name> ns_set;        // a null Name stands for "no namespace"
    std::optional<Name> negated_ns;  // present with a null Name: "not absent"
    std::uint32_t process_contents = PC_STRICT;
};

struct SchemaFacet {
    std::uint32_t kind = 0;
    Name value;
    std::shared_ptr<ValueList> computed;
    bool fixed = false;
    NodeRef node;
    std::shared_ptr<tovik_xml::regexp::Regexp> regexp;
    std::uint32_t whitespace = 0;  // whiteSpace facet: 1 preserve, 2 replace, 3 collapse
};

struct SchemaNotation {
    Name name;
    Name target_ns;
};

struct SchemaParticle {
    SchemaItemRef term;
    std::uint32_t next = 0;
    std::int32_t min_occurs = 1;
    std::int32_t max_occurs = 1;
    NodeRef node;
};

struct SchemaModelGroup {
    std::uint32_t compositor = TYPE_SEQUENCE;
    std::uint32_t first = 0;
    NodeRef node;
};

struct SchemaModelGroupDef {
    Name name;
    Name target_ns;
    NodeRef node;
    std::uint32_t model_group = 0;
    std::uint32_t flags = 0;
};

struct SchemaQNameRef {
    SchemaItemRef resolved;
    Name name;
    Name ns;
    NodeRef node;
    std::uint32_t item_type = 0;  // kind code of the wanted component
};

// One xs:selector or xs:field.
struct SchemaIdcSelect {
    Name xpath;
    std::shared_ptr<tovik_xml::pattern::Pattern> pattern;
    std::int32_t index = 0;
};

struct SchemaIdc {
    std::uint32_t kind = TYPE_IDC_UNIQUE;
    Name name;
    Name target_ns;
    NodeRef node;
    std::optional<SchemaIdcSelect> selector;
    std::vector<SchemaIdcSelect> fields;
    std::uint32_t refer = 0;  // SchemaQNameRef id, keyref only
};

struct SchemaRedef {
    SchemaItemRef item;
    SchemaItemRef reference;
    SchemaItemRef target;
    Name ref_name;
    Name ref_ns;
    std::uint32_t target_bucket = 0;
};

struct SchemaSubstGroup {
    std::uint32_t head = 0;
    std::vector<std::uint32_t> members;
};

struct SchemaSchemaRelation {
    Name import_ns;
    std::uint32_t bucket = 0;
    std::uint32_t kind = BUCKET_IMPORT;
};

struct SchemaBucket {
    std::uint32_t kind = BUCKET_MAIN;
    Name location;
    Name orig_target_ns;
    Name target_ns;
    std::uint32_t doc = 0;
    std::uint32_t owner_import = 0;
    bool located = false;
    bool parsed = false;
    bool imported = false;
    bool components_added = false;  // its globals are in the name tables
    std::vector<SchemaSchemaRelation> relations;
    std::vector<SchemaItemRef> globals;
    std::vector<SchemaItemRef> locals;
};

// Key of the global name tables: (local name, namespace); null namespace = none.
struct QNameKey {
    Name name;
    Name ns;
    bool operator==(const QNameKey&) const = default;
};
struct QNameKeyHash {
    std::size_t operator()(const QNameKey& k) const noexcept {
        return k.name.identity_hash() * 31u + k.ns.identity_hash();
    }
};
using NameTable = std::unordered_map<QNameKey, std::uint32_t, QNameKeyHash>;

// Appends a record and gives its 1-based id; past 0xFFFFFFFF the program stops.
std::uint32_t next_id(std::size_t size_before);

template <typename T>
std::uint32_t push_record(std::vector<T>& list, T record) {
    std::uint32_t id = next_id(list.size());
    list.push_back(std::move(record));
    return id;
}

// The record of a 1-based id; an id outside the list stops the program.
[[noreturn]] void bad_id();
// Inlined also where the optimiser would not: component lookups are the validator's most
// frequent step.
template <typename T>
[[gnu::always_inline]] inline T& at_id(std::vector<T>& list, std::uint32_t id) {
    if (id == 0 || id > list.size()) bad_id();
    return list[id - 1];
}
template <typename T>
[[gnu::always_inline]] inline const T& at_id(const std::vector<T>& list, std::uint32_t id) {
    if (id == 0 || id > list.size()) bad_id();
    return list[id - 1];
}

class Schema {
  public:
    explicit Schema(DictRef dict);
    ~Schema();
    Schema(const Schema&) = delete;
    Schema& operator=(const Schema&) = delete;

    // First, so that it ends last: the names of everything below belong to it.
    DictRef dict;
    std::vector<std::unique_ptr<Document>> documents;  // document id = position + 1
    std::vector<SchemaType> types;
    std::vector<SchemaElement> elements;
    std::vector<SchemaAttribute> attributes;
    std::vector<SchemaAttributeGroup> attribute_groups;
    std::vector<SchemaWildcard> wildcards;
    std::vector<SchemaFacet> facets;
    std::vector<SchemaNotation> notations;
    std::vector<SchemaParticle> particles;
    std::vector<SchemaModelGroup> model_groups;
    std::vector<SchemaModelGroupDef> model_group_defs;
    std::vector<SchemaAttributeUse> attribute_uses;
    std::vector<SchemaAttributeUseProhib> attribute_use_prohibs;
    std::vector<SchemaQNameRef> qname_refs;
    std::vector<SchemaIdc> idcs;
    std::vector<SchemaBucket> buckets;  // bucket id = position + 1
    std::vector<std::uint32_t> includes;

    NameTable type_names;
    NameTable element_names;
    NameTable attribute_names;
    NameTable attribute_group_names;
    NameTable notation_names;
    NameTable group_names;
    NameTable idc_names;
    std::unordered_map<Name, std::uint32_t> imports;  // namespace (null = none) -> bucket
    std::unordered_map<std::uint32_t, std::uint32_t> builtin_types;
    Name target_ns;
    std::uint32_t flags = 0;

    Document& doc(std::uint32_t id) { return *at_id(documents, id); }
    const Document& doc(std::uint32_t id) const { return *at_id(documents, id); }
    SchemaType& type(std::uint32_t id) { return at_id(types, id); }
    [[gnu::always_inline]] const SchemaType& type(std::uint32_t id) const {
        return at_id(types, id);
    }
    SchemaBucket& bucket(std::uint32_t id) { return at_id(buckets, id); }
    const SchemaBucket& bucket(std::uint32_t id) const { return at_id(buckets, id); }

    // The type id of a built-in type number; a number without an entry stops the program
    // ("built-in type missing").
    std::uint32_t builtin(std::uint32_t number) const;

    // Lookups by (local name, namespace) in the global name tables; 0 when not found.
    using OptText = std::optional<std::string_view>;
    std::uint32_t get_type(std::string_view name, OptText ns) const;
    std::uint32_t get_elem(std::string_view name, OptText ns) const;
    std::uint32_t get_attribute_decl(std::string_view name, OptText ns) const;
    std::uint32_t get_attribute_group(std::string_view name, OptText ns) const;
    std::uint32_t get_group(std::string_view name, OptText ns) const;
    std::uint32_t get_notation(std::string_view name, OptText ns) const;
    std::uint32_t get_idc(std::string_view name, OptText ns) const;

    // Runs `action(schema, document)` with the document of that id.
    template <typename F>
    decltype(auto) with_doc(std::uint32_t id, F&& action) {
        return action(*this, doc(id));
    }

  private:
    std::uint32_t lookup(const NameTable& table, std::string_view name, OptText ns) const;
};

// Searches the globals of a bucket and of the buckets it points to, depth first, for a
// component of that kind code (4, 5, 16 or 17) with that name and namespace; kind none when
// nothing matches.
SchemaItemRef find_redef_comp_in_graph(const Schema& schema, std::uint32_t bucket,
                                       std::uint32_t kind_code, const Name& name, const Name& ns);

}  // namespace tovik_xsd::schemas_internals
