#pragma once

// The directories the MCP server may touch. Every path a tool is given is
// resolved into one absolute, canonical path and accepted only under a root;
// the tool then works on the resolved path.

#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik_mcp::root {

// Absolute against the current directory, "." and ".." folded on the text,
// then the longest existing part canonicalised and the rest appended. Never
// fails; a leading "~" is an ordinary name.
std::filesystem::path resolve(std::string_view path);

class Roots {
  public:
    // Every resolved path is accepted.
    static Roots unrestricted() { return Roots{}; }
    // Only paths under these directories (each resolved here).
    static Roots of(const std::vector<std::string>& directories);
    // The server's roots: the home directory, else the current directory,
    // else none.
    static Roots for_the_server();

    // Null for unrestricted roots.
    const std::optional<std::vector<std::filesystem::path>>& directories() const {
        return directories_;
    }

    // The resolved path when it may be touched, else the refusal text.
    std::expected<std::filesystem::path, std::string> check(std::string_view path) const;

    // The most symbolic links followed in a row to find what a write lands on.
    static constexpr int MAX_LINKS = 40;

    // The file a write to `path` lands on, when it may be written: resolved,
    // then the links of its last name followed one by one (a relative one
    // against its link's folder, every target resolved again), at most
    // MAX_LINKS of them, and the final target checked. The caller writes to
    // the path given back without following links, so that a link put in
    // after this check cannot lead the write elsewhere.
    std::expected<std::filesystem::path, std::string> check_write(std::string_view path) const;

  private:
    std::expected<std::filesystem::path, std::string> admitted(std::filesystem::path path,
                                                               std::string_view text) const;
    std::optional<std::vector<std::filesystem::path>> directories_;
};

}  // namespace tovik_mcp::root
