// What every exported BLAS function shares, over the common entry frame
// (runtime/EntryFrame.h): the element type behind each type of the C interface, the
// conversion of the caller's scalars and array pointers, the staging mode of an output
// scaled by beta, and the list of precisions the exports are written for.
//
// A routine's entry points, in its <Routine>EntryPoints.cpp:
//
//     template <class T>
//     vexaStatus deviceGemm(char transa, ..., T alpha, const T* a, int lda, ...) {
//         return deviceEntry<T>([&] { gemm<T>(transa, ..., alpha, a, lda, ...); });
//     }
//
//     template <class T>
//     vexaStatus hostGemm(char transa, ..., T alpha, const T* a, int lda, ...) {
//         return hostEntry<T>([&](Staging& staging) {
//             gemmCheckArgs(transa, ...);                    // upper-cases the letters
//             const auto dA = staging.matrix(rows, cols, a, lda, Read);
//             ...
//             const auto dC = staging.matrix(m, n, c, ldc, outputMode(beta));
//             return deviceGemm<T>(transa, ..., dA.data, dA.ld, ...);
//         });
//     }
//
//     // VEXA_GEMM_EXPORTS(P, T, Public): the two exports of one precision.
//     vexaStatus vexaDevice##P##gemm(char transa, ..., Public alpha, const Public* a, ...) {
//         return vexa::deviceGemm<T>(transa, ..., vexa::fromPublic(alpha), vexa::fromPublic(a), ...);
//     }
//     vexaStatus vexa##P##gemm(...) { return vexa::hostGemm<T>(...); }
//     VEXA_BLAS_PRECISIONS(VEXA_GEMM_EXPORTS)
//
// The declarations in vexa.h give the exports C linkage and default visibility.
#ifndef VEXA_BLAS_BLASENTRY_H
#define VEXA_BLAS_BLASENTRY_H

#include "runtime/EntryFrame.h"
#include "runtime/Management.h"
#include "runtime/Types.h"
#include "vexa.h"

namespace vexa {

// The library's element type behind a type of the C interface.
template <class Public>
struct ElementOfPublic { using type = Public; };  // float, double
template <>
struct ElementOfPublic<vexaFloatComplex> { using type = Complex<float>; };
template <>
struct ElementOfPublic<vexaDoubleComplex> { using type = Complex<double>; };
template <class Public>
using ElementOf = typename ElementOfPublic<Public>::type;

static_assert(sizeof(vexaFloatComplex) == sizeof(Complex<float>), "public single complex layout");
static_assert(sizeof(vexaDoubleComplex) == sizeof(Complex<double>), "public double complex layout");

// A scalar of the C interface as an element value.
inline float fromPublic(float a) { return a; }
inline double fromPublic(double a) { return a; }
inline Complex<float> fromPublic(vexaFloatComplex a) { return Complex<float>(a.re, a.im); }
inline Complex<double> fromPublic(vexaDoubleComplex a) { return Complex<double>(a.re, a.im); }

// An array of the C interface (host or device memory) as an element pointer at the
// same address; null stays null.
template <class Public>
ElementOf<Public>* fromPublic(Public* a) {
    return castDevicePointer<ElementOf<Public>>(a);
}
template <class Public>
const ElementOf<Public>* fromPublic(const Public* a) {
    return castDevicePointer<ElementOf<Public>>(a);
}

// How a host form stages an output C := ... + beta C: with beta exactly zero (-0.0
// included; both parts for complex) the old C is never read, so it is not uploaded.
template <class T>
StagingMode outputMode(const T& beta) {
    return beta == T(0) ? Write : ReadWrite;
}

}  // namespace vexa

// Expands MACRO(P, T, Public) for the precisions of an export: the letter, the element
// type and the type of the C interface.
#define VEXA_BLAS_COMPLEX_PRECISIONS(MACRO)                  \
    MACRO(C, vexa::Complex<float>, vexaFloatComplex)         \
    MACRO(Z, vexa::Complex<double>, vexaDoubleComplex)
#define VEXA_BLAS_PRECISIONS(MACRO) \
    MACRO(S, float, float)          \
    MACRO(D, double, double)        \
    VEXA_BLAS_COMPLEX_PRECISIONS(MACRO)

#endif
