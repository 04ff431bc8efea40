#include <einvoice_catalog/catalog.hpp>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using einvoice_catalog::find;

std::string id_of(const einvoice_core::Format* f) { return f ? std::string(f->id) : "none"; }

struct FindCase {
    std::string_view root, claimed, process;
    bool in_pdf;
    std::string_view expected;
};

TEST(Catalog, FindFollowsTheDetectionOrder) {
    const FindCase cases[] = {
        {"Invoice", "urn:cen.eu:en16931:2017", "", false, "en16931-ubl"},
        {"Invoice", "URN:CEN.EU:EN16931:2017", "", false, "en16931-ubl"},
        {"invoice", "urn:cen.eu:en16931:2017", "", false, "none"},
        {"Invoice", "urn:cen.eu:en16931:2017", "B1", false, "fr-ctc-ubl-en16931"},
        {"Invoice", "urn:cen.eu:en16931:2017", "b1", true, "fr-ctc-ubl-en16931"},
        {"Invoice", "urn:cen.eu:en16931:2017", "urn:fdc:peppol.eu:2017:poacc:billing:01:1.0", false,
         "en16931-ubl"},
        {"Invoice", "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0", "",
         false, "xrechnung-ubl"},
        {"CrossIndustryInvoice",
         "urn:cen.eu:en16931:2017#compliant#urn:xeinkauf.de:kosit:xrechnung_3.0", "any process",
         false, "xrechnung-cii"},
        {"CreditNote", "urn:cen.eu:en16931:2017#compliant#urn:fdc:peppol.eu:2017:poacc:billing:3.0",
         "", false, "peppol-bis3"},
        {"CrossIndustryInvoice", "urn:cen.eu:en16931:2017", "", true, "facturx-en16931"},
        {"CrossIndustryInvoice", "urn:cen.eu:en16931:2017", "", false, "en16931-cii"},
        {"CrossIndustryInvoice", "urn:cen.eu:en16931:2017", "S1", true, "fr-ctc-facturx-en16931"},
        {"CrossIndustryInvoice", "urn:cen.eu:en16931:2017", "S1", false, "fr-ctc-cii-en16931"},
        {"CrossIndustryInvoice", "urn:factur-x.eu:1p0:basicwl", "", false, "facturx-basic-wl"},
        {"CrossIndustryInvoice", "urn:factur-x.eu:1p0:basicwl", "m9", false,
         "fr-ctc-facturx-basicwl"},
        {"CrossIndustryInvoice", "urn:cen.eu:en16931:2017#compliant#urn:factur-x.eu:1p0:basic", "",
         false, "facturx-basic"},
        {"CrossIndustryInvoice", "urn:cen.eu:en16931:2017#conformant#urn:factur-x.eu:1p0:extended",
         "", true, "facturx-extended"},
        {"CrossIndustryInvoice", "urn:factur-x.eu:1p0:minimum", "", false, "facturx-minimum"},
        {"CrossIndustryInvoice", "urn.cpro.gouv.fr:1p0:extended-ctc-fr", "", false,
         "fr-ctc-cii-extended"},
        {"Invoice", "urn.cpro.gouv.fr:1p0:extended-ctc-fr", "", false, "fr-ctc-ubl-extended"},
        {"Invoice", "something else", "", false, "none"},
        {"Order", "urn:cen.eu:en16931:2017", "", false, "none"},
    };
    for (const FindCase& c : cases) {
        EXPECT_EQ(id_of(find(c.root, c.claimed, c.process, c.in_pdf)), c.expected)
            << c.root << " / " << c.claimed << " / " << c.process << " / " << c.in_pdf;
    }
}

TEST(Catalog, FormatsAreSortedByFamilyRankThenId) {
    std::vector<std::string> ids;
    for (const auto* f : einvoice_catalog::formats()) ids.emplace_back(f->id);
    const std::vector<std::string> expected = {"en16931-cii",
                                               "en16931-ubl",
                                               "xrechnung-cii",
                                               "xrechnung-ubl",
                                               "facturx-basic",
                                               "facturx-basic-wl",
                                               "facturx-en16931",
                                               "facturx-extended",
                                               "facturx-minimum",
                                               "peppol-bis3",
                                               "peppol-bis3-cii",
                                               "fr-ctc-cii-en16931",
                                               "fr-ctc-cii-extended",
                                               "fr-ctc-facturx-basicwl",
                                               "fr-ctc-facturx-en16931",
                                               "fr-ctc-facturx-extended",
                                               "fr-ctc-ubl-en16931",
                                               "fr-ctc-ubl-extended"};
    EXPECT_EQ(ids, expected);
}

TEST(Catalog, TargetsApplyTheOverrideOnlyWhenTheGrammarMatches) {
    const auto* extended = einvoice_catalog::by_id("facturx-extended");
    ASSERT_NE(extended, nullptr);
    const std::string_view cii_ns = "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100";
    const auto* t = extended->target(cii_ns, "CrossIndustryInvoice");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->id, "facturx-2.5.2-extended");
    EXPECT_EQ(extended->target("urn:other", "CrossIndustryInvoice"), nullptr);

    const auto* ubl = einvoice_catalog::by_id("en16931-ubl");
    ASSERT_NE(
        ubl->target("urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2", "CreditNote"),
        nullptr);
    EXPECT_EQ(ubl->target("urn:oasis:names:specification:ubl:schema:xsd:Invoice-2", "CreditNote"),
              nullptr);

    std::vector<std::string_view> ids;
    for (const auto* target : einvoice_catalog::targets()) ids.push_back(target->id);
    const std::vector<std::string_view> expected = {
        "ubl-2.1-invoice",        "ubl-2.1-creditnote",     "cii-d16b",
        "facturx-2.5.2-extended", "facturx-2.5.2-extended", "facturx-2.5.2-extended"};
    EXPECT_EQ(ids, expected);
}

TEST(Catalog, StepSelectionKeepsOnlyItsRules) {
    const auto* xr = einvoice_catalog::by_id("xrechnung-ubl");
    ASSERT_EQ(xr->steps.size(), 3u);
    const auto& peppol = xr->steps[2];
    EXPECT_EQ(peppol.label(), "Peppol BIS 3.0 (XRechnung selection)");
    EXPECT_TRUE(peppol.allows("PEPPOL-EN16931-R010"));
    EXPECT_FALSE(peppol.allows("PEPPOL-EN16931-R002"));
    EXPECT_FALSE(peppol.allows("peppol-en16931-r010"));
    EXPECT_EQ(xr->steps[0].label(), "CEN EN 16931 (UBL)");
    EXPECT_TRUE(xr->steps[0].allows("anything"));
    for (const auto& f : einvoice_catalog::FORMATS()) {
        EXPECT_FALSE(f.steps.empty()) << f.id;
        EXPECT_FALSE(f.claims.empty()) << f.id;
    }
}

TEST(Catalog, GrammarByRootIsCaseSensitive) {
    EXPECT_EQ(einvoice_catalog::grammar("Invoice"), &einvoice_catalog::UBL);
    EXPECT_EQ(einvoice_catalog::grammar("CreditNote"), &einvoice_catalog::UBL);
    EXPECT_EQ(einvoice_catalog::grammar("CrossIndustryInvoice"), &einvoice_catalog::CII);
    EXPECT_EQ(einvoice_catalog::grammar("crossindustryinvoice"), nullptr);
}

}  // namespace
