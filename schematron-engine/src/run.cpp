// The validation run: phases, parameters, global and phase lets, keys, and the
// patterns over the document or over their subordinate documents.

#include <fmt/format.h>

#include <algorithm>

#include <schematron_xpath/eval.hpp>

#include "internal.hpp"
#include "paths.hpp"

namespace schematron_engine {

namespace m = schematron_model;
namespace xp = schematron_xpath;
namespace value = schematron_xpath::value;

namespace {

constexpr std::string_view ALL = "#ALL";
constexpr std::string_view DEFAULT = "#DEFAULT";
constexpr std::string_view SCHEMA_PARAMETERS[] = {"archiveDirParameter", "archiveNameParameter",
                                                  "fileDirParameter", "fileNameParameter"};

std::optional<std::string> text_of(const OptShared& s) {
    if (!s) return std::nullopt;
    return **s;
}

}  // namespace

xp::KeyIndex Validator::build_key_index(const Document& document, ValidationReport& report) const {
    xp::KeyIndex index;
    std::vector<NodeId> roots{0};
    for (const auto& [path, node] : document.documents()) roots.push_back(node);
    for (const CompiledKey& key : keys) {
        auto& entries = index[key.name];
        for (NodeId root : roots) {
            if (detail::budget_spent()) return index;
            auto ctx = xp::EvalContext::with_item(document, value::XItem::node(root));
            ctx.functions = std::cref(functions);
            ctx.budget = detail::active_budget();
            auto matched = key.match_selector.eval(ctx);
            if (!matched) {
                detail::add_error(
                    report, [&] { return fmt::format("xsl:key '{}'", detail::cite(key.name)); },
                    matched.error().display());
                continue;
            }
            for (const value::XItem& item : *matched) {
                if (!item.is_node()) continue;
                std::vector<std::string> values;
                if (key.use_expr) {
                    ctx.item = item;
                    ctx.current = item;
                    auto used = key.use_expr->eval(ctx);
                    if (used) {
                        for (const auto& u : *used)
                            values.push_back(value::string_of_item(document, u));
                    } else {
                        detail::add_error(
                            report,
                            [&] {
                                return fmt::format("xsl:key '{}' use expression",
                                                   detail::cite(key.name));
                            },
                            used.error().display());
                    }
                } else if (key.text) {
                    values.push_back(*key.text);
                }
                entries.push_back({item.node_id(), std::move(values)});
            }
        }
    }
    return index;
}

CompileResult<ValidationReport> Validator::validate_with(const Document& document,
                                                         const std::optional<std::string>& phase,
                                                         const DocumentSource* source,
                                                         const RunOptions& options) const {
    // 1-2. Phase and active patterns.
    std::optional<std::string> phase_name;
    if (phase && *phase == ALL) {
    } else if (!phase || *phase == DEFAULT) {
        if (default_phase && *default_phase != ALL) phase_name = default_phase;
    } else {
        phase_name = phase;
    }
    std::vector<bool> active(patterns.size(), true);
    if (phase_name) {
        auto ph = std::find_if(phases.begin(), phases.end(),
                               [&](const m::Phase& p) { return p.id == *phase_name; });
        if (ph == phases.end()) {
            return std::unexpected(
                CompileError{"phase", fmt::format("unknown phase '{}'", *phase_name)});
        }
        if (ph->from || ph->when) {
            return std::unexpected(CompileError{
                fmt::format("phase {}", ph->id),
                "phase/@from and phase/@when (ISO 19757-3:2025 dynamic phase selection) are not "
                "supported"});
        }
        for (std::size_t i = 0; i < patterns.size(); ++i) {
            const auto& id = patterns[i].id;
            active[i] =
                id && std::find(ph->active.begin(), ph->active.end(), **id) != ph->active.end();
        }
    }

    // 3. The report, and the work budget of the whole run.
    ValidationReport report;
    xp::EvalBudget budget = xp::EvalBudget::for_nodes(document.size(), options.cap_node_steps);
    const detail::BudgetScope budget_scope(budget);
    for (const auto& ns : namespaces) report.namespaces.emplace_back(ns.prefix, ns.uri);
    report.title = title;
    report.phase = phase_name;
    report.inventory = inventory;
    report.coverage.patterns.assign(inventory->patterns.size(), false);
    report.coverage.rules.assign(inventory->rules.size(), {});
    report.coverage.checks.assign(inventory->checks.size(), {});

    // 4-5. Keys and the run scope with the schema parameters.
    const xp::KeyIndex keys_index = build_key_index(document, report);
    VarEnv run_env;
    for (std::string_view name : SCHEMA_PARAMETERS) {
        run_env.bind(xp::VarName{std::nullopt, std::string(name)},
                     xp::Sequence{value::XItem::atomic(value::Atomic::string(""))});
    }

    // 6. Global lets.
    eval_lets(lets, document, 0, run_env, keys_index);

    // 7. Phase lets: the other phases first, the selected one last.
    xp::parser::StaticContext statics;
    for (const auto& ns : namespaces) statics.prefixes[ns.prefix] = ns.uri;
    std::vector<const m::Phase*> let_phases;
    for (const auto& ph : phases) {
        if (!phase_name || ph.id != *phase_name) let_phases.push_back(&ph);
    }
    if (phase_name) {
        for (const auto& ph : phases) {
            if (ph.id == *phase_name) {
                let_phases.push_back(&ph);
                break;
            }
        }
    }
    for (const m::Phase* ph : let_phases) {
        for (const m::Let& let : ph->lets) {
            auto name = resolve_var_name(let.name, statics);
            if (!name) {
                detail::add_error(
                    report,
                    [&] {
                        return fmt::format("phase '{}' let '{}'", detail::cite(ph->id),
                                           detail::cite(let.name));
                    },
                    name.error());
                continue;
            }
            value::Result<xp::Sequence> result = xp::Sequence{};
            if (!let.value) {
                xp::Sequence items;
                const std::vector<std::string> texts =
                    let.content.empty() ? std::vector<std::string>{let.text.value_or("")}
                                        : let.content;
                for (const auto& t : texts)
                    items.push_back(value::XItem::atomic(value::Atomic::string(t)));
                result = std::move(items);
            } else if (auto compiled = XPath::compile(*let.value, statics)) {
                result = compiled->eval(mk_ctx(document, 0, run_env, keys_index));
            } else {
                result = std::unexpected(std::move(compiled).error());
            }
            run_env.bind(*name, std::move(result));
        }
    }

    // 8. Patterns.
    xp::EvalMemo memo(document, &node_memo_slots);
    const detail::MemoScope memo_scope(memo);
    FiredLocations locations;
    for (std::size_t i = 0; i < patterns.size(); ++i) {
        if (budget.spent()) break;
        if (!active[i]) continue;
        const CompiledPattern& p = patterns[i];
        report.events.push_back(std::make_shared<const event::ActivePattern>(
            event::ActivePattern{text_of(p.id), p.title ? text_of(p.title) : text_of(p.id), p.role,
                                 p.documents_text, p.is_group}));
        ++report.patterns_run;
        report.coverage.patterns[p.index] = true;
        VarEnv pattern_env = run_env;
        eval_lets(p.lets, document, 0, pattern_env, keys_index);
        if (!p.documents) {
            run_pattern_rules(p, document, pattern_env, keys_index, options, report, locations);
            continue;
        }
        const auto place = [&] {
            return fmt::format("pattern/@documents '{}'",
                               detail::cite(p.documents_text.value_or("")));
        };
        auto names = p.documents->eval(mk_ctx(document, 0, pattern_env, keys_index));
        if (!names) {
            detail::add_error(report, place, names.error().display());
            continue;
        }
        for (const value::XItem& item : *names) {
            if (budget.spent()) break;
            const std::string s = value::string_of_item(document, item);
            auto text = detail::read_subordinate(s, source);
            if (!text) {
                detail::add_error(report, place, text.error());
                continue;
            }
            auto sub = Document::parse(*text);
            if (!sub) {
                detail::add_error(report, place,
                                  fmt::format("cannot parse subordinate document {}: {}", s,
                                              sub.error().display()));
                continue;
            }
            const xp::KeyIndex sub_keys = build_key_index(*sub, report);
            // Pattern lets are evaluated again with the subordinate document
            // as focus, so that node values belong to the document walked.
            VarEnv sub_env = run_env;
            eval_lets(p.lets, *sub, 0, sub_env, sub_keys);
            FiredLocations sub_locations;
            run_pattern_rules(p, *sub, sub_env, sub_keys, options, report, sub_locations);
        }
    }
    if (budget.spent()) {
        report.budget_spent = true;
        report.events.push_back(std::make_shared<const event::Error>(
            event::Error{"schema", xp::eval::budget_error(budget).display()}));
    }
    return report;
}

}  // namespace schematron_engine
