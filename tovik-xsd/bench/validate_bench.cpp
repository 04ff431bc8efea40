// Validating instance documents with Validator::validate (parse and validation, the compiled
// schema kept by the caller), beside Xerces-C SAX2Count validating the same files against a local
// copy of the schema set, its schema-loading time (its run on a small example) taken off. Xerces'
// figures are given on the elapsed clock and, as cpu_bytes_per_second, on the processor's clock
// as the validator's own are.
//
// Instruction counts, the figure that holds on a loaded machine (one command per side):
//   ours: valgrind --tool=callgrind --toggle-collect='tovik_xsd::api::Validator::validate_named*'
//         tovik_xsd_bench --benchmark_filter=BM_ValidateGenerated10MB --benchmark_min_time=0.0001
//   Xerces-C: in a directory holding the schema set and the documents as XercesDir writes them,
//         valgrind --tool=callgrind /usr/bin/SAX2Count -v=always -f big.xml, minus the same on
//         small.xml (process start and schema loading).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <unistd.h>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <tovik_common/resident.hpp>
#include "../tests/support/memory_files.hpp"
#include "tovik_xsd/api.hpp"

namespace {

namespace fs = std::filesystem;

fs::path artefacts() { return fs::path(TOVIK_ARTEFACTS_DIR); }

const tovik_xsd::api::Validator& ubl_invoice() {
    static const tovik_xsd::api::Validator v = [] {
        tovik_xsd::api::Builder b;
        for (auto& [name, bytes] :
             tovik_xsd::testing::schema_files(artefacts() / "schemas/ubl-2.1-invoice"))
            b.add_file(name, bytes);
        auto r = std::move(b).compile_entry("maindoc/UBL-Invoice-2.1.xsd");
        if (!r) std::abort();
        return std::move(*r);
    }();
    return v;
}

std::string sample(std::string_view path) {
    return tovik_xsd::testing::read_bytes(artefacts() / "samples" / path);
}

// A UBL invoice grown to about 10 MB by repeating its first invoice line (as the parser's
// benchmark makes it).
const std::string& generated_invoice() {
    static const std::string text = [] {
        std::string base = sample("cen-en16931/ubl/examples/guide-example1.xml");
        auto start = base.find("<cac:InvoiceLine>");
        auto end = base.find("</cac:InvoiceLine>");
        if (start == std::string::npos || end == std::string::npos) return base;
        end += std::string_view("</cac:InvoiceLine>").size();
        std::string line = base.substr(start, end - start) + "\n";
        std::string out = base.substr(0, end) + "\n";
        while (out.size() < 10u * 1024 * 1024) out += line;
        out += base.substr(end);
        return out;
    }();
    return text;
}

const std::string& largest_sample() {
    static const std::string text =
        sample("cen-en16931/ubl/examples/FT G2G_TD01 con Allegato, Bonifico e Split Payment.xml");
    return text;
}

const std::string& example1() {
    static const std::string text = sample("cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    return text;
}

std::size_t peak_resident() { return tovik_common::resident::status_bytes("VmHWM:"); }

void validate(benchmark::State& state, const std::string& text) {
    const auto& v = ubl_invoice();
    for (auto _ : state) {
        auto r = v.validate(text);
        if (r.outcome != tovik_xsd::api::Outcome::Valid) {
            state.SkipWithError("the document is not valid");
            break;
        }
        benchmark::DoNotOptimize(r);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.counters["peak_MB"] = static_cast<double>(peak_resident()) / (1024.0 * 1024.0);
}

void BM_ValidateGenerated10MB(benchmark::State& state) { validate(state, generated_invoice()); }
BENCHMARK(BM_ValidateGenerated10MB)->Unit(benchmark::kMillisecond);

void BM_ValidateLargestSample(benchmark::State& state) { validate(state, largest_sample()); }
BENCHMARK(BM_ValidateLargestSample)->Unit(benchmark::kMillisecond);

// A directory with the schema set and the documents, each naming the local schema copy.
struct XercesDir {
    fs::path path;
    XercesDir()
        : path(fs::temp_directory_path() / ("tovik_xsd_vbench_" + std::to_string(getpid()))) {
        fs::remove_all(path);
        for (auto& [name, text] :
             tovik_xsd::testing::schema_files(artefacts() / "schemas/ubl-2.1-invoice")) {
            fs::create_directories((path / name).parent_path());
            std::ofstream(path / name, std::ios::binary) << text;
        }
    }
    ~XercesDir() { fs::remove_all(path); }
    void write(const std::string& name, std::string text) const {
        const std::string value =
            "urn:oasis:names:specification:ubl:schema:xsd:Invoice-2 maindoc/UBL-Invoice-2.1.xsd";
        auto tag = text.find("<Invoice");
        auto tag_end = text.find('>', tag);
        auto loc = text.find("schemaLocation=\"", tag);
        if (loc != std::string::npos && loc < tag_end) {
            loc += std::string_view("schemaLocation=\"").size();
            text.replace(loc, text.find('"', loc) - loc, value);
        } else {
            text.insert(text.find_first_of(" >", tag),
                        " xmlns:tovikxsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                        "tovikxsi:schemaLocation=\"" +
                            value + "\"");
        }
        std::ofstream(path / name, std::ios::binary) << text;
    }
    // Seconds of one SAX2Count run, elapsed and on the processor (user and system time of
    // the child processes); negative when it reported anything.
    struct Seconds {
        double wall = -1, cpu = -1;
    };
    Seconds run(const std::string& name) const {
        // The anchor's one command: SAX2Count validates the document against the local schema copy
        // its schemaLocation names. -v=always validates (schema and namespace processing are on by
        // default; the switches -s and -n would turn them off and validate nothing), -f adds the
        // full schema constraint checking; its findings go to err.txt, which must stay empty.
        std::string cmd = "cd '" + path.string() + "' && /usr/bin/SAX2Count -v=always -f '" + name +
                          "' > out.txt 2> err.txt";
        const double cpu0 = children_cpu();
        auto t0 = std::chrono::steady_clock::now();
        int rc = std::system(cmd.c_str());
        auto t1 = std::chrono::steady_clock::now();
        const double cpu1 = children_cpu();
        std::ifstream err(path / "err.txt");
        std::stringstream ss;
        ss << err.rdbuf();
        if (rc != 0 || !ss.str().empty()) return {};
        return {std::chrono::duration<double>(t1 - t0).count(), cpu1 - cpu0};
    }
    static double children_cpu() {
        rusage u{};
        getrusage(RUSAGE_CHILDREN, &u);
        return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
               static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) * 1e-6;
    }
};

// SAX2Count on the document minus SAX2Count on example1 (process start and schema loading).
void xerces(benchmark::State& state, const std::string& text) {
    if (!fs::exists("/usr/bin/SAX2Count")) {
        state.SkipWithError("SAX2Count (libxerces-c-samples) is not installed");
        return;
    }
    XercesDir dir;
    dir.write("big.xml", text);
    dir.write("small.xml", example1());
    double cpu = 0;
    for (auto _ : state) {
        auto big = dir.run("big.xml");
        auto small = dir.run("small.xml");
        if (big.wall < 0 || small.wall < 0) {
            state.SkipWithError("Xerces-C reported an error");
            break;
        }
        state.SetIterationTime(std::max(big.wall - small.wall, 1e-6));
        cpu += std::max(big.cpu - small.cpu, 1e-6);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    // The same on the processor's clock, as the validator's own figure is taken: on a loaded
    // machine the elapsed time of a child process also counts the time it waited.
    state.counters["cpu_bytes_per_second"] =
        cpu > 0 ? static_cast<double>(state.iterations() * text.size()) / cpu : 0;
}

void BM_XercesGenerated10MB(benchmark::State& state) { xerces(state, generated_invoice()); }
BENCHMARK(BM_XercesGenerated10MB)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

void BM_XercesLargestSample(benchmark::State& state) { xerces(state, largest_sample()); }
BENCHMARK(BM_XercesLargestSample)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

}  // namespace
