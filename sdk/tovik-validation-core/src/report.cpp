#include <tovik_validation_core/report.hpp>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace tovik_validation_core {

namespace clock {

namespace {

std::chrono::steady_clock::time_point base() {
    static const std::chrono::steady_clock::time_point BASE = std::chrono::steady_clock::now();
    return BASE;
}

double now_ms() {
    const auto since = std::chrono::steady_clock::now() - base();
    return std::chrono::duration<double, std::milli>(since).count();
}

}  // namespace

Stopwatch Stopwatch::start() { return Stopwatch{now_ms()}; }

std::uint64_t Stopwatch::elapsed_ms() const {
    if (!start_ms) return 0;
    const double elapsed = now_ms() - *start_ms;
    if (!(elapsed > 0)) return 0;
    if (elapsed >= static_cast<double>(std::numeric_limits<std::uint64_t>::max())) {
        return std::numeric_limits<std::uint64_t>::max();
    }
    return static_cast<std::uint64_t>(elapsed);
}

}  // namespace clock

ValidatorReport ValidatorReport::finish(ValidatorKind kind, ValidatorStatus status,
                                        std::vector<Finding> findings, clock::Stopwatch started) {
    ValidatorReport r;
    r.status = std::move(status);
    r.findings = std::move(findings);
    r.duration_ms = started.elapsed_ms();
    r.validator = kind;
    return r;
}

ValidatorReport ValidatorReport::with_label(std::string text) && {
    label = std::move(text);
    return std::move(*this);
}

ValidatorReport ValidatorReport::with_rules(std::vector<Rule> list) && {
    rules = std::move(list);
    return std::move(*this);
}

Report Report::from_parts(const Document& doc, const einvoice_core::Format* format,
                          std::vector<ValidatorReport> steps) {
    Report r;
    // Nothing checked is never valid: a blocked step (no invoice, unknown
    // format or profile, a checker that could not start) keeps the report
    // from being valid, as a failed or errored one does, and so do rules a
    // step could not run. Skipped steps do not count.
    r.valid = std::ranges::none_of(steps, [](const ValidatorReport& s) {
        return s.status.kind == StatusKind::Failed || s.status.kind == StatusKind::Errored ||
               s.status.kind == StatusKind::Blocked || !s.not_checked.empty();
    });
    r.steps = std::move(steps);
    r.format = format;
    r.embedded_invoice = doc.kind == DocumentKind::Pdf && doc.xml.has_value();
    r.kind = doc.kind;
    return r;
}

}  // namespace tovik_validation_core
