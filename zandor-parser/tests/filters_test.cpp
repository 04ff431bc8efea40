#include <gtest/gtest.h>

#include <zlib.h>

#include <zandor_parser/filters.hpp>
#include <zandor_parser/parse.hpp>

#include "test_util.hpp"

using namespace zandor_parser;
using namespace zandor_parser::object;
using zandor_parser::testing::bytes;

namespace {

Bytes zlib_compress(const Bytes& in) {
    uLongf size = compressBound(static_cast<uLong>(in.size()));
    Bytes out(size);
    EXPECT_EQ(compress(out.data(), &size, in.data(), static_cast<uLong>(in.size())), Z_OK);
    out.resize(size);
    return out;
}

std::string hex(const Bytes& b) {
    std::string out;
    for (auto c : b) out += fmt::format("{:02X}", c);
    return out;
}

// A stream with the dictionary written as text and the given raw bytes.
CosStream stream(std::string_view dict_src, Bytes raw) {
    auto b = bytes(dict_src);
    parse::NoResolver none;
    parse::Parser p(b, none);
    auto v = p.parse_value();
    EXPECT_TRUE(v && v->as_dict()) << dict_src;
    CosStream s;
    s.dict = *v->as_dict();
    s.raw = std::move(raw);
    return s;
}

std::expected<Bytes, ParseError> decode(std::string_view dict_src, Bytes raw,
                                        filters::StreamResolver resolver = {}) {
    return filters::decode_stream(stream(dict_src, std::move(raw)), resolver);
}

std::string error_of(std::expected<Bytes, ParseError> r) {
    EXPECT_FALSE(r.has_value());
    return r ? std::string() : r.error().message();
}

}  // namespace

TEST(Filters, ChainsAndParameters) {
    const Bytes plain = bytes("Hello, filters!");
    EXPECT_EQ(*decode("<< >>", plain), plain);
    EXPECT_EQ(*decode("<< /Filter null >>", plain), plain);
    EXPECT_EQ(*decode("<< /Filter [/AHx /Fl] >>", bytes(hex(zlib_compress(plain)) + ">")), plain);
    // ASCIIHex never applies a predictor.
    EXPECT_EQ(
        *decode("<< /Filter /ASCIIHexDecode /DecodeParms << /Predictor 12 >> >>", bytes("4142>")),
        bytes("AB"));
    // Image filters and Crypt pass the bytes on, and the chain goes on.
    EXPECT_EQ(*decode("<< /Filter [/DCTDecode /FlateDecode] >>", zlib_compress(plain)), plain);
    EXPECT_EQ(*decode("<< /Filter /Crypt >>", plain), plain);
    EXPECT_EQ(error_of(decode("<< /Filter /DCT >>", plain)),
              "Filter-Fehler: unbekannter Filter 'DCT'");

    // /DP counts when /DecodeParms is absent; a single dictionary belongs to the first filter.
    Bytes rows = {2, 1, 2, 2, 1, 1};  // PNG Up rows of width 2
    Bytes restored = {1, 2, 2, 3};
    auto z = zlib_compress(rows);
    EXPECT_EQ(*decode("<< /Filter /FlateDecode /DP << /Predictor 12 /Columns 2 >> >>", z),
              restored);
    EXPECT_EQ(
        *decode(
            "<< /Filter /Fl /DecodeParms << /Predictor 12 /Columns 2 >> /DP << /Predictor 1 >> >>",
            z),
        restored);
    EXPECT_EQ(*decode("<< /Filter [/FlateDecode /AHx] /DecodeParms << /Predictor 1 >> >>",
                      zlib_compress(bytes("41>"))),
              bytes("A"));

    // Indirect /Filter and /DecodeParms are resolved one level deep.
    filters::StreamResolver resolver = [](std::uint32_t num,
                                          std::uint16_t) -> std::optional<CosValue> {
        if (num == 5) return CosValue(make_name("FlateDecode"));
        return std::nullopt;
    };
    EXPECT_EQ(*decode("<< /Filter 5 0 R >>", zlib_compress(plain), resolver), plain);
    EXPECT_EQ(*decode("<< /Filter [5 0 R] >>", zlib_compress(plain), resolver), plain);
    EXPECT_EQ(*decode("<< /Filter 6 0 R >>", plain, resolver), plain);
}

TEST(Filters, Predictors) {
    CosDict tiff = stream("<< /Predictor 2 /Colors 3 /BitsPerComponent 8 /Columns 2 >>", {}).dict;
    EXPECT_EQ(*filters::apply_predictor({1, 2, 3, 1, 1, 1}, &tiff), (Bytes{1, 2, 3, 2, 3, 4}));
    CosDict tiff16 =
        stream("<< /Predictor 2 /Colors 3 /BitsPerComponent 16 /Columns 2 >>", {}).dict;
    EXPECT_EQ(*filters::apply_predictor({1, 2, 3, 1, 1, 1}, &tiff16), (Bytes{1, 2, 3, 1, 1, 1}));

    for (const char* p : {"12", "15", "3"}) {
        CosDict png = stream(fmt::format("<< /Predictor {} /Columns 4 >>", p), {}).dict;
        EXPECT_EQ(*filters::apply_predictor({2, 1, 2, 3, 4, 2, 1, 1, 1, 1}, &png),
                  (Bytes{1, 2, 3, 4, 2, 3, 4, 5}))
            << p;
    }
    CosDict png = stream("<< /Predictor 12 /Columns 2 /Colors 1 >>", {}).dict;
    // Sub, Average and Paeth rows.
    EXPECT_EQ(*filters::apply_predictor({1, 5, 1, 3, 4, 0, 4, 0, 0}, &png),
              (Bytes{5, 6, 6, 6, 6, 6}));
    auto bad = filters::apply_predictor({5, 1, 2}, &png);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message(), "Filter-Fehler: unbekannter PNG-Prädiktor 5");
    // A final chunk of only its type byte adds nothing and passes unchecked.
    EXPECT_EQ(*filters::apply_predictor({0, 1, 2, 9}, &png), (Bytes{1, 2}));
    // Absurd parameters neither crash nor allocate: bytes come back unchanged.
    CosDict huge = stream("<< /Predictor 12 /Columns 9223372036854775807 /Colors -4 >>", {}).dict;
    EXPECT_EQ(*filters::apply_predictor({0, 1, 2}, &huge), (Bytes{0, 1, 2}));
    CosDict wide = stream("<< /Predictor 12 /Columns 1000000000 >>", {}).dict;
    EXPECT_EQ(*filters::apply_predictor({0, 1, 2}, &wide), (Bytes{1, 2}));
}

TEST(Filters, Ascii85) {
    struct Case {
        const char* src;
        Bytes out;
    } cases[] = {
        {"<~!!!!!~>", {0, 0, 0, 0}},
        {"z", {0, 0, 0, 0}},
        {"!!", {0}},
        {"s8W-!", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"uuuuu", {0x08, 0x78, 0x0E, 0xC4}},
        {"87cURD]i,\"Ebo80~>ignored", bytes("Hello World!")},
    };
    for (const auto& c : cases) EXPECT_EQ(*filters::ascii85_decode(bytes(c.src)), c.out) << c.src;
    EXPECT_EQ(filters::ascii85_decode(bytes("!!!!!!")).error().message(),
              "Filter-Fehler: ASCII85Decode: einzelnes Restzeichen");
    EXPECT_EQ(filters::ascii85_decode(bytes("x")).error().message(),
              "Filter-Fehler: ASCII85Decode: ungültiges Byte 0x78");
    EXPECT_EQ(filters::ascii85_decode(bytes("!!z")).error().message(),
              "Filter-Fehler: ASCII85Decode: ungültiges Byte 0x7A");
}

TEST(Filters, AsciiHexAndRunLength) {
    EXPECT_EQ(*filters::ascii_hex_decode(bytes("61 62 6 > zz")), (Bytes{0x61, 0x62, 0x60}));
    EXPECT_EQ(filters::ascii_hex_decode(bytes("G")).error().message(),
              "Filter-Fehler: ASCIIHexDecode: ungültiges Byte 0x47");
    EXPECT_EQ(*filters::run_length_decode(Bytes{2, 'A', 'B', 'C', 0xFE, 'D', 0x80, 'x'}),
              bytes("ABCDDD"));
    EXPECT_EQ(filters::run_length_decode(Bytes{5, 'A'}).error().message(),
              "Filter-Fehler: RunLengthDecode: Daten zu kurz");
    EXPECT_EQ(filters::run_length_decode(Bytes{0, 'A', 0xFF}).error().message(),
              "Filter-Fehler: RunLengthDecode: Daten zu kurz");
}

namespace {
// Packs codes MSB first with the given widths.
Bytes pack_codes(const std::vector<std::pair<unsigned, unsigned>>& codes) {
    Bytes out;
    std::uint64_t acc = 0;
    unsigned bits = 0;
    for (auto [code, width] : codes) {
        acc = (acc << width) | code;
        bits += width;
        while (bits >= 8) {
            out.push_back(static_cast<std::uint8_t>(acc >> (bits - 8)));
            bits -= 8;
        }
    }
    if (bits) out.push_back(static_cast<std::uint8_t>(acc << (8 - bits)));
    return out;
}
}  // namespace

TEST(Filters, Lzw) {
    // A A A A: codes 65, 258 (AA, the code not yet in the table), 65, end.
    auto data = pack_codes({{256, 9}, {65, 9}, {258, 9}, {65, 9}, {257, 9}});
    EXPECT_EQ(*filters::lzw_decode(data, true), bytes("AAAA"));
    EXPECT_EQ(filters::lzw_decode(pack_codes({{258, 9}}), true).error().message(),
              "Filter-Fehler: LZWDecode: ungültiger Code");
    // Data ending in the middle of a code ends normally.
    auto cut = pack_codes({{65, 9}, {66, 9}});
    EXPECT_EQ(*filters::lzw_decode(cut, true), bytes("AB"));
    // Through the filter chain, with EarlyChange read from the parameters.
    EXPECT_EQ(*decode("<< /Filter /LZWDecode /DecodeParms << /EarlyChange 0 >> >>", data),
              bytes("AAAA"));
}

TEST(Filters, LzwCodeWidthGrowsWithEarlyChange) {
    // 300 distinct pairs fill the table beyond 511 entries; the encoder here
    // writes literal codes only, switching width as the decoder will.
    for (bool early : {true, false}) {
        std::vector<std::pair<unsigned, unsigned>> codes;
        Bytes expected;
        std::size_t table = 258;
        unsigned width = 9;
        bool first = true;
        for (int i = 0; i < 400; ++i) {
            const unsigned byte = static_cast<unsigned>((i * 7) % 256);
            codes.push_back({byte, width});
            expected.push_back(static_cast<std::uint8_t>(byte));
            if (!first && table < 4096) ++table;
            first = false;
            if (width < 12 && table + (early ? 1 : 0) >= (std::size_t{1} << width)) ++width;
        }
        codes.push_back({257, width});
        EXPECT_EQ(*filters::lzw_decode(pack_codes(codes), early), expected) << early;
    }
}

TEST(Filters, FlateCutShortCorruptAndBounded) {
    Bytes plain(100000);
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<std::uint8_t>(i * 31 % 251);
    auto z = zlib_compress(plain);
    Bytes cut(z.begin(), z.begin() + static_cast<std::ptrdiff_t>(z.size() / 2));
    auto partial = filters::flate_decode(cut);
    ASSERT_TRUE(partial);
    EXPECT_GT(partial->size(), 0u);
    EXPECT_LT(partial->size(), plain.size());
    EXPECT_TRUE(std::equal(partial->begin(), partial->end(), plain.begin()));

    auto corrupt = filters::flate_decode(bytes("not zlib"));
    ASSERT_FALSE(corrupt);
    EXPECT_EQ(corrupt.error().message().rfind("Filter-Fehler: FlateDecode: ", 0), 0u);

    // A small stream that inflates beyond the limit is refused.
    Bytes zeros(4 << 20, 0);
    auto bomb = zlib_compress(zeros);
    auto refused = filters::flate_decode(bomb, 1 << 20);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().kind, ParseError::Kind::Filter);
    EXPECT_EQ(filters::flate_decode(bomb)->size(), zeros.size());
}

TEST(Filters, PrefixStopsInflatingAtItsLength) {
    const Bytes big(std::size_t{64} << 20, 'x');
    const Bytes twice = zlib_compress(zlib_compress(big));
    const auto none = [](std::uint32_t, std::uint16_t) { return std::optional<CosValue>{}; };
    struct Case {
        const char* dict;
        Bytes raw;
        std::size_t count;
        std::size_t size;  // of the prefix
    } cases[] = {
        {"<< /Filter [/FlateDecode /FlateDecode] >>", twice, 4096, 4096},
        {"<< /Filter /FlateDecode >>", zlib_compress(bytes("<a/>")), 4096, 4},
        {"<< >>", Bytes(10000, 'y'), 4096, 4096},
        {"<< /Filter /ASCIIHexDecode >>", bytes("616263>"), 2, 2},
    };
    for (const Case& c : cases) {
        const auto prefix = filters::decode_prefix(stream(c.dict, c.raw), none, c.count);
        ASSERT_TRUE(prefix) << c.dict;
        EXPECT_EQ(prefix->size(), c.size) << c.dict;
    }
    // Whole, the same stream is refused past the limit.
    EXPECT_FALSE(filters::decode_stream(stream(cases[0].dict, twice), none, 4096));
}
