// A scripted sequence of line and VAT actions on a UBL and a CII invoice,
// judged after every step by the published CEN rules run through Saxon-HE:
// none of the calculation rules may fail. Skipped when Java or Saxon is
// missing.

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <unistd.h>

#include "lines_support.hpp"

namespace {

using namespace lines_support;
namespace fs = std::filesystem;

const char* const SAXON = "/usr/share/java/Saxon-HE.jar";

// The calculation rules no step may break.
const std::set<std::string> CALCULATION_RULES = {
    "BR-CO-10", "BR-CO-11", "BR-CO-12", "BR-CO-13", "BR-CO-14", "BR-CO-15", "BR-CO-16",
    "BR-CO-17", "BR-CO-18", "BR-S-08",  "BR-S-09",  "BR-AE-08", "BR-AE-09"};

bool saxon_available() {
    return fs::exists(SAXON) && std::system("java -version >/dev/null 2>&1") == 0;
}

// The ids of the failed assertions the CEN rules report on the text.
std::set<std::string> failed_rules(const std::string& text, bool cii) {
    const fs::path dir = fs::temp_directory_path();
    const fs::path input = dir / ("lines-sequence-" + std::to_string(::getpid()) + ".xml");
    const fs::path output = dir / ("lines-sequence-" + std::to_string(::getpid()) + ".svrl");
    std::ofstream(input, std::ios::binary) << text;
    const fs::path xslt =
        fs::path(TOVIK_ARTEFACTS_DIR) / "oracle" / "cen-xslt" /
        (cii ? "cii/xslt/EN16931-CII-validation.xslt" : "ubl/xslt/EN16931-UBL-validation.xslt");
    const std::string command = std::string("java -jar ") + SAXON + " -s:'" + input.string() +
                                "' -xsl:'" + xslt.string() + "' -o:'" + output.string() +
                                "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(output, std::ios::binary);
    std::stringstream svrl;
    svrl << in.rdbuf();
    std::set<std::string> ids;
    const std::string report = svrl.str();
    static const std::regex failed(R"re(<svrl:failed-assert\b[^>]*?\bid="([^"]*)")re");
    for (auto it = std::sregex_iterator(report.begin(), report.end(), failed);
         it != std::sregex_iterator(); ++it)
        ids.insert((*it)[1].str());
    fs::remove(input);
    fs::remove(output);
    return ids;
}

struct Step {
    const char* tool;
    Json arguments;
};

void run_sequence(std::string text, bool cii, const std::string& first_line) {
    const Json line2 = {{"identifier", "L2"}, {"name", "Gadget"},     {"quantity", "3"},
                        {"unit", "C62"},      {"net_price", "19.99"}, {"vat_category", "S"},
                        {"vat_rate", "19"}};
    Json line3 = line2;
    line3["identifier"] = "L3";
    line3["vat_rate"] = "7";
    line3["net_price"] = "4.35";
    Json line4 = line2;
    line4["identifier"] = "L4";
    line4["quantity"] = "250";
    const Step steps[] = {
        {"add_line", line2},
        {"add_line", line3},
        {"add_line", line4},
        {"set_line_price", {{"line", "L4"}, {"net_price", "12.50"}, {"base_quantity", "100"}}},
        {"add_document_charge",
         {{"amount", "15"}, {"vat_category", "S"}, {"vat_rate", "19"}, {"reason", "Freight"}}},
        {"set_reverse_charge", {{"reason", "Reverse charge"}}},
        {"move_line", {{"line", "L4"}, {"before", first_line}}},
        {"remove_line", {{"line", "L3"}}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(std::string(step.tool) + " " + step.arguments.dump());
        auto out = apply(text, step.tool, step.arguments);
        ASSERT_TRUE(out.ok) << out.error;
        text = std::move(out.text);
        std::set<std::string> broken;
        for (const auto& id : failed_rules(text, cii))
            if (CALCULATION_RULES.count(id)) broken.insert(id);
        EXPECT_TRUE(broken.empty()) << ::testing::PrintToString(broken);
    }
    auto invoice = read(text);
    ASSERT_EQ(invoice.vat_breakdowns.size(), 1u);
    EXPECT_EQ(text_of(invoice.vat_breakdowns[0].category_code), "AE");
    ASSERT_FALSE(invoice.lines.empty());
    EXPECT_EQ(text_of(invoice.lines[0].identifier), "L4");
    ASSERT_FALSE(invoice.charges.empty());
    for (const auto& charge : invoice.charges) EXPECT_EQ(text_of(charge.vat_category), "AE");
}

std::string sample(const char* relative) {
    std::ifstream in(fs::path(TOVIK_ARTEFACTS_DIR) / "samples" / relative, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

TEST(LinesSequence, UblStepsKeepTheCalculationRules) {
    if (!saxon_available()) GTEST_SKIP() << "Saxon-HE or Java is missing; the CEN rules cannot run";
    // The oracle sees a broken total, so a clean report means something.
    std::string broken = fixture();
    const std::string due = "<cbc:PayableAmount currencyID=\"EUR\">226.00";
    broken.replace(broken.find(due), due.size(), "<cbc:PayableAmount currencyID=\"EUR\">225.00");
    EXPECT_TRUE(failed_rules(broken, false).count("BR-CO-16"));
    run_sequence(fixture(), false, "1");
}

TEST(LinesSequence, CiiStepsKeepTheCalculationRules) {
    if (!saxon_available()) GTEST_SKIP() << "Saxon-HE or Java is missing; the CEN rules cannot run";
    run_sequence(sample("cen-en16931/cii/examples/CII_example3.xml"), true, "1");
}

}  // namespace
