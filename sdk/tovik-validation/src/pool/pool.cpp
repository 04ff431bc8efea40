#include <tovik_validation/pool.hpp>

#include <fmt/format.h>
#include <tovik_common/file.hpp>

#include <future>
#include <mutex>
#include <vector>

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
        return pipeline.validate_bytes_with(
            std::move(*bytes), {.check_pdfa = work.check_pdfa, .with_rules = work.with_rules});
    }
    if (const auto* xml = std::get_if<tovik_validation_core::XmlText>(&work.input))
        return pipeline.validate_xml_with(
            *xml->text, {.check_pdfa = work.check_pdfa, .with_rules = work.with_rules});
    return pipeline.validate_with(std::get<tovik_validation_core::Document>(work.input),
                                  {.check_pdfa = work.check_pdfa, .with_rules = work.with_rules});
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

// The checks of shared texts that run, and the reports of those that ran
// while someone holds them; a few entries, one per text in view.
struct ValidatorPool::Shared {
    struct Entry {
        std::weak_ptr<const std::string> text;
        bool check_pdfa = false;
        bool with_rules = false;
        std::weak_ptr<const tovik_validation_core::Report> report;
        std::shared_future<SharedAnswer> running;  // valid while it runs

        bool is(const std::shared_ptr<const std::string>& t, bool pdfa, bool rules) const {
            return check_pdfa == pdfa && with_rules == rules && text.lock() == t;
        }
    };
    std::mutex mutex;
    std::vector<Entry> entries;
};

ValidatorPool::ValidatorPool(std::shared_ptr<threads::Backend> backend)
    : backend_(std::move(backend)), shared_(std::make_shared<Shared>()) {}
ValidatorPool::ValidatorPool(ValidatorPool&&) noexcept = default;
ValidatorPool& ValidatorPool::operator=(ValidatorPool&& other) noexcept {
    if (this != &other) {
        if (backend_) backend_->close();
        backend_ = std::move(other.backend_);
        shared_ = std::move(other.shared_);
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

SharedAnswer ValidatorPool::check_shared(Work work) {
    const auto checked = [this](Work w) -> SharedAnswer {
        Answer answer = validate(std::move(w)).get();
        if (!answer) return std::unexpected(std::move(answer).error());
        return std::make_shared<const tovik_validation_core::Report>(std::move(*answer));
    };
    const auto* xml = std::get_if<tovik_validation_core::XmlText>(&work.input);
    if (xml == nullptr || !xml->text || !shared_) return checked(std::move(work));
    const std::shared_ptr<const std::string> text = xml->text;
    const bool check_pdfa = work.check_pdfa;
    const bool with_rules = work.with_rules;

    std::promise<SharedAnswer> promise;
    {
        std::unique_lock lock(shared_->mutex);
        std::erase_if(shared_->entries, [](const Shared::Entry& e) {
            return e.text.expired() || (!e.running.valid() && e.report.expired());
        });
        for (const Shared::Entry& e : shared_->entries) {
            if (!e.is(text, check_pdfa, with_rules)) continue;
            if (auto report = e.report.lock()) return report;
            if (e.running.valid()) {
                std::shared_future<SharedAnswer> running = e.running;
                lock.unlock();
                return running.get();
            }
        }
        shared_->entries.push_back(
            {text, check_pdfa, with_rules, {}, promise.get_future().share()});
    }
    SharedAnswer answer = checked(std::move(work));
    {
        const std::lock_guard lock(shared_->mutex);
        for (Shared::Entry& e : shared_->entries) {
            if (!e.running.valid() || !e.is(text, check_pdfa, with_rules)) continue;
            if (answer) e.report = *answer;
            e.running = {};
            break;
        }
    }
    promise.set_value(answer);
    return answer;
}

namespace inline_backend {

SchemaValidator& VALIDATOR() {
    thread_local SchemaValidator pipeline = SchemaValidator::make();
    return pipeline;
}

}  // namespace inline_backend

}  // namespace tovik_validation::pool
