// A scripted sequence of line and VAT actions on a UBL and a CII invoice:
// after every step the figures must be those recorded here, and the published
// CEN rules run through Saxon-HE must find no calculation rule failed (that
// judgement is skipped when Java or Saxon is missing).

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <unistd.h>

#include "support.hpp"

namespace {

using namespace commands_test;
namespace fs = std::filesystem;

const char* const SAXON = "/usr/share/java/Saxon-HE.jar";
// The JVM runs once over short work: its client compiler alone and one collector thread
// give the same answers for about a third of the processor time of its defaults.
const char* const JAVA = "java -XX:TieredStopAtLevel=1 -XX:+UseSerialGC";

// The calculation rules no step may break.
const std::set<std::string> CALCULATION_RULES = {
    "BR-CO-10", "BR-CO-11", "BR-CO-12", "BR-CO-13", "BR-CO-14", "BR-CO-15", "BR-CO-16",
    "BR-CO-17", "BR-CO-18", "BR-S-08",  "BR-S-09",  "BR-AE-08", "BR-AE-09"};

bool saxon_available() {
    return fs::exists(SAXON) && std::system("java -version >/dev/null 2>&1") == 0;
}

// The ids of the failed assertions the CEN rules report on each text. Saxon
// starts once for all of them (a JVM start and the compiled rules cost seconds):
// it transforms a directory of inputs into a directory of reports.
std::vector<std::set<std::string>> failed_rules(const std::vector<std::string>& texts, bool cii) {
    const fs::path dir =
        fs::temp_directory_path() / ("lines-sequence-" + std::to_string(::getpid()));
    const fs::path inputs = dir / "in";
    const fs::path outputs = dir / "out";
    fs::create_directories(inputs);
    fs::create_directories(outputs);
    const auto name = [](std::size_t i) { return "text" + std::to_string(i) + ".xml"; };
    for (std::size_t i = 0; i < texts.size(); ++i)
        std::ofstream(inputs / name(i), std::ios::binary) << texts[i];
    const fs::path xslt =
        fs::path(TOVIK_ARTEFACTS_DIR) / "oracle" / "cen-xslt" /
        (cii ? "cii/xslt/EN16931-CII-validation.xslt" : "ubl/xslt/EN16931-UBL-validation.xslt");
    const std::string command = std::string(JAVA) + " -jar " + SAXON + " -s:'" + inputs.string() +
                                "' -xsl:'" + xslt.string() + "' -o:'" + outputs.string() +
                                "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;
    static const std::regex failed(R"re(<svrl:failed-assert\b[^>]*?\bid="([^"]*)")re");
    std::vector<std::set<std::string>> reports(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
        std::ifstream in(outputs / name(i), std::ios::binary);
        EXPECT_TRUE(in) << "Saxon wrote no report for " << name(i);
        std::stringstream svrl;
        svrl << in.rdbuf();
        const std::string report = svrl.str();
        for (auto it = std::sregex_iterator(report.begin(), report.end(), failed);
             it != std::sregex_iterator(); ++it)
            reports[i].insert((*it)[1].str());
    }
    fs::remove_all(dir);
    return reports;
}

struct Step {
    const char* tool;
    Json arguments;
};

// The figures of a text: each line's identifier and net amount, then the
// document totals and the VAT breakdown.
std::string figures(const std::string& text) {
    const auto invoice = read(text);
    std::string out;
    for (const auto& line : invoice.lines)
        out += text_of(line.identifier) + "=" + text_of(line.net_amount) + " ";
    const auto& t = *invoice.totals;
    out += "| " + text_of(t.line_net_total) + " " + text_of(t.charge_total) + " " +
           text_of(t.total_without_vat) + " " + text_of(t.vat_total) + " " + text_of(t.amount_due);
    for (const auto& b : invoice.vat_breakdowns)
        out += " | " + text_of(b.category_code) + "/" + text_of(b.rate) + " " +
               text_of(b.taxable_amount) + " " + text_of(b.tax_amount);
    return out;
}

// The text after each step, with the step that made it.
struct Stepped {
    std::string step;
    std::string text;
};

// Runs the steps on the text, checking the figures after each; `after` gets
// the text after each step.
void run_sequence(std::string text, const std::string& first_line,
                  const std::vector<std::string>& golden, std::vector<Stepped>& after) {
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
        {"add_line_allowance", {{"line", "L2"}, {"amount", "4.97"}, {"reason", "Discount"}}},
        {"add_document_charge",
         {{"amount", "15"}, {"vat_category", "S"}, {"vat_rate", "19"}, {"reason", "Freight"}}},
        {"set_reverse_charge", {{"reason", "Reverse charge"}}},
        {"move_line", {{"line", "L4"}, {"before", first_line}}},
        {"remove_line", {{"line", "L3"}}},
    };
    ASSERT_EQ(golden.size(), std::size(steps));
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        const auto& step = steps[i];
        const std::string label = std::string(step.tool) + " " + step.arguments.dump();
        SCOPED_TRACE(label);
        auto out = apply(text, step.tool, step.arguments);
        ASSERT_TRUE(out.ok) << out.error;
        text = std::move(out.text);
        EXPECT_EQ(figures(text), golden[i]);
        after.push_back({label, text});
    }
    auto invoice = read(text);
    ASSERT_EQ(invoice.vat_breakdowns.size(), 1u);
    EXPECT_EQ(text_of(invoice.vat_breakdowns[0].category_code), "AE");
    ASSERT_FALSE(invoice.lines.empty());
    EXPECT_EQ(text_of(invoice.lines[0].identifier), "L4");
    ASSERT_FALSE(invoice.charges.empty());
    for (const auto& charge : invoice.charges) EXPECT_EQ(text_of(charge.vat_category), "AE");
}

// The figures after each step.
const std::vector<std::string> UBL_GOLDEN = {
    "1=100.00 2=100.00 L2=59.97 | 259.97 <absent> 259.97 37.39 297.36 | S/19 159.97 30.39 | S/7 "
    "100.00 7.00",
    "1=100.00 2=100.00 L2=59.97 L3=13.05 | 273.02 <absent> 273.02 38.30 311.32 | S/19 159.97 30.39 "
    "| S/7 113.05 7.91",
    "1=100.00 2=100.00 L2=59.97 L3=13.05 L4=4997.50 | 5270.52 <absent> 5270.52 987.83 6258.35 | "
    "S/19 5157.47 979.92 | S/7 113.05 7.91",
    "1=100.00 2=100.00 L2=59.97 L3=13.05 L4=31.25 | 304.27 <absent> 304.27 44.24 348.51 | S/19 "
    "191.22 36.33 | S/7 113.05 7.91",
    "1=100.00 2=100.00 L2=55.00 L3=13.05 L4=31.25 | 299.30 <absent> 299.30 43.30 342.60 | S/19 "
    "186.25 35.39 | S/7 113.05 7.91",
    "1=100.00 2=100.00 L2=55.00 L3=13.05 L4=31.25 | 299.30 15.00 314.30 46.15 360.45 | S/19 201.25 "
    "38.24 | S/7 113.05 7.91",
    "1=100.00 2=100.00 L2=55.00 L3=13.05 L4=31.25 | 299.30 15.00 314.30 0.00 314.30 | AE/0 314.30 "
    "0.00",
    "L4=31.25 1=100.00 2=100.00 L2=55.00 L3=13.05 | 299.30 15.00 314.30 0.00 314.30 | AE/0 314.30 "
    "0.00",
    "L4=31.25 1=100.00 2=100.00 L2=55.00 | 286.25 15.00 301.25 0.00 301.25 | AE/0 301.25 0.00",
};
const std::vector<std::string> CII_GOLDEN = {
    "1=800 L2=59.97 | 859.97 100 959.97 236.39 1196.36 | S/25 900 225 | S/19 59.97 11.39",
    "1=800 L2=59.97 L3=13.05 | 873.02 100 973.02 237.30 1210.32 | S/25 900 225 | S/19 59.97 11.39 "
    "| S/7 13.05 0.91",
    "1=800 L2=59.97 L3=13.05 L4=4997.50 | 5870.52 100 5970.52 1186.83 7157.35 | S/25 900 225 | "
    "S/19 5057.47 960.92 | S/7 13.05 0.91",
    "1=800 L2=59.97 L3=13.05 L4=31.25 | 904.27 100 1004.27 243.24 1247.51 | S/25 900 225 | S/19 "
    "91.22 17.33 | S/7 13.05 0.91",
    "1=800 L2=55.00 L3=13.05 L4=31.25 | 899.30 100 999.30 242.30 1241.60 | S/25 900 225 | S/19 "
    "86.25 16.39 | S/7 13.05 0.91",
    "1=800 L2=55.00 L3=13.05 L4=31.25 | 899.30 115.00 1014.30 245.15 1259.45 | S/25 900 225 | S/19 "
    "101.25 19.24 | S/7 13.05 0.91",
    "1=800 L2=55.00 L3=13.05 L4=31.25 | 899.30 115.00 1014.30 0.00 1014.30 | AE/0 1014.30 0.00",
    "L4=31.25 1=800 L2=55.00 L3=13.05 | 899.30 115.00 1014.30 0.00 1014.30 | AE/0 1014.30 0.00",
    "L4=31.25 1=800 L2=55.00 | 886.25 115.00 1001.25 0.00 1001.25 | AE/0 1001.25 0.00",
};

std::string sample(const char* relative) {
    std::ifstream in(fs::path(TOVIK_ARTEFACTS_DIR) / "samples" / relative, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

// The CEN rules run on each step's text must find no calculation rule failed.
void expect_calculation_rules_hold(const std::vector<Stepped>& after,
                                   const std::vector<std::set<std::string>>& reports) {
    ASSERT_EQ(reports.size(), after.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        std::set<std::string> broken;
        for (const auto& id : reports[i])
            if (CALCULATION_RULES.count(id)) broken.insert(id);
        EXPECT_TRUE(broken.empty()) << after[i].step << ": " << ::testing::PrintToString(broken);
    }
}

std::vector<std::string> texts_of(const std::vector<Stepped>& after) {
    std::vector<std::string> texts;
    for (const auto& s : after) texts.push_back(s.text);
    return texts;
}

TEST(LinesSequence, UblStepsKeepTheCalculationRules) {
    std::vector<Stepped> after;
    ASSERT_NO_FATAL_FAILURE(run_sequence(fixture(), "1", UBL_GOLDEN, after));
    if (!saxon_available()) return;
    // The oracle sees a broken total in the same run, so a clean report means
    // something.
    std::string broken = fixture();
    const std::string due = "<cbc:PayableAmount currencyID=\"EUR\">226.00";
    broken.replace(broken.find(due), due.size(), "<cbc:PayableAmount currencyID=\"EUR\">225.00");
    auto texts = texts_of(after);
    texts.push_back(broken);
    auto reports = failed_rules(texts, false);
    ASSERT_EQ(reports.size(), texts.size());
    EXPECT_TRUE(reports.back().count("BR-CO-16"));
    reports.pop_back();
    expect_calculation_rules_hold(after, reports);
}

TEST(LinesSequence, CiiStepsKeepTheCalculationRules) {
    std::vector<Stepped> after;
    ASSERT_NO_FATAL_FAILURE(
        run_sequence(sample("cen-en16931/cii/examples/CII_example3.xml"), "1", CII_GOLDEN, after));
    if (saxon_available())
        expect_calculation_rules_hold(after, failed_rules(texts_of(after), true));
}

}  // namespace
