#pragma once

#include <cstddef>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <variant>

#include <tovik_validation/pipeline.hpp>

// Validation off the calling thread: jobs go to one queue served by worker
// threads "validator-0", "validator-1" ..., each with its own pipeline and
// one Schematron part shared by all; or, with the inline backend, on the
// calling thread.
namespace tovik_validation::pool {

struct Work {
    std::variant<std::filesystem::path, tovik_validation_core::Document,
                 tovik_validation_core::XmlText>
        input;
    bool check_pdfa = false;
    bool with_rules = false;
};

struct PoolError {
    enum class Kind : std::uint8_t { Stopped, Read };
    Kind kind = Kind::Stopped;
    std::string path;   // Read
    std::string error;  // Read: the system's text
    // "the validator pool has stopped", "reading {}: {}"
    std::string message() const;
    bool operator==(const PoolError&) const = default;
};

using Answer = std::expected<tovik_validation_core::Report, PoolError>;

// A report held by everyone who asked for it.
using SharedReport = std::shared_ptr<const tovik_validation_core::Report>;
using SharedAnswer = std::expected<SharedReport, PoolError>;

// Reads a path whole and validates its bytes, or validates the document or
// the XML text.
Answer run(SchemaValidator& pipeline, const Work& work);

struct Reply;

// The answer to come for one request. Dropping it before a worker took the
// job withdraws the request: the worker skips it.
class Pending {
  public:
    explicit Pending(std::shared_ptr<Reply> reply);
    Pending(Pending&&) noexcept;
    Pending& operator=(Pending&&) noexcept;
    ~Pending();

    // Waits for the answer; stopped when the pool went away without one,
    // and on every call after the first.
    Answer get();

  private:
    std::shared_ptr<Reply> reply_;
};

// How many workers a pool of the default size has for the processors
// reported (0: unknown): at most 4, 2 when unknown.
std::size_t default_workers(unsigned parallelism);

namespace threads {

class Backend;
// How a worker handles one job; `run` unless a test says otherwise.
using Runner = std::function<Answer(SchemaValidator&, const Work&)>;

}  // namespace threads

class ValidatorPool {
  public:
    // Worker threads, as many as the processors allow but at most 4.
    static ValidatorPool with_defaults();
    // `count` worker threads (0 counts as 1).
    static ValidatorPool with_workers(std::size_t count, threads::Runner runner = run);
    // Validation on the calling thread, with that thread's own pipeline.
    static ValidatorPool inline_backend();

    ValidatorPool(ValidatorPool&&) noexcept;
    ValidatorPool& operator=(ValidatorPool&&) noexcept;
    // Closes the queue: the workers finish the job they run and end.
    ~ValidatorPool();

    Pending validate(Work work);

    // Checks an XML text once for all who ask for it with the same options:
    // a request waits for the check of the same shared text that is running,
    // and gets the report of an earlier one while anyone still holds that
    // report. Other inputs are checked on every request. Waits for the
    // answer: call it off the UI thread.
    SharedAnswer check_shared(Work work);

  private:
    struct Shared;
    explicit ValidatorPool(std::shared_ptr<threads::Backend> backend);
    std::shared_ptr<threads::Backend> backend_;  // none: inline
    std::shared_ptr<Shared> shared_;
};

namespace inline_backend {

// The calling thread's pipeline, made on its first inline validation.
SchemaValidator& VALIDATOR();

}  // namespace inline_backend

}  // namespace tovik_validation::pool
