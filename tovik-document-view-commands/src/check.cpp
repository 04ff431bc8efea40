#include <tovik_document_view_commands/check.hpp>

#include <tovik_validation/reason.hpp>
#include <tovik_validation_core/report.hpp>

#include <fmt/format.h>

namespace tovik_document_view_commands::check {

namespace core = tovik_validation_core;
namespace explain = tovik_validation::explain;

Verdict Verdict::of(const core::Report& report) {
    Verdict v;
    for (const core::ValidatorReport& step : report.steps) {
        for (const core::Finding& f : step.findings) {
            if (f.severity == core::Severity::Warning) {
                ++v.warnings;
                continue;
            }
            if (f.severity != core::Severity::Error) continue;
            ++v.errors;
            const std::string rule = f.rule_id.value_or("");
            v.keys.insert(fmt::format("{}|{}|{}", rule,
                                      tovik_validation::place::place(f).value_or(""), f.message));
            const auto e = explain::explain(step, f, tovik_validation::Lang::English);
            const std::string headline = e.title ? *e.title : e.message;
            if (v.named.size() < 3) {
                Named n;
                n.message = f.rule_id ? fmt::format("{} \xC2\xB7 {}", rule, headline) : headline;
                if (e.source == explain::Explanation::Source::Ours) n.detail = explain::original(f);
                v.named.push_back(std::move(n));
            }
            for (auto term : e.terms) v.terms.emplace_back(headline, std::string(term));
            if (f.rule_id) v.rules.emplace_back(headline, rule);
        }
    }
    return v;
}

std::string Verdict::label(const Verdict& verdict) {
    if (verdict.errors == 1) return "1 error";
    if (verdict.errors > 1) return fmt::format("{} errors", verdict.errors);
    if (verdict.warnings == 0) return "valid";
    return fmt::format("valid, {} warnings", verdict.warnings);
}

}  // namespace tovik_document_view_commands::check

namespace tovik_document_view_commands {

ahead::Counted compare(const std::set<std::string>& before, const check::Verdict& after) {
    ahead::Counted c;
    for (const auto& k : before)
        if (!after.keys.contains(k)) ++c.fixed;
    for (const auto& k : after.keys)
        if (!before.contains(k)) ++c.broken;
    c.errors = after.errors;
    return c;
}

}  // namespace tovik_document_view_commands
