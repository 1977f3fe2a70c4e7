// The library's matrix-vector products against the host BLAS called directly, in the
// same run, at n = 4096, in the four precisions: gemv through the exported device forms
// (transposed and conjugate-transposed: the own kernel; sgemv not transposed: the device
// BLAS) and symv/hemv through the device routine (the own kernel pair, both triangles).
// Three repetitions each; prints the ratio of the best times after the table.
#include "BenchSupport.h"
#include "blas/Symv.h"
#include "hostlapack/HostRoutines.h"
#include "runtime/Exceptions.h"
#include "runtime/Types.h"
#include "vexa.h"

#include <benchmark/benchmark.h>
#include <cuda_runtime.h>

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace benchsupport;
using CFloat = vexa::Complex<float>;
using CDouble = vexa::Complex<double>;

// This is the row count, column count and leading dimension at once, so columns lie without gaps.
// One matrix takes 4096 * 4096 * 4 bytes = 64 MiB in float and 256 MiB in complex double.
constexpr int kOrder = 4096;

// A square problem on the host and its device copies.
template <class T>
struct Problem {
    // Members are initialised in declaration order, so the vectors must stay above the device
    // pointers, whose initialisers read them.
    std::vector<T> a = randomValues<T>(std::size_t(kOrder) * kOrder, 1), x = randomValues<T>(kOrder, 2),
                   y = randomValues<T>(kOrder, 3);
    T* da = upload(a);
    T* dx = upload(x);
    T* dy = upload(y);
    // This also runs after a failed upload, since cudaFree does nothing on a null pointer.
    ~Problem() {
        cudaFree(da);
        cudaFree(dx);
        cudaFree(dy);
    }
    bool ready() const { return da && dx && dy; }
};

// ---- The host BLAS, called directly -----------------------------------------------------

template <class T>
void hostGemv(char t, T alpha, const T* a, const T* x, T beta, T* y) {
    // The Fortran interface takes its arguments by address, so the order and the increment need
    // named variables. The trailing length argument belongs to the one-character option t.
    const int n = kOrder, one = 1;
    vexa::fortran::gemv(vexa::fortran::Tag<T>{}, &t, &n, &n, &alpha, a, &n, x, &one, &beta, y, &one,
                        vexa::fortran::FortranLength(1));
}
template <class T>
void hostSymv(char u, T alpha, const T* a, const T* x, T beta, T* y) {
    const int n = kOrder, one = 1;
    vexa::fortran::symv(vexa::fortran::Tag<T>{}, &u, &n, &alpha, a, &n, x, &one, &beta, y, &one,
                        vexa::fortran::FortranLength(1));
}

// ---- The library's device forms ---------------------------------------------------------

vexaStatus deviceGemv(char t, float alpha, const float* a, const float* x, float beta, float* y) {
    // The overloads share one parameter list, so BM_DeviceGemv<T> selects the routine through the
    // type of its pointers.
    return vexaDeviceSgemv(t, kOrder, kOrder, alpha, a, kOrder, x, 1, beta, y, 1);
}
vexaStatus deviceGemv(char t, double alpha, const double* a, const double* x, double beta, double* y) {
    return vexaDeviceDgemv(t, kOrder, kOrder, alpha, a, kOrder, x, 1, beta, y, 1);
}
vexaStatus deviceGemv(char t, CFloat alpha, const CFloat* a, const CFloat* x, CFloat beta, CFloat* y) {
    // The scalars are rebuilt from their two parts, but the arrays are reinterpreted in place, so
    // both complex types must have the same size and member order.
    return vexaDeviceCgemv(t, kOrder, kOrder, {alpha.x, alpha.y}, reinterpret_cast<const vexaFloatComplex*>(a),
                           kOrder, reinterpret_cast<const vexaFloatComplex*>(x), 1, {beta.x, beta.y},
                           reinterpret_cast<vexaFloatComplex*>(y), 1);
}
vexaStatus deviceGemv(char t, CDouble alpha, const CDouble* a, const CDouble* x, CDouble beta, CDouble* y) {
    return vexaDeviceZgemv(t, kOrder, kOrder, {alpha.x, alpha.y}, reinterpret_cast<const vexaDoubleComplex*>(a),
                           kOrder, reinterpret_cast<const vexaDoubleComplex*>(x), 1, {beta.x, beta.y},
                           reinterpret_cast<vexaDoubleComplex*>(y), 1);
}

// ---- Benchmarks -------------------------------------------------------------------------

template <class T>
void BM_DirectGemv(benchmark::State& state, char trans) {
    Problem<T> p;
    for (auto _ : state) {
        // Each call feeds the previous y back in, and beta = 0.5 keeps it bounded: where the
        // matrix product gives 10 and y starts at 2, the results run 11, 15.5, 17.75 and approach
        // 20.
        hostGemv(trans, T(1), p.a.data(), p.x.data(), T(0.5), p.y.data());
        benchmark::ClobberMemory();
    }
}

template <class T>
void BM_DeviceGemv(benchmark::State& state, char trans) {
    Problem<T> p;
    // An error set before the loop makes it run zero iterations, so no null pointer reaches the
    // routine.
    if (!p.ready()) state.SkipWithError("device allocation failed");
    for (auto _ : state)
        if (deviceGemv(trans, T(1), p.da, p.dx, T(0.5), p.dy) != vexaNoError) state.SkipWithError("gemv failed");
}

template <class T>
void BM_DirectSymv(benchmark::State& state, char uplo) {
    Problem<T> p;
    for (auto _ : state) {
        hostSymv(uplo, T(1), p.a.data(), p.x.data(), T(0.5), p.y.data());
        benchmark::ClobberMemory();
    }
}

template <class T>
void BM_DeviceSymv(benchmark::State& state, char uplo) {
    Problem<T> p;
    if (!p.ready()) state.SkipWithError("device allocation failed");
    for (auto _ : state) {
        vexa::symv<T>(uplo, kOrder, T(1), p.da, kOrder, p.dx, 1, T(0.5), p.dy, 1);
        // Waiting inside the loop puts the device's work into the measured time; otherwise an
        // iteration could end with the product still queued.
        cudaThreadSynchronize();
    }
    // The outcome is collected once, after the timing, and an exception from the check becomes an
    // error on this row instead of leaving the benchmark body.
    try {
        vexa::syncAndCheck();
    } catch (...) {
        state.SkipWithError("symv failed");
    }
}

using Pair = std::pair<BenchmarkBody, BenchmarkBody>;

template <class T>
Pair gemvPair(char trans) {
    // The option is captured by value because the lambdas run long after this function has
    // returned. The direct call comes first and the device call second, the order in which main
    // hands them to registerPair.
    return {[trans](auto& s) { BM_DirectGemv<T>(s, trans); }, [trans](auto& s) { BM_DeviceGemv<T>(s, trans); }};
}
template <class T>
Pair symvPair(char uplo) {
    return {[uplo](auto& s) { BM_DirectSymv<T>(s, uplo); }, [uplo](auto& s) { BM_DeviceSymv<T>(s, uplo); }};
}

// The pairs compared: "<name>/direct" against "<name>/device".
const std::vector<std::pair<std::string, Pair>>& pairs() {
    // Built on the first call and kept for the whole run. A vector keeps the written order, which
    // becomes the order of registration and of the names given to the reporter.
    static const std::vector<std::pair<std::string, Pair>> all = {
        {"sgemv T", gemvPair<float>('T')},   {"sgemv N", gemvPair<float>('N')},
        {"dgemv T", gemvPair<double>('T')},  {"cgemv T", gemvPair<CFloat>('T')},
        {"cgemv C", gemvPair<CFloat>('C')},  {"zgemv C", gemvPair<CDouble>('C')},
        {"ssymv L", symvPair<float>('L')},   {"ssymv U", symvPair<float>('U')},
        {"dsymv L", symvPair<double>('L')},  {"dsymv U", symvPair<double>('U')},
        {"chemv L", symvPair<CFloat>('L')},  {"chemv U", symvPair<CFloat>('U')},
        {"zhemv L", symvPair<CDouble>('L')}, {"zhemv U", symvPair<CDouble>('U')},
    };
    return all;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The host BLAS is set up before the library starts and before any row is timed.
    benchsupport::hostBlasBesideTheDevice();
    if (vexaInitialize() != vexaNoError) {
        std::fprintf(stderr, "vexaInitialize failed\n");
        return 1;
    }
    std::vector<std::string> names;
    for (const auto& [name, run] : pairs()) {
        registerPair(name, run.first, run.second);
        // The reporter gets the same strings that the rows were registered under, so a new entry
        // in pairs() needs no second list.
        names.push_back(name);
    }
    RatioReporter reporter(names, kOrder, "library device form / direct host BLAS");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    vexaShutdown();
    return 0;
}
