// The event screens' benchmarks run headless, with preferences in a folder of the run.
#include "bench/HeadlessBenchmarks.h"

int main(int argc, char** argv) { return tarvo::bench::runBenchmarksHeadless(argc, argv); }
