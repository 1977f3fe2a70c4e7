// The device BLAS's gemm against the host BLAS called directly, in the same run: sgemm
// and zgemm at n = 2048, three repetitions each. Prints the ratio of the best times
// after the table (target: within 10%).
#include "BenchSupport.h"
#include "cublas.h"
#include "cublas_host_blas.h"

#include <benchmark/benchmark.h>
#include <complex>
#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using namespace benchsupport;

// A matrix of this order takes 16 MiB in float and 64 MiB in complex double, and each Problem
// holds three on the host and three on the device.
constexpr int kOrder = 2048;

template <class T>
std::vector<T> randomMatrix(unsigned seed) {
    return randomValues<T>(static_cast<std::size_t>(kOrder) * kOrder, seed);
}

// Host operands for the direct calls, device copies for the device BLAS.
template <class T>
struct Problem {
    // The host matrices are declared before the device pointers because the uploads read them
    // during initialisation.
    std::vector<T> a = randomMatrix<T>(1), b = randomMatrix<T>(2), c = randomMatrix<T>(3);
    T* da = upload(a);
    T* db = upload(b);
    T* dc = upload(c);
    ~Problem() {
        cudaFree(da);
        cudaFree(db);
        cudaFree(dc);
    }
};

// Declared without a general body: an element type that has no specialisation below fails at link
// time instead of running the wrong routine.
template <class T>
void deviceGemm(char ta, char tb, int n, T alpha, const T* a, const T* b, T beta, T* c);
template <>
void deviceGemm<float>(char ta, char tb, int n, float alpha, const float* a, const float* b, float beta, float* c) {
    cublasSgemm(ta, tb, n, n, n, alpha, a, n, b, n, beta, c, n);
}
template <>
void deviceGemm<std::complex<double>>(char ta, char tb, int n, std::complex<double> alpha,
                                      const std::complex<double>* a, const std::complex<double>* b,
                                      std::complex<double> beta, std::complex<double>* c) {
    // The scalars are converted by value, while the matrices are passed in place, relying on
    // std::complex<double> and cuDoubleComplex both being two adjacent doubles.
    cublasZgemm(ta, tb, n, n, n, make_cuDoubleComplex(alpha.real(), alpha.imag()),
                reinterpret_cast<const cuDoubleComplex*>(a), n, reinterpret_cast<const cuDoubleComplex*>(b), n,
                make_cuDoubleComplex(beta.real(), beta.imag()), reinterpret_cast<cuDoubleComplex*>(c), n);
}

template <class T>
void BM_DirectGemm(benchmark::State& state) {
    Problem<T> p;
    for (auto _ : state) {
        // With beta = 0 the old contents of c do not enter the result, so every iteration computes
        // the same product and c needs no reset.
        gpusim::hostblas::gemm('N', 'N', kOrder, kOrder, kOrder, T(1), p.a.data(), kOrder, p.b.data(), kOrder, T(0),
                               p.c.data(), kOrder);
        benchmark::ClobberMemory();
    }
}

template <class T>
void BM_DeviceGemm(benchmark::State& state) {
    Problem<T> p;
    // Raised before the loop, the error leaves it with zero iterations, so gemm is not called on a
    // null matrix.
    if (!p.da || !p.db || !p.dc) state.SkipWithError("device allocation failed");
    for (auto _ : state) {
        deviceGemm<T>('N', 'N', kOrder, T(1), p.da, p.db, T(0), p.dc);
        // The wait belongs to the timed part, so that a call which only queues work is still
        // charged for it.
        cudaThreadSynchronize();
    }
    // deviceGemm returns nothing, so failures are read from the BLAS's own error state, once and
    // outside the timing.
    if (cublasGetError() != CUBLAS_STATUS_SUCCESS) state.SkipWithError("device gemm failed");
}

// Registers "<routine>/direct" and "<routine>/device" for element type T.
template <class T>
void registerGemm(const std::string& routine) {
    registerPair(routine, BM_DirectGemm<T>, BM_DeviceGemm<T>);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (cublasInit() != CUBLAS_STATUS_SUCCESS) {
        std::fprintf(stderr, "cublasInit failed\n");
        return 1;
    }
    registerGemm<float>("sgemm");
    registerGemm<std::complex<double>>("zgemm");
    // These names must match the ones passed to registerGemm above, as they tie the reporter to
    // the registered rows.
    RatioReporter reporter({"sgemm", "zgemm"}, kOrder, "device BLAS / direct host BLAS");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    cublasShutdown();
    benchmark::Shutdown();
    return 0;
}
