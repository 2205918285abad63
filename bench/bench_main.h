// The main of the benchmark programs: BENCHMARK_MAIN with the session (a
// workspace and its calculation context) bound to the main thread, which
// runs the benchmarks.
#pragma once

#include <benchmark/benchmark.h>

#include "data/context.h"

#define TAVO_BENCHMARK_MAIN()                                          \
  int main(int argc, char** argv) {                                    \
    const tavo::BoundSession session;                                  \
    benchmark::Initialize(&argc, argv);                                \
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;  \
    benchmark::RunSpecifiedBenchmarks();                               \
    benchmark::Shutdown();                                             \
    return 0;                                                          \
  }
