#include "support.hpp"

namespace {

using namespace schematron_test;

TEST(Run, SmokeFirstMatchAndSuppression) {
    auto s = load(
        schema("<pattern id='p'><rule context='a'><assert test='@ok' id='A1'>no ok</assert></rule>"
               "<rule context='*'><report test='true()' id='R1'>any</report></rule></pattern>"
               "<group id='g'><rule context='a'><report test='1' id='G1'/></rule>"
               "<rule context='a'><report test='1' id='G2'/></rule></group>"));
    auto r = run(s, "<r><a/><a ok='1'/></r>");
    EXPECT_EQ(fired(r), (std::vector<std::string>{"R1@/Q{}r[1]", "A1@/Q{}r[1]/Q{}a[1]",
                                                  "G1@/Q{}r[1]/Q{}a[1]", "G2@/Q{}r[1]/Q{}a[1]",
                                                  "G1@/Q{}r[1]/Q{}a[2]", "G2@/Q{}r[1]/Q{}a[2]"}));
    EXPECT_EQ(r.rules_suppressed, 2u);
    EXPECT_EQ(shape(r), "PFCFCSFSPFCFCFCFC");
}

}  // namespace
