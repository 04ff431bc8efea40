#include <tovik_common/file.hpp>

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

namespace tovik_common::file {

namespace {

std::string failure(const std::filesystem::path& path, int error) {
    return fmt::format("{}: {}", path.string(), std::strerror(error));
}

}  // namespace

std::filesystem::path temporary(const std::filesystem::path& target) {
    return target.parent_path() / (target.filename().string() + ".tovik-tmp");
}

std::expected<void, std::string> write_replacing(const std::filesystem::path& path,
                                                 std::string_view bytes) {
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
    return {};
}

}  // namespace tovik_common::file
