// Application of Q from a QL factorisation to a device matrix (LAPACK's xORMQL /
// xUNMQL): on the host for at most nb reflectors, otherwise in blocks of nb applied on
// the GPU by LARFB, C staying on the device.
#ifndef VEXA_QR_ORMQL_H
#define VEXA_QR_ORMQL_H

namespace vexa {

// Upper-cases side and trans in place, then raises status 7 with info -1 (side not
// in "LR"), -2 (trans not in "NTC"), -3 (m < 0), -4 (n < 0), -5 (k < 0 or k > nq),
// -7 (lda < max(1, nq)), -10 (ldc < max(1, m)); returns when m or n is 0 (a k of 0 leaves C as it is); then
// -6 (A null), -8 (tau null), -9 (C null). nq is m for side 'L', n for side 'R'.
void ormqlCheckArgs(char& side, char& trans, int m, int n, int k, const void* A, int lda, const void* tau,
                    const void* C, int ldc);

// C (m x n, device) := Q C, Q^H C, C Q or C Q^H (side 'L'/'R', trans 'N' or 'T'/'C';
// Q^T for real types), Q given by the k reflectors in the columns of A (nq x k, device) and tau (device, k scalars).
// Lower-case letters are accepted.
template <class T>
void ormql(char side, char trans, int m, int n, int k, const T* A, int lda, const T* tau, T* C, int ldc);

}  // namespace vexa

#endif
