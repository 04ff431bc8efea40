#include "common.hpp"

#include <map>

#include <algorithm>
#include <unordered_map>

#include <fmt/format.h>

#include <zandor_parser/filters.hpp>

#include "content.hpp"

namespace zandor_validation::bridge {

std::optional<CosValue> entry(const PdfDocument& doc, const CosDict& dict, std::string_view key) {
    const CosValue* v = dict.get(key);
    if (!v) return std::nullopt;
    return doc.resolve(*v);
}

DictPtr dict_of(const CosValue& resolved) {
    if (auto d = resolved.dict_ptr()) return d;
    if (auto s = resolved.stream_ptr()) return DictPtr(s, &s->dict);
    return nullptr;
}

DictPtr dict_entry(const PdfDocument& doc, const CosDict& dict, std::string_view key) {
    auto v = entry(doc, dict, key);
    return v ? v->dict_ptr() : nullptr;
}

DictPtr dict_or_stream_entry(const PdfDocument& doc, const CosDict& dict, std::string_view key) {
    auto v = entry(doc, dict, key);
    return v ? dict_of(*v) : nullptr;
}

ArrayPtr array_entry(const PdfDocument& doc, const CosDict& dict, std::string_view key) {
    auto v = entry(doc, dict, key);
    return v ? v->array_ptr() : nullptr;
}

StreamPtr stream_entry(const PdfDocument& doc, const CosDict& dict, std::string_view key) {
    auto v = entry(doc, dict, key);
    return v ? v->stream_ptr() : nullptr;
}

DictPtr catalog_dict(const PdfDocument& doc) {
    auto cat = doc.catalog();
    if (!cat) return nullptr;
    return dict_of(doc.resolve(cat->value));
}

std::optional<std::string> name_entry(const PdfDocument& doc, const CosDict& dict,
                                      std::string_view key) {
    auto v = entry(doc, dict, key);
    if (!v || !v->as_name()) return std::nullopt;
    return v->as_name()->as_string();
}

std::optional<std::string> string_key(const PdfDocument& doc, const CosDict& dict) {
    auto v = entry(doc, dict, "Name");
    if (!v) return std::nullopt;
    if (const CosString* s = v->as_string()) return s->as_string();
    if (const CosName* n = v->as_name()) return n->as_string();
    return std::nullopt;
}

namespace {

// The content decoded in the running validation, by stream. Each entry holds
// its stream, so that no address is reused for another while it is kept.
struct DecodedContent {
    StreamPtr stream;
    std::shared_ptr<const Bytes> bytes;
};
thread_local std::unordered_map<const CosStream*, DecodedContent> DECODED_CONTENT;

// The content tokenized in the running validation, by its streams, each held.
struct TokenizedEntry {
    std::vector<StreamPtr> streams;
    std::shared_ptr<const TokenizedContent> content;
};
thread_local std::map<std::vector<const CosStream*>, TokenizedEntry> TOKENIZED_CONTENT;

void clear_content() {
    TOKENIZED_CONTENT.clear();
    DECODED_CONTENT.clear();
    clear_transparency_answers();
}

}  // namespace

void reset_budgets() {
    DECODE_BUDGET_LEFT = DECODE_BUDGET_TOTAL;
    DECODE_BUDGET_PASSED = false;
    WORK_BUDGET_LEFT = WORK_BUDGET_TOKENS;
    WORK_BUDGET_PASSED = false;
    OPERATOR_BUDGET_PASSED = false;
    GLYPH_BUDGET_LEFT = GLYPH_BUDGET_BYTES;
    GLYPH_BUDGET_PASSED = false;
    GSTATE_DEPTH_PASSED = false;
    clear_content();
}

void release_decoded_content() { clear_content(); }

std::vector<std::string> budget_errors() {
    std::vector<std::string> out;
    if (DECODE_BUDGET_PASSED)
        out.push_back(fmt::format(
            "Budget: dekodierte Daten größer als {} Bytes je Validierung oder {} Bytes je Stream; "
            "die Streams darüber hinaus sind nicht geprüft",
            DECODE_BUDGET_TOTAL, DECODE_BUDGET_STREAM));
    if (WORK_BUDGET_PASSED)
        out.push_back(fmt::format(
            "Budget: mehr als {} Inhaltselemente (Operatoren, Operanden, Array-Elemente und "
            "gezeigte Zeichen, bei jedem Lesen eines Inhalts gezählt) je Validierung gelesen; die "
            "Inhalte darüber hinaus sind nicht geprüft",
            WORK_BUDGET_TOKENS));
    if (OPERATOR_BUDGET_PASSED)
        out.push_back(fmt::format(
            "Budget: ein Operator trägt mehr als {} Operanden, Array-Elemente oder gezeigte "
            "Zeichen; der Inhalt ab diesem Operator ist nicht geprüft",
            OPERATOR_TOKENS_BUDGET));
    if (GLYPH_BUDGET_PASSED)
        out.push_back(fmt::format(
            "Budget: mehr als {} Bytes an Glyphenobjekten (eines je Schrift, Darstellungsmodus "
            "und Zeichencode) je Validierung; die Glyphen darüber hinaus sind nicht geprüft",
            GLYPH_BUDGET_BYTES));
    if (GSTATE_DEPTH_PASSED)
        out.push_back(fmt::format(
            "Budget: Grafikzustand tiefer als {} Ebenen verschachtelt (q); die Zustände darüber "
            "hinaus sind nicht verfolgt",
            GSTATE_DEPTH_BUDGET));
    return out;
}

std::shared_ptr<const Bytes> decode_content(const PdfDocument& doc, const StreamPtr& stream) {
    if (auto it = DECODED_CONTENT.find(stream.get()); it != DECODED_CONTENT.end())
        return it->second.bytes;
    auto bytes = std::make_shared<const Bytes>(decode(doc, *stream).value_or(Bytes{}));
    DECODED_CONTENT.emplace(stream.get(), DecodedContent{stream, bytes});
    return bytes;
}

std::shared_ptr<const TokenizedContent> tokenize(std::shared_ptr<const Bytes> data) {
    auto content = std::make_shared<TokenizedContent>();
    content->data = std::move(data);
    if (WORK_BUDGET_LEFT == 0) {
        WORK_BUDGET_PASSED = true;
        return content;
    }
    content->tape = zandor_parser::content::ContentTape::read(*content->data, WORK_BUDGET_LEFT,
                                                              OPERATOR_TOKENS_BUDGET);
    WORK_BUDGET_LEFT -= std::min(content->tape.token_count(), WORK_BUDGET_LEFT);
    if (content->tape.passed_limit()) WORK_BUDGET_PASSED = true;
    if (content->tape.passed_operator_limit()) OPERATOR_BUDGET_PASSED = true;
    content->first_string_id = NEXT_ID;
    NEXT_ID += 2 * static_cast<std::uint64_t>(content->tape.string_count());
    content->first_array_id = NEXT_ID;
    NEXT_ID += 2 * static_cast<std::uint64_t>(content->tape.array_place_count());
    return content;
}

std::shared_ptr<const TokenizedContent> tokenized_content(const PdfDocument& doc,
                                                          const std::vector<StreamPtr>& streams) {
    std::vector<const CosStream*> key;
    key.reserve(streams.size());
    for (const StreamPtr& s : streams) key.push_back(s.get());
    if (auto it = TOKENIZED_CONTENT.find(key); it != TOKENIZED_CONTENT.end())
        return it->second.content;
    std::shared_ptr<const Bytes> data;
    if (streams.size() == 1) {
        data = decode_content(doc, streams.front());
    } else {
        Bytes joined;
        for (std::size_t i = 0; i < streams.size(); ++i) {
            if (i > 0) joined.push_back(0x0D);
            const auto decoded = decode_content(doc, streams[i]);
            joined.insert(joined.end(), decoded->begin(), decoded->end());
        }
        data = std::make_shared<const Bytes>(std::move(joined));
    }
    auto content = tokenize(std::move(data));
    TOKENIZED_CONTENT.emplace(std::move(key), TokenizedEntry{streams, content});
    return content;
}

std::optional<Bytes> decode(const PdfDocument& doc, const CosStream& stream) {
    if (DECODE_BUDGET_LEFT == 0) {
        DECODE_BUDGET_PASSED = true;
        return std::nullopt;
    }
    const std::size_t limit = std::min(DECODE_BUDGET_STREAM, DECODE_BUDGET_LEFT);
    std::size_t produced = 0;
    const zandor_parser::filters::StreamResolver resolver =
        [&doc](std::uint32_t num, std::uint16_t generation) -> std::optional<CosValue> {
        return doc.resolve(CosValue(ObjRef{num, generation}));
    };
    auto result = zandor_parser::filters::decode_stream(stream, resolver, limit, &produced);
    // A failed decode costs what its steps wrote, at least its input, so that
    // streams that each inflate to the limit use the budget up.
    const std::size_t cost = result ? result->size() : std::max(produced, stream.raw.size());
    DECODE_BUDGET_LEFT -= std::min(cost, DECODE_BUDGET_LEFT);
    if (!result) {
        if (result.error() == zandor_parser::filters::too_large(limit)) DECODE_BUDGET_PASSED = true;
        return std::nullopt;
    }
    return std::move(*result);
}

}  // namespace zandor_validation::bridge

namespace zandor_validation::bridge {

void append_utf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string utf8_repaired(std::span<const std::uint8_t> bytes, bool* valid) {
    std::string out;
    out.reserve(bytes.size());
    bool ok = true;
    std::size_t i = 0;
    while (i < bytes.size()) {
        const std::uint8_t b = bytes[i];
        std::size_t len = 0;
        char32_t c = 0;
        char32_t min = 0;
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        } else if (b >= 0xC2 && b <= 0xDF) {
            len = 2, c = b & 0x1F, min = 0x80;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3, c = b & 0x0F, min = 0x800;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4, c = b & 0x07, min = 0x10000;
        }
        std::size_t n = 1;
        if (len != 0) {
            while (n < len && i + n < bytes.size() && (bytes[i + n] & 0xC0) == 0x80)
                c = (c << 6) | (bytes[i + n++] & 0x3F);
        }
        if (len == 0 || n < len || c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            ok = false;
            append_utf8(out, 0xFFFD);
            i += std::max<std::size_t>(1, len == 0 ? 1 : n);
            continue;
        }
        append_utf8(out, c);
        i += len;
    }
    if (valid) *valid = ok;
    return out;
}

}  // namespace zandor_validation::bridge
