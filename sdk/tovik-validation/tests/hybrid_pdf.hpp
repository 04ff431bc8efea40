#pragma once

// Test fixtures: a small hand-written PDF carrying one embedded file.

#include <string>
#include <string_view>
#include <vector>

namespace test_pdf {

// A small PDF whose EmbeddedFiles name tree holds one file.
inline std::string hybrid(std::string_view name, std::string_view data) {
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(" + std::string(name) +
            ") 4 0 R] >> >> >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 10 10] >>",
        "<< /Type /Filespec /F (" + std::string(name) + ") /UF (" + std::string(name) +
            ") /EF << /F 5 0 R >> >>",
        "<< /Type /EmbeddedFile /Length " + std::to_string(data.size()) + " >>\nstream\n" +
            std::string(data) + "\nendstream",
    };
    std::string out = "%PDF-1.7\n";
    std::vector<std::size_t> offsets;
    for (std::size_t i = 0; i < objects.size(); ++i) {
        offsets.push_back(out.size());
        out += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const std::size_t xref = out.size();
    out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (std::size_t o : offsets) {
        const std::string digits = std::to_string(o);
        out += std::string(10 - digits.size(), '0') + digits + " 00000 n \n";
    }
    out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) +
           " /Root 1 0 R >>\nstartxref\n" + std::to_string(xref) + "\n%%EOF\n";
    return out;
}

}  // namespace test_pdf
