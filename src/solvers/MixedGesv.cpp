// Mixed-precision general solve: the LU steps that the shared refinement calls.
#include "solvers/MixedGesv.h"

#include "basic/LACPY.h"
#include "basic/LANGE.h"
#include "basic/Precision.h"
#include "blas/Gemm.h"
#include "runtime/Exceptions.h"
#include "solvers/Getrf.h"
#include "solvers/Getrs.h"
#include "solvers/MixedRefinement.h"

#include <algorithm>

namespace vexa {

// Solves A X = B by giving the shared refinement loop a set of LU steps bound to the caller's
// arrays. mixedGesv checks the arguments, packs sizes and pointers into LuRefinement and hands it
// to solveByRefinement, which calls back for norms, conversion, factors, solves and residuals.
// Single-precision factors stay in the loop's own buffer but their pivots go to the caller's ipiv,
// so factorSingle must precede solveSingle.
void dsgesvCheckArgs(int n, int nrhs, const void* a, int lda, const int* ipiv, const void* b, int ldb,
                     const void* x, int ldx, const int* iter) {
    if (n < 0) throwArgumentError(-1);
    if (nrhs < 0) throwArgumentError(-2);
    if (lda < std::max(1, n)) throwArgumentError(-4);
    if (ldb < std::max(1, n)) throwArgumentError(-7);
    if (ldx < std::max(1, n)) throwArgumentError(-9);
    // An empty system may pass null pointers, yet its leading dimensions are still checked: n = 0
    // with lda = 0 gives -4, since max(1, 0) is 1.
    if (n == 0 || nrhs == 0) return;
    if (a == nullptr) throwArgumentError(-3);
    if (ipiv == nullptr) throwArgumentError(-5);
    if (b == nullptr) throwArgumentError(-6);
    if (x == nullptr) throwArgumentError(-8);
    if (iter == nullptr) throwArgumentError(-10);
}

namespace {

// The LU steps of the refinement for A (n x n, lda) and its pivots.
template <class T>
struct LuRefinement : mixed::System<T> {
    using S = SinglePrecisionOf<T>;
    T* a;
    int lda;
    int* ipiv;

    // The three norms run one after another in the same workspace, so the largest need is enough.
    int normWorkspaceSize() const {
        int forB = 0, forA = 0, infinity = 0;
        langeWorkspaceSize('M', this->n, this->nrhs, &forB);
        langeWorkspaceSize('M', this->n, this->n, &forA);
        langeWorkspaceSize('I', this->n, this->n, &infinity);
        return std::max({forB, forA, infinity});
    }
    double infinityNorm(RealOf<T>* work) const { return lange<T>('I', this->n, this->n, a, lda, work); }
    double largestMagnitude(RealOf<T>* work) const { return lange<T>('M', this->n, this->n, a, lda, work); }
    void convert(S* sa) const { PrecisionConvert<T, S>(this->n, this->n, a, lda, sa, this->n); }
    void factorSingle(S* sa) const { getrf<S>(this->n, this->n, sa, this->n, ipiv); }
    void solveSingle(const S* sa, S* sx) const {
        getrs<S>('N', this->n, this->nrhs, sa, this->n, ipiv, sx, this->n);
    }
    // r must hold a copy of B on entry, so that it leaves as the residual B - A X.
    void subtractProduct(T* r) const {
        // R -= A X
        gemm<T>('N', 'N', this->n, this->nrhs, this->n, T(-1), a, lda, this->x, this->ldx, T(1), r, this->n);
    }
    // Refinement only reads A, so the original matrix is still there to factor; ipiv is
    // overwritten with pivots that match the new factors.
    void solveInDouble() const {
        const int n = this->n, nrhs = this->nrhs;
        // A = P L U, X := A^-1 B in double precision
        getrf<T>(n, n, a, lda, ipiv);
        // getrs solves in place and B is const, so B is copied over whatever iterate refinement
        // left in X.
        lacpy<T>('A', n, nrhs, this->b, this->ldb, this->x, this->ldx);
        getrs<T>('N', n, nrhs, a, lda, ipiv, this->x, this->ldx);
    }
};

}  // namespace

template <class T>
void mixedGesv(int n, int nrhs, T* a, int lda, int* ipiv, const T* b, int ldb, T* x, int ldx, int* iter) {
    // Set before the checks, so an argument error or an empty system leaves 0; iter may still be
    // null here.
    if (iter != nullptr) *iter = 0;
    dsgesvCheckArgs(n, nrhs, a, lda, ipiv, b, ldb, x, ldx, iter);
    if (n == 0 || nrhs == 0) return;
    // Aggregate initialisation: the inner braces fill the System base, and the rest follows the
    // declaration order of a, lda and ipiv.
    const LuRefinement<T> solver{{n, nrhs, b, ldb, x, ldx}, a, lda, ipiv};
    mixed::solveByRefinement<T>(solver, iter);
}

template void mixedGesv<double>(int, int, double*, int, int*, const double*, int, double*, int, int*);
template void mixedGesv<Complex<double>>(int, int, Complex<double>*, int, int*, const Complex<double>*, int,
                                         Complex<double>*, int, int*);

}  // namespace vexa
