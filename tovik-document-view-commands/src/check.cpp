#include <tovik_document_view_commands/check.hpp>

#include <tovik_validation/reason.hpp>
#include <tovik_validation_core/report.hpp>

#include <fmt/format.h>

#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tovik_document_view_commands::check {

namespace core = tovik_validation_core;
namespace explain = tovik_validation::explain;

Verdict Verdict::of(const core::Report& report) {
    Verdict v;
    // The pairs of terms and rules are kept once each, in the order they first
    // come: an invoice whose every line breaks one rule would otherwise list
    // the same pair once per line. What is suggested from them is the same.
    using Pairs = std::vector<std::pair<std::string, std::string>>;
    std::set<std::pair<std::string, std::string>> seen_terms, seen_rules;
    auto once = [](Pairs& list, std::set<std::pair<std::string, std::string>>& seen,
                   const std::string& headline, std::string_view id) {
        auto pair = std::make_pair(headline, std::string(id));
        if (!seen.insert(pair).second) return;
        list.push_back(std::move(pair));
    };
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
            for (auto term : e.terms) once(v.terms, seen_terms, headline, term);
            if (f.rule_id) once(v.rules, seen_rules, headline, rule);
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
