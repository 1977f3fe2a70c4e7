// The one blocked scheme behind the application of Q from an LQ, QL or RQ factorisation:
// at most nb reflectors are applied on the host, more in blocks of nb whose T is formed
// on the host and which LARFB applies to C on the GPU, in the block order of the
// blocked LAPACK routines.
#ifndef VEXA_QR_QAPPLICATION_H
#define VEXA_QR_QAPPLICATION_H

namespace vexa {
namespace qr {

// Where a factorisation keeps its reflectors: in rows (LQ, RQ) or columns (QL), and
// whether each vector ends at its unit element (LQ: starts there) or begins at the
// matrix's first row or column and ends at its unit element (QL, RQ).
struct ReflectorLayout {
    bool rowwise;
    bool backward;
};

// The tests of the Q application routines, side and trans upper-cased in place first:
// -1 (side), -2 (trans), -3 (m < 0), -4 (n < 0), -5 (k < 0 or k > nq), -7 (lda below
// max(1, k) for row-wise reflectors, max(1, nq) otherwise), -10 (ldc < max(1, m)); the
// check ends when m or n is 0, or k is 0 and kEnds; then -6 (A null), -8 (tau null),
// -9 (C null).
void qApplicationCheckArgs(ReflectorLayout layout, bool kEnds, char& side, char& trans, int m, int n, int k,
                           const void* A, int lda, const void* tau, const void* C, int ldc);

// The host routine that applies Q for at most nb reflectors.
template <class T>
using HostQApplication = void (*)(char side, char trans, int m, int n, int k, const T* A, int lda, const T* tau, T* C,
                                  int ldc);

// C (m x n, device) := op(Q) C or C op(Q), Q given by the k reflectors in A (device, k x nq
// row-wise or nq x k column-wise) and tau (device). side and trans are upper case and
// already checked; m, n > 0.
template <class T>
void applyQ(ReflectorLayout layout, int nb, HostQApplication<T> hostApply, char side, char trans, int m, int n, int k,
            const T* A, int lda, const T* tau, T* C, int ldc);

}  // namespace qr
}  // namespace vexa

#endif
