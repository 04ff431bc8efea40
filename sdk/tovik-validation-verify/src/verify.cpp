#include <tovik_validation_verify/verify.hpp>

#include <tovik_validation/reason.hpp>

#include <einvoice_catalog/catalog.hpp>

namespace tovik_validation_verify {

namespace core = tovik_validation_core;

namespace {

constexpr std::string_view KINDS[] = {"pdfa", "xsd", "schematron"};

verify::Finding::Severity severity(core::Severity s) {
    switch (s) {
        case core::Severity::Error:
            return verify::Finding::Severity::Error;
        case core::Severity::Warning:
            return verify::Finding::Severity::Warning;
        case core::Severity::Info:
            break;
    }
    return verify::Finding::Severity::Information;
}

// The check names a step by its kind and, after a "/", the rule set its
// findings are explained from.
std::string step_name(const core::ValidatorReport& step) {
    std::string name(KINDS[static_cast<std::size_t>(step.validator)]);
    if (step.ruleset) name += "/" + std::string(*step.ruleset);
    return name;
}

core::ValidatorReport step_of(const verify::ValidatorReport& report) {
    core::ValidatorReport step;
    const std::string_view name = report.validator;
    const std::string_view kind = name.substr(0, name.find('/'));
    for (std::size_t i = 0; i < std::size(KINDS); ++i) {
        if (KINDS[i] == kind) step.validator = static_cast<core::ValidatorKind>(i);
    }
    if (const std::size_t slash = name.find('/'); slash != std::string_view::npos) {
        // The rule sets of the steps checked here are catalogue formats.
        if (const auto* format = einvoice_catalog::by_id(name.substr(slash + 1))) {
            step.ruleset = format->id;
        }
    }
    return step;
}

}  // namespace

verify::Report convert(const core::Report& report) {
    verify::Report out;
    for (const core::ValidatorReport& step : report.steps) {
        verify::ValidatorReport r;
        r.validator = step_name(step);
        for (const core::Finding& f : step.findings) {
            r.findings.push_back(
                verify::Finding{f.message, f.rule_id, f.location, severity(f.severity)});
        }
        const bool stopped = step.status.kind == core::StatusKind::Blocked ||
                             step.status.kind == core::StatusKind::Errored;
        if (stopped && step.status.cause) {
            r.findings.push_back(
                verify::Finding{tovik_validation::reason::reason(*step.status.cause,
                                                                 tovik_validation::Lang::English),
                                std::nullopt, std::nullopt, verify::Finding::Severity::Error});
        }
        out.reports.push_back(std::move(r));
    }
    return out;
}

Adapter::Adapter() : pipeline_(tovik_validation::SchemaValidator::without_pdfa()) {}

verify::Report Adapter::validate_bytes(std::string_view bytes) {
    return convert(pipeline_.validate_bytes(bytes));
}

verify::Explanation Adapter::explain(const verify::ValidatorReport& report,
                                     const verify::Finding& finding) const {
    const core::ValidatorReport step = step_of(report);
    core::Severity s = core::Severity::Error;
    if (finding.severity == verify::Finding::Severity::Warning) s = core::Severity::Warning;
    if (finding.severity == verify::Finding::Severity::Information) s = core::Severity::Info;
    const core::Finding f{finding.message, finding.rule, finding.location, s};
    auto e = tovik_validation::explain::explain(step, f, tovik_validation::Lang::English);
    return {std::move(e.message),
            e.source == tovik_validation::explain::Explanation::Source::Original};
}

void install() {
    verify::install([] { return std::make_unique<Adapter>(); });
}

}  // namespace tovik_validation_verify
