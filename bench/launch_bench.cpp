// The cost of a launch and of a host synchronisation on the simulated device, beyond
// their work (see LaunchCost.h for each row). One Google Benchmark row per figure, then
// the medians of the same calls in microseconds. Run it also under `taskset -c 0,1` for
// the figures on two cores.
#include "LaunchCost.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <thread>

namespace {

using namespace launchcost;

void EmptyLaunchSync(benchmark::State& state) {
    for (auto _ : state) emptyLaunchSync();
}
void ParallelLaunchSync(benchmark::State& state) {
    for (auto _ : state) parallelLaunchSync();
    state.counters["ideal_us"] = parallelIdealMicros();
}
void LaunchCopyBack(benchmark::State& state) {
    for (auto _ : state) launchCopyBack();
}
void QueuedLaunches(benchmark::State& state) {
    for (auto _ : state) queuedLaunches();
    state.counters["launches"] = kQueued;
}

BENCHMARK(EmptyLaunchSync)->Unit(benchmark::kMicrosecond);
BENCHMARK(ParallelLaunchSync)->Unit(benchmark::kMicrosecond);
BENCHMARK(LaunchCopyBack)->Unit(benchmark::kMicrosecond);
BENCHMARK(QueuedLaunches)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    const LaunchCost c = measureLaunchCost();
    std::printf("device threads %u, cores %u\n", gpusim::control::deviceThreads(), std::thread::hardware_concurrency());
    std::printf("launch + sync: %.1f us\n", c.launchSync);
    std::printf("parallel launch + sync beyond its work: %.1f us\n", c.parallelOverhead);
    std::printf("launch + copy back: %.1f us\n", c.copyBack);
    std::printf("queued launch: %.2f us\n", c.queuedLaunch);
    std::printf("sgemm of order 128 + sync: %.1f us, CPU time / wall time %.2f\n", c.small.microsPerCall,
                c.small.cpuPerWall);
    return 0;
}
