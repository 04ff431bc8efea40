// The time and memory of one editing action, each beside one model read of
// the same text in the same run: changing a line's quantity and adding a
// line on a generated 100-line invoice, and a raw field write on a generated
// invoice of about 10 MB (a field the invoice lacks, so that it is created,
// and one it has). `peak_x_input` is the largest resident memory the action
// added at once, in multiples of the text's size. The actions run without the
// after-change check (a validator that finds nothing is installed); the
// check's cost is measured beside the whole action with the validation front.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>
#include <tovik_commands/facts.hpp>
#include <tovik_commands/meta.hpp>
#include <tovik_common/resident.hpp>
#include <tovik_format_en16931/extract.hpp>
#include <tovik_format_en16931/form.hpp>
#include <tovik_formats.hpp>
#include <tovik_xmltree/tree.hpp>

#include "bench_invoice.hpp"

// Memory: the resident set's high-water mark, reset before each run (the
// tree's large arrays are mapped, not allocated, so a count of allocations
// alone would miss them).
using tovik_common::resident::peak_since;
using tovik_common::resident::reset_peak;

namespace {

using tovik_commands::meta::Meta;

using bench_invoice::action;
using bench_invoice::generated;

// Lines in an invoice of about 5 MB, of about 10 MB, and of about 48 MB.
constexpr std::size_t LINES_5MB = 5000;
constexpr std::size_t LINES_10MB = 12000;
constexpr std::size_t LINES_48MB = 50000;

const std::string& invoice(std::size_t lines) {
    static std::string small = generated(100);
    static std::string medium;
    static std::string large;
    static std::string huge;
    if (lines == 100) return small;
    if (lines == LINES_5MB) {
        if (medium.empty()) medium = generated(LINES_5MB);
        return medium;
    }
    if (lines == LINES_48MB) {
        if (huge.empty()) huge = generated(LINES_48MB);
        return huge;
    }
    if (large.empty()) large = generated(LINES_10MB);
    return large;
}

void report(benchmark::State& state, const std::string& text, std::size_t peak) {
    state.counters["input_MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["peak_MB"] = static_cast<double>(peak) / 1e6;
    state.counters["peak_x_input"] = static_cast<double>(peak) / static_cast<double>(text.size());
}

// Times `run` on `text` as an editing session meets it, then runs it once more
// for its peak memory. Resetting the high-water mark gives memory back and
// flushes the page tables, which costs more than reading a small invoice, so
// it stays out of the timed runs.
template <class Run>
void timed_with_peak(benchmark::State& state, const std::string& text, Run run) {
    for (auto _ : state) {
        if (!run()) return;
    }
    const std::size_t base = reset_peak();
    run();
    report(state, text, peak_since(base));
}

void run_action(benchmark::State& state, const std::string& text, const Meta& meta) {
    timed_with_peak(state, text, [&] {
        auto applied = tovik_commands::meta::apply(text, meta);
        if (!applied) {
            state.SkipWithError(applied.error().message().c_str());
            return false;
        }
        benchmark::DoNotOptimize(applied);
        return true;
    });
}

// The anchor: one model read of the text (parse, invoice, form).
void BM_ModelRead(benchmark::State& state) {
    const std::string& text = invoice(static_cast<std::size_t>(state.range(0)));
    timed_with_peak(state, text, [&] {
        auto read = tovik_formats::read(text);
        if (!read) {
            state.SkipWithError("read failed");
            return false;
        }
        auto form = tovik_format_en16931::form::FormGroup::build(read->invoice, read->binding);
        benchmark::DoNotOptimize(form);
        return true;
    });
}
BENCHMARK(BM_ModelRead)->Arg(100)->Arg(LINES_10MB)->Unit(benchmark::kMillisecond);

// Where a read's time and memory go: the tree alone, then tree and invoice.
void BM_TreeOnly(benchmark::State& state) {
    const std::string& text = invoice(static_cast<std::size_t>(state.range(0)));
    timed_with_peak(state, text, [&] {
        auto doc = tovik_xmltree::Document::parse(text, tovik_format_en16931::reader_options());
        if (!doc) {
            state.SkipWithError("parse failed");
            return false;
        }
        benchmark::DoNotOptimize(doc);
        return true;
    });
}
BENCHMARK(BM_TreeOnly)->Arg(100)->Arg(LINES_10MB)->Unit(benchmark::kMillisecond);

void BM_InvoiceOnly(benchmark::State& state) {
    const std::string& text = invoice(static_cast<std::size_t>(state.range(0)));
    timed_with_peak(state, text, [&] {
        auto read = tovik_formats::read(text);
        if (!read) {
            state.SkipWithError("read failed");
            return false;
        }
        benchmark::DoNotOptimize(read);
        return true;
    });
}
BENCHMARK(BM_InvoiceOnly)->Arg(100)->Arg(LINES_5MB)->Arg(LINES_10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InvoiceOnly)->Arg(LINES_48MB)->Iterations(1)->Unit(benchmark::kMillisecond);

// The facts the commands view reads of each text of the history, on a
// background thread while the window shows the invoice: read and walked once,
// no form model. Its anchor is BM_InvoiceOnly, the read alone.
void BM_FactsRead(benchmark::State& state) {
    const std::string& text = invoice(static_cast<std::size_t>(state.range(0)));
    timed_with_peak(state, text, [&] {
        auto facts = tovik_commands::facts::Facts::read(text);
        benchmark::DoNotOptimize(facts);
        return true;
    });
}
BENCHMARK(BM_FactsRead)->Arg(LINES_5MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FactsRead)->Arg(LINES_48MB)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_SetLineQuantity(benchmark::State& state) {
    run_action(state, invoice(100), bench_invoice::set_line_quantity());
}
BENCHMARK(BM_SetLineQuantity)->Unit(benchmark::kMillisecond);

void BM_AddLine(benchmark::State& state) {
    run_action(state, invoice(100), bench_invoice::add_line());
}
BENCHMARK(BM_AddLine)->Unit(benchmark::kMillisecond);

void BM_RawSetField(benchmark::State& state) {
    run_action(state, invoice(LINES_10MB),
               action("set_field", {{"key", "/BT-10"}, {"text", "REF-2"}}));
}
BENCHMARK(BM_RawSetField)->Unit(benchmark::kMillisecond);

// The same on a field the invoice has: the value is replaced in place.
void BM_RawSetFieldInPlace(benchmark::State& state) {
    run_action(state, invoice(LINES_10MB),
               action("set_field", {{"key", "/BT-1"}, {"text", "INV-2"}}));
}
BENCHMARK(BM_RawSetFieldInPlace)->Unit(benchmark::kMillisecond);

// The same on a 50,000-line invoice (about 48 MB), once; its anchor is the
// plain read of BM_InvoiceOnly/50000.
void BM_RawSetField48MB(benchmark::State& state) {
    run_action(state, invoice(LINES_48MB),
               action("set_field", {{"key", "/BT-10"}, {"text", "REF-2"}}));
}
BENCHMARK(BM_RawSetField48MB)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    tovik_commands::meta::verify::install(
        [] { return std::make_unique<bench_invoice::FindsNothing>(); });
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
