// lasr on a device matrix: a sequence of plane rotations applied to the rows (side 'L',
// A := P A) or columns (side 'R', A := A P^T), forward ('F', rotation 0 first) or
// backward ('B', the last rotation first), as LAPACK's xLASR. Rotation k with cosine
// c[k] and sine s[k] (real, unit stride) maps the pair (a, b) of rows (columns) (k, k+1)
// for pivot 'V', (0, k+1) for pivot 'T' or (k, z-1) for pivot 'B' (z the order of P) to
// (c a + s b, c b - s a). One launch applies the whole sequence.
#ifndef VEXA_BASIC_LASR_H
#define VEXA_BASIC_LASR_H

#include "runtime/Types.h"

// Upper-cases the three letters in place, then raises the argument error of the first
// failing argument: side not in "LR" -1; pivot not in "VTB" -2; direct not in "FB" -3;
// nothing more when m or n is 0; m < 0 -4; n < 0 -5; when there is a rotation (z >= 2)
// c, s null -6, -7; A null -8; lda < max(1, m) -9.
void lasrCheckArgs(char* side, char* pivot, char* direct, int m, int n, const void* c, const void* s, const void* A,
                   int lda);

// Letters in either case (the caller's are not changed). Checks, then queues one kernel
// that applies the whole sequence; nothing for m = 0 or n = 0. c and s must stay
// unchanged in device memory until the kernel has run.
template <class T>
void LASR(char side, char pivot, char direct, int m, int n, const vexa::RealOf<T>* c, const vexa::RealOf<T>* s, T* A,
          int lda);

#endif
