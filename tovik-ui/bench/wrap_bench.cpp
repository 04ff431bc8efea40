// Wrapping a long paragraph with Qt's shaping: paragraphs of 250 to 4,000
// words in a 600 px column and in a column wide enough for the whole paragraph
// (one line), beside shaping the whole paragraph once as one line, the anchor
// in the same run. Near-linear wrapping keeps the ratio to the anchor flat
// across the sizes. Each run starts with an empty shaping cache, as the first
// frame that shows the paragraph does.

#include "../qt/src/internal.hpp"

#include <tovik_ui/text.hpp>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

namespace {

using namespace tovik_ui;

const Font FONT{"Inter", 13, 400};

tovik_ui_qt::Application& application() {
    static std::unique_ptr<tovik_ui_qt::Application> app = [] {
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        static int argc = 1;
        static char name[] = "tovik_ui_wrap_bench";
        static char* argv[] = {name, nullptr};
        return std::make_unique<tovik_ui_qt::Application>(
            argc, argv, [](std::string_view) { return std::nullopt; });
    }();
    return *app;
}

std::string paragraph(std::int64_t words) {
    static const char* const WORDS[] = {"Rechnung", "an",  "Müller", "&",         "Söhne", "GmbH,",
                                        "Köln",     "für", "die",    "Lieferung", "vom",   "März"};
    std::string text;
    for (std::int64_t i = 0; i < words; ++i) {
        if (i) text += ' ';
        text += WORDS[i % 12];
    }
    return text;
}

void wrap(benchmark::State& state, float width) {
    application();
    const std::string text = paragraph(state.range(0));
    std::size_t lines = 0;
    for (auto _ : state) {
        tovik_ui_qt::detail::QtTextSystem ts;
        const auto wrapped = wrap_text(ts, text, FONT, width);
        lines = wrapped.size();
        benchmark::DoNotOptimize(wrapped);
    }
    state.counters["lines"] = static_cast<double>(lines);
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}

// Anchor: the whole paragraph shaped once as one line.
void BM_ShapeParagraphOnce(benchmark::State& state) {
    application();
    const std::string text = paragraph(state.range(0));
    for (auto _ : state) {
        tovik_ui_qt::detail::QtTextSystem ts;
        benchmark::DoNotOptimize(ts.shape_line(text, FONT));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(text.size()) * state.iterations());
}
void BM_WrapParagraph600px(benchmark::State& state) { wrap(state, 600); }
void BM_WrapParagraphOneLine(benchmark::State& state) { wrap(state, 1e9f); }

void sizes(benchmark::internal::Benchmark* b) {
    for (std::int64_t words : {250, 500, 1000, 2000, 4000}) b->Arg(words);
}

BENCHMARK(BM_ShapeParagraphOnce)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WrapParagraph600px)->Apply(sizes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WrapParagraphOneLine)->Apply(sizes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
