#include <tovik_einvoice_helpertexts/lookup.hpp>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace tovik_einvoice_helpertexts;
using data::Ruleset;

Ruleset set(std::string_view id) {
    const auto found = Ruleset::find(id);
    EXPECT_TRUE(found.has_value()) << id;
    return found.value_or(Ruleset{});
}

TEST(RulesetFind, ExactIdsOnly) {
    struct Case {
        std::string_view id;
        std::optional<std::uint8_t> value;
    };
    const Case cases[] = {
        {"xrechnung-ubl", 18}, {"en16931-cii", 0}, {"fr-ctc-cdar", 7},     {"peppol-bis3", 15},
        {"XRechnung-UBL", {}}, {"xrechnung", {}},  {"xrechnung-ubl ", {}}, {"", {}},
    };
    for (const auto& c : cases) {
        const auto found = Ruleset::find(c.id);
        ASSERT_EQ(found.has_value(), c.value.has_value()) << c.id;
        if (found) {
            EXPECT_EQ(found->value, *c.value) << c.id;
            EXPECT_EQ(found->id(), c.id);
        }
    }
    ASSERT_EQ(data::RULESETS.size(), 19u);
    EXPECT_TRUE(std::ranges::is_sorted(data::RULESETS));
    EXPECT_EQ(Ruleset{}.id(), "");
}

TEST(Tables, SortedAndConsistent) {
    EXPECT_TRUE(std::ranges::is_sorted(data::RULES));
    EXPECT_TRUE(std::ranges::adjacent_find(data::RULES) == data::RULES.end());
    EXPECT_TRUE(std::ranges::is_sorted(data::INDEX, {}, [](const data::IndexEntry& e) {
        return std::pair{e.rule_set.value, e.rule};
    }));
    ASSERT_EQ(data::REASONS.size(), 8u);
    for (const auto& e : data::INDEX) {
        ASSERT_LT(e.rule, data::RULES.size());
        if (e.status <= 1) {
            EXPECT_LT(e.text, data::TEXTS.size());
            EXPECT_EQ(e.reason, data::NO_REASON);
        } else {
            EXPECT_EQ(e.text, data::NO_TEXT);
            EXPECT_LT(e.reason, data::REASONS.size());
        }
    }
}

TEST(Reasons, TextsAsGiven) {
    const std::string_view expected[] = {
        "nationale Peppol-Regel, feuert nur fuer Verkaeufer in DK",
        "nationale Peppol-Regel, feuert nur fuer Verkaeufer in GR",
        "nationale Peppol-Regel, feuert nur fuer Verkaeufer in IS",
        "nationale Peppol-Regel, feuert nur fuer Verkaeufer in IT",
        "nationale Peppol-Regel, feuert nur fuer Verkaeufer in NL",
        "nationale Peppol-Regel, feuert nur fuer Verkaeufer in NO",
        "nationale Peppol-Regel, feuert nur fuer Verkaeufer in SE",
        "nur im franzoesischen CTC-Mandat, das wir nicht ausliefern",
    };
    ASSERT_EQ(data::REASONS.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i) EXPECT_EQ(data::REASONS[i], expected[i]);
}

TEST(LookUp, TextReasonOrNothing) {
    // A written rule in both languages.
    const auto de = look_up(set("en16931-ubl"), "BR-01", Lang::German);
    const auto en = look_up(set("en16931-ubl"), "BR-01", Lang::English);
    ASSERT_TRUE(std::holds_alternative<RuleText>(de));
    ASSERT_TRUE(std::holds_alternative<RuleText>(en));
    EXPECT_NE(std::get<RuleText>(de).message, std::get<RuleText>(en).message);
    EXPECT_EQ(std::get<RuleText>(en).status, data::Status::Written);
    EXPECT_TRUE(std::ranges::find(std::get<RuleText>(en).terms, "BT-24") !=
                std::get<RuleText>(en).terms.end());
    // The same rule shares its record in the Peppol packaging.
    const auto peppol = look_up(set("peppol-bis3"), "BR-01", Lang::English);
    ASSERT_TRUE(std::holds_alternative<RuleText>(peppol));
    EXPECT_EQ(std::get<RuleText>(peppol).message.data(), std::get<RuleText>(en).message.data());

    // A national Peppol rule gives its reason, never a text, in either language.
    for (const auto lang : {Lang::German, Lang::English}) {
        const auto dk = look_up(set("peppol-bis3"), "DK-R-002", lang);
        ASSERT_TRUE(std::holds_alternative<Reason>(dk));
        EXPECT_EQ(std::get<Reason>(dk).text, data::REASONS[0]);
        const auto se = look_up(set("peppol-bis3-cii"), "SE-R-001", lang);
        ASSERT_TRUE(std::holds_alternative<Reason>(se));
        EXPECT_EQ(std::get<Reason>(se).text, data::REASONS[6]);
    }

    // Known in RULES, with a text elsewhere, but not in the asked rule set.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(
        look_up(set("facturx-minimum"), "DK-R-002", Lang::English)));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(
        look_up(set("fr-ctc-cdar"), "BR-01", Lang::English)));
    // Unknown rule ids and the empty id.
    EXPECT_TRUE(std::holds_alternative<std::monostate>(
        look_up(set("en16931-ubl"), "BR-9999", Lang::English)));
    EXPECT_TRUE(
        std::holds_alternative<std::monostate>(look_up(set("en16931-ubl"), "", Lang::German)));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(look_up(Ruleset{}, "BR-01", Lang::German)));
}

TEST(Explain, OursReasonOrFallback) {
    const std::string_view original = "Original wording";
    struct Case {
        std::string_view set;
        std::string_view rule;
        Source::Kind kind;
        bool written;
        bool has_reason;
        bool original_message;
    };
    const Case cases[] = {
        {"xrechnung-ubl", "BR-01", Source::Kind::Ours, true, false, false},
        {"peppol-bis3", "NO-R-001", Source::Kind::Original, false, true, true},
        {"peppol-bis3", "NOT-A-RULE", Source::Kind::Original, false, false, true},
        {"en16931-cii", "DK-R-002", Source::Kind::Original, false, false, true},
    };
    for (const auto& c : cases) {
        for (const auto lang : {Lang::German, Lang::English}) {
            const auto e = explain(set(c.set), c.rule, original, lang);
            EXPECT_EQ(e.source.kind, c.kind) << c.rule;
            EXPECT_EQ(e.source.written, c.written) << c.rule;
            EXPECT_EQ(e.source.reason.has_value(), c.has_reason) << c.rule;
            EXPECT_EQ(e.message == original, c.original_message) << c.rule;
            EXPECT_FALSE(e.how.has_value());
            if (c.kind == Source::Kind::Ours) {
                EXPECT_TRUE(e.title && !e.title->empty());
                EXPECT_TRUE(e.about && !e.about->empty());
                EXPECT_FALSE(e.terms.empty());
            } else {
                EXPECT_FALSE(e.title || e.about || e.purpose);
                EXPECT_TRUE(e.terms.empty());
            }
        }
    }
    // The reason stays German whatever the language.
    const auto e = explain(set("peppol-bis3"), "NO-R-001", original, Lang::English);
    EXPECT_EQ(e.source.reason, data::REASONS[5]);
}

}  // namespace
