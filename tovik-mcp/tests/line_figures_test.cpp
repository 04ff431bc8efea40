// A quantity changed by key over MCP carries the line net amount and the
// totals along, and the document stays valid.

#include <gtest/gtest.h>

#include <string>

#include <tovik_formats.hpp>
#include <tovik_validation_verify/verify.hpp>

#include "tools_fixture.hpp"

namespace {

using tools_fixture::slurp;
using tools_fixture::ToolCalls;
using tovik_mcp::root::Roots;
using tovik_mcp::session::Session;

class LineFiguresFront : public ::testing::Environment {
  public:
    void SetUp() override { tovik_validation_verify::install(); }
};

[[maybe_unused]] const auto* const LINE_FIGURES_FRONT =
    ::testing::AddGlobalTestEnvironment(new LineFiguresFront);

struct LineFigures : ToolCalls {
    Session session{{}, {}, Roots::unrestricted(), nullptr};
    Session& called() override { return session; }
};

TEST_F(LineFigures, SetFieldOnTheQuantityMovesTheLineAndTheTotals) {
    const std::string samples = std::string(TOVIK_ARTEFACTS_DIR) + "/samples/cen-en16931/";
    for (const char* file :
         {"ubl/examples/ubl-tc434-example1.xml", "cii/examples/CII_example1.xml"}) {
        SCOPED_TRACE(file);
        session.documents.clear();
        ok("open_document", {{"xml", slurp(samples + file)}, {"name", "d"}});
        const std::string answer =
            ok("set_field", {{"document", "d"}, {"key", "/BG-25[0]/BT-129"}, {"text", "3"}}).text;
        EXPECT_NE(answer.find("worked out BT-131"), std::string::npos) << answer;
        EXPECT_NE(answer.find("Check: valid."), std::string::npos) << answer;
        auto read = tovik_formats::read(ok("read_document_xml", {{"document", "d"}}).text);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->invoice.lines[0].net_amount->text, "29.85");
        EXPECT_EQ(read->invoice.totals->line_net_total->text, "239.55");

        // A price that is no number leaves the amount as stated, and says so.
        const std::string kept =
            ok("set_field", {{"document", "d"}, {"key", "/BG-25[0]/BG-29/BT-146"}, {"text", "abc"}})
                .text;
        EXPECT_NE(kept.find("\n\nLeft as stated\n  line 1 keeps its stated net amount: BT-146 "
                            "is not a number: \"abc\""),
                  std::string::npos)
            << kept;
    }
}

}  // namespace

namespace {

// A quantity the decimal type cannot hold as written is refused over MCP,
// and the document keeps its line as it was.
TEST_F(LineFigures, AQuantityIsTakenAsWrittenOrRefused) {
    const std::string samples = std::string(TOVIK_ARTEFACTS_DIR) + "/samples/cen-en16931/";
    ok("open_document",
       {{"xml", slurp(samples + "ubl/examples/ubl-tc434-example1.xml")}, {"name", "d"}});
    const std::string before = ok("read_document_xml", {{"document", "d"}}).text;
    struct Case {
        tovik_mcp::tools::Json quantity;
        const char* refusal;
    };
    const Case cases[] = {
        {"1_000", "BT-129 is not a number: \"1_000\""},
        {"1e3", "BT-129 is not a decimal number: write it without an exponent (\"1e3\")"},
        {1e308, "BT-129 is too large to work out: "},
        {"0.000000000000000000000000000001",
         "BT-129 has more than 28 decimals: \"0.000000000000000000000000000001\""},
        {"79228162514264337593543950336",
         "BT-129 is too large to work out: 79228162514264337593543950336"},
        {"1000000000000.5", "BT-129 is too large to work out: 1000000000000.50"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quantity.dump());
        const std::string refusal = refused(
            "set_line_quantity", {{"document", "d"}, {"line", "1"}, {"quantity", c.quantity}});
        EXPECT_NE(refusal.find(c.refusal), std::string::npos) << refusal;
        EXPECT_EQ(ok("read_document_xml", {{"document", "d"}}).text, before);
    }
    ok("set_line_quantity", {{"document", "d"}, {"line", "1"}, {"quantity", "+3.50"}}).text;
    auto read = tovik_formats::read(ok("read_document_xml", {{"document", "d"}}).text);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->invoice.lines[0].quantity->text, "3.50");
    ok("set_line_quantity", {{"document", "d"}, {"line", "1"}, {"quantity", "-0.0"}}).text;
    auto zero = tovik_formats::read(ok("read_document_xml", {{"document", "d"}}).text);
    ASSERT_TRUE(zero);
    // A zero is written without a sign.
    EXPECT_EQ(zero->invoice.lines[0].quantity->text, "0.0");
}

}  // namespace
