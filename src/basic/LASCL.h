// lascl on a device matrix: multiplies the part selected by the type letter by
// cto / cfrom, in steps by safe factors when the quotient would over- or underflow. Letters: G general, L lower and U upper trapezoid, H upper Hessenberg,
// B lower and Q upper half of a symmetric band (kl = ku), Z band LU storage.
#ifndef VEXA_BASIC_LASCL_H
#define VEXA_BASIC_LASCL_H

#include "runtime/Types.h"

// Upper-cases *type in place; raises the argument error of the first failing argument,
// positions as in LAPACK: type not in "GLUHBQZ" -1; for B, Q, Z: kl < 0 or
// kl > max(m - 1, 0) -2, ku < 0 or ku > max(n - 1, 0) or (B, Q) kl != ku -3;
// cfrom zero or NaN -4; cto NaN -5; m < 0 -6; n < 0 or (B, Q) n != m -7; nothing more
// when m or n is 0; A null -8; lda below max(1, m) (G, L, U, H), kl + 1 (B), ku + 1 (Q)
// or 2 kl + ku + 1 (Z) -9.
void lasclCheckArgs(char* type, int kl, int ku, double cfrom, double cto, int m, int n, const void* A, int lda);

template <class T>
void lascl(char type, int kl, int ku, vexa::RealOf<T> cfrom, vexa::RealOf<T> cto, int m, int n, T* A, int lda);

#endif
