// Time of one command on a published sample: each command reads the text,
// builds the form model and splices. Beside them what a reading of a large
// invoice holds at its peak.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <tovik_common/resident.hpp>
#include <tovik_format_en16931/extract.hpp>
#include <tovik_xml_patch.hpp>
#include <tovik_xml_patch/snapshot.hpp>
#include <tovik_xmltree/tree.hpp>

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

// Example 1 (0: itself, 21 KB, the anchor) with its first line written
// `lines` times, each with its own ID (50,000: 39 MB).
const std::string& invoice_of(std::int64_t lines) {
    static std::map<std::int64_t, std::string> made;
    auto& text = made[lines];
    if (!text.empty()) return text;
    text = example();
    if (lines == 0) return text;
    const auto start = text.find("<cac:InvoiceLine>");
    const auto end =
        text.find("</cac:InvoiceLine>") + std::string_view("</cac:InvoiceLine>").size();
    const std::string line = text.substr(start, end - start) + "\n";
    const auto id = line.find("<cbc:ID>") + std::string_view("<cbc:ID>").size();
    const auto id_end = line.find("</cbc:ID>", id);
    std::string many;
    many.reserve((line.size() + 8) * static_cast<std::size_t>(lines));
    for (std::int64_t i = 0; i < lines; ++i) {
        many.append(line, 0, id);
        many += std::to_string(i + 1);
        many.append(line, id_end);
    }
    text = text.substr(0, start) + many + text.substr(end);
    return text;
}

// The most a reading of the invoice takes above what the process held
// before it, in MB and as a multiple of the text (`peak_x`), and what it
// keeps once made (`held_x`); `tree_x` is the peak of its parse alone. Taken
// from the resident size (the tree's arenas are mapped pages, not heap
// blocks), so the 21 KB anchor is at the page's grain.
void BM_SnapshotRead(benchmark::State& state) {
    namespace resident = tovik_common::resident;
    const auto text = std::make_shared<std::string>(invoice_of(state.range(0)));
    const double size = static_cast<double>(text->size());
    double peak = 0;
    double held = 0;
    double tree = 0;
    for (auto _ : state) {
        {
            const std::size_t base = resident::reset_peak();
            auto parsed =
                tovik_xmltree::Document::parse(*text, tovik_format_en16931::reader_options());
            if (!parsed) state.SkipWithError("the invoice was not parsed");
            benchmark::DoNotOptimize(parsed);
            tree = static_cast<double>(resident::peak_since(base));
        }
        const std::size_t base = resident::reset_peak();
        auto snapshot = tovik_xml_patch::Snapshot::read(text);
        if (!snapshot) state.SkipWithError("the invoice was not read");
        peak = static_cast<double>(resident::peak_since(base));
        const std::size_t now = resident::status_bytes("VmRSS:");
        held = now > base ? static_cast<double>(now - base) : 0;
        benchmark::DoNotOptimize(snapshot);
    }
    state.counters["file_MB"] = size / (1 << 20);
    state.counters["peak_MB"] = peak / (1 << 20);
    state.counters["peak_x"] = peak / size;
    state.counters["held_x"] = held / size;
    state.counters["tree_x"] = tree / size;
}
BENCHMARK(BM_SnapshotRead)->Arg(0)->Arg(50000)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_SetValue)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CreateInvoiceLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DeleteInvoiceLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MoveInvoiceLine)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SetValueLargeAttachment)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
