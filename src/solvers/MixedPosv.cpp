// Mixed-precision positive definite solve: the Cholesky steps that the shared
// refinement calls.
#include "solvers/MixedPosv.h"

#include "basic/LACPY.h"
#include "basic/LANHE.h"
#include "basic/Precision.h"
#include "cudalib/DeviceBlas.h"
#include "runtime/Exceptions.h"
#include "runtime/Tuning.h"
#include "runtime/Types.h"
#include "solvers/Cholesky.h"
#include "solvers/MixedRefinement.h"

#include <algorithm>

namespace vexa {

void dsposvCheckArgs(char& uplo, int n, int nrhs, const void* a, int lda, const void* b, int ldb, const void* x,
                     int ldx, const int* iter) {
    uplo = toUpper(uplo);
    if (!isOneOf(uplo, "UL")) throwArgumentError(-1);
    if (n < 0) throwArgumentError(-2);
    if (nrhs < 0) throwArgumentError(-3);
    if (lda < std::max(1, n)) throwArgumentError(-5);
    if (ldb < std::max(1, n)) throwArgumentError(-7);
    if (ldx < std::max(1, n)) throwArgumentError(-9);
    if (n == 0 || nrhs == 0) return;
    if (a == nullptr) throwArgumentError(-4);
    if (b == nullptr) throwArgumentError(-6);
    if (x == nullptr) throwArgumentError(-8);
    if (iter == nullptr) throwArgumentError(-10);
}

namespace {

// The Cholesky steps of the refinement for A (n x n, lda) held in its uplo triangle.
template <class T>
struct CholeskyRefinement : mixed::System<T> {
    using S = SinglePrecisionOf<T>;
    char uplo;
    T* a;
    int lda;

    int normWorkspaceSize() const {
        int forB = 0, forA = 0, infinity = 0;
        langeWorkspaceSize('M', this->n, this->nrhs, &forB);
        lanheWorkspaceSize('M', uplo, this->n, &forA);
        lanheWorkspaceSize('I', uplo, this->n, &infinity);
        return std::max({forB, forA, infinity});
    }
    double infinityNorm(RealOf<T>* work) const { return lanhe<T>('I', uplo, this->n, a, lda, work); }
    double largestMagnitude(RealOf<T>* work) const { return lanhe<T>('M', uplo, this->n, a, lda, work); }
    // only the uplo triangle: the other one of SA is never read
    void convert(S* sa) const { PrecisionConvertTriangular<T, S>(uplo, this->n, a, lda, sa, this->n); }
    void factorSingle(S* sa) const { potrf<S>(uplo, this->n, sa, this->n); }
    void solveSingle(const S* sa, S* sx) const { potrs<S>(uplo, this->n, this->nrhs, sa, this->n, sx, this->n); }
    void subtractProduct(T* r) const {
        // R -= A X, A from its uplo triangle
        cublasCall::symm('L', uplo, this->n, this->nrhs, T(-1), a, lda, this->x, this->ldx, T(1), r, this->n);
    }
    void solveInDouble() const {
        const int n = this->n, nrhs = this->nrhs;
        // A = L L^H or U^H U, X := A^-1 B in double precision
        potrf<T>(uplo, n, a, lda);
        lacpy<T>('A', n, nrhs, this->b, this->ldb, this->x, this->ldx);
        potrs<T>(uplo, n, nrhs, a, lda, this->x, this->ldx);
    }
};

}  // namespace

template <class T>
void mixedPosv(char uplo, int n, int nrhs, T* a, int lda, const T* b, int ldb, T* x, int ldx, int* iter) {
    if (iter != nullptr) *iter = 0;
    dsposvCheckArgs(uplo, n, nrhs, a, lda, b, ldb, x, ldx, iter);
    if (n == 0 || nrhs == 0) return;
    const CholeskyRefinement<T> solver{{n, nrhs, b, ldb, x, ldx}, uplo, a, lda};
    mixed::solveByRefinement<T>(solver, iter);
}

template void mixedPosv<double>(char, int, int, double*, int, const double*, int, double*, int, int*);
template void mixedPosv<Complex<double>>(char, int, int, Complex<double>*, int, const Complex<double>*, int,
                                         Complex<double>*, int, int*);

}  // namespace vexa
