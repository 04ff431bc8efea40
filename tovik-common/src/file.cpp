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

namespace tovik_common::file {

namespace {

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

std::expected<std::string, ReadError> read_whole(const std::filesystem::path& path) {
    const auto refused = [&](std::string reason) {
        return std::unexpected(ReadError{path.string(), std::move(reason)});
    };
    const auto too_large = [&] {
        return refused("larger than 64 MiB, more than an invoice takes");
    };
    struct Descriptor {
        int fd;
        ~Descriptor() {
            if (fd >= 0) ::close(fd);
        }
    } in{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
    if (in.fd < 0) return refused(std::strerror(errno));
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

std::filesystem::path temporary(const std::filesystem::path& target) {
    return target.parent_path() / (target.filename().string() + ".tovik-tmp");
}

std::expected<void, std::string> write_replacing(const std::filesystem::path& named,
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

    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    mode.value_or(0666));
    if (fd < 0) return std::unexpected(failure(tmp, errno));
    auto abandon = [&](int error) {
        if (fd >= 0) ::close(fd);
        ::unlink(tmp.c_str());
        return std::unexpected(failure(tmp, error));
    };
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(errno);
        }
        done += static_cast<std::size_t>(n);
    }
    if (mode && ::fchmod(fd, *mode) != 0) return abandon(errno);
    if (::fsync(fd) != 0) return abandon(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0) return abandon(errno);

    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(tmp.c_str());
        return std::unexpected(failure(path, error));
    }
    return sync_directory(path.parent_path());
}

}  // namespace tovik_common::file
