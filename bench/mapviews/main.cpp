// The map and panorama benchmarks run headless, with preferences in a folder of the run.
#include "bench/HeadlessBenchmarks.h"

#include <cstdlib>

int main(int argc, char** argv) {
    // the modules of this build tree, unless the caller names another folder
    setenv("TARVO_MODULE_DIR", TARVO_MODULE_BUILD_DIR, 0);
    return tarvo::bench::runBenchmarksHeadless(argc, argv);
}
