// The reader: one pass over the text, an explicit stack of open elements, no
// recursion except into entity replacement texts (bounded by a hard cap).

#include <fmt/format.h>
#include <tovik_common/utf8.hpp>
#include <tovik_xmltree/tree.hpp>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <new>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "chars.hpp"
#include "impl.hpp"

namespace tovik_xmltree {
namespace {

namespace utf8 = tovik_common::utf8;

using chars::is_space;
using chars::is_xml_char;

// Entity replacement texts nest at most this deep, whatever the options say:
// the expansion of an entity in content is the one place the reader recurses.
constexpr std::uint32_t HARD_ENTITY_DEPTH = 64;
constexpr std::size_t MAX_UNIQUE_NAMESPACES = 65536;
constexpr std::string_view OUT_OF_MEMORY = "not enough memory to read the document";

enum : std::uint8_t { NAME_START = 1, NAME_CHAR = 2 };

struct Tables {
    std::array<std::uint8_t, 256> name{};
    std::array<bool, 256> text_special{};
    std::array<bool, 256> attr_special{};
    std::array<bool, 256> plain_special{};  // comments, PIs, CDATA
    Tables() {
        for (int c = 0; c < 256; ++c) {
            const bool ctrl = c < 0x20 && c != '\t' && c != '\n';
            const bool high = c >= 0x80;
            text_special[c] = ctrl || high || c == '<' || c == '&' || c == '\r' || c == ']';
            attr_special[c] = (c < 0x20) || high || c == '<' || c == '&' || c == '"' || c == '\'';
            plain_special[c] = ctrl || high || c == '\r';
            if (c < 0x80) {
                if (chars::is_name_start(static_cast<char32_t>(c))) name[c] |= NAME_START;
                if (chars::is_name_char(static_cast<char32_t>(c))) name[c] |= NAME_CHAR;
            }
        }
    }
};
const Tables TABLES;

// The first byte from p on that TABLES.text_special marks, or end. Sixteen
// bytes at a time where the processor has SSE2: a signed byte below 0x20 is a
// control character or the lead or tail of a multi-byte sequence, of which tab
// and line feed are not special; '<', '&' and ']' are.
const char* skip_plain_text(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i below = _mm_set1_epi8(0x20);
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i lt = _mm_set1_epi8('<');
    const __m128i amp = _mm_set1_epi8('&');
    const __m128i bracket = _mm_set1_epi8(']');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i spaces = _mm_or_si128(_mm_cmpeq_epi8(v, tab), _mm_cmpeq_epi8(v, lf));
        const __m128i marks =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, lt), _mm_cmpeq_epi8(v, amp)),
                         _mm_cmpeq_epi8(v, bracket));
        const __m128i special =
            _mm_or_si128(_mm_andnot_si128(spaces, _mm_cmplt_epi8(v, below)), marks);
        const int mask = _mm_movemask_epi8(special);
        if (mask != 0) return p + __builtin_ctz(static_cast<unsigned>(mask));
        p += 16;
    }
#endif
    while (p < end && !TABLES.text_special[static_cast<unsigned char>(*p)]) ++p;
    return p;
}

// The first byte from p on that is not an ASCII name character
// (TABLES.name's NAME_CHAR: letters, digits, '-', '.', ':', '_'), or end.
const char* skip_ascii_name_chars(const char* p, const char* end) {
#if defined(__SSE2__)
    const __m128i case_bit = _mm_set1_epi8(0x20);
    const __m128i before_a = _mm_set1_epi8('a' - 1);
    const __m128i after_z = _mm_set1_epi8('z' + 1);
    const __m128i before_dash = _mm_set1_epi8('-' - 1);
    const __m128i after_colon = _mm_set1_epi8(':' + 1);
    const __m128i slash = _mm_set1_epi8('/');
    const __m128i underscore = _mm_set1_epi8('_');
    while (end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Bytes from 0x80 on are negative here and fall in no range.
        const __m128i lower = _mm_or_si128(v, case_bit);
        const __m128i letter =
            _mm_and_si128(_mm_cmpgt_epi8(lower, before_a), _mm_cmplt_epi8(lower, after_z));
        // '-', '.', the digits and ':', without '/'.
        const __m128i punct_digit = _mm_andnot_si128(
            _mm_cmpeq_epi8(v, slash),
            _mm_and_si128(_mm_cmpgt_epi8(v, before_dash), _mm_cmplt_epi8(v, after_colon)));
        const __m128i name =
            _mm_or_si128(_mm_or_si128(letter, punct_digit), _mm_cmpeq_epi8(v, underscore));
        const auto stop = static_cast<unsigned>(~_mm_movemask_epi8(name)) & 0xFFFFu;
        if (stop != 0) return p + __builtin_ctz(stop);
        p += 16;
    }
#endif
    while (p < end && static_cast<unsigned char>(*p) < 0x80 &&
           (TABLES.name[static_cast<unsigned char>(*p)] & NAME_CHAR)) {
        ++p;
    }
    return p;
}

// Where the parser reads: the document text, or the replacement text of an
// entity. Nodes read from a replacement text get the byte range of the
// outermost reference in the document.
struct Source {
    const char* p;
    const char* end;
    bool doc;
    std::size_t ref_start;
    std::size_t ref_end;
};

struct Entity {
    std::string_view value;  // replacement text (character references replaced)
    bool external = false;
    bool plain = false;  // no '<' and no '&': pure text
    bool in_use = false;
};

struct OpenElement {
    NodeId id;
    std::string_view qname;
    std::uint32_t scope;
    // Size of Parser::active_ before the element's own declarations.
    std::uint32_t bindings_mark;
};

// A prefix binding made by an open element, while that element is open.
struct ActiveBinding {
    std::string_view prefix;
    std::uint32_t uri;       // index into Impl::uris; 0 for an undeclaration
    std::uint32_t depth;     // nesting depth of the declaring element
    std::uint32_t shadowed;  // the binding of the prefix it hides, or NO_BINDING
};
constexpr std::uint32_t NO_BINDING = UINT32_MAX;

struct RawAttr {
    std::string_view qname;
    std::string_view prefix;
    std::string_view local;
    std::string_view value;
    Range range;
    Range value_range;
};

bool equals_ascii_ci(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (x != b[i]) return false;
    }
    return true;
}

// A name from the text as quoted in a message: at most 40 bytes, cut at a
// character boundary.
std::string shortened(std::string_view s) {
    constexpr std::size_t MAX = 40;
    if (s.size() <= MAX) return std::string(s);
    std::size_t cut = MAX;
    while (cut > 0 && utf8::is_continuation(static_cast<unsigned char>(s[cut]))) --cut;
    return std::string(s.substr(0, cut)) + "...";
}

// [81] EncName ::= [A-Za-z] ([A-Za-z0-9._] | '-')*
bool is_enc_name(std::string_view name) {
    return !name.empty() && std::isalpha(static_cast<unsigned char>(name[0])) &&
           std::all_of(name.begin(), name.end(), [](char c) {
               return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' ||
                      c == '-';
           });
}

// XML 1.0 Appendix F: a text in UTF-16 or UTF-32 (or EBCDIC) shows itself in
// its first four bytes, by a byte order mark or by the zero bytes around "<?".
// Gives the encoding the declaration names when the ASCII characters of its
// first line name one, else the encoding the bytes show; none for a text in an
// ASCII-compatible encoding.
std::optional<std::string> wide_encoding(std::string_view t) {
    struct Form {
        std::string_view head;
        std::string_view name;
        std::size_t unit;  // bytes per character
        std::size_t skip;  // bytes of the byte order mark
    };
    static constexpr Form FORMS[] = {
        {{"\x00\x00\xFE\xFF", 4}, "UTF-32BE", 4, 4},
        {{"\xFF\xFE\x00\x00", 4}, "UTF-32LE", 4, 4},
        {{"\x00\x00\x00\x3C", 4}, "UTF-32BE", 4, 0},
        {{"\x3C\x00\x00\x00", 4}, "UTF-32LE", 4, 0},
        {"\xFE\xFF", "UTF-16BE", 2, 2},
        {"\xFF\xFE", "UTF-16LE", 2, 2},
        {{"\x00\x3C\x00\x3F", 4}, "UTF-16BE", 2, 0},
        {{"\x3C\x00\x3F\x00", 4}, "UTF-16LE", 2, 0},
        {"\x4C\x6F\xA7\x94", "EBCDIC", 0, 0},
    };
    for (const Form& f : FORMS) {
        if (!t.starts_with(f.head)) continue;
        if (f.unit == 0) return std::string(f.name);
        // The ASCII characters of the first 200, up to the end of the
        // declaration.
        std::string ascii;
        for (std::size_t i = f.skip; i + f.unit <= t.size() && ascii.size() < 200; i += f.unit) {
            char c = 0;
            for (std::size_t k = 0; k < f.unit; ++k) c = static_cast<char>(c | t[i + k]);
            if (static_cast<unsigned char>(c) >= 0x80 || c == '>') break;
            ascii.push_back(c);
        }
        const std::size_t key = ascii.find("encoding");
        if (ascii.starts_with("<?xml") && key != std::string::npos) {
            std::size_t q = ascii.find_first_of("\"'", key);
            if (q != std::string::npos) {
                const std::size_t close = ascii.find(ascii[q], q + 1);
                if (close != std::string::npos) {
                    const std::string name = ascii.substr(q + 1, close - q - 1);
                    if (is_enc_name(name)) return name;
                }
            }
        }
        return std::string(f.name);
    }
    return std::nullopt;
}

bool starts_with(const char* p, const char* end, std::string_view s) {
    return static_cast<std::size_t>(end - p) >= s.size() && std::memcmp(p, s.data(), s.size()) == 0;
}

void append_normalised_newlines(std::string& out, std::string_view raw) {
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (c == '\r') {
            out.push_back('\n');
            if (i + 1 < raw.size() && raw[i + 1] == '\n') ++i;
        } else {
            out.push_back(c);
        }
    }
}

class Parser {
  public:
    // With a handler, the nodes go to the handler as they are read and no
    // tree is kept; the parser's own tables (names, namespace scopes, entity
    // texts) are still made, in impl_.
    Parser(std::string_view text, const Options& options, Handler* handler = nullptr)
        : text_(text),
          base_(text.data()),
          options_(options),
          impl_(new Document::Impl),
          handler_(handler) {
        impl_->text = text;
    }

    std::expected<std::unique_ptr<Document::Impl>, Error> run() {
        if (!parse_document()) return std::unexpected(std::move(*error_));
        if (handler_ == nullptr) build_line_table();
        return std::move(impl_);
    }

  private:
    std::string_view text_;
    const char* base_;
    Options options_;
    std::unique_ptr<Document::Impl> impl_;
    Handler* handler_;
    std::optional<Error> error_;
    // Nodes and attributes read so far (the limits count both, kept or not).
    std::size_t nodes_read_ = 0;
    std::size_t attributes_read_ = 0;
    // The attributes of the start tag at hand, when they go to a handler.
    BigVector<Attribute> tag_attributes_;

    std::vector<OpenElement> stack_;
    std::vector<RawAttr> attrs_;
    static constexpr std::uint32_t EMPTY_SLOT = UINT32_MAX;
    std::vector<std::uint32_t> written_slots_;
    std::vector<std::uint32_t> expanded_slots_;
    std::vector<std::uint32_t> name_slots_;
    std::vector<NamespaceBinding> decls_;
    std::string scratch_;
    // Distinct namespace URIs: Impl::uris[i] has id i; 0 is no namespace, 1
    // the XML namespace.
    std::unordered_map<std::string_view, std::uint32_t> uri_ids_;
    // The bindings of the open elements, outermost first, and per prefix the
    // newest of them: a prefix resolves in one lookup however many bindings
    // are in scope, and an element's own declarations are told apart from
    // inherited ones by their depth.
    std::vector<ActiveBinding> active_;
    std::unordered_map<std::string_view, std::uint32_t> newest_binding_;
    std::size_t namespace_entries_limit_ = 0;

    // Pending text: adjacent character data, CDATA and references form one node.
    bool text_pending_ = false;
    bool text_raw_ = false;
    bool text_owned_ = false;
    std::size_t text_start_ = 0;
    std::size_t text_end_ = 0;
    std::string_view text_view_;
    std::string text_buf_;

    std::unordered_map<std::string_view, Entity> entities_;
    std::unordered_map<std::string_view, Entity> parameter_entities_;
    std::uint32_t entity_depth_ = 0;
    std::size_t expanded_bytes_ = 0;
    bool root_seen_ = false;

    // ---- errors ---------------------------------------------------------

    bool fail(ErrorKind kind, std::size_t offset, std::string_view a = {},
              std::string_view b = {}) {
        const TextPos pos = scan_text_pos(text_, offset);
        const std::string at = fmt::format("{}:{}", pos.line, pos.column);
        std::string text;
        switch (kind) {
            case ErrorKind::NoRootNode:
                text = "the document does not have a root node";
                break;
            case ErrorKind::UnclosedRootNode:
                text = "the root node was opened but never closed";
                break;
            case ErrorKind::UnexpectedEndOfStream:
                text = "unexpected end of stream";
                break;
            case ErrorKind::UnexpectedCloseTag:
                text = fmt::format("expected '{}' tag, not '{}' at {}", a, b, at);
                break;
            case ErrorKind::UnexpectedEntityCloseTag:
                text = fmt::format("unexpected close tag at {}", at);
                break;
            case ErrorKind::UnknownEntityReference:
                text = fmt::format("unknown entity reference '{}' at {}", a, at);
                break;
            case ErrorKind::MalformedEntityReference:
                text = fmt::format("malformed entity reference at {}", at);
                break;
            case ErrorKind::EntityReferenceLoop:
                text = fmt::format("a possible entity reference loop is detected at {}", at);
                break;
            case ErrorKind::InvalidAttributeValue:
                text = fmt::format("unescaped '<' found at {}", at);
                break;
            case ErrorKind::DuplicatedAttribute:
                text = fmt::format("attribute '{}' at {} is already defined", a, at);
                break;
            case ErrorKind::DuplicatedNamespace:
                text = fmt::format("namespace '{}' at {} is already defined", a, at);
                break;
            case ErrorKind::UnknownNamespace:
                text = fmt::format("an unknown namespace prefix '{}' at {}", a, at);
                break;
            case ErrorKind::InvalidXmlPrefixUri:
                text = fmt::format("'xml' namespace prefix mapped to wrong URI at {}", at);
                break;
            case ErrorKind::UnexpectedXmlUri:
                text =
                    fmt::format("the 'xml' namespace URI is used for not 'xml' prefix at {}", at);
                break;
            case ErrorKind::UnexpectedXmlnsUri:
                text =
                    fmt::format("the 'xmlns' URI is used at {}, but it must not be declared", at);
                break;
            case ErrorKind::InvalidElementNamePrefix:
                text = fmt::format("the 'xmlns' prefix is used at {}, but it must not be", at);
                break;
            case ErrorKind::UnexpectedDeclaration:
                text = fmt::format("unexpected XML declaration at {}", at);
                break;
            case ErrorKind::InvalidName:
                text = fmt::format("invalid name token at {}", at);
                break;
            case ErrorKind::NonXmlChar:
                text = fmt::format("a non-XML character '{}' found at {}", a, at);
                break;
            case ErrorKind::InvalidChar:
                text = fmt::format("expected '{}' not '{}' at {}", a, b, at);
                break;
            case ErrorKind::InvalidCharMultiple:
                text = fmt::format("expected {} not '{}' at {}", a, b, at);
                break;
            case ErrorKind::InvalidString:
                text = fmt::format("expected '{}' at {}", a, at);
                break;
            case ErrorKind::InvalidExternalId:
                text = fmt::format("invalid ExternalID at {}", at);
                break;
            case ErrorKind::InvalidComment:
                text = fmt::format("comment at {} contains '--'", at);
                break;
            case ErrorKind::InvalidCharacterData:
                text = fmt::format("']]>' at {} is not allowed inside a character data", at);
                break;
            case ErrorKind::UnknownToken:
                text = fmt::format("unknown token at {}", at);
                break;
            case ErrorKind::NamespacesLimitReached:
                text = "more than 2^16 unique namespaces were parsed";
                break;
            case ErrorKind::NamespaceDeclarationsLimitReached:
                text = fmt::format("more than {} namespace declarations on one element at {}",
                                   options_.namespaces_limit, at);
                break;
            case ErrorKind::NamespacesInScopeLimitReached:
                text = fmt::format("more than {} namespace bindings in scope at {}",
                                   options_.namespaces_limit, at);
                break;
            case ErrorKind::AttributesLimitReached:
                text = "more than 2^32 attributes were parsed";
                break;
            case ErrorKind::NodesLimitReached:
                text = "nodes limit reached";
                break;
            case ErrorKind::DtdDetected:
                text = "XML with DTD detected";
                break;
            case ErrorKind::DepthLimitReached:
                text = fmt::format("nesting too deep at {}", at);
                break;
            case ErrorKind::EntityExpansionLimitReached:
                text = fmt::format("entity expansion limit reached at {}", at);
                break;
            case ErrorKind::UnsupportedEncoding:
                text = fmt::format("the document is encoded as '{}' at {}, but it must be UTF-8",
                                   shortened(a), at);
                break;
            case ErrorKind::AttributesPerElementLimitReached:
                text = fmt::format("more than {} attributes on one element at {}",
                                   options_.attributes_limit, at);
                break;
            case ErrorKind::OutOfMemory:
                text = OUT_OF_MEMORY;
                break;
        }
        error_ = Error{kind, std::move(text), pos};
        return false;
    }

    // Offsets of a place in a source: in a replacement text, the reference.
    std::size_t at(const Source& s, const char* q) const {
        return s.doc ? static_cast<std::size_t>(q - base_) : s.ref_start;
    }
    std::size_t at_end(const Source& s, const char* q) const {
        return s.doc ? static_cast<std::size_t>(q - base_) : s.ref_end;
    }

    // The character at q for a message.
    std::string found(const Source& s, const char* q) const {
        if (q >= s.end) return std::string();
        char32_t cp;
        if (utf8::decode(q, s.end, cp) == 0)
            return chars::show_byte(static_cast<unsigned char>(*q));
        return chars::show_char(cp);
    }

    bool fail_eof() { return fail(ErrorKind::UnexpectedEndOfStream, text_.size()); }

    // A non-ASCII or control character at q: checks it and steps over it.
    bool step_char(Source& s) {
        char32_t cp;
        const std::size_t len = utf8::decode(s.p, s.end, cp);
        if (len == 0) {
            return fail(ErrorKind::NonXmlChar, at(s, s.p),
                        chars::show_byte(static_cast<unsigned char>(*s.p)));
        }
        if (!is_xml_char(cp)) return fail(ErrorKind::NonXmlChar, at(s, s.p), chars::show_char(cp));
        s.p += len;
        return true;
    }

    bool skip_spaces(Source& s) {
        const char* start = s.p;
        while (s.p < s.end && is_space(*s.p)) ++s.p;
        return s.p != start;
    }

    // ---- names ----------------------------------------------------------

    // Reads a Name at s.p; empty when there is none (s.p unchanged).
    bool read_name(Source& s, std::string_view& name) {
        const char* start = s.p;
        const char* p = s.p;
        bool first = true;
        while (p < s.end) {
            const auto b = static_cast<unsigned char>(*p);
            if (b < 0x80) {
                const std::uint8_t cls = TABLES.name[b];
                if (!(cls & (first ? NAME_START : NAME_CHAR))) break;
                ++p;
                p = skip_ascii_name_chars(p, s.end);
            } else {
                char32_t cp;
                const std::size_t len = utf8::decode(p, s.end, cp);
                if (len == 0 || !(first ? chars::is_name_start(cp) : chars::is_name_char(cp)))
                    break;
                p += len;
            }
            first = false;
        }
        if (p == start) {
            if (p >= s.end) return fail_eof();
            return fail(ErrorKind::InvalidName, at(s, p));
        }
        name = std::string_view(start, static_cast<std::size_t>(p - start));
        s.p = p;
        return true;
    }

    // A qualified name: Name with at most one colon, not at either end.
    bool read_qname(Source& s, std::string_view& qname, std::string_view& prefix,
                    std::string_view& local) {
        const char* start = s.p;
        if (!read_name(s, qname)) return false;
        const std::size_t colon = qname.find(':');
        if (colon == std::string_view::npos) {
            prefix = {};
            local = qname;
            return true;
        }
        if (colon == 0 || colon + 1 == qname.size() ||
            qname.find(':', colon + 1) != std::string_view::npos) {
            return fail(ErrorKind::InvalidName, at(s, start));
        }
        prefix = qname.substr(0, colon);
        local = qname.substr(colon + 1);
        return true;
    }

    // The name of an end tag, which nearly always repeats the open element's:
    // when the text at s.p is that name followed by an ASCII character that
    // cannot continue a name, read_qname would read exactly it (it was read
    // once already), so the bytes are compared instead of classified.
    bool read_end_name(Source& s, std::string_view open, std::string_view& qname) {
        const auto left = static_cast<std::size_t>(s.end - s.p);
        if (left > open.size() && std::memcmp(s.p, open.data(), open.size()) == 0) {
            const auto next = static_cast<unsigned char>(s.p[open.size()]);
            if (next < 0x80 && !(TABLES.name[next] & NAME_CHAR)) {
                qname = std::string_view(s.p, open.size());
                s.p += open.size();
                return true;
            }
        }
        std::string_view prefix, local;
        return read_qname(s, qname, prefix, local);
    }

    // ---- nodes ----------------------------------------------------------

    bool check_node_limit(std::size_t more) {
        const std::size_t total = nodes_read_ + attributes_read_ + more;
        if (total > options_.nodes_limit || total >= NO_NODE) {
            return fail(ErrorKind::NodesLimitReached, 0);
        }
        return true;
    }

    NodeId add_node(NodeType type, NodeId parent, Range range, std::uint32_t aux) {
        ++nodes_read_;
        if (handler_ != nullptr) return static_cast<NodeId>(nodes_read_ - 1);
        auto& nodes = impl_->nodes;
        const auto id = static_cast<NodeId>(nodes.size());
        NodeRec& n = nodes.emplace_back();
        n.type = type;
        n.parent = parent;
        n.set_start(range.start);
        n.set_end(range.end);
        n.aux = aux;
        if (parent != NO_NODE) {
            // Nodes come in document order: a parent's first child directly
            // follows it.
            if (id == parent + 1) {
                n.prev_sibling = id;
            } else {
                NodeRec& first = nodes[parent + 1];
                nodes[first.prev_sibling].next_sibling = id;
                n.prev_sibling = first.prev_sibling;
                first.prev_sibling = id;
            }
        }
        return id;
    }

    NodeId current_parent() const { return stack_.empty() ? 0 : stack_.back().id; }

    // ---- text -----------------------------------------------------------

    // raw: the content is exactly the document's bytes from start to end.
    // transient: the content lives in a buffer that changes before the text is
    // flushed (a character reference's scratch, a predefined entity's
    // character), so it is copied at once rather than viewed.
    void add_text(std::size_t start, std::size_t end, std::string_view content, bool has_cr,
                  bool raw = false, bool transient = false) {
        if (!text_pending_) {
            text_pending_ = true;
            text_raw_ = raw && !has_cr;
            text_start_ = start;
            if (transient) {
                text_buf_.assign(content);
                text_owned_ = true;
            } else if (has_cr) {
                text_buf_.clear();
                append_normalised_newlines(text_buf_, content);
                text_owned_ = true;
            } else {
                text_view_ = content;
                text_owned_ = false;
            }
        } else {
            text_raw_ = false;
            if (!text_owned_) {
                text_buf_.assign(text_view_);
                text_owned_ = true;
            }
            if (has_cr) {
                append_normalised_newlines(text_buf_, content);
            } else {
                text_buf_.append(content);
            }
        }
        text_end_ = end;
    }

    bool flush_text() {
        if (!text_pending_) return true;
        text_pending_ = false;
        if (handler_ != nullptr) {
            const std::string_view content = text_owned_ ? text_buf_ : text_view_;
            if (content.empty()) return true;
            if (!check_node_limit(1)) return false;
            ++nodes_read_;
            handler_->text(content);
            return true;
        }
        std::string_view content = text_owned_ ? impl_->strings.store(text_buf_) : text_view_;
        if (content.empty()) return true;
        if (!check_node_limit(1)) return false;
        std::uint32_t aux = RAW_TEXT;
        if (!text_raw_) {
            aux = static_cast<std::uint32_t>(impl_->texts.size());
            impl_->texts.push_back(content);
        }
        add_node(NodeType::Text, current_parent(), Range{text_start_, text_end_}, aux);
        return true;
    }

    // Character data up to the next '<' or '&'.
    bool parse_char_data(Source& s) {
        const char* start = s.p;
        bool has_cr = false;
        const char* p = s.p;
        for (;;) {
            p = skip_plain_text(p, s.end);
            if (p >= s.end) break;
            const char c = *p;
            if (c == '<' || c == '&') break;
            if (c == '\r') {
                has_cr = true;
                ++p;
            } else if (c == ']') {
                if (starts_with(p, s.end, "]]>")) {
                    return fail(ErrorKind::InvalidCharacterData, at(s, p));
                }
                ++p;
            } else {
                s.p = p;
                if (!step_char(s)) return false;
                p = s.p;
            }
        }
        s.p = p;
        add_text(at(s, start), at_end(s, p),
                 std::string_view(start, static_cast<std::size_t>(p - start)), has_cr, s.doc);
        return true;
    }

    // Scans plain text (comment, PI, CDATA) up to a terminator; checks the
    // characters. Returns the position of the terminator.
    bool scan_plain(Source& s, std::string_view terminator, const char*& stop, bool& has_cr) {
        const char* p = s.p;
        has_cr = false;
        for (;;) {
            while (p < s.end && !TABLES.plain_special[static_cast<unsigned char>(*p)] &&
                   *p != terminator[0]) {
                ++p;
            }
            if (p >= s.end) return fail_eof();
            if (*p == terminator[0]) {
                if (starts_with(p, s.end, terminator)) break;
                ++p;
                continue;
            }
            if (*p == '\r') {
                has_cr = true;
                ++p;
                continue;
            }
            Source tmp = s;
            tmp.p = p;
            if (!step_char(tmp)) return false;
            p = tmp.p;
        }
        stop = p;
        return true;
    }

    std::string_view plain_text(std::string_view raw, bool has_cr) {
        if (!has_cr) return raw;
        scratch_.clear();
        append_normalised_newlines(scratch_, raw);
        return impl_->strings.store(scratch_);
    }

    bool parse_cdata(Source& s) {
        const char* lt = s.p;
        s.p += 9;  // "<![CDATA["
        const char* stop = nullptr;
        bool has_cr = false;
        if (!scan_plain(s, "]]>", stop, has_cr)) return false;
        std::string_view raw(s.p, static_cast<std::size_t>(stop - s.p));
        s.p = stop + 3;
        add_text(at(s, lt), at_end(s, s.p), raw, has_cr);
        return true;
    }

    // "<!--" ... "-->"; a comment node when keep is true.
    bool parse_comment(Source& s, bool keep) {
        const char* lt = s.p;
        s.p += 4;
        const char* stop = nullptr;
        bool has_cr = false;
        if (!scan_plain(s, "--", stop, has_cr)) return false;
        // [15] Comment: "--" must not occur inside; the first "--" ends it.
        if (stop + 2 >= s.end) return fail_eof();
        if (stop[2] != '>') return fail(ErrorKind::InvalidComment, at(s, lt));
        std::string_view raw(s.p, static_cast<std::size_t>(stop - s.p));
        s.p = stop + 3;
        if (!keep) return true;
        if (!flush_text()) return false;
        if (!check_node_limit(1)) return false;
        if (handler_ != nullptr) {
            ++nodes_read_;
            handler_->comment(plain_text(raw, has_cr));
            return true;
        }
        const auto index = static_cast<std::uint32_t>(impl_->texts.size());
        impl_->texts.push_back(plain_text(raw, has_cr));
        add_node(NodeType::Comment, current_parent(), Range{at(s, lt), at_end(s, s.p)}, index);
        return true;
    }

    bool parse_pi(Source& s, bool keep) {
        const char* lt = s.p;
        s.p += 2;
        std::string_view target;
        if (!read_name(s, target)) return false;
        // [17] PITarget excludes every case form of "xml".
        if (equals_ascii_ci(target, "xml"))
            return fail(ErrorKind::UnexpectedDeclaration, at(s, lt));
        std::string_view data;
        if (starts_with(s.p, s.end, "?>")) {
            s.p += 2;
        } else {
            if (s.p >= s.end) return fail_eof();
            if (!skip_spaces(s)) return fail(ErrorKind::InvalidString, at(s, s.p), "?>");
            const char* stop = nullptr;
            bool has_cr = false;
            if (!scan_plain(s, "?>", stop, has_cr)) return false;
            data = plain_text(std::string_view(s.p, static_cast<std::size_t>(stop - s.p)), has_cr);
            s.p = stop + 2;
        }
        if (!keep) return true;
        if (!flush_text()) return false;
        if (!check_node_limit(1)) return false;
        if (handler_ != nullptr) {
            ++nodes_read_;
            handler_->processing_instruction(target, data);
            return true;
        }
        const auto index = static_cast<std::uint32_t>(impl_->instructions.size());
        impl_->instructions.push_back(Instruction{target, data});
        add_node(NodeType::ProcessingInstruction, current_parent(),
                 Range{at(s, lt), at_end(s, s.p)}, index);
        return true;
    }

    // ---- references -----------------------------------------------------

    // A character reference "&#...;" at s.p; appends the character to out.
    bool parse_char_ref(Source& s, char32_t& cp) {
        const char* amp = s.p;
        const char* p = s.p + 2;
        std::uint32_t value = 0;
        bool any = false;
        if (p < s.end && *p == 'x') {
            ++p;
            while (p < s.end) {
                const char c = *p;
                int d;
                if (c >= '0' && c <= '9') {
                    d = c - '0';
                } else if (c >= 'a' && c <= 'f') {
                    d = c - 'a' + 10;
                } else if (c >= 'A' && c <= 'F') {
                    d = c - 'A' + 10;
                } else {
                    break;
                }
                value =
                    std::min<std::uint32_t>(value * 16 + static_cast<std::uint32_t>(d), 0x110000);
                any = true;
                ++p;
            }
        } else {
            while (p < s.end && *p >= '0' && *p <= '9') {
                value = std::min<std::uint32_t>(value * 10 + static_cast<std::uint32_t>(*p - '0'),
                                                0x110000);
                any = true;
                ++p;
            }
        }
        if (p >= s.end && any) return fail_eof();
        if (!any || *p != ';') return fail(ErrorKind::MalformedEntityReference, at(s, amp));
        cp = value;
        if (!is_xml_char(cp)) return fail(ErrorKind::NonXmlChar, at(s, amp), chars::show_char(cp));
        s.p = p + 1;
        return true;
    }

    // "&name;" at s.p: the name; s.p after the ';'.
    bool parse_entity_name(Source& s, std::string_view& name) {
        const char* amp = s.p;
        ++s.p;
        if (s.p >= s.end) return fail_eof();
        const auto b = static_cast<unsigned char>(*s.p);
        if (b < 0x80 && !(TABLES.name[b] & NAME_START)) {
            return fail(ErrorKind::MalformedEntityReference, at(s, amp));
        }
        Source probe = s;
        if (!read_name(probe, name)) {
            if (error_->kind == ErrorKind::InvalidName) {
                return fail(ErrorKind::MalformedEntityReference, at(s, amp));
            }
            return false;
        }
        if (probe.p >= probe.end) return fail_eof();
        if (*probe.p != ';') return fail(ErrorKind::MalformedEntityReference, at(s, amp));
        s.p = probe.p + 1;
        return true;
    }

    static char predefined(std::string_view name) {
        if (name == "lt") return '<';
        if (name == "gt") return '>';
        if (name == "amp") return '&';
        if (name == "apos") return '\'';
        if (name == "quot") return '"';
        return 0;
    }

    // Looks a declared entity up and accounts for its expansion.
    bool enter_entity(const Source& s, const char* amp, std::string_view name, Entity*& entity,
                      bool parameter = false) {
        auto& table = parameter ? parameter_entities_ : entities_;
        auto it = table.find(name);
        if (it == table.end() || it->second.external) {
            return fail(ErrorKind::UnknownEntityReference, at(s, amp), name);
        }
        entity = &it->second;
        if (entity->in_use || entity_depth_ >= options_.entity_depth_limit ||
            entity_depth_ >= HARD_ENTITY_DEPTH) {
            return fail(ErrorKind::EntityReferenceLoop, at(s, amp));
        }
        expanded_bytes_ += entity->value.size() + 1;
        if (expanded_bytes_ > options_.entity_expansion_limit) {
            return fail(ErrorKind::EntityExpansionLimitReached, at(s, amp));
        }
        return true;
    }

    bool parse_reference_in_content(Source& s) {
        const char* amp = s.p;
        if (starts_with(s.p, s.end, "&#")) {
            char32_t cp;
            if (!parse_char_ref(s, cp)) return false;
            scratch_.clear();
            utf8::append(scratch_, cp);
            add_text(at(s, amp), at_end(s, s.p), scratch_, false, false, true);
            return true;
        }
        std::string_view name;
        if (!parse_entity_name(s, name)) return false;
        if (const char c = predefined(name)) {
            add_text(at(s, amp), at_end(s, s.p), std::string_view(&c, 1), false, false, true);
            return true;
        }
        Entity* entity = nullptr;
        if (!enter_entity(s, amp, name, entity)) return false;
        if (entity->plain) {
            add_text(at(s, amp), at_end(s, s.p), entity->value, false);
            return true;
        }
        Source inner{entity->value.data(), entity->value.data() + entity->value.size(), false,
                     s.doc ? at(s, amp) : s.ref_start, s.doc ? at(s, s.p) : s.ref_end};
        entity->in_use = true;
        ++entity_depth_;
        const bool ok = parse_content(inner);
        --entity_depth_;
        entity->in_use = false;
        return ok;
    }

    // Appends the normalised value of an entity's replacement text inside an
    // attribute value ([3.3.3] Attribute-Value Normalization).
    bool expand_in_attribute(const Source& s, const char* amp, std::string_view name,
                             std::string& out) {
        Entity* entity = nullptr;
        if (!enter_entity(s, amp, name, entity)) return false;
        Source inner{entity->value.data(), entity->value.data() + entity->value.size(), false,
                     s.doc ? at(s, amp) : s.ref_start, s.doc ? at(s, amp) : s.ref_end};
        entity->in_use = true;
        ++entity_depth_;
        const bool ok = normalise_attribute(inner, 0, out);
        --entity_depth_;
        entity->in_use = false;
        return ok;
    }

    // Normalises attribute-value text up to the quote (0: to the end) into out.
    bool normalise_attribute(Source& s, char quote, std::string& out) {
        while (s.p < s.end) {
            const char c = *s.p;
            if (c == quote) return true;
            switch (c) {
                case '<':
                    return fail(ErrorKind::InvalidAttributeValue, at(s, s.p));
                case '\r':
                    out.push_back(' ');
                    ++s.p;
                    if (s.p < s.end && *s.p == '\n') ++s.p;
                    break;
                case '\n':
                case '\t':
                    out.push_back(' ');
                    ++s.p;
                    break;
                case '&': {
                    const char* amp = s.p;
                    if (starts_with(s.p, s.end, "&#")) {
                        char32_t cp;
                        if (!parse_char_ref(s, cp)) return false;
                        utf8::append(out, cp);
                        break;
                    }
                    std::string_view name;
                    if (!parse_entity_name(s, name)) return false;
                    if (const char pc = predefined(name)) {
                        out.push_back(pc);
                        break;
                    }
                    if (!expand_in_attribute(s, amp, name, out)) return false;
                    break;
                }
                default: {
                    const auto b = static_cast<unsigned char>(c);
                    if (b < 0x20 || b >= 0x80) {
                        const char* start = s.p;
                        if (!step_char(s)) return false;
                        out.append(start, s.p);
                    } else {
                        out.push_back(c);
                        ++s.p;
                    }
                }
            }
        }
        if (quote != 0) return fail_eof();
        return true;
    }

    // AttValue at s.p (the opening quote). Sets the value and the raw range.
    bool parse_att_value(Source& s, std::string_view& value, Range& raw) {
        if (s.p >= s.end) return fail_eof();
        const char quote = *s.p;
        if (quote != '"' && quote != '\'') {
            return fail(ErrorKind::InvalidCharMultiple, at(s, s.p), "a quote", found(s, s.p));
        }
        ++s.p;
        const char* start = s.p;
        const char* p = s.p;
        while (p < s.end && !TABLES.attr_special[static_cast<unsigned char>(*p)]) ++p;
        if (p < s.end && *p == quote) {
            value = std::string_view(start, static_cast<std::size_t>(p - start));
            raw = Range{at(s, start), at_end(s, p)};
            s.p = p + 1;
            return true;
        }
        scratch_.assign(start, p);
        s.p = p;
        if (!normalise_attribute(s, quote, scratch_)) return false;
        value = impl_->strings.store(scratch_);
        raw = Range{at(s, start), at_end(s, s.p)};
        ++s.p;
        return true;
    }

    // ---- elements -------------------------------------------------------

    // The binding of a prefix in scope, or null.
    const ActiveBinding* find_binding(std::string_view prefix) const {
        const auto it = newest_binding_.find(prefix);
        return it == newest_binding_.end() ? nullptr : &active_[it->second];
    }

    void bind(std::string_view prefix, std::uint32_t uri, std::uint32_t depth) {
        const auto index = static_cast<std::uint32_t>(active_.size());
        auto [it, added] = newest_binding_.try_emplace(prefix, index);
        active_.push_back(ActiveBinding{prefix, uri, depth, added ? NO_BINDING : it->second});
        it->second = index;
    }

    // Drops the bindings made since `mark`, newest first.
    void unbind(std::uint32_t mark) {
        while (active_.size() > mark) {
            const ActiveBinding& b = active_.back();
            if (b.shadowed == NO_BINDING) {
                newest_binding_.erase(b.prefix);
            } else {
                newest_binding_[b.prefix] = b.shadowed;
            }
            active_.pop_back();
        }
    }

    bool resolve_prefix(std::string_view prefix, std::size_t offset, std::uint32_t& uri) {
        if (prefix == "xml") {
            uri = 1;
            return true;
        }
        const ActiveBinding* b = find_binding(prefix);
        if (b == nullptr || b->uri == 0) {
            return fail(ErrorKind::UnknownNamespace, offset, prefix);
        }
        uri = b->uri;
        return true;
    }

    std::uint32_t uri_id(std::string_view uri) {
        if (uri.empty()) return 0;
        auto [it, added] =
            uri_ids_.try_emplace(uri, static_cast<std::uint32_t>(impl_->uris.size()));
        if (added) impl_->uris.push_back(uri);
        return it->second;
    }

    bool parse_start_tag(Source& s) {
        const char* lt = s.p;
        ++s.p;
        std::string_view qname, prefix, local;
        if (!read_qname(s, qname, prefix, local)) return false;
        if (!flush_text()) return false;
        if (stack_.size() >= options_.depth_limit) {
            return fail(ErrorKind::DepthLimitReached, at(s, lt));
        }
        attrs_.clear();
        bool empty = false;
        for (;;) {
            const bool had_space = skip_spaces(s);
            if (s.p >= s.end) return fail_eof();
            if (*s.p == '>') {
                ++s.p;
                break;
            }
            if (*s.p == '/') {
                ++s.p;
                if (s.p >= s.end) return fail_eof();
                if (*s.p != '>')
                    return fail(ErrorKind::InvalidChar, at(s, s.p), ">", found(s, s.p));
                ++s.p;
                empty = true;
                break;
            }
            if (!had_space) {
                return fail(ErrorKind::InvalidCharMultiple, at(s, s.p), "'/' or '>'",
                            found(s, s.p));
            }
            if (attrs_.size() >= options_.attributes_limit) {
                return fail(ErrorKind::AttributesPerElementLimitReached, at(s, s.p));
            }
            RawAttr a;
            const char* name_start = s.p;
            if (!read_qname(s, a.qname, a.prefix, a.local)) return false;
            skip_spaces(s);
            if (s.p >= s.end) return fail_eof();
            if (*s.p != '=') return fail(ErrorKind::InvalidChar, at(s, s.p), "=", found(s, s.p));
            ++s.p;
            skip_spaces(s);
            if (!parse_att_value(s, a.value, a.value_range)) return false;
            a.range = Range{at(s, name_start), at_end(s, s.p)};
            attrs_.push_back(a);
        }
        const std::size_t tag_end = at_end(s, s.p);
        const std::size_t start = at(s, lt);

        // Namespace declarations.
        std::uint32_t scope = stack_.empty() ? 0 : stack_.back().scope;
        std::uint32_t ns_begin = impl_->scopes[scope].begin;
        std::uint32_t ns_count = impl_->scopes[scope].count;
        const auto depth = static_cast<std::uint32_t>(stack_.size());
        const auto bindings_mark = static_cast<std::uint32_t>(active_.size());
        decls_.clear();
        std::size_t attr_count = 0;
        for (const RawAttr& a : attrs_) {
            std::string_view decl_prefix;
            if (a.prefix.empty() && a.local == "xmlns") {
                decl_prefix = {};
            } else if (a.prefix == "xmlns") {
                decl_prefix = a.local;
            } else {
                ++attr_count;
                continue;
            }
            const std::size_t where = a.range.start;
            if (decl_prefix == "xmlns") return fail(ErrorKind::InvalidElementNamePrefix, where);
            if (decl_prefix == "xml") {
                if (a.value != XML_NAMESPACE) return fail(ErrorKind::InvalidXmlPrefixUri, where);
            } else if (a.value == XML_NAMESPACE) {
                return fail(ErrorKind::UnexpectedXmlUri, where);
            }
            if (a.value == XMLNS_NAMESPACE) return fail(ErrorKind::UnexpectedXmlnsUri, where);
            if (const ActiveBinding* b = find_binding(decl_prefix); b && b->depth == depth) {
                return fail(ErrorKind::DuplicatedNamespace, where, decl_prefix);
            }
            if (decls_.size() >= options_.namespaces_limit) {
                return fail(ErrorKind::NamespaceDeclarationsLimitReached, where);
            }
            const std::uint32_t decl_uri = uri_id(a.value);
            // uris also holds "" and the XML namespace.
            if (impl_->uris.size() - 2 > MAX_UNIQUE_NAMESPACES) {
                return fail(ErrorKind::NamespacesLimitReached, where);
            }
            decls_.push_back(NamespaceBinding{decl_prefix, a.value});
            bind(decl_prefix, decl_uri, depth);
        }
        if (!decls_.empty()) {
            auto& all = impl_->namespaces;
            const auto new_begin = static_cast<std::uint32_t>(all.size());
            if (all.size() + decls_.size() + ns_count > namespace_entries_limit_) {
                return fail(ErrorKind::NamespacesLimitReached, start);
            }
            all.insert(all.end(), decls_.begin(), decls_.end());
            for (std::uint32_t i = 0; i < ns_count; ++i) {
                const NamespaceBinding b = all[ns_begin + i];
                // Redeclared here when the prefix's newest binding is the
                // element's own.
                if (find_binding(b.prefix)->depth == depth) continue;
                all.push_back(b);
            }
            ns_begin = new_begin;
            ns_count = static_cast<std::uint32_t>(all.size() - new_begin);
            if (ns_count > options_.namespaces_limit) {
                return fail(ErrorKind::NamespacesInScopeLimitReached, start);
            }
            scope = static_cast<std::uint32_t>(impl_->scopes.size());
            impl_->scopes.push_back(Scope{ns_begin, ns_count});
        }

        // The element's own name.
        if (prefix == "xmlns") return fail(ErrorKind::InvalidElementNamePrefix, start);
        std::uint32_t uri = 0;
        if (prefix.empty()) {
            if (const ActiveBinding* b = find_binding({})) uri = b->uri;
        } else if (!resolve_prefix(prefix, start, uri)) {
            return false;
        }

        if (!check_node_limit(1 + attr_count)) return false;
        if (attributes_read_ + attr_count > UINT32_MAX) {
            return fail(ErrorKind::AttributesLimitReached, start);
        }

        // Attributes (declarations are not attributes here).
        if (handler_ != nullptr) tag_attributes_.clear();
        auto& out = handler_ != nullptr ? tag_attributes_ : impl_->attributes;
        const auto attr_begin = static_cast<std::uint32_t>(out.size());
        for (const RawAttr& a : attrs_) {
            if ((a.prefix.empty() && a.local == "xmlns") || a.prefix == "xmlns") continue;
            Attribute attr;
            if (!a.prefix.empty()) {
                std::uint32_t attr_uri = 0;
                if (!resolve_prefix(a.prefix, a.range.start, attr_uri)) {
                    return false;
                }
                attr.namespace_uri = impl_->uris[attr_uri];
            }
            attr.prefix = a.prefix;
            attr.local_name = a.local;
            attr.value = a.value;
            attr.range = a.range;
            attr.value_range = a.value_range;
            out.push_back(attr);
        }
        // Unique attribute names, as written and as expanded names.
        const std::size_t n = out.size() - attr_begin;
        if (const Attribute* dup = duplicate_attribute(out.data() + attr_begin, n)) {
            const RawAttr* raw = find_raw(*dup);
            return fail(ErrorKind::DuplicatedAttribute, raw->range.start, raw->qname);
        }
        attributes_read_ += n;

        if (handler_ != nullptr) {
            ++nodes_read_;
            StartTag tag;
            tag.namespace_uri = impl_->uris[uri];
            tag.prefix = prefix;
            tag.local_name = qname.substr(prefix.empty() ? 0 : prefix.size() + 1);
            tag.name_id = name_id(qname, prefix.size(), uri);
            tag.attributes = std::span<const Attribute>(out.data() + attr_begin, n);
            tag.namespaces =
                std::span<const NamespaceBinding>(impl_->namespaces.data() + ns_begin, ns_count);
            tag.scope_id = scope;
            tag.range = Range{start, tag_end};
            handler_->start_element(tag);
            if (empty) {
                handler_->end_element();
                unbind(bindings_mark);
            } else {
                stack_.push_back(OpenElement{0, qname, scope, bindings_mark});
            }
            return true;
        }

        const auto elem_index = static_cast<std::uint32_t>(impl_->elements.size());
        ElementRec& e = impl_->elements.emplace_back();
        e.name = name_id(qname, prefix.size(), uri);
        e.attr_begin = attr_begin;
        e.scope = scope;
        e.set_start_tag_end(tag_end);
        const NodeId id = add_node(NodeType::Element, current_parent(),
                                   Range{start, empty ? tag_end : start}, elem_index);
        if (empty) {
            unbind(bindings_mark);
        } else {
            stack_.push_back(OpenElement{id, qname, scope, bindings_mark});
        }
        return true;
    }

    // The first attribute whose name, as written or as expanded name, an
    // earlier one already has; null when the names are unique. Small tags
    // compare every pair; larger ones go through two open-addressing tables of
    // attribute indices, reused from tag to tag.
    const Attribute* duplicate_attribute(const Attribute* first, std::size_t n) {
        if (n <= 32) {
            for (std::size_t i = 1; i < n; ++i) {
                for (std::size_t j = 0; j < i; ++j) {
                    if (first[i].local_name == first[j].local_name &&
                        (first[i].prefix == first[j].prefix ||
                         first[i].namespace_uri == first[j].namespace_uri)) {
                        return &first[i];
                    }
                }
            }
            return nullptr;
        }
        std::size_t size = 64;
        while (size < 2 * n) size *= 2;
        const std::size_t mask = size - 1;
        written_slots_.assign(size, EMPTY_SLOT);
        expanded_slots_.assign(size, EMPTY_SLOT);
        const std::hash<std::string_view> hash;
        // Inserts attribute i under its key; whether an earlier one has it.
        auto seen = [&](std::vector<std::uint32_t>& slots, std::uint32_t i,
                        std::string_view Attribute::*other) {
            std::size_t h = (hash(first[i].local_name) * 31 + hash(first[i].*other)) & mask;
            for (;; h = (h + 1) & mask) {
                const std::uint32_t j = slots[h];
                if (j == EMPTY_SLOT) {
                    slots[h] = i;
                    return false;
                }
                if (first[j].local_name == first[i].local_name &&
                    first[j].*other == first[i].*other) {
                    return true;
                }
            }
        };
        for (std::uint32_t i = 0; i < n; ++i) {
            if (seen(written_slots_, i, &Attribute::prefix) ||
                seen(expanded_slots_, i, &Attribute::namespace_uri)) {
                return &first[i];
            }
        }
        return nullptr;
    }

    // The record of an element name with its namespace, shared by all
    // elements that have both: an open-addressing table of record indices.
    std::uint32_t name_id(std::string_view qname, std::size_t prefix_size, std::uint32_t uri) {
        auto& names = impl_->names;
        if (2 * (names.size() + 1) > name_slots_.size()) {
            std::vector<std::uint32_t> slots(std::max<std::size_t>(64, 2 * name_slots_.size()),
                                             EMPTY_SLOT);
            for (std::uint32_t i = 0; i < names.size(); ++i) {
                std::size_t h = name_hash(names[i].qualified(), names[i].uri) & (slots.size() - 1);
                while (slots[h] != EMPTY_SLOT) h = (h + 1) & (slots.size() - 1);
                slots[h] = i;
            }
            name_slots_ = std::move(slots);
        }
        const std::size_t mask = name_slots_.size() - 1;
        for (std::size_t h = name_hash(qname, uri) & mask;; h = (h + 1) & mask) {
            const std::uint32_t i = name_slots_[h];
            if (i == EMPTY_SLOT) {
                name_slots_[h] = static_cast<std::uint32_t>(names.size());
                names.push_back(NameRec{qname.data(), static_cast<std::uint32_t>(qname.size()),
                                        static_cast<std::uint32_t>(prefix_size), uri});
                return name_slots_[h];
            }
            if (names[i].uri == uri && names[i].qualified() == qname) return i;
        }
    }

    static std::size_t name_hash(std::string_view qname, std::uint32_t uri) {
        return std::hash<std::string_view>{}(qname) ^ (uri * std::size_t{0x9E3779B97F4A7C15});
    }

    const RawAttr* find_raw(const Attribute& a) const {
        for (const RawAttr& r : attrs_) {
            if (r.range == a.range) return &r;
        }
        return &attrs_.front();
    }

    bool parse_end_tag(Source& s, std::size_t floor) {
        const char* lt = s.p;
        if (stack_.size() <= floor) {
            if (!s.doc) return fail(ErrorKind::UnexpectedEntityCloseTag, at(s, lt));
            return fail(ErrorKind::UnknownToken, at(s, lt));
        }
        s.p += 2;
        std::string_view qname;
        if (!read_end_name(s, stack_.back().qname, qname)) return false;
        skip_spaces(s);
        if (s.p >= s.end) return fail_eof();
        if (*s.p != '>') return fail(ErrorKind::InvalidChar, at(s, s.p), ">", found(s, s.p));
        ++s.p;
        const OpenElement& open = stack_.back();
        if (qname != open.qname) {
            return fail(ErrorKind::UnexpectedCloseTag, at(s, lt), open.qname, qname);
        }
        if (!flush_text()) return false;
        if (handler_ != nullptr) {
            handler_->end_element();
        } else {
            impl_->nodes[open.id].set_end(at_end(s, s.p));
        }
        unbind(open.bindings_mark);
        stack_.pop_back();
        return true;
    }

    // Content: from the root start tag until the root closes (document), or
    // the whole replacement text of an entity.
    bool parse_content(Source& s) {
        const std::size_t floor = stack_.size();
        for (;;) {
            if (s.doc && root_seen_ && stack_.empty()) return true;
            if (s.p >= s.end) {
                if (s.doc) {
                    if (!stack_.empty()) return fail(ErrorKind::UnclosedRootNode, text_.size());
                    return true;
                }
                if (stack_.size() != floor) {
                    return fail(ErrorKind::UnexpectedEntityCloseTag, s.ref_start);
                }
                return true;
            }
            const char c = *s.p;
            if (c == '<') {
                if (s.p + 1 >= s.end) return fail_eof();
                const char n = s.p[1];
                if (n == '/') {
                    if (!parse_end_tag(s, floor)) return false;
                } else if (n == '!') {
                    if (starts_with(s.p, s.end, "<!--")) {
                        if (!parse_comment(s, true)) return false;
                    } else if (starts_with(s.p, s.end, "<![CDATA[")) {
                        if (!parse_cdata(s)) return false;
                    } else if (s.end - s.p < 9 && std::string_view("<![CDATA[")
                                                      .starts_with(std::string_view(s.p, s.end))) {
                        return fail_eof();
                    } else {
                        return fail(ErrorKind::UnknownToken, at(s, s.p));
                    }
                } else if (n == '?') {
                    if (!parse_pi(s, true)) return false;
                } else {
                    root_seen_ = true;
                    if (!parse_start_tag(s)) return false;
                }
            } else if (c == '&') {
                if (!parse_reference_in_content(s)) return false;
            } else {
                if (!parse_char_data(s)) return false;
            }
        }
    }

    // ---- prolog, document type declaration ------------------------------

    bool expect(Source& s, std::string_view what) {
        if (starts_with(s.p, s.end, what)) {
            s.p += what.size();
            return true;
        }
        if (static_cast<std::size_t>(s.end - s.p) < what.size() &&
            what.starts_with(std::string_view(s.p, s.end))) {
            return fail_eof();
        }
        return fail(ErrorKind::InvalidString, at(s, s.p), what);
    }

    bool expect_space(Source& s) {
        if (s.p >= s.end) return fail_eof();
        if (!skip_spaces(s)) {
            return fail(ErrorKind::InvalidCharMultiple, at(s, s.p), "a whitespace", found(s, s.p));
        }
        return true;
    }

    bool parse_eq(Source& s) {
        skip_spaces(s);
        if (s.p >= s.end) return fail_eof();
        if (*s.p != '=') return fail(ErrorKind::InvalidChar, at(s, s.p), "=", found(s, s.p));
        ++s.p;
        skip_spaces(s);
        return true;
    }

    // A quoted literal without references; value between the quotes.
    bool parse_quoted(Source& s, std::string_view& value) {
        if (s.p >= s.end) return fail_eof();
        const char quote = *s.p;
        if (quote != '"' && quote != '\'') {
            return fail(ErrorKind::InvalidCharMultiple, at(s, s.p), "a quote", found(s, s.p));
        }
        const char* start = ++s.p;
        const void* close = std::memchr(s.p, quote, static_cast<std::size_t>(s.end - s.p));
        if (close == nullptr) return fail_eof();
        s.p = static_cast<const char*>(close);
        value = std::string_view(start, static_cast<std::size_t>(s.p - start));
        for (Source t{start, s.p, s.doc, s.ref_start, s.ref_end}; t.p < t.end;) {
            const auto b = static_cast<unsigned char>(*t.p);
            if (b < 0x20 || b >= 0x80) {
                if (!step_char(t)) return false;
            } else {
                ++t.p;
            }
        }
        ++s.p;
        return true;
    }

    // [23] XMLDecl ::= '<?xml' VersionInfo EncodingDecl? SDDecl? S? '?>'
    bool parse_xml_decl(Source& s) {
        s.p += 5;
        if (!expect_space(s)) return false;
        if (!expect(s, "version")) return false;
        if (!parse_eq(s)) return false;
        const char* vpos = s.p;
        std::string_view version;
        if (!parse_quoted(s, version)) return false;
        if (version.size() < 3 || !version.starts_with("1.") ||
            !std::all_of(version.begin() + 2, version.end(),
                         [](char c) { return c >= '0' && c <= '9'; })) {
            return fail(ErrorKind::InvalidString, at(s, vpos + 1), "1.0");
        }
        bool seen_encoding = false, seen_standalone = false;
        for (;;) {
            const bool had_space = skip_spaces(s);
            if (starts_with(s.p, s.end, "?>")) {
                s.p += 2;
                return true;
            }
            if (s.p >= s.end) return fail_eof();
            if (had_space && !seen_encoding && !seen_standalone &&
                starts_with(s.p, s.end, "encoding")) {
                s.p += 8;
                if (!parse_eq(s)) return false;
                const char* epos = s.p;
                std::string_view name;
                if (!parse_quoted(s, name)) return false;
                if (!is_enc_name(name)) return fail(ErrorKind::InvalidName, at(s, epos + 1));
                // The reader reads UTF-8 only; a text in another encoding
                // would be misread.
                if (!options_.decoded_by_caller && !equals_ascii_ci(name, "utf-8")) {
                    return fail(ErrorKind::UnsupportedEncoding, at(s, epos + 1), name);
                }
                seen_encoding = true;
            } else if (had_space && !seen_standalone && starts_with(s.p, s.end, "standalone")) {
                s.p += 10;
                if (!parse_eq(s)) return false;
                const char* spos = s.p;
                std::string_view value;
                if (!parse_quoted(s, value)) return false;
                if (value != "yes" && value != "no") {
                    return fail(ErrorKind::InvalidString, at(s, spos + 1), "yes' or 'no");
                }
                seen_standalone = true;
            } else {
                return fail(ErrorKind::InvalidString, at(s, s.p), "?>");
            }
        }
    }

    // [75] ExternalID ::= 'SYSTEM' S SystemLiteral | 'PUBLIC' S PubidLiteral S SystemLiteral
    bool parse_external_id(Source& s) {
        const char* start = s.p;
        const bool is_public = starts_with(s.p, s.end, "PUBLIC");
        s.p += 6;
        std::string_view literal;
        if (!skip_spaces(s) || s.p >= s.end || (*s.p != '"' && *s.p != '\'')) {
            if (s.p >= s.end) return fail_eof();
            return fail(ErrorKind::InvalidExternalId, at(s, start));
        }
        if (!parse_quoted(s, literal)) return false;
        if (is_public) {
            // [13] PubidChar
            for (const char c : literal) {
                const bool ok =
                    c == ' ' || c == '\r' || c == '\n' ||
                    std::isalnum(static_cast<unsigned char>(c)) ||
                    std::string_view("-'()+,./:=?;!*#@$_%").find(c) != std::string_view::npos;
                if (!ok) return fail(ErrorKind::InvalidExternalId, at(s, start));
            }
            if (!skip_spaces(s) || s.p >= s.end || (*s.p != '"' && *s.p != '\'')) {
                if (s.p >= s.end) return fail_eof();
                return fail(ErrorKind::InvalidExternalId, at(s, start));
            }
            if (!parse_quoted(s, literal)) return false;
        }
        return true;
    }

    // Reads an element type, attribute-list or notation declaration, which
    // this reader does not use, checking its tokens: the keyword, white
    // space, the declared name, then names, name tokens, quoted literals and
    // the punctuation the declaration allows, up to '>'. Parameter entity
    // references are not allowed inside declarations of the internal subset.
    bool skip_declaration(Source& s) {
        std::string_view punctuation;
        if (starts_with(s.p, s.end, "<!ELEMENT")) {
            s.p += 9;
            punctuation = "()|,?*+#";  // [45] elementdecl
        } else if (starts_with(s.p, s.end, "<!ATTLIST")) {
            s.p += 9;
            punctuation = "()|#";  // [52] AttlistDecl
        } else {
            s.p += 10;  // [82] NotationDecl
        }
        if (!expect_space(s)) return false;
        std::string_view name;
        if (!read_name(s, name)) return false;
        while (s.p < s.end) {
            const char c = *s.p;
            if (c == '>') {
                ++s.p;
                return true;
            }
            if (is_space(c)) {
                ++s.p;
            } else if (c == '"' || c == '\'') {
                const char* quote = s.p;
                std::string_view literal;
                if (!parse_quoted(s, literal)) return false;
                const std::size_t lt = literal.find('<');
                if (lt != std::string_view::npos) {
                    return fail(ErrorKind::InvalidAttributeValue, at(s, quote + 1 + lt));
                }
            } else if (punctuation.find(c) != std::string_view::npos) {
                ++s.p;
            } else {
                // A name or name token.
                const char* start = s.p;
                while (s.p < s.end) {
                    const auto b = static_cast<unsigned char>(*s.p);
                    if (b < 0x80) {
                        if (!(TABLES.name[b] & NAME_CHAR)) break;
                        ++s.p;
                    } else {
                        char32_t cp;
                        const std::size_t len = utf8::decode(s.p, s.end, cp);
                        if (len == 0 || !chars::is_name_char(cp)) break;
                        s.p += len;
                    }
                }
                if (s.p == start) return fail(ErrorKind::UnknownToken, at(s, s.p));
            }
        }
        return fail_eof();
    }

    // [9] EntityValue: character references are replaced when declared,
    // general entity references are kept for expansion at use, parameter
    // entity references are not allowed in the internal subset.
    bool parse_entity_value(Source& s, std::string_view& value) {
        if (s.p >= s.end) return fail_eof();
        const char quote = *s.p;
        ++s.p;
        std::string buf;
        while (s.p < s.end && *s.p != quote) {
            const char c = *s.p;
            if (c == '%') return fail(ErrorKind::UnknownToken, at(s, s.p));
            if (c == '&') {
                if (starts_with(s.p, s.end, "&#")) {
                    char32_t cp;
                    if (!parse_char_ref(s, cp)) return false;
                    utf8::append(buf, cp);
                } else {
                    const char* amp = s.p;
                    std::string_view name;
                    if (!parse_entity_name(s, name)) return false;
                    buf.append(amp, s.p);
                }
                continue;
            }
            if (c == '\r') {
                buf.push_back('\n');
                ++s.p;
                if (s.p < s.end && *s.p == '\n') ++s.p;
                continue;
            }
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x20 || b >= 0x80) {
                const char* start = s.p;
                if (!step_char(s)) return false;
                buf.append(start, s.p);
            } else {
                buf.push_back(c);
                ++s.p;
            }
        }
        if (s.p >= s.end) return fail_eof();
        ++s.p;
        value = impl_->strings.store(buf);
        return true;
    }

    // [70] EntityDecl
    bool parse_entity_decl(Source& s) {
        s.p += 8;  // "<!ENTITY"
        if (!expect_space(s)) return false;
        bool parameter = false;
        if (s.p < s.end && *s.p == '%') {
            parameter = true;
            ++s.p;
            if (!expect_space(s)) return false;
        }
        std::string_view name;
        if (!read_name(s, name)) return false;
        if (!expect_space(s)) return false;
        if (s.p >= s.end) return fail_eof();
        Entity entity;
        if (*s.p == '"' || *s.p == '\'') {
            if (!parse_entity_value(s, entity.value)) return false;
            entity.plain = entity.value.find_first_of("<&") == std::string_view::npos;
        } else if (starts_with(s.p, s.end, "SYSTEM") || starts_with(s.p, s.end, "PUBLIC")) {
            if (!parse_external_id(s)) return false;
            entity.external = true;
            const bool had_space = skip_spaces(s);
            if (had_space && starts_with(s.p, s.end, "NDATA")) {
                if (parameter) return fail(ErrorKind::UnknownToken, at(s, s.p));
                s.p += 5;
                if (!expect_space(s)) return false;
                std::string_view notation;
                if (!read_name(s, notation)) return false;
            }
        } else {
            return fail(ErrorKind::InvalidExternalId, at(s, s.p));
        }
        skip_spaces(s);
        if (s.p >= s.end) return fail_eof();
        if (*s.p != '>') return fail(ErrorKind::InvalidChar, at(s, s.p), ">", found(s, s.p));
        ++s.p;
        // The first declaration of a name binds; the predefined ones stay.
        if (parameter) {
            parameter_entities_.try_emplace(name, entity);
        } else if (!predefined(name)) {
            entities_.try_emplace(name, entity);
        }
        return true;
    }

    // [28b] intSubset ::= (markupdecl | DeclSep)*, up to the closing ']' of the
    // document type declaration, or the whole replacement text of a parameter
    // entity referenced between declarations.
    bool parse_markup_declarations(Source& s) {
        for (;;) {
            skip_spaces(s);
            if (s.p >= s.end) {
                if (s.doc) return fail_eof();
                return true;
            }
            if (*s.p == ']' && s.doc) return true;
            if (starts_with(s.p, s.end, "<!ENTITY")) {
                if (!parse_entity_decl(s)) return false;
            } else if (starts_with(s.p, s.end, "<!ELEMENT") ||
                       starts_with(s.p, s.end, "<!ATTLIST") ||
                       starts_with(s.p, s.end, "<!NOTATION")) {
                if (!skip_declaration(s)) return false;
            } else if (starts_with(s.p, s.end, "<!--")) {
                if (!parse_comment(s, false)) return false;
            } else if (starts_with(s.p, s.end, "<?")) {
                if (!parse_pi(s, false)) return false;
            } else if (*s.p == '%') {
                // [28a] DeclSep: a parameter entity reference. Internal ones
                // are read as declarations; external ones are never loaded.
                const char* pct = s.p;
                ++s.p;
                std::string_view name;
                if (!read_name(s, name)) return false;
                if (s.p >= s.end) return fail_eof();
                if (*s.p != ';') return fail(ErrorKind::MalformedEntityReference, at(s, pct));
                ++s.p;
                auto it = parameter_entities_.find(name);
                if (it != parameter_entities_.end() && it->second.external) continue;
                Entity* entity = nullptr;
                if (!enter_entity(s, pct, name, entity, true)) return false;
                Source inner{entity->value.data(), entity->value.data() + entity->value.size(),
                             false, s.doc ? at(s, pct) : s.ref_start,
                             s.doc ? at(s, s.p) : s.ref_end};
                entity->in_use = true;
                ++entity_depth_;
                const bool ok = parse_markup_declarations(inner);
                --entity_depth_;
                entity->in_use = false;
                if (!ok) return false;
            } else {
                return fail(ErrorKind::UnknownToken, at(s, s.p));
            }
        }
    }

    // [28] doctypedecl ::= '<!DOCTYPE' S Name (S ExternalID)? S? ('[' intSubset ']' S?)? '>'
    bool parse_doctype(Source& s) {
        s.p += 9;
        if (!expect_space(s)) return false;
        std::string_view name;
        if (!read_name(s, name)) return false;
        const bool had_space = skip_spaces(s);
        if (had_space && (starts_with(s.p, s.end, "SYSTEM") || starts_with(s.p, s.end, "PUBLIC"))) {
            if (!parse_external_id(s)) return false;
            skip_spaces(s);
        }
        if (s.p >= s.end) return fail_eof();
        if (*s.p == '[') {
            ++s.p;
            if (!parse_markup_declarations(s)) return false;
            ++s.p;  // ']'
            skip_spaces(s);
        }
        if (s.p >= s.end) return fail_eof();
        if (*s.p != '>') return fail(ErrorKind::InvalidChar, at(s, s.p), ">", found(s, s.p));
        ++s.p;
        return true;
    }

    bool parse_document() {
        auto& impl = *impl_;
        if (handler_ == nullptr) {
            // Size the arrays from the number of start tags so that they are
            // not copied while growing: each element brings about two text
            // nodes (indentation and content) in typical documents.
            const auto [elements, markup] = count_markup();
            impl.elements.reserve(elements + 1);
            impl.nodes.reserve(elements + 2 * markup + 4);
            // Every attribute has an equals sign and takes at least five bytes
            // (` a=""`): growing the attribute array by copying would hold it
            // twice for a moment. Pages reserved and never written cost no
            // memory.
            impl.attributes.reserve(std::min(count_byte('='), text_.size() / 5));
        }
        // Elements that declare namespaces copy the bindings in scope; this
        // bounds the copies by the size of the text.
        namespace_entries_limit_ = text_.size() / 2 + (1u << 16);
        if (!check_node_limit(1)) return false;
        // Offsets are kept in 40 bits; a larger text is beyond any node count
        // the reader can hold.
        if (text_.size() >= MAX_TEXT_SIZE) return fail(ErrorKind::NodesLimitReached, 0);
        add_node(NodeType::Document, NO_NODE, Range{0, text_.size()}, 0);
        impl.uris.push_back({});
        impl.uris.push_back(XML_NAMESPACE);
        impl.scopes.push_back(Scope{});
        uri_ids_.emplace(XML_NAMESPACE, 1);

        if (!options_.decoded_by_caller) {
            if (const auto wide = wide_encoding(text_)) {
                return fail(ErrorKind::UnsupportedEncoding, 0, *wide);
            }
        }
        Source s{text_.data(), text_.data() + text_.size(), true, 0, 0};
        if (starts_with(s.p, s.end, "\xEF\xBB\xBF")) s.p += 3;
        if (starts_with(s.p, s.end, "<?xml") && s.p + 5 < s.end && is_space(s.p[5])) {
            if (!parse_xml_decl(s)) return false;
        }
        bool doctype_seen = false;
        for (;;) {
            skip_spaces(s);
            if (s.p >= s.end) break;
            if (*s.p != '<') return fail(ErrorKind::UnknownToken, at(s, s.p));
            if (starts_with(s.p, s.end, "<?")) {
                if (!parse_pi(s, true)) return false;
            } else if (starts_with(s.p, s.end, "<!--")) {
                if (!parse_comment(s, true)) return false;
            } else if (starts_with(s.p, s.end, "<!DOCTYPE")) {
                if (!options_.allow_dtd) return fail(ErrorKind::DtdDetected, at(s, s.p));
                if (doctype_seen || root_seen_) return fail(ErrorKind::UnknownToken, at(s, s.p));
                doctype_seen = true;
                if (!parse_doctype(s)) return false;
            } else if (!root_seen_ && s.p + 1 < s.end && s.p[1] != '!' && s.p[1] != '/') {
                if (!parse_content(s)) return false;
            } else if (s.p + 1 >= s.end) {
                return fail_eof();
            } else {
                return fail(ErrorKind::UnknownToken, at(s, s.p));
            }
        }
        if (!root_seen_) return fail(ErrorKind::NoRootNode, text_.size());
        return true;
    }

    // Start tags, and start tags plus comments, instructions and CDATA.
    std::pair<std::size_t, std::size_t> count_markup() const {
        std::size_t elements = 0, markup = 0;
        const char* p = text_.data();
        const char* end = p + text_.size();
        while (p < end) {
            const void* lt = std::memchr(p, '<', static_cast<std::size_t>(end - p));
            if (lt == nullptr) break;
            p = static_cast<const char*>(lt) + 1;
            if (p < end && *p != '/') {
                ++markup;
                if (*p != '!' && *p != '?') ++elements;
            }
        }
        return {elements, markup};
    }

    std::size_t count_byte(char c) const {
        std::size_t count = 0;
        const char* p = text_.data();
        const char* end = p + text_.size();
        while (const void* hit = std::memchr(p, c, static_cast<std::size_t>(end - p))) {
            ++count;
            p = static_cast<const char*>(hit) + 1;
        }
        return count;
    }

    void build_line_table() {
        if (text_.size() > UINT32_MAX) return;
        const char* p = text_.data();
        const char* end = p + text_.size();
        while (p < end) {
            const void* nl = std::memchr(p, '\n', static_cast<std::size_t>(end - p));
            if (nl == nullptr) break;
            p = static_cast<const char*>(nl) + 1;
            impl_->line_starts.push_back(static_cast<std::uint32_t>(p - text_.data()));
        }
    }
};

}  // namespace

namespace {

// Runs a parse. The tree's arrays grow with the input; running out of memory
// is an answer for this text, not a failure of the caller.
template <typename Result, typename Run>
std::expected<Result, Error> out_of_memory_answered(Run run) {
    try {
        return run();
    } catch (const std::bad_alloc&) {
        return std::unexpected(
            Error{ErrorKind::OutOfMemory, std::string(OUT_OF_MEMORY), TextPos{}});
    } catch (const std::length_error&) {
        return std::unexpected(
            Error{ErrorKind::OutOfMemory, std::string(OUT_OF_MEMORY), TextPos{}});
    }
}

}  // namespace

std::expected<void, Error> read_events(std::string_view text, Handler& handler,
                                       const Options& options) {
    return out_of_memory_answered<void>([&]() -> std::expected<void, Error> {
        Parser parser(text, options, &handler);
        auto impl = parser.run();
        if (!impl) return std::unexpected(std::move(impl).error());
        return {};
    });
}

std::expected<Document, Error> Document::parse(std::string_view text, const Options& options) {
    return out_of_memory_answered<Document>([&]() -> std::expected<Document, Error> {
        Parser parser(text, options);
        auto impl = parser.run();
        if (!impl) return std::unexpected(std::move(impl).error());
        return Document(std::move(*impl));
    });
}

}  // namespace tovik_xmltree
