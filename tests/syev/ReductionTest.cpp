// Tridiagonal reductions: the one-stage sytrd/hetrd around its 32-column panels and the
// two-stage sytrdBand/hetrdBand around its panel width for several semi-bandwidths,
// both triangles, both forms; Q^H A Q must be the tridiagonal (d, e) with Q unitary.
#include "runtime/Tuning.h"
#include "syev/OrgtrBand.h"
#include "syev/Sytrd.h"
#include "syev/SytrdBand.h"
#include "syev/SyevTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace syevtest {
namespace {

template <class T>
class ReductionTest : public TypedSyevTest<T> {};
TYPED_TEST_SUITE(ReductionTest, ElementTypes);

// Results of one reduction. After runSytrd, a holds the tridiagonal matrix and the reflectors in
// LAPACK's layout; after runSytrdBand with vect 'V' it holds Q itself. The length of tau differs
// too: n - 1 for one stage, n - kd for two, and at least 1 in both.
template <class T>
struct Reduced {
    Matrix<T> a;
    std::vector<Real<T>> d, e;
    std::vector<T> tau;
};

// Runs one form on a copy of a0 and returns everything in host memory, so callers check both forms
// alike. A wrong status is reported with EXPECT, since the function returns a value, and the
// results are returned regardless.
template <class T>
Reduced<T> runSytrd(bool device, char uplo, const Matrix<T>& a0, int n) {
    Reduced<T> r{a0, std::vector<Real<T>>(static_cast<std::size_t>(n)),
                 std::vector<Real<T>>(static_cast<std::size_t>(std::max(1, n - 1))),
                 std::vector<T>(static_cast<std::size_t>(std::max(1, n - 1)))};
    if (device) {
        DeviceMatrix<T> dA(a0);
        basictest::DeviceArray<Real<T>> dD(r.d), dE(r.e);
        basictest::DeviceArray<T> dTau(r.tau);
        EXPECT_EQ(callSytrd(true, uplo, n, dA.data(), dA.ld(), dD.get(), dE.get(), dTau.get()), vexaNoError);
        r.a = dA.download(n, n);
        r.d = dD.download();
        r.e = dE.download();
        r.tau = dTau.download();
    } else {
        // The host form works in place on r.a, which began as a copy of a0.
        EXPECT_EQ(callSytrd(false, uplo, n, r.a.data(), r.a.ld, r.d.data(), r.e.data(), r.tau.data()), vexaNoError);
    }
    return r;
}

// Only the uplo triangle of A may change.
template <class T>
bool otherTriangleUnchanged(const Matrix<T>& before, const Matrix<T>& after, char uplo, int n) {
    // The comparison is exact and skips the diagonal, which the reduction overwrites with d. For
    // 'U' the entries with i > j must survive, for 'L' those with i < j.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            if ((uplo == 'U' ? i > j : i < j) && !(before(i, j) == after(i, j))) return false;
    return true;
}

// As LAPACK leaves it: A's diagonal holds d and its off-diagonal on the uplo side e,
// both real.
template <class T>
bool tridiagonalInPlace(const Reduced<T>& r, char uplo, int n) {
    // Equality is exact because the same numbers are stored twice, with no arithmetic in between.
    // T(r.d[j]) has no imaginary part, so a leftover one in A fails here too. For j = 2, e[2] is
    // found at (3, 2) for 'L' and at (2, 3) for 'U'.
    for (int j = 0; j < n; ++j)
        if (!(r.a(j, j) == T(r.d[j]))) return false;
    for (int j = 0; j + 1 < n; ++j)
        if (!((uplo == 'U' ? r.a(j, j + 1) : r.a(j + 1, j)) == T(r.e[j]))) return false;
    return true;
}

// The sizes sit just below, at and just above multiples of the panel width: 31, 32, 33, then 64
// and 65, and 97 = 3 * 32 + 1. The smallest, 2, has a single off-diagonal element.
TYPED_TEST(ReductionTest, OneStageAroundThePanels) {
    using T = TypeParam;
    for (bool device : {true, false})
        for (char uplo : {'L', 'U'})
            for (int n : {2, 31, 32, 33, 64, 65, 97}) {
                // The host form runs for n = 65 only; the sweep over the sizes is done with the
                // device form.
                if (!device && n != 65) continue;
                SCOPED_TRACE(testing::Message() << (device ? "device" : "host") << " uplo=" << uplo << " n=" << n);
                const Matrix<T> a0 = hermitianMatrix<T>(n, n + 3, 7 + n);
                const Reduced<T> r = runSytrd<T>(device, uplo, a0, n);
                EXPECT_TRUE(otherTriangleUnchanged(a0, r.a, uplo, n));
                EXPECT_TRUE(tridiagonalInPlace(r, uplo, n));
                // lapackOrgtr overwrites its input with Q, so it gets a copy. Using LAPACK's own
                // generator also proves that the reflectors and tau follow LAPACK's storage and
                // scaling, not merely a self-consistent one.
                Matrix<T> q = r.a;
                lapackOrgtr<T>(uplo, n, q.data(), q.ld, r.tau.data());
                EXPECT_LT(reductionResidual(a0, q, r.d, r.e, n), 60.0);
                // This is checked apart from the residual, which by itself does not show that Q is
                // unitary.
                EXPECT_LT(orthogonality(q, n, n), 60.0);
            }
}

// An input that is already real tridiagonal needs no reflector: every tau is zero, so
// every panel's W is zero, the updates change nothing and d and e are the input's own.
TYPED_TEST(ReductionTest, OneStageTridiagonalInputStaysAsItIs) {
    using T = TypeParam;
    for (bool device : {true, false})
        for (char uplo : {'L', 'U'})
            for (int n : {33, 65, 97}) {
                SCOPED_TRACE(testing::Message() << (device ? "device" : "host") << " uplo=" << uplo << " n=" << n);
                Matrix<T> a0 = hermitianMatrix<T>(n, n + 1, 11 + n);
                // Everything beyond the first off-diagonals becomes zero. Both entries of an
                // off-diagonal pair take the real part of the lower one, for example (4, 5) and
                // (5, 4) both use (5, 4), so the matrix stays symmetric and either triangle
                // describes the same input.
                for (int j = 0; j < n; ++j)
                    for (int i = 0; i < n; ++i)
                        if (std::abs(i - j) > 1) a0(i, j) = T(0);
                        else if (i != j) a0(i, j) = T(vexa::realPart(a0(std::max(i, j), std::min(i, j))));
                const Reduced<T> r = runSytrd<T>(device, uplo, a0, n);
                // The comparisons are exact, unlike the scaled bounds elsewhere: with no reflector
                // applied there is no rounding, and even the signs of the off-diagonal elements
                // must survive.
                for (int j = 0; j < n; ++j) EXPECT_EQ(r.d[j], vexa::realPart(a0(j, j))) << "j=" << j;
                for (int j = 0; j + 1 < n; ++j) {
                    // The lower entry serves for both triangles, because the setup made the
                    // off-diagonal pairs equal and real.
                    EXPECT_EQ(r.e[j], vexa::realPart(a0(j + 1, j))) << "j=" << j;
                    EXPECT_EQ(r.tau[j], T(0)) << "j=" << j;
                }
                EXPECT_TRUE(otherTriangleUnchanged(a0, r.a, uplo, n));
            }
}

TYPED_TEST(ReductionTest, OneStageSingleElementTouchesNoTau) {
    using T = TypeParam;
    using R = Real<T>;
    // For complex types the diagonal element starts as 2 + 0.5i. A Hermitian diagonal is real, so
    // d must be 2. With n = 1 there is no off-diagonal element, which is why e and tau may be
    // null.
    T a = basictest::makeElement<T>(2.0, 0.5);
    R d = R(0);
    ASSERT_EQ(callSytrd(false, 'l', 1, &a, 1, &d, static_cast<R*>(nullptr), static_cast<T*>(nullptr)), vexaNoError);
    EXPECT_EQ(d, R(2));
    EXPECT_EQ(a, T(2));  // imaginary part cleared
}

// What tau holds before sytrdBand: an element it does not write keeps it.
template <class T>
const T kUnwrittenTau = T(7);

// Runs the two-stage reduction like runSytrd, with an optional q. A null q reaches the entry point
// as null; otherwise *q is both input and output, as vect 'U' needs. With vect 'V' the factor
// comes back in the a member of the result.
template <class T>
Reduced<T> runSytrdBand(bool device, char vect, char uplo, const Matrix<T>& a0, int n, int kd, Matrix<T>* q) {
    // tau gets n - kd elements but at least one, so for kd = n there is a single element that must
    // keep its fill value.
    Reduced<T> r{a0, std::vector<Real<T>>(static_cast<std::size_t>(n)),
                 std::vector<Real<T>>(static_cast<std::size_t>(std::max(1, n - 1))),
                 std::vector<T>(static_cast<std::size_t>(std::max(1, n - kd)), kUnwrittenTau<T>)};
    Matrix<T> none(1, 1);
    Matrix<T>& qm = q ? *q : none;
    if (device) {
        DeviceMatrix<T> dA(a0), dQ(qm);
        basictest::DeviceArray<Real<T>> dD(r.d), dE(r.e);
        basictest::DeviceArray<T> dTau(r.tau);
        EXPECT_EQ(callSytrdBand(true, vect, uplo, n, kd, dA.data(), dA.ld(), dD.get(), dE.get(), dTau.get(),
                                q ? dQ.data() : nullptr, dQ.ld()),
                  vexaNoError);
        r.a = dA.download(n, n);
        r.d = dD.download();
        r.e = dE.download();
        r.tau = dTau.download();
        if (q) *q = dQ.download(n, n);
    } else {
        EXPECT_EQ(callSytrdBand(false, vect, uplo, n, kd, r.a.data(), r.a.ld, r.d.data(), r.e.data(), r.tau.data(),
                                q ? q->data() : nullptr, qm.ld),
                  vexaNoError);
    }
    return r;
}

// The semi-bandwidths run from the smallest, 1, to n - 1 = 109, where the band already covers the
// whole matrix, and n = 110, the largest accepted value.
TYPED_TEST(ReductionTest, TwoStageForEverySemiBandwidth) {
    using T = TypeParam;
    const int n = 110;
    const Matrix<T> a0 = hermitianMatrix<T>(n, n + 2, 3);
    for (int kd : {1, 5, 32, 100, n - 1, n})
        for (char uplo : {'L', 'U'}) {
            SCOPED_TRACE(testing::Message() << "kd=" << kd << " uplo=" << uplo);
            const Reduced<T> r = runSytrdBand<T>(true, 'V', uplo, a0, n, kd, nullptr);
            // r.a is used as Q directly, since vect 'V' has already formed the product of both
            // stages' factors.
            EXPECT_LT(reductionResidual(a0, r.a, r.d, r.e, n), 100.0);
            EXPECT_LT(orthogonality(r.a, n, n), 100.0);
            // the last column below the band needs no reflector; for kd = n tau gets nothing
            EXPECT_EQ(r.tau[static_cast<std::size_t>(std::max(0, n - kd - 1))], kd == n ? kUnwrittenTau<T> : T(0));
        }
}

TYPED_TEST(ReductionTest, TwoStageFactorAppliedOrLeftOut) {
    using T = TypeParam;
    const int n = 75, kd = 9;
    const Matrix<T> a0 = hermitianMatrix<T>(n, n, 13);
    // This run supplies both references: its d for the diagonals and its a, which is Q1 Q2, for
    // the products with Z.
    const Reduced<T> v = runSytrdBand<T>(true, 'V', 'L', a0, n, kd, nullptr);
    // vect 'N' gives the same tridiagonal matrix
    const Reduced<T> none = runSytrdBand<T>(false, 'N', 'L', a0, n, kd, nullptr);
    // The diagonals are compared directly, so both runs must arrive at the same tridiagonal matrix
    // and not just at one with the same eigenvalues. The host form is used here, which sets the
    // two forms against each other as well.
    EXPECT_LT(eigenvalueAgreement(none.d, v.d, n, n), 10.0);
    // vect 'U' with Q = Z, any unitary matrix: Q becomes Z Q1 Q2
    Matrix<T> z = hermitianMatrix<T>(n, n + 1, 5);
    std::vector<Real<T>> w(static_cast<std::size_t>(n));
    // The eigenvectors that replace z supply the unitary matrix; the eigenvalues in w are not
    // used.
    lapackSyev('V', 'L', n, z.data(), z.ld, w.data());
    Matrix<T> q = z, want(n, n);
    runSytrdBand<T>(true, 'U', 'L', a0, n, kd, &q);
    // The expected result is Z times the factor of the 'V' run. Comparing entry by entry works
    // because both runs reduce the same a0 with the same kd and triangle, so the columns agree in
    // sign or phase too.
    hostGemm('N', 'N', n, n, n, T(1), z.data(), z.ld, v.a.data(), v.a.ld, T(0), want.data(), want.ld);
    // The largest entry of the difference in units of n eps. No division by a norm is needed, as
    // the entries of a unitary matrix are at most 1 in size.
    auto distance = [&](const Matrix<T>& got) {
        double d = 0;
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) d = std::max(d, double(vexa::absValue(got(i, j) - want(i, j))));
        return d / (n * double(eps<T>()));
    };
    EXPECT_LT(distance(q), 50.0);
    // the host form with vect 'U'
    Matrix<T> qh = z;
    const Reduced<T> h = runSytrdBand<T>(false, 'u', 'L', a0, n, kd, &qh);
    EXPECT_LT(eigenvalueAgreement(h.d, v.d, n, n), 10.0);
    EXPECT_LT(distance(qh), 50.0);
}

// A matrix that already is a band of semi-bandwidth kd, with a real outermost diagonal:
// every first-stage factor is zero and no panel updates anything.
TYPED_TEST(ReductionTest, TwoStageOnABandMatrix) {
    using T = TypeParam;
    const int n = 50, kd = 4;
    Matrix<T> a0 = hermitianMatrix<T>(n, n, 19);
    // Taking the real part on both outermost diagonals keeps the matrix Hermitian, since conjugate
    // pairs have equal real parts.
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            if (std::abs(i - j) > kd)
                a0(i, j) = T(0);
            else if (std::abs(i - j) == kd)
                a0(i, j) = T(vexa::realPart(a0(i, j)));  // a complex one would still need a reflector
    const Reduced<T> r = runSytrdBand<T>(true, 'V', 'L', a0, n, kd, nullptr);
    // All n - kd = 46 elements must be exactly zero. As tau was filled with 7 beforehand, this
    // also shows that each one was written.
    for (int i = 0; i < n - kd; ++i) EXPECT_EQ(r.tau[static_cast<std::size_t>(i)], T(0));
    // The second stage still has to bring the band from kd = 4 down to tridiagonal form, so this
    // residual measures real work.
    EXPECT_LT(reductionResidual(a0, r.a, r.d, r.e, n), 100.0);
}

TYPED_TEST(ReductionTest, TwoStageSmallProblems) {
    using T = TypeParam;
    using R = Real<T>;
    // n = 1: d = Re A, vect 'V' sets A = 1, e and tau untouched (absent)
    T a = basictest::makeElement<T>(-1.5, 0.25);
    R d = 0;
    ASSERT_EQ(callSytrdBand(false, 'V', 'U', 1, 1, &a, 1, &d, static_cast<R*>(nullptr), static_cast<T*>(nullptr),
                            static_cast<T*>(nullptr), 1),
              vexaNoError);
    EXPECT_EQ(d, R(-1.5));
    EXPECT_EQ(a, T(1));
    // n = kd: tau receives nothing; the host form still takes its (non-null) tau
    const int n = 6;
    const Matrix<T> a0 = hermitianMatrix<T>(n, n, 2);
    const Reduced<T> r = runSytrdBand<T>(false, 'V', 'L', a0, n, n, nullptr);
    EXPECT_LT(reductionResidual(a0, r.a, r.d, r.e, n), 100.0);
    // n = 0 passes whatever kd is
    T* const noT = nullptr;
    R* const noR = nullptr;
    // The addresses of d and a only serve as non-null pointers for e and tau. The argument table
    // below expects -8 for a null e at n = 0, although d, A and Q may be null there.
    EXPECT_EQ(callSytrdBand(false, 'N', 'L', 0, 7, noT, 1, noR, &d, &a, noT, 1), vexaNoError);
}

TYPED_TEST(ReductionTest, DeferredExecutor) {
    using T = TypeParam;
    // The executor is switched before any matrix is uploaded, so both reductions run entirely
    // under it and must meet the same bounds as in the other tests.
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    const int n = 70;
    const Matrix<T> a0 = hermitianMatrix<T>(n, n, 23);
    const Reduced<T> r = runSytrdBand<T>(true, 'V', 'U', a0, n, 8, nullptr);
    EXPECT_LT(reductionResidual(a0, r.a, r.d, r.e, n), 100.0);
    const Reduced<T> s = runSytrd<T>(true, 'L', a0, n);
    Matrix<T> q = s.a;
    lapackOrgtr<T>('L', n, q.data(), q.ld, s.tau.data());
    EXPECT_LT(reductionResidual(a0, q, s.d, s.e, n), 60.0);
}

// With kd = 1 the band factor is LAPACK's xORGTR factor of a one-stage reduction, in
// either layout; applying it to the identity from the left gives Q, from the right with
// the conjugate transpose Q^H.
TYPED_TEST(ReductionTest, BandFactorWithOneBandIsTheOneStageFactor) {
    using T = TypeParam;
    const int n = 40;
    const Matrix<T> a0 = hermitianMatrix<T>(n, n, 29);
    // For kd = 1 tau has n - 1 = 39 elements in either reduction, so the output of runSytrd can be
    // handed to the band routines unchanged.
    for (char uplo : {'L', 'U'}) {
        SCOPED_TRACE(uplo);
        const Reduced<T> r = runSytrd<T>(true, uplo, a0, n);
        Matrix<T> want = r.a;
        lapackOrgtr<T>(uplo, n, want.data(), want.ld, r.tau.data());
        Matrix<T> identity(n, n);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) identity(i, j) = T(i == j ? 1 : 0);
        const double unit = n * double(eps<T>());
        // With adjoint set, entry (i, j) is compared with the conjugate of want(j, i), so Q^H
        // needs no matrix of its own.
        auto distance = [&](const Matrix<T>& got, bool adjoint) {
            double d = 0;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i)
                    d = std::max(d, double(vexa::absValue(got(i, j) - (adjoint ? vexa::conj(want(j, i)) : want(i, j)))));
            return d / unit;
        };
        {
            DeviceMatrix<T> dA(r.a);
            basictest::DeviceArray<T> dTau(r.tau);
            // Q replaces the reflectors in dA, so the loop below uploads r.a afresh for each side.
            vexa::orgtrBand<T>(uplo, n, 1, dA.data(), dA.ld(), dTau.get());
            EXPECT_LT(distance(dA.download(n, n), false), 30.0);
        }
        for (char side : {'L', 'R'}) {
            DeviceMatrix<T> dA(r.a), dC(identity);
            basictest::DeviceArray<T> dTau(r.tau);
            // Side 'L' with 'N' forms Q * I, side 'R' with 'C' forms I * Q^H. Multiplying the
            // identity exposes every entry of the applied factor.
            vexa::ormtrBand<T>(side, uplo, side == 'L' ? 'N' : 'C', n, 1, dA.data(), dA.ld(), dTau.get(), dC.data(),
                               dC.ld());
            EXPECT_LT(distance(dC.download(n, n), side == 'R'), 30.0) << side;
        }
    }
}

// The expected info is minus the position of the offending argument, or 0 if the row is accepted.
// The leading dimension must be at least max(1, n), so lda = 0 is refused even for n = 0, while e
// and tau may be null up to n = 1.
TEST(SytrdCheck, ArgumentTable) {
    const void* p = kValid;
    const struct {
        char uplo;
        int n;
        const void* a;
        int lda;
        const void *d, *e, *tau;
        int info;
    } cases[] = {
        {'X', 3, p, 3, p, p, p, -1},       {'U', -1, p, 3, p, p, p, -2},      {'U', 3, nullptr, 3, p, p, p, -3},
        {'L', 3, p, 2, p, p, p, -4},       {'L', 3, p, 3, nullptr, p, p, -5}, {'L', 3, p, 3, p, nullptr, p, -6},
        {'L', 3, p, 3, p, p, nullptr, -7}, {'l', 1, p, 1, p, nullptr, nullptr, 0},
        {'u', 0, nullptr, 1, nullptr, nullptr, nullptr, 0}, {'L', 0, nullptr, 0, nullptr, nullptr, nullptr, -4},
    };
    for (const auto& c : cases) {
        char uplo = c.uplo;
        expectArgumentCheck(statusOf([&] { vexa::sytrdCheckArgs(uplo, c.n, c.a, c.lda, c.d, c.e, c.tau); }), c.info);
    }
}

// kd must lie in 1..n, so 0 and 4 fail for n = 3, but n = 0 accepts even 9. Q and ldq count only
// for vect 'U': a null q with ldq 0 passes with 'v' and 'N'. A null e is accepted for n = 1 but
// not for n = 0.
TEST(SytrdBandCheck, ArgumentTable) {
    const void* p = kValid;
    const struct {
        char vect, uplo;
        int n, kd;
        const void* a;
        int lda;
        const void *d, *e, *tau, *q;
        int ldq, info;
    } cases[] = {
        {'X', 'L', 3, 1, p, 3, p, p, p, p, 3, -1},
        {'N', 'X', 3, 1, p, 3, p, p, p, p, 3, -2},
        {'N', 'L', -1, 1, p, 3, p, p, p, p, 3, -3},
        {'N', 'L', 3, 0, p, 3, p, p, p, p, 3, -4},
        {'N', 'L', 3, 4, p, 3, p, p, p, p, 3, -4},
        {'N', 'L', 0, 9, p, 1, p, p, p, p, 3, 0},
        {'N', 'L', 3, 1, nullptr, 3, p, p, p, p, 3, -5},
        {'N', 'L', 3, 1, p, 2, p, p, p, p, 3, -6},
        {'N', 'L', 3, 1, p, 3, nullptr, p, p, p, 3, -7},
        {'N', 'L', 3, 1, p, 3, p, nullptr, p, p, 3, -8},
        {'N', 'L', 0, 1, nullptr, 1, nullptr, nullptr, p, nullptr, 0, -8},
        {'N', 'L', 1, 1, p, 1, p, nullptr, nullptr, nullptr, 0, 0},
        {'N', 'L', 3, 1, p, 3, p, p, nullptr, p, 3, -9},
        {'U', 'L', 3, 1, p, 3, p, p, p, nullptr, 3, -10},
        {'U', 'L', 3, 1, p, 3, p, p, p, p, 2, -11},
        {'v', 'u', 3, 1, p, 3, p, p, p, nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        // The letters are passed by address, so each row gets its own copies and the const table
        // cannot be altered by the check.
        char vect = c.vect, uplo = c.uplo;
        expectArgumentCheck(statusOf([&] {
                                vexa::sytrdBandCheckArgs(&vect, &uplo, c.n, c.kd, c.a, c.lda, c.d, c.e, c.tau, c.q,
                                                         c.ldq);
                            }),
                            c.info);
    }
}

}  // namespace
}  // namespace syevtest
