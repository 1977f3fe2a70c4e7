/*
 * Writes the constant 0 or 1 into device memory, one thread per element. The vector and matrix
 * launchers return early on empty shapes, build a map from the sizes and start a kernel whose
 * template argument V carries the value. Both forms of SetTriangularMatrix go through setTriangle,
 * which turns the letters into flags and a diagonal value for one shared kernel. The closing unit
 * lists the kernels by V and element type.
 */
#include "basic/Set.h"

#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"
#include "runtime/Tuning.h"

#include <cstdint>

using cudalib::Map1D;
using cudalib::Map2D;

namespace {

// The constant V of T: (V, 0) for the complex types.
template <int V, class T>
constexpr T constant() {
    return T(vexa::RealOf<T>(V));
}

}  // namespace

// ---- Kernels -----------------------------------------------------------------------

template <int V, class T>
void SetSingle_k(const gpusim::Thread&, T* x) {
    *x = constant<V, T>();
}

template <class Map, int V, class T>
void SetVector_k(const gpusim::Thread& t, int n, T* x, int incx) {
    // thread k handles x[k * incx]
    const std::int64_t k = Map::index(t);
    // Threads whose index reaches n write nothing. With n = 3 and incx = 2 the writes go to x[0],
    // x[2] and x[4]; the elements between them keep their values.
    if (k >= n) return;
    x[k * incx] = constant<V, T>();
}

template <class Map, int V, class T>
void SetMatrix_k(const gpusim::Thread& t, int m, int n, T* A, int lda) {
    // thread (i, j) handles A(i, j)
    const std::int64_t i = cudalib::Map2DBase::row(t), j = cudalib::Map2DBase::col(t);
    if (i >= m || j >= n) return;
    // j is 64-bit, so the offset is not computed in int: with lda = 50000, column 50000 starts at
    // 2500000000, past int's range. Rows m to lda - 1 of a column are not written.
    A[i + j * lda] = constant<V, T>();
}

template <int V, class T>
void SetTriangularMatrix_k(const gpusim::Thread& t, bool upper, bool unitDiagonal, int m, int n, T* A, int lda,
                           T diagonalValue) {
    // thread (i, j) handles A(i, j) of the triangle being cleared, or of the diagonal
    const std::int64_t i = cudalib::Map2DBase::row(t), j = cudalib::Map2DBase::col(t);
    if (i >= m || j >= n) return;
    if (i == j) {
        // unitDiagonal only says that the diagonal is to be written; diagonalValue says with what.
        // For 'Z' the flag is set and the value is zero.
        if (unitDiagonal) A[i + j * lda] = diagonalValue;
    } else if (upper ? i > j : i < j) {
        // upper names the triangle that stays, not the one filled: in a 3 x 3 block with upper
        // set, (1, 0), (2, 0) and (2, 1) receive V.
        A[i + j * lda] = constant<V, T>();
    }
}

// ---- Launchers ---------------------------------------------------------------------

template <int V, class T>
void SetSingle(T* x) {
    cudalib::launchSingle<&SetSingle_k<V, T>>(x);
}

template <int V, class T>
void SetVector(int n, T* x, int incx) {
    if (n < 1 || incx < 1) return;
    const Map1D map(n);
    cudalib::launchOnMap<&SetVector_k<Map1D, V, T>>(map, n, x, incx);
}

template <int V, class T>
void SetMatrix(int m, int n, T* A, int lda) {
    if (n < 1 || m < 1 || lda < 1) return;
    const Map2D map(m, n);
    cudalib::launchOnMap<&SetMatrix_k<Map2D, V, T>>(map, m, n, A, lda);
}

namespace {

template <int V, class T>
void setTriangle(char uplo, char diag, int m, int n, T* A, int lda) {
    if (n < 1 || m < 1 || lda < 1) return;
    const bool upper = uplo == 'U';
    // 'U' puts one on the diagonal, 'Z' zero; anything else leaves the diagonal alone
    const bool unitDiagonal = diag == 'U' || diag == 'Z';
    // 'N' also yields zero here, but the kernel does not store it because unitDiagonal is false.
    const T diagonalValue = diag == 'U' ? constant<1, T>() : constant<0, T>();
    vexa::assertOneOf(uplo, "UL");
    vexa::assertOneOf(diag, "UNZ");
    const Map2D map(m, n);
    cudalib::launchOnMap<&SetTriangularMatrix_k<V, T>>(map, upper, unitDiagonal, m, n, A, lda, diagonalValue);
}

}  // namespace

template <int V, class T, std::enable_if_t<V == 0, int>>
void SetTriangularMatrix(char uplo, char diag, int m, int n, T* A, int lda) {
    setTriangle<V, T>(uplo, diag, m, n, A, lda);
}

template <int V, class T, std::enable_if_t<V == 1, int>>
void SetTriangularMatrix(char uplo, int m, int n, T* A, int lda) {
    // The fixed 'U' makes the diagonal one, like the triangle beside it. With uplo 'U' the ones
    // fill the diagonal and everything below it in the block, while the part above keeps its
    // contents.
    setTriangle<V, T>(uplo, 'U', m, n, A, lda);
}

// ---- Instances and registration ----------------------------------------------------

#define VEXA_SET_INSTANCES(T)                                                 \
    template void SetSingle<0, T>(T*);                                        \
    template void SetSingle<1, T>(T*);                                        \
    template void SetVector<0, T>(int, T*, int);                              \
    template void SetVector<1, T>(int, T*, int);                              \
    template void SetMatrix<0, T>(int, int, T*, int);                         \
    template void SetMatrix<1, T>(int, int, T*, int);                         \
    template void SetTriangularMatrix<0, T>(char, char, int, int, T*, int);   \
    template void SetTriangularMatrix<1, T>(char, int, int, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_SET_INSTANCES)
#undef VEXA_SET_INSTANCES

namespace {

template <int V, class T>
void addSetKernels(cudalib::KernelList& list, const char* value) {
    const char* type = cudalib::typeName<T>();
    // The strings follow the template parameter order, so value comes before type; only the vector
    // and matrix kernels have a map argument in front.
    list.add<&SetSingle_k<V, T>>("SetSingle_k", {value, type});
    list.add<&SetVector_k<Map1D, V, T>>("SetVector_k", {"cudalib::Map1D", value, type});
    list.add<&SetMatrix_k<Map2D, V, T>>("SetMatrix_k", {"cudalib::Map2D", value, type});
    list.add<&SetTriangularMatrix_k<V, T>>("SetTriangularMatrix_k", {value, type});
}

cudalib::KernelList setKernels() {
    return cudalib::elementTypeKernels([](cudalib::KernelList& list, auto tag) {
        using T = decltype(tag);
        addSetKernels<0, T>(list, "0");
        addSetKernels<1, T>(list, "1");
    });
}

const cudalib::KernelUnit unit("basic/Set", setKernels());

}  // namespace
