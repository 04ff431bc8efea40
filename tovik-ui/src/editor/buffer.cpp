#include <tovik_ui/editor/buffer.hpp>

#include <tovik_common/utf8.hpp>

#include <algorithm>
#include <cstring>

namespace tovik_ui::editor {

namespace {

// Chunks hold about this many bytes; one grows to twice that before it is cut.
constexpr std::size_t CHUNK_TARGET = 4096;
// A chunk an edit leaves smaller than this is joined with the next one.
constexpr std::size_t CHUNK_SMALL = 1024;

using tovik_common::utf8::is_continuation;
using tovik_common::utf8::lead_length;

// UTF-16 units of a character that starts with `b` (a malformed byte counts
// as one unit, as the replacement character it stands for).
std::size_t units_of_lead(unsigned char b) { return lead_length(b) == 4 ? 2 : 1; }

std::size_t utf16_units(std::string_view s) {
    std::size_t n = 0;
    for (const char c : s) {
        const auto b = static_cast<unsigned char>(c);
        if (!is_continuation(b)) n += units_of_lead(b);
    }
    return n;
}

}  // namespace

namespace {

// The line feeds and UTF-16 units of a chunk's bytes.
template <typename Chunk>
void count(Chunk& c) {
    const char* data = c.text.data();
    const char* end = data + c.text.size();
    for (const char* p = data; (p = static_cast<const char*>(std::memchr(p, '\n', end - p))); ++p)
        c.feeds.push_back(static_cast<std::uint32_t>(p - data));
    c.utf16 = utf16_units(c.text);
}

}  // namespace

TextBuffer::TextBuffer(std::shared_ptr<const std::string> text) {
    chunks_ = split(*text, text);
    if (chunks_.empty()) chunks_.push_back(std::make_shared<const Chunk>());
    resum();
}

TextBuffer::ChunkPtr TextBuffer::make_chunk(std::string text) {
    // The chunk does not move once made: its view of its own bytes stays valid.
    auto made = std::make_shared<Chunk>();
    made->own = std::move(text);
    made->text = made->own;
    count(*made);
    return made;
}

TextBuffer::ChunkPtr TextBuffer::share_chunk(const std::shared_ptr<const std::string>& whole,
                                             std::string_view part) {
    auto made = std::make_shared<Chunk>();
    made->shared = whole;
    made->text = part;
    count(*made);
    return made;
}

std::vector<TextBuffer::ChunkPtr> TextBuffer::split(
    std::string_view text, const std::shared_ptr<const std::string>& whole) {
    std::vector<ChunkPtr> out;
    if (text.empty()) return out;
    const std::size_t pieces =
        text.size() <= 2 * CHUNK_TARGET ? 1 : (text.size() + CHUNK_TARGET - 1) / CHUNK_TARGET;
    const std::size_t piece = (text.size() + pieces - 1) / pieces;
    out.reserve(pieces);
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t cut = std::min(text.size(), at + piece);
        // Never cut inside a character: a chunk's UTF-16 count stays its own.
        while (cut < text.size() && cut > at + 1 &&
               is_continuation(static_cast<unsigned char>(text[cut])))
            --cut;
        const std::string_view part = text.substr(at, cut - at);
        out.push_back(whole ? share_chunk(whole, part) : make_chunk(std::string(part)));
        at = cut;
    }
    return out;
}

void TextBuffer::resum() {
    const std::size_t n = chunks_.size();
    byte_sums_.assign(n + 1, 0);
    line_sums_.assign(n + 1, 0);
    utf16_sums_.assign(n + 1, 0);
    for (std::size_t i = 0; i < n; ++i) {
        byte_sums_[i + 1] = byte_sums_[i] + chunks_[i]->text.size();
        line_sums_[i + 1] = line_sums_[i] + chunks_[i]->feeds.size();
        utf16_sums_[i + 1] = utf16_sums_[i] + chunks_[i]->utf16;
    }
}

void TextBuffer::assign(std::string_view text) {
    chunks_ = split(text);
    if (chunks_.empty()) chunks_.push_back(std::make_shared<const Chunk>());
    resum();
}

bool TextBuffer::equals(std::string_view other) const {
    if (other.size() != size()) return false;
    std::size_t at = 0;
    for (const ChunkPtr& c : chunks_) {
        if (other.compare(at, c->text.size(), c->text) != 0) return false;
        at += c->text.size();
    }
    return true;
}

std::size_t TextBuffer::chunk_of(std::size_t byte) const {
    const auto last = byte_sums_.end() - 1;
    const auto it = std::upper_bound(byte_sums_.begin(), last, byte);
    const auto k = static_cast<std::size_t>(it - byte_sums_.begin());
    return std::min(k == 0 ? 0 : k - 1, chunks_.size() - 1);
}

void TextBuffer::replace(std::size_t start, std::size_t end, std::string_view text) {
    start = std::min(start, size());
    end = std::clamp(end, start, size());
    std::size_t first = chunk_of(start);
    std::size_t last = chunk_of(end);
    std::string merged;
    merged.reserve(chunks_[first]->text.size() + text.size() + chunks_[last]->text.size());
    merged.append(chunks_[first]->text, 0, start - byte_sums_[first]);
    merged.append(text);
    merged.append(chunks_[last]->text, end - byte_sums_[last]);
    if (merged.size() < CHUNK_SMALL && last + 1 < chunks_.size()) {
        ++last;
        merged.append(chunks_[last]->text);
    }
    auto pieces = split(merged);
    chunks_.erase(chunks_.begin() + static_cast<std::ptrdiff_t>(first),
                  chunks_.begin() + static_cast<std::ptrdiff_t>(last) + 1);
    chunks_.insert(chunks_.begin() + static_cast<std::ptrdiff_t>(first),
                   std::make_move_iterator(pieces.begin()), std::make_move_iterator(pieces.end()));
    if (chunks_.empty()) chunks_.push_back(std::make_shared<const Chunk>());
    resum();
}

std::string TextBuffer::slice(std::size_t start, std::size_t end) const {
    start = std::min(start, size());
    end = std::clamp(end, start, size());
    std::string out;
    out.reserve(end - start);
    for (std::size_t k = chunk_of(start); k < chunks_.size() && byte_sums_[k] < end; ++k) {
        const std::size_t from = start > byte_sums_[k] ? start - byte_sums_[k] : 0;
        const std::size_t to = std::min(end - byte_sums_[k], chunks_[k]->text.size());
        out.append(chunks_[k]->text, from, to - from);
    }
    return out;
}

std::string_view TextBuffer::chunk_from(std::size_t byte) const {
    if (byte >= size()) return {};
    const std::size_t k = chunk_of(byte);
    return std::string_view(chunks_[k]->text).substr(byte - byte_sums_[k]);
}

std::size_t TextBuffer::line_start(std::size_t line) const {
    if (line == 0) return 0;
    if (line > line_sums_.back()) return size();
    // The chunk with the line's preceding feed: line_sums[k] < line <= line_sums[k + 1].
    const auto it = std::lower_bound(line_sums_.begin(), line_sums_.end(), line);
    const auto k = static_cast<std::size_t>(it - line_sums_.begin()) - 1;
    return byte_sums_[k] + chunks_[k]->feeds[line - line_sums_[k] - 1] + 1;
}

std::size_t TextBuffer::line_end(std::size_t line) const {
    if (line + 1 < line_count()) return line_start(line + 1) - 1;
    return size();
}

std::size_t TextBuffer::line_of(std::size_t byte) const {
    byte = std::min(byte, size());
    const std::size_t k = chunk_of(byte);
    const auto& feeds = chunks_[k]->feeds;
    const auto before = std::lower_bound(feeds.begin(), feeds.end(), byte - byte_sums_[k]);
    return line_sums_[k] + static_cast<std::size_t>(before - feeds.begin());
}

std::size_t TextBuffer::char_start(std::size_t byte) const {
    byte = std::min(byte, size());
    const std::size_t k = chunk_of(byte);
    const std::string_view t = chunks_[k]->text;
    std::size_t off = byte - byte_sums_[k];
    while (off > 0 && off < t.size() && is_continuation(static_cast<unsigned char>(t[off]))) --off;
    return byte_sums_[k] + off;
}

std::size_t TextBuffer::utf16_from_byte(std::size_t byte) const {
    byte = char_start(byte);
    const std::size_t k = chunk_of(byte);
    return utf16_sums_[k] +
           utf16_units(std::string_view(chunks_[k]->text).substr(0, byte - byte_sums_[k]));
}

std::size_t TextBuffer::byte_from_utf16(std::size_t unit) const {
    if (unit >= utf16_size()) return size();
    const auto last = utf16_sums_.end() - 1;
    const auto it = std::upper_bound(utf16_sums_.begin(), last, unit);
    const std::size_t k = static_cast<std::size_t>(it - utf16_sums_.begin()) - 1;
    const std::string_view t = chunks_[k]->text;
    std::size_t units = utf16_sums_[k];
    std::size_t pos = 0;
    while (pos < t.size() && units < unit) {
        const auto b = static_cast<unsigned char>(t[pos]);
        const std::size_t w = units_of_lead(b);
        if (units + w > unit) break;  // inside a surrogate pair
        units += w;
        ++pos;
        while (pos < t.size() && is_continuation(static_cast<unsigned char>(t[pos]))) ++pos;
    }
    return byte_sums_[k] + pos;
}

}  // namespace tovik_ui::editor
