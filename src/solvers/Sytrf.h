// Symmetric indefinite factorisation A = U D U^T (or A = L D L^T from the lower
// triangle) with Bunch-Kaufman diagonal pivoting
// (sytrf for the four element types, hetrf for the complex ones: the same complex
// symmetric procedure, never conjugating). The arithmetic runs on the host: the driver
// downloads the matrix and the pivots, factors them in panels of 96 columns and uploads
// both again.
#ifndef VEXA_SOLVERS_SYTRF_H
#define VEXA_SOLVERS_SYTRF_H

namespace vexa {

// Panel width of the factorisation, for every element type and device.
constexpr int kSytrfPanelWidth = 96;

// Argument check: upper-cases uplo in place, then uplo not in "UL" -1, n < 0 -2,
// lda < max(1, n) -4; ends for n = 0; then a null ipiv -5 and a null A -3 (status 7).
void checkSytrf(char& uplo, int n, const void* A, int lda, const int* ipiv);

// What one panel call did: kb columns factored, info the column of the first exactly
// zero pivot it met (0 when none).
struct SytrfPanelResult {
    int kb;
    int info;
};

// Factors trailing columns of the leading N x N block of the host matrix A (upper
// triangle) and updates the rest of that block; W is an N x 96 work matrix with leading
// dimension max(1, N). Any other uplo than "U" returns kb = max(1, N) without work.
template <class T>
SytrfPanelResult lasyfUpper(char uplo, int N, T* A, int lda, int* ipiv, T* W);

// Factors leading columns of the trailing N x N host matrix A (lower triangle) and
// updates the rest of it, W as for lasyfUpper; pivots relative to A's first row.
template <class T>
SytrfPanelResult lasyfLower(int N, T* A, int lda, int* ipiv, T* W);

// Drivers on device pointers. A zero pivot is reported as a data error once the complete
// factorisation and the pivots are back on the device: with uplo "U" the largest column
// whose pivot was exactly zero, with "L" the smallest.
template <class T>
void sytrf(char uplo, int n, T* A, int lda, int* ipiv);
template <class T>
void hetrf(char uplo, int n, T* A, int lda, int* ipiv);

}  // namespace vexa

#endif
