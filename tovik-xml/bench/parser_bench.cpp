// Parsing sample invoices into the document tree.
#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <tovik_common/resident.hpp>
#include <tovik_xml/parser/ctxt.hpp>

namespace {

namespace fs = std::filesystem;
using namespace tovik_xml::parser::ctxt;

#ifndef TOVIK_ARTEFACTS_DIR
#define TOVIK_ARTEFACTS_DIR "/work/shared/data"
#endif

std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The largest sample invoice of the artefacts.
const std::string& largest_invoice() {
    static const std::string text = [] {
        fs::path best;
        std::uintmax_t size = 0;
        fs::path root = fs::path(TOVIK_ARTEFACTS_DIR) / "samples";
        if (fs::is_directory(root))
            for (const auto& e : fs::recursive_directory_iterator(root))
                if (e.is_regular_file() && e.path().extension() == ".xml" && e.file_size() > size) {
                    size = e.file_size();
                    best = e.path();
                }
        return best.empty() ? std::string() : read_file(best);
    }();
    return text;
}

// A UBL invoice grown to about 10 MB by repeating its first invoice line.
const std::string& generated_invoice() {
    static const std::string text = [] {
        std::string base = read_file(fs::path(TOVIK_ARTEFACTS_DIR) /
                                     "samples/cen-en16931/ubl/examples/guide-example1.xml");
        auto start = base.find("<cac:InvoiceLine>");
        auto end = base.find("</cac:InvoiceLine>");
        if (start == std::string::npos || end == std::string::npos) return base;
        end += std::string_view("</cac:InvoiceLine>").size();
        std::string line = base.substr(start, end - start) + "\n";
        std::string out = base.substr(0, end) + "\n";
        while (out.size() < 10u * 1024 * 1024) out += line;
        out += base.substr(end);
        return out;
    }();
    return text;
}

std::size_t peak_resident() { return tovik_common::resident::status_bytes("VmHWM:"); }

void parse_into_tree(benchmark::State& state, const std::string& text) {
    if (text.empty()) {
        state.SkipWithError("sample not found");
        return;
    }
    for (auto _ : state) {
        // The caller's buffer is taken over; give it room for the terminating byte so that
        // the copy made here for every iteration is the only one.
        state.PauseTiming();
        std::string bytes;
        bytes.reserve(text.size() + 1);
        bytes = text;
        state.ResumeTiming();
        auto ctxt = ParserCtxt::with_default_sax();
        auto doc = ctxt->read_memory(std::move(bytes), std::string("bench.xml"), std::nullopt,
                                     SUBSTITUTE_ENTITIES | LARGE_LIMITS);
        if (!doc) state.SkipWithError("document not well-formed");
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(text.size()));
}

void BM_LargestSampleInvoice(benchmark::State& state) { parse_into_tree(state, largest_invoice()); }
void BM_Generated10MbInvoice(benchmark::State& state) {
    parse_into_tree(state, generated_invoice());
}

// One element with ten million attributes (109 MB): refused at the limit of attributes in one
// start tag. Beside the time, the growth of the peak resident memory over the run.
void BM_TenMillionAttributes(benchmark::State& state) {
    static const std::string text = [] {
        std::string t = "<e";
        for (int i = 0; i < 10'000'000; ++i) t += " a" + std::to_string(i) + "=''";
        return t + "/>";
    }();
    const std::size_t peak_before = peak_resident();
    for (auto _ : state) {
        state.PauseTiming();
        std::string bytes;
        bytes.reserve(text.size() + 1);
        bytes = text;
        state.ResumeTiming();
        auto ctxt = ParserCtxt::with_default_sax();
        auto doc = ctxt->read_memory(std::move(bytes), std::string("bench.xml"), std::nullopt,
                                     SUBSTITUTE_ENTITIES | LARGE_LIMITS);
        if (doc) state.SkipWithError("ten million attributes were read");
        benchmark::DoNotOptimize(doc);
    }
    state.counters["input_MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["peak_growth_MB"] =
        static_cast<double>(peak_resident() - std::min(peak_before, peak_resident())) / 1e6;
}

BENCHMARK(BM_LargestSampleInvoice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Generated10MbInvoice)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenMillionAttributes)->Unit(benchmark::kMillisecond);

}  // namespace

// TOVIK_BENCH_REUSE_MEMORY=1 keeps freed memory in the process, so that the figures show the
// steady state of a long-running program rather than the first touch of fresh pages.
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
