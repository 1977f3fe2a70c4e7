/*
 * Forms a scaled sum of two device matrices, one thread per element. The launcher turns the two
 * letters into one of four kernels, which all pass through the same element routine with the
 * transpositions fixed as template flags. Sizes m and n describe the sum as op(B) is laid out, so
 * in the transposed A and C form those two matrices are stored as n x m.
 */
#include "basic/MADD.h"

#include "cudalib/KernelLaunch.h"
#include "cudalib/LaunchMaps.h"
#include "runtime/Tuning.h"

#include <cstdint>

// ---- Kernels -----------------------------------------------------------------------

// thread (i, j) stands for element (i, j) of op(B), an m x n matrix; A and C are read
// and written at (i, j) or, transposed, at (j, i)
template <bool transAC, bool transB, class T, class R>
void maddElement(const gpusim::Thread& t, int m, int n, R alpha, const T* A, int lda, R beta, const T* B, int ldb,
                 T* C, int ldc) {
    // The 64-bit indices carry the offset products into 64 bits: column 70000 with lda 40000 gives
    // 2.8e9, past the range of int.
    const std::int64_t i = cudalib::Map2DBase::row(t), j = cudalib::Map2DBase::col(t);
    if (i >= m || j >= n) return;
    // Both operands are loaded before the store, so C may share storage with an operand read at
    // the position being written. If the two flags differ, B is read at the mirrored position, and
    // a C overlapping B could be overwritten before another thread has read it.
    const T a = transAC ? A[j + i * lda] : A[i + j * lda];
    const T b = transB ? B[j + i * ldb] : B[i + j * ldb];
    (transAC ? C[j + i * ldc] : C[i + j * ldc]) = a * alpha + b * beta;
}

template <class T, class R>
void MADD_NN_k(const gpusim::Thread& t, int m, int n, R alpha, const T* A, int lda, R beta, const T* B, int ldb, T* C,
               int ldc) {
    maddElement<false, false>(t, m, n, alpha, A, lda, beta, B, ldb, C, ldc);
}
template <class T, class R>
void MADD_NT_k(const gpusim::Thread& t, int m, int n, R alpha, const T* A, int lda, R beta, const T* B, int ldb, T* C,
               int ldc) {
    maddElement<false, true>(t, m, n, alpha, A, lda, beta, B, ldb, C, ldc);
}
// Element (2, 5) reads A[5 + 2 * lda] and B[2 + 5 * ldb] and writes C[5 + 2 * ldc].
template <class T, class R>
void MADD_TN_k(const gpusim::Thread& t, int m, int n, R alpha, const T* A, int lda, R beta, const T* B, int ldb, T* C,
               int ldc) {
    maddElement<true, false>(t, m, n, alpha, A, lda, beta, B, ldb, C, ldc);
}
template <class T, class R>
void MADD_TT_k(const gpusim::Thread& t, int m, int n, R alpha, const T* A, int lda, R beta, const T* B, int ldb, T* C,
               int ldc) {
    maddElement<true, true>(t, m, n, alpha, A, lda, beta, B, ldb, C, ldc);
}

// ---- Launcher ----------------------------------------------------------------------

template <class T>
void MADD(char transa, char transb, int m, int n, vexa::RealOf<T> alpha, const T* A, int lda, vexa::RealOf<T> beta,
          const T* B, int ldb, T* C, int ldc) {
    using R = vexa::RealOf<T>;
    vexa::assertOneOf(transa, "NTC");
    vexa::assertOneOf(transb, "NTC");
    if (m < 1 || n < 1) return;
    cudalib::Map2D map(m, n);
    // The block shape has to be set before the launch, which takes its layout from the map.
    map.setBlock(16, 16);
    // For example, 'T' with 'N' sets only ta and picks MADD_TN_k.
    const bool ta = transa == 'T', tb = transb == 'T';
    if (ta && tb)
        cudalib::launchOnMap<&MADD_TT_k<T, R>>(map, m, n, alpha, A, lda, beta, B, ldb, C, ldc);
    else if (ta)
        cudalib::launchOnMap<&MADD_TN_k<T, R>>(map, m, n, alpha, A, lda, beta, B, ldb, C, ldc);
    else if (tb)
        cudalib::launchOnMap<&MADD_NT_k<T, R>>(map, m, n, alpha, A, lda, beta, B, ldb, C, ldc);
    else
        cudalib::launchOnMap<&MADD_NN_k<T, R>>(map, m, n, alpha, A, lda, beta, B, ldb, C, ldc);
}

// ---- Instances and registration ----------------------------------------------------

#define VEXA_MADD_INSTANCE(T)                                                                                  \
    template void MADD<T>(char, char, int, int, vexa::RealOf<T>, const T*, int, vexa::RealOf<T>, const T*, int, \
                          T*, int);
VEXA_FOR_EACH_ELEMENT_TYPE(VEXA_MADD_INSTANCE)
#undef VEXA_MADD_INSTANCE

namespace {

cudalib::KernelList maddKernels() {
    return cudalib::elementTypeKernels([](cudalib::KernelList& list, auto tag) {
        using T = decltype(tag);
        using R = vexa::RealOf<T>;
        // Names follow the order of the kernels' template parameters, T then R; for a complex T
        // they differ.
        const auto args = {cudalib::typeName<T>(), cudalib::typeName<R>()};
        list.add<&MADD_NN_k<T, R>>("MADD_NN_k", args);
        list.add<&MADD_NT_k<T, R>>("MADD_NT_k", args);
        list.add<&MADD_TN_k<T, R>>("MADD_TN_k", args);
        list.add<&MADD_TT_k<T, R>>("MADD_TT_k", args);
    });
}

const cudalib::KernelUnit unit("basic/MADD", maddKernels());

}  // namespace
