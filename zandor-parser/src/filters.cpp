#include <zandor_parser/filters.hpp>

#include "int128.hpp"

#include <fmt/format.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include <tovik_common/expected.hpp>

namespace zandor_parser::filters {

using namespace zandor_parser::object;

ParseError too_large(std::size_t limit) {
    return ParseError::filter(fmt::format("dekodierte Daten größer als {} Bytes", limit));
}

namespace {

CosValue resolve_once(const CosValue& v, const StreamResolver& resolver) {
    if (auto r = v.as_ref()) {
        if (!resolver) return CosValue();
        auto got = resolver(r->num, r->generation);
        return got ? std::move(*got) : CosValue();
    }
    return v;
}

// A parameter counts only as a direct integer.
std::optional<std::int64_t> int_param(const CosDict* params, std::string_view key) {
    if (!params) return std::nullopt;
    const CosValue* v = params->get(key);
    if (!v || !v->as_int()) return std::nullopt;
    return v->as_int()->value;
}

enum class Filter { Flate, Lzw, Ascii85, AsciiHex, RunLength, PassThrough };

std::optional<Filter> filter_by_name(std::string_view name) {
    if (name == "FlateDecode" || name == "Fl") return Filter::Flate;
    if (name == "LZWDecode" || name == "LZW") return Filter::Lzw;
    if (name == "ASCII85Decode" || name == "A85") return Filter::Ascii85;
    if (name == "ASCIIHexDecode" || name == "AHx") return Filter::AsciiHex;
    if (name == "RunLengthDecode" || name == "RL") return Filter::RunLength;
    if (name == "DCTDecode" || name == "JPXDecode" || name == "JBIG2Decode" ||
        name == "CCITTFaxDecode" || name == "Crypt")
        return Filter::PassThrough;
    return std::nullopt;
}

}  // namespace

namespace {

// Inflates the data; past max_output it either fails or, keeping the first
// max_output bytes, stops there.
std::expected<Bytes, ParseError> inflate_up_to(ByteView data, std::size_t max_output,
                                               bool keep_prefix);

}  // namespace

std::expected<Bytes, ParseError> flate_decode(ByteView data, std::size_t max_output) {
    return inflate_up_to(data, max_output, false);
}

namespace {

std::expected<Bytes, ParseError> inflate_up_to(ByteView data, std::size_t max_output,
                                               bool keep_prefix) {
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK)
        return std::unexpected(ParseError::filter("FlateDecode: inflateInit"));
    Bytes out;
    std::array<std::uint8_t, 32768> buffer;
    // zlib counts input in 32-bit units; feed it in pieces.
    std::size_t consumed = 0;
    int ret = Z_OK;
    while (true) {
        if (zs.avail_in == 0 && consumed < data.size()) {
            const std::size_t piece = std::min<std::size_t>(data.size() - consumed, 1u << 30);
            zs.next_in = const_cast<Bytef*>(data.data() + consumed);
            zs.avail_in = static_cast<uInt>(piece);
            consumed += piece;
        }
        zs.next_out = buffer.data();
        zs.avail_out = static_cast<uInt>(buffer.size());
        ret = inflate(&zs, Z_NO_FLUSH);
        const std::size_t produced = buffer.size() - zs.avail_out;
        if (out.size() + produced > max_output) {
            inflateEnd(&zs);
            if (!keep_prefix) return std::unexpected(too_large(max_output));
            out.insert(out.end(), buffer.data(), buffer.data() + (max_output - out.size()));
            return out;
        }
        out.insert(out.end(), buffer.data(), buffer.data() + produced);
        if (ret == Z_STREAM_END) break;
        if (ret == Z_NEED_DICT || ret == Z_DATA_ERROR || ret == Z_STREAM_ERROR ||
            ret == Z_MEM_ERROR) {
            std::string text =
                zs.msg ? zs.msg : (ret == Z_NEED_DICT ? "need dictionary" : zError(ret));
            inflateEnd(&zs);
            return std::unexpected(ParseError::filter("FlateDecode: " + text));
        }
        // Input used up without the end of the stream: a stream cut short
        // yields what was decompressed so far.
        if (zs.avail_in == 0 && consumed >= data.size() && produced < buffer.size()) break;
        if (ret == Z_BUF_ERROR && produced == 0) break;
    }
    inflateEnd(&zs);
    return out;
}

}  // namespace

std::expected<Bytes, ParseError> lzw_decode(ByteView data, bool early_change,
                                            std::size_t max_output) {
    // The table keeps each entry as (prefix code, last byte, length) so that
    // an entry costs a few bytes; an entry is written out by walking its
    // prefixes backwards.
    struct Entry {
        std::uint16_t prefix;
        std::uint8_t byte;
        std::uint8_t first;
        std::uint32_t length;
    };
    std::vector<Entry> table;
    table.reserve(4096);
    auto reset = [&] {
        table.clear();
        for (unsigned b = 0; b < 256; ++b)
            table.push_back(
                Entry{0xFFFF, static_cast<std::uint8_t>(b), static_cast<std::uint8_t>(b), 1});
        table.push_back(Entry{0xFFFF, 0, 0, 0});
        table.push_back(Entry{0xFFFF, 0, 0, 0});
    };
    reset();
    Bytes out;
    auto write = [&](std::uint32_t code) -> bool {
        const std::uint32_t len = table[code].length;
        if (out.size() + len > max_output) return false;
        const std::size_t at = out.size();
        out.resize(at + len);
        std::uint32_t c = code;
        for (std::size_t k = len; k-- > 0;) {
            out[at + k] = table[c].byte;
            c = table[c].prefix;
        }
        return true;
    };
    auto add = [&](std::uint32_t prefix, std::uint8_t byte) {
        if (table.size() <= 4095)
            table.push_back(Entry{static_cast<std::uint16_t>(prefix), byte, table[prefix].first,
                                  table[prefix].length + 1});
    };

    unsigned width = 9;
    std::int64_t previous = -1;  // none
    const std::uint64_t total_bits = static_cast<std::uint64_t>(data.size()) * 8;
    std::uint64_t bit = 0;
    const unsigned early = early_change ? 1 : 0;
    while (total_bits - bit >= width) {
        std::uint32_t code = 0;
        for (unsigned k = 0; k < width; ++k, ++bit)
            code = (code << 1) | ((data[bit >> 3] >> (7 - (bit & 7))) & 1);
        if (code == 256) {
            reset();
            width = 9;
            previous = -1;
            continue;
        }
        if (code == 257) break;
        if (previous < 0) {
            if (code >= table.size())
                return std::unexpected(ParseError::filter("LZWDecode: ungültiger Code"));
            if (!write(code)) return std::unexpected(too_large(max_output));
        } else {
            const auto p = static_cast<std::uint32_t>(previous);
            if (p >= table.size())
                return std::unexpected(ParseError::filter("LZWDecode: ungültiger Code"));
            if (code < table.size()) {
                if (!write(code)) return std::unexpected(too_large(max_output));
                add(p, table[code].first);
            } else {
                // The entry of P followed by its own first byte, written and added.
                if (out.size() + table[p].length + 1 > max_output)
                    return std::unexpected(too_large(max_output));
                if (!write(p)) return std::unexpected(too_large(max_output));
                out.push_back(table[p].first);
                add(p, table[p].first);
            }
        }
        previous = code;
        if (width < 12 && table.size() + early >= (std::size_t{1} << width)) ++width;
    }
    return out;
}

std::expected<Bytes, ParseError> ascii85_decode(ByteView data) {
    Bytes out;
    std::size_t i = 0;
    if (data.size() >= 2 && data[0] == '<' && data[1] == '~') i = 2;
    std::uint32_t digits[5];
    int count = 0;
    auto invalid = [](std::uint8_t b) {
        return ParseError::filter(fmt::format("ASCII85Decode: ungültiges Byte 0x{:02X}", b));
    };
    for (; i < data.size(); ++i) {
        const std::uint8_t b = data[i];
        if (b == '~') break;
        if (b == 'z') {
            if (count != 0) return std::unexpected(invalid(b));
            out.insert(out.end(), 4, 0);
            continue;
        }
        if (b == 0 || b == 9 || b == 10 || b == 12 || b == 13 || b == 32) continue;
        if (b < '!' || b > 'u') return std::unexpected(invalid(b));
        digits[count++] = b - 33;
        if (count == 5) {
            std::uint32_t v = 0;
            for (int k = 0; k < 5; ++k) v = v * 85 + digits[k];  // modulo 2^32
            out.push_back(static_cast<std::uint8_t>(v >> 24));
            out.push_back(static_cast<std::uint8_t>(v >> 16));
            out.push_back(static_cast<std::uint8_t>(v >> 8));
            out.push_back(static_cast<std::uint8_t>(v));
            count = 0;
        }
    }
    if (count == 1)
        return std::unexpected(ParseError::filter("ASCII85Decode: einzelnes Restzeichen"));
    if (count > 1) {
        for (int k = count; k < 5; ++k) digits[k] = 84;
        std::uint32_t v = 0;
        for (int k = 0; k < 5; ++k) v = v * 85 + digits[k];
        for (int k = 0; k < count - 1; ++k)
            out.push_back(static_cast<std::uint8_t>(v >> (24 - 8 * k)));
    }
    return out;
}

std::expected<Bytes, ParseError> ascii_hex_decode(ByteView data) {
    Bytes out;
    int high = -1;
    for (std::uint8_t b : data) {
        if (b == '>') break;
        int h = -1;
        if (b >= '0' && b <= '9')
            h = b - '0';
        else if (b >= 'A' && b <= 'F')
            h = b - 'A' + 10;
        else if (b >= 'a' && b <= 'f')
            h = b - 'a' + 10;
        else if (b == 0 || b == 9 || b == 10 || b == 12 || b == 13 || b == 32)
            continue;
        else
            return std::unexpected(
                ParseError::filter(fmt::format("ASCIIHexDecode: ungültiges Byte 0x{:02X}", b)));
        if (high < 0) {
            high = h;
        } else {
            out.push_back(static_cast<std::uint8_t>(high * 16 + h));
            high = -1;
        }
    }
    if (high >= 0) out.push_back(static_cast<std::uint8_t>(high * 16));
    return out;
}

std::expected<Bytes, ParseError> run_length_decode(ByteView data, std::size_t max_output) {
    Bytes out;
    std::size_t i = 0;
    while (i < data.size()) {
        const std::uint8_t l = data[i];
        if (l == 128) break;
        if (l < 128) {
            if (i + 2 + l > data.size())
                return std::unexpected(ParseError::filter("RunLengthDecode: Daten zu kurz"));
            if (out.size() + l + 1 > max_output) return std::unexpected(too_large(max_output));
            out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(i + 1),
                       data.begin() + static_cast<std::ptrdiff_t>(i + 2 + l));
            i += 2 + l;
        } else {
            if (i + 1 >= data.size())
                return std::unexpected(ParseError::filter("RunLengthDecode: Daten zu kurz"));
            if (out.size() + (257 - l) > max_output) return std::unexpected(too_large(max_output));
            out.insert(out.end(), 257 - l, data[i + 1]);
            i += 2;
        }
    }
    return out;
}

std::expected<Bytes, ParseError> apply_predictor(Bytes data, const CosDict* params) {
    const auto predictor = int_param(params, "Predictor");
    if (!predictor || *predictor <= 1) return data;
    const i128 colors = int_param(params, "Colors").value_or(1);
    const i128 bpc = int_param(params, "BitsPerComponent").value_or(8);
    const i128 columns = int_param(params, "Columns").value_or(1);
    // Parameters outside any sensible range leave the bytes unchanged.
    const i128 LIMIT = i128{1} << 40;
    if (colors < 0 || bpc < 0 || columns < 0 || colors > LIMIT || bpc > LIMIT || columns > LIMIT)
        return data;
    const i128 bits_per_pixel = colors * bpc;
    const i128 row_bits = bits_per_pixel * columns;
    if (row_bits > LIMIT * 8) return data;
    const std::size_t bpp =
        bits_per_pixel == 0 ? 1 : static_cast<std::size_t>((bits_per_pixel + 7) / 8);
    const std::size_t row = static_cast<std::size_t>((row_bits + 7) / 8);

    if (*predictor == 2) {
        if (bpc != 8 || row == 0) return data;
        for (std::size_t start = 0; start < data.size(); start += row) {
            const std::size_t end = std::min(data.size(), start + row);
            for (std::size_t i = start + bpp; i < end; ++i)
                data[i] = static_cast<std::uint8_t>(data[i] + data[i - bpp]);
        }
        return data;
    }

    // PNG prediction: every row carries its own filter type byte.
    Bytes out;
    out.reserve(data.size());
    // The previous row is only read within the current chunk, so it never
    // needs to be longer than the data.
    Bytes prev(std::min(row, data.size()), 0);
    Bytes cur;
    const std::size_t chunk = row + 1;
    for (std::size_t start = 0; start < data.size(); start += chunk) {
        const std::size_t end = start + std::min(chunk, data.size() - start);
        const std::uint8_t type = data[start];
        const std::size_t len = end - start - 1;
        cur.assign(data.begin() + static_cast<std::ptrdiff_t>(start + 1),
                   data.begin() + static_cast<std::ptrdiff_t>(end));
        if (len > 0 && type > 4)
            return std::unexpected(
                ParseError::filter(fmt::format("unbekannter PNG-Prädiktor {}", type)));
        for (std::size_t i = 0; i < len; ++i) {
            const unsigned left = i >= bpp ? cur[i - bpp] : 0;
            const unsigned up = i < prev.size() ? prev[i] : 0;
            const unsigned upper_left = (i >= bpp && i - bpp < prev.size()) ? prev[i - bpp] : 0;
            unsigned add = 0;
            switch (type) {
                case 1:
                    add = left;
                    break;
                case 2:
                    add = up;
                    break;
                case 3:
                    add = (left + up) / 2;
                    break;
                case 4: {
                    const int p = static_cast<int>(left + up) - static_cast<int>(upper_left);
                    const int pa = std::abs(p - static_cast<int>(left));
                    const int pb = std::abs(p - static_cast<int>(up));
                    const int pc = std::abs(p - static_cast<int>(upper_left));
                    add = (pa <= pb && pa <= pc) ? left : (pb <= pc ? up : upper_left);
                    break;
                }
                default:
                    break;
            }
            cur[i] = static_cast<std::uint8_t>(cur[i] + add);
        }
        out.insert(out.end(), cur.begin(), cur.end());
        // The restored row becomes the previous one; bytes beyond it read as 0.
        std::copy(cur.begin(),
                  cur.begin() + static_cast<std::ptrdiff_t>(std::min(cur.size(), prev.size())),
                  prev.begin());
        if (cur.size() < prev.size())
            std::fill(prev.begin() + static_cast<std::ptrdiff_t>(cur.size()), prev.end(), 0);
    }
    return out;
}

namespace {

// The chain of decode_stream; `written` grows by the output of each step.
std::expected<Bytes, ParseError> decode_chain(const CosStream& stream,
                                              const StreamResolver& resolver,
                                              std::size_t max_output, std::size_t& written,
                                              bool keep_prefix = false) {
    // 1. The filter list.
    std::vector<std::string> names;
    if (const CosValue* f = stream.dict.get("Filter")) {
        CosValue v = resolve_once(*f, resolver);
        if (auto n = v.as_name()) {
            names.push_back(n->as_string());
        } else if (auto a = v.as_array()) {
            for (const auto& e : *a) {
                CosValue r = resolve_once(e, resolver);
                if (auto n = r.as_name()) names.push_back(n->as_string());
            }
        }
    }
    // 2. The parameter list, by position.
    std::vector<std::shared_ptr<const CosDict>> params(std::max<std::size_t>(names.size(), 1));
    const CosValue* p = stream.dict.get("DecodeParms");
    if (!p) p = stream.dict.get("DP");
    if (p) {
        CosValue v = resolve_once(*p, resolver);
        if (auto d = v.dict_ptr()) {
            params[0] = d;
        } else if (auto a = v.as_array()) {
            for (std::size_t i = 0; i < a->size() && i < params.size(); ++i) {
                CosValue e = resolve_once((*a)[i], resolver);
                if (auto d = e.dict_ptr()) params[i] = d;
            }
        }
    }
    // 3. The chain.
    if (stream.raw.size() > max_output && !keep_prefix)
        return std::unexpected(too_large(max_output));
    Bytes current = stream.raw;
    // Each step's output counts; a step refused for size counts the limit.
    auto step = [&](std::expected<Bytes, ParseError> out) -> std::expected<void, ParseError> {
        if (!out) {
            if (out.error() == too_large(max_output)) written += max_output;
            return std::unexpected(std::move(out).error());
        }
        written += out->size();
        current = std::move(*out);
        return {};
    };
    for (std::size_t i = 0; i < names.size(); ++i) {
        auto filter = filter_by_name(names[i]);
        if (!filter)
            return std::unexpected(
                ParseError::filter(fmt::format("unbekannter Filter '{}'", names[i])));
        switch (*filter) {
            case Filter::Flate:
                TOVIK_TRY_VOID(step(inflate_up_to(current, max_output, keep_prefix)));
                current = TOVIK_TRY(apply_predictor(std::move(current), params[i].get()));
                break;
            case Filter::Lzw: {
                const bool early = int_param(params[i].get(), "EarlyChange").value_or(1) == 1;
                TOVIK_TRY_VOID(step(lzw_decode(current, early, max_output)));
                current = TOVIK_TRY(apply_predictor(std::move(current), params[i].get()));
                break;
            }
            case Filter::Ascii85:
                TOVIK_TRY_VOID(step(ascii85_decode(current)));
                break;
            case Filter::AsciiHex:
                TOVIK_TRY_VOID(step(ascii_hex_decode(current)));
                break;
            case Filter::RunLength:
                TOVIK_TRY_VOID(step(run_length_decode(current, max_output)));
                break;
            case Filter::PassThrough:
                break;
        }
    }
    if (keep_prefix && current.size() > max_output) current.resize(max_output);
    return current;
}

}  // namespace

std::expected<Bytes, ParseError> decode_prefix(const CosStream& stream,
                                               const StreamResolver& resolver, std::size_t count) {
    std::size_t written = 0;
    return decode_chain(stream, resolver, count, written, true);
}

std::expected<Bytes, ParseError> decode_stream(const CosStream& stream,
                                               const StreamResolver& resolver,
                                               std::size_t max_output, std::size_t* produced) {
    std::size_t written = 0;
    auto result = decode_chain(stream, resolver, max_output, written);
    if (produced) *produced = written;
    return result;
}

}  // namespace zandor_parser::filters
