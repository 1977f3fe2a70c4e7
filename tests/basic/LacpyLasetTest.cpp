// lacpy and laset on device matrices against the host LAPACK, and their argument
// checks as tables.
#include "BasicTestSupport.h"

#include "basic/LACPY.h"
#include "basic/LASET.h"

#include <gtest/gtest.h>

namespace basictest {
namespace {

// Tests the argument checks of lacpy and laset first, then the launchers against the host LAPACK.
// The table cases pass untyped pointers straight to the check functions and compare the raised
// info, which is minus the position of the first bad argument. The typed cases run the same random
// matrix through device and host and require identical arrays, so the parts a letter excludes are
// compared as well. The last cases show that an empty matrix returns quietly and that a bad
// argument raises before anything is launched.
struct CheckCase {
    char uplo;
    int m, n;
    const void* A;
    int lda;
    const void* B;
    int ldb;
    int info;  // 0: passes
};

using LacpyLasetCheckTest = PlatformTest;

TEST_F(LacpyLasetCheckTest, LacpyReportsTheFirstBadArgument) {
    // The order is letter, m, n, then the empty-matrix exit, then A, lda, B and ldb. The first row
    // has everything wrong and still reports -1.
    const CheckCase cases[] = {
        {'X', -1, -1, nullptr, 0, nullptr, 0, -1},  // the letter before any size
        {'U', -1, -1, kValid, 1, kValid, 1, -2},
        {'U', 0, -1, kValid, 1, kValid, 1, -3},
        {'u', 0, 3, nullptr, 0, nullptr, 0, 0},     // empty: pointers and lda not examined
        {'L', 4, 0, nullptr, 0, nullptr, 0, 0},
        {'A', 4, 3, nullptr, 4, kValid, 4, -4},
        {'A', 4, 3, kValid, 3, kValid, 4, -5},
        {'F', 4, 3, kValid, 4, nullptr, 4, -6},
        {'f', 4, 3, kValid, 4, kValid, 3, -7},
        {'l', 4, 3, kValid, 4, kValid, 4, 0},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.uplo << " m=" << c.m << " n=" << c.n << " lda=" << c.lda);
        // The check takes the letter by reference and rewrites it, so it needs a mutable copy of
        // the const table entry.
        char uplo = c.uplo;
        expectArgumentCheck(statusOf([&] { lacpyCheckArgs(uplo, c.m, c.n, c.A, c.lda, c.B, c.ldb); }), c.info);
    }
}

TEST_F(LacpyLasetCheckTest, LasetReportsTheFirstBadArgument) {
    // laset has no B, so those two columns go unused. alpha and beta are arguments 4 and 5, which
    // puts A at -6 and lda at -7.
    const CheckCase cases[] = {
        {'X', -1, -1, nullptr, 0, nullptr, 0, -1},
        {'U', -1, 2, kValid, 1, nullptr, 0, -2},
        {'U', 2, -1, kValid, 2, nullptr, 0, -3},
        {'u', 0, 3, nullptr, 0, nullptr, 0, 0},
        {'A', 1, 1, nullptr, 1, nullptr, 0, -6},
        {'A', 3, 3, kValid, 2, nullptr, 0, -7},
        {'f', 3, 3, kValid, 3, nullptr, 0, 0},
    };
    for (const CheckCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.uplo << " m=" << c.m << " n=" << c.n << " lda=" << c.lda);
        char uplo = c.uplo;
        expectArgumentCheck(statusOf([&] { lasetCheckArgs(uplo, c.m, c.n, c.A, c.lda); }), c.info);
    }
}

TEST_F(LacpyLasetCheckTest, CheckUpperCasesTheLetterInPlace) {
    char uplo = 'l';
    lacpyCheckArgs(uplo, 1, 1, kValid, 1, kValid, 1);
    EXPECT_EQ(uplo, 'L');
    uplo = 'f';
    lasetCheckArgs(uplo, 1, 1, kValid, 1);
    EXPECT_EQ(uplo, 'F');
}

template <class T>
using LacpyLasetTest = TypedPlatformTest<T>;
TYPED_TEST_SUITE(LacpyLasetTest, ElementTypes);

struct Shape {
    int m, n, lda;
};
// A tall matrix with padding rows, a wide one with lda equal to m, and a larger one.
const Shape kShapes[] = {{5, 3, 7}, {3, 5, 3}, {17, 20, 20}};

TYPED_TEST(LacpyLasetTest, LacpyMatchesTheHostForEveryLetter) {
    using T = TypeParam;
    for (const Shape& s : kShapes)
        for (char uplo : {'U', 'L', 'A', 'F', 'u', 'l'}) {
            SCOPED_TRACE(testing::Message() << uplo << " " << s.m << "x" << s.n);
            // ldb differs from lda so that using one in place of the other gives a wrong result.
            const int ldb = s.lda + 2;
            const std::vector<T> a = randomVector<T>(std::size_t(s.lda) * s.n);
            // b is uploaded before the host routine changes it in place, so both sides start from
            // the same destination and elements outside the chosen triangle must match its old
            // contents.
            std::vector<T> b = randomVector<T>(std::size_t(ldb) * s.n, 2);
            DeviceArray<T> da(a), db(b);
            lacpy<T>(uplo, s.m, s.n, da.get(), s.lda, db.get(), ldb);
            ASSERT_EQ(closingCheck().status, vexaNoError);
            hostLacpy(uplo, s.m, s.n, a.data(), s.lda, b.data(), ldb);
            EXPECT_EQ(db.download(), b);
        }
}

TYPED_TEST(LacpyLasetTest, LasetMatchesTheHostForEveryLetter) {
    using T = TypeParam;
    // alpha goes off the diagonal and beta on it; distinct values expose a swap.
    const T alpha = makeElement<T>(5, -1), beta = makeElement<T>(1, 0.5);  // complex beta keeps its imaginary part
    for (const Shape& s : kShapes)
        for (char uplo : {'U', 'L', 'A', 'F', 'u', 'l'}) {
            SCOPED_TRACE(testing::Message() << uplo << " " << s.m << "x" << s.n);
            std::vector<T> a = randomVector<T>(std::size_t(s.lda) * s.n);
            DeviceArray<T> da(a);
            laset<T>(uplo, s.m, s.n, alpha, beta, da.get(), s.lda);
            ASSERT_EQ(closingCheck().status, vexaNoError);
            hostLaset(uplo, s.m, s.n, alpha, beta, a.data(), s.lda);
            EXPECT_EQ(da.download(), a);
        }
}

TYPED_TEST(LacpyLasetTest, EmptyMatricesLaunchNothing) {
    using T = TypeParam;
    // Null pointers are accepted here because the empty-matrix exit comes before the pointer and
    // leading dimension checks; the laset calls even pass lda 0.
    lacpy<T>('A', 0, 3, nullptr, 1, nullptr, 1);
    lacpy<T>('A', 3, 0, nullptr, 1, nullptr, 1);
    laset<T>('U', 0, 3, T(), T(), nullptr, 0);
    laset<T>('L', 2, 0, T(), T(), nullptr, 0);
    EXPECT_EQ(allLaunches(), 0);
    EXPECT_EQ(closingCheck().status, vexaNoError);
}

TYPED_TEST(LacpyLasetTest, LauncherRaisesItsCheckBeforeLaunching) {
    using T = TypeParam;
    DeviceArray<T> a(4);
    // Using one array as source and destination does no harm, since the bad letter raises before
    // any copy.
    EXPECT_EQ(statusOf([&] { lacpy<T>('X', 2, 2, a.get(), 2, a.get(), 2); }).info, -1);
    // lda = 2 is smaller than m = 3, hence -7.
    EXPECT_EQ(statusOf([&] { laset<T>('A', 3, 1, T(), T(), a.get(), 2); }).info, -7);
    EXPECT_EQ(allLaunches(), 0);
}

}  // namespace
}  // namespace basictest
