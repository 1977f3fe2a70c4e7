/*
 * Conjugates device data in place by negating imaginary parts, over a strided vector, a full
 * matrix or its lower triangle. Each template launcher drops empty sizes, builds a map of the
 * vector or matrix shape and starts a kernel in which one thread owns one element. Calls on real
 * data resolve to the empty overloads instead, so they cost no launch.
 */
#include "basic/Conjugate.h"

#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"

#include <cstdint>

using cudalib::Map1D;
using cudalib::Map2D;

// ---- Kernels -----------------------------------------------------------------------

namespace vexa {

template <class Map, class T>
void ConjugateVector_k(const gpusim::Thread& t, int n, T* x, int incx) {
    // A real T has no member y, so the access must sit in a branch discarded at compile time; the
    // kernel is instantiated for the real types too.
    if constexpr (isComplex<T>) {
        // thread i handles x[i * incx]
        const std::int64_t i = Map::index(t);
        if (i >= n) return;
        // The update is its own inverse, so an element must be visited exactly once: (3, 4)
        // becomes (3, -4), and a second visit would restore it.
        x[i * incx].y = -x[i * incx].y;
    } else {
        (void)t, (void)n, (void)x, (void)incx;
    }
}

template <class Map, class T>
void ConjugateMatrix_k(const gpusim::Thread& t, int m, int n, T* A, int lda) {
    // thread (i, j) handles A(i, j)
    const std::int64_t i = cudalib::Map2DBase::row(t), j = cudalib::Map2DBase::col(t);
    if (i >= m || j >= n) return;
    // Column-major storage: with lda = 5, A(2, 3) lies at offset 2 + 3 * 5 = 17. The product is
    // 64-bit because j is.
    A[i + j * lda].y = -A[i + j * lda].y;
}

template <class Map, class T>
void ConjugateMatrixLower_k(const gpusim::Thread& t, int m, int n, T* A, int lda) {
    // thread (i, j) handles A(i, j) on or below the diagonal
    const std::int64_t i = cudalib::Map2DBase::row(t), j = cudalib::Map2DBase::col(t);
    // The last test skips the strict upper triangle. For m = 2 and n = 3 the threads (0, 0), (1,
    // 0) and (1, 1) go on, and column 2 is left alone.
    if (i >= m || j >= n || i < j) return;
    A[i + j * lda].y = -A[i + j * lda].y;
}

}  // namespace vexa

// ---- Launchers ---------------------------------------------------------------------

template <class T>
void conjugateVector(int n, T* x, int incx) {
    // An increment of 0 would send all threads to x[0], hence the lower bound of 1.
    if (n < 1 || incx < 1) return;
    const Map1D map(n);
    cudalib::launchOnMap<&vexa::ConjugateVector_k<Map1D, T>>(map, n, x, incx);
}
// For arguments of exactly these types, overload resolution prefers a plain function to the
// template. Writing conjugateVector<float> explicitly bypasses this and reaches the launching
// instance.
void conjugateVector(int, float*, int) {}
void conjugateVector(int, double*, int) {}

template <class T>
void conjugateMatrix(int m, int n, T* A, int lda) {
    // lda is only tested against 1 here. The caller must pass at least m when n > 1, or columns
    // overlap and two threads update the same element.
    if (m < 1 || n < 1 || lda < 1) return;
    const Map2D map(m, n);
    cudalib::launchOnMap<&vexa::ConjugateMatrix_k<Map2D, T>>(map, m, n, A, lda);
}
void conjugateMatrix(int, int, float*, int) {}
void conjugateMatrix(int, int, double*, int) {}

template <class T>
void conjugateMatrixLower(int m, int n, T* A, int lda) {
    if (m < 1 || n < 1 || lda < 1) return;
    // The map spans the whole m x n rectangle; the kernel, not the map, selects the triangle.
    const Map2D map(m, n);
    cudalib::launchOnMap<&vexa::ConjugateMatrixLower_k<Map2D, T>>(map, m, n, A, lda);
}
void conjugateMatrixLower(int, int, float*, int) {}
void conjugateMatrixLower(int, int, double*, int) {}

// ---- Instances and registration ----------------------------------------------------

#define VEXA_CONJUGATE_INSTANCE(T) template void conjugateVector<T>(int, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_CONJUGATE_INSTANCE)
#undef VEXA_CONJUGATE_INSTANCE

// The matrix forms exist for the complex types only (of the real type R).
#define VEXA_CONJUGATE_MATRIX_INSTANCE(R)                                          \
    template void conjugateMatrix<vexa::Complex<R>>(int, int, vexa::Complex<R>*, int); \
    template void conjugateMatrixLower<vexa::Complex<R>>(int, int, vexa::Complex<R>*, int);
VEXA_FOR_EACH_REAL_TYPE(VEXA_CONJUGATE_MATRIX_INSTANCE)
#undef VEXA_CONJUGATE_MATRIX_INSTANCE

namespace {

cudalib::KernelList conjugateKernels() {
    return cudalib::elementTypeKernels([](cudalib::KernelList& list, auto tag) {
        using T = decltype(tag);
        const char* type = cudalib::typeName<T>();
        list.add<&vexa::ConjugateVector_k<Map1D, T>>("vexa::ConjugateVector_k", {"cudalib::Map1D", type});
        // The matrix kernels use the member y without a compile-time branch, so naming them for a
        // real type would not compile.
        if constexpr (vexa::isComplex<T>) {
            list.add<&vexa::ConjugateMatrix_k<Map2D, T>>("vexa::ConjugateMatrix_k", {"cudalib::Map2D", type});
            list.add<&vexa::ConjugateMatrixLower_k<Map2D, T>>("vexa::ConjugateMatrixLower_k", {"cudalib::Map2D", type});
        }
    });
}

const cudalib::KernelUnit unit("basic/Conjugate", conjugateKernels());

}  // namespace
