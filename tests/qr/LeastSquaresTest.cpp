// gels, gglse, geqrs and ggrqf against the host LAPACK in every precision and both forms:
// over- and underdetermined systems by their residuals (A^H r = 0, r = 0) and against the
// host's minimum-norm solutions, constrained problems by the constraint and the
// objective, rank deficiency as data errors, empty problems.
#include "qr/LeastSquaresTestSupport.h"
#include "runtime/Tuning.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>

namespace qrtest {
namespace {

// Solves random least-squares and constrained problems through the device and host forms and
// judges the answers by residuals on the original data and by the host LAPACK's solution. The
// expect helpers share one path: fixed-seed inputs, a LAPACK run on copies, the library run on
// further copies, then comparisons against small limits. The tests pick the shapes, often from the
// library's block sizes so that blocked code is reached, and add singular, empty and refused
// calls.
template <class T>
class LeastSquaresTest : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(LeastSquaresTest, ElementTypes);

// Copies the leading rows x cols block. gels returns X in the first rows of a B that has max(m, n)
// rows, so the solution has to be cut out before it can be compared.
template <class T>
Matrix<T> rowsOf(const Matrix<T>& a, int rows, int cols) {
    Matrix<T> r(rows, cols);
    for (int j = 0; j < cols; ++j)
        for (int i = 0; i < rows; ++i) r(i, j) = a(i, j);
    return r;
}

// Uses the first n entries of column 0 and sums their squared moduli in double, whatever the
// element type.
template <class T>
double twoNorm(const Matrix<T>& v, int n) {
    double s = 0;
    for (int i = 0; i < n; ++i) s += std::pow(double(vexa::absValue(v(i, 0))), 2);
    return std::sqrt(s);
}

// gels through one form on a random A (m x n) and B; the solution satisfies the normal
// equations (overdetermined) or the system (underdetermined) and equals the host's.
template <class T>
void expectGels(bool device, char trans, int m, int n, int nrhs) {
    SCOPED_TRACE(testing::Message() << (device ? "device " : "host ") << trans << " m=" << m << " n=" << n);
    // T and C both mean the conjugate transpose here, which for real data is the plain transpose.
    // So m = 9, n = 5 gives 9 equations in 5 unknowns with N, but 5 equations in 9 unknowns with
    // T.
    const bool transposed = std::toupper(trans) != 'N';
    const char op = transposed ? 'C' : 'N';
    const int rows = transposed ? n : m, cols = transposed ? m : n;  // equations, unknowns
    // B is sized for the longer side because it holds the right-hand sides on entry and the
    // solution on exit.
    const Matrix<T> a(m, n, m + 1, 51), b(std::max(m, n), nrhs, std::max(m, n) + 2, 52);
    Matrix<T> aWant = a, want = b;
    lapackGels(transposed ? vexa::blasTrans<T>('C') : 'N', m, n, nrhs, aWant.data(), aWant.ld, want.data(), want.ld);

    Matrix<T> got = b, aGot = a;
    if (device) {
        DeviceMatrix<T> dA(a), dB(b);
        ASSERT_EQ(callGels(true, trans, m, n, nrhs, dA.data(), dA.ld(), dB.data(), dB.ld()), vexaNoError);
        got = dB.download(b.rows, nrhs);
        aGot = dA.download(m, n);
    } else {
        ASSERT_EQ(callGels(false, trans, m, n, nrhs, aGot.data(), aGot.ld, got.data(), got.ld), vexaNoError);
    }
    const Matrix<T> x = rowsOf(got, cols, nrhs);
    const Matrix<T> r = residual(op, rows, nrhs, cols, a, x, b);
    // The rounding error to expect in B - op(A) X: precision times the largest dimension times the
    // size of the terms that cancel. Dividing by it lets one limit serve both float and double.
    const double scale = double(eps<T>()) * std::max({m, n, nrhs}) *
                         (maxNorm(b, rows, nrhs) + cols * maxNorm(a, m, n) * maxNorm(x, cols, nrhs));
    // Square systems take this branch too: their residual is near zero, so op(A)^H r is as well.
    if (rows >= cols) {
        // op(A)^H r = 0
        Matrix<T> g(cols, nrhs);
        // op(A)^H is A itself when op is the conjugate transpose, hence the reversed letter. T(0)
        // makes the product overwrite what g held before.
        hostGemm(transposed ? 'N' : 'C', 'N', cols, nrhs, rows, T(1), a.data(), a.ld, r.data(), r.ld, T(0), g.data(),
                 g.ld);
        EXPECT_LT(maxNorm(g, cols, nrhs) / (scale * rows * maxNorm(a, m, n)), 10.0);
    } else {
        // op(A) X = B
        EXPECT_LT(maxNorm(r, rows, nrhs) / scale, 10.0);
    }
    // The host's solution: least squares, or the minimum-norm one.
    EXPECT_LT(agreement(x, rowsOf(want, cols, nrhs), cols, nrhs, std::max(m, n)), 100.0);
    // A now holds the QR or LQ factors. They match the host's only if the reflectors are built
    // with the same signs and scaling, not merely if the solution is right.
    EXPECT_LT(agreement(aGot, aWant, m, n, std::max(m, n)), 30.0);
}

TYPED_TEST(LeastSquaresTest, GelsOverAndUnderdetermined) {
    const int nb = vexa::geqrfBlockSize<TypeParam>();
    for (bool device : {true, false})
        for (char trans : {'N', 'T', 'c'}) {
            // The shape of A picks QR or LQ, and trans then turns the same shape from over- into
            // underdetermined or back, so both factorisations meet both kinds of system.
            expectGels<TypeParam>(device, trans, 2 * nb + 20, nb + 10, 3);  // blocked QR path
            expectGels<TypeParam>(device, trans, nb + 10, 2 * nb + 20, 3);  // blocked LQ path
            expectGels<TypeParam>(device, trans, 9, 5, 2);
            expectGels<TypeParam>(device, trans, 5, 9, 2);
            expectGels<TypeParam>(device, trans, 6, 6, 1);
        }
}

TYPED_TEST(LeastSquaresTest, GelsRankDeficientIsADataErrorAtTheColumn) {
    using T = TypeParam;
    for (bool device : {true, false}) {
        // 4 x 2 with a zero second column: R(2, 2) = 0
        Matrix<T> a(4, 2), b(4, 1);
        // Reflectors map a zero column to exactly zero, so R(2, 2) is a true zero and not a small
        // rounding residue that an exact test would miss.
        for (int i = 0; i < 4; ++i) a(i, 1) = T(0);
        DeviceMatrix<T> dA(a), dB(b);
        const vexaStatus status = device ? callGels(true, 'N', 4, 2, 1, dA.data(), dA.ld(), dB.data(), dB.ld())
                                         : callGels(false, 'N', 4, 2, 1, a.data(), a.ld, b.data(), b.ld);
        EXPECT_EQ(status, vexaDataError);
        EXPECT_EQ(vexaGetErrorInfo(), 2);
        // 2 x 4 with a zero first row: L(1, 1) = 0, B unchanged
        Matrix<T> w(2, 4), c(4, 1);
        for (int j = 0; j < 4; ++j) w(0, j) = T(0);
        const Matrix<T> cBefore = c;
        DeviceMatrix<T> dW(w), dC(c);
        const vexaStatus wide = device ? callGels(true, 'n', 2, 4, 1, dW.data(), dW.ld(), dC.data(), dC.ld())
                                       : callGels(false, 'n', 2, 4, 1, w.data(), w.ld, c.data(), c.ld);
        EXPECT_EQ(wide, vexaDataError);
        EXPECT_EQ(vexaGetErrorInfo(), 1);
        // The minimum-norm solve begins with the triangular factor, so a zero on L's diagonal must
        // be found before B is touched. The tall case above makes no such demand of B.
        EXPECT_EQ((device ? dC.download(4, 1) : c).values, cBefore.values);
    }
}

TYPED_TEST(LeastSquaresTest, GelsEmptyMatrixClearsTheRowsOfB) {
    using T = TypeParam;
    // The leading dimension 4 gives a spare fourth row whose content must survive the clearing.
    Matrix<T> b(3, 2, 4);
    DeviceMatrix<T> dB(b);
    ASSERT_EQ(callGels(true, 'N', 0, 3, 2, nullptr, 1, dB.data(), dB.ld()), vexaNoError);
    ASSERT_EQ(callGels(false, 'T', 3, 0, 2, nullptr, 3, b.data(), b.ld), vexaNoError);
    for (const Matrix<T>& got : {dB.download(3, 2), b})
        for (int j = 0; j < 2; ++j) {
            for (int i = 0; i < 3; ++i) EXPECT_EQ(got(i, j), T(0));
            EXPECT_NE(got(3, j), T(0));  // beyond max(m, n) rows
        }
    // A typed null still says which element type's form to call when both matrices are null.
    T* const none = nullptr;
    // B must be there when it has rows to clear: gels' own -7, in both forms.
    for (bool device : {true, false}) {
        EXPECT_EQ(callGels(device, 'N', 0, 3, 2, none, 1, none, 3), vexaArgumentError);
        EXPECT_EQ(vexaGetErrorInfo(), -7);
    }
    // Nothing to solve and nothing to clear: no pointer is looked at.
    EXPECT_EQ(callGels(true, 'N', 0, 0, 2, none, 1, none, 1), vexaNoError);
    EXPECT_EQ(callGels(false, 'N', 4, 3, 0, none, 4, none, 4), vexaNoError);
}

// gglse through one form against the host xGGLSE: B x = d to c eps, the objective within
// c eps of the host's, the solutions alike.
template <class T>
void expectGglse(bool device, int m, int n, int p) {
    SCOPED_TRACE(testing::Message() << (device ? "device" : "host") << " m=" << m << " n=" << n << " p=" << p);
    const Matrix<T> a(m, n, m + 1, 61), b(p, n, p + 1, 62), c(m, 1, 0, 63), d(p, 1, 0, 64);
    // xGGLSE overwrites A, B, c and d, so both runs get copies and the originals remain for the
    // residuals.
    Matrix<T> aw = a, bw = b, cw = c, dw = d, xw(n, 1);
    lapackGglse(m, n, p, aw.data(), aw.ld, bw.data(), bw.ld, cw.data(), dw.data(), xw.data());

    Matrix<T> ag = a, bg = b, cg = c, dg = d, xg(n, 1);
    if (device) {
        // The results reach the host vectors when these objects leave scope, so xg must not be
        // read inside this block.
        OnDevice<T> dA(ag.values), dB(bg.values), dC(cg.values), dD(dg.values), dX(xg.values);
        ASSERT_EQ(callGglse(true, m, n, p, dA.get(), ag.ld, dB.get(), bg.ld, dC.get(), dD.get(), dX.get()),
                  vexaNoError);
    } else {
        ASSERT_EQ(callGglse(false, m, n, p, ag.data(), ag.ld, bg.data(), bg.ld, cg.data(), dg.data(), xg.data()),
                  vexaNoError);
    }
    const double e = double(eps<T>()) * std::max({m, n, p, 1});
    const double xNorm = std::max(maxNorm(xg, n, 1), 1e-300);
    if (p > 0) {
        const Matrix<T> constraint = residual('N', p, 1, n, b, xg, d);
        EXPECT_LT(maxNorm(constraint, p, 1) / (e * (n * maxNorm(b, p, n) * xNorm + maxNorm(d, p, 1))), 10.0);
    }
    // With m = 0 there is no objective, and the divisor below, which has m as a factor, would be
    // zero.
    if (m > 0) {
        // The least objective is generally not zero, so the value from the host's x serves as the
        // yardstick, both computed from the untouched A and c.
        const double got = twoNorm(residual('N', m, 1, n, a, xg, c), m);
        const double want = twoNorm(residual('N', m, 1, n, a, xw, c), m);
        EXPECT_LT(std::abs(got - want) / (e * (n * maxNorm(a, m, n) * xNorm + maxNorm(c, m, 1)) * m), 10.0);
    }
    EXPECT_LT(agreement(xg, xw, n, 1, n), 300.0);
}

TYPED_TEST(LeastSquaresTest, GglseAgreesWithLapack) {
    const int nb = vexa::gerqfBlockSize<TypeParam>();
    for (bool device : {true, false}) {
        // Every shape keeps p <= n <= m + p, without which x would not be unique and could not be
        // compared. For m = 5, n = 8, p = 4 that is 4 <= 8 <= 9.
        expectGglse<TypeParam>(device, 20, 12, 4);
        expectGglse<TypeParam>(device, 5, 8, 4);                       // m < n
        expectGglse<TypeParam>(device, 10, 6, 6);                      // p = n
        expectGglse<TypeParam>(device, 3, 6, 6);                       // p = n, m < n
        expectGglse<TypeParam>(device, 8, 5, 0);                       // unconstrained
        expectGglse<TypeParam>(device, 0, 4, 4);                       // only constraints
        expectGglse<TypeParam>(device, 2 * nb + 10, nb + 20, nb + 5);  // blocked factorisations
    }
}

TYPED_TEST(LeastSquaresTest, GglseSingularFactorsAreDataErrorsOneAndTwo) {
    using T = TypeParam;
    for (bool device : {true, false}) {
        // B with a zero row: rank below p
        Matrix<T> a(6, 4), b(2, 4), c(6, 1), d(2, 1), x(4, 1);
        for (int j = 0; j < 4; ++j) b(1, j) = T(0);
        vexaStatus status;
        {
            OnDevice<T> dA(a.values), dB(b.values), dC(c.values), dD(d.values), dX(x.values);
            status = device ? callGglse(true, 6, 4, 2, dA.get(), a.ld, dB.get(), b.ld, dC.get(), dD.get(), dX.get())
                            : callGglse(false, 6, 4, 2, a.data(), a.ld, b.data(), b.ld, c.data(), d.data(), x.data());
        }
        EXPECT_EQ(status, vexaDataError);
        EXPECT_EQ(vexaGetErrorInfo(), 1);
        // No constraints and a zero first column of A
        Matrix<T> a2(6, 3), c2(6, 1), x2(3, 1);
        // gglse reports which factor is singular, not where: the zero column is the first, yet the
        // info is 2, for A, where 1 stands for B.
        for (int i = 0; i < 6; ++i) a2(i, 0) = T(0);
        {
            OnDevice<T> dA(a2.values), dC(c2.values), dX(x2.values);
            T* const none = nullptr;
            status = device ? callGglse(true, 6, 3, 0, dA.get(), a2.ld, none, 1, dC.get(), none, dX.get())
                            : callGglse(false, 6, 3, 0, a2.data(), a2.ld, none, 1, c2.data(), none, x2.data());
        }
        EXPECT_EQ(status, vexaDataError);
        EXPECT_EQ(vexaGetErrorInfo(), 2);
    }
}

TYPED_TEST(LeastSquaresTest, GglseWithNoUnknownsTouchesNothing) {
    TypeParam* const none = nullptr;
    // m = 3 gives c three entries, yet with no unknowns even c may be null.
    for (bool device : {true, false})
        EXPECT_EQ(callGglse(device, 3, 0, 0, none, 3, none, 1, none, none, none), vexaNoError);
}

// geqrs on a QR factorisation from the host LAPACK: the host's least-squares solution,
// and the host form copies back only B.
template <class T>
void expectGeqrs(bool device, int m, int n, int nrhs) {
    SCOPED_TRACE(testing::Message() << (device ? "device" : "host") << " m=" << m << " n=" << n);
    Matrix<T> qr(m, n, m, 71);
    // The copy has to be made before lapackGeqrf overwrites qr with the factors; the host's gels
    // then solves from it on its own.
    const Matrix<T> a = qr, b(m, nrhs, m + 1, 72);
    std::vector<T> tau(n);
    lapackGeqrf(m, n, qr.data(), qr.ld, tau.data());
    Matrix<T> aw = a, want = b;
    lapackGels('N', m, n, nrhs, aw.data(), aw.ld, want.data(), want.ld);

    Matrix<T> got = b, qrCopy = qr;
    std::vector<T> tauCopy = tau;
    if (device) {
        OnDevice<T> dA(qrCopy.values), dTau(tauCopy), dB(got.values);
        ASSERT_EQ(callGeqrs(true, m, n, nrhs, dA.get(), qr.ld, dTau.get(), dB.get(), got.ld), vexaNoError);
    } else {
        ASSERT_EQ(callGeqrs(false, m, n, nrhs, qrCopy.data(), qr.ld, tauCopy.data(), got.data(), got.ld), vexaNoError);
        // Exact equality, not a tolerance: the host form must leave the factors and scalars as
        // they were.
        EXPECT_EQ(qrCopy.values, qr.values);
        EXPECT_EQ(tauCopy, tau);
    }
    // All m rows are compared, not just the n of the solution: the rest hold the remainder of Q^H
    // B, which agrees because both sides rest on LAPACK's reflectors.
    EXPECT_LT(agreement(got, want, m, nrhs, m), 30.0);
}

TYPED_TEST(LeastSquaresTest, GeqrsAgreesWithLapack) {
    const int nb = vexa::ormqrBlockSize<TypeParam>();
    for (bool device : {true, false}) {
        expectGeqrs<TypeParam>(device, 20, 7, 3);
        expectGeqrs<TypeParam>(device, 2 * nb + 8, nb + 4, 2);
        expectGeqrs<TypeParam>(device, 9, 9, 1);
    }
    TypeParam* const none = nullptr;
    EXPECT_EQ(callGeqrs(false, 5, 3, 0, none, 5, none, none, 5), vexaNoError);
}

// ggrqf against the host xGGRQF: both factorisations and their scalars.
template <class T>
void expectGgrqf(bool device, int m, int p, int n) {
    SCOPED_TRACE(testing::Message() << (device ? "device" : "host") << " m=" << m << " p=" << p << " n=" << n);
    const Matrix<T> a(m, n, m + 1, 81), b(p, n, p + 2, 82);
    Matrix<T> aw = a, bw = b;
    // Sized at least 1 so that data() points at an element even when m or p is 0.
    std::vector<T> taw(std::max(1, std::min(m, n))), tbw(std::max(1, std::min(p, n)));
    lapackGgrqf(m, p, n, aw.data(), aw.ld, taw.data(), bw.data(), bw.ld, tbw.data());

    Matrix<T> ag = a, bg = b;
    std::vector<T> ta(taw.size()), tb(tbw.size());
    if (device) {
        OnDevice<T> dA(ag.values), dTa(ta), dB(bg.values), dTb(tb);
        ASSERT_EQ(callGgrqf(true, m, p, n, dA.get(), ag.ld, dTa.get(), dB.get(), bg.ld, dTb.get()), vexaNoError);
    } else {
        ASSERT_EQ(callGgrqf(false, m, p, n, ag.data(), ag.ld, ta.data(), bg.data(), bg.ld, tb.data()), vexaNoError);
    }
    const int big = std::max({m, n, p});
    EXPECT_LT(agreement(ag, aw, m, n, big), 30.0);
    EXPECT_LT(agreement(bg, bw, p, n, big), 30.0);
    // The scalars go into one-column matrices so that agreement can take them. For m = 0 the
    // vector has one spare entry, but min(m, n) = 0 rows are compared.
    Matrix<T> tg(int(ta.size()), 1), tw(int(ta.size()), 1);
    tg.values = ta, tw.values = taw;
    EXPECT_LT(agreement(tg, tw, std::min(m, n), 1, big), 30.0);
    Matrix<T> ug(int(tb.size()), 1), uw(int(tb.size()), 1);
    ug.values = tb, uw.values = tbw;
    EXPECT_LT(agreement(ug, uw, std::min(p, n), 1, big), 30.0);
}

TYPED_TEST(LeastSquaresTest, GgrqfAgreesWithLapack) {
    const int nb = vexa::gerqfBlockSize<TypeParam>();
    for (bool device : {true, false}) {
        expectGgrqf<TypeParam>(device, nb + 10, nb + 20, nb + 30);  // m <= n, blocked
        expectGgrqf<TypeParam>(device, nb + 40, nb + 15, nb + 20);  // m > n: reflectors from row m - n
        // Without rows in A there is no Q to apply to B, so this comes down to a plain QR of B.
        expectGgrqf<TypeParam>(device, 0, 6, 5);                    // only B is factored
        expectGgrqf<TypeParam>(device, 6, 0, 5);                    // only A is factored
    }
}

// Compute capability 1.2 has no double precision, which CUDA devices gain with 1.3.
class LeastSquaresSinglePrecisionDeviceTest : public StartedLibrary {
    void configureDevice() override { gpusim::control::setDevices({deviceOfCapability(1, 2)}); }
};

TEST_F(LeastSquaresSinglePrecisionDeviceTest, DoubleFormsRefusedBeforeAnyCheck) {
    // The letter X and m = -1 are invalid as well, so this status also shows that the capability
    // test comes first.
    EXPECT_EQ(vexaDgels('X', -1, 0, 0, nullptr, 1, nullptr, 1), vexaComputeCapabilityTooLow);
    EXPECT_EQ(vexaDeviceZgglse(-1, 0, 0, nullptr, 1, nullptr, 1, nullptr, nullptr, nullptr),
              vexaComputeCapabilityTooLow);
    EXPECT_EQ(vexaDgeqrs(-1, 0, 0, nullptr, 1, nullptr, nullptr, 1), vexaComputeCapabilityTooLow);
    EXPECT_EQ(vexaDeviceZggrqf(-1, 0, 0, nullptr, 1, nullptr, nullptr, 1, nullptr), vexaComputeCapabilityTooLow);
    expectGels<float>(true, 'N', 40, 20, 2);
    expectGglse<Complex<float>>(false, 12, 8, 3);
}

}  // namespace
}  // namespace qrtest
