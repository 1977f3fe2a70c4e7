// Pieces of the dense-to-band reduction: the WY form of a factored panel (host), the
// one-sided and two-sided updates with it (GPU), and the copy of the band into LAPACK's
// lower band storage (GPU).
#ifndef VEXA_SYEV_BANDUPDATES_H
#define VEXA_SYEV_BANDUPDATES_H

namespace vexa {

// From the m x k panel P factored by xGEQRF (reflectors below the diagonal) and its k
// factors, builds W and Y (m x k', host) with H(c0) H(c1) ... = I + W Y^H over the
// reflectors whose factor is not zero; returns k'. Only side 'L' builds anything.
template <class T>
int buildPanelWY(char side, int m, int k, const T* P, int ldp, const T* tau, T* W, int ldw, T* Y, int ldy);

// Side 'L': C := (I + Y W^H) C for the m x n matrix C; side 'R': C := C (I + W Y^H).
// W and Y have k columns.
template <class T>
void bandSideUpdate(char side, int m, int n, int k, T* C, int ldc, const T* W, int ldw, const T* Y, int ldy);

// A := Q^H A Q for the m x m symmetric (Hermitian) matrix whose uplo triangle A holds,
// Q = I + W Y^H (W, Y m x k): A + Z Y^H + Y Z^H with Z = A W + 1/2 Y (W^H A W). Z
// (m x k) and Tm (k x k) are work.
template <class T>
void symTwoSidedUpdate(char uplo, int m, int k, T* A, int lda, const T* W, int ldw, const T* Y, int ldy, T* Z, int ldz,
                       T* Tm, int ldt);

// AB(i - j, j) = A(i, j) for j <= i <= min(n - 1, j + kd): the diagonal and kd
// subdiagonals of A in lower band storage. uplo 'U' is not implemented (status 6).
template <class T>
void copyLowerBand(char uplo, int n, int kd, const T* A, int lda, T* AB, int ldab);

}  // namespace vexa

#endif
