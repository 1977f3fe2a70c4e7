// The simulated GPU against the plain host code doing the same work, in one run.
// Each benchmark times both sides per iteration and reports
//   ratio = simulated time / host time
// (kernels run their blocks over all cores; the host loops run on one).
#include "gpu_kernel.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <numeric>
#include <vector>

namespace {

using gpusim::Block;
using gpusim::Thread;
using Clock = std::chrono::steady_clock;

constexpr int kN = 4096;

// thread (i, j) handles A(i, j): A := alpha * A + 1
void scaleAndShift(const Thread& t, float* a, int rows, int cols, int ld, float alpha) {
    int i = static_cast<int>(t.blockIdx.x * t.blockDim.x + t.threadIdx.x);
    int j = static_cast<int>(t.blockIdx.y * t.blockDim.y + t.threadIdx.y);
    if (i < rows && j < cols) a[i + static_cast<long>(j) * ld] = alpha * a[i + static_cast<long>(j) * ld] + 1.0f;
}

// block b sums its 256 elements of x by a tree in shared memory into sums(b)
void blockSum(Block& b, const double* x, long n, double* sums) {
    double shared[256];
    b.threads([&](const Thread& t) {
        unsigned i = t.threadIdx.x;
        long g = static_cast<long>(t.blockIdx.x) * t.blockDim.x + i;
        shared[i] = g < n ? x[g] : 0.0;
    });
    for (unsigned s = b.size() / 2; s > 0; s /= 2)
        b.threads([&](const Thread& t) {
            if (t.threadIdx.x < s) shared[t.threadIdx.x] += shared[t.threadIdx.x + s];
        });
    sums[b.blockIdx.x] = shared[0];
}

struct Unit {
    gpusim::KernelEntry entries[2] = {gpusim::kernel<&scaleAndShift>("scaleAndShift"),
                                      gpusim::kernel<&blockSum>("blockSum")};
    gpusim::KernelImage image{"platform_bench", entries, 2};
    void** handle;
    Unit() {
        handle = __cudaRegisterFatBinary(&image);
        for (const auto& e : entries)
            __cudaRegisterFunction(handle, static_cast<const char*>(e.hostKey), const_cast<char*>(e.deviceName),
                                   e.deviceName, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
    }
    ~Unit() { __cudaUnregisterFatBinary(handle); }
};

template <class... A>
void launch(const char* key, dim3 grid, dim3 block, A... args) {
    cudaConfigureCall(grid, block, 0, nullptr);
    std::size_t offset = 0;
    auto one = [&](const auto& a) {
        offset = gpusim::detail::alignUp(offset, alignof(decltype(a)));
        cudaSetupArgument(&a, sizeof a, offset);
        offset += sizeof a;
    };
    (one(args), ...);
    cudaLaunch(key);
}

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// Runs the simulated side, then the host side, once per iteration, timing each, and
// reports the mean times and their ratio.
template <class Simulated, class Host>
void compare(benchmark::State& state, Simulated simulated, Host onHost) {
    double sim = 0, host = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        simulated();
        auto t1 = Clock::now();
        onHost();
        auto t2 = Clock::now();
        sim += seconds(t0, t1);
        host += seconds(t1, t2);
    }
    state.counters["sim_ms"] = 1e3 * sim / state.iterations();
    state.counters["host_ms"] = 1e3 * host / state.iterations();
    state.counters["ratio"] = sim / host;
}

void ElementwiseKernelVsLoop(benchmark::State& state) {
    Unit unit;
    float* d;
    cudaMalloc(reinterpret_cast<void**>(&d), sizeof(float) * kN * kN);
    cudaMemset(d, 0, sizeof(float) * kN * kN);
    std::vector<float> h(std::size_t(kN) * kN, 0.0f);
    compare(
        state,
        [&] {
            launch(gpusim::kernelKey<&scaleAndShift>(), dim3(kN / 16, kN / 16), dim3(16, 16), d, kN, kN, kN, 0.5f);
            cudaThreadSynchronize();
        },
        [&] {
            float* a = h.data();
            for (long j = 0; j < kN; ++j)
                for (long i = 0; i < kN; ++i) a[i + j * kN] = 0.5f * a[i + j * kN] + 1.0f;
            benchmark::DoNotOptimize(a);
            benchmark::ClobberMemory();
        });
    cudaFree(d);
}

void BlockReductionVsLoop(benchmark::State& state) {
    Unit unit;
    const long n = long(kN) * kN;
    const long blocks = n / 256;
    std::vector<double> h(n);
    for (long i = 0; i < n; ++i) h[i] = double(i % 1000);
    double *d, *sums;
    cudaMalloc(reinterpret_cast<void**>(&d), sizeof(double) * n);
    cudaMalloc(reinterpret_cast<void**>(&sums), sizeof(double) * blocks);
    cudaMemcpy(d, h.data(), sizeof(double) * n, cudaMemcpyHostToDevice);
    std::vector<double> partial(blocks);
    compare(
        state,
        [&] {
            // 65536 blocks in two launches of 32768: one grid dimension holds at most 65535
            for (long half = 0; half < 2; ++half)
                launch(gpusim::kernelKey<&blockSum>(), dim3(static_cast<unsigned>(blocks / 2)), dim3(256),
                       static_cast<const double*>(d + half * (n / 2)), n / 2, sums + half * (blocks / 2));
            cudaMemcpy(partial.data(), sums, sizeof(double) * blocks, cudaMemcpyDeviceToHost);
            double total = std::accumulate(partial.begin(), partial.end(), 0.0);
            benchmark::DoNotOptimize(total);
        },
        [&] {
            double plain = 0;
            for (long i = 0; i < n; ++i) plain += h[i];
            benchmark::DoNotOptimize(plain);
        });
    cudaFree(d);
    cudaFree(sums);
}

void Copy2DVsMemcpy(benchmark::State& state) {
    // 4000 x 4096 floats: host lines of 16000 bytes, device lines padded to the pitch.
    const std::size_t width = 4000 * sizeof(float), lines = kN;
    void* d;
    std::size_t pitch;
    cudaMallocPitch(&d, &pitch, width, lines);
    cudaMemset(d, 0, pitch * lines);
    std::vector<char> src(width * lines, 1), dst(width * lines, 0);
    compare(
        state, [&] { cudaMemcpy2D(d, pitch, src.data(), width, width, lines, cudaMemcpyHostToDevice); },
        [&] {
            std::memcpy(dst.data(), src.data(), width * lines);
            benchmark::ClobberMemory();
        });
    cudaFree(d);
}

// Cost of one launch of a one-thread kernel, configuration and arguments included.
void LaunchOverhead(benchmark::State& state) {
    Unit unit;
    float* d;
    cudaMalloc(reinterpret_cast<void**>(&d), sizeof(float));
    for (auto _ : state)
        launch(gpusim::kernelKey<&scaleAndShift>(), dim3(1), dim3(1), d, 1, 1, 1, 0.5f);
    cudaFree(d);
}

BENCHMARK(LaunchOverhead);
BENCHMARK(ElementwiseKernelVsLoop)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BlockReductionVsLoop)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(Copy2DVsMemcpy)->Unit(benchmark::kMillisecond)->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
