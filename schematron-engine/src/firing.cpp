// Rule firing: the rules of one pattern over the nodes of one document.

#include <fmt/format.h>
#include <tovik_common/fatal.hpp>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <unordered_map>

#include "internal.hpp"

namespace schematron_engine {

namespace xp = schematron_xpath;
namespace value = schematron_xpath::value;
using schematron_xml::NodeKind;

bool matcher_diff_enabled() {
    static const bool DIFF = [] {
        const char* v = std::getenv("SCHEMATRON_MATCH_DIFF");
        return v != nullptr && std::string_view(v) != "0";
    }();
    return DIFF;
}

namespace {

const std::vector<unsigned> NO_RULES;

const std::vector<unsigned>& kind_list(const RuleIndex& index, const Document& document, NodeId n) {
    const auto& node = document.node(n);
    const std::unordered_map<std::uint32_t, std::vector<unsigned>>* map = nullptr;
    switch (node.kind) {
        case NodeKind::Document:
            return index.root;
        case NodeKind::Element:
            map = &index.by_element;
            break;
        case NodeKind::Attribute:
            map = &index.by_attribute;
            break;
        default:
            return NO_RULES;
    }
    auto it = map->find(node.name);
    return it == map->end() ? NO_RULES : it->second;
}

std::vector<NodeId> node_set(const xp::Sequence& items) {
    std::vector<NodeId> out;
    for (const auto& item : items) {
        if (item.is_node()) out.push_back(item.node_id());
    }
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

bool in_set(const std::vector<NodeId>& set, NodeId n) {
    return std::binary_search(set.begin(), set.end(), n);
}

template <typename T>
std::optional<T> either(const std::optional<T>& first, const std::optional<T>& second) {
    return first ? first : second;
}

std::optional<std::string> text_of(const OptShared& s) {
    if (!s) return std::nullopt;
    return **s;
}

using NameKey = NameCandidates::Key;

// The state of one call: the walk's contexts and per-rule bookkeeping.
struct PatternRun {
    const Validator& v;
    const CompiledPattern& pattern;
    const Document& document;
    const VarEnv& env;
    const xp::KeyIndex& keys;
    const RunOptions& options;
    ValidationReport& report;
    Validator::FiredLocations& locations;
    xp::EvalContext c0;
    // Reused for every check; holds what mk_ctx would give for the check's node and scope.
    xp::EvalContext check_ctx;
    std::vector<std::optional<std::vector<NodeId>>> selected;
    std::vector<bool> error_reported;
    // Candidate rules by kind, name and prefix: those earlier runs kept, and
    // those this run worked out (kept for later runs when it ends).
    std::shared_ptr<const NameCandidates::Map> known;
    NameCandidates::Map by_name;
    // The last lists found, by a few bits of the name: most nodes find their
    // list here without hashing (texts all share one list).
    struct RecentList {
        NameKey key{NodeKind::Document, schematron_xml::intern::NO_NAME,
                    schematron_xml::intern::NO_NAME};
        const std::vector<unsigned>* list = nullptr;
    };
    std::array<RecentList, 256> recent{};

    void add_rule_error(unsigned r, const value::Error& error) {
        if (error_reported[r]) return;
        error_reported[r] = true;
        detail::add_error(
            report, [&] { return detail::cite(*pattern.rules[r].context); }, error.display());
    }

    void select() {
        const bool diff = matcher_diff_enabled();
        for (unsigned r = 0; r < pattern.rules.size() && !detail::budget_spent(); ++r) {
            const RuleMatcher& m = pattern.rules[r].matcher;
            const bool scan = std::holds_alternative<RuleMatcher::Scan>(m.matcher);
            if (!scan && !diff) continue;
            auto items = m.selector().eval(c0);
            if (items) {
                selected[r] = node_set(*items);
            } else if (scan) {
                // A failing selector matches nothing; the failure is reported
                // once, whatever its kind, so the run does not pass silently.
                selected[r] = std::vector<NodeId>{};
                add_rule_error(r, items.error());
            }
        }
    }

    bool anchored_match(unsigned r, const RuleMatcher::Anchored& a, NodeId n) {
        auto m = a.pattern.matches(c0, n);
        if (m) return *m;
        add_rule_error(r, m.error());
        return false;
    }

    void cross_check(NodeId n, const std::vector<unsigned>& candidates) {
        for (unsigned r = 0; r < pattern.rules.size(); ++r) {
            const auto* a = std::get_if<RuleMatcher::Anchored>(&pattern.rules[r].matcher.matcher);
            if (!a || !selected[r]) continue;
            bool anchored = false;
            if (std::binary_search(candidates.begin(), candidates.end(), r)) {
                auto m = a->pattern.matches(c0, n);
                anchored = m && *m;
            }
            const bool scanned = in_set(*selected[r], n);
            if (anchored != scanned) {
                tovik_common::fatal(fmt::format(
                    "matcher divergence: context '{}', node {} \u2014 anchored={}, scan={}",
                    *pattern.rules[r].context, document.location(n), anchored, scanned));
            }
        }
    }

    Origin origin(const CompiledRule& rule, std::size_t check) const {
        return Origin{rule.context, pattern.id, pattern.title, rule.id, check};
    }

    NodeId subject_node(const std::optional<XPath>& subject, NodeId n) {
        if (!subject) return n;
        auto items = subject->eval(check_ctx);
        if (!items) return n;
        for (const auto& item : *items) {
            if (item.is_node()) return item.node_id();
        }
        return n;
    }

    std::vector<MessageRef> refs(const std::vector<std::string>& ids,
                                 const std::vector<CompiledMessageDef>& defs, NodeId n,
                                 const VarEnv& rule_env) {
        std::vector<MessageRef> out;
        for (const std::string& id : ids) {
            MessageRef ref{std::string(schematron_model::display_id(id)), "", std::nullopt,
                           std::nullopt};
            auto it = std::find_if(defs.begin(), defs.end(),
                                   [&](const CompiledMessageDef& d) { return d.id == id; });
            if (it != defs.end()) {
                BuiltMessage m = v.build_message(it->message, document, n, rule_env, keys, report);
                ref.text = std::move(m.text);
                ref.lang = it->lang;
                ref.markup = std::move(m.markup);
            }
            out.push_back(std::move(ref));
            if (detail::budget_spent()) break;
        }
        return out;
    }

    const tovik_common::SharedString& fired_location(NodeId n) {
        const auto [it, added] = locations.try_emplace(n);
        if (added) it->second = tovik_common::SharedString(document.location(n));
        return it->second;
    }

    void fire(const CompiledRule& rule, NodeId n) {
        if (options.record_rules) report.events.push_back(event::FiredRule{{rule.texts}});
        ++report.rules_fired;
        ++report.coverage.rules[rule.index].fired;
        VarEnv rule_env = env;
        v.eval_lets(rule.lets, document, n, rule_env, keys);
        check_ctx.item = value::XItem::node(n);
        check_ctx.current = check_ctx.item;
        check_ctx.variables = rule_env.variables();
        check_ctx.variable_errors = rule_env.variable_errors();
        SharedText shared_location;
        for (std::size_t k = 0; k < rule.assertions.size(); ++k) {
            const CompiledAssertion& a = rule.assertions[k];
            const std::size_t c = rule.first_check + k;
            CheckCoverage& cov = report.coverage.checks[c];
            ++report.checks_evaluated;
            ++cov.evaluated;
            auto b = a.test.eval_boolean(check_ctx);
            if (!b) {
                ++report.check_errors;
                ++cov.errors;
                detail::add_error(
                    report,
                    [&] {
                        return fmt::format("context '{}', test '{}'", detail::cite(*rule.context),
                                           detail::cite(*a.test_text));
                    },
                    b.error().display());
                // The run stops at the first evaluation past its budget.
                if (detail::budget_spent()) return;
                continue;
            }
            const auto& subject = a.subject ? a.subject : rule.subject;
            if (*b == a.is_report) {
                ++(*b ? report.reports_fired : report.asserts_failed);
                ++cov.fired;
                const NodeId s = subject_node(subject, n);
                BuiltMessage m = v.build_message(a.message, document, n, rule_env, keys, report);
                auto diagnostics = refs(a.diagnostics, v.diagnostics, n, rule_env);
                auto properties = refs(a.properties, v.properties, n, rule_env);
                event::CheckFired fired{.texts = a.fired,
                                        .location = fired_location(s),
                                        .text = std::move(m.text),
                                        .diagnostics = std::move(diagnostics),
                                        .properties = std::move(properties),
                                        .markup = std::move(m.markup)};
                if (options.on_fired) {
                    options.on_fired(std::move(fired));
                } else {
                    report.events.push_back(
                        std::make_shared<const event::CheckFired>(std::move(fired)));
                }
                if (detail::budget_spent()) return;
                continue;
            }
            ++report.checks_passed;
            ++cov.passed;
            if (!options.include_passed) continue;
            SharedText location;
            if (!subject) {
                if (!shared_location) shared_location = detail::share(document.location(n));
                location = shared_location;
            } else {
                location = detail::share(document.location(subject_node(subject, n)));
            }
            report.events.push_back(std::make_shared<const event::CheckPassed>(
                event::CheckPassed{.role = either(a.role, text_of(rule.role)),
                                   .flag = either(a.flag, text_of(rule.flag)),
                                   .severity = either(a.severity, rule.severity),
                                   .test = a.test_text,
                                   .message = a.static_text,
                                   .location = std::move(location),
                                   .origin = origin(rule, c),
                                   .id = a.id,
                                   .is_report = a.is_report}));
        }
    }

    void all_candidates(NodeId n, std::vector<unsigned>& out) const {
        const auto& index = pattern.rule_index;
        const auto& list = kind_list(index, document, n);
        out.clear();
        std::set_union(list.begin(), list.end(), index.scan.begin(), index.scan.end(),
                       std::back_inserter(out));
    }

    // The rules that may match a node, worked out once per kind, name and
    // prefix (texts and comments all alike) for all runs of the pattern: a
    // rule whose every branch is ruled out by these alone (a wildcard with a
    // name() test) is left out.
    static NameKey name_key(const schematron_xml::NodeData& data) {
        const bool named = data.kind == NodeKind::Element || data.kind == NodeKind::Attribute;
        return named ? NameKey{data.kind, data.name, data.prefix}
                     : NameKey{data.kind, schematron_xml::intern::NO_NAME,
                               schematron_xml::intern::NO_NAME};
    }
    RecentList& recent_slot(const NameKey& key) {
        return recent[(key.name * 31u + key.prefix + static_cast<unsigned>(key.kind)) &
                      (recent.size() - 1)];
    }

    const std::vector<unsigned>& candidates_by_name(NodeId n) {
        const NameKey key = name_key(document.node(n));
        RecentList& slot = recent_slot(key);
        if (slot.list && slot.key == key) return *slot.list;
        if (known) {
            auto found = known->find(key);
            if (found != known->end()) {
                slot = RecentList{key, &found->second};
                return found->second;
            }
        }
        auto [it, fresh] = by_name.try_emplace(key);
        slot = RecentList{key, &it->second};
        if (!fresh) return it->second;
        std::vector<unsigned> all;
        all_candidates(n, all);
        for (unsigned r : all) {
            const auto* a = std::get_if<RuleMatcher::Anchored>(&pattern.rules[r].matcher.matcher);
            if (!a || a->pattern.may_match_by_name(c0, n)) it->second.push_back(r);
        }
        return it->second;
    }

    void walk() {
        const bool diff = matcher_diff_enabled();
        const NodeId end = document.first_appended().value_or(static_cast<NodeId>(document.size()));
        std::vector<unsigned> other;
        const auto element_names = document.element_names();
        const auto nodes = document.nodes();
        // Every text node has the same candidates: looked up at the first.
        const std::vector<unsigned>* text_list = nullptr;
        for (NodeId n = 0; n < end; ++n) {
            const schematron_xml::NodeData& data = nodes[n];
            const NodeKind kind = data.kind;
            const std::vector<unsigned>* list = &other;
            if (kind == NodeKind::Text) {
                if (!text_list) text_list = &candidates_by_name(n);
                list = text_list;
            } else if (kind == NodeKind::Element || kind == NodeKind::Attribute) {
                // The last list found for the name, here without a call.
                const NameKey key{kind, data.name, data.prefix};
                const RecentList& slot = recent_slot(key);
                list = slot.list && slot.key == key ? slot.list : &candidates_by_name(n);
            } else if (kind == NodeKind::Comment) {
                list = &candidates_by_name(n);
            } else {
                all_candidates(n, other);
            }
            const std::vector<unsigned>& candidates = *list;
            if (diff) cross_check(n, candidates);
            if (candidates.empty()) continue;
            const auto parent = data.parent;
            const std::uint32_t parent_name =
                parent ? element_names[*parent] : schematron_xml::intern::NO_NAME;
            bool claimed = false;
            for (unsigned r : candidates) {
                if (detail::budget_spent()) return;
                const CompiledRule& rule = pattern.rules[r];
                bool matched;
                if (const auto* a = std::get_if<RuleMatcher::Anchored>(&rule.matcher.matcher)) {
                    const auto& names = a->parent_names;
                    matched = (names.empty() ||
                               std::find(names.begin(), names.end(), parent_name) != names.end()) &&
                              anchored_match(r, *a, n);
                } else {
                    matched = in_set(*selected[r], n);
                }
                if (!matched) continue;
                if (claimed && !pattern.is_group) {
                    if (options.record_rules)
                        report.events.push_back(event::SuppressedRule{{rule.texts}});
                    ++report.rules_suppressed;
                    ++report.coverage.rules[rule.index].suppressed;
                } else {
                    fire(rule, n);
                }
                claimed = true;
            }
        }
    }
};

}  // namespace

void Validator::run_pattern_rules(const CompiledPattern& pattern, const Document& document,
                                  const VarEnv& env, const xp::KeyIndex& keys,
                                  const RunOptions& options, ValidationReport& report,
                                  FiredLocations& locations) const {
    xp::EvalContext c0 = mk_ctx(document, 0, env, keys);
    PatternRun run{*this,
                   pattern,
                   document,
                   env,
                   keys,
                   options,
                   report,
                   locations,
                   c0,
                   c0,
                   std::vector<std::optional<std::vector<NodeId>>>(pattern.rules.size()),
                   std::vector<bool>(pattern.rules.size(), false),
                   pattern.name_candidates.snapshot(),
                   {}};
    run.select();
    run.walk();
    pattern.name_candidates.publish(run.by_name);
}

void NameCandidates::publish(const Map& fresh) const {
    if (fresh.empty()) return;
    std::shared_ptr<const Map> current = snapshot();
    for (;;) {
        if (current && current->size() >= LIMIT) return;
        auto next = current ? std::make_shared<Map>(*current) : std::make_shared<Map>();
        bool added = false;
        for (const auto& [key, rules] : fresh) {
            if (next->size() >= LIMIT) break;
            added |= next->try_emplace(key, rules).second;
        }
        if (!added) return;
        // The merged copy replaces the map it was made from; if another run
        // published in between, merge into the newer map again.
        std::lock_guard lock(mutex_);
        if (map_ == current) {
            map_ = std::move(next);
            return;
        }
        current = map_;
    }
}

}  // namespace schematron_engine
