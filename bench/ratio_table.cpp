// One table of ratios, measured side by side in one run: for each routine and size the
// host form (host arrays, staged by the library) and the device form (arrays already on
// the device) against the host BLAS/LAPACK called directly on the whole machine, median
// times of several repetitions; the sgemm rate at the same size is the machine's limit.
// Usage: ratio_table [repetitions] [quick]  ("quick" drops the largest sizes).
#include "BenchSupport.h"
#include "blas/Gemv.h"
#include "blas/Symv.h"
#include "hostlapack/HostRoutines.h"
#include "runtime/Types.h"
#include "vexa.h"

#include <cuda_runtime.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

extern "C" {
vexaStatus vexaDgetrf(int, int, double*, int, int*);
vexaStatus vexaDeviceDgetrf(int, int, double*, int, int*);
vexaStatus vexaDgeqrf(int, int, double*, int, double*);
vexaStatus vexaDeviceDgeqrf(int, int, double*, int, double*);
vexaStatus vexaSpotrf(char, int, float*, int);
vexaStatus vexaDeviceSpotrf(char, int, float*, int);
vexaStatus vexaDpotrf(char, int, double*, int);
vexaStatus vexaDeviceDpotrf(char, int, double*, int);

// Not among the host bridge's routines.
void sgesv_(const int*, const int*, float*, const int*, int*, float*, const int*, int*);
}

namespace {

using cf = vexa::Complex<float>;
using cd = vexa::Complex<double>;
using vexa::fortran::FortranLength;
using vexa::fortran::Tag;

int repetitions = 3;
double sgemmRate = 0;  // GF/s of the direct sgemm at the largest size, measured first

template <class T>
std::vector<T> randomMatrix(std::size_t n, unsigned seed, bool dominant = false, int order = 0) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1, 1);
    std::vector<T> v(n);
    for (T& x : v) x = T(dist(gen));
    if (dominant)  // symmetric positive definite: A + A^T + 2 order I
        for (int j = 0; j < order; ++j)
            for (int i = 0; i <= j; ++i) {
                T s = v[i + std::size_t(j) * order] + v[j + std::size_t(i) * order];
                if (i == j) s += T(2.0 * order);
                v[i + std::size_t(j) * order] = v[j + std::size_t(i) * order] = s;
            }
    return v;
}

// Median seconds of `repetitions` runs of `run`, each after `prepare` (not timed).
double median(const std::function<void()>& prepare, const std::function<void()>& run) {
    std::vector<double> t;
    for (int r = 0; r < repetitions; ++r) {
        prepare();
        const auto start = std::chrono::steady_clock::now();
        run();
        t.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

using benchsupport::upload;

// Median of the direct calls, with the host BLAS on every core.
double directMedian(const std::function<void()>& prepare, const std::function<void()>& run) {
    benchsupport::WholeMachineHostBlas cores;
    return median(prepare, run);
}

template <class T>
void restore(T* device, const std::vector<T>& host) {
    cudaMemcpy(device, host.data(), host.size() * sizeof(T), cudaMemcpyHostToDevice);
}

// One line of the table: rate of the direct call, host and device form over direct
// (time ratios, above 1 is faster than direct), and the direct and host-form rates as
// a fraction of the sgemm rate.
void row(const std::string& name, const std::string& size, double flops, double direct, double host, double device) {
    const double rate = flops / direct * 1e-9;
    const double hostRate = host > 0 ? flops / host * 1e-9 : 0;
    std::printf("%-8s %-11s %9.1f %8s %8s %9.2f %9.2f\n", name.c_str(), size.c_str(), rate,
                host > 0 ? std::to_string(direct / host).substr(0, 5).c_str() : "-",
                device > 0 ? std::to_string(direct / device).substr(0, 5).c_str() : "-",
                sgemmRate > 0 ? rate / sgemmRate : 0.0, sgemmRate > 0 ? hostRate / sgemmRate : 0.0);
    std::fflush(stdout);
}

// ---- gemm ------------------------------------------------------------------------

template <class T>
auto pub(T v) {
    if constexpr (std::is_same_v<T, cf>) return vexaFloatComplex{v.x, v.y};
    else if constexpr (std::is_same_v<T, cd>) return vexaDoubleComplex{v.x, v.y};
    else return v;
}
template <class T>
auto cast(T* p) {
    if constexpr (std::is_same_v<std::remove_const_t<T>, cf>)
        return reinterpret_cast<std::conditional_t<std::is_const_v<T>, const vexaFloatComplex*, vexaFloatComplex*>>(p);
    else if constexpr (std::is_same_v<std::remove_const_t<T>, cd>)
        return reinterpret_cast<std::conditional_t<std::is_const_v<T>, const vexaDoubleComplex*, vexaDoubleComplex*>>(p);
    else return p;
}

template <class T>
void gemmCall(bool device, int n, const T* a, const T* b, T* c) {
    const T one(1), zero(0);
    vexaStatus s;
    if constexpr (std::is_same_v<T, float>)
        s = (device ? vexaDeviceSgemm : vexaSgemm)('N', 'N', n, n, n, one, a, n, b, n, zero, c, n);
    else if constexpr (std::is_same_v<T, double>)
        s = (device ? vexaDeviceDgemm : vexaDgemm)('N', 'N', n, n, n, one, a, n, b, n, zero, c, n);
    else if constexpr (std::is_same_v<T, cf>)
        s = (device ? vexaDeviceCgemm : vexaCgemm)('N', 'N', n, n, n, pub(one), cast(a), n, cast(b), n, pub(zero),
                                                   cast(c), n);
    else
        s = (device ? vexaDeviceZgemm : vexaZgemm)('N', 'N', n, n, n, pub(one), cast(a), n, cast(b), n, pub(zero),
                                                   cast(c), n);
    if (s != vexaNoError) std::fprintf(stderr, "gemm status %d\n", static_cast<int>(s));
}

template <class T>
void gemmDirect(int n, const T* a, const T* b, T* c) {
    const T one(1), zero(0);
    vexa::fortran::gemm(Tag<T>{}, "N", "N", &n, &n, &n, &one, a, &n, b, &n, &zero, c, &n, FortranLength(1),
                        FortranLength(1));
}

template <class T>
void benchGemm(const char* name, int n) {
    const std::size_t e = std::size_t(n) * n;
    auto a = randomMatrix<T>(e, 1), b = randomMatrix<T>(e, 2);
    std::vector<T> c(e, T(0));
    T *da = upload(a), *db = upload(b), *dc = upload(c);
    const auto none = [] {};
    const double direct = directMedian(none, [&] { gemmDirect<T>(n, a.data(), b.data(), c.data()); });
    const double host = median(none, [&] { gemmCall<T>(false, n, a.data(), b.data(), c.data()); });
    const double device = median(none, [&] {
        gemmCall<T>(true, n, da, db, dc);
        cudaThreadSynchronize();
    });
    cudaFree(da), cudaFree(db), cudaFree(dc);
    const double flops = (std::is_same_v<T, cf> || std::is_same_v<T, cd> ? 8.0 : 2.0) * n * double(n) * n;
    if (sgemmRate == 0) sgemmRate = flops / direct * 1e-9;  // the first line: sgemm at the largest size
    row(name, std::to_string(n), flops, direct, host, device);
}

// ---- factorisations ------------------------------------------------------------------

// A factorisation of an m x n matrix: direct, host form and device form; `work` is
// scratch of the routine's own (pivots, tau).
template <class T, class W>
void benchFactor(const char* name, int m, int n, double flops, const std::vector<T>& a0, std::size_t workSize,
                 const std::function<void(T*, W*)>& direct, const std::function<vexaStatus(T*, W*)>& host,
                 const std::function<vexaStatus(T*, W*)>& device) {
    std::vector<T> a(a0);
    std::vector<W> w(workSize);
    T* da = upload(a0);
    W* dw = nullptr;
    cudaMalloc(reinterpret_cast<void**>(&dw), workSize * sizeof(W));
    const auto fresh = [&] { a = a0; };
    const double tDirect = directMedian(fresh, [&] { direct(a.data(), w.data()); });
    const double tHost = median(fresh, [&] {
        if (vexaStatus s = host(a.data(), w.data())) std::fprintf(stderr, "%s host status %d\n", name, int(s));
    });
    double tDevice = 0;
    if (da && dw)
        tDevice = median([&] { restore(da, a0); }, [&] {
            if (vexaStatus s = device(da, dw)) std::fprintf(stderr, "%s device status %d\n", name, int(s));
            cudaThreadSynchronize();
        });
    cudaFree(da), cudaFree(dw);
    const std::string size = m == n ? std::to_string(n) : std::to_string(m) + "x" + std::to_string(n);
    row(name, size, flops, tDirect, tHost, tDevice);
}

double luFlops(double m, double n, bool complex) { return (complex ? 4 : 1) * (m * n * n - n * n * n / 3); }

template <class T>
void benchGetrf(const char* name, int m, int n) {
    const bool complex = std::is_same_v<T, cf>;
    auto a0 = randomMatrix<T>(std::size_t(m) * n, 3);
    const int k = std::min(m, n);
    std::function<void(T*, int*)> direct = [=](T* a, int* p) {
        int info, mm = m, nn = n;
        vexa::fortran::getrf(Tag<T>{}, &mm, &nn, a, &mm, p, &info);
    };
    auto form = [=](bool device) {
        return std::function<vexaStatus(T*, int*)>([=](T* a, int* p) {
            if constexpr (std::is_same_v<T, float>) return (device ? vexaDeviceSgetrf : vexaSgetrf)(m, n, a, m, p);
            else if constexpr (std::is_same_v<T, double>) return (device ? vexaDeviceDgetrf : vexaDgetrf)(m, n, a, m, p);
            else return (device ? vexaDeviceCgetrf : vexaCgetrf)(m, n, cast(a), m, p);
        });
    };
    benchFactor<T, int>(name, m, n, luFlops(m, n, complex), a0, k, direct, form(false), form(true));
}

void benchGesv(int n) {
    auto a0 = randomMatrix<float>(std::size_t(n) * n + n, 4);  // A, then one right-hand side
    std::function<void(float*, int*)> direct = [=](float* a, int* p) {
        int info, nn = n, one = 1;
        sgesv_(&nn, &one, a, &nn, p, a + std::size_t(n) * n, &nn, &info);
    };
    auto form = [=](bool device) {
        return std::function<vexaStatus(float*, int*)>([=](float* a, int* p) {
            return (device ? vexaDeviceSgesv : vexaSgesv)(n, 1, a, n, p, a + std::size_t(n) * n, n);
        });
    };
    benchFactor<float, int>("sgesv", n, n, luFlops(n, n, false) + 2.0 * n * n, a0, n, direct, form(false),
                            form(true));
}

template <class T>
void benchPotrf(const char* name, int n) {
    auto a0 = randomMatrix<T>(std::size_t(n) * n, 5, true, n);
    std::function<void(T*, T*)> direct = [=](T* a, T*) {
        int info, nn = n;
        vexa::fortran::potrf(Tag<T>{}, "L", &nn, a, &nn, &info, FortranLength(1));
    };
    auto form = [=](bool device) {
        return std::function<vexaStatus(T*, T*)>([=](T* a, T*) {
            if constexpr (std::is_same_v<T, float>) return (device ? vexaDeviceSpotrf : vexaSpotrf)('L', n, a, n);
            else return (device ? vexaDeviceDpotrf : vexaDpotrf)('L', n, a, n);
        });
    };
    benchFactor<T, T>(name, n, n, double(n) * n * n / 3, a0, 1, direct, form(false), form(true));
}

template <class T>
void benchGeqrf(const char* name, int n) {
    auto a0 = randomMatrix<T>(std::size_t(n) * n, 6);
    std::vector<T> work(std::size_t(n) * 64);
    std::function<void(T*, T*)> direct = [=, &work](T* a, T* tau) {
        int info, nn = n, lw = static_cast<int>(work.size());
        vexa::fortran::geqrf(Tag<T>{}, &nn, &nn, a, &nn, tau, work.data(), &lw, &info);
    };
    auto form = [=](bool device) {
        return std::function<vexaStatus(T*, T*)>([=](T* a, T* tau) {
            if constexpr (std::is_same_v<T, float>) return (device ? vexaDeviceSgeqrf : vexaSgeqrf)(n, n, a, n, tau);
            else return (device ? vexaDeviceDgeqrf : vexaDgeqrf)(n, n, a, n, tau);
        });
    };
    benchFactor<T, T>(name, n, n, 4.0 / 3.0 * n * double(n) * n, a0, n, direct, form(false), form(true));
}

// ---- the library's own gemv ('T') and symv kernels against the host BLAS -------------

template <class T>
void benchKernel(const char* name, bool symmetric, int n) {
    const std::size_t e = std::size_t(n) * n;
    auto a = randomMatrix<T>(e, 7), x = randomMatrix<T>(n, 8);
    auto y = randomMatrix<T>(n, 9);
    T *da = upload(a), *dx = upload(x), *dy = upload(y);
    const T one(1), zero(0);
    const auto none = [] {};
    const double direct = directMedian(none, [&] {
        int nn = n, inc = 1;
        if (symmetric)
            vexa::fortran::symv(Tag<T>{}, "L", &nn, &one, a.data(), &nn, x.data(), &inc, &zero, y.data(), &inc,
                                FortranLength(1));
        else
            vexa::fortran::gemv(Tag<T>{}, "T", &nn, &nn, &one, a.data(), &nn, x.data(), &inc, &zero, y.data(),
                                &inc, FortranLength(1));
    });
    const double device = median(none, [&] {
        if (symmetric) vexa::symv<T>('L', n, one, da, n, dx, 1, zero, dy, 1);
        else vexa::gemv<T>('T', n, n, one, da, n, dx, 1, zero, dy, 1);
        cudaThreadSynchronize();
    });
    cudaFree(da), cudaFree(dx), cudaFree(dy);
    row(name, std::to_string(n), 2.0 * n * double(n), direct, 0, device);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) repetitions = std::max(1, std::atoi(argv[1]));
    const bool quick = argc > 2 && std::strcmp(argv[2], "quick") == 0;
    if (vexaInitialize() != vexaNoError) {
        std::fprintf(stderr, "the library did not start\n");
        return 1;
    }
    std::printf("median of %d; ratios are direct time / form time (1.0 = as fast as the host LAPACK/BLAS "
                "called directly, above 1 faster); 'of sgemm' = rate / sgemm rate at n = %d\n",
                repetitions, quick ? 1024 : 4096);
    std::printf("%-8s %-11s %9s %8s %8s %9s %9s\n", "routine", "size", "GF/s", "host", "device", "of sgemm",
                "host/sgm");
    const std::vector<int> gemmSizes = quick ? std::vector<int>{256, 1024} : std::vector<int>{256, 1024, 4096};
    // the sgemm at the largest size first: it is the limit the others are set against
    benchGemm<float>("sgemm", gemmSizes.back());
    for (int n : gemmSizes) {
        if (n != gemmSizes.back()) benchGemm<float>("sgemm", n);
        benchGemm<double>("dgemm", n);
        benchGemm<cf>("cgemm", n);
        benchGemm<cd>("zgemm", n);
    }
    const std::vector<int> luSizes = quick ? std::vector<int>{1024, 2048} : std::vector<int>{1024, 4096, 8192};
    for (int n : luSizes) {
        benchGetrf<float>("sgetrf", n, n);
        benchGetrf<double>("dgetrf", n, n);
        benchGetrf<cf>("cgetrf", n, n);
    }
    if (!quick) {
        benchGetrf<float>("sgetrf", 8192, 1024);
        benchGetrf<double>("dgetrf", 8192, 1024);
        benchGetrf<cf>("cgetrf", 8192, 1024);
    }
    const std::vector<int> sizes = quick ? std::vector<int>{1024} : std::vector<int>{1024, 4096};
    for (int n : sizes) benchGesv(n);
    for (int n : sizes) {
        benchPotrf<float>("spotrf", n);
        benchPotrf<double>("dpotrf", n);
    }
    for (int n : sizes) {
        benchGeqrf<float>("sgeqrf", n);
        benchGeqrf<double>("dgeqrf", n);
    }
    benchKernel<float>("sgemv'T'", false, 4096);
    benchKernel<float>("ssymv", true, 4096);
    benchKernel<double>("dsymv", true, 4096);
    vexaShutdown();
    return 0;
}
