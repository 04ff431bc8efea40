// The parser context: the whole state of one XML parse, its options, limits and entry points.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

#include <tovik_common/fatal.hpp>
#include <tovik_xml/dict.hpp>
#include <tovik_xml/error.hpp>
#include <tovik_xml/parser/sax.hpp>
#include <tovik_xml/parser_internals.hpp>
#include <tovik_xml/tree.hpp>

namespace tovik_xml::regexp {
class Regexp;
}

namespace tovik_xml::parser::ctxt {

using dict::Name;
using parser_internals::ParserInput;

// Option bits.
inline constexpr std::uint32_t RECOVER = 1u << 0;
inline constexpr std::uint32_t SUBSTITUTE_ENTITIES = 1u << 1;
inline constexpr std::uint32_t LOAD_EXTERNAL_DTD = 1u << 2;
inline constexpr std::uint32_t DEFAULT_ATTRIBUTES = 1u << 3;
inline constexpr std::uint32_t DTD_VALIDATION = 1u << 4;
inline constexpr std::uint32_t NO_ERROR_RECORDS = 1u << 5;
inline constexpr std::uint32_t NO_WARNING_RECORDS = 1u << 6;
inline constexpr std::uint32_t PEDANTIC = 1u << 7;
inline constexpr std::uint32_t DROP_BLANK_TEXT = 1u << 8;
inline constexpr std::uint32_t NAMESPACE_CLEANUP = 1u << 13;
inline constexpr std::uint32_t CDATA_AS_TEXT = 1u << 14;
inline constexpr std::uint32_t OLD_NAME_RULES = 1u << 17;
inline constexpr std::uint32_t LARGE_LIMITS = 1u << 19;
inline constexpr std::uint32_t HANDLER_ENTITIES_FIRST = 1u << 20;
inline constexpr std::uint32_t IGNORE_DECLARED_ENCODING = 1u << 21;
inline constexpr std::uint32_t NO_EXTERNAL_CONTENT = 1u << 23;
inline constexpr std::uint32_t NO_ID_REGISTRATION = 1u << 27;

// Most attributes (namespace declarations included) read from one start tag;
// one more is refused with the attribute-limit error, which stops the parser.
inline constexpr std::size_t MAX_ATTRIBUTES = 65536;

// Error domains and levels.
inline constexpr std::uint32_t DOMAIN_PARSER = 1;
inline constexpr std::uint32_t DOMAIN_NAMESPACE = 3;
inline constexpr std::uint32_t DOMAIN_DTD = 4;
inline constexpr std::uint32_t DOMAIN_IO = 8;
inline constexpr std::uint32_t LEVEL_WARNING = 1;
inline constexpr std::uint32_t LEVEL_ERROR = 2;
inline constexpr std::uint32_t LEVEL_FATAL = 3;

// Entity flags.
inline constexpr std::uint32_t ENTITY_PARSED = 1;
inline constexpr std::uint32_t ENTITY_SIZE_ACCOUNTED = 2;
inline constexpr std::uint32_t ENTITY_ATTR_SCANNED = 4;
inline constexpr std::uint32_t ENTITY_EXPANDING = 8;

// One attribute default of an element, from an attribute-list declaration.
struct DefaultAttr {
    std::string value;
    Name name;    // local name, or "xmlns"
    Name prefix;  // null when absent
    std::uint64_t expanded_size = 0;
    std::uint32_t default_kind = 1;
    bool external = false;
};

// Per open element: what its end tag needs of the start tag.
struct StartTag {
    Name prefix;
    Name uri;
    std::size_t ns_count = 0;
    std::int32_t line = 0;
};

struct NsBinding {
    Name prefix;  // null for the default namespace
    Name uri;     // empty text for an undeclaring default binding
};

struct NsBindingInfo {
    std::optional<std::size_t> previous;
    std::int32_t sax_data = 0;  // free for the tree builder
    std::int32_t element_id = 0;
};

// Namespace lookup structure beside the namespace table.
struct NsDb {
    std::optional<std::size_t> default_index;
    std::vector<NsBindingInfo> binding_info;
    std::unordered_map<Name, std::size_t> prefix_index;
    std::size_t min_index = 0;
    std::int32_t element_id = 0;
    // What `prefix_index` held for prefixes looked up lately, by the prefix's identity (a start
    // tag looks its prefix up twice, and a document uses a few): emptied whenever
    // `prefix_index` changes.
    struct Recent {
        const void* prefix = nullptr;
        std::size_t index = 0;
        bool found = false;
    };
    mutable std::array<Recent, 8> recent{};
};

struct NameMatch {
    enum class Kind { Same, Different, None } kind = Kind::None;
    Name name;  // the name read, for Different
};

struct AttsSpecialKey {
    Name element;  // element qualified name
    Name prefix;
    Name local;
    bool operator==(const AttsSpecialKey&) const = default;
};
struct AttsSpecialHash {
    std::size_t operator()(const AttsSpecialKey& k) const noexcept {
        std::hash<Name> h;
        return h(k.element) * 31u * 31u + h(k.prefix) * 31u + h(k.local);
    }
};
struct AttsSpecial {
    std::uint32_t type = 0;
    bool external = false;
};
struct ElementKey {
    Name local;
    Name prefix;
    bool operator==(const ElementKey&) const = default;
};
struct ElementKeyHash {
    std::size_t operator()(const ElementKey& k) const noexcept {
        std::hash<Name> h;
        return h(k.local) * 31u + h(k.prefix);
    }
};

class ParserCtxt {
  public:
    ParserCtxt();
    ParserCtxt(const ParserCtxt&) = delete;
    ParserCtxt& operator=(const ParserCtxt&) = delete;
    ~ParserCtxt();

    // A context whose event handler is the tree builder.
    static std::unique_ptr<ParserCtxt> with_default_sax();

    void set_resource_loader(std::shared_ptr<sax::ResourceLoader> loader);
    void reset();

    // Parses one whole document held in memory; the bytes are taken over. None when not well-formed
    // (unless recovering); the reasons are in `errors`.
    std::unique_ptr<tree::Document> read_memory(std::string bytes,
                                                std::optional<std::string> name = std::nullopt,
                                                std::optional<std::string> encoding = std::nullopt,
                                                std::uint32_t options = 0);
    // Fetches the document through `load_resource` (kind 1) and parses it.
    std::unique_ptr<tree::Document> read_file(std::string_view url,
                                              std::optional<std::string> encoding = std::nullopt,
                                              std::uint32_t options = 0);
    std::unique_ptr<tree::Document> parse_document_from(ParserInput input);
    ParserInput force_input_encoding(ParserInput input, const std::optional<std::string>& encoding);
    std::unique_ptr<tree::Document> take_document();

    // ---- input stack and character reading ----
    bool push_input(ParserInput input);
    std::optional<ParserInput> load_resource(std::string_view url,
                                             std::optional<std::string_view> public_id,
                                             std::uint8_t kind);
    std::optional<ParserInput> new_input_from_file(std::string_view url);
    std::optional<ParserInput> new_entity_input_stream(std::uint32_t entity);
    // The current input; stops the program when there is none.
    ParserInput& input() {
        if (inputs.empty()) [[unlikely]]
            tovik_common::fatal("no current input");
        return inputs.back();
    }
    const ParserInput& input() const {
        if (inputs.empty()) [[unlikely]]
            tovik_common::fatal("no current input");
        return inputs.back();
    }
    bool has_input() const { return !inputs.empty(); }
    void pop_input();

    struct Char {
        std::uint32_t value;
        std::size_t length;
    };
    static constexpr std::uint32_t INVALID_CHAR = 0x200000;
    Char current_char();
    void next_char();
    void nextl(std::size_t n) { input().nextl(n); }
    [[gnu::always_inline]] void skip(std::size_t n) {
        ParserInput& in = input();
        in.cur = std::min(in.cur + n, in.end());
        in.col += static_cast<std::uint32_t>(n);
    }
    [[gnu::always_inline]] unsigned char nxt(std::size_t k) const { return input().nxt(k); }
    [[gnu::always_inline]] unsigned char cur_byte() const { return input().cur_byte(); }
    bool cmp(std::string_view s) const { return input().starts_with(s); }
    int skip_blanks();  // plain blank skip in the current input
    void detect_encoding();
    bool switch_encoding(int number);
    bool switch_encoding_name(std::string_view name);
    bool switch_to_encoding(int number, std::string_view name);
    void set_declared_encoding(std::string name);
    void err_invalid_encoding();
    void encoding_error();
    void check_eof(std::uint32_t code);

    // ---- names ----
    Name parse_name();
    Name parse_ncname();
    std::pair<Name, Name> parse_qname();  // (prefix, local)
    std::optional<std::string> parse_nmtoken();
    std::optional<std::pair<std::string, std::string_view>> parse_string_name(
        std::string_view text);
    NameMatch parse_name_and_compare(Name expected);
    NameMatch parse_qname_and_compare(Name local, Name prefix);
    int skip_blank_chars_pe();
    std::size_t name_limit() const;
    std::size_t text_limit() const;

    // ---- error reporting ----
    void ctxt_err(std::uint32_t domain, std::uint32_t code, std::uint32_t level,
                  std::optional<std::string_view> str1, std::optional<std::string_view> str2,
                  std::optional<std::string_view> str3, std::int32_t int1, std::string message);
    void fatal_err(std::uint32_t code, std::optional<std::string_view> info = std::nullopt);
    void fatal_err_msg(std::uint32_t code, std::string message);
    void fatal_err_str(std::uint32_t code, std::string_view str1, std::string message);
    void fatal_err_int(std::uint32_t code, std::int32_t int1, std::string message);
    void warning(std::uint32_t code, std::optional<std::string_view> str1,
                 std::optional<std::string_view> str2, std::string message);
    void ns_err(std::uint32_t code, std::optional<std::string_view> str1,
                std::optional<std::string_view> str2, std::optional<std::string_view> str3,
                std::string message);
    void ns_warn(std::uint32_t code, std::optional<std::string_view> str1,
                 std::optional<std::string_view> str2, std::string message);
    void valid_err(std::uint32_t code, std::optional<std::string_view> str1,
                   std::optional<std::string_view> str2, std::string message);
    void err_attribute_dup(Name prefix, Name local);

    // ---- event dispatch ----
    bool events_on() const { return disable_sax == 0 && sax != nullptr; }
    template <typename F>
    void with_sax(F&& f) {
        if (disable_sax == 0 && sax) f(*sax);
    }
    template <typename F>
    void with_sax_always(F&& f) {
        if (sax) f(*sax);
    }

    // ---- document, prolog, content ----
    bool parse_document();
    void parse_misc();
    void parse_xml_decl();
    void parse_text_decl();
    std::optional<std::string> parse_version_info();
    std::optional<std::string> parse_version_num();
    std::optional<std::string> parse_encoding_decl();
    std::optional<std::string> parse_enc_name();
    std::int32_t parse_sd_decl();
    void finish_decl();
    void finish_document();

    void parse_element();
    void parse_content_internal();
    int parse_element_start();
    void parse_element_end();
    // Plain mode (namespace-mode flag `sax2` clear): well-formedness only, no events.
    std::optional<Name> parse_start_tag();
    // The attribute's whole name, with its value when one could be read; none when no name
    // could be read.
    std::optional<std::pair<Name, std::optional<std::string>>> parse_attribute();
    void parse_end_tag1();
    void report_tag_mismatch(Name expected, std::int32_t line, const NameMatch& m);
    void parse_char_data_internal();
    void characters(std::string_view text, bool blank);
    void parse_cdsect();
    void parse_comment();
    void parse_comment_complex(std::string text);
    Name parse_pi_target();
    void parse_pi();

    // ---- stacks ----
    void name_ns_push(Name name, Name prefix, Name uri, std::int32_t line, std::size_t ns_count);
    void name_pop();
    int ns_push(Name prefix, Name uri, bool defaulted);
    std::size_t ns_pop(std::size_t n);
    std::pair<bool, std::size_t> ns_lookup_in_entity(Name prefix) const;

    // ---- DTD ----
    void parse_doc_type_decl();
    void parse_internal_subset();
    void parse_external_subset(std::optional<std::string_view> public_id,
                               std::optional<std::string_view> system_id);
    void parse_markup_decl();
    void parse_conditional_sections();
    void check_decl_boundary(std::size_t start_depth, std::string_view message);
    void parse_element_decl();
    void parse_attribute_list_decl();
    void parse_entity_decl();
    void parse_notation_decl();
    std::pair<std::optional<std::string>, std::optional<std::string>> parse_external_id(
        bool strict);
    std::optional<std::string> parse_system_literal();
    std::optional<std::string> parse_pubid_literal();
    bool in_external_markup() const;

    // ---- references and entities ----
    std::uint32_t parse_char_ref();
    std::pair<std::uint32_t, std::string_view> parse_string_char_ref(std::string_view text);
    Name parse_entity_ref_internal();
    std::uint32_t lookup_general_entity(Name name, bool in_attr);
    void handle_undeclared_entity(Name name);
    void parse_reference();
    bool parser_entity_check(std::uint64_t extra);
    void ctxt_parse_entity(std::uint32_t entity);
    void parse_pe_ref_internal(bool markup);
    bool pop_pe();
    bool load_entity_content(std::uint32_t entity);
    tree::Entity* entity_record(std::uint32_t id);

    struct AttValue {
        std::string value;
        bool normalized = false;
    };
    std::optional<AttValue> parse_att_value_internal(std::uint32_t special_type, bool is_ns_decl);
    std::optional<std::string> expand_entities_in_att_value(std::string_view value, bool normalize);
    std::optional<std::string> parse_entity_value(std::string& original);

    // ---- state (public: the tree builder works on it) ----
    std::vector<ParserInput> inputs;
    std::vector<tree::NodeId> node_stack;
    std::vector<Name> name_stack;
    std::vector<StartTag> start_tags;
    std::vector<std::int32_t> space_stack{-1};
    std::vector<NsBinding> ns_table;
    NsDb ns_db;

    std::unique_ptr<tree::Document> document;
    error::ErrorCollector errors;

    std::uint32_t options = 0;
    bool recovery = false;
    bool replace_entities = false;
    std::uint32_t load_subset = 0;
    bool validate = false;
    bool pedantic = false;
    bool keep_blanks = true;

    std::shared_ptr<dict::Dict> dict;
    Name str_xml;
    Name str_xmlns;
    Name str_xml_ns;
    // Called through this pointer without taking a count on every event: a handler never
    // replaces it while one of its own events runs.
    std::shared_ptr<sax::SaxHandler> sax;
    std::shared_ptr<sax::ResourceLoader> resource_loader;
    std::uint32_t max_amplification = 5;
    std::uint32_t next_input_id = 1;
    bool sax2 = true;

    std::optional<std::string> version;
    std::optional<std::string> encoding;
    Name int_sub_name;
    std::optional<std::string> ext_sub_uri;
    std::optional<std::string> ext_sub_system;
    std::int32_t standalone = -1;
    bool has_external_subset = false;
    bool has_pe_refs = false;
    std::uint8_t in_subset = 0;
    std::unordered_map<ElementKey, std::vector<DefaultAttr>, ElementKeyHash> atts_default;
    std::unordered_map<AttsSpecialKey, AttsSpecial, AttsSpecialHash> atts_special;
    std::uint64_t size_entities = 0;
    std::uint64_t size_ent_copy = 0;
    // Compiled content models of the DTD validator by (declared in the external
    // subset, element name, prefix); none for a model that is not deterministic.
    std::map<std::tuple<bool, std::string, std::optional<std::string>>,
             std::shared_ptr<regexp::Regexp>>
        content_models;

    bool well_formed = true;
    bool ns_well_formed = true;
    bool valid = true;
    std::uint32_t disable_sax = 0;
    std::uint32_t err_no = 0;
    std::uint32_t err_level = 0;
    std::uint32_t nb_errors = 0;
    std::uint32_t nb_warnings = 0;
    std::int32_t instate = 0;
    bool dtd_final_done = false;
    bool in_entity = false;

  private:
    // Qualified names met recently, by their text (plain ASCII ones only):
    // documents repeat a few element and attribute names, and one lookup here
    // replaces reading and interning both parts again. The entries belong to
    // `qnames_dict_`, which they keep alive; another dictionary empties them.
    // An entry's text is told by its length and its first and last eight bytes
    // (zero-padded when shorter), and beyond 16 bytes by the text kept.
    struct QNameSeen {
        Name prefix;
        Name local;
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        std::size_t length = 0;
        std::string text;  // only past 16 bytes
    };
    std::shared_ptr<dict::Dict> qnames_dict_;
    std::array<QNameSeen, 256> qnames_seen_{};

    void apply_options(std::uint32_t opts);
    std::optional<std::pair<std::uint32_t, std::vector<Name>>> parse_attribute_type();
    std::optional<std::vector<Name>> parse_enumeration_type();
    std::optional<std::vector<Name>> parse_notation_type();
    std::pair<std::uint32_t, std::optional<std::string>> parse_default_decl();
    std::unique_ptr<tree::ElementContent> parse_element_children_content_decl(
        std::size_t open_depth);
    std::unique_ptr<tree::ElementContent> parse_element_mixed_content_decl(std::size_t open_depth);
    std::optional<std::tuple<Name, Name, Name, std::size_t>> parse_start_tag2();
    // `parse_qname` without the names met recently; `start` is where it began.
    std::pair<Name, Name> parse_qname_text(std::size_t start);
    void check_xml_space(std::string_view value);
    void ctxt_parse_content_internal(ParserInput in, bool text_decl, bool build_tree,
                                     tree::NodeId& first, std::optional<ParserInput>& back);
};

}  // namespace tovik_xml::parser::ctxt
