#pragma once
// The main() of the benchmarks that drive widgets: the benchmarks named on the command line run
// headless, with preferences in a folder of the run.
#include "platform/ui/UiHarness.h"

#include <benchmark/benchmark.h>

namespace tarvo::bench {

inline int runBenchmarksHeadless(int& argc, char** argv) {
    return UiHarness::runHeadless(argc, argv, [&] {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    });
}

} // namespace tarvo::bench
