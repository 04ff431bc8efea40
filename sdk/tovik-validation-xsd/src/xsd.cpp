#include <tovik_validation_xsd/xsd.hpp>

#include <einvoice_catalog/catalog.hpp>

#include <fmt/format.h>

#include <expected>
#include <optional>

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

// A schema set compiled by the schema processor. This build carries no
// schema processor: compiling answers that the checker is not built, and
// every step on a target is blocked with that cause.
struct Schema {};

std::expected<Schema, Cause> compile(const schemas_core::Target&) {
    return std::unexpected(Cause{CauseKind::NotBuilt, {}});
}

judge::Answer check(const Schema&, std::string_view) { return {}; }

}  // namespace

// A target's cell: empty until the first validation that needs it, then the
// compiled schema or why there is none, never retried.
struct XsdValidator::Entry {
    const schemas_core::Target* target = nullptr;
    std::optional<std::expected<Schema, Cause>> compiled;
};

XsdValidator::XsdValidator() {
    for (const schemas_core::Target* target : einvoice_catalog::targets()) {
        auto& slot = entries_[target->id];
        if (!slot) slot = std::make_unique<Entry>(Entry{target, std::nullopt});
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
    if (!entry.compiled) entry.compiled = compile(*entry.target);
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
