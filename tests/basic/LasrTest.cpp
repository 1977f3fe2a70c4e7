// Rotation sequences on a device matrix (lasr, pivot 'V') against the host LAPACK for
// both sides and directions, and the argument check as a table.
#include "BasicTestSupport.h"

#include "basic/lasr.h"
#include "cudalib/KernelLaunch.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

extern "C" {
// The trailing std::size_t parameters are the lengths that the Fortran calling convention passes
// for the three letters. The rotation arrays stay real for the complex routines too; only the
// matrix is complex there, passed as void*.
void slasr_(const char*, const char*, const char*, const int*, const int*, const float*, const float*, float*,
            const int*, std::size_t, std::size_t, std::size_t);
void dlasr_(const char*, const char*, const char*, const int*, const int*, const double*, const double*, double*,
            const int*, std::size_t, std::size_t, std::size_t);
void clasr_(const char*, const char*, const char*, const int*, const int*, const float*, const float*, void*,
            const int*, std::size_t, std::size_t, std::size_t);
void zlasr_(const char*, const char*, const char*, const int*, const int*, const double*, const double*, void*,
            const int*, std::size_t, std::size_t, std::size_t);
}

namespace basictest {
namespace {

// The four overloads let the typed tests call one name and have the element type of a pick the
// LAPACK routine. Fortran takes scalars by reference, hence the addresses, and each letter has
// length 1. The matrix is overwritten in place.
void hostLasr(char side, char pivot, char direct, int m, int n, const float* c, const float* s, float* a, int lda) { slasr_(&side, &pivot, &direct, &m, &n, c, s, a, &lda, 1, 1, 1); }
void hostLasr(char side, char pivot, char direct, int m, int n, const double* c, const double* s, double* a, int lda) { dlasr_(&side, &pivot, &direct, &m, &n, c, s, a, &lda, 1, 1, 1); }
void hostLasr(char side, char pivot, char direct, int m, int n, const float* c, const float* s, Complex<float>* a, int lda) { clasr_(&side, &pivot, &direct, &m, &n, c, s, a, &lda, 1, 1, 1); }
void hostLasr(char side, char pivot, char direct, int m, int n, const double* c, const double* s, Complex<double>* a, int lda) { zlasr_(&side, &pivot, &direct, &m, &n, c, s, a, &lda, 1, 1, 1); }

using LasrCheckTest = PlatformTest;

TEST_F(LasrCheckTest, ReportsTheFirstBadArgument) {
    struct Case {
        char side, pivot, direct;
        int m, n;
        const void *c, *s, *A;
        int lda, info;
    };
    const void* ok = kValid;
    // info is the negated position in the argument list: side is 1, m is 4, c is 6, A is 8 and lda
    // is 9. An empty matrix ends the check early, so m = 0 passes even with n = -3 and null
    // pointers, but a bad side is still reported first. Side 'L' with m = 1 or side 'R' with n = 1
    // needs no rotation, which frees c and s from the null test but not A or lda.
    const Case cases[] = {
        {'l', 'v', 'f', 3, 3, ok, ok, ok, 3, 0},
        {'r', 't', 'b', 3, 3, ok, ok, ok, 3, 0},
        {'X', 'V', 'F', 0, 3, ok, ok, ok, 3, -1},      // letters come before sizes
        {'L', 'Z', 'F', 3, 3, ok, ok, ok, 3, -2},
        {'L', 'V', 'C', 3, 3, ok, ok, ok, 3, -3},
        {'L', 'V', 'F', 0, -3, nullptr, nullptr, nullptr, 0, 0},
        {'L', 'V', 'F', -1, 2, ok, ok, ok, 3, -4},
        {'L', 'V', 'F', 2, -1, ok, ok, ok, 3, -5},
        {'L', 'V', 'F', 3, 3, ok, ok, ok, 2, -9},
        {'L', 'V', 'F', 1, -3, ok, ok, ok, 1, -5},
        {'R', 'V', 'F', -2, 1, ok, ok, ok, 1, -4},
        {'L', 'V', 'F', 1, 5, nullptr, nullptr, ok, 1, 0},  // no rotation: c and s not needed
        {'R', 'V', 'B', 5, 1, nullptr, nullptr, ok, 5, 0},
        {'L', 'T', 'F', -2, 1, nullptr, nullptr, nullptr, 0, -4},  // one column: sizes still tested
        {'R', 'B', 'F', 1, -2, nullptr, nullptr, nullptr, 0, -5},
        {'L', 'V', 'F', 1, 5, nullptr, nullptr, nullptr, 1, -8},   // one row: A still tested
        {'R', 'V', 'F', 5, 1, nullptr, nullptr, ok, 4, -9},
        {'R', 'V', 'F', 1, 2, nullptr, ok, ok, 1, -6},
        {'L', 'V', 'F', 4, 1, nullptr, ok, ok, 4, -6},
        {'L', 'V', 'F', 4, 1, ok, nullptr, ok, 4, -7},
        {'L', 'V', 'B', 4, 1, ok, ok, nullptr, 4, -8},
        {'L', 'V', 'B', 4, 1, ok, ok, ok, 3, -9},
        {'R', 'V', 'F', 1, 3, ok, ok, ok, 0, -9},
        {'R', 'V', 'F', 1, 3, ok, ok, ok, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << c.pivot << c.direct << " m=" << c.m << " n=" << c.n
                                        << " lda=" << c.lda);
        // The check takes the letters through pointers and may rewrite them, so it gets copies and
        // the const table stays as it is.
        char side = c.side, pivot = c.pivot, direct = c.direct;
        expectArgumentCheck(
            statusOf([&] { lasrCheckArgs(&side, &pivot, &direct, c.m, c.n, c.c, c.s, c.A, c.lda); }), c.info);
    }
    // Lower-case letters come back in upper case through the same pointers.
    char side = 'r', pivot = 'b', direct = 'f';
    lasrCheckArgs(&side, &pivot, &direct, 2, 2, kValid, kValid, kValid, 2);
    // Starting from an empty std::string makes each + append a character; adding the chars
    // directly would sum their codes.
    EXPECT_EQ(std::string() + side + pivot + direct, "RBF");
}

template <class T>
using LasrTest = TypedPlatformTest<T>;
TYPED_TEST_SUITE(LasrTest, ElementTypes);

// Random angles: c = cos, s = sin.
template <class R>
void randomRotations(std::size_t count, std::vector<R>& c, std::vector<R>& s, unsigned seed) {
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> angle(-3.2, 3.2);
    // A count of 0 still gives one pair, so neither vector is ever empty.
    c.resize(std::max<std::size_t>(count, 1));
    s.resize(c.size());
    for (std::size_t k = 0; k < c.size(); ++k) {
        // Both values come from one angle, so c * c + s * s is 1 up to rounding and repeated
        // rotations do not make the elements grow. The angle is drawn in double and narrowed
        // afterwards, so a seed gives both precisions the same angles.
        const double a = angle(gen);
        c[k] = R(std::cos(a));
        s[k] = R(std::sin(a));
    }
}

TYPED_TEST(LasrTest, EverySidePivotAndDirectionMatchesTheHost) {
    using T = TypeParam;
    using R = Real<T>;
    struct Case {
        char side, direct;
        int m, n, lda;
    };
    // Sequences shorter and longer than a chunk (128 left, 64 right), lines in one and in
    // several blocks, rows below m within lda, lower-case letters.
    const Case cases[] = {
        {'L', 'F', 5, 3, 7},   {'L', 'B', 5, 3, 5},   {'l', 'f', 300, 4, 301}, {'L', 'b', 260, 200, 263},
        {'L', 'F', 2, 1, 2},   {'R', 'F', 3, 5, 4},   {'R', 'B', 1, 6, 1},     {'r', 'f', 70, 150, 72},
        {'R', 'b', 130, 66, 131}, {'R', 'F', 5, 2, 5},
    };
    // 'V' rotates neighbouring lines, 'T' pairs each line with the first and 'B' pairs each with
    // the last. The last is given in lower case here, so pivot letters are tested in both cases as
    // well.
    for (char pivot : {'V', 'T', 'b'})
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.side << pivot << c.direct << " " << c.m << "x" << c.n << " lda=" << c.lda);
        const bool left = c.side == 'L' || c.side == 'l';
        std::vector<R> cs, sn;
        // A sequence over z lines has z - 1 rotations. From the left, 300 rows give 299, which is
        // chunks of 128, 128 and 43; from the right, 66 columns give 65, one more than a chunk of
        // 64.
        randomRotations((left ? c.m : c.n) - 1, cs, sn, c.m + c.n);
        std::vector<T> a = randomVector<T>(std::size_t(c.lda) * c.n, c.m);
        // The device copy must be made before hostLasr runs, because that call overwrites a with
        // the expected result.
        DeviceArray<T> da(a);
        DeviceArray<R> dc(cs), ds(sn);
        LASR<T>(c.side, pivot, c.direct, c.m, c.n, dc.get(), ds.get(), da.get(), c.lda);
        ASSERT_EQ(closingCheck().status, vexaNoError);
        hostLasr(c.side, pivot, c.direct, c.m, c.n, cs.data(), sn.data(), a.data(), c.lda);
        // an element passes through up to z - 1 rotations
        const R tol = R(4 * (left ? c.m : c.n)) * eps<T>();
        // The whole lda * n array is compared, so a write into the rows between m and lda shows up
        // too. With 300 rows from the left the tolerance is 1200 eps.
        expectClose(da.download(), a, tol);
    }
}

TYPED_TEST(LasrTest, LaunchesOneKernelPerSequence) {
    using T = TypeParam;
    using R = Real<T>;
    const std::vector<T> a = randomVector<T>(12);
    DeviceArray<T> da(a);
    // Three rotations are enough for both sides of the 4 x 3 matrix used below: the left side
    // reads three, the right side two.
    DeviceArray<R> dc(std::vector<R>{0, 0, 0}), ds(std::vector<R>{1, 1, 1});
    LASR<T>('L', 'V', 'F', 0, 3, nullptr, nullptr, nullptr, 0);
    LASR<T>('R', 'V', 'B', 4, 0, nullptr, nullptr, nullptr, 0);
    LASR<T>('L', 'V', 'F', 0, -3, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(allLaunches(), 0);
    // an empty sequence still launches, and reads and writes nothing
    LASR<T>('L', 'V', 'F', 1, 3, nullptr, nullptr, da.get(), 1);
    LASR<T>('R', 'V', 'B', 3, 1, nullptr, nullptr, da.get(), 4);
    // The total still includes the three empty calls above, which added nothing.
    EXPECT_EQ(allLaunches(), 2);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(da.download(), a);

    // Side, pivot and direction are template arguments, printed as character codes: 76 is 'L', 82
    // 'R', 86 'V', 70 'F' and 66 'B'. The chunk size is part of the name as well, so each
    // combination is a kernel of its own.
    const char* const names[] = {
        "LASR_k<cudalib::StaticMap1D<128u>, (char)76, (char)86, (char)70, ",
        "LASR_k<cudalib::StaticMap1D<128u>, (char)76, (char)86, (char)66, ",
        "LASR_k<cudalib::StaticMap1D<64u>, (char)82, (char)86, (char)70, ",
        "LASR_k<cudalib::StaticMap1D<64u>, (char)82, (char)86, (char)66, ",
    };
    const std::string type = std::string(cudalib::typeName<T>()) + (vexa::isComplex<T> ? " >" : ">");
    // Clears the two launches counted so far, so the final total covers just the calls below: four
    // with pivot 'V' and three with the other pivots.
    gpusim::control::reset();
    LASR<T>('L', 'V', 'F', 4, 3, dc.get(), ds.get(), da.get(), 4);
    LASR<T>('L', 'V', 'B', 4, 3, dc.get(), ds.get(), da.get(), 4);
    LASR<T>('R', 'V', 'F', 4, 3, dc.get(), ds.get(), da.get(), 4);
    LASR<T>('R', 'V', 'B', 4, 3, dc.get(), ds.get(), da.get(), 4);
    for (const char* name : names) EXPECT_EQ(launchesOf(name + type), 1) << name + type;
    for (char pivot : {'T', 'B', 't'}) LASR<T>('L', pivot, 'F', 4, 3, dc.get(), ds.get(), da.get(), 4);
    EXPECT_EQ(allLaunches(), 7);
}

// Rows k and k+1 of one column with the rotation (c, s) = (0, 1): (a, b) -> (b, -a).
TYPED_TEST(LasrTest, SwapRotationsShowTheOrderOfTheSequence) {
    using T = TypeParam;
    using R = Real<T>;
    DeviceArray<R> dc(std::vector<R>{0, 0}), ds(std::vector<R>{1, 1});
    const std::vector<T> column = {makeElement<T>(1, 1), makeElement<T>(2, -2), makeElement<T>(3, 0.5)};
    // LASR works in place, so each direction starts from its own copy of the column.
    DeviceArray<T> forward(column), backward(column);
    LASR<T>('L', 'V', 'F', 3, 1, dc.get(), ds.get(), forward.get(), 3);
    LASR<T>('L', 'V', 'B', 3, 1, dc.get(), ds.get(), backward.get(), 3);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    // forward: rotation 0 first gives (2, -1, 3), then rotation 1 gives (2, 3, 1)
    EXPECT_EQ(forward.download(), (std::vector<T>{column[1], column[2], column[0]}));
    // backward: rotation 1 first gives (1, 3, -2), then rotation 0 gives (3, -1, -2)
    EXPECT_EQ(backward.download(), (std::vector<T>{column[2], T(-column[0]), T(-column[1])}));
}

// Side 'R' reaches column k at offset k * lda beyond 2^31 elements (the device memory is
// reserved, only the touched pages are used).
TEST_F(LasrCheckTest, ColumnsPast2To31ElementsAreReached) {
    const std::size_t lda = (std::size_t(1) << 30) + 16;  // column 2 starts at 2^31 + 32
    // The array below takes 2^31 + 33 floats, a little over 8 GiB, so the budget has to be raised
    // before it is allocated.
    gpusim::control::setMemoryBudget(0, std::size_t(16) << 30);
    DeviceArray<float> a(lda * 2 + 1);
    DeviceArray<float> c(std::vector<float>{0, 0}), s(std::vector<float>{1, 1});
    // j * lda is computed in std::size_t, so the offset of column 2 does not wrap.
    for (int j = 0; j < 3; ++j) a.put(j * lda, float(j + 1));
    // lda itself fits an int; it is the product 2 * lda that does not, so the kernel has to widen
    // before it multiplies.
    LASR<float>('R', 'V', 'F', 1, 3, c.get(), s.get(), a.get(), int(lda));
    ASSERT_EQ(closingCheck().status, vexaNoError);
    // Columns (1, 2, 3) become (2, -1, 3) after rotation 0 and (2, 3, 1) after rotation 1, so the
    // last two values are right only if column 2 was both read and written at its true offset.
    EXPECT_EQ(a.get(0), 2.0f);
    EXPECT_EQ(a.get(lda), 3.0f);
    EXPECT_EQ(a.get(2 * lda), 1.0f);
}

}  // namespace
}  // namespace basictest
