// contains() against long code lists answers as a substring search does, for
// needles of the code-list form and every other form.

#include "eval_util.hpp"

namespace {

using namespace eval_test;

TEST(CodeList, ContainsAgreesWithSubstringSearch) {
    // Codes at both edges without a blank, a doubled blank, and codes that
    // are prefixes and suffixes of others; long enough for the code-list path.
    std::string list = "AA";
    for (int i = 0; i < 80; ++i) list += " C" + std::to_string(i);
    list += "  EUR EURO XEU  ZZ";
    ASSERT_GE(list.size(), 256u);
    const schematron_xml::Document doc = parse_doc("<r><v>" + list + "</v><w>x</w></r>");
    const char* const needles[] = {
        " EUR ", " EURO ",  " EU ",  " UR ", " C7 ", " C79 ", " C80 ", " C1 ",
        " AA ",  "AA ",     " ZZ ",  " ZZ",  "ZZ",   " ",     "  ",    "   ",
        "",      " C1 C2 ", " XEU ", " C0 ", " EUR", "EUR ",
    };
    for (const char* needle : needles) {
        const bool expected = list.find(needle) != std::string::npos;
        const std::string want = expected ? "xs:boolean(true)" : "xs:boolean(false)";
        // The list as a literal (kept between calls) and as a node's text.
        EXPECT_EQ(eval_text(doc, "contains('" + list + "', '" + needle + "')"), want) << needle;
        EXPECT_EQ(eval_text(doc, std::string("contains(v, '") + needle + "')"), want) << needle;
        EXPECT_EQ(eval_text(doc, "contains('" + list + "', concat(' ', normalize-space('" + needle +
                                     "'), ' '))"),
                  list.find(" " + std::string(sv::collapse_ws(needle)) + " ") != std::string::npos
                      ? "xs:boolean(true)"
                      : "xs:boolean(false)")
            << needle;
    }
}

}  // namespace
