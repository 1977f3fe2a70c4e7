// trtrs: solve residuals for every letter combination in both forms, the singularity
// test of the diagonal, the argument checks and the empty cases.
#include "solvers/PotrfTrtriTestSupport.h"
#include "solvers/TriangularSolve.h"

namespace choltest {
namespace {

template <class T>
class TrtrsTest : public level3test::StartedLibrary {};
TYPED_TEST_SUITE(TrtrsTest, ElementTypes);

TYPED_TEST(TrtrsTest, SolvesEveryForm) {
    using T = TypeParam;
    const int nrhs = 3;
    for (int n : {1, 40, 530})
        for (char uplo : {'U', 'l'})
            for (char trans : {'N', 'T', 'c'})
                for (char diag : {'N', 'U'})
                    for (bool device : {true, false}) {
                        if (n == 530 && (trans != 'N' || diag != 'N')) continue;
                        SCOPED_TRACE(::testing::Message() << "n " << n << " " << uplo << trans << diag << " device "
                                                          << device);
                        const Matrix<T> a = triangularFixture<T>(n, n + 1, 5 + n);
                        const Matrix<T> b(n, nrhs, n + 2, 6);
                        Matrix<T> aCopy = a;
                        Matrix<T> x = b;
                        ASSERT_EQ(onMatrices(device, aCopy, x,
                                             [&](T* pa, int lda, T* pb, int ldb) {
                                                 return trtrsForm(device, uplo, trans, diag, n, nrhs, pa, lda, pb, ldb);
                                             }),
                                  vexaNoError);
                        EXPECT_TRUE(sameValues(aCopy, a));  // A is only read
                        EXPECT_TRUE(level3test::outsideUnchanged(b, x, n, nrhs));
                        const Matrix<T> t = triangleOf(a, n, static_cast<char>(std::toupper(uplo)), diag);
                        // 'C' is the transpose for real types and conjugates for complex ones.
                        const char op = static_cast<char>(std::toupper(trans));
                        EXPECT_LT(solveResidual(op, t, x, b, n, nrhs), 10.0);
                    }
}

// The first exact zero of the diagonal (-0 included) is a data error with its position
// and B stays as it was, whatever nrhs; NaN and (0, 1) are not zeros; with diag 'U' the
// stored diagonal is not looked at.
TYPED_TEST(TrtrsTest, SingularDiagonal) {
    using T = TypeParam;
    struct Case { std::vector<int> zeros; T value; char diag; int nrhs; int info; };
    const double nan = std::nan("");
    std::vector<Case> cases = {{{3, 5}, T(0), 'N', 2, 3},          {{2}, T(0), 'N', 0, 2},
                               {{4}, makeElement<T>(-0.0), 'N', 1, 4}, {{2}, makeElement<T>(nan), 'N', 1, 0},
                               {{2, 3}, T(0), 'U', 2, 0},          {{}, T(0), 'N', 0, 0}};
    if constexpr (vexa::isComplex<T>) {
        cases.push_back({{2}, makeElement<T>(0, 1), 'N', 1, 0});
        cases.push_back({{2}, makeElement<T>(-0.0, 0.0), 'N', 1, 2});
    }
    const int n = 6;
    for (bool device : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(::testing::Message() << "info " << c.info << " nrhs " << c.nrhs << " device " << device);
            Matrix<T> a = triangularFixture<T>(n, n, 8);
            for (int k : c.zeros) a(k - 1, k - 1) = c.value;
            const Matrix<T> b(n, std::max(c.nrhs, 1), n, 2);
            Matrix<T> x = b;
            const vexaStatus status = onMatrices(device, a, x, [&](T* pa, int lda, T* pb, int ldb) {
                return trtrsForm(device, 'L', 'N', c.diag, n, c.nrhs, pa, lda, pb, ldb);
            });
            if (c.info > 0) {
                EXPECT_EQ(status, vexaDataError);
                EXPECT_EQ(vexaGetErrorInfo(), c.info);
                EXPECT_TRUE(sameValues(x, b));
            } else {
                EXPECT_EQ(status, vexaNoError);
                if (c.nrhs == 0) {
                    EXPECT_TRUE(sameValues(x, b));
                }
            }
        }
}

TEST(TrtrsArguments, CheckTable) {
    const void* v = basictest::kValid;
    struct Case { char uplo, trans, diag; int n, nrhs; const void* a; int lda; const void* b; int ldb; int info; };
    const Case cases[] = {
        {'X', 'N', 'N', 2, 1, v, 2, v, 2, -1},      {'U', 'X', 'N', 2, 1, v, 2, v, 2, -2},
        {'U', 'N', 'X', 2, 1, v, 2, v, 2, -3},      {'U', 'N', 'N', -1, 1, v, 2, v, 2, -4},
        {'U', 'N', 'N', 2, -1, v, 2, v, 2, -5},     {'U', 'N', 'N', 2, 1, v, 1, v, 2, -7},
        {'U', 'N', 'N', 2, 1, nullptr, 2, v, 1, -9}, {'U', 'N', 'N', 2, 1, nullptr, 2, v, 2, -6},
        {'U', 'N', 'N', 2, 0, v, 2, nullptr, 2, -8}, {'l', 't', 'u', 2, 1, v, 2, v, 2, 0},
        {'L', 'C', 'N', 0, 3, nullptr, 1, nullptr, 1, 0}, {'L', 'N', 'N', 0, 0, nullptr, 1, nullptr, 0, -9},
    };
    for (const Case& c : cases) {
        char uplo = c.uplo, trans = c.trans, diag = c.diag;
        SCOPED_TRACE(::testing::Message() << c.uplo << c.trans << c.diag << " n " << c.n << " nrhs " << c.nrhs
                                          << " lda " << c.lda << " ldb " << c.ldb);
        expectArgumentCheck(
            statusOf([&] { vexa::checkTrtrs(uplo, trans, diag, c.n, c.nrhs, c.a, c.lda, c.b, c.ldb); }), c.info);
    }
}

// The device form refuses a null B also with nrhs = 0; the host form hands an empty B on
// as present; n = 0 touches nothing, null arrays included.
TEST_F(SolverLibrary, EmptyRightHandSides) {
    Matrix<float> a = triangularFixture<float>(3, 3, 1);
    DeviceMatrix<float> da(a);
    EXPECT_EQ(vexaDeviceStrtrs('U', 'N', 'N', 3, 0, da.data(), 3, nullptr, 3), vexaArgumentError);
    EXPECT_EQ(vexaGetErrorInfo(), -8);
    float b[3] = {1, 2, 3};
    EXPECT_EQ(vexaStrtrs('U', 'N', 'N', 3, 0, a.data(), 3, b, 3), vexaNoError);
    for (bool device : {true, false}) {
        EXPECT_EQ(trtrsForm(device, 'U', 'N', 'N', 0, 2, static_cast<float*>(nullptr), 1, nullptr, 1), vexaNoError);
    }
}

// Host form, an upper triangular 3 x 3 A and two right-hand sides: X returned in B, the
// caller's A unchanged.
TEST_F(SolverLibrary, HostFormSmallSystem) {
    double a[9] = {2, 99, 99, 1, 4, 99, 3, 5, 8};  // column-major, rows below the diagonal unused
    const double x[6] = {1, 2, 3, -1, 0, 2};
    double b[6];
    for (int j = 0; j < 2; ++j) {
        b[0 + 3 * j] = 2 * x[0 + 3 * j] + 1 * x[1 + 3 * j] + 3 * x[2 + 3 * j];
        b[1 + 3 * j] = 4 * x[1 + 3 * j] + 5 * x[2 + 3 * j];
        b[2 + 3 * j] = 8 * x[2 + 3 * j];
    }
    const std::vector<double> before(a, a + 9);
    ASSERT_EQ(vexaDtrtrs('u', 'n', 'n', 3, 2, a, 3, b, 3), vexaNoError);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(b[k], x[k], 1e-14) << k;
    EXPECT_EQ(std::vector<double>(a, a + 9), before);
}

}  // namespace
}  // namespace choltest
