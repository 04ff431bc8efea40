#include <tovik_validation/pool.hpp>

#include <fmt/format.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "reply.hpp"
#include "threads.hpp"

namespace tovik_validation::pool {

std::string PoolError::message() const {
    if (kind == Kind::Read) return fmt::format("reading {}: {}", path, error);
    return "the validator pool has stopped";
}

namespace {

// The whole file, or the system's text of why it cannot be read.
std::expected<std::string, std::string> read_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return std::unexpected(std::string(std::strerror(errno)));
    std::string bytes;
    struct stat info {};
    if (::fstat(fd, &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            ::close(fd);
            return std::unexpected(std::string(std::strerror(EISDIR)));
        }
        if (info.st_size > 0) bytes.reserve(static_cast<std::size_t>(info.st_size));
    }
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int error = errno;
            ::close(fd);
            return std::unexpected(std::string(std::strerror(error)));
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

}  // namespace

Answer run(SchemaValidator& pipeline, const Work& work) {
    if (const auto* path = std::get_if<std::filesystem::path>(&work.input)) {
        auto bytes = read_file(*path);
        if (!bytes) {
            return std::unexpected(
                PoolError{PoolError::Kind::Read, path->string(), std::move(bytes).error()});
        }
        return pipeline.validate_bytes_with(std::move(*bytes), work.check_pdfa, work.with_rules);
    }
    return pipeline.validate_with(std::get<tovik_validation_core::Document>(work.input),
                                  work.check_pdfa, work.with_rules);
}

Pending::Pending(std::shared_ptr<Reply> reply) : reply_(std::move(reply)) {}
Pending::Pending(Pending&&) noexcept = default;
Pending& Pending::operator=(Pending&& other) noexcept {
    if (this != &other) {
        if (reply_) reply_->withdraw();
        reply_ = std::move(other.reply_);
    }
    return *this;
}
Pending::~Pending() {
    if (reply_) reply_->withdraw();
}

Answer Pending::get() {
    if (!reply_) return std::unexpected(PoolError{});
    Answer answer = reply_->wait();
    // The answer is handed out once.
    reply_.reset();
    return answer;
}

std::size_t default_workers(unsigned parallelism) {
    if (parallelism == 0) return 2;
    return parallelism < 4 ? parallelism : 4;
}

ValidatorPool::ValidatorPool(std::shared_ptr<threads::Backend> backend)
    : backend_(std::move(backend)) {}
ValidatorPool::ValidatorPool(ValidatorPool&&) noexcept = default;
ValidatorPool& ValidatorPool::operator=(ValidatorPool&& other) noexcept {
    if (this != &other) {
        if (backend_) backend_->close();
        backend_ = std::move(other.backend_);
    }
    return *this;
}
ValidatorPool::~ValidatorPool() {
    if (backend_) backend_->close();
}

ValidatorPool ValidatorPool::with_defaults() {
    return with_workers(default_workers(std::thread::hardware_concurrency()));
}

ValidatorPool ValidatorPool::with_workers(std::size_t count, threads::Runner runner) {
    return ValidatorPool(threads::Backend::make(count, std::move(runner)));
}

ValidatorPool ValidatorPool::inline_backend() { return ValidatorPool(nullptr); }

Pending ValidatorPool::validate(Work work) {
    auto reply = std::make_shared<Reply>();
    if (!backend_) {
        reply->send(run(inline_backend::VALIDATOR(), work));
    } else if (!backend_->send(threads::Job{std::move(work), reply})) {
        reply->close();
    }
    return Pending(std::move(reply));
}

namespace inline_backend {

SchemaValidator& VALIDATOR() {
    thread_local SchemaValidator pipeline = SchemaValidator::make();
    return pipeline;
}

}  // namespace inline_backend

}  // namespace tovik_validation::pool
