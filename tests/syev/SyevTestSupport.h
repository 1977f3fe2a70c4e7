// Shared pieces of the symmetric eigensolver tests: the host LAPACK routines to compare
// with, the entry points of every precision as overload sets, symmetric (Hermitian)
// fixtures and the scaled residuals.
#ifndef VEXA_TESTS_SYEV_SYEVTESTSUPPORT_H
#define VEXA_TESTS_SYEV_SYEVTESTSUPPORT_H

#include "blas/BlasFrameTestSupport.h"
#include "syev/SymmetricEigenEntryPoints.h"
#include "vexa.h"

#include <algorithm>
#include <cmath>
#include <vector>

extern "C" {
// Fortran takes every argument by pointer, and the std::size_t values at the end are the lengths
// of the character arguments, passed by value, one for each in order. A routine with two option
// letters therefore ends in two of them.
void ssyev_(const char*, const char*, const int*, float*, const int*, float*, float*, const int*, int*, std::size_t,
            std::size_t);
void dsyev_(const char*, const char*, const int*, double*, const int*, double*, double*, const int*, int*,
            std::size_t, std::size_t);
// The complex routines take their matrices and complex workspace as void*, so a Complex<R>*
// converts without a cast, and the compiler cannot catch a wrong element type there. They also
// need a real workspace, rwork, just before info.
void cheev_(const char*, const char*, const int*, void*, const int*, float*, void*, const int*, float*, int*,
            std::size_t, std::size_t);
void zheev_(const char*, const char*, const int*, void*, const int*, double*, void*, const int*, double*, int*,
            std::size_t, std::size_t);
// One option letter, so one length at the end. The workspace is real in the complex variants too,
// and only z changes its type.
void ssteqr_(const char*, const int*, float*, float*, float*, const int*, float*, int*, std::size_t);
void dsteqr_(const char*, const int*, double*, double*, double*, const int*, double*, int*, std::size_t);
void csteqr_(const char*, const int*, float*, float*, void*, const int*, float*, int*, std::size_t);
void zsteqr_(const char*, const int*, double*, double*, void*, const int*, double*, int*, std::size_t);
void sorgtr_(const char*, const int*, float*, const int*, const float*, float*, const int*, int*, std::size_t);
void dorgtr_(const char*, const int*, double*, const int*, const double*, double*, const int*, int*, std::size_t);
void cungtr_(const char*, const int*, void*, const int*, const void*, void*, const int*, int*, std::size_t);
void zungtr_(const char*, const int*, void*, const int*, const void*, void*, const int*, int*, std::size_t);
// Three option letters, so three lengths at the end. The complex variants insert rwork between
// lwork and iwork, which is why the callers cannot share one argument list.
void ssyevx_(const char*, const char*, const char*, const int*, float*, const int*, const float*, const float*,
             const int*, const int*, const float*, int*, float*, float*, const int*, float*, const int*, int*, int*,
             int*, std::size_t, std::size_t, std::size_t);
void dsyevx_(const char*, const char*, const char*, const int*, double*, const int*, const double*, const double*,
             const int*, const int*, const double*, int*, double*, double*, const int*, double*, const int*, int*,
             int*, int*, std::size_t, std::size_t, std::size_t);
void cheevx_(const char*, const char*, const char*, const int*, void*, const int*, const float*, const float*,
             const int*, const int*, const float*, int*, float*, void*, const int*, void*, const int*, float*, int*,
             int*, int*, std::size_t, std::size_t, std::size_t);
void zheevx_(const char*, const char*, const char*, const int*, void*, const int*, const double*, const double*,
             const int*, const int*, const double*, int*, double*, void*, const int*, void*, const int*, double*,
             int*, int*, int*, std::size_t, std::size_t, std::size_t);
}

namespace syevtest {

using namespace level3test;

// ---- Host LAPACK -------------------------------------------------------------------

inline void lapackSyev(char jobz, char uplo, int n, float* a, int lda, float* w) {
    // LAPACK asks for at least max(1, 3n - 1) elements here; 66 n stays above that for each n > 0,
    // for example 2640 against 119 at n = 40. The maximum with 1 keeps the length valid for n = 0.
    int info = 0, lwork = std::max(1, 66 * n);
    std::vector<float> work(static_cast<std::size_t>(lwork));
    ssyev_(&jobz, &uplo, &n, a, &lda, w, work.data(), &lwork, &info, 1, 1);
    // A nonfatal check: a rejected argument or a failure to converge marks the test as failed, but
    // the caller goes on with whatever w and a hold.
    EXPECT_EQ(info, 0);
}
inline void lapackSyev(char jobz, char uplo, int n, double* a, int lda, double* w) {
    int info = 0, lwork = std::max(1, 66 * n);
    std::vector<double> work(static_cast<std::size_t>(lwork));
    dsyev_(&jobz, &uplo, &n, a, &lda, w, work.data(), &lwork, &info, 1, 1);
    EXPECT_EQ(info, 0);
}
// Shared body of the two complex overloads below. R is deduced from both a and w, so they must
// agree in precision. To the caller it looks like an in-place call: the result is copied back over
// a, eigenvectors for 'V' and the overwritten matrix for 'N'.
template <class R>
void lapackHeev(char jobz, char uplo, int n, Complex<R>* a, int lda, R* w) {
    int info = 0, lwork = std::max(1, 66 * n);
    std::vector<Complex<R>> work(static_cast<std::size_t>(lwork));
    std::vector<R> rwork(static_cast<std::size_t>(std::max(1, 3 * n)));
    // The host's complex gemv 'N' kernel reads past the end of the matrix: work on a copy
    // with a column and a few elements of room after it.
    const std::size_t count = static_cast<std::size_t>(lda) * n;
    // The matrix sits at the front with lda + 32 spare elements behind it: n = 40 and lda = 45
    // give 1800 + 77 = 1877.
    std::vector<Complex<R>> padded(count + lda + 32);
    std::copy(a, a + count, padded.begin());
    if constexpr (std::is_same_v<R, float>)
        cheev_(&jobz, &uplo, &n, padded.data(), &lda, w, work.data(), &lwork, rwork.data(), &info, 1, 1);
    else
        zheev_(&jobz, &uplo, &n, padded.data(), &lda, w, work.data(), &lwork, rwork.data(), &info, 1, 1);
    // Only the first count elements return to the caller, whose array has no room for the spare
    // ones.
    std::copy(padded.begin(), padded.begin() + count, a);
    EXPECT_EQ(info, 0);
}
// These wrappers give the complex types the same name as the real ones, so a test template can
// call lapackSyev for whichever T it is instantiated with.
inline void lapackSyev(char jobz, char uplo, int n, Complex<float>* a, int lda, float* w) {
    lapackHeev(jobz, uplo, n, a, lda, w);
}
inline void lapackSyev(char jobz, char uplo, int n, Complex<double>* a, int lda, double* w) {
    lapackHeev(jobz, uplo, n, a, lda, w);
}

// QL/QR iteration on the tridiagonal (d, e): d is replaced by the ascending eigenvalues and e is
// destroyed. With compz 'V', z must hold the matrix of the reduction on entry; with 'I' it is set
// up as the identity; with 'N' it is not referenced. T is deduced from z, and the if constexpr
// chain compiles only the call that matches, since the pointers of the others would not convert.
template <class T>
void lapackSteqr(char compz, int n, Real<T>* d, Real<T>* e, T* z, int ldz) {
    int info = 0;
    std::vector<Real<T>> work(static_cast<std::size_t>(std::max(1, 2 * n)));
    if constexpr (std::is_same_v<T, float>) ssteqr_(&compz, &n, d, e, z, &ldz, work.data(), &info, 1);
    if constexpr (std::is_same_v<T, double>) dsteqr_(&compz, &n, d, e, z, &ldz, work.data(), &info, 1);
    if constexpr (std::is_same_v<T, Complex<float>>) csteqr_(&compz, &n, d, e, z, &ldz, work.data(), &info, 1);
    if constexpr (std::is_same_v<T, Complex<double>>) zsteqr_(&compz, &n, d, e, z, &ldz, work.data(), &info, 1);
    EXPECT_EQ(info, 0);
}

// Replaces the reflectors that a tridiagonal reduction left in a and tau by the unitary matrix Q
// they stand for. uplo must be the one used in that reduction, because it decides in which
// triangle the reflectors are looked for.
template <class T>
void lapackOrgtr(char uplo, int n, T* a, int lda, const T* tau) {
    int info = 0, lwork = std::max(1, 64 * n);
    std::vector<T> work(static_cast<std::size_t>(lwork));
    if constexpr (std::is_same_v<T, float>) sorgtr_(&uplo, &n, a, &lda, tau, work.data(), &lwork, &info, 1);
    if constexpr (std::is_same_v<T, double>) dorgtr_(&uplo, &n, a, &lda, tau, work.data(), &lwork, &info, 1);
    if constexpr (std::is_same_v<T, Complex<float>>) cungtr_(&uplo, &n, a, &lda, tau, work.data(), &lwork, &info, 1);
    if constexpr (std::is_same_v<T, Complex<double>>) zungtr_(&uplo, &n, a, &lda, tau, work.data(), &lwork, &info, 1);
    EXPECT_EQ(info, 0);
}

// What xSYEVX / xHEEVX returned: m, the eigenvalues and the n x m eigenvectors.
template <class T>
struct HostSelected {
    // Number of eigenvalues found. Only the first m entries of w and the first m columns of z are
    // results, although both are allocated for n.
    int m = 0;
    std::vector<Real<T>> w;
    Matrix<T> z;
};

// The host xSYEVX / xHEEVX with vectors on a copy of a (leading dimension a.ld).
template <class T>
HostSelected<T> lapackSyevx(char range, char uplo, const Matrix<T>& a, int n, Real<T> vl, Real<T> vu, int il,
                            int iu, Real<T> abstol) {
    using R = Real<T>;
    // Vectors are always requested here. LAPACK reads vl and vu only for range 'V', and il and iu
    // only for range 'I', so the pair that does not apply may hold anything.
    const char jobz = 'V';
    // Full size whatever the range: with range 'V' the count is known only after the call, and
    // LAPACK wants room for n eigenvalues in w in any case.
    HostSelected<T> r{0, std::vector<R>(static_cast<std::size_t>(n)), Matrix<T>(n, n)};
    // room after the matrix, as for heev above
    std::vector<T> copy(a.values);
    // Growing the vector keeps the matrix at its front. The copy is needed for another reason too:
    // the routine destroys the triangle it reads, while callers still need a for residuals.
    copy.resize(copy.size() + static_cast<std::size_t>(a.ld) + 32);
    // The real routines need 8 n elements of work and the complex ones less, so one size serves
    // all four. The 7 n of rwork and 5 n of iwork are the sizes LAPACK prescribes; the real calls
    // leave rwork unused.
    const int lwork = 8 * n + 64;
    std::vector<T> work(static_cast<std::size_t>(lwork));
    std::vector<R> rwork(static_cast<std::size_t>(7 * n));
    std::vector<int> iwork(static_cast<std::size_t>(5 * n)), ifail(static_cast<std::size_t>(n));
    int info = 0;
    if constexpr (std::is_same_v<T, float>)
        ssyevx_(&jobz, &range, &uplo, &n, copy.data(), &a.ld, &vl, &vu, &il, &iu, &abstol, &r.m, r.w.data(),
                r.z.data(), &r.z.ld, work.data(), &lwork, iwork.data(), ifail.data(), &info, 1, 1, 1);
    if constexpr (std::is_same_v<T, double>)
        dsyevx_(&jobz, &range, &uplo, &n, copy.data(), &a.ld, &vl, &vu, &il, &iu, &abstol, &r.m, r.w.data(),
                r.z.data(), &r.z.ld, work.data(), &lwork, iwork.data(), ifail.data(), &info, 1, 1, 1);
    if constexpr (std::is_same_v<T, Complex<float>>)
        cheevx_(&jobz, &range, &uplo, &n, copy.data(), &a.ld, &vl, &vu, &il, &iu, &abstol, &r.m, r.w.data(),
                r.z.data(), &r.z.ld, work.data(), &lwork, rwork.data(), iwork.data(), ifail.data(), &info, 1, 1, 1);
    if constexpr (std::is_same_v<T, Complex<double>>)
        zheevx_(&jobz, &range, &uplo, &n, copy.data(), &a.ld, &vl, &vu, &il, &iu, &abstol, &r.m, r.w.data(),
                r.z.data(), &r.z.ld, work.data(), &lwork, rwork.data(), iwork.data(), ifail.data(), &info, 1, 1, 1);
    // A positive info would mean eigenvectors that did not converge, with their indices in ifail,
    // which is not handed on; a negative one a rejected argument.
    EXPECT_EQ(info, 0);
    return r;
}

// ---- Entry points -------------------------------------------------------------------

#define VEXA_TEST_SYEV_FORMS(P, T, Public, R, pre)                                                                  \
    inline vexaStatus callSteqr(bool device, char compz, int n, R* d, R* e, T* z, int ldz) {                       \
        return (device ? vexaDevice##P##steqr : vexa##P##steqr)(compz, n, d, e, toPublic(z), ldz);                  \
    }                                                                                                               \
    inline vexaStatus callSyevx(bool device, char jobz, char range, char uplo, int n, T* a, int lda, R vl, R vu,   \
                                int il, int iu, R abstol, int* m, R* w, T* z, int ldz, int* ifail) {                \
        return (device ? vexaDevice##P##pre##evx : vexa##P##pre##evx)(jobz, range, uplo, n, toPublic(a), lda, vl,  \
                                                                      vu, il, iu, abstol, m, w, toPublic(z), ldz,   \
                                                                      ifail);                                       \
    }                                                                                                               \
    inline vexaStatus callSyev(bool device, char jobz, char uplo, int n, T* a, int lda, R* w) {                    \
        return (device ? vexaDevice##P##pre##ev : vexa##P##pre##ev)(jobz, uplo, n, toPublic(a), lda, w);            \
    }                                                                                                               \
    inline vexaStatus callSytrd(bool device, char uplo, int n, T* a, int lda, R* d, R* e, T* tau) {                \
        return (device ? vexaDevice##P##pre##trd : vexa##P##pre##trd)(uplo, n, toPublic(a), lda, d, e,              \
                                                                      toPublic(tau));                               \
    }                                                                                                               \
    inline vexaStatus callSytrdBand(bool device, char vect, char uplo, int n, int kd, T* a, int lda, R* d, R* e,   \
                                    T* tau, T* q, int ldq) {                                                        \
        return (device ? vexaDevice##P##pre##trdBand : vexa##P##pre##trdBand)(vect, uplo, n, kd, toPublic(a), lda, \
                                                                              d, e, toPublic(tau), toPublic(q),     \
                                                                              ldq);                                 \
    }
// Expands the wrappers once per precision, so the pointer types select the routine and device
// selects the form. Both forms must have the same signature, as the conditional operator picks
// between two function pointers. A null argument has to be cast to its pointer type, as the
// empty-problem test does, because a bare nullptr would match several overloads.
VEXA_SYMMETRIC_EIGEN_PRECISIONS(VEXA_TEST_SYEV_FORMS)
#undef VEXA_TEST_SYEV_FORMS

#define VEXA_TEST_STEBZ_FORMS(P, R)                                                                                 \
    inline vexaStatus callStebz(bool device, char range, char order, int n, R vl, R vu, int il, int iu, R abstol,  \
                                R* d, R* e, int* m, int* nsplit, R* w, int* iblock, int* isplit) {                  \
        return (device ? vexaDevice##P##stebz : vexa##P##stebz)(range, order, n, vl, vu, il, iu, abstol, d, e, m,   \
                                                                nsplit, w, iblock, isplit);                         \
    }
VEXA_TEST_STEBZ_FORMS(S, float)
VEXA_TEST_STEBZ_FORMS(D, double)
#undef VEXA_TEST_STEBZ_FORMS

// ---- Fixtures -------------------------------------------------------------------------

// A random Hermitian (symmetric) matrix of order n with leading dimension ld: both
// triangles hold it, the diagonal is real.
template <class T>
Matrix<T> hermitianMatrix(int n, int ld, unsigned seed) {
    // The constructor fills the matrix from seed; the strict lower triangle is kept and everything
    // else is derived from it.
    Matrix<T> a(n, n, ld, seed);
    for (int j = 0; j < n; ++j) {
        // A Hermitian matrix has a real diagonal, so the imaginary part of the random entry is
        // dropped. The mirror loop starts at j + 1 and leaves this entry alone.
        a(j, j) = T(vexa::realPart(a(j, j)));
        for (int i = j + 1; i < n; ++i) a(j, i) = vexa::conj(a(i, j));
    }
    return a;
}

// Q diag(lambda) Q^H for the reflector Q = I - 2 v v^H / (v^H v) of a random v: a
// Hermitian matrix whose eigenvalues are exactly known up to rounding.
template <class T>
Matrix<T> matrixWithSpectrum(const std::vector<Real<T>>& lambda, unsigned seed) {
    const int n = int(lambda.size());
    // Any nonzero v yields a valid reflector; a zero one would make the factor 2 / vv infinite.
    // The squared norm is summed in double, also for the single precision types.
    const std::vector<T> v = basictest::randomVector<T>(static_cast<std::size_t>(n), seed);
    double vv = 0;
    for (const T& x : v) vv += std::pow(double(vexa::absValue(x)), 2);
    Matrix<T> q(n, n), a(n, n);
    // Q is both Hermitian and unitary, and its column k becomes the eigenvector of lambda[k]. For
    // v = (1, 1), vv = 2 and Q = [[0, -1], [-1, 0]], so lambda = (1, 3) gives the matrix diag(3,
    // 1).
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) q(i, j) = (i == j ? T(1) : T(0)) - T(Real<T>(2.0 / vv)) * v[i] * vexa::conj(v[j]);
    // A plain triple loop, about n^3 steps, hence meant for small orders. Each triangle is
    // computed on its own, so the two mirror each other only up to rounding.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            T s(0);
            for (int k = 0; k < n; ++k) s += q(i, k) * lambda[static_cast<std::size_t>(k)] * vexa::conj(q(j, k));
            a(i, j) = s;
        }
    // Rounding can leave a tiny imaginary part on the diagonal, which a Hermitian matrix must not
    // have.
    for (int j = 0; j < n; ++j) a(j, j) = T(vexa::realPart(a(j, j)));
    return a;
}

// ---- Measures -------------------------------------------------------------------------

// maxNorm, but infinite when an entry is not finite (maxNorm passes over NaN), so that a
// measure built on it cannot pass on NaN results.
template <class T>
double finiteMaxNorm(const Matrix<T>& a, int rows, int cols) {
    // Only the leading rows x cols part is examined, so padding and unused columns cannot spoil a
    // measure. With cols = 0 there is nothing to reject.
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i)
            if (!std::isfinite(double(vexa::absValue(a(i, j))))) return INFINITY;
    return maxNorm(a, rows, cols);
}

// max |A Z - Z diag(w)| / (n max|A| eps) over the m columns of Z.
template <class T>
double eigenResidual(const Matrix<T>& a, const Matrix<T>& z, const std::vector<Real<T>>& w, int n, int m) {
    // At least one column, so that the storage exists when m = 0. The product reads all of a, both
    // triangles, so a caller must pass the full matrix and not a copy whose unused triangle holds
    // filler.
    Matrix<T> r(n, std::max(m, 1));
    hostGemm('N', 'N', n, m, n, T(1), a.data(), a.ld, z.data(), z.ld, T(0), r.data(), r.ld);
    // Column j of r goes from A z_j to A z_j - w_j z_j. Entries of w and columns of z from m on
    // are never looked at.
    for (int j = 0; j < m; ++j)
        for (int i = 0; i < n; ++i) r(i, j) -= z(i, j) * w[static_cast<std::size_t>(j)];
    // The floor of 1e-30 keeps a zero matrix from turning the quotient into 0 / 0.
    return finiteMaxNorm(r, n, m) / (double(eps<T>()) * std::max(1, n) * std::max(maxNorm(a, n, n), 1e-30));
}

// max |Z^H Z - I| / (n eps) for the n x m matrix Z.
template <class T>
double orthogonality(const Matrix<T>& z, int n, int m) {
    // The Gram matrix of the columns: its diagonal shows errors of length, the rest errors of
    // angle. Complex vectors need the conjugate transpose, since a plain transpose would not give
    // inner products.
    Matrix<T> g(std::max(m, 1), std::max(m, 1));
    hostGemm(vexa::isComplex<T> ? 'C' : 'T', 'N', m, m, n, T(1), z.data(), z.ld, z.data(), z.ld, T(0), g.data(), g.ld);
    for (int i = 0; i < m; ++i) g(i, i) -= T(1);
    return finiteMaxNorm(g, m, m) / (double(eps<T>()) * std::max(1, n));
}

// max |got - want| / (n max(|want|, norm) eps) over two eigenvalue lists; norm is that of
// the matrix when the values may be small beside it.
template <class R>
double eigenvalueAgreement(const std::vector<R>& got, const std::vector<R>& want, int count, int n,
                           double norm = 1e-30) {
    double d = 0, scale = std::max(norm, 1e-30);
    for (int i = 0; i < count; ++i) {
        // std::max(d, x) returns d when x is NaN, so a NaN result would vanish here. The test on
        // the next line turns it into infinity, and later maxima keep that.
        d = std::max(d, std::fabs(double(got[static_cast<std::size_t>(i)]) - double(want[static_cast<std::size_t>(i)])));
        if (std::isnan(double(got[static_cast<std::size_t>(i)]))) d = INFINITY;
        scale = std::max(scale, std::fabs(double(want[static_cast<std::size_t>(i)])));
    }
    // For doubles with n = 40 and a scale of 7.8 the unit is 2.2e-16 * 40 * 7.8, about 6.9e-14, so
    // a bound of 50 allows an error of about 3.5e-12.
    return d / (double(std::numeric_limits<R>::epsilon()) * std::max(1, n) * scale);
}

// The tridiagonal (d, e) as a dense n x n matrix.
template <class T>
Matrix<T> tridiagonal(const std::vector<Real<T>>& d, const std::vector<Real<T>>& e, int n) {
    Matrix<T> t(n, n);
    std::fill(t.values.begin(), t.values.end(), T(0));
    for (int i = 0; i < n; ++i) t(i, i) = T(d[static_cast<std::size_t>(i)]);
    // e supplies n - 1 values, each written below and above the diagonal; n = 1 has none. They are
    // real for the complex types as well.
    for (int i = 0; i + 1 < n; ++i) t(i + 1, i) = t(i, i + 1) = T(e[static_cast<std::size_t>(i)]);
    return t;
}

// max |Q^H A Q - T| / (n max|A| eps) for the tridiagonal (d, e).
template <class T>
double reductionResidual(const Matrix<T>& a, const Matrix<T>& q, const std::vector<Real<T>>& d,
                         const std::vector<Real<T>>& e, int n) {
    // r starts as T, and the second product, with factor -1 on r, turns it into Q^H (A Q) - T
    // without a further matrix. A Q must be formed first.
    Matrix<T> aq(n, n), r = tridiagonal<T>(d, e, n);
    hostGemm('N', 'N', n, n, n, T(1), a.data(), a.ld, q.data(), q.ld, T(0), aq.data(), aq.ld);
    hostGemm(vexa::isComplex<T> ? 'C' : 'T', 'N', n, n, n, T(1), q.data(), q.ld, aq.data(), aq.ld, T(-1), r.data(),
             r.ld);
    return maxNorm(r, n, n) / (double(eps<T>()) * std::max(1, n) * std::max(maxNorm(a, n, n), 1e-30));
}

// Equal neighbours pass, as repeated eigenvalues require. The negated <= also rejects a NaN
// neighbour, which a test with > would let through.
template <class R>
bool ascending(const std::vector<R>& w, int count) {
    for (int i = 1; i < count; ++i)
        if (!(w[static_cast<std::size_t>(i - 1)] <= w[static_cast<std::size_t>(i)])) return false;
    return true;
}

// ---- syev runs ------------------------------------------------------------------------

// A driver call of a table: syev or syevx, with its jobz and range.
struct Call {
    // When false, range has no effect on the call, and tables give 'A' there because syev returns
    // the whole spectrum.
    bool selected;  // syevx (else syev)
    char jobz, range;
};

// syev in one form on a copy of a0; returns w, A (the eigenvectors for 'V') in a.
template <class T>
std::vector<Real<T>> runSyev(bool device, char jobz, char uplo, const Matrix<T>& a0, int n, Matrix<T>& a) {
    // The filler -9 shows up in entries the call did not write, and at least one element exists
    // even for n = 0. The status is checked inside this function, so callers get only the values.
    std::vector<Real<T>> w(static_cast<std::size_t>(std::max(1, n)), Real<T>(-9));
    if (device) {
        DeviceMatrix<T> dA(a0);
        basictest::DeviceArray<Real<T>> dW(w);
        EXPECT_EQ(callSyev(true, jobz, uplo, n, dA.data(), dA.ld(), dW.get()), vexaNoError);
        a = dA.download(n, n);
        return dW.download();
    }
    // The whole storage is copied, padding included, which lets a caller compare a.values with
    // a0.values to see that an eigenvalues-only host call left A alone.
    a = a0;
    EXPECT_EQ(callSyev(false, jobz, uplo, n, a.data(), a.ld, w.data()), vexaNoError);
    return w;
}

// ---- syevx runs ------------------------------------------------------------------------

// What one syevx call left in the caller's arrays.
template <class T>
struct Selected {
    vexaStatus status;
    // Starts at -1 so that a call that never stores a count differs from one that found no
    // eigenvalues. Code that uses it as a size must allow for the negative value.
    int m = -1;
    std::vector<Real<T>> w;
    Matrix<T> z;
    std::vector<int> ifail;
};

// syevx in one form on a copy of a0; Z has `columns` columns and is filled with 5
// beforehand, ifail with -7.
template <class T>
Selected<T> runSyevx(bool device, char jobz, char range, char uplo, const Matrix<T>& a0, int n, Real<T> vl,
                     Real<T> vu, int il, int iu, int columns, Real<T> abstol = 0) {
    // The leading dimension n + 1 leaves a padding row under Z, so a routine that confuses ldz
    // with n gives wrong columns. w and ifail have n entries even when fewer eigenvalues are
    // selected.
    Selected<T> s{vexaNoError, -1, std::vector<Real<T>>(static_cast<std::size_t>(n), Real<T>(-9)),
                  Matrix<T>(n, columns, n + 1), std::vector<int>(static_cast<std::size_t>(n), -7)};
    std::fill(s.z.values.begin(), s.z.values.end(), T(5));
    if (device) {
        // The device arrays are built from the prefilled host ones, so an element the routine
        // skips comes back with its filler value. m is a host variable in this form too.
        DeviceMatrix<T> dA(a0), dZ(s.z);
        basictest::DeviceArray<Real<T>> dW(s.w);
        basictest::DeviceArray<int> dIfail(s.ifail);
        s.status = callSyevx(true, jobz, range, uplo, n, dA.data(), dA.ld(), vl, vu, il, iu, abstol, &s.m,
                             dW.get(), dZ.data(), dZ.ld(), dIfail.get());
        s.w = dW.download();
        s.z = dZ.download(n, columns);
        s.ifail = dIfail.download();
    } else {
        // The routine works on this local copy, so a0 stays intact for the residuals computed
        // later.
        Matrix<T> a = a0;
        s.status = callSyevx(false, jobz, range, uplo, n, a.data(), a.ld, vl, vu, il, iu, abstol, &s.m,
                             s.w.data(), s.z.data(), s.z.ld, s.ifail.data());
    }
    return s;
}

// Status 0, the eigenvalues want, residual and orthogonality of the eigenvectors (below
// bound, in units of n eps |A|), the columns after them zero, ifail clear.
template <class T>
void expectSelectedPairs(const Selected<T>& s, const Matrix<T>& a0, const std::vector<Real<T>>& want, int n,
                         int columns, double bound = 100) {
    // The two fatal checks come first because the measures read m columns and values, which mean
    // nothing after a failed call or a wrong count. On failure they leave only this function, not
    // the test that called it.
    ASSERT_EQ(s.status, vexaNoError);
    const int m = int(want.size());
    ASSERT_EQ(s.m, m);
    // The matrix norm is passed so that selected eigenvalues near zero are judged against the size
    // of the matrix, not against themselves.
    EXPECT_LT(eigenvalueAgreement(s.w, want, m, n, maxNorm(a0, n, n)), 50.0);
    EXPECT_LT(eigenResidual(a0, s.z, s.w, n, m), bound);
    EXPECT_LT(orthogonality(s.z, n, m), bound);
    // With m = 3 and columns = 10, columns 3 to 9 must have been changed from the filler 5 to
    // zero. Likewise all n entries of ifail, not just the first m, must have gone from -7 to 0.
    for (int j = m; j < columns; ++j)
        for (int i = 0; i < n; ++i) EXPECT_EQ(s.z(i, j), T(0)) << "Z(" << i << "," << j << ")";
    for (int i = 0; i < n; ++i) EXPECT_EQ(s.ifail[static_cast<std::size_t>(i)], 0);
}

// The D and Z routines are refused on devices without double precision.
inline bool isDoubleRoutine(const char* letter) { return *letter == 'D' || *letter == 'Z'; }

// Common base of the typed suites: each test file derives its own class from it, such as SyevTest,
// so that its tests get a suite name of their own.
template <class T>
class TypedSyevTest : public TypedStartedLibrary<T> {};

}  // namespace syevtest

#endif
