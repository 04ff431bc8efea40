// The layout table and its queries.

#include <tovik_document_view_form/layout.hpp>

#include "fixture.hpp"

namespace {

using namespace tovik_document_view_form::layout;

TEST(Layout, OneShapePerGroup) {
    const auto shapes = all();
    ASSERT_EQ(shapes.size(), 33u);
    EXPECT_EQ(shapes[0].group, "");
    EXPECT_EQ(shapes[32].group, "BG-32");
    const GroupLayout* totals = of("BG-22");
    ASSERT_NE(totals, nullptr);
    ASSERT_EQ(totals->kind, GroupLayout::Kind::Sum);
    ASSERT_EQ(totals->sums.size(), 10u);
    EXPECT_EQ(totals->sums[1].sign, "\xE2\x88\x92");
    EXPECT_EQ(totals->sums[9].term, "BT-115");
    EXPECT_EQ(totals->sums[9].emphasis, 2);
    const GroupLayout* lines = of("BG-25");
    ASSERT_NE(lines, nullptr);
    ASSERT_EQ(lines->columns.size(), 7u);
    EXPECT_EQ(lines->columns[4].label, "Unit price");
    EXPECT_EQ(lines->columns[4].width, 120);
    EXPECT_EQ(lines->items.front().kind, LayoutItem::Kind::Heading);
    EXPECT_EQ(lines->items.front().text, "Line");
    const GroupLayout* seller = of("BG-4");
    ASSERT_EQ(seller->items[3].cells.size(), 2u);
    EXPECT_EQ(seller->items[3].cells[0].term, "BT-31");
    EXPECT_EQ(seller->items[4].cells[1].companion, "BT-29-1");
    EXPECT_EQ(of("BG-99"), nullptr);
}

TEST(Layout, CellSizes) {
    struct Case {
        WidthClass w;
        float basis, grow, max;
    };
    const Case cases[] = {{WidthClass::Wide, 260, 2.6f, 572},
                          {WidthClass::Half, 190, 1.9f, 280},
                          {WidthClass::Third, 150, 1.5f, 548.0f / 3},
                          {WidthClass::Narrow, 130, 1.3f, 134}};
    for (const auto& c : cases) {
        const auto s = size_of(c.w);
        EXPECT_FLOAT_EQ(s.basis, c.basis);
        EXPECT_FLOAT_EQ(s.grow, c.grow);
        EXPECT_FLOAT_EQ(s.max_width, c.max);
    }
}

TEST(Layout, IsProse) {
    struct Case {
        const char* id;
        bool prose;
    };
    const Case cases[] = {{"BT-22", true},   {"BT-20", true},  {"BT-154", true}, {"BT-127", true},
                          {"BT-123", false}, {"BT-12", false}, {"BT-2", false},  {"bt-22", false}};
    for (const auto& c : cases) EXPECT_EQ(is_prose(c.id), c.prose) << c.id;
}

TEST(Layout, UnplacedTermsAndGroups) {
    const auto m = fixture::model(fixture::ubl1());
    const auto& seller = m.root.groups[3];
    ASSERT_EQ(seller.meta->id, "BG-4");
    // Every own term of the seller is placed, the scheme identifiers as
    // companions; so are its subgroups.
    EXPECT_TRUE(unplaced_terms(seller, *of("BG-4")).empty());
    EXPECT_TRUE(unplaced_groups(seller, *of("BG-4")).empty());
    const auto& line = m.root.groups.back();
    EXPECT_TRUE(unplaced_groups(line, *of("BG-25")).empty());
    EXPECT_TRUE(unplaced_terms(line, *of("BG-25")).empty());
    EXPECT_TRUE(unplaced_groups(m.root, *of("")).empty());

    // The seller laid out as a buyer: its own terms and its address and
    // contact groups, each id once, are not placed.
    auto doubled = seller;
    doubled.groups.push_back(doubled.groups.front());
    const auto terms = unplaced_terms(doubled, *of("BG-9"));
    EXPECT_EQ(terms.size(), doubled.fields.size());
    const auto groups = unplaced_groups(doubled, *of("BG-9"));
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0], "BG-5");
    EXPECT_EQ(groups[1], "BG-6");
}

}  // namespace
