#include <gtest/gtest.h>

#include <algorithm>

#include <tovik_format_en16931/codelist.hpp>
#include <tovik_format_en16931/term_meta.hpp>

namespace {

namespace codelist = tovik_format_en16931::codelist;

TEST(Codelist, ListsAndCountsOfThePublication) {
    const std::pair<std::string_view, std::size_t> expected[] = {
        {"EAS", 92},       {"ICD", 235},         {"ISO3166", 251},  {"ISO4217", 178},
        {"MIME", 6},       {"UNCL1001", 33},     {"UNCL1153", 818}, {"UNCL2005", 3},
        {"UNCL4461", 84},  {"UNCL5189", 19},     {"UNCL5305", 10},  {"UNCL7143", 185},
        {"UNCL7161", 178}, {"UNECEREC20", 2162}, {"VATEX", 87},
    };
    const auto names = codelist::list_names();
    ASSERT_EQ(names.size(), std::size(expected));
    std::size_t total = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(names[i], expected[i].first);
        EXPECT_EQ(codelist::list_entries(names[i])->size(), expected[i].second) << names[i];
        total += expected[i].second;
    }
    EXPECT_EQ(total, 4341u);  // the publication's 4,340 and the self-billed debit note
}

// The self-billed debit note, which the publication leaves out, stands named
// beside the self-billed invoice, so that the form offers it as any other code.
TEST(Codelist, TheSelfBilledDebitNoteIsNamedAfterTheSelfBilledInvoice) {
    const auto codes = codelist::codes("BT-3");
    ASSERT_TRUE(codes);
    const auto at =
        std::find_if(codes->begin(), codes->end(), [](const auto& e) { return e.first == "389"; });
    ASSERT_NE(at, codes->end());
    ASSERT_NE(at + 1, codes->end());
    EXPECT_EQ(at->second, "Self-billed invoice");
    EXPECT_EQ((at + 1)->first, "527");
    EXPECT_EQ((at + 1)->second, "Self-billed debit note");
    EXPECT_EQ(codelist::name("BT-3", "527"), "Self-billed debit note");
}

TEST(Codelist, TermLookups) {
    EXPECT_EQ(codelist::list("BT-5"), "ISO4217");
    EXPECT_EQ(codelist::list("BT-151"), "UNCL5305");
    EXPECT_EQ(codelist::list("BT-21"), std::nullopt);
    EXPECT_EQ(codelist::list("BT-158-2"), std::nullopt);
    EXPECT_EQ(codelist::list("BT-999"), std::nullopt);
    const auto vat = codelist::codes("BT-118");
    ASSERT_TRUE(vat);
    std::vector<std::string_view> codes;
    for (const auto& e : *vat) codes.push_back(e.first);
    EXPECT_EQ(codes,
              (std::vector<std::string_view>{"AE", "E", "S", "Z", "G", "O", "K", "L", "M", "B"}));
    EXPECT_EQ(codelist::name("BT-118", "S"), "Standard rate");
    EXPECT_EQ(codelist::name("BT-130", "C62"), "one");
    EXPECT_EQ(codelist::name("BT-130", "H87"), "piece");
    EXPECT_EQ(codelist::name("BT-130", "XPK"), "Package");
    EXPECT_EQ(codelist::name("BT-81", "58"), "SEPA credit transfer");
    EXPECT_EQ(codelist::name("BT-5", "EUR"), "Euro");
    EXPECT_EQ(codelist::name("BT-5", "eur"), std::nullopt);
    EXPECT_EQ(codelist::codes("bt-5"), std::nullopt);
    EXPECT_EQ(codelist::name("BT-125-1", "application/pdf"), "application/pdf");
    // Names that wrap over several lines in the publication are one line here.
    EXPECT_EQ(codelist::name("BT-118", "K"),
              "VAT exempt for EEA intra-community supply of goods and services");
    EXPECT_EQ(codelist::name("BT-40", "XI"), "United Kingdom (Northern Ireland)");
}

TEST(Codelist, EveryCodedTermButTwoHasAList) {
    std::size_t with_list = 0;
    for (const auto* t : tovik_format_en16931::term_meta::root().terms()) {
        const bool coded = t->semantic == tovik_format_en16931::term_meta::SemanticType::Code;
        const bool exempt = t->id == "BT-21" || t->id == "BT-158-2";
        EXPECT_EQ(codelist::list(t->id).has_value(), coded && !exempt) << t->id;
        if (auto entries = codelist::codes(t->id)) {
            EXPECT_FALSE(entries->empty()) << t->id;
            ++with_list;
        }
    }
    EXPECT_EQ(with_list, 35u);
}

TEST(Codelist, TextFormat) {
    const auto lists = codelist::parse_text(
        "# comment\n"
        "orphan\n"
        "@A\r\n"
        "x name with  blanks\n"
        "bare\n"
        "@B\n"
        "y \"quoted\" Ä\n"
        "@A\n"
        "z last");
    ASSERT_EQ(lists.size(), 3u);
    EXPECT_EQ(lists[0].first, "");
    EXPECT_EQ(lists[1].first, "A");
    ASSERT_EQ(lists[1].second.size(), 3u);
    EXPECT_EQ(lists[1].second[0], (codelist::Entry{"x", "name with  blanks"}));
    EXPECT_EQ(lists[1].second[1], (codelist::Entry{"bare", ""}));
    EXPECT_EQ(lists[1].second[2], (codelist::Entry{"z", "last"}));
    EXPECT_EQ(lists[2].second[0], (codelist::Entry{"y", "\"quoted\" Ä"}));
}

}  // namespace
