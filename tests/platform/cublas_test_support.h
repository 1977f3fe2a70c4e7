// Shared pieces of the device BLAS tests: a fixture that starts the BLAS on a fresh
// platform, the four element types' entry points under one name each, random data and
// the scaled comparison with the host BLAS.
#ifndef TESTS_PLATFORM_CUBLAS_TEST_SUPPORT_H
#define TESTS_PLATFORM_CUBLAS_TEST_SUPPORT_H

#include "common/WithRoom.h"
#include "cublas.h"
#include "cublas_host_blas.h"
#include "device_array.h"
#include "gpusim_control.h"
#include "gpusim_cublas_control.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <complex>
#include <cstddef>
#include <initializer_list>
#include <limits>
#include <memory>
#include <random>
#include <type_traits>
#include <utility>
#include <vector>

namespace cublastest {

using cfloat = std::complex<float>;
using cdouble = std::complex<double>;
using ElementTypes = ::testing::Types<float, double, cfloat, cdouble>;

template <class T>
struct RealOfT {
    using type = T;
};
template <class R>
struct RealOfT<std::complex<R>> {
    using type = R;
};
template <class T>
using Real = typename RealOfT<T>::type;
template <class T>
constexpr bool isComplex = !std::is_same_v<T, Real<T>>;

// Starts the BLAS on the default platform; every test case runs in a process of its own.
class CublasTest : public ::testing::Test {
protected:
    void SetUp() override {
        gpusim::control::reset();
        gpusim::control::resetCublas();
        ASSERT_EQ(cublasInit(), CUBLAS_STATUS_SUCCESS);
    }
    void TearDown() override {
        cudaThreadSynchronize();
        cublasShutdown();
    }
};
template <class T>
class TypedCublasTest : public CublasTest {};

using testkit::DeviceArray;

// The scalar re + i im of type T (re alone for real types).
template <class T>
T scalarValue(double re, double im) {
    if constexpr (isComplex<T>)
        return T(static_cast<Real<T>>(re), static_cast<Real<T>>(im));
    else
        return static_cast<T>(re);
}

// Random values in [-1, 1] (both parts for complex types), reproducible per seed.
template <class T>
std::vector<T> randomVector(std::size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<Real<T>> dist(-1, 1);
    std::vector<T> v(n);
    for (T& x : v) {
        if constexpr (isComplex<T>)
            x = T(dist(gen), dist(gen));
        else
            x = dist(gen);
    }
    return v;
}

// A triangular matrix that is well conditioned with its own or a unit diagonal: entries
// of order 1/n off the diagonal, diagonal entries near 1.
template <class T>
std::vector<T> triangularMatrix(int n, int ld, unsigned seed) {
    std::vector<T> a = randomVector<T>(static_cast<std::size_t>(ld) * n, seed);
    for (T& x : a) x /= Real<T>(n);
    for (int i = 0; i < n; ++i) a[i + static_cast<std::size_t>(i) * ld] += T(Real<T>(1));
    return a;
}

template <class T>
T nan() {
    return T(std::numeric_limits<Real<T>>::quiet_NaN());
}

// max |a - b| / (max(1, max |b|) * scale * eps): a few units at most when a and b are
// the same computation up to rounding over `scale` terms.
template <class T>
double scaledDifference(const std::vector<T>& a, const std::vector<T>& b, int scale) {
    double diff = 0, norm = 1;
    for (std::size_t i = 0; i < a.size(); ++i) {
        double d = std::abs(a[i] - b[i]);
        if (std::isnan(d)) return std::numeric_limits<double>::infinity();
        diff = std::max(diff, d);
        norm = std::max(norm, static_cast<double>(std::abs(b[i])));
    }
    return diff / (norm * std::max(1, scale) * std::numeric_limits<Real<T>>::epsilon());
}

using vexatest::withRoom;

// Operands of one call, held twice: on the device for the call under test and on the
// host for the same call made to the host BLAS directly.
template <class T>
class Operands {
public:
    explicit Operands(std::vector<std::vector<T>> values) : host_(std::move(values)) {
        for (const auto& v : host_) device_.push_back(std::make_unique<DeviceArray<T>>(v));
    }
    T* d(std::size_t i) const { return device_[i]->get(); }
    T* h(std::size_t i) { return host_[i].data(); }
    std::vector<T> download(std::size_t i) const { return device_[i]->download(); }
    // Every operand (inputs included, which must be left alone) agrees with its host twin
    // up to rounding over `scale` terms.
    void expectMatchesHost(int scale) const {
        for (std::size_t i = 0; i < host_.size(); ++i)
            EXPECT_LE(scaledDifference(device_[i]->download(), host_[i], scale), 4.0) << "operand " << i;
    }

private:
    std::vector<std::vector<T>> host_;
    std::vector<std::unique_ptr<DeviceArray<T>>> device_;
};

// The letter the host BLAS receives for a transposition letter of the device BLAS: for a
// real type the conjugate transpose is the transpose.
template <class T>
char hostLetter(char c) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return (!isComplex<T> && c == 'C') ? 'T' : c;
}

// ---- The interface types from the element types, and back ----------------------------

inline float api(float x) { return x; }
inline double api(double x) { return x; }
inline int api(int x) { return x; }
inline char api(char x) { return x; }
inline cuComplex api(cfloat x) { return make_cuComplex(x.real(), x.imag()); }
inline cuDoubleComplex api(cdouble x) { return make_cuDoubleComplex(x.real(), x.imag()); }
inline float* api(float* p) { return p; }
inline double* api(double* p) { return p; }
inline cuComplex* api(cfloat* p) { return reinterpret_cast<cuComplex*>(p); }
inline cuDoubleComplex* api(cdouble* p) { return reinterpret_cast<cuDoubleComplex*>(p); }
inline float fromApi(float x) { return x; }
inline double fromApi(double x) { return x; }
inline cfloat fromApi(cuComplex x) { return {x.x, x.y}; }
inline cdouble fromApi(cuDoubleComplex x) { return {x.x, x.y}; }

// The entry points of each element type under one name. Hermitian names of a real type
// stand for the symmetric routine; gerc and geru of a real type for ger; realScal of a
// real type for scal.
#define CUBLASTEST_BIND(op, fn) \
    template <class... A>       \
    static auto op(A... a) {    \
        return fn(api(a)...);   \
    }
#define CUBLASTEST_COMMON(P)                 \
    CUBLASTEST_BIND(copy, cublas##P##copy)   \
    CUBLASTEST_BIND(swap, cublas##P##swap)   \
    CUBLASTEST_BIND(axpy, cublas##P##axpy)   \
    CUBLASTEST_BIND(scal, cublas##P##scal)   \
    CUBLASTEST_BIND(gemv, cublas##P##gemv)   \
    CUBLASTEST_BIND(trmv, cublas##P##trmv)   \
    CUBLASTEST_BIND(tbsv, cublas##P##tbsv)   \
    CUBLASTEST_BIND(gemm, cublas##P##gemm)   \
    CUBLASTEST_BIND(symm, cublas##P##symm)   \
    CUBLASTEST_BIND(syrk, cublas##P##syrk)   \
    CUBLASTEST_BIND(syr2k, cublas##P##syr2k) \
    CUBLASTEST_BIND(trmm, cublas##P##trmm)   \
    CUBLASTEST_BIND(trsm, cublas##P##trsm)
#define CUBLASTEST_REAL(P)                     \
    CUBLASTEST_COMMON(P)                       \
    CUBLASTEST_BIND(realScal, cublas##P##scal) \
    CUBLASTEST_BIND(rot, cublas##P##rot)       \
    CUBLASTEST_BIND(dotu, cublas##P##dot)      \
    CUBLASTEST_BIND(dotc, cublas##P##dot)      \
    CUBLASTEST_BIND(hemv, cublas##P##symv)     \
    CUBLASTEST_BIND(geru, cublas##P##ger)      \
    CUBLASTEST_BIND(gerc, cublas##P##ger)      \
    CUBLASTEST_BIND(her2, cublas##P##syr2)     \
    CUBLASTEST_BIND(hemm, cublas##P##symm)     \
    CUBLASTEST_BIND(herk, cublas##P##syrk)     \
    CUBLASTEST_BIND(her2k, cublas##P##syr2k)
#define CUBLASTEST_COMPLEX(P, R)                  \
    CUBLASTEST_COMMON(P)                          \
    CUBLASTEST_BIND(realScal, cublas##P##R##scal) \
    CUBLASTEST_BIND(rot, cublas##P##R##rot)       \
    CUBLASTEST_BIND(dotu, cublas##P##dotu)        \
    CUBLASTEST_BIND(dotc, cublas##P##dotc)        \
    CUBLASTEST_BIND(hemv, cublas##P##hemv)        \
    CUBLASTEST_BIND(geru, cublas##P##geru)        \
    CUBLASTEST_BIND(gerc, cublas##P##gerc)        \
    CUBLASTEST_BIND(her2, cublas##P##her2)        \
    CUBLASTEST_BIND(hemm, cublas##P##hemm)        \
    CUBLASTEST_BIND(herk, cublas##P##herk)        \
    CUBLASTEST_BIND(her2k, cublas##P##her2k)

template <class T>
struct Blas;
template <>
struct Blas<float> {
    CUBLASTEST_REAL(S)
};
template <>
struct Blas<double> {
    CUBLASTEST_REAL(D)
};
template <>
struct Blas<cfloat> {
    CUBLASTEST_COMPLEX(C, s)
};
template <>
struct Blas<cdouble> {
    CUBLASTEST_COMPLEX(Z, d)
};

#undef CUBLASTEST_BIND
#undef CUBLASTEST_COMMON
#undef CUBLASTEST_REAL
#undef CUBLASTEST_COMPLEX

}  // namespace cublastest

#endif
