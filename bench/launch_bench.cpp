// The cost of a launch and of a host synchronisation on the simulated device, beyond
// their work (see LaunchCost.h for each row). One Google Benchmark row per figure, then
// the medians of the same calls in microseconds, then the medians of each block of 1,000
// calls over a long run (20,000 calls, or the count given after the benchmark's own
// flags), undisturbed and with a short pause every 50 calls: a slow mode that a run
// falls into, or a phase of one, shows there. Run it also under `taskset -c 0,1` for the
// figures on two cores.
#include "LaunchCost.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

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

constexpr int kBlock = 1000, kPauseEvery = 50;
constexpr double kPauseMicros = 300;

// One row's medians per block, undisturbed then disturbed, less `less` (the work).
template <class F>
void printBlocks(const char* row, int calls, double less, F f) {
    std::printf("%s (us)\n", row);
    for (const bool disturbed : {false, true}) {
        std::vector<double> m = blockMedians(calls, kBlock, disturbed ? kPauseEvery : 0, kPauseMicros, f);
        for (double& v : m) v -= less;
        std::printf("  %-12s", disturbed ? "disturbed:" : "undisturbed:");
        for (const double v : m) std::printf(" %.1f", v);
        std::vector<double> sorted = m;
        std::sort(sorted.begin(), sorted.end());
        std::printf("  (median %.1f, worst %.1f)\n", sorted[sorted.size() / 2], sorted.back());
    }
}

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
    const int calls = std::max(kBlock, argc > 1 ? std::atoi(argv[1]) : 20000);
    std::printf("medians per %d calls over %d calls; disturbed: a %.0f us pause every %d calls\n", kBlock, calls,
                kPauseMicros, kPauseEvery);
    printBlocks("launch + sync", calls, 0, emptyLaunchSync);
    printBlocks("launch + copy back", calls, 0, launchCopyBack);
    printBlocks("parallel launch + sync beyond its work", calls, parallelIdealMicros(), parallelLaunchSync);
    // Again, seconds after the device BLAS started: the first figure includes what its
    // start costs (its OpenBLAS's threads poll for a while once started).
    const SmallProducts later = measureSmallProducts(4000);
    std::printf("sgemm of order 128 + sync, after the long run: %.1f us, CPU time / wall time %.2f\n",
                later.microsPerCall, later.cpuPerWall);
    return 0;
}
