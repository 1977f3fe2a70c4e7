/*
 * Applies n independent plane rotations, each to both sides of its own 2 x 2 symmetric or
 * Hermitian matrix, whose entries lie in the strided device vectors x, y and z. LAR2V checks its
 * arguments, returns if n is 0 and otherwise launches one kernel. Thread i loads rotation i from c
 * and s and updates its matrix through rotateSymmetric or rotateHermitian, chosen at compile time
 * by the element type.
 */
#include "basic/lar2v.h"

#include "basic/ArgumentChecks.h"
#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"

#include <cstdint>

using vexa::Complex;
using vexa::RealOf;

// ---- Kernels -----------------------------------------------------------------------

namespace {

// Rotation i applied to (x z; z y) from both sides, real arithmetic.
template <class R>
void rotateSymmetric(R& x, R& y, R& z, R c, R s) {
    // The old entries are copied first because x and y are overwritten before z is computed.
    const R xi = x, yi = y, zi = z;
    const R t1 = s * zi, t2 = c * zi;
    // With G = (c s; -s c), the first row of G times the matrix is (t5, t4) and the second is (t3,
    // t6); multiplying by G's transpose gives the results. For c = 0, s = 1 and (x, y, z) = (1, 2,
    // 3), t3 = -1, t4 = 2 and t5 = 3, so the result is (2, 1, -3).
    const R t3 = t2 - s * xi, t4 = t2 + s * yi;
    const R t5 = c * xi + t1, t6 = c * yi - t1;
    x = c * t5 + s * t4;
    y = c * t6 - s * t3;
    z = c * t4 - s * t5;
}

// The same for (x z; conj(z) y) with real x and y and a complex sine.
template <class R>
void rotateHermitian(Complex<R>& x, Complex<R>& y, Complex<R>& z, R c, Complex<R> s) {
    // Only the real parts of x and y are read, and both are stored back with a zero imaginary
    // part, which keeps the diagonal real.
    const R xi = x.x, yi = y.x;
    const Complex<R> zi = z;
    const R t1r = s.x * zi.x - s.y * zi.y;
    const R t1i = s.x * zi.y + s.y * zi.x;
    const Complex<R> t2 = c * zi;
    const Complex<R> t3 = t2 - vexa::conj(s) * xi;
    const Complex<R> t4 = vexa::conj(t2) + s * yi;
    const R t5 = c * xi + t1r, t6 = c * yi - t1r;
    x = Complex<R>(c * t5 + (s.x * t4.x + s.y * t4.y), R(0));
    y = Complex<R>(c * t6 - (s.x * t3.x - s.y * t3.y), R(0));
    z = c * t3 + vexa::conj(s) * Complex<R>(t6, t1i);
}

}  // namespace

// R is the real type for complex T and T itself otherwise.
template <class T, class R = T>
void LAR2V_k(const gpusim::Thread& t, int n, T* x, T* y, T* z, int incx, R* c, T* s, int incc) {
    // thread i applies rotation i
    const std::int64_t i = cudalib::Map1DBase::index(t);
    if (i >= n) return;
    const std::int64_t ix = i * incx, ic = i * incc;
    if constexpr (vexa::isComplex<T>)
        rotateHermitian(x[ix], y[ix], z[ix], c[ic], s[ic]);
    else
        rotateSymmetric(x[ix], y[ix], z[ix], c[ic], s[ic]);
}

template <class T>
using Lar2vKernel = void (*)(const gpusim::Thread&, int, T*, T*, T*, int, RealOf<T>*, T*, int);
// Launcher and registration both name the kernel through this constant, so they refer to the same
// instantiation.
template <class T>
constexpr Lar2vKernel<T> lar2vKernel = &LAR2V_k<T, RealOf<T>>;

// ---- Check and launcher ------------------------------------------------------------

void lar2vCheckArgs(int n, const void* x, const void* y, const void* z, int incx, const void* c, const void* s,
                    int incc) {
    vexa::checkNotNegative(n, 1);
    vexa::checkNotNull(x, 2);
    vexa::checkNotNull(y, 3);
    vexa::checkNotNull(z, 4);
    if (incx < 1) vexa::throwArgumentError(-5);
    vexa::checkNotNull(c, 6);
    vexa::checkNotNull(s, 7);
    if (incc < 1) vexa::throwArgumentError(-8);
}

template <class T>
void LAR2V(int n, T* x, T* y, T* z, int incx, RealOf<T>* c, T* s, int incc) {
    lar2vCheckArgs(n, x, y, z, incx, c, s, incc);
    // The checks come before this return, so pointers and strides are tested even for an empty
    // call.
    if (n == 0) return;
    const cudalib::Map1D map(n);
    cudalib::launchOnMap<lar2vKernel<T>>(map, n, x, y, z, incx, c, s, incc);
}

// ---- Instances and registration ----------------------------------------------------

#define VEXA_LAR2V_INSTANCE(T) template void LAR2V<T>(int, T*, T*, T*, int, RealOf<T>*, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_LAR2V_INSTANCE)
#undef VEXA_LAR2V_INSTANCE

namespace {

cudalib::KernelList lar2vKernels() {
    return cudalib::elementTypeKernels([](cudalib::KernelList& list, auto tag) {
        using T = decltype(tag);
        // LAR2V_k<float>, LAR2V_k<vexa::Complex<float>, float>
        if constexpr (vexa::isComplex<T>)
            list.add<lar2vKernel<T>>("LAR2V_k", {cudalib::typeName<T>(), cudalib::typeName<RealOf<T>>()});
        else
            list.add<lar2vKernel<T>>("LAR2V_k", {cudalib::typeName<T>()});
    });
}

const cudalib::KernelUnit unit("basic/lar2v", lar2vKernels());

}  // namespace
