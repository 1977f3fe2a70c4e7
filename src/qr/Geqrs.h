// Least squares min ||A X - B|| from the QR factorisation of an m x n device matrix
// (m >= n): B := Q^H B, then R X = B(0:n, :) solved on the GPU.
#ifndef VEXA_QR_GEQRS_H
#define VEXA_QR_GEQRS_H

namespace vexa {

// Raises status 7 with info -1 (m < 0), -2 (n < 0 or n > m), -3 (nrhs < 0), -5 (lda <
// max(1, m)), -8 (ldb < max(1, m)); returns when m, n or nrhs is 0; then -4 (A null),
// -6 (tau null), -7 (B null).
void geqrsCheckArgs(int m, int n, int nrhs, const void* A, int lda, const void* tau, const void* B, int ldb);

// A (m x n) and tau (n) hold the QR factorisation as geqrf leaves it and are only read;
// B (m x nrhs) receives X in its first n rows and the last m - n rows of Q^H B below.
// R is not tested for zeros on its diagonal. All arrays are device memory.
template <class T>
void geqrs(int m, int n, int nrhs, T* A, int lda, T* tau, T* B, int ldb);

}  // namespace vexa

#endif
