#pragma once

// The published sample invoices: the plain ones, and the invoices inside the
// rule publishers' test sets with the outcome each test expects.

#include <fmt/format.h>
#include <schematron_xml/document.hpp>

#include <algorithm>

#include <filesystem>
#include <string>
#include <vector>

#include <schematron_xml/decode.hpp>
#include "rule_sets.hpp"

namespace schematron_test {

inline constexpr std::string_view UBL_INVOICE_NS =
    "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2";
inline constexpr std::string_view UBL_CREDIT_NS =
    "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2";
inline constexpr std::string_view CII_NS =
    "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100";

struct Expectation {
    std::string id;
    std::string outcome;  // "success", "error" or "warning"
};

struct Sample {
    std::string name;    // file, and "#n" for the n-th test of a test set
    std::string syntax;  // "ubl" or "cii"
    std::string text;
    std::string configuration;  // test sets only
    std::vector<Expectation> expected;
};

inline std::string syntax_of(const schematron_xml::Document& doc, schematron_xml::NodeId root) {
    auto name = doc.name(root);
    const auto ns = name->ns.value_or("");
    if ((ns == UBL_INVOICE_NS && name->local == "Invoice") ||
        (ns == UBL_CREDIT_NS && name->local == "CreditNote")) {
        return "ubl";
    }
    if (ns == CII_NS && name->local == "CrossIndustryInvoice") return "cii";
    return "";
}

// Every plain sample and every test-set invoice, in a stable order.
inline std::vector<Sample> load_samples() {
    std::vector<std::filesystem::path> files;
    for (const char* dir :
         {"samples/cen-en16931", "samples/peppol-bis-billing-3", "samples/fnfe-france-rfe"}) {
        for (const auto& e : std::filesystem::recursive_directory_iterator(artefacts() / dir)) {
            const auto ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".xml" || ext == ".XML" || ext == ".xm")) {
                files.push_back(e.path());
            }
        }
    }
    std::sort(files.begin(), files.end());
    std::vector<Sample> out;
    for (const auto& path : files) {
        const std::string text = schematron_xml::decode_declared(read_file(path));
        auto doc = schematron_xml::Document::parse(text);
        if (!doc) continue;
        const auto root = doc->root_element();
        if (!root) continue;
        const std::string name = std::filesystem::relative(path, artefacts()).generic_string();
        if (auto syntax = syntax_of(*doc, *root); !syntax.empty()) {
            out.push_back({name, syntax, text, "", {}});
            continue;
        }
        if (doc->name(*root)->local != "testSet") continue;
        const std::string config(
            doc->attribute_value(*root, std::nullopt, "configuration").value_or(""));
        int n = 0;
        for (auto test : doc->children(*root)) {
            if (doc->node(test).kind != schematron_xml::NodeKind::Element ||
                doc->name(test)->local != "test") {
                continue;
            }
            ++n;
            Sample s{fmt::format("{}#{}", name, n), "", "", config, {}};
            for (auto c : doc->children(test)) {
                if (doc->node(c).kind != schematron_xml::NodeKind::Element) continue;
                if (doc->name(c)->local == "assert") {
                    for (auto e : doc->children(c)) {
                        if (doc->node(e).kind != schematron_xml::NodeKind::Element) continue;
                        const auto local = doc->name(e)->local;
                        if (local == "success" || local == "error" || local == "warning") {
                            s.expected.push_back({doc->string_value(e), std::string(local)});
                        }
                    }
                } else if (s.text.empty()) {
                    s.syntax = syntax_of(*doc, c);
                    s.text = doc->serialize_node_standalone(c);
                }
            }
            if (!s.syntax.empty()) out.push_back(std::move(s));
        }
    }
    return out;
}

}  // namespace schematron_test
