#include <tovik_validation_verify/verify.hpp>

#include <tovik_commands/meta.hpp>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <tuple>

namespace {

namespace core = tovik_validation_core;
namespace meta = tovik_commands::meta;
namespace verify = tovik_commands::meta::verify;

std::string sample(std::string_view relative) {
    const char* env = std::getenv("TOVIK_ARTEFACTS");
    const std::filesystem::path base = env ? env : TOVIK_ARTEFACTS_DIR;
    std::ifstream in(base / "samples" / relative, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

meta::Meta action(std::string_view tool, nlohmann::ordered_json arguments) {
    auto m = meta::Meta::from_tool(tool, std::move(arguments));
    if (!m) ADD_FAILURE() << m.error().message();
    return std::move(*m);
}

class WithFront : public ::testing::Test {
  protected:
    void SetUp() override { tovik_validation_verify::install(); }
};

TEST(Convert, StepsThatCouldNotRunAddOneErrorWithoutRule) {
    const core::Document doc = core::Document::detect("<a/>");
    std::vector<core::ValidatorReport> steps;
    steps.push_back(core::ValidatorReport::finish(
        core::ValidatorKind::Xsd, core::ValidatorStatus::blocked({core::CauseKind::NotBuilt, {}}),
        {}));
    auto rules = core::ValidatorReport::finish(
        core::ValidatorKind::Schematron,
        core::ValidatorStatus::errored(
            {core::CauseKind::EngineFailed, "2 XPath runtime errors, first: x"}),
        {{"[BR-1]-m", "BR-1", "/Q{urn:a}Invoice[1]", core::Severity::Warning}});
    rules.ruleset = "en16931-ubl";
    steps.push_back(std::move(rules));
    steps.push_back(core::ValidatorReport::finish(core::ValidatorKind::Schematron,
                                                  core::ValidatorStatus::failed(), {}));
    const verify::Report r =
        tovik_validation_verify::convert(core::Report::from_parts(doc, nullptr, std::move(steps)));
    ASSERT_EQ(r.reports.size(), 3u);
    EXPECT_EQ(r.reports[0].validator, "xsd");
    ASSERT_EQ(r.reports[0].findings.size(), 1u);
    EXPECT_EQ(r.reports[0].findings[0].message, "this build does not carry the checker");
    EXPECT_FALSE(r.reports[0].findings[0].rule.has_value());
    EXPECT_EQ(r.reports[0].findings[0].severity, verify::Finding::Severity::Error);
    EXPECT_EQ(r.reports[1].validator, "schematron/en16931-ubl");
    ASSERT_EQ(r.reports[1].findings.size(), 2u);
    EXPECT_EQ(r.reports[1].findings[0].severity, verify::Finding::Severity::Warning);
    EXPECT_EQ(r.reports[1].findings[1].message,
              "the checker could not run: 2 XPath runtime errors, first: x");
    EXPECT_TRUE(r.reports[2].findings.empty());

    // Explained in English from the finding's own wording.
    const tovik_validation_verify::Adapter adapter;
    const auto e = adapter.explain(r.reports[1], r.reports[1].findings[0]);
    EXPECT_EQ(e.text, "m");
    EXPECT_TRUE(e.own);
}

// Gives one report for the text "after" and another for every other text.
class Fixed final : public verify::SchemaValidator {
  public:
    Fixed(verify::Report before, verify::Report after)
        : before_(std::move(before)), after_(std::move(after)) {}
    verify::Report validate_bytes(std::string_view bytes) override {
        return bytes == "after" ? after_ : before_;
    }

  private:
    verify::Report before_, after_;
};

// A report of one Schematron step with these findings (rule, place,
// severity); a rule "-" is a finding without rule. A stopped step is errored.
core::Report rules_report(std::vector<std::tuple<std::string, std::string, core::Severity>> found,
                          bool stopped = false) {
    std::vector<core::Finding> findings;
    for (auto& [rule, place, severity] : found) {
        findings.push_back({"[" + rule + "]-broken at " + place,
                            rule == "-" ? std::nullopt : std::optional<std::string>(rule),
                            "/Q{urn:a}Invoice[1]/Q{urn:a}" + place + "[1]", severity});
    }
    auto step = core::ValidatorReport::finish(
        core::ValidatorKind::Schematron,
        stopped ? core::ValidatorStatus::errored({core::CauseKind::EngineFailed, "x"})
                : core::ValidatorStatus::failed(),
        std::move(findings));
    step.ruleset = "en16931-ubl";
    std::vector<core::ValidatorReport> steps;
    steps.push_back(std::move(step));
    return core::Report::from_parts(core::Document::detect("<a/>"), nullptr, std::move(steps));
}

TEST(Convert, TheAddedErrorsAloneGiveWhatTheWholeReportsGive) {
    constexpr auto E = core::Severity::Error;
    constexpr auto W = core::Severity::Warning;
    struct Case {
        core::Report before, after;
        std::size_t added;
    };
    const Case cases[] = {
        // A rule broken once more, a new rule, a warning that does not count.
        {rules_report({{"BR-1", "A", E}, {"BR-2", "B", E}}),
         rules_report({{"BR-1", "A", E}, {"BR-1", "C", E}, {"BR-3", "D", E}, {"BR-4", "E", W}}), 2},
        // Fewer errors of a rule than before: none added.
        {rules_report({{"BR-1", "A", E}, {"BR-1", "B", E}}), rules_report({{"BR-1", "Z", E}}), 0},
        // A step that stops adds its error, unless it stopped before as well;
        // a finding without rule counts with it.
        {rules_report({}), rules_report({{"-", "A", E}}, true), 2},
        {rules_report({}, true), rules_report({{"-", "A", E}}, true), 1},
        {rules_report({{"-", "A", E}}, true), rules_report({}, true), 0},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Fixed whole(tovik_validation_verify::convert(c.before),
                    tovik_validation_verify::convert(c.after));
        Fixed cut(verify::Report{}, tovik_validation_verify::convert_added(c.before, c.after));
        const auto expected = verify::added("before", "after", whole);
        EXPECT_EQ(expected.size(), c.added) << i;
        EXPECT_EQ(verify::added("before", "after", cut), expected) << i;
    }
}

TEST_F(WithFront, AnActionAddingACenRuleErrorIsRefused) {
    struct Case {
        std::string name;
        std::string text;
        std::string expected;
    };
    // The refusal gives our explanation of the rule, the place, and the
    // rule's own words after "Regeltext:".
    const std::string advice =
        "BR-CO-09: Put the country prefix in front of the number, such as DE123456789, in the "
        "Seller VAT identifier (BT-31), the tax representative's (BT-63) and the Buyer VAT "
        "identifier (BT-48). [";
    const std::string rule_text =
        "]\nRegeltext: The Seller VAT identifier (BT-31), the Seller tax representative VAT "
        "identifier (BT-63) and the Buyer VAT identifier (BT-48) shall have a prefix in accordance "
        "with ISO code ISO 3166-1 alpha-2 by which the country of issue may be identified. "
        "Nevertheless, Greece may use the prefix ‘EL’.";
    const Case cases[] = {
        {"UBL", sample("cen-en16931/ubl/examples/ubl-tc434-example1.xml"),
         advice + "/Invoice[1]/AccountingSupplierParty[1]/Party[1]/PartyTaxScheme[1]" + rule_text},
        {"CII", sample("cen-en16931/cii/examples/CII_example1.xml"),
         advice +
             "/CrossIndustryInvoice[1]/SupplyChainTradeTransaction[1]/"
             "ApplicableHeaderTradeAgreement[1]/SellerTradeParty[1]/"
             "SpecifiedTaxRegistration[1]/ID[1]" +
             rule_text},
    };
    for (const Case& c : cases) {
        auto refused = meta::apply(
            c.text, action("set_seller_vat_id", {{"vat_identifier", "8200.98.395.B.01"}}));
        ASSERT_FALSE(refused) << c.name;
        ASSERT_TRUE(std::holds_alternative<meta::MetaError::Broken>(refused.error().value))
            << c.name;
        EXPECT_EQ(refused.error().message(), c.expected) << c.name;

        auto passed = meta::apply(c.text, action("set_invoice_number", {{"number", "R-2024-77"}}));
        ASSERT_TRUE(passed) << c.name << ": " << passed.error().message();
        EXPECT_TRUE(passed->effect.broken.empty());
    }
}

TEST_F(WithFront, AnUnknownSpecificationSwitchesTheRulesOffAndCounts) {
    const std::string text = sample("cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    const meta::Meta field =
        action("set_field", {{"key", "/BG-2/BT-24"}, {"text", "urn:example:unknown"}});
    // As a typed action the change is refused: the rules could no longer run.
    auto refused = meta::apply(text, field.action(), meta::action::Family::Document, {});
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "?: unknown profile: urn:example:unknown");
    // A raw-structure action stands, with what it broke in its effect.
    auto raw = meta::apply(text, field);
    ASSERT_TRUE(raw) << raw.error().message();
    ASSERT_EQ(raw->effect.broken.size(), 1u);
    EXPECT_EQ(raw->effect.broken[0], (verify::Broken{"?", "unknown profile: urn:example:unknown",
                                                     std::nullopt, std::nullopt}));
}

// The front remembers the texts it judged lately: each text still gets its
// own report, whichever texts were judged in between.
TEST(Adapter, EveryTextGetsItsOwnReportWhateverCameBetween) {
    const std::string valid = sample("cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    const std::size_t id = valid.find("<cbc:ID>");
    const std::string no_number =
        valid.substr(0, id) + valid.substr(valid.find("</cbc:ID>", id) + 9);
    const std::string no_lines = valid.substr(0, valid.find("<cac:InvoiceLine>")) + "</Invoice>";
    const auto summary = [](const verify::Report& report) {
        std::string out;
        for (const auto& step : report.reports)
            for (const auto& f : step.findings)
                out += step.validator + " " + f.rule.value_or("-") + " " + f.message + "\n";
        return out;
    };
    const std::string texts[] = {valid, no_number, no_lines};
    std::vector<std::string> expected;
    for (const auto& text : texts)
        expected.push_back(summary(tovik_validation_verify::Adapter().validate_bytes(text)));
    EXPECT_NE(expected[0], expected[1]);
    EXPECT_NE(expected[1], expected[2]);

    tovik_validation_verify::Adapter adapter;
    for (std::size_t k : {0, 1, 2, 0, 1, 1, 2, 0, 2})
        EXPECT_EQ(summary(adapter.validate_bytes(texts[k])), expected[k]) << k;
}

// A text forgotten on another thread is judged again; the report handed out
// before stays whole, and the other texts are still remembered.
TEST(Adapter, AForgottenTextIsLetGoOfInEveryThread) {
    const std::string valid = sample("cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    const std::string no_lines = valid.substr(0, valid.find("<cac:InvoiceLine>")) + "</Invoice>";
    tovik_validation_verify::Adapter adapter;
    const auto& before = adapter.judge(valid);
    const auto steps = before.steps.size();
    (void)adapter.judge(no_lines);
    ASSERT_EQ(adapter.runs(), 2u);
    std::thread([&] { tovik_validation_verify::Adapter::forget(valid); }).join();
    EXPECT_EQ(before.steps.size(), steps);
    (void)adapter.judge(no_lines);
    EXPECT_EQ(adapter.runs(), 2u);
    (void)adapter.judge(valid);
    EXPECT_EQ(adapter.runs(), 3u);
}

// A report held while another text is judged stays the report of its own
// text, though that text was forgotten meanwhile (as the check of an edit
// holds the text after it while it judges the text before).
TEST(Adapter, AReportHeldStaysItsTextsWhenTheTextIsForgotten) {
    const std::string valid = sample("cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    const std::string no_lines = valid.substr(0, valid.find("<cac:InvoiceLine>")) + "</Invoice>";
    const auto other = [&](std::string_view number) {
        std::string text = valid;
        const auto at = text.find("<cbc:ID>") + std::string_view("<cbc:ID>").size();
        return text.replace(at, text.find("</cbc:ID>", at) - at, number);
    };
    tovik_validation_verify::Adapter adapter;
    (void)adapter.judge(other("X-1"));
    (void)adapter.judge(other("X-2"));
    const auto& held = adapter.judge(valid);
    const auto findings = [](const tovik_validation_core::Report& r) {
        std::size_t n = 0;
        for (const auto& step : r.steps) n += step.findings.size();
        return n;
    };
    const auto valid_findings = findings(held);
    std::thread([&] { tovik_validation_verify::Adapter::forget(valid); }).join();
    const auto& judged = adapter.judge(no_lines);
    ASSERT_NE(findings(judged), valid_findings);
    EXPECT_EQ(findings(held), valid_findings);
}

// The front's own reports with the count left to `added`: both texts read whole.
class Whole final : public verify::SchemaValidator {
  public:
    explicit Whole(tovik_validation_verify::Adapter& front) : front_(front) {}
    verify::Report validate_bytes(std::string_view bytes) override {
        return front_.validate_bytes(bytes);
    }
    verify::Explanation explain(const verify::ValidatorReport& report,
                                const verify::Finding& finding) const override {
        return front_.explain(report, finding);
    }

  private:
    tovik_validation_verify::Adapter& front_;
};

// The front counts what a change added from its own reports, converting only
// the errors beyond those the text before answers for: the same errors as
// from both whole reports, and the text before is not judged when the text
// after has no errors.
TEST(Adapter, TheErrorsAChangeAddedAreThoseOfTheWholeReports) {
    const std::string valid = sample("cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    const std::size_t line = valid.find("<cac:InvoiceLine>");
    const std::string line_text =
        valid.substr(line, valid.find("</cac:InvoiceLine>", line) + 18 - line);
    const std::string two_lines = valid.substr(0, line) + line_text + valid.substr(line);
    const std::string no_lines = valid.substr(0, line) + "</Invoice>";
    struct Case {
        const std::string* before;
        const std::string* after;
        bool adds;
    };
    const Case cases[] = {
        {&valid, &two_lines, true},  // the totals no longer add up
        {&valid, &no_lines, true},
        {&two_lines, &no_lines, true},  // some of its errors were there before
        {&no_lines, &valid, false},
        {&valid, &valid, false},
    };
    tovik_validation_verify::Adapter reference;
    Whole whole(reference);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        tovik_validation_verify::Adapter front;
        const auto expected = verify::added(*c.before, *c.after, whole);
        EXPECT_EQ(!expected.empty(), c.adds) << i;
        EXPECT_EQ(verify::added(*c.before, *c.after, front), expected) << i;
        EXPECT_EQ(front.runs(), c.adds ? 2u : 1u) << i;
    }
}

TEST(Install, AThreadFollowsTheFactoryInstalledNow) {
    std::string text = sample("cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    const std::string broken = text.substr(0, text.find("<cac:InvoiceLine>")) + "</Invoice>";
    std::vector<verify::Broken> before, after;
    std::thread([&] {
        verify::install({});
        before = verify::against(broken, verify::VALIDATOR());
        tovik_validation_verify::install();
        after = verify::against(broken, verify::VALIDATOR());
    }).join();
    // Without a front the check judges nothing and says so.
    ASSERT_EQ(before.size(), 1u);
    EXPECT_EQ(before[0].text, verify::UNAVAILABLE);
    ASSERT_GT(after.size(), 0u);
    for (const auto& b : after) EXPECT_NE(b.text, verify::UNAVAILABLE);
}

}  // namespace
