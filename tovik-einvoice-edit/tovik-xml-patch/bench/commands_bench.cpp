// Time of one command on a published sample: each command reads the text,
// builds the form model and splices.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <tovik_xml_patch.hpp>

namespace {

std::string sample(const char* relative) {
    std::ifstream in(std::filesystem::path(TOVIK_ARTEFACTS_DIR) / "samples" / relative,
                     std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

const std::string& example() {
    static const std::string text = sample("cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    return text;
}

void run(benchmark::State& state, const std::string& text, const tovik_xml_patch::Command& c) {
    for (auto _ : state) {
        auto outcome = c.apply(text);
        if (!outcome) state.SkipWithError(outcome.error().message().c_str());
        benchmark::DoNotOptimize(outcome);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

void BM_SetValue(benchmark::State& state) {
    run(state, example(), {tovik_xml_patch::Command::SetValue{"/BT-1", "INV-2"}});
}
void BM_CreateInvoiceLine(benchmark::State& state) {
    run(state, example(), {tovik_xml_patch::Command::CreateInstance{"/BG-25"}});
}
void BM_DeleteInvoiceLine(benchmark::State& state) {
    run(state, example(), {tovik_xml_patch::Command::DeleteInstance{"/BG-25[0]"}});
}
void BM_MoveInvoiceLine(benchmark::State& state) {
    run(state, example(), {tovik_xml_patch::Command::MoveInstance{"/BG-25[2]", 0}});
}
void BM_SetValueLargeAttachment(benchmark::State& state) {
    static const std::string text =
        sample("cen-en16931/ubl/examples/FT G2G_TD01 con Allegato, Bonifico e Split Payment.xml");
    run(state, text, {tovik_xml_patch::Command::SetValue{"/BT-1", "INV-2"}});
}

BENCHMARK(BM_SetValue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateInvoiceLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteInvoiceLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveInvoiceLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetValueLargeAttachment)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
