#pragma once

// Fixtures of the PDF view's tests: hybrid invoices typeset by the project's
// printing, small PDFs written by Ghostscript, and the outside tools.

#include <tovik_print_core/setup.hpp>
#include <tovik_print_core/testing/outside.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>

namespace pdf_test {

namespace fs = std::filesystem;

using tovik_print_core::testing::have;
using tovik_print_core::testing::read_file;
using tovik_print_core::testing::run;

inline void write_file(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline fs::path artefacts() {
    const char* root = std::getenv("TOVIK_ARTEFACTS");
    return root && *root ? fs::path(root) : fs::path(TOVIK_ARTEFACTS_DIR);
}

// A directory of this process's fixtures, removed at exit.
inline const fs::path& scratch() {
    static const struct Dir {
        fs::path path = fs::temp_directory_path() / fmt::format("tovik-pdf-view-{}", ::getpid());
        Dir() { fs::create_directories(path); }
        ~Dir() {
            std::error_code ec;
            fs::remove_all(path, ec);
        }
    } dir;
    return dir.path;
}

inline bool engine_present() {
    return fs::exists(fs::path(TOVIK_NODE_MODULES_DIR) / "@myriaddreamin/typst-ts-node-compiler");
}

// A sample invoice (path under samples/cen-en16931) typeset with a template
// into a PDF/A-3 that carries it: a hybrid invoice. Made once per process.
inline std::optional<fs::path> hybrid(const std::string& sample,
                                      const std::string& theme = "klassisch") {
    static std::map<std::string, fs::path> made;
    const std::string key = sample + "|" + theme;
    if (auto it = made.find(key); it != made.end()) return it->second;
    if (!engine_present()) return std::nullopt;
    const auto xml = read_file(artefacts() / "samples/cen-en16931" / sample);
    const tovik_print_core::setup::PrintSetup setup{morvelpdf_pdf::theme::theme(theme), {}};
    if (!setup.template_) return std::nullopt;
    auto marked = setup.render(xml);
    if (!marked) return std::nullopt;
    const auto path = scratch() / fmt::format("hybrid-{}.pdf", made.size());
    write_file(path, std::string_view(reinterpret_cast<const char*>(marked->pdf.data()),
                                      marked->pdf.size()));
    made.emplace(key, path);
    return path;
}

// A PDF of `pages` pages of width × height points with "Page {n} Rechnung"
// on each, written by Ghostscript.
inline std::optional<fs::path> pages_pdf(std::size_t pages, double width = 595,
                                         double height = 842) {
    if (!have("gs")) return std::nullopt;
    const auto name = fmt::format("pages-{}-{}x{}", pages, width, height);
    const auto pdf = scratch() / (name + ".pdf");
    if (fs::exists(pdf)) return pdf;
    const auto ps = scratch() / (name + ".ps");
    write_file(ps,
               fmt::format("%!PS\n<< /PageSize [{} {}] >> setpagedevice\n"
                           "/Helvetica findfont 24 scalefont setfont\n"
                           "1 1 {} {{ /n exch def 72 {} moveto (Page ) show n 10 string cvs show"
                           " ( Rechnung) show showpage }} for\n",
                           width, height, pages, height - 100));
    int status = 0;
    run(fmt::format("gs -q -dNOPAUSE -dBATCH -sDEVICE=pdfwrite -sOutputFile='{}' '{}' 2>&1",
                    pdf.string(), ps.string()),
        status);
    if (status != 0 || !fs::exists(pdf)) return std::nullopt;
    return pdf;
}

}  // namespace pdf_test
