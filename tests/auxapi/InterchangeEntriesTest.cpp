// laswp and laswpcol through both entry forms against the host LAPACK's xLASWP, every
// increment included, and their argument checks.
#include "AuxTestSupport.h"

namespace auxtest {
namespace {

template <class T>
using InterchangeEntries = AuxTest<T>;
TYPED_TEST_SUITE(InterchangeEntries, ElementTypes);

// Pivots with repeats (rows picked more than once) in a vector read at stride |incx|;
// a negative increment applies the interchanges last first, undoing them.
std::vector<int> repeatedPivots(int count, int rows) {
    std::vector<int> ipiv(count);
    std::mt19937 gen(9);
    for (int& p : ipiv) p = std::uniform_int_distribution<int>(1, rows)(gen);
    ipiv[0] = ipiv[2] = ipiv[4] = rows;
    return ipiv;
}

TYPED_TEST(InterchangeEntries, RowInterchangesMatchTheHostForEveryIncrement) {
    using T = TypeParam;
    const int m = 30, n = 4, lda = 33;
    const std::vector<int> ipiv = repeatedPivots(3 * m, m);
    for (bool device : {false, true})
        for (int incx : {1, -1, 2, -3})
            for (const auto& [k1, k2] : {std::pair<int, int>{1, 20}, std::pair<int, int>{4, 4}, std::pair<int, int>{6, 5}}) {
                SCOPED_TRACE(testing::Message() << formName(device) << " incx " << incx << " k " << k1 << ".." << k2);
                const std::vector<T> a0 = randomVector<T>(std::size_t(lda) * n, 5);
                Array<T> a(a0, device);
                ASSERT_EQ((call<family::laswp, T>(device, n, a.get(), lda, k1, k2, ipiv.data(), incx)), vexaNoError);
                std::vector<T> want = a0;
                hostLaswp(n, want.data(), lda, k1, k2, ipiv.data(), incx);
                EXPECT_EQ(a.values(), want);
            }
}

// Column interchanges of A are the row interchanges of its transpose.
TYPED_TEST(InterchangeEntries, ColumnInterchangesMatchTheHostOnTheTranspose) {
    using T = TypeParam;
    const int rows = 5, cols = 24, lda = 6;
    const std::vector<int> ipiv = repeatedPivots(2 * cols, cols);
    for (bool device : {false, true})
        for (int incx : {1, -2}) {
            SCOPED_TRACE(testing::Message() << formName(device) << " incx " << incx);
            const std::vector<T> a0 = randomVector<T>(std::size_t(lda) * cols, 6);
            Array<T> a(a0, device);
            ASSERT_EQ((call<family::laswpcol, T>(device, rows, a.get(), lda, 2, 17, ipiv.data(), incx)), vexaNoError);
            std::vector<T> at(std::size_t(cols) * rows), want = a0;
            for (int j = 0; j < cols; ++j)
                for (int i = 0; i < rows; ++i) at[j + std::size_t(i) * cols] = a0[i + std::size_t(j) * lda];
            hostLaswp(rows, at.data(), cols, 2, 17, ipiv.data(), incx);
            for (int j = 0; j < cols; ++j)
                for (int i = 0; i < rows; ++i) want[i + std::size_t(j) * lda] = at[j + std::size_t(i) * cols];
            EXPECT_EQ(a.values(), want);
        }
}

// The host form stages only the rows the pivots reach: rows beyond them, even beyond
// the host array's end, are never read.
TYPED_TEST(InterchangeEntries, HostFormStagesTheRowsThePivotsReach) {
    using T = TypeParam;
    const int n = 2, lda = 10, ipiv[] = {3, 3, 3};
    // the last column holds only the 3 rows the pivots reach
    std::vector<T> a = randomVector<T>(std::size_t(lda) + 3, 7);
    std::vector<T> want = a;
    hostLaswp(n, want.data(), lda, 1, 3, ipiv);
    ASSERT_EQ((call<family::laswp, T>(false, n, a.data(), lda, 1, 3, ipiv, 1)), vexaNoError);
    EXPECT_EQ(a, want);
}

TYPED_TEST(InterchangeEntries, ArgumentChecks) {
    using T = TypeParam;
    const int good[] = {2, 3, 3}, low[] = {2, 0, 3};
    for (bool device : {false, true}) {
        Array<T> buffer(std::vector<T>(16), device);
        T* p = buffer.get();
        struct Case {
            int n;
            T* a;
            int lda, k1, k2;
            const int* ipiv;
            int incx, rowInfo, columnInfo;
        };
        const Case cases[] = {
            {-1, p, 3, 1, 2, good, 1, -1, -1},
            {0, nullptr, -1, -1, -1, nullptr, 0, 0, 0},  // nothing to interchange: nothing tested
            {2, nullptr, 3, 1, 2, good, 1, -2, -2},
            {2, p, -1, 1, 2, good, 1, -3, -3},
            {3, p, 2, 1, 1, good, 1, 0, -3},             // lda < n for columns only
            {2, p, 3, 0, 2, good, 1, -4, -4},
            {2, p, 3, 1, -1, good, 1, -5, -5},
            {2, p, 3, 1, 2, nullptr, 1, -6, -6},
            {2, p, 3, 1, 2, good, 0, -7, -7},            // incx = 0 would walk nowhere
            {2, p, 3, 1, 3, low, 1, -6, -6},             // a pivot below 1, both forms
            {2, p, 3, 1, 2, low, 2, 0, 0},               // ipiv(1), ipiv(3): the 0 is not applied
            {2, p, 3, 3, 2, good, 1, 0, 0},              // k1 > k2: nothing to do
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << formName(device) << " n " << c.n << " lda " << c.lda << " k "
                                            << c.k1 << ".." << c.k2 << " incx " << c.incx);
            expectEntryCheck(call<family::laswp, T>(device, c.n, c.a, c.lda, c.k1, c.k2, c.ipiv, c.incx), c.rowInfo);
            expectEntryCheck(call<family::laswpcol, T>(device, c.n, c.a, c.lda, c.k1, c.k2, c.ipiv, c.incx),
                             c.columnInfo);
        }
    }
    // the host form also needs lda to reach the rows the pivots name
    std::vector<T> a(16);
    expectEntryCheck(call<family::laswp, T>(false, 2, a.data(), 2, 1, 2, good, 1), -3);
    expectEntryCheck(call<family::laswp, T>(false, 2, a.data(), 3, 1, 2, good, 1), 0);
}

}  // namespace
}  // namespace auxtest
