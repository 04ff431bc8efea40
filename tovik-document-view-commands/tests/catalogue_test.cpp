// The catalogue's tools as console entries, and the offer with the suggested
// commands on top.

#include <tovik_document_view_commands/catalogue.hpp>

#include <tovik_commands/meta/registry/tool.hpp>

#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

namespace {

using namespace tovik_document_view_commands::catalogue;
using tovik_commands::suggest::Suggestion;

const Catalogue& CAT() {
    static const Catalogue c = Catalogue::make();
    return c;
}

TEST(Catalogue, AnEntryCarriesLabelFamilyTermsKeywordsHintAndPriority) {
    const auto a = action(*tovik_commands::meta::tool::find("set_invoice_number"));
    EXPECT_EQ(a.label, "Change the invoice number");
    EXPECT_EQ(a.group, "Header");
    ASSERT_EQ(a.terms_.size(), 1u);
    EXPECT_EQ(a.terms_[0].id, "BT-1");
    EXPECT_EQ(a.keywords_,
              (std::vector<std::string>{"set_invoice_number", "invoice number", "document number",
                                        "number of the invoice", "invoice no"}));
    EXPECT_EQ(a.hint_, "Changes the invoice number.");
    EXPECT_EQ(a.boost, 12);
}

// The process's catalogue is made once, whichever thread asks first, and
// holds what a fresh one holds.
TEST(Catalogue, TheSharedCatalogueIsOneForEveryThreadAndEqualsAFreshOne) {
    std::vector<const Catalogue*> seen(4, nullptr);
    {
        std::vector<std::jthread> threads;
        for (auto& s : seen) threads.emplace_back([&s] { s = &Catalogue::shared(); });
    }
    for (const auto* s : seen) EXPECT_EQ(s, &Catalogue::shared());
    const Catalogue& shared = Catalogue::shared();
    ASSERT_EQ(shared.offers.tools, CAT().offers.tools);
    ASSERT_EQ(shared.actions.size(), CAT().actions.size());
    for (std::size_t i = 0; i < shared.actions.size(); ++i) {
        EXPECT_EQ(shared.actions[i].label, CAT().actions[i].label);
        EXPECT_EQ(shared.actions[i].keywords_, CAT().actions[i].keywords_);
        EXPECT_EQ(shared.actions[i].hint_, CAT().actions[i].hint_);
    }
}

TEST(Catalogue, EveryEntryFollowsTheRulesOfItsTool) {
    ASSERT_EQ(CAT().actions.size(), CAT().offers.tools.size());
    for (std::size_t i = 0; i < CAT().actions.size(); ++i) {
        const auto& tool = *CAT().offers.tools[i];
        const auto& a = CAT().actions[i];
        EXPECT_EQ(a.keywords_.at(0), tool.name);
        EXPECT_EQ(a.boost, (3 - tool.priority()) * 4) << tool.name;
        EXPECT_EQ(a.group, family_text(static_cast<std::size_t>(tool.family())));
        // The hint is one line, cut after the description's first sentence.
        ASSERT_TRUE(a.hint_);
        EXPECT_EQ(a.hint_->find('\n'), std::string::npos) << tool.name;
        const auto stop = a.hint_->find(". ");
        EXPECT_EQ(stop, std::string::npos) << tool.name << ": " << *a.hint_;
        std::set<std::string> ids;
        for (const auto& t : a.terms_) EXPECT_TRUE(ids.insert(t.id).second) << tool.name;
    }
    // Catalogue order: document kind first, raw structure last.
    EXPECT_EQ(CAT().actions.front().group, "Document kind");
    EXPECT_EQ(CAT().actions.back().group, "Raw");
}

TEST(Catalogue, SuggestedEntriesComeFirstWithTheirReasons) {
    const std::size_t n = CAT().actions.size();
    const auto offer = CAT().offer({{"first", 5}, {"outside", n + 3}, {"second", 2}, {"again", 5}});
    ASSERT_EQ(offer.actions.size(), n + 1);
    EXPECT_EQ(offer.order[0], 5u);
    EXPECT_EQ(offer.actions[0].reason_, "first");
    EXPECT_EQ(offer.order[1], 2u);
    EXPECT_EQ(offer.actions[1].reason_, "second");
    EXPECT_EQ(offer.order[2], 5u);
    EXPECT_EQ(offer.actions[2].reason_, "again");
    // The rest in catalogue order, without reasons.
    std::vector<std::size_t> rest(offer.order.begin() + 3, offer.order.end());
    std::vector<std::size_t> expected;
    for (std::size_t i = 0; i < n; ++i)
        if (i != 5 && i != 2) expected.push_back(i);
    EXPECT_EQ(rest, expected);
    for (std::size_t r = 3; r < offer.actions.size(); ++r) EXPECT_FALSE(offer.actions[r].reason_);
    // Without suggestions the offer is the catalogue.
    EXPECT_EQ(CAT().offer({}).actions.size(), n);
}

}  // namespace
