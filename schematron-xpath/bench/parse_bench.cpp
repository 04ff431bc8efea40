// Tokenizing and parsing typical rule-set expressions (compiling a rule set
// parses some thousands of them).

#include <benchmark/benchmark.h>
#include <schematron_xpath/lexer.hpp>
#include <schematron_xpath/parser.hpp>

#include <string>
#include <vector>

namespace {

using schematron_xpath::parser::StaticContext;

const std::vector<std::string> EXPRESSIONS = {
    "cac:InvoiceLine | cac:CreditNoteLine",
    "(cbc:PayableAmount) and not(cbc:PayableAmount = '')",
    "exists(cac:TaxTotal/cac:TaxSubtotal[normalize-space(cac:TaxCategory/cbc:ID) = 'S']) or "
    "not(//cac:InvoiceLine[cac:Item/cac:ClassifiedTaxCategory/normalize-space(cbc:ID) = 'S'])",
    "(round(xs:decimal(cbc:LineExtensionAmount) * 100) div 100 = "
    "round(sum(../cac:InvoiceLine/xs:decimal(cbc:LineExtensionAmount)) * 100) div 100)",
    "every $code in tokenize(., '\\s+') satisfies some $c in ('AA', 'AB', 'AC') satisfies $c = "
    "$code",
    "if (exists(cbc:TaxAmount)) then xs:decimal(cbc:TaxAmount) ge 0 else true()",
    "string-length(substring-after(cbc:Amount, '.')) <= 2",
    "//ram:ApplicableHeaderTradeSettlement/ram:SpecifiedTradeSettlementHeaderMonetarySummation"
    "/ram:GrandTotalAmount[@currencyID = $currency]",
};

StaticContext context() {
    StaticContext ctx;
    ctx.prefixes["cac"] =
        "urn:oasis:names:specification:ubl:schema:xsd:CommonAggregateComponents-2";
    ctx.prefixes["cbc"] = "urn:oasis:names:specification:ubl:schema:xsd:CommonBasicComponents-2";
    ctx.prefixes["ram"] =
        "urn:un:unece:uncefact:data:standard:ReusableAggregateBusinessInformationEntity:100";
    return ctx;
}

void BM_Tokenize(benchmark::State& state) {
    for (auto _ : state) {
        for (const auto& text : EXPRESSIONS) {
            benchmark::DoNotOptimize(schematron_xpath::lexer::tokenize(text));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * EXPRESSIONS.size()));
}
BENCHMARK(BM_Tokenize);

void BM_Parse(benchmark::State& state) {
    const StaticContext ctx = context();
    for (auto _ : state) {
        for (const auto& text : EXPRESSIONS) {
            benchmark::DoNotOptimize(schematron_xpath::parser::parse(text, ctx));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * EXPRESSIONS.size()));
}
BENCHMARK(BM_Parse);

}  // namespace

BENCHMARK_MAIN();
