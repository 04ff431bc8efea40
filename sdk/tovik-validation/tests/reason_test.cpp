#include <tovik_validation/reason.hpp>

#include <gtest/gtest.h>

namespace {

using tovik_validation::Lang;
using tovik_validation_core::Cause;
using tovik_validation_core::CauseKind;
using tovik_validation_core::Finding;

TEST(Reason, WordsEveryCauseInBothLanguages) {
    struct Case {
        Cause cause;
        std::string_view german, english;
    };
    const Case cases[] = {
        {{CauseKind::NotAPdf, ""}, "kein PDF", "not a PDF"},
        {{CauseKind::UnknownFormat, "Order"},
         "kein bekanntes Rechnungsformat (Wurzelelement Order)",
         "not a known invoice format (root element Order)"},
        {{CauseKind::UnknownProfile, "urn:x"},
         "unbekanntes Profil: urn:x",
         "unknown profile: urn:x"},
        {{CauseKind::NotBuilt, ""},
         "dieser Build enthält den Prüfer nicht",
         "this build does not carry the checker"},
        {{CauseKind::EngineFailed, "{boom}"},
         "Prüfer nicht einsatzbereit: {boom}",
         "the checker could not run: {boom}"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(tovik_validation::reason::reason(c.cause, Lang::German), c.german);
        EXPECT_EQ(tovik_validation::reason::reason(c.cause, Lang::English), c.english);
    }
}

TEST(Explain, OriginalDropsTheRulePrefix) {
    struct Case {
        std::optional<std::string> rule;
        std::string message, expected;
    };
    const Case cases[] = {
        {"BR-01", "[BR-01]- An Invoice shall have a Specification identifier.",
         "An Invoice shall have a Specification identifier."},
        {"BR-01", "[BR-01]An invoice", "An invoice"},
        {"BR-02", "[BR-01]- An invoice", "[BR-01]- An invoice"},
        {std::nullopt, "[BR-01]- An invoice", "[BR-01]- An invoice"},
        {"BR-01", "[BR-01 An invoice", "[BR-01 An invoice"},
        {"BR-01", "[BR-01]-  ", ""},
    };
    for (const Case& c : cases) {
        Finding f{c.message, c.rule, std::nullopt, tovik_validation_core::Severity::Error};
        EXPECT_EQ(tovik_validation::explain::original(f), c.expected) << c.message;
    }
}

TEST(Explain, WithoutTextsTheFindingKeepsItsWording) {
    tovik_validation_core::ValidatorReport step;
    step.validator = tovik_validation_core::ValidatorKind::Xsd;
    const Finding f{"cvc-complex-type: element not expected", std::nullopt, "line 3",
                    tovik_validation_core::Severity::Error};
    const auto e = tovik_validation::explain::explain(step, f, Lang::English);
    EXPECT_EQ(e.source, tovik_validation::explain::Explanation::Source::Original);
    EXPECT_FALSE(e.reason.has_value());
    EXPECT_EQ(e.message, f.message);
    EXPECT_TRUE(e.terms.empty());
}

TEST(Explain, PdfaFindingsTakeTheExplanationTable) {
    tovik_validation_core::ValidatorReport step;
    step.validator = tovik_validation_core::ValidatorKind::Pdfa;
    step.ruleset = "PDFA_2_B";
    using Source = tovik_validation::explain::Explanation::Source;
    const Finding known{"Type is not Font", "ISO_19005_2 6.2.11.2-t1", "root/fonts[0]",
                        tovik_validation_core::Severity::Error};
    const auto en = tovik_validation::explain::explain(step, known, Lang::English);
    EXPECT_EQ(en.source, Source::Ours);
    EXPECT_TRUE(en.written);
    EXPECT_EQ(en.message, "A font in the file is not marked as a font object.");
    EXPECT_TRUE(en.purpose.has_value());
    EXPECT_TRUE(en.how.has_value());
    EXPECT_FALSE(en.title.has_value());
    const auto de = tovik_validation::explain::explain(step, known, Lang::German);
    EXPECT_EQ(de.message, "Eine Schrift in der Datei ist nicht als Schrift-Objekt gekennzeichnet.");

    // A rule the table has no row for, and a flavour it does not know, keep
    // the finding's own wording.
    const Finding unknown{"odd", "ISO_19005_2 6.2.11.2-t99", std::nullopt,
                          tovik_validation_core::Severity::Error};
    const auto fallback = tovik_validation::explain::explain(step, unknown, Lang::English);
    EXPECT_EQ(fallback.source, Source::Original);
    EXPECT_EQ(fallback.message, "odd");
    step.ruleset = "PDFA_9";
    EXPECT_EQ(tovik_validation::explain::explain(step, known, Lang::English).message,
              "Type is not Font");
}

TEST(Place, DropsClarkNamespaces) {
    const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
        {std::nullopt, std::nullopt},
        {"/Invoice[1]/cbc:ID[1]", "/Invoice[1]/cbc:ID[1]"},
        {"/Q{urn:a}Invoice[1]/Q{urn:b}ID[1]", "/Invoice[1]/ID[1]"},
        {"{urn:a}", std::nullopt},
        {"/Q{urn:a}Invoice[1]/Q{urn:b", "/Invoice[1]/Q{urn:b"},
    };
    for (const auto& [location, expected] : cases) {
        Finding f{"m", std::nullopt, location, tovik_validation_core::Severity::Error};
        EXPECT_EQ(tovik_validation::place::place(f), expected);
    }
}

}  // namespace

namespace {

TEST(Explain, SchematronFindingsTakeTheHelpTexts) {
    tovik_validation_core::ValidatorReport step;
    step.validator = tovik_validation_core::ValidatorKind::Schematron;
    using Source = tovik_validation::explain::Explanation::Source;
    struct Case {
        std::string_view ruleset;
        std::optional<std::string> rule;
        Source source;
        bool has_reason;
    };
    const Case cases[] = {
        {"en16931-ubl", "BR-01", Source::Ours, false},
        {"peppol-bis3", "DK-R-002", Source::Original, true},
        {"en16931-ubl", "NO-SUCH-RULE", Source::Original, false},
        {"no-such-format", "BR-01", Source::Original, false},
        {"en16931-ubl", std::nullopt, Source::Original, false},
    };
    for (const Case& c : cases) {
        step.ruleset = c.ruleset;
        const Finding f{"[X]- the rule's own words", c.rule, std::nullopt,
                        tovik_validation_core::Severity::Error};
        const auto e = tovik_validation::explain::explain(step, f, Lang::German);
        EXPECT_EQ(e.source, c.source) << c.ruleset << " " << c.rule.value_or("-");
        EXPECT_EQ(e.reason.has_value(), c.has_reason) << c.rule.value_or("-");
        if (c.source == Source::Ours) {
            EXPECT_TRUE(e.written);
            EXPECT_TRUE(e.title.has_value());
            EXPECT_FALSE(e.terms.empty());
            EXPECT_NE(e.message, f.message);
        } else {
            EXPECT_EQ(e.message, f.message);
        }
    }
    EXPECT_TRUE(tovik_validation::explain::rule_label("en16931-ubl", "BR-01", Lang::English));
    EXPECT_FALSE(tovik_validation::explain::rule_label("en16931-ubl", "NO-SUCH", Lang::English));
    EXPECT_EQ(tovik_validation::explain::term_label("BT-1", Lang::English), "Invoice number");
    EXPECT_FALSE(tovik_validation::explain::term_label("BT-99999", Lang::English));
}

}  // namespace
