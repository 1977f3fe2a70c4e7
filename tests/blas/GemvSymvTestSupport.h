// Shared pieces of the matrix-vector product tests: an initialised library per test,
// the exported gemv forms as one overload set, the host BLAS products the results are
// compared with, and the error bound of a product.
#ifndef VEXA_TESTS_BLAS_GEMVSYMVTESTSUPPORT_H
#define VEXA_TESTS_BLAS_GEMVSYMVTESTSUPPORT_H

#include "basic/BasicTestSupport.h"
#include "common/WithRoom.h"
#include "hostlapack/HostRoutines.h"

#include "vexa.h"

#include <gpusim_control.h>
#include <gpusim_cublas_control.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace blastest {

using basictest::Complex;
using basictest::Real;
using basictest::DeviceArray;
using basictest::eps;
using basictest::makeElement;
using basictest::randomVector;
using basictest::statusOf;

// The host BLAS's gemv, and symv (real) / hemv (complex), through the bridge's typed
// calls, on roomy copies of the operands.
template <class T>
void hostGemv(char t, int m, int n, T alpha, const T* a, int lda, const T* x, int incx, T beta, T* y, int incy) {
    // Either case of 'N' counts as plain. Any other letter swaps the vector lengths below: with m
    // = 5 and n = 3, 'N' reads 3 elements of x and updates 5 of y, while 'T' or 'C' reads 5 and
    // updates 3.
    const bool plain = t == 'N' || t == 'n';
    // The copy keeps the caller's lda, because that same lda goes to the BLAS call.
    vexatest::RoomyCopy<T> ra(a, vexatest::matrixExtent(m, n, lda), lda);
    // The extents take the signed increment and the last argument its absolute value, while the
    // BLAS receives the sign unchanged, since a negative increment walks the vector from its far
    // end.
    vexatest::RoomyCopy<T> rx(x, vexatest::vectorExtent(plain ? n : m, incx), std::abs(incx));
    vexatest::RoomyCopy<T> ry(y, vexatest::vectorExtent(plain ? m : n, incy), std::abs(incy));
    // Fortran takes every argument by address, and the length of the character argument follows as
    // an extra value at the end.
    vexa::fortran::gemv(vexa::fortran::Tag<T>{}, &t, &m, &n, &alpha, ra.data(), &lda, rx.data(), &incx, &beta,
                        ry.data(), &incy, vexa::fortran::FortranLength(1));
}
template <class T>
void hostSymv(char u, int n, T alpha, const T* a, int lda, const T* x, int incx, T beta, T* y, int incy) {
    vexatest::RoomyCopy<T> ra(a, vexatest::matrixExtent(n, n, lda), lda);
    // A is square, so x and y both have n elements and no letter swaps them.
    vexatest::RoomyCopy<T> rx(x, vexatest::vectorExtent(n, incx), std::abs(incx));
    vexatest::RoomyCopy<T> ry(y, vexatest::vectorExtent(n, incy), std::abs(incy));
    vexa::fortran::symv(vexa::fortran::Tag<T>{}, &u, &n, &alpha, ra.data(), &lda, rx.data(), &incx, &beta, ry.data(),
                        &incy, vexa::fortran::FortranLength(1));
}

// ---- The exported gemv forms ---------------------------------------------------------

inline vexaFloatComplex toPublic(Complex<float> a) { return vexaFloatComplex{a.x, a.y}; }
inline vexaDoubleComplex toPublic(Complex<double> a) { return vexaDoubleComplex{a.x, a.y}; }
// The real overloads return their argument unchanged, so the macro below can wrap each scalar and
// pointer in toPublic whatever the element type.
inline float toPublic(float a) { return a; }
inline double toPublic(double a) { return a; }
// The pointer overloads view the same memory instead of copying it, so results written through y
// land in the caller's array. This relies on Complex and the public struct having the same layout,
// x before y.
inline const vexaFloatComplex* toPublic(const Complex<float>* a) { return reinterpret_cast<const vexaFloatComplex*>(a); }
inline vexaFloatComplex* toPublic(Complex<float>* a) { return reinterpret_cast<vexaFloatComplex*>(a); }
inline const vexaDoubleComplex* toPublic(const Complex<double>* a) { return reinterpret_cast<const vexaDoubleComplex*>(a); }
inline vexaDoubleComplex* toPublic(Complex<double>* a) { return reinterpret_cast<vexaDoubleComplex*>(a); }
inline const float* toPublic(const float* a) { return a; }
inline float* toPublic(float* a) { return a; }
inline const double* toPublic(const double* a) { return a; }
inline double* toPublic(double* a) { return a; }

// P is pasted into the exported names and T selects the overload: (S, float) wraps vexaDeviceSgemv
// and vexaSgemv. Typed tests can then call one name for all four types. hostFormGemv is the
// library's host form under test, whereas hostGemv above computes the reference.
#define VEXA_TEST_GEMV_FORMS(P, T)                                                                                 \
    inline vexaStatus deviceGemv(char t, int m, int n, T alpha, const T* a, int lda, const T* x, int incx, T beta, \
                                 T* y, int incy) {                                                                 \
        return vexaDevice##P##gemv(t, m, n, toPublic(alpha), toPublic(a), lda, toPublic(x), incx, toPublic(beta),  \
                                   toPublic(y), incy);                                                             \
    }                                                                                                              \
    inline vexaStatus hostFormGemv(char t, int m, int n, T alpha, const T* a, int lda, const T* x, int incx,       \
                                   T beta, T* y, int incy) {                                                       \
        return vexa##P##gemv(t, m, n, toPublic(alpha), toPublic(a), lda, toPublic(x), incx, toPublic(beta),        \
                             toPublic(y), incy);                                                                   \
    }
VEXA_TEST_GEMV_FORMS(S, float)
VEXA_TEST_GEMV_FORMS(D, double)
VEXA_TEST_GEMV_FORMS(C, Complex<float>)
VEXA_TEST_GEMV_FORMS(Z, Complex<double>)
#undef VEXA_TEST_GEMV_FORMS

// ---- Names of the paths --------------------------------------------------------------

template <class T> inline const char* letter();
// The primary template has no body, so an element type needs its own specialization here before
// the names below can be built for it.
template <> inline const char* letter<float>() { return "S"; }
template <> inline const char* letter<double>() { return "D"; }
template <> inline const char* letter<Complex<float>>() { return "C"; }
template <> inline const char* letter<Complex<double>>() { return "Z"; }

// "cublasSgemv", "cublasZhemv", ...
template <class T>
std::string deviceBlasName(const char* routine) {
    std::string name = std::string("cublas") + letter<T>() + routine;
    // The complex counterpart of symv here is hemv, so Complex<double> gives "cublasZhemv" and
    // float gives "cublasSsymv". Converting to std::string compares the text rather than two
    // pointers.
    if (vexa::isComplex<T> && std::string(routine) == "symv") name = std::string("cublas") + letter<T>() + "hemv";
    return name;
}
// This is a running count; a test that makes several calls takes the difference between readings
// before and after each one.
template <class T>
long deviceBlasCalls(const char* routine) {
    return gpusim::control::cublasCalls(deviceBlasName<T>(routine));
}

// ---- Error bound ---------------------------------------------------------------------

// Whether every y(i) lies within (k + 4) eps (|alpha| sum_l |a(i, l)| |x(l)| +
// |beta| |y0(i)|) of the host BLAS's value, where `magnitude(i)` gives that sum.
template <class T, class Magnitude>
::testing::AssertionResult withinProductBound(const std::vector<T>& y, const std::vector<T>& reference, int count,
                                              int inc, int k, Magnitude magnitude) {
    for (int i = 0; i < count; ++i) {
        // inc must be the absolute increment, as a negative one would wrap in the unsigned
        // product. With inc = 3, element 2 is at index 6 in both vectors.
        const std::size_t at = std::size_t(i) * inc;
        const double error = vexa::absValue(y[at] - reference[at]);
        // k is the number of terms summed per element; k = 5 allows 9 eps times the magnitude.
        const double bound = (k + 4) * double(eps<T>()) * magnitude(i);
        // Written as a negation so that a NaN error fails too; error > bound would be false for
        // NaN and let it pass.
        if (!(error <= bound))
            return ::testing::AssertionFailure() << "element " << i << ": error " << error << " above " << bound;
    }
    // A count of zero also ends here, without either vector being read.
    return ::testing::AssertionSuccess();
}

// Each test starts from the platform defaults with the library initialised.
class LibraryTest : public ::testing::Test {
protected:
    // The reset comes first so that device properties and counters left by an earlier test do not
    // reach this one. If the assertion fails, the test body is skipped.
    void SetUp() override {
        gpusim::control::reset();
        ASSERT_EQ(vexaInitialize(), vexaNoError);
    }
    // Google Test runs this even after a fatal failure in SetUp or in the test body.
    void TearDown() override { vexaShutdown(); }
};

// Typed suites need a fixture template; T is unused here and reaches the tests as TypeParam.
template <class T>
class TypedLibraryTest : public LibraryTest {};

}  // namespace blastest

#endif
