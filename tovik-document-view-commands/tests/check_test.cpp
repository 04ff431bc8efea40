// Verdicts of validation reports: counts, keys, the first three named errors,
// the labels and the look-ahead counts.

#include <tovik_document_view_commands/check.hpp>

#include <tovik_validation_core/report.hpp>

#include <gtest/gtest.h>

namespace {

using namespace tovik_document_view_commands;
using check::Verdict;
namespace core = tovik_validation_core;

core::Finding error(std::string rule, std::string message, std::string location = "/Invoice") {
    return {std::move(message), rule.empty() ? std::nullopt : std::optional(rule),
            std::move(location), core::Severity::Error};
}
core::Finding warning(std::string message) {
    return {std::move(message), std::string("W-1"), std::nullopt, core::Severity::Warning};
}

core::Report report(std::vector<std::vector<core::Finding>> steps) {
    core::Report r;
    for (auto& findings : steps) {
        core::ValidatorReport step;
        step.validator = core::ValidatorKind::Schematron;
        step.findings = std::move(findings);
        r.steps.push_back(std::move(step));
    }
    return r;
}

TEST(Verdict, LabelsCountErrorsAndWarnings) {
    struct Case {
        core::Report report;
        const char* label;
    };
    const core::Finding info{"note", std::nullopt, std::nullopt, core::Severity::Info};
    const Case cases[] = {
        {report({}), "valid"},
        {report({{info}}), "valid"},
        {report({{warning("w")}}), "valid, 1 warnings"},
        {report({{warning("w")}, {warning("v"), info}}), "valid, 2 warnings"},
        {report({{error("X-1", "one")}, {warning("w")}}), "1 error"},
        {report({{error("X-1", "one"), error("X-2", "two")}, {error("", "three")}}), "3 errors"},
    };
    for (const auto& c : cases) EXPECT_EQ(Verdict::label(Verdict::of(c.report)), c.label);
}

TEST(Verdict, NamesTheFirstThreeErrorsInReportOrder) {
    const auto v =
        Verdict::of(report({{error("X-1", "[X-1]-first"), warning("w")},
                            {error("", "second"), error("X-3", "third"), error("X-4", "fourth")}}));
    EXPECT_EQ(v.errors, 4u);
    EXPECT_EQ(v.warnings, 1u);
    // Without a text of our own the headline is the finding's message without
    // its rule prefix, and there is no detail.
    EXPECT_EQ(v.named, (std::vector<check::Named>{{"X-1 \xC2\xB7 first", std::nullopt},
                                                  {"second", std::nullopt},
                                                  {"X-3 \xC2\xB7 third", std::nullopt}}));
    EXPECT_EQ(v.rules, (std::vector<std::pair<std::string, std::string>>{
                           {"first", "X-1"}, {"third", "X-3"}, {"fourth", "X-4"}}));
}

TEST(Verdict, OurExplanationHeadsTheErrorAndTheFindingsWordingFollows) {
    core::Report r;
    core::ValidatorReport step;
    step.validator = core::ValidatorKind::Schematron;
    step.ruleset = "en16931-ubl";
    step.findings.push_back(error("BR-01",
                                  "[BR-01]-An Invoice shall have a Specification "
                                  "identifier (BT-24)."));
    r.steps.push_back(std::move(step));
    const auto v = Verdict::of(r);
    ASSERT_EQ(v.named.size(), 1u);
    // The headline is our title of the rule; the detail is the rule's wording
    // without its marker; the terms our text names come with it.
    EXPECT_EQ(v.named[0].message.rfind("BR-01 \xC2\xB7 ", 0), 0u) << v.named[0].message;
    EXPECT_EQ(v.named[0].detail, "An Invoice shall have a Specification identifier (BT-24).");
    ASSERT_EQ(v.rules.size(), 1u);
    EXPECT_EQ(v.named[0].message, "BR-01 \xC2\xB7 " + v.rules[0].first);
    EXPECT_NE(v.rules[0].first, "An Invoice shall have a Specification identifier (BT-24).");
    bool bt24 = false;
    for (const auto& [headline, term] : v.terms) bt24 = bt24 || term == "BT-24";
    EXPECT_TRUE(bt24);
}

TEST(Verdict, EqualErrorsCountTwiceButGiveOneKey) {
    const auto v = Verdict::of(report({{error("X-1", "same"), error("X-1", "same")}}));
    EXPECT_EQ(v.errors, 2u);
    EXPECT_EQ(v.keys, (std::vector<std::uint64_t>{Verdict::key("X-1", "/Invoice", "same")}));
    // A rule broken again and again is listed once, in the place it first came.
    const auto many = Verdict::of(report(
        {{error("X-1", "same"), error("X-2", "other"), error("X-1", "same", "/Invoice[2]")}}));
    EXPECT_EQ(many.rules, (std::vector<std::pair<std::string, std::string>>{{"same", "X-1"},
                                                                            {"other", "X-2"}}));
    EXPECT_EQ(many.keys.size(), 3u);
    // Repeats past the first three errors change neither the pairs nor the
    // errors named, and still count and keep their places.
    const auto repeated = Verdict::of(
        report({{error("X-1", "same"), error("X-2", "other"), error("X-1", "same", "/Invoice[2]"),
                 error("X-1", "same", "/Invoice[3]"), error("X-2", "other", "/Invoice[4]")}}));
    EXPECT_EQ(repeated.rules, many.rules);
    EXPECT_EQ(repeated.terms, many.terms);
    EXPECT_EQ(repeated.named.size(), 3u);
    EXPECT_EQ(repeated.errors, 5u);
    EXPECT_EQ(repeated.keys.size(), 5u);
    // The place drops namespaces written in Clark notation.
    const auto placed = Verdict::of(report({{error("", "m", "/Q{urn:x}Invoice[1]")}}));
    EXPECT_EQ(placed.keys, (std::vector<std::uint64_t>{Verdict::key("", "/Invoice[1]", "m")}));
    // Texts that run together differently are other keys.
    EXPECT_NE(Verdict::key("X-1", "/a", "b"), Verdict::key("X-1/", "a", "b"));
    EXPECT_NE(Verdict::key("X-1", "", "ab"), Verdict::key("X-1", "a", "b"));
}

TEST(Verdict, LookAheadCountsFixedBrokenAndLeft) {
    const auto before = Verdict::of(report({{error("X-1", "a"), error("X-2", "b")}}));
    struct Case {
        core::Report after;
        std::uint64_t fixed, broken, errors;
    };
    const Case cases[] = {
        {report({{error("X-2", "b"), error("X-3", "c")}}), 1, 1, 2},
        {report({}), 2, 0, 0},
        {report({{error("X-2", "b"), error("X-1", "a")}}), 0, 0, 2},
        {report({{error("X-1", "a"), error("X-1", "a"), error("X-2", "b")}}), 0, 0, 3},
    };
    for (const auto& c : cases) {
        const auto counted = compare(before.keys, Verdict::of(c.after));
        EXPECT_EQ(counted.fixed, c.fixed);
        EXPECT_EQ(counted.broken, c.broken);
        EXPECT_EQ(counted.errors, c.errors);
    }
}

}  // namespace
