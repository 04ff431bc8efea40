#include <tovik_mcp/root.hpp>

#include <cstdlib>
#include <system_error>

#include <fmt/format.h>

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

std::expected<fs::path, std::string> Roots::check(std::string_view text) const {
    fs::path path = resolve(text);
    if (!directories_) return path;
    for (const auto& root : *directories_)
        if (under(path, root)) return path;
    if (directories_->empty())
        return std::unexpected(fmt::format("{}: this server has no directory it may touch.", text));
    std::string list;
    for (const auto& root : *directories_) {
        if (!list.empty()) list += ", ";
        list += root.string();
    }
    return std::unexpected(fmt::format(
        "{}: outside what this server may touch. Files under {}, and nowhere else.", text, list));
}

}  // namespace tovik_mcp::root
