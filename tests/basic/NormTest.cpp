// lange, lanhe and lansy on device matrices for every norm letter against the host
// LAPACK, and the workspace sizes the callers allocate.
#include "BasicTestSupport.h"

#include "basic/LANGE.h"
#include "basic/LANHE.h"

#include <cmath>
#include <gtest/gtest.h>

namespace basictest {
namespace {

using NormSizeTest = PlatformTest;

TEST_F(NormSizeTest, LangeWorkspaceSizes) {
    struct Case {
        std::size_t m, n;
        int maxOrFrobenius, one, infinity;
    };
    // The figures fit 1 + ceil(m/16) * ceil(n/16) for M, F and E, 1 + n * (1 + ceil(m/256)) for
    // the one norm, and the same with m and n swapped for infinity. For 300 x 20 that gives 1 + 19
    // * 2 = 39, 1 + 20 * 3 = 61 and 1 + 300 * 2 = 601.
    const Case cases[] = {
        {0, 0, 1, 1, 1}, {0, 5, 1, 6, 1}, {5, 0, 1, 1, 6},
        {1, 1, 2, 3, 3}, {300, 20, 39, 61, 601}, {17, 257, 35, 515, 52},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m << "x" << c.n);
        // Letters are case sensitive: a lower-case or unknown one yields size 0, while a known
        // letter on an empty matrix still yields at least 1.
        const std::pair<const char*, int> expected[] = {
            {"MFE", c.maxOrFrobenius}, {"1O", c.one}, {"I", c.infinity}, {"mfiox2", 0}};
        for (const auto& [letters, size] : expected)
            for (const char* l = letters; *l != '\0'; ++l) {
                // Starting at -1 shows that a result of 0 was really written.
                int lwork = -1;
                langeWorkspaceSize(*l, c.m, c.n, &lwork);
                EXPECT_EQ(lwork, size) << *l;
            }
    }
}

TEST_F(NormSizeTest, LanheWorkspaceSizes) {
    struct Case {
        std::size_t n;
        int oneOrInfinity, maxOrFrobenius;
    };
    // The same block counts as for lange on an n x n matrix. For n = 257 the one norm takes 1 +
    // 257 * (1 + 2) = 772 and the maximum takes 1 + 17 * 17 = 290.
    const Case cases[] = {{0, 1, 1}, {1, 3, 2}, {20, 41, 5}, {257, 772, 290}, {1000, 5001, 3970}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        for (char l : {'1', 'O', 'I'}) {
            int lwork = -1;
            lanheWorkspaceSize(l, 'U', c.n, &lwork);
            EXPECT_EQ(lwork, c.oneOrInfinity) << l;
        }
        for (char l : {'M', 'F', 'E'}) {
            int lwork = -1;
            lanheWorkspaceSize(l, 'L', c.n, &lwork);
            EXPECT_EQ(lwork, c.maxOrFrobenius) << l;
        }
        int lwork = -1;
        lanheWorkspaceSize('x', 'U', c.n, &lwork);
        EXPECT_EQ(lwork, 0);
    }
}

// A workspace beyond the int range cannot be served: a memory error, never a wrapped
// (too small) size.
TEST_F(NormSizeTest, WorkspaceBeyondTheIntRangeIsAMemoryError) {
    int lwork = -1;
    // By the sizes above this needs 1 + 2^20 * 4097 = 4296015873 elements, which would wrap to
    // 1048577 in 32 bits.
    EXPECT_EQ(statusOf([&] { lanheWorkspaceSize('I', 'U', std::size_t(1) << 20, &lwork); }).status,
              vexaInsufficientMemory);
    // Here 1 + 65535 * 65537 is exactly 2^32, so a wrapped size would be 0 and look like that of
    // an unknown letter.
    EXPECT_EQ(statusOf([&] { langeWorkspaceSize('1', std::size_t(1) << 24, 65535, &lwork); }).status,
              vexaInsufficientMemory);
    // A failing size query leaves the caller's variable untouched, so both calls must keep the
    // initial -1.
    EXPECT_EQ(lwork, -1);
}

// The norm through the launcher, with exactly the workspace the size function gives.
template <class T>
Real<T> deviceLange(char norm, int m, int n, const std::vector<T>& a, int lda) {
    int lwork = 0;
    langeWorkspaceSize(norm, m, n, &lwork);
    DeviceArray<T> da(a);
    // An unknown letter gives size 0; the lower bound of 1 still allocates a real array for the
    // call.
    DeviceArray<Real<T>> work(std::max(lwork, 1));
    const Real<T> value = lange<T>(norm, m, n, da.get(), lda, work.get());
    // ASSERT_EQ returns without a value and so cannot be used in a function that returns the norm;
    // a failure is recorded and the value is still handed back.
    EXPECT_EQ(closingCheck().status, vexaNoError);
    return value;
}

template <class T>
Real<T> deviceLanhe(char norm, char uplo, int n, const std::vector<T>& a, int lda) {
    int lwork = 0;
    lanheWorkspaceSize(norm, uplo, n, &lwork);
    DeviceArray<T> da(a);
    DeviceArray<Real<T>> work(std::max(lwork, 1));
    const Real<T> value = lanhe<T>(norm, uplo, n, da.get(), lda, work.get());
    EXPECT_EQ(closingCheck().status, vexaNoError);
    return value;
}

template <class T>
using NormTest = TypedPlatformTest<T>;
TYPED_TEST_SUITE(NormTest, ElementTypes);

const char kNorms[] = {'M', '1', 'O', 'I', 'F', 'E'};

// Sums of k terms: relative error within a few k eps.
template <class T>
void expectNear(Real<T> got, Real<T> want, std::size_t terms) {
    // The bound is relative for norms above 1 and absolute below, so tiny norms do not get an
    // impossibly tight limit. A 600 x 3 matrix has 1800 terms and is allowed 7200 eps times the
    // norm.
    EXPECT_NEAR(got, want, 4 * Real<T>(terms) * eps<T>() * std::max(Real<T>(1), want));
}

TYPED_TEST(NormTest, LangeMatchesTheHostForEveryLetter) {
    using T = TypeParam;
    struct Shape {
        int m, n, lda;
    };
    // segments of 256 along columns (600 rows) and rows (257 columns); lda above m
    const Shape shapes[] = {{1, 1, 1}, {17, 257, 19}, {300, 20, 300}, {600, 3, 601}, {4, 5, 4}};
    for (const Shape& s : shapes) {
        const std::vector<T> a = randomVector<T>(std::size_t(s.lda) * s.n, s.m + s.n);
        // LAPACK's lange uses its work array for the infinity norm only, one entry per row.
        std::vector<Real<T>> hostWork(s.m);
        for (char norm : kNorms) {
            SCOPED_TRACE(testing::Message() << norm << " " << s.m << "x" << s.n);
            const Real<T> want = hostLange(norm, s.m, s.n, a.data(), s.lda, hostWork.data());
            expectNear<T>(deviceLange<T>(norm, s.m, s.n, a, s.lda), want, std::size_t(s.m) * s.n);
        }
    }
}

TYPED_TEST(NormTest, LangeOfEmptyMatricesAndUnknownLettersIsZeroAndLaunchesNothing) {
    using T = TypeParam;
    const std::vector<T> a = randomVector<T>(12);
    for (char norm : kNorms) {
        EXPECT_EQ(deviceLange<T>(norm, 0, 3, a, 1), Real<T>(0));
        EXPECT_EQ(deviceLange<T>(norm, 3, 0, a, 3), Real<T>(0));
    }
    // Lower-case letters are not folded to upper case: 'm' counts as unknown even though 'M' is
    // the maximum norm.
    for (char norm : {'m', 'i', 'f', 'X'}) EXPECT_EQ(deviceLange<T>(norm, 3, 4, a, 3), Real<T>(0));
    EXPECT_EQ(allLaunches(), 0);
}

TYPED_TEST(NormTest, ModulusOfAComplexElementAndNaNPropagation) {
    using T = TypeParam;
    using R = Real<T>;
    const std::vector<T> a{makeElement<T>(3, 4)};
    // The element (3, 4) has modulus 5, and a real type keeps just the 3. With a single element
    // every norm equals that modulus.
    const R modulus = vexa::isComplex<T> ? R(5) : R(3);
    for (char norm : kNorms) EXPECT_NEAR(deviceLange<T>(norm, 1, 1, a, 1), modulus, 4 * eps<T>()) << norm;

    std::vector<T> withNaN = randomVector<T>(20 * 3);
    // Index 17 is row 17 of the first column, so ordinary values follow it in its column and in
    // its row. A maximum built on plain comparisons could drop the NaN when it meets them.
    withNaN[17] = makeElement<T>(NAN, 0);
    for (char norm : kNorms) EXPECT_TRUE(std::isnan(deviceLange<T>(norm, 20, 3, withNaN, 20))) << norm;
}

TYPED_TEST(NormTest, LanheMatchesTheHostForEveryLetterAndTriangle) {
    using T = TypeParam;
    // 257 is one past a segment of 256 and 600 needs three segments, so the sums must be combined
    // across segment borders.
    for (int n : {1, 2, 20, 257, 600}) {
        const int lda = n + 3;
        // the unreferenced triangle and the imaginary parts of the diagonal hold values
        // the routine must not use
        const std::vector<T> a = randomVector<T>(std::size_t(lda) * n, n);
        std::vector<Real<T>> hostWork(n);
        for (char uplo : {'U', 'L'})
            for (char norm : kNorms) {
                SCOPED_TRACE(testing::Message() << norm << uplo << " n=" << n);
                const Real<T> want = hostLanhe(norm, uplo, n, a.data(), lda, hostWork.data());
                expectNear<T>(deviceLanhe<T>(norm, uplo, n, a, lda), want, std::size_t(n) * n);
            }
    }
}

TYPED_TEST(NormTest, LanheSmallCasesByHand) {
    using T = TypeParam;
    using R = Real<T>;
    // [1 -2; -2 3]: column sums 3 and 5; the other triangle holds 100
    const std::vector<T> upper{makeElement<T>(1), makeElement<T>(100), makeElement<T>(-2), makeElement<T>(3)};
    // Storage is by columns, so index 1 lies below the diagonal and index 2 above it. Reading the
    // wrong triangle would give a norm of at least 101 instead of 5.
    const std::vector<T> lower{makeElement<T>(1), makeElement<T>(-2), makeElement<T>(100), makeElement<T>(3)};
    for (char norm : {'1', 'O', 'I'}) {
        EXPECT_EQ(deviceLanhe<T>(norm, 'U', 2, upper, 2), R(5));
        EXPECT_EQ(deviceLanhe<T>(norm, 'L', 2, lower, 2), R(5));
    }
    // a diagonal element contributes its real part only for the Hermitian forms
    const std::vector<T> diagonal{makeElement<T>(3, 4)};
    // One stored element stands for itself and its mirror image. The Frobenius norm therefore
    // counts it twice, sqrt(2 * 25) for complex types, while the maximum and each row or column
    // sum see it once and give 5.
    const std::vector<T> offDiagonal{makeElement<T>(0), makeElement<T>(3, 4), makeElement<T>(0), makeElement<T>(0)};
    const R offModulus = vexa::isComplex<T> ? R(5) : R(3);
    for (char norm : kNorms) {
        EXPECT_EQ(deviceLanhe<T>(norm, 'U', 1, diagonal, 1), R(3)) << norm;
        const R want = (norm == 'F' || norm == 'E') ? std::sqrt(R(2)) * offModulus : offModulus;
        EXPECT_NEAR(deviceLanhe<T>(norm, 'L', 2, offDiagonal, 2), want, 4 * eps<T>() * want) << norm;
    }
    EXPECT_EQ(deviceLanhe<T>('X', 'U', 2, upper, 2), R(0));
    // The calls above have launched kernels; the counter is cleared so that it covers the n = 0
    // call alone.
    gpusim::control::reset();
    EXPECT_EQ(deviceLanhe<T>('I', 'U', 0, upper, 1), R(0));
    EXPECT_EQ(allLaunches(), 0);
}

// A refused launch is skipped; the norm still returns and the failure surfaces at the
// closing check.
TEST_F(NormSizeTest, RefusedLaunchSurfacesAtTheClosingCheck) {
    const std::vector<double> a = randomVector<double>(30 * 4);
    DeviceArray<double> da(a);
    int lwork = 0;
    langeWorkspaceSize('1', 30, 4, &lwork);
    DeviceArray<double> work(lwork);
    // Armed just before the norm call, so the refused configuration belongs to a launch of lange.
    gpusim::control::failNextConfiguration(cudaErrorInvalidConfiguration);
    lange<double>('1', 30, 4, da.get(), 30, work.get());
    const Closing closing = closingCheck();
    EXPECT_EQ(closing.status, vexaRuntimeError);
    // The info field carries the CUDA error code itself, not an argument position.
    EXPECT_EQ(closing.info, int(cudaErrorInvalidConfiguration));
}

}  // namespace
}  // namespace basictest
