// Conjugation in place and complements (1 - x), against plain loops.
#include "BasicTestSupport.h"

#include "basic/Complement.h"
#include "basic/Conjugate.h"

#include <gtest/gtest.h>

namespace basictest {
namespace {

// Runs the conjugate and complement routines on device copies of random host data and compares the
// whole downloaded array with a plain host loop, so a stray write into a stride gap or a padding
// row fails as well as a wrong result. The vector and complement cases run over the shared element
// types, the matrix cases over the two complex types. A refused launch shows up only in
// closingCheck(), so that status is checked before results are compared.
template <class T>
using ConjugateTest = TypedPlatformTest<T>;
TYPED_TEST_SUITE(ConjugateTest, ElementTypes);

TYPED_TEST(ConjugateTest, VectorConjugatesTheStridedElementsOnly) {
    using T = TypeParam;
    const int n = 4, incx = 3;
    const std::vector<T> x0 = randomVector<T>(n * incx);
    DeviceArray<T> x(x0);
    conjugateVector<T>(n, x.get(), incx);
    conjugateVector<T>(0, x.get(), 1);  // nothing
    conjugateVector<T>(n, x.get(), 0);  // nothing
    ASSERT_EQ(closingCheck().status, vexaNoError);
    // Only the first call may launch: a zero count and a zero increment both return before the
    // kernel.
    EXPECT_EQ(allLaunches(), 1);
    std::vector<T> expected = x0;
    for (int i = 0; i < n; ++i) expected[i * incx] = vexa::conj(x0[i * incx]);
    EXPECT_EQ(x.download(), expected);
}

TYPED_TEST(ConjugateTest, ComplementOfOneElementAndOfAStridedVector) {
    using T = TypeParam;
    using R = Real<T>;
    // 1 - (0.25 + 2i) = 0.75 - 2i: the imaginary part changes sign. These values are exact in
    // binary, so equality needs no tolerance.
    const T value = makeElement<T>(0.25, 2);
    DeviceArray<T> src(std::vector<T>{value}), dst(1);
    complementSingle<T>(dst.get(), src.get());
    ASSERT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(dst.download()[0], makeElement<T>(0.75, -2));

    const int n = 3;
    const std::vector<T> y = randomVector<T>(n), x0 = randomVector<T>(2 * n, 4);
    DeviceArray<T> dx(x0), dy(y);
    complementVector<T>(n, dx.get(), 2, dy.get(), 1);
    complementVector<T>(0, dx.get(), 2, dy.get(), 1);  // nothing
    ASSERT_EQ(closingCheck().status, vexaNoError);
    std::vector<T> expected = x0;
    // With n = 3 and increment 2, elements 0, 2 and 4 are written; 1, 3 and 5 must keep their old
    // values.
    for (int i = 0; i < n; ++i) expected[2 * i] = T(R(1)) - y[i];
    EXPECT_EQ(dx.download(), expected);
}

template <class T>
using ConjugateMatrixTest = TypedPlatformTest<T>;
using ComplexTypes = ::testing::Types<Complex<float>, Complex<double>>;
TYPED_TEST_SUITE(ConjugateMatrixTest, ComplexTypes);

TYPED_TEST(ConjugateMatrixTest, WholeMatrixAndLowerTriangle) {
    using T = TypeParam;
    const int m = 3, n = 3, lda = 4;
    const std::vector<T> a0 = randomVector<T>(lda * n);
    DeviceArray<T> whole(a0), lower(a0);
    conjugateMatrix<T>(m, n, whole.get(), lda);
    conjugateMatrixLower<T>(m, n, lower.get(), lda);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    std::vector<T> expectWhole = a0, expectLower = a0;
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < m; ++i) {
            expectWhole[i + j * lda] = vexa::conj(a0[i + j * lda]);
            // The diagonal belongs to the lower triangle. Row 3 of each column is padding (m = 3,
            // lda = 4) and stays as it was in both matrices.
            if (i >= j) expectLower[i + j * lda] = vexa::conj(a0[i + j * lda]);
        }
    EXPECT_EQ(whole.download(), expectWhole);
    EXPECT_EQ(lower.download(), expectLower);
}

TYPED_TEST(ConjugateMatrixTest, EmptySizesAndRealMatricesLaunchNothing) {
    using T = TypeParam;
    DeviceArray<T> a(4);
    // A 1 x 1 matrix with lda 0 counts as empty too.
    conjugateMatrix<T>(1, 1, a.get(), 0);
    conjugateMatrix<T>(0, 2, a.get(), 1);
    conjugateMatrixLower<T>(2, 0, a.get(), 2);
    DeviceArray<Real<T>> r(std::vector<Real<T>>{1, -2, 3, -4});
    // Conjugating real data changes nothing, so these calls must not launch although their sizes
    // are valid.
    conjugateMatrix(2, 2, r.get(), 2);
    conjugateMatrixLower(2, 2, r.get(), 2);
    conjugateVector(4, r.get(), 1);
    EXPECT_EQ(allLaunches(), 0);
    EXPECT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(r.download(), (std::vector<Real<T>>{1, -2, 3, -4}));
}

}  // namespace
}  // namespace basictest
