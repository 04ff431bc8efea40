#pragma once

// The XPath differential against Saxon-HE: expressions of
// tests/data/saxon-xpath/cases.txt evaluated on sample invoices (the document
// node as context item), items written by type and string value (a node by
// its path), compared with Saxon's results minus the written departures.

#include <gtest/gtest.h>

#include <schematron_xml/document.hpp>
#include <schematron_xpath/context.hpp>
#include <schematron_xpath/xpath.hpp>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../src/functions/dispatch.hpp"

namespace saxon_xpath {

namespace sx = schematron_xpath;
namespace sv = schematron_xpath::value;

inline std::string data_path(const std::string& name) {
    return std::string(TOVIK_TEST_DATA_DIR) + "/saxon-xpath/" + name;
}
inline std::string samples_dir() { return std::string(TOVIK_ARTEFACTS_DIR) + "/samples"; }

inline const std::map<std::string, std::string>& documents() {
    static const std::map<std::string, std::string> value = {
        {"ubl", "cen-en16931/ubl/examples/ubl-tc434-example1.xml"},
        {"cii", "cen-en16931/cii/examples/CII_example1.xml"},
        {"peppol", "peppol-bis-billing-3/examples/base-example.xml"},
    };
    return value;
}

inline std::vector<std::string> read_lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

struct Case {
    std::string doc;
    std::string expr;
};

inline std::vector<Case> read_cases() {
    std::vector<Case> out;
    for (const std::string& line : read_lines(data_path("cases.txt"))) {
        auto tab = line.find('\t');
        out.push_back({line.substr(0, tab), line.substr(tab + 1)});
    }
    return out;
}

inline sx::parser::StaticContext static_context() {
    sx::parser::StaticContext c;
    c.prefixes = {
        {"cbc", "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2"},
        {"cac", "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2"},
        {"ubl", "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2"},
        {"cn", "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2"},
        {"rsm", "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100"},
        {"ram",
         "urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100"},
        {"udt", "urn:un:unece:uncefact:data:standard:UnqualifiedDataType:100"},
        {"qdt", "urn:un:unece:uncefact:data:standard:QualifiedDataType:100"},
    };
    return c;
}

inline std::string escape(std::string s) {
    std::string out;
    for (char ch : s) {
        if (ch == '\n') {
            out += "\\n";
        } else if (ch == '\r') {
            out += "\\r";
        } else if (ch == '\t') {
            out += "\\t";
        } else {
            out += ch;
        }
    }
    return out;
}

// Our result of one case, written as the Saxon runner writes its results.
inline std::string evaluate(const schematron_xml::Document& doc, const std::string& expr) {
    auto xpath = sx::XPath::compile(expr, static_context());
    if (!xpath) return "ERR " + xpath.error().code;
    auto r = xpath->eval(sx::EvalContext::with_item(doc, sv::XItem::node(0)));
    if (!r) return "ERR " + r.error().code;
    if (r->empty()) return "EMPTY";
    std::string out;
    for (const sv::XItem& item : *r) {
        if (!out.empty()) out += " | ";
        if (item.is_node()) {
            out += schematron_xpath::functions::node_path(doc, item.node_id());
        } else {
            const sv::Atomic& a = item.atomic_value();
            out += std::string(a.type_name()) + " " + a.to_xpath_string();
        }
    }
    return escape(out);
}

struct Departure {
    std::string doc;
    std::string expr;
    std::string reason;
    int used = 0;
};

// doc key (or "*"), TAB, the expression exactly, TAB, the reason.
inline std::vector<Departure> read_departures() {
    std::vector<Departure> out;
    for (const std::string& line : read_lines(data_path("departures.txt"))) {
        if (line[0] == '#') continue;
        auto a = line.find('\t');
        auto b = line.find('\t', a + 1);
        out.push_back({line.substr(0, a), line.substr(a + 1, b - a - 1), line.substr(b + 1)});
    }
    return out;
}

inline void compare_with(const std::vector<std::string>& saxon) {
    const std::vector<Case> cases = read_cases();
    ASSERT_EQ(cases.size(), saxon.size()) << "one Saxon result per case";
    std::map<std::string, schematron_xml::Document> docs;
    for (const auto& [key, file] : documents()) {
        std::ifstream in(samples_dir() + "/" + file, std::ios::binary);
        std::stringstream buffer;
        buffer << in.rdbuf();
        auto doc = schematron_xml::Document::parse(buffer.str());
        ASSERT_TRUE(doc) << file;
        docs.emplace(key, std::move(*doc));
    }
    std::vector<Departure> departures = read_departures();
    int equal = 0;
    int departed = 0;
    int differ = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        std::string ours = evaluate(docs.at(c.doc), c.expr);
        if (ours == saxon[i]) {
            ++equal;
            continue;
        }
        Departure* found = nullptr;
        for (Departure& d : departures) {
            if ((d.doc == "*" || d.doc == c.doc) && d.expr == c.expr) found = &d;
        }
        if (found) {
            ++found->used;
            ++departed;
            continue;
        }
        ++differ;
        ADD_FAILURE() << c.doc << " " << c.expr << "\n  ours:  " << ours
                      << "\n  Saxon: " << saxon[i];
    }
    for (const Departure& d : departures) {
        EXPECT_GT(d.used, 0) << "departure no longer needed: " << d.doc << " " << d.expr;
    }
    std::printf("XPath differential: %d equal, %d departures, %d differ\n", equal, departed,
                differ);
}

}  // namespace saxon_xpath
