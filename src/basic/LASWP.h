// laswp on a device matrix: the row interchanges k1 .. k2 of a LAPACK pivot vector
// (one-based, read on the host) applied to the n columns of A as LAPACK's xLASWP
// applies them: the pivot of row k is ipiv(k1 + (k - k1) |incx|), and the rows are
// taken in increasing order for incx > 0, in decreasing order for incx < 0 (which
// undoes the interchanges). laswpCol applies them as column interchanges to the n
// rows of A. The pivots travel
// inside the kernel parameters, sixteen per launch, as 32-bit zero-based numbers, so
// no pivot data is copied to the device and every matrix size that fits works.
#ifndef VEXA_BASIC_LASWP_H
#define VEXA_BASIC_LASWP_H

#include <cstdint>

// One launch's pivots: entry t is the zero-based row (column) exchanged with row
// (column) first + t.
struct swstruct {
    static constexpr int capacity = 16;
    std::int32_t entry[capacity];
};

// Raise the argument error of the first failing argument: n < 0 -1; nothing more when
// n is 0; A null -2; lda < 0 (laswpCol: lda < n) -3; k1 < 1 -4; k2 < 0 -5; ipiv null
// -6; incx = 0 -7; a pivot applied below 1 -6.
void laswpCheckArgs(int n, const void* A, int lda, int k1, int k2, const int* ipiv, int incx);
void laswpColCheckArgs(int n, const void* A, int lda, int k1, int k2, const int* ipiv, int incx);

// The rows (laswpCol: columns) that the interchanges k1 .. k2 touch: the larger of k2
// and the largest pivot applied; 0 when k1 > k2. The arguments have passed the check.
int laswpExtent(int k1, int k2, const int* ipiv, int incx);

// ipiv is host memory; the caller may release it as soon as the launcher returns.
template <class T>
void laswp(int n, T* A, int lda, int k1, int k2, const int* ipiv, int incx);
template <class T>
void laswpCol(int n, T* A, int lda, int k1, int k2, const int* ipiv, int incx);

#endif
