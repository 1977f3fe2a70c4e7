// The panel of the blocked Hessenberg reduction, on the GPU: reduces NB columns of an
// N-row panel so that column I keeps rows 1..K + I, and returns what the update of the
// rest of the matrix needs (LAPACK 3.0's xLAHRD): the reflector vectors in place, the
// triangular factor T of Q = I - V T V^H and Y = A V T over all N rows.
#ifndef VEXA_EV_LAHRD_H
#define VEXA_EV_LAHRD_H

namespace vexa {

// A points at the panel's first column (device); indices one-based and local to the
// panel. The caller guarantees 1 <= NB, N - K >= NB + 1, lda >= N, ldt >= NB,
// ldy >= N. Only tau(I) crosses to the host, once per column.
template <class T>
void lahrd(int N, int K, int NB, T* A, int lda, T* tau, T* Tm, int ldt, T* Y, int ldy);

}  // namespace vexa

#endif
