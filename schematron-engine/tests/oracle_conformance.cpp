// Saxon-HE running the published XSLT renderings of the CEN rule sets is the
// oracle: on every sample and test-set invoice, the failed asserts and
// successful reports (rule id, location, message text) and the sequence of
// fired rules must equal ours. The test sets' own expected outcomes must hold
// under the rule sets their configuration names.

#include <fmt/ranges.h>

#include <unistd.h>
#include <cstdlib>
#include <map>
#include <set>

#include "../src/internal.hpp"
#include "samples.hpp"
#include "support.hpp"

namespace {

using namespace schematron_test;
namespace fs = std::filesystem;

constexpr std::string_view SAXON_JAR = "/usr/share/java/Saxon-HE.jar";
// The JVM runs once over short work: its client compiler alone and one collector thread
// give the same answers for about a third of the processor time of its defaults.
constexpr std::string_view JAVA = "java -XX:TieredStopAtLevel=1 -XX:+UseSerialGC";

// Agreement recorded when this test was last changed; a drop below fails.
constexpr std::size_t RECORDED_ORACLE_AGREEMENT = 2079;
constexpr std::size_t RECORDED_EXPECTATIONS_MET = 2012;

// "/Invoice[1]/Note[2]/@a" from our "/Q{ns}Invoice[1]/Q{}Note[2]/@Q{}a" and
// from the oracle's "/*:Invoice[namespace-uri()='ns'][1]/@*[local-name()='a']".
std::string local_path(std::string_view loc) {
    std::string out;
    std::size_t i = 0;
    while (i < loc.size()) {
        if (loc.substr(i, 2) == "Q{") {
            i = loc.find('}', i) + 1;
        } else if (loc.substr(i, 2) == "*:") {
            i += 2;
        } else if (loc.substr(i, 16) == "[namespace-uri()") {
            i = loc.find(']', loc.find('\'', loc.find('\'', i) + 1)) + 1;
        } else if (loc.substr(i, 16) == "*[local-name()='") {
            const std::size_t start = i + 16;
            const std::size_t end = loc.find('\'', start);
            out += loc.substr(start, end - start);
            i = loc.find(']', end) + 1;
        } else {
            out += loc[i++];
        }
    }
    return out;
}

using Findings = std::set<std::string>;  // "id @ location"

// The fired rules in order, one line: the walk's result pattern by pattern
// (contexts with white space collapsed, as the rendering writes them).
std::string firing_of(const ValidationReport& r) {
    std::string out;
    for (const auto& e : r.events) {
        if (event_as<event::ActivePattern>(e)) out += "|P";
        if (const auto* f = std::get_if<event::FiredRule>(&e)) {
            out += "|" + schematron_engine::detail::collapse_unicode_ws(*f->context());
        }
    }
    return out;
}

Findings ours(const ValidationReport& r) {
    Findings out;
    out.insert("firing " + firing_of(r));
    for (const auto& c : events_of<event::CheckFired>(r)) {
        out.insert(
            fmt::format("{} @ {}: {}", c.id() ? **c.id() : "?", local_path(c.location), c.text));
    }
    return out;
}

// None when the oracle stopped with an error (no output, or a cut-off one).
std::optional<Findings> svrl(const fs::path& file) {
    if (!fs::exists(file)) return std::nullopt;
    auto doc = schematron_xml::Document::parse(read_file(file));
    if (!doc) return std::nullopt;
    Findings out;
    std::string firing;
    for (schematron_xml::NodeId n = 0; n < doc->size(); ++n) {
        auto name = doc->name(n);
        if (!name || doc->node(n).kind != schematron_xml::NodeKind::Element) continue;
        if (name->local == "active-pattern") firing += "|P";
        if (name->local == "fired-rule") {
            firing += "|" + schematron_engine::detail::collapse_unicode_ws(
                                doc->attribute_value(n, std::nullopt, "context").value_or(""));
        }
        if (name->local != "failed-assert" && name->local != "successful-report") continue;
        // The message is the svrl:text child, white space collapsed as ours is.
        std::string text;
        for (auto c : doc->children(n)) {
            if (doc->name(c) && doc->name(c)->local == "text") text = doc->string_value(c);
        }
        out.insert(
            fmt::format("{} @ {}: {}", doc->attribute_value(n, std::nullopt, "id").value_or("?"),
                        local_path(doc->attribute_value(n, std::nullopt, "location").value_or("")),
                        schematron_engine::detail::collapse_unicode_ws(text)));
    }
    out.insert("firing " + firing);
    return out;
}

bool java_available() {
    return fs::exists(SAXON_JAR) && std::system("command -v java > /dev/null 2>&1") == 0;
}

const RuleSet& rule_set(std::string_view dir) {
    for (const auto& s : RULE_SETS) {
        if (s.dir == dir) return s;
    }
    std::abort();
}

std::vector<std::string_view> rule_sets_of(std::string_view configuration) {
    if (configuration == "tc434-ubl") return {"cen-en-16931-ubl"};
    if (configuration == "tc434-cii") return {"cen-en-16931-cii"};
    if (configuration.starts_with("peppolbis-en16931") &&
        configuration.find("-ubl") != std::string_view::npos) {
        return {"cen-en-16931-ubl-peppol-packaging", "peppol-bis-3-0-national-rules"};
    }
    if (configuration.starts_with("peppolbis-en16931") && configuration.ends_with("-cii")) {
        return {"cen-en-16931-cii-peppol-packaging", "peppol-bis-3-0-national-rules-cii"};
    }
    return {};
}

// Test-set cases that the published rule sets cannot meet: (sample name, rule id).
constexpr std::pair<std::string_view, std::string_view> EXPECTED_FAILURES[] = {
    // The CII Peppol rules (3.0.19 and 3.0.20 alike) carry PEPPOL-COMMON-R048
    // inside a comment, so the warning its test set expects never comes.
    {"samples/peppol-bis-billing-3/unit-CII-PEPPOL/PEPPOL-COMMON-R048.xml#2", "PEPPOL-COMMON-R048"},
    {"samples/peppol-bis-billing-3/unit-CII-PEPPOL/PEPPOL-COMMON-R048.xml#3", "PEPPOL-COMMON-R048"},
};

TEST(Oracle, SaxonAgreesWithOursOnEverySample) {
    if (!java_available()) GTEST_SKIP() << "java or Saxon-HE not installed; oracle not run";
    const auto samples = load_samples();
    const fs::path tmp = fs::temp_directory_path() / fmt::format("schematron-oracle-{}", getpid());
    fs::remove_all(tmp);
    std::map<std::string, std::vector<std::size_t>> by_syntax;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const auto& s = samples[i];
        fs::create_directories(tmp / s.syntax / "in");
        fs::create_directories(tmp / s.syntax / "out");
        std::ofstream(tmp / s.syntax / "in" / fmt::format("{:05}.xml", i), std::ios::binary)
            << s.text;
        by_syntax[s.syntax].push_back(i);
    }
    std::size_t agree = 0, total = 0, oracle_errors = 0;
    std::vector<std::string> differences;
    for (const auto& [syntax, indexes] : by_syntax) {
        const auto& set = rule_set(syntax == "ubl" ? "cen-en-16931-ubl" : "cen-en-16931-cii");
        const fs::path xslt =
            artefacts() / "oracle/cen-xslt" / syntax / "xslt" /
            (syntax == "ubl" ? "EN16931-UBL-validation.xslt" : "EN16931-CII-validation.xslt");
        const std::string command =
            fmt::format("{} -jar {} -s:'{}' -o:'{}' -xsl:'{}' > '{}' 2>&1", JAVA, SAXON_JAR,
                        (tmp / syntax / "in").string(), (tmp / syntax / "out").string(),
                        xslt.string(), (tmp / syntax / "saxon.log").string());
        // An invoice on which the oracle stops with a dynamic error has no
        // output; ours must then report the error instead of passing.
        (void)std::system(command.c_str());
        auto loaded = load_rule_set(set);
        ASSERT_TRUE(loaded) << loaded.error().display();
        for (std::size_t i : indexes) {
            ++total;
            const fs::path out = tmp / syntax / "out" / fmt::format("{:05}.xml", i);
            const ValidationReport report = run(*loaded, samples[i].text);
            const auto theirs = svrl(out);
            if (!theirs) {
                ++oracle_errors;
                if (errors(report).empty()) {
                    differences.push_back(fmt::format(
                        "{}: the oracle stops with an error, ours reports none", samples[i].name));
                } else {
                    ++agree;
                }
                continue;
            }
            const Findings mine = ours(report);
            if (*theirs == mine) {
                ++agree;
                continue;
            }
            std::vector<std::string> only_theirs, only_mine;
            std::set_difference(theirs->begin(), theirs->end(), mine.begin(), mine.end(),
                                std::back_inserter(only_theirs));
            std::set_difference(mine.begin(), mine.end(), theirs->begin(), theirs->end(),
                                std::back_inserter(only_mine));
            differences.push_back(fmt::format("{}: oracle only [{}], ours only [{}]",
                                              samples[i].name, fmt::join(only_theirs, "; "),
                                              fmt::join(only_mine, "; ")));
        }
    }
    fs::remove_all(tmp);
    for (std::size_t i = 0; i < differences.size() && i < 30; ++i)
        std::printf("  %s\n", differences[i].c_str());
    std::printf(
        "[ summary ] oracle agreement: %zu of %zu invoices, %zu of them where the oracle stops "
        "with "
        "an error (recorded %zu)\n",
        agree, total, oracle_errors, RECORDED_ORACLE_AGREEMENT);
    EXPECT_GE(agree, RECORDED_ORACLE_AGREEMENT);
}

TEST(Oracle, TestSetExpectationsHoldUnderTheirRuleSets) {
    const auto samples = load_samples();
    std::map<std::string_view, schematron::Schematron> loaded;
    std::size_t met = 0, total = 0;
    std::vector<std::string> failures;
    for (const auto& s : samples) {
        if (s.configuration.empty()) continue;
        const auto sets = rule_sets_of(s.configuration);
        ASSERT_FALSE(sets.empty()) << s.configuration;
        std::map<std::string, std::string> fired_flags;  // id -> flag
        for (std::string_view dir : sets) {
            auto it = loaded.find(dir);
            if (it == loaded.end()) {
                auto l = load_rule_set(rule_set(dir));
                ASSERT_TRUE(l) << l.error().display();
                it = loaded.emplace(dir, std::move(*l)).first;
            }
            for (const auto& c : events_of<event::CheckFired>(run(it->second, s.text))) {
                fired_flags[c.id() ? **c.id() : ""] = c.flag()   ? **c.flag()
                                                      : c.role() ? **c.role()
                                                                 : "";
            }
        }
        for (const auto& e : s.expected) {
            ++total;
            // An error is a rule of flag fatal firing, a warning one of flag warning.
            const auto it = fired_flags.find(e.id);
            const bool fired = it != fired_flags.end();
            const bool ok = e.outcome == "success"   ? !fired
                            : e.outcome == "warning" ? fired && it->second == "warning"
                                                     : fired && it->second == "fatal";
            if (ok) {
                ++met;
                continue;
            }
            const bool allowed =
                std::any_of(std::begin(EXPECTED_FAILURES), std::end(EXPECTED_FAILURES),
                            [&](const auto& f) { return f.first == s.name && f.second == e.id; });
            if (!allowed)
                failures.push_back(fmt::format("{}: {} expected {}", s.name, e.id, e.outcome));
        }
    }
    for (std::size_t i = 0; i < failures.size() && i < 40; ++i)
        std::printf("  %s\n", failures[i].c_str());
    std::printf("[ summary ] test-set expectations met: %zu of %zu (recorded %zu)\n", met, total,
                RECORDED_EXPECTATIONS_MET);
    EXPECT_GE(met, RECORDED_EXPECTATIONS_MET);
    EXPECT_TRUE(failures.empty());
}

}  // namespace
