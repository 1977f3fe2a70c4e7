// lasr on a device matrix for the pivot 'V': a sequence of plane rotations in the
// planes of neighbouring rows (side 'L', A := P A) or columns (side 'R', A := A P^T),
// applied forward ('F', rotation 0 first) or backward ('B', the last rotation first).
// Rotation k with cosine c[k] and sine s[k] (real, unit stride) maps the pair (a, b) of
// rows (columns) k and k+1 to (c a + s b, c b - s a). One launch applies the whole
// sequence; the pivots 'T' and 'B' pass the check and change nothing.
#ifndef VEXA_BASIC_LASR_H
#define VEXA_BASIC_LASR_H

#include "runtime/Types.h"

// Upper-cases the three letters in place, then raises the argument error of the first
// failing argument: side not in "LR" -1; pivot not in "VTB" -2; direct not in "FB" -3.
// It accepts at once when m or n is 0 or 1, except where a launch would still apply
// rotations or size its grid from a negative count (side 'L' with n = 1 and m >= 2 or
// with m = 1 and n < 0; side 'R' with m = 1 and n >= 2 or with n = 1 and m < 0); then
// m < 0 -4; n < 0 -5; c, s, A null -6, -7, -8; lda < max(1, m) -9.
void lasrCheckArgs(char* side, char* pivot, char* direct, int m, int n, const void* c, const void* s, const void* A,
                   int lda);

// Letters in either case (the caller's are not changed). Checks, then queues one kernel
// that applies the whole sequence; nothing for m = 0 or n = 0. c and s must stay
// unchanged in device memory until the kernel has run.
template <class T>
void LASR(char side, char pivot, char direct, int m, int n, const vexa::RealOf<T>* c, const vexa::RealOf<T>* s, T* A,
          int lda);

#endif
