// The pipeline on a published invoice, warm, beside its Schematron step
// alone; the first validation in a fresh process with and without the
// start-up preparation; the pool's throughput on the published plain invoices
// beside the same invoices validated one after another on one thread.

#include <tovik_validation/detect.hpp>
#include <tovik_validation/pipeline.hpp>
#include <tovik_validation/pool.hpp>
#include <tovik_validation/prepare.hpp>

#include <einvoice_catalog/catalog.hpp>
#include <tovik_common/resident.hpp>
#include <zandor_parser/testing/pdf_writer.hpp>

#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace {

namespace core = tovik_validation_core;
namespace fs = std::filesystem;
namespace pdf_writer = zandor_parser::testing;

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

// When the document arrives in a fresh process.
enum class Arrival : std::int64_t {
    NoPreparation,     // nothing started ahead (the anchor)
    AfterPreparation,  // once the start-up preparation has finished
    AtStart,           // right as the preparation starts
    AfterFirstFrame,   // 90 ms after it starts: about when the window is first painted
};

// Seconds from the document's arrival to its report (XSD and the rule set,
// with the rule list, as the check view asks), measured in a child process so
// that nothing is compiled before; negative when the child failed.
double first_validation(Arrival arrival) {
    int pipe_ends[2];
    if (pipe(pipe_ends) != 0) return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipe_ends[0]);
        std::optional<tovik_validation::prepare::Preparation> preparing;
        if (arrival != Arrival::NoPreparation)
            preparing.emplace(tovik_validation::prepare::Preparation::start());
        tovik_validation::SchemaValidator pipeline = tovik_validation::SchemaValidator::make();
        if (arrival == Arrival::AfterPreparation) preparing->wait();
        if (arrival == Arrival::AfterFirstFrame)
            std::this_thread::sleep_for(std::chrono::milliseconds(90));
        const auto t0 = std::chrono::steady_clock::now();
        const core::Report r = pipeline.validate_bytes_with(example1(), {.with_rules = true});
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const bool passed =
            r.steps.size() == 2 && r.steps[1].status.kind == core::StatusKind::Passed;
        const double out = passed ? seconds : -1;
        if (::write(pipe_ends[1], &out, sizeof out) != sizeof out) _exit(1);
        _exit(0);
    }
    close(pipe_ends[1]);
    double seconds = -1;
    if (::read(pipe_ends[0], &seconds, sizeof seconds) != sizeof seconds) seconds = -1;
    close(pipe_ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return seconds;
}

void BM_FirstValidation(benchmark::State& state) {
    const auto arrival = static_cast<Arrival>(state.range(0));
    static constexpr const char* LABELS[] = {"no preparation", "after the preparation", "at start",
                                             "90 ms after start"};
    state.SetLabel(LABELS[state.range(0)]);
    example1();
    for (auto _ : state) {
        const double seconds = first_validation(arrival);
        if (seconds < 0) {
            state.SkipWithError("the first validation did not pass");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_FirstValidation)
    ->DenseRange(0, 3)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(7)
    ->ComputeStatistics("min",
                        [](const std::vector<double>& v) {
                            return *std::min_element(v.begin(), v.end());
                        })
    ->ComputeStatistics("max",
                        [](const std::vector<double>& v) {
                            return *std::max_element(v.begin(), v.end());
                        })
    ->Unit(benchmark::kMillisecond);

// The pool's throughput: each iteration hands it the published invoices
// `rounds` times over and waits for every answer. With one round in flight a
// round lasts at least as long as its largest invoice (see BM_LargestSample),
// which bounds what more workers can gain; with several rounds in flight the
// queue stays full, as when a folder of invoices is checked.
void BM_PoolThroughput(benchmark::State& state) {
    const auto& texts = plain_samples();
    const auto rounds = static_cast<std::size_t>(state.range(1));
    tovik_validation::pool::ValidatorPool pool =
        tovik_validation::pool::ValidatorPool::with_workers(
            static_cast<std::size_t>(state.range(0)));
    const auto run = [&](std::size_t times) {
        std::vector<tovik_validation::pool::Pending> pending;
        for (std::size_t r = 0; r < times; ++r) {
            for (const auto& t : texts) {
                pending.push_back(pool.validate({core::Document::detect(t), false, false}));
            }
        }
        for (auto& p : pending) benchmark::DoNotOptimize(p.get());
    };
    run(1);  // every worker compiles what it needs
    for (auto _ : state) run(rounds);
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * texts.size() * rounds));
    state.counters["invoices"] = static_cast<double>(texts.size() * rounds);
}
BENCHMARK(BM_PoolThroughput)
    ->ArgNames({"workers", "rounds"})
    ->Args({1, 1})
    ->Args({4, 1})
    ->Args({1, 4})
    ->Args({4, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The anchor: the same invoices one after another on the calling thread.
void BM_InlineThroughput(benchmark::State& state) {
    const auto& texts = plain_samples();
    tovik_validation::SchemaValidator pipeline = tovik_validation::SchemaValidator::make();
    for (const auto& t : texts) benchmark::DoNotOptimize(pipeline.validate_bytes_with(t));
    for (auto _ : state) {
        for (const auto& t : texts) {
            benchmark::DoNotOptimize(pipeline.validate_bytes_with(t));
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
    benchmark::DoNotOptimize(pipeline.validate_bytes_with(largest));
    for (auto _ : state) benchmark::DoNotOptimize(pipeline.validate_bytes_with(largest));
    state.counters["bytes"] = static_cast<double>(largest.size());
}
BENCHMARK(BM_LargestSample)->Unit(benchmark::kMillisecond)->UseRealTime();

// An invoice whose every line breaks rules: example 1 with its first line
// repeated `lines` times without the line's VAT category.
std::string failing_lines(std::size_t lines) {
    const std::string& text = example1();
    const std::size_t start = text.find("<cac:InvoiceLine>");
    const std::size_t end = text.find("</cac:InvoiceLine>", start) + 18;
    std::string line = text.substr(start, end - start);
    const std::size_t vat = line.find("<cac:ClassifiedTaxCategory>");
    const std::size_t vat_end = line.find("</cac:ClassifiedTaxCategory>", vat) + 28;
    line.erase(vat, vat_end - vat);
    std::string out = text.substr(0, start);
    for (std::size_t i = 0; i < lines; ++i) out += line;
    return out + text.substr(start);
}

// The memory a check of such an invoice takes at its peak beyond what the
// process held before, and what its report holds after, in a child process
// that has made its pipeline and checked the invoice once without the lines.
void BM_ManyFindingsPeak(benchmark::State& state) {
    const std::string text = failing_lines(static_cast<std::size_t>(state.range(0)));
    struct Out {
        double peak_mb = -1, held_mb = -1, findings = 0;
    } out;
    for (auto _ : state) {
        int pipe_ends[2];
        if (pipe(pipe_ends) != 0) break;
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipe_ends[0]);
            tovik_validation::SchemaValidator pipeline = tovik_validation::SchemaValidator::make();
            benchmark::DoNotOptimize(pipeline.validate_xml_with(example1(), {.with_rules = true}));
            // The peak so far is the warm-up's; reset it to what is held now.
            const std::size_t before = tovik_common::resident::reset_peak();
            const core::Report r = pipeline.validate_xml_with(text, {.with_rules = true});
            Out o;
            o.peak_mb = static_cast<double>(tovik_common::resident::peak_since(before)) / (1 << 20);
            malloc_trim(0);
            o.held_mb =
                static_cast<double>(tovik_common::resident::status_bytes("VmRSS:") - before) /
                (1 << 20);
            for (const auto& step : r.steps)
                o.findings += static_cast<double>(step.findings.size());
            if (::write(pipe_ends[1], &o, sizeof o) != sizeof o) _exit(1);
            _exit(0);
        }
        close(pipe_ends[1]);
        if (::read(pipe_ends[0], &out, sizeof out) != sizeof out) out = Out{};
        close(pipe_ends[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (out.peak_mb < 0) {
            state.SkipWithError("the child did not report");
            break;
        }
    }
    state.counters["peak_MB"] = out.peak_mb;
    state.counters["held_MB"] = out.held_mb;
    state.counters["findings"] = out.findings;
    state.counters["input_MB"] = static_cast<double>(text.size()) / (1 << 20);
}
// 0 lines is the anchor: example 1 itself, with its line.
BENCHMARK(BM_ManyFindingsPeak)
    ->ArgName("lines")
    ->Arg(0)
    ->Arg(20000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

std::string deflated(const std::string& in) {
    uLongf size = compressBound(in.size());
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size,
              reinterpret_cast<const Bytef*>(in.data()), in.size(), Z_BEST_COMPRESSION);
    out.resize(size);
    return out;
}

// A hybrid invoice of a few kilobytes: the published CII example 1 attached
// as factur-x.xml, and a page whose content is one Tj of `mib` MiB of one
// letter behind two Flate layers.
std::string hostile_hybrid(std::size_t mib) {
    const std::string invoice =
        deflated(read(artefacts() / "samples/cen-en16931/cii/examples/CII_example1.xml"));
    const std::string content =
        deflated(deflated("BT /F1 12 Tf (" + std::string(mib << 20, 'A') + ") Tj ET"));
    const std::vector<std::string> objects = {
        "<< /Type /Catalog /Pages 2 0 R /Names << /EmbeddedFiles << /Names [(factur-x.xml) 4 0 "
        "R] >> >> /AF [4 0 R] >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 595 842] /Contents 6 0 R /Resources << "
        "/Font << /F1 7 0 R >> >> >>",
        "<< /Type /Filespec /F (factur-x.xml) /UF (factur-x.xml) /AFRelationship /Alternative "
        "/EF << /F 5 0 R >> >>",
        pdf_writer::stream_object("/Type /EmbeddedFile /Subtype /text#2Fxml /Filter /FlateDecode",
                                  invoice),
        pdf_writer::stream_object("/Filter [/FlateDecode /FlateDecode]", content),
        "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    };
    return pdf_writer::write_pdf(objects);
}

// The hostile hybrid through the pipeline with the PDF/A step, in a child
// process that has made its pipeline and checked example 1 first: seconds,
// peak beyond what the child held before, what it still holds after the
// report is dropped (no trimming of our own), the findings and whether the
// PDF/A step gave a budget's finding (1) or errored (0).
//
// Figures at 4 MiB (a 3.6 KB file; release, a loaded machine; the anchor
// BM_ValidateBytesWarm 2.0 ms before, 1.4 ms after): 8.3 s at a peak of
// 2.63 GiB, 1.62 GiB still held, no budget's finding, before one operator's
// codes were charged; 0.12 s at 23 MiB, 14 MiB held, the budget's finding
// among 9, after.
void BM_HostileHybrid(benchmark::State& state) {
    const std::string pdf = hostile_hybrid(static_cast<std::size_t>(state.range(0)));
    struct Out {
        double seconds = -1, peak_mb = -1, held_mb = -1, findings = 0, budget_finding = 0;
    } out;
    for (auto _ : state) {
        int pipe_ends[2];
        if (pipe(pipe_ends) != 0) break;
        const pid_t pid = fork();
        if (pid == 0) {
            close(pipe_ends[0]);
            tovik_validation::SchemaValidator pipeline = tovik_validation::SchemaValidator::make();
            benchmark::DoNotOptimize(pipeline.validate_xml_with(example1(), {.check_pdfa = true}));
            malloc_trim(0);
            const std::size_t before = tovik_common::resident::reset_peak();
            Out o;
            const auto start = std::chrono::steady_clock::now();
            {
                const core::Report r = pipeline.validate_bytes_with(pdf, {.check_pdfa = true});
                o.seconds =
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
                for (const auto& step : r.steps) {
                    o.findings += static_cast<double>(step.findings.size());
                    for (const auto& f : step.findings)
                        if (std::string_view(f.message).starts_with("Budget: "))
                            o.budget_finding = 1;
                }
            }
            o.peak_mb = static_cast<double>(tovik_common::resident::peak_since(before)) / (1 << 20);
            o.held_mb = (static_cast<double>(tovik_common::resident::status_bytes("VmRSS:")) -
                         static_cast<double>(before)) /
                        (1 << 20);
            if (::write(pipe_ends[1], &o, sizeof o) != sizeof o) _exit(1);
            _exit(0);
        }
        close(pipe_ends[1]);
        if (::read(pipe_ends[0], &out, sizeof out) != sizeof out) out = Out{};
        close(pipe_ends[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        if (out.peak_mb < 0) {
            state.SkipWithError("the child did not report");
            break;
        }
    }
    state.counters["seconds"] = out.seconds;
    state.counters["peak_MB"] = out.peak_mb;
    state.counters["held_MB"] = out.held_mb;
    state.counters["findings"] = out.findings;
    state.counters["budget_finding"] = out.budget_finding;
    state.counters["file_KB"] = static_cast<double>(pdf.size()) / 1024;
}
BENCHMARK(BM_HostileHybrid)->ArgName("MiB")->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
