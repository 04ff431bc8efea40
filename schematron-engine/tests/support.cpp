#include "support.hpp"

namespace schematron_test {

void check_invariants(const ValidationReport& r, bool include_passed) {
    ASSERT_TRUE(r.inventory);
    const auto& inv = *r.inventory;
    ASSERT_EQ(r.coverage.patterns.size(), inv.patterns.size());
    ASSERT_EQ(r.coverage.rules.size(), inv.rules.size());
    ASSERT_EQ(r.coverage.checks.size(), inv.checks.size());
    EXPECT_EQ(r.checks_evaluated,
              r.checks_passed + r.asserts_failed + r.reports_fired + r.check_errors);
    std::uint64_t fired_rules = 0, suppressed = 0, check_fired = 0, passed = 0, errs = 0;
    for (const auto& c : r.coverage.rules) {
        fired_rules += c.fired;
        suppressed += c.suppressed;
    }
    for (const auto& c : r.coverage.checks) {
        EXPECT_EQ(c.evaluated, c.passed + c.fired + c.errors);
        check_fired += c.fired;
        passed += c.passed;
        errs += c.errors;
    }
    EXPECT_EQ(fired_rules, r.rules_fired);
    EXPECT_EQ(suppressed, r.rules_suppressed);
    EXPECT_EQ(check_fired, r.asserts_failed + r.reports_fired);
    EXPECT_EQ(passed, r.checks_passed);
    EXPECT_EQ(errs, r.check_errors);

    std::uint64_t n_fired = 0, n_passed = 0, n_active = 0, n_rule = 0, n_supp = 0;
    std::vector<bool> seen_pattern(inv.patterns.size(), false);
    std::optional<std::size_t> current_pattern;
    std::optional<std::size_t> current_rule;  // inventory rule of the last FiredRule
    for (const Event& e : r.events) {
        if (const auto* a = event_as<event::ActivePattern>(e)) {
            ++n_active;
            // Patterns run in schema order; find the next one with this id.
            std::size_t p = current_pattern ? *current_pattern + 1 : 0;
            while (p < inv.patterns.size() &&
                   (r.coverage.patterns[p] == false ||
                    (inv.patterns[p].id ? std::optional<std::string>(**inv.patterns[p].id)
                                        : std::nullopt) != a->id)) {
                ++p;
            }
            ASSERT_LT(p, inv.patterns.size()) << "ActivePattern out of schema order";
            EXPECT_FALSE(seen_pattern[p]);
            seen_pattern[p] = true;
            current_pattern = p;
            current_rule.reset();
        } else if (std::holds_alternative<event::FiredRule>(e)) {
            ++n_rule;
            ASSERT_TRUE(current_pattern);
            current_rule = 0;  // the check events below name their rule
        } else if (std::holds_alternative<event::SuppressedRule>(e)) {
            ++n_supp;
        } else if (const auto* c = event_as<event::CheckFired>(e)) {
            ++n_fired;
            ASSERT_TRUE(current_rule.has_value()) << "CheckFired before any FiredRule";
            const auto& rule = inv.rules[inv.checks[c->origin().check].rule];
            EXPECT_EQ(rule.pattern, *current_pattern);
            EXPECT_EQ(*rule.context, *c->origin().context);
        } else if (const auto* c = event_as<event::CheckPassed>(e)) {
            ++n_passed;
            ASSERT_TRUE(current_rule.has_value()) << "CheckPassed before any FiredRule";
            EXPECT_EQ(inv.rules[inv.checks[c->origin.check].rule].pattern, *current_pattern);
        }
    }
    EXPECT_EQ(n_active, r.patterns_run);
    EXPECT_EQ(n_rule, r.rules_fired);
    EXPECT_EQ(n_supp, r.rules_suppressed);
    EXPECT_EQ(n_fired, r.asserts_failed + r.reports_fired);
    EXPECT_EQ(n_passed, include_passed ? r.checks_passed : 0);
    for (std::size_t p = 0; p < seen_pattern.size(); ++p) {
        EXPECT_EQ(seen_pattern[p], r.coverage.patterns[p]) << p;
    }
}

std::vector<std::string> fired(const ValidationReport& r) {
    std::vector<std::string> out;
    for (const auto& c : events_of<event::CheckFired>(r)) {
        out.push_back(fmt::format("{}@{}", c.id() ? **c.id() : *c.test(), c.location));
    }
    return out;
}

std::vector<std::string> errors(const ValidationReport& r) {
    std::vector<std::string> out;
    for (const auto& e : events_of<event::Error>(r)) out.push_back(e.place + " | " + e.message);
    return out;
}

std::string shape(const ValidationReport& r) {
    static constexpr char LETTERS[] = "PFSCKE";
    std::string out;
    for (const Event& e : r.events) out += LETTERS[e.index()];
    return out;
}

}  // namespace schematron_test
