#include <tovik_mcp/root.hpp>

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <system_error>

#include <fmt/format.h>

#include "text.hpp"

namespace tovik_mcp::root {

namespace fs = std::filesystem;

namespace {

// Folds "." and ".." on the text alone; ".." at the root stays at the root.
fs::path fold(const fs::path& path) {
    fs::path out = path.root_path();
    std::vector<fs::path> names;
    for (const auto& part : path.relative_path()) {
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            if (!names.empty()) names.pop_back();
            continue;
        }
        names.push_back(part);
    }
    for (const auto& name : names) out /= name;
    return out;
}

}  // namespace

fs::path resolve(std::string_view text) {
    if (text.empty()) return {};
    fs::path path{std::string(text)};
    if (!path.is_absolute()) {
        std::error_code ec;
        auto absolute = fs::absolute(path, ec);
        if (!ec) path = std::move(absolute);
    }
    fs::path folded = fold(path);
    // The longest existing part canonicalised, the rest appended in order.
    std::vector<fs::path> aside;
    fs::path head = folded;
    while (true) {
        std::error_code ec;
        auto canonical = fs::canonical(head, ec);
        if (!ec) {
            for (auto it = aside.rbegin(); it != aside.rend(); ++it) canonical /= *it;
            return canonical;
        }
        if (!head.has_relative_path()) return folded;
        aside.push_back(head.filename());
        head = head.parent_path();
    }
}

Roots Roots::of(const std::vector<std::string>& directories) {
    Roots roots;
    roots.directories_.emplace();
    for (const auto& directory : directories) roots.directories_->push_back(resolve(directory));
    return roots;
}

Roots Roots::for_the_server() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return of({home});
    std::error_code ec;
    auto current = fs::current_path(ec);
    if (!ec) return of({current.string()});
    return of({});
}

namespace {

bool under(const fs::path& path, const fs::path& root) {
    auto p = path.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++p) {
        if (r->empty()) continue;  // a trailing separator of the root
        if (p == path.end() || *p != *r) return false;
    }
    return true;
}

}  // namespace

std::expected<fs::path, std::string> Roots::admitted(fs::path path, std::string_view text) const {
    // No file has a longer path: refused here, so that no later failure
    // repeats it whole.
    auto checked = [&]() -> std::expected<fs::path, std::string> {
        if (path.native().size() >= PATH_MAX)
            return std::unexpected(
                fmt::format("{}: {}", text::cited(text), std::strerror(ENAMETOOLONG)));
        return std::move(path);
    };
    if (!directories_) return checked();
    for (const auto& root : *directories_)
        if (under(path, root)) return checked();
    if (directories_->empty())
        return std::unexpected(
            fmt::format("{}: this server has no directory it may touch.", text::cited(text)));
    std::string list;
    for (const auto& root : *directories_) {
        if (!list.empty()) list += ", ";
        list += root.string();
    }
    return std::unexpected(
        fmt::format("{}: outside what this server may touch. Files under {}, and nowhere else.",
                    text::cited(text), list));
}

std::expected<fs::path, std::string> Roots::check(std::string_view text) const {
    return admitted(resolve(text), text);
}

std::expected<fs::path, std::string> Roots::check_write(std::string_view text) const {
    // Resolving canonicalises a link that leads to an existing file; one that
    // leads nowhere yet stays as the link, and a write would create its
    // target wherever it points. So the links of the last name are followed
    // here, one at a time, each target resolved again.
    fs::path path = resolve(text);
    for (int hops = 0;; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) break;
        if (hops == MAX_LINKS)
            return std::unexpected(fmt::format("{}: {}", text::cited(text), std::strerror(ELOOP)));
        std::error_code error;
        fs::path next = fs::read_symlink(path, error);
        if (error)
            return std::unexpected(fmt::format("{}: {}", text::cited(text), error.message()));
        path = resolve((next.is_absolute() ? next : path.parent_path() / next).string());
    }
    return admitted(std::move(path), text);
}

}  // namespace tovik_mcp::root
