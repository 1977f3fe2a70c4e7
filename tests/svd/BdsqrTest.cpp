// bdsqr against the host LAPACK in every precision: values, and U and VT (one-sided
// too), both bidiagonal orientations, VT square and not; n = 1 with a null e; the 64-bit
// iteration limit; the status of an iteration that does not converge; argument checks
// and ncc > 0.
#include "svd/SvdTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace svdtest {
namespace {

template <class T>
class BdsqrTest : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(BdsqrTest, ElementTypes);

// max over the singular vectors of their distance from the host's, each vector's sign
// aligned first, divided by n eps s_1 / gap (the perturbation bound of a vector whose
// value lies gap away from the others): a few units for the vectors of the same B.
// Vector j is column j of the first `length` rows of x (U) or row j of its first
// `length` columns (VT).
template <class T>
double vectorAgreement(const Matrix<T>& got, const Matrix<T>& want, bool columns, int length,
                       const std::vector<Real<T>>& s, int n) {
    const auto at = [columns](const Matrix<T>& x, int j, int i) { return columns ? x(i, j) : x(j, i); };
    double worst = 0;
    for (int j = 0; j < n; ++j) {
        double gap = double(s[0]);
        for (int k = 0; k < n; ++k)
            if (k != j) gap = std::min(gap, std::fabs(double(s[j]) - double(s[k])));
        double dot = 0;
        for (int i = 0; i < length; ++i) dot += double(vexa::realPart(vexa::conj(at(want, j, i)) * at(got, j, i)));
        const Real<T> sign = dot < 0 ? Real<T>(-1) : Real<T>(1);
        double diff = 0;
        for (int i = 0; i < length; ++i) {
            const double d = vexa::absValue(at(got, j, i) - at(want, j, i) * sign);
            if (!(d <= diff)) diff = d;  // NaN propagates
        }
        const double bound = double(eps<T>()) * n * double(s[0]) / std::max(gap, 1e-300);
        worst = std::max(worst, diff / std::max(bound, double(eps<T>())));
    }
    return worst;
}

// A random bidiagonal (d, e) and U (nru x n), VT (n x ncvt) starting as identities padded
// with random columns/rows, so that B's own vectors can be checked.
template <class T>
void expectIteration(bool device, char uplo, int n, int ncvt, int nru) {
    using R = Real<T>;
    SCOPED_TRACE(testing::Message() << (device ? "device" : "host") << " uplo=" << uplo << " n=" << n
                                    << " ncvt=" << ncvt << " nru=" << nru);
    std::vector<R> d = basictest::randomVector<R>(n, 3), e = basictest::randomVector<R>(std::max(n - 1, 1), 4);
    const std::vector<R> d0 = d, e0 = e;
    Matrix<T> vt(n, std::max(ncvt, 1), n + 1, 8), u(std::max(nru, 1), n, nru + 2, 9);
    for (int j = 0; j < ncvt; ++j)
        for (int i = 0; i < n; ++i) vt(i, j) = T(i == j ? 1 : 0);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < nru; ++i) u(i, j) = T(i == j ? 1 : 0);
    const Matrix<T> vt0 = vt, u0 = u;
    if (device) {
        basictest::DeviceArray<R> dd(d), de(e);
        DeviceMatrix<T> dVT(vt), dU(u);
        ASSERT_EQ(callBdsqr(true, uplo, n, ncvt, nru, 0, dd.get(), de.get(), dVT.data(), vt.ld, dU.data(), u.ld,
                            nullptr, 1),
                  vexaNoError);
        d = dd.download();
        vt = dVT.download(vt.rows, vt.cols);
        u = dU.download(u.rows, u.cols);
    } else {
        ASSERT_EQ(callBdsqr(false, uplo, n, ncvt, nru, 0, d.data(), e.data(), vt.data(), vt.ld, u.data(), u.ld,
                            nullptr, 1),
                  vexaNoError);
    }
    EXPECT_TRUE(ordered(d, n));
    // The values of B by the host LAPACK
    std::vector<R> want = d0, ew = e0;
    {
        int info = 0;
        T dummy{};
        lapackBdsqrCall(uplo, n, 0, 0, want.data(), ew.data(), &dummy, 1, &dummy, 1, &info);
        EXPECT_EQ(info, 0);
        EXPECT_LT(valueAgreement(d, want, n, n), 30.0);
    }
    // U Q and P^T VT by the host LAPACK from the same start, each side on its own
    if (ncvt > 0 || nru > 0) {
        std::vector<R> dw = d0;
        ew = e0;
        Matrix<T> vtw = vt0, uw = u0;
        int info = 0;
        lapackBdsqrCall(uplo, n, ncvt, nru, dw.data(), ew.data(), vtw.data(), vtw.ld, uw.data(), uw.ld, &info);
        ASSERT_EQ(info, 0);
        if (nru > 0) {
            EXPECT_LT(vectorAgreement(u, uw, true, nru, dw, n), 30.0) << "U";
        }
        if (ncvt > 0) {
            EXPECT_LT(vectorAgreement(vt, vtw, false, ncvt, dw, n), 30.0) << "VT";
        }
    }
    // B = U S VT with U's first n rows and VT's first n columns where both are square
    if (ncvt >= n && nru >= n) {
        Matrix<T> b(n, n);
        for (auto& x : b.values) x = T(0);
        for (int i = 0; i < n; ++i) b(i, i) = T(d0[i]);
        for (int i = 0; i + 1 < n; ++i) (uplo == 'U' || uplo == 'u' ? b(i, i + 1) : b(i + 1, i)) = T(e0[i]);
        EXPECT_LT(reconstruction(b, u, d, vt, n, n, n), 30.0);
        EXPECT_LT(orthogonality(u, nru, n), 30.0);
        EXPECT_LT(rowOrthogonality(vt, n, ncvt), 30.0);
    }
    // Rows nru.. of U's leading dimension and n.. of VT's travel unchanged
    EXPECT_TRUE(outsideUnchanged(u0, u, nru, n));
    EXPECT_TRUE(outsideUnchanged(vt0, vt, n, ncvt));
}

TYPED_TEST(BdsqrTest, AgreesWithLapack) {
    const struct {
        char uplo;
        int n, ncvt, nru;
    } cases[] = {
        {'U', 25, 25, 25}, {'l', 25, 25, 25}, {'U', 30, 40, 35}, {'L', 17, 0, 20},
        {'U', 17, 9, 0},   {'U', 40, 0, 0},   {'L', 33, 0, 0},   {'U', 1, 1, 1},
    };
    int call = 0;
    for (const auto& c : cases) expectIteration<TypeParam>(++call % 2 == 0, c.uplo, c.n, c.ncvt, c.nru);
}

TYPED_TEST(BdsqrTest, DiagonalInputOnlySortsAndSigns) {
    using R = Real<TypeParam>;
    std::vector<R> d = {R(1), R(-2), R(1)}, e = {R(0), R(0)};
    Matrix<TypeParam> vt(3, 3), u(3, 3);
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) vt(i, j) = u(i, j) = TypeParam(i == j ? 1 : 0);
    ASSERT_EQ(callBdsqr(false, 'U', 3, 3, 3, 0, d.data(), e.data(), vt.data(), vt.ld, u.data(), u.ld, nullptr, 1),
              vexaNoError);
    EXPECT_EQ(d, (std::vector<R>{R(2), R(1), R(1)}));
    // Only positions 1 and 2 are exchanged; row 2 of VT was negated first.
    EXPECT_EQ(vt(0, 1), TypeParam(-1));
    EXPECT_EQ(vt(1, 0), TypeParam(1));
    EXPECT_EQ(u(1, 0), TypeParam(1));
    EXPECT_EQ(u(2, 2), TypeParam(1));
}

TYPED_TEST(BdsqrTest, OrderOneAcceptsNullE) {
    using R = Real<TypeParam>;
    for (bool device : {false, true}) {
        basictest::DeviceArray<R> dd(std::vector<R>{R(-4)});
        DeviceMatrix<TypeParam> dVT(Matrix<TypeParam>(1, 2, 1, 3));
        std::vector<R> d = {R(-4)};
        Matrix<TypeParam> vt(1, 2, 1, 3);
        const TypeParam first = vt(0, 0);
        if (device) {
            ASSERT_EQ(callBdsqr(true, 'U', 1, 2, 0, 0, dd.get(), nullptr, dVT.data(), 1, nullptr, 1, nullptr, 1),
                      vexaNoError);
            d = dd.download();
            vt = dVT.download(1, 2);
        } else {
            ASSERT_EQ(callBdsqr(false, 'U', 1, 2, 0, 0, d.data(), nullptr, vt.data(), 1, nullptr, 1, nullptr, 1),
                      vexaNoError);
        }
        EXPECT_EQ(d[0], R(4));
        EXPECT_EQ(vt(0, 0), TypeParam(-1) * first);
    }
}

// 6 n^2 passes 2^31 from n = 18919 on; a diagonal input of that order needs no sweep and
// must converge at once instead of failing on an overflowed limit.
TEST(BdsqrLimitTest, IterationLimitOfLargeOrders) {
    gpusim::control::reset();
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    const int n = 19000;
    std::vector<double> d(n), e(n - 1, 0.0), u(n, 1.0);
    for (int i = 0; i < n; ++i) d[i] = double(n - i);
    EXPECT_EQ(vexaDbdsqr('U', n, 0, 1, 0, d.data(), e.data(), nullptr, 1, u.data(), 1, nullptr, 1), vexaNoError);
    EXPECT_EQ(d[0], double(n));
    EXPECT_EQ(d[n - 1], 1.0);
    cudalib::freeThreadBuffers();
    vexaShutdown();
}

// A NaN on the diagonal keeps every block from splitting, so the sweeps run to the work
// limit: a data error whose info counts the nonzero e left, as the host LAPACK reports.
TYPED_TEST(BdsqrTest, IterationThatDoesNotConvergeIsADataError) {
    using T = TypeParam;
    using R = Real<T>;
    const int n = 4;
    const std::vector<R> d0 = {R(1), R(NAN), R(2), R(3)}, e0 = {R(1), R(1), R(1)};
    Matrix<T> u0(n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) u0(i, j) = T(i == j ? 1 : 0);
    std::vector<R> dw = d0, ew = e0;
    Matrix<T> uw = u0;
    T dummy{};
    int hostInfo = 0;
    lapackBdsqrCall('U', n, 0, n, dw.data(), ew.data(), &dummy, 1, uw.data(), uw.ld, &hostInfo);
    ASSERT_GT(hostInfo, 0);
    for (bool device : {false, true}) {
        SCOPED_TRACE(device ? "device" : "host");
        std::vector<R> d = d0, e = e0;
        Matrix<T> u = u0;
        vexaStatus status;
        if (device) {
            basictest::DeviceArray<R> dd(d), de(e);
            DeviceMatrix<T> dU(u);
            status = callBdsqr(true, 'U', n, 0, n, 0, dd.get(), de.get(), nullptr, 1, dU.data(), u.ld, nullptr, 1);
            e = de.download();
        } else {
            status = callBdsqr(false, 'U', n, 0, n, 0, d.data(), e.data(), nullptr, 1, u.data(), u.ld, nullptr, 1);
        }
        EXPECT_EQ(status, vexaDataError);
        const int info = vexaGetErrorInfo();
        EXPECT_EQ(info, hostInfo);
        EXPECT_EQ(info, std::count_if(e.begin(), e.end(), [](R x) { return x != R(0); }));
    }
}

TYPED_TEST(BdsqrTest, ArgumentChecksAndUnsupportedC) {
    using R = Real<TypeParam>;
    std::vector<R> d(8), e(8);
    std::vector<TypeParam> x(64);
    const struct {
        char uplo;
        int n, ncvt, nru, ncc, ldvt, ldu, ldc;
        bool nullD, nullE;
        vexaStatus status;
        int info;
    } cases[] = {
        {'X', 4, 0, 0, 0, 1, 1, 1, false, false, vexaArgumentError, -1},
        {'U', -1, 0, 0, 0, 1, 1, 1, false, false, vexaArgumentError, -2},
        {'U', 4, -1, 0, 0, 1, 1, 1, false, false, vexaArgumentError, -3},
        {'U', 4, 0, -1, 0, 1, 1, 1, false, false, vexaArgumentError, -4},
        {'U', 4, 0, 0, -1, 1, 1, 1, false, false, vexaArgumentError, -5},
        {'U', 4, 0, 0, 0, 0, 1, 1, false, false, vexaArgumentError, -9},
        {'U', 4, 2, 0, 0, 3, 1, 1, false, false, vexaArgumentError, -9},
        {'U', 4, 0, 3, 0, 1, 2, 1, false, false, vexaArgumentError, -11},
        {'U', 4, 0, 0, 0, 1, 1, 0, false, false, vexaArgumentError, -13},
        {'U', 4, 0, 0, 1, 1, 1, 4, false, false, vexaFeatureNotImplemented, 0},
        {'U', 0, 0, 0, 1, 1, 1, 1, false, false, vexaFeatureNotImplemented, 0},
        {'U', 4, 0, 0, 0, 1, 1, 1, true, false, vexaArgumentError, -6},
        {'U', 4, 0, 0, 0, 1, 1, 1, false, true, vexaArgumentError, -7},
        {'U', 0, 0, 0, 0, 1, 1, 1, true, true, vexaNoError, 0},
    };
    for (const auto& c : cases)
        for (bool device : {false, true}) {
            SCOPED_TRACE(testing::Message() << (device ? "device" : "host") << " expected info " << c.info);
            basictest::DeviceArray<R> dd(8), de(8);
            basictest::DeviceArray<TypeParam> dx(64);
            R* pd = c.nullD ? nullptr : device ? dd.get() : d.data();
            R* pe = c.nullE ? nullptr : device ? de.get() : e.data();
            TypeParam* px = device ? dx.get() : x.data();
            EXPECT_EQ(callBdsqr(device, c.uplo, c.n, c.ncvt, c.nru, c.ncc, pd, pe, px, c.ldvt, px, c.ldu, px, c.ldc),
                      c.status);
            if (c.status == vexaArgumentError) {
                EXPECT_EQ(vexaGetErrorInfo(), c.info);
            }
        }
}

}  // namespace
}  // namespace svdtest
