#include <zandor_parser/document.hpp>

#include "int128.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>

#include <tovik_common/expected.hpp>
#include <zandor_parser/lexer.hpp>

namespace zandor_parser::document {

using namespace zandor_parser::object;

namespace {

// How deep loads may nest (an object whose /Length lives in an object stream
// whose /Length lives in another one, ...). Deeper loads give none.
constexpr int MAX_LOAD_NESTING = 32;

bool starts_with(ByteView data, std::size_t at, std::string_view text) {
    return at <= data.size() && data.size() - at >= text.size() &&
           std::memcmp(data.data() + at, text.data(), text.size()) == 0;
}

std::size_t rfind(ByteView data, std::string_view text) {
    if (data.size() < text.size()) return std::string_view::npos;
    for (std::size_t at = data.size() - text.size() + 1; at-- > 0;)
        if (std::memcmp(data.data() + at, text.data(), text.size()) == 0) return at;
    return std::string_view::npos;
}

}  // namespace

struct PdfDocument::ObjectStream {
    Bytes decoded;
    std::vector<std::int64_t> offsets;
    std::int64_t first = 0;
};

struct PdfDocument::State {
    std::map<ObjRef, std::shared_ptr<const LoadedObject>> cache;
    std::set<ObjRef> loading;
    // Object streams decoded once and kept; a null entry records a stream
    // that did not decode or whose header did not read.
    std::map<std::uint32_t, std::shared_ptr<const ObjectStream>> object_streams;
    std::set<std::uint32_t> object_streams_decoding;
    // Values parse_plain_object gave, by number: entries never change once
    // read, so a number parses to the same value each time.
    std::map<std::uint32_t, CosValue> plain;
    std::size_t decoded_total = 0;
    std::size_t work = 0;  // bytes examined by the parser
    std::vector<std::size_t> endstream_positions;
    int nesting = 0;
};

namespace {
struct Nest {
    int& n;
    explicit Nest(int& n) : n(n) { ++n; }
    ~Nest() { --n; }
};
}  // namespace

std::optional<CosValue> DocResolver::resolve(std::uint32_t num, std::uint16_t) const {
    return doc_.parse_plain_object(num);
}

std::expected<PdfDocument, ParseError> PdfDocument::from_bytes(Bytes bytes) {
    PdfDocument doc;
    doc.state_ = std::make_shared<State>();
    doc.data = std::move(bytes);
    const ByteView data(doc.data);
    const std::size_t n = data.size();
    {
        static constexpr std::string_view END = "endstream";
        auto& positions = doc.state_->endstream_positions;
        for (auto it = data.begin();;) {
            it = std::search(it, data.end(), END.begin(), END.end());
            if (it == data.end()) break;
            positions.push_back(static_cast<std::size_t>(it - data.begin()));
            ++it;
        }
    }

    // 1. The header marker within the first 1024 bytes.
    std::optional<std::size_t> k;
    for (std::size_t at = 0; at + 5 <= std::min<std::size_t>(n, 1024); ++at)
        if (starts_with(data, at, "%PDF-")) {
            k = at;
            break;
        }
    if (!k) return std::unexpected(ParseError::not_pdf("kein %PDF-Header gefunden"));
    doc.header_offset = *k;

    // 2. The header line and the version.
    std::size_t line_end = *k;
    while (line_end < n && !lexer::is_eol(data[line_end])) ++line_end;
    doc.header = latin1_to_utf8(data.subspan(*k, line_end - *k));
    {
        std::size_t a = *k + 5, b = line_end;
        while (a < b && lexer::is_whitespace(data[a])) ++a;
        while (b > a && lexer::is_whitespace(data[b - 1])) --b;
        const char* first = reinterpret_cast<const char*>(data.data()) + a;
        const char* last = reinterpret_cast<const char*>(data.data()) + b;
        double v = 0;
        auto [ptr, ec] = std::from_chars(first, last, v);
        doc.version = (a < b && ec == std::errc() && ptr == last) ? v : 0;
    }

    // 3./4. The comment line of high bytes after the header line.
    std::size_t p = line_end;
    if (p < n && data[p] == '\r') {
        ++p;
        if (p < n && data[p] == '\n') ++p;
    } else if (p < n && data[p] == '\n') {
        ++p;
    }
    if (p < n && data[p] == '%') {
        ++p;
        for (std::size_t i = 0; i < 4 && p < n && !lexer::is_eol(data[p]); ++i, ++p)
            doc.header_bytes[i] = data[p];
    }

    // 5. Bytes after the last end marker.
    if (std::size_t eof = rfind(data, "%%EOF"); eof != std::string_view::npos) {
        std::size_t after = eof + 5;
        if (after < n && data[after] == '\r') {
            ++after;
            if (after < n && data[after] == '\n') ++after;
        } else if (after < n && data[after] == '\n') {
            ++after;
        }
        doc.post_eof_size = n - after;
    }

    // 6./7. The chain of cross-reference sections.
    auto startxref = xref::find_startxref(data);
    if (!startxref) return std::unexpected(ParseError::xref("kein startxref gefunden"));
    std::set<std::uint64_t> visited;
    std::uint64_t s = *startxref;
    while (true) {
        if (!visited.insert(s).second)
            return std::unexpected(ParseError::xref("XRef-Kette zyklisch"));
        if (visited.size() > MAX_XREF_SECTIONS)
            return std::unexpected(ParseError::xref("XRef-Kette zu lang"));
        if (s > n || s + doc.header_offset >= n)
            return std::unexpected(ParseError::xref("XRef-Offset außerhalb der Datei"));
        const std::size_t X = static_cast<std::size_t>(s) + doc.header_offset;
        auto section_starts = [&](std::size_t at) {
            lexer::Lexer lex(data, at);
            lex.skip_whitespace();
            return starts_with(data, lex.pos, "xref") ||
                   (lex.pos < n && data[lex.pos] >= '0' && data[lex.pos] <= '9');
        };
        std::size_t start = X;
        if (!section_starts(X)) {
            start = X == 0 ? 0 : X - 1;
            if (!section_starts(start))
                return std::unexpected(ParseError::xref(fmt::format("kein XRef bei Offset {}", X)));
        }
        CosDict trailer = TOVIK_TRY(doc.read_xref_section(start));

        if (const CosValue* xs = trailer.get("XRefStm")) {
            if (auto i = xs->as_int();
                i && i->value >= 0 &&
                static_cast<std::uint64_t>(i->value) < n - doc.header_offset) {
                (void)doc.read_xref_section(static_cast<std::size_t>(i->value) + doc.header_offset);
            }
        }
        bool more = false;
        if (const CosValue* prev = trailer.get("Prev"))
            if (auto i = prev->as_int(); i && i->value >= 0) {
                s = static_cast<std::uint64_t>(i->value);
                more = true;
            }
        doc.trailers.push_back(TrailerInfo{std::move(trailer), X});
        if (!more) break;
    }

    // 8. Linearization: the first object of the file.
    {
        const std::size_t window_end = std::min(n, doc.header_offset + 2048);
        const ByteView window = data.subspan(doc.header_offset, window_end - doc.header_offset);
        auto it = std::search(window.begin(), window.end(), "obj", "obj" + 3);
        if (it != window.end()) {
            std::size_t at = doc.header_offset + static_cast<std::size_t>(it - window.begin());
            while (at > doc.header_offset && !lexer::is_eol(data[at - 1])) --at;
            parse::NoResolver none;
            parse::Parser parser(data, none);
            doc.prepare(parser);
            auto obj = parser.parse_indirect_at(at);
            if (obj) {
                const CosDict* d = obj->value.dict_or_stream_dict();
                doc.linearized = d && d->contains_key("Linearized");
            }
        }
    }
    // 9. An empty cache, except for the cross-reference streams read above.
    return doc;
}

std::expected<CosDict, ParseError> PdfDocument::read_xref_section(std::size_t offset) {
    const ByteView bytes(data);
    lexer::Lexer lex(bytes, offset);
    lex.skip_whitespace();
    if (starts_with(bytes, lex.pos, "xref")) return xref::parse_xref_table(bytes, lex.pos, xref);

    parse::NoResolver none;
    parse::Parser parser(bytes, none);
    prepare(parser);
    auto obj = TOVIK_TRY(parser.parse_indirect_at(offset));
    auto stream = obj.value.stream_ptr();
    if (!stream)
        return std::unexpected(ParseError::xref(
            fmt::format("bei Offset {} liegt weder 'xref' noch ein XRef-Stream", offset)));
    filters::StreamResolver plain = [this](std::uint32_t num, std::uint16_t) {
        return parse_plain_object(num);
    };
    Bytes decoded = TOVIK_TRY(decode_budgeted(*stream, plain));
    TOVIK_TRY_VOID(xref::parse_xref_stream(stream->dict, decoded, xref));
    const ObjRef ref{obj.num, obj.generation};
    xref_stream_objects.push_back(ref);
    state_->cache[ref] =
        std::make_shared<const LoadedObject>(LoadedObject{obj.value, obj.spacing_complies()});
    return stream->dict;
}

std::expected<Bytes, ParseError> PdfDocument::decode_budgeted(
    const CosStream& stream, const filters::StreamResolver& resolver,
    std::size_t max_output) const {
    State& st = *state_;
    const std::size_t remaining =
        MAX_DECODED_DOCUMENT - std::min(MAX_DECODED_DOCUMENT, st.decoded_total);
    const auto budget_spent = [] {
        return ParseError::filter(fmt::format("dekodierte Daten des Dokuments größer als {} Bytes",
                                              MAX_DECODED_DOCUMENT));
    };
    if (remaining == 0) return std::unexpected(budget_spent());
    const std::size_t limit = std::min({filters::MAX_DECODED_STREAM, max_output, remaining});
    std::size_t produced = 0;
    auto result = filters::decode_stream(stream, resolver, limit, &produced);
    // A successful decode costs its output; a failed one what its steps wrote
    // (a step refused for size the whole limit), at least its input, so that
    // streams that each inflate to the limit use the budget up.
    st.decoded_total += result ? result->size() : std::max(produced, stream.raw.size());
    if (!result && limit == remaining &&
        limit < std::min(filters::MAX_DECODED_STREAM, max_output) &&
        result.error() == filters::too_large(limit)) {
        return std::unexpected(budget_spent());
    }
    return result;
}

std::expected<Bytes, ParseError> PdfDocument::decode_stream(const CosStream& stream,
                                                            std::size_t max_output) const {
    return decode_budgeted(stream, stream_resolver(), max_output);
}

filters::StreamResolver PdfDocument::stream_resolver() const {
    return [this](std::uint32_t num, std::uint16_t generation) -> std::optional<CosValue> {
        auto obj = get_object(num, generation);
        if (!obj) return std::nullopt;
        return obj->value;
    };
}

std::shared_ptr<const LoadedObject> PdfDocument::get_object(std::uint32_t num,
                                                            std::uint16_t generation) const {
    State& st = *state_;
    const ObjRef ref{num, generation};
    if (auto it = st.cache.find(ref); it != st.cache.end()) return it->second;
    if (st.loading.contains(ref) || st.nesting >= MAX_LOAD_NESTING || out_of_work()) return nullptr;
    auto entry = xref.entries.find(num);
    if (entry == xref.entries.end()) return nullptr;

    st.loading.insert(ref);
    Nest nest(st.nesting);
    std::shared_ptr<const LoadedObject> made;
    if (auto c = std::get_if<xref::Compressed>(&entry->second)) {
        if (auto v = load_from_object_stream(c->stream_num, c->index))
            made = std::make_shared<const LoadedObject>(LoadedObject{std::move(*v), std::nullopt});
    } else if (auto u = std::get_if<xref::InUse>(&entry->second)) {
        if (u->offset < data.size() && header_offset < data.size() - u->offset &&
            header_matches(static_cast<std::size_t>(u->offset) + header_offset, num, generation)) {
            DocResolver resolver(*this);
            parse::Parser parser(data, resolver);
            prepare(parser);
            auto obj =
                parser.parse_indirect_at(static_cast<std::size_t>(u->offset) + header_offset);
            if (obj && obj->num == num && obj->generation == generation)
                made = std::make_shared<const LoadedObject>(
                    LoadedObject{std::move(obj->value), obj->spacing_complies()});
        }
    }
    st.loading.erase(ref);
    if (made) st.cache[ref] = made;
    return made;
}

std::optional<CosValue> PdfDocument::parse_plain_object(std::uint32_t num) const {
    State& st = *state_;
    if (auto it = st.plain.find(num); it != st.plain.end()) return it->second;
    auto entry = xref.entries.find(num);
    if (entry == xref.entries.end() || st.nesting >= MAX_LOAD_NESTING || out_of_work())
        return std::nullopt;
    Nest nest(st.nesting);
    std::optional<CosValue> value;
    if (auto u = std::get_if<xref::InUse>(&entry->second)) {
        if (u->offset >= data.size() || header_offset >= data.size() - u->offset)
            return std::nullopt;
        parse::NoResolver none;
        parse::Parser parser(data, none);
        prepare(parser);
        auto obj = parser.parse_indirect_at(static_cast<std::size_t>(u->offset) + header_offset);
        if (!obj) return std::nullopt;
        value = std::move(obj->value);
    } else if (auto c = std::get_if<xref::Compressed>(&entry->second)) {
        value = load_from_object_stream(c->stream_num, c->index);
    }
    // Only successes are kept: a failure may come from a load under way.
    if (value) st.plain.emplace(num, *value);
    return value;
}

bool PdfDocument::out_of_work() const {
    return state_->work > data.size() * PARSE_WORK_PER_BYTE + PARSE_WORK_BASE;
}

void PdfDocument::prepare(parse::Parser& parser) const {
    parser.lexer.work = &state_->work;
    parser.endstream_positions = &state_->endstream_positions;
}

bool PdfDocument::header_matches(std::size_t at, std::uint32_t num,
                                 std::uint16_t generation) const {
    // Reads just "num gen" so that an entry pointing at another object's
    // header costs no parse of that object's value.
    lexer::Lexer lex(data, at);
    lex.skip_whitespace();
    auto a = lex.next_token();
    auto b = lex.next_token();
    if (!a || !*a || !b || !*b) return true;  // the full parse reports it
    auto n = std::get_if<lexer::TokInt>(&**a);
    auto g = std::get_if<lexer::TokInt>(&**b);
    if (!n || !g) return true;
    return n->value >= 0 && static_cast<std::uint32_t>(n->value) == num && g->value == generation;
}

std::shared_ptr<const PdfDocument::ObjectStream> PdfDocument::object_stream(
    std::uint32_t stream_num) const {
    State& st = *state_;
    if (auto it = st.object_streams.find(stream_num); it != st.object_streams.end())
        return it->second;
    // A stream whose decoding needs one of its own objects gets none.
    if (st.object_streams_decoding.contains(stream_num)) return nullptr;

    auto holder = get_object(stream_num, 0);
    if (!holder) return nullptr;  // not cached: a later call may succeed
    auto stream = holder->value.stream_ptr();
    if (!stream) {
        st.object_streams[stream_num] = nullptr;
        return nullptr;
    }
    st.object_streams_decoding.insert(stream_num);
    filters::StreamResolver plain = [this](std::uint32_t num, std::uint16_t) {
        return parse_plain_object(num);
    };
    auto decoded = decode_budgeted(*stream, plain);
    st.object_streams_decoding.erase(stream_num);

    std::shared_ptr<ObjectStream> result;
    const CosValue* n_v = stream->dict.get("N");
    const CosValue* first_v = stream->dict.get("First");
    if (decoded && n_v && n_v->as_int() && first_v && first_v->as_int() &&
        n_v->as_int()->value > 0) {
        auto os = std::make_shared<ObjectStream>();
        os->decoded = std::move(*decoded);
        os->first = first_v->as_int()->value;
        const std::int64_t count = n_v->as_int()->value;
        lexer::Lexer lex(os->decoded);
        bool ok = true;
        for (std::int64_t i = 0; i < count; ++i) {
            auto a = lex.next_token();
            if (!a || !*a || !std::holds_alternative<lexer::TokInt>(**a)) {
                ok = false;
                break;
            }
            auto b = lex.next_token();
            auto off = (b && *b) ? std::get_if<lexer::TokInt>(&**b) : nullptr;
            if (!off) {
                ok = false;
                break;
            }
            os->offsets.push_back(off->value);
        }
        if (ok) result = std::move(os);
    }
    st.object_streams[stream_num] = result;
    return result;
}

std::optional<CosValue> PdfDocument::load_from_object_stream(std::uint32_t stream_num,
                                                             std::uint32_t index) const {
    State& st = *state_;
    if (st.nesting >= MAX_LOAD_NESTING || out_of_work()) return std::nullopt;
    Nest nest(st.nesting);
    auto os = object_stream(stream_num);
    if (!os || index >= os->offsets.size()) return std::nullopt;
    const i128 at = static_cast<i128>(os->first) + os->offsets[index];
    if (at < 0 || at >= static_cast<i128>(os->decoded.size())) return std::nullopt;
    DocResolver resolver(*this);
    parse::Parser parser(os->decoded, resolver, static_cast<std::size_t>(at));
    parser.lexer.work = &st.work;
    auto value = parser.parse_value();
    if (!value) return std::nullopt;
    return std::move(*value);
}

CosValue PdfDocument::resolve(const CosValue& value) const {
    const ObjRef* ref = value.as_ref();
    if (!ref) return value;
    std::vector<ObjRef> visited{*ref};
    auto obj = get_object(ref->num, ref->generation);
    if (!obj) return CosValue();
    CosValue current = obj->value;
    while (const ObjRef* next = current.as_ref()) {
        if (std::find(visited.begin(), visited.end(), *next) != visited.end()) return CosValue();
        visited.push_back(*next);
        auto o = get_object(next->num, next->generation);
        if (!o) return CosValue();
        current = o->value;
    }
    return current;
}

std::shared_ptr<const LoadedObject> PdfDocument::catalog() const {
    for (const auto& t : trailers) {
        if (const CosValue* root = t.dict.get("Root")) {
            if (auto r = root->as_ref()) return get_object(r->num, r->generation);
            return nullptr;
        }
    }
    return nullptr;
}

const TrailerInfo* PdfDocument::last_trailer() const {
    const TrailerInfo* best = nullptr;
    for (const auto& t : trailers)
        if (!best || t.offset >= best->offset) best = &t;
    return best;
}

const TrailerInfo* PdfDocument::first_page_trailer() const {
    const TrailerInfo* best = nullptr;
    for (const auto& t : trailers)
        if (!best || t.offset < best->offset) best = &t;
    return best;
}

bool PdfDocument::startxref_is_last() const {
    if (trailers.size() < 2) return true;
    return trailers.front().offset == last_trailer()->offset;
}

std::vector<ObjRef> PdfDocument::indirect_refs() const {
    std::vector<ObjRef> refs;
    for (const auto& [num, entry] : xref.entries) {
        if (auto u = std::get_if<xref::InUse>(&entry))
            refs.push_back(ObjRef{num, u->generation});
        else if (std::holds_alternative<xref::Compressed>(entry))
            refs.push_back(ObjRef{num, 0});
    }
    std::sort(refs.begin(), refs.end());
    return refs;
}

std::size_t PdfDocument::indirect_object_count() const {
    std::size_t count = 0;
    for (const auto& [num, entry] : xref.entries)
        if (!std::holds_alternative<xref::Free>(entry)) ++count;
    return count;
}

}  // namespace zandor_parser::document
