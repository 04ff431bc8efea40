// Edits sent over MCP are checked against the validation front, installed for
// these tests as the programs install it at start-up: a command that breaks a
// rule is refused with the rule named and leaves the text as it was; a raw
// write is carried out and lists what it broke.

#include <gtest/gtest.h>

#include <string>

#include <tovik_validation_verify/verify.hpp>

#include "check.hpp"
#include "tools_fixture.hpp"

namespace {

using tools_fixture::slurp;
using tools_fixture::ToolCalls;
using tovik_mcp::root::Roots;
using tovik_mcp::session::Session;

class FrontEverywhere : public ::testing::Environment {
  public:
    void SetUp() override { tovik_validation_verify::install(); }
};

[[maybe_unused]] const auto* const ENVIRONMENT =
    ::testing::AddGlobalTestEnvironment(new FrontEverywhere);

struct CheckedEdits : ToolCalls {
    Session session{{}, {}, Roots::unrestricted(), nullptr};
    Session& called() override { return session; }
};

TEST_F(CheckedEdits, ACommandThatBreaksARuleIsRefusedWithTheRuleNamed) {
    const std::string text = slurp(std::string(TOVIK_ARTEFACTS_DIR) +
                                   "/samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    ok("open_document", {{"xml", text}, {"name", "u"}});
    const std::string refusal = refused(
        "set_line_vat", {{"document", "u"}, {"line", "1"}, {"category_code", "E"}, {"rate", "0"}});
    EXPECT_NE(refusal.find("BR-E-10"), std::string::npos) << refusal;
    EXPECT_EQ(ok("read_document_xml", {{"document", "u"}}).text, text);

    const std::string raw =
        ok("set_field", {{"document", "u"}, {"key", "/BT-5"}, {"text", "ZZZ"}}).text;
    EXPECT_NE(raw.find("Broken, and written anyway"), std::string::npos) << raw;
    EXPECT_NE(ok("read_document_xml", {{"document", "u"}}).text.find(">ZZZ<"), std::string::npos);
}

// The check line under an edit's answer reads the run of the thread's front,
// which the edit's own check has usually made already, and says what the
// whole validator would say of the same text.
TEST(CheckLine, ReadsTheThreadsFrontAndSaysWhatTheWholeValidatorSays) {
    const std::string sample = slurp(std::string(TOVIK_ARTEFACTS_DIR) +
                                     "/samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    std::string wrong_total = sample;
    const std::string payable = "<cbc:PayableAmount currencyID=\"EUR\">";
    const auto at = wrong_total.find(payable);
    ASSERT_NE(at, std::string::npos);
    wrong_total.insert(at + payable.size(), "9");
    struct Row {
        const char* name;
        std::string text;
        const char* verdict_starts;
    };
    // Texts no other test hands the front (it remembers its last three).
    const std::string mark = "<!-- check line -->";
    const Row rows[] = {
        {"valid", sample + mark, "Check: valid."},
        {"wrong total", wrong_total + mark, "Check: 1 error."},
        {"no invoice", "<a/>" + mark, "Check: unknown"},
        // The parser's errors.
        {"truncated", sample.substr(0, sample.size() / 2) + mark, "Check: "},
    };
    auto* front = tovik_validation_verify::thread_front();
    ASSERT_NE(front, nullptr);
    for (const Row& row : rows) {
        const tovik_mcp::session::Open open{"d", tovik_commands::history::History(row.text),
                                            std::make_shared<const std::string>(row.text),
                                            std::nullopt, std::nullopt};
        const std::uint64_t runs = front->runs();
        const std::string line = tovik_mcp::check::line(open);
        EXPECT_EQ(front->runs(), runs + 1) << row.name << ": the front judged the text";
        EXPECT_EQ(line, tovik_mcp::check::verdict(tovik_mcp::check::with_engine(row.text)))
            << row.name;
        EXPECT_TRUE(line.starts_with(row.verdict_starts)) << row.name << ": " << line;
        // The edit's own check of the same text runs nothing again.
        front->validate_bytes(row.text);
        EXPECT_EQ(tovik_mcp::check::line(open), line) << row.name;
        EXPECT_EQ(front->runs(), runs + 1) << row.name;
    }
}

}  // namespace
