// The pipeline on a published invoice, warm, beside its Schematron step
// alone; the pool's throughput on the published plain invoices beside the
// same invoices validated one after another on one thread.

#include <tovik_validation/detect.hpp>
#include <tovik_validation/pipeline.hpp>
#include <tovik_validation/pool.hpp>

#include <einvoice_catalog/catalog.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace core = tovik_validation_core;
namespace fs = std::filesystem;

fs::path artefacts() {
    const char* env = std::getenv("TOVIK_ARTEFACTS");
    return env ? fs::path(env) : fs::path(TOVIK_ARTEFACTS_DIR);
}

std::string read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

const std::string& example1() {
    static const std::string text =
        read(artefacts() / "samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    return text;
}

// The published invoices whose root is an invoice (not a test set).
const std::vector<std::string>& plain_samples() {
    static const std::vector<std::string> texts = [] {
        std::vector<fs::path> files;
        for (const auto& e : fs::recursive_directory_iterator(artefacts() / "samples")) {
            const auto ext = e.path().extension().string();
            if (e.is_regular_file() && (ext == ".xml" || ext == ".XML")) files.push_back(e.path());
        }
        std::sort(files.begin(), files.end());
        std::vector<std::string> out;
        for (const auto& f : files) {
            std::string text = read(f);
            if (core::detect_kind(text) != core::DocumentKind::Xml) continue;
            const auto d = tovik_validation::detect::look(text, false);
            const auto* slots = std::get_if<tovik_validation::detect::Slots>(&d);
            if (slots == nullptr) continue;
            if (!slots->xsd && slots->xsd.error().kind == core::CauseKind::UnknownFormat) continue;
            out.push_back(std::move(text));
        }
        return out;
    }();
    return texts;
}

void BM_ValidateBytesWarm(benchmark::State& state) {
    tovik_validation::SchemaValidator pipeline = tovik_validation::SchemaValidator::make();
    benchmark::DoNotOptimize(pipeline.validate_bytes(example1()));
    for (auto _ : state) benchmark::DoNotOptimize(pipeline.validate_bytes(example1()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * example1().size()));
}
BENCHMARK(BM_ValidateBytesWarm)->Unit(benchmark::kMillisecond);

// The anchor: the Schematron step of the same format on the same text.
void BM_SchematronStepAlone(benchmark::State& state) {
    const auto schematron = tovik_validation::SchemaValidator::all_formats();
    const einvoice_core::Step& step = einvoice_catalog::by_id("en16931-ubl")->steps[0];
    benchmark::DoNotOptimize(schematron->run(step, example1(), false));
    for (auto _ : state) benchmark::DoNotOptimize(schematron->run(step, example1(), false));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * example1().size()));
}
BENCHMARK(BM_SchematronStepAlone)->Unit(benchmark::kMillisecond);

void BM_PoolThroughput(benchmark::State& state) {
    const auto& texts = plain_samples();
    tovik_validation::pool::ValidatorPool pool =
        tovik_validation::pool::ValidatorPool::with_workers(
            static_cast<std::size_t>(state.range(0)));
    const auto round = [&] {
        std::vector<tovik_validation::pool::Pending> pending;
        for (const auto& t : texts) {
            pending.push_back(pool.validate({core::Document::detect(t), false, false}));
        }
        for (auto& p : pending) benchmark::DoNotOptimize(p.get());
    };
    round();  // every worker compiles what it needs
    for (auto _ : state) round();
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
    state.counters["invoices"] = static_cast<double>(texts.size());
}
BENCHMARK(BM_PoolThroughput)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

// The anchor: the same invoices one after another on the calling thread.
void BM_InlineThroughput(benchmark::State& state) {
    const auto& texts = plain_samples();
    tovik_validation::SchemaValidator pipeline = tovik_validation::SchemaValidator::make();
    for (const auto& t : texts)
        benchmark::DoNotOptimize(pipeline.validate_bytes_with(t, false, false));
    for (auto _ : state) {
        for (const auto& t : texts) {
            benchmark::DoNotOptimize(pipeline.validate_bytes_with(t, false, false));
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size()));
}
BENCHMARK(BM_InlineThroughput)->Unit(benchmark::kMillisecond)->UseRealTime();

// The largest of those invoices alone: a round on the pool takes at least
// as long as this one job.
void BM_LargestSample(benchmark::State& state) {
    const auto& texts = plain_samples();
    const std::string& largest = *std::max_element(
        texts.begin(), texts.end(),
        [](const std::string& a, const std::string& b) { return a.size() < b.size(); });
    tovik_validation::SchemaValidator pipeline = tovik_validation::SchemaValidator::make();
    benchmark::DoNotOptimize(pipeline.validate_bytes_with(largest, false, false));
    for (auto _ : state)
        benchmark::DoNotOptimize(pipeline.validate_bytes_with(largest, false, false));
    state.counters["bytes"] = static_cast<double>(largest.size());
}
BENCHMARK(BM_LargestSample)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
