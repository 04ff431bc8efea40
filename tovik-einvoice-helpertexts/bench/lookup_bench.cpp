#include <tovik_einvoice_helpertexts/lookup.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string_view>
#include <vector>

namespace {

using namespace tovik_einvoice_helpertexts;

// Anchor: one comparison of two rule ids, the step a binary search repeats.
void BM_CompareRuleIds(benchmark::State& state) {
    std::string_view a = "BR-CO-10", b = "BR-CO-11";
    for (auto _ : state) {
        benchmark::DoNotOptimize(a);
        benchmark::DoNotOptimize(b);
        benchmark::DoNotOptimize(a < b);
    }
}
BENCHMARK(BM_CompareRuleIds);

void BM_LookUp(benchmark::State& state) {
    const auto rs = data::Ruleset::find("xrechnung-ubl").value();
    std::vector<std::string_view> rules(data::RULES.begin(), data::RULES.end());
    std::size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(look_up(rs, rules[i], Lang::German));
        i = (i + 7919) % rules.size();
    }
}
BENCHMARK(BM_LookUp);

void BM_Explain(benchmark::State& state) {
    const auto rs = data::Ruleset::find("peppol-bis3").value();
    for (auto _ : state)
        benchmark::DoNotOptimize(explain(rs, "BR-CO-10", "message", Lang::English));
}
BENCHMARK(BM_Explain);

void BM_Field(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(field("BT-61-1", Lang::English));
}
BENCHMARK(BM_Field);

void BM_RulesetFind(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(data::Ruleset::find("xrechnung-ubl"));
}
BENCHMARK(BM_RulesetFind);

}  // namespace

BENCHMARK_MAIN();
