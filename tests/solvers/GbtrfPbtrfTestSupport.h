// Shared pieces of the band solver tests (gbtrf, gbtrs, pbtrf): a started library per
// test, random band fixtures in LAPACK band storage, the entry points as overload sets,
// the host LAPACK routines the results are compared with, and the scaled residuals.
#ifndef VEXA_TESTS_SOLVERS_GBTRFPBTRFTESTSUPPORT_H
#define VEXA_TESTS_SOLVERS_GBTRFPBTRFTESTSUPPORT_H

#include "basic/BasicTestSupport.h"
#include "common/LibraryFixture.h"
#include "cudalib/BufferPool.h"
#include "runtime/Tuning.h"
#include "solvers/BandEntryPoints.h"
#include "vexa.h"

#include <gpusim_control.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <random>
#include <type_traits>
#include <vector>

extern "C" {
void sgbtrf_(const int*, const int*, const int*, const int*, float*, const int*, int*, int*);
void dgbtrf_(const int*, const int*, const int*, const int*, double*, const int*, int*, int*);
void cgbtrf_(const int*, const int*, const int*, const int*, void*, const int*, int*, int*);
void zgbtrf_(const int*, const int*, const int*, const int*, void*, const int*, int*, int*);
void spbtrf_(const char*, const int*, const int*, float*, const int*, int*, std::size_t);
void dpbtrf_(const char*, const int*, const int*, double*, const int*, int*, std::size_t);
void cpbtrf_(const char*, const int*, const int*, void*, const int*, int*, std::size_t);
void zpbtrf_(const char*, const int*, const int*, void*, const int*, int*, std::size_t);
}

namespace bandtest {

using basictest::Complex;
using basictest::DeviceArray;
using basictest::ElementTypes;
using basictest::eps;
using basictest::expectArgumentCheck;
using basictest::Real;
using basictest::statusOf;

// ---- Host LAPACK references (they return the info) ------------------------------------

inline int hostGbtrf(int m, int n, int kl, int ku, float* ab, int ldab, int* ipiv) { int info = 0; sgbtrf_(&m, &n, &kl, &ku, ab, &ldab, ipiv, &info); return info; }
inline int hostGbtrf(int m, int n, int kl, int ku, double* ab, int ldab, int* ipiv) { int info = 0; dgbtrf_(&m, &n, &kl, &ku, ab, &ldab, ipiv, &info); return info; }
inline int hostGbtrf(int m, int n, int kl, int ku, Complex<float>* ab, int ldab, int* ipiv) { int info = 0; cgbtrf_(&m, &n, &kl, &ku, ab, &ldab, ipiv, &info); return info; }
inline int hostGbtrf(int m, int n, int kl, int ku, Complex<double>* ab, int ldab, int* ipiv) { int info = 0; zgbtrf_(&m, &n, &kl, &ku, ab, &ldab, ipiv, &info); return info; }
inline int hostPbtrf(char uplo, int n, int kd, float* ab, int ldab) { int info = 0; spbtrf_(&uplo, &n, &kd, ab, &ldab, &info, 1); return info; }
inline int hostPbtrf(char uplo, int n, int kd, double* ab, int ldab) { int info = 0; dpbtrf_(&uplo, &n, &kd, ab, &ldab, &info, 1); return info; }
inline int hostPbtrf(char uplo, int n, int kd, Complex<float>* ab, int ldab) { int info = 0; cpbtrf_(&uplo, &n, &kd, ab, &ldab, &info, 1); return info; }
inline int hostPbtrf(char uplo, int n, int kd, Complex<double>* ab, int ldab) { int info = 0; zpbtrf_(&uplo, &n, &kd, ab, &ldab, &info, 1); return info; }

// ---- The entry points as overload sets (device form when `device`, else host form) ----

template <class T>
auto toPublic(T* a) {
    if constexpr (std::is_same_v<T, Complex<float>>)
        return reinterpret_cast<vexaFloatComplex*>(a);
    else if constexpr (std::is_same_v<T, Complex<double>>)
        return reinterpret_cast<vexaDoubleComplex*>(a);
    else
        return a;
}

#define VEXA_TEST_BAND_FORMS(P, T, Public)                                                                         \
    inline vexaStatus callGbtrf(bool device, int m, int n, int kl, int ku, T* ab, int ldab, int* ipiv) {          \
        return (device ? vexaDevice##P##gbtrf : vexa##P##gbtrf)(m, n, kl, ku, toPublic(ab), ldab, ipiv);           \
    }                                                                                                              \
    inline vexaStatus callGbtrs(bool device, char trans, int n, int kl, int ku, int nrhs, T* ab, int ldab,        \
                                int* ipiv, T* b, int ldb) {                                                        \
        return (device ? vexaDevice##P##gbtrs : vexa##P##gbtrs)(trans, n, kl, ku, nrhs, toPublic(ab), ldab, ipiv,  \
                                                                toPublic(b), ldb);                                 \
    }                                                                                                              \
    inline vexaStatus callPbtrf(bool device, char uplo, int n, int kd, T* ab, int ldab) {                         \
        return (device ? vexaDevice##P##pbtrf : vexa##P##pbtrf)(uplo, n, kd, toPublic(ab), ldab);                  \
    }
VEXA_BAND_PRECISIONS(VEXA_TEST_BAND_FORMS)
#undef VEXA_TEST_BAND_FORMS

// ---- Dense matrices ------------------------------------------------------------------

template <class T>
struct Dense {
    Dense(int rows_, int cols_) : rows(rows_), cols(cols_), v(std::size_t(rows_) * cols_, T(0)) {}
    T& operator()(int i, int j) { return v[i + std::size_t(rows) * j]; }
    const T& operator()(int i, int j) const { return v[i + std::size_t(rows) * j]; }
    int rows, cols;
    std::vector<T> v;
};

template <class T>
double maxAbs(const std::vector<T>& v) {
    double r = 0;
    for (const T& x : v) r = std::max(r, double(vexa::absValue(x)));
    return r;
}

// max |a - b| / (n max|ref| eps), NaN kept: below a small bound for a correct result.
template <class T>
double scaledDifference(const std::vector<T>& a, const std::vector<T>& b, double refNorm, int n) {
    double d = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double x = vexa::absValue(a[i] - b[i]);
        if (!(x <= d)) d = x;
    }
    return d / (std::max(1, n) * std::max(refNorm, 1e-300) * double(eps<T>()));
}

// ---- General band: A with kl sub- and ku super-diagonals ----------------------------

// A random m x n band matrix and its band storage with leading dimension ldab; the fill-in
// rows 1 .. kl and the rows beyond 2 kl + ku + 1 hold values the routine must not need.
template <class T>
struct GeneralBand {
    GeneralBand(int m_, int n_, int kl_, int ku_, int ldab_ = 0, unsigned seed = 3)
        : m(m_), n(n_), kl(kl_), ku(ku_), ldab(std::max(ldab_, 2 * kl_ + ku_ + 1)), a(m_, n_),
          ab(std::size_t(ldab) * std::max(n_, 1)) {
        std::mt19937 gen(seed);
        for (T& x : ab) x = basictest::randomElement<T>(gen) * Real<T>(100);  // out-of-band garbage
        const int kv = kl + ku;
        for (int c = 0; c < n; ++c)
            for (int i = std::max(0, c - ku); i <= std::min(m - 1, c + kl); ++i) {
                a(i, c) = basictest::randomElement<T>(gen);
                ab[(kv + i - c) + std::size_t(ldab) * c] = a(i, c);
            }
    }
    // The storage for the host LAPACK: the same, with zero fill-in rows.
    std::vector<T> lapackBand() const {
        std::vector<T> z = ab;
        for (int c = 0; c < n; ++c)
            for (int r = 0; r < kl; ++r) z[r + std::size_t(ldab) * c] = T(0);
        return z;
    }
    int m, n, kl, ku, ldab;
    Dense<T> a;
    std::vector<T> ab;
};

// P L U from the factors gbtrf leaves in band storage, as a dense m x n matrix.
template <class T>
Dense<T> luProduct(int m, int n, int kl, int ku, const std::vector<T>& ab, int ldab, const std::vector<int>& ipiv) {
    const int kv = kl + ku;
    Dense<T> r(m, n);
    for (int c = 0; c < n; ++c)
        for (int i = std::max(0, c - kv); i <= std::min(m - 1, c); ++i) r(i, c) = ab[(kv + i - c) + std::size_t(ldab) * c];
    for (int i = std::min(m, n) - 1; i >= 0; --i) {
        // rows below i += L(:, i) row i, then row i <-> row ipiv(i)
        const int lm = std::min(kl, m - 1 - i);
        for (int s = 1; s <= lm; ++s) {
            const T l = ab[(kv + s) + std::size_t(ldab) * i];
            for (int c = 0; c < n; ++c) r(i + s, c) += l * r(i, c);
        }
        const int p = ipiv[i] - 1;
        if (p != i)
            for (int c = 0; c < n; ++c) std::swap(r(i, c), r(p, c));
    }
    return r;
}

// ||P L U - A|| / (n ||A|| eps) of the factors.
template <class T>
double factorResidual(const GeneralBand<T>& g, const std::vector<T>& ab, const std::vector<int>& ipiv) {
    const Dense<T> r = luProduct(g.m, g.n, g.kl, g.ku, ab, g.ldab, ipiv);
    return scaledDifference(r.v, g.a.v, maxAbs(g.a.v), std::max(g.m, g.n));
}

// ---- Hermitian positive definite band ---------------------------------------------

// A random Hermitian (symmetric) diagonally dominant n x n band matrix with kd
// off-diagonals and its band storage for uplo with leading dimension ldab; the rows
// beyond kd + 1 hold values the routine must not touch.
template <class T>
struct HermitianBand {
    HermitianBand(char uplo_, int n_, int kd_, int ldab_ = 0, unsigned seed = 5)
        : uplo(uplo_), n(n_), kd(kd_), ldab(std::max(ldab_, kd_ + 1)), a(n_, n_), ab(std::size_t(ldab) * std::max(n_, 1)) {
        std::mt19937 gen(seed);
        for (T& x : ab) x = basictest::randomElement<T>(gen) * Real<T>(100);
        for (int c = 0; c < n; ++c)
            for (int i = c + 1; i <= std::min(n - 1, c + kd); ++i) {
                a(i, c) = basictest::randomElement<T>(gen);
                a(c, i) = vexa::conj(a(i, c));
            }
        for (int c = 0; c < n; ++c) {
            double s = 1;
            for (int i = std::max(0, c - kd); i <= std::min(n - 1, c + kd); ++i) s += vexa::absValue(a(i, c));
            a(c, c) = T(Real<T>(s));
        }
        for (int c = 0; c < n; ++c) {
            for (int i = std::max(0, c - kd); i <= c && uplo == 'U'; ++i) ab[(kd + i - c) + std::size_t(ldab) * c] = a(i, c);
            for (int i = c; i <= std::min(n - 1, c + kd) && uplo == 'L'; ++i) ab[(i - c) + std::size_t(ldab) * c] = a(i, c);
        }
    }
    char uplo;
    int n, kd, ldab;
    Dense<T> a;
    std::vector<T> ab;
};

// ||F^H F - A|| / (n ||A|| eps) over the band, F the Cholesky factor in band storage
// (U for uplo 'U', L^H for 'L').
template <class T>
double choleskyResidual(const HermitianBand<T>& h, const std::vector<T>& ab) {
    const int n = h.n, kd = h.kd;
    // f(k, c): the factor U (upper), read from either storage form
    auto f = [&](int k, int c) -> T {
        if (k > c || c - k > kd) return T(0);
        return h.uplo == 'U' ? ab[(kd + k - c) + std::size_t(h.ldab) * c]
                             : vexa::conj(ab[(c - k) + std::size_t(h.ldab) * k]);
    };
    std::vector<T> got, want;
    for (int c = 0; c < n; ++c)
        for (int i = std::max(0, c - kd); i <= c; ++i) {
            T s(0);
            for (int k = std::max(0, c - kd); k <= i; ++k) s += vexa::conj(f(k, i)) * f(k, c);
            got.push_back(s);
            want.push_back(h.a(i, c));
        }
    return scaledDifference(got, want, maxAbs(h.a.v), n);
}

// ---- Fixture ------------------------------------------------------------------------

using BandTest = vexatest::StartedLibrary;

}  // namespace bandtest

#endif
