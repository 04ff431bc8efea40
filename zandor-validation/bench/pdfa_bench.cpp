// PDF/A-3b validation (detail 1) with the carried profile and model of a
// one-page Typst invoice and of a 100-page Typst PDF, beside `qpdf --check`
// on the same files as the anchor. The files are made by the fixture script
// of the PDF/A data library when the benchmark starts; without node, the
// Typst package or qpdf the benchmarks are skipped with a message.
//
// Counter peak_rss_MiB: the process's peak resident set after the runs.
// Run alone for a meaningful peak: --benchmark_filter=Pdfa

#if __has_include(<einvoice_rules_pdfa/rules.hpp>) && defined(ZANDOR_BENCH_PDFA_FIXTURES)

#include <benchmark/benchmark.h>

#include <einvoice_rules_pdfa/rules.hpp>
#include <zandor_model/registry.hpp>
#include <zandor_profile/profile.hpp>
#include <zandor_validation/validate.hpp>

#include <fmt/format.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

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

BENCHMARK(BM_PdfaAnchorQpdfCheck)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PdfaValidate3b)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

#endif
