// Every way out the catalogue names for a refusal runs on the text the
// refusal left, and is not refused for the rule it was named for.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_commands/meta/registry/tool.hpp>
#include <tovik_formats.hpp>
#include <tovik_validation_verify/verify.hpp>

#include "tools_fixture.hpp"

namespace {

using namespace tovik_commands::meta;
using Json = nlohmann::ordered_json;
using tools_fixture::slurp;
using tools_fixture::ToolCalls;
using tovik_mcp::root::Roots;
using tovik_mcp::session::Session;

// The refusals are the after-change check's, with the front the programs
// install at start-up.
class WaysOutFront : public ::testing::Environment {
  public:
    void SetUp() override { tovik_validation_verify::install(); }
};

[[maybe_unused]] const auto* const WAYS_OUT_FRONT =
    ::testing::AddGlobalTestEnvironment(new WaysOutFront);

std::string cen_sample(std::string_view relative) {
    return slurp(std::string(TOVIK_ARTEFACTS_DIR) + "/samples/cen-en16931/" +
                 std::string(relative));
}
std::string ubl_sample() { return cen_sample("ubl/examples/ubl-tc434-example1.xml"); }
std::string cii_sample() { return cen_sample("cii/examples/CII_example1.xml"); }

Meta meta(std::string_view tool, Json arguments) {
    auto built = Meta::from_tool(tool, std::move(arguments));
    if (!built) {
        ADD_FAILURE() << tool << ": " << built.error().message();
        std::abort();
    }
    return std::move(*built);
}

// Whether a result is a refusal that broke the rule.
bool broke(const std::expected<Applied, MetaError>& result, std::string_view rule) {
    if (result) return false;
    const auto* broken = std::get_if<MetaError::Broken>(&result.error().value);
    if (broken == nullptr) return false;
    return std::any_of(broken->broken.begin(), broken->broken.end(),
                       [&](const verify::Broken& b) { return b.rule == rule; });
}

std::string shown(const std::expected<Applied, MetaError>& result) {
    return result ? std::string("applied") : result.error().message();
}

// One refusal of a catalogue way out: the text it was refused on, the
// refused call, and the call the way out names.
struct Refusal {
    std::string_view tool;
    std::string_view rule;
    std::string text;
    Json refused;
    std::string_view way_out_tool;
    Json way_out;
};

// Line 1 of the sample moved to each exempt category, without and with the
// breakdown's reason; and the same line put on the category in the text alone, where
// the rebuild of the breakdown is refused for the reason it cannot give.
std::vector<Refusal> refusals() {
    std::vector<Refusal> out;
    const std::pair<std::string_view, std::string_view> exempt[] = {{"BR-E-10", "E"},
                                                                    {"BR-AE-10", "AE"},
                                                                    {"BR-IC-10", "K"},
                                                                    {"BR-G-10", "G"},
                                                                    {"BR-O-10", "O"}};
    for (auto [rule, category] : exempt) {
        Json line{{"line", "1"}, {"category_code", category}};
        if (category != "O") line["rate"] = "0";
        Json way_out = line;
        way_out["exemption_reason"] = "Exempt under the law that applies";
        out.push_back({"set_line_vat", rule, ubl_sample(), line, "set_line_vat", way_out});

        // The category written into the text by hand: an edit by key opens
        // the breakdown entry as the typed action does.
        std::string by_hand = ubl_sample();
        const auto line_category =
            by_hand.find("<cbc:ID>S</cbc:ID>", by_hand.find("<cac:ClassifiedTaxCategory>"));
        by_hand.replace(line_category, std::string_view("<cbc:ID>S</cbc:ID>").size(),
                        "<cbc:ID>" + std::string(category) + "</cbc:ID>");
        out.push_back(
            {"rebuild_vat_breakdown", rule, by_hand, Json::object(), "set_line_vat", way_out});
    }
    return out;
}

TEST(WaysOut, EachNamedWayOutRunsWhereItsRefusalStopped) {
    const auto cases = refusals();
    for (const auto& way : tool::WAYS_OUT) {
        for (auto rule : way.rules) {
            SCOPED_TRACE(std::string(way.tool) + " " + std::string(rule));
            auto c = std::find_if(cases.begin(), cases.end(), [&](const Refusal& r) {
                return r.tool == way.tool && r.rule == rule;
            });
            ASSERT_NE(c, cases.end()) << "no refusal to try this way out on";
            ASSERT_EQ(tool::ways_out(way.tool, rule), std::vector<const tool::WayOut*>{&way});

            auto refused = tovik_commands::meta::apply(c->text, meta(c->tool, c->refused));
            ASSERT_TRUE(broke(refused, rule)) << shown(refused);
            auto taken = tovik_commands::meta::apply(c->text, meta(c->way_out_tool, c->way_out));
            EXPECT_FALSE(broke(taken, rule)) << shown(taken);
        }
    }
}

// The case the way out was made for: one line of the sample moved to "exempt
// from VAT" ends valid, the breakdown opened with the reason.
TEST(WaysOut, OneLineMovesToExemptWithItsReason) {
    const std::string text = ubl_sample();
    auto taken = tovik_commands::meta::apply(
        text, meta("set_line_vat", Json{{"line", "1"},
                                        {"category_code", "E"},
                                        {"rate", "0"},
                                        {"exemption_reason", "Exempt"}}));
    ASSERT_TRUE(taken) << taken.error().message();
    EXPECT_TRUE(verify::against(taken->text, verify::VALIDATOR()).empty());
    auto read = tovik_formats::read(taken->text);
    ASSERT_TRUE(read);
    const auto& entries = read->invoice.vat_breakdowns;
    auto exempt = std::find_if(entries.begin(), entries.end(), [](const auto& e) {
        return e.category_code && e.category_code->text == "E";
    });
    ASSERT_NE(exempt, entries.end());
    ASSERT_TRUE(exempt->exemption_reason);
    EXPECT_EQ(exempt->exemption_reason->text, "Exempt");
}

// The catalogue's fixes take no arguments; each runs on the published samples
// without being refused for a rule it is offered for.
TEST(WaysOut, EveryFixRunsWithoutBreakingItsRule) {
    std::map<const tool::Tool*, std::vector<std::string_view>> offered;
    for (const auto& t : tool::TOOLS)
        for (auto rule : t.fixes())
            for (const auto* fix : tool::fixes_for(rule)) offered[fix].push_back(rule);
    ASSERT_FALSE(offered.empty());
    for (const std::string& text : {ubl_sample(), cii_sample()}) {
        for (const auto& [fix, rules] : offered) {
            auto ready = fix->ready();
            ASSERT_TRUE(ready) << fix->name << " takes arguments";
            auto result = tovik_commands::meta::apply(text, *ready);
            for (auto rule : rules) EXPECT_FALSE(broke(result, rule)) << fix->name << " " << rule;
        }
    }
}

// Over MCP the refusal names the way out that runs, not the exemption
// reason of a breakdown the refused change would have opened; the named way
// out then applies and the document ends valid.
struct WaysOutOverMcp : ToolCalls {
    Session session{{}, {}, Roots::unrestricted(), nullptr};
    Session& called() override { return session; }
};

TEST_F(WaysOutOverMcp, TheRefusalOfAnExemptLineNamesACallThatRuns) {
    ok("open_document", {{"xml", ubl_sample()}, {"name", "u"}});
    const std::string refusal = refused(
        "set_line_vat", {{"document", "u"}, {"line", "1"}, {"category_code", "E"}, {"rate", "0"}});
    EXPECT_NE(refusal.find("BR-E-10"), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("\n  → `set_line_vat` again, with an `exemption_reason` or "
                           "`exemption_reason_code`"),
              std::string::npos)
        << refusal;
    EXPECT_EQ(refusal.find("set_vat_exemption_reason"), std::string::npos) << refusal;

    const std::string taken = ok("set_line_vat", {{"document", "u"},
                                                  {"line", "1"},
                                                  {"category_code", "E"},
                                                  {"rate", "0"},
                                                  {"exemption_reason", "Exempt"}})
                                  .text;
    EXPECT_NE(taken.find("Check: valid."), std::string::npos) << taken;
}

}  // namespace
