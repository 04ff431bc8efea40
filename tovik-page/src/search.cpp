#include <tovik_page/search.hpp>

#include <tovik_common/utf8.hpp>

#include <unicode/uchar.h>

#include <algorithm>

namespace tovik_page::search {

namespace utf8 = tovik_common::utf8;

std::string fold(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end) {
        const auto b = static_cast<unsigned char>(*p);
        if (b < 0x80) {
            out.push_back(b >= 'A' && b <= 'Z' ? static_cast<char>(b + 32) : static_cast<char>(b));
            ++p;
            continue;
        }
        char32_t c = 0;
        const std::size_t n = utf8::decode(p, end, c);
        if (n == 0) {  // a stray byte stays one character, as it counts as one
            out.push_back(*p);
            ++p;
            continue;
        }
        // The simple lowercase mapping is the first character of the full one.
        utf8::append(out, static_cast<char32_t>(u_tolower(static_cast<UChar32>(c))));
        p += n;
    }
    return out;
}

Line Line::make(std::size_t page, std::string_view text, std::vector<float> positions, float top,
                float height) {
    return Line{fold(text), std::move(positions), page, top, height};
}

std::vector<Hit> hits(std::string_view query, std::span<const Line> lines) {
    std::vector<Hit> out;
    const std::string needle = fold(query);
    if (needle.empty()) return out;
    const std::size_t needle_chars = utf8::count(needle);
    for (const Line& line : lines) {
        const std::size_t n = line.positions.size();
        if (n == 0) continue;
        std::size_t from = 0;
        std::size_t counted_bytes = 0;
        std::size_t counted_chars = 0;
        while (true) {
            const std::size_t at = line.text.find(needle, from);
            if (at == std::string::npos) break;
            counted_chars +=
                utf8::count(std::string_view(line.text).substr(counted_bytes, at - counted_bytes));
            counted_bytes = at;
            const std::size_t start = counted_chars;
            const std::size_t end = start + needle_chars;
            const float x = line.positions[std::min(start, n - 1)];
            const float right = line.positions[std::min(end, n - 1)];
            out.push_back({line.page, x, line.top, right - x, line.height});
            from = at + needle.size();
        }
    }
    return out;
}

void Search::find(std::string_view text, std::span<const Line> lines) {
    query = std::string(text);
    hits = search::hits(text, lines);
    current = 0;
}

bool Search::next() {
    if (hits.empty()) return false;
    current = (current + 1) % hits.size();
    return true;
}

bool Search::previous() {
    if (hits.empty()) return false;
    current = (current + hits.size() - 1) % hits.size();
    return true;
}

}  // namespace tovik_page::search
