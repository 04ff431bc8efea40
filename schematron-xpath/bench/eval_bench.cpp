// Evaluating the assert tests of the CEN rules for UBL at their rule contexts
// on ubl-tc434-example1.xml, and a predicate path over a generated 10 MB
// invoice. Each figure stands beside its anchor from the same run: parsing
// the same text into the engine's tree, and one plain pass over the arena.

#include <benchmark/benchmark.h>

#include <schematron_xml/document.hpp>
#include <schematron_xml/intern.hpp>
#include <schematron_xpath/context.hpp>
#include <schematron_xpath/eval.hpp>
#include <schematron_xpath/xpath.hpp>

#include <fmt/format.h>

#include "../tests/rule_sets.hpp"

namespace {

using namespace rule_sets;

const std::string& example_text() {
    static const std::string text =
        read_file(artefacts() / "samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    return text;
}

// One assert or report test with the context it is evaluated in.
struct Check {
    const sx::XPath* test;
    sx::EvalContext context;
};

struct CenChecks {
    RuleSet set;
    std::optional<Document> doc;
    std::vector<Check> checks;
};

CenChecks& cen_checks() {
    static CenChecks value = [] {
        CenChecks c;
        for (RuleSet& s : load_rule_sets()) {
            if (s.name == "cen-en-16931-ubl-fnfe-preprocessed") c.set = std::move(s);
        }
        c.doc.emplace(*Document::parse(example_text()));
        sx::EvalContext base = sx::EvalContext::with_item(*c.doc, sv::XItem::node(0));
        auto globals = std::make_shared<sx::VarMap>();
        for (const auto& [name, let] : c.set.global_lets) {
            base.variables = globals;
            auto v = let.xpath.eval(base);
            auto next = std::make_shared<sx::VarMap>(*globals);
            if (v) (*next)[name] = std::move(*v);
            globals = next;
        }
        base.variables = globals;
        for (const Rule& rule : c.set.rules) {
            auto selector =
                sx::XPath::compile("//(" + rule.context.text + ")", c.set.static_context);
            if (!selector) continue;
            auto nodes = selector->eval(base);
            if (!nodes) continue;
            for (const sv::XItem& node : *nodes) {
                sx::EvalContext ctx = base;
                ctx.item = ctx.current = node;
                auto vars = std::make_shared<sx::VarMap>(*globals);
                for (const auto& [name, let] : rule.lets) {
                    ctx.variables = vars;
                    auto v = let.xpath.eval(ctx);
                    auto next = std::make_shared<sx::VarMap>(*vars);
                    if (v) (*next)[name] = std::move(*v);
                    vars = next;
                }
                ctx.variables = vars;
                for (const Compiled& test : rule.tests) c.checks.push_back({&test.xpath, ctx});
            }
        }
        return c;
    }();
    return value;
}

void BM_CenUblAsserts(benchmark::State& state) {
    CenChecks& c = cen_checks();
    std::size_t fired = 0;
    for (auto _ : state) {
        for (const Check& check : c.checks) {
            auto r = check.test->eval_boolean(check.context);
            fired += r && !*r;
        }
    }
    benchmark::DoNotOptimize(fired);
    state.counters["tests"] = static_cast<double>(c.checks.size());
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * c.checks.size()));
}
BENCHMARK(BM_CenUblAsserts)->Unit(benchmark::kMicrosecond);

// Anchor: parsing the same invoice text into the engine's tree.
void BM_ParseExampleAnchor(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Document::parse(example_text()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * example_text().size()));
}
BENCHMARK(BM_ParseExampleAnchor)->Unit(benchmark::kMicrosecond);

// A UBL invoice of about 10 MB: many invoice lines.
const std::string& big_text() {
    static const std::string text = [] {
        std::string out =
            "<Invoice xmlns='urn:oasis:names:specification:ubl:schema:xsd:Invoice-2' "
            "xmlns:cac='urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2' "
            "xmlns:cbc='urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2'>"
            "<cbc:ID>BIG-1</cbc:ID><cbc:DocumentCurrencyCode>EUR</cbc:DocumentCurrencyCode>";
        for (int i = 1; out.size() < 10'000'000; ++i) {
            out += fmt::format(
                "<cac:InvoiceLine><cbc:ID>{0}</cbc:ID>"
                "<cbc:InvoicedQuantity unitCode='C62'>{1}</cbc:InvoicedQuantity>"
                "<cbc:LineExtensionAmount currencyID='EUR'>{2}.{3:02}</cbc:LineExtensionAmount>"
                "<cac:Item><cbc:Name>Item "
                "{4}</cbc:Name><cac:ClassifiedTaxCategory><cbc:ID>S</cbc:ID>"
                "<cbc:Percent>25</cbc:Percent><cac:TaxScheme><cbc:ID>VAT</cbc:ID></cac:TaxScheme>"
                "</cac:ClassifiedTaxCategory></cac:Item>"
                "<cac:Price><cbc:PriceAmount "
                "currencyID='EUR'>{2}.{3:02}</cbc:PriceAmount></cac:Price>"
                "</cac:InvoiceLine>",
                i, i % 7 + 1, i % 2000, i % 100, i % 50);
        }
        out += "</Invoice>";
        return out;
    }();
    return text;
}

const Document& big_doc() {
    static const Document doc = *Document::parse(big_text());
    return doc;
}

void BM_BigPredicatePath(benchmark::State& state) {
    const Document& doc = big_doc();
    sx::parser::StaticContext sc;
    sc.prefixes["cac"] = "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2";
    sc.prefixes["cbc"] = "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2";
    auto xpath = sx::XPath::compile(
        "count(//cac:InvoiceLine[xs:decimal(cbc:LineExtensionAmount) > 1000]"
        "[cac:Item/cac:ClassifiedTaxCategory/cbc:ID = 'S'][cac:Item/cbc:Name = 'Item 7'])",
        sc);
    auto context = sx::EvalContext::with_item(doc, sv::XItem::node(0));
    for (auto _ : state) benchmark::DoNotOptimize(xpath->eval(context));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * big_text().size()));
}
BENCHMARK(BM_BigPredicatePath)->Unit(benchmark::kMillisecond);

// The tax-scheme test the CEN rules put on every tax category, over every
// line's category: a path ending in nested string calls, compared with a
// literal once per node.
void BM_BigTaxSchemePredicate(benchmark::State& state) {
    const Document& doc = big_doc();
    sx::parser::StaticContext sc;
    sc.prefixes["cac"] = "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2";
    sc.prefixes["cbc"] = "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2";
    auto xpath = sx::XPath::compile(
        "count(//cac:ClassifiedTaxCategory[cac:TaxScheme/normalize-space(upper-case(cbc:ID))="
        "'VAT']/cbc:ID)",
        sc);
    auto context = sx::EvalContext::with_item(doc, sv::XItem::node(0));
    for (auto _ : state) benchmark::DoNotOptimize(xpath->eval(context));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * big_text().size()));
}
BENCHMARK(BM_BigTaxSchemePredicate)->Unit(benchmark::kMillisecond);

// Anchor: one pass over the arena counting the invoice-line elements.
void BM_BigArenaPassAnchor(benchmark::State& state) {
    const Document& doc = big_doc();
    const auto line = *schematron_xml::intern::lookup_name(
        "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2", "InvoiceLine");
    for (auto _ : state) {
        std::size_t n = 0;
        for (std::uint32_t name : doc.element_names()) n += name == line;
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * big_text().size()));
}
BENCHMARK(BM_BigArenaPassAnchor)->Unit(benchmark::kMillisecond);

// Anchor: parsing the 10 MB text into the engine's tree.
void BM_BigParseAnchor(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(Document::parse(big_text()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * big_text().size()));
}
BENCHMARK(BM_BigParseAnchor)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
