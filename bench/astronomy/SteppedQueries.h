#pragma once
// The engine's benchmarks ask at a new instant each iteration, so that no cache of the last answer
// serves them: `query` is called once an iteration, at `start` and then `stepSeconds` later each time.
#include "platform/core/Instant.h"

#include <benchmark/benchmark.h>

namespace tarvo::bench {

template <class Query>
void queryEachStep(benchmark::State& state, Instant start, double stepSeconds, const Query& query) {
    double seconds = start.secondsSince1970();
    for (auto _ : state) {
        query(Instant(seconds));
        seconds += stepSeconds;
    }
}

} // namespace tarvo::bench
