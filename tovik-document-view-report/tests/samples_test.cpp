// On the published sample invoices that the validation front finds invalid,
// the report view lists the same findings as the validation front's report
// for agents: per step the same number of findings with the same rules, every
// one of them drawn as a row.

#include <tovik_document_view_report/report.hpp>

#include "fixture.hpp"

#include <tovik_sdk_validator/validator.hpp>
#include <tovik_validation/pool.hpp>
#include <tovik_xmltree/tree.hpp>

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <iostream>

namespace {

using namespace tovik_document_view_report;
namespace core = tovik_validation_core;
namespace sdk = tovik_sdk_validator;

struct Sample {
    std::string path;
    std::string text;
};

std::vector<Sample> invoices() {
    std::vector<std::filesystem::path> files;
    const std::filesystem::path dir = std::filesystem::path(TOVIK_ARTEFACTS_DIR) / "samples";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    std::vector<Sample> out;
    for (const auto& p : files) {
        std::string text = fixture::read(p);
        auto doc = tovik_xmltree::Document::parse(text);
        if (!doc) continue;
        const std::string_view name = doc->root_element().local_name();
        if (name == "Invoice" || name == "CreditNote" || name == "CrossIndustryInvoice")
            out.push_back({p.string(), std::move(text)});
    }
    return out;
}

// Per step key: the number of findings and their rules, sorted.
using Listing = std::map<std::string, std::vector<std::string>>;

Listing of_report(const core::Report& r) {
    Listing out;
    for (const auto& s : r.steps) {
        auto& rules = out[step_key(s)];
        for (const auto& f : s.findings) rules.push_back(f.rule_id.value_or("(none)").str());
        std::sort(rules.begin(), rules.end());
    }
    return out;
}

Listing of_agents(const sdk::report::Report& r) {
    Listing out;
    for (const auto& s : r.steps) {
        core::ValidatorReport key;
        key.validator = s.validator;
        key.label = s.label;
        auto& rules = out[step_key(key)];
        for (const auto& i : s.issues) rules.push_back(i.rule.value_or("(none)"));
        std::sort(rules.begin(), rules.end());
    }
    return out;
}

TEST(Samples, TheViewListsTheFindingsOfTheValidationFrontOnEveryInvalidSample) {
    auto front = sdk::Validator::make();
    auto pool = std::make_shared<tovik_validation::pool::ValidatorPool>(
        tovik_validation::pool::ValidatorPool::with_workers(1));
    const auto all = invoices();
    ASSERT_GE(all.size(), 70u);
    std::size_t invalid = 0, findings = 0;
    for (const auto& sample : all) {
        const auto agents =
            front.validate(sdk::Document::make(sample.text),
                           sdk::Options{tovik_validation::Lang::English, true, false});
        if (agents.outcome == sdk::report::Outcome::Ok) continue;
        ++invalid;
        fixture::Headless h;
        auto doc = tovik_document::Document::from_text(sample.text, "sample.xml", h.app);
        auto view = ReportView::make(doc, pool, h.app);
        h.show(view);
        h.settle();
        const core::Report* report = view->report_state().report();
        ASSERT_NE(report, nullptr) << sample.path;
        EXPECT_EQ(of_report(*report), of_agents(agents)) << sample.path;
        EXPECT_EQ(error_count(*report), agents.counts.errors) << sample.path;
        // Every finding has its row (long steps show their first rows).
        const auto& frame = h.frame();
        for (const auto& s : report->steps) {
            findings += s.findings.size();
            const std::size_t shown = std::min(s.findings.size(), ReportView::SHOWN_FINDINGS);
            for (std::size_t i = 0; i < shown; ++i)
                ASSERT_NE(frame.find(fmt::format("finding-{}-{}", step_key(s), i)), nullptr)
                    << sample.path << " " << step_key(s) << " " << i;
        }
    }
    std::cout << "[ SAMPLES  ] " << invalid << " invalid of " << all.size() << " samples, "
              << findings << " findings listed as the validation front lists them\n";
    EXPECT_GT(invalid, 0u);
}

}  // namespace
