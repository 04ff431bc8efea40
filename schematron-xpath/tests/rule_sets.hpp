#pragma once

// The published rule sets as the tests of the evaluator need them: every
// rule context with its lets and assert and report tests compiled, the global
// lets, the functions the set declares in XSLT syntax (compiled into user
// functions), and the plain sample invoices they apply to.

#include <schematron_xml/document.hpp>
#include <schematron_xml/intern.hpp>
#include <schematron_xpath/context.hpp>
#include <schematron_xpath/xpath.hpp>

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace rule_sets {

namespace fs = std::filesystem;
namespace sx = schematron_xpath;
namespace sv = schematron_xpath::value;
using schematron_xml::Document;
using schematron_xml::NodeId;
using schematron_xml::NodeKind;

inline constexpr std::string_view ISO_SCHEMATRON = "http://purl.oclc.org/dsdl/schematron";
inline constexpr std::string_view OLD_SCHEMATRON = "http://www.ascc.net/xml/schematron";
inline constexpr std::string_view XSLT = "http://www.w3.org/1999/XSL/Transform";
inline constexpr std::string_view UBL_INVOICE =
    "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2";
inline constexpr std::string_view CII_INVOICE =
    "urn:un:unece:uncefact:data:standard:CrossIndustryInvoice:100";

inline std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

inline fs::path artefacts() { return fs::path(TOVIK_ARTEFACTS_DIR); }

struct Compiled {
    std::string text;
    sx::XPath xpath;
};

struct Rule {
    Compiled context;
    std::vector<std::pair<sx::VarName, Compiled>> lets;
    std::vector<Compiled> tests;
};

struct RuleSet {
    std::string name;
    bool ubl = false;
    bool cii = false;
    sx::parser::StaticContext static_context;
    std::vector<std::pair<sx::VarName, Compiled>> global_lets;
    std::vector<Rule> rules;
    sx::FunctionTable functions;
    std::vector<Compiled> all;  // every compiled expression, function bodies included
    std::size_t not_compiled = 0;
    bool has_include = false;
};

struct Element {
    const Document& doc;
    NodeId id;

    std::string_view ns() const {
        return schematron_xml::intern::name_parts(doc.node(id).name).ns.value_or("");
    }
    std::string_view local() const {
        return schematron_xml::intern::name_parts(doc.node(id).name).local;
    }
    bool is(std::string_view want_local) const {
        return (ns() == ISO_SCHEMATRON || ns() == OLD_SCHEMATRON) && local() == want_local;
    }
    bool is_xsl(std::string_view want_local) const { return ns() == XSLT && local() == want_local; }
    std::optional<std::string_view> attr(std::string_view name) const {
        return doc.attribute_value(id, std::nullopt, name);
    }
    std::vector<Element> children() const {
        std::vector<Element> out;
        for (NodeId c : doc.children(id)) {
            if (doc.node(c).kind == NodeKind::Element) out.push_back({doc, c});
        }
        return out;
    }
};

class Loader {
  public:
    explicit Loader(RuleSet& set) : set_(set) {}

    std::optional<Compiled> compile(std::string_view text) {
        auto x = sx::XPath::compile(text, set_.static_context);
        if (!x) {
            ++set_.not_compiled;
            return std::nullopt;
        }
        Compiled c{std::string(text), std::move(*x)};
        set_.all.push_back(c);
        return c;
    }

    sx::VarName var_name(std::string_view text) {
        if (auto colon = text.find(':'); colon != std::string_view::npos) {
            auto it = set_.static_context.prefixes.find(std::string(text.substr(0, colon)));
            return sx::VarName{
                it == set_.static_context.prefixes.end() ? std::string() : it->second,
                std::string(text.substr(colon + 1))};
        }
        return sx::VarName{std::nullopt, std::string(text)};
    }

    void let(const Element& e, std::vector<std::pair<sx::VarName, Compiled>>& out) {
        auto name = e.attr("name");
        auto value = e.attr("value");
        if (!name || !value) return;
        if (auto c = compile(*value)) out.emplace_back(var_name(*name), std::move(*c));
    }

    void rule(const Element& e) {
        if (!everything && e.attr("abstract") == std::optional<std::string_view>("true")) return;
        auto context = e.attr("context");
        if (!context) return;
        auto c = compile(*context);
        if (!c) return;
        Rule rule{std::move(*c), {}, {}};
        for (const Element& child : e.children()) {
            if (child.is("let")) let(child, rule.lets);
            if (child.is("assert") || child.is("report")) {
                if (auto test = child.attr("test")) {
                    if (auto t = compile(*test)) rule.tests.push_back(std::move(*t));
                }
            }
        }
        set_.rules.push_back(std::move(rule));
    }

    // xsl:function bodies: param, variable, choose/when/otherwise, if,
    // for-each, sequence, value-of and text.
    std::optional<sx::FnBody> body(const Element& e) {
        sx::FnBody out;
        for (const Element& c : e.children()) {
            if (c.is_xsl("param")) continue;
            if (c.is_xsl("variable")) {
                auto name = c.attr("name");
                if (!name) return std::nullopt;
                if (auto select = c.attr("select")) {
                    auto x = compile(*select);
                    if (!x) return std::nullopt;
                    out.push_back({sx::FnInstr::Variable{var_name(*name), x->xpath}});
                } else {
                    auto inner = body(c);
                    if (!inner) return std::nullopt;
                    out.push_back({sx::FnInstr::VariableBody{var_name(*name), std::move(*inner)}});
                }
            } else if (c.is_xsl("choose") || c.is_xsl("if")) {
                sx::FnInstr::Choose choose;
                std::vector<Element> branches =
                    c.is_xsl("if") ? std::vector<Element>{c} : c.children();
                for (const Element& b : branches) {
                    std::optional<sx::XPath> test;
                    if (auto t = b.attr("test")) {
                        auto x = compile(*t);
                        if (!x) return std::nullopt;
                        test = x->xpath;
                    }
                    auto inner = body(b);
                    if (!inner) return std::nullopt;
                    choose.branches.push_back({std::move(test), std::move(*inner)});
                }
                out.push_back({std::move(choose)});
            } else if (c.is_xsl("for-each")) {
                auto select = c.attr("select");
                auto x = select ? compile(*select) : std::nullopt;
                auto inner = body(c);
                if (!x || !inner) return std::nullopt;
                out.push_back({sx::FnInstr::ForEach{std::move(*inner), x->xpath}});
            } else if (c.is_xsl("sequence") || c.is_xsl("value-of")) {
                auto select = c.attr("select");
                auto x = select ? compile(*select) : std::nullopt;
                if (!x) return std::nullopt;
                out.push_back({sx::FnInstr::Sequence{x->xpath}});
            } else if (c.is_xsl("text")) {
                std::string literal = "'" + e.doc.string_value(c.id) + "'";
                auto x = compile(literal);
                if (!x) return std::nullopt;
                out.push_back({sx::FnInstr::Sequence{x->xpath}});
            } else {
                return std::nullopt;
            }
        }
        return out;
    }

    void function(const Element& e) {
        auto name = e.attr("name");
        if (!name) return;
        sx::VarName qname = var_name(*name);
        sx::UserFunction f;
        for (const Element& c : e.children()) {
            if (!c.is_xsl("param")) continue;
            f.params.push_back(var_name(c.attr("name").value_or("")));
            std::string_view as = c.attr("as").value_or("");
            f.param_types.push_back(sx::as_atomic_type(as));
            f.param_occurrences.push_back(sx::Occurrence::of(as));
        }
        if (auto as = e.attr("as")) f.result_type = sx::as_atomic_type(*as);
        auto b = body(e);
        if (!b) return;
        f.body = std::move(*b);
        const std::size_t arity = f.params.size();
        set_.functions[sx::FunctionKey{qname.ns.value_or(""), qname.local, arity}] = std::move(f);
    }

    // Every expression, abstract patterns and rules included (for checks that
    // look at calls only).
    bool everything = false;

    void walk(const Element& e) {
        if (e.is("ns")) return;
        if (e.is("include")) {
            set_.has_include = true;
            return;
        }
        if (e.is("let")) {
            let(e, set_.global_lets);
            return;
        }
        if (e.is("pattern") &&
            (e.attr("abstract") == std::optional<std::string_view>("true") || e.attr("is-a"))) {
            return;
        }
        if (e.is("rule")) {
            rule(e);
            return;
        }
        if (e.is_xsl("function")) {
            function(e);
            return;
        }
        for (const Element& c : e.children()) walk(c);
    }

  private:
    RuleSet& set_;
};

// The rule sets that stand in one file (no includes), keyed by directory.
inline std::vector<RuleSet> load_rule_sets() {
    std::vector<RuleSet> out;
    const fs::path rules = artefacts() / "rules";
    if (!fs::exists(rules)) return out;
    std::vector<fs::path> dirs;
    for (const auto& d : fs::directory_iterator(rules)) {
        if (d.is_directory()) dirs.push_back(d.path());
    }
    std::sort(dirs.begin(), dirs.end());
    for (const fs::path& dir : dirs) {
        std::vector<fs::path> sch;
        for (const auto& f : fs::directory_iterator(dir)) {
            if (f.path().extension() == ".sch") sch.push_back(f.path());
        }
        if (sch.size() != 1) continue;
        std::string text = read_file(sch[0]);
        auto doc = Document::parse(text);
        if (!doc) continue;
        RuleSet set;
        set.name = dir.filename().string();
        // sch:ns declarations first, so every expression sees them.
        for (NodeId id = 0; id < doc->size(); ++id) {
            if (doc->node(id).kind != NodeKind::Element) continue;
            Element e{*doc, id};
            if (!e.is("ns")) continue;
            auto prefix = e.attr("prefix");
            auto uri = e.attr("uri");
            if (!prefix || !uri) continue;
            set.static_context.prefixes[std::string(*prefix)] = std::string(*uri);
            set.ubl = set.ubl || *uri == UBL_INVOICE;
            set.cii = set.cii || *uri == CII_INVOICE;
        }
        Loader loader(set);
        loader.walk(Element{*doc, *doc->root_element()});
        if (!set.has_include) out.push_back(std::move(set));
    }
    return out;
}

// Every rule set directory with all its .sch files read (includes and
// abstract patterns as they stand), for checks of the calls alone. Files the
// reader refuses are counted in not_compiled.
inline std::vector<RuleSet> load_all_files() {
    std::vector<RuleSet> out;
    const fs::path rules = artefacts() / "rules";
    if (!fs::exists(rules)) return out;
    std::vector<fs::path> dirs;
    for (const auto& d : fs::directory_iterator(rules)) {
        if (d.is_directory()) dirs.push_back(d.path());
    }
    std::sort(dirs.begin(), dirs.end());
    for (const fs::path& dir : dirs) {
        std::size_t refused = 0;
        std::vector<Document> docs;
        for (const auto& f : fs::recursive_directory_iterator(dir)) {
            if (f.path().extension() != ".sch") continue;
            auto doc = Document::parse(read_file(f.path()));
            if (doc) {
                docs.push_back(std::move(*doc));
            } else {
                ++refused;
            }
        }
        RuleSet set;
        set.name = dir.filename().string();
        set.not_compiled = refused;
        for (const Document& doc : docs) {
            for (NodeId id = 0; id < doc.size(); ++id) {
                if (doc.node(id).kind != NodeKind::Element) continue;
                Element e{doc, id};
                if (!e.is("ns")) continue;
                auto prefix = e.attr("prefix");
                auto uri = e.attr("uri");
                if (prefix && uri)
                    set.static_context.prefixes[std::string(*prefix)] = std::string(*uri);
            }
        }
        Loader loader(set);
        loader.everything = true;
        for (const Document& doc : docs) loader.walk(Element{doc, *doc.root_element()});
        out.push_back(std::move(set));
    }
    return out;
}

struct Sample {
    std::string name;
    std::string text;
    bool cii = false;
};

// The invoices whose root is Invoice, CreditNote or CrossIndustryInvoice.
inline std::vector<Sample> plain_samples() {
    std::vector<Sample> out;
    const fs::path root = artefacts() / "samples";
    if (!fs::exists(root)) return out;
    std::vector<fs::path> files;
    for (const auto& f : fs::recursive_directory_iterator(root)) {
        const std::string ext = f.path().extension().string();
        if (f.is_regular_file() && (ext == ".xml" || ext == ".XML")) files.push_back(f.path());
    }
    std::sort(files.begin(), files.end());
    for (const fs::path& path : files) {
        std::string text = read_file(path);
        auto doc = Document::parse(text);
        if (!doc || !doc->root_element()) continue;
        std::string_view local = doc->name(*doc->root_element())->local;
        if (local != "Invoice" && local != "CreditNote" && local != "CrossIndustryInvoice")
            continue;
        out.push_back(
            {fs::relative(path, root).string(), std::move(text), local == "CrossIndustryInvoice"});
    }
    return out;
}

}  // namespace rule_sets
