#include <schematron_xml/document.hpp>

#include <schematron_xml/decode.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>
#include <tovik_common/fatal.hpp>
#include <tovik_xmltree/tree.hpp>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <deque>
#include <mutex>
#include <new>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace schematron_xml {

// The nodes' arena is most of a large document's memory.
static_assert(sizeof(void*) != 8 || sizeof(NodeData) == 48);

// Texts and namespace binding lists of a document. Texts live in blocks that
// never move, so views into them stay valid when the document grows.
struct Document::Storage {
    static constexpr std::size_t BLOCK = 64 * 1024;
    std::vector<std::unique_ptr<char[]>> blocks;
    char* cur = nullptr;
    std::size_t left = 0;
    // List 0 is the empty list of nodes other than elements.
    std::deque<std::vector<NamespaceBinding>> binding_lists{std::vector<NamespaceBinding>{}};

    std::string_view store(std::string_view s) {
        if (s.empty()) return {};
        if (s.size() > left) {
            const std::size_t size = std::max(BLOCK, s.size());
            blocks.push_back(std::make_unique_for_overwrite<char[]>(size));
            cur = blocks.back().get();
            left = size;
        }
        std::memcpy(cur, s.data(), s.size());
        std::string_view out(cur, s.size());
        cur += s.size();
        left -= s.size();
        return out;
    }
};

std::string Name::lexical() const {
    if (prefix) return fmt::format("{}:{}", *prefix, local);
    return std::string(local);
}

std::string XmlError::display() const { return fmt::format("XML error: {}", message); }

// Element ids grouped by name: one list, and where each name's run starts
// (by name id; the run of name n ends where the run of n + 1 starts).
struct Document::NameIndex {
    std::once_flag once;
    std::vector<std::uint32_t> starts;
    std::vector<NodeId> ids;
};

// The string values asked for, kept once per node. A node's place says where
// its value is (0: not kept); the values themselves are packed in blocks in
// the order they were first asked for, so a document whose values are few
// and short costs a few bytes a node, not a string's room for every node.
// Reading is free of locks; a value is stored under a lock. The values handed
// out share the ownership of their block (no count and no heap cell of their
// own), so a block lives until the cache and the last value handed out from
// it are gone.
struct Document::StringCache {
    static constexpr unsigned PLACE_BITS = 12;
    static constexpr std::size_t PLACES = std::size_t{1} << PLACE_BITS;
    using Places = std::array<std::atomic<std::uint32_t>, PLACES>;
    static constexpr unsigned BLOCK_BITS = 8;
    static constexpr std::size_t BLOCK = std::size_t{1} << BLOCK_BITS;
    struct Block {
        alignas(std::string) std::array<unsigned char, BLOCK * sizeof(std::string)> storage;
        std::size_t made = 0;  // values made in it, written under the lock
        // The block's own ownership, set before it is published and let go
        // by the cache's destructor.
        std::shared_ptr<Block> self;

        Block() {}  // user-provided: the storage is not zeroed first
        Block(const Block&) = delete;
        Block& operator=(const Block&) = delete;
        ~Block() {
            for (std::size_t k = 0; k < made; ++k) value(k)->~basic_string();
        }
        void* slot(std::size_t k) { return storage.data() + k * sizeof(std::string); }
        std::string* value(std::size_t k) {
            return std::launder(reinterpret_cast<std::string*>(slot(k)));
        }
    };

    // Both grow only while the document is built (one thread) and never move
    // what they hold.
    std::deque<std::unique_ptr<Places>> places;
    std::deque<std::atomic<Block*>> blocks;
    std::mutex storing;
    std::uint32_t kept = 0;  // values stored, under the lock

    StringCache() = default;
    StringCache(const StringCache&) = delete;
    StringCache& operator=(const StringCache&) = delete;
    ~StringCache() {
        for (std::atomic<Block*>& slot : blocks) {
            if (Block* block = slot.load(std::memory_order_acquire)) {
                const std::shared_ptr<Block> last = std::move(block->self);
            }
        }
    }

    void cover(std::size_t nodes) {
        while (places.size() * PLACES < nodes) places.push_back(std::make_unique<Places>());
        // There are never more values than nodes.
        while (blocks.size() * BLOCK < nodes) blocks.emplace_back(nullptr);
    }
    std::atomic<std::uint32_t>& place(NodeId id) const {
        return (*places[id >> PLACE_BITS])[id & (PLACES - 1)];
    }
    // The block and the value at a place once stored, else null.
    std::pair<Block*, std::string*> at(std::uint32_t place) const {
        if (place == 0) return {nullptr, nullptr};
        const std::uint32_t k = place - 1;
        Block* block = blocks[k >> BLOCK_BITS].load(std::memory_order_acquire);
        return {block, block->value(k & (BLOCK - 1))};
    }
    // The value of the node once it is stored, else null.
    const std::string* known(NodeId id) const {
        return at(place(id).load(std::memory_order_acquire)).second;
    }
    SharedText known_shared(NodeId id) const {
        const auto [block, value] = at(place(id).load(std::memory_order_acquire));
        if (block == nullptr) return nullptr;
        return SharedText(block->self, value);
    }
    // The value kept for the node: `fresh`, unless another thread came first.
    SharedText publish(NodeId id, std::string fresh) {
        const std::lock_guard lock(storing);
        std::atomic<std::uint32_t>& slot = place(id);
        if (const std::uint32_t stored = slot.load(std::memory_order_relaxed); stored != 0) {
            const auto [block, value] = at(stored);
            return SharedText(block->self, value);
        }
        const std::uint32_t k = kept++;
        Block* block = blocks[k >> BLOCK_BITS].load(std::memory_order_relaxed);
        if (block == nullptr) {
            auto made = std::make_shared<Block>();
            made->self = made;
            block = made.get();
            blocks[k >> BLOCK_BITS].store(block, std::memory_order_release);
        }
        std::string* value = ::new (block->slot(k & (BLOCK - 1))) std::string(std::move(fresh));
        block->made = (k & (BLOCK - 1)) + 1;
        slot.store(k + 1, std::memory_order_release);
        return SharedText(block->self, value);
    }
};

// Each node's position among its parent's children that its location step
// also matches (1 + the earlier siblings of its kind, and of its name or
// target). The children of a parent are counted in one walk the first time
// the location of one of them is asked for: counted step by step, the
// locations of a long invoice's lines would cost time growing with the square
// of their number, and counted for the whole document at once, a run whose
// only finding is on the root would walk every node for it.
struct Document::Positions {
    std::mutex lock;
    std::vector<std::uint32_t> at;  // 0: the node's siblings are not counted yet
    std::unordered_map<std::uint64_t, std::uint32_t> seen;
    std::unordered_map<std::string_view, std::uint32_t> targets;

    void count_children(const Document& doc, NodeId parent) {
        seen.clear();
        targets.clear();
        for (const NodeId kid : doc.children(parent)) {
            const NodeData& n = doc.nodes_[kid];
            const auto kind = static_cast<std::uint64_t>(n.kind) << 32;
            if (n.kind == NodeKind::ProcessingInstruction)
                at[kid] = ++targets[n.target()];
            else
                at[kid] = ++seen[n.kind == NodeKind::Element ? kind | n.name : kind];
        }
    }
};

std::uint32_t Document::position_of(NodeId id) const {
    Positions& p = *positions_;
    const std::lock_guard guard(p.lock);
    if (p.at.empty()) p.at.assign(nodes_.size(), 0);
    if (p.at[id] == 0) p.count_children(*this, *nodes_[id].parent);
    return p.at[id];
}

Document::Document()
    : storage_(std::make_unique<Storage>()),
      string_cache_(std::make_unique<StringCache>()),
      positions_(std::make_unique<Positions>()),
      name_index_(std::make_unique<NameIndex>()) {}
Document::Document(Document&&) noexcept = default;
Document& Document::operator=(Document&&) noexcept = default;
Document::~Document() = default;

namespace {

tovik_xmltree::Options reader_options() {
    tovik_xmltree::Options options;
    options.allow_dtd = true;
    options.nodes_limit = 4294967295u;
    return options;
}

// How many bytes of the text are '<' and how many '=', in one pass: sixteen
// bytes at a time where the processor has SSE2, each lane counting up to 255
// blocks before the lanes are summed.
std::pair<std::size_t, std::size_t> count_lt_and_eq(std::string_view text) {
    std::size_t lt = 0, eq = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
#if defined(__SSE2__)
    const __m128i lt_byte = _mm_set1_epi8('<');
    const __m128i eq_byte = _mm_set1_epi8('=');
    const __m128i zero = _mm_setzero_si128();
    auto lanes_sum = [](__m128i counts, __m128i zero) {
        const __m128i sums = _mm_sad_epu8(counts, zero);
        return static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
               static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
    };
    while (end - p >= 16) {
        const auto blocks = std::min<std::size_t>(static_cast<std::size_t>(end - p) / 16, 255);
        __m128i lt_counts = zero, eq_counts = zero;
        for (std::size_t i = 0; i < blocks; ++i, p += 16) {
            const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            lt_counts = _mm_sub_epi8(lt_counts, _mm_cmpeq_epi8(v, lt_byte));
            eq_counts = _mm_sub_epi8(eq_counts, _mm_cmpeq_epi8(v, eq_byte));
        }
        lt += lanes_sum(lt_counts, zero);
        eq += lanes_sum(eq_counts, zero);
    }
#endif
    for (; p < end; ++p) {
        lt += *p == '<';
        eq += *p == '=';
    }
    return {lt, eq};
}

std::optional<std::string_view> ns_or_none(std::string_view uri) {
    if (uri.empty()) return std::nullopt;
    return uri;
}

// The prefix recorded for a name in namespace `uri`: the first in-scope
// binding of that URI decides; the default namespace and no namespace give
// none; the XML namespace always gives "xml".
std::uint32_t prefix_for(std::string_view uri, std::span<const NamespaceBinding> bindings,
                         intern::HeldNames& held) {
    if (uri.empty()) return intern::NO_NAME;
    if (uri == XML_NAMESPACE) return intern::intern_name(std::nullopt, "xml");
    for (const NamespaceBinding& b : bindings) {
        if (b.uri == uri) {
            if (b.prefix.empty()) return intern::NO_NAME;
            return intern::intern_held(std::nullopt, b.prefix, held);
        }
    }
    return intern::NO_NAME;
}

}  // namespace

// Of this file only; not in the anonymous namespace because Document::Builder holds one.
namespace detail {

// The name and prefix ids of one reading, so that the pool (a lock and a
// hash over the whole namespace URI) is asked once per distinct name. The
// reader hands out each namespace URI from one place per declaration, so a
// URI is keyed by where it lives; texts living elsewhere are equal only when
// they are the same URI, and at worst a name is asked for twice.
class NameCache {
  public:
    // Names beyond the pool's cap are held by `held`, the document's.
    explicit NameCache(intern::HeldNames& held) : held_(held) {}
    std::uint32_t name(std::string_view uri, std::string_view local) {
        auto [it, fresh] = names_.try_emplace(Key{uri.data(), uri.size(), local});
        if (fresh) it->second = intern::intern_held(ns_or_none(uri), local, held_);
        return it->second;
    }
    std::uint32_t prefix(std::string_view uri, std::uint32_t list,
                         std::span<const NamespaceBinding> bindings) {
        auto [it, fresh] = prefixes_.try_emplace(Key{uri.data(), uri.size(), {}, list});
        if (fresh) {
            it->second = bindings.size() <= SCANNED_BINDINGS
                             ? prefix_for(uri, bindings, held_)
                             : prefix_for(uri, first_binding_of(uri, list, bindings), held_);
        }
        return it->second;
    }

  private:
    // Lists up to this long are scanned for a URI; longer ones get an index,
    // so that a document with thousands of bindings in scope is read in time
    // linear in its size.
    static constexpr std::size_t SCANNED_BINDINGS = 16;

    // The first binding of `uri` in a long list, as a list of it alone (none
    // when the URI is not bound there).
    std::span<const NamespaceBinding> first_binding_of(std::string_view uri, std::uint32_t list,
                                                       std::span<const NamespaceBinding> bindings) {
        auto [index, fresh] = list_indexes_.try_emplace(list);
        if (fresh) {
            for (const NamespaceBinding& b : bindings) index->second.try_emplace(b.uri, &b);
        }
        const auto found = index->second.find(uri);
        if (found == index->second.end()) return {};
        return {found->second, 1};
    }

    struct Key {
        const char* uri;
        std::size_t uri_size;
        std::string_view local;
        std::uint32_t list = 0;
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const {
            const std::size_t h = std::hash<std::string_view>{}(k.local);
            return h ^ ((reinterpret_cast<std::uintptr_t>(k.uri) + k.uri_size * 31 + k.list) *
                        0x9E3779B97F4A7C15ull);
        }
    };
    std::unordered_map<Key, std::uint32_t, KeyHash> names_;
    std::unordered_map<Key, std::uint32_t, KeyHash> prefixes_;
    std::unordered_map<std::uint32_t, std::unordered_map<std::string_view, const NamespaceBinding*>>
        list_indexes_;
    intern::HeldNames& held_;
};

}  // namespace detail

std::string_view Document::store(std::string_view text) { return storage_->store(text); }

std::uint32_t Document::add_bindings(std::vector<NamespaceBinding> bindings) {
    if (bindings.empty()) return 0;
    storage_->binding_lists.push_back(std::move(bindings));
    return static_cast<std::uint32_t>(storage_->binding_lists.size() - 1);
}

std::expected<Document, XmlError> Document::parse(std::string_view xml) {
    Document doc;
    doc.add_node(NodeData{});
    // The reader reads UTF-8 only: a text declaring another encoding (two
    // published rule files are declared ISO-8859-1) is converted first.
    if (declares_other_encoding(xml)) {
        const std::string utf8 = decode_declared(std::string(xml));
        TOVIK_TRY_VOID(doc.read_children(utf8, 0));
    } else {
        TOVIK_TRY_VOID(doc.read_children(xml, 0));
    }
    doc.finish_build();
    return doc;
}

std::expected<NodeId, XmlError> Document::append_external(std::string_view path,
                                                          std::string_view xml) {
    // What the arena holds now, to go back to when the text does not parse.
    const std::size_t nodes = nodes_.size(), children = child_ids_.size(),
                      attributes = attribute_ids_.size(), names = name_ids_.size();
    const NodeId doc_node = add_node(NodeData{});
    if (auto read = read_children(xml, doc_node); !read) {
        for (std::size_t i = names; i < name_ids_.size(); ++i)
            name_bits_[name_ids_[i] / 64] &= ~(std::uint64_t{1} << (name_ids_[i] % 64));
        name_ids_.resize(names);
        nodes_.resize(nodes);
        child_ranges_.resize(nodes);
        subtree_ends_.resize(nodes);
        element_names_.resize(nodes);
        child_ids_.resize(children);
        attribute_ids_.resize(attributes);
        return std::unexpected(std::move(read).error());
    }
    if (!first_appended_) first_appended_ = doc_node;
    finish_build();
    documents_.emplace_back(std::string(path), doc_node);
    // Positions made before cover the nodes there were then.
    positions_ = std::make_unique<Positions>();
    return doc_node;
}

// Adds one node record and its entries in the arrays beside it; the child
// range and subtree end of a node with children are set when they are done.
NodeId Document::add_node(const NodeData& data) {
    if (nodes_.size() >= 0xFFFFFFFFu) tovik_common::fatal("node arena full");
    const auto id = static_cast<NodeId>(nodes_.size());
    nodes_.push_back(data);
    child_ranges_.emplace_back();
    subtree_ends_.push_back(id);
    element_names_.push_back(data.kind == NodeKind::Element ? data.name : intern::NO_NAME);
    return id;
}

// Makes room for the nodes of a text in one step. Every node but a text
// starts with "<" or is an attribute (with its "="), and a text node stands
// before at most each of them, so this is enough unless entity references
// bring markup of their own; pages reserved and never written cost no memory.
// Where it is not enough (such entities, or a document appended later that
// does not fit into what is left), the arrays grow geometrically.
void Document::reserve_for(std::string_view xml) {
    const auto [lt, eq] = count_lt_and_eq(xml);
    const std::size_t wanted = nodes_.size() + 2 * lt + eq + 2;
    if (wanted <= nodes_.capacity()) return;
    const std::size_t capacity = std::max(wanted, nodes_.capacity() * 2);
    nodes_.reserve(capacity);
    child_ranges_.reserve(capacity);
    subtree_ends_.reserve(capacity);
    element_names_.reserve(capacity);
    child_ids_.reserve(capacity);
}

// Builds the nodes of a text under a parent as the reader reads them, and
// lays out the child and attribute lists on the way: an attribute list as its
// element is read, a child list when the last child is done. The document
// keeps no copy of the text: it stores the texts and values the nodes hold,
// and the blank texts between elements, most of a large indented document's
// text nodes, once for each run of blanks that occurs.
class Document::Builder final : public tovik_xmltree::Handler {
  public:
    Builder(Document& doc, NodeId parent) : doc_(doc), names_(doc.held_names_) {
        stack_.push_back(Frame{parent});
    }

    void start_element(const tovik_xmltree::StartTag& tag) override {
        Frame& frame = stack_.back();
        NodeData data;
        data.kind = NodeKind::Element;
        data.parent = frame.parent;
        data.sibling_index = frame.count++;
        // Elements with one scope of the reader share one stored list.
        if (tag.scope_id >= scope_lists_.size()) scope_lists_.resize(tag.scope_id + 1, NO_LIST);
        std::uint32_t& list = scope_lists_[tag.scope_id];
        if (list == NO_LIST) {
            std::vector<NamespaceBinding> copy;
            copy.reserve(tag.namespaces.size());
            for (const auto& b : tag.namespaces) copy.push_back({keep(b.prefix), keep(b.uri)});
            list = doc_.add_bindings(std::move(copy));
        }
        data.namespaces_list = list;
        const std::span<const NamespaceBinding> bindings = doc_.storage_->binding_lists[list];
        // The name and prefix ids, asked for once per name of the reader and
        // binding list.
        if (tag.name_id >= element_names_.size()) element_names_.resize(tag.name_id + 1);
        ElementName& known = element_names_[tag.name_id];
        if (known.list != list) {
            known = ElementName{list, names_.name(tag.namespace_uri, tag.local_name),
                                names_.prefix(tag.namespace_uri, list, bindings)};
            // Noted once per reading: the arena's name set only grows while
            // a text is read.
            doc_.note_name(known.name);
        }
        data.name = known.name;
        data.prefix = known.prefix;
        data.attributes_begin = static_cast<std::uint32_t>(doc_.attribute_ids_.size());
        const NodeId id = doc_.add_node(data);
        open_children_.push_back(id);
        // Attributes follow their element directly.
        for (const tovik_xmltree::Attribute& a : tag.attributes) {
            NodeData attr;
            attr.kind = NodeKind::Attribute;
            attr.parent = id;
            attr.name = names_.name(a.namespace_uri, a.local_name);
            attr.prefix = names_.prefix(a.namespace_uri, list, bindings);
            attr.text = keep(a.value);
            doc_.note_name(attr.name);
            doc_.attribute_ids_.push_back(doc_.add_node(attr));
        }
        const auto last = static_cast<NodeId>(doc_.nodes_.size() - 1);
        doc_.nodes_[id].attributes_count = last - id;
        doc_.subtree_ends_[id] = last;
        stack_.push_back(Frame{id});
    }

    void end_element() override { close(); }

    void text(std::string_view text) override { leaf(NodeKind::Text, text); }
    void comment(std::string_view text) override { leaf(NodeKind::Comment, text); }
    void processing_instruction(std::string_view target, std::string_view data) override {
        leaf(NodeKind::ProcessingInstruction, data, target);
    }

    // Closes the parent the text was read under.
    void finish() { close(); }

  private:
    static constexpr std::uint32_t NO_LIST = UINT32_MAX;
    struct Frame {
        NodeId parent;
        std::uint32_t count = 0;  // children so far
    };
    struct ElementName {
        std::uint32_t list = NO_LIST;
        std::uint32_t name = intern::NO_NAME;
        std::uint32_t prefix = intern::NO_NAME;
    };

    void leaf(NodeKind kind, std::string_view text, std::string_view target = {}) {
        Frame& frame = stack_.back();
        NodeData data;
        data.kind = kind;
        data.parent = frame.parent;
        data.sibling_index = frame.count++;
        if (kind == NodeKind::ProcessingInstruction) {
            // The target right before the data, in one stored text.
            std::string both(target);
            both += text;
            const std::string_view stored = doc_.store(both);
            data.namespaces_list = static_cast<std::uint32_t>(target.size());
            data.text = stored.substr(target.size());
        } else {
            data.text = keep(text);
        }
        open_children_.push_back(doc_.add_node(data));
    }

    // A text that lives as long as the document; a short blank one is the
    // one stored before, when there is one.
    std::string_view keep(std::string_view text) {
        static constexpr std::size_t SHORT_BLANK = 256;
        if (text.size() > SHORT_BLANK || !is_blank(text)) return doc_.store(text);
        const auto known = blanks_.find(text);
        if (known != blanks_.end()) return *known;
        const std::string_view stored = doc_.store(text);
        blanks_.insert(stored);
        return stored;
    }
    static bool is_blank(std::string_view text) {
        return std::ranges::all_of(
            text, [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; });
    }

    // All children of the innermost open node are done: its child list is
    // laid out, and its last descendant ends its subtree.
    void close() {
        const Frame& frame = stack_.back();
        doc_.child_ranges_[frame.parent] = {static_cast<std::uint32_t>(doc_.child_ids_.size()),
                                            frame.count};
        if (frame.count == 1) {
            // Most elements hold one text.
            doc_.child_ids_.push_back(open_children_.back());
            open_children_.pop_back();
        } else if (frame.count != 0) {
            doc_.child_ids_.insert(doc_.child_ids_.end(), open_children_.end() - frame.count,
                                   open_children_.end());
            open_children_.resize(open_children_.size() - frame.count);
        }
        doc_.subtree_ends_[frame.parent] = static_cast<NodeId>(doc_.nodes_.size() - 1);
        stack_.pop_back();
    }

    Document& doc_;
    detail::NameCache names_;
    // The blank texts stored so far.
    std::unordered_set<std::string_view> blanks_;
    // The open nodes, innermost last, and their children so far.
    std::vector<Frame> stack_;
    std::vector<NodeId> open_children_;
    // Per scope of the reader, the stored binding list.
    std::vector<std::uint32_t> scope_lists_;
    // Per element name of the reader, its ids with the list they were made for.
    std::vector<ElementName> element_names_;
};

std::expected<void, XmlError> Document::read_children(std::string_view xml, NodeId parent) {
    reserve_for(xml);
    Builder builder(*this, parent);
    if (auto read = tovik_xmltree::read_events(xml, builder, reader_options()); !read)
        return std::unexpected(XmlError{read.error().message()});
    builder.finish();
    return {};
}

// The sorted name list, the cache slots of the new nodes and a fresh name
// index.
void Document::finish_build() {
    std::sort(name_ids_.begin(), name_ids_.end());  // unique already (note_name)
    string_cache_->cover(nodes_.size());
    name_index_ = std::make_unique<NameIndex>();  // made again on first use
}

std::span<const NodeId> Document::elements_named(std::uint32_t name_id) const {
    NameIndex& index = *name_index_;
    std::call_once(index.once, [&] {
        // A counting sort by name id, whose range the arena's names bound.
        const std::size_t top = name_ids_.empty() ? 0 : std::size_t{name_ids_.back()} + 1;
        std::vector<std::uint32_t>& starts = index.starts;
        starts.assign(top + 1, 0);
        for (std::uint32_t name : element_names_) {
            if (name != intern::NO_NAME) ++starts[name + 1];
        }
        for (std::size_t n = 0; n < top; ++n) starts[n + 1] += starts[n];
        index.ids.resize(starts[top]);
        std::vector<std::uint32_t> next(starts.begin(), starts.end() - 1);
        for (NodeId id = 0; id < element_names_.size(); ++id) {
            const std::uint32_t name = element_names_[id];
            if (name != intern::NO_NAME) index.ids[next[name]++] = id;
        }
    });
    if (std::size_t{name_id} + 1 >= index.starts.size()) return {};
    const std::uint32_t begin = index.starts[name_id];
    return std::span<const NodeId>(index.ids).subspan(begin, index.starts[name_id + 1] - begin);
}

// Adds a name to the set of names of the arena, once.
void Document::note_name(std::uint32_t name_id) {
    if (has_name(name_id)) return;
    if (name_id / 64 >= name_bits_.size()) name_bits_.resize(name_id / 64 + 1, 0);
    name_bits_[name_id / 64] |= std::uint64_t{1} << (name_id % 64);
    name_ids_.push_back(name_id);
}

void Document::out_of_range() { tovik_common::fatal("node id out of range"); }

std::span<const NodeId> Document::attributes(NodeId id) const {
    const NodeData& n = node(id);
    if (n.kind != NodeKind::Element) return {};
    return std::span<const NodeId>(attribute_ids_).subspan(n.attributes_begin, n.attributes_count);
}

std::span<const NamespaceBinding> Document::namespaces(NodeId id) const {
    const NodeData& n = node(id);
    return storage_->binding_lists[n.kind == NodeKind::Element ? n.namespaces_list : 0];
}

std::optional<NodeId> Document::root_element() const {
    for (NodeId child : children(0)) {
        if (nodes_[child].kind == NodeKind::Element) return child;
    }
    return std::nullopt;
}

std::optional<Name> Document::name(NodeId id) const {
    const NodeData& n = node(id);
    if (n.kind != NodeKind::Element && n.kind != NodeKind::Attribute) return std::nullopt;
    intern::NameParts parts = intern::name_parts(n.name);
    Name result{parts.local, parts.ns, std::nullopt};
    if (n.prefix != intern::NO_NAME) result.prefix = intern::name_parts(n.prefix).local;
    return result;
}

std::optional<std::string_view> Document::attribute_value(NodeId element,
                                                          std::optional<std::string_view> ns,
                                                          std::string_view local) const {
    check(element);
    auto wanted = intern::lookup_name(ns, local);
    if (!wanted) return std::nullopt;
    if (nodes_[element].kind != NodeKind::Element) return std::nullopt;
    for (NodeId a : attributes(element)) {
        if (nodes_[a].name == *wanted) return nodes_[a].text;
    }
    return std::nullopt;
}

std::optional<std::string_view> Document::lookup_namespace(NodeId id,
                                                           std::string_view prefix) const {
    check(id);
    if (prefix == "xml") return XML_NAMESPACE;
    std::optional<NodeId> cur = id;
    while (cur) {
        const NodeData& n = nodes_[*cur];
        if (n.kind == NodeKind::Element) {
            for (const NamespaceBinding& b : namespaces(*cur)) {
                if (b.prefix == prefix) {
                    if (b.uri.empty()) return std::nullopt;
                    return b.uri;
                }
            }
        }
        cur = n.parent;
    }
    return std::nullopt;
}

std::optional<std::string> Document::lang(NodeId id) const {
    check(id);
    std::optional<NodeId> cur = id;
    while (cur) {
        if (nodes_[*cur].kind == NodeKind::Element) {
            if (auto value = attribute_value(*cur, XML_NAMESPACE, "lang"))
                return std::string(*value);
        }
        cur = nodes_[*cur].parent;
    }
    return std::nullopt;
}

void Document::collect_text(NodeId id, std::string& out) const {
    const NodeData& n = node(id);
    switch (n.kind) {
        case NodeKind::Document:
        case NodeKind::Element: {
            // The subtree is an id range; its text nodes in id order are in
            // document order.
            const NodeId last = subtree_end(id);
            for (NodeId k = id + 1; k <= last; ++k) {
                if (nodes_[k].kind == NodeKind::Text) out += nodes_[k].text;
            }
            break;
        }
        default:
            out += n.text;
            break;
    }
}

std::string Document::string_value(NodeId id) const {
    check(id);
    if (const std::string* known = string_cache_->known(id)) return *known;
    std::string out;
    collect_text(id, out);
    return out;
}

SharedText Document::string_value_shared(NodeId id) const {
    check(id);
    if (SharedText known = string_cache_->known_shared(id)) return known;
    std::string text;
    collect_text(id, text);
    return string_cache_->publish(id, std::move(text));
}

}  // namespace schematron_xml
