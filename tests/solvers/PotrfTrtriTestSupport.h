// Shared pieces of the Cholesky and triangular tests (potrf, potrs, posv, trtri,
// triangularInverse, trtrs): the entry points as overload sets, positive definite and
// triangular fixtures, and the scaled residuals the results are judged by.
#ifndef VEXA_TESTS_SOLVERS_POTRFTRTRITESTSUPPORT_H
#define VEXA_TESTS_SOLVERS_POTRFTRTRITESTSUPPORT_H

#include "blas/BlasFrameTestSupport.h"
#include "runtime/Tuning.h"
#include "solvers/CholeskyEntryPoints.h"
#include "solvers/TriangularEntryPoints.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

extern "C" {
void spotrf_(const char*, const int*, float*, const int*, int*, std::size_t);
void dpotrf_(const char*, const int*, double*, const int*, int*, std::size_t);
void cpotrf_(const char*, const int*, void*, const int*, int*, std::size_t);
void zpotrf_(const char*, const int*, void*, const int*, int*, std::size_t);
}

namespace choltest {

using basictest::Complex;
using basictest::ElementTypes;
using basictest::eps;
using basictest::expectArgumentCheck;
using basictest::makeElement;
using basictest::Real;
using basictest::statusOf;
using level3test::DeviceMatrix;
using level3test::hostGemm;
using level3test::Matrix;
using level3test::toPublic;
using level3test::triangularFixture;

// ---- Host LAPACK reference (returns the info) ------------------------------------------

inline int hostPotrfInfo(char u, int n, float* a, int lda) { int info = 0; spotrf_(&u, &n, a, &lda, &info, 1); return info; }
inline int hostPotrfInfo(char u, int n, double* a, int lda) { int info = 0; dpotrf_(&u, &n, a, &lda, &info, 1); return info; }
inline int hostPotrfInfo(char u, int n, Complex<float>* a, int lda) { int info = 0; cpotrf_(&u, &n, a, &lda, &info, 1); return info; }
inline int hostPotrfInfo(char u, int n, Complex<double>* a, int lda) { int info = 0; zpotrf_(&u, &n, a, &lda, &info, 1); return info; }

// ---- The entry points as overload sets (device form when `device`, else host form) -----

#define VEXA_TEST_SOLVER_FORMS(P, T)                                                                              \
    inline vexaStatus potrfForm(bool device, char u, int n, T* a, int lda) {                                      \
        return (device ? vexaDevice##P##potrf : vexa##P##potrf)(u, n, toPublic(a), lda);                          \
    }                                                                                                             \
    inline vexaStatus potrsForm(bool device, char u, int n, int nrhs, T* a, int lda, T* b, int ldb) {             \
        return (device ? vexaDevice##P##potrs : vexa##P##potrs)(u, n, nrhs, toPublic(a), lda, toPublic(b), ldb);  \
    }                                                                                                             \
    inline vexaStatus posvForm(bool device, char u, int n, int nrhs, T* a, int lda, T* b, int ldb) {              \
        return (device ? vexaDevice##P##posv : vexa##P##posv)(u, n, nrhs, toPublic(a), lda, toPublic(b), ldb);    \
    }                                                                                                             \
    inline vexaStatus trtriForm(bool device, char u, char d, int n, T* a, int lda) {                              \
        return (device ? vexaDevice##P##trtri : vexa##P##trtri)(u, d, n, toPublic(a), lda);                       \
    }                                                                                                             \
    inline vexaStatus triangularInverseForm(bool device, char u, int n, T* a, int lda) {                          \
        return (device ? vexaDevice##P##triangularInverse : vexa##P##triangularInverse)(u, n, toPublic(a), lda);  \
    }                                                                                                             \
    inline vexaStatus trtrsForm(bool device, char u, char t, char d, int n, int nrhs, T* a, int lda, T* b,        \
                                int ldb) {                                                                        \
        return (device ? vexaDevice##P##trtrs : vexa##P##trtrs)(u, t, d, n, nrhs, toPublic(a), lda, toPublic(b),  \
                                                                ldb);                                             \
    }
VEXA_TEST_SOLVER_FORMS(S, float)
VEXA_TEST_SOLVER_FORMS(D, double)
VEXA_TEST_SOLVER_FORMS(C, Complex<float>)
VEXA_TEST_SOLVER_FORMS(Z, Complex<double>)
#undef VEXA_TEST_SOLVER_FORMS

// Runs an entry point on a host matrix: in place for the host form, through a device
// copy of the same leading dimension for the device form.
template <class T, class Call>
vexaStatus onMatrix(bool device, Matrix<T>& a, Call&& call) {
    if (!device) return call(a.data(), a.ld);
    DeviceMatrix<T> d(a);
    const vexaStatus status = call(d.data(), d.ld());
    a = d.download(a.rows, a.cols);
    return status;
}

// Two host matrices the same way.
template <class T, class Call>
vexaStatus onMatrices(bool device, Matrix<T>& a, Matrix<T>& b, Call&& call) {
    if (!device) return call(a.data(), a.ld, b.data(), b.ld);
    DeviceMatrix<T> da(a);
    DeviceMatrix<T> db(b);
    const vexaStatus status = call(da.data(), da.ld(), db.data(), db.ld());
    a = da.download(a.rows, a.cols);
    b = db.download(b.rows, b.cols);
    return status;
}

// ---- Fixtures ----------------------------------------------------------------------------

template <class T>
T conjugate(const T& x) {
    if constexpr (vexa::isComplex<T>)
        return T(x.x, -x.y);
    else
        return x;
}

// A Hermitian (symmetric) positive definite matrix, both triangles stored, well
// conditioned: M M^H / n + I with M random; padding rows random.
template <class T>
Matrix<T> positiveDefinite(int n, int ld, unsigned seed) {
    Matrix<T> m(n, n, n, seed);
    Matrix<T> a(n, n, ld, seed + 1);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) a(i, j) = T(0);
    hostGemm('N', 'C', n, n, n, T(Real<T>(1.0 / n)), m.data(), m.ld, m.data(), m.ld, T(0), a.data(), a.ld);
    for (int j = 0; j < n; ++j) {
        for (int i = j + 1; i < n; ++i) a(i, j) = conjugate(a(j, i));  // exact Hermitian symmetry
        a(j, j) = T(Real<T>(vexa::absValue(a(j, j)) + 1));
    }
    return a;
}

// The uplo triangle of a as a full n x n matrix, zeros elsewhere, ones on the diagonal
// when diag is 'U'.
template <class T>
Matrix<T> triangleOf(const Matrix<T>& a, int n, char uplo, char diag = 'N') {
    Matrix<T> t(n, n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const bool in = uplo == 'U' ? i <= j : i >= j;
            t(i, j) = i == j && diag == 'U' ? T(1) : in ? a(i, j) : T(0);
        }
    return t;
}

// ---- Residuals ---------------------------------------------------------------------------

// One-norm of the leading rows x cols block.
template <class T>
double oneNorm(const Matrix<T>& a, int rows, int cols) {
    double r = 0;
    for (int j = 0; j < cols; ++j) {
        double s = 0;
        for (int i = 0; i < rows; ++i) s += vexa::absValue(a(i, j));
        if (!(s <= r)) r = s;  // NaN propagates
    }
    return r;
}

// ||L L^H - A|| / (n ||A|| eps) (uplo 'L') or ||U^H U - A|| / (n ||A|| eps) ('U'), from
// the factor in the uplo triangle of `factor`.
template <class T>
double factorResidual(const Matrix<T>& a, const Matrix<T>& factor, int n, char uplo) {
    const Matrix<T> f = triangleOf(factor, n, uplo);
    Matrix<T> r(n, n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) r(i, j) = a(i, j);
    if (uplo == 'L')
        hostGemm('N', 'C', n, n, n, T(1), f.data(), n, f.data(), n, T(-1), r.data(), n);
    else
        hostGemm('C', 'N', n, n, n, T(1), f.data(), n, f.data(), n, T(-1), r.data(), n);
    return oneNorm(r, n, n) / (n * oneNorm(a, n, n) * eps<T>());
}

// ||op(A) X - B|| / (n ||A|| ||X|| eps) for an n x n matrix A held full in `a`.
template <class T>
double solveResidual(char trans, const Matrix<T>& a, const Matrix<T>& x, const Matrix<T>& b, int n, int nrhs) {
    Matrix<T> r(n, nrhs, n);
    for (int j = 0; j < nrhs; ++j)
        for (int i = 0; i < n; ++i) r(i, j) = b(i, j);
    hostGemm(trans, 'N', n, nrhs, n, T(1), a.data(), a.ld, x.data(), x.ld, T(-1), r.data(), n);
    return oneNorm(r, n, nrhs) / (n * oneNorm(a, n, n) * oneNorm(x, n, nrhs) * eps<T>());
}

// Elements outside the uplo triangle (strictly) of the leading n x n block, and every
// padding row, equal those of `before`.
template <class T>
::testing::AssertionResult onlyTriangleChanged(const Matrix<T>& after, const Matrix<T>& before, int n, char uplo) {
    for (int j = 0; j < before.cols; ++j)
        for (int i = 0; i < before.ld; ++i) {
            const bool inside = i < n && j < n && (uplo == 'U' ? i <= j : i >= j);
            if (!inside && !(after(i, j) == before(i, j)))
                return ::testing::AssertionFailure() << "element (" << i << ", " << j << ") outside the triangle";
        }
    return ::testing::AssertionSuccess();
}

template <class T>
bool sameValues(const Matrix<T>& a, const Matrix<T>& b) {
    return std::equal(a.values.begin(), a.values.end(), b.values.begin(), b.values.end(),
                      [](const T& x, const T& y) { return x == y || (x != x && y != y); });
}

template <class T>
class CholeskyTest : public level3test::StartedLibrary {};

// The same for tests of one element type.
class SolverLibrary : public level3test::StartedLibrary {};

}  // namespace choltest

#endif
