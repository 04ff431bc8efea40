#include <morvelpdf_core/invoice.hpp>

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

namespace {

using morvelpdf_core::Invoice;
using morvelpdf_core::LineItem;
using morvelpdf_core::Party;

LineItem item(double quantity, std::int64_t price) {
    LineItem out;
    out.quantity = quantity;
    out.unit_price = price;
    return out;
}

TEST(PrintModel, PositionAmountRoundsAwayFromZeroAndSaturates) {
    constexpr auto MAX = std::numeric_limits<std::int64_t>::max();
    constexpr auto MIN = std::numeric_limits<std::int64_t>::min();
    struct Case {
        double quantity;
        std::int64_t price;
        std::int64_t amount;
    };
    const Case cases[] = {
        {2.5, 399, 998},  {2.5, -399, -998}, {0, 1234, 0},  {std::nan(""), 100, 0},
        {1e30, 100, MAX}, {-1e30, 100, MIN}, {1, MAX, MAX}, {3, 0, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(item(c.quantity, c.price).computed_amount(), c.amount)
            << c.quantity << " " << c.price;
}

TEST(PrintModel, StatedLineAmountWinsOverTheComputedOne) {
    auto line = item(3, 333);
    EXPECT_EQ(line.amount(), 999);
    line.line_amount = 1000;
    EXPECT_EQ(line.amount(), 1000);
    EXPECT_EQ(line.computed_amount(), 999);
}

TEST(PrintModel, SumsOfTheInvoice) {
    Invoice empty;
    empty.tax_rate = 19;
    EXPECT_EQ(empty.subtotal_cents(), 0);
    EXPECT_EQ(empty.tax_cents(), 0);
    EXPECT_EQ(empty.total_cents(), 0);

    Invoice invoice;
    invoice.tax_rate = 19;
    invoice.items = {item(1, 1000), item(1, 5)};
    EXPECT_EQ(invoice.subtotal_cents(), 1005);
    EXPECT_EQ(invoice.tax_cents(), 191);  // 190.95
    EXPECT_EQ(invoice.total_cents(), 1196);
}

TEST(PrintModel, AddressOnOneLine) {
    EXPECT_EQ(Party{}.address_oneline(), "");
    Party party;
    party.address = {"Hauptstr. 1", "10115 Berlin"};
    EXPECT_EQ(party.address_oneline(), "Hauptstr. 1, 10115 Berlin");
}

}  // namespace
