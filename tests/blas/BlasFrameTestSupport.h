// Shared pieces of the gemm, symm and hemm tests: a started library per test, device
// matrices with a leading dimension, the exported forms as overload sets, the host BLAS
// products the results are compared with, and the scaled error of a product.
#ifndef VEXA_TESTS_BLAS_BLASFRAMETESTSUPPORT_H
#define VEXA_TESTS_BLAS_BLASFRAMETESTSUPPORT_H

#include "basic/BasicTestSupport.h"
#include "common/LibraryFixture.h"
#include "cudalib/BufferPool.h"
#include "vexa.h"

#include <cuda_runtime.h>
#include <gpusim_control.h>
#include <gpusim_cublas_control.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

// ---- Host BLAS (Fortran interface, hidden character lengths last) --------------------

extern "C" {
void sgemm_(const char*, const char*, const int*, const int*, const int*, const float*, const float*, const int*,
            const float*, const int*, const float*, float*, const int*, std::size_t, std::size_t);
void dgemm_(const char*, const char*, const int*, const int*, const int*, const double*, const double*, const int*,
            const double*, const int*, const double*, double*, const int*, std::size_t, std::size_t);
void cgemm_(const char*, const char*, const int*, const int*, const int*, const void*, const void*, const int*,
            const void*, const int*, const void*, void*, const int*, std::size_t, std::size_t);
void zgemm_(const char*, const char*, const int*, const int*, const int*, const void*, const void*, const int*,
            const void*, const int*, const void*, void*, const int*, std::size_t, std::size_t);
void ssymm_(const char*, const char*, const int*, const int*, const float*, const float*, const int*, const float*,
            const int*, const float*, float*, const int*, std::size_t, std::size_t);
void dsymm_(const char*, const char*, const int*, const int*, const double*, const double*, const int*,
            const double*, const int*, const double*, double*, const int*, std::size_t, std::size_t);
void csymm_(const char*, const char*, const int*, const int*, const void*, const void*, const int*, const void*,
            const int*, const void*, void*, const int*, std::size_t, std::size_t);
void chemm_(const char*, const char*, const int*, const int*, const void*, const void*, const int*, const void*,
            const int*, const void*, void*, const int*, std::size_t, std::size_t);
void zhemm_(const char*, const char*, const int*, const int*, const void*, const void*, const int*, const void*,
            const int*, const void*, void*, const int*, std::size_t, std::size_t);
}

namespace level3test {

using basictest::Closing;
using basictest::Complex;
using basictest::ElementTypes;
using basictest::eps;
using basictest::makeElement;
using basictest::Real;
using basictest::statusOf;
using basictest::expectArgumentCheck;
using basictest::kValid;

// ---- Host reference ------------------------------------------------------------------

inline void hostGemm(char ta, char tb, int m, int n, int k, float alpha, const float* a, int lda, const float* b, int ldb, float beta, float* c, int ldc) { sgemm_(&ta, &tb, &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1); }
inline void hostGemm(char ta, char tb, int m, int n, int k, double alpha, const double* a, int lda, const double* b, int ldb, double beta, double* c, int ldc) { dgemm_(&ta, &tb, &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1); }
inline void hostGemm(char ta, char tb, int m, int n, int k, Complex<float> alpha, const Complex<float>* a, int lda, const Complex<float>* b, int ldb, Complex<float> beta, Complex<float>* c, int ldc) { cgemm_(&ta, &tb, &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1); }
inline void hostGemm(char ta, char tb, int m, int n, int k, Complex<double> alpha, const Complex<double>* a, int lda, const Complex<double>* b, int ldb, Complex<double> beta, Complex<double>* c, int ldc) { zgemm_(&ta, &tb, &m, &n, &k, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1); }

// The symmetric product for real types, the Hermitian one for complex types.
inline void hostHemm(char side, char uplo, int m, int n, float alpha, const float* a, int lda, const float* b, int ldb, float beta, float* c, int ldc) { ssymm_(&side, &uplo, &m, &n, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1); }
inline void hostHemm(char side, char uplo, int m, int n, double alpha, const double* a, int lda, const double* b, int ldb, double beta, double* c, int ldc) { dsymm_(&side, &uplo, &m, &n, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1); }
inline void hostHemm(char side, char uplo, int m, int n, Complex<float> alpha, const Complex<float>* a, int lda, const Complex<float>* b, int ldb, Complex<float> beta, Complex<float>* c, int ldc) { chemm_(&side, &uplo, &m, &n, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1); }
inline void hostHemm(char side, char uplo, int m, int n, Complex<double> alpha, const Complex<double>* a, int lda, const Complex<double>* b, int ldb, Complex<double> beta, Complex<double>* c, int ldc) { zhemm_(&side, &uplo, &m, &n, &alpha, a, &lda, b, &ldb, &beta, c, &ldc, 1, 1); }

// ---- The exported forms as overload sets -----------------------------------------------

inline float toPublic(float a) { return a; }
inline double toPublic(double a) { return a; }
inline vexaFloatComplex toPublic(Complex<float> a) { return vexaFloatComplex{a.x, a.y}; }
inline vexaDoubleComplex toPublic(Complex<double> a) { return vexaDoubleComplex{a.x, a.y}; }
template <class T>
auto toPublic(T* a) {
    if constexpr (std::is_same_v<std::remove_const_t<T>, Complex<float>>)
        return reinterpret_cast<std::conditional_t<std::is_const_v<T>, const vexaFloatComplex*, vexaFloatComplex*>>(a);
    else if constexpr (std::is_same_v<std::remove_const_t<T>, Complex<double>>)
        return reinterpret_cast<std::conditional_t<std::is_const_v<T>, const vexaDoubleComplex*, vexaDoubleComplex*>>(a);
    else
        return a;
}

#define VEXA_TEST_LEVEL3_FORMS(P, T)                                                                                 \
    inline vexaStatus exportedGemm(bool device, char ta, char tb, int m, int n, int k, T alpha, const T* a, int lda, \
                                   const T* b, int ldb, T beta, T* c, int ldc) {                                     \
        return (device ? vexaDevice##P##gemm : vexa##P##gemm)(ta, tb, m, n, k, toPublic(alpha), toPublic(a), lda,    \
                                                              toPublic(b), ldb, toPublic(beta), toPublic(c), ldc);   \
    }                                                                                                                \
    inline vexaStatus exportedSymm(bool device, char side, char uplo, int m, int n, T alpha, const T* a, int lda,    \
                                   const T* b, int ldb, T beta, T* c, int ldc) {                                     \
        return (device ? vexaDevice##P##symm : vexa##P##symm)(side, uplo, m, n, toPublic(alpha), toPublic(a), lda,   \
                                                              toPublic(b), ldb, toPublic(beta), toPublic(c), ldc);   \
    }
VEXA_TEST_LEVEL3_FORMS(S, float)
VEXA_TEST_LEVEL3_FORMS(D, double)
VEXA_TEST_LEVEL3_FORMS(C, Complex<float>)
VEXA_TEST_LEVEL3_FORMS(Z, Complex<double>)
#undef VEXA_TEST_LEVEL3_FORMS

#define VEXA_TEST_HEMM_FORMS(P, T)                                                                                   \
    inline vexaStatus exportedHemm(bool device, char side, char uplo, int m, int n, T alpha, const T* a, int lda,    \
                                   const T* b, int ldb, T beta, T* c, int ldc) {                                     \
        return (device ? vexaDevice##P##hemm : vexa##P##hemm)(side, uplo, m, n, toPublic(alpha), toPublic(a), lda,   \
                                                              toPublic(b), ldb, toPublic(beta), toPublic(c), ldc);   \
    }
VEXA_TEST_HEMM_FORMS(C, Complex<float>)
VEXA_TEST_HEMM_FORMS(Z, Complex<double>)
#undef VEXA_TEST_HEMM_FORMS

// ---- Matrices ------------------------------------------------------------------------------

// A column-major host matrix with random entries in [-1, 1] (both parts for complex).
template <class T>
struct Matrix {
    Matrix(int rows_, int cols_, int ld_ = 0, unsigned seed = 1)
        : rows(rows_), cols(cols_), ld(std::max({1, rows_, ld_})),
          values(basictest::randomVector<T>(std::size_t(ld) * std::max(cols_, 1), seed)) {}
    T& operator()(int i, int j) { return values[i + std::size_t(ld) * j]; }
    const T& operator()(int i, int j) const { return values[i + std::size_t(ld) * j]; }
    T* data() { return values.data(); }
    const T* data() const { return values.data(); }

    int rows, cols, ld;
    std::vector<T> values;
};

// A device copy of a host matrix with the same leading dimension.
template <class T>
class DeviceMatrix {
public:
    explicit DeviceMatrix(const Matrix<T>& host) : ld_(host.ld), array_(host.values) {}
    T* data() const { return array_.get(); }
    int ld() const { return ld_; }
    // The device contents as a host matrix of the given shape.
    Matrix<T> download(int rows, int cols) const {
        Matrix<T> m(rows, cols, ld_);
        m.values = array_.download();
        return m;
    }

private:
    int ld_;
    basictest::DeviceArray<T> array_;
};

// Max-norm of the rows x cols block.
template <class T>
double maxNorm(const Matrix<T>& a, int rows, int cols) {
    // A NaN entry makes the norm NaN, so every bound built on it fails (std::max would drop it).
    double r = 0;
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i) {
            const double v = double(vexa::absValue(a(i, j)));
            if (std::isnan(v)) return v;
            r = std::max(r, v);
        }
    return r;
}

// max |C - Ref| over the rows x cols block, scaled by eps of T, the inner dimension k and
// the size of the terms: a correct product gives a small number (below 10, say).
template <class T>
double scaledError(const Matrix<T>& c, const Matrix<T>& ref, int rows, int cols, int k, double termScale) {
    double diff = 0;
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i) {
            const double d = vexa::absValue(c(i, j) - ref(i, j));
            if (!(d <= diff)) diff = d;  // NaN propagates
        }
    return diff / (double(eps<T>()) * std::max(1, k) * std::max(termScale, std::numeric_limits<double>::min()));
}

// Elements of `after` outside the rows x cols block equal those of `before`.
template <class T>
bool outsideUnchanged(const Matrix<T>& before, const Matrix<T>& after, int rows, int cols) {
    for (int j = 0; j < before.cols; ++j)
        for (int i = 0; i < before.ld; ++i)
            if ((i >= rows || j >= cols) && !(before(i, j) == after(i, j))) return false;
    return true;
}

template <class T>
T sampleAlpha() { return makeElement<T>(0.75, -0.5); }
template <class T>
T sampleBeta() { return makeElement<T>(-1.25, 0.25); }

// Device BLAS calls by routine from its construction on (the library's start-up has
// called the device BLAS before the test begins, so counts are taken as differences).
class CublasCallCount {
public:
    CublasCallCount() : start_(gpusim::control::cublasCalls()) {}
    long operator()(const std::string& routine) const {
        const auto it = start_.find(routine);
        return gpusim::control::cublasCalls(routine) - (it == start_.end() ? 0 : it->second);
    }
    // Calls of every routine that queues work (all but the status query).
    long total() const {
        long n = 0;
        for (const auto& [name, count] : gpusim::control::cublasCalls()) n += count;
        for (const auto& [name, count] : start_) n -= count;
        return n - (*this)("cublasGetError");
    }

private:
    std::map<std::string, long> start_;
};

// cuBLAS routine names of the element type, "cublasSgemm" and the like.
template <class T>
constexpr char precisionLetter() {
    if constexpr (std::is_same_v<T, float>) return 'S';
    else if constexpr (std::is_same_v<T, double>) return 'D';
    else if constexpr (std::is_same_v<T, Complex<float>>) return 'C';
    else return 'Z';
}
template <class T>
std::string cublasName(const char* routine) {
    return std::string("cublas") + precisionLetter<T>() + routine;
}

// A triangular matrix of order n that is well conditioned whatever its diag letter:
// diagonal in [1.5, 2.5], the rest of size at most 1/n (both triangles filled, so that a
// routine reading the wrong triangle shows).
template <class T>
Matrix<T> triangularFixture(int n, int ld, unsigned seed) {
    Matrix<T> a(n, n, ld, seed);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            a(i, j) = i == j ? a(i, j) * Real<T>(0.5) + T(2) : a(i, j) * Real<T>(1.0 / n);
    return a;
}

// ---- Fixture --------------------------------------------------------------------------------

using vexatest::deviceOfCapability;
using vexatest::StartedLibrary;

template <class T>
class TypedStartedLibrary : public StartedLibrary {};

}  // namespace level3test

#endif
