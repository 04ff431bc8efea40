// Every XPath expression of the published Schematron rule sets parses: rule
// contexts, assert and report tests, value-of and other select attributes,
// let values, and the match and use of xsl:key (plus the select and test
// attributes inside xsl:function bodies). The failures are listed.

#include <schematron_xpath/parser.hpp>

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <tovik_xmltree/tree.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using schematron_xpath::parser::parse;
using schematron_xpath::parser::StaticContext;

constexpr std::string_view ISO_SCHEMATRON = "http://purl.oclc.org/dsdl/schematron";
constexpr std::string_view OLD_SCHEMATRON = "http://www.ascc.net/xml/schematron";
constexpr std::string_view XSLT = "http://www.w3.org/1999/XSL/Transform";

struct Found {
    std::string file;
    std::string where;  // element/@attribute
    std::string text;
    std::map<std::string, std::string> bindings;  // in scope on the element
};

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The attributes of one element that hold XPath expressions.
std::vector<std::string_view> expression_attributes(std::string_view ns, std::string_view local) {
    if (ns == ISO_SCHEMATRON || ns == OLD_SCHEMATRON) {
        if (local == "rule") return {"context"};
        if (local == "assert" || local == "report") return {"test"};
        if (local == "let") return {"value"};
        return {"select"};  // value-of and the other elements with a select
    }
    if (ns == XSLT) {
        if (local == "key") return {"match", "use"};
        return {"select", "test"};
    }
    return {};
}

struct RuleSet {
    std::vector<Found> expressions;
    std::map<std::string, std::string> declared;  // sch:ns of every file of the set
};

void collect(const fs::path& file, const tovik_xmltree::Document& doc, RuleSet& set) {
    std::vector<tovik_xmltree::Node> stack = {doc.document_node()};
    while (!stack.empty()) {
        tovik_xmltree::Node node = stack.back();
        stack.pop_back();
        for (tovik_xmltree::Node child : node.children()) {
            if (child.is_element()) stack.push_back(child);
        }
        if (!node.is_element()) continue;
        std::string_view ns = node.namespace_uri();
        std::string_view local = node.local_name();
        if ((ns == ISO_SCHEMATRON || ns == OLD_SCHEMATRON) && local == "ns") {
            auto prefix = node.attribute("prefix");
            auto uri = node.attribute("uri");
            if (prefix && uri) set.declared[std::string(*prefix)] = std::string(*uri);
        }
        for (std::string_view attr : expression_attributes(ns, local)) {
            auto value = node.attribute(attr);
            if (!value) continue;
            Found found;
            found.file = file.filename().string();
            found.where = fmt::format("{}/@{}", local, attr);
            found.text = std::string(*value);
            for (const auto& b : node.namespaces()) {
                if (!b.prefix.empty()) found.bindings[std::string(b.prefix)] = std::string(b.uri);
            }
            set.expressions.push_back(std::move(found));
        }
    }
}

TEST(RuleSets, EveryExpressionParses) {
    const fs::path rules = fs::path(TOVIK_ARTEFACTS_DIR) / "rules";
    if (!fs::exists(rules)) GTEST_SKIP() << "no rule sets under " << rules;

    std::size_t total = 0;
    std::size_t files = 0;
    std::vector<std::string> failures;
    for (const auto& dir : fs::directory_iterator(rules)) {
        if (!dir.is_directory()) continue;
        RuleSet set;
        for (const auto& entry : fs::recursive_directory_iterator(dir.path())) {
            if (!entry.is_regular_file() || entry.path().extension() != ".sch") continue;
            std::string text = read_file(entry.path());
            tovik_xmltree::Options options;
            options.allow_dtd = true;
            // The rule files declared ISO-8859-1 hold ASCII only, so their
            // bytes read the same as UTF-8.
            options.decoded_by_caller = true;
            auto doc = tovik_xmltree::Document::parse(text, options);
            ASSERT_TRUE(doc.has_value()) << entry.path() << ": " << doc.error().message();
            ++files;
            collect(entry.path(), *doc, set);
        }
        for (const Found& found : set.expressions) {
            StaticContext ctx;
            for (const auto& [prefix, uri] : found.bindings) ctx.prefixes[prefix] = uri;
            for (const auto& [prefix, uri] : set.declared) ctx.prefixes[prefix] = uri;
            ++total;
            auto expr = parse(found.text, ctx);
            if (!expr) {
                failures.push_back(fmt::format("{}/{} {}: {}\n    {}",
                                               dir.path().filename().string(), found.file,
                                               found.where, expr.error().display(), found.text));
            }
        }
    }
    std::printf("rule sets: %zu files, %zu expressions, %zu failed\n", files, total,
                failures.size());
    EXPECT_GT(total, 5000u);
    for (const auto& f : failures) ADD_FAILURE() << f;
}

}  // namespace
