// Loading and object access on a generated file with many objects, stream
// decoding and content tokenizing.

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <zlib.h>

#include <string>
#include <vector>

#include <zandor_parser/content.hpp>
#include <zandor_parser/document.hpp>
#include <zandor_parser/filters.hpp>

#include "../tests/test_util.hpp"

using namespace zandor_parser;

namespace {

std::string many_objects(int count) {
    std::string out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    std::vector<std::size_t> offsets;
    for (int i = 1; i <= count; ++i) {
        offsets.push_back(out.size());
        out += fmt::format(
            "{} 0 obj\n<< /Type /Annot /Subtype /Link /Rect [0 0 {} {}.5] /Border [0 0 0] /A << /S "
            "/URI "
            "/URI (https://example.com/{}) >> /P {} 0 R >>\nendobj\n",
            i, i, i, i, i == 1 ? 1 : i - 1);
    }
    const std::size_t xref = out.size();
    out += fmt::format("xref\n0 {}\n0000000000 65535 f\r\n", count + 1);
    for (auto o : offsets) out += fmt::format("{:010} 00000 n\r\n", o);
    out +=
        fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", count + 1, xref);
    return out;
}

std::string content(int ops) {
    std::string s;
    for (int i = 0; i < ops; ++i)
        s += fmt::format("q 1 0 0 1 {} {} cm BT /F1 12 Tf [(Hello) -250 (World {})] TJ ET Q\n", i,
                         i * 2, i);
    return s;
}

void BM_LoadAndReadAllObjects(benchmark::State& state) {
    const std::string pdf = many_objects(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto doc = document::PdfDocument::from_bytes(Bytes(pdf.begin(), pdf.end()));
        std::size_t n = 0;
        for (const auto& r : doc->indirect_refs())
            n += doc->get_object(r.num, r.generation) != nullptr;
        benchmark::DoNotOptimize(n);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * pdf.size()));
}
BENCHMARK(BM_LoadAndReadAllObjects)->Arg(1000)->Arg(20000);

void BM_FlateDecode(benchmark::State& state) {
    const std::string text = content(20000);
    uLongf size = compressBound(static_cast<uLong>(text.size()));
    object::CosStream stream;
    stream.raw.resize(size);
    compress(stream.raw.data(), &size, reinterpret_cast<const Bytef*>(text.data()),
             static_cast<uLong>(text.size()));
    stream.raw.resize(size);
    stream.dict.entries.push_back(
        {object::make_name("Filter"), object::CosValue(object::make_name("FlateDecode"))});
    for (auto _ : state) benchmark::DoNotOptimize(filters::decode_stream(stream, {}));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FlateDecode);

void BM_ContentTokens(benchmark::State& state) {
    const std::string text = content(20000);
    const Bytes bytes(text.begin(), text.end());
    for (auto _ : state) benchmark::DoNotOptimize(content::parse_content(bytes));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ContentTokens);

// Streams of about 2 KB, Flate-compressed twice, that inflate to 300 MB each:
// one of them alone is refused at the limit of one stream (the anchor); a file
// of 32 ends with the document's budget spent after four.
const std::string& inflating_file() {
    static const std::string pdf = testing::inflating_streams(32);
    return pdf;
}

void decode_streams(benchmark::State& state, std::uint32_t count) {
    const std::string& pdf = inflating_file();
    for (auto _ : state) {
        auto doc = document::PdfDocument::from_bytes(Bytes(pdf.begin(), pdf.end()));
        std::size_t refused = 0;
        for (std::uint32_t num = 3; num < 3 + count; ++num) {
            auto obj = doc->get_object(num, 0);
            refused += !doc->decode_stream(*obj->value.as_stream());
        }
        if (refused != count) state.SkipWithError("a stream decoded");
    }
    state.counters["file_KB"] = static_cast<double>(pdf.size()) / 1e3;
}
void BM_OneInflatingStream(benchmark::State& state) { decode_streams(state, 1); }
void BM_ThirtyTwoInflatingStreams(benchmark::State& state) { decode_streams(state, 32); }
BENCHMARK(BM_OneInflatingStream)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ThirtyTwoInflatingStreams)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
