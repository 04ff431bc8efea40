#include <tovik_validation_xsd/xsd.hpp>

#include <einvoice_catalog/catalog.hpp>
#include <tovik_xsd/api.hpp>

#include <fmt/format.h>

#include <atomic>
#include <condition_variable>
#include <expected>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "judge.hpp"

namespace tovik_validation_xsd {

namespace core = tovik_validation_core;
using core::Cause;
using core::CauseKind;
using core::Severity;
using core::ValidatorKind;
using core::ValidatorStatus;

namespace judge {

namespace {

// By Refusal.
constexpr std::string_view REFUSALS[] = {
    "is not a local file", "lies outside the permitted directory", "is an external entity"};

}  // namespace

std::pair<ValidatorStatus, std::vector<Finding>> judge(const Answer& answer) {
    std::vector<Finding> findings;
    for (const Diagnostic& d : answer.diagnostics) {
        findings.push_back(finding(d.level > 1, d.line, d.message));
    }
    for (const Refused& r : answer.refused) {
        findings.push_back({fmt::format("The document points at {} — it {} and was not opened.",
                                        r.url, REFUSALS[static_cast<std::size_t>(r.reason)]),
                            std::nullopt, std::nullopt, Severity::Error});
    }
    switch (answer.outcome) {
        case Outcome::Valid:
            return {ValidatorStatus::passed(), std::move(findings)};
        case Outcome::Invalid:
        case Outcome::NotWellFormed:
            return {ValidatorStatus::failed(), std::move(findings)};
        case Outcome::Internal:
            break;
    }
    return {ValidatorStatus::errored(
                {CauseKind::EngineFailed, "the schema validator did not run to the end"}),
            std::move(findings)};
}

}  // namespace judge

namespace {

// A schema set compiled by the schema processor from the embedded files,
// with local file access denied.
using Schema = tovik_xsd::api::Validator;

std::atomic<std::size_t> compilations{0};

// A target's set, or why it could not be compiled.
using Compiled = std::expected<Schema, Cause>;

Compiled compile(const schemas_core::Target& target) {
    compilations.fetch_add(1, std::memory_order_relaxed);
    tovik_xsd::api::Builder builder;
    builder.deny_local_files();
    for (const auto& file : target.set->files()) {
        builder.add_file(std::string(file.path), std::string(file.bytes));
    }
    // Its documents are parsed on a few threads: a document that arrives at start-up waits
    // for this compile.
    auto compiled = std::move(builder).compile_entry(std::string(target.set->entry), 0);
    if (!compiled)
        return std::unexpected(Cause{CauseKind::EngineFailed, compiled.error().display()});
    return std::move(*compiled);
}

// The compiled sets of the process, at most one per target, each shared by every validator
// (and every thread) that needs its target: compiled once, ahead or by the first validator that
// needs it, while the others that need it meanwhile wait; never changed afterwards.
class Stock {
  public:
    std::shared_ptr<const Compiled> get(const schemas_core::Target& target) {
        std::unique_lock lock(mutex_);
        Slot& slot = slots_[target.id];
        if (slot.compiling) done_.wait(lock, [&slot] { return !slot.compiling; });
        if (slot.compiled) return slot.compiled;
        slot.compiling = true;
        lock.unlock();
        auto compiled = std::make_shared<Compiled>(compile(target));
        if (*compiled) (*compiled)->share_between_threads();
        lock.lock();
        slot.compiling = false;
        slot.compiled = compiled;
        lock.unlock();
        done_.notify_all();
        return compiled;
    }

  private:
    struct Slot {
        bool compiling = false;
        std::shared_ptr<const Compiled> compiled;
    };
    std::mutex mutex_;
    std::condition_variable done_;
    std::unordered_map<std::string_view, Slot> slots_;
};

// One for the process, never destroyed: a preparing thread may still be at
// work while the program ends.
Stock& stock() {
    static Stock* const STOCK = new Stock();
    return *STOCK;
}

judge::Answer check(const Schema& schema, std::string_view xml) {
    const tovik_xsd::api::Report report = schema.validate(xml);
    judge::Answer answer;
    for (const auto& d : report.diagnostics) {
        answer.diagnostics.push_back({static_cast<std::uint8_t>(d.level), d.line, d.message()});
    }
    for (const auto& b : report.blocked) {
        // An instance parse fetches nothing: what it names is refused as an
        // external resource, a schema outside the embedded set as not local.
        const judge::Refusal reason = b.reason == tovik_xsd::api::resource::Reason::Kind
                                          ? judge::Refusal::ExternalEntity
                                      : b.reason == tovik_xsd::api::resource::Reason::Outside
                                          ? judge::Refusal::OutsidePermitted
                                          : judge::Refusal::NotLocal;
        answer.refused.push_back({b.url, reason});
    }
    switch (report.outcome) {
        case tovik_xsd::api::Outcome::Valid:
            answer.outcome = judge::Outcome::Valid;
            break;
        case tovik_xsd::api::Outcome::Invalid:
            answer.outcome = judge::Outcome::Invalid;
            break;
        case tovik_xsd::api::Outcome::NotWellFormed:
            answer.outcome = judge::Outcome::NotWellFormed;
            break;
        case tovik_xsd::api::Outcome::InternalFailure:
            answer.outcome = judge::Outcome::Internal;
            break;
    }
    return answer;
}

}  // namespace

// A target's cell: empty until the first validation that needs it, then the
// process's compiled schema or why there is none, never retried.
struct XsdValidator::Entry {
    const schemas_core::Target* target = nullptr;
    std::shared_ptr<const Compiled> compiled;
};

XsdValidator::XsdValidator() {
    for (const schemas_core::Target* target : einvoice_catalog::targets()) {
        auto& slot = entries_[target->id];
        if (!slot) slot = std::make_unique<Entry>(Entry{target, nullptr});
    }
}

XsdValidator::~XsdValidator() = default;
XsdValidator::XsdValidator(XsdValidator&&) noexcept = default;
XsdValidator& XsdValidator::operator=(XsdValidator&&) noexcept = default;

ValidatorReport XsdValidator::validate(std::string_view xml, const schemas_core::Target& target) {
    const core::clock::Stopwatch started = core::clock::Stopwatch::start();
    const std::string label(target.set->label);
    const auto found = entries_.find(target.id);
    if (found == entries_.end()) {
        return ValidatorReport::finish(
                   ValidatorKind::Xsd,
                   ValidatorStatus::blocked(
                       {CauseKind::EngineFailed,
                        fmt::format("{} was not built into this step", target.id)}),
                   {}, started)
            .with_label(label);
    }
    Entry& entry = *found->second;
    if (!entry.compiled) entry.compiled = stock().get(*entry.target);
    if (!*entry.compiled) {
        return ValidatorReport::finish(ValidatorKind::Xsd,
                                       ValidatorStatus::blocked(entry.compiled->error()), {},
                                       started)
            .with_label(label);
    }
    auto [status, findings] = judge::judge(check(**entry.compiled, xml));
    return ValidatorReport::finish(ValidatorKind::Xsd, std::move(status), std::move(findings),
                                   started)
        .with_label(label);
}

void prepare(const schemas_core::Target& target) { stock().get(target); }

std::size_t compiled_sets() { return compilations.load(std::memory_order_relaxed); }

ValidatorReport not_well_formed(std::vector<Finding> findings) {
    const core::clock::Stopwatch started = core::clock::Stopwatch::start();
    return ValidatorReport::finish(ValidatorKind::Xsd, ValidatorStatus::failed(),
                                   std::move(findings), started)
        .with_label("well-formedness");
}

Finding finding(bool is_error, std::int64_t line, std::string message) {
    Finding f;
    f.message = std::move(message);
    if (line > 0) f.location = fmt::format("line {}", line);
    f.severity = is_error ? Severity::Error : Severity::Warning;
    return f;
}

}  // namespace tovik_validation_xsd
