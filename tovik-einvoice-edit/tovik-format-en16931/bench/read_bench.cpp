// Reading speed: a published example invoice, and generated invoices of 100,
// 1,000 and 10,000 lines to show that reading stays linear in the text.

#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <tovik_format_en16931/form.hpp>
#include <tovik_formats.hpp>

namespace {

std::string load(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first part of the example invoice up to its first line, then n copies
// of its first line, then the closing tag.
std::string generated(std::size_t lines) {
    const std::string example = load(std::string(TOVIK_ARTEFACTS_DIR) +
                                     "/samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    const std::size_t first = example.find("<cac:InvoiceLine>");
    const std::size_t end =
        example.find("</cac:InvoiceLine>", first) + std::string_view("</cac:InvoiceLine>").size();
    const std::string line = example.substr(first, end - first);
    std::string text = example.substr(0, first);
    for (std::size_t i = 0; i < lines; ++i) {
        text += line;
        text += "\n    ";
    }
    text += "</Invoice>\n";
    return text;
}

void BM_ReadExample1(benchmark::State& state) {
    const std::string xml = load(std::string(TOVIK_ARTEFACTS_DIR) +
                                 "/samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    for (auto _ : state) {
        auto r = tovik_formats::read(xml);
        if (!r) state.SkipWithError("read failed");
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_ReadExample1)->Unit(benchmark::kMicrosecond);

void BM_ReadLines(benchmark::State& state) {
    const std::string xml = generated(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto r = tovik_formats::read(xml);
        if (!r || r->invoice.lines.size() != static_cast<std::size_t>(state.range(0)))
            state.SkipWithError("read failed");
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * xml.size()));
}
BENCHMARK(BM_ReadLines)->Arg(100)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_FormExample1(benchmark::State& state) {
    const std::string xml = load(std::string(TOVIK_ARTEFACTS_DIR) +
                                 "/samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    for (auto _ : state) {
        auto r = tovik_formats::read(xml);
        auto form = tovik_format_en16931::form::FormGroup::build(r->invoice, r->binding);
        benchmark::DoNotOptimize(form);
    }
}
BENCHMARK(BM_FormExample1)->Unit(benchmark::kMicrosecond);

void BM_FormLines(benchmark::State& state) {
    const std::string xml = generated(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto r = tovik_formats::read(xml);
        auto form = tovik_format_en16931::form::FormGroup::build(r->invoice, r->binding);
        benchmark::DoNotOptimize(form);
    }
}
BENCHMARK(BM_FormLines)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
