// The published rule sets over the published samples: no run errors, the
// indexed matching agrees with full selectors when SCHEMATRON_MATCH_DIFF is
// set, four threads sharing one rule set agree with one, and a rule set
// loaded and compiled on several threads does what one loaded on one does.

#include <fmt/ranges.h>

#include <thread>

#include "samples.hpp"
#include "support.hpp"

namespace {

using namespace schematron_test;

TEST(Samples, NoRunErrorsOnPlainSamplesUnderEveryRuleSetOfTheirSyntax) {
    const auto samples = load_samples();
    std::size_t plain = 0, runs = 0;
    for (const auto& set : RULE_SETS) {
        auto s = load_rule_set(set);
        ASSERT_TRUE(s) << s.error().display();
        for (const auto& sample : samples) {
            if (!sample.configuration.empty() || sample.syntax != set.syntax) continue;
            auto r = run(*s, sample.text);
            ++runs;
            for (const auto& e : errors(r))
                ADD_FAILURE() << set.dir << " on " << sample.name << ": " << e;
        }
    }
    for (const auto& sample : samples) plain += sample.configuration.empty();
    EXPECT_EQ(plain, 76u);
    std::printf("[ summary ] %zu plain samples, %zu runs without run errors%s\n", plain, runs,
                schematron_engine::matcher_diff_enabled() ? " (matcher cross-check on)" : "");
}

TEST(Samples, FourThreadsSharingOneRuleSetAgreeWithOne) {
    const auto samples = load_samples();
    for (const auto& set : {RULE_SETS[0], RULE_SETS[1]}) {
        auto s = load_rule_set(set);
        ASSERT_TRUE(s);
        std::vector<const Sample*> mine;
        for (const auto& sample : samples) {
            if (sample.syntax == set.syntax) mine.push_back(&sample);
        }
        auto summary = [](const auto& rules, const Sample& sample) {
            auto r = rules.validate_str(sample.text);
            if (!r) return r.error().display();
            return fmt::format("{}|{}|{}|{}|{}", fmt::join(fired(*r), ","), r->rules_fired,
                               r->rules_suppressed, r->checks_passed, fmt::join(errors(*r), ","));
        };
        std::vector<std::string> one;
        for (const Sample* sample : mine) one.push_back(summary(*s, *sample));
        // A rule set no run has used yet: the threads fill what runs keep for
        // later runs while they read it.
        auto cold = load_rule_set(set);
        ASSERT_TRUE(cold);
        std::vector<std::string> four(mine.size());
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t) {
            threads.emplace_back([&, t] {
                for (std::size_t i = t; i < mine.size(); i += 4) four[i] = summary(*cold, *mine[i]);
            });
        }
        for (auto& th : threads) th.join();
        EXPECT_EQ(one, four) << set.dir;
    }
}

// Everything a run reports, event by event, with the coverage counters.
std::string full_summary(const ValidationReport& r) {
    std::string out;
    const auto opt = [](const auto& text) -> std::string_view {
        if (!text) return "-";
        if constexpr (requires { **text; }) {
            return *text ? std::string_view(**text) : std::string_view("-");
        } else {
            return *text;
        }
    };
    for (const Event& e : r.events) {
        if (const auto* p = event_as<event::ActivePattern>(e)) {
            out += fmt::format("pattern {} {} {} {}\n", opt(p->id), opt(p->name), opt(p->role),
                               p->is_group);
        } else if (const auto* f = std::get_if<event::FiredRule>(&e)) {
            out += fmt::format("fired {} {} {}\n", *f->context(), opt(f->id()), opt(f->flag()));
        } else if (const auto* u = std::get_if<event::SuppressedRule>(&e)) {
            out += fmt::format("suppressed {} {}\n", *u->context(), opt(u->id()));
        } else if (const auto* c = event_as<event::CheckFired>(e)) {
            out += fmt::format("check {} {} {} {} {} {} {} {} {}\n", opt(c->id()), c->location,
                               *c->test(), c->text, opt(c->flag()), opt(c->role()),
                               c->origin().check, c->diagnostics.size(), c->properties.size());
        } else if (const auto* ok = event_as<event::CheckPassed>(e)) {
            out += fmt::format("passed {} {}\n", opt(ok->id), opt(ok->test));
        } else if (const auto* err = event_as<event::Error>(e)) {
            out += fmt::format("error {} {}\n", err->place, err->message);
        }
    }
    for (const auto& c : r.coverage.checks)
        out += fmt::format("{}/{}/{}/{} ", c.evaluated, c.passed, c.fired, c.errors);
    for (const auto& rule : r.coverage.rules)
        out += fmt::format("{}/{} ", rule.fired, rule.suppressed);
    return out;
}

TEST(Samples, RuleSetsLoadedOnSeveralThreadsRunAsOneLoadedOnOne) {
    const auto samples = load_samples();
    for (const auto& set : RULE_SETS) {
        auto one = schematron::Schematron::from_files(set.entry, file_set(set), 1);
        auto four = schematron::Schematron::from_files(set.entry, file_set(set), 4);
        ASSERT_TRUE(one && four) << set.dir;
        std::size_t runs = 0;
        for (const auto& sample : samples) {
            if (!sample.configuration.empty() || sample.syntax != set.syntax) continue;
            const auto by_one = one->validate_str_with(
                sample.text, std::nullopt, {.include_passed = true, .on_fired = nullptr});
            const auto by_four = four->validate_str_with(
                sample.text, std::nullopt, {.include_passed = true, .on_fired = nullptr});
            ASSERT_TRUE(by_one && by_four) << set.dir << " on " << sample.name;
            ASSERT_EQ(full_summary(*by_one), full_summary(*by_four))
                << set.dir << " on " << sample.name;
            ++runs;
        }
        EXPECT_GT(runs, 0u) << set.dir;
        EXPECT_EQ(one->validator().document_paths, four->validator().document_paths) << set.dir;
        EXPECT_EQ(one->external_docs(), four->external_docs()) << set.dir;
        EXPECT_EQ(one->load_diagnostics().size(), four->load_diagnostics().size()) << set.dir;
    }
}

// A large invoice, far past the size where the budget stops growing with the document,
// stays within it under the carried rule set that takes the most steps a line.
TEST(Samples, ALargeInvoiceValidatesWithinTheBudget) {
    const std::string text =
        read_file(artefacts() / "samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    const std::string_view open = "<cac:InvoiceLine>", close = "</cac:InvoiceLine>";
    const auto first = text.find(open);
    const auto end = text.rfind(close) + close.size();
    const std::string line = text.substr(first, text.find(close, first) + close.size() - first);
    std::string invoice = text.substr(0, first);
    for (int i = 0; i < 25'000; ++i) invoice += line;
    invoice += text.substr(end);
    const RuleSet& set = RULE_SETS[2];
    ASSERT_EQ(set.dir, "xrechnung-br-de-ubl");
    auto s = load_rule_set(set);
    ASSERT_TRUE(s) << s.error().display();
    const auto r = run(*s, invoice);
    EXPECT_FALSE(r.budget_spent);
    for (const auto& e : errors(r)) ADD_FAILURE() << e;
}

}  // namespace

namespace {

// The CII example 1 with its first line repeated `lines` times, each line numbered.
std::string cii_invoice_of(std::size_t lines) {
    const std::string text =
        read_file(artefacts() / "samples/cen-en16931/cii/examples/CII_example1.xml");
    const std::string_view open = "<ram:IncludedSupplyChainTradeLineItem>",
                           close = "</ram:IncludedSupplyChainTradeLineItem>",
                           id_open = "<ram:LineID>", id_close = "</ram:LineID>";
    const auto first = text.find(open);
    const auto end = text.rfind(close) + close.size();
    const std::string line = text.substr(first, text.find(close, first) + close.size() - first);
    const auto id_at = line.find(id_open) + id_open.size();
    const std::string head = line.substr(0, id_at), tail = line.substr(line.find(id_close));
    std::string invoice = text.substr(0, first);
    for (std::size_t i = 1; i <= lines; ++i) invoice += head + std::to_string(i) + tail;
    return invoice + text.substr(end);
}

// A rule whose context is a path from the document node, with a variable in
// it, finds its nodes once, not once per node of the document: the steps of
// the XRechnung CII rules grow with the lines, and an invoice of a few
// thousand lines stays well inside the budget of its size.
TEST(Samples, XRechnungCiiRulesTakeStepsThatGrowWithTheLines) {
    const RuleSet& set = RULE_SETS[3];
    ASSERT_EQ(set.dir, "xrechnung-br-de-cii");
    auto s = load_rule_set(set);
    ASSERT_TRUE(s) << s.error().display();
    const auto r = run(*s, cii_invoice_of(3000));
    EXPECT_FALSE(r.budget_spent);
    for (const auto& e : errors(r)) ADD_FAILURE() << e;
    EXPECT_GT(r.rules_fired, 3000u);
}

}  // namespace
