#pragma once

// The code editor's text: UTF-8 held in chunks of a few kilobytes, each with the
// offsets of its line feeds and its length in UTF-16 code units, and running
// sums over the chunks. An edit rewrites only the chunks it touches, so typing
// into a text of many megabytes costs a few kilobytes of copying; lines and
// UTF-16 offsets are found by binary search over the sums. Chunks are shared
// between copies and never changed in place, so a copy costs a pointer per
// chunk: a copy of the text can be read on another thread while the editor
// goes on.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace tovik_ui::editor {

class TextBuffer {
  public:
    TextBuffer() { assign({}); }
    explicit TextBuffer(std::string_view text) { assign(text); }
    // Reads the shared text in place: the chunks no edit has touched are parts
    // of it, and keep it as long as they last. A large document's text is not
    // held a second time by its editor.
    explicit TextBuffer(std::shared_ptr<const std::string> text);

    void assign(std::string_view text);
    // Replaces the bytes [start, end) (each lowered to the size, end raised to
    // start) with `text`.
    void replace(std::size_t start, std::size_t end, std::string_view text);

    std::size_t size() const { return byte_sums_.back(); }
    bool empty() const { return size() == 0; }
    std::string text() const { return slice(0, size()); }
    // Whether the text equals `other`, without joining the chunks.
    bool equals(std::string_view other) const;
    std::string slice(std::size_t start, std::size_t end) const;
    // The stored bytes from `byte` to the end of its chunk (empty at the end).
    std::string_view chunk_from(std::size_t byte) const;

    // Lines are separated by line feeds; a text has one line more than feeds.
    std::size_t line_count() const { return line_sums_.back() + 1; }
    // The first byte of a line (the size for lines beyond the last).
    std::size_t line_start(std::size_t line) const;
    // The byte after a line's last character, before its line feed.
    std::size_t line_end(std::size_t line) const;
    std::string line(std::size_t line) const { return slice(line_start(line), line_end(line)); }
    // The line holding `byte` (the last line for offsets at or past the end).
    std::size_t line_of(std::size_t byte) const;

    // UTF-16 code units of the whole text, and conversions between offsets.
    // A UTF-16 offset inside a surrogate pair, or a byte offset inside a
    // character, goes to the start of that character; offsets past the end go
    // to the end.
    std::size_t utf16_size() const { return utf16_sums_.back(); }
    std::size_t byte_from_utf16(std::size_t unit) const;
    std::size_t utf16_from_byte(std::size_t byte) const;
    // The start of the character that holds `byte`.
    std::size_t char_start(std::size_t byte) const;

  private:
    struct Chunk {
        // The bytes: a part of a shared text, or of the chunk's own.
        std::string_view text;
        std::string own;
        std::shared_ptr<const std::string> shared;
        std::vector<std::uint32_t> feeds;  // offsets of the line feeds in `text`
        std::size_t utf16 = 0;

        // A copy would view the original's own bytes.
        Chunk() = default;
        Chunk(const Chunk&) = delete;
        Chunk& operator=(const Chunk&) = delete;
    };
    using ChunkPtr = std::shared_ptr<const Chunk>;
    static ChunkPtr make_chunk(std::string text);
    static ChunkPtr share_chunk(const std::shared_ptr<const std::string>& whole,
                                std::string_view part);
    // Cuts `text` into chunks at character boundaries: parts of `whole` when
    // it is the text, else copies.
    static std::vector<ChunkPtr> split(std::string_view text,
                                       const std::shared_ptr<const std::string>& whole = nullptr);
    void resum();
    // The chunk that holds `byte`: the last one for offsets at the end.
    std::size_t chunk_of(std::size_t byte) const;

    std::vector<ChunkPtr> chunks_;
    // Sums before each chunk, one more entry than chunks for the totals.
    std::vector<std::size_t> byte_sums_, line_sums_, utf16_sums_;
};

}  // namespace tovik_ui::editor
