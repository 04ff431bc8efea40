// ToUnicode CMaps: bfchar and bfrange blocks read from CMap program tokens,
// and the lookup of a code's text (ISO 32000-1, 9.10.3).

#include <zandor_validation/bridge/font_tables.hpp>

#include <embedded/ucs2_cmaps.hpp>
#include <zandor_parser/content.hpp>

#include "common.hpp"

namespace zandor_validation::bridge::font_tables {
namespace {

using zandor_parser::content::ContentToken;
using zandor_parser::content::Operand;
using zandor_parser::content::Operator;

// The carried maps are parsed once per thread and never dropped: an outer and
// a nested validation share them.
thread_local std::map<std::string, std::shared_ptr<const ToUnicodeCMap>, std::less<>> UCS2_CACHE;

const CosString* hex_string(const ContentToken& t) {
    const auto* o = std::get_if<Operand>(&t);
    const CosString* s = o ? o->value.as_string() : nullptr;
    return s && s->is_hex ? s : nullptr;
}

std::uint32_t code_value(const Bytes& bytes) {
    std::uint32_t v = 0;
    for (std::uint8_t b : bytes) v = v << 8 | b;
    return v;
}

bool is_operator(const ContentToken& t, std::string_view name) {
    const auto* o = std::get_if<Operator>(&t);
    return o && o->name == name;
}

// The text a destination stands for; none for a literal string or another kind.
std::optional<std::string> destination_text(const ContentToken& t) {
    const auto* o = std::get_if<Operand>(&t);
    if (!o) return std::nullopt;
    if (const CosName* n = o->value.as_name()) return n->as_string();
    const CosString* s = o->value.as_string();
    if (!s || !s->is_hex) return std::nullopt;
    if (s->value.size() == 2 && s->value[0] == 0xFF && s->value[1] == 0xFE)
        return std::string("\xEF\xBF\xBE");
    if (s->value.size() == 1) {
        std::string out;
        append_utf8(out, s->value[0]);
        return out;
    }
    return utf16be_to_string(s->value);
}

}  // namespace

std::string utf16be_to_string(std::span<const std::uint8_t> bytes) {
    std::string out;
    const std::size_t units = bytes.size() / 2;
    auto unit = [&](std::size_t i) {
        return static_cast<char32_t>(bytes[2 * i] << 8 | bytes[2 * i + 1]);
    };
    for (std::size_t i = 0; i < units; ++i) {
        const char32_t u = unit(i);
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < units && unit(i + 1) >= 0xDC00 &&
            unit(i + 1) <= 0xDFFF) {
            append_utf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i + 1) - 0xDC00));
            ++i;
        } else {
            append_utf8(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
        }
    }
    return out;
}

ToUnicodeCMap parse_tounicode_cmap(std::span<const std::uint8_t> bytes) {
    const auto tokens = zandor_parser::content::parse_content(bytes);
    ToUnicodeCMap map;
    std::size_t i = 0;
    while (i < tokens.size()) {
        if (is_operator(tokens[i], "beginbfchar")) {
            ++i;
            while (i + 2 <= tokens.size()) {
                const CosString* src = hex_string(tokens[i]);
                const auto text = src ? destination_text(tokens[i + 1]) : std::nullopt;
                if (!text) break;
                map.bf_chars[code_value(src->value)] = *text;
                i += 2;
            }
        } else if (is_operator(tokens[i], "beginbfrange")) {
            ++i;
            while (i + 3 <= tokens.size()) {
                const CosString* low = hex_string(tokens[i]);
                const CosString* high = hex_string(tokens[i + 1]);
                if (!low || !high) break;
                const std::uint32_t from = code_value(low->value);
                const std::uint32_t last =
                    (from & ~0xFFu) | (high->value.empty() ? 0u : high->value.back());
                const auto* dest = std::get_if<Operand>(&tokens[i + 2]);
                if (const CosArray* array = dest ? dest->value.as_array() : nullptr) {
                    std::uint64_t code = from;
                    for (const CosValue& e : *array) {
                        if (code > last) break;
                        if (auto text = destination_text(ContentToken(Operand{e})))
                            map.bf_chars[static_cast<std::uint32_t>(code)] = *text;
                        ++code;
                    }
                } else if (const CosString* s = hex_string(tokens[i + 2])) {
                    if (!s->value.empty()) map.bf_ranges.emplace_back(from, last, s->value);
                } else {
                    break;
                }
                i += 3;
            }
        } else {
            ++i;
        }
    }
    return map;
}

std::optional<std::string> ToUnicodeCMap::get_unicode(std::uint32_t code) const {
    if (const auto it = bf_chars.find(code); it != bf_chars.end()) return it->second;
    for (const auto& [low, high, dest] : bf_ranges) {
        if (code < low || code > high) continue;
        if (dest.empty()) return std::string();
        std::uint64_t v = 0;
        for (std::uint8_t b : dest) v = v << 8 | b;
        v += code - low;
        std::vector<std::uint8_t> buf(dest.size(), 0);
        const std::size_t n = std::min<std::size_t>(8, buf.size());
        for (std::size_t k = 0; k < n; ++k)
            buf[buf.size() - 1 - k] = static_cast<std::uint8_t>(v >> (8 * k));
        if (buf.size() > 8 && (v >> 63))
            for (std::size_t k = 0; k + 8 < buf.size(); ++k) buf[k] = 0xFF;
        for (std::size_t k = 0; k + 1 < buf.size(); ++k)
            if ((buf[k] == 0xFF && buf[k + 1] == 0xFE) || (buf[k] == 0xFE && buf[k + 1] == 0xFF))
                return std::string("\xEF\xBF\xBE");
        if (buf.size() >= 2 && buf[0] != 0) return utf16be_to_string(buf);
        std::string out;
        append_utf8(out, buf.back());
        return out;
    }
    return std::nullopt;
}

std::shared_ptr<const ToUnicodeCMap> ucs2_cmap(std::string_view name) {
    if (const auto it = UCS2_CACHE.find(name); it != UCS2_CACHE.end()) return it->second;
    std::shared_ptr<const ToUnicodeCMap> map;
    for (const auto& file : embedded::ucs2_cmaps()) {
        const std::string_view path = file.path;
        if (path.substr(path.rfind('/') + 1) != name) continue;
        map = std::make_shared<const ToUnicodeCMap>(parse_tounicode_cmap(std::span(
            reinterpret_cast<const std::uint8_t*>(file.bytes.data()), file.bytes.size())));
    }
    UCS2_CACHE.emplace(std::string(name), map);
    return map;
}

std::vector<std::pair<std::string_view, std::size_t>> carried_ucs2_cmaps() {
    std::vector<std::pair<std::string_view, std::size_t>> out;
    for (const auto& file : embedded::ucs2_cmaps()) {
        const std::string_view path = file.path;
        out.emplace_back(path.substr(path.rfind('/') + 1), file.bytes.size());
    }
    return out;
}

}  // namespace zandor_validation::bridge::font_tables
