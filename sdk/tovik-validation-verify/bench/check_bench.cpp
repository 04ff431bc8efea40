// The cost of an edit with its after-change check on a generated 100-line
// invoice, the check installed as the program installs it (one validation
// front per thread, made by the installed factory), beside its anchors in
// the same run: one full read of the text (parse and invoice) and one
// validation of it. Then the parts: the action with the check handed to it,
// the check alone on the action's old and new text, and the action with a
// validator that finds nothing. The front builds its schema and rule sets
// once per thread, before the timed runs.
//
// Every timed iteration calls one `measured_*` function, so that an
// instruction count can be read per call:
//
//   valgrind --tool=callgrind --callgrind-out-file=cg.out \
//       ./tovik_validation_verify_bench --benchmark_filter='WithCheck|Anchor' \
//       --benchmark_min_time=0.01
//   callgrind_annotate --inclusive=yes cg.out | grep -E 'measured_|read_parsed'
//
// gives each `measured_*` function's instructions (Ir) over all its calls;
// divided by its number of calls (callgrind_annotate --tree=caller, or
// bench/callgrind.sh beside this file) that is Ir per action. The calls of
// `tovik_formats::read_parsed` under an action, divided by the action's
// calls, are its full reads of a text.

#include <benchmark/benchmark.h>

#include <string>

#include <nlohmann/json.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_validation_verify/verify.hpp>
#include <tovik_xml_patch/snapshot.hpp>

#include "bench_invoice.hpp"

namespace {

namespace meta = tovik_commands::meta;
namespace verify = tovik_commands::meta::verify;
using bench_invoice::FindsNothing;

const std::string& invoice() {
    static const std::string text = bench_invoice::generated(100);
    return text;
}

// The front with its schema and rule sets built.
tovik_validation_verify::Adapter& front() {
    static tovik_validation_verify::Adapter adapter;
    static const bool warm = (adapter.validate_bytes(invoice()), true);
    (void)warm;
    return adapter;
}

// The installed front of this thread, warmed on the invoice.
void warm_installed() {
    static const bool warm = (verify::VALIDATOR().validate_bytes(invoice()), true);
    (void)warm;
}

// ---- one call per timed iteration ----------------------------------------

[[gnu::noinline]] bool measured_action(const meta::Meta& action, const meta::Pipeline& pipeline) {
    auto applied = meta::apply(invoice(), action, pipeline);
    benchmark::DoNotOptimize(applied);
    return applied.has_value();
}

// The action as the program applies it: the installed check, no pipeline of its own.
[[gnu::noinline]] bool measured_with_installed_check(const meta::Meta& action) {
    auto applied = meta::apply(invoice(), action);
    benchmark::DoNotOptimize(applied);
    return applied.has_value();
}

[[gnu::noinline]] void measured_read() {
    auto read = tovik_xml_patch::Snapshot::read(invoice());
    benchmark::DoNotOptimize(read);
}

[[gnu::noinline]] void measured_validation() {
    auto report = verify::VALIDATOR().validate_bytes(invoice());
    benchmark::DoNotOptimize(report);
}

[[gnu::noinline]] void measured_check(const std::string& after) {
    auto broken = verify::added(invoice(), after, front());
    benchmark::DoNotOptimize(broken);
}

// ---- the program's way, and the anchors ----------------------------------

void run_installed(benchmark::State& state, const meta::Meta& action) {
    invoice();
    warm_installed();
    for (auto _ : state) {
        if (!measured_with_installed_check(action)) {
            state.SkipWithError("the action was refused");
            return;
        }
    }
}

void BM_SetLineQuantityWithCheck(benchmark::State& state) {
    run_installed(state, bench_invoice::set_line_quantity());
}
BENCHMARK(BM_SetLineQuantityWithCheck)->Unit(benchmark::kMillisecond);

void BM_AddLineWithCheck(benchmark::State& state) {
    run_installed(state, bench_invoice::add_line());
}
BENCHMARK(BM_AddLineWithCheck)->Unit(benchmark::kMillisecond);

// Anchor: one full read of the invoice (parse and invoice extraction).
void BM_AnchorRead(benchmark::State& state) {
    invoice();
    for (auto _ : state) measured_read();
}
BENCHMARK(BM_AnchorRead)->Unit(benchmark::kMillisecond);

// Anchor: one validation of the invoice by the installed front.
void BM_AnchorValidation(benchmark::State& state) {
    invoice();
    warm_installed();
    for (auto _ : state) measured_validation();
}
BENCHMARK(BM_AnchorValidation)->Unit(benchmark::kMillisecond);

// ---- the parts -------------------------------------------------------------

void run_action(benchmark::State& state, const meta::Pipeline& pipeline) {
    const auto& action = bench_invoice::set_line_quantity();
    invoice();
    for (auto _ : state) {
        if (!measured_action(action, pipeline)) {
            state.SkipWithError("the action was refused");
            return;
        }
    }
}

void BM_ActionWithCheck(benchmark::State& state) {
    run_action(state, meta::Pipeline{{}, &front()});
}
BENCHMARK(BM_ActionWithCheck)->Unit(benchmark::kMillisecond);

void BM_CheckAlone(benchmark::State& state) {
    front();
    FindsNothing nothing;
    auto applied =
        meta::apply(invoice(), bench_invoice::set_line_quantity(), meta::Pipeline{{}, &nothing});
    if (!applied) {
        state.SkipWithError(applied.error().message().c_str());
        return;
    }
    for (auto _ : state) measured_check(applied->text);
}
BENCHMARK(BM_CheckAlone)->Unit(benchmark::kMillisecond);

void BM_ActionWithoutCheck(benchmark::State& state) {
    FindsNothing nothing;
    run_action(state, meta::Pipeline{{}, &nothing});
}
BENCHMARK(BM_ActionWithoutCheck)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // As the program does at start-up, before any thread checks an edit.
    tovik_validation_verify::install();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
