// syr2k and her2k: argument checks, results against the host BLAS on the single-call and
// recursive paths, the Hermitian form of the complex syr2k, the entry decision, and both
// exported forms.
#include "blas/SyrkTrsmTestSupport.h"
#include "blas/Syr2k.h"

#include <gpusim_control.h>
#include <gpusim_cublas_control.h>

namespace level3test {
namespace {

using vexa::her2kCheckArgs;
using vexa::syr2kCheckArgs;

// ---- Argument checks --------------------------------------------------------------------

struct Rank2kCase {
    const char* what;
    char uplo, trans;
    int n, k;
    bool aNull;
    int lda;
    bool bNull;
    int ldb;
    bool cNull;
    int ldc;
    int syr2kInfo, her2kInfo;
};

TEST(Syr2kCheckArgs, FirstFailingArgumentInOrder) {
    const Rank2kCase cases[] = {
        {"uplo first, before any size", 'X', 'Q', -1, -1, true, -1, true, -1, true, -1, -1, -1},
        {"lower case letters", 'l', 'n', 3, 2, false, 3, false, 3, false, 3, 0, 0},
        {"trans C refused by syr2k", 'U', 'C', 3, 2, false, 2, false, 2, false, 3, -2, 0},
        {"trans T refused by her2k", 'U', 'T', 3, 2, false, 2, false, 2, false, 3, 0, -2},
        {"n negative", 'U', 'N', -1, 2, false, 1, false, 1, false, 1, -3, -3},
        {"k negative", 'U', 'N', 2, -1, false, 2, false, 2, false, 2, -4, -4},
        {"lda below n", 'U', 'N', 5, 5, false, 4, false, 5, false, 5, -7, -7},
        {"ldb below k (transposed)", 'U', 'T', 5, 5, false, 5, false, 4, false, 5, -9, -2},
        {"ldc below n", 'U', 'N', 5, 5, false, 5, false, 5, false, 4, -12, -12},
        {"empty with zero leading dimensions and null pointers", 'U', 'N', 0, 5, true, 0, true, 0, true, 0, 0, 0},
        {"A null", 'L', 'N', 2, 2, true, 2, false, 2, false, 2, -6, -6},
        {"B null", 'L', 'N', 2, 2, false, 2, true, 2, false, 2, -8, -8},
        {"C null", 'L', 'N', 2, 2, false, 2, false, 2, true, 2, -11, -11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const void* a = c.aNull ? nullptr : kValid;
        const void* b = c.bNull ? nullptr : kValid;
        const void* cc = c.cNull ? nullptr : kValid;
        char uplo = c.uplo, trans = c.trans;
        expectArgumentCheck(statusOf([&] { syr2kCheckArgs(uplo, trans, c.n, c.k, a, c.lda, b, c.ldb, cc, c.ldc); }),
                            c.syr2kInfo);
        uplo = c.uplo, trans = c.trans;
        expectArgumentCheck(statusOf([&] { her2kCheckArgs(uplo, trans, c.n, c.k, a, c.lda, b, c.ldb, cc, c.ldc); }),
                            c.her2kInfo);
    }
}

// ---- Results against the host BLAS ------------------------------------------------------

template <class T>
class Syr2kResults : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(Syr2kResults, ElementTypes);

enum class Routine { Syr2k, Her2k };

// C (n x n, ld n + 1) after syr2k or her2k on the device, against the host's Hermitian
// rank-2k update (the symmetric one for the real types): the complex syr2k is that update
// with 'C' for its 'T' and the real part of its beta.
template <class T>
void checkRank2k(Routine routine, Path path, char uplo, char trans, int n, int k, T alpha = sampleAlpha<T>(),
                 T beta = sampleBeta<T>()) {
    SCOPED_TRACE(std::string(routine == Routine::Syr2k ? "syr2k" : "her2k") + " uplo " + uplo + " trans " + trans +
                 " n " + std::to_string(n));
    const bool plain = trans == 'N';
    const int rows = plain ? n : k, cols = plain ? k : n;
    const Matrix<T> a(rows, cols, rows + 1, 21), b(rows, cols, rows + 3, 22);
    const Matrix<T> c0(n, n, n + 1, 23);
    const DeviceMatrix<T> dA(a), dB(b), dC(c0);
    const Real<T> realBeta = vexa::realPart(beta);
    const Closing got = runDevice([&] {
        if (routine == Routine::Syr2k) {
            if (path == Path::Entry)
                vexa::syr2k<T>(uplo, trans, n, k, alpha, dA.data(), a.ld, dB.data(), b.ld, beta, dC.data(), c0.ld);
            else
                vexa::syr2kRecursive<T>(uplo, trans, n, k, alpha, dA.data(), a.ld, dB.data(), b.ld, beta, dC.data(),
                                        c0.ld);
        } else {
            if (path == Path::Entry)
                vexa::her2k<T>(uplo, trans, n, k, alpha, dA.data(), a.ld, dB.data(), b.ld, realBeta, dC.data(), c0.ld);
            else
                vexa::her2kRecursive<T>(uplo, trans, n, k, alpha, vexa::conj(alpha), dA.data(), a.ld, dB.data(), b.ld,
                                        realBeta, dC.data(), c0.ld);
        }
    });
    ASSERT_EQ(got.status, vexaNoError);
    Matrix<T> ref = c0;
    const char hostTrans = plain ? 'N' : (vexa::isComplex<T> ? 'C' : 'T');
    hostHer2k(uplo, hostTrans, n, k, alpha, a.data(), a.ld, b.data(), b.ld, realBeta, ref.data(), ref.ld);
    EXPECT_TRUE(triangleMatches(dC.download(n, n), ref, n, k,
                                2 * double(vexa::absValue(alpha)) + std::abs(double(realBeta))));
}

TYPED_TEST(Syr2kResults, SingleCallForEveryUploAndTrans) {
    for (char uplo : {'U', 'L'}) {
        checkRank2k<TypeParam>(Routine::Syr2k, Path::Entry, uplo, 'N', 31, 19);
        checkRank2k<TypeParam>(Routine::Syr2k, Path::Entry, uplo, 'T', 31, 19);
        checkRank2k<TypeParam>(Routine::Her2k, Path::Entry, uplo, 'N', 31, 19);
        checkRank2k<TypeParam>(Routine::Her2k, Path::Entry, uplo, 'C', 31, 19);
    }
}

// Orders that are not multiples of the block size (192): each off-diagonal block takes two
// products, the Hermitian symmetry holds across the blocks.
TYPED_TEST(Syr2kResults, RecursionForEveryUploAndTrans) {
    for (char uplo : {'U', 'L'})
        for (int n : {193, 451}) {
            checkRank2k<TypeParam>(Routine::Syr2k, Path::Recursive, uplo, 'N', n, 27);
            checkRank2k<TypeParam>(Routine::Syr2k, Path::Recursive, uplo, 'T', n, 27);
            checkRank2k<TypeParam>(Routine::Her2k, Path::Recursive, uplo, 'N', n, 27);
            checkRank2k<TypeParam>(Routine::Her2k, Path::Recursive, uplo, 'C', n, 27);
        }
}

// What the eigensolver reductions call: C - A B^H - B A^H with alpha = -1 and beta = 1, and a
// purely imaginary alpha, which tells alpha from conj(alpha) in the two products.
TYPED_TEST(Syr2kResults, ReductionUpdateAndImaginaryAlpha) {
    using T = TypeParam;
    for (Path path : {Path::Entry, Path::Recursive}) {
        checkRank2k<T>(Routine::Syr2k, path, 'L', 'N', 260, 32, T(-1), T(1));
        checkRank2k<T>(Routine::Her2k, path, 'U', 'N', 260, 32, makeElement<T>(0, 1), T(1));
    }
}

// n = k = 1024: diagonal blocks 192 x 5 and 64 through the rank-2k routine, two products for
// each of the five off-diagonal blocks; k = 1023 stays one call.
TEST_F(StartedLibrary, Her2kEntryRecursesOnlyWhenNAndKReach1024) {
    {
        const CublasCallCount calls;
        checkRank2k<Complex<float>>(Routine::Her2k, Path::Entry, 'L', 'N', 1024, 1023);
        EXPECT_EQ(calls("cublasCher2k"), 1);
        EXPECT_EQ(calls("cublasCgemm"), 0);
    }
    {
        const CublasCallCount calls;
        checkRank2k<Complex<float>>(Routine::Syr2k, Path::Entry, 'U', 'T', 1024, 1024);
        EXPECT_EQ(calls("cublasCher2k"), 6);
        EXPECT_EQ(calls("cublasCgemm"), 10);
        EXPECT_EQ(calls("cublasCsyr2k"), 0);
    }
}

// ---- The complex syr2k is the Hermitian update --------------------------------------------

template <class T>
class Syr2kHermitian : public TypedStartedLibrary<T> {};
using ComplexTypes = ::testing::Types<Complex<float>, Complex<double>>;
TYPED_TEST_SUITE(Syr2kHermitian, ComplexTypes);

// syr2k with 'T' and beta = (2, 5) gives what her2k with 'C' and beta = 2 gives.
TYPED_TEST(Syr2kHermitian, TransposedEqualsHer2kConjugateTransposed) {
    using T = TypeParam;
    const int n = 40, k = 9;
    const Matrix<T> a(k, n, k, 1), b(k, n, k, 2), c0(n, n, n, 3);
    Matrix<T> viaSyr2k = c0, viaHer2k = c0;
    const T alpha = sampleAlpha<T>();
    ASSERT_EQ(exportedSyr2k(false, 'U', 'T', n, k, alpha, a.data(), k, b.data(), k, makeElement<T>(2, 5),
                            viaSyr2k.data(), n),
              vexaNoError);
    ASSERT_EQ(exportedHer2k(false, 'U', 'C', n, k, alpha, a.data(), k, b.data(), k, Real<T>(2), viaHer2k.data(), n),
              vexaNoError);
    EXPECT_EQ(viaSyr2k.values, viaHer2k.values);
    Matrix<T> ref = c0;
    hostHer2k('U', 'C', n, k, alpha, a.data(), k, b.data(), k, Real<T>(2), ref.data(), n);
    EXPECT_TRUE(triangleMatches(viaHer2k, ref, n, k, 3.0));
}

// Real syr2k with 'T' and real her2k with 'C' are the same update.
TEST_F(StartedLibrary, RealSyr2kTransposeEqualsHer2kConjugateTranspose) {
    const int n = 250, k = 14;
    const Matrix<double> a(k, n, k, 4), b(k, n, k, 5), c0(n, n, n, 6);
    const DeviceMatrix<double> dA(a), dB(b), viaSyr2k(c0), viaHer2k(c0);
    ASSERT_EQ(runDevice([&] {
                  vexa::syr2kRecursive<double>('L', 'T', n, k, 0.5, dA.data(), k, dB.data(), k, 2.0, viaSyr2k.data(), n);
                  vexa::her2kRecursive<double>('L', 'C', n, k, 0.5, 0.5, dA.data(), k, dB.data(), k, 2.0,
                                               viaHer2k.data(), n);
              }).status,
              vexaNoError);
    EXPECT_EQ(viaSyr2k.download(n, n).values, viaHer2k.download(n, n).values);
}

// ---- Exported forms -----------------------------------------------------------------------

template <class T>
class Syr2kExports : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(Syr2kExports, ElementTypes);

TYPED_TEST(Syr2kExports, BothFormsAgainstHostBlas) {
    using T = TypeParam;
    const int n = 26, k = 11;
    const Matrix<T> a(n, k, n + 2, 7), b(n, k, n, 8), c0(n, n, n + 1, 9);
    const T alpha = sampleAlpha<T>(), beta = sampleBeta<T>();
    Matrix<T> ref = c0;
    hostHer2k('L', 'N', n, k, alpha, a.data(), a.ld, b.data(), b.ld, vexa::realPart(beta), ref.data(), ref.ld);
    for (bool device : {false, true}) {
        SCOPED_TRACE(device ? "device form" : "host form");
        Matrix<T> hostC = c0;
        const DeviceMatrix<T> dA(a), dB(b), dC(c0);
        ASSERT_EQ(exportedSyr2k(device, 'l', 'n', n, k, alpha, device ? dA.data() : a.data(), a.ld,
                                device ? dB.data() : b.data(), b.ld, beta, device ? dC.data() : hostC.data(), c0.ld),
                  vexaNoError);
        EXPECT_TRUE(triangleMatches(device ? dC.download(n, n) : hostC, ref, n, k, 3.0));
    }
}

TEST_F(StartedLibrary, Syr2kFrameStatuses) {
    // An empty update with zero leading dimensions and null pointers: one call with n = 0.
    const CublasCallCount calls;
    EXPECT_EQ(vexaDeviceSsyr2k('U', 'N', 0, 5, 1.f, nullptr, 0, nullptr, 0, 1.f, nullptr, 0), vexaNoError);
    EXPECT_EQ(calls("cublasSsyr2k"), 1);
    EXPECT_EQ(vexaSsyr2k('U', 'N', 0, 5, 1.f, nullptr, 0, nullptr, 0, 1.f, nullptr, 0), vexaNoError);
    // ldb below k for 'T'.
    EXPECT_EQ(vexaDeviceDsyr2k('U', 'T', 5, 5, 1.0, nullptr, 5, nullptr, 4, 1.0, nullptr, 5), vexaArgumentError);
    EXPECT_EQ(vexaGetErrorInfo(), -9);
    EXPECT_EQ(vexaZher2k('U', 'T', 5, 5, {1, 0}, nullptr, 5, nullptr, 5, 1.0, nullptr, 5), vexaArgumentError);
    EXPECT_EQ(vexaGetErrorInfo(), -2);
    EXPECT_EQ(vexaCsyr2k('U', 'C', 5, 5, {1, 0}, nullptr, 5, nullptr, 5, {1, 0}, nullptr, 5), vexaArgumentError);
    EXPECT_EQ(vexaGetErrorInfo(), -2);
}

TEST(Syr2kFrame, NotInitialisedReturns1) {
    gpusim::control::reset();
    EXPECT_EQ(vexaCher2k('X', 'N', 1, 1, {1, 0}, nullptr, 1, nullptr, 1, 1.f, nullptr, 1), vexaNotInitialized);
    EXPECT_EQ(vexaDeviceDsyr2k('X', 'N', 1, 1, 1.0, nullptr, 1, nullptr, 1, 1.0, nullptr, 1), vexaNotInitialized);
}

}  // namespace
}  // namespace level3test
