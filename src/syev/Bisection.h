// GPU side of the tridiagonal bisection: one block of 512 threads brackets the wanted
// eigenvalues in 512 sub-intervals by Sturm counts, one thread maps each wanted index
// to its sub-interval, and blocks of 32 threads refine one eigenvalue each by 32-point
// subdivision. Only the number of intervals (4 bytes) comes back to the host.
#ifndef VEXA_SYEV_BISECTION_H
#define VEXA_SYEV_BISECTION_H

namespace vexa {

// The eigenvalues il ... iu (one-based, ascending) of the tridiagonal (d, e), searched
// in [lo, hi] to within tol, into w(1 ... *m); w is cleared first. counts (at least 513
// ints), a512, b512 (512 values), cnt (one int), aN, bN (n values) are device work.
// Raises when the count cannot be cleared or read back; *m lies in [0, n].
template <class T>
void bisectionEigenvalues(char range, int n, int il, int iu, const T* d, const T* e, T lo, T hi, T tol, T* w, int* m,
                          int* counts, T* a512, T* b512, int* cnt, T* aN, T* bN);

// Number of refinement iterations that shrink an interval of 2 width below tol by
// 32-way subdivision, plus two, within [2, cap]; the cap (enough steps to go from the
// largest to the smallest magnitude of T) replaces it when tol is not positive or the
// logarithm is not finite.
template <class T>
int bisectionIterations(T width, T tol);

// iblock(1 ... n) = 1, isplit(1) = n: the single block of the bisection.
void launchIsplitWritter(int n, int* iblock, int* isplit);

}  // namespace vexa

#endif
