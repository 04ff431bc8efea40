// Reading the UBL 2.1 Invoice schema set from memory (parse and read, no fixup), beside parsing
// the same files alone with the XML parser.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <cstdlib>

#include <tovik_xml/parser/ctxt.hpp>

#include "../tests/support/memory_files.hpp"

namespace {

using tovik_xsd::testing::Files;

const Files& invoice_files() {
    static const Files files = tovik_xsd::testing::schema_files(
        std::filesystem::path(TOVIK_ARTEFACTS_DIR) / "schemas" / "ubl-2.1-invoice");
    return files;
}

// Anchor: every file of the set parsed into a tree, nothing else.
void BM_ParseInvoiceSchemaFiles(benchmark::State& state) {
    const Files& files = invoice_files();
    for (auto _ : state) {
        for (const auto& [path, text] : files) {
            auto ctxt = tovik_xml::parser::ctxt::ParserCtxt::with_default_sax();
            auto doc = ctxt->read_memory(text, path, std::nullopt,
                                         tovik_xml::parser::ctxt::SUBSTITUTE_ENTITIES);
            benchmark::DoNotOptimize(doc);
        }
    }
    state.counters["files"] = static_cast<double>(files.size());
}
BENCHMARK(BM_ParseInvoiceSchemaFiles)->Unit(benchmark::kMillisecond);

// The schema reader over the same set served from memory.
void BM_ReadInvoiceSchemaSet(benchmark::State& state) {
    const Files& files = invoice_files();
    std::size_t components = 0;
    for (auto _ : state) {
        auto set = tovik_xsd::testing::read_set(files, "maindoc/UBL-Invoice-2.1.xsd");
        if (!set.result.is_ok() || set.ctxt->nberrors != 0) state.SkipWithError("read failed");
        components = set.ctxt->schema().types.size() + set.ctxt->schema().elements.size();
        benchmark::DoNotOptimize(set);
    }
    state.counters["types+elements"] = static_cast<double>(components);
}
BENCHMARK(BM_ReadInvoiceSchemaSet)->Unit(benchmark::kMillisecond);

}  // namespace

// TOVIK_BENCH_REUSE_MEMORY=1 keeps freed memory in the process (the steady state of a
// long-running program), as the parser's benchmarks do.
int main(int argc, char** argv) {
    if (const char* reuse = std::getenv("TOVIK_BENCH_REUSE_MEMORY"); reuse && *reuse == '1') {
        mallopt(M_MMAP_THRESHOLD, 256 << 20);
        mallopt(M_TRIM_THRESHOLD, 1 << 30);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
