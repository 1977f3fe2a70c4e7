// Shared pieces of the QR-family tests: the host LAPACK routines to compare with, the
// entry points of every precision as overload sets, and the scaled residuals.
#ifndef VEXA_TESTS_QR_QRTESTSUPPORT_H
#define VEXA_TESTS_QR_QRTESTSUPPORT_H

#include "blas/BlasFrameTestSupport.h"
#include "common/WithRoom.h"
#include "qr/QrEntryPoints.h"
#include "vexa.h"

#include <algorithm>
#include <vector>

extern "C" {
// Gives the QR tests a reference result, a uniform way to call the library, and numbers to judge
// the outcome by. A test usually factors with lapackGeqrf, builds the expected matrix with
// lapackOrgqr or lapackOrmqr, runs the matching call function on its own copy, and passes both to
// agreement. orthogonality and factorResidual need no reference, as they test the properties that
// define Q and R. The measures are divided by eps and a problem size, so one fixed bound can serve
// several shapes and precisions. The LAPACK wrappers write their results over their input, so
// inputs needed later must be copied first.
void sgeqrf_(const int*, const int*, float*, const int*, float*, float*, const int*, int*);
void dgeqrf_(const int*, const int*, double*, const int*, double*, double*, const int*, int*);
// Complex arrays are declared as void pointers, so a Complex<float> or Complex<double> pointer
// converts without a cast.
void cgeqrf_(const int*, const int*, void*, const int*, void*, void*, const int*, int*);
void zgeqrf_(const int*, const int*, void*, const int*, void*, void*, const int*, int*);
// The real routines that generate Q are named orgqr and the complex ones ungqr, and likewise ormqr
// and unmqr below. That is why the macros take whole routine names or stems, not just a precision
// letter.
void sorgqr_(const int*, const int*, const int*, float*, const int*, const float*, float*, const int*, int*);
void dorgqr_(const int*, const int*, const int*, double*, const int*, const double*, double*, const int*, int*);
void cungqr_(const int*, const int*, const int*, void*, const int*, const void*, void*, const int*, int*);
void zungqr_(const int*, const int*, const int*, void*, const int*, const void*, void*, const int*, int*);
// The two std::size_t at the end are the hidden lengths that Fortran compilers add for the
// character arguments side and trans. They are passed by value after all the other arguments, and
// the wrapper passes 1 for each.
void sormqr_(const char*, const char*, const int*, const int*, const int*, const float*, const int*, const float*,
             float*, const int*, float*, const int*, int*, std::size_t, std::size_t);
void dormqr_(const char*, const char*, const int*, const int*, const int*, const double*, const int*, const double*,
             double*, const int*, double*, const int*, int*, std::size_t, std::size_t);
void cunmqr_(const char*, const char*, const int*, const int*, const int*, const void*, const int*, const void*,
             void*, const int*, void*, const int*, int*, std::size_t, std::size_t);
void zunmqr_(const char*, const char*, const int*, const int*, const int*, const void*, const int*, const void*,
             void*, const int*, void*, const int*, int*, std::size_t, std::size_t);
// larfb applies a block reflector and has four character arguments, hence four hidden lengths. It
// has neither a workspace length nor an info argument, so its wrapper has nothing to check and
// must size the workspace correctly itself.
void slarfb_(const char*, const char*, const char*, const char*, const int*, const int*, const int*, const float*,
             const int*, const float*, const int*, float*, const int*, float*, const int*, std::size_t, std::size_t,
             std::size_t, std::size_t);
void dlarfb_(const char*, const char*, const char*, const char*, const int*, const int*, const int*, const double*,
             const int*, const double*, const int*, double*, const int*, double*, const int*, std::size_t,
             std::size_t, std::size_t, std::size_t);
void clarfb_(const char*, const char*, const char*, const char*, const int*, const int*, const int*, const void*,
             const int*, const void*, const int*, void*, const int*, void*, const int*, std::size_t, std::size_t,
             std::size_t, std::size_t);
void zlarfb_(const char*, const char*, const char*, const char*, const int*, const int*, const int*, const void*,
             const int*, const void*, const int*, void*, const int*, void*, const int*, std::size_t, std::size_t,
             std::size_t, std::size_t);
}

namespace qrtest {

using namespace level3test;

// ---- Host LAPACK -------------------------------------------------------------------

#define VEXA_TEST_QR_LAPACK(T, ge, gen, app, rfb)                                                                  \
    inline void lapackGeqrf(int m, int n, T* a, int lda, T* tau) {                                                 \
        int info = 0, lwork = std::max(1, 64 * n);                                                                 \
        std::vector<T> work(lwork);                                                                                \
        ge(&m, &n, a, &lda, tau, work.data(), &lwork, &info);                                                      \
        EXPECT_EQ(info, 0);                                                                                        \
    }                                                                                                              \
    inline void lapackOrgqr(int m, int n, int k, T* a, int lda, const T* tau) {                                    \
        int info = 0, lwork = std::max(1, 64 * n);                                                                 \
        std::vector<T> work(lwork);                                                                                \
        gen(&m, &n, &k, a, &lda, tau, work.data(), &lwork, &info);                                                 \
        EXPECT_EQ(info, 0);                                                                                        \
    }                                                                                                              \
    inline void lapackOrmqr(char side, char trans, int m, int n, int k, const T* a, int lda, const T* tau, T* c,   \
                            int ldc) {                                                                             \
        int info = 0, lwork = std::max(1, 64 * std::max(m, n));                                                    \
        std::vector<T> work(lwork);                                                                                \
        /* from the right the reflectors go through the host gemv as its x: roomy copies */                        \
        vexatest::RoomyCopy<T> ra(a, vexatest::matrixExtent(side == 'L' ? m : n, k, lda), lda);                    \
        vexatest::RoomyCopy<T> rc(c, vexatest::matrixExtent(m, n, ldc), ldc);                                      \
        app(&side, &trans, &m, &n, &k, ra.data(), &lda, tau, rc.data(), &ldc, work.data(), &lwork, &info, 1, 1);   \
        EXPECT_EQ(info, 0);                                                                                        \
    }                                                                                                              \
    inline void lapackLarfb(char side, char trans, char direct, char storev, int m, int n, int k, const T* v,      \
                            int ldv, const T* t, int ldt, T* c, int ldc) {                                         \
        int ldwork = std::max(1, side == 'L' ? n : m);                                                             \
        std::vector<T> work(std::size_t(ldwork) * std::max(k, 1));                                                 \
        rfb(&side, &trans, &direct, &storev, &m, &n, &k, v, &ldv, t, &ldt, c, &ldc, work.data(), &ldwork, 1, 1, 1, \
            1);                                                                                                    \
    }
// Each line defines four overloads for one element type. The workspace is 64 elements per column,
// or per unit of the larger dimension of C in lapackOrmqr, above the minimum LAPACK accepts, and
// never less than 1, so n = 0 still works. lapackOrmqr takes the reflectors to have m rows for
// side 'L' and n for anything else, so a lower-case 'l' would size the copy wrongly. For a 27 x 37
// C, k = 7 and 'L', lwork is 64 * 37 = 2368 and the reflector block 27 x 7. lapackLarfb uses n x k
// work from the left and m x k from the right.
VEXA_TEST_QR_LAPACK(float, sgeqrf_, sorgqr_, sormqr_, slarfb_)
VEXA_TEST_QR_LAPACK(double, dgeqrf_, dorgqr_, dormqr_, dlarfb_)
VEXA_TEST_QR_LAPACK(Complex<float>, cgeqrf_, cungqr_, cunmqr_, clarfb_)
VEXA_TEST_QR_LAPACK(Complex<double>, zgeqrf_, zungqr_, zunmqr_, zlarfb_)
#undef VEXA_TEST_QR_LAPACK

// ---- Entry points -------------------------------------------------------------------

#define VEXA_TEST_QR_FORMS(P, T, gen, app)                                                                          \
    inline vexaStatus callGeqrf(bool device, int m, int n, T* a, int lda, T* tau) {                                \
        return (device ? vexaDevice##P##geqrf : vexa##P##geqrf)(m, n, toPublic(a), lda, toPublic(tau));            \
    }                                                                                                               \
    inline vexaStatus callOrgqr(bool device, int m, int n, int k, T* a, int lda, T* tau) {                         \
        return (device ? vexaDevice##P##gen : vexa##P##gen)(m, n, k, toPublic(a), lda, toPublic(tau));             \
    }                                                                                                               \
    inline vexaStatus callOrmqr(bool device, char side, char trans, int m, int n, int k, T* a, int lda, T* tau,    \
                                T* c, int ldc) {                                                                    \
        return (device ? vexaDevice##P##app : vexa##P##app)(side, trans, m, n, k, toPublic(a), lda, toPublic(tau), \
                                                            toPublic(c), ldc);                                     \
    }
VEXA_TEST_QR_FORMS(S, float, orgqr, ormqr)
VEXA_TEST_QR_FORMS(D, double, orgqr, ormqr)
VEXA_TEST_QR_FORMS(C, Complex<float>, ungqr, unmqr)
VEXA_TEST_QR_FORMS(Z, Complex<double>, ungqr, unmqr)
#undef VEXA_TEST_QR_FORMS

// ---- Measures -------------------------------------------------------------------------

// max |got - want| / (n max(|want|, 1) eps) over the rows x cols block: a few units when
// both come from backward-stable computations on the same data of order n.
template <class T>
double agreement(const Matrix<T>& got, const Matrix<T>& want, int rows, int cols, int n) {
    // An empty block leaves this at 0, so the measure is 0 as well.
    double d = 0;
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i) d = std::max(d, double(vexa::absValue(got(i, j) - want(i, j))));
    // The floor of 1 makes the measure absolute when want is small, so entries near zero do not
    // inflate it. With n = 27 and max|want| = 4 the divisor is 108 eps, and a bound of 30 then
    // allows a difference of 3240 eps.
    return d / (double(eps<T>()) * std::max(1, n) * std::max(maxNorm(want, rows, cols), 1.0));
}

// max |Q^H Q - I| / (m eps) for the m x n matrix Q.
template <class T>
double orthogonality(const Matrix<T>& q, int m, int n) {
    Matrix<T> g(n, n);
    // Complex columns need the conjugate transpose for their products with themselves to be real
    // squared lengths. The factor 0 on g means that its earlier contents do not count.
    hostGemm(vexa::isComplex<T> ? 'C' : 'T', 'N', n, n, m, T(1), q.data(), q.ld, q.data(), q.ld, T(0), g.data(),
             g.ld);
    // Orthonormal columns make g the identity, so only rounding is left after this. A column of
    // squared length 1 + 3 eps leaves 3 eps, which for m = 50 counts as 0.06.
    for (int i = 0; i < n; ++i) g(i, i) -= T(1);
    // Each entry of g is a sum of m products, so the allowance grows with m and not with n.
    return maxNorm(g, n, n) / (double(eps<T>()) * std::max(1, m));
}

// max |Q R - A| / (n max|A| eps) for the QR factorisation qr (m x n, tau) of A.
template <class T>
double factorResidual(const Matrix<T>& a, const Matrix<T>& qr, const std::vector<T>& tau, int m, int n) {
    // k is the number of reflectors, and tau must hold at least that many. A 5 x 3 matrix gives a
    // 5 x 3 Q and a 3 x 3 R; a 3 x 5 matrix gives a 3 x 3 Q and a 3 x 5 R.
    const int k = std::min(m, n);
    Matrix<T> q(m, k), r(k, n), res(m, n);
    // lapackOrgqr overwrites the reflectors with Q, so they are copied out of qr, which is still
    // needed for R. Columns from k on hold no reflectors.
    for (int j = 0; j < k; ++j)
        for (int i = 0; i < m; ++i) q(i, j) = qr(i, j);
    lapackOrgqr(m, k, k, q.data(), q.ld, tau.data());
    // Below the diagonal qr stores the reflector vectors, which are not part of R and are replaced
    // by zeros. Column 1 keeps rows 0 and 1, and for a wide matrix the columns from k on are kept
    // whole.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < k; ++i) r(i, j) = i <= j ? qr(i, j) : T(0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) res(i, j) = a(i, j);
    // res goes in as A and comes out as Q R - A.
    hostGemm('N', 'N', m, n, k, T(1), q.data(), q.ld, r.data(), r.ld, T(-1), res.data(), res.ld);
    // The size factor is the larger of m and n, so tall and wide matrices are both covered. The
    // tiny floor keeps the divisor above zero for a matrix of zeros, where an exact factorisation
    // then gives 0 and not 0 / 0.
    return maxNorm(res, m, n) / (double(eps<T>()) * std::max({1, m, n}) * std::max(maxNorm(a, m, n), 1e-300));
}

}  // namespace qrtest

#endif
