// C = alpha op(A) + beta op(B) with real factors, against a plain loop.
#include "BasicTestSupport.h"

#include "basic/MADD.h"

#include <gtest/gtest.h>

namespace basictest {
namespace {

template <class T>
using MaddTest = TypedPlatformTest<T>;
TYPED_TEST_SUITE(MaddTest, ElementTypes);

TYPED_TEST(MaddTest, EveryTranspositionMatchesAPlainLoop) {
    using T = TypeParam;
    using R = Real<T>;
    const int m = 5, n = 3;
    // Both factors are powers of two, so for ordinary values the scaling is exact and only the
    // final sum rounds. That is what allows the test to ask for exact equality.
    const R alpha = R(2), beta = R(-0.5);
    // 't' and 'C' select the untransposed form: only 'T' transposes.
    for (char ta : {'N', 'T', 't', 'C'})
        for (char tb : {'N', 'T', 'n'}) {
            SCOPED_TRACE(testing::Message() << ta << tb);
            const bool tA = ta == 'T', tB = tb == 'T';
            const int rowsA = tA ? n : m, rowsB = tB ? n : m;  // A and C are n x m when transposed
            // The three gaps below the last row differ, so using one matrix's stride for another
            // picks the wrong elements.
            const int lda = rowsA + 1, ldb = rowsB + 2, ldc = rowsA + 3;
            const std::vector<T> a = randomVector<T>(std::size_t(lda) * (tA ? m : n));
            const std::vector<T> b = randomVector<T>(std::size_t(ldb) * (tB ? m : n), 2);
            const std::vector<T> c0 = randomVector<T>(std::size_t(ldc) * (tA ? m : n), 3);
            DeviceArray<T> da(a), db(b), dc(c0);
            MADD<T>(ta, tb, m, n, alpha, da.get(), lda, beta, db.get(), ldb, dc.get(), ldc);
            ASSERT_EQ(closingCheck().status, vexaNoError);
            // Starting from c0 keeps the gap rows in the comparison, so a write below the last row
            // of C fails the test.
            std::vector<T> expected = c0;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < m; ++i) {
                    const T opB = tB ? b[j + i * ldb] : b[i + j * ldb];
                    // C takes the stored layout of A. With ta = 'T', element i = 4, j = 2 is read
                    // from a[2 + 4 * 4] = a[18] and lands in c[2 + 4 * 6] = c[26].
                    const int at = tA ? j + i * ldc : i + j * ldc;
                    const T opA = tA ? a[j + i * lda] : a[i + j * lda];
                    expected[at] = opA * alpha + opB * beta;
                }
            EXPECT_EQ(dc.download(), expected);
        }
}

// The refinement step of the mixed-precision solvers: X = correction + X in place.
TYPED_TEST(MaddTest, AddsInPlaceAndLaunchesNothingWhenEmpty) {
    using T = TypeParam;
    using R = Real<T>;
    const int m = 2, n = 3;
    const std::vector<T> a = randomVector<T>(m * n), x0 = randomVector<T>(m * n, 5);
    DeviceArray<T> da(a), dx(x0);
    // B and C are the same array, so each element must be read before its own sum overwrites it.
    MADD<T>('N', 'N', m, n, R(1), da.get(), m, R(1), dx.get(), m, dx.get(), m);
    MADD<T>('N', 'N', 0, n, R(1), da.get(), m, R(1), dx.get(), m, dx.get(), m);
    MADD<T>('N', 'N', m, 0, R(1), da.get(), m, R(1), dx.get(), m, dx.get(), m);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    // The calls with m = 0 and n = 0 must add nothing to the count of the first one.
    EXPECT_EQ(allLaunches(), 1);
    std::vector<T> expected(m * n);
    for (int k = 0; k < m * n; ++k) expected[k] = a[k] * R(1) + x0[k] * R(1);
    EXPECT_EQ(dx.download(), expected);
}

}  // namespace
}  // namespace basictest
