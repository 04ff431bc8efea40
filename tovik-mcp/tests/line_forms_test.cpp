// The instances of one term collected a batch of lines at a time are those of
// the whole form: the same keys, paths, values and order.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include <tovik_format_en16931/form.hpp>
#include <tovik_formats.hpp>

#include "tools/read.hpp"
#include "tools_fixture.hpp"

namespace {

namespace read = tovik_mcp::tools::read;

// The sample with its lines repeated `times` over, so that the lines reach
// past the first batch and into a partly filled last one.
std::string repeated_lines(std::string text, std::string_view open, std::string_view close,
                           int times) {
    const auto from = text.find(open);
    const auto to = text.rfind(close);
    if (from == std::string::npos || to == std::string::npos) return {};
    const auto end = to + close.size();
    const std::string block = text.substr(from, end - from);
    std::string lines;
    for (int i = 0; i < times; ++i) lines += block;
    text.replace(from, end - from, lines);
    return text;
}

void expect_as_the_whole_form(const std::string& text,
                              const tovik_format_en16931::form::FormGroup& whole,
                              std::string_view term) {
    std::vector<read::Occurrence> expected;
    read::collect(whole, true, term, expected);
    ASSERT_FALSE(expected.empty());

    auto batched_read = tovik_formats::read(text);
    ASSERT_TRUE(batched_read);
    const auto batched =
        read::instances(std::move(batched_read->invoice), batched_read->binding, term);
    ASSERT_EQ(batched.size(), expected.size()) << term;
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << term << " instance " << i);
        EXPECT_EQ(batched[i].key, expected[i].key);
        EXPECT_EQ(batched[i].path, expected[i].path);
        EXPECT_EQ(batched[i].values, expected[i].values);
        EXPECT_EQ(batched[i].present, expected[i].present);
    }
}

TEST(LineForms, ManyLinesGiveTheInstancesOfTheWholeForm) {
    const std::string samples = std::string(TOVIK_ARTEFACTS_DIR) + "/samples/cen-en16931/";
    struct Case {
        std::string text;
        std::string_view syntax;
    };
    // Five lines, some with allowances, 2,105 lines in all.
    const Case cases[] = {
        {repeated_lines(tools_fixture::slurp(samples + "ubl/examples/ubl-tc434-example2.xml"),
                        "<cac:InvoiceLine>", "</cac:InvoiceLine>", 421),
         "ubl-invoice"},
        {repeated_lines(tools_fixture::slurp(samples + "cii/examples/CII_example2.xml"),
                        "<ram:IncludedSupplyChainTradeLineItem>",
                        "</ram:IncludedSupplyChainTradeLineItem>", 421),
         "cii"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.syntax);
        const auto read = tovik_formats::read(c.text);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->binding.id(), c.syntax);
        EXPECT_EQ(read->invoice.lines.size(), 2'105U);
        // A line's own term, a term of a line's allowances, one of a line's
        // item nested a level deeper, and terms of the document itself.
        const auto whole =
            tovik_format_en16931::form::FormGroup::build(read->invoice, read->binding);
        for (std::string_view term : {"BT-126", "BT-136", "BT-153", "BT-1", "BT-92", "BT-116"})
            expect_as_the_whole_form(c.text, whole, term);
    }
}

}  // namespace
