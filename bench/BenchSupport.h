// Pieces shared by the benchmarks that compare a device path with the host BLAS called
// directly in the same run: random operands, device copies, registration of a
// "<name>/direct" and "<name>/device" pair, and a reporter that prints the ratio of the
// best times of each pair after the table.
#ifndef VEXA_BENCH_BENCHSUPPORT_H
#define VEXA_BENCH_BENCHSUPPORT_H

#include <benchmark/benchmark.h>
#include <cuda_runtime.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

extern "C" {
void openblas_set_num_threads(int);
int openblas_get_num_threads(void);
}

namespace benchsupport {

// The processors this process may run on (all of them unless restricted, e.g. by taskset).
inline int usableCores() {
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

// What a program using the library sets, as the README recommends, before it starts the
// library: its OpenBLAS on one thread, so that the library's host steps do not fight the
// simulated GPU's threads for the cores. The direct calls raise it (WholeMachineHostBlas).
inline void hostBlasBesideTheDevice() { openblas_set_num_threads(1); }

// While alive, the host BLAS runs on every usable core, as a program calling it directly would;
// back to the count before (the library's) when it ends. After threaded calls the
// host BLAS's threads spin for a while before they sleep: the pause at the end keeps them
// off the cores the library's calls are timed on.
class WholeMachineHostBlas {
public:
    WholeMachineHostBlas() : before_(openblas_get_num_threads()) {
        openblas_set_num_threads(usableCores());
    }
    ~WholeMachineHostBlas() {
        openblas_set_num_threads(before_);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    WholeMachineHostBlas(const WholeMachineHostBlas&) = delete;
    WholeMachineHostBlas& operator=(const WholeMachineHostBlas&) = delete;

private:
    int before_;
};

// n values uniform in [-1, 1] (real parts only for complex T).
template <class T>
std::vector<T> randomValues(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1, 1);
    std::vector<T> v(n);
    for (T& x : v) x = T(dist(gen));
    return v;
}

// A device copy of host, or null when the device memory cannot be had.
template <class T>
T* upload(const std::vector<T>& host) {
    void* p = nullptr;
    if (cudaMalloc(&p, host.size() * sizeof(T)) != cudaSuccess) return nullptr;
    cudaMemcpy(p, host.data(), host.size() * sizeof(T), cudaMemcpyHostToDevice);
    return static_cast<T*>(p);
}

using BenchmarkBody = std::function<void(benchmark::State&)>;

// Registers "<name>/direct" and "<name>/device", three repetitions each.
inline void registerPair(const std::string& name, const BenchmarkBody& direct, const BenchmarkBody& device) {
    const BenchmarkBody wholeMachine = [direct](benchmark::State& state) {
        WholeMachineHostBlas cores;
        direct(state);
    };
    for (const auto& [side, run] : {std::pair{"/direct", wholeMachine}, std::pair{"/device", device}})
        benchmark::RegisterBenchmark((name + side).c_str(), run)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Repetitions(3);
}

// Keeps the best time per iteration of each benchmark over its repetitions (the least
// disturbed by other load on the machine) and prints "<name> n = <order>: <what> = ratio"
// (without " n = <order>" for an order of 0) for every pair, device time over direct time.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    RatioReporter(std::vector<std::string> names, int order, std::string what)
        : names_(std::move(names)), order_(order), what_(std::move(what)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration) {
                auto [it, inserted] = times_.emplace(r.run_name.function_name, r.GetAdjustedRealTime());
                if (!inserted) it->second = std::min(it->second, r.GetAdjustedRealTime());
            }
        ConsoleReporter::ReportRuns(runs);
    }
    // Best device time over best direct time of one pair, or a negative value when either
    // is missing.
    double ratio(const std::string& name) const {
        auto device = times_.find(name + "/device");
        auto direct = times_.find(name + "/direct");
        if (device == times_.end() || direct == times_.end()) return -1;
        return device->second / direct->second;
    }
    void printRatios() const {
        for (const std::string& name : names_) {
            auto device = times_.find(name + "/device");
            auto direct = times_.find(name + "/direct");
            if (device == times_.end() || direct == times_.end()) continue;
            // An order of 0: the names carry their own shapes.
            if (order_ > 0)
                std::printf("%s n = %d: %s = %.3f\n", name.c_str(), order_, what_.c_str(),
                            device->second / direct->second);
            else
                std::printf("%s: %s = %.3f\n", name.c_str(), what_.c_str(), device->second / direct->second);
        }
    }

private:
    std::vector<std::string> names_;
    int order_;
    std::string what_;
    std::map<std::string, double> times_;
};

}  // namespace benchsupport

#endif
