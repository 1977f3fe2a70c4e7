// The library's matrix-vector products against the host BLAS called directly, in the
// same run, at n = 4096: sgemv and dgemv through the exported device forms (transposed:
// the own kernel; not transposed: the device BLAS) and dsymv through the device routine
// (the own kernel pair, both triangles). Three repetitions each; prints the ratio of
// the best times after the table.
#include "BenchSupport.h"
#include "blas/Symv.h"
#include "runtime/Exceptions.h"
#include "vexa.h"

#include <benchmark/benchmark.h>
#include <cuda_runtime.h>

#include <cstddef>
#include <cstdio>
#include <iterator>
#include <map>
#include <string>
#include <utility>

extern "C" {
void sgemv_(const char*, const int*, const int*, const float*, const float*, const int*, const float*, const int*,
            const float*, float*, const int*, std::size_t);
void dgemv_(const char*, const int*, const int*, const double*, const double*, const int*, const double*,
            const int*, const double*, double*, const int*, std::size_t);
void dsymv_(const char*, const int*, const double*, const double*, const int*, const double*, const int*,
            const double*, double*, const int*, std::size_t);
}

namespace {

using namespace benchsupport;

constexpr int kOrder = 4096;

// A square problem on the host and its device copies.
template <class T>
struct Problem {
    std::vector<T> a = randomValues<T>(std::size_t(kOrder) * kOrder, 1), x = randomValues<T>(kOrder, 2),
                   y = randomValues<T>(kOrder, 3);
    T* da = upload(a);
    T* dx = upload(x);
    T* dy = upload(y);
    ~Problem() {
        cudaFree(da);
        cudaFree(dx);
        cudaFree(dy);
    }
    bool ready() const { return da && dx && dy; }
};

void hostGemv(char t, float alpha, const float* a, const float* x, float beta, float* y) {
    const int n = kOrder, one = 1;
    sgemv_(&t, &n, &n, &alpha, a, &n, x, &one, &beta, y, &one, 1);
}
void hostGemv(char t, double alpha, const double* a, const double* x, double beta, double* y) {
    const int n = kOrder, one = 1;
    dgemv_(&t, &n, &n, &alpha, a, &n, x, &one, &beta, y, &one, 1);
}
vexaStatus deviceGemv(char t, float alpha, const float* a, const float* x, float beta, float* y) {
    return vexaDeviceSgemv(t, kOrder, kOrder, alpha, a, kOrder, x, 1, beta, y, 1);
}
vexaStatus deviceGemv(char t, double alpha, const double* a, const double* x, double beta, double* y) {
    return vexaDeviceDgemv(t, kOrder, kOrder, alpha, a, kOrder, x, 1, beta, y, 1);
}

template <class T>
void BM_DirectGemv(benchmark::State& state, char trans) {
    Problem<T> p;
    for (auto _ : state) {
        hostGemv(trans, T(1), p.a.data(), p.x.data(), T(0.5), p.y.data());
        benchmark::ClobberMemory();
    }
}

template <class T>
void BM_DeviceGemv(benchmark::State& state, char trans) {
    Problem<T> p;
    if (!p.ready()) state.SkipWithError("device allocation failed");
    for (auto _ : state)
        if (deviceGemv(trans, T(1), p.da, p.dx, T(0.5), p.dy) != vexaNoError) state.SkipWithError("gemv failed");
}

void BM_DirectSymv(benchmark::State& state, char uplo) {
    Problem<double> p;
    const int n = kOrder, one = 1;
    const double alpha = 1, beta = 0.5;
    for (auto _ : state) {
        dsymv_(&uplo, &n, &alpha, p.a.data(), &n, p.x.data(), &one, &beta, p.y.data(), &one, 1);
        benchmark::ClobberMemory();
    }
}

void BM_DeviceSymv(benchmark::State& state, char uplo) {
    Problem<double> p;
    if (!p.ready()) state.SkipWithError("device allocation failed");
    for (auto _ : state) {
        vexa::symv<double>(uplo, kOrder, 1.0, p.da, kOrder, p.dx, 1, 0.5, p.dy, 1);
        cudaThreadSynchronize();
    }
    try {
        vexa::syncAndCheck();
    } catch (...) {
        state.SkipWithError("symv failed");
    }
}

// The pairs compared: "<name>/direct" against "<name>/device".
const char* const kPairs[] = {"sgemv T", "sgemv N", "dgemv T", "dsymv L", "dsymv U"};

void registerAll() {
    const std::map<std::string, std::pair<BenchmarkBody, BenchmarkBody>> runs = {
            {"sgemv T", {[](auto& s) { BM_DirectGemv<float>(s, 'T'); }, [](auto& s) { BM_DeviceGemv<float>(s, 'T'); }}},
            {"sgemv N", {[](auto& s) { BM_DirectGemv<float>(s, 'N'); }, [](auto& s) { BM_DeviceGemv<float>(s, 'N'); }}},
            {"dgemv T",
             {[](auto& s) { BM_DirectGemv<double>(s, 'T'); }, [](auto& s) { BM_DeviceGemv<double>(s, 'T'); }}},
            {"dsymv L", {[](auto& s) { BM_DirectSymv(s, 'L'); }, [](auto& s) { BM_DeviceSymv(s, 'L'); }}},
            {"dsymv U", {[](auto& s) { BM_DirectSymv(s, 'U'); }, [](auto& s) { BM_DeviceSymv(s, 'U'); }}},
        };
    for (const char* name : kPairs) {
        const auto& [direct, device] = runs.at(name);
        registerPair(name, direct, device);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (vexaInitialize() != vexaNoError) {
        std::fprintf(stderr, "vexaInitialize failed\n");
        return 1;
    }
    registerAll();
    RatioReporter reporter({std::begin(kPairs), std::end(kPairs)}, kOrder, "library device form / direct host BLAS");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    vexaShutdown();
    return 0;
}
