// The map and panorama benchmarks run headless, with preferences in a folder of the run.
#include "platform/ui/UiHarness.h"

#include <benchmark/benchmark.h>
#include <cstdlib>

int main(int argc, char** argv) {
    // the modules of this build tree, unless the caller names another folder
    setenv("TARVO_MODULE_DIR", TARVO_MODULE_BUILD_DIR, 0);
    return tarvo::UiHarness::runHeadless(argc, argv, [&] {
        benchmark::Initialize(&argc, argv);
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    });
}
