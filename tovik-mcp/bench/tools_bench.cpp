// An agent's first two calls on an invoice through the tool dispatch —
// open_document from text, then validate_document — beside the anchor of
// validating the same bytes alone with the same per-thread validator.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>
#include <tovik_examples/examples.hpp>

#include "check.hpp"
#include "request.hpp"
#include "tools/read.hpp"
#include "tools/tools.hpp"

namespace {

// The published sample, read once before any timing; the embedded UBL
// example when the artefacts are not at hand.
std::string example1() {
    std::ifstream in(std::filesystem::path(TOVIK_ARTEFACTS_DIR) /
                         "samples/cen-en16931/ubl/examples/ubl-tc434-example1.xml",
                     std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    if (!text.str().empty()) return text.str();
    for (const auto& example : tovik_examples::examples())
        if (example.format == "en16931-ubl") return std::string(example.xml);
    return {};
}

void open_and_validate(benchmark::State& state) {
    const auto xml = example1();
    tovik_mcp::session::Session session{{}, {}, tovik_mcp::root::Roots::unrestricted(), nullptr};
    for (auto _ : state) {
        auto opened = tovik_mcp::tools::call(session, "open_document",
                                             tovik_mcp::tools::Json{{"xml", xml}, {"name", "b"}});
        auto checked = tovik_mcp::tools::call(session, "validate_document",
                                              tovik_mcp::tools::Json{{"document", "b"}});
        if (!opened || !checked) state.SkipWithError("a call was refused");
        benchmark::DoNotOptimize(checked);
        session.documents.clear();
    }
}
BENCHMARK(open_and_validate)->Unit(benchmark::kMillisecond);

void validate_bytes_alone(benchmark::State& state) {
    const auto xml = example1();
    for (auto _ : state) {
        auto report = tovik_mcp::check::with_engine(xml, true, true, false);
        benchmark::DoNotOptimize(report);
    }
}
BENCHMARK(validate_bytes_alone)->Unit(benchmark::kMillisecond);

// A call of a tool that does little, through the dispatch, beside its handler
// called directly: what finding the tool and checking its arguments costs.
const tovik_mcp::tools::Json TERM = {{"term", "BT-1"}};

void term_info_call(benchmark::State& state) {
    tovik_mcp::session::Session session{{}, {}, tovik_mcp::root::Roots::unrestricted(), nullptr};
    for (auto _ : state) {
        auto answer = tovik_mcp::tools::call(session, "term_info", TERM);
        if (!answer) state.SkipWithError("the call was refused");
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(term_info_call)->Unit(benchmark::kMicrosecond);

void term_info_handler_alone(benchmark::State& state) {
    tovik_mcp::session::Session session{{}, {}, tovik_mcp::root::Roots::unrestricted(), nullptr};
    for (auto _ : state) {
        auto answer = tovik_mcp::tools::read::term_info(session, TERM);
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(term_info_handler_alone)->Unit(benchmark::kMicrosecond);

// Reading a request whose arguments hold many keys: the time per key should
// stay flat from 10,000 to 100,000 keys.
void parse_many_keys(benchmark::State& state) {
    const auto keys = static_cast<std::size_t>(state.range(0));
    std::string body = R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"arguments":{)";
    for (std::size_t i = 0; i < keys; ++i) body += fmt::format("{}\"k{}\":{}", i ? "," : "", i, i);
    body += "}}}";
    for (auto _ : state) benchmark::DoNotOptimize(tovik_mcp::request::parse(body));
    state.SetComplexityN(state.range(0));
}
BENCHMARK(parse_many_keys)
    ->Arg(10'000)
    ->Arg(20'000)
    ->Arg(100'000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

}  // namespace

BENCHMARK_MAIN();
