// Reading speed: a published example invoice, and generated invoices of 100,
// 1,000 and 10,000 lines to show that reading stays linear in the text. The
// memory a read model of many lines holds, and the peak of reading it.

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <tovik_common/resident.hpp>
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

std::size_t heap_in_use() {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// `model_bytes_per_line`: the heap the read invoice holds, per line;
// `peak_x_input`: the resident high-water mark the read added, in multiples of
// the text's size (writing "5" to /proc/self/clear_refs resets it).
void BM_ReadLinesMemory(benchmark::State& state) {
    const auto lines = static_cast<std::size_t>(state.range(0));
    const std::string xml = generated(lines);
    std::size_t held = 0;
    std::size_t peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const std::size_t rss = tovik_common::resident::reset_peak();
        const std::size_t heap = heap_in_use();
        state.ResumeTiming();
        auto r = tovik_formats::read(xml);
        if (!r || r->invoice.lines.size() != lines) state.SkipWithError("read failed");
        held = heap_in_use() - heap;
        peak = tovik_common::resident::peak_since(rss);
        benchmark::DoNotOptimize(r);
    }
    state.counters["model_bytes_per_line"] = static_cast<double>(held) / static_cast<double>(lines);
    state.counters["peak_x_input"] = static_cast<double>(peak) / static_cast<double>(xml.size());
}
BENCHMARK(BM_ReadLinesMemory)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(3);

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
