// In-place subtraction with either operand read transposed (and, for the complex types,
// conjugated), against a plain loop.
#include "BasicTestSupport.h"

#include "basic/Subtract.h"

#include <gtest/gtest.h>

namespace basictest {
namespace {

template <class T>
using SubtractTest = TypedPlatformTest<T>;
TYPED_TEST_SUITE(SubtractTest, ElementTypes);

// Only 'T' and 'C' transpose; lower case and other letters read the operand as stored.
bool transposes(char letter) { return letter == 'T' || letter == 'C'; }

TYPED_TEST(SubtractTest, EveryLetterPairMatchesAPlainLoop) {
    using T = TypeParam;
    // The pairs cover stored and transposed operands on either side. In {'n', 't'} and {'N', 'X'}
    // both operands are read as stored, and in {'c', 'N'} as well, because only the capitals
    // count.
    const char pairs[][2] = {{'N', 'N'}, {'N', 'C'}, {'N', 'T'}, {'T', 'N'}, {'C', 'T'},
                             {'T', 'C'}, {'n', 't'}, {'c', 'N'}, {'N', 'X'}};
    const int shapes[][2] = {{1, 1}, {3, 2}, {17, 33}};
    for (const auto& shape : shapes)
        for (const auto& letters : pairs) {
            const int m = shape[0], n = shape[1];
            const char ta = letters[0], tb = letters[1];
            SCOPED_TRACE(testing::Message() << ta << tb << ' ' << m << 'x' << n);
            const bool tA = transposes(ta), tB = transposes(tb);
            // The leading dimension follows the stored shape, not the shape of the result. For m =
            // 3, n = 2 and ta = 'T', A is stored 2 x 3, so its columns are n + 2 = 4 apart.
            const int lda = (tA ? n : m) + 2, ldb = (tB ? n : m) + 1;  // rows beyond the shape stay
            const std::vector<T> a = randomVector<T>(std::size_t(lda) * (tA ? m : n));
            const std::vector<T> b = randomVector<T>(std::size_t(ldb) * (tB ? m : n), 4);
            DeviceArray<T> dA(a), dB(b);
            SubtractMatrix<T>(ta, tb, m, n, dA.get(), lda, dB.get(), ldb);
            ASSERT_EQ(closingCheck().status, vexaNoError);
            EXPECT_EQ(allLaunches(), 1);
            // The launch count has to be read before this reset, and the reset has to come before
            // the next round, which again expects exactly one launch. The device arrays survive
            // it, as the downloads below show.
            gpusim::control::reset();
            std::vector<T> expected = a;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < m; ++i) {
                    // Element (i, j) of the transposed operand lives at (j, i) in storage. With
                    // lda = 4, element (2, 1) is found at 1 + 2 * 4 = 9.
                    const std::size_t at = tA ? j + std::size_t(i) * lda : i + std::size_t(j) * lda;
                    // A transposed operand is conjugated for 'T' just as for 'C'; for the real
                    // types this changes nothing.
                    const T opA = tA ? vexa::conj(a[at]) : a[at];
                    const T opB = tB ? vexa::conj(b[j + std::size_t(i) * ldb]) : b[i + std::size_t(j) * ldb];
                    // The difference goes back to the place the A element was read from, so a
                    // transposed A keeps its stored layout but now holds conj(a) - op(B) there.
                    // The operands come from the untouched copies a and b.
                    expected[at] = opA - opB;
                }
            // Whole buffers are compared, so the padding rows are checked too. Exact equality is
            // fair because each element is the result of one subtraction.
            EXPECT_EQ(dA.download(), expected);
            EXPECT_EQ(dB.download(), b);
        }
}

TYPED_TEST(SubtractTest, EmptyOrNegativeSizesLaunchNothing) {
    using T = TypeParam;
    const std::vector<T> before = randomVector<T>(4);
    DeviceArray<T> a(before), b(before);
    // Either size being zero, or m being negative, must end the call before a kernel is launched,
    // and must not count as an error.
    SubtractMatrix<T>('N', 'N', 0, 2, a.get(), 2, b.get(), 2);
    SubtractMatrix<T>('N', 'C', 2, 0, a.get(), 2, b.get(), 2);
    SubtractMatrix<T>('N', 'N', -20, 2, a.get(), 2, b.get(), 2);
    EXPECT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(allLaunches(), 0);
    EXPECT_EQ(a.download(), before);
}

using SubtractLaunchTest = PlatformTest;

TEST_F(SubtractLaunchTest, LettersSelectTheRegisteredKernels) {
    using C = Complex<float>;
    DeviceArray<C> a(std::vector<C>(4)), b(std::vector<C>(4));
    // The four calls reach one kernel each. 'T' and 'C' share a kernel, and the lower case 'n'
    // counts as stored, so ('C', 'n') lands in the TN kernel.
    SubtractMatrix<C>('N', 'N', 2, 2, a.get(), 2, b.get(), 2);
    SubtractMatrix<C>('N', 'C', 2, 2, a.get(), 2, b.get(), 2);
    SubtractMatrix<C>('C', 'n', 2, 2, a.get(), 2, b.get(), 2);
    SubtractMatrix<C>('T', 'T', 2, 2, a.get(), 2, b.get(), 2);
    EXPECT_EQ(closingCheck().status, vexaNoError);
    for (const char* kernel : {"SubtractMatrix_NN_k", "SubtractMatrix_NT_k", "SubtractMatrix_TN_k",
                               "SubtractMatrix_TT_k"})
        EXPECT_EQ(launchesOf(std::string(kernel) + "<vexa::Complex<float> >"), 1) << kernel;
}

TEST_F(SubtractLaunchTest, OffsetsPast2To31ElementsAreReached) {
    // Three columns of 2^30 + 16 floats take slightly more than 12 GiB.
    gpusim::control::setMemoryBudget(0, std::size_t(16) << 30);
    const int big = (1 << 30) + 16;  // the third column starts past 2^31
    DeviceArray<float> a(std::size_t(big) * 3), b(std::vector<float>{1, 2, 3});
    // Only the third column gets a value; the first two are expected to start at zero. The results
    // are therefore 0 - 1, 0 - 2 and 10 - 3.
    a.put(2 * std::size_t(big), 10.0f);
    // A (1 x 3, leading dimension big) minus B^T (B stored 3 x 1)
    SubtractMatrix<float>('N', 'T', 1, 3, a.get(), big, b.get(), 1);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(a.get(0), -1.0f);
    EXPECT_EQ(a.get(big), -2.0f);
    EXPECT_EQ(a.get(2 * std::size_t(big)), 7.0f);
}

}  // namespace
}  // namespace basictest
