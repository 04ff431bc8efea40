// The cost of an edit with its after-change check on generated invoices of
// 100 and of 1,000 lines, the check installed as the program installs it (one validation
// front per thread, made by the installed factory), beside its anchors in
// the same run: one full read of the text (parse and invoice) and one
// validation of it. Then the parts: the action with the check handed to it,
// the check alone on the action's old and new text, and the action with a
// validator that finds nothing. The front builds its schema and rule sets
// once per thread, before the timed runs.
//
// The front remembers the reports of the texts it judged lately, so every
// iteration makes a text of its own (another quantity, another line name):
// the text before the edit is one the front has judged, as in a session,
// and the text after it is new.
//
// Every timed iteration calls one `measured_*` function, so that an
// instruction count can be read per call:
//
//   valgrind --tool=callgrind --callgrind-out-file=cg.out ./tovik_validation_verify_bench
//       --benchmark_filter='WithCheck|Anchor' --benchmark_min_time=0.01
//   callgrind_annotate --inclusive=yes --tree=caller cg.out
//
// (one command line) gives each `measured_*` function's instructions (Ir)
// over all its calls and, on its caller line, the number of calls: with
// --benchmark_min_time=0.01 each benchmark runs its function once after the
// front is warm, so the figure is Ir per action. The calls of
// `tovik_formats::read_parsed` below an action are its full reads of a text;
// those of `tovik_formats::read_parsed_after` read a changed text from the
// reading before it (the tree and the header again, only the lines the change
// touched).

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_validation_verify/verify.hpp>
#include <tovik_xml_patch/snapshot.hpp>

#include "bench_invoice.hpp"

namespace {

namespace meta = tovik_commands::meta;
namespace verify = tovik_commands::meta::verify;
using bench_invoice::FindsNothing;

// The generated invoices of 100 and of 1,000 lines; the checks and anchors
// without an argument run on the first.
const std::string& invoice(std::size_t lines = 100) {
    static const std::string small = bench_invoice::generated(100);
    static std::string large;
    if (lines == 100) return small;
    if (large.empty()) large = bench_invoice::generated(1000);
    return large;
}

// The front with its schema and rule sets built.
tovik_validation_verify::Adapter& front() {
    static tovik_validation_verify::Adapter adapter;
    static const bool warm = (adapter.validate_bytes(invoice()), true);
    (void)warm;
    return adapter;
}

// The installed front of this thread, warmed on the invoice of that many
// lines: it has judged the text before the edit, as in a session.
void warm_installed(const std::string& text) { verify::VALIDATOR().validate_bytes(text); }

// The front's pipeline alone, without the reports it remembers.
tovik_validation::SchemaValidator& pipeline() {
    static auto made = tovik_validation::SchemaValidator::without_pdfa();
    static const bool warm = (made.validate_bytes(invoice()), true);
    (void)warm;
    return made;
}

// The n-th of the actions a benchmark cycles through, each making a text of
// its own (the line's quantity is 2 to start with).
meta::Meta quantity(std::size_t n) {
    return bench_invoice::action("set_line_quantity",
                                 {{"line", "50"}, {"quantity", std::to_string(n % 997 + 3)}});
}
meta::Meta line(std::size_t n) {
    return bench_invoice::action("add_line", {{"identifier", "1001"},
                                              {"name", "Extra " + std::to_string(n)},
                                              {"quantity", "3"},
                                              {"unit", "EA"},
                                              {"net_price", "4.50"},
                                              {"vat_category", "S"},
                                              {"vat_rate", "6"}});
}

// ---- one call per timed iteration ----------------------------------------

[[gnu::noinline]] bool measured_action(const meta::Meta& action, const meta::Pipeline& pipeline) {
    auto applied = meta::apply(invoice(), action, pipeline);
    benchmark::DoNotOptimize(applied);
    return applied.has_value();
}

// The action as the program applies it: the installed check, no pipeline of its own.
[[gnu::noinline]] bool measured_with_installed_check(const std::string& text,
                                                     const meta::Meta& action) {
    auto applied = meta::apply(text, action);
    benchmark::DoNotOptimize(applied);
    return applied.has_value();
}

[[gnu::noinline]] void measured_read(const std::string& text) {
    auto read = tovik_xml_patch::Snapshot::read(text);
    benchmark::DoNotOptimize(read);
}

[[gnu::noinline]] void measured_validation() {
    auto report = tovik_validation_verify::convert(pipeline().validate_bytes(invoice()));
    benchmark::DoNotOptimize(report);
}

[[gnu::noinline]] void measured_check(const std::string& after) {
    auto broken = verify::added(invoice(), after, front());
    benchmark::DoNotOptimize(broken);
}

// ---- the program's way, and the anchors ----------------------------------

void run_installed(benchmark::State& state, meta::Meta (*make)(std::size_t)) {
    const std::string& text = invoice(static_cast<std::size_t>(state.range(0)));
    warm_installed(text);
    std::size_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const meta::Meta action = make(++n);
        state.ResumeTiming();
        if (!measured_with_installed_check(text, action)) {
            state.SkipWithError("the action was refused");
            return;
        }
    }
}

void BM_SetLineQuantityWithCheck(benchmark::State& state) { run_installed(state, quantity); }
BENCHMARK(BM_SetLineQuantityWithCheck)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_AddLineWithCheck(benchmark::State& state) { run_installed(state, line); }
BENCHMARK(BM_AddLineWithCheck)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Anchor: one full read of the invoice (parse and invoice extraction).
void BM_AnchorRead(benchmark::State& state) {
    const std::string& text = invoice(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) measured_read(text);
}
BENCHMARK(BM_AnchorRead)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

// Anchor: one validation of the invoice by the front's pipeline.
void BM_AnchorValidation(benchmark::State& state) {
    pipeline();
    for (auto _ : state) measured_validation();
}
BENCHMARK(BM_AnchorValidation)->Unit(benchmark::kMillisecond);

// ---- the parts -------------------------------------------------------------

void run_action(benchmark::State& state, const meta::Pipeline& pipeline) {
    invoice();
    std::size_t n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const meta::Meta action = quantity(++n);
        state.ResumeTiming();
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
    // More texts after than the front remembers: each one is judged anew.
    std::vector<std::string> after;
    for (std::size_t n = 1; n <= 5; ++n) {
        auto applied = meta::apply(invoice(), quantity(n), meta::Pipeline{{}, &nothing});
        if (!applied) {
            state.SkipWithError(applied.error().message().c_str());
            return;
        }
        after.push_back(std::move(applied->text));
    }
    std::size_t n = 0;
    for (auto _ : state) measured_check(after[n++ % after.size()]);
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
