// gesv: solutions by residual in both forms on the blocked and transposed paths,
// singular matrices, nrhs = 0, argument checks.
#include "solvers/GetrfTestSupport.h"

#include "solvers/Gesv.h"

namespace {

using namespace lutest;

template <class T>
class GesvTest : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(GesvTest, ElementTypes);

// Solves with one form; returns the status and leaves the results in a, piv and b.
template <class T>
vexaStatus solve(bool device, int n, int nrhs, Matrix<T>& a, std::vector<int>& piv, Matrix<T>& b) {
    if (!device) return callGesv(false, n, nrhs, a.data(), a.ld, piv.data(), b.data(), b.ld);
    DeviceMatrix<T> dA(a), dB(b);
    DevicePivots dPiv(piv);
    const vexaStatus status = callGesv(true, n, nrhs, dA.data(), a.ld, dPiv.get(), dB.data(), b.ld);
    a = dA.download(a.rows, a.cols);
    b = dB.download(b.rows, b.cols);
    piv = pivotsOf(dPiv, int(piv.size()));
    return status;
}

TYPED_TEST(GesvTest, SolutionsHaveSmallResiduals) {
    using T = TypeParam;
    const struct { int n, nrhs, extraLd; } cases[] = {{1, 1, 0}, {17, 2, 1}, {300, 5, 2}};
    for (const auto& c : cases) {
        for (const bool device : {true, false}) {
            SCOPED_TRACE(testing::Message() << (device ? "device " : "host ") << c.n << " x " << c.nrhs);
            const Matrix<T> a0(c.n, c.n, c.n + c.extraLd, 3), b0(c.n, c.nrhs, c.n + c.extraLd, 4);
            Matrix<T> a = a0, x = b0;
            std::vector<int> piv(c.n);
            ASSERT_EQ(solve(device, c.n, c.nrhs, a, piv, x), vexaNoError);
            EXPECT_LT(solveResidual(a0, x, b0, c.n, c.nrhs), 20.0);
            // A holds the factors of the host LAPACK, with the same pivots.
            Matrix<T> ref = a0;
            std::vector<int> refPiv(c.n);
            lapackGetrf(c.n, c.n, ref.data(), ref.ld, refPiv.data());
            EXPECT_EQ(piv, refPiv);
            EXPECT_LT(factorResidual(a0, a, piv, c.n, c.n), 20.0);
        }
    }
}

// A zero column: status 8 with its position, A factored, B as it was.
TYPED_TEST(GesvTest, SingularMatrixLeavesRightHandSidesUnchanged) {
    using T = TypeParam;
    for (const bool device : {true, false}) {
        Matrix<T> a(260, 260, 260, 8);
        for (int i = 0; i < 260; ++i) a(i, 199) = T(0);
        const Matrix<T> a0 = a, b0(260, 2, 260, 9);
        Matrix<T> b = b0;
        std::vector<int> piv(260);
        EXPECT_EQ(solve(device, 260, 2, a, piv, b), vexaDataError);
        EXPECT_EQ(vexaGetErrorInfo(), 200);
        EXPECT_EQ(b.values, b0.values);
        EXPECT_LT(factorResidual(a0, a, piv, 260, 260), 20.0);
    }
}

// nrhs = 0 still factors A; the host form hands B on although it stages nothing.
TYPED_TEST(GesvTest, NoRightHandSidesStillFactors) {
    using T = TypeParam;
    for (const bool device : {true, false}) {
        const Matrix<T> a0(250, 250, 250, 2);
        Matrix<T> a = a0, b(250, 1, 250, 5);
        std::vector<int> piv(250);
        EXPECT_EQ(solve(device, 250, 0, a, piv, b), vexaNoError);
        EXPECT_LT(factorResidual(a0, a, piv, 250, 250), 20.0);
    }
    // The host form with a null B: the device form would refuse it, so does the host form.
    Matrix<T> a = Matrix<T>(5, 5);
    std::vector<int> piv(5);
    EXPECT_EQ(callGesv(false, 5, 0, a.data(), 5, piv.data(), static_cast<T*>(nullptr), 5), vexaArgumentError);
    EXPECT_EQ(vexaGetErrorInfo(), -6);
}

TEST_F(StartedLibrary, GesvArgumentChecks) {
    const struct { int n, nrhs, lda, ldb; bool nullA, nullPiv, nullB; int info; } cases[] = {
        {-1, 1, 1, 1, false, false, false, -1}, {3, -1, 3, 3, false, false, false, -2},
        {3, 1, 2, 3, false, false, false, -4},  {3, 1, 3, 2, false, false, false, -7},
        {3, 1, 3, 3, true, false, false, -3},   {3, 1, 3, 3, false, true, false, -5},
        {3, 1, 3, 3, false, false, true, -6},   {3, 0, 3, 3, false, false, true, -6},
        {0, 1, 1, 1, true, true, true, 0},      {0, 1, 0, 1, true, true, true, -4},
    };
    Matrix<float> a(4, 4), b(4, 2);
    std::vector<int> piv(4);
    DeviceMatrix<float> dA(a), dB(b);
    DevicePivots dPiv(piv);
    for (const auto& c : cases) {
        for (const bool device : {true, false}) {
            SCOPED_TRACE(testing::Message() << "n " << c.n << " info " << c.info << (device ? " device" : " host"));
            float* pa = c.nullA ? nullptr : device ? dA.data() : a.data();
            float* pb = c.nullB ? nullptr : device ? dB.data() : b.data();
            int* pp = c.nullPiv ? nullptr : device ? dPiv.get() : piv.data();
            EXPECT_EQ(callGesv(device, c.n, c.nrhs, pa, c.lda, pp, pb, c.ldb),
                      c.info == 0 ? vexaNoError : vexaArgumentError);
            EXPECT_EQ(vexaGetErrorInfo(), c.info);
        }
    }
}

// The exported single-precision forms and the double forms agree on the same data.
TEST_F(StartedLibrary, ExportedAndDoubleFormsAgree) {
    const int n = 280;
    const Matrix<float> a0(n, n, n, 21), b0(n, 2, n, 22);
    Matrix<double> ad(n, n), bd(n, 2);
    for (std::size_t k = 0; k < a0.values.size(); ++k) ad.values[k] = a0.values[k];
    for (std::size_t k = 0; k < b0.values.size(); ++k) bd.values[k] = b0.values[k];
    Matrix<float> a = a0, x = b0;
    std::vector<int> ps(n), pd(n);
    ASSERT_EQ(vexaSgesv(n, 2, a.data(), n, ps.data(), x.data(), n), vexaNoError);
    ASSERT_EQ(vexaDgesv(n, 2, ad.data(), n, pd.data(), bd.data(), n), vexaNoError);
    EXPECT_EQ(ps, pd);
    for (std::size_t k = 0; k < x.values.size(); ++k)
        EXPECT_NEAR(x.values[k], bd.values[k], 1e-2 * std::max(1.0, std::abs(bd.values[k])));
}

}  // namespace
