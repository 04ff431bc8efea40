#pragma once

// Syntax tree of the editor's text, kept up to date edit by edit, and the
// highlight captures over a byte range.

#include <tovik_ui/editor/buffer.hpp>
#include <tovik_ui/editor/language.hpp>

#include <tree_sitter/api.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace tovik_ui::editor {

// One replacement in byte offsets, with the rows and byte columns of its ends
// (start and old end in the text before, new end in the text after).
struct TreeEdit {
    std::size_t start = 0, old_end = 0, new_end = 0;
    TSPoint start_point{}, old_end_point{}, new_end_point{};
};

struct Capture {
    std::size_t start = 0, end = 0;
    std::uint32_t capture = 0;  // capture id of the language's query
    std::uint32_t pattern = 0;
};

// A run of bytes coloured by one capture.
struct HighlightRun {
    std::size_t start = 0, end = 0;
    std::uint32_t capture = 0;
};

class Highlighter {
  public:
    explicit Highlighter(std::shared_ptr<const Language> language);
    ~Highlighter();
    Highlighter(const Highlighter&) = delete;
    Highlighter& operator=(const Highlighter&) = delete;

    const Language& language() const { return *language_; }
    // Parsing runs in slices of bounded time, so that a large text or one that
    // sends the parser into long error recovery never stalls the window: the
    // last complete tree (edited to follow the text) keeps colouring until a
    // new one is done. Parsing a text version gives up after PARSE_LIMIT of
    // work; the text then stays without colours until the next edit.
    static constexpr std::uint64_t PARSE_LIMIT_US = 30'000'000;
    // A text larger than this is never parsed whole: its syntax tree would
    // take several times the text's memory. The part around the bytes asked
    // for, WINDOW_MARGIN on either side widened to whole lines, is parsed on
    // its own in the frame that asks, and kept until the text changes or
    // bytes outside it are asked for. A part that nests markup deeper than
    // any invoice is not parsed (the parser takes long over it) and stays
    // without colours.
    static constexpr std::size_t WHOLE_TREE_UP_TO = std::size_t{8} << 20;
    static constexpr std::size_t WINDOW_MARGIN = 32 * 1024;

    // Starts parsing the whole text afresh.
    void parse(const TextBuffer& text);
    // Tells the tree of an edit already made to `text` and starts parsing
    // again, reusing what the edit left untouched.
    void edit(const TextBuffer& text, const TreeEdit& e);
    // Parses the smallest element around an edit on its own, so that its
    // colours are right at once while the whole text is parsed again in
    // slices (an incremental parse of a large text still costs time in
    // proportion to its size). False when there is no tree yet, the element
    // is larger than LOCAL_LIMIT bytes, or it does not parse alone without
    // errors as one element of the same extent.
    static constexpr std::size_t LOCAL_LIMIT = 64 * 1024;
    bool parse_local(const TextBuffer& text, std::size_t start, std::size_t end);
    // Parses for at most `budget_us` microseconds; true while work remains.
    bool step(const TextBuffer& text, std::uint64_t budget_us);
    bool pending() const { return pending_; }

    // A whole parse made away from the editor: a snapshot of the text and of
    // the tree edited to follow it, parsed on any thread while the editor goes
    // on, and taken back with the edits made meanwhile applied to its tree.
    class Job {
      public:
        ~Job();
        Job(const Job&) = delete;
        Job& operator=(const Job&) = delete;
        // Parses the snapshot (at most PARSE_LIMIT_US of work); safe on any
        // thread. Gives up early when the highlighter is gone.
        void run();

      private:
        friend class Highlighter;
        Job() = default;
        std::shared_ptr<const Language> language;
        TextBuffer text;
        TSTree* old_tree = nullptr;
        TSTree* tree = nullptr;  // the result, once run
        std::uint64_t version = 0;
        std::shared_ptr<std::atomic<std::size_t>> cancelled;
    };
    // A job for the text as it is now (the text must be the editor's).
    std::shared_ptr<Job> job(const TextBuffer& text) const;
    // Takes a job's tree. A tree made of an older text is edited to follow the
    // text and colours until the next job; a tree of the current text ends
    // the parsing. A job older than the last whole new text, or than a tree
    // already complete, is dropped.
    void take(Job& job);

    // The captures of nodes that meet [start, end) whose text predicates hold,
    // in the order the query cursor gives them.
    std::vector<Capture> captures(const TextBuffer& text, std::size_t start, std::size_t end) const;
    // What colours each byte of [start, end): of the captures over a byte the
    // innermost node wins, and of captures of one node the later pattern (a
    // query lists general patterns before special ones). Runs are ordered and
    // do not overlap; bytes without a capture are in none.
    std::vector<HighlightRun> runs(const TextBuffer& text, std::size_t start,
                                   std::size_t end) const;

    const TSTree* tree() const { return tree_; }

  private:
    // A part of the text parsed on its own since the last complete tree.
    struct Local {
        std::size_t start = 0, end = 0;
        TSTree* tree = nullptr;
    };
    // The part of a text too large for a whole tree that was parsed last.
    struct Window {
        std::size_t start = 0, end = 0;
        std::size_t added = 0;  // bytes put before the part to make it one element
        std::uint64_t version = 0;
        TSTree* tree = nullptr;
    };
    static bool whole(const TextBuffer& text) { return text.size() <= WHOLE_TREE_UP_TO; }
    const Window& window_over(const TextBuffer& text, std::size_t start, std::size_t end) const;
    bool holds(const TextBuffer& text, const TSQueryMatch& m, std::size_t offset) const;
    // Where the query for [start, end) of the whole tree starts: the smallest
    // node that holds the range, raised by the patterns' depth, so that every
    // pattern that captures a node in the range starts within it; the root
    // when a node above that one may be matched by a pattern, or when the
    // tree has an error (an error node may hold the range from far above).
    // The query cursor passes over each node before the range one by one:
    // from the root that is every earlier line of a long invoice.
    TSNode query_root(std::size_t start, std::size_t end) const;
    // The query cursor also passes over each node after the range one by
    // one. A node that holds far more than the range (a long invoice's root
    // element) is therefore queried child by child, when no pattern can
    // match it. No pattern can match the nodes above it either: those are
    // the ones `query_root` looked at, and the ones split before it, so none
    // starts above its children.
    static constexpr std::size_t QUERY_SPAN = 64 * 1024;
    bool splittable(TSNode node) const;
    void query_below(const TextBuffer& text, TSNode node, std::size_t start, std::size_t end,
                     std::vector<Capture>& out) const;
    void query(const TextBuffer& text, TSNode root, std::size_t offset, std::size_t start,
               std::size_t end, std::vector<Capture>& out) const;
    void drop_locals();
    static constexpr std::size_t MAX_LOCALS = 16;

    std::shared_ptr<const Language> language_;
    TSParser* parser_ = nullptr;
    TSTree* tree_ = nullptr;
    TSQueryCursor* cursor_ = nullptr;
    TSParser* local_parser_ = nullptr;
    std::vector<Local> locals_;
    mutable Window window_;
    bool pending_ = false;
    std::uint64_t spent_us_ = 0;
    // The text's version, counted up by every edit and new text; the edits
    // since the version `log_from_` (a job's tree may be older than the tree
    // here and needs them); jobs still running see their flag set once the
    // highlighter is gone or has a whole new text.
    std::uint64_t version_ = 0;
    std::uint64_t log_from_ = 0;
    std::vector<std::pair<std::uint64_t, TSInputEdit>> log_;
    std::shared_ptr<std::atomic<std::size_t>> cancelled_ =
        std::make_shared<std::atomic<std::size_t>>(0);
    void current();
};

// The row and byte column of an offset.
TSPoint point_of(const TextBuffer& text, std::size_t byte);

}  // namespace tovik_ui::editor
