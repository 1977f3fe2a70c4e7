// lascl on device matrices for every type letter against the host LAPACK, and its
// argument check as a table.
#include "BasicTestSupport.h"

#include "basic/LASCL.h"

#include <cmath>
#include <limits>
#include <gtest/gtest.h>

namespace basictest {
namespace {

using LasclCheckTest = PlatformTest;

TEST_F(LasclCheckTest, ReportsTheFirstBadArgumentAtLapacksPositions) {
    struct Case {
        char type;
        int kl, ku;
        double cfrom, cto;
        int m, n;
        const void* A;
        int lda;
        int info;
    };
    const double nan = std::nan("");
    const Case cases[] = {
        {'X', 0, 0, 1, 1, 3, 3, kValid, 3, -1},
        {'g', -5, -7, 1, 1, 3, 3, kValid, 3, 0},     // G, L, U, H ignore kl and ku
        {'h', 9, 9, 1, 1, 3, 3, kValid, 3, 0},
        {'B', -1, 0, 1, 1, 3, 3, kValid, 3, -2},
        {'Z', 3, 0, 1, 1, 3, 3, kValid, 9, -2},      // kl = m
        {'Z', 2, 0, 1, 1, 3, 3, kValid, 5, 0},       // kl = m - 1
        {'Q', 1, 2, 1, 1, 3, 3, kValid, 3, -3},      // kl != ku
        {'Z', 0, 3, 1, 1, 3, 3, kValid, 4, -3},      // ku = n
        {'G', 0, 0, 0, 1, 3, 3, kValid, 3, -4},      // cfrom 0
        {'G', 0, 0, nan, 1, 3, 3, kValid, 3, -4},    // cfrom NaN
        {'L', 0, 0, 2, nan, 3, 3, kValid, 3, -5},    // cto NaN
        {'U', 0, 0, 1, 1, -1, 3, kValid, 3, -6},
        {'U', 0, 0, 1, 1, 3, -1, kValid, 3, -7},
        {'B', 1, 1, 1, 1, 3, 4, kValid, 3, -7},      // m != n
        {'Z', 1, 1, 1, 1, 6, 4, kValid, 4, 0},       // m != n accepted for Z
        {'G', 0, 0, 1, 1, 0, 3, nullptr, 0, 0},      // empty: no pointer or lda test
        {'G', 0, 0, 1, 1, 3, 3, nullptr, 3, -8},
        {'G', 0, 0, 1, 1, 3, 3, kValid, 2, -9},
        {'B', 1, 1, 1, 1, 3, 3, kValid, 1, -9},      // kl + 1
        {'Q', 2, 2, 1, 1, 3, 3, kValid, 2, -9},      // ku + 1
        {'Z', 1, 2, 1, 1, 4, 4, kValid, 4, -9},      // 2 kl + ku
        {'z', 1, 2, 1, 1, 4, 4, kValid, 5, 0},       // 2 kl + ku + 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.type << " kl=" << c.kl << " ku=" << c.ku << " cfrom=" << c.cfrom
                                        << " cto=" << c.cto << " m=" << c.m << " n=" << c.n << " lda=" << c.lda);
        char type = c.type;
        expectArgumentCheck(
            statusOf([&] { lasclCheckArgs(&type, c.kl, c.ku, c.cfrom, c.cto, c.m, c.n, c.A, c.lda); }), c.info);
    }
}

template <class T>
using LasclTest = TypedPlatformTest<T>;
TYPED_TEST_SUITE(LasclTest, ElementTypes);

TYPED_TEST(LasclTest, EveryTypeLetterMatchesTheHost) {
    using T = TypeParam;
    using R = Real<T>;
    struct Case {
        char type;
        int kl, ku, m, n, lda;
    };
    const Case cases[] = {
        {'G', 0, 0, 4, 3, 6}, {'g', 0, 0, 3, 4, 3}, {'L', 0, 0, 3, 2, 4}, {'U', 0, 0, 3, 2, 3},
        {'H', 0, 0, 4, 4, 5}, {'h', 0, 0, 20, 18, 21}, {'B', 2, 2, 5, 5, 4}, {'Q', 2, 2, 5, 5, 3},
        {'Z', 2, 2, 5, 5, 7}, {'Z', 1, 1, 6, 4, 4}, {'Z', 3, 1, 20, 17, 9},
    };
    for (const Case& c : cases)
        for (const auto& [cfrom, cto] : {std::pair<R, R>{R(2), R(1)}, std::pair<R, R>{R(-4), R(6)}}) {
            SCOPED_TRACE(testing::Message() << c.type << " " << c.m << "x" << c.n << " kl=" << c.kl << " ku=" << c.ku
                                            << " cfrom=" << cfrom);
            // one column more than n: nothing at or beyond column n is written
            std::vector<T> a = randomVector<T>(std::size_t(c.lda) * (c.n + 1), c.m);
            DeviceArray<T> da(a);
            lascl<T>(c.type, c.kl, c.ku, cfrom, cto, c.m, c.n, da.get(), c.lda);
            ASSERT_EQ(closingCheck().status, vexaNoError);
            int info = 0;
            hostLascl(c.type, c.kl, c.ku, cfrom, cto, c.m, c.n, a.data(), c.lda, &info);
            ASSERT_EQ(info, 0);
            EXPECT_EQ(da.download(), a);
        }
}

// cto / cfrom that over- or underflows, or a cfrom whose reciprocal does, at the ends of
// each precision's range: every letter gives exactly the host's finite results,
// zeros kept.
TYPED_TEST(LasclTest, QuotientsBeyondTheRangeAreAppliedInSafeStepsAsTheHostDoes) {
    using T = TypeParam;
    using R = Real<T>;
    const R tiny = std::numeric_limits<R>::min(), huge = std::numeric_limits<R>::max();
    const R subnormal = std::numeric_limits<R>::denorm_min();
    const auto power = [](R x, double e) { return R(std::pow(double(x), e)); };
    struct Scaling {
        R cfrom, cto, entries;  // entries: the size of the matrix elements
    };
    const Scaling scalings[] = {
        {power(tiny, 0.8), power(huge, 0.5), power(tiny, 0.8)},  // quotient overflows
        {power(huge, 0.8), power(tiny, 0.5), power(huge, 0.8)},  // quotient underflows to zero
        {tiny, huge, tiny},
        {-huge, tiny, huge},
        {subnormal, R(1), 64 * subnormal},                       // 1 / cfrom overflows
        {R(-3), R(7), R(1)},
        {R(3), R(0), R(1)},
    };
    struct Shape {
        char type;
        int kl, ku, m, n, lda;
    };
    const Shape shapes[] = {
        {'G', 0, 0, 4, 3, 6}, {'L', 0, 0, 3, 2, 4}, {'U', 0, 0, 3, 2, 3}, {'H', 0, 0, 4, 4, 5},
        {'B', 2, 2, 5, 5, 4}, {'Q', 2, 2, 5, 5, 3}, {'Z', 2, 1, 6, 5, 7},
    };
    for (const Scaling& s : scalings)
        for (const Shape& c : shapes) {
            SCOPED_TRACE(testing::Message() << c.type << " cfrom=" << s.cfrom << " cto=" << s.cto);
            std::vector<T> a = randomVector<T>(std::size_t(c.lda) * c.n, 11);
            for (std::size_t k = 0; k < a.size(); ++k) a[k] = k % 5 == 2 ? T(0) : a[k] * s.entries;
            DeviceArray<T> da(a);
            lascl<T>(c.type, c.kl, c.ku, s.cfrom, s.cto, c.m, c.n, da.get(), c.lda);
            ASSERT_EQ(closingCheck().status, vexaNoError);
            int info = 0;
            hostLascl(c.type, c.kl, c.ku, s.cfrom, s.cto, c.m, c.n, a.data(), c.lda, &info);
            ASSERT_EQ(info, 0);
            for (const T& v : a) ASSERT_TRUE(std::isfinite(vexa::realPart(v)) && std::isfinite(vexa::imagPart(v)));
            EXPECT_EQ(da.download(), a);
        }
}

TYPED_TEST(LasclTest, EmptyMatricesLaunchNothingAndBadScalesAreRejected) {
    using T = TypeParam;
    using R = Real<T>;
    lascl<T>('G', 0, 0, R(1), R(2), 0, 3, nullptr, 0);
    lascl<T>('Z', 0, 0, R(1), R(2), 3, 0, nullptr, 0);
    EXPECT_EQ(allLaunches(), 0);
    const std::vector<T> a = randomVector<T>(4);
    DeviceArray<T> da(a);
    EXPECT_EQ(statusOf([&] { lascl<T>('G', 0, 0, R(0), R(1), 2, 2, da.get(), 2); }).info, -4);
    EXPECT_EQ(statusOf([&] { lascl<T>('G', 0, 0, R(1), R(NAN), 2, 2, da.get(), 2); }).info, -5);
    EXPECT_EQ(allLaunches(), 0);
    EXPECT_EQ(da.download(), a);
}

}  // namespace
}  // namespace basictest
