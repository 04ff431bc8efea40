#include <algorithm>
#include <array>
#include <cstdint>
#include <tovik_xml/encoding.hpp>
#include <tovik_xml/parser_internals.hpp>

namespace tovik_xml::encoding {
namespace {

struct Range16 {
    std::uint16_t low;
    std::uint16_t high;
};
#include "tables.inc"

struct Alias {
    std::string_view name;
    int number;
};

// Sorted by name in byte order, all lower case.
constexpr std::array<Alias, 157> ENC_TABLE = {{
    {"ansi_x3.4-1968", 22},
    {"arabic", 15},
    {"ascii", 22},
    {"asmo-708", 15},
    {"cp1252", 31},
    {"cp819", 10},
    {"cseucpkdfmtjapanese", 21},
    {"csiso2022jp", 19},
    {"csiso88596e", 15},
    {"csiso88596i", 15},
    {"csiso88598e", 17},
    {"csiso88598i", 17},
    {"csisolatin1", 10},
    {"csisolatin2", 11},
    {"csisolatin3", 12},
    {"csisolatin4", 13},
    {"csisolatin5", 18},
    {"csisolatin6", 25},
    {"csisolatin9", 29},
    {"csisolatinarabic", 15},
    {"csisolatincyrillic", 14},
    {"csisolatingreek", 16},
    {"csisolatinhebrew", 17},
    {"csshiftjis", 20},
    {"csunicode", 23},
    {"cyrillic", 14},
    {"ecma-114", 15},
    {"ecma-118", 16},
    {"elot_928", 16},
    {"euc-jp", 21},
    {"greek", 16},
    {"greek8", 16},
    {"html", 24},
    {"ibm819", 10},
    {"iso latin 1", 10},
    {"iso latin 2", 11},
    {"iso-10646-ucs-2", 9},
    {"iso-10646-ucs-4", 4},
    {"iso-2022-jp", 19},
    {"iso-8859-1", 10},
    {"iso-8859-10", 25},
    {"iso-8859-11", 26},
    {"iso-8859-13", 27},
    {"iso-8859-14", 28},
    {"iso-8859-15", 29},
    {"iso-8859-16", 30},
    {"iso-8859-2", 11},
    {"iso-8859-3", 12},
    {"iso-8859-4", 13},
    {"iso-8859-5", 14},
    {"iso-8859-6", 15},
    {"iso-8859-6-e", 15},
    {"iso-8859-6-i", 15},
    {"iso-8859-7", 16},
    {"iso-8859-8", 17},
    {"iso-8859-8-i", 17},
    {"iso-8859-9", 18},
    {"iso-ir-100", 10},
    {"iso-ir-101", 11},
    {"iso-ir-109", 12},
    {"iso-ir-110", 13},
    {"iso-ir-126", 16},
    {"iso-ir-127", 15},
    {"iso-ir-138", 17},
    {"iso-ir-144", 14},
    {"iso-ir-148", 18},
    {"iso-ir-157", 25},
    {"iso-latin-1", 10},
    {"iso-latin-2", 11},
    {"iso8859-1", 10},
    {"iso8859-10", 25},
    {"iso8859-13", 27},
    {"iso8859-14", 28},
    {"iso8859-15", 29},
    {"iso8859-2", 11},
    {"iso8859-3", 12},
    {"iso8859-4", 13},
    {"iso8859-5", 14},
    {"iso8859-6", 15},
    {"iso8859-7", 16},
    {"iso8859-8", 17},
    {"iso8859-9", 18},
    {"iso88591", 10},
    {"iso885910", 25},
    {"iso885913", 27},
    {"iso885914", 28},
    {"iso885915", 29},
    {"iso88592", 11},
    {"iso88593", 12},
    {"iso88594", 13},
    {"iso88595", 14},
    {"iso88596", 15},
    {"iso88597", 16},
    {"iso88598", 17},
    {"iso88599", 18},
    {"iso_8859-1", 10},
    {"iso_8859-1:1987", 10},
    {"iso_8859-2", 11},
    {"iso_8859-2:1987", 11},
    {"iso_8859-3", 12},
    {"iso_8859-3:1988", 12},
    {"iso_8859-4", 13},
    {"iso_8859-4:1988", 13},
    {"iso_8859-5", 14},
    {"iso_8859-5:1988", 14},
    {"iso_8859-6", 15},
    {"iso_8859-6:1987", 15},
    {"iso_8859-7", 16},
    {"iso_8859-7:1987", 16},
    {"iso_8859-8", 17},
    {"iso_8859-8:1988", 17},
    {"iso_8859-9", 18},
    {"iso_8859-9:1989", 18},
    {"l1", 10},
    {"l2", 11},
    {"l3", 12},
    {"l4", 13},
    {"l5", 18},
    {"l6", 25},
    {"l9", 29},
    {"latin1", 10},
    {"latin2", 11},
    {"latin3", 12},
    {"latin4", 13},
    {"latin5", 18},
    {"latin6", 25},
    {"logical", 17},
    {"ms932", 20},
    {"ms_kanji", 20},
    {"shift-jis", 20},
    {"shift_jis", 20},
    {"sjis", 20},
    {"sun_eu_greek", 16},
    {"ucs-2", 9},
    {"ucs-4", 4},
    {"ucs2", 9},
    {"ucs4", 4},
    {"unicode", 23},
    {"unicode-1-1-utf-8", 1},
    {"unicode11utf8", 1},
    {"unicode20utf8", 1},
    {"unicodefeff", 2},
    {"unicodefffe", 3},
    {"us-ascii", 22},
    {"utf-16", 23},
    {"utf-16be", 3},
    {"utf-16le", 2},
    {"utf-8", 1},
    {"utf16", 23},
    {"utf8", 1},
    {"visual", 17},
    {"windows-1252", 31},
    {"windows-31j", 20},
    {"x-cp1252", 31},
    {"x-euc-jp", 21},
    {"x-sjis", 20},
    {"x-unicode20utf8", 1},
}};

// The reverse tables: UTF-8 to the byte in at most three reads. Entries 0-47
// are indexed by the lead byte (0xC0-0xDF by its low five bits, 0xE0-0xEF
// masked with 0x2F) and name a block of 64 entries from 48 + 64 k, indexed by
// the low six bits of the next byte; a three-byte sequence finds another
// block number there, indexed by its third byte. Block 0 is all zeros, so a
// character outside the encoding ends on 0 without a test on the way.
}  // namespace

namespace charset {

constexpr std::size_t LEADS = 48;
constexpr std::size_t BLOCK = 64;

struct Utf8Bytes {
    unsigned char b[3];
    int n;
};
constexpr Utf8Bytes utf8_bytes(std::uint32_t c) {  // c from 0x80 to 0xFFFF
    if (c < 0x800)
        return {{static_cast<unsigned char>(0xC0 | (c >> 6)),
                 static_cast<unsigned char>(0x80 | (c & 0x3F)), 0},
                2};
    return {{static_cast<unsigned char>(0xE0 | (c >> 12)),
             static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F)),
             static_cast<unsigned char>(0x80 | (c & 0x3F))},
            3};
}
constexpr std::size_t lead_entry(unsigned char lead) {
    return lead < 0xE0 ? lead & 0x1F : lead & 0x2F;
}

// Fills `out` (when given) and gives the length the table needs.
constexpr std::size_t fill(const std::uint16_t (&forward)[128], std::uint8_t* out) {
    bool lead_seen[LEADS] = {};
    bool pair_seen[16][BLOCK] = {};
    std::uint8_t lead_block[LEADS] = {};
    std::uint8_t pair_block[16][BLOCK] = {};
    std::size_t blocks = 1;
    for (std::size_t k = 0; k < 128; ++k) {
        const std::uint32_t c = forward[k];
        if (c < 0x80) continue;
        const Utf8Bytes u = utf8_bytes(c);
        const std::size_t lead = lead_entry(u.b[0]);
        if (!lead_seen[lead]) {
            lead_seen[lead] = true;
            lead_block[lead] = static_cast<std::uint8_t>(blocks++);
            if (out) out[lead] = lead_block[lead];
        }
        std::size_t at = LEADS + BLOCK * lead_block[lead] + (u.b[1] & 0x3F);
        if (u.n == 3) {
            const std::size_t l3 = u.b[0] & 0x0F, second = u.b[1] & 0x3F;
            if (!pair_seen[l3][second]) {
                pair_seen[l3][second] = true;
                pair_block[l3][second] = static_cast<std::uint8_t>(blocks++);
                if (out) out[at] = pair_block[l3][second];
            }
            at = LEADS + BLOCK * pair_block[l3][second] + (u.b[2] & 0x3F);
        }
        if (out) out[at] = static_cast<std::uint8_t>(0x80 + k);
    }
    return LEADS + BLOCK * blocks;
}

template <std::size_t N>
constexpr std::array<std::uint8_t, N> reverse(const std::uint16_t (&forward)[128]) {
    std::array<std::uint8_t, N> out{};
    fill(forward, out.data());
    return out;
}

#define TOVIK_TRANSCODE(NAME) \
    inline constexpr auto NAME##_TRANSCODE = reverse<fill(NAME##_UNICODE, nullptr)>(NAME##_UNICODE);
TOVIK_TRANSCODE(ISO8859_2)
TOVIK_TRANSCODE(ISO8859_3)
TOVIK_TRANSCODE(ISO8859_4)
TOVIK_TRANSCODE(ISO8859_5)
TOVIK_TRANSCODE(ISO8859_6)
TOVIK_TRANSCODE(ISO8859_7)
TOVIK_TRANSCODE(ISO8859_8)
TOVIK_TRANSCODE(ISO8859_9)
TOVIK_TRANSCODE(ISO8859_10)
TOVIK_TRANSCODE(ISO8859_11)
TOVIK_TRANSCODE(ISO8859_13)
TOVIK_TRANSCODE(ISO8859_14)
TOVIK_TRANSCODE(ISO8859_15)
TOVIK_TRANSCODE(ISO8859_16)
TOVIK_TRANSCODE(WINDOWS_1252)
#undef TOVIK_TRANSCODE

}  // namespace charset

namespace {

std::span<const std::uint8_t> reverse_table(int number) {
    using namespace charset;
    switch (number) {
        case 11:
            return ISO8859_2_TRANSCODE;
        case 12:
            return ISO8859_3_TRANSCODE;
        case 13:
            return ISO8859_4_TRANSCODE;
        case 14:
            return ISO8859_5_TRANSCODE;
        case 15:
            return ISO8859_6_TRANSCODE;
        case 16:
            return ISO8859_7_TRANSCODE;
        case 17:
            return ISO8859_8_TRANSCODE;
        case 18:
            return ISO8859_9_TRANSCODE;
        case 25:
            return ISO8859_10_TRANSCODE;
        case 26:
            return ISO8859_11_TRANSCODE;
        case 27:
            return ISO8859_13_TRANSCODE;
        case 28:
            return ISO8859_14_TRANSCODE;
        case 29:
            return ISO8859_15_TRANSCODE;
        case 30:
            return ISO8859_16_TRANSCODE;
        case 31:
            return WINDOWS_1252_TRANSCODE;
        default:
            return {};
    }
}

const std::uint16_t* single_byte_table(int number) {
    switch (number) {
        case 11:
            return ISO8859_2_UNICODE;
        case 12:
            return ISO8859_3_UNICODE;
        case 13:
            return ISO8859_4_UNICODE;
        case 14:
            return ISO8859_5_UNICODE;
        case 15:
            return ISO8859_6_UNICODE;
        case 16:
            return ISO8859_7_UNICODE;
        case 17:
            return ISO8859_8_UNICODE;
        case 18:
            return ISO8859_9_UNICODE;
        case 25:
            return ISO8859_10_UNICODE;
        case 26:
            return ISO8859_11_UNICODE;
        case 27:
            return ISO8859_13_UNICODE;
        case 28:
            return ISO8859_14_UNICODE;
        case 29:
            return ISO8859_15_UNICODE;
        case 30:
            return ISO8859_16_UNICODE;
        case 31:
            return WINDOWS_1252_UNICODE;
        default:
            return nullptr;
    }
}

bool has_converter(int n) {
    return n == 1 || n == 2 || n == 3 || (n >= 10 && n <= 18) || n == 22 ||
           (n >= 23 && n <= 31 && n != 24);
}

std::string_view default_name(int n) {
    static constexpr std::array<std::string_view, 32> NAMES = {"",
                                                               "UTF-8",
                                                               "UTF-16LE",
                                                               "UTF-16BE",
                                                               "UCS-4LE",
                                                               "UCS-4BE",
                                                               "IBM037",
                                                               "",
                                                               "",
                                                               "UCS-2",
                                                               "ISO-8859-1",
                                                               "ISO-8859-2",
                                                               "ISO-8859-3",
                                                               "ISO-8859-4",
                                                               "ISO-8859-5",
                                                               "ISO-8859-6",
                                                               "ISO-8859-7",
                                                               "ISO-8859-8",
                                                               "ISO-8859-9",
                                                               "ISO-2022-JP",
                                                               "Shift_JIS",
                                                               "EUC-JP",
                                                               "US-ASCII",
                                                               "UTF-16",
                                                               "HTML",
                                                               "ISO-8859-10",
                                                               "ISO-8859-11",
                                                               "ISO-8859-13",
                                                               "ISO-8859-14",
                                                               "ISO-8859-15",
                                                               "ISO-8859-16",
                                                               "windows-1252"};
    return n >= 0 && n < 32 ? NAMES[static_cast<std::size_t>(n)] : std::string_view{};
}

int compare_folded(std::string_view a, std::string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto fold = [](unsigned char c) {
            return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
        };
        unsigned char x = fold(static_cast<unsigned char>(a[i]));
        unsigned char y = fold(static_cast<unsigned char>(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void decode_utf16(std::string_view in, bool big_endian, Decoded& out) {
    std::size_t i = 0;
    auto unit = [&](std::size_t at) -> std::uint32_t {
        auto b0 = static_cast<unsigned char>(in[at]);
        auto b1 = static_cast<unsigned char>(in[at + 1]);
        return big_endian ? (b0 << 8u | b1) : (b1 << 8u | b0);
    };
    while (i + 1 < in.size()) {
        std::uint32_t u = unit(i);
        if (u >= 0xDC00 && u <= 0xDFFF) {
            out.state = DecodeState::Invalid;
            return;
        }
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 3 >= in.size()) {
                out.state = DecodeState::Incomplete;
                return;
            }
            std::uint32_t lo = unit(i + 2);
            if (lo < 0xDC00 || lo > 0xDFFF) {
                out.state = DecodeState::Invalid;
                return;
            }
            u = 0x10000 + ((u - 0xD800) << 10u) + (lo - 0xDC00);
            i += 2;
        }
        parser_internals::append_utf8(out.text, u);
        i += 2;
    }
    if (i < in.size()) out.state = DecodeState::Incomplete;
}

}  // namespace

std::variant<Handler, Utf8Marker, std::uint32_t> create_char_encoding_handler(
    std::string_view name) {
    auto it = std::lower_bound(
        ENC_TABLE.begin(), ENC_TABLE.end(), name,
        [](const Alias& a, std::string_view n) { return compare_folded(a.name, n) < 0; });
    if (it == ENC_TABLE.end() || compare_folded(it->name, name) != 0)
        return ERR_UNSUPPORTED_ENCODING;
    if (it->number == 1) return Utf8Marker{};
    if (!has_converter(it->number)) return ERR_UNSUPPORTED_ENCODING;
    return Handler{it->number, std::string(name)};
}

std::optional<Handler> handler_for_number(int number) {
    if (number == 1 || !has_converter(number)) return std::nullopt;
    return Handler{number, std::string(default_name(number))};
}

std::optional<Decoded> decode_all(const Handler& handler, std::string_view bytes) {
    Decoded out;
    out.text.reserve(bytes.size() * 2);
    int n = handler.number;
    if (n == 2 || n == 23) {
        decode_utf16(bytes, false, out);
    } else if (n == 3) {
        decode_utf16(bytes, true, out);
    } else if (n == 22) {
        for (char c : bytes) {
            if (static_cast<unsigned char>(c) >= 0x80) {
                out.state = DecodeState::Invalid;
                break;
            }
            out.text.push_back(c);
        }
    } else if (n == 10) {
        for (char c : bytes) parser_internals::append_utf8(out.text, static_cast<unsigned char>(c));
    } else if (const std::uint16_t* table = single_byte_table(n)) {
        for (char c : bytes) {
            auto b = static_cast<unsigned char>(c);
            if (b < 0x80) {
                out.text.push_back(c);
                continue;
            }
            std::uint16_t cp = table[b - 0x80];
            if (cp == 0) {
                out.state = DecodeState::Invalid;
                break;
            }
            parser_internals::append_utf8(out.text, cp);
        }
    } else {
        return std::nullopt;
    }
    return out;
}

}  // namespace tovik_xml::encoding

namespace tovik_xml::encoding {

namespace {
ConvResult copy_bytes(Out out, std::string_view in, bool ascii_only) {
    std::size_t n = std::min(out.size(), in.size());
    for (std::size_t i = 0; i < n; ++i) {
        auto b = static_cast<unsigned char>(in[i]);
        if (ascii_only && b >= 0x80) return {ConvStatus::Invalid, i, i};
        out[i] = b;
    }
    if (n < in.size()) {
        if (ascii_only && static_cast<unsigned char>(in[n]) >= 0x80)
            return {ConvStatus::Invalid, n, n};
        return {ConvStatus::OutputFull, n, n};
    }
    return {ConvStatus::Done, n, n};
}

// Appends one code point as UTF-8 when it fits.
bool put_utf8(Out out, std::size_t& o, std::uint32_t c) {
    std::string tmp;
    parser_internals::append_utf8(tmp, c);
    if (o + tmp.size() > out.size()) return false;
    for (char ch : tmp) out[o++] = static_cast<unsigned char>(ch);
    return true;
}

ConvResult decode_table(const std::uint16_t* table, Out out, std::string_view in) {
    std::size_t o = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
        auto b = static_cast<unsigned char>(in[i]);
        std::uint32_t c = b < 0x80 ? b : table[b - 0x80];
        if (c == 0 && b != 0) return {ConvStatus::Invalid, i, o};
        if (!put_utf8(out, o, c)) return {ConvStatus::OutputFull, i, o};
    }
    return {ConvStatus::Done, in.size(), o};
}

ConvResult encode_table(std::span<const std::uint8_t> table, Out out, std::string_view in) {
    std::size_t o = 0;
    std::size_t i = 0;
    while (i < in.size()) {
        auto b = static_cast<unsigned char>(in[i]);
        std::size_t len = 1;
        std::uint32_t c = b;
        if (b >= 0x80) {
            if (b > 0xEF) return {ConvStatus::Invalid, i, o};
            len = b >= 0xE0 ? 3 : 2;
            if (i + len > in.size()) return {ConvStatus::Done, i, o};
            auto ch = parser_internals::get_utf8_char(in.substr(i));
            if (!ch) return {ConvStatus::Invalid, i, o};
            c = ch->value;
        }
        unsigned char byte = 0;
        if (c < 0x80) {
            byte = static_cast<unsigned char>(c);
        } else {
            const auto at = [&](std::size_t n) {
                return static_cast<std::size_t>(static_cast<unsigned char>(in[i + n]) & 0x3F);
            };
            std::size_t block = table[charset::lead_entry(b)];
            if (len == 3) block = table[charset::LEADS + charset::BLOCK * block + at(1)];
            byte = table[charset::LEADS + charset::BLOCK * block + at(len - 1)];
            if (byte == 0) return {ConvStatus::Invalid, i, o};
        }
        if (o >= out.size()) return {ConvStatus::OutputFull, i, o};
        out[o++] = byte;
        i += len;
    }
    return {ConvStatus::Done, i, o};
}
}  // namespace

ConvResult utf8_to_utf8(Out out, std::string_view in) { return copy_bytes(out, in, false); }
ConvResult ascii_to_ascii(Out out, std::string_view in) { return copy_bytes(out, in, true); }

ConvResult isolat1_to_utf8(Out out, std::string_view in) {
    std::size_t o = 0;
    for (std::size_t i = 0; i < in.size(); ++i)
        if (!put_utf8(out, o, static_cast<unsigned char>(in[i])))
            return {ConvStatus::OutputFull, i, o};
    return {ConvStatus::Done, in.size(), o};
}

ConvResult utf8_to_isolat1(Out out, std::string_view in) {
    std::size_t o = 0;
    std::size_t i = 0;
    while (i < in.size()) {
        auto b = static_cast<unsigned char>(in[i]);
        if (b < 0x80) {
            if (o >= out.size()) return {ConvStatus::OutputFull, i, o};
            out[o++] = b;
            ++i;
        } else if (b == 0xC2 || b == 0xC3) {
            if (i + 1 >= in.size()) return {ConvStatus::Done, i, o};
            if (o >= out.size()) return {ConvStatus::OutputFull, i, o};
            out[o++] = static_cast<unsigned char>(((b & 0x03) << 6) |
                                                  (static_cast<unsigned char>(in[i + 1]) & 0x3F));
            i += 2;
        } else {
            return {ConvStatus::Invalid, i, o};
        }
    }
    return {ConvStatus::Done, i, o};
}

ConvResult utf16_to_utf8(Out out, std::string_view in, bool big_endian) {
    auto unit = [&](std::size_t at) -> std::uint32_t {
        auto b0 = static_cast<unsigned char>(in[at]);
        auto b1 = static_cast<unsigned char>(in[at + 1]);
        return big_endian ? (b0 << 8u | b1) : (b1 << 8u | b0);
    };
    std::size_t o = 0;
    std::size_t i = 0;
    while (i + 1 < in.size()) {
        std::uint32_t u = unit(i);
        std::size_t len = 2;
        if (u >= 0xDC00 && u <= 0xDFFF) return {ConvStatus::Invalid, i, o};
        if (u >= 0xD800 && u <= 0xDBFF) {
            if (i + 3 >= in.size()) return {ConvStatus::Done, i, o};
            std::uint32_t lo = unit(i + 2);
            if (lo < 0xDC00 || lo > 0xDFFF) return {ConvStatus::Invalid, i, o};
            u = 0x10000 + ((u - 0xD800) << 10u) + (lo - 0xDC00);
            len = 4;
        }
        if (!put_utf8(out, o, u)) return {ConvStatus::OutputFull, i, o};
        i += len;
    }
    return {ConvStatus::Done, i, o};
}

ConvResult utf8_to_utf16(Out out, std::string_view in, bool big_endian) {
    std::size_t o = 0;
    std::size_t i = 0;
    std::size_t room = out.size() & ~std::size_t{1};
    auto put = [&](std::uint32_t u) {
        out[o + (big_endian ? 0 : 1)] = static_cast<unsigned char>(u >> 8);
        out[o + (big_endian ? 1 : 0)] = static_cast<unsigned char>(u & 0xFF);
        o += 2;
    };
    while (i < in.size()) {
        auto b = static_cast<unsigned char>(in[i]);
        std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
        if (b >= 0x80 && b < 0xC2) return {ConvStatus::Invalid, i, o};
        if (i + len > in.size()) return {ConvStatus::Done, i, o};
        auto ch = parser_internals::get_utf8_char(in.substr(i));
        if (!ch) return {ConvStatus::Invalid, i, o};
        std::size_t need = ch->value >= 0x10000 ? 4 : 2;
        if (o + need > room) return {ConvStatus::OutputFull, i, o};
        if (ch->value >= 0x10000) {
            std::uint32_t v = ch->value - 0x10000;
            put(0xD800 + (v >> 10));
            put(0xDC00 + (v & 0x3FF));
        } else {
            put(ch->value);
        }
        i += ch->length;
    }
    return {ConvStatus::Done, i, o};
}

ConvResult decode(const Handler& h, Out out, std::string_view in) {
    switch (h.number) {
        case 1:
            return utf8_to_utf8(out, in);
        case 2:
        case 23:
            return utf16le_to_utf8(out, in);
        case 3:
            return utf16be_to_utf8(out, in);
        case 10:
            return isolat1_to_utf8(out, in);
        case 22:
            return ascii_to_ascii(out, in);
        default:
            break;
    }
    if (const std::uint16_t* table = single_byte_table(h.number))
        return decode_table(table, out, in);
    return {ConvStatus::Invalid, 0, 0};
}

ConvResult encode(const Handler& h, Out out, std::string_view in) {
    switch (h.number) {
        case 1:
            return utf8_to_utf8(out, in);
        case 2:
        case 23:
            return utf8_to_utf16le(out, in);
        case 3:
            return utf8_to_utf16be(out, in);
        case 10:
            return utf8_to_isolat1(out, in);
        case 22:
            return ascii_to_ascii(out, in);
        default:
            break;
    }
    if (const auto table = reverse_table(h.number); !table.empty())
        return encode_table(table, out, in);
    return {ConvStatus::Invalid, 0, 0};
}

namespace charset {
std::span<const std::uint16_t> unicode(int number) {
    const std::uint16_t* table = single_byte_table(number);
    return table ? std::span<const std::uint16_t>(table, 128) : std::span<const std::uint16_t>{};
}
std::span<const std::uint8_t> transcode(int number) { return reverse_table(number); }
}  // namespace charset

}  // namespace tovik_xml::encoding
