// Eigenvalues of a real symmetric tridiagonal matrix in GPU memory by bisection: all,
// those with indices il ... iu, or those in the window (vl, vu]. The host forms the
// Gershgorin bounds, the tolerance and, for a window, its index range from d and e
// (downloaded once); the search runs in the GPU kernels. The matrix is reported as one
// block. Real types only.
#ifndef VEXA_SYEV_STEBZ_H
#define VEXA_SYEV_STEBZ_H

namespace vexa {

// Upper-cases range and order in place; range not in "AIV" -1, order not in "BE" -2,
// n < 0 -3, range 'V' and vl > vu -4, range 'I' and (il > iu or il <= 0) -6, range 'I'
// and iu > n -7, d null (n > 0) -9, e null (n > 1) -10, m null -11, nsplit null -12,
// w, iblock, isplit null (n > 0) -13, -14, -15.
template <class T>
void stebzCheckArgs(char* range, char* order, int n, T vl, T vu, int il, int iu, T abstol, const T* d, const T* e,
                    const int* m, const int* nsplit, const T* w, const int* iblock, const int* isplit);

// m and nsplit are host pointers; every array is device memory. w(1 ... *m) receives
// the eigenvalues in ascending order, the rest of w zeros; abstol <= 0 selects the
// default tolerance, one wider than the interval searched (the Gershgorin bounds, cut
// to the window) is taken as its width. Nothing is written for n = 0.
template <class T>
void stebz(char range, char order, int n, T vl, T vu, int il, int iu, T abstol, T* d, T* e, int* m, int* nsplit,
           T* w, int* iblock, int* isplit);

}  // namespace vexa

#endif
