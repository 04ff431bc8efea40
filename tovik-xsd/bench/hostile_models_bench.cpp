// Content models built to be costly: a long sequence of optional elements (each state reaches
// every later name), the same with counters or a wildcard (the general determinism check runs)
// and a long chain of extensions (each one nests its base a sequence deeper). Past 1,024
// particles or 256 levels a model is refused before its automaton is built, and a determinism
// check past its work limit ends with an error; the figures are the time to the refusal, or to
// the compiled schema within the bounds (the counter "compiled" tells which).
#include <benchmark/benchmark.h>

#include <string>

#include "tovik_xsd/api.hpp"

namespace {

std::string schema(const std::string& body) {
    return "<xs:schema xmlns:xs='http://www.w3.org/2001/XMLSchema'>" + body +
           "<xs:element name='root'/></xs:schema>";
}

// n optional elements in a sequence, each with the occurrence attributes given, and a tail.
std::string optional_elements(std::int64_t n, const std::string& occurs = "minOccurs='0'",
                              const std::string& tail = "") {
    std::string body = "<xs:complexType name='c'><xs:sequence>";
    for (std::int64_t i = 0; i < n; ++i)
        body += "<xs:element name='e" + std::to_string(i) + "' " + occurs + "/>";
    return schema(body + tail + "</xs:sequence></xs:complexType>");
}

std::string extension_chain(std::int64_t n) {
    std::string body =
        "<xs:complexType name='c0'><xs:sequence><xs:element name='e0' "
        "minOccurs='0'/></xs:sequence></xs:complexType>";
    for (std::int64_t i = 1; i < n; ++i) {
        const std::string k = std::to_string(i);
        body += "<xs:complexType name='c" + k + "'><xs:complexContent><xs:extension base='c" +
                std::to_string(i - 1) + "'><xs:sequence><xs:element name='e" + k +
                "' minOccurs='0'/></xs:sequence></xs:extension></xs:complexContent>"
                "</xs:complexType>";
    }
    return schema(body);
}

void compile(benchmark::State& state, const std::string& text) {
    bool compiled = false;
    for (auto _ : state) {
        tovik_xsd::api::Builder b;
        b.add_file("m.xsd", text);
        compiled = std::move(b).compile_entry("m.xsd").has_value();
    }
    state.counters["compiled"] = compiled ? 1 : 0;
}

void BM_OptionalElements(benchmark::State& state) {
    compile(state, optional_elements(state.range(0)));
}
BENCHMARK(BM_OptionalElements)
    ->Arg(500)
    ->Arg(1000)
    ->Arg(2000)
    ->Arg(4800)
    ->Unit(benchmark::kMillisecond);

// Counters and a wildcard keep the model off the table of names: the general determinism
// check runs.
void BM_OptionalCountedElements(benchmark::State& state) {
    compile(state, optional_elements(state.range(0), "minOccurs='0' maxOccurs='2'"));
}
BENCHMARK(BM_OptionalCountedElements)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_OptionalElementsThenAny(benchmark::State& state) {
    compile(state, optional_elements(state.range(0), "minOccurs='0'",
                                     "<xs:any namespace='##other' minOccurs='0'/>"));
}
BENCHMARK(BM_OptionalElementsThenAny)->Arg(250)->Arg(1000)->Unit(benchmark::kMillisecond);

void BM_ExtensionChain(benchmark::State& state) { compile(state, extension_chain(state.range(0))); }
BENCHMARK(BM_ExtensionChain)->Arg(200)->Arg(3000)->Unit(benchmark::kMillisecond);

}  // namespace
