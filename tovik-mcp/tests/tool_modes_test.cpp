#include "tools/tools.hpp"

#include <gtest/gtest.h>

#include <tovik_commands/meta/registry/tool.hpp>

namespace tools = tovik_mcp::tools;
using tools::Mode;
using tools::Reach;

namespace {

bool reads_only(Reach reach) { return reach == Reach::Reads || reach == Reach::ReadsFiles; }

}  // namespace

TEST(ToolModes, EveryToolSaysHowItRuns) {
    for (const auto& tool : tools::tools()) {
        EXPECT_NE(tool.mode, Mode::Undeclared) << tool.name;
        const auto* found = tools::definition(tool.name);
        ASSERT_NE(found, nullptr) << tool.name;
        EXPECT_EQ(found->mode, tool.mode) << tool.name;
    }
    EXPECT_EQ(tools::definition("no_such_tool"), nullptr);
}

// A copy that is thrown away keeps nothing of what a call did to it: only a
// tool that changes nothing, or a print, whose work is the file it writes,
// may run on one.
TEST(ToolModes, AWritingToolNeverRunsOnADiscardedCopy) {
    for (const auto& tool : tools::tools()) {
        if (tool.mode == Mode::OnACopy) {
            EXPECT_TRUE(reads_only(tool.reach)) << tool.name << " runs on a copy thrown away";
        }
        if (tool.mode == Mode::Prints) {
            EXPECT_TRUE(reads_only(tool.reach) || tool.reach == Reach::DestroysFiles)
                << tool.name << " prints on a copy thrown away";
        }
    }
    for (const auto& entry : tovik_commands::meta::tool::TOOLS) {
        const auto* tool = tools::definition(entry.name);
        ASSERT_NE(tool, nullptr) << entry.name;
        EXPECT_EQ(tool->mode, Mode::Command) << entry.name;
    }
    for (std::string_view name : {"save_document", "close_document", "convert_document",
                                  "undo_command", "replace_command", "reload_document"}) {
        const auto* tool = tools::definition(name);
        ASSERT_NE(tool, nullptr) << name;
        EXPECT_NE(tool->mode, Mode::OnACopy) << name;
        EXPECT_NE(tool->mode, Mode::Prints) << name;
    }
}
