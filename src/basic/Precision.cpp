/*
 * Copies a full matrix or one triangle into a matrix of the other precision, optionally recording
 * values too large for the destination. Each form has an unchecked launcher and a checked one that
 * validates the arguments and then calls the first. Both kernels share one element conversion, and
 * the overflow flag is the only location that several threads may write.
 */
#include "basic/Precision.h"

#include "basic/ArgumentChecks.h"
#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"

#include <cmath>
#include <cstdint>
#include <limits>

using cudalib::Map2D;
using cudalib::TriangularMap2D;

// ---- Kernels -----------------------------------------------------------------------

namespace {

// Whether a part of a lies beyond the largest finite value of Dst (infinities included,
// NaN not), as xLAG2S tests it.
template <class Dst, class Src>
bool beyondRange(const Src& a) {
    using R = vexa::RealOf<Dst>;
    // The comparison is made in double for both directions. For a float destination 1e39 exceeds
    // about 3.4028e38 and counts; for a double destination only an infinity can. A NaN fails both
    // comparisons and so is not reported.
    const double largest = double(std::numeric_limits<R>::max());
    return std::fabs(double(vexa::realPart(a))) > largest || std::fabs(double(vexa::imagPart(a))) > largest;
}

// B(i, j) = A(i, j) converted; a narrowing out of range sets *overflow when asked.
template <class Src, class Dst>
void convertElement(const Src& a, Dst& b, int* overflow) {
    // Threads only ever store 1, so their order does not matter. Nothing here stores 0: the flag
    // must be cleared before the launch if its result is to describe this conversion alone. It is
    // written by the kernel, so it has to be memory the device can reach.
    if (overflow != nullptr && beyondRange<Dst>(a)) *overflow = 1;
    // The element is stored even when it was flagged, so an overflow does not leave gaps in B.
    b = static_cast<Dst>(a);
}

}  // namespace

template <class Map, class Src, class Dst>
void PrecisionConvert_k(const gpusim::Thread& t, int m, int n, const Src* A, int lda, Dst* B, int ldb,
                        int* overflow) {
    // thread (i, j) handles B(i, j)
    const std::int64_t i = Map::row(t), j = Map::col(t);
    if (i >= m || j >= n) return;
    convertElement(A[i + j * lda], B[i + j * ldb], overflow);
}

template <class Map, class Src, class Dst>
void PrecisionConvertTriangular_k(const gpusim::Thread& t, bool upper, int n, const Src* A, int lda, Dst* B,
                                  int ldb, int* overflow) {
    // thread (i, j) handles B(i, j) when it lies in the triangle
    const std::int64_t i = Map::row(t), j = Map::col(t);
    // The diagonal belongs to both triangles. For n = 3 and upper, (0, 2) and (1, 1) are converted
    // while B(2, 0) keeps its old value.
    if (i >= n || j >= n || (upper ? i > j : i < j)) return;
    convertElement(A[i + j * lda], B[i + j * ldb], overflow);
}

// ---- Checks ------------------------------------------------------------------------

void precisionConvertCheckArgs(int m, int n, const void* A, int lda, const void* B, int ldb) {
    // Emptiness is decided before the signs, so m = 0 with n = -3 raises nothing, and null
    // pointers pass as well.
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
    // The letter is already upper-cased at this point, but with n = 0 it is not tested, so any
    // letter is accepted.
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
void PrecisionConvert(int m, int n, const Src* A, int lda, Dst* B, int ldb, int* overflow) {
    // Sizes below 1 end quietly here; a negative size becomes an error only through the checked
    // form.
    if (m < 1 || n < 1) return;
    const Map2D map(m, n);
    cudalib::launchOnMap<&PrecisionConvert_k<Map2D, Src, Dst>>(map, m, n, A, lda, B, ldb, overflow);
}

template <class Src, class Dst>
void PrecisionConvertChecked(int m, int n, const Src* A, int lda, Dst* B, int ldb, int* overflow) {
    precisionConvertCheckArgs(m, n, A, lda, B, ldb);
    PrecisionConvert(m, n, A, lda, B, ldb, overflow);
}

template <class Src, class Dst>
void PrecisionConvertTriangular(char uplo, int n, const Src* A, int lda, Dst* B, int ldb, int* overflow) {
    if (n < 1) return;
    // The letter must arrive in upper case: the launch compares it with 'U' alone, and anything
    // else selects the lower triangle.
    vexa::assertOneOf(uplo, "UL");
    const TriangularMap2D map(n, n);
    cudalib::launchOnMap<&PrecisionConvertTriangular_k<TriangularMap2D, Src, Dst>>(map, uplo == 'U', n, A, lda, B,
                                                                                     ldb, overflow);
}

template <class Src, class Dst>
void PrecisionConvertTriangularChecked(char uplo, int n, const Src* A, int lda, Dst* B, int ldb, int* overflow) {
    // The check upper-cases this function's own copy of uplo through the pointer, and that copy is
    // what the unchecked launcher needs next.
    precisionConvertTriangularCheckArgs(&uplo, n, A, lda, B, ldb);
    PrecisionConvertTriangular(uplo, n, A, lda, B, ldb, overflow);
}

// ---- Instances and registration ----------------------------------------------------

#define VEXA_PRECISION_INSTANCES(T)                                                                          \
    template void PrecisionConvert<T, vexa::OtherPrecision<T>::type>(int, int, const T*, int,                 \
                                                                     vexa::OtherPrecision<T>::type*, int, int*); \
    template void PrecisionConvertChecked<T, vexa::OtherPrecision<T>::type>(                                  \
        int, int, const T*, int, vexa::OtherPrecision<T>::type*, int, int*);                                  \
    template void PrecisionConvertTriangular<T, vexa::OtherPrecision<T>::type>(                               \
        char, int, const T*, int, vexa::OtherPrecision<T>::type*, int, int*);                                 \
    template void PrecisionConvertTriangularChecked<T, vexa::OtherPrecision<T>::type>(                        \
        char, int, const T*, int, vexa::OtherPrecision<T>::type*, int, int*);
// Each element type serves once as the source, and vexa::OtherPrecision supplies its destination,
// so callers can link only against these pairs.
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_PRECISION_INSTANCES)
#undef VEXA_PRECISION_INSTANCES

namespace {

cudalib::KernelList precisionKernels() {
    return cudalib::elementTypeKernels([](cudalib::KernelList& list, auto tag) {
        using Src = decltype(tag);
        using Dst = typename vexa::OtherPrecision<Src>::type;
        const char* src = cudalib::typeName<Src>();
        const char* dst = cudalib::typeName<Dst>();
        // The map types named here are the ones the launchers instantiate the kernels with;
        // changing a launcher's map means changing its entry too.
        list.add<&PrecisionConvert_k<Map2D, Src, Dst>>("PrecisionConvert_k", {"cudalib::Map2D", src, dst});
        list.add<&PrecisionConvertTriangular_k<TriangularMap2D, Src, Dst>>(
            "PrecisionConvertTriangular_k", {"cudalib::TriangularMap2D", src, dst});
    });
}

const cudalib::KernelUnit unit("basic/Precision", precisionKernels());

}  // namespace
