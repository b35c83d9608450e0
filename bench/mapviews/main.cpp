// The map and panorama benchmarks run headless, with preferences in a folder of the run.
#include "platform/ui/UiHarness.h"

#include <benchmark/benchmark.h>

int main(int argc, char** argv) {
    return tarvo::UiHarness::runHeadless(argc, argv, [&] {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    });
}
