#include <tovik_einvoice_helpertexts/lookup.hpp>

#include <tovik_format_en16931/term_meta.hpp>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace tovik_einvoice_helpertexts;
namespace meta = tovik_format_en16931::term_meta;

struct Expected {
    std::string id;
    std::string_view label_en;
    std::string_view label_de;
    std::string parent;
    std::optional<std::string_view> type;
};

void collect(const meta::GroupMeta& group, const std::string& parent, std::vector<Expected>& out) {
    const std::string id = group.id.empty() ? "ROOT" : std::string(group.id);
    out.push_back({id, group.name_en, group.name_de, parent, std::nullopt});
    for (const auto& child : group.children) {
        if (child.term) {
            out.push_back({std::string(child.term->id), child.term->name_en, child.term->name_de,
                           id, meta::to_string(child.term->semantic)});
        } else {
            collect(child.group(), id, out);
        }
    }
}

TEST(Fields, EveryTermAndGroupOfTheModelInBothLanguages) {
    std::vector<Expected> expected;
    collect(meta::root(), "", expected);
    EXPECT_EQ(expected.size(), 213u);
    EXPECT_EQ(fields::FIELDS.size(), expected.size());
    for (const auto& e : expected) {
        const auto de = field(e.id, Lang::German);
        const auto en = field(e.id, Lang::English);
        ASSERT_TRUE(de && en) << e.id;
        EXPECT_EQ(de->label, e.label_de) << e.id;
        EXPECT_EQ(en->label, e.label_en) << e.id;
        EXPECT_EQ(en->id, e.id);
        if (e.id != "ROOT") {
            EXPECT_EQ(en->parent, e.parent) << e.id;
        }
        EXPECT_EQ(en->data_type, e.type) << e.id;
        for (const auto* f : {&*de, &*en}) {
            EXPECT_FALSE(f->what.empty()) << e.id;
            EXPECT_FALSE(f->why.empty()) << e.id;
        }
        EXPECT_NE(de->what, en->what) << e.id;
        for (const auto rule : en->rules) {
            EXPECT_TRUE(std::ranges::binary_search(data::RULES, rule)) << e.id << " " << rule;
        }
    }
}

TEST(Fields, RuleListsAgreeWithTheRuleRecords) {
    // A field lists a rule exactly when one of that rule's records names it.
    std::size_t checked = 0;
    for (const auto& entry : data::INDEX) {
        if (entry.text == data::NO_TEXT) continue;
        const auto rule = data::RULES[entry.rule];
        for (const auto term : data::TEXTS[entry.text].terms) {
            const auto f = field(term, Lang::English);
            ASSERT_TRUE(f) << term;
            EXPECT_TRUE(std::ranges::find(f->rules, rule) != f->rules.end()) << term << " " << rule;
            ++checked;
        }
    }
    EXPECT_GT(checked, 0u);
}

TEST(Fields, LookupCases) {
    struct Case {
        std::string_view id;
        Lang lang;
        std::optional<std::string_view> label;
    };
    const Case cases[] = {
        {"BT-1", Lang::English, "Invoice number"},
        {"BT-1", Lang::German, "Rechnungsnummer"},
        {"BG-4", Lang::English, "Seller"},
        {"BT-61-1", Lang::English, "Payee legal registration scheme identifier"},
        {"ROOT", Lang::German, "Rechnung"},
        {"BT-999", Lang::English, std::nullopt},
        {"bt-1", Lang::English, std::nullopt},
        {"", Lang::German, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto f = field(c.id, c.lang);
        ASSERT_EQ(f.has_value(), c.label.has_value()) << c.id;
        if (f) {
            EXPECT_EQ(f->label, *c.label) << c.id;
        }
    }
    // Notes come in the asked language with their marker.
    const auto bt10 = field("BT-10", Lang::German);
    ASSERT_TRUE(bt10);
    ASSERT_FALSE(bt10->notes.empty());
    EXPECT_EQ(bt10->notes.front().marker, "XRechnung");
    EXPECT_EQ(bt10->notes.front().text, "In einer XRechnung Pflicht.");
    const auto bt30 = field("BT-30", Lang::English);
    ASSERT_TRUE(bt30);
    ASSERT_EQ(bt30->notes.size(), 1u);
    EXPECT_EQ(bt30->notes.front().marker, "France");
    EXPECT_TRUE(field("BT-1", Lang::English)->notes.empty());

    const auto bt5 = field("BT-5", Lang::English);
    ASSERT_TRUE(bt5);
    EXPECT_EQ(bt5->code_list, "ISO4217");
    EXPECT_EQ(bt5->parent, "ROOT");
}

}  // namespace
