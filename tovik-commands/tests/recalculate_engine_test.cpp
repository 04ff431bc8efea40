// The recalculation engine on small invoices built in memory: what is
// derived, in which order, with which labels and formulas, and its failures.

#include <tovik_commands/recalculate.hpp>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using tovik_commands::CommandError;
using tovik_commands::Derived;
using tovik_commands::Recalculation;
using tovik_format_en16931::terms::OptValue;
using tovik_format_en16931::terms::invoice::Invoice;
using tovik_format_en16931::terms::lines::InvoiceLine;
using tovik_format_en16931::terms::lines::LineVatInformation;
using tovik_format_en16931::terms::totals::DocumentAllowance;
using tovik_format_en16931::terms::totals::DocumentCharge;
using tovik_format_en16931::terms::totals::DocumentTotals;
using tovik_format_en16931::terms::totals::VatBreakdown;

OptValue v(std::string text) {
    tovik_format_en16931::value::Value value;
    value.text = std::move(text);
    return value;
}

InvoiceLine line(std::string amount, OptValue code = std::nullopt, OptValue rate = std::nullopt) {
    InvoiceLine result;
    result.net_amount = v(std::move(amount));
    if (code || rate) result.vat = LineVatInformation{std::move(code), std::move(rate)};
    return result;
}

VatBreakdown entry(OptValue code, OptValue rate, OptValue taxable = std::nullopt,
                   OptValue tax = std::nullopt) {
    VatBreakdown result;
    result.category_code = std::move(code);
    result.rate = std::move(rate);
    result.taxable_amount = std::move(taxable);
    result.tax_amount = std::move(tax);
    return result;
}

Recalculation run(const Invoice& invoice) {
    auto result = tovik_commands::recalculate::run(invoice);
    if (!result) {
        ADD_FAILURE() << result.error().message();
        return {};
    }
    return std::move(*result);
}

const Derived* find(const Recalculation& result, std::string_view key) {
    for (const auto& derived : result.derived)
        if (derived.key == key) return &derived;
    return nullptr;
}

std::vector<std::string> keys(const Recalculation& result) {
    std::vector<std::string> out;
    for (const auto& derived : result.derived) out.push_back(derived.key);
    return out;
}

std::string value_at(const Recalculation& result, std::string_view key) {
    const Derived* derived = find(result, key);
    return derived ? derived->value : "<none>";
}

// The node of a derived amount; a failed lookup fails the test.
const calc_graph::graph::Node* node_of(const Recalculation& result, std::string_view key) {
    const Derived* derived = find(result, key);
    if (derived == nullptr || !result.graph.contains(derived->node)) {
        ADD_FAILURE() << "no node for " << key;
        return nullptr;
    }
    return &result.graph.nodes()[derived->node];
}

// Every node of the graph, one per line: id, label, formula, inputs, value.
std::string dump(const Recalculation& result) {
    std::string out;
    for (const auto& node : result.graph.nodes()) {
        out += "#" + std::to_string(node.id) + " " + node.label + " | " + node.formula + " |";
        for (auto input : node.inputs) out += " #" + std::to_string(input);
        out += " = " + node.value.to_string() + "\n";
    }
    for (const auto& derived : result.derived) {
        out += derived.key + " " + std::string(derived.rule) + " #" + std::to_string(derived.node) +
               " " + derived.value +
               (derived.stated ? " stated " + *derived.stated : std::string(" absent")) +
               (derived.differs() ? " write" : "") + "\n";
    }
    return out;
}

TEST(RecalculateEngine, GraphOfAStandardRatedInvoiceWithAllowanceChargeAndPrepayment) {
    Invoice invoice;
    invoice.lines.push_back(line("100.00", v("S"), v("19")));
    invoice.lines.push_back(line("0.05", v("S"), v("19")));
    invoice.lines.push_back(line("50", v("E")));
    DocumentAllowance allowance;
    allowance.amount = v("5");
    allowance.vat_category = v("S");
    allowance.vat_rate = v("19.00");
    invoice.allowances.push_back(allowance);
    DocumentCharge charge;
    charge.amount = v("10.00");
    charge.vat_category = v("S");
    charge.vat_rate = v("19");
    invoice.charges.push_back(charge);
    invoice.vat_breakdowns.push_back(entry(v("S"), v("19"), v("105.05"), v("19.96")));
    invoice.vat_breakdowns.push_back(entry(v("E"), v("0")));
    DocumentTotals totals;
    totals.line_net_total = v("150.05");
    totals.paid_amount = v("20");
    totals.rounding_amount = v("-0.01");
    invoice.totals = totals;

    const Recalculation result = run(invoice);
    EXPECT_EQ(
        dump(result),
        "#0 Line 1 · net amount | BT-131 as the document states it | = 100.00\n"
        "#1 Line 2 · net amount | BT-131 as the document states it | = 0.05\n"
        "#2 Line 3 · net amount | BT-131 as the document states it | = 50\n"
        "#3 BT-106 · sum of line net amounts | Σ BT-131 | #0 #1 #2 = 150.05\n"
        "#4 Allowance 1 · amount | BT-92 as the document states it | = 5\n"
        "#5 BT-107 · sum of allowances | Σ BT-92 | #4 = 5\n"
        "#6 Charge 1 · amount | BT-99 as the document states it | = 10.00\n"
        "#7 BT-108 · sum of charges | Σ BT-99 | #6 = 10.00\n"
        "#8 VAT S · lines and charges | Σ BT-131 + Σ BT-99 of this category | #0 #1 #6 = 110.05\n"
        "#9 BT-116 · taxable amount (S) | Σ BT-131 − Σ BT-92 + Σ BT-99 of this category | #8 #4 = "
        "105.05\n"
        "#10 VAT rate S | BT-119 = 19 % → factor 0.19 | = 0.19\n"
        "#11 BT-117 · tax amount, exact (S) | BT-116 × BT-119 / 100 | #9 #10 = 19.9595\n"
        "#12 BT-117 · tax amount (S) | to 2 decimals, half up | #11 = 19.96\n"
        "#13 BT-116 · taxable amount (E) | Σ BT-131 − Σ BT-92 + Σ BT-99 of this category | #2 = "
        "50\n"
        "#14 BT-117 · tax amount (E) | category E is not taxed, so the amount is 0 | = 0\n"
        "#15 lines less allowances | BT-106 − BT-107 | #3 #5 = 145.05\n"
        "#16 BT-109 · total amount without VAT | BT-106 − BT-107 + BT-108 | #15 #7 = 155.05\n"
        "#17 BT-110 · total VAT amount | Σ BT-117 | #12 #14 = 19.96\n"
        "#18 BT-112 · total amount with VAT | BT-109 + BT-110 | #16 #17 = 175.01\n"
        "#19 BT-113 · paid amount | BT-113 as the document states it | = 20\n"
        "#20 BT-114 · rounding amount | BT-114 as the document states it | = -0.01\n"
        "#21 total with VAT less the paid amount | BT-112 − BT-113 | #18 #19 = 155.01\n"
        "#22 BT-115 · amount due for payment | BT-112 − BT-113 + BT-114 | #21 #20 = 155.00\n"
        "/BG-22/BT-106 BR-CO-10 #3 150.05 stated 150.05\n"
        "/BG-22/BT-107 BR-CO-11 #5 5.00 absent write\n"
        "/BG-22/BT-108 BR-CO-12 #7 10.00 absent write\n"
        "/BG-23[0]/BT-116 BR-S-08 #9 105.05 stated 105.05\n"
        "/BG-23[0]/BT-117 BR-S-09 #12 19.96 stated 19.96\n"
        "/BG-23[1]/BT-116 BR-E-08 #13 50.00 absent write\n"
        "/BG-23[1]/BT-117 BR-E-09 #14 0.00 absent write\n"
        "/BG-22/BT-109 BR-CO-13 #16 155.05 absent write\n"
        "/BG-22/BT-110 BR-CO-14 #17 19.96 absent write\n"
        "/BG-22/BT-112 BR-CO-15 #18 175.01 absent write\n"
        "/BG-22/BT-115 BR-CO-16 #22 155.00 absent write\n");
    for (const auto& derived : result.derived) {
        const bool required = derived.term == "BT-106" || derived.term == "BT-109" ||
                              derived.term == "BT-112" || derived.term == "BT-115" ||
                              derived.term == "BT-116" || derived.term == "BT-117";
        EXPECT_EQ(derived.always, required) << derived.key;
    }
}

TEST(RecalculateEngine, InvoiceWithoutLinesOrBreakdown) {
    Invoice invoice;
    const Recalculation result = run(invoice);
    EXPECT_EQ(keys(result), (std::vector<std::string>{"/BG-22/BT-106", "/BG-22/BT-107",
                                                      "/BG-22/BT-108", "/BG-22/BT-109"}));
    const auto* bt106 = node_of(result, "/BG-22/BT-106");
    ASSERT_NE(bt106, nullptr);
    EXPECT_EQ(bt106->formula, "nothing to add, counts as 0");
    EXPECT_EQ(bt106->label, "BT-106 · sum of line net amounts");
    // Required amounts are written even at zero, the others only when not zero.
    EXPECT_TRUE(find(result, "/BG-22/BT-106")->differs());
    EXPECT_FALSE(find(result, "/BG-22/BT-107")->differs());
    EXPECT_FALSE(find(result, "/BG-22/BT-108")->differs());
    EXPECT_TRUE(find(result, "/BG-22/BT-109")->differs());
    EXPECT_EQ(value_at(result, "/BG-22/BT-106"), "0.00");
}

TEST(RecalculateEngine, EntryWithoutKnownCategoryStopsTheVatTotals) {
    for (const OptValue& code : {OptValue{}, v(""), v("s"), v("XX")}) {
        Invoice invoice;
        invoice.lines.push_back(line("10", v("S"), v("19")));
        invoice.vat_breakdowns.push_back(entry(v("S"), v("19")));
        invoice.vat_breakdowns.push_back(entry(code, v("19")));
        const Recalculation result = run(invoice);
        EXPECT_EQ(keys(result), (std::vector<std::string>{"/BG-22/BT-106", "/BG-22/BT-107",
                                                          "/BG-22/BT-108", "/BG-23[0]/BT-116",
                                                          "/BG-23[0]/BT-117", "/BG-22/BT-109"}));
    }
}

struct BucketCase {
    const char* name;
    OptValue line_code, line_rate, entry_code, entry_rate;
    const char* taxable;
    const char* tax;
};

TEST(RecalculateEngine, WhichLinesAnEntryTakes) {
    const BucketCase cases[] = {
        {"same rate as number", v("S"), v("19.00"), v("S"), v("19"), "100.00", "19.00"},
        {"other standard rate", v("S"), v("7"), v("S"), v("19"), "0.00", "0.00"},
        {"exempt takes any rate", v("E"), v("5"), v("E"), v("0"), "100.00", "0.00"},
        {"zero rated with a rate is untaxed", v("Z"), v("5"), v("Z"), v("5"), "100.00", "0.00"},
        {"codes are compared exactly", v("s"), v("19"), v("S"), v("19"), "0.00", "0.00"},
        {"code trimmed on the line", v(" S "), v("19"), v("S"), v("19"), "100.00", "19.00"},
        {"absent rates count as 0", v("S"), std::nullopt, v("S"), v(""), "100.00", "0.00"},
        {"line without VAT group", std::nullopt, std::nullopt, v("S"), v("19"), "0.00", "0.00"},
        {"reverse charge", v("AE"), std::nullopt, v("AE"), std::nullopt, "100.00", "0.00"},
        {"IGIC is rated", v("L"), v("7"), v("L"), v("7"), "100.00", "7.00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Invoice invoice;
        invoice.lines.push_back(line("100.00", c.line_code, c.line_rate));
        invoice.vat_breakdowns.push_back(entry(c.entry_code, c.entry_rate));
        const Recalculation result = run(invoice);
        EXPECT_EQ(value_at(result, "/BG-23[0]/BT-116"), c.taxable);
        EXPECT_EQ(value_at(result, "/BG-23[0]/BT-117"), c.tax);
    }
}

TEST(RecalculateEngine, TaxRoundedHalfUpFromTheExactProduct) {
    Invoice invoice;
    invoice.lines.push_back(line("100.00", v("S"), v("19")));
    invoice.lines.push_back(line("0.05", v("S"), v("19")));
    invoice.vat_breakdowns.push_back(entry(v("S"), v("19")));
    const Recalculation result = run(invoice);
    EXPECT_EQ(value_at(result, "/BG-23[0]/BT-116"), "100.05");
    EXPECT_EQ(value_at(result, "/BG-23[0]/BT-117"), "19.01");
    const auto* tax = node_of(result, "/BG-23[0]/BT-117");
    ASSERT_NE(tax, nullptr);
    ASSERT_EQ(tax->inputs.size(), 1u);
    EXPECT_EQ(result.graph.nodes()[tax->inputs[0]].value.to_string(), "19.0095");
}

TEST(RecalculateEngine, StatedTaxWithinOneUnitStands) {
    struct Case {
        const char* stated;
        const char* value;
        bool differs;
        const char* label;
    };
    const Case cases[] = {
        {"19.00", "19.00", false, "taken from the document"},
        {"19.99", "19.99", false, "taken from the document"},
        {"18.01", "19.01", true, "BT-117 · tax amount (S)"},
        {"20.01", "19.01", true, "BT-117 · tax amount (S)"},
        {"19.010", "19.01", false, "BT-117 · tax amount (S)"},
        {"nineteen", "19.01", true, "BT-117 · tax amount (S)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stated);
        Invoice invoice;
        invoice.lines.push_back(line("100.05", v("S"), v("19")));
        invoice.vat_breakdowns.push_back(entry(v("S"), v("19"), std::nullopt, v(c.stated)));
        const Recalculation result = run(invoice);
        const Derived* tax = find(result, "/BG-23[0]/BT-117");
        ASSERT_NE(tax, nullptr);
        EXPECT_EQ(tax->value, c.value);
        EXPECT_EQ(tax->differs(), c.differs);
        const auto* node = node_of(result, "/BG-23[0]/BT-117");
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->label, c.label);
        if (std::string_view(c.label) == "taken from the document") {
            EXPECT_EQ(node->formula, "the calculation gives 19.01, tolerance 1");
        }
        // BT-110 adds up the amount that stands.
        EXPECT_EQ(value_at(result, "/BG-22/BT-110"), c.value);
    }
}

TEST(RecalculateEngine, StatedTaxStandsOnlyWhereTheCategoryIsAsBefore) {
    using tovik_commands::recalculate::Before;
    auto invoice_of = [](const char* amount, const char* rate, const char* tax) {
        Invoice invoice;
        invoice.lines.push_back(line(amount, v("S"), v(rate)));
        invoice.vat_breakdowns.push_back(entry(v("S"), v(rate), std::nullopt, v(tax)));
        return invoice;
    };
    const Invoice earlier = invoice_of("100.05", "19", "19.00");
    Invoice unreadable = earlier;
    unreadable.lines[0].net_amount = v("abc");
    struct Case {
        const char* name;
        Invoice after;
        Before before;
        const char* tax;
    };
    const Case cases[] = {
        {"taxable amount and rate as before", invoice_of("100.05", "19", "19.00"),
         Before::of(earlier), "19.00"},
        {"the same amount written otherwise", invoice_of("100.050", "19.0", "19.00"),
         Before::of(earlier), "19.00"},
        {"taxable amount changed", invoice_of("100.10", "19", "19.00"), Before::of(earlier),
         "19.02"},
        {"rate changed", invoice_of("100.05", "20", "20.00"), Before::of(earlier), "20.01"},
        {"every category counted as changed", invoice_of("100.05", "19", "19.00"),
         Before::changed(), "19.01"},
        {"the figures before could not be worked out", invoice_of("100.05", "19", "19.00"),
         Before::of(unreadable), "19.01"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = tovik_commands::recalculate::run(c.after, c.before);
        ASSERT_TRUE(result) << result.error().message();
        EXPECT_EQ(value_at(*result, "/BG-23[0]/BT-117"), c.tax);
        EXPECT_EQ(value_at(*result, "/BG-22/BT-110"), c.tax);
    }
}

TEST(RecalculateEngine, TwoEntriesOfTheSameCategoryAndRateTakeTheSameLines) {
    Invoice invoice;
    invoice.lines.push_back(line("40", v("S"), v("10")));
    invoice.vat_breakdowns.push_back(entry(v("S"), v("10")));
    invoice.vat_breakdowns.push_back(entry(v("S"), v("10.0")));
    const Recalculation result = run(invoice);
    EXPECT_EQ(value_at(result, "/BG-23[0]/BT-116"), "40.00");
    EXPECT_EQ(value_at(result, "/BG-23[1]/BT-116"), "40.00");
    EXPECT_EQ(value_at(result, "/BG-23[1]/BT-117"), "4.00");
    EXPECT_EQ(value_at(result, "/BG-22/BT-110"), "8.00");
    // The line is one node however many entries take it.
    std::size_t line_nodes = 0;
    for (const auto& node : result.graph.nodes()) line_nodes += node.label == "Line 1 · net amount";
    EXPECT_EQ(line_nodes, 1u);
}

TEST(RecalculateEngine, StatedTextsAreComparedAsNumbersAndCutToCents) {
    Invoice invoice;
    invoice.lines.push_back(line("10.005"));
    DocumentTotals totals;
    totals.line_net_total = v("10");
    totals.total_without_vat = v("ten");
    invoice.totals = totals;
    const Recalculation result = run(invoice);
    const Derived* bt106 = find(result, "/BG-22/BT-106");
    ASSERT_NE(bt106, nullptr);
    EXPECT_EQ(bt106->value, "10.00");
    EXPECT_EQ(result.graph.nodes()[bt106->node].value.to_string(), "10.005");
    EXPECT_FALSE(bt106->differs());
    EXPECT_TRUE(find(result, "/BG-22/BT-109")->differs());
}

TEST(RecalculateEngine, FiguresThatAreNoNumbersEndTheRun) {
    struct Case {
        const char* name;
        Invoice invoice;
        const char* message;
    };
    std::vector<Case> cases;
    {
        Invoice invoice;
        invoice.lines.push_back(line("12,50"));
        cases.push_back({"line amount", invoice, "BT-131 is not a number: \"12,50\""});
    }
    {
        Invoice invoice;
        invoice.lines.push_back(line("1", v("S"), v("19%")));
        invoice.vat_breakdowns.push_back(entry(v("S"), v("19")));
        cases.push_back({"line rate", invoice, "BT-152 is not a number: \"19%\""});
    }
    {
        Invoice invoice;
        DocumentCharge charge;
        charge.amount = v("1");
        charge.vat_category = v("S");
        charge.vat_rate = v("x");
        invoice.charges.push_back(charge);
        invoice.vat_breakdowns.push_back(entry(v("S"), v("19")));
        cases.push_back({"charge rate", invoice, "BT-152 is not a number: \"x\""});
    }
    {
        Invoice invoice;
        invoice.vat_breakdowns.push_back(entry(v("E"), v("zero")));
        cases.push_back({"entry rate", invoice, "BT-119 is not a number: \"zero\""});
    }
    {
        Invoice invoice;
        invoice.vat_breakdowns.push_back(entry(v("E"), v("0")));
        DocumentTotals totals;
        totals.paid_amount = v("--1");
        invoice.totals = totals;
        cases.push_back({"paid amount", invoice, "BT-113 is not a number: \"--1\""});
    }
    {
        Invoice invoice;
        invoice.lines.push_back(line("79228162514264337593543950335"));
        invoice.lines.push_back(line("79228162514264337593543950335"));
        cases.push_back({"overflow", invoice,
                         "the calculation failed: arithmetischer Überlauf in Operation 'sum'"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = tovik_commands::recalculate::run(c.invoice);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().message(), c.message);
    }
}

}  // namespace
