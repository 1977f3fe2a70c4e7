// What a launch and a host synchronisation cost beyond their work on the simulated
// device, in microseconds (medians of many calls, null stream, default executor):
//  - launch + sync: a one-block kernel that does nothing, then cudaThreadSynchronize;
//  - parallel launch + sync: a kernel of 1 + 4 t blocks each busy for kBlockMicros, then
//    cudaThreadSynchronize, less the time the blocks take when spread perfectly (the
//    first alone, then four rounds on all t threads); t is the device's threads;
//  - copy back: a one-block kernel, then an 8-byte device-to-host copy (what a driver
//    does once per column to read a scalar);
//  - queued launch: one empty launch of a hundred issued back to back, then one sync;
//  - small products: device sgemm of order 128, a sync after each (as a program that
//    reads every result does): the time per call, and the process's CPU time over the
//    wall time (near 1 when the host and the device do not both burn a core while one
//    waits for the other).
// Any program that links the platform can print these (measureLaunchCost()).
#ifndef VEXA_BENCH_LAUNCHCOST_H
#define VEXA_BENCH_LAUNCHCOST_H

#include "cublas.h"
#include "gpu_kernel.h"
#include "gpusim_control.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <thread>
#include <vector>

namespace launchcost {

constexpr double kBlockMicros = 25;

using Clock = std::chrono::steady_clock;

// block b does nothing
inline void emptyKernel(const gpusim::Thread&, int*) {}

// block b keeps its thread busy for `micros` microseconds
inline void busyKernel(const gpusim::Thread&, double micros) {
    const auto end = Clock::now() + std::chrono::duration<double, std::micro>(micros);
    while (Clock::now() < end) {
    }
}

// The two kernels registered with the platform for the life of the program.
struct Kernels {
    gpusim::KernelEntry entries[2] = {gpusim::kernel<&emptyKernel>("launchcost_empty"),
                                      gpusim::kernel<&busyKernel>("launchcost_busy")};
    gpusim::KernelImage image{"launchcost", entries, 2};
    Kernels() {
        void** handle = __cudaRegisterFatBinary(&image);
        for (const auto& e : entries)
            __cudaRegisterFunction(handle, static_cast<const char*>(e.hostKey), const_cast<char*>(e.deviceName),
                                   e.deviceName, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    static const Kernels& get() {
        static const Kernels kernels;
        return kernels;
    }
};

template <class A>
void launch(const char* key, unsigned blocks, A arg) {
    Kernels::get();
    cudaConfigureCall(dim3(blocks), dim3(1), 0, nullptr);
    cudaSetupArgument(&arg, sizeof arg, 0);
    cudaLaunch(key);
}

// One device int for the kernels' pointer argument and the copies back.
inline int* deviceInt() {
    static int* p = [] {
        void* d = nullptr;
        cudaMalloc(&d, sizeof(double));
        cudaMemset(d, 0, sizeof(double));
        return static_cast<int*>(d);
    }();
    return p;
}

inline void emptyLaunchSync() {
    launch(gpusim::kernelKey<&emptyKernel>(), 1, deviceInt());
    cudaThreadSynchronize();
}

inline unsigned parallelBlocks() { return 1 + 4 * gpusim::control::deviceThreads(); }
inline double parallelIdealMicros() { return 5 * kBlockMicros; }
inline void parallelLaunchSync() {
    launch(gpusim::kernelKey<&busyKernel>(), parallelBlocks(), kBlockMicros);
    cudaThreadSynchronize();
}

inline void launchCopyBack() {
    double value;
    launch(gpusim::kernelKey<&emptyKernel>(), 1, deviceInt());
    cudaMemcpy(&value, deviceInt(), sizeof value, cudaMemcpyDeviceToHost);
}

constexpr int kQueued = 100;
inline void queuedLaunches() {
    for (int i = 0; i < kQueued; ++i) launch(gpusim::kernelKey<&emptyKernel>(), 1, deviceInt());
    cudaThreadSynchronize();
}

// Median of `reps` timed calls of f, in microseconds, after a few untimed ones.
template <class F>
double medianMicros(int reps, F f) {
    for (int i = 0; i < 5; ++i) f();
    std::vector<double> t(static_cast<std::size_t>(reps));
    for (double& s : t) {
        const auto start = Clock::now();
        f();
        s = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    }
    std::nth_element(t.begin(), t.begin() + reps / 2, t.end());
    return t[static_cast<std::size_t>(reps / 2)];
}

// Medians of f's time per block of `block` calls over `calls` calls, in microseconds, in
// the order the blocks ran: a run that drops into a slower mode for good, or for a phase,
// shows it where one median of all the calls would not. With `pauseEvery` > 0 the loop
// sleeps `pauseMicros` (untimed) after every pauseEvery calls, as a program that does
// something else between its calls now and then.
template <class F>
std::vector<double> blockMedians(int calls, int block, int pauseEvery, double pauseMicros, F f) {
    for (int i = 0; i < 5; ++i) f();
    std::vector<double> medians, t(static_cast<std::size_t>(block));
    for (int done = 0; done + block <= calls; done += block) {
        for (int i = 0; i < block; ++i) {
            if (pauseEvery > 0 && (done + i) % pauseEvery == 0)
                std::this_thread::sleep_for(std::chrono::duration<double, std::micro>(pauseMicros));
            const auto start = Clock::now();
            f();
            t[static_cast<std::size_t>(i)] = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
        }
        std::nth_element(t.begin(), t.begin() + block / 2, t.end());
        medians.push_back(t[static_cast<std::size_t>(block / 2)]);
    }
    return medians;
}

// The process's CPU time so far (all its threads, user and system), in seconds.
inline double processCpuSeconds() {
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + 1e-6 * double(use.ru_utime.tv_usec + use.ru_stime.tv_usec);
}

struct SmallProducts {
    double microsPerCall;  // one sgemm of order 128 and a sync
    double cpuPerWall;     // the process's CPU time over the wall time of the calls
};

inline SmallProducts measureSmallProducts(int calls) {
    constexpr int n = 128;
    cublasInit();  // a no-op when the program has started the device BLAS already
    const std::size_t bytes = std::size_t(n) * n * sizeof(float);
    void *a = nullptr, *c = nullptr;
    cudaMalloc(&a, bytes);
    cudaMalloc(&c, bytes);
    cudaMemset(a, 0, bytes);
    const auto product = [&] {
        cublasSgemm('N', 'N', n, n, n, 1.f, static_cast<float*>(a), n, static_cast<float*>(a), n, 0.f,
                    static_cast<float*>(c), n);
        cudaThreadSynchronize();
    };
    for (int i = 0; i < 5; ++i) product();
    const double cpu = processCpuSeconds();
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) product();
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double used = processCpuSeconds() - cpu;
    cudaFree(a);
    cudaFree(c);
    return {wall / calls * 1e6, used / wall};
}

struct LaunchCost {
    double launchSync;          // empty launch + sync
    double parallelOverhead;    // parallel launch + sync, less its work spread perfectly
    double copyBack;            // empty launch + 8-byte copy to the host
    double queuedLaunch;        // per launch, a hundred queued then one sync
    SmallProducts small;        // sgemm of order 128 with a sync after each
};

inline LaunchCost measureLaunchCost(int reps = 400) {
    LaunchCost c{};
    c.launchSync = medianMicros(reps, emptyLaunchSync);
    c.parallelOverhead = medianMicros(reps, parallelLaunchSync) - parallelIdealMicros();
    c.copyBack = medianMicros(reps, launchCopyBack);
    c.queuedLaunch = medianMicros(std::max(5, reps / 20), queuedLaunches) / kQueued;
    c.small = measureSmallProducts(10 * reps);
    return c;
}

}  // namespace launchcost

#endif
