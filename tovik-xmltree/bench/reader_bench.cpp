#include <benchmark/benchmark.h>
#include <tovik_xmltree/tree.hpp>

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
}
