// Row and column interchanges on device matrices against the host LAPACK's laswp, with
// more than sixteen pivots and with rows beyond 65536, and the argument checks.
#include "BasicTestSupport.h"

#include "basic/LASWP.h"

#include <gtest/gtest.h>

namespace basictest {
namespace {

using LaswpCheckTest = PlatformTest;

TEST_F(LaswpCheckTest, ReportsTheFirstBadArgument) {
    const int pivots[] = {2, 3, 3, 0, 1};
    struct Case {
        int n;
        const void* A;
        int lda, k1, k2;
        const int* ipiv;
        int rowInfo, columnInfo;  // laswpCheckArgs, laswpColCheckArgs
    };
    const Case cases[] = {
        {-1, kValid, 3, 1, 2, pivots, -1, -1},
        {0, nullptr, -1, -1, -1, nullptr, 0, 0},  // empty: nothing further is tested
        {2, nullptr, 3, 1, 2, pivots, -2, -2},
        {2, kValid, -1, 1, 2, pivots, -3, -3},
        {2, kValid, 0, 1, 2, pivots, 0, -3},      // lda 0 only passes for rows
        {3, kValid, 2, 1, 2, pivots, 0, -3},      // lda < n for columns
        {2, kValid, 3, 0, 2, pivots, -4, -4},     // one-based positions: no ipiv(0)
        {2, kValid, 3, -1, 2, pivots, -4, -4},
        {2, kValid, 3, 1, -1, pivots, -5, -5},
        {2, kValid, 3, 2, 1, pivots, 0, 0},       // k1 > k2: nothing to do
        {2, kValid, 3, 1, 2, nullptr, -6, -6},
        {2, kValid, 3, 1, 3, pivots, 0, 0},
        {2, kValid, 3, 2, 4, pivots, -6, -6},     // ipiv(4) = 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "n=" << c.n << " lda=" << c.lda << " k1=" << c.k1 << " k2=" << c.k2);
        expectArgumentCheck(statusOf([&] { laswpCheckArgs(c.n, c.A, c.lda, c.k1, c.k2, c.ipiv, 1); }), c.rowInfo);
        expectArgumentCheck(statusOf([&] { laswpColCheckArgs(c.n, c.A, c.lda, c.k1, c.k2, c.ipiv, 1); }),
                            c.columnInfo);
    }
    // incx = 0 walks nowhere; the pivots checked are the ones the increment reaches
    expectArgumentCheck(statusOf([&] { laswpCheckArgs(2, kValid, 3, 1, 2, pivots, 0); }), -7);
    expectArgumentCheck(statusOf([&] { laswpColCheckArgs(3, kValid, 3, 1, 2, pivots, 0); }), -7);
    expectArgumentCheck(statusOf([&] { laswpCheckArgs(2, kValid, 3, 1, 3, pivots, 2); }), 0);    // ipiv(1, 3, 5)
    expectArgumentCheck(statusOf([&] { laswpCheckArgs(2, kValid, 3, 1, 3, pivots, -2); }), 0);
    expectArgumentCheck(statusOf([&] { laswpCheckArgs(2, kValid, 3, 1, 4, pivots, 1); }), -6);   // ipiv(4) = 0
    expectArgumentCheck(statusOf([&] { laswpCheckArgs(2, kValid, 3, 2, 3, pivots, -2); }), -6);  // ipiv(2, 4)
}

template <class T>
using LaswpTest = TypedPlatformTest<T>;
TYPED_TEST_SUITE(LaswpTest, ElementTypes);

// Row interchanges k1 .. k2 on the columns of an m x n matrix, against the host.
template <class T>
void expectRowInterchangesMatchTheHost(int m, int n, int lda, int k1, int k2, const std::vector<int>& ipiv,
                                       int incx = 1) {
    std::vector<T> a = randomVector<T>(std::size_t(lda) * n, m);
    DeviceArray<T> da(a);
    laswp<T>(n, da.get(), lda, k1, k2, ipiv.data(), incx);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    hostLaswp(n, a.data(), lda, k1, k2, ipiv.data(), incx);
    EXPECT_EQ(da.download(), a);
}

TYPED_TEST(LaswpTest, RowInterchangesMatchTheHost) {
    using T = TypeParam;
    const int m = 40, n = 5, lda = 43;
    std::vector<int> ipiv(m);
    std::mt19937 gen(3);
    for (int k = 0; k < m; ++k) ipiv[k] = std::uniform_int_distribution<int>(k + 1, m)(gen);
    struct Range {
        int k1, k2;
        long launches;
    };
    // 17 pivots take two launches, the second with one interchange
    const Range ranges[] = {{1, 1, 1}, {3, 19, 2}, {1, 40, 3}, {5, 36, 2}, {7, 6, 0}};
    for (const Range& r : ranges) {
        SCOPED_TRACE(testing::Message() << "k1=" << r.k1 << " k2=" << r.k2);
        gpusim::control::reset();
        expectRowInterchangesMatchTheHost<T>(m, n, lda, r.k1, r.k2, ipiv);
        EXPECT_EQ(allLaunches(), r.launches);
    }
}

// A strided pivot vector, and a negative increment that applies the interchanges in
// reverse (undoing them), as the host applies them; repeated pivots included.
TYPED_TEST(LaswpTest, EveryIncrementMatchesTheHost) {
    using T = TypeParam;
    const int m = 40, n = 3;
    std::vector<int> ipiv(3 * m);
    std::mt19937 gen(4);
    for (int& p : ipiv) p = std::uniform_int_distribution<int>(1, m)(gen);
    for (int incx : {-1, 2, -3, 1})
        for (const auto& [k1, k2] : {std::pair<int, int>{2, 30}, std::pair<int, int>{5, 5}}) {
            SCOPED_TRACE(testing::Message() << "incx=" << incx << " k1=" << k1 << " k2=" << k2);
            expectRowInterchangesMatchTheHost<T>(m, n, m, k1, k2, ipiv, incx);
        }
}

TYPED_TEST(LaswpTest, InterchangesAreSequential) {
    using T = TypeParam;
    const std::vector<T> rows{makeElement<T>(1, 1), makeElement<T>(2, 2), makeElement<T>(3, 3)};
    DeviceArray<T> a(rows);
    const int ipiv[] = {2, 3};
    laswp<T>(1, a.get(), 3, 1, 2, ipiv, 1);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(a.download(), (std::vector<T>{rows[1], rows[2], rows[0]}));
}

// Rows beyond 65536 are reached: the pivots travel as 32-bit numbers.
TYPED_TEST(LaswpTest, RowsBeyond65536) {
    using T = TypeParam;
    const int m = 70000, n = 2;
    std::vector<int> ipiv(20);
    for (int k = 0; k < 20; ++k) ipiv[k] = m - 3 * k;  // all beyond 65536
    ipiv[7] = 65537;
    ipiv[8] = 8 + 1;  // unchanged row
    expectRowInterchangesMatchTheHost<T>(m, n, m, 1, 20, ipiv);
}

// Column interchanges of A are row interchanges of its transpose.
TYPED_TEST(LaswpTest, ColumnInterchangesMatchTheHostOnTheTranspose) {
    using T = TypeParam;
    for (const auto& [rows, cols] : {std::pair<int, int>{4, 30}, std::pair<int, int>{3, 66000}}) {
        SCOPED_TRACE(testing::Message() << rows << "x" << cols);
        const int lda = rows + 1, k1 = 2, k2 = 21;
        std::vector<int> ipiv(k2);
        std::mt19937 gen(5);
        for (int k = 0; k < k2; ++k) ipiv[k] = std::uniform_int_distribution<int>(k + 1, cols)(gen);
        const std::vector<T> a = randomVector<T>(std::size_t(lda) * cols);
        DeviceArray<T> da(a);
        laswpCol<T>(rows, da.get(), lda, k1, k2, ipiv.data(), 1);
        ASSERT_EQ(closingCheck().status, vexaNoError);
        std::vector<T> at(std::size_t(cols) * rows);
        for (int j = 0; j < cols; ++j)
            for (int i = 0; i < rows; ++i) at[j + std::size_t(i) * cols] = a[i + std::size_t(j) * lda];
        hostLaswp(rows, at.data(), cols, k1, k2, ipiv.data());
        std::vector<T> expected = a;
        for (int j = 0; j < cols; ++j)
            for (int i = 0; i < rows; ++i) expected[i + std::size_t(j) * lda] = at[j + std::size_t(i) * cols];
        EXPECT_EQ(da.download(), expected);
    }
}

TYPED_TEST(LaswpTest, BadPivotsAndEmptyCallsLaunchNothing) {
    using T = TypeParam;
    const std::vector<T> a0 = randomVector<T>(9);
    DeviceArray<T> a(a0);
    const int ipiv[] = {2, -1, 3};
    EXPECT_EQ(statusOf([&] { laswp<T>(3, a.get(), 3, 1, 3, ipiv, 1); }).info, -6);
    EXPECT_EQ(statusOf([&] { laswp<T>(3, a.get(), 3, 0, 1, ipiv, 1); }).info, -4);
    EXPECT_EQ(statusOf([&] { laswpCol<T>(3, a.get(), 3, 1, 2, ipiv, 1); }).info, -6);
    laswp<T>(0, nullptr, -1, -1, -1, nullptr, 1);
    laswp<T>(3, a.get(), 3, 3, 2, ipiv, 1);
    EXPECT_EQ(allLaunches(), 0);
    EXPECT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(a.download(), a0);
}

}  // namespace
}  // namespace basictest
