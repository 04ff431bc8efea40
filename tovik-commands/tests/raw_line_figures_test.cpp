// A raw edit of a figure a line's net amount is worked out from carries the
// line net amount along, and the totals follow it.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <tovik_commands/meta.hpp>
#include <tovik_formats.hpp>

#include "support.hpp"

namespace {

using namespace tovik_commands::meta;
using commands_test::meta;
using Json = nlohmann::ordered_json;

std::string line_net(const std::string& text, std::size_t at) {
    auto read = tovik_formats::read(text);
    if (!read || at >= read->invoice.lines.size() || !read->invoice.lines[at].net_amount)
        return "(none)";
    return read->invoice.lines[at].net_amount->text;
}

std::string total_without_vat(const std::string& text) {
    auto read = tovik_formats::read(text);
    if (!read || !read->invoice.totals || !read->invoice.totals->total_without_vat) return "(none)";
    return read->invoice.totals->total_without_vat->text;
}

std::string sum_of_lines(const std::string& text) {
    auto read = tovik_formats::read(text);
    if (!read || !read->invoice.totals || !read->invoice.totals->line_net_total) return "(none)";
    return read->invoice.totals->line_net_total->text;
}

Applied set_field(const std::string& text, std::string_view key, std::string_view value) {
    auto applied =
        tovik_commands::meta::apply(text, meta("set_field", Json{{"key", key}, {"text", value}}));
    if (!applied) {
        ADD_FAILURE() << key << " = " << value << ": " << applied.error().message();
        return Applied{text, {}, {}};
    }
    return std::move(*applied);
}

// Where the worked-out net amount stands among the steps: after the given
// value, before the totals.
void expect_implied_before_totals(const Effect& effect) {
    auto implied = std::find_if(effect.steps.begin(), effect.steps.end(), [](const Step& s) {
        return s.subject == Subject::implied("BT-131");
    });
    ASSERT_NE(implied, effect.steps.end());
    EXPECT_EQ(effect.steps.front().subject.kind, Subject::Kind::Given);
    for (auto s = effect.steps.begin(); s != implied; ++s)
        EXPECT_NE(s->subject.kind, Subject::Kind::Rule);
}

// Line 1 of the small invoices: 2 × 10.00 less an allowance of 5.00 = 15.00;
// line 2 is 0.50, so the sum of the lines is line 1 + 0.50.
TEST(RawLineFigures, EachInputTermCarriesTheLineNetAmount) {
    struct Case {
        const char* key;
        const char* text;
        const char* net;
        const char* sum;
    };
    const Case cases[] = {
        {"/BG-25[0]/BT-129", "3", "25.00", "25.50"},
        {"/BG-25[0]/BG-29/BT-146", "12", "19.00", "19.50"},
        {"/BG-25[0]/BG-29/BT-149", "2", "5.00", "5.50"},
        {"/BG-25[0]/BG-27[0]/BT-136", "2.5", "17.50", "18.00"},
        // With a charge of 1.25 added first the line stands at 16.25.
        {"/BG-25[0]/BG-28[0]/BT-141", "3", "18.00", "18.50"},
    };
    for (std::string_view syntax : {"ubl", "cii"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(syntax) + " " + c.key);
            std::string text = commands_test::small(syntax);
            const bool charge = std::string_view(c.key).find("BG-28") != std::string_view::npos;
            if (charge)
                text = commands_test::applied(
                    text, "add_line_charge",
                    R"({"line": "1", "amount": "1.25", "reason": "Packing"})");
            ASSERT_EQ(line_net(text, 0), charge ? "16.25" : "15.00");
            auto applied = set_field(text, c.key, c.text);
            EXPECT_EQ(line_net(applied.text, 0), c.net);
            EXPECT_EQ(sum_of_lines(applied.text), c.sum);
            EXPECT_TRUE(applied.effect.notes.empty());
            expect_implied_before_totals(applied.effect);
        }
    }
}

// The gross price does not enter the net amount: the line stands as it was,
// and nothing is written for it.
TEST(RawLineFigures, GrossPriceLeavesARightAmountAlone) {
    for (std::string_view syntax : {"ubl", "cii"}) {
        // A UBL gross price stands beside a price discount, which the typed
        // action writes first; CII takes a gross price alone.
        const std::string text =
            syntax == "ubl" ? commands_test::applied(
                                  commands_test::small(syntax), "set_line_price",
                                  R"({"line": "1", "net_price": "10.00", "gross_price": "12.00"})")
                            : commands_test::small(syntax);
        auto applied = set_field(text, "/BG-25[0]/BG-29/BT-148", "13.00");
        EXPECT_EQ(line_net(applied.text, 0), "15.00") << syntax;
        EXPECT_TRUE(
            std::none_of(applied.effect.steps.begin(), applied.effect.steps.end(),
                         [](const Step& s) { return s.subject == Subject::implied("BT-131"); }))
            << syntax;
        EXPECT_TRUE(applied.effect.notes.empty()) << syntax;
    }
}

// The published samples: line 1 is 2 × 9.95 = 19.90, the lines sum to 229.60.
TEST(RawLineFigures, QuantityOfASampleLineMovesTheTotals) {
    for (const std::string& text : {commands_test::ubl_sample(), commands_test::cii_sample()}) {
        auto applied = set_field(text, "/BG-25[0]/BT-129", "3");
        EXPECT_EQ(line_net(applied.text, 0), "29.85");
        EXPECT_EQ(sum_of_lines(applied.text), "239.55");
        EXPECT_EQ(total_without_vat(applied.text), "239.55");
        EXPECT_TRUE(applied.effect.broken.empty());
        expect_implied_before_totals(applied.effect);
    }
}

// A line whose figures give no amount keeps it, and the effect says why.
TEST(RawLineFigures, ALineThatCannotBeWorkedOutKeepsItsAmount) {
    struct Case {
        const char* key;
        const char* text;
        const char* note;
    };
    const Case cases[] = {
        // Line 1 without its price element.
        {"/BG-25[0]/BT-129", "3", "line 1 keeps its stated net amount: BT-146 is missing"},
        {"/BG-25[0]/BT-129", "three",
         "line 1 keeps its stated net amount: BT-129 is not a number: \"three\""},
        {"/BG-25[0]/BG-27[0]/BT-136", "x",
         "line 1 keeps its stated net amount: BT-136 is not a number: \"x\""},
        {"/BG-25[0]/BG-29/BT-149", "2.5",
         "line 1 keeps its stated net amount: the price per base quantity is not worked out "
         "here"},
    };
    for (std::string_view syntax : {"ubl", "cii"}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(syntax) + " " + c.key + " = " + c.text);
            std::string text = commands_test::small(syntax);
            if (std::string_view(c.note).ends_with("BT-146 is missing")) {
                const std::string open = syntax == "ubl" ? "<cac:Price>" : "<ram:NetPrice";
                const std::string close =
                    syntax == "ubl" ? "</cac:Price>" : "</ram:NetPriceProductTradePrice>";
                const auto from = text.find(open);
                text.erase(from, text.find(close, from) + close.size() - from);
            }
            auto applied = set_field(text, c.key, c.text);
            EXPECT_EQ(line_net(applied.text, 0), "15.00");
            ASSERT_EQ(applied.effect.notes.size(), 1u);
            EXPECT_EQ(applied.effect.notes[0], c.note);
        }
    }
}

// A field outside the line figures leaves the line amounts as stated, even a
// stale one: only what was changed is followed up.
TEST(RawLineFigures, OtherFieldsDoNotTouchLineAmounts) {
    const std::string text = commands_test::small("ubl");
    auto applied = set_field(text, "/BG-25[0]/BT-130", "H87");
    EXPECT_TRUE(
        std::none_of(applied.effect.steps.begin(), applied.effect.steps.end(),
                     [](const Step& s) { return s.subject == Subject::implied("BT-131"); }));
    EXPECT_TRUE(applied.effect.notes.empty());
}

}  // namespace
