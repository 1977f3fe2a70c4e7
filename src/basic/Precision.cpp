#include "basic/Precision.h"

#include "basic/ArgumentChecks.h"
#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"

#include <cstdint>

using cudalib::Map2D;
using cudalib::TriangularMap2D;

// ---- Kernels -----------------------------------------------------------------------

template <class Map, class Src, class Dst>
void PrecisionConvert_k(const gpusim::Thread& t, int m, int n, const Src* A, int lda, Dst* B, int ldb) {
    // thread (i, j) handles B(i, j)
    const std::int64_t i = Map::row(t), j = Map::col(t);
    if (i >= m || j >= n) return;
    B[i + j * ldb] = static_cast<Dst>(A[i + j * lda]);
}

template <class Map, class Src, class Dst>
void PrecisionConvertTriangular_k(const gpusim::Thread& t, bool upper, int n, const Src* A, int lda, Dst* B,
                                  int ldb) {
    // thread (i, j) handles B(i, j) when it lies in the triangle
    const std::int64_t i = Map::row(t), j = Map::col(t);
    if (i >= n || j >= n || (upper ? i > j : i < j)) return;
    B[i + j * ldb] = static_cast<Dst>(A[i + j * lda]);
}

// ---- Checks ------------------------------------------------------------------------

void precisionConvertCheckArgs(int m, int n, const void* A, int lda, const void* B, int ldb) {
    if (m == 0 || n == 0) return;
    vexa::checkNotNegative(m, 1);
    vexa::checkNotNegative(n, 2);
    vexa::checkNotNull(A, 3);
    vexa::checkLeadingDimension(lda, m, 4);
    vexa::checkNotNull(B, 5);
    vexa::checkLeadingDimension(ldb, m, 6);
}

void precisionConvertTriangularCheckArgs(char* uplo, int n, const void* A, int lda, const void* B, int ldb) {
    *uplo = vexa::toUpper(*uplo);
    if (n == 0) return;
    if (!vexa::isOneOf(*uplo, "UL")) vexa::throwArgumentError(-1);
    vexa::checkNotNegative(n, 2);
    vexa::checkNotNull(A, 3);
    vexa::checkLeadingDimension(lda, n, 4);
    vexa::checkNotNull(B, 5);
    vexa::checkLeadingDimension(ldb, n, 6);
}

// ---- Launchers ---------------------------------------------------------------------

template <class Src, class Dst>
void PrecisionConvert(int m, int n, const Src* A, int lda, Dst* B, int ldb) {
    if (m < 1 || n < 1) return;
    const Map2D map(m, n);
    cudalib::launchOnMap<&PrecisionConvert_k<Map2D, Src, Dst>>(map, m, n, A, lda, B, ldb);
}

template <class Src, class Dst>
void PrecisionConvertChecked(int m, int n, const Src* A, int lda, Dst* B, int ldb) {
    precisionConvertCheckArgs(m, n, A, lda, B, ldb);
    PrecisionConvert(m, n, A, lda, B, ldb);
}

template <class Src, class Dst>
void PrecisionConvertTriangular(char uplo, int n, const Src* A, int lda, Dst* B, int ldb) {
    if (n < 1) return;
    vexa::assertOneOf(uplo, "UL");
    const TriangularMap2D map(n, n);
    cudalib::launchOnMap<&PrecisionConvertTriangular_k<TriangularMap2D, Src, Dst>>(map, uplo == 'U', n, A, lda, B,
                                                                                     ldb);
}

template <class Src, class Dst>
void PrecisionConvertTriangularChecked(char uplo, int n, const Src* A, int lda, Dst* B, int ldb) {
    precisionConvertTriangularCheckArgs(&uplo, n, A, lda, B, ldb);
    PrecisionConvertTriangular(uplo, n, A, lda, B, ldb);
}

// ---- Instances and registration ----------------------------------------------------

#define VEXA_PRECISION_INSTANCES(T)                                                                          \
    template void PrecisionConvert<T, vexa::OtherPrecision<T>::type>(int, int, const T*, int,                 \
                                                                     vexa::OtherPrecision<T>::type*, int);    \
    template void PrecisionConvertChecked<T, vexa::OtherPrecision<T>::type>(                                  \
        int, int, const T*, int, vexa::OtherPrecision<T>::type*, int);                                        \
    template void PrecisionConvertTriangular<T, vexa::OtherPrecision<T>::type>(                               \
        char, int, const T*, int, vexa::OtherPrecision<T>::type*, int);                                       \
    template void PrecisionConvertTriangularChecked<T, vexa::OtherPrecision<T>::type>(                        \
        char, int, const T*, int, vexa::OtherPrecision<T>::type*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_PRECISION_INSTANCES)
#undef VEXA_PRECISION_INSTANCES

namespace {

cudalib::KernelList precisionKernels() {
    return cudalib::elementTypeKernels([](cudalib::KernelList& list, auto tag) {
        using Src = decltype(tag);
        using Dst = typename vexa::OtherPrecision<Src>::type;
        const char* src = cudalib::typeName<Src>();
        const char* dst = cudalib::typeName<Dst>();
        list.add<&PrecisionConvert_k<Map2D, Src, Dst>>("PrecisionConvert_k", {"cudalib::Map2D", src, dst});
        list.add<&PrecisionConvertTriangular_k<TriangularMap2D, Src, Dst>>(
            "PrecisionConvertTriangular_k", {"cudalib::TriangularMap2D", src, dst});
    });
}

const cudalib::KernelUnit unit("basic/Precision", precisionKernels());

}  // namespace
