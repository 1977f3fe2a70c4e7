// Shared pieces of the LU tests: the host LAPACK factorisation to compare with, the
// exported and internal LU forms as overload sets, and the scaled residuals of a
// factorisation and of a solve.
#ifndef VEXA_TESTS_SOLVERS_GETRFTESTSUPPORT_H
#define VEXA_TESTS_SOLVERS_GETRFTESTSUPPORT_H

#include "blas/BlasFrameTestSupport.h"
#include "solvers/LuEntryPoints.h"
#include "vexa.h"

#include <algorithm>
#include <cstddef>
#include <utility>
#include <vector>

extern "C" {
void sgetrf_(const int*, const int*, float*, const int*, int*, int*);
void dgetrf_(const int*, const int*, double*, const int*, int*, int*);
void cgetrf_(const int*, const int*, void*, const int*, int*, int*);
void zgetrf_(const int*, const int*, void*, const int*, int*, int*);
}

namespace lutest {

using namespace level3test;

inline int lapackGetrf(int m, int n, float* a, int lda, int* ipiv) { int info = 0; sgetrf_(&m, &n, a, &lda, ipiv, &info); return info; }
inline int lapackGetrf(int m, int n, double* a, int lda, int* ipiv) { int info = 0; dgetrf_(&m, &n, a, &lda, ipiv, &info); return info; }
inline int lapackGetrf(int m, int n, Complex<float>* a, int lda, int* ipiv) { int info = 0; cgetrf_(&m, &n, a, &lda, ipiv, &info); return info; }
inline int lapackGetrf(int m, int n, Complex<double>* a, int lda, int* ipiv) { int info = 0; zgetrf_(&m, &n, a, &lda, ipiv, &info); return info; }

// The entry points of every precision, device form or host form.
#define VEXA_TEST_LU_FORMS(P, T)                                                                                    \
    inline vexaStatus callGetrf(bool device, int m, int n, T* a, int lda, int* ipiv) {                              \
        return (device ? vexaDevice##P##getrf : vexa##P##getrf)(m, n, toPublic(a), lda, ipiv);                      \
    }                                                                                                               \
    inline vexaStatus callGesv(bool device, int n, int nrhs, T* a, int lda, int* ipiv, T* b, int ldb) {             \
        return (device ? vexaDevice##P##gesv : vexa##P##gesv)(n, nrhs, toPublic(a), lda, ipiv, toPublic(b), ldb);   \
    }                                                                                                               \
    inline vexaStatus callGetrs(bool device, char trans, int n, int nrhs, const T* a, int lda, const int* ipiv,     \
                                T* b, int ldb) {                                                                    \
        return (device ? vexaDevice##P##getrs : vexa##P##getrs)(trans, n, nrhs, toPublic(a), lda, ipiv,             \
                                                                toPublic(b), ldb);                                  \
    }
VEXA_TEST_LU_FORMS(S, float)
VEXA_TEST_LU_FORMS(D, double)
VEXA_TEST_LU_FORMS(C, Complex<float>)
VEXA_TEST_LU_FORMS(Z, Complex<double>)
#undef VEXA_TEST_LU_FORMS

// Device memory of n pivots.
using DevicePivots = basictest::DeviceArray<int>;

// max |P L U - A| / (n max|A| eps) for the factors LU (m x n, leading dimension lu.ld)
// with pivots ipiv of A: a few units for a backward-stable factorisation.
template <class T>
double factorResidual(const Matrix<T>& a, const Matrix<T>& lu, const std::vector<int>& ipiv, int m, int n) {
    const int k = std::min(m, n);
    Matrix<T> l(m, k), u(k, n), pa(m, n);
    for (int j = 0; j < k; ++j)
        for (int i = 0; i < m; ++i) l(i, j) = i > j ? lu(i, j) : i == j ? T(1) : T(0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < k; ++i) u(i, j) = i <= j ? lu(i, j) : T(0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) pa(i, j) = a(i, j);
    // P^T A: the interchanges in order
    for (int i = 0; i < k; ++i)
        if (ipiv[i] - 1 != i)
            for (int j = 0; j < n; ++j) std::swap(pa(i, j), pa(ipiv[i] - 1, j));
    // P^T A - L U
    hostGemm('N', 'N', m, n, k, T(-1), l.data(), l.ld, u.data(), u.ld, T(1), pa.data(), pa.ld);
    return maxNorm(pa, m, n) / (double(eps<T>()) * std::max({1, m, n}) * std::max(maxNorm(a, m, n), 1e-300));
}

// max |A X - B| / (n max|A| max|X| eps): a few units for a backward-stable solve.
template <class T>
double solveResidual(const Matrix<T>& a, const Matrix<T>& x, const Matrix<T>& b, int n, int nrhs) {
    Matrix<T> r = b;
    hostGemm('N', 'N', n, nrhs, n, T(1), a.data(), a.ld, x.data(), x.ld, T(-1), r.data(), r.ld);
    return maxNorm(r, n, nrhs) /
           (double(eps<T>()) * std::max(1, n) * std::max(maxNorm(a, n, n) * maxNorm(x, n, nrhs), 1e-300));
}

// The first n pivots held in device memory.
inline std::vector<int> pivotsOf(const DevicePivots& d, int n) {
    std::vector<int> p = d.download();
    p.resize(n);
    return p;
}

}  // namespace lutest

#endif
