// Building the engine tree from a text, cached string values, location paths
// and serialization, on a generated invoice-like document of many lines;
// reading a document with thousands of namespace bindings.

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

// A document element with n namespace declarations (the reader's limit is
// 4,096), then 50 elements that redeclare one prefix, so that each has a
// binding list of its own, and hold an element and an attribute in each of
// the n namespaces: each name's prefix is found without a scan of its list.
void BM_ManyNamespaces(benchmark::State& state) {
    const auto n = static_cast<int>(state.range(0));
    std::string xml = "<r";
    for (int i = 0; i < n; ++i) {
        xml += " xmlns:p" + std::to_string(i) + "=\"urn:u" + std::to_string(i) + "\"";
    }
    xml += ">";
    for (int list = 0; list < 50; ++list) {
        xml += "<s xmlns:p0=\"urn:u0\">";
        for (int i = 0; i < n; ++i) {
            const std::string p = std::to_string(i);
            xml += "<p" + p + ":e p" + p + ":a=\"1\"/>";
        }
        xml += "</s>";
    }
    xml += "</r>";
    for (auto _ : state) {
        auto doc = Document::parse(xml);
        if (!doc) {
            state.SkipWithError(doc.error().message.c_str());
            return;
        }
        benchmark::DoNotOptimize(doc);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * 50 * n));
}
BENCHMARK(BM_ManyNamespaces)
    ->Arg(400)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4000)
    ->Unit(benchmark::kMillisecond);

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
