// Application of one elementary reflector H = I - tau v v^H to a device matrix through
// the device BLAS, and the shape rule for the matrix V of a block reflector.
#ifndef VEXA_BASIC_LARF_H
#define VEXA_BASIC_LARF_H

#include "runtime/Types.h"

// C := H C for side 'L', C := C H for any other side letter (the letter is
// upper-cased, not tested). v has m (side 'L') or n elements at stride incv, used as
// stored; tau is a host value, and tau = 0 returns at once. One matrix-vector product
// and one rank-1 update are queued, with a work vector from the calling thread's
// buffer pool; nothing is tested, and device BLAS errors stay pending for the caller's
// closing check. A negative work count raises std::runtime_error from the pool.
template <class T>
void LARF(char side, int m, int n, T* v, int incv, T tau, T* C, int ldc);

// For a block reflector of k reflectors applied from `side` ('L' or 'R') to an m x n
// matrix, stored by `storev` ('C' columnwise or 'R' rowwise; both letters upper case and
// already tested): *ldv = the least leading dimension of V (max(1, m) or max(1, n)
// columnwise, k rowwise) and *cols = its number of columns (k columnwise, m or n
// rowwise).
void larfbVDims(int* ldv, int* cols, char side, char storev, int m, int n, int k);

#endif
