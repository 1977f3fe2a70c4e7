// syrk and herk: argument checks, results against the host BLAS on the single-call and
// the recursive paths, the split along k, the entry decision, and both exported forms.
#include "blas/SyrkTrsmTestSupport.h"
#include "blas/Syrk.h"

#include <gpusim_control.h>
#include <gpusim_cublas_control.h>

#include <cmath>
#include <limits>

namespace level3test {
namespace {

using vexa::herkCheckArgs;
using vexa::syrkCheckArgs;

// ---- Argument checks --------------------------------------------------------------------

struct RankKCase {
    const char* what;
    char uplo, trans;
    int n, k;
    bool aNull;
    int lda;
    bool cNull;
    int ldc;
    int syrkInfo, herkInfo;
};

TEST(SyrkCheckArgs, FirstFailingArgumentInOrder) {
    const RankKCase cases[] = {
        {"uplo first, before any size", 'X', 'N', -1, -1, true, 0, true, 0, -1, -1},
        {"lower case letters", 'u', 'n', 3, 2, false, 3, false, 3, 0, 0},
        {"trans C refused by syrk only", 'L', 'C', 3, 2, false, 2, false, 3, -2, 0},
        {"trans T refused by herk only", 'L', 't', 3, 2, false, 2, false, 3, 0, -2},
        {"n negative", 'U', 'N', -1, 2, false, 1, false, 1, -3, -3},
        {"k negative", 'U', 'N', 3, -1, false, 3, false, 3, -4, -4},
        {"lda below n (plain)", 'U', 'N', 3, 5, false, 2, false, 3, -7, -7},
        {"lda below k (transposed)", 'U', 'T', 3, 5, false, 3, false, 3, -7, -2},
        {"lda below k (conjugate transposed)", 'U', 'C', 3, 5, false, 3, false, 3, -2, -7},
        {"lda 0 refused for an empty update", 'U', 'N', 0, 5, true, 0, true, 1, -7, -7},
        {"ldc 0 refused for an empty update", 'U', 'N', 0, 5, true, 1, true, 0, -10, -10},
        {"empty: pointers not tested", 'L', 'N', 0, 5, true, 1, true, 1, 0, 0},
        {"k = 0: A not tested", 'L', 'N', 4, 0, true, 4, false, 4, 0, 0},
        {"k = 0: C is still scaled, so it must be given", 'L', 'N', 4, 0, true, 4, true, 4, -9, -9},
        {"A null", 'L', 'N', 4, 2, true, 4, true, 4, -6, -6},
        {"C null", 'L', 'N', 4, 2, false, 4, true, 4, -9, -9},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const void* a = c.aNull ? nullptr : kValid;
        const void* cc = c.cNull ? nullptr : kValid;
        char uplo = c.uplo, trans = c.trans;
        expectArgumentCheck(statusOf([&] { syrkCheckArgs(uplo, trans, c.n, c.k, a, c.lda, cc, c.ldc); }), c.syrkInfo);
        uplo = c.uplo, trans = c.trans;
        expectArgumentCheck(statusOf([&] { herkCheckArgs(uplo, trans, c.n, c.k, a, c.lda, cc, c.ldc); }), c.herkInfo);
    }
}

TEST(SyrkCheckArgs, UpperCasesLettersInPlace) {
    char uplo = 'l', trans = 'c';
    herkCheckArgs(uplo, trans, 2, 2, kValid, 2, kValid, 2);
    EXPECT_EQ(uplo, 'L');
    EXPECT_EQ(trans, 'C');
}

// ---- Results against the host BLAS ------------------------------------------------------

template <class T>
class SyrkResults : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(SyrkResults, ElementTypes);


// C (n x n, ld n + 3) after syrk or herk on the device, against the host BLAS.
template <class T>
void checkRankK(bool hermitian, Path path, char uplo, char trans, int n, int k) {
    SCOPED_TRACE(std::string(hermitian ? "herk" : "syrk") + " uplo " + uplo + " trans " + trans + " n " +
                 std::to_string(n) + " k " + std::to_string(k));
    const bool plain = trans == 'N';
    const Matrix<T> a(plain ? n : k, plain ? k : n, (plain ? n : k) + 2, 11);
    const Matrix<T> c0(n, n, n + 3, 12);
    const DeviceMatrix<T> dA(a);
    const DeviceMatrix<T> dC(c0);
    Matrix<T> ref = c0;
    Closing got{};
    if (hermitian) {
        const Real<T> alpha = Real<T>(0.75), beta = Real<T>(-1.25);
        got = runDevice([&] {
            if (path == Path::Entry)
                vexa::herk<T>(uplo, trans, n, k, alpha, dA.data(), a.ld, beta, dC.data(), c0.ld);
            else
                vexa::herkRecursive<T>(uplo, trans, n, k, alpha, dA.data(), a.ld, beta, dC.data(), c0.ld);
        });
        hostHerk(uplo, trans, n, k, alpha, a.data(), a.ld, beta, ref.data(), ref.ld);
    } else {
        const T alpha = sampleAlpha<T>(), beta = sampleBeta<T>();
        got = runDevice([&] {
            if (path == Path::Entry)
                vexa::syrk<T>(uplo, trans, n, k, alpha, dA.data(), a.ld, beta, dC.data(), c0.ld);
            else
                vexa::syrkRecursive<T>(uplo, trans, n, k, alpha, dA.data(), a.ld, beta, dC.data(), c0.ld);
        });
        hostSyrk(uplo, trans, n, k, alpha, a.data(), a.ld, beta, ref.data(), ref.ld);
    }
    ASSERT_EQ(got.status, vexaNoError);
    EXPECT_TRUE(triangleMatches(dC.download(n, n), ref, n, k, 1.0 + 1.25 + 1.0 / std::max(1, k)));
}

const char kUplos[] = {'U', 'L'};

TYPED_TEST(SyrkResults, SingleCallForEveryUploAndTrans) {
    for (char uplo : kUplos) {
        checkRankK<TypeParam>(false, Path::Entry, uplo, 'N', 37, 21);
        checkRankK<TypeParam>(false, Path::Entry, uplo, 'T', 37, 21);
        checkRankK<TypeParam>(true, Path::Entry, uplo, 'N', 37, 21);
        checkRankK<TypeParam>(true, Path::Entry, uplo, 'C', 37, 21);
    }
}

// Orders that are not multiples of the block size (192 on the default device): several
// levels of splitting, the last diagonal block of odd order.
TYPED_TEST(SyrkResults, RecursionForEveryUploAndTrans) {
    for (char uplo : kUplos)
        for (int n : {193, 451}) {
            checkRankK<TypeParam>(false, Path::Recursive, uplo, 'N', n, 33);
            checkRankK<TypeParam>(false, Path::Recursive, uplo, 'T', n, 33);
            checkRankK<TypeParam>(true, Path::Recursive, uplo, 'N', n, 33);
            checkRankK<TypeParam>(true, Path::Recursive, uplo, 'C', n, 33);
        }
}

// The recursion makes diagonal calls of order at most nb and one product per split:
// n = 1024 with nb = 192 gives diagonal blocks 192 x 5 and 64, and five products.
TEST_F(StartedLibrary, SyrkEntryRecursesOnlyWhenNAndKReach1024) {
    {
        const CublasCallCount calls;
        checkRankK<float>(false, Path::Entry, 'U', 'N', 1024, 1023);
        EXPECT_EQ(calls("cublasSsyrk"), 1);
        EXPECT_EQ(calls("cublasSgemm"), 0);
    }
    {
        const CublasCallCount calls;
        checkRankK<float>(false, Path::Entry, 'U', 'N', 1024, 1024);
        EXPECT_EQ(calls("cublasSsyrk"), 6);
        EXPECT_EQ(calls("cublasSgemm"), 5);
    }
    {
        const CublasCallCount calls;
        checkRankK<Complex<float>>(true, Path::Entry, 'L', 'C', 1024, 1024);
        EXPECT_EQ(calls("cublasCherk"), 6);
        EXPECT_EQ(calls("cublasCgemm"), 5);
    }
}

// On compute capability 1.3 the block size of float is 128 (192 on newer devices): an
// order of 300 splits into 128 + 128 + 44 instead of 192 + 108.
class SyrkOnCapability13 : public StartedLibrary {
    void configureDevice() override { gpusim::control::setDevices({deviceOfCapability(1, 3)}); }
};
TEST_F(SyrkOnCapability13, BlockSizeFollowsTheRecordedCapability) {
    const CublasCallCount calls;
    checkRankK<float>(false, Path::Recursive, 'L', 'T', 300, 20);
    EXPECT_EQ(calls("cublasSsyrk"), 3);
    EXPECT_EQ(calls("cublasSgemm"), 2);
}

// ---- Split along k ------------------------------------------------------------------------

// syrk's single call halves k while lda k reaches 65,536 with lda dividing it: lda = 1024
// and k = 500 give eight pieces (62, 63, 62, 63, ...), which together equal one update.
TEST_F(StartedLibrary, SyrkSingleCallSplitsLargeOperandsAlongK) {
    for (char trans : {'N', 'T'}) {
        const CublasCallCount calls;
        const int n = 40, k = 500, lda = 1024;
        const Matrix<double> a(trans == 'N' ? n : k, trans == 'N' ? k : n, lda, 5);
        const Matrix<double> c0(n, n, n, 6);
        const DeviceMatrix<double> dA(a), dC(c0);
        const Closing got =
            runDevice([&] { vexa::syrk<double>('U', trans, n, k, 0.5, dA.data(), lda, -2.0, dC.data(), n); });
        ASSERT_EQ(got.status, vexaNoError);
        EXPECT_EQ(calls("cublasDsyrk"), 8) << trans;
        Matrix<double> ref = c0;
        hostSyrk('U', trans, n, k, 0.5, a.data(), lda, -2.0, ref.data(), n);
        EXPECT_TRUE(triangleMatches(dC.download(n, n), ref, n, k, 2.5));
    }
    // herk's limit is far larger: the same call is one device BLAS call.
    const CublasCallCount calls;
    const Matrix<double> a(40, 500, 1024, 5);
    const Matrix<double> c0(40, 40, 40, 6);
    const DeviceMatrix<double> dA(a), dC(c0);
    ASSERT_EQ(runDevice([&] { vexa::herk<double>('U', 'N', 40, 500, 0.5, dA.data(), 1024, -2.0, dC.data(), 40); })
                  .status,
              vexaNoError);
    EXPECT_EQ(calls("cublasDsyrk"), 1);
}

// A transposed float A never splits: no power-of-two lda is a multiple of 96.
TEST_F(StartedLibrary, SyrkOfTransposedFloatIsNotSplit) {
    const CublasCallCount calls;
    const Matrix<float> a(500, 40, 1024, 5);
    const Matrix<float> c0(40, 40, 40, 6);
    const DeviceMatrix<float> dA(a), dC(c0);
    ASSERT_EQ(runDevice([&] { vexa::syrk<float>('L', 'T', 40, 500, 1.f, dA.data(), 1024, 0.f, dC.data(), 40); })
                  .status,
              vexaNoError);
    EXPECT_EQ(calls("cublasSsyrk"), 1);
}

class SyrkOnCapability13Split : public StartedLibrary {
    void configureDevice() override { gpusim::control::setDevices({deviceOfCapability(1, 3)}); }
};
TEST_F(SyrkOnCapability13Split, NoSplitAlongKBeforeCapability20) {
    const CublasCallCount calls;
    const Matrix<double> a(40, 500, 1024, 5);
    const Matrix<double> c0(40, 40, 40, 6);
    const DeviceMatrix<double> dA(a), dC(c0);
    ASSERT_EQ(runDevice([&] { vexa::syrk<double>('U', 'N', 40, 500, 1.0, dA.data(), 1024, 1.0, dC.data(), 40); })
                  .status,
              vexaNoError);
    EXPECT_EQ(calls("cublasDsyrk"), 1);
}

// ---- Exported forms -----------------------------------------------------------------------

template <class T>
class SyrkExports : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(SyrkExports, ElementTypes);

// Host and device forms give the host BLAS's result; lower-case letters are accepted.
TYPED_TEST(SyrkExports, BothFormsAgainstHostBlas) {
    using T = TypeParam;
    const int n = 29, k = 17;
    const Matrix<T> a(k, n, k + 1, 3);
    const Matrix<T> c0(n, n, n + 2, 4);
    const T alpha = sampleAlpha<T>(), beta = sampleBeta<T>();
    Matrix<T> ref = c0;
    hostSyrk('L', 'T', n, k, alpha, a.data(), a.ld, beta, ref.data(), ref.ld);

    Matrix<T> hostC = c0;
    ASSERT_EQ(exportedSyrk(false, 'l', 't', n, k, alpha, a.data(), a.ld, beta, hostC.data(), hostC.ld), vexaNoError);
    EXPECT_TRUE(triangleMatches(hostC, ref, n, k, 3.0));

    const DeviceMatrix<T> dA(a), dC(c0);
    ASSERT_EQ(exportedSyrk(true, 'l', 't', n, k, alpha, dA.data(), a.ld, beta, dC.data(), c0.ld), vexaNoError);
    EXPECT_TRUE(triangleMatches(dC.download(n, n), ref, n, k, 3.0));
    EXPECT_EQ(vexaGetLastStatus(), vexaNoError);
    EXPECT_EQ(vexaGetErrorInfo(), 0);
}

template <class T>
class HerkExports : public TypedStartedLibrary<T> {};
using ComplexTypes = ::testing::Types<Complex<float>, Complex<double>>;
TYPED_TEST_SUITE(HerkExports, ComplexTypes);

TYPED_TEST(HerkExports, BothFormsAgainstHostBlas) {
    using T = TypeParam;
    const int n = 23, k = 31;
    const Matrix<T> a(n, k, n, 8);
    const Matrix<T> c0(n, n, n, 9);
    Matrix<T> ref = c0;
    hostHerk('U', 'N', n, k, Real<T>(-0.5), a.data(), a.ld, Real<T>(2), ref.data(), ref.ld);
    for (bool device : {false, true}) {
        SCOPED_TRACE(device ? "device form" : "host form");
        Matrix<T> hostC = c0;
        const DeviceMatrix<T> dA(a), dC(c0);
        ASSERT_EQ(exportedHerk(device, 'U', 'N', n, k, Real<T>(-0.5), device ? dA.data() : a.data(), a.ld, Real<T>(2),
                               device ? dC.data() : hostC.data(), c0.ld),
                  vexaNoError);
        EXPECT_TRUE(triangleMatches(device ? dC.download(n, n) : hostC, ref, n, k, 2.5));
    }
}

// The host form uploads C whatever beta is: with beta = 0 the triangle the update does not
// touch comes back as it was.
TEST_F(StartedLibrary, SyrkHostFormKeepsOtherTriangleWithBetaZero) {
    const int n = 12, k = 5;
    const Matrix<float> a(n, k, n, 1);
    const Matrix<float> c0(n, n, n, 2);
    Matrix<float> c = c0;
    ASSERT_EQ(vexaSsyrk('U', 'N', n, k, 1.f, a.data(), n, 0.f, c.data(), n), vexaNoError);
    EXPECT_TRUE(otherTriangleUnchanged(c, c0, n, 'U'));
    Matrix<float> ref = c0;
    hostSyrk('U', 'N', n, k, 1.f, a.data(), n, 0.f, ref.data(), n);
    EXPECT_TRUE(triangleMatches(c, ref, n, k, 1.0));
}

// Statuses of the frame: argument errors carry minus the position; an empty update with
// null pointers succeeds and is one device BLAS call with n = 0.
TEST_F(StartedLibrary, SyrkFrameStatuses) {
    EXPECT_EQ(vexaDeviceSsyrk('X', 'N', 3, 3, 1.f, nullptr, 3, 0.f, nullptr, 3), vexaArgumentError);
    EXPECT_EQ(vexaGetErrorInfo(), -1);
    EXPECT_EQ(vexaSsyrk('U', 'N', 0, 5, 1.f, nullptr, 1, 0.f, nullptr, 0), vexaArgumentError);
    EXPECT_EQ(vexaGetErrorInfo(), -10);
    EXPECT_EQ(vexaCherk('U', 'T', 3, 3, 1.f, nullptr, 3, 0.f, nullptr, 3), vexaArgumentError);
    EXPECT_EQ(vexaGetErrorInfo(), -2);
    EXPECT_EQ(vexaGetLastStatus(), vexaArgumentError);

    const CublasCallCount calls;
    EXPECT_EQ(vexaDeviceSsyrk('U', 'N', 0, 5, 1.f, nullptr, 1, 0.f, nullptr, 1), vexaNoError);
    EXPECT_EQ(calls("cublasSsyrk"), 1);
    EXPECT_EQ(vexaGetErrorInfo(), 0);
    EXPECT_EQ(vexaSsyrk('U', 'N', 0, 5, 1.f, nullptr, 1, 0.f, nullptr, 1), vexaNoError);
}

// k = 0 in the host form: A has no elements and is not staged; C := beta C.
TEST_F(StartedLibrary, SyrkHostFormWithKZeroScalesC) {
    const int n = 6;
    const Matrix<double> c0(n, n, n, 3);
    Matrix<double> c = c0;
    ASSERT_EQ(vexaDsyrk('L', 'N', n, 0, 1.0, nullptr, n, 2.0, c.data(), n), vexaNoError);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) EXPECT_EQ(c(i, j), i >= j ? 2.0 * c0(i, j) : c0(i, j));
}

// A device pointer that is not device memory: the device BLAS's mapping failure reaches
// the caller as status 9 with the device BLAS status as info.
TEST_F(StartedLibrary, SyrkDeviceFormReportsDeviceBlasFailure) {
    std::vector<float> hostA(16), hostC(16);
    EXPECT_EQ(vexaDeviceSsyrk('U', 'N', 4, 4, 1.f, hostA.data(), 4, 0.f, hostC.data(), 4), vexaBlasError);
    EXPECT_EQ(vexaGetErrorInfo(), int(CUBLAS_STATUS_MAPPING_ERROR));
}

// A failed device allocation while staging: status 5, nothing left allocated (the
// fixture checks), the caller's C untouched.
TEST_F(StartedLibrary, SyrkHostFormAllocationFailure) {
    const Matrix<float> a(8, 8, 8, 1);
    const Matrix<float> c0(8, 8, 8, 2);
    Matrix<float> c = c0;
    gpusim::control::failNextAllocations(1);
    EXPECT_EQ(vexaSsyrk('U', 'N', 8, 8, 1.f, a.data(), 8, 1.f, c.data(), 8), vexaInsufficientMemory);
    EXPECT_EQ(c.values, c0.values);
}

// ---- Before start-up, and without double precision ----------------------------------------

TEST(SyrkFrame, NotInitialisedReturns1AndKeepsErrorInfo) {
    gpusim::control::reset();
    vexa::setErrorInfo(-42);
    EXPECT_EQ(vexaSsyrk('X', 'N', -1, 0, 1.f, nullptr, 0, 0.f, nullptr, 0), vexaNotInitialized);
    EXPECT_EQ(vexaDeviceZherk('X', 'N', -1, 0, 1.0, nullptr, 0, 0.0, nullptr, 0), vexaNotInitialized);
    EXPECT_EQ(vexaGetLastStatus(), vexaNotInitialized);
    EXPECT_EQ(vexaGetErrorInfo(), -42);
}

class SyrkWithoutDoublePrecision : public StartedLibrary {
    void configureDevice() override { gpusim::control::setDevices({deviceOfCapability(1, 2)}); }
};
TEST_F(SyrkWithoutDoublePrecision, DoubleFormsReturn4SingleFormsRun) {
    vexa::setErrorInfo(-3);
    EXPECT_EQ(vexaDsyrk('X', 'N', 1, 1, 1.0, nullptr, 1, 0.0, nullptr, 1), vexaComputeCapabilityTooLow);
    EXPECT_EQ(vexaDeviceZsyrk('U', 'N', 1, 1, {1, 0}, nullptr, 1, {0, 0}, nullptr, 1), vexaComputeCapabilityTooLow);
    EXPECT_EQ(vexaZherk('U', 'N', 1, 1, 1.0, nullptr, 1, 0.0, nullptr, 1), vexaComputeCapabilityTooLow);
    EXPECT_EQ(vexaGetErrorInfo(), -3);
    Matrix<float> a(3, 3, 3, 1), c(3, 3, 3, 2);
    EXPECT_EQ(vexaSsyrk('U', 'N', 3, 3, 1.f, a.data(), 3, 1.f, c.data(), 3), vexaNoError);
}

}  // namespace
}  // namespace level3test
