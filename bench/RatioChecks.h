// Checks of ratio_table's results, each returning an empty string when the result is
// right and otherwise what is wrong: scaled residuals and comparisons with the host
// LAPACK's answer, with tolerances in units of n and the machine epsilon. Also random
// operands and device copies that are downloaded for checking.
#ifndef VEXA_BENCH_RATIOCHECKS_H
#define VEXA_BENCH_RATIOCHECKS_H

#include "hostlapack/HostRoutines.h"
#include "runtime/Types.h"

#include <cuda_runtime.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace ratiotable {

using vexa::fortran::FortranLength;
using vexa::fortran::Tag;

// The largest scaled error a check accepts.
constexpr double kTolerance = 30;

template <class T>
double epsilon() {
    return std::numeric_limits<vexa::RealOf<T>>::epsilon();
}

inline double magnitude(double v) { return std::fabs(v); }
template <class R>
double magnitude(const vexa::Complex<R>& v) {
    return std::hypot(double(v.x), double(v.y));
}

// Uniform values in [-1, 1] (real parts for complex T); symmetric positive definite
// (A + A^T + 2 n I) when `positive` and the matrix is order x order.
template <class T>
std::vector<T> randomMatrix(std::size_t count, unsigned seed, bool positive = false, int order = 0) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-1, 1);
    std::vector<T> v(count);
    for (T& x : v) x = T(dist(gen));
    if (positive)
        for (int j = 0; j < order; ++j)
            for (int i = 0; i <= j; ++i) {
                T s = v[i + std::size_t(j) * order] + v[j + std::size_t(i) * order];
                if (i == j) s += T(2.0 * order);
                v[i + std::size_t(j) * order] = v[j + std::size_t(i) * order] = s;
            }
    return v;
}

// A symmetric matrix: the lower triangle of random values mirrored.
template <class T>
std::vector<T> symmetricMatrix(int n, unsigned seed) {
    std::vector<T> a = randomMatrix<T>(std::size_t(n) * n, seed);
    for (int j = 0; j < n; ++j)
        for (int i = j + 1; i < n; ++i) a[j + std::size_t(i) * n] = a[i + std::size_t(j) * n];
    return a;
}

template <class T>
double frobenius(const T* a, std::size_t count) {
    double s = 0;
    for (std::size_t i = 0; i < count; ++i) s += magnitude(a[i]) * magnitude(a[i]);
    return std::sqrt(s);
}
template <class T>
double frobenius(const std::vector<T>& a) {
    return frobenius(a.data(), a.size());
}

// A device array of `count` elements copied from (or to) the host.
template <class T>
struct DeviceArray {
    T* data = nullptr;
    std::size_t count = 0;
    explicit DeviceArray(std::size_t n) : count(n) {
        if (cudaMalloc(reinterpret_cast<void**>(&data), std::max<std::size_t>(1, n) * sizeof(T)) != cudaSuccess)
            data = nullptr;
    }
    explicit DeviceArray(const std::vector<T>& host) : DeviceArray(host.size()) { upload(host); }
    ~DeviceArray() { cudaFree(data); }
    DeviceArray(const DeviceArray&) = delete;
    DeviceArray& operator=(const DeviceArray&) = delete;
    void upload(const std::vector<T>& host) {
        if (data) cudaMemcpy(data, host.data(), std::min(count, host.size()) * sizeof(T), cudaMemcpyHostToDevice);
    }
    std::vector<T> download() const {
        std::vector<T> host(count);
        if (data) cudaMemcpy(host.data(), data, count * sizeof(T), cudaMemcpyDeviceToHost);
        return host;
    }
};

inline std::string failure(const char* what, double value) {
    char text[160];
    std::snprintf(text, sizeof text, "%s: scaled error %.3g", what, value);
    return text;
}

// C := alpha op(A) op(B) + beta C on the host, column-major with leading dimensions of
// the row counts.
template <class T>
void hostGemm(const char* ta, const char* tb, int m, int n, int k, T alpha, const T* a, int lda, const T* b, int ldb,
              T beta, T* c, int ldc) {
    vexa::fortran::gemm(Tag<T>{}, ta, tb, &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, FortranLength(1),
                        FortranLength(1));
}

// Values against the host's, both sorted in the same order: the largest difference over
// (size eps max |reference|).
template <class R>
std::string compareValues(const char* what, const std::vector<R>& got, const std::vector<R>& reference, int size) {
    if (got.size() < reference.size()) return std::string(what) + ": too few values";
    double scale = 0, worst = 0;
    for (std::size_t i = 0; i < reference.size(); ++i) {
        scale = std::max(scale, magnitude(reference[i]));
        worst = std::max(worst, magnitude(double(got[i]) - double(reference[i])));
    }
    const double error = worst / (std::max(scale, 1e-300) * size * epsilon<R>());
    return error <= kTolerance ? "" : failure(what, error);
}

// || B - A ||_F / (||A||_F size eps) for the m x n matrices of `a` and the product
// `b` built from a factorisation.
template <class T>
std::string compareMatrices(const char* what, const std::vector<T>& b, const std::vector<T>& a, int size) {
    std::vector<T> d(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) d[i] = b[i] - a[i];
    const double error = frobenius(d) / (std::max(frobenius(a), 1e-300) * size * epsilon<T>());
    return error <= kTolerance ? "" : failure(what, error);
}

}  // namespace ratiotable

#endif
