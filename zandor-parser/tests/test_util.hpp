#pragma once

#include <string_view>

#include <zandor_parser/object.hpp>

namespace zandor_parser::testing {

inline Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }
inline std::string text(const Bytes& b) { return std::string(b.begin(), b.end()); }

}  // namespace zandor_parser::testing

#include <fmt/format.h>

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

}  // namespace zandor_parser::testing
