// The schema compiler: a resolved schema model into an immutable Validator.

#include <fmt/format.h>
#include <tovik_common/expected.hpp>
#include <tovik_common/parallel.hpp>

#include <algorithm>
#include <set>
#include <span>
#include <thread>
#include <utility>

#include "internal.hpp"

namespace schematron_engine {

namespace m = schematron_model;
namespace xp = schematron_xpath;
using detail::compile_expr;
using detail::CompileContext;
using detail::share;

std::string CompileError::display() const {
    return fmt::format("compile error at {}: {}", place, message);
}

const XPath& RuleMatcher::selector() const {
    return std::visit([](const auto& m) -> const XPath& { return m.selector; }, matcher);
}

std::expected<xp::VarName, std::string> resolve_var_name(std::string_view name,
                                                         const xp::parser::StaticContext& context) {
    const auto colon = name.find(':');
    if (colon == std::string_view::npos) return xp::VarName{std::nullopt, std::string(name)};
    auto uri = context.resolve_prefix(name.substr(0, colon));
    if (!uri) return std::unexpected(uri.error().display());
    return xp::VarName{std::move(*uri), std::string(name.substr(colon + 1))};
}

RuleIndex RuleIndex::build(const std::vector<CompiledRule>& rules) {
    using Kind = xp::pattern::AnchorKey::Kind;
    RuleIndex index;
    for (unsigned i = 0; i < rules.size(); ++i) {
        const auto* anchored = std::get_if<RuleMatcher::Anchored>(&rules[i].matcher.matcher);
        if (!anchored) {
            index.scan.push_back(i);
            continue;
        }
        std::vector<xp::pattern::AnchorKey> keys = anchored->pattern.anchor_keys();
        std::vector<xp::pattern::AnchorKey> distinct;
        for (const auto& k : keys) {
            if (std::find(distinct.begin(), distinct.end(), k) == distinct.end())
                distinct.push_back(k);
        }
        // A list may already end with i when two keys lead to it (Any and a
        // scan entry); keep each list free of repetitions.
        auto add = [i](std::vector<unsigned>& list) {
            if (list.empty() || list.back() != i) list.push_back(i);
        };
        for (const auto& k : distinct) {
            switch (k.kind) {
                case Kind::Element:
                    add(index.by_element[k.name_id]);
                    break;
                case Kind::Attribute:
                    add(index.by_attribute[k.name_id]);
                    break;
                case Kind::Root:
                    add(index.root);
                    break;
                case Kind::Any:
                    add(index.scan);
                    break;
            }
        }
    }
    return index;
}

namespace {

std::string pattern_place(const m::Pattern& p) {
    return fmt::format("pattern {}", p.id.value_or("(anonymous)"));
}

std::string selector_text(std::string_view context) {
    return fmt::format("descendant-or-self::node()/( {} )", context);
}

CompileResult<void> check_unique_lets(const std::vector<m::Let>& lets, std::string_view place) {
    std::set<std::string_view> seen;
    for (const m::Let& l : lets) {
        if (!seen.insert(l.name).second) {
            return std::unexpected(CompileError{
                std::string(place),
                fmt::format("variable ${} is multiply defined in the same scope", l.name)});
        }
    }
    return {};
}

CompileResult<std::vector<CompiledLet>> compile_lets(const std::vector<m::Let>& lets,
                                                     std::string_view place,
                                                     CompileContext& context) {
    std::vector<CompiledLet> out;
    for (const m::Let& l : lets) {
        auto name = resolve_var_name(l.name, context.statics);
        if (!name) return std::unexpected(CompileError{std::string(place), name.error()});
        auto value = [&]() -> CompileResult<LetValue> {
            if (!l.value) {
                return LetValue{LetValue::Content{
                    l.content.empty() ? std::vector<std::string>{l.text.value_or("")} : l.content}};
            }
            if (!l.as_type)
                return LetValue{LetValue::Expr{TOVIK_TRY(compile_expr(context, *l.value, place))}};
            if (auto type = xp::as_atomic_type(*l.as_type)) {
                auto expr = TOVIK_TRY(compile_expr(context, *l.value, place));
                return LetValue{LetValue::Typed{std::move(expr), *l.as_type, *type,
                                                xp::Occurrence::of(*l.as_type)}};
            }
            const std::string wrapped = fmt::format("({}) treat as {}", *l.value, *l.as_type);
            return LetValue{LetValue::Expr{TOVIK_TRY(compile_expr(context, wrapped, place))}};
        }();
        if (!value) return std::unexpected(std::move(value).error());
        CompiledLet let{std::move(name->ns), std::move(name->local), std::move(*value)};
        out.push_back(std::move(let));
    }
    return out;
}

CompileResult<CompiledAssertion> compile_assertion(const m::Assertion& a,
                                                   std::string_view rule_place,
                                                   CompileContext& context) {
    const std::string place = fmt::format("{}, test='{}'", rule_place, a.test);
    auto test = TOVIK_TRY(compile_expr(context, a.test, place));
    CompiledAssertion c{.id = share(a.id),
                        .test_text = share(a.test),
                        .static_text = nullptr,
                        .test = std::move(test),
                        .subject = std::nullopt,
                        .role = a.role,
                        .flag = a.flag,
                        .severity = a.severity,
                        .lang = a.lang,
                        .diagnostics = a.diagnostics,
                        .properties = a.properties,
                        .message = {},
                        .is_report = a.is_report,
                        .fired = nullptr};
    c.static_text = detail::static_message_text(a.message);
    if (a.subject) c.subject = TOVIK_TRY(compile_expr(context, *a.subject, place));
    c.message = TOVIK_TRY(detail::compile_parts(a.message, place, context.statics));
    return c;
}

CompileResult<CompiledRule> compile_rule(const m::Rule& r, std::string_view pattern_place,
                                         CompileContext& context) {
    if (r.visit_each) {
        return std::unexpected(CompileError{
            std::string(pattern_place), "rule/@visit-each (ISO 19757-3:2025) is not supported"});
    }
    if (!r.context)
        return std::unexpected(CompileError{std::string(pattern_place), "rule without @context"});
    const std::string place = fmt::format("{}, rule context='{}'", pattern_place, *r.context);
    XPath selector = TOVIK_TRY(compile_expr(context, selector_text(*r.context), place));
    XPath bare = TOVIK_TRY(compile_expr(context, *r.context, place));
    RuleMatcher matcher{RuleMatcher::Scan{selector}};
    if (auto anchored = bare.to_anchored_pattern()) {
        auto parents = anchored->parent_names();
        matcher.matcher = RuleMatcher::Anchored{std::move(*anchored), std::move(selector),
                                                parents.value_or(std::vector<std::uint32_t>{})};
    }
    std::vector<CompiledAssertion> assertions;
    for (const m::Assertion& a : r.assertions) {
        assertions.push_back(TOVIK_TRY(compile_assertion(a, place, context)));
    }
    CompiledRule rule{.matcher = std::move(matcher),
                      .context = share(*r.context),
                      .id = share(r.id),
                      .role = share(r.role),
                      .flag = share(r.flag),
                      .texts = nullptr,
                      .severity = r.severity,
                      .subject = std::nullopt,
                      .lets = {},
                      .assertions = std::move(assertions)};
    if (r.subject) rule.subject = TOVIK_TRY(compile_expr(context, *r.subject, place));
    rule.lets = TOVIK_TRY(compile_lets(r.lets, place, context));
    rule.texts = std::make_shared<const event::RuleTexts>(
        event::RuleTexts{rule.context, rule.id, rule.role, rule.flag});
    return rule;
}

// One rule compiled apart from the others, with the documents its expressions
// open, so that rules can be compiled on several threads and the references
// still be recorded in the order one thread would have met them.
struct RuleWork {
    const m::Rule* rule = nullptr;
    const std::string* place = nullptr;
    std::optional<CompileResult<CompiledRule>> result;
    std::vector<std::string> literal_refs;
    std::vector<std::string> variable_refs;
};

// Rules per thread below which another thread costs more than it saves.
constexpr std::size_t RULES_PER_THREAD = 32;
constexpr unsigned MAX_COMPILE_THREADS = 4;

unsigned compile_threads(unsigned asked, std::size_t rules) {
    const unsigned n = asked == 0 ? default_compile_threads() : asked;
    const std::size_t useful = std::max<std::size_t>(1, rules / RULES_PER_THREAD);
    return static_cast<unsigned>(std::min<std::size_t>(n, useful));
}

// Compiles every rule of `work`. The expression compiler reads the static
// context only; the process-wide name pool and memo keys it fills are locked.
void compile_rules(std::vector<RuleWork>& work, const CompileContext& context, unsigned threads) {
    tovik_common::parallel::for_each_index(
        work.size(), threads,
        [&context] {
            return CompileContext{context.statics, {}, {}};
        },
        [&work](CompileContext& mine, std::size_t i) {
            RuleWork& w = work[i];
            w.result.emplace(compile_rule(*w.rule, *w.place, mine));
            w.literal_refs = std::exchange(mine.literal_refs, {});
            w.variable_refs = std::exchange(mine.variable_refs, {});
        });
}

void add_refs(std::vector<std::string>& to, std::vector<std::string>& refs) {
    for (std::string& ref : refs) {
        if (std::find(to.begin(), to.end(), ref) == to.end()) to.push_back(std::move(ref));
    }
}

// A pattern whose rules are compiled already (`rules`, one per rule of the
// pattern, in order).
CompileResult<CompiledPattern> compile_pattern(const m::Pattern& p, std::span<RuleWork> rules,
                                               CompileContext& context) {
    const std::string place = pattern_place(p);
    CompiledPattern out;
    for (RuleWork& w : rules) {
        add_refs(context.literal_refs, w.literal_refs);
        add_refs(context.variable_refs, w.variable_refs);
        if (!*w.result) return std::unexpected(std::move(*w.result).error());
        out.rules.push_back(std::move(**w.result));
    }
    out.rule_index = RuleIndex::build(out.rules);
    out.id = share(p.id);
    out.title = share(p.title);
    out.role = p.role;
    out.is_group = p.is_group;
    if (p.documents) {
        out.documents =
            TOVIK_TRY(compile_expr(context, *p.documents, fmt::format("{} @documents", place)));
        out.documents_text = p.documents;
    }
    out.lets = TOVIK_TRY(compile_lets(p.lets, place, context));
    return out;
}

std::shared_ptr<const Inventory> build_inventory(std::vector<CompiledPattern>& patterns) {
    auto inv = std::make_shared<Inventory>();
    unsigned rule_counter = 0;
    unsigned check_counter = 0;
    for (unsigned p = 0; p < patterns.size(); ++p) {
        CompiledPattern& pattern = patterns[p];
        pattern.index = p;
        const unsigned first_rule = rule_counter;
        for (CompiledRule& rule : pattern.rules) {
            rule.index = rule_counter;
            rule.first_check = check_counter;
            for (CompiledAssertion& a : rule.assertions) {
                inv->checks.push_back(
                    {a.test_text, a.static_text, a.id, rule_counter, a.is_report});
                a.fired = std::make_shared<const event::CheckTexts>(event::CheckTexts{
                    .test = a.test_text,
                    .id = a.id,
                    .role = a.role ? share(a.role) : rule.role,
                    .flag = a.flag ? share(a.flag) : rule.flag,
                    .severity = share(a.severity ? a.severity : rule.severity),
                    .lang = share(a.lang),
                    .origin =
                        Origin{rule.context, pattern.id, pattern.title, rule.id, check_counter},
                    .is_report = a.is_report});
                ++check_counter;
            }
            inv->rules.push_back({rule.context, rule.id, p, rule.first_check, check_counter});
            ++rule_counter;
        }
        inv->patterns.push_back(
            {pattern.id, pattern.title, first_rule, rule_counter, pattern.is_group});
    }
    return inv;
}

// The trees of rule contexts, lets and checks, where a predicate written in
// several rules is worth keeping per node.
xp::NodeMemoSlots shared_node_predicates(const std::vector<CompiledPattern>& patterns) {
    std::vector<const xp::ast::Expr*> trees;
    auto add_lets = [&](const std::vector<CompiledLet>& lets) {
        for (const CompiledLet& let : lets) {
            if (const auto* e = std::get_if<LetValue::Expr>(&let.value.value)) {
                trees.push_back(&e->expr.expr());
            } else if (const auto* t = std::get_if<LetValue::Typed>(&let.value.value)) {
                trees.push_back(&t->expr.expr());
            }
        }
    };
    for (const CompiledPattern& pattern : patterns) {
        for (const CompiledRule& rule : pattern.rules) {
            trees.push_back(&rule.matcher.selector().expr());
            add_lets(rule.lets);
            for (const CompiledAssertion& a : rule.assertions) trees.push_back(&a.test.expr());
        }
    }
    return xp::share_node_memos(trees);
}

CompileResult<std::vector<CompiledMessageDef>> compile_defs(
    const auto& defs, std::string_view kind, const xp::parser::StaticContext& statics) {
    std::vector<CompiledMessageDef> out;
    for (const auto& d : defs) {
        auto parts =
            TOVIK_TRY(detail::compile_parts(d.message, fmt::format("{} {}", kind, d.id), statics));
        out.push_back({d.id, std::move(parts), d.lang});
    }
    return out;
}

}  // namespace

unsigned default_compile_threads() {
    return std::clamp(std::thread::hardware_concurrency(), 1u, MAX_COMPILE_THREADS);
}

CompileResult<Validator> Validator::compile(const m::Schema& schema, unsigned threads) {
    CompileContext context;
    for (const m::Ns& ns : schema.ns) context.statics.prefixes[ns.prefix] = ns.uri;

    // Duplicate let names, scope by scope.
    TOVIK_TRY_VOID(check_unique_lets(schema.lets, "schema"));
    for (const m::Phase& ph : schema.phases) {
        TOVIK_TRY_VOID(check_unique_lets(ph.lets, fmt::format("phase {}", ph.id)));
    }
    for (const m::Pattern& p : schema.patterns) {
        TOVIK_TRY_VOID(check_unique_lets(p.lets, pattern_place(p)));
        for (const m::Rule& r : p.rules)
            TOVIK_TRY_VOID(check_unique_lets(r.lets, pattern_place(p)));
    }

    // The rules of every pattern first, on several threads when there are
    // many; then each pattern in order, as one thread would have gone.
    std::vector<std::string> places;
    places.reserve(schema.patterns.size());
    std::vector<RuleWork> rules;
    for (const m::Pattern& p : schema.patterns) {
        places.push_back(pattern_place(p));
        for (const m::Rule& r : p.rules) rules.push_back({&r, &places.back(), {}, {}, {}});
    }
    compile_rules(rules, context, compile_threads(threads, rules.size()));

    Validator v;
    std::size_t first = 0;
    for (const m::Pattern& p : schema.patterns) {
        const std::span<RuleWork> mine(rules.data() + first, p.rules.size());
        first += p.rules.size();
        v.patterns.push_back(TOVIK_TRY(compile_pattern(p, mine, context)));
    }
    v.inventory = build_inventory(v.patterns);

    for (const m::Phase& ph : schema.phases) {
        for (const std::string& active : ph.active) {
            const bool known = std::any_of(schema.patterns.begin(), schema.patterns.end(),
                                           [&](const m::Pattern& p) { return p.id == active; });
            if (!known) {
                return std::unexpected(
                    CompileError{fmt::format("phase {}", ph.id),
                                 fmt::format("active references unknown pattern '{}'", active)});
            }
        }
    }

    v.diagnostics = TOVIK_TRY(compile_defs(schema.diagnostics, "diagnostic", context.statics));
    v.properties = TOVIK_TRY(compile_defs(schema.properties, "property", context.statics));

    std::vector<m::Let> param_lets;
    for (const m::SchemaParam& sp : schema.params) {
        if (sp.value)
            param_lets.push_back(m::Let{sp.name, sp.value, std::nullopt, {}, std::nullopt});
    }
    v.lets = TOVIK_TRY(compile_lets(param_lets, "schema param", context));
    for (auto& l : TOVIK_TRY(compile_lets(schema.lets, "schema", context)))
        v.lets.push_back(std::move(l));
    for (const m::Pattern& p : schema.patterns) {
        if (!p.rules.empty()) continue;
        for (auto& l : TOVIK_TRY(compile_lets(p.lets, pattern_place(p), context))) {
            v.lets.push_back(std::move(l));
        }
    }

    for (const m::FunctionDef& f : schema.functions) {
        const std::string place = fmt::format("function {}", f.name);
        xp::UserFunction uf;
        for (const auto& [ns, local] : f.params) uf.params.push_back(xp::VarName{ns, local});
        for (const auto& t : f.param_types) {
            uf.param_types.push_back(t ? xp::as_atomic_type(*t) : std::nullopt);
            uf.param_occurrences.push_back(t ? xp::Occurrence::of(*t)
                                             : xp::Occurrence(xp::Occurrence::ZeroOrMore));
        }
        if (f.as_type) uf.result_type = xp::as_atomic_type(*f.as_type);
        uf.body = TOVIK_TRY(detail::compile_body(f.body, place, context));
        v.functions.insert_or_assign(
            xp::FunctionKey{f.namespace_.value_or(""), f.name, f.params.size()}, std::move(uf));
    }

    for (const m::KeyDef& k : schema.keys) {
        const std::string place = fmt::format("xsl:key {}", k.name);
        auto match = TOVIK_TRY(compile_expr(context, selector_text(k.match), place));
        CompiledKey key{k.name, std::move(match), std::nullopt, k.text};
        if (k.use) key.use_expr = TOVIK_TRY(compile_expr(context, *k.use, place));
        v.keys.push_back(std::move(key));
    }

    v.node_memo_slots = shared_node_predicates(v.patterns);
    v.document_paths = detail::resolve_document_paths(context, schema);
    v.namespaces = schema.ns;
    v.phases = schema.phases;
    v.title = schema.title;
    v.query_binding = schema.query_binding;
    v.default_phase = schema.default_phase;
    return v;
}

}  // namespace schematron_engine
