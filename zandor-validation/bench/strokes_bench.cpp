// PDF/A-3b validation (detail 1, the carried profile and model) of a one-page
// PDF whose content stream strokes 25,000 to 250,000 lines in DeviceRGB with no
// output intent, so that every stroke fails the same rule: the failed checks
// kept per rule are capped, so time and memory grow with the strokes and not
// with a message and a path kept for each. The anchor, in the same run, is
// the same page with as many paths ended without painting: as many operators,
// nothing failing.
//
// Counters: s_per_MB, wall seconds per MB of PDF; peak_rss_MiB, the process's
// peak resident set during the runs (the peak is reset before them);
// peak_x_input, how far that peak rose above the resident set before the
// runs, in multiples of the PDF's size.
//
// Figures at 250,000 strokes (3.5 MB, -O1, a loaded machine, median of 5
// runs, each size alone): when every operator object was held until the walk
// ended, failing 21.8 s (6.2 s per MB) at a peak of 694 MB, the anchor 20.2 s
// at 625 MB (~180-200x the input); with the operators made one at a time,
// failing 3.3 s (0.94 s per MB) at 35.8 MB (7.7x), the anchor 2.9 s at
// 36.5 MB (5.1x). Later, with the content tokenized three times over (twice
// each for the operators, the resource names and the transparency walk, and
// once more to check it): failing 2.84 s at 37.5 MB, the anchor 2.87 s; with
// the tokens read once per validation and walked from a compact tape: failing
// 1.51 s at 61.0 MB, the anchor 1.25 s at 60.9 MB (the tape holds 16 bytes a
// token).

#if __has_include(<einvoice_rules_pdfa/rules.hpp>)

#include <benchmark/benchmark.h>

#include <einvoice_rules_pdfa/rules.hpp>
#include <tovik_common/resident.hpp>
#include <zandor_model/registry.hpp>
#include <zandor_parser/testing/pdf_writer.hpp>
#include <zandor_profile/profile.hpp>
#include <zandor_validation/validate.hpp>

#include <fmt/format.h>
#include <zlib.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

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

// A "VmRSS:" or "VmHWM:" line of /proc/self/status, in bytes.
double status_bytes(std::string_view key) {
    return static_cast<double>(tovik_common::resident::status_bytes(key));
}

// Starts the peak resident set afresh at the current one.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

void validate(benchmark::State& state, const std::vector<std::uint8_t>& bytes) {
    const Carried& c = carried();
    if (!c.model || !c.profile) {
        state.SkipWithError("the carried model or profile does not load");
        return;
    }
    std::uint64_t checks = 0, failed = 0, listed = 0;
    reset_peak();
    const double resident_before = status_bytes("VmRSS:");
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        auto result = zandor_validation::validate_bytes_with(bytes, *c.profile, *c.model,
                                                             zandor_validation::Detail::Outcomes);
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
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double peak = status_bytes("VmHWM:");
    const double mb = static_cast<double>(bytes.size()) / 1e6;
    state.counters["MB"] = mb;
    state.counters["s_per_MB"] = seconds / static_cast<double>(state.iterations()) / mb;
    state.counters["peak_rss_MiB"] = peak / (1024.0 * 1024.0);
    state.counters["peak_x_input"] = (peak - resident_before) / static_cast<double>(bytes.size());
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

// Hostile content within the budgets: q nested 200,000 levels deep (400 KB), and pages whose
// content is zeros Flate-compressed twice to about 2 KB (each inflates past the per-stream
// limit; the validation's budget ends the inflating after the first pages).
void BM_NestedSaves(benchmark::State& state) { validate(state, page_of(state.range(0), "", "q ")); }
BENCHMARK(BM_NestedSaves)->Arg(200'000)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string deflated(const std::string& in) {
    uLongf size = compressBound(in.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(in.data()), in.size(), Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

void BM_FlateBombPages(benchmark::State& state) {
    static const std::string bomb = deflated(deflated(std::string(300'000'000, '\0')));
    const auto pages = static_cast<std::size_t>(state.range(0));
    std::string kids;
    for (std::size_t i = 0; i < pages; ++i) kids += fmt::format("{} 0 R ", 3 + 2 * i);
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, pages)};
    for (std::size_t i = 0; i < pages; ++i) {
        objects.push_back(fmt::format(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents {} 0 R >>", 4 + 2 * i));
        objects.push_back(fmt::format(
            "<< /Length {} /Filter [/FlateDecode /FlateDecode] >>\nstream\n{}\nendstream",
            bomb.size(), bomb));
    }
    const std::string pdf = zandor_parser::testing::write_pdf(objects);
    validate(state, std::vector<std::uint8_t>(pdf.begin(), pdf.end()));
}
BENCHMARK(BM_FlateBombPages)->Arg(1)->Arg(32)->Unit(benchmark::kMillisecond)->UseRealTime();

// Strokes inflating to `mib` MiB from two Flate layers, the content of `pages` pages at once
// (a file of about a kilobyte for one page): every operator past the work budget is left
// unread, so the time stays bounded however far the content inflates or however many pages
// share it. The counter work_budget_passed is 1 when the result says so.
std::string stroke_bomb(std::size_t mib) {
    const std::string stroke = "0 0 m 1 1 l S\n";
    std::string content;
    content.reserve(mib << 20);
    while (content.size() + stroke.size() <= (mib << 20)) content += stroke;
    return deflated(deflated(content));
}

void BM_StrokeBomb(benchmark::State& state) {
    const std::string bomb = stroke_bomb(static_cast<std::size_t>(state.range(0)));
    const auto pages = static_cast<std::size_t>(state.range(1));
    std::string kids;
    for (std::size_t i = 0; i < pages; ++i) kids += fmt::format("{} 0 R ", 4 + i);
    std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        fmt::format("<< /Type /Pages /Kids [{}] /Count {} >>", kids, pages),
        fmt::format("<< /Length {} /Filter [/FlateDecode /FlateDecode] >>\nstream\n{}\nendstream",
                    bomb.size(), bomb)};
    for (std::size_t i = 0; i < pages; ++i)
        objects.push_back(
            "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 3 0 R >>");
    const std::string pdf = zandor_parser::testing::write_pdf(objects);
    const std::vector<std::uint8_t> bytes(pdf.begin(), pdf.end());
    validate(state, bytes);
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    const auto result = zandor_validation::validate_bytes_with(
        bytes, *carried().profile, *carried().model, zandor_validation::Detail::Failures);
    bool passed = false;
    if (result)
        for (const std::string& e : result->errors) passed |= e.find("Inhaltselemente") != e.npos;
    state.counters["work_budget_passed"] = passed ? 1 : 0;
}
BENCHMARK(BM_StrokeBomb)
    ->Args({120, 1})
    ->Args({100, 1000})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// One operator carrying `mib` MiB behind two Flate layers (a file of about a kilobyte):
// a shown string (0), a TJ array of one-letter strings (1), a dash array (2), operands
// before one moveto (3). What one operator may carry is bounded, so time and peak stay
// near what the decoded bytes take. The counter operator_budget_passed is 1 when the result
// says so.
//
// Figures at 8 MiB (release, a loaded machine, each case in a process of its own; the anchor
// BM_StrokeBomb/120/1 took 2.1 s at 341 MiB before and 2.2 s at 372 MiB after): when one
// operator carried its operands and codes free of charge and every code shown made a glyph
// object of its own, the string 17.2 s at 5.28 GiB, the TJ array 11.7 s at 2.79 GiB, the
// dash array 6.0 s at 1.67 GiB, the operands 9.6 s at 1.75 GiB; with every token charged,
// what one operator carries bounded and glyph objects shared, 104, 46, 60 and 50 ms at 56,
// 43, 43 and 39 MiB.
void BM_OneOperator(benchmark::State& state) {
    const auto mib = static_cast<std::size_t>(state.range(1)) << 20;
    auto repeated = [mib](std::string_view part) {
        std::string out;
        out.reserve(mib + part.size());
        while (out.size() < mib) out += part;
        return out;
    };
    std::string content;
    switch (state.range(0)) {
        case 0:
            content = "BT /F1 12 Tf (" + std::string(mib, 'A') + ") Tj ET";
            break;
        case 1:
            content = "BT /F1 12 Tf [" + repeated("(A)") + "] TJ ET";
            break;
        case 2:
            content = "[" + repeated("1 ") + "] 0 d";
            break;
        default:
            content = repeated("0 ") + "m";
    }
    const std::string bomb = deflated(deflated(content));
    content = {};
    const std::string pdf = zandor_parser::testing::write_pdf(
        {"<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
         "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 4 0 R /Resources << "
         "/Font << /F1 5 0 R >> >> >>",
         fmt::format("<< /Length {} /Filter [/FlateDecode /FlateDecode] >>\nstream\n{}\nendstream",
                     bomb.size(), bomb),
         "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"});
    const std::vector<std::uint8_t> bytes(pdf.begin(), pdf.end());
    validate(state, bytes);
    state.counters["file_bytes"] = static_cast<double>(bytes.size());
    const auto result = zandor_validation::validate_bytes_with(
        bytes, *carried().profile, *carried().model, zandor_validation::Detail::Failures);
    bool passed = false;
    if (result)
        for (const std::string& e : result->errors) passed |= e.find("ein Operator") != e.npos;
    state.counters["operator_budget_passed"] = passed ? 1 : 0;
}
BENCHMARK(BM_OneOperator)
    ->ArgsProduct({{0, 1, 2, 3}, {4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();

}  // namespace

#endif
