// Scaling by a scalar in device memory, against the host BLAS scal (with -alpha for the
// negated form); elements between the strides stay as they were.
#include "BasicTestSupport.h"

#include "basic/Scale.h"
#include "basic/Set.h"

#include <gtest/gtest.h>

extern "C" {
// The Fortran BLAS interface takes each argument by address, sizes and strides included. The
// complex routines are declared with void pointers, so Complex<float> and Complex<double> pass
// without a cast; this relies on each holding its real part directly followed by its imaginary
// part.
void sscal_(const int*, const float*, float*, const int*);
void dscal_(const int*, const double*, double*, const int*);
void cscal_(const int*, const void*, void*, const int*);
void zscal_(const int*, const void*, void*, const int*);
}

namespace basictest {
namespace {

// One overloaded name for the four routines lets the typed test call the host BLAS without knowing
// T. The arguments arrive by value, which gives each one an address to hand on.
void hostScal(int n, float a, float* x, int incx) { sscal_(&n, &a, x, &incx); }
void hostScal(int n, double a, double* x, int incx) { dscal_(&n, &a, x, &incx); }
void hostScal(int n, Complex<float> a, Complex<float>* x, int incx) { cscal_(&n, &a, x, &incx); }
void hostScal(int n, Complex<double> a, Complex<double>* x, int incx) { zscal_(&n, &a, x, &incx); }

template <class T>
using ScaleTest = TypedPlatformTest<T>;
TYPED_TEST_SUITE(ScaleTest, ElementTypes);

TYPED_TEST(ScaleTest, MatchesTheHostScal) {
    using T = TypeParam;
    struct Case {
        int n, incx;
        bool negate;
    };
    // Both strides and both signs occur, and the longer vectors use each sign once: 300 elements
    // at stride 1 and 300 at stride 3, the latter spanning 900 places.
    const Case cases[] = {{1, 1, false}, {5, 2, true}, {300, 1, false}, {300, 3, true}};
    const T alpha = makeElement<T>(0.75, -1.25);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.n << ' ' << c.incx << ' ' << c.negate);
        // Two elements more than n * incx, so a write past the end is seen. For n = 5 and incx = 2
        // there are 12 elements: 0, 2, 4, 6 and 8 are scaled, the other seven must stay.
        const std::vector<T> before = randomVector<T>(std::size_t(c.n) * c.incx + 2);
        DeviceArray<T> d(before), dAlpha(std::vector<T>{alpha});
        Scale<T>(c.n, dAlpha.get(), d.get(), c.incx, c.negate);
        ASSERT_EQ(closingCheck().status, vexaNoError);
        std::vector<T> expected = before;
        // The host routine has no flag for negation, so the sign goes into its scalar instead.
        const T hostAlpha = c.negate ? -alpha : alpha;
        hostScal(c.n, hostAlpha, expected.data(), c.incx);
        const std::vector<T> got = d.download();
        for (std::size_t k = 0; k < got.size(); ++k) {
            // The stride test alone is not enough: with n = 300 and incx = 1 elements 300 and 301
            // pass it, and with n = 5 and incx = 2 so does element 10. The second condition sends
            // these to the untouched branch.
            if (k % c.incx != 0 || k >= std::size_t(c.n) * c.incx) {
                EXPECT_EQ(got[k], before[k]) << k;  // untouched, bit for bit
                continue;
            }
            // The bound is relative to the expected element, since host and device may round a
            // complex product differently.
            EXPECT_LE(vexa::absValue(got[k] - expected[k]), 4 * eps<T>() * vexa::absValue(expected[k])) << k;
        }
    }
}

TYPED_TEST(ScaleTest, EmptyOrNonPositiveStridesLaunchNothing) {
    using T = TypeParam;
    const std::vector<T> before = randomVector<T>(4);
    DeviceArray<T> d(before), dAlpha(std::vector<T>{makeElement<T>(2.0)});
    Scale<T>(0, dAlpha.get(), d.get(), 1, false);
    Scale<T>(3, dAlpha.get(), d.get(), 0, false);
    Scale<T>(3, dAlpha.get(), d.get(), -1, true);  // no backwards walk as in BLAS
    EXPECT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(allLaunches(), 0);
    EXPECT_EQ(d.download(), before);
}

using ScaleExampleTest = PlatformTest;

// Small exact cases: products of small integers round to nothing.
TEST_F(ScaleExampleTest, NegationAndTheUnconjugatedComplexProduct) {
    DeviceArray<float> x(std::vector<float>{1, -3}), two(std::vector<float>{2});
    // The negated form multiplies by -2: 1 becomes -2 and -3 becomes 6. The plain call further
    // down works on that result, giving -4 and 12.
    Scale<float>(2, two.get(), x.get(), 1, true);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(x.download(), (std::vector<float>{-2, 6}));
    Scale<float>(2, two.get(), x.get(), 1, false);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(x.download(), (std::vector<float>{-4, 12}));

    using C = Complex<float>;
    DeviceArray<C> z(std::vector<C>{C(1, 2)}), i(std::vector<C>{C(0, 1)});
    // (1 + 2i) * i = -2 + i. Conjugating z would give (2, 1) and conjugating the scalar (2, -1),
    // so either mistake shows.
    Scale<C>(1, i.get(), z.get(), 1, false);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(z.get(0), C(-2, 1));
    // The vector was scaled in place, so the start value has to be put back before the negated
    // call.
    z.put(0, C(1, 2));
    Scale<C>(1, i.get(), z.get(), 1, true);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(z.get(0), C(2, -1));
    EXPECT_EQ(launchesOf("Scale_k<cudalib::Map1D, vexa::Complex<float>, true>"), 1);
    EXPECT_EQ(launchesOf("Scale_k<cudalib::Map1D, float, false>"), 1);
}

// The scalar is read by the kernel: a value written on the device just before is used,
// with no trip through the host.
TEST_F(ScaleExampleTest, TheScalarIsTheValueOnTheDeviceAtRunTime) {
    // The 9 is only a decoy: had it been used, the result would be 27 and 36 instead of zeros.
    DeviceArray<double> x(std::vector<double>{3, 4}), alpha(std::vector<double>{9});
    SetSingle<0, double>(alpha.get());
    Scale<double>(2, alpha.get(), x.get(), 1, false);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(x.download(), (std::vector<double>{0, 0}));
}

TEST_F(ScaleExampleTest, OffsetsPast2To31ElementsAreReached) {
    // The vector takes a little over 8 GiB (2^31 + 34 floats), which the budget must cover.
    gpusim::control::setMemoryBudget(0, std::size_t(16) << 30);
    const int incx = (1 << 30) + 16;  // the third element lies past 2^31
    DeviceArray<float> x(std::size_t(incx) * 2 + 2), alpha(std::vector<float>{-2});
    x.put(0, 1.0f);
    x.put(incx, 2.0f);
    // 2 * incx is 2^31 + 32 and overflows int, hence the widening before the multiplication.
    x.put(std::size_t(incx) * 2, 3.0f);
    Scale<float>(3, alpha.get(), x.get(), incx, false);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(x.get(0), -2.0f);
    EXPECT_EQ(x.get(incx), -4.0f);
    EXPECT_EQ(x.get(std::size_t(incx) * 2), -6.0f);
}

}  // namespace
}  // namespace basictest
