/*
 * Subtracts one device matrix from another in place, with one thread per element of the m x n
 * index space. SubtractMatrix reduces the two letters to flags and picks one of four kernels,
 * which differ only in the flags they pass to subtractElement. That function does the indexing,
 * the conjugation and the store. The closing unit lists the four kernels for the element types.
 */
#include "basic/Subtract.h"

#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"

#include <cstdint>

// ---- Kernels -----------------------------------------------------------------------

// thread (i, j) of the m x n index space; an operand read transposed is taken at (j, i)
// and, for the complex types, conjugated
template <bool transA, bool transB, class T>
void subtractElement(const gpusim::Thread& t, int m, int n, T* A, int lda, const T* B, int ldb) {
    const std::int64_t i = cudalib::Map2DBase::row(t), j = cudalib::Map2DBase::col(t);
    if (i >= m || j >= n) return;
    // a refers to A's own storage, so the result goes back where the operand was read. With
    // transA, m = 2 and n = 3, A is stored 3 x 2 and thread (1, 2) updates A(2, 1).
    T& a = transA ? A[j + i * lda] : A[i + j * lda];
    const T b = transB ? vexa::conj(B[j + i * ldb]) : B[i + j * ldb];
    // With transA the difference replaces the unconjugated element. For a = 1 + 2i and an
    // untransposed b = 3 + i, the stored value is (1 - 2i) - (3 + i) = -2 - 3i.
    a = (transA ? vexa::conj(a) : a) - b;
}

template <class T>
void SubtractMatrix_NN_k(const gpusim::Thread& t, int m, int n, T* A, int lda, T* B, int ldb) {
    subtractElement<false, false>(t, m, n, A, lda, B, ldb);
}
template <class T>
void SubtractMatrix_NT_k(const gpusim::Thread& t, int m, int n, T* A, int lda, T* B, int ldb) {
    subtractElement<false, true>(t, m, n, A, lda, B, ldb);
}
template <class T>
void SubtractMatrix_TN_k(const gpusim::Thread& t, int m, int n, T* A, int lda, T* B, int ldb) {
    subtractElement<true, false>(t, m, n, A, lda, B, ldb);
}
// Both operands are taken at (j, i), so this is an elementwise difference of two n x m arrays,
// conjugated for complex types.
template <class T>
void SubtractMatrix_TT_k(const gpusim::Thread& t, int m, int n, T* A, int lda, T* B, int ldb) {
    subtractElement<true, true>(t, m, n, A, lda, B, ldb);
}

// ---- Launcher ----------------------------------------------------------------------

template <class T>
void SubtractMatrix(char transA, char transB, int m, int n, T* A, int lda, T* B, int ldb) {
    vexa::assertOneOf(transA, "NTC");
    vexa::assertOneOf(transB, "NTC");
    if (m < 1 || n < 1) return;
    cudalib::Map2D map(m, n);
    map.setBlock(16, 16);
    const bool ta = transA == 'T' || transA == 'C', tb = transB == 'T' || transB == 'C';
    if (ta && tb)
        cudalib::launchOnMap<&SubtractMatrix_TT_k<T>>(map, m, n, A, lda, B, ldb);
    else if (ta)
        cudalib::launchOnMap<&SubtractMatrix_TN_k<T>>(map, m, n, A, lda, B, ldb);
    else if (tb)
        cudalib::launchOnMap<&SubtractMatrix_NT_k<T>>(map, m, n, A, lda, B, ldb);
    else
        cudalib::launchOnMap<&SubtractMatrix_NN_k<T>>(map, m, n, A, lda, B, ldb);
}

// ---- Instances and registration ----------------------------------------------------

#define VEXA_SUBTRACT_INSTANCE(T) template void SubtractMatrix<T>(char, char, int, int, T*, int, T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_SUBTRACT_INSTANCE)
#undef VEXA_SUBTRACT_INSTANCE

namespace {

cudalib::KernelList subtractKernels() {
    return cudalib::elementTypeKernels([](cudalib::KernelList& list, auto tag) {
        using T = decltype(tag);
        // args is an initializer list whose backing array lives as long as args itself, so the
        // four calls below can share it.
        const auto args = {cudalib::typeName<T>()};
        list.add<&SubtractMatrix_NN_k<T>>("SubtractMatrix_NN_k", args);
        list.add<&SubtractMatrix_NT_k<T>>("SubtractMatrix_NT_k", args);
        list.add<&SubtractMatrix_TN_k<T>>("SubtractMatrix_TN_k", args);
        list.add<&SubtractMatrix_TT_k<T>>("SubtractMatrix_TT_k", args);
    });
}

const cudalib::KernelUnit unit("basic/Subtract", subtractKernels());

}  // namespace
