// JP2 header facts: against opj_dump on files opj_compress makes, and edge
// cases on hand-made box sequences.

#include <gtest/gtest.h>

#include <regex>

#include <zandor_validation/bridge/jpeg2000.hpp>

#include "bridge_fixture_files.hpp"

namespace {

using zandor_validation::bridge::jpeg2000::Jpeg2000Header;
using zandor_validation::bridge::jpeg2000::parse;
using namespace zandor_validation::testing;

Jpeg2000Header parse_text(const std::string& s) {
    return parse({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
}

std::string be32(std::uint64_t v) {
    std::string out;
    for (int i = 3; i >= 0; --i) out += static_cast<char>(v >> (8 * i));
    return out;
}
std::string box(const std::string& type, const std::string& content) {
    return be32(8 + content.size()) + type + content;
}
const std::string SIGNATURE = std::string("\0\0\0\x0CjP  \r\n\x87\n", 12);
const std::string FTYP = box("ftyp", "jp2 " + be32(0) + "jp2 ");
// ihdr: height, width, NC, BPC, C, UnkC, IPR.
std::string ihdr(std::uint16_t nc, std::uint8_t bpc) {
    return box("ihdr", be32(8) + be32(16) + std::string{char(nc >> 8), char(nc)} + char(bpc) +
                           std::string(3, '\7'));
}
std::string colr_enum(std::uint8_t approx, std::uint32_t cs) {
    return box("colr", std::string{'\1', '\0', char(approx)} + be32(cs));
}
std::string colr_icc(std::uint8_t method, std::uint8_t approx) {
    return box("colr", std::string{char(method), '\0', char(approx)} + std::string(40, 'P'));
}
std::string jp2(const std::string& header_boxes) {
    return SIGNATURE + FTYP + box("jp2h", header_boxes) + box("jp2c", "\xFF\x4F\xFF\x51");
}

TEST(BridgeJpeg2000, HeaderFacts) {
    const std::string xl_jp2h = SIGNATURE + FTYP + be32(1) + "jp2h" + std::string(4, '\0') +
                                be32(16 + 22 + 15) + ihdr(3, 7) + colr_enum(0, 16);
    const std::string open_jp2h =
        SIGNATURE + FTYP + be32(0) + "jp2h" + ihdr(1, 0x87) + colr_enum(1, 17);
    const std::string long_ihdr = jp2(box("ihdr", std::string(15, '\1')) + colr_enum(0, 16));
    struct Case {
        std::string name, bytes;
        Jpeg2000Header want;
    };
    const Case cases[] = {
        {"one enumerated colr", jp2(ihdr(3, 7) + colr_enum(0, 16)), {3, 8, 1, 0, 1, 16, false}},
        {"second colr approx with ICC",
         jp2(ihdr(3, 7) + colr_enum(0, 16) + colr_icc(2, 1)),
         {3, 8, 2, 1, 2, std::nullopt, false}},
        {"two colr without approx",
         jp2(ihdr(3, 7) + colr_enum(0, 16) + colr_icc(2, 0)),
         {3, 8, 2, 0, 0, std::nullopt, false}},
        {"approx enumerated after approx ICC",
         jp2(ihdr(4, 7) + colr_icc(3, 1) + colr_enum(1, 12)),
         {4, 8, 2, 2, 3, 12, false}},
        {"bpcc and varying depth",
         jp2(ihdr(3, 0xFF) + box("bpcc", "\7\7\7") + colr_enum(0, 16)),
         {3, 0, 1, 0, 1, 16, true}},
        {"XLBox jp2h", xl_jp2h, {3, 8, 1, 0, 1, 16, false}},
        {"jp2h to the end", open_jp2h, {1, -120, 1, 1, 1, 17, false}},
        {"ihdr of 15 bytes", long_ihdr, {}},
        {"short enumerated colr",
         jp2(ihdr(3, 7) + box("colr", std::string("\1\0\0\0", 4))),
         {3, 8, 1, 0, 1, std::nullopt, false}},
        {"bare codestream", std::string("\xFF\x4F\xFF\x51") + std::string(40, '\0'), {}},
        {"cut in the signature", SIGNATURE.substr(0, 10), {}},
        {"box longer than the file before jp2h",
         SIGNATURE + be32(500) + "ftyp" + std::string(8, '\0'),
         {}},
        {"no jp2h", SIGNATURE + FTYP + box("jp2c", std::string(20, '\0')), {}},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_text(c.bytes), c.want) << c.name;
}

// The channel count and component precision opj_dump reports.
std::optional<std::pair<std::int64_t, std::int64_t>> opj_dump_facts(
    const std::filesystem::path& file) {
    const auto out = run("opj_dump -i " + file.string() + " 2>/dev/null");
    if (!out) return std::nullopt;
    std::smatch comps, prec;
    if (!std::regex_search(*out, comps, std::regex("numcomps=(\\d+)")) ||
        !std::regex_search(*out, prec, std::regex("prec=(\\d+)")))
        return std::nullopt;
    return std::pair{std::stoll(comps[1]), std::stoll(prec[1])};
}

// The file with its colour specification replaced (the jp2h length follows).
std::string with_colr(const std::string& file, const std::string& colr) {
    const std::size_t at = file.find("colr") - 4;
    const std::size_t old_len = static_cast<unsigned char>(file[at + 3]);
    std::string out = file.substr(0, at) + colr + file.substr(at + old_len);
    const std::size_t jp2h = out.find("jp2h") - 4;
    const auto byte = [&](std::size_t k) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(out[k]));
    };
    const std::uint32_t len =
        (byte(jp2h + 2) << 8 | byte(jp2h + 3)) + static_cast<std::uint32_t>(colr.size() - old_len);
    out.replace(jp2h, 4, be32(len));
    return out;
}

TEST(BridgeJpeg2000, AgreesWithOpjDumpOnOpjCompressFiles) {
    if (!have("opj_compress") || !have("opj_dump"))
        GTEST_SKIP() << "opj_compress/opj_dump not found";
    TempDir dir;
    std::string rgb = "P6\n16 8\n255\n", grey = "P5\n16 8\n255\n", grey16 = "P5\n16 8\n65535\n";
    for (int i = 0; i < 128; ++i) {
        for (int c = 0; c < 3; ++c) rgb += static_cast<char>(i * 7 + c * 50);
        grey += static_cast<char>(i * 3);
        grey16 += static_cast<char>(i), grey16 += static_cast<char>(i * 11);
    }
    struct Case {
        std::string input;
        std::int64_t channels, depth;
        std::uint32_t enum_cs;
    };
    const std::pair<std::string, Case> cases[] = {{"rgb.ppm", {rgb, 3, 8, 16}},
                                                  {"grey.pgm", {grey, 1, 8, 17}},
                                                  {"grey16.pgm", {grey16, 1, 16, 17}}};
    for (const auto& [name, c] : cases) {
        const auto in = dir.write(name, c.input);
        const auto out = dir.path / (name + ".jp2");
        ASSERT_TRUE(run(fmt::format("opj_compress -n 2 -i {} -o {} >/dev/null 2>&1", in.string(),
                                    out.string())));
        const std::string file = read_text(out);
        const auto facts = opj_dump_facts(out);
        ASSERT_TRUE(facts) << name;
        const Jpeg2000Header h = parse_text(file);
        EXPECT_EQ(h.channels, facts->first) << name;
        EXPECT_EQ(h.bit_depth, facts->second) << name;
        EXPECT_EQ(h.channels, c.channels);
        EXPECT_EQ(h.bit_depth, c.depth);
        EXPECT_EQ(h.colr_count, 1);
        EXPECT_EQ(h.colr_method, 1);
        EXPECT_EQ(h.colr_enum_cs, c.enum_cs);
        EXPECT_FALSE(h.bpcc_present);
        // The same image with an ICC colour specification of each method.
        for (std::uint8_t method : {2, 3}) {
            const std::string icc =
                box("colr", std::string{char(method), '\0', '\0'} + icc_rgb_profile());
            const auto variant =
                dir.write(fmt::format("{}-{}.jp2", name, method), with_colr(file, icc));
            const auto variant_facts = opj_dump_facts(variant);
            ASSERT_TRUE(variant_facts) << name << " method " << int(method);
            const Jpeg2000Header v = parse_text(read_text(variant));
            EXPECT_EQ(v.channels, variant_facts->first);
            EXPECT_EQ(v.bit_depth, variant_facts->second);
            EXPECT_EQ(v.colr_count, 1);
            EXPECT_EQ(v.colr_method, method);
            EXPECT_EQ(v.colr_enum_cs, std::nullopt);
        }
    }
}

}  // namespace
