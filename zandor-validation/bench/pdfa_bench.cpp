// PDF/A-3b validation (detail 1) with the carried profile and model of a
// one-page Typst invoice and of a 100-page Typst PDF, beside `qpdf --check`
// on the same files as the anchor. The files are made by the fixture script
// of the PDF/A data library when the benchmark starts; without node, the
// Typst package or qpdf the benchmarks are skipped with a message.
//
// Counter peak_rss_MiB: the process's peak resident set after the runs.
// Run alone for a meaningful peak: --benchmark_filter=Pdfa
//
// BM_PdfaPeak: what one validation peaks at above the memory held before it
// (counter peak_MiB, the high-water mark reset before each run), for the
// one-page invoice as the anchor and for pages built here that ask for much
// from little: every code of 1,000 Type 1 fonts in 8 rendering modes, 2,560
// codes of 100 Type 0 fonts in 8 modes, two million one-glyph Tj, and two
// million one-glyph TJ of a one-string array.

#if __has_include(<einvoice_rules_pdfa/rules.hpp>) && defined(ZANDOR_BENCH_PDFA_FIXTURES)

#include <benchmark/benchmark.h>

#include <einvoice_rules_pdfa/rules.hpp>
#include <zandor_model/registry.hpp>
#include <zandor_profile/profile.hpp>
#include <zandor_validation/validate.hpp>

#include <fmt/format.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include <tovik_common/resident.hpp>
#include <zandor_parser/testing/glyph_flood.hpp>

#include "bench_memory.hpp"

namespace {

namespace fs = std::filesystem;

struct Files {
    fs::path dir;
    std::string why_not;  // empty when the files are there
    std::optional<zandor_model::TypeRegistry> model;
    std::optional<zandor_profile::Profile> profile;
    ~Files() {
        if (!dir.empty()) fs::remove_all(dir);
    }
};

const Files& files() {
    static const Files made = [] {
        Files f;
        f.dir = fs::temp_directory_path() / fmt::format("zandor-pdfa-bench-{}", getpid());
        const std::string command =
            fmt::format("'{}' '{}' --set bench --out '{}' --node-modules '{}' > '{}/log.txt' 2>&1",
                        ZANDOR_BENCH_PYTHON, ZANDOR_BENCH_PDFA_FIXTURES, f.dir.string(),
                        ZANDOR_BENCH_NODE_MODULES, fs::temp_directory_path().string());
        if (std::system(command.c_str()) != 0) f.why_not = "the fixture script failed";
        for (const char* name : {"typst-3b-invoice.pdf", "typst-3b-100pages.pdf"})
            if (f.why_not.empty() && !fs::exists(f.dir / name))
                f.why_not = fmt::format("{} not made (node or Typst missing?)", name);
        auto model = zandor_model::TypeRegistry::from_sources(einvoice_rules_pdfa::MODEL());
        auto profile = zandor_profile::Profile::from_xml(einvoice_rules_pdfa::PDFA_3B.xml);
        if (!model || !profile) f.why_not = "the carried model or profile does not load";
        if (model) f.model = std::move(*model);
        if (profile) f.profile = std::move(*profile);
        return f;
    }();
    return made;
}

std::vector<std::uint8_t> read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

const char* file_of(std::int64_t which) {
    return which == 0 ? "typst-3b-invoice.pdf" : "typst-3b-100pages.pdf";
}

void BM_PdfaValidate3b(benchmark::State& state) {
    const Files& f = files();
    if (!f.why_not.empty()) {
        state.SkipWithError(f.why_not.c_str());
        return;
    }
    const auto bytes = read(f.dir / file_of(state.range(0)));
    std::uint64_t checks = 0;
    for (auto _ : state) {
        auto result = zandor_validation::validate_bytes_with(bytes, *f.profile, *f.model,
                                                             zandor_validation::Detail::Outcomes);
        if (!result) {
            state.SkipWithError(result.error().display().c_str());
            return;
        }
        checks = result->checks_run;
        benchmark::DoNotOptimize(result);
    }
    state.counters["checks"] = static_cast<double>(checks);
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["peak_rss_MiB"] = zandor_validation::bench::peak_rss_mib();
    state.SetLabel(file_of(state.range(0)));
}

// The anchor: qpdf reading and checking the same file, process start included.
void BM_PdfaAnchorQpdfCheck(benchmark::State& state) {
    const Files& f = files();
    if (!f.why_not.empty()) {
        state.SkipWithError(f.why_not.c_str());
        return;
    }
    const std::string command = fmt::format("qpdf --check '{}' > /dev/null 2>&1",
                                            (f.dir / file_of(state.range(0))).string());
    for (auto _ : state) {
        const int status = std::system(command.c_str());
        if (status == -1 || (WEXITSTATUS(status) != 0 && WEXITSTATUS(status) != 3)) {
            state.SkipWithError("qpdf --check failed");
            return;
        }
    }
    state.SetLabel(file_of(state.range(0)));
}

std::vector<std::uint8_t> peak_file(std::int64_t which, const Files& f) {
    namespace flood = zandor_parser::testing;
    std::string pdf;
    switch (which) {
        case 0:
            return read(f.dir / file_of(0));
        case 1:
            pdf = flood::glyph_flood_pdf({flood::FloodFont::Type1, 1000, 8, 256});
            break;
        case 2:
            pdf = flood::glyph_flood_pdf({flood::FloodFont::Type0, 100, 8, 2560});
            break;
        case 3:
            pdf = flood::one_glyph_tj_page(2'000'000);
            break;
        default:
            pdf = flood::one_glyph_tj_page(2'000'000, true);
            break;
    }
    return {pdf.begin(), pdf.end()};
}

const char* peak_label(std::int64_t which) {
    constexpr const char* LABELS[] = {
        "typst-3b-invoice.pdf (anchor)", "1,000 Type 1 fonts x 8 modes x 256 codes",
        "100 Type 0 fonts x 8 modes x 2,560 codes", "2,000,000 one-glyph Tj of one font",
        "2,000,000 one-glyph TJ of one font"};
    return LABELS[which];
}

void BM_PdfaPeak(benchmark::State& state) {
    const Files& f = files();
    if (!f.why_not.empty()) {
        state.SkipWithError(f.why_not.c_str());
        return;
    }
    const auto bytes = peak_file(state.range(0), f);
    std::size_t peak = 0;
    for (auto _ : state) {
        const std::size_t base = tovik_common::resident::reset_peak();
        auto result = zandor_validation::validate_bytes_with(bytes, *f.profile, *f.model,
                                                             zandor_validation::Detail::Outcomes);
        if (!result) {
            state.SkipWithError(result.error().display().c_str());
            return;
        }
        benchmark::DoNotOptimize(result);
        peak = std::max(peak, tovik_common::resident::peak_since(base));
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
    state.counters["peak_MiB"] = static_cast<double>(peak) / (1 << 20);
    state.SetLabel(peak_label(state.range(0)));
}

BENCHMARK(BM_PdfaPeak)
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);
BENCHMARK(BM_PdfaAnchorQpdfCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PdfaValidate3b)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

#endif
