// PDF/A-3b validation (detail 1, the carried profile and model) of a one-page
// PDF whose content stream strokes 25,000 to 250,000 lines in DeviceRGB with no
// output intent, so that every stroke fails the same rule: the failed checks
// kept per rule are capped, so time and memory grow with the strokes and not
// with a message and a path kept for each. The anchor, in the same run, is
// the same page with as many paths ended without painting: as many operators,
// nothing failing.
//
// Counter peak_rss_MiB: the process's peak resident set after the runs. Run one
// size alone for a meaningful peak: --benchmark_filter='Strokes.*/250000'

#if __has_include(<einvoice_rules_pdfa/rules.hpp>)

#include <benchmark/benchmark.h>

#include <einvoice_rules_pdfa/rules.hpp>
#include <zandor_model/registry.hpp>
#include <zandor_parser/testing/pdf_writer.hpp>
#include <zandor_profile/profile.hpp>
#include <zandor_validation/validate.hpp>

#include <fmt/format.h>

#include <optional>
#include <string>
#include <vector>

#include "bench_memory.hpp"

namespace {

struct Carried {
    std::optional<zandor_model::TypeRegistry> model;
    std::optional<zandor_profile::Profile> profile;
};

const Carried& carried() {
    static const Carried c = [] {
        Carried c;
        if (auto m = zandor_model::TypeRegistry::from_sources(einvoice_rules_pdfa::MODEL()))
            c.model = std::move(*m);
        if (auto p = zandor_profile::Profile::from_xml(einvoice_rules_pdfa::PDFA_3B.xml))
            c.profile = std::move(*p);
        return c;
    }();
    return c;
}

// One A4 page whose content draws `count` times the path `path` after `setup`.
std::vector<std::uint8_t> page_of(std::int64_t count, std::string_view setup,
                                  std::string_view path) {
    std::string content(setup);
    content.reserve(content.size() + static_cast<std::size_t>(count) * path.size());
    for (std::int64_t i = 0; i < count; ++i) content += path;
    const std::string pdf = zandor_parser::testing::write_pdf({
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R >>",
        zandor_parser::testing::stream_object("", content),
    });
    return {pdf.begin(), pdf.end()};
}

void validate(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    const Carried& c = carried();
    if (!c.model || !c.profile) {
        state.SkipWithError("the carried model or profile does not load");
        return;
    }
    std::uint64_t checks = 0, failed = 0, listed = 0;
    for (auto _ : state) {
        auto result = zandor_validation::validate_bytes_with(bytes, *c.profile, *c.model, 1);
        if (!result) {
            state.SkipWithError(result.error().display().c_str());
            return;
        }
        checks = result->checks_run;
        listed = result->failed_checks.size();
        failed = 0;
        for (const auto& o : result->outcomes) failed += o.failed;
        benchmark::DoNotOptimize(result);
    }
    state.counters["checks"] = static_cast<double>(checks);
    state.counters["failed"] = static_cast<double>(failed);
    state.counters["listed"] = static_cast<double>(listed);
    state.counters["MB"] = static_cast<double>(bytes.size()) / 1e6;
    state.counters["peak_rss_MiB"] = zandor_validation::bench::peak_rss_mib();
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes.size()) * state.iterations());
}

// Every stroke fails: DeviceRGB without an output intent.
void BM_StrokesFailing(benchmark::State& state) {
    validate(state, page_of(state.range(0), "1 0 0 RG\n", "0 0 m 1 1 l S\n"));
}
// The anchor: as many paths, ended without painting.
void BM_StrokesAnchorUnpainted(benchmark::State& state) {
    validate(state, page_of(state.range(0), "1 0 0 RG\n", "0 0 m 1 1 l n\n"));
}

void sizes(benchmark::internal::Benchmark* b) {
    for (std::int64_t strokes : {25'000, 50'000, 100'000, 250'000}) b->Arg(strokes);
}

BENCHMARK(BM_StrokesAnchorUnpainted)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StrokesFailing)->Apply(sizes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

#endif
