#include <tovik_validation_pdfa/pdfa.hpp>

#include <zandor_model/registry.hpp>
#include <zandor_parser/document.hpp>
#include <zandor_profile/profile.hpp>
#include <zandor_validation/validate.hpp>
#include <zandor_xmp/meta.hpp>

#include <fmt/format.h>

namespace tovik_validation_pdfa {

namespace core = tovik_validation_core;
namespace rules = einvoice_rules_pdfa;
using core::Cause;
using core::CauseKind;
using core::ValidatorKind;
using core::ValidatorReport;
using core::ValidatorStatus;

PdfaValidator::PdfaValidator() = default;
PdfaValidator::PdfaValidator(PdfaValidator&&) noexcept = default;
PdfaValidator& PdfaValidator::operator=(PdfaValidator&&) noexcept = default;
PdfaValidator::~PdfaValidator() = default;

std::expected<PdfaValidator, std::string> PdfaValidator::make() {
    return make(rules::MODEL(), rules::PDFA_3B);
}

std::expected<PdfaValidator, std::string> PdfaValidator::make(
    std::span<const std::string_view> model, const ProfileDescriptor& assumed) {
    // Embedded PDF files are judged against the carried profiles, whatever
    // this validator's own model and profile are.
    rules::install_nested_sources();
    auto registry = zandor_model::TypeRegistry::from_sources(model);
    if (!registry) {
        return std::unexpected(
            fmt::format("load embedded PDF/A model: {}", registry.error().display()));
    }
    PdfaValidator v;
    v.registry_ = std::make_unique<zandor_model::TypeRegistry>(std::move(*registry));
    v.assumed_ = &assumed;
    if (auto loaded = v.profile(assumed); !loaded) return std::unexpected(loaded.error());
    return v;
}

std::expected<std::shared_ptr<const zandor_profile::Profile>, std::string> PdfaValidator::profile(
    const ProfileDescriptor& descriptor) {
    if (const auto it = cache_.find(descriptor.flavour); it != cache_.end()) return it->second;
    auto parsed = zandor_profile::Profile::from_xml(descriptor.xml);
    if (!parsed) {
        return std::unexpected(
            fmt::format("load embedded PDF/A profile: {}", parsed.error().display()));
    }
    auto shared = std::make_shared<const zandor_profile::Profile>(std::move(*parsed));
    cache_.emplace(descriptor.flavour, shared);
    return shared;
}

ValidatorReport PdfaValidator::report(const core::Document& document, bool with_rules) {
    if (document.kind != core::DocumentKind::Pdf) {
        return ValidatorReport::finish(ValidatorKind::Pdfa,
                                       ValidatorStatus::skipped({CauseKind::NotAPdf, {}}), {});
    }
    const core::clock::Stopwatch started = core::clock::Stopwatch::start();
    const ProfileDescriptor* descriptor = flavour::declared_flavour(document.bytes);
    std::string label;
    if (descriptor != nullptr) {
        label = std::string(descriptor->label);
    } else {
        descriptor = assumed_;
        label = fmt::format("{} (keine Kennzeichnung im PDF)", descriptor->label);
    }
    const auto finish = [&](ValidatorStatus status, std::vector<core::Finding> findings) {
        ValidatorReport r = ValidatorReport::finish(ValidatorKind::Pdfa, std::move(status),
                                                    std::move(findings), started)
                                .with_label(label);
        r.ruleset = descriptor->flavour;
        return r;
    };

    auto profile = this->profile(*descriptor);
    if (!profile) {
        return finish(ValidatorStatus::errored({CauseKind::EngineFailed, profile.error()}), {});
    }
    const std::vector<std::uint8_t> bytes(document.bytes.begin(), document.bytes.end());
    auto result = zandor_validation::validate_bytes_with(
        bytes, **profile, *registry_,
        with_rules ? zandor_validation::Detail::Outcomes : zandor_validation::Detail::Failures);
    if (!result) {
        return finish(ValidatorStatus::errored({CauseKind::NotReadable, result.error().display()}),
                      {});
    }
    // A budget stops the reading of a hostile document, not the check: what
    // was found before the stop stands, and the stop is a finding of its own
    // (first, so that a shortened list still shows it). The step did not
    // run to the end, so it errored: what lay past the stop is not checked.
    std::vector<core::Finding> findings;
    std::vector<const std::string*> evaluation_errors;
    for (const std::string& error : result->errors) {
        if (!zandor_validation::is_budget_error(error)) {
            evaluation_errors.push_back(&error);
            continue;
        }
        core::Finding f;
        f.message = error;
        f.severity = core::Severity::Error;
        findings.push_back(std::move(f));
    }
    const bool stopped = !findings.empty();
    const auto evaluation_failed = [&] {
        std::string why;
        if (stopped)
            why = fmt::format("the check did not run to the end: {}",
                              std::string_view(findings.front().message));
        if (!evaluation_errors.empty())
            why += fmt::format("{}{} evaluation errors, first: {}", why.empty() ? "" : "; ",
                               evaluation_errors.size(), *evaluation_errors.front());
        return ValidatorStatus::errored({CauseKind::EngineFailed, std::move(why)});
    };
    if (!evaluation_errors.empty() && !stopped) return finish(evaluation_failed(), {});
    for (const zandor_validation::engine::Check& check : result->failed_checks) {
        core::Finding f;
        f.message = check.message;
        f.rule_id = check.rule.display();
        if (!check.context.empty()) f.location = check.context;
        f.severity = core::Severity::Error;
        findings.push_back(std::move(f));
    }
    if (!evaluation_errors.empty()) return finish(evaluation_failed(), std::move(findings));
    ValidatorStatus status = stopped             ? evaluation_failed()
                             : result->compliant ? ValidatorStatus::passed()
                                                 : ValidatorStatus::failed();
    ValidatorReport r = finish(std::move(status), std::move(findings));
    for (const auto& outcome : result->outcomes) r.rules.push_back(rule(outcome));
    // Rules the engine cannot run are no pass: the step says they were not
    // checked.
    for (const auto& id : result->not_checked) r.not_checked.push_back(id.display());
    return r;
}

core::Rule rule(const zandor_validation::engine::RuleOutcome& outcome) {
    core::Rule r;
    r.id = outcome.rule.display();
    if (!outcome.description.empty()) r.label = outcome.description;
    r.checks = outcome.passed + outcome.failed;
    if (outcome.not_checked || (outcome.passed == 0 && outcome.failed == 0)) {
        r.result = core::RuleResult::NotApplicable;
    } else {
        r.result = outcome.has_failed || outcome.failed > 0 ? core::RuleResult::Fail
                                                            : core::RuleResult::Pass;
    }
    return r;
}

namespace flavour {

const ProfileDescriptor* from_id(std::int64_t part, std::optional<std::string_view> conformance) {
    std::string_view c;
    if (conformance) {
        c = *conformance;
        const std::size_t first = c.find_first_not_of(" \t\r\n\f\v");
        c = first == std::string_view::npos
                ? std::string_view()
                : c.substr(first, c.find_last_not_of(" \t\r\n\f\v") - first + 1);
    }
    if (c.empty()) return part == 4 ? &rules::PDFA_4 : nullptr;
    if (c.size() != 1) return nullptr;
    char letter = c[0];
    if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
    struct Row {
        std::int64_t part;
        char letter;
        const ProfileDescriptor* descriptor;
    };
    static const Row ROWS[] = {
        {1, 'A', &rules::PDFA_1A}, {1, 'B', &rules::PDFA_1B}, {2, 'A', &rules::PDFA_2A},
        {2, 'B', &rules::PDFA_2B}, {2, 'U', &rules::PDFA_2U}, {3, 'A', &rules::PDFA_3A},
        {3, 'B', &rules::PDFA_3B}, {3, 'U', &rules::PDFA_3U}, {4, 'E', &rules::PDFA_4E},
        {4, 'F', &rules::PDFA_4F},
    };
    for (const Row& row : ROWS) {
        if (row.part == part && row.letter == letter) return row.descriptor;
    }
    return nullptr;
}

const ProfileDescriptor* declared_flavour(std::string_view pdf) {
    namespace doc = zandor_parser::document;
    auto parsed = doc::PdfDocument::from_bytes(zandor_parser::Bytes(pdf.begin(), pdf.end()));
    if (!parsed) return nullptr;
    const auto catalog = parsed->catalog();
    if (!catalog) return nullptr;
    const zandor_parser::object::CosDict* dict = catalog->value.dict_or_stream_dict();
    if (dict == nullptr) return nullptr;
    const zandor_parser::object::CosValue* metadata = dict->get("Metadata");
    if (metadata == nullptr) return nullptr;
    const zandor_parser::object::CosValue resolved = parsed->resolve(*metadata);
    const zandor_parser::object::CosStream* stream = resolved.as_stream();
    if (stream == nullptr) return nullptr;
    const auto decoded = parsed->decode_stream(*stream);
    if (!decoded) return nullptr;
    const auto xmp = zandor_xmp::XmpMeta::parse(*decoded);
    if (!xmp) return nullptr;
    const auto part = xmp->pdfa_part();
    if (!part) return nullptr;
    const auto conformance = xmp->pdfa_conformance();
    return from_id(*part,
                   conformance ? std::optional<std::string_view>(*conformance) : std::nullopt);
}

}  // namespace flavour

}  // namespace tovik_validation_pdfa
