// The invoice a PDF was printed with, found by walking back over its earlier
// revisions: a file whose invoice was replaced MAX_REVISIONS times, each time
// by an invoice that inflates from a few KB to the invoice size, against the
// anchor of an ordinary printed invoice PDF replaced once, in the same run.

#include <tovik_pdf_attach/oversized.hpp>
#include <tovik_pdf_attach/read.hpp>
#include <tovik_pdf_attach/write.hpp>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace {

using namespace tovik_pdf_attach;
using zandor_parser::Bytes;
using zandor_parser::document::PdfDocument;

std::string sample(const char* name) {
    std::ifstream in(std::string(TOVIK_ARTEFACTS_DIR) + "/samples/cen-en16931/cii/examples/" + name,
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (text.str().empty()) std::abort();
    return text.str();
}

// The file with an incremental update that gives the invoice stream (object
// 5 of testing::hybrid) the given filter and data.
std::string replaced(const std::string& pdf, std::string_view filter, const std::string& data) {
    const std::size_t mark = pdf.rfind("startxref\n") + 10;
    const std::string previous = pdf.substr(mark, pdf.find('\n', mark) - mark);
    std::string out = pdf;
    const std::string offset = std::to_string(out.size());
    out += "5 0 obj\n<< /Type /EmbeddedFile /Filter " + std::string(filter) + " /Length " +
           std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\n";
    const std::size_t xref = out.size();
    out += "xref\n5 1\n" + std::string(10 - offset.size(), '0') + offset +
           " 00000 n \ntrailer\n<< /Size 6 /Root 1 0 R /Prev " + previous + " >>\nstartxref\n" +
           std::to_string(xref) + "\n%%EOF\n";
    return out;
}

void run(benchmark::State& state, const std::string& pdf) {
    auto doc = PdfDocument::from_bytes(Bytes(pdf.begin(), pdf.end()));
    if (!doc) std::abort();
    std::size_t answered = 0;
    for (auto _ : state) {
        auto made_with = read::printed_with(*doc);
        if (!made_with) std::abort();
        answered = made_with->size();
        benchmark::DoNotOptimize(made_with);
    }
    state.counters["file_bytes"] = static_cast<double>(pdf.size());
    state.counters["answer_bytes"] = static_cast<double>(answered);
}

void BM_PrintedWith_Anchor_InvoiceReplacedOnce(benchmark::State& state) {
    const std::string printed =
        testing::hybrid("/FlateDecode", testing::deflated(sample("CII_example1.xml")));
    const std::string xml = sample("CII_example2.xml");
    auto once =
        write::replace(Bytes(printed.begin(), printed.end()), Bytes(xml.begin(), xml.end()));
    if (!once) std::abort();
    run(state, std::string(once->begin(), once->end()));
}

void BM_PrintedWith_InvoiceReplacedInEveryRevision(benchmark::State& state) {
    static constexpr std::string_view FILTER = "[/FlateDecode /FlateDecode]";
    const std::string data = testing::deflated(testing::deflated_blanks(read::MAX_INVOICE_BYTES));
    std::string pdf = testing::hybrid(FILTER, data);
    for (std::size_t i = 0; i < read::MAX_REVISIONS; ++i) pdf = replaced(pdf, FILTER, data);
    run(state, pdf);
}

BENCHMARK(BM_PrintedWith_Anchor_InvoiceReplacedOnce)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PrintedWith_InvoiceReplacedInEveryRevision)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
