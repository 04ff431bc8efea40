#pragma once

// Files of the window: whole reads, the atomic write through a ".tovik-tmp"
// sibling, the start directory, the command-line paths and the platform's
// open and save dialogs behind a replaceable answerer.

#include <tovik_common/file.hpp>
#include <tovik_ui/app.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovik_document::file {

// Who a file is and how it stood: a write by another program gives it a new
// inode (a replacing write), a new size or a new modification time.
using Stamp = tovik_common::file::Stamp;
// The stamp of the file at the path now; none when there is no such file.
std::optional<Stamp> stamp(const std::filesystem::path& path);

// The whole file, or "{path}: {system error}".
std::expected<std::string, std::string> read(const std::filesystem::path& path);

// The temporary sibling of a target: its file name with ".tovik-tmp" appended.
std::filesystem::path temporary(const std::filesystem::path& target);

// Writes the bytes to the temporary sibling (created afresh, never through a
// link), flushes them to disk, gives it the target's permissions and renames it
// over the target. On failure the temporary file is removed and the message
// names the temporary file (writing) or the target (renaming). On success the
// stamp of the file as this write left it, taken before the rename, and why
// the folder could not be synced afterwards when it could not (the file is
// written then all the same).
using Written = tovik_common::file::Written;
std::expected<Written, std::string> write(const std::filesystem::path& path,
                                          std::string_view bytes);

// The process's current directory; "/" when it cannot be determined.
std::filesystem::path start_directory();

// The command-line arguments after the program's own path, each made absolute
// against the current directory (one file is one tab however it is named).
std::vector<std::filesystem::path> opened_with(int argc, char** argv);
std::filesystem::path absolute(const std::filesystem::path& path);

// The answerer of the dialogs. The window installs the platform's; tests
// install their own. Without one every dialog counts as cancelled.
struct Dialogs {
    std::function<std::vector<std::filesystem::path>(bool more_than_one,
                                                     const std::filesystem::path& start)>
        open;
    std::function<std::optional<std::filesystem::path>(const std::filesystem::path& directory,
                                                       const std::string& name)>
        save;
};
void set_dialogs(tovik_ui::App& app, Dialogs dialogs);

// Shows the open dialog from a task of the UI thread and hands the chosen
// paths (empty when cancelled) to `then`; returns at once.
void ask_read(tovik_ui::App& app, bool more_than_one,
              std::function<void(std::vector<std::filesystem::path>, tovik_ui::App&)> then);
// The same for the save dialog: the chosen path, or none when cancelled.
void ask_write(tovik_ui::App& app, std::filesystem::path directory, std::string name,
               std::function<void(std::optional<std::filesystem::path>, tovik_ui::App&)> then);

}  // namespace tovik_document::file
