#include <tovik_common/file.hpp>

#include <fmt/format.h>
#include <tovik_common/expected.hpp>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace tovik_common::file {

namespace {

// An open descriptor, closed when it goes.
struct Descriptor {
    int fd = -1;
    Descriptor() = default;
    explicit Descriptor(int opened) : fd(opened) {}
    Descriptor(Descriptor&& other) noexcept : fd(std::exchange(other.fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(fd, other.fd);
        return *this;
    }
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
};

std::string failure(const std::filesystem::path& path, int error) {
    return fmt::format("{}: {}", path.string(), std::strerror(error));
}

// The file a path names once the symbolic links of its last name are
// followed, so that writing through a link replaces what it points at and
// leaves the link. The kernel's limit on links in a row applies.
std::expected<std::filesystem::path, std::string> link_target(std::filesystem::path path) {
    constexpr int MAX_LINKS = 40;
    for (int hops = 0; hops <= MAX_LINKS; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::error_code error;
        std::filesystem::path next = std::filesystem::read_symlink(path, error);
        if (error) return std::unexpected(failure(path, error.value()));
        path = next.is_absolute() ? next : path.parent_path() / next;
    }
    return std::unexpected(failure(path, ELOOP));
}

// Makes a rename in `directory` durable: the new directory entry is on disk
// when this returns. File systems that cannot sync a directory say EINVAL.
std::expected<void, std::string> sync_directory(const std::filesystem::path& directory) {
    const std::filesystem::path dir = directory.empty() ? "." : directory;
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(failure(dir, errno));
    const int synced = ::fsync(fd);
    const int error = errno;
    ::close(fd);
    if (synced != 0 && error != EINVAL) return std::unexpected(failure(dir, error));
    return {};
}

}  // namespace

namespace {

// The whole of the regular file open at `in`, opened without blocking.
std::expected<std::string, ReadError> read_open(const std::filesystem::path& path,
                                                const Descriptor& in) {
    const auto refused = [&](std::string reason) {
        return std::unexpected(ReadError{path.string(), std::move(reason)});
    };
    const auto too_large = [&] {
        return refused("larger than 64 MiB, more than an invoice takes");
    };
    struct stat st {};
    if (::fstat(in.fd, &st) != 0) return refused(std::strerror(errno));
    if (S_ISDIR(st.st_mode)) return refused(std::strerror(EISDIR));
    if (!S_ISREG(st.st_mode)) return refused("not a regular file");
    if (::fcntl(in.fd, F_SETFL, ::fcntl(in.fd, F_GETFL) & ~O_NONBLOCK) != 0)
        return refused(std::strerror(errno));
    if (static_cast<std::uint64_t>(st.st_size) > MAX_READ) return too_large();
    std::string out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in.fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            return refused(std::strerror(errno));
        }
        out.append(buffer, static_cast<std::size_t>(n));
        if (out.size() > MAX_READ) return too_large();
    }
    return out;
}

// The folder `folder`, opened one name at a time from the root (or the
// current directory) down, none of its names followed when it is a link; the
// last one is opened with `last_flags`, the others only to be passed through.
// The error number on failure: a link met on the way is ELOOP.
std::expected<Descriptor, int> open_folder_exact(const std::filesystem::path& folder,
                                                 int last_flags) {
    Descriptor at(
        ::open(folder.has_root_directory() ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (at.fd < 0) return std::unexpected(errno);
    std::vector<std::string> names;
    for (const auto& part : folder.relative_path())
        if (!part.empty() && part != ".") names.push_back(part.string());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int flags =
            (i + 1 == names.size() ? last_flags : O_PATH) | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        Descriptor next(::openat(at.fd, names[i].c_str(), flags));
        if (next.fd < 0) {
            // The system says "not a directory" of a link refused here.
            int error = errno;
            struct stat st {};
            if (error == ENOTDIR &&
                ::fstatat(at.fd, names[i].c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(st.st_mode))
                error = ELOOP;
            return std::unexpected(error);
        }
        at = std::move(next);
    }
    if (names.empty()) {
        Descriptor opened(::openat(at.fd, ".", last_flags | O_DIRECTORY | O_CLOEXEC));
        if (opened.fd < 0) return std::unexpected(errno);
        at = std::move(opened);
    }
    return at;
}

}  // namespace

std::expected<std::string, ReadError> read_whole(const std::filesystem::path& path) {
    const Descriptor in(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (in.fd < 0) return std::unexpected(ReadError{path.string(), std::strerror(errno)});
    return read_open(path, in);
}

std::expected<std::string, ReadError> read_whole_exact(const std::filesystem::path& path) {
    const auto refused = [&](int error) {
        return std::unexpected(ReadError{path.string(), std::strerror(error)});
    };
    const std::string name = path.filename().string();
    if (name.empty() || name == "." || name == "..") return refused(EISDIR);
    auto folder = open_folder_exact(path.parent_path(), O_PATH);
    if (!folder) return refused(folder.error());
    const Descriptor in(
        ::openat(folder->fd, name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW));
    if (in.fd < 0) return refused(errno);
    return read_open(path, in);
}

std::filesystem::path temporary(const std::filesystem::path& target) {
    return target.parent_path() / (target.filename().string() + ".tovik-tmp");
}

namespace {

Stamp stamp_of(const struct stat& st) {
    return Stamp{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                 static_cast<std::uint64_t>(st.st_size),
                 static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

// The bytes into the freshly created temporary `fd`, given `mode` when the
// target had one, then synced and closed; `stamp`, when given, receives the
// file's stamp as it stands synced. The error number on failure; the caller
// removes the temporary.
int fill(int fd, std::string_view bytes, std::optional<mode_t> mode, Stamp* stamp = nullptr) {
    Descriptor file(fd);
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        done += static_cast<std::size_t>(n);
    }
    if (mode && ::fchmod(fd, *mode) != 0) return errno;
    if (::fsync(fd) != 0) return errno;
    if (stamp) {
        struct stat st {};
        if (::fstat(fd, &st) != 0) return errno;
        *stamp = stamp_of(st);
    }
    file.fd = -1;
    if (::close(fd) != 0) return errno;
    return 0;
}

}  // namespace

std::expected<Written, std::string> write_replacing(const std::filesystem::path& named,
                                                    std::string_view bytes) {
    const std::filesystem::path path = TOVIK_TRY(link_target(named));
    const std::filesystem::path tmp = temporary(path);

    struct stat st {};
    if (::lstat(tmp.c_str(), &st) == 0) {
        if (!S_ISREG(st.st_mode)) return std::unexpected(failure(tmp, EEXIST));
        if (::unlink(tmp.c_str()) != 0) return std::unexpected(failure(tmp, errno));
    }

    // The target's permissions carry over to the new file.
    std::optional<mode_t> mode;
    if (::stat(path.c_str(), &st) == 0) mode = st.st_mode & 07777;

    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          mode.value_or(0666));
    if (fd < 0) return std::unexpected(failure(tmp, errno));
    Stamp written;
    if (const int error = fill(fd, bytes, mode, &written); error != 0) {
        ::unlink(tmp.c_str());
        return std::unexpected(failure(tmp, error));
    }

    // A rename moves the file's name, not the file: its stamp stays.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(tmp.c_str());
        return std::unexpected(failure(path, error));
    }
    // The file is in place: what is left is only making the rename durable.
    Written out{written, std::nullopt};
    if (auto synced = sync_directory(path.parent_path()); !synced)
        out.unsynced = std::move(synced).error();
    return out;
}

std::optional<Stamp> stamp(const std::filesystem::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return stamp_of(st);
}

std::expected<Stamp, std::string> write_replacing_exact(const std::filesystem::path& path,
                                                        std::string_view bytes) {
    const std::filesystem::path tmp = temporary(path);
    const std::string name = path.filename().string();
    const std::string tmp_name = tmp.filename().string();
    if (name.empty() || name == "." || name == "..") return std::unexpected(failure(path, EISDIR));

    // The folder, one name at a time, none of them followed when it is a
    // link; the last one is opened for reading so that it can be synced.
    const std::filesystem::path folder = path.parent_path();
    auto opened = open_folder_exact(folder, O_RDONLY);
    if (!opened) return std::unexpected(failure(tmp, opened.error()));
    Descriptor at = std::move(*opened);

    struct stat st {};
    if (::fstatat(at.fd, tmp_name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (!S_ISREG(st.st_mode)) return std::unexpected(failure(tmp, EEXIST));
        if (::unlinkat(at.fd, tmp_name.c_str(), 0) != 0)
            return std::unexpected(failure(tmp, errno));
    }
    // The name itself is not followed either: a link found there now was put
    // there after the path was checked.
    std::optional<mode_t> mode;
    if (::fstatat(at.fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode)) return std::unexpected(failure(path, ELOOP));
        mode = st.st_mode & 07777;
    }

    const int fd =
        ::openat(at.fd, tmp_name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                 mode.value_or(0666));
    if (fd < 0) return std::unexpected(failure(tmp, errno));
    Stamp written;
    if (const int error = fill(fd, bytes, mode, &written); error != 0) {
        ::unlinkat(at.fd, tmp_name.c_str(), 0);
        return std::unexpected(failure(tmp, error));
    }
    // The rename replaces the entry, whatever it has become, and follows no
    // link: the file lands in the folder opened above.
    if (::renameat(at.fd, tmp_name.c_str(), at.fd, name.c_str()) != 0) {
        const int error = errno;
        ::unlinkat(at.fd, tmp_name.c_str(), 0);
        return std::unexpected(failure(path, error));
    }
    if (::fsync(at.fd) != 0 && errno != EINVAL)
        return std::unexpected(failure(folder.empty() ? "." : folder, errno));
    return written;
}

}  // namespace tovik_common::file
