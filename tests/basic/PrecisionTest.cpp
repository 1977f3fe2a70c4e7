// Precision conversion of whole matrices and triangles, against the host LAPACK's
// lag2/lat2 routines, and the two argument checks.
#include "BasicTestSupport.h"

#include "basic/Precision.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

extern "C" {
// Fortran interfaces: every argument goes by address, and complex arrays go as void pointers, to
// which any Complex pointer converts implicitly.
void slag2d_(const int*, const int*, const float*, const int*, double*, const int*, int*);
void dlag2s_(const int*, const int*, const double*, const int*, float*, const int*, int*);
void clag2z_(const int*, const int*, const void*, const int*, void*, const int*, int*);
void zlag2c_(const int*, const int*, const void*, const int*, void*, const int*, int*);
// The last parameter is the hidden length of the character argument that Fortran compilers append;
// the lag2 routines take no letter and have none.
void dlat2s_(const char*, const int*, const double*, const int*, float*, const int*, int*, std::size_t);
void zlat2c_(const char*, const int*, const void*, const int*, void*, const int*, int*, std::size_t);
}

namespace basictest {
namespace {

// Maps an element type to the same kind in the other precision, float to double and
// Complex<double> to Complex<float>, so each typed test covers one direction of the conversion.
template <class T>
using Other = typename vexa::OtherPrecision<T>::type;

// The host's whole-matrix conversion, source to destination, in LAPACK's argument order.
void hostLag2(int m, int n, const float* a, int lda, double* b, int ldb, int* info) {
    slag2d_(&m, &n, a, &lda, b, &ldb, info);
}
void hostLag2(int m, int n, const double* a, int lda, float* b, int ldb, int* info) {
    // The narrowing routines set info to 1 when a value does not fit in single precision and then
    // leave the result unspecified. Callers must check info before they compare.
    dlag2s_(&m, &n, a, &lda, b, &ldb, info);
}
void hostLag2(int m, int n, const Complex<float>* a, int lda, Complex<double>* b, int ldb, int* info) {
    clag2z_(&m, &n, a, &lda, b, &ldb, info);
}
void hostLag2(int m, int n, const Complex<double>* a, int lda, Complex<float>* b, int ldb, int* info) {
    zlag2c_(&m, &n, a, &lda, b, &ldb, info);
}

// The host's triangle conversion: lat2 for the narrowing direction; widening has no
// host routine, so the triangle is taken from a whole-matrix widening.
template <class Src>
void hostLat2(char uplo, int n, const Src* a, int lda, Other<Src>* b, int ldb, int* info) {
    // The branches are chosen at compile time because each host routine accepts just one pair of
    // element types; a plain if would not compile for the others.
    if constexpr (std::is_same_v<Src, double>) {
        dlat2s_(&uplo, &n, a, &lda, b, &ldb, info, 1);
    } else if constexpr (std::is_same_v<Src, Complex<double>>) {
        zlat2c_(&uplo, &n, a, &lda, b, &ldb, info, 1);
    } else {
        // The scratch matrix uses the stride of b, so one index serves both. Copying only the
        // chosen triangle leaves the rest of b as the caller filled it, which the tests compare as
        // well.
        std::vector<Other<Src>> whole(std::size_t(ldb) * n);
        hostLag2(n, n, a, lda, whole.data(), ldb, info);
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                if (uplo == 'U' ? i <= j : i >= j) b[i + std::size_t(j) * ldb] = whole[i + std::size_t(j) * ldb];
    }
}

template <class T>
using PrecisionTest = TypedPlatformTest<T>;
TYPED_TEST_SUITE(PrecisionTest, ElementTypes);

TYPED_TEST(PrecisionTest, WholeMatricesMatchTheHostLapack) {
    using Src = TypeParam;
    using Dst = Other<Src>;
    const int shapes[][2] = {{1, 1}, {17, 5}, {3, 40}};
    for (const auto& shape : shapes)
        for (bool checked : {false, true}) {
            // The two strides differ, so a conversion that mixed them up would go wrong from the
            // second column on.
            const int m = shape[0], n = shape[1], lda = m + 2, ldb = m + 3;  // rows beyond m stay
            SCOPED_TRACE(testing::Message() << m << 'x' << n << (checked ? " checked" : ""));
            const std::vector<Src> a = randomVector<Src>(std::size_t(lda) * n);
            // The destination starts with known random values, and the expected result starts from
            // the same ones. Rows m to ldb - 1 therefore have to come back unchanged.
            const std::vector<Dst> before = randomVector<Dst>(std::size_t(ldb) * n, 3);
            DeviceArray<Src> dA(a);
            DeviceArray<Dst> dB(before);
            if (checked) PrecisionConvertChecked(m, n, dA.get(), lda, dB.get(), ldb);
            else PrecisionConvert(m, n, dA.get(), lda, dB.get(), ldb);
            ASSERT_EQ(closingCheck().status, vexaNoError);
            std::vector<Dst> expected = before;
            // lag2 always writes info, so a value it never returns proves that the host routine
            // reported success.
            int info = -99;
            hostLag2(m, n, a.data(), lda, expected.data(), ldb, &info);
            ASSERT_EQ(info, 0);
            EXPECT_EQ(dB.download(), expected);
        }
}

// The checked form upper-cases the letter; the unchecked one takes it as given, so 'u'
// (and any letter but 'U') converts the lower triangle. The other triangle stays.
TYPED_TEST(PrecisionTest, TrianglesMatchTheHostLapack) {
    using Src = TypeParam;
    using Dst = Other<Src>;
    // The field meaning is the triangle handed to the host, which differs from the letter where
    // the unchecked form does not fold case: 'u' stands for 'L' there. The letter 'X' appears only
    // unchecked, because the checked form would raise.
    struct Case {
        char letter;
        bool checked;
        char meaning;
    };
    const Case cases[] = {{'U', true, 'U'}, {'l', true, 'L'}, {'u', true, 'U'},
                          {'U', false, 'U'}, {'L', false, 'L'}, {'u', false, 'L'}, {'X', false, 'L'}};
    for (int n : {1, 17})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << c.letter << (c.checked ? " checked " : " ") << n);
            const int lda = n + 1, ldb = n + 2;
            const std::vector<Src> a = randomVector<Src>(std::size_t(lda) * n);
            const std::vector<Dst> before = randomVector<Dst>(std::size_t(ldb) * n, 5);
            DeviceArray<Src> dA(a);
            DeviceArray<Dst> dB(before);
            if (c.checked) PrecisionConvertTriangularChecked(c.letter, n, dA.get(), lda, dB.get(), ldb);
            else PrecisionConvertTriangular(c.letter, n, dA.get(), lda, dB.get(), ldb);
            ASSERT_EQ(closingCheck().status, vexaNoError);
            std::vector<Dst> expected = before;
            int info = 0;  // lat2 sets info only on overflow
            hostLat2<Src>(c.meaning, n, a.data(), lda, expected.data(), ldb, &info);
            ASSERT_EQ(info, 0);
            EXPECT_EQ(dB.download(), expected);
        }
}

// Values beyond the single-precision range narrow to infinities without any error.
TYPED_TEST(PrecisionTest, NarrowingReportsNoOverflow) {
    using Src = TypeParam;
    using Dst = Other<Src>;
    // Only the double-based sources narrow. For the float-based ones the body is discarded and the
    // test passes without checking anything.
    if constexpr (sizeof(Real<Src>) == sizeof(double)) {
        const double huge = 1e300, inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        // 1e300 exceeds the float maximum of about 3.4e38, and 1e-50 is below the smallest float
        // of about 1.4e-45. They become infinity and zero, while the NaN stays a NaN.
        DeviceArray<Src> dA(std::vector<Src>{makeElement<Src>(huge, -huge), makeElement<Src>(nan, 1e-50)});
        DeviceArray<Dst> dB(2);
        // Expected values are written by hand here, since the host routine would stop with info =
        // 1 on such input.
        PrecisionConvertChecked(2, 1, dA.get(), 2, dB.get(), 2);
        ASSERT_EQ(closingCheck().status, vexaNoError);
        const std::vector<Dst> b = dB.download();
        EXPECT_EQ(vexa::realPart(b[0]), float(inf));
        EXPECT_TRUE(std::isnan(vexa::realPart(b[1])));
        if constexpr (vexa::isComplex<Src>) {
            EXPECT_EQ(vexa::imagPart(b[0]), -float(inf));
            EXPECT_EQ(vexa::imagPart(b[1]), 0.0f);
        }
    }
}

// An info of 0 means accepted, and -k names the k-th argument in the order m, n, a, lda, b, ldb.
struct WholeCase {
    int m, n;
    const void* a;
    int lda;
    const void* b;
    int ldb;
    int info;
};

using PrecisionCheckTest = PlatformTest;

TEST_F(PrecisionCheckTest, WholeMatrixCheckTestsInOrder) {
    const void* null = nullptr;
    // Several rows break more than one rule to fix the order. The empty test comes before the sign
    // tests, so m = 0 passes even with n = -5, while m = n = -1 reports the first argument.
    const WholeCase cases[] = {
        {0, -5, null, 0, null, 0, 0},         // empty: nothing else is tested
        {3, 0, null, 0, null, 0, 0},
        {-1, -1, null, 0, null, 0, -1},
        {2, -1, null, 0, null, 0, -2},
        {2, 2, null, 2, null, 2, -3},         // both null: A first
        {2, 2, kValid, 1, kValid, 2, -4},
        {2, 2, kValid, 2, null, 2, -5},
        {2, 2, kValid, 2, kValid, 1, -6},
        {1, 3, kValid, 1, kValid, 0, -6},     // ldb against max(1, m)
        {1, 3, kValid, 1, kValid, 1, 0},      // never against n
        {3, 1, kValid, 3, kValid, 3, 0},
    };
    for (const WholeCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m << ' ' << c.n << ' ' << c.lda << ' ' << c.ldb);
        expectArgumentCheck(statusOf([&] { precisionConvertCheckArgs(c.m, c.n, c.a, c.lda, c.b, c.ldb); }), c.info);
    }
}

TEST_F(PrecisionCheckTest, TriangleCheckUpperCasesTheLetterThenTestsInOrder) {
    const void* null = nullptr;
    struct Case {
        char letter;
        int n;
        const void* a;
        int lda;
        const void* b;
        int ldb;
        int info;
        char after;
    };
    // The upper-case letter is written back through the pointer before any test, so it shows even
    // when the call fails or n is 0: 'x' with n = 0 is accepted and still comes back as 'X'.
    const Case cases[] = {
        {'x', 0, null, 0, null, 0, 0, 'X'},  // empty: the letter is not tested
        {'X', 2, kValid, 2, kValid, 2, -1, 'X'},
        {'u', -1, null, 0, null, 0, -2, 'U'},
        {'l', 2, null, 2, kValid, 2, -3, 'L'},
        {'U', 3, kValid, 2, kValid, 3, -4, 'U'},
        {'L', 3, kValid, 3, null, 3, -5, 'L'},
        {'U', 3, kValid, 3, kValid, 2, -6, 'U'},
        {'l', 3, kValid, 3, kValid, 3, 0, 'L'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.letter << ' ' << c.n);
        // The check writes through its pointer, so it gets a copy of the constant table entry.
        char letter = c.letter;
        expectArgumentCheck(
            statusOf([&] { precisionConvertTriangularCheckArgs(&letter, c.n, c.a, c.lda, c.b, c.ldb); }), c.info);
        EXPECT_EQ(letter, c.after);
    }
}

// The checked forms raise before launching, pass empty problems whatever else they are
// given, and leave the caller's letter alone.
TEST_F(PrecisionCheckTest, CheckedFormsRaiseBeforeLaunchingAndPassEmptyProblems) {
    DeviceArray<double> a(std::vector<double>(4, 1.0));
    DeviceArray<float> b(std::vector<float>(4, 2.0f));
    expectArgumentCheck(statusOf([&] { PrecisionConvertChecked(2, 2, a.get(), 1, b.get(), 2); }), -4);
    expectArgumentCheck(statusOf([&] { PrecisionConvertTriangularChecked('Q', 2, a.get(), 2, b.get(), 2); }), -1);
    // The cast gives the null pointer an element type, which a bare nullptr lacks when the source
    // type has to be deduced.
    expectArgumentCheck(
        statusOf([&] { PrecisionConvertChecked(0, -5, static_cast<const double*>(nullptr), 0, b.get(), 0); }), 0);
    expectArgumentCheck(statusOf([&] { PrecisionConvertTriangularChecked('X', 0, a.get(), 0, b.get(), 0); }), 0);
    const char letter = 'u';
    // A lower-case letter shows that folding happens on a copy: the upper triangle is converted,
    // yet the variable keeps its 'u'.
    PrecisionConvertTriangularChecked(letter, 2, a.get(), 2, b.get(), 2);
    EXPECT_EQ(letter, 'u');
    EXPECT_EQ(closingCheck().status, vexaNoError);
    // The count covers all five calls of this test, so the two rejected and the two empty ones
    // must have launched nothing.
    EXPECT_EQ(allLaunches(), 1);
    // With storage by columns, index 1 is the element below the diagonal and keeps its 2; indices
    // 0, 2 and 3 receive the ones.
    EXPECT_EQ(b.download(), (std::vector<float>{1, 2, 1, 1}));  // the upper triangle only
}

TEST_F(PrecisionCheckTest, KernelsRunUnderTheirRegisteredNames) {
    DeviceArray<Complex<double>> z(std::vector<Complex<double>>(4));
    DeviceArray<Complex<float>> c(std::vector<Complex<float>>(4));
    PrecisionConvert(2, 2, z.get(), 2, c.get(), 2);
    PrecisionConvertTriangular('U', 2, c.get(), 2, z.get(), 2);
    EXPECT_EQ(closingCheck().status, vexaNoError);
    // The name lists the source type before the destination type. The triangle call converts the
    // other way, so its two types appear in reverse order. The match depends on the exact
    // spelling, including the space between the closing brackets.
    EXPECT_EQ(launchesOf("PrecisionConvert_k<cudalib::Map2D, vexa::Complex<double>, vexa::Complex<float> >"), 1);
    EXPECT_EQ(launchesOf("PrecisionConvertTriangular_k<cudalib::TriangularMap2D, vexa::Complex<float>, "
                         "vexa::Complex<double> >"),
              1);
}

TEST_F(PrecisionCheckTest, OffsetsPast2To31ElementsAreReached) {
    // The source holds 3 * (2^30 + 16) floats, slightly more than 12 GiB, so the simulated device
    // needs a budget above that.
    gpusim::control::setMemoryBudget(0, std::size_t(16) << 30);
    // The stride itself fits an int, but twice the stride is 2^31 + 32 and does not. Offsets must
    // be widened before multiplying, as the casts below do.
    const int big = (1 << 30) + 16;  // the third column starts past 2^31
    DeviceArray<float> a(std::size_t(big) * 3);
    DeviceArray<double> b(std::vector<double>(3, -1.0));
    // With one row, only the first element of each column is read, so three writes are enough to
    // prepare the huge array.
    a.put(0, 1.5f);
    a.put(big, 2.5f);
    a.put(2 * std::size_t(big), 3.5f);
    PrecisionConvert(1, 3, a.get(), big, b.get(), 1);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    // A column offset cut to 32 bits would miss the 3.5, and a column never converted would still
    // show -1.
    EXPECT_EQ(b.download(), (std::vector<double>{1.5, 2.5, 3.5}));
    PrecisionConvertTriangular('U', 3, b.get(), 1, a.get(), big);  // row 0 lies in the upper triangle
    ASSERT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(a.get(2 * std::size_t(big)), 3.5f);
}

}  // namespace
}  // namespace basictest
