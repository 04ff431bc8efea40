#pragma once

#include <cstddef>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tovik_common::file {

// More than an invoice takes: whole-file reads stop here.
inline constexpr std::size_t MAX_READ = std::size_t{64} << 20;

// Why a file could not be read whole.
struct ReadError {
    std::string path;
    std::string reason;  // the system's text, or one of ours
    // "<path>: <reason>"
    std::string message() const { return path + ": " + reason; }
    bool operator==(const ReadError&) const = default;
};

// The whole of a regular file of at most MAX_READ bytes. Opened without
// blocking, so that a named pipe or a device is refused ("not a regular
// file") instead of waiting for a writer; a larger file is refused before it
// is read and a file that grows while read is refused when it passes the cap
// ("larger than 64 MiB, more than an invoice takes").
std::expected<std::string, ReadError> read_whole(const std::filesystem::path& path);

// As `read_whole`, for a path that was checked before the read and must be
// read exactly there: every folder on the way is opened without following a
// link, and so is the last name, so that a link put in after the check
// cannot lead the read elsewhere ("<path>: Too many levels of symbolic
// links").
std::expected<std::string, ReadError> read_whole_exact(const std::filesystem::path& path);

// The sibling a replacing write goes through: "<name>.tovik-tmp".
std::filesystem::path temporary(const std::filesystem::path& target);

// Who a file is and how it stood: a write by another program gives it a new
// inode (a replacing write), a new size or a new modification time.
struct Stamp {
    std::uint64_t device = 0, inode = 0, size = 0;
    std::int64_t modified_ns = 0;
    friend bool operator==(const Stamp&, const Stamp&) = default;
};

// The stamp of the file at `path` now (links followed); none when there is
// no such file.
std::optional<Stamp> stamp(const std::filesystem::path& path);

// What a replacing write made: the stamp of the new file and, when the
// folder could not be synced after the rename, why ("<folder>: <system error
// text>"). The file is in place then, and a reader sees it; only a crash of
// the system before the folder reaches the disk could still undo the rename.
struct Written {
    Stamp stamp;
    std::optional<std::string> unsynced;
};

// Replaces the file at `path` with `bytes` so that a reader sees the old or
// the new file, never a part: the bytes go into the temporary sibling (opened
// exclusively, links not followed, given the target's mode, synced), which is
// then renamed over the target, and the directory is synced so that the
// rename survives a crash. When `path` is a symbolic link, the file it points
// at (links followed) is replaced and the link stays. A stale temporary of an
// earlier run is cleared only when it is a plain file; anything else planted
// there stops the write. On failure the temporary is removed and the target
// is untouched. Errors read "<path>: <system error text>". The stamp is that
// of the file this write made, taken from its descriptor before the rename:
// a change another program makes after it is never taken for this one. Once
// the rename is done the write has succeeded: a folder that cannot be synced
// afterwards is said in `unsynced`, not as a failure.
std::expected<Written, std::string> write_replacing(const std::filesystem::path& path,
                                                    std::string_view bytes);

// As `write_replacing`, for a path that was checked before the write and
// must be written exactly there: no symbolic link is followed, neither in its
// folders (each opened without following one) nor at its last name, so that
// a link put in after the check cannot lead the write elsewhere. A link at
// the last name stops the write ("<path>: Too many levels of symbolic
// links"); a link among the folders stops it at the temporary's path. The
// stamp is that of the file this write made, as with `write_replacing`.
std::expected<Stamp, std::string> write_replacing_exact(const std::filesystem::path& path,
                                                        std::string_view bytes);

}  // namespace tovik_common::file
