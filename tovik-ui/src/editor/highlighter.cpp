#include "highlighter.hpp"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovik_ui::editor {

namespace {

const char* read_chunk(void* payload, std::uint32_t byte, TSPoint, std::uint32_t* bytes_read) {
    const auto* text = static_cast<const TextBuffer*>(payload);
    const std::string_view chunk = text->chunk_from(byte);
    *bytes_read = static_cast<std::uint32_t>(chunk.size());
    return chunk.data();
}

}  // namespace

TSPoint point_of(const TextBuffer& text, std::size_t byte) {
    const std::size_t row = text.line_of(byte);
    return TSPoint{static_cast<std::uint32_t>(row),
                   static_cast<std::uint32_t>(std::min(byte, text.size()) - text.line_start(row))};
}

Highlighter::Highlighter(std::shared_ptr<const Language> language)
    : language_(std::move(language)),
      parser_(ts_parser_new()),
      cursor_(ts_query_cursor_new()),
      local_parser_(ts_parser_new()) {
    ts_parser_set_language(parser_, language_->grammar());
    ts_parser_set_language(local_parser_, language_->grammar());
}

Highlighter::~Highlighter() {
    cancelled_->store(1);
    drop_locals();
    ts_parser_delete(local_parser_);
    if (tree_) ts_tree_delete(tree_);
    if (window_.tree) ts_tree_delete(window_.tree);
    ts_query_cursor_delete(cursor_);
    ts_parser_delete(parser_);
}

void Highlighter::drop_locals() {
    for (Local& l : locals_) ts_tree_delete(l.tree);
    locals_.clear();
}

void Highlighter::parse(const TextBuffer& text) {
    drop_locals();
    ts_parser_reset(parser_);
    if (tree_) ts_tree_delete(tree_);
    tree_ = nullptr;
    pending_ = whole(text);
    spent_us_ = 0;
    // A job of the text before cannot follow to this one: it stops early.
    ++version_;
    log_.clear();
    log_from_ = version_;
    cancelled_->store(1);
    cancelled_ = std::make_shared<std::atomic<std::size_t>>(0);
}

void Highlighter::current() {
    pending_ = false;
    log_.clear();
    log_from_ = version_;
}

void Highlighter::edit(const TextBuffer& text, const TreeEdit& e) {
    if (!whole(text)) {
        // Past the size of a whole tree, the part in view is parsed again
        // when next asked for.
        if (tree_ || pending_) parse(text);
        ++version_;
        return;
    }
    if (!tree_ && !pending_) {
        // Back under that size: the whole text is parsed afresh.
        parse(text);
        return;
    }
    // A parse under way read the text before this edit: it starts again.
    ts_parser_reset(parser_);
    pending_ = true;
    spent_us_ = 0;
    // Parts parsed alone move with the edit; one it touches is parsed again.
    std::erase_if(locals_, [&](Local& l) {
        if (e.old_end < l.start) {
            l.start = l.start - e.old_end + e.new_end;
            l.end = l.end - e.old_end + e.new_end;
            return false;
        }
        if (e.start > l.end) return false;
        ts_tree_delete(l.tree);
        return true;
    });
    const TSInputEdit input_edit{static_cast<std::uint32_t>(e.start),
                                 static_cast<std::uint32_t>(e.old_end),
                                 static_cast<std::uint32_t>(e.new_end),
                                 e.start_point,
                                 e.old_end_point,
                                 e.new_end_point};
    ++version_;
    log_.emplace_back(version_, input_edit);
    if (!tree_) return;
    ts_tree_edit(tree_, &input_edit);
}

bool Highlighter::step(const TextBuffer& text, std::uint64_t budget_us) {
    if (!pending_) return false;
    ts_parser_set_timeout_micros(parser_, budget_us);
    TSInput input{const_cast<TextBuffer*>(&text), read_chunk, TSInputEncodingUTF8};
    // A parse that ran out of time resumes where it stopped when called again
    // with the same old tree and text.
    TSTree* next = ts_parser_parse(parser_, tree_, input);
    if (!next) {
        spent_us_ += budget_us;
        if (spent_us_ < PARSE_LIMIT_US) return true;
        ts_parser_reset(parser_);
        if (tree_) ts_tree_delete(tree_);
        tree_ = nullptr;
        current();
        return false;
    }
    if (tree_) ts_tree_delete(tree_);
    tree_ = next;
    current();
    drop_locals();
    return false;
}

Highlighter::Job::~Job() {
    if (old_tree) ts_tree_delete(old_tree);
    if (tree) ts_tree_delete(tree);
}

void Highlighter::Job::run() {
    TSParser* parser = ts_parser_new();
    ts_parser_set_language(parser, language->grammar());
    ts_parser_set_timeout_micros(parser, PARSE_LIMIT_US);
    // The flag is read by the parser while it works; it is only ever set once.
    static_assert(sizeof(std::atomic<std::size_t>) == sizeof(std::size_t));
    ts_parser_set_cancellation_flag(parser, reinterpret_cast<const std::size_t*>(cancelled.get()));
    TSInput input{&text, read_chunk, TSInputEncodingUTF8};
    tree = ts_parser_parse(parser, old_tree, input);
    ts_parser_delete(parser);
}

std::shared_ptr<Highlighter::Job> Highlighter::job(const TextBuffer& text) const {
    std::shared_ptr<Job> job(new Job());
    job->language = language_;
    // Chunks are shared and the tree is copied by reference counts: the
    // snapshot costs a pointer per chunk.
    job->text = text;
    job->old_tree = tree_ ? ts_tree_copy(tree_) : nullptr;
    job->version = version_;
    job->cancelled = cancelled_;
    return job;
}

void Highlighter::take(Job& job) {
    if (!pending_ || job.version < log_from_ || job.version > version_) return;
    if (!job.tree) {
        // Parsing this version gave up: the text goes without colours until
        // the next edit, as with a parse in slices; an older version's failure
        // leaves the next job to try the text as it is now.
        if (job.version != version_) return;
        ts_parser_reset(parser_);
        if (tree_) ts_tree_delete(tree_);
        tree_ = nullptr;
        current();
        return;
    }
    TSTree* tree = std::exchange(job.tree, nullptr);
    for (const auto& [version, e] : log_)
        if (version > job.version) ts_tree_edit(tree, &e);
    // A parse in slices under way started from the tree taken out here.
    ts_parser_reset(parser_);
    spent_us_ = 0;
    if (tree_) ts_tree_delete(tree_);
    tree_ = tree;
    if (job.version != version_) return;
    current();
    drop_locals();
}

bool Highlighter::parse_local(const TextBuffer& text, std::size_t start, std::size_t end) {
    const auto& kinds = language_->local_nodes();
    if (!tree_ || kinds.empty()) return false;
    auto local = [&](TSNode n) {
        return std::find(kinds.begin(), kinds.end(), ts_node_type(n)) != kinds.end();
    };
    // The smallest such node of the edited tree around the edit.
    TSNode node = ts_node_descendant_for_byte_range(ts_tree_root_node(tree_),
                                                    static_cast<std::uint32_t>(start),
                                                    static_cast<std::uint32_t>(end));
    while (!ts_node_is_null(node) && !local(node)) node = ts_node_parent(node);
    if (ts_node_is_null(node)) return false;
    const std::size_t from = ts_node_start_byte(node), to = ts_node_end_byte(node);
    if (to > text.size() || to - from > LOCAL_LIMIT || from > start || to < end) return false;
    const std::string part = text.slice(from, to);
    ts_parser_reset(local_parser_);
    TSTree* tree = ts_parser_parse_string(local_parser_, nullptr, part.data(),
                                          static_cast<std::uint32_t>(part.size()));
    if (!tree) return false;
    const TSNode root = ts_tree_root_node(tree);
    const TSNode whole = ts_node_named_child(root, 0);
    if (ts_node_has_error(root) || ts_node_named_child_count(root) != 1 ||
        std::string_view(ts_node_type(whole)) != ts_node_type(node) ||
        ts_node_start_byte(whole) != 0 || ts_node_end_byte(whole) != part.size()) {
        ts_tree_delete(tree);
        return false;
    }
    if (locals_.size() == MAX_LOCALS) {
        ts_tree_delete(locals_.front().tree);
        locals_.erase(locals_.begin());
    }
    locals_.push_back({from, to, tree});
    return true;
}

bool Highlighter::holds(const TextBuffer& text, const TSQueryMatch& m, std::size_t offset) const {
    const auto& preds = language_->predicates();
    if (m.pattern_index >= preds.size() || preds[m.pattern_index].empty()) return true;
    auto text_of = [&](std::uint32_t capture) -> std::optional<std::string> {
        for (std::uint16_t i = 0; i < m.capture_count; ++i)
            if (m.captures[i].index == capture)
                return text.slice(offset + ts_node_start_byte(m.captures[i].node),
                                  offset + ts_node_end_byte(m.captures[i].node));
        return std::nullopt;
    };
    for (const Predicate& p : preds[m.pattern_index]) {
        const auto value = text_of(p.capture);
        if (!value) continue;  // a quantified capture that matched nothing
        bool in = false;
        if (p.other_capture) {
            in = text_of(*p.other_capture) == value;
        } else {
            in = std::find(p.values.begin(), p.values.end(), *value) != p.values.end();
        }
        const bool positive = p.kind == Predicate::Kind::Eq || p.kind == Predicate::Kind::AnyOf;
        if (in != positive) return false;
    }
    return true;
}

TSNode Highlighter::query_root(std::size_t start, std::size_t end) const {
    const TSNode root = ts_tree_root_node(tree_);
    // An error node can hold the range from far above.
    if (ts_node_has_error(root)) return root;
    TSNode top = ts_node_descendant_for_byte_range(root, static_cast<std::uint32_t>(start),
                                                   static_cast<std::uint32_t>(end));
    for (std::size_t i = 0; i < language_->pattern_depth(); ++i) {
        const TSNode parent = ts_node_parent(top);
        if (ts_node_is_null(parent)) break;
        top = parent;
    }
    // A node above it that a pattern may match could colour the whole range.
    for (TSNode n = ts_node_parent(top); !ts_node_is_null(n); n = ts_node_parent(n))
        if (language_->names(ts_node_type(n))) return root;
    return top;
}

bool Highlighter::splittable(TSNode node) const {
    return ts_node_end_byte(node) - ts_node_start_byte(node) > QUERY_SPAN &&
           !ts_node_has_error(ts_tree_root_node(tree_)) && !language_->names(ts_node_type(node));
}

void Highlighter::query_below(const TextBuffer& text, TSNode node, std::size_t start,
                              std::size_t end, std::vector<Capture>& out) const {
    if (!splittable(node)) {
        query(text, node, 0, start, end, out);
        return;
    }
    TSTreeCursor cursor = ts_tree_cursor_new(node);
    if (ts_tree_cursor_goto_first_child_for_byte(&cursor, static_cast<std::uint32_t>(start)) >= 0) {
        do {
            const TSNode child = ts_tree_cursor_current_node(&cursor);
            if (ts_node_start_byte(child) >= end) break;
            if (ts_node_end_byte(child) > start) query_below(text, child, start, end, out);
        } while (ts_tree_cursor_goto_next_sibling(&cursor));
    }
    ts_tree_cursor_delete(&cursor);
}

void Highlighter::query(const TextBuffer& text, TSNode root, std::size_t offset, std::size_t start,
                        std::size_t end, std::vector<Capture>& out) const {
    ts_query_cursor_set_byte_range(cursor_, static_cast<std::uint32_t>(start - offset),
                                   static_cast<std::uint32_t>(end - offset));
    ts_query_cursor_exec(cursor_, language_->highlight_query(), root);
    TSQueryMatch match;
    std::uint32_t index = 0;
    while (ts_query_cursor_next_capture(cursor_, &match, &index)) {
        if (!holds(text, match, offset)) {
            ts_query_cursor_remove_match(cursor_, match.id);
            continue;
        }
        const TSQueryCapture& c = match.captures[index];
        out.push_back({offset + ts_node_start_byte(c.node), offset + ts_node_end_byte(c.node),
                       c.index, match.pattern_index});
    }
}

namespace {

// What makes a part cut out of an XML text one element: before it, an
// element of its own and the start tags of the elements whose end tags it
// holds without their start; after it, the end tags of the elements it
// leaves open and of its own. Tags are found as markup is: comments, CDATA
// sections, instructions and quoted attribute values are passed over. None
// when the part nests elements deeper than MAX_DEPTH: the parser takes long
// over such markup, and no invoice nests so deep.
constexpr std::size_t MAX_DEPTH = 256;
std::optional<std::pair<std::string, std::string>> balance(std::string_view part) {
    std::vector<std::string_view> open, unopened;
    std::size_t at = 0;
    auto skip_to = [&](std::string_view end) {
        const std::size_t found = part.find(end, at);
        at = found == std::string_view::npos ? part.size() : found + end.size();
    };
    while ((at = part.find('<', at)) != std::string_view::npos) {
        const std::string_view rest = part.substr(at);
        if (rest.starts_with("<!--")) {
            skip_to("-->");
        } else if (rest.starts_with("<![CDATA[")) {
            skip_to("]]>");
        } else if (rest.starts_with("<?") || rest.starts_with("<!")) {
            skip_to(">");
        } else {
            const bool end_tag = rest.starts_with("</");
            std::size_t i = end_tag ? 2 : 1;
            const std::size_t name_start = i;
            while (i < rest.size() && !std::strchr(" \t\r\n/>", rest[i])) ++i;
            const std::string_view name = rest.substr(name_start, i - name_start);
            char quote = 0;
            while (i < rest.size() && (quote || rest[i] != '>')) {
                if (quote && rest[i] == quote)
                    quote = 0;
                else if (!quote && (rest[i] == '"' || rest[i] == '\''))
                    quote = rest[i];
                ++i;
            }
            const bool empty = i > 0 && i < rest.size() && rest[i - 1] == '/';
            at += std::min(i + 1, rest.size());
            if (name.empty() || i >= rest.size()) continue;
            if (end_tag) {
                if (!open.empty() && open.back() == name)
                    open.pop_back();
                else if (open.empty())
                    unopened.push_back(name);
            } else if (!empty) {
                open.push_back(name);
            }
            if (open.size() + unopened.size() > MAX_DEPTH) return std::nullopt;
        }
    }
    std::string before = "<_>", after;
    for (auto it = unopened.rbegin(); it != unopened.rend(); ++it)
        before += "<" + std::string(*it) + ">";
    for (auto it = open.rbegin(); it != open.rend(); ++it) after += "</" + std::string(*it) + ">";
    after += "</_>";
    return std::make_pair(std::move(before), std::move(after));
}

}  // namespace

const Highlighter::Window& Highlighter::window_over(const TextBuffer& text, std::size_t start,
                                                    std::size_t end) const {
    // A part left unparsed (nested too deep) stays without colours until the
    // text changes or bytes outside it are asked for.
    if (window_.version == version_ && window_.start <= start && end <= window_.end &&
        window_.start < window_.end)
        return window_;
    if (window_.tree) ts_tree_delete(window_.tree);
    window_ = {};
    // From a line's start and to a line's end, unless the line runs far past
    // the margin (an invoice written on one line).
    std::size_t from = start > WINDOW_MARGIN ? start - WINDOW_MARGIN : 0;
    const std::size_t line_from = text.line_start(text.line_of(from));
    from = from - line_from <= WINDOW_MARGIN ? line_from : text.char_start(from);
    std::size_t to = std::min(text.size(), end + WINDOW_MARGIN);
    const std::size_t line_to = text.line_end(text.line_of(to));
    to = line_to - to <= WINDOW_MARGIN ? line_to : text.char_start(to);
    const std::string slice = text.slice(from, to);
    const auto balanced = balance(slice);
    if (!balanced) {
        window_ = {from, std::max(to, from + 1), 0, version_, nullptr};
        return window_;
    }
    const auto& [before, after] = *balanced;
    std::string part;
    part.reserve(before.size() + slice.size() + after.size());
    part += before;
    part += slice;
    part += after;
    ts_parser_reset(local_parser_);
    TSTree* tree = ts_parser_parse_string(local_parser_, nullptr, part.data(),
                                          static_cast<std::uint32_t>(part.size()));
    window_ = {from, std::max(to, from + 1), before.size(), version_, tree};
    return window_;
}

std::vector<Capture> Highlighter::captures(const TextBuffer& text, std::size_t start,
                                           std::size_t end) const {
    std::vector<Capture> out;
    if (!whole(text)) {
        const Window& w = window_over(text, start, end);
        // Offsets in the parsed part count the opening tag put before it; the
        // arithmetic wraps below zero and back.
        if (w.tree)
            query(text, ts_tree_root_node(w.tree), w.start - w.added, std::max(start, w.start),
                  std::min(end, w.end), out);
        return out;
    }
    if (!tree_) return out;
    query_below(text, query_root(start, end), start, end, out);
    // Inside a part parsed alone its own tree speaks, not the edited old one.
    for (const Local& l : locals_) {
        if (l.end <= start || l.start >= end) continue;
        std::erase_if(out, [&](const Capture& c) { return c.start >= l.start && c.end <= l.end; });
        query(text, ts_tree_root_node(l.tree), l.start, std::max(start, l.start),
              std::min(end, l.end), out);
    }
    return out;
}

std::vector<HighlightRun> Highlighter::runs(const TextBuffer& text, std::size_t start,
                                            std::size_t end) const {
    std::vector<HighlightRun> out;
    end = std::min(end, text.size());
    if (start >= end) return out;
    auto caps = captures(text, start, end);
    // Outer nodes first, and of one node the earlier pattern first: later ones
    // paint over them.
    std::stable_sort(caps.begin(), caps.end(), [](const Capture& a, const Capture& b) {
        if (a.start != b.start) return a.start < b.start;
        if (a.end != b.end) return a.end > b.end;
        return a.pattern < b.pattern;
    });
    constexpr std::uint32_t NONE = UINT32_MAX;
    std::vector<std::uint32_t> by_byte(end - start, NONE);
    for (const Capture& c : caps) {
        const std::size_t from = std::max(c.start, start), to = std::min(c.end, end);
        for (std::size_t b = from; b < to; ++b) by_byte[b - start] = c.capture;
    }
    for (std::size_t b = 0; b < by_byte.size();) {
        std::size_t e = b + 1;
        while (e < by_byte.size() && by_byte[e] == by_byte[b]) ++e;
        if (by_byte[b] != NONE) out.push_back({start + b, start + e, by_byte[b]});
        b = e;
    }
    return out;
}

}  // namespace tovik_ui::editor
