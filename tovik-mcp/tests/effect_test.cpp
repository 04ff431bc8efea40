#include "effect.hpp"

#include <gtest/gtest.h>

using namespace tovik_commands::meta;
namespace patch = tovik_xml_patch;

namespace {

Step step(Subject subject, patch::Command command, bool nothing = false) {
    Step s;
    s.subject = subject;
    s.command = std::move(command);
    if (nothing) s.change.value = patch::Change::Nothing{};
    return s;
}

}  // namespace

TEST(Effect, StepsInAPaddedColumnWithWorkedOutAndBrokenNotes) {
    Effect effect;
    effect.steps = {
        step(Subject::given("BT-1"), {patch::Command::SetValue{"bt-1", "R-2"}}),
        step(Subject::structure(), {patch::Command::CreateInstance{"bg-25"}}),
        step(Subject::implied("BT-106"), {patch::Command::SetValue{"bt-106", ""}}),
        step(Subject::rule("BR-CO-10"), {patch::Command::MoveInstance{"bg-25[1]", 0}}, true),
        step(Subject::implied("BT-106"), {patch::Command::DeleteInstance{"bg-23[0]"}}),
        step(Subject::structure(), {patch::Command::DeleteValue{"bt-22#1"}}),
    };
    effect.broken = {{"BR-16", "An invoice needs a line.", std::nullopt, "/Invoice"},
                     {"BR-CO-10", "Sum differs.", std::nullopt, std::nullopt}};
    EXPECT_EQ(tovik_mcp::effect::steps(effect),
              "Steps\n"
              "  given BT-1         bt-1 = R-2\n"
              "  structure          bg-25 created\n"
              "  worked out BT-106  bt-106 deleted\n"
              "  BR-CO-10           bg-25[1] to position 0 (nothing to do)\n"
              "  worked out BT-106  bg-23[0] removed\n"
              "  structure          bt-22#1 deleted\n"
              "\n"
              "BT-106, BT-106 stands on its own: EN 16931 states no equation for it and no "
              "validator checks it.\n"
              "\n"
              "Broken, and written anyway\n"
              "  BR-16: An invoice needs a line. [/Invoice]\n"
              "  BR-CO-10: Sum differs.");
    EXPECT_TRUE(tovik_mcp::effect::wrote_the_number(effect));
}

TEST(Effect, EmptyEffectAndLabelPadding) {
    Effect none;
    EXPECT_EQ(tovik_mcp::effect::steps(none),
              "Nothing to do — the document already stands that way.");
    EXPECT_FALSE(tovik_mcp::effect::wrote_the_number(none));
    Effect two;
    two.steps = {step(Subject::given("BT-1"), {patch::Command::SetValue{"k", "v"}}),
                 step(Subject::structure(), {patch::Command::SetValue{"k", "v"}})};
    EXPECT_EQ(tovik_mcp::effect::steps(two), "Steps\n  given BT-1  k = v\n  structure   k = v");
    Effect other_number;
    other_number.steps = {step(Subject::implied("BT-1"), {patch::Command::SetValue{"k", "v"}})};
    EXPECT_FALSE(tovik_mcp::effect::wrote_the_number(other_number));
}
