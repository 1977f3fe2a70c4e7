// Application of Q from a QR factorisation against the host LAPACK: both sides, every
// transposition letter, the host path and the blocked path in both block orders, both
// forms; argument errors, empty problems and the double-precision refusal.
#include "qr/Ormqr.h"
#include "qr/QrTestSupport.h"
#include "runtime/Tuning.h"

#include <gtest/gtest.h>

#include <cctype>

namespace qrtest {
namespace {

// Checks the library's product of Q with C against host LAPACK, then its argument checks and its
// refusals. expectApplication does the numerical work: it factors a random matrix on the host,
// applies Q to one copy of C with LAPACK and to another with the library, and compares the two.
// The typed tests only choose the form, the letters and the reflector count k, mostly relative to
// the block size. The remaining tests look at status and error info, and at C staying unchanged.
template <class T>
class OrmqrTest : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(OrmqrTest, ElementTypes);

// Q from the QR factorisation of a random nq x k matrix applied to a random C whose
// other dimension is 37.
template <class T>
void expectApplication(bool device, char side, char trans, int k) {
    const bool left = std::toupper(side) == 'L';
    // Q has order nq, which is m from the left and n from the right. With k = 7, nq is 27, so C is
    // 27 x 37 for 'L' and 37 x 27 for 'R'.
    const int nq = k + 20;
    const int m = left ? nq : 37, n = left ? 37 : nq;
    SCOPED_TRACE(testing::Message() << (device ? "device " : "host ") << side << trans << " k=" << k);
    // The leading dimension is nq + 1 here and m + 2 for C, so from the left, where nq equals m,
    // mixing up lda and ldc would still show.
    Matrix<T> a(nq, k, nq + 1, 41);
    std::vector<T> tau(k);
    lapackGeqrf(nq, k, a.data(), a.ld, tau.data());
    const Matrix<T> c(m, n, m + 2, 42);
    Matrix<T> want = c;
    // lapackOrmqr compares side with an upper-case 'L' to size its copy, so the letter is raised
    // first. LAPACK's real routines take 'N' or 'T' and the complex ones 'N' or 'C', hence the
    // translation of trans for T.
    lapackOrmqr(std::toupper(side), vexa::blasTrans<T>(std::toupper(trans)), m, n, k, a.data(), a.ld, tau.data(),
                want.data(), want.ld);

    Matrix<T> got = c;
    if (device) {
        DeviceMatrix<T> dA(a), dC(c);
        basictest::DeviceArray<T> dTau(tau);
        // A failed ASSERT leaves only this helper, so a caller's loop goes on with its next case.
        ASSERT_EQ(callOrmqr(true, side, trans, m, n, k, dA.data(), dA.ld(), dTau.get(), dC.data(), dC.ld()),
                  vexaNoError);
        got = dC.download(m, n);
    } else {
        Matrix<T> aCopy = a;
        std::vector<T> tauCopy = tau;
        ASSERT_EQ(callOrmqr(false, side, trans, m, n, k, aCopy.data(), aCopy.ld, tauCopy.data(), got.data(), got.ld),
                  vexaNoError);
        // The host form has to hand the reflectors back as they were.
        EXPECT_EQ(aCopy.values, a.values);
    }
    // The scale is nq, the order of Q. For k = 7 the bound allows 30 * 27 = 810 eps times the
    // larger of 1 and max|want|.
    EXPECT_LT(agreement(got, want, m, n, nq), 30.0);
    EXPECT_TRUE(outsideUnchanged(c, got, m, n));
}

TYPED_TEST(OrmqrTest, EverySideAndTransOnBothPaths) {
    const int nb = vexa::ormqrBlockSize<TypeParam>();
    // One full block, one block plus a single reflector, and two blocks plus three. Q is H1 H2 ...
    // Hk, so Q C applies the last reflector first, and Q^H C the first one first; from the right
    // it is the reverse. Every side and letter is therefore needed to cover both orders.
    for (int k : {nb, nb + 1, 2 * nb + 3})
        for (char side : {'L', 'R'})
            for (char trans : {'N', 'T', 'C'}) expectApplication<TypeParam>(true, side, trans, k);
}

TYPED_TEST(OrmqrTest, HostFormAndLowerCaseLetters) {
    const int nb = vexa::ormqrBlockSize<TypeParam>();
    expectApplication<TypeParam>(false, 'l', 'c', nb + 5);
    expectApplication<TypeParam>(false, 'r', 'n', nb + 5);
    expectApplication<TypeParam>(false, 'L', 't', 7);
}

TEST(OrmqrCheck, ArgumentTable) {
    const void* p = kValid;
    // The expected info is minus the position of the offending argument, or 0 if accepted. The
    // order of Q limits k and lda: 'L' with m = 4 refuses k = 5, 'R' with n = 3 refuses k = 4, and
    // 'R' with n = 5 refuses lda = 4.
    const struct {
        char side, trans;
        int m, n, k;
        const void* a;
        int lda;
        const void* tau;
        const void* c;
        int ldc;
        int info;
    } cases[] = {
        {'X', 'N', 4, 3, 2, p, 4, p, p, 4, -1},   {'L', 'X', 4, 3, 2, p, 4, p, p, 4, -2},
        {'L', 'N', -1, 3, 2, p, 4, p, p, 4, -3},  {'L', 'N', 4, -1, 2, p, 4, p, p, 4, -4},
        {'L', 'N', 4, 3, 5, p, 4, p, p, 4, -5},   {'R', 'N', 4, 3, 4, p, 4, p, p, 4, -5},
        {'L', 'N', 4, 3, -1, p, 4, p, p, 4, -5},  {'L', 'N', 4, 3, 2, p, 3, p, p, 4, -7},
        {'R', 'N', 2, 5, 2, p, 4, p, p, 2, -7},   {'L', 'N', 4, 3, 2, p, 4, p, p, 3, -10},
        {'L', 'N', 0, 3, 0, nullptr, 1, nullptr, nullptr, 1, 0},
        {'L', 'N', 4, 3, 2, nullptr, 4, p, p, 4, -6}, {'L', 'N', 4, 3, 2, p, 4, nullptr, p, 4, -8},
        {'L', 'N', 4, 3, 2, p, 4, p, nullptr, 4, -9}, {'r', 'c', 2, 5, 2, p, 5, p, p, 2, 0},
    };
    for (const auto& c : cases) {
        char side = c.side, trans = c.trans;
        expectArgumentCheck(
            statusOf([&] { vexa::ormqrCheckArgs(side, trans, c.m, c.n, c.k, c.a, c.lda, c.tau, c.c, c.ldc); }),
            c.info);
    }
}

TYPED_TEST(OrmqrTest, EmptyProblemAndRefusedArgumentsLeaveCUnchanged) {
    Matrix<TypeParam> a(4, 2), c(4, 3);
    const Matrix<TypeParam> before = c;
    std::vector<TypeParam> tau(2);
    TypeParam* const none = nullptr;
    // With k = 0, Q is the identity. The null pointers show that a and tau are not needed then,
    // nor C in the device form.
    for (bool device : {true, false})
        EXPECT_EQ(callOrmqr(device, 'L', 'N', 4, 3, 0, none, 4, none, device ? none : c.data(), 4), vexaNoError);
    // ldc = 3 is less than m = 4, and ldc is the tenth argument.
    EXPECT_EQ(callOrmqr(false, 'L', 'N', 4, 3, 2, a.data(), 4, tau.data(), c.data(), 3), vexaArgumentError);
    EXPECT_EQ(vexaGetErrorInfo(), -10);
    EXPECT_EQ(c.values, before.values);
}

class OrmqrSinglePrecisionDeviceTest : public StartedLibrary {
    // Compute capability 1.2 has no double-precision arithmetic, which arrived with 1.3.
    void configureDevice() override { gpusim::control::setDevices({deviceOfCapability(1, 2)}); }
};

TEST_F(OrmqrSinglePrecisionDeviceTest, DoubleFormsRefusedBeforeAnyCheck) {
    // Side 'X' would otherwise be an argument error, so this status proves that the capability is
    // tested first. The m = -1 in the orgqr calls below does the same.
    EXPECT_EQ(vexaDormqr('X', 'N', 4, 3, 2, nullptr, 4, nullptr, nullptr, 4), vexaComputeCapabilityTooLow);
    EXPECT_EQ(vexaDeviceZunmqr('X', 'N', 4, 3, 2, nullptr, 4, nullptr, nullptr, 4), vexaComputeCapabilityTooLow);
    EXPECT_EQ(vexaDeviceDorgqr(-1, 0, 0, nullptr, 1, nullptr), vexaComputeCapabilityTooLow);
    EXPECT_EQ(vexaZungqr(-1, 0, 0, nullptr, 1, nullptr), vexaComputeCapabilityTooLow);
    // Single-precision forms run, with the block sizes of capability 1.x.
    expectApplication<float>(true, 'L', 'T', vexa::ormqrBlockSize<float>() + 3);
    expectApplication<Complex<float>>(false, 'R', 'C', vexa::ormqrBlockSize<Complex<float>>() + 3);
}

}  // namespace
}  // namespace qrtest
