// Building the engine tree from a text, cached string values, location paths
// and serialization, on a generated invoice-like document of many lines.

#include <benchmark/benchmark.h>
#include <schematron_xml/document.hpp>

#include <string>

namespace {

using schematron_xml::Document;
using schematron_xml::NodeId;
using schematron_xml::NodeKind;

std::string generated_invoice(int lines) {
    std::string xml = R"(<Invoice xmlns="urn:oasis:names:specification:ubl:schema:xsd:Invoice-2" )"
                      R"(xmlns:cac="urn:cac" xmlns:cbc="urn:cbc"><cbc:ID>INV-1</cbc:ID>)";
    for (int i = 0; i < lines; ++i) {
        xml += "<cac:InvoiceLine><cbc:ID>" + std::to_string(i) +
               R"(</cbc:ID><cbc:InvoicedQuantity unitCode="C62">2</cbc:InvoicedQuantity>)"
               R"(<cbc:LineExtensionAmount currencyID="EUR">10.00</cbc:LineExtensionAmount>)"
               "<cac:Item><cbc:Name>Article &amp; more</cbc:Name></cac:Item></cac:InvoiceLine>";
    }
    return xml + "</Invoice>";
}

void BM_Parse(benchmark::State& state) {
    const std::string xml = generated_invoice(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto doc = Document::parse(xml);
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}
// 40000 lines make about 10 MB, the size of the engine's large case.
BENCHMARK(BM_Parse)->Arg(100)->Arg(10000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_StringValuesShared(benchmark::State& state) {
    auto doc = Document::parse(generated_invoice(1000));
    for (auto _ : state) {
        for (NodeId id = 0; id < doc->size(); ++id) {
            benchmark::DoNotOptimize(doc->string_value_shared(id));
        }
    }
}
BENCHMARK(BM_StringValuesShared);

// The location of every seventh node: per location the cost stays the same
// however many lines stand before it.
void BM_Locations(benchmark::State& state) {
    auto doc = Document::parse(generated_invoice(static_cast<int>(state.range(0))));
    std::int64_t made = 0;
    for (auto _ : state) {
        for (NodeId id = 0; id < doc->size(); id += 7) benchmark::DoNotOptimize(doc->location(id));
        made += static_cast<std::int64_t>(doc->size() / 7);
    }
    state.SetItemsProcessed(made);
}
BENCHMARK(BM_Locations)->Arg(1000)->Arg(40000)->Unit(benchmark::kMillisecond);

void BM_Serialize(benchmark::State& state) {
    auto doc = Document::parse(generated_invoice(1000));
    for (auto _ : state) benchmark::DoNotOptimize(doc->serialize_node(0));
}
BENCHMARK(BM_Serialize);

}  // namespace

BENCHMARK_MAIN();
