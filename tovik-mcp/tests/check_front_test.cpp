// Edits sent over MCP are checked against the validation front, installed for
// these tests as the programs install it at start-up: a command that breaks a
// rule is refused with the rule named and leaves the text as it was; a raw
// write is carried out and lists what it broke.

#include <gtest/gtest.h>

#include <string>

#include <tovik_validation_verify/verify.hpp>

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

}  // namespace
