// Comparing strings under white-space rules, as enumeration facets do: two
// texts whose readings are equal (so the whole of both is read), with runs of
// blanks that the rules fold.
#include <benchmark/benchmark.h>

#include <string>

#include "tovik_xsd/datatypes.hpp"
#include "tovik_xsd/datatypes/compare.hpp"

namespace {

namespace types = tovik_xsd::datatypes;

// `length` / 8 words, each put after `lead` and the blanks given, then `tail`.
std::string words_between(std::size_t length, const char* lead, const char* blanks,
                          const char* tail) {
    std::string out = lead;
    for (std::size_t n = 0; n < length / 8; ++n) out += (n ? blanks : "") + std::string("Posten");
    return out + tail;
}

void run_string_compare(benchmark::State& state, std::uint32_t xws, std::uint32_t yws,
                        const std::string& x, const std::string& y) {
    if (types::compare::compare_values_internal(
            types::XS_STRING, nullptr, x, xws, types::XS_NORMALIZED_STRING, nullptr, y, yws) != 0) {
        state.SkipWithError("the readings differ");
        return;
    }
    for (auto _ : state) {
        int c = types::compare::compare_values_internal(
            types::XS_STRING, nullptr, x, xws, types::XS_NORMALIZED_STRING, nullptr, y, yws);
        benchmark::DoNotOptimize(c);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(x.size() + y.size()));
}

void BM_CompareCollapseCollapse(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    run_string_compare(state, types::WS_COLLAPSE, types::WS_COLLAPSE,
                       words_between(n, " ", " \t ", "\n"), words_between(n, "", "\n", ""));
}
void BM_ComparePreserveCollapse(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    run_string_compare(state, types::WS_PRESERVE, types::WS_COLLAPSE, words_between(n, "", " ", ""),
                       words_between(n, "  ", " \r\n ", " "));
}
void BM_CompareReplaceReplace(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    run_string_compare(state, types::WS_REPLACE, types::WS_REPLACE,
                       words_between(n, "\t", "\t", ""), words_between(n, " ", " ", ""));
}

BENCHMARK(BM_CompareCollapseCollapse)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(BM_ComparePreserveCollapse)->Arg(16)->Arg(1024)->Arg(65536);
BENCHMARK(BM_CompareReplaceReplace)->Arg(16)->Arg(1024)->Arg(65536);

}  // namespace
