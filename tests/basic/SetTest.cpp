// Fills with zero and one: single elements, strided vectors, matrices and triangles,
// against plain loops over random fixtures (everything not named stays as it was).
#include "BasicTestSupport.h"

#include "basic/Set.h"

#include <gtest/gtest.h>


namespace basictest {
namespace {

template <class T>
using SetTest = TypedPlatformTest<T>;
TYPED_TEST_SUITE(SetTest, ElementTypes);

template <class T>
T valueOf(int v) {
    return makeElement<T>(v, 0.0);
}

TYPED_TEST(SetTest, VectorAndMatrixFillsMatchAPlainLoop) {
    using T = TypeParam;
    struct Case {
        const char* what;
        int value, m, n, step;  // vector: n elements at stride step; matrix: m x n with lda = step
        bool matrix;
        bool launches;
    };
    const Case cases[] = {
        {"vector", 0, 1, 5, 1, false, true},
        {"vector, value one, stride 3", 1, 1, 4, 3, false, true},
        {"vector over two blocks", 1, 1, 300, 1, false, true},
        {"vector n = 0", 1, 1, 0, 1, false, false},
        {"vector incx = 0", 1, 1, 3, 0, false, false},
        {"vector incx = -1 does not walk backwards", 0, 1, 3, -1, false, false},
        {"matrix", 0, 3, 2, 5, true, true},
        {"matrix, value one, partial tiles", 1, 17, 33, 19, true, true},
        {"matrix m = 0", 0, 0, 3, 4, true, false},
        {"matrix n = 0", 0, 3, 0, 4, true, false},
        {"matrix lda = 0", 0, 3, 2, 0, true, false},
        {"matrix lda = 1 < m is not refused", 1, 3, 2, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gpusim::control::reset();
        const std::vector<T> before = randomVector<T>(800);
        DeviceArray<T> d(before);
        std::vector<T> expected = before;
        if (c.matrix) {
            if (c.value == 0) SetMatrix<0, T>(c.m, c.n, d.get(), c.step);
            else SetMatrix<1, T>(c.m, c.n, d.get(), c.step);
            if (c.launches)
                for (int j = 0; j < c.n; ++j)
                    for (int i = 0; i < c.m; ++i) expected[i + j * c.step] = valueOf<T>(c.value);
        } else {
            if (c.value == 0) SetVector<0, T>(c.n, d.get(), c.step);
            else SetVector<1, T>(c.n, d.get(), c.step);
            if (c.launches)
                for (int k = 0; k < c.n; ++k) expected[k * c.step] = valueOf<T>(c.value);
        }
        ASSERT_EQ(closingCheck().status, vexaNoError);
        EXPECT_EQ(allLaunches(), c.launches ? 1 : 0);
        EXPECT_EQ(d.download(), expected);
    }
}

// A complex one is (1, 0): the imaginary part is written too.
TYPED_TEST(SetTest, SingleElementIsTheConstantAndNothingElse) {
    using T = TypeParam;
    for (int value : {0, 1}) {
        const std::vector<T> before = randomVector<T>(3);
        DeviceArray<T> d(before);
        if (value == 0) SetSingle<0, T>(d.get() + 1);
        else SetSingle<1, T>(d.get() + 1);
        ASSERT_EQ(closingCheck().status, vexaNoError);
        EXPECT_EQ(d.download(), (std::vector<T>{before[0], valueOf<T>(value), before[2]})) << value;
    }
}

TYPED_TEST(SetTest, TriangleFillsMatchAPlainLoop) {
    using T = TypeParam;
    struct Case {
        int value;
        char uplo, diag;
        int m, n;
        // which elements the fill writes, and with what
        bool upper;         // clears below the diagonal
        int diagonalValue;  // -1: diagonal kept
    };
    const Case cases[] = {
        {0, 'U', 'N', 5, 3, true, -1},   // the LU inverse's block column
        {0, 'L', 'U', 3, 3, false, 1},   // the QR panel's diagonal block
        {0, 'u', 'N', 3, 3, false, -1},  // no case folding: 'u' is the lower form
        {0, 'L', 'n', 3, 4, false, -1},  // unknown diag letters keep the diagonal
        {0, 'U', 'Z', 4, 4, true, 0},    // 'Z' writes a zero diagonal
        {1, 'U', 0, 3, 3, true, 1},      // value one always has a unit diagonal
        {1, 'L', 0, 17, 33, false, 1},   // partial tiles in both directions
        {0, 'U', 'U', 33, 17, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << c.uplo << c.diag << ' ' << c.m << 'x' << c.n);
        const int lda = c.m + 2;
        const std::vector<T> before = randomVector<T>(std::size_t(lda) * c.n + 3);
        DeviceArray<T> d(before);
        if (c.value == 0) SetTriangularMatrix<0, T>(c.uplo, c.diag, c.m, c.n, d.get(), lda);
        else SetTriangularMatrix<1, T>(c.uplo, c.m, c.n, d.get(), lda);
        ASSERT_EQ(closingCheck().status, vexaNoError);
        std::vector<T> expected = before;
        for (int j = 0; j < c.n; ++j)
            for (int i = 0; i < c.m; ++i) {
                if (i == j && c.diagonalValue >= 0) expected[i + j * lda] = valueOf<T>(c.diagonalValue);
                if (c.upper ? i > j : i < j) expected[i + j * lda] = valueOf<T>(c.value);
            }
        EXPECT_EQ(d.download(), expected);
    }
}

TYPED_TEST(SetTest, EmptyTrianglesLaunchNothing) {
    using T = TypeParam;
    const std::vector<T> before = randomVector<T>(4);
    DeviceArray<T> d(before);
    SetTriangularMatrix<0, T>('U', 'U', 0, 2, d.get(), 2);
    SetTriangularMatrix<0, T>('L', 'U', 2, -1, d.get(), 2);
    SetTriangularMatrix<1, T>('U', 2, 2, d.get(), 0);
    EXPECT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(allLaunches(), 0);
    EXPECT_EQ(d.download(), before);
}

using SetLaunchTest = PlatformTest;

TEST_F(SetLaunchTest, KernelsRunUnderTheirRegisteredNames) {
    DeviceArray<Complex<float>> c(std::vector<Complex<float>>(16));
    DeviceArray<double> r(std::vector<double>(16));
    SetSingle<1, Complex<float>>(c.get());
    SetVector<0, double>(4, r.get(), 1);
    SetMatrix<1, Complex<float>>(2, 2, c.get(), 2);
    SetTriangularMatrix<0, double>('U', 'N', 2, 2, r.get(), 2);
    SetTriangularMatrix<1, Complex<float>>('L', 2, 2, c.get(), 2);
    EXPECT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(launchesOf("SetSingle_k<1, vexa::Complex<float> >"), 1);
    EXPECT_EQ(launchesOf("SetVector_k<cudalib::Map1D, 0, double>"), 1);
    EXPECT_EQ(launchesOf("SetMatrix_k<cudalib::Map2D, 1, vexa::Complex<float> >"), 1);
    EXPECT_EQ(launchesOf("SetTriangularMatrix_k<0, double>"), 1);
    EXPECT_EQ(launchesOf("SetTriangularMatrix_k<1, vexa::Complex<float> >"), 1);
}

// More than 65535 row tiles do not fit the grid: the runtime refuses the launch, nothing
// is written and the closing check reports it. A vector of the same length fits, since
// its grid spreads over two dimensions.
TEST_F(SetLaunchTest, MatricesBeyondTheGridLimitAreRefusedAndVectorsAreNot) {
    const int m = 65535 * 16 + 1;
    DeviceArray<float> d(std::vector<float>(m, 5.0f));
    SetMatrix<0, float>(m, 1, d.get(), m);
    const Closing refused = closingCheck();
    EXPECT_EQ(refused.status, vexaRuntimeError);
    EXPECT_EQ(refused.info, int(cudaErrorInvalidConfiguration));
    EXPECT_EQ(d.get(0), 5.0f);
    EXPECT_EQ(d.get(m - 1), 5.0f);

    const int n = 65535 * 256 + 1;
    DeviceArray<float> v(std::size_t(n) + 1);
    v.put(n, 5.0f);
    SetVector<1, float>(n, v.get(), 1);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(v.get(0), 1.0f);
    EXPECT_EQ(v.get(n - 1), 1.0f);
    EXPECT_EQ(v.get(n), 5.0f);
}

// Offsets past 2^31 elements (the memory is reserved; only touched pages are used).
TEST_F(SetLaunchTest, OffsetsPast2To31ElementsAreReached) {
    gpusim::control::setMemoryBudget(0, std::size_t(16) << 30);
    const int big = (1 << 30) + 16;  // the third element or column starts past 2^31
    DeviceArray<float> d(std::size_t(big) * 3);
    for (std::size_t k : {std::size_t(0), std::size_t(big), std::size_t(2) * big}) {
        d.put(k, 7.0f);
        d.put(k + 1, 7.0f);
        d.put(k + 2, 7.0f);
    }
    SetVector<1, float>(3, d.get(), big);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(d.get(2 * std::size_t(big)), 1.0f);
    SetMatrix<0, float>(2, 3, d.get() + 1, big);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    for (int j = 0; j < 3; ++j) {
        EXPECT_EQ(d.get(std::size_t(j) * big), 1.0f) << j;
        EXPECT_EQ(d.get(std::size_t(j) * big + 1), 0.0f) << j;
        EXPECT_EQ(d.get(std::size_t(j) * big + 2), 0.0f) << j;
    }
}

}  // namespace
}  // namespace basictest
