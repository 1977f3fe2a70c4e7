/*
 * Copies device data between single elements, strided vectors and matrices, converting between
 * real and complex where the two sides differ. The launchers for single elements start their
 * kernel directly; those for vectors and matrices first return on empty sizes and then launch over
 * a map, one thread per destination element. A complex source loses its imaginary part on the way
 * to real. Source and destination have their own strides or leading dimensions, so a copy can also
 * pack or spread data.
 */
#include "basic/Copy.h"

#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"

#include <cstdint>

using cudalib::Map1D;
using cudalib::Map2D;
using vexa::RealOf;

// ---- Kernels -----------------------------------------------------------------------

template <class T>
void CopySingle_k(const gpusim::Thread&, T* dst, const T* src) {
    *dst = *src;
}

// Only the real part is kept: (3, 4) is stored as 3.
template <class T>
void CopyComplexToReal_k(const gpusim::Thread&, RealOf<T>* dst, const T* src) {
    *dst = vexa::realPart(*src);
}

// A real 3 becomes (3, 0). For a real T both sides have the same type and this is a plain copy.
template <class T>
void CopyRealToComplex_k(const gpusim::Thread&, T* dst, const RealOf<T>* src) {
    *dst = T(*src);
}

template <class Map, class T>
void CopyVector_k(const gpusim::Thread& t, int n, T* x, int incx, const T* y, int incy) {
    // thread i handles x[i * incx]
    const std::int64_t i = Map::index(t);
    if (i >= n) return;
    // With n = 3, incx = 1 and incy = 4, the elements y[0], y[4] and y[8] are packed into x[0] to
    // x[2]. Destination elements between strides keep their values. No order holds between
    // threads, so x and y must not overlap in a way that lets one thread write what another reads.
    x[i * incx] = y[i * incy];
}

template <class Map, class T>
void CopyVectorRealToComplex_k(const gpusim::Thread& t, int n, T* x, int incx, const RealOf<T>* y, int incy) {
    // thread i handles x[i * incx]
    const std::int64_t i = Map::index(t);
    if (i >= n) return;
    // Each increment counts elements of its own array's type: incx steps over T, incy over the
    // real type.
    x[i * incx] = T(y[i * incy]);
}

template <class Map, class T>
void CopyVectorComplexToReal_k(const gpusim::Thread& t, int n, RealOf<T>* x, int incx, const T* y, int incy) {
    // thread i handles x[i * incx]
    const std::int64_t i = Map::index(t);
    if (i >= n) return;
    x[i * incx] = vexa::realPart(y[i * incy]);
}

template <class T>
void CopyMatrix_k(const gpusim::Thread& t, int m, int n, T* A, int lda, const T* B, int ldb) {
    // thread (i, j) handles A(i, j)
    const std::int64_t i = cudalib::Map2DBase::row(t), j = cudalib::Map2DBase::col(t);
    if (i >= m || j >= n) return;
    // Each side uses its own leading dimension. With lda = 2 and ldb = 5, element (1, 2) goes from
    // B offset 11 to A offset 5, and rows of A beyond m are not written.
    A[i + j * lda] = B[i + j * ldb];
}

// ---- Launchers ---------------------------------------------------------------------

template <class T>
void copySingle(T* dst, const T* src) {
    cudalib::launchSingle<&CopySingle_k<T>>(dst, src);
}
// The explicit <float> selects the template. Without it the call would resolve to this same
// overload and recurse without end.
void copySingle(float* dst, const float* src) { copySingle<float>(dst, src); }
void copySingle(double* dst, const double* src) { copySingle<double>(dst, src); }

template <class T>
void copyComplexToReal(RealOf<T>* dst, const T* src) {
    // This also rules out instantiating the template over all element types, which is why its two
    // complex instances are written out separately below.
    static_assert(vexa::isComplex<T>, "the real types take the plain overloads");
    cudalib::launchSingle<&CopyComplexToReal_k<T>>(dst, src);
}
// Real to real needs no conversion, so the single-element copy kernel is reused.
void copyComplexToReal(float* dst, const float* src) { copySingle<float>(dst, src); }
void copyComplexToReal(double* dst, const double* src) { copySingle<double>(dst, src); }

template <class T>
void copyRealToComplex(T* dst, const RealOf<T>* src) {
    cudalib::launchSingle<&CopyRealToComplex_k<T>>(dst, src);
}

template <class T>
void copyVector(int n, T* x, int incx, const T* y, int incy) {
    // An incx of 0 would make all threads write x[0], leaving an unpredictable winner.
    if (n < 1 || incx < 1 || incy < 1) return;
    const Map1D map(n);
    cudalib::launchOnMap<&CopyVector_k<Map1D, T>>(map, n, x, incx, y, incy);
}

template <class T>
void copyVectorRealToComplex(int n, T* x, int incx, const RealOf<T>* y, int incy) {
    if (n < 1 || incx < 1 || incy < 1) return;
    const Map1D map(n);
    cudalib::launchOnMap<&CopyVectorRealToComplex_k<Map1D, T>>(map, n, x, incx, y, incy);
}

template <class T>
void copyVectorComplexToReal(int n, RealOf<T>* x, int incx, const T* y, int incy) {
    if (n < 1 || incx < 1 || incy < 1) return;
    const Map1D map(n);
    cudalib::launchOnMap<&CopyVectorComplexToReal_k<Map1D, T>>(map, n, x, incx, y, incy);
}

template <class T>
void copyMatrix(int m, int n, T* A, int lda, const T* B, int ldb) {
    // The leading dimensions are not tested, so the caller must ensure lda >= m and ldb >= m when
    // there is more than one column.
    if (m < 1 || n < 1) return;
    const Map2D map(m, n);
    cudalib::launchOnMap<&CopyMatrix_k<T>>(map, m, n, A, lda, B, ldb);
}

// ---- Instances and registration ----------------------------------------------------

#define VEXA_COPY_INSTANCES(T)                                                            \
    template void copySingle<T>(T*, const T*);                                            \
    template void copyRealToComplex<T>(T*, const RealOf<T>*);                             \
    template void copyVector<T>(int, T*, int, const T*, int);                             \
    template void copyVectorRealToComplex<T>(int, T*, int, const RealOf<T>*, int);        \
    template void copyVectorComplexToReal<T>(int, RealOf<T>*, int, const T*, int);        \
    template void copyMatrix<T>(int, int, T*, int, const T*, int);
// The header only declares the templates, so other units link against these instances; an element
// type outside the list would fail at link time.
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_COPY_INSTANCES)
#undef VEXA_COPY_INSTANCES
template void copyComplexToReal<vexa::Complex<float>>(float*, const vexa::Complex<float>*);
template void copyComplexToReal<vexa::Complex<double>>(double*, const vexa::Complex<double>*);

namespace {

cudalib::KernelList copyKernels() {
    // The lambda runs with a tag of each element type; the tag's type matters, its value is
    // unused.
    return cudalib::elementTypeKernels([](cudalib::KernelList& list, auto tag) {
        using T = decltype(tag);
        const char* type = cudalib::typeName<T>();
        list.add<&CopySingle_k<T>>("CopySingle_k", {type});
        // This condition mirrors the launcher's static_assert: the complex-to-real kernel for
        // single elements is listed for complex types alone, while its vector counterpart below is
        // listed for real types as well.
        if constexpr (vexa::isComplex<T>) list.add<&CopyComplexToReal_k<T>>("CopyComplexToReal_k", {type});
        list.add<&CopyRealToComplex_k<T>>("CopyRealToComplex_k", {type});
        list.add<&CopyVector_k<Map1D, T>>("CopyVector_k", {"cudalib::Map1D", type});
        list.add<&CopyVectorRealToComplex_k<Map1D, T>>("CopyVectorRealToComplex_k", {"cudalib::Map1D", type});
        list.add<&CopyVectorComplexToReal_k<Map1D, T>>("CopyVectorComplexToReal_k", {"cudalib::Map1D", type});
        // This kernel has no map parameter, so the type is its sole template argument, unlike the
        // vector kernels, whose lists name the map first.
        list.add<&CopyMatrix_k<T>>("CopyMatrix_k", {type});
    });
}

// A namespace-scope object, so the list is built during static initialization, without a call from
// the launchers.
const cudalib::KernelUnit unit("basic/Copy", copyKernels());

}  // namespace
