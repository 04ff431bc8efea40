// Reader speed (MB/s) and peak resident memory (relative to the input size) on
// the largest sample invoice and on a generated 10 MB invoice (the anchors),
// on 10 MB of each of the constructs that cost the tree most per byte, and on
// an element with ten million attributes, and on an invoice with thousands of
// namespace declarations.

#include <benchmark/benchmark.h>
#include <tovik_common/resident.hpp>
#include <tovik_xmltree/tree.hpp>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

using tovik_common::resident::status_bytes;

// Resets the peak resident size of the process (Linux: writing 5 to
// clear_refs); false where that is not supported.
bool reset_peak() {
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

}  // namespace

namespace {

namespace fs = std::filesystem;
using tovik_xmltree::Document;

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

const std::string& largest_sample() {
    static const std::string text = [] {
        fs::path best;
        std::uintmax_t best_size = 0;
        for (const auto& e :
             fs::recursive_directory_iterator(fs::path(TOVIK_ARTEFACTS_DIR) / "samples")) {
            if (e.is_regular_file() && e.path().extension() == ".xml" &&
                e.file_size() > best_size) {
                best = e.path();
                best_size = e.file_size();
            }
        }
        return read_file(best);
    }();
    return text;
}

// A UBL invoice of about 10 MB: a sample invoice with its first invoice line
// repeated.
const std::string& generated_invoice() {
    static const std::string text = [] {
        const fs::path sample = fs::path(TOVIK_ARTEFACTS_DIR) /
                                "samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml";
        const std::string base = read_file(sample);
        auto doc = Document::parse(base);
        if (!doc) std::abort();
        tovik_xmltree::Range line{};
        for (auto child : doc->root_element().children()) {
            if (child.is_element() && child.local_name() == "InvoiceLine") {
                line = child.range();
                break;
            }
        }
        if (line.size() == 0) std::abort();
        const std::string block = "\n  " + base.substr(line.start, line.size());
        std::string out = base.substr(0, line.end);
        while (out.size() < 10 * 1024 * 1024) out += block;
        out += base.substr(line.end);
        return out;
    }();
    return text;
}

void run(benchmark::State& state, const std::string& text) {
    std::size_t nodes = 0;
    for (auto _ : state) {
        auto doc = Document::parse(text);
        if (!doc) {
            state.SkipWithError(doc.error().message().c_str());
            return;
        }
        nodes = doc->node_count();
        benchmark::DoNotOptimize(doc);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    // One more parse for the peak resident memory above the baseline.
    if (reset_peak()) {
        const std::size_t base = status_bytes("VmRSS:");
        {
            auto doc = Document::parse(text);
            benchmark::DoNotOptimize(doc);
        }
        const std::size_t peak = status_bytes("VmHWM:");
        state.counters["peak_x_input"] =
            static_cast<double>(peak > base ? peak - base : 0) / static_cast<double>(text.size());
    }
    state.counters["input_MB"] = static_cast<double>(text.size()) / 1e6;
    state.counters["nodes"] = static_cast<double>(nodes);
}

// About 10 MB of one repeated construct inside a root element: the shapes of
// input that cost the tree most per byte.
struct Shape {
    const char* name;
    const char* unit;
};
constexpr Shape SHAPES[] = {
    {"empty_elements", "<a/>"},
    {"elements_with_text", "<a/>x"},
    {"one_attribute", "<a b=''/>"},
    {"eight_attributes", "<a b='' c='' d='' e='' f='' g='' h='' i=''/>"},
    {"comments", "<!---->x"},
    {"instructions", "<?a?>x"},
    {"nested_text", "<a>x</a>"},
};

const std::string& shape_text(std::size_t index) {
    static std::string texts[std::size(SHAPES)];
    std::string& text = texts[index];
    if (text.empty()) {
        text = "<r>";
        while (text.size() < 10 * 1024 * 1024) text += SHAPES[index].unit;
        text += "</r>";
    }
    return text;
}

void BM_Shape(benchmark::State& state) {
    const auto index = static_cast<std::size_t>(state.range(0));
    state.SetLabel(SHAPES[index].name);
    run(state, shape_text(index));
}

// One element with ten million attributes (109 MB): refused at the limit of
// attributes on one element.
void BM_TenMillionAttributes(benchmark::State& state) {
    static const std::string text = [] {
        std::string t = "<e";
        for (int i = 0; i < 10'000'000; ++i) t += " a" + std::to_string(i) + "=''";
        return t + "/>";
    }();
    for (auto _ : state) {
        auto doc = Document::parse(text);
        if (doc) {
            state.SkipWithError("ten million attributes were read");
            return;
        }
        benchmark::DoNotOptimize(doc);
    }
    if (reset_peak()) {
        const std::size_t base = status_bytes("VmRSS:");
        benchmark::DoNotOptimize(Document::parse(text));
        const std::size_t peak = status_bytes("VmHWM:");
        state.counters["peak_MB"] = static_cast<double>(peak > base ? peak - base : 0) / 1e6;
    }
    state.counters["input_MB"] = static_cast<double>(text.size()) / 1e6;
}

// The sample invoice with n namespace declarations on its document element
// and, below it, one element in each of those namespaces.
std::string declarations_invoice(std::size_t n) {
    const std::string base = read_file(fs::path(TOVIK_ARTEFACTS_DIR) /
                                       "samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml");
    const std::size_t root = base.find("<Invoice");
    const std::size_t root_end = base.find('>', root);
    const std::size_t close = base.rfind("</Invoice>");
    if (root == std::string::npos || root_end == std::string::npos || close == std::string::npos)
        std::abort();
    std::string text = base.substr(0, root_end);
    for (std::size_t i = 0; i < n; ++i) {
        text += " xmlns:p" + std::to_string(i) + "=\"urn:u" + std::to_string(i) + "\"";
    }
    text += base.substr(root_end, close - root_end);
    for (std::size_t i = 0; i < n; ++i) text += "<p" + std::to_string(i) + ":x/>";
    text += base.substr(close);
    return text;
}

// n declarations read with a limit above n: the time per declaration stays
// flat from a thousand to 65,000.
void BM_NamespaceDeclarations(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const std::string text = declarations_invoice(n);
    tovik_xmltree::Options options;
    options.namespaces_limit = 100'000;
    for (auto _ : state) {
        auto doc = Document::parse(text, options);
        if (!doc) {
            state.SkipWithError(doc.error().message().c_str());
            return;
        }
        benchmark::DoNotOptimize(doc);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * n));
    state.counters["input_MB"] = static_cast<double>(text.size()) / 1e6;
}

// The same texts under the default limit: refused at the limit, early.
void BM_NamespaceDeclarationsRefused(benchmark::State& state) {
    const std::string text = declarations_invoice(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto doc = Document::parse(text);
        if (doc) {
            state.SkipWithError("the declarations were read");
            return;
        }
        benchmark::DoNotOptimize(doc);
    }
    state.counters["input_MB"] = static_cast<double>(text.size()) / 1e6;
}

void BM_LargestSample(benchmark::State& state) { run(state, largest_sample()); }
void BM_Generated10MB(benchmark::State& state) { run(state, generated_invoice()); }

BENCHMARK(BM_LargestSample)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Generated10MB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Shape)->DenseRange(0, std::size(SHAPES) - 1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TenMillionAttributes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NamespaceDeclarations)
    ->Arg(1000)
    ->Arg(10'000)
    ->Arg(65'000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NamespaceDeclarationsRefused)->Arg(10'000)->Arg(65'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
