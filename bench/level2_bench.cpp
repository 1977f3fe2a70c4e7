// The device BLAS's level-2 routines against the host BLAS called directly on every
// core, in the same run: dgemv 'N' and 'T', dsymv, dger and dsyr2 (and sgemv 'N') at
// n = 500, 1000, 2000 and 4000. Three repetitions each; prints the ratio of the best
// times (device / direct) after the table.
#include "BenchSupport.h"
#include "cublas.h"
#include "cublas_host_blas.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace {

using namespace benchsupport;
namespace hostblas = gpusim::hostblas;

// A, x and y on the host and on the device.
template <class T>
struct Problem {
    // Members are initialised in declaration order, so a, x and y must stay declared before the
    // device pointers that are uploaded from them. At order 4000 the matrix alone takes
    // 128,000,000 bytes in double.
    explicit Problem(int order)
        : n(order), a(randomValues<T>(std::size_t(order) * order, 1)), x(randomValues<T>(order, 2)),
          y(randomValues<T>(order, 3)), da(upload(a)), dx(upload(x)), dy(upload(y)) {}
    ~Problem() {
        cudaFree(da);
        cudaFree(dx);
        cudaFree(dy);
    }
    int n;
    std::vector<T> a, x, y;
    T *da, *dx, *dy;
};

using Call = std::function<void(Problem<double>&, bool device)>;

// One callable holds both sides, chosen by its bool, so the scalars and options of the two calls
// stand next to each other and must be kept equal.
struct Routine {
    const char* name;
    Call call;
};

const Routine kRoutines[] = {
    {"dgemv N",
     [](Problem<double>& p, bool device) {
         if (device)
             cublasDgemv('N', p.n, p.n, 1.0, p.da, p.n, p.dx, 1, 0.5, p.dy, 1);
         else
             hostblas::gemv('N', p.n, p.n, 1.0, p.a.data(), p.n, p.x.data(), 1, 0.5, p.y.data(), 1);
     }},
    {"dgemv T",
     [](Problem<double>& p, bool device) {
         if (device)
             cublasDgemv('T', p.n, p.n, 1.0, p.da, p.n, p.dx, 1, 0.5, p.dy, 1);
         else
             hostblas::gemv('T', p.n, p.n, 1.0, p.a.data(), p.n, p.x.data(), 1, 0.5, p.y.data(), 1);
     }},
    {"dsymv L",
     [](Problem<double>& p, bool device) {
         // For real elements a Hermitian matrix is a symmetric one, so hemv is the counterpart of
         // dsymv here, as geru is of dger and her2 of dsyr2.
         if (device)
             cublasDsymv('L', p.n, 1.0, p.da, p.n, p.dx, 1, 0.5, p.dy, 1);
         else
             hostblas::hemv('L', p.n, 1.0, p.a.data(), p.n, p.x.data(), 1, 0.5, p.y.data(), 1);
     }},
    {"dsymv U",
     [](Problem<double>& p, bool device) {
         if (device)
             cublasDsymv('U', p.n, 1.0, p.da, p.n, p.dx, 1, 0.5, p.dy, 1);
         else
             hostblas::hemv('U', p.n, 1.0, p.a.data(), p.n, p.x.data(), 1, 0.5, p.y.data(), 1);
     }},
    {"dger",
     [](Problem<double>& p, bool device) {
         // The update adds to the matrix on every iteration, while x and y stay as they are. The
         // small factor keeps the growth slow: 1000 iterations add x * y^T about once.
         if (device)
             cublasDger(p.n, p.n, 1e-3, p.dx, 1, p.dy, 1, p.da, p.n);
         else
             hostblas::geru(p.n, p.n, 1e-3, p.x.data(), 1, p.y.data(), 1, p.a.data(), p.n);
     }},
    {"dsyr2 L",
     [](Problem<double>& p, bool device) {
         if (device)
             cublasDsyr2('L', p.n, 1e-3, p.dx, 1, p.dy, 1, p.da, p.n);
         else
             hostblas::her2('L', p.n, 1e-3, p.x.data(), 1, p.y.data(), 1, p.a.data(), p.n);
     }},
};

const int kOrders[] = {500, 1000, 2000, 4000};

std::vector<std::string> registerAll() {
    std::vector<std::string> names;
    for (int n : kOrders)
        for (const Routine& r : kRoutines) {
            // The order is part of the name, as in "dgemv N n=500", which keeps the rows of one
            // routine apart. Six routines at four orders give 24 pairs.
            names.push_back(std::string(r.name) + " n=" + std::to_string(n));
            const Call call = r.call;
            registerPair(
                names.back(),
                [call, n](benchmark::State& s) {
                    // Each body builds its own problem before the loop, so filling and uploading
                    // are not timed and the memory is freed when the body returns.
                    Problem<double> p(n);
                    for (auto _ : s) {
                        call(p, false);
                        benchmark::ClobberMemory();
                    }
                },
                [call, n](benchmark::State& s) {
                    Problem<double> p(n);
                    for (auto _ : s) {
                        call(p, true);
                        // The device branch of a Routine does not wait for its result, so the wait
                        // is made here, inside the timed loop.
                        cudaThreadSynchronize();
                    }
                    // The calls discard no status of their own; the BLAS's error state is read
                    // once, after the loop.
                    if (cublasGetError() != CUBLAS_STATUS_SUCCESS) s.SkipWithError("device BLAS failed");
                });
        }
    return names;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The device BLAS must be up before the bodies run, and it is shut down after the last of them
    // has freed its arrays.
    if (cublasInit() != CUBLAS_STATUS_SUCCESS) return 1;
    const std::vector<std::string> names = registerAll();
    RatioReporter reporter(names, 0, "device / direct");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printRatios();
    cublasShutdown();
    return 0;
}
