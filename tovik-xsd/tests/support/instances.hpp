#pragma once

// The published schema sets compiled once per test program, and the published sample invoices
// (the plain ones, and the invoices inside the rule publishers' test sets) with the set each one
// is validated against.

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <tovik_xmltree/tree.hpp>

#include "memory_files.hpp"
#include "tovik_xsd/api.hpp"

namespace tovik_xsd::testing {

enum class SetId { UblInvoice, UblCreditNote, Cii, FacturX };

struct SetInfo {
    SetId id;
    const char* dir;
    const char* entry;
    const char* ns;
    const char* root;
};

inline constexpr SetInfo SETS[] = {
    {SetId::UblInvoice, "ubl-2.1-invoice", "maindoc/UBL-Invoice-2.1.xsd",
     "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2", "Invoice"},
    {SetId::UblCreditNote, "ubl-2.1-creditnote", "maindoc/UBL-CreditNote-2.1.xsd",
     "urn:oasis:names:specification:ubl:schema:xsd:CreditNote-2", "CreditNote"},
    {SetId::Cii, "cii-d16b", "data/standard/CrossIndustryInvoice_100pD16B.xsd",
     "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100", "CrossIndustryInvoice"},
    {SetId::FacturX, "facturx-2.5.2-extended", "FACTUR-X_EXTENDED.xsd",
     "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100", "CrossIndustryInvoice"},
};

inline const SetInfo& set_info(SetId id) { return SETS[static_cast<int>(id)]; }

inline api::Builder set_builder(SetId id) {
    api::Builder b;
    auto dir = artefacts() / "schemas" / set_info(id).dir;
    for (auto& [name, bytes] : schema_files(dir)) b.add_file(name, bytes);
    return b;
}

// The compiled set (one per thread: a Validator stays on the thread that built it).
inline const api::Validator& validator(SetId id) {
    thread_local std::map<SetId, std::unique_ptr<api::Validator>> cache;
    auto& slot = cache[id];
    if (!slot) {
        auto v = set_builder(id).compile_entry(set_info(id).entry);
        if (!v) std::abort();
        slot = std::make_unique<api::Validator>(std::move(*v));
    }
    return *slot;
}

struct Instance {
    std::string name;  // path under samples/, "#n" for the n-th test of a test set
    std::string text;
    SetId set = SetId::UblInvoice;
    std::filesystem::path path;  // the file it came from
};

inline std::optional<SetId> set_of(std::string_view ns, std::string_view local) {
    for (const SetInfo& s : SETS) {
        if (s.id == SetId::FacturX) continue;
        if (ns == s.ns && local == s.root) return s.id;
    }
    return std::nullopt;
}

// The element's text with the namespace declarations in scope at it added to its start tag
// (those it does not declare itself).
inline std::string standalone_element(const tovik_xmltree::Node& e, std::string_view text) {
    std::string out(text.substr(e.range().start, e.range().size()));
    std::string_view tag = text.substr(e.start_tag_range().start, e.start_tag_range().size());
    std::string decls;
    for (const auto& d : e.namespaces()) {
        std::string attr = d.prefix.empty() ? "xmlns" : "xmlns:" + std::string(d.prefix);
        if (d.prefix == "xml") continue;
        bool own = false;
        for (std::size_t at = tag.find(attr); at != std::string_view::npos;
             at = tag.find(attr, at + 1)) {
            std::size_t after = at + attr.size();
            while (after < tag.size() && (tag[after] == ' ' || tag[after] == '\t')) ++after;
            if (after < tag.size() && tag[after] == '=' && at > 0 &&
                (tag[at - 1] == ' ' || tag[at - 1] == '\n' || tag[at - 1] == '\t' ||
                 tag[at - 1] == '\r'))
                own = true;
        }
        if (own || (d.uri.empty() && !d.prefix.empty())) continue;
        decls += " " + attr + "=\"" + std::string(d.uri) + "\"";
    }
    std::size_t name_len = e.local_name().size() + (e.prefix().empty() ? 0 : e.prefix().size() + 1);
    out.insert(1 + name_len, decls);
    return out;
}

// Every plain sample (root Invoice, CreditNote or CrossIndustryInvoice), sorted by path.
inline std::vector<Instance> plain_samples() {
    std::vector<Instance> out;
    const auto root = artefacts() / "samples";
    if (!std::filesystem::exists(root)) return out;
    std::vector<std::filesystem::path> files;
    for (const auto& f : std::filesystem::recursive_directory_iterator(root)) {
        auto ext = f.path().extension().string();
        if (f.is_regular_file() && (ext == ".xml" || ext == ".XML")) files.push_back(f.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& p : files) {
        std::string text = read_bytes(p);
        auto doc = tovik_xmltree::Document::parse(text);
        if (!doc) continue;
        auto r = doc->root_element();
        auto set = set_of(r.namespace_uri(), r.local_name());
        if (!set) continue;
        out.push_back(
            {std::filesystem::relative(p, root).generic_string(), std::move(text), *set, p});
    }
    return out;
}

// The invoices inside the test sets, each taken out with its in-scope namespace declarations.
inline std::vector<Instance> test_set_invoices() {
    std::vector<Instance> out;
    const auto root = artefacts() / "samples";
    if (!std::filesystem::exists(root)) return out;
    std::vector<std::filesystem::path> files;
    for (const auto& f : std::filesystem::recursive_directory_iterator(root)) {
        auto ext = f.path().extension().string();
        if (f.is_regular_file() && (ext == ".xml" || ext == ".XML" || ext == ".xm"))
            files.push_back(f.path());
    }
    std::sort(files.begin(), files.end());
    for (const auto& p : files) {
        std::string text = read_bytes(p);
        auto doc = tovik_xmltree::Document::parse(text);
        if (!doc) continue;
        auto r = doc->root_element();
        if (r.local_name() != "testSet") continue;
        int n = 0;
        for (const auto& test : r.children()) {
            if (!test.is_element() || test.local_name() != "test") continue;
            ++n;
            for (const auto& c : test.children()) {
                if (!c.is_element()) continue;
                auto set = set_of(c.namespace_uri(), c.local_name());
                if (!set) continue;
                out.push_back(
                    {std::filesystem::relative(p, root).generic_string() + "#" + std::to_string(n),
                     standalone_element(c, text), *set, p});
                break;
            }
        }
    }
    return out;
}

}  // namespace tovik_xsd::testing
