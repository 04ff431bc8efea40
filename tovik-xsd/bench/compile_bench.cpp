// Compiling the published schema sets from memory with Builder::compile_entry, beside Xerces-C
// SAX2Count loading the UBL 2.1 Invoice set from disk to validate a published example (process
// start, schema load and validation; the anchor of the compile figure).
#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "../tests/support/memory_files.hpp"
#include "tovik_xsd/api.hpp"

namespace {

namespace fs = std::filesystem;
using tovik_xsd::testing::Files;

fs::path schemas_dir() { return fs::path(TOVIK_ARTEFACTS_DIR) / "schemas"; }

const Files& set_files(const std::string& dir) {
    static std::map<std::string, Files> cache;
    auto it = cache.find(dir);
    if (it == cache.end())
        it = cache.emplace(dir, tovik_xsd::testing::schema_files(schemas_dir() / dir)).first;
    return it->second;
}

void compile_set(benchmark::State& state, const std::string& dir, const std::string& entry,
                 unsigned threads = 1) {
    // The bytes are shared with every builder, as an embedded set's would be.
    std::vector<std::pair<std::string, std::shared_ptr<const std::string>>> files;
    for (const auto& [name, text] : set_files(dir))
        files.emplace_back(name, std::make_shared<const std::string>(text));
    std::size_t types = 0;
    // The compiled schema is kept for use by its caller; dropping it is not part of compiling,
    // so it is dropped outside the timed region.
    std::optional<std::expected<tovik_xsd::api::Validator, tovik_xsd::api::SchemaError>> kept;
    for (auto _ : state) {
        tovik_xsd::api::Builder b;
        for (const auto& [name, bytes] : files) b.add_file(name, bytes);
        auto v = std::move(b).compile_entry(entry, threads);
        if (!v) {
            state.SkipWithError(v.error().display().c_str());
            break;
        }
        types = v->schema->types.size();
        state.PauseTiming();
        kept = std::move(v);
        kept.reset();
        state.ResumeTiming();
    }
    state.counters["types"] = static_cast<double>(types);
}

void BM_CompileUblInvoice(benchmark::State& state) {
    compile_set(state, "ubl-2.1-invoice", "maindoc/UBL-Invoice-2.1.xsd");
}
BENCHMARK(BM_CompileUblInvoice)->Unit(benchmark::kMillisecond);

// The same with its documents parsed on four threads (wall time: the process's CPU time is
// that of the calling thread alone).
void BM_CompileUblInvoiceOnThreads(benchmark::State& state) {
    compile_set(state, "ubl-2.1-invoice", "maindoc/UBL-Invoice-2.1.xsd", 4);
}
BENCHMARK(BM_CompileUblInvoiceOnThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CompileCiiD16B(benchmark::State& state) {
    compile_set(state, "cii-d16b", "data/standard/CrossIndustryInvoice_100pD16B.xsd");
}
BENCHMARK(BM_CompileCiiD16B)->Unit(benchmark::kMillisecond);

void BM_CompileFacturXExtended(benchmark::State& state) {
    compile_set(state, "facturx-2.5.2-extended", "FACTUR-X_EXTENDED.xsd");
}
BENCHMARK(BM_CompileFacturXExtended)->Unit(benchmark::kMillisecond);

// Anchor: Xerces-C SAX2Count validating ubl-tc434-example1.xml against a local copy of the set.
void BM_XercesLoadsUblInvoice(benchmark::State& state) {
    const char* sax2count = "/usr/bin/SAX2Count";
    if (!fs::exists(sax2count)) {
        state.SkipWithError("SAX2Count (libxerces-c-samples) is not installed");
        return;
    }
    fs::path dir = fs::temp_directory_path() / ("tovik_xsd_bench_" + std::to_string(getpid()));
    fs::remove_all(dir);
    for (const auto& [name, text] : set_files("ubl-2.1-invoice")) {
        fs::create_directories((dir / name).parent_path());
        std::ofstream(dir / name, std::ios::binary) << text;
    }
    std::string example = tovik_xsd::testing::read_bytes(
        fs::path(TOVIK_ARTEFACTS_DIR) / "samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    const std::string remote = "http://docs.oasis-open.org/ubl/os-UBL-2.1/xsd/";
    if (auto at = example.find(remote); at != std::string::npos)
        example.replace(at, remote.size(), "");
    std::ofstream(dir / "example1.xml", std::ios::binary) << example;
    // The anchor's one command: SAX2Count loads the schema set the document names and validates
    // it. -v=always validates (schema and namespace processing are on by default; the switches
    // -s and -n would turn them off and validate nothing), -f adds the full schema constraint
    // checking; its findings go to err.txt, which must stay empty.
    std::string cmd = std::string("cd '") + dir.string() + "' && " + sax2count +
                      " -v=always -f example1.xml > out.txt 2> err.txt";
    for (auto _ : state) {
        int rc = std::system(cmd.c_str());
        benchmark::DoNotOptimize(rc);
    }
    std::ifstream err(dir / "err.txt");
    std::stringstream ss;
    ss << err.rdbuf();
    if (!ss.str().empty()) state.SkipWithError(("Xerces-C reported: " + ss.str()).c_str());
    fs::remove_all(dir);
}
BENCHMARK(BM_XercesLoadsUblInvoice)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
