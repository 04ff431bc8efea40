#include <tovik_document/file.hpp>

#include <tovik_common/file.hpp>

namespace tovik_document::file {

std::expected<std::string, std::string> read(const std::filesystem::path& path) {
    auto read = tovik_common::file::read_whole(path);
    if (!read) return std::unexpected(read.error().message());
    return std::move(*read);
}

std::optional<Stamp> stamp(const std::filesystem::path& path) {
    return tovik_common::file::stamp(path);
}

std::filesystem::path temporary(const std::filesystem::path& target) {
    return tovik_common::file::temporary(target);
}

std::expected<Written, std::string> write(const std::filesystem::path& path,
                                          std::string_view bytes) {
    return tovik_common::file::write_replacing(path, bytes);
}

std::filesystem::path start_directory() {
    std::error_code ec;
    auto here = std::filesystem::current_path(ec);
    if (ec || here.empty()) return "/";
    return here;
}

std::filesystem::path absolute(const std::filesystem::path& path) {
    if (path.empty() || path.is_absolute()) return path;
    return start_directory() / path;
}

std::vector<std::filesystem::path> opened_with(int argc, char** argv) {
    std::vector<std::filesystem::path> out;
    for (int i = 1; i < argc; ++i) out.push_back(absolute(argv[i]));
    return out;
}

namespace {
struct DialogsGlobal {
    Dialogs dialogs;
};
}  // namespace

void set_dialogs(tovik_ui::App& app, Dialogs dialogs) {
    app.set_global(DialogsGlobal{std::move(dialogs)});
}

void ask_read(tovik_ui::App& app, bool more_than_one,
              std::function<void(std::vector<std::filesystem::path>, tovik_ui::App&)> then) {
    app.spawn([more_than_one, then = std::move(then)](tovik_ui::App& app) {
        std::vector<std::filesystem::path> chosen;
        if (auto* g = app.try_global<DialogsGlobal>(); g && g->dialogs.open)
            chosen = g->dialogs.open(more_than_one, start_directory());
        then(std::move(chosen), app);
    });
}

void ask_write(tovik_ui::App& app, std::filesystem::path directory, std::string name,
               std::function<void(std::optional<std::filesystem::path>, tovik_ui::App&)> then) {
    app.spawn([directory = std::move(directory), name = std::move(name),
               then = std::move(then)](tovik_ui::App& app) {
        std::optional<std::filesystem::path> chosen;
        if (auto* g = app.try_global<DialogsGlobal>(); g && g->dialogs.save)
            chosen = g->dialogs.save(directory, name);
        then(std::move(chosen), app);
    });
}

}  // namespace tovik_document::file
