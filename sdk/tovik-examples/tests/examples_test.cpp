#include <tovik_examples/examples.hpp>

#include <tovik_validation/pipeline.hpp>

#include <gtest/gtest.h>

#include <thread>

namespace {

namespace core = tovik_validation_core;

TEST(Examples, EachDetectsAsItsFormatAndPassesItsRules) {
    tovik_validation::SchemaValidator pipeline = tovik_validation::SchemaValidator::without_pdfa();
    for (const auto& e : tovik_examples::examples()) {
        const core::Report r = pipeline.validate_bytes_with(std::string(e.xml));
        ASSERT_NE(r.format, nullptr) << e.file;
        EXPECT_EQ(r.format->id, e.format) << e.file;
        EXPECT_EQ(r.format->grammar->accepts("Invoice") || r.format->grammar->accepts("CreditNote"),
                  e.syntax == "UBL");
        ASSERT_EQ(r.steps.size(), 1 + r.format->steps.size()) << e.file;
        for (std::size_t i = 1; i < r.steps.size(); ++i) {
            const auto& s = r.steps[i];
            EXPECT_EQ(s.status, core::ValidatorStatus::passed()) << e.file << ": " << *s.label;
            for (const auto& f : s.findings) {
                EXPECT_NE(f.severity, core::Severity::Error)
                    << e.file << ": " << f.rule_id.value_or("?") << " " << f.message;
            }
        }
    }
}

TEST(Examples, RuleSetsByFamilyWithTheirDefaults) {
    struct Expected {
        std::string_view label, version;
        std::vector<std::string_view> files;
        std::string_view default_file;
    };
    std::vector<Expected> expected = {
        {"EN 16931 (CEN)",
         "1.3.16",
         {"ubl-tc434-example9.xml", "EN16931_Einfach.cii.xml"},
         "EN16931_Einfach.cii.xml"},
        {"XRechnung",
         "3.0",
         {"XRECHNUNG_Einfach.ubl.xml", "XRECHNUNG_Einfach.cii.xml"},
         "XRECHNUNG_Einfach.cii.xml"},
        {"Factur-X / ZUGFeRD", "2.5.2", {"factur-x-1.xml"}, "factur-x-1.xml"},
        {"Peppol BIS Billing 3.0",
         "3.0.20",
         {"BIS_Billing_30-InomstatligFakturering.xml"},
         "BIS_Billing_30-InomstatligFakturering.xml"},
        {"France CTC", "1.4", {"france-ctc-ubl.xml", "france-ctc-cii.xml"}, "france-ctc-cii.xml"},
    };
    const auto& sets = tovik_examples::rulesets();
    ASSERT_EQ(sets.size(), expected.size());
    for (std::size_t i = 0; i < sets.size(); ++i) {
        EXPECT_EQ(sets[i].label, expected[i].label);
        EXPECT_EQ(sets[i].version, expected[i].version);
        std::vector<std::string_view> files;
        for (const auto* e : sets[i].examples) files.push_back(e->file);
        EXPECT_EQ(files, expected[i].files);
        ASSERT_NE(sets[i].default_example(), nullptr);
        EXPECT_EQ(sets[i].default_example()->file, expected[i].default_file);
    }
    EXPECT_EQ(tovik_examples::RuleSet{}.default_example(), nullptr);
}

TEST(Examples, RuleSetsAreBuiltOnceAcrossThreads) {
    const std::vector<tovik_examples::RuleSet>* a = nullptr;
    const std::vector<tovik_examples::RuleSet>* b = nullptr;
    std::thread one([&] { a = &tovik_examples::rulesets(); });
    std::thread two([&] { b = &tovik_examples::rulesets(); });
    one.join();
    two.join();
    EXPECT_EQ(a, b);
    EXPECT_FALSE(a->empty());
}

}  // namespace
