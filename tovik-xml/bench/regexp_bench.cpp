// Pattern facets: Regexp::exec on short code and date values and on
// pathological patterns, each beside PCRE2's interpreter (no JIT) on the same
// pattern and text, measured in the same run.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <benchmark/benchmark.h>
#include <pcre2.h>

#include <string>
#include <tovik_xml/regexp.hpp>
#include <vector>

#include "../src/regexp/model.hpp"

namespace {

using namespace tovik_xml::regexp;

struct Value {
    const char* name;
    const char* pattern;
    const char* text;
};

// Facets of the kind invoice schemas carry, with a value each.
const Value VALUES[] = {
    {"date", "[0-9]{4}-[0-9]{2}-[0-9]{2}", "2024-02-29"},
    {"currency", "[A-Z]{3}", "EUR"},
    {"iban", "[A-Z]{2}[0-9]{2}[A-Z0-9]{1,30}", "DE89370400440532013000"},
    {"amount", "-?[0-9]+(\\.[0-9]{1,2})?", "-12345.50"},
    {"code", "[A-Z0-9]{1,3}(-[A-Z0-9]{1,3})?", "S-AE"},
};

const Value PATHOLOGICAL[] = {
    {"alt_star", "(a|a)*b", nullptr},
    {"star_star", "(a*)*b", nullptr},
    {"nested_alt", "((a|aa)*)*c", nullptr},
    {"counted", "(a?){25}a{25}", nullptr},
};

struct Pcre {
    pcre2_code* code = nullptr;
    pcre2_match_data* data = nullptr;
    explicit Pcre(const char* pattern) {
        int err;
        PCRE2_SIZE off;
        code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern), PCRE2_ZERO_TERMINATED,
                             PCRE2_ANCHORED | PCRE2_ENDANCHORED | PCRE2_UTF, &err, &off, nullptr);
        data = pcre2_match_data_create_from_pattern(code, nullptr);
    }
    ~Pcre() {
        pcre2_match_data_free(data);
        pcre2_code_free(code);
    }
    int match(const std::string& text) const {
        return pcre2_match(code, reinterpret_cast<PCRE2_SPTR>(text.data()), text.size(), 0, 0, data,
                           nullptr);
    }
};

void BM_ExecValue(benchmark::State& state) {
    const Value& v = VALUES[state.range(0)];
    auto r = Regexp::compile(v.pattern);
    std::string text = v.text;
    bool ok = true;
    for (auto _ : state) {
        auto m = (*r)->exec(text);
        ok &= m.has_value() && *m;
        benchmark::DoNotOptimize(m);
    }
    if (!ok) state.SkipWithError("no match");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.SetLabel(v.name);
}

void BM_Pcre2Value(benchmark::State& state) {
    const Value& v = VALUES[state.range(0)];
    Pcre p(v.pattern);
    std::string text = v.text;
    bool ok = true;
    for (auto _ : state) {
        int rc = p.match(text);
        ok &= rc > 0;
        benchmark::DoNotOptimize(rc);
    }
    if (!ok) state.SkipWithError("no match");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
    state.SetLabel(v.name);
}

std::string pathological_text(std::size_t size, const Value& v) {
    std::string text(size, 'a');
    if (std::string_view(v.name) == "counted") text.back() = 'b';
    return text;
}

// verdict: 0 no match, 1 match, 2 limit (an error, reported apart).
void BM_ExecPathological(benchmark::State& state) {
    const Value& v = PATHOLOGICAL[state.range(0)];
    auto r = Regexp::compile(v.pattern);
    std::string text = pathological_text(static_cast<std::size_t>(state.range(1)), v);
    int verdict = 0;
    std::size_t peak = 0;
    for (auto _ : state) {
        auto m = (*r)->exec(text);
        verdict = m ? (*m ? 1 : 0) : 2;
        peak = std::max(peak, detail::last_exec_rollback_bytes());
    }
    state.counters["verdict"] = verdict;
    state.counters["rollback_MiB"] = static_cast<double>(peak) / (1 << 20);
    state.SetLabel(v.name);
}

// verdict: 0 no match, 1 match, 2 a PCRE2 limit.
void BM_Pcre2Pathological(benchmark::State& state) {
    const Value& v = PATHOLOGICAL[state.range(0)];
    Pcre p(v.pattern);
    std::string text = pathological_text(static_cast<std::size_t>(state.range(1)), v);
    int verdict = 0;
    for (auto _ : state) {
        int rc = p.match(text);
        verdict = rc > 0 ? 1 : rc == PCRE2_ERROR_NOMATCH ? 0 : 2;
    }
    state.counters["verdict"] = verdict;
    state.SetLabel(v.name);
}

// A pattern that backtracks exponentially but needs no counter, against
// letters and a closing "!": matched over sets of states, linear in the text.
void BM_ExecLettersOrBlock(benchmark::State& state) {
    auto r = Regexp::compile("(\\p{L}|\\p{IsBasicLatin})*x");
    std::string text(static_cast<std::size_t>(state.range(0)), 'a');
    text += '!';
    int verdict = 0;
    for (auto _ : state) {
        auto m = (*r)->exec(text);
        verdict = m ? (*m ? 1 : 0) : 2;
    }
    state.counters["verdict"] = verdict;
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}

// Many values under a counted hostile pattern in one run: the first spends
// the run's budget, the rest end after their free share.
void BM_ExecBudgetOfRun(benchmark::State& state) {
    auto r = Regexp::compile("(a*){2,30}b");
    const std::string value = std::string(24, 'a') + "!";
    int limits = 0;
    for (auto _ : state) {
        ExecBudget budget;
        limits = 0;
        for (std::int64_t i = 0; i < state.range(0); ++i) {
            auto m = (*r)->exec(value, budget);
            limits += !m.has_value();
        }
    }
    state.counters["limits"] = limits;
}

void value_args(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < static_cast<int>(std::size(VALUES)); ++i) b->Arg(i);
}

void pathological_args(benchmark::internal::Benchmark* b) {
    for (int i = 0; i < static_cast<int>(std::size(PATHOLOGICAL)); ++i) {
        for (int size : {30, 1000, 100000}) b->Args({i, size});
    }
}

BENCHMARK(BM_ExecLettersOrBlock)->RangeMultiplier(10)->Range(24, 2400000);
BENCHMARK(BM_ExecBudgetOfRun)->Arg(1)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExecValue)->Apply(value_args);
BENCHMARK(BM_Pcre2Value)->Apply(value_args);
BENCHMARK(BM_ExecPathological)->Apply(pathological_args)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pcre2Pathological)->Apply(pathological_args)->Unit(benchmark::kMillisecond);

}  // namespace
