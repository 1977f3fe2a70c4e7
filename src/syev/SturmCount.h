// The Sturm count of a real symmetric tridiagonal matrix, shared by the host side of
// the bisection and its kernels so that both count alike.
#ifndef VEXA_SYEV_STURMCOUNT_H
#define VEXA_SYEV_STURMCOUNT_H

#include "runtime/HotLoop.h"

#include <cmath>
#include <limits>

namespace vexa {

// The smallest pivot magnitude of the counts: safmin max(1, max e(i)^2), as LAPACK
// guards its bisection. e holds n - 1 values and is not read for n <= 1.
template <class T>
T sturmPivotMinimum(int n, const T* e) {
    T largest = 1;
    for (int i = 0; i + 1 < n; ++i) largest = std::fmax(largest, e[i] * e[i]);
    return std::numeric_limits<T>::min() * largest;
}

// Number of pivots q(i) <= 0 of the LDL^T factorisation of T - x I, a pivot of
// magnitude below pivmin taken as -pivmin: the number of eigenvalues below x, an
// eigenvalue at x itself included. e is not read for n = 1.
template <class T>
int sturmCount(int n, const T* d, const T* e, T x, T pivmin) {
    T q = d[0] - x;
    if (std::fabs(q) < pivmin) q = -pivmin;
    int count = q <= T(0) ? 1 : 0;
    for (int i = 1; i < n; ++i) {
        const T e2 = e[i - 1] * e[i - 1];
        q = (d[i] - x) - e2 / q;
        if (std::fabs(q) < pivmin) q = -pivmin;
        if (q <= T(0)) ++count;
    }
    return count;
}

// The Sturm counts at the L points x(0 ... L-1) into count, the L recurrences stepping
// through d and e together, as the L lanes of a warp do; each count equals
// sturmCount(n, d, e, x(k), pivmin): the steps over k have no fused operations, so
// every instruction set gives the same counts.
template <int L, class T>
VEXA_HOT_LOOP void sturmCounts(int n, const T* d, const T* e, const T* x, int* count, T pivmin) {
    T q[L];
    int c[L];
    for (int k = 0; k < L; ++k) {
        T v = d[0] - x[k];
        v = std::fabs(v) < pivmin ? -pivmin : v;
        q[k] = v;
        c[k] = v <= T(0) ? 1 : 0;
    }
    for (int i = 1; i < n; ++i) {
        const T di = d[i], e2 = e[i - 1] * e[i - 1];
        for (int k = 0; k < L; ++k) {
            T v = (di - x[k]) - e2 / q[k];
            v = std::fabs(v) < pivmin ? -pivmin : v;
            q[k] = v;
            c[k] += v <= T(0) ? 1 : 0;
        }
    }
    for (int k = 0; k < L; ++k) count[k] = c[k];
}

}  // namespace vexa

#endif
