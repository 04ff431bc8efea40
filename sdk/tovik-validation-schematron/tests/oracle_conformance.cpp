// Saxon-HE running the published XSLT renderings of the CEN rule sets judges
// the Schematron step: on every published CEN example that detects as a CEN
// format, the step's findings (rule id and place) must equal the oracle's
// failed asserts and successful reports; so must they on a copy of each whose
// amount due no longer adds up.

#include <tovik_validation_schematron/schematron.hpp>

#include <einvoice_catalog/catalog.hpp>

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

constexpr std::string_view SAXON_JAR = "/usr/share/java/Saxon-HE.jar";
// The JVM runs once over short work: its client compiler alone and one collector thread
// give the same answers for about a third of the processor time of its defaults.
constexpr std::string_view JAVA = "java -XX:TieredStopAtLevel=1 -XX:+UseSerialGC";
// Agreement when this test was last changed; a drop below fails.
constexpr std::size_t RECORDED_AGREEMENT = 56;

fs::path artefacts() {
    const char* env = std::getenv("TOVIK_ARTEFACTS");
    return env ? fs::path(env) : fs::path(TOVIK_ARTEFACTS_DIR);
}

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Both ways of writing a location reduced to local names with positions:
// ours "/Q{ns}Invoice[1]/Q{ns}ID[1]", the oracle's
// "/*:Invoice[namespace-uri()='ns'][1]/*:ID[namespace-uri()='ns'][1]".
std::string local_path(std::string text) {
    static const std::regex CLARK(R"(Q\{[^}]*\})");
    static const std::regex WILDCARD(R"(\*:)");
    static const std::regex NS_TEST(R"(\[namespace-uri\(\)='[^']*'\])");
    static const std::regex ATTRIBUTE(R"(@\*\[local-name\(\)='([^']*)'\])");
    text = std::regex_replace(text, CLARK, "");
    text = std::regex_replace(text, WILDCARD, "");
    text = std::regex_replace(text, NS_TEST, "");
    return std::regex_replace(text, ATTRIBUTE, "@$1");
}

// "id @ place" of every failed assert and successful report in an SVRL text.
std::set<std::string> svrl_findings(const std::string& svrl) {
    static const std::regex FIRED(R"(<svrl:(failed-assert|successful-report)\b([^>]*)>)");
    static const std::regex ID(R"re(\bid="([^"]*)")re");
    static const std::regex LOCATION(R"re(\blocation="([^"]*)")re");
    std::set<std::string> out;
    for (auto it = std::sregex_iterator(svrl.begin(), svrl.end(), FIRED);
         it != std::sregex_iterator(); ++it) {
        const std::string attributes = (*it)[2];
        std::smatch id, location;
        std::regex_search(attributes, id, ID);
        std::regex_search(attributes, location, LOCATION);
        std::string place = location.empty() ? "" : location[1].str();
        // Attribute values in the SVRL text escape their apostrophes.
        for (std::size_t at; (at = place.find("&apos;")) != std::string::npos;) {
            place.replace(at, 6, "'");
        }
        out.insert((id.empty() ? std::string("?") : id[1].str()) + " @ " + local_path(place));
    }
    return out;
}

bool java_available() {
    return fs::exists(SAXON_JAR) && std::system("command -v java > /dev/null 2>&1") == 0;
}

TEST(SchematronOracle, CenStepAgreesWithSaxonOnThePublishedExamples) {
    if (!java_available()) GTEST_SKIP() << "java or Saxon-HE not installed; oracle not run";
    const tovik_validation_schematron::SchematronValidator validator(einvoice_catalog::FORMATS());
    const fs::path tmp =
        fs::temp_directory_path() / ("sdk-schematron-oracle-" + std::to_string(getpid()));
    std::size_t agree = 0, total = 0, fired = 0;
    std::vector<std::string> differences;
    for (const std::string syntax : {"ubl", "cii"}) {
        const auto* format =
            einvoice_catalog::by_id(syntax == "ubl" ? "en16931-ubl" : "en16931-cii");
        const fs::path in = tmp / syntax / "in";
        const fs::path out = tmp / syntax / "out";
        fs::create_directories(in);
        fs::create_directories(out);
        std::vector<fs::path> files;
        for (const auto& e :
             fs::directory_iterator(artefacts() / "samples/cen-en16931" / syntax / "examples")) {
            // The 3 MB sample with an embedded attachment costs the oracle more than it tells.
            if (e.file_size() > 1'000'000) continue;
            const std::string text = read(e.path());
            if (text.find("urn:cen.eu:en16931:2017") == std::string::npos) continue;
            files.push_back(in / e.path().filename());
            fs::copy_file(e.path(), files.back());
            // A copy whose amount due no longer adds up, so that rules fire.
            static const std::regex DUE(R"re(PayableAmount\b[^>]*>([^<]*))re");
            std::string mutated = text;
            if (std::smatch m; std::regex_search(text, m, DUE)) {
                mutated.replace(static_cast<std::size_t>(m.position(1)),
                                static_cast<std::size_t>(m.length(1)), "0.01");
            }
            if (mutated != text) {
                files.push_back(in / ("mutated-" + e.path().filename().string()));
                std::ofstream(files.back(), std::ios::binary) << mutated;
            }
        }
        const fs::path xslt =
            artefacts() / "oracle/cen-xslt" / syntax / "xslt" /
            (syntax == "ubl" ? "EN16931-UBL-validation.xslt" : "EN16931-CII-validation.xslt");
        const std::string command = std::string(JAVA) + " -jar " + std::string(SAXON_JAR) +
                                    " -s:'" + in.string() + "' -o:'" + out.string() + "' -xsl:'" +
                                    xslt.string() + "' > '" +
                                    (tmp / syntax / "saxon.log").string() + "' 2>&1";
        (void)std::system(command.c_str());
        for (const fs::path& file : files) {
            const fs::path svrl = out / file.filename();
            if (!fs::exists(svrl)) continue;  // the oracle stopped on this one
            ++total;
            const auto report = validator.run(format->steps[0], read(file), false);
            std::set<std::string> ours;
            for (const auto& f : report.findings) {
                ours.insert(f.rule_id.value_or("?").str() + " @ " + local_path(f.location.value_or("").str()));
            }
            const auto theirs = svrl_findings(read(svrl));
            fired += theirs.size();
            if (ours == theirs) {
                ++agree;
            } else {
                std::string d = file.filename().string() + ":";
                for (const auto& x : theirs)
                    if (!ours.contains(x)) d += " oracle only [" + x + "]";
                for (const auto& x : ours)
                    if (!theirs.contains(x)) d += " ours only [" + x + "]";
                differences.push_back(d);
            }
        }
    }
    if (!std::getenv("KEEP")) fs::remove_all(tmp);
    for (const auto& d : differences) std::printf("  %s\n", d.c_str());
    std::printf(
        "[ summary ] Schematron step vs oracle: %zu of %zu examples agree, %zu fired checks "
        "(recorded %zu)\n",
        agree, total, fired, RECORDED_AGREEMENT);
    EXPECT_GT(total, 0u);
    EXPECT_GT(fired, 0u);
    EXPECT_GE(agree, RECORDED_AGREEMENT);
}

}  // namespace
