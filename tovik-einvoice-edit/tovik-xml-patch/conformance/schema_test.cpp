// New group instances keep a schema-valid invoice schema-valid: every required
// child comes with the skeleton, in schema order. Xerces-C's SAX2Count sample
// judges the documents against the published schemas.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <tovik_format_en16931/form.hpp>
#include <tovik_formats.hpp>
#include <tovik_xml_patch.hpp>

#include "../tests/samples.hpp"

namespace {

namespace fs = std::filesystem;
using tovik_format_en16931::form::FormGroup;
using tovik_xml_patch::Change;
using tovik_xml_patch::Command;

constexpr std::size_t SAMPLES_PER_GROUP = 6;
constexpr std::string_view XSI = "http://www.w3.org/2001/XMLSchema-instance";

std::optional<fs::path> find_sax2count() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    std::string_view rest = path;
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        const fs::path candidate = fs::path(rest.substr(0, colon)) / "SAX2Count";
        if (::access(candidate.c_str(), X_OK) == 0) return candidate;
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return std::nullopt;
}

// The local schema of a document element, with its namespace.
std::optional<std::string> schema_location(const tovik_xmltree::Node& root) {
    const fs::path schemas = fs::path(TOVIK_ARTEFACTS_DIR) / "schemas";
    const std::string_view name = root.local_name();
    fs::path file;
    if (name == "Invoice")
        file = schemas / "ubl-2.1-invoice/maindoc/UBL-Invoice-2.1.xsd";
    else if (name == "CreditNote")
        file = schemas / "ubl-2.1-creditnote/maindoc/UBL-CreditNote-2.1.xsd";
    else if (name == "CrossIndustryInvoice")
        file = schemas / "cii-d16b/data/standard/CrossIndustryInvoice_100pD16B.xsd";
    else
        return std::nullopt;
    return std::string(root.namespace_uri()) + " " + file.string();
}

// The text with the document element's schema location pointing at the local
// schema copy.
std::optional<std::string> with_local_schema(const std::string& text) {
    auto doc = tovik_xmltree::Document::parse(text);
    if (!doc) return std::nullopt;
    const auto root = doc->root_element();
    auto location = schema_location(root);
    if (!location) return std::nullopt;
    for (const auto& a : root.attributes()) {
        if (a.namespace_uri == XSI && a.local_name == "schemaLocation") {
            std::string out = text;
            out.replace(a.value_range.start, a.value_range.size(), *location);
            return out;
        }
    }
    const std::size_t at = root.start_tag_range().start + 1 + root.prefix().size() +
                           (root.prefix().empty() ? 0 : 1) + root.local_name().size();
    std::string out = text;
    out.insert(at, " xmlns:tovikxsi=\"" + std::string(XSI) + "\" tovikxsi:schemaLocation=\"" +
                       *location + "\"");
    return out;
}

struct Finding {
    std::size_t line;
    std::string message;
};

// Runs SAX2Count over the files; the findings of each file.
std::map<std::string, std::vector<Finding>> validate_list(const fs::path& tool,
                                                          const std::vector<fs::path>& files,
                                                          const fs::path& list) {
    {
        std::ofstream out(list);
        for (const auto& f : files) out << f.string() << "\n";
    }
    const std::string command = tool.string() + " -v=always -f -l '" + list.string() + "' 2>&1";
    // A file has a verdict when SAX2Count reports an error in it or its
    // count line ("F: N ms (...)"); a file without one is missing from the map.
    std::map<std::string, std::vector<Finding>> findings;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return findings;
    std::string output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
    ::pclose(pipe);

    for (const auto& f : files) {
        const std::string count_line = "\n" + f.string() + ": ";
        const std::size_t c = output.find(count_line);
        if (c == std::string::npos) continue;
        const std::size_t eol = output.find('\n', c + 1);
        const std::string_view line = std::string_view(output).substr(c + 1, eol - c - 1);
        if (line.find(" ms (") != std::string_view::npos) findings[f.string()];
    }
    // "Error at file F, line L, char C" then "  Message: M"; fatal errors alike.
    std::size_t at = 0;
    while ((at = output.find(" at file ", at)) != std::string::npos) {
        const std::size_t file_start = at + 9;
        const std::size_t comma = output.find(", line ", file_start);
        const std::size_t eol = output.find('\n', file_start);
        if (comma == std::string::npos || eol == std::string::npos || comma > eol) break;
        const std::string file = output.substr(file_start, comma - file_start);
        const std::size_t line = std::stoul(output.substr(comma + 7));
        std::string message;
        const std::size_t m = output.find("Message: ", eol);
        if (m != std::string::npos) {
            const std::size_t end = output.find('\n', m);
            message = output.substr(m + 9, end == std::string::npos ? end : end - m - 9);
        }
        findings[file].push_back({line, message});
        at = eol;
    }
    return findings;
}

std::size_t line_of(const std::string& text, std::size_t offset) {
    return 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + offset, '\n'));
}

// A finding on a value the skeleton leaves empty ("" is no decimal, no date,
// no code of a list): the document is complete in structure and waits for
// its values.
bool about_an_empty_value(const Finding& f) {
    return f.message.find("empty string") != std::string::npos ||
           f.message.find("''") != std::string::npos;
}

// The same in four processes side by side.
std::map<std::string, std::vector<Finding>> validate(const fs::path& tool,
                                                     const std::vector<fs::path>& files,
                                                     const fs::path& dir) {
    constexpr std::size_t parts = 4;
    std::vector<std::vector<fs::path>> chunks(parts);
    for (std::size_t i = 0; i < files.size(); ++i) chunks[i % parts].push_back(files[i]);
    std::vector<std::map<std::string, std::vector<Finding>>> results(parts);
    std::vector<std::thread> threads;
    for (std::size_t k = 0; k < parts; ++k)
        threads.emplace_back([&, k] {
            results[k] =
                validate_list(tool, chunks[k], dir / ("list-" + std::to_string(k) + ".txt"));
        });
    for (auto& t : threads) t.join();
    std::map<std::string, std::vector<Finding>> all;
    for (auto& r : results) all.merge(r);
    return all;
}

template <typename F>
void each_group(const FormGroup& g, F&& f) {
    for (const FormGroup& sub : g.groups) {
        f(sub);
        each_group(sub, f);
    }
}

TEST(SchemaValidityTest, NewInstancesOfEveryRepeatableGroupKeepTheSchema) {
    const auto tool = find_sax2count();
    if (!tool) GTEST_SKIP() << "SAX2Count (libxerces-c-samples) is not installed";
    const fs::path dir =
        fs::temp_directory_path() / ("tovik-xml-patch-schema-" + std::to_string(::getpid()));
    fs::create_directories(dir);

    // The originals, with the schema location made local.
    const auto invoices = samples::invoices();
    std::vector<fs::path> originals;
    std::map<std::string, std::string> located;
    for (std::size_t i = 0; i < invoices.size(); ++i) {
        auto text = with_local_schema(invoices[i].text);
        ASSERT_TRUE(text) << invoices[i].path;
        const fs::path p = dir / ("original-" + std::to_string(i) + ".xml");
        std::ofstream(p, std::ios::binary) << *text;
        originals.push_back(p);
        located[p.string()] = invoices[i].text;
    }
    const auto original_findings = validate(*tool, originals, dir);
    for (const auto& p : originals)
        ASSERT_TRUE(original_findings.contains(p.string())) << "no verdict on " << p;

    // One new instance of each repeatable group on every valid original.
    struct Created {
        std::string sample;
        std::string key;
        std::string text;
        std::size_t first_line;
        std::size_t last_line;
    };
    std::vector<fs::path> files;
    std::map<std::string, Created> created;
    std::size_t valid = 0;
    std::map<std::pair<std::string, std::string>, std::size_t> tried;
    std::size_t refused = 0;
    for (std::size_t i = 0; i < invoices.size(); ++i) {
        if (!original_findings.at(originals[i].string()).empty()) continue;
        ++valid;
        auto read = tovik_formats::read(invoices[i].text);
        ASSERT_TRUE(read) << invoices[i].path;
        const FormGroup root = FormGroup::build(read->invoice, read->binding);
        std::set<std::string> present{""};
        each_group(root, [&](const FormGroup& g) {
            if (g.present) present.insert(g.key);
        });
        std::set<std::string> keys;
        each_group(root, [&](const FormGroup& g) {
            if (!g.repeatable || !present.contains(g.key.substr(0, g.key.rfind('/')))) return;
            keys.insert(g.index ? g.key.substr(0, g.key.rfind('[')) : g.key);
        });
        for (const std::string& key : keys) {
            // Each group of each syntax on a handful of samples keeps the run short.
            if (++tried[{std::string(read->binding.id()), key}] > SAMPLES_PER_GROUP) continue;
            auto o = Command{Command::CreateInstance{key}}.apply(invoices[i].text);
            if (!o) {
                // A group this syntax binds elsewhere or holds once is refused.
                ++refused;
                const auto kind = o.error().kind;
                EXPECT_TRUE(kind == tovik_xml_patch::PatchError::Kind::NotCreatable ||
                            kind == tovik_xml_patch::PatchError::Kind::NoElement ||
                            kind == tovik_xml_patch::PatchError::Kind::Requires)
                    << invoices[i].path << " " << key << ": " << o.error().message();
                continue;
            }
            auto text = with_local_schema(o->text);
            ASSERT_TRUE(text);
            const fs::path p = dir / ("created-" + std::to_string(files.size()) + ".xml");
            std::ofstream(p, std::ios::binary) << *text;
            files.push_back(p);
            // The inserted piece's lines in the file as written (the schema
            // location sits on the document element's line, before the piece).
            const std::size_t shift = text->size() - o->text.size();
            created[p.string()] = {invoices[i].path, key, *text,
                                   line_of(*text, o->new_range.start + shift),
                                   line_of(*text, o->new_range.end + shift)};
        }
    }
    const auto findings = validate(*tool, files, dir);
    for (const auto& p : files) ASSERT_TRUE(findings.contains(p.string())) << "no verdict on " << p;

    std::size_t structural = 0;
    std::size_t empty_values = 0;
    std::size_t clean = 0;
    for (const auto& [file, list] : findings) {
        const Created& c = created.at(file);
        bool any = false;
        for (const Finding& f : list) {
            any = true;
            if (about_an_empty_value(f) && f.line >= c.first_line && f.line <= c.last_line) {
                ++empty_values;
                continue;
            }
            ++structural;
            ADD_FAILURE() << c.sample << " " << c.key << ": line " << f.line << ": " << f.message;
        }
        if (!any) ++clean;
    }
    std::printf(
        "schema validity: %zu of %zu originals valid; %zu new instances (%zu refused), %zu fully "
        "valid, %zu findings on values left empty, %zu other findings\n",
        valid, invoices.size(), files.size(), refused, clean, empty_values, structural);
    EXPECT_GT(valid, 40u);
    EXPECT_GT(files.size(), 200u);
    EXPECT_GE(clean, 200u);
    EXPECT_EQ(structural, 0u);
    fs::remove_all(dir);
}

}  // namespace
