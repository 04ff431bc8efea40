#include <tovik_document_view_commands/check.hpp>

#include <tovik_validation/reason.hpp>
#include <tovik_validation_core/report.hpp>

#include <fmt/format.h>

#include <algorithm>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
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
        // Outside the PDF/A step a finding's explanation follows from its rule
        // and message alone: the findings of a rule broken on each of many
        // lines are explained once, and the later ones add no pair.
        const bool alike = step.validator != core::ValidatorKind::Pdfa;
        std::set<std::tuple<bool, std::string_view, std::string_view>> explained;
        for (const core::Finding& f : step.findings) {
            if (f.severity == core::Severity::Warning) {
                ++v.warnings;
                continue;
            }
            if (f.severity != core::Severity::Error) continue;
            ++v.errors;
            const std::string_view rule = f.rule_id ? f.rule_id->view() : std::string_view();
            v.keys.push_back(key(rule, tovik_validation::place::place(f).value_or(""), f.message));
            // Views into the report, which outlives this call.
            const std::string_view id = f.rule_id ? std::string_view(*f.rule_id) : "";
            const bool again =
                alike && !explained.emplace(f.rule_id.has_value(), id, f.message).second;
            if (again && v.named.size() == 3) continue;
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
    std::sort(v.keys.begin(), v.keys.end());
    v.keys.erase(std::unique(v.keys.begin(), v.keys.end()), v.keys.end());
    v.keys.shrink_to_fit();
    return v;
}

std::uint64_t Verdict::key(std::string_view rule, std::string_view place,
                           std::string_view message) {
    // 64-bit FNV-1a over the three texts, each ended by a byte no text holds.
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (const std::string_view part : {rule, place, message}) {
        for (const char c : part) {
            h ^= static_cast<unsigned char>(c);
            h *= 0x100000001b3ull;
        }
        h ^= 0xffu;
        h *= 0x100000001b3ull;
    }
    return h;
}

std::string Verdict::label(const Verdict& verdict) {
    if (verdict.errors == 1) return "1 error";
    if (verdict.errors > 1) return fmt::format("{} errors", verdict.errors);
    if (verdict.warnings == 0) return "valid";
    return fmt::format("valid, {} warnings", verdict.warnings);
}

}  // namespace tovik_document_view_commands::check

namespace tovik_document_view_commands {

ahead::Counted compare(const std::vector<std::uint64_t>& before, const check::Verdict& after) {
    ahead::Counted c;
    const auto& now = after.keys;
    // Both lists are sorted: one walk counts what is only in either.
    std::size_t i = 0, j = 0;
    while (i < before.size() || j < now.size()) {
        if (j == now.size() || (i < before.size() && before[i] < now[j])) {
            ++c.fixed;
            ++i;
        } else if (i == before.size() || now[j] < before[i]) {
            ++c.broken;
            ++j;
        } else {
            ++i;
            ++j;
        }
    }
    c.errors = after.errors;
    return c;
}

}  // namespace tovik_document_view_commands
