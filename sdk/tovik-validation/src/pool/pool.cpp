#include <tovik_validation/pool.hpp>

#include <fmt/format.h>
#include <tovik_common/file.hpp>

#include "reply.hpp"
#include "threads.hpp"

namespace tovik_validation::pool {

std::string PoolError::message() const {
    if (kind == Kind::Read) return fmt::format("reading {}: {}", path, error);
    return "the validator pool has stopped";
}

Answer run(SchemaValidator& pipeline, const Work& work) {
    if (const auto* path = std::get_if<std::filesystem::path>(&work.input)) {
        auto bytes = tovik_common::file::read_whole(*path);
        if (!bytes) {
            auto [failed, reason] = std::move(bytes).error();
            return std::unexpected(
                PoolError{PoolError::Kind::Read, std::move(failed), std::move(reason)});
        }
        return pipeline.validate_bytes_with(std::move(*bytes), work.check_pdfa, work.with_rules);
    }
    if (const auto* xml = std::get_if<tovik_validation_core::XmlText>(&work.input))
        return pipeline.validate_xml_with(*xml->text, work.check_pdfa, work.with_rules);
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
