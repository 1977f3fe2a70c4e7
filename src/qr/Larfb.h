// Application of a block reflector H = I - V T V^H (or H^H) to a device matrix, entirely
// on the GPU: the operation of LAPACK's xLARFB for every layout (reflectors stored by
// columns or rows, forward or backward, from the left or the right).
#ifndef VEXA_QR_LARFB_H
#define VEXA_QR_LARFB_H

namespace vexa {

// Upper-cases the four letters in place, then raises status 7 with minus the position
// (as in xLARFB, without the work arguments) of the first bad argument. Nothing past k
// is tested when m, n or k is 0; otherwise k above the order of H (m for side 'L', n for
// 'R') is -7.
void larfbCheckArgs(char* side, char* trans, char* direct, char* storev, int m, int n, int k, const void* V, int ldv,
                    const void* T, int ldt, const void* C, int ldc);

// C (m x n) := op(H) C (side 'L') or C op(H) (side 'R'), op given by trans: 'N' none,
// 'T' or 'C' the transpose (real types) or conjugate transpose (complex types). V is
// q x k (storev 'C') or k x q (storev 'R'), q = m or n by side; only the strict part
// of its unit triangular block and the triangle of T that direct names are read.
// Lower-case letters are accepted. All work is queued on the default stream; a work
// buffer of the calling thread's pool is used. Device BLAS errors stay pending.
template <class T>
void LARFB(char side, char trans, char direct, char storev, int m, int n, int k, const T* V, int ldv, const T* Tm,
           int ldt, T* C, int ldc);

}  // namespace vexa

#endif
