#pragma once

#include <string_view>

#include <zandor_parser/object.hpp>

namespace zandor_parser::testing {

inline Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
inline std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

}  // namespace zandor_parser::testing

#include <fmt/format.h>
#include <zlib.h>

#include <algorithm>

#include <string>
#include <vector>

namespace zandor_parser::testing {

// Writes a small PDF with a classic cross-reference table: objects 1..n with
// the given bodies (the text between "obj" and "endobj"), trailer extras and
// optional bytes before the header.
inline std::string make_pdf(const std::vector<std::string>& bodies,
                            std::string trailer_extra = "/Root 1 0 R", std::string prefix = "") {
    std::string out = prefix + "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        offsets.push_back(out.size() - prefix.size());
        out += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, bodies[i]);
    }
    const std::size_t xref = out.size() - prefix.size();
    out += fmt::format("xref\n0 {}\n0000000000 65535 f\r\n", bodies.size() + 1);
    for (auto off : offsets) out += fmt::format("{:010} 00000 n\r\n", off);
    out += fmt::format("trailer\n<< /Size {} {} >>\nstartxref\n{}\n%%EOF\n", bodies.size() + 1,
                       trailer_extra, xref);
    return out;
}

// Deflates `size` zero bytes fed in pieces.
inline std::string deflate_zeros(std::size_t size) {
    z_stream zs{};
    deflateInit(&zs, Z_BEST_COMPRESSION);
    const std::string zeros(1 << 20, '\0');
    std::string out;
    std::vector<unsigned char> buffer(1 << 16);
    for (std::size_t left = size; left > 0 || zs.avail_in > 0;) {
        const std::size_t piece = std::min(left, zeros.size());
        zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        zs.avail_in = static_cast<uInt>(piece);
        left -= piece;
        const int flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            zs.next_out = buffer.data();
            zs.avail_out = static_cast<uInt>(buffer.size());
            deflate(&zs, flush);
            out.append(buffer.begin(), buffer.end() - zs.avail_out);
        } while (zs.avail_out == 0);
        if (flush == Z_FINISH) break;
    }
    deflateEnd(&zs);
    return out;
}

inline std::string deflate_bytes(const std::string& in) {
    uLongf size = compressBound(in.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(in.data()), in.size(), Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

// A PDF whose objects 3 .. 2 + count are streams, each Flate-compressed twice:
// about 2 KB that inflate to 300 MB of zeros.
inline std::string inflating_streams(int count) {
    const std::string twice = deflate_bytes(deflate_zeros(300'000'000));
    std::vector<std::string> bodies = {"<< /Type /Catalog /Pages 2 0 R >>",
                                       "<< /Type /Pages /Kids [] /Count 0 >>"};
    for (int i = 0; i < count; ++i) {
        bodies.push_back(fmt::format(
            "<< /Length {} /Filter [/FlateDecode /FlateDecode] >>\nstream\n{}\nendstream",
            twice.size(), twice));
    }
    return make_pdf(bodies);
}

}  // namespace zandor_parser::testing
