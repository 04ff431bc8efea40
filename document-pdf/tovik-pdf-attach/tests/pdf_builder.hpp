#pragma once

// Small PDFs written by hand for the tests: numbered objects with a classic
// cross-reference table.

#include <fmt/format.h>

#include <string>
#include <vector>

#include <zandor_parser/object.hpp>

namespace tovik_pdf_attach::testing {

inline zandor_parser::Bytes bytes(std::string_view text) {
    return zandor_parser::Bytes(text.begin(), text.end());
}
inline std::string text(const zandor_parser::Bytes& b) { return std::string(b.begin(), b.end()); }

// A stream object body with the given dictionary entries and data.
inline std::string stream(std::string_view entries, std::string_view data) {
    return fmt::format("<< {} /Length {} >>\nstream\n{}\nendstream", entries, data.size(), data);
}

// Objects 1..n with the given bodies, a classic table, the trailer entries
// (Size added) and bytes before the header.
inline std::string make_pdf(const std::vector<std::string>& bodies,
                            std::string_view trailer = "/Root 1 0 R", std::string_view prefix = "",
                            bool final_line_feed = true) {
    std::string out = std::string(prefix) + "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        offsets.push_back(out.size() - prefix.size());
        out += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, bodies[i]);
    }
    const std::size_t xref = out.size() - prefix.size();
    out += fmt::format("xref\n0 {}\n0000000000 65535 f\r\n", bodies.size() + 1);
    for (auto off : offsets) out += fmt::format("{:010} 00000 n\r\n", off);
    out += fmt::format("trailer\n<< /Size {} {} >>\nstartxref\n{}\n%%EOF", bodies.size() + 1,
                       trailer, xref);
    if (final_line_feed) out += "\n";
    return out;
}

// A catalog (object 1) whose embedded-files name tree root is object 2,
// followed by the given objects (numbered from 3).
inline std::vector<std::string> with_files(std::string_view tree,
                                           std::vector<std::string> objects) {
    std::vector<std::string> bodies = {"<< /Type /Catalog /Names << /EmbeddedFiles 2 0 R >> >>",
                                       std::string(tree)};
    bodies.insert(bodies.end(), objects.begin(), objects.end());
    return bodies;
}

}  // namespace tovik_pdf_attach::testing
