// Block reflector application on the GPU against the host LAPACK's xLARFB, for every
// layout, side and transposition, and its argument check.
#include "qr/Larfb.h"
#include "qr/QrTestSupport.h"

#include "runtime/Tuning.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace qrtest {
namespace {

// Applies a block reflector on the device to random V, T and C and holds the result against the
// host LAPACK run on the same data. One helper builds the matrices, runs both sides and compares;
// the typed tests choose the letters and sizes it gets. The argument table runs outside this
// fixture and calls the check function directly.
template <class T>
class LarfbTest : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(LarfbTest, ElementTypes);

// Random V and T, junk included in the parts that must not be read (the unit block's
// diagonal and opposite triangle, T's opposite triangle): the reference does not read
// them either, so any use of them shows as a difference.
template <class T>
void expectLikeLapack(char side, char trans, char direct, char storev, int m, int n, int k) {
    // q is the order of H, which multiplies C from the left over its m rows or from the right over
    // its n columns. With side L, m = 45 and k = 9, V is 45 x 9 columnwise and 9 x 45 rowwise.
    const int q = side == 'L' || side == 'l' ? m : n;
    const bool columnwise = storev == 'C' || storev == 'c';
    const int vRows = columnwise ? q : k, vCols = columnwise ? k : q;
    Matrix<T> v(vRows, vCols, vRows + 2, 11), t(k, k, k + 1, 12), c(m, n, m + 3, 13);
    Matrix<T> want = c;
    // xLARFB takes N or T for real data and N or C for complex data, while the tests pass all
    // three letters for each type, so the letter is mapped to one the host accepts.
    const char lapackTrans = vexa::blasTrans<T>(static_cast<char>(std::toupper(trans)));
    lapackLarfb(std::toupper(side), lapackTrans, std::toupper(direct), std::toupper(storev), m, n, k, v.data(), v.ld,
                t.data(), t.ld, want.data(), want.ld);

    DeviceMatrix<T> dV(v), dT(t), dC(c);
    const auto got = statusOf([&] {
        vexa::LARFB<T>(side, trans, direct, storev, m, n, k, dV.data(), dV.ld(), dT.data(), dT.ld(), dC.data(),
                       dC.ld());
        vexa::syncAndCheck();
    });
    ASSERT_EQ(got.status, vexaNoError);
    const Matrix<T> result = dC.download(m, n);
    EXPECT_LT(agreement(result, want, m, n, std::max(m, n)), 10.0)
        << side << trans << direct << storev << " m=" << m << " n=" << n << " k=" << k;
    EXPECT_TRUE(outsideUnchanged(c, result, m, n));
}

TYPED_TEST(LarfbTest, EveryLayoutSideAndTransAgreesWithLapack) {
    // With k = 9 both orders of H, 45 and 33, leave a rectangular part of V beside its triangle,
    // 36 or 24 long, so the products with both parts are needed.
    for (char side : {'L', 'R'})
        for (char trans : {'N', 'T', 'C'})
            for (char direct : {'F', 'B'})
                for (char storev : {'C', 'R'}) expectLikeLapack<TypeParam>(side, trans, direct, storev, 45, 33, 9);
}

TYPED_TEST(LarfbTest, BlockAsWideAsTheOrderOfH) {
    // k = q: C_u is all of C, no rectangular products
    for (char direct : {'F', 'B'})
        for (char storev : {'C', 'R'}) {
            // From the left q is m and from the right it is n, so the sizes swap to keep q = k =
            // 12 in both calls.
            expectLikeLapack<TypeParam>('L', 'C', direct, storev, 12, 20, 12);
            expectLikeLapack<TypeParam>('R', 'N', direct, storev, 20, 12, 12);
        }
}

TYPED_TEST(LarfbTest, LowerCaseLetters) {
    expectLikeLapack<TypeParam>('l', 't', 'b', 'r', 30, 17, 5);
    expectLikeLapack<TypeParam>('r', 'c', 'f', 'c', 17, 30, 5);
}

TYPED_TEST(LarfbTest, EmptyProblemDoesNoWork) {
    const long before = basictest::allLaunches();
    const auto got = statusOf([&] {
        // k = 3 is above the order 0 of H here, yet an empty C must not raise an error.
        vexa::LARFB<TypeParam>('L', 'N', 'F', 'C', 0, 5, 3, nullptr, 1, nullptr, 3, nullptr, 1);
        vexa::LARFB<TypeParam>('R', 'N', 'F', 'C', 5, 5, 0, nullptr, 1, nullptr, 1, nullptr, 5);
        vexa::syncAndCheck();
    });
    EXPECT_EQ(got.status, vexaNoError);
    EXPECT_EQ(basictest::allLaunches(), before);
}

TEST(LarfbCheck, ArgumentTable) {
    struct Case {
        const char* letters;
        int m, n, k;
        const void* v;
        int ldv;
        const void* t;
        int ldt;
        const void* c;
        int ldc;
        // Expected error info: minus the 1-based position of the faulty argument, counted from
        // side = 1 to ldc = 13, or 0 for a valid call.
        int info;
    };
    const void* p = kValid;
    // The least ldv depends on storev: q when columnwise, k when rowwise. For side L, m = 6, k =
    // 2, columnwise ldv = 5 gives -9, while rowwise 1 fails and 2 passes.
    const Case cases[] = {
        {"XNFC", 4, 4, 2, p, 4, p, 2, p, 4, -1},   {"LXFC", 4, 4, 2, p, 4, p, 2, p, 4, -2},
        {"LNXC", 4, 4, 2, p, 4, p, 2, p, 4, -3},   {"LNFX", 4, 4, 2, p, 4, p, 2, p, 4, -4},
        {"LNFC", -1, 4, 2, p, 4, p, 2, p, 4, -5},  {"LNFC", 4, -1, 2, p, 4, p, 2, p, 4, -6},
        {"LNFC", 4, 4, -1, p, 4, p, 2, p, 4, -7},  {"LNFC", 0, 4, 2, nullptr, 0, nullptr, 0, nullptr, 0, 0},
        // k above the order of H: the block would reach outside C.
        {"LNFC", 3, 8, 4, p, 3, p, 4, p, 3, -7},   {"RNFR", 8, 3, 4, p, 4, p, 4, p, 8, -7},
        {"LNFC", 4, 8, 4, p, 4, p, 4, p, 4, 0},    {"RNFC", 8, 3, 3, p, 3, p, 3, p, 8, 0},
        {"LNFC", 4, 4, 2, nullptr, 4, p, 2, p, 4, -8}, {"LNFC", 6, 4, 2, p, 5, p, 2, p, 6, -9},
        {"RNFC", 4, 6, 2, p, 5, p, 2, p, 4, -9},   {"RNFC", 9, 6, 2, p, 6, p, 2, p, 9, 0},
        {"LNFR", 6, 4, 2, p, 1, p, 2, p, 6, -9},   {"LNFR", 6, 4, 2, p, 2, p, 2, p, 6, 0},
        {"LNFC", 4, 4, 2, p, 4, nullptr, 2, p, 4, -10}, {"LNFC", 4, 4, 2, p, 4, p, 1, p, 4, -11},
        {"LNFC", 4, 4, 2, p, 4, p, 2, nullptr, 4, -12}, {"RNFC", 4, 6, 2, p, 6, p, 2, p, 3, -13},
        {"rtbr", 4, 4, 2, p, 2, p, 2, p, 4, 0},
    };
    for (const Case& c : cases) {
        // The check takes the letters by address and rewrites them in upper case, so it needs
        // writable copies, not the string literals.
        char s = c.letters[0], tr = c.letters[1], d = c.letters[2], sv = c.letters[3];
        SCOPED_TRACE(c.letters);
        expectArgumentCheck(statusOf([&] {
                                vexa::larfbCheckArgs(&s, &tr, &d, &sv, c.m, c.n, c.k, c.v, c.ldv, c.t, c.ldt, c.c,
                                                     c.ldc);
                            }),
                            c.info);
    }
    char s = 'r', tr = 't', d = 'b', sv = 'c';
    vexa::larfbCheckArgs(&s, &tr, &d, &sv, 1, 1, 1, kValid, 1, kValid, 1, kValid, 1);
    EXPECT_EQ(std::string() + s + tr + d + sv, "RTBC");
}

}  // namespace
}  // namespace qrtest
