#include <tovik_validation_schematron/schematron.hpp>

#include <einvoice_catalog/catalog.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace core = tovik_validation_core;
using tovik_validation_schematron::SchematronValidator;
using tovik_validation_schematron::severity_of;

std::string sample(std::string_view relative) {
    const char* env = std::getenv("TOVIK_ARTEFACTS");
    const std::filesystem::path base = env ? env : TOVIK_ARTEFACTS_DIR;
    std::ifstream in(base / "samples" / relative, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

const std::string& example1() {
    static const std::string text = sample("cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    return text;
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos)
        ADD_FAILURE() << "no " << from;
    else
        text.replace(at, from.size(), to);
    return text;
}

// The CEN sample turned into an XRechnung invoice with two notes on the
// document (which the Peppol rules forbid).
std::string xrechnung_with_two_notes() {
    std::string text =
        replaced(example1(), "<cbc:CustomizationID>urn:cen.eu:en16931:2017</cbc:CustomizationID>",
                 "<cbc:CustomizationID>urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:"
                 "xrechnung_3.0</cbc:CustomizationID>");
    return replaced(std::move(text), "<cbc:DocumentCurrencyCode>",
                    "<cbc:Note>one</cbc:Note><cbc:Note>two</cbc:Note><cbc:DocumentCurrencyCode>");
}

const SchematronValidator& shared() {
    static const SchematronValidator v(einvoice_catalog::FORMATS());
    return v;
}

TEST(SeverityOf, FlagBeforeRoleThenKindOfCheck) {
    struct Case {
        std::optional<std::string_view> flag, role;
        bool is_report;
        core::Severity expected;
    };
    const Case cases[] = {
        {"warning", std::nullopt, false, core::Severity::Warning},
        {std::nullopt, "Fatal", false, core::Severity::Error},
        {std::nullopt, std::nullopt, true, core::Severity::Info},
        {std::nullopt, std::nullopt, false, core::Severity::Error},
        {"INFORMATION", "fatal", false, core::Severity::Info},
        {"fatal", "warning", true, core::Severity::Error},
        {"ERROR", std::nullopt, true, core::Severity::Error},
        {"something", std::nullopt, true, core::Severity::Info},
        {std::nullopt, "caution", false, core::Severity::Error},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(severity_of(c.flag, c.role, c.is_report), c.expected)
            << c.flag.value_or("-") << " / " << c.role.value_or("-") << " / " << c.is_report;
    }
}

TEST(SchematronStep, PublishedSamplePassesItsCenRules) {
    const auto reports =
        shared().validate(example1(), *einvoice_catalog::by_id("en16931-ubl"), true);
    ASSERT_EQ(reports.size(), 1u);
    const auto& r = reports[0];
    EXPECT_EQ(r.status, core::ValidatorStatus::passed());
    EXPECT_EQ(r.validator, core::ValidatorKind::Schematron);
    EXPECT_EQ(r.label, "CEN EN 16931 (UBL)");
    EXPECT_EQ(r.ruleset, "en16931-ubl");
    EXPECT_TRUE(std::ranges::none_of(
        r.findings, [](const core::Finding& f) { return f.severity == core::Severity::Error; }));
    // Every rule with an id is listed; one that never ran is not applicable.
    const auto rule = [&](std::string_view id) {
        return std::ranges::find(r.rules, id, &core::Rule::id);
    };
    ASSERT_NE(rule("BR-01"), r.rules.end());
    EXPECT_EQ(rule("BR-01")->result, core::RuleResult::Pass);
    EXPECT_GT(rule("BR-01")->checks, 0u);
    const auto never = std::ranges::find_if(
        r.rules, [](const core::Rule& x) { return x.result == core::RuleResult::NotApplicable; });
    ASSERT_NE(never, r.rules.end());
    EXPECT_EQ(never->checks, 0u);
}

TEST(SchematronStep, XRechnungRunsThreeStepsAndTheSelectionFilters) {
    const auto* format = einvoice_catalog::by_id("xrechnung-ubl");
    const std::string text = xrechnung_with_two_notes();
    const auto reports = shared().validate(text, *format, true);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0].label, "CEN EN 16931 (UBL)");
    EXPECT_EQ(reports[1].label, "XRechnung BR-DE (UBL)");
    EXPECT_EQ(reports[2].label, "Peppol BIS 3.0 (XRechnung selection)");
    for (const auto& r : reports) EXPECT_EQ(r.ruleset, "xrechnung-ubl");

    // The Peppol rules fire R002 on the two notes, but the selection leaves it
    // out; without the selection the same rule set reports it.
    const auto& peppol = reports[2];
    for (const auto& f : peppol.findings) {
        ASSERT_TRUE(f.rule_id.has_value());
        EXPECT_TRUE(format->steps[2].allows(*f.rule_id)) << *f.rule_id;
    }
    const einvoice_core::Step unselected{format->steps[2].rules, nullptr};
    const auto all = shared().run(unselected, text, false);
    EXPECT_TRUE(std::ranges::any_of(
        all.findings, [](const core::Finding& f) { return f.rule_id == "PEPPOL-EN16931-R002"; }));
    EXPECT_TRUE(all.rules.empty());
    EXPECT_EQ(all.label, "Peppol BIS 3.0 + national rules");

    ASSERT_EQ(peppol.rules.size(), format->steps[2].selection->rule_ids.size());
    for (const auto& rule : peppol.rules) EXPECT_TRUE(format->steps[2].allows(rule.id)) << rule.id;
}

TEST(SchematronStep, FindingsCarryTrimmedMessageIdAndLocation) {
    // BR-16: an invoice needs a line.
    std::string text = example1();
    const std::size_t from = text.find("<cac:InvoiceLine>");
    const std::size_t to =
        text.rfind("</cac:InvoiceLine>") + std::string_view("</cac:InvoiceLine>").size();
    text.erase(from, to - from);
    const auto r = shared().run(einvoice_catalog::by_id("en16931-ubl")->steps[0], text, false);
    EXPECT_EQ(r.status, core::ValidatorStatus::failed());
    const auto br16 =
        std::ranges::find(r.findings, std::optional<std::string>("BR-16"), &core::Finding::rule_id);
    ASSERT_NE(br16, r.findings.end());
    EXPECT_TRUE(br16->message.view().starts_with("[BR-16]-")) << br16->message;
    EXPECT_NE(br16->message.view().back(), ' ');
    EXPECT_EQ(br16->severity, core::Severity::Error);
    ASSERT_TRUE(br16->location.has_value());
    EXPECT_TRUE(br16->location->view().find("Invoice") != std::string::npos) << *br16->location;
}

// Lines without a VAT category and an item name: every line breaks BR-CO-04
// and BR-25 at the line itself.
TEST(SchematronStep, FindingsThatRepeatShareTheirTexts) {
    std::string text = example1();
    const std::size_t start = text.find("<cac:InvoiceLine>");
    const std::size_t end = text.find("</cac:InvoiceLine>", start) + 18;
    std::string line = text.substr(start, end - start);
    for (std::string_view tag : {"cac:ClassifiedTaxCategory", "cbc:Name"}) {
        const std::size_t from = line.find(fmt::format("<{}>", tag));
        const std::size_t to = line.find(fmt::format("</{}>", tag), from) + tag.size() + 3;
        line.erase(from, to - from);
    }
    text.insert(start, line + line + line);
    const auto r = shared().run(einvoice_catalog::by_id("en16931-ubl")->steps[0], text, false);
    std::vector<const core::Finding*> vat, name;
    for (const core::Finding& f : r.findings) {
        if (f.rule_id == std::string("BR-CO-04")) vat.push_back(&f);
        if (f.rule_id == std::string("BR-25")) name.push_back(&f);
    }
    ASSERT_EQ(vat.size(), 3u);
    ASSERT_EQ(name.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(*vat[i]->location, fmt::format("/Q{{{}}}Invoice[1]/Q{{{}}}InvoiceLine[{}]",
                                                 "urn:oasis:names:specification:ubl:schema:xsd:"
                                                 "Invoice-2",
                                                 "urn:oasis:names:specification:ubl:schema:xsd:"
                                                 "CommonAggregateComponents-2",
                                                 i + 1));
        EXPECT_TRUE(vat[i]->location->shares(*name[i]->location)) << i;
        EXPECT_TRUE(vat[i]->message.shares(vat[0]->message)) << i;
        EXPECT_TRUE(vat[i]->rule_id->shares(*vat[0]->rule_id)) << i;
        EXPECT_TRUE(name[i]->message.shares(name[0]->message)) << i;
    }
    EXPECT_FALSE(vat[0]->location->shares(*vat[1]->location));
    EXPECT_NE(vat[0]->message, name[0]->message);
}

TEST(SchematronStep, TextThatIsNotUtf8GivesOneErroredReport) {
    const std::string text = replaced(example1(), "<cbc:ID>", "<cbc:ID>\xC3\x28");
    const auto reports = shared().validate(text, *einvoice_catalog::by_id("xrechnung-ubl"), false);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].status.kind, core::StatusKind::Errored);
    EXPECT_EQ(reports[0].status.cause->kind, core::CauseKind::NotReadable);
    EXPECT_FALSE(reports[0].label.has_value());
    EXPECT_FALSE(reports[0].ruleset.has_value());
    EXPECT_EQ(reports[0].duration_ms, 0u);
}

// A rule set whose entry file is not in its file set.
std::span<const tovik_common::EmbeddedFile> broken_files() {
    static const tovik_common::EmbeddedFile files[] = {{"other.sch", "<schema/>"}};
    return files;
}
const einvoice_rules_core::RuleSchema BROKEN{"Broken rules", "missing.sch", &broken_files};
const einvoice_core::Step BROKEN_STEP[] = {{&BROKEN, nullptr}};
const einvoice_core::Format BROKEN_FORMAT{
    "broken", "Broken", "",          "",      "",          {}, {}, &einvoice_catalog::UBL,
    {},       {},       BROKEN_STEP, nullptr, std::nullopt};

TEST(SchematronStep, ARuleSetThatDoesNotBuildIsBlockedWithTheSameTextEveryTime) {
    const SchematronValidator v(std::span(&BROKEN_FORMAT, 1));
    const auto first = v.validate(example1(), BROKEN_FORMAT, false);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].status.kind, core::StatusKind::Blocked);
    EXPECT_EQ(first[0].status.cause->kind, core::CauseKind::EngineFailed);
    EXPECT_FALSE(first[0].status.cause->text.empty());
    EXPECT_EQ(first[0].label, "Broken rules");
    EXPECT_EQ(v.compiled(), 1u);
    const auto second = v.validate(example1(), BROKEN_FORMAT, false);
    EXPECT_EQ(second[0].status, first[0].status);
    EXPECT_EQ(v.compiled(), 1u);

    // A validator over other formats does not carry this rule set.
    const auto missing = shared().run(BROKEN_STEP[0], example1(), false);
    EXPECT_EQ(missing.status,
              core::ValidatorStatus::blocked(
                  {core::CauseKind::EngineFailed, "Broken rules was not built into this step"}));
}

// A small rule set of our own: a warning, a fatal role, a plain report, a
// check without id, and a rule whose test fails at run time on one text.
std::span<const tovik_common::EmbeddedFile> own_files() {
    static const tovik_common::EmbeddedFile files[] = {
        {"own.sch", R"sch(<schema xmlns="http://purl.oclc.org/dsdl/schematron" queryBinding="xslt2">
  <pattern>
    <rule context="/doc">
      <assert id="W-1" flag="warning" test="count(item) &lt; 2">two items</assert>
      <assert id="F-1" role="Fatal" test="not(@bad)">  bad doc  </assert>
      <report id="I-1" test="true()">a report</report>
      <assert test="false()">no id</assert>
      <assert id="E-1" test="not(@n) or xs:decimal(@n) &gt; 0">n positive</assert>
      <assert id="N-1" test="not(missing)">never fires here</assert>
    </rule>
    <rule context="/nothing"><assert id="U-1" test="false()">never evaluated</assert></rule>
  </pattern>
</schema>)sch"}};
    return files;
}
const einvoice_rules_core::RuleSchema OWN{"Own rules", "own.sch", &own_files};
const einvoice_core::Step OWN_STEP[] = {{&OWN, nullptr}};
const einvoice_core::Format OWN_FORMAT{
    "own", "Own", "",       "",      "",          {}, {}, &einvoice_catalog::UBL,
    {},    {},    OWN_STEP, nullptr, std::nullopt};

TEST(SchematronStep, SeveritiesStatusesAndRuntimeErrors) {
    const SchematronValidator v(std::span(&OWN_FORMAT, 1));
    struct Case {
        std::string text;
        core::ValidatorStatus status;
        std::vector<std::pair<std::string, core::Severity>> findings;  // rule ("?": none)
    };
    const Case cases[] = {
        // Warnings and infos never fail a step; an assert without id is an error.
        {"<doc><item/><item/></doc>",
         core::ValidatorStatus::failed(),
         {{"W-1", core::Severity::Warning},
          {"I-1", core::Severity::Info},
          {"?", core::Severity::Error}}},
        {"<doc bad='1'/>",
         core::ValidatorStatus::failed(),
         {{"F-1", core::Severity::Error},
          {"I-1", core::Severity::Info},
          {"?", core::Severity::Error}}},
        // A test that cannot be evaluated errors the step; the findings stay.
        {"<doc n='abc'/>",
         core::ValidatorStatus::errored({core::CauseKind::EngineFailed, ""}),
         {{"I-1", core::Severity::Info}, {"?", core::Severity::Error}}},
    };
    for (const Case& c : cases) {
        const auto r = v.validate(c.text, OWN_FORMAT, true)[0];
        EXPECT_EQ(r.status.kind, c.status.kind) << c.text;
        std::vector<std::pair<std::string, core::Severity>> got;
        for (const auto& f : r.findings) got.emplace_back(f.rule_id.value_or("?"), f.severity);
        EXPECT_EQ(got, c.findings) << c.text;
        if (r.status.kind == core::StatusKind::Errored) {
            EXPECT_TRUE(r.status.cause->text.starts_with("1 XPath runtime errors, first: "))
                << r.status.cause->text;
        }
    }
    const auto bad = v.validate("<doc bad='1'/>", OWN_FORMAT, true)[0];
    EXPECT_EQ(bad.findings[0].message, "bad doc");
    // Rules with an id, in the rule set's order.
    std::vector<std::pair<std::string, core::RuleResult>> rules;
    for (const auto& rule : bad.rules) rules.emplace_back(rule.id, rule.result);
    const std::vector<std::pair<std::string, core::RuleResult>> expected = {
        {"W-1", core::RuleResult::Pass}, {"F-1", core::RuleResult::Fail},
        {"I-1", core::RuleResult::Fail}, {"E-1", core::RuleResult::Pass},
        {"N-1", core::RuleResult::Pass}, {"U-1", core::RuleResult::NotApplicable}};
    EXPECT_EQ(rules, expected);
}

// A rule set that spends its budget after a check has failed: the stop is one
// finding of its own, first, and the findings before it stand; the step says
// that it did not run to the end.
std::span<const tovik_common::EmbeddedFile> spending_files() {
    static const tovik_common::EmbeddedFile files[] = {
        {"spending.sch",
         R"sch(<schema xmlns="http://purl.oclc.org/dsdl/schematron" queryBinding="xslt2">
  <pattern><rule context="/doc"><assert id="A-1" test="false()">before the stop</assert></rule></pattern>
  <pattern><rule context="/doc"><assert id="H-1" test="count(1 to 10000000) = 0">hostile</assert></rule></pattern>
  <pattern><rule context="/doc"><assert id="L-1" test="false()">after the stop</assert></rule></pattern>
</schema>)sch"}};
    return files;
}
const einvoice_rules_core::RuleSchema SPENDING{"Spending rules", "spending.sch", &spending_files};
const einvoice_core::Step SPENDING_STEP[] = {{&SPENDING, nullptr}};
const einvoice_core::Format SPENDING_FORMAT{
    "spending", "Spending",    "",      "",          "", {}, {}, &einvoice_catalog::UBL, {},
    {},         SPENDING_STEP, nullptr, std::nullopt};

TEST(SchematronStep, ARunStoppedByItsBudgetKeepsItsFindings) {
    const SchematronValidator v(std::span(&SPENDING_FORMAT, 1));
    const auto r = v.validate("<doc/>", SPENDING_FORMAT, false)[0];
    EXPECT_EQ(r.status.kind, core::StatusKind::Errored);
    ASSERT_TRUE(r.status.cause);
    EXPECT_EQ(r.status.cause->kind, core::CauseKind::EngineFailed);
    EXPECT_TRUE(std::string_view(r.status.cause->text)
                    .starts_with("the check did not run to the end: XPDY0130: the rule set "
                                 "exceeds the evaluation budget of one validation"))
        << std::string_view(r.status.cause->text);
    ASSERT_EQ(r.findings.size(), 2u);
    EXPECT_FALSE(r.findings[0].rule_id);
    EXPECT_EQ(r.findings[0].severity, core::Severity::Error);
    EXPECT_TRUE(std::string_view(r.findings[0].message)
                    .starts_with("XPDY0130: the rule set exceeds the evaluation budget of one "
                                 "validation"))
        << std::string_view(r.findings[0].message);
    EXPECT_EQ(r.findings[1].rule_id, "A-1");
    EXPECT_EQ(r.findings[1].message, "before the stop");
}

// A rule whose test fails on every item: the step counts every failure, also those the
// engine's report counted without keeping them.
std::span<const tovik_common::EmbeddedFile> failing_files() {
    static const tovik_common::EmbeddedFile files[] = {
        {"failing.sch",
         R"sch(<schema xmlns="http://purl.oclc.org/dsdl/schematron" queryBinding="xslt2">
  <pattern><rule context="item"><assert id="E-1" test="xs:decimal(.) &gt; 0">positive</assert></rule></pattern>
</schema>)sch"}};
    return files;
}
const einvoice_rules_core::RuleSchema FAILING{"Failing rules", "failing.sch", &failing_files};
const einvoice_core::Step FAILING_STEP[] = {{&FAILING, nullptr}};
const einvoice_core::Format FAILING_FORMAT{
    "failing", "Failing", "",           "",      "",          {}, {}, &einvoice_catalog::UBL,
    {},        {},        FAILING_STEP, nullptr, std::nullopt};

TEST(SchematronStep, RuntimeErrorsAreCountedPastThoseTheReportKeeps) {
    const SchematronValidator v(std::span(&FAILING_FORMAT, 1));
    std::string xml = "<doc>";
    for (int i = 0; i < 2500; ++i) xml += "<item>x</item>";
    xml += "</doc>";
    const auto r = v.validate(xml, FAILING_FORMAT, false)[0];
    ASSERT_EQ(r.status.kind, core::StatusKind::Errored);
    EXPECT_TRUE(r.status.cause->text.starts_with(
        "2500 XPath runtime errors, first: FORG0001: cannot cast 'x' to xs:decimal"))
        << r.status.cause->text;
}

TEST(SchematronStep, TwoThreadsCompileEachRuleSetOnce) {
    const SchematronValidator v(einvoice_catalog::FORMATS());
    EXPECT_EQ(v.compiled(), 0u);
    const auto* format = einvoice_catalog::by_id("peppol-bis3");
    std::vector<core::ValidatorReport> a, b;
    std::thread one([&] { a = v.validate(example1(), *format, false); });
    std::thread two([&] { b = v.validate(example1(), *format, false); });
    one.join();
    two.join();
    EXPECT_EQ(v.compiled(), 2u);
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(a[i].status, b[i].status);
        EXPECT_EQ(a[i].findings, b[i].findings);
    }
}

}  // namespace

namespace {

// The rule set of our own again, under another label, with every request
// for its files counted: a compilation asks for them, a validation does not.
std::atomic<int> counted_requests{0};
std::span<const tovik_common::EmbeddedFile> counted_files() {
    ++counted_requests;
    return own_files();
}
const einvoice_rules_core::RuleSchema COUNTED{"Counted rules", "own.sch", &counted_files};
const einvoice_core::Step COUNTED_STEP[] = {{&COUNTED, nullptr}};
const einvoice_core::Format COUNTED_FORMAT{
    "counted", "Counted", "",           "",      "",          {}, {}, &einvoice_catalog::UBL,
    {},        {},        COUNTED_STEP, nullptr, std::nullopt};

TEST(SchematronStep, ARuleSetPreparedAheadIsCompiledOnceForEveryValidatorAndThread) {
    tovik_validation_schematron::prepare(COUNTED);
    const int compiling = counted_requests.load();
    EXPECT_GT(compiling, 0);
    tovik_validation_schematron::prepare(COUNTED);
    const SchematronValidator one(std::span(&COUNTED_FORMAT, 1));
    const SchematronValidator two(std::span(&COUNTED_FORMAT, 1));
    EXPECT_EQ(one.compiled(), 0u);
    std::vector<core::ValidatorReport> a, b;
    std::thread first([&] { a = one.validate("<doc bad='1'/>", COUNTED_FORMAT, false); });
    std::thread second([&] { b = two.validate("<doc bad='1'/>", COUNTED_FORMAT, false); });
    first.join();
    second.join();
    EXPECT_EQ(counted_requests.load(), compiling);
    EXPECT_EQ(one.compiled(), 1u);
    EXPECT_EQ(two.compiled(), 1u);
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0].status, core::ValidatorStatus::failed());
    EXPECT_EQ(a[0].findings, b[0].findings);
    // The same rules under their own label give the same findings.
    const SchematronValidator own(std::span(&OWN_FORMAT, 1));
    EXPECT_EQ(own.validate("<doc bad='1'/>", OWN_FORMAT, false)[0].findings, a[0].findings);
}

}  // namespace
