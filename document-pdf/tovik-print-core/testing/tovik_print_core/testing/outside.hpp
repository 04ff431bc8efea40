#pragma once

// What the tests that judge printed PDFs from outside share: a file's bytes,
// running a command-line program, whether a program and the typesetting
// engine are installed.

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <fmt/format.h>

namespace tovik_print_core::testing {

inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs a command; its standard output, and its exit status in `status`.
inline std::string run(const std::string& command, int& status) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) {
        status = -1;
        return out;
    }
    std::array<char, 4096> buffer;
    while (auto n = std::fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
    status = ::pclose(pipe);
    return out;
}

inline bool have(const char* program) {
    int status = 0;
    run(fmt::format("command -v {} >/dev/null 2>&1", program), status);
    return status == 0;
}

// Whether the typesetting engine's package is installed (scripts/setup).
inline bool engine_present() {
    return std::filesystem::exists(std::filesystem::path(TOVIK_NODE_MODULES_DIR) /
                                   "@myriaddreamin/typst-ts-node-compiler");
}

}  // namespace tovik_print_core::testing
