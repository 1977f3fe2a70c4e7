// trsm (and the argument check of trmm beside it): argument checks, results against the
// host BLAS for every side, uplo, transa and diag on the single-call and recursive paths,
// the entry decision and block sizes, both exported forms, and a recursive solve queued on
// a stream of the deferred executor.
#include "blas/SyrkTrsmTestSupport.h"
#include "blas/Trmm.h"
#include "blas/Trsm.h"
#include "runtime/Tuning.h"

#include <cuda_runtime.h>
#include <gpusim_control.h>
#include <gpusim_cublas_control.h>

#include <string>

namespace level3test {
namespace {

// ---- Argument checks --------------------------------------------------------------------

struct TriangularCase {
    const char* what;
    char side, uplo, transa, diag;
    int m, n;
    bool aNull;
    int lda;
    bool bNull;
    int ldb;
    int trsmInfo, trmmInfo;
};

TEST(TrsmCheckArgs, FirstFailingArgumentInOrderForTrsmAndTrmm) {
    const TriangularCase cases[] = {
        {"side first, before any size", 'X', 'L', 'N', 'N', -1, -1, true, 0, true, 0, -1, -1},
        {"uplo even with m negative", 'L', 'X', 'N', 'N', -1, 5, false, 5, false, 5, -2, -2},
        {"transa", 'L', 'U', 'X', 'N', 5, 5, false, 5, false, 5, -3, -3},
        {"diag", 'L', 'U', 'N', 'X', 5, 5, false, 5, false, 5, -4, -4},
        {"lower case letters", 'r', 'l', 't', 'u', 5, 4, false, 4, false, 5, 0, 0},
        {"transa c", 'l', 'u', 'c', 'n', 5, 4, false, 5, false, 5, 0, 0},
        {"m negative", 'L', 'U', 'N', 'N', -1, 5, false, 5, false, 5, -5, -5},
        {"n negative", 'L', 'U', 'N', 'N', 5, -1, false, 5, false, 5, -6, -6},
        {"lda below m (side L)", 'L', 'U', 'N', 'N', 5, 3, false, 4, false, 5, -9, -9},
        {"lda below n (side R)", 'R', 'U', 'N', 'N', 3, 5, false, 4, false, 3, -9, -9},
        {"ldb below m", 'R', 'U', 'N', 'N', 5, 3, false, 3, false, 4, -11, -11},
        {"m = 0 with zero leading dimensions", 'L', 'U', 'N', 'N', 0, 5, true, 0, true, 0, 0, -9},
        {"m = 0, ldb = 0", 'L', 'U', 'N', 'N', 0, 5, true, 1, true, 0, 0, -11},
        {"n = 0: pointers not tested", 'L', 'U', 'N', 'N', 5, 0, true, 5, true, 5, 0, 0},
        {"A null", 'L', 'U', 'N', 'N', 5, 2, true, 5, false, 5, -8, -8},
        {"B null", 'L', 'U', 'N', 'N', 5, 2, false, 5, true, 5, -10, -10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const void* a = c.aNull ? nullptr : kValid;
        const void* b = c.bNull ? nullptr : kValid;
        char s = c.side, u = c.uplo, t = c.transa, d = c.diag;
        expectArgumentCheck(statusOf([&] { vexa::trsmCheckArgs(s, u, t, d, c.m, c.n, a, c.lda, b, c.ldb); }),
                            c.trsmInfo);
        s = c.side, u = c.uplo, t = c.transa, d = c.diag;
        expectArgumentCheck(statusOf([&] { vexa::trmmCheckArgs(s, u, t, d, c.m, c.n, a, c.lda, b, c.ldb); }),
                            c.trmmInfo);
    }
}

TEST(TrsmCheckArgs, UpperCasesLettersInPlace) {
    char s = 'r', u = 'l', t = 't', d = 'u';
    vexa::trsmCheckArgs(s, u, t, d, 2, 2, kValid, 2, kValid, 2);
    EXPECT_EQ(std::string({s, u, t, d}), "RLTU");
}

// ---- Results against the host BLAS ------------------------------------------------------

// B (m x n, ld m + 2) after trsm on the device against the host BLAS; A of the side's order
// with ld order + 1.
template <class T>
void checkTrsm(const Letters& l, Path path, int m, int n, T alpha = makeElement<T>(1.5, -0.5)) {
    SCOPED_TRACE(describe(l) + " m " + std::to_string(m) + " n " + std::to_string(n));
    const int order = l.side == 'L' ? m : n;
    const Matrix<T> a = triangularFixture<T>(order, order + 1, 31);
    const Matrix<T> b0(m, n, m + 2, 32);
    const DeviceMatrix<T> dA(a), dB(b0);
    const Closing got = runDevice([&] {
        if (path == Path::Entry)
            vexa::trsm<T>(l.side, l.uplo, l.transa, l.diag, m, n, alpha, dA.data(), a.ld, dB.data(), b0.ld);
        else
            vexa::trsmRecursive<T>(l.side, l.uplo, l.transa, l.diag, m, n, alpha, dA.data(), a.ld, dB.data(), b0.ld);
    });
    ASSERT_EQ(got.status, vexaNoError);
    Matrix<T> ref = b0;
    hostTrsm(l.side, l.uplo, l.transa, l.diag, m, n, alpha, a.data(), a.ld, ref.data(), ref.ld);
    const Matrix<T> x = dB.download(m, n);
    EXPECT_LT(scaledError(x, ref, m, n, order, maxNorm(ref, m, n)), 10);
    EXPECT_TRUE(outsideUnchanged(b0, x, m, n));
    EXPECT_EQ(dA.download(order, order).values, a.values) << "A written";
}

template <class T>
class TrsmResults : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(TrsmResults, ElementTypes);

TYPED_TEST(TrsmResults, SingleCallForEveryLetterCombination) {
    for (const Letters& l : allLetterCombinations()) checkTrsm<TypeParam>(l, Path::Entry, 45, 38);
}

// Triangular orders well above the block size (96, 64, 64, 32 for S, D, C, Z) and not a
// multiple of it; the other dimension is never split.
TYPED_TEST(TrsmResults, RecursionForEveryLetterCombination) {
    forEveryLetterCombination(301, 17, [](const Letters& l, int m, int n) {
        checkTrsm<TypeParam>(l, Path::Recursive, m, n);
    });
}

// Real 'C' is the transpose; complex 'T' does not conjugate (the host BLAS tells them apart,
// and the comparison above holds for each); here both real letters give the same bits.
TEST_F(StartedLibrary, RealTrsmConjugateTransposeIsTranspose) {
    const Matrix<double> a = triangularFixture<double>(200, 200, 1);
    const Matrix<double> b0(200, 9, 200, 2);
    const DeviceMatrix<double> dA(a), viaT(b0), viaC(b0);
    ASSERT_EQ(runDevice([&] {
                  vexa::trsmRecursive<double>('L', 'U', 'T', 'N', 200, 9, 1.0, dA.data(), 200, viaT.data(), 200);
                  vexa::trsmRecursive<double>('L', 'U', 'C', 'N', 200, 9, 1.0, dA.data(), 200, viaC.data(), 200);
              }).status,
              vexaNoError);
    EXPECT_EQ(viaT.download(200, 9).values, viaC.download(200, 9).values);
}

// ---- Entry decision and block sizes ---------------------------------------------------------

// One call unless m and n both reach 512. m = n = 512 with nb = 96 splits 512 into
// 288 + 224, 288 into 192 + 96, 192 into 96 + 96, 224 into 96 + 128, 128 into 96 + 32:
// six diagonal solves and five products.
TEST_F(StartedLibrary, TrsmEntryRecursesOnlyWhenMAndNReach512) {
    {
        const CublasCallCount calls;
        checkTrsm<float>({'L', 'L', 'N', 'N'}, Path::Entry, 600, 511);
        EXPECT_EQ(calls("cublasStrsm"), 1);
        EXPECT_EQ(calls("cublasSgemm"), 0);
    }
    {
        const CublasCallCount calls;
        checkTrsm<float>({'L', 'L', 'N', 'N'}, Path::Entry, 512, 512);
        EXPECT_EQ(calls("cublasStrsm"), 6);
        EXPECT_EQ(calls("cublasSgemm"), 5);
    }
}

// An order of exactly nb is one call; nb + 1 splits into nb and 1.
TEST_F(StartedLibrary, TrsmRecursionOnOrdersAroundTheBlockSize) {
    const int nb = vexa::trsmBlockSize<float>();
    ASSERT_EQ(nb, 96);
    for (int order : {nb, nb + 1}) {
        const CublasCallCount calls;
        checkTrsm<float>({'R', 'U', 'N', 'U'}, Path::Recursive, 7, order);
        EXPECT_EQ(calls("cublasStrsm"), order == nb ? 1 : 2);
        EXPECT_EQ(calls("cublasSgemm"), order == nb ? 0 : 1);
    }
}

// On compute capability 1.3 float's block size is 64: 200 splits into 128 + 72, 128 into
// 64 + 64, 72 into 64 + 8 (four solves, three products) instead of 96 + 104 and 96 + 8
// (three solves, two products).
class TrsmOnCapability13 : public StartedLibrary {
    void configureDevice() override { gpusim::control::setDevices({deviceOfCapability(1, 3)}); }
};
TEST_F(TrsmOnCapability13, BlockSizeFollowsTheRecordedCapability) {
    const CublasCallCount calls;
    checkTrsm<float>({'L', 'U', 'T', 'N'}, Path::Recursive, 200, 5);
    EXPECT_EQ(calls("cublasStrsm"), 4);
    EXPECT_EQ(calls("cublasSgemm"), 3);
}

// ---- Exported forms -----------------------------------------------------------------------

template <class T>
class TrsmExports : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(TrsmExports, ElementTypes);

// Both forms against the host BLAS, with lower-case letters; the host form returns the
// result in B and leaves A as it was.
TYPED_TEST(TrsmExports, BothFormsAgainstHostBlas) {
    using T = TypeParam;
    const int m = 21, n = 34;
    const Matrix<T> a = triangularFixture<T>(n, n + 3, 5);
    const Matrix<T> b0(m, n, m + 1, 6);
    const T alpha = makeElement<T>(-0.5, 2);
    Matrix<T> ref = b0;
    hostTrsm('R', 'L', 'C', 'N', m, n, alpha, a.data(), a.ld, ref.data(), ref.ld);
    for (bool device : {false, true}) {
        SCOPED_TRACE(device ? "device form" : "host form");
        Matrix<T> hostA = a, hostB = b0;
        const DeviceMatrix<T> dA(a), dB(b0);
        ASSERT_EQ(exportedTrsm(device, 'r', 'l', 'c', 'n', m, n, alpha, device ? dA.data() : hostA.data(), a.ld,
                               device ? dB.data() : hostB.data(), b0.ld),
                  vexaNoError);
        const Matrix<T> x = device ? dB.download(m, n) : hostB;
        EXPECT_LT(scaledError(x, ref, m, n, n, maxNorm(ref, m, n)), 10);
        EXPECT_TRUE(outsideUnchanged(b0, x, m, n));
        EXPECT_EQ(hostA.values, a.values);
    }
}

TEST_F(StartedLibrary, TrsmFrameStatusesAndEmptySolves) {
    // m = 0 with zero leading dimensions and null pointers: no error, nothing written.
    EXPECT_EQ(vexaDeviceStrsm('L', 'U', 'N', 'N', 0, 5, 1.f, nullptr, 0, nullptr, 0), vexaNoError);
    EXPECT_EQ(vexaStrsm('L', 'U', 'N', 'N', 0, 5, 1.f, nullptr, 0, nullptr, 0), vexaNoError);
    // n = 0 with A null: the host form stages nothing from a null array.
    EXPECT_EQ(vexaStrsm('L', 'U', 'N', 'N', 5, 0, 1.f, nullptr, 5, nullptr, 5), vexaNoError);
    EXPECT_EQ(vexaDeviceCtrsm('L', 'U', 'N', 'N', 5, 0, {1, 0}, nullptr, 5, nullptr, 5), vexaNoError);
    // Argument errors through both forms.
    EXPECT_EQ(vexaDeviceZtrsm('X', 'U', 'N', 'N', 5, 5, {1, 0}, nullptr, 5, nullptr, 5), vexaArgumentError);
    EXPECT_EQ(vexaGetErrorInfo(), -1);
    EXPECT_EQ(vexaDtrsm('L', 'U', 'N', 'N', 5, 5, 1.0, nullptr, 5, nullptr, 5), vexaArgumentError);
    EXPECT_EQ(vexaGetErrorInfo(), -8);
    EXPECT_EQ(vexaGetLastStatus(), vexaArgumentError);
}

TEST(TrsmFrame, NotInitialisedReturns1AndKeepsErrorInfo) {
    gpusim::control::reset();
    vexa::setErrorInfo(-5);
    EXPECT_EQ(vexaStrsm('X', 'U', 'N', 'N', 1, 1, 1.f, nullptr, 1, nullptr, 1), vexaNotInitialized);
    EXPECT_EQ(vexaDeviceZtrsm('X', 'U', 'N', 'N', 1, 1, {1, 0}, nullptr, 1, nullptr, 1), vexaNotInitialized);
    EXPECT_EQ(vexaGetErrorInfo(), -5);
}

class TrsmWithoutDoublePrecision : public StartedLibrary {
    void configureDevice() override { gpusim::control::setDevices({deviceOfCapability(1, 1)}); }
};
TEST_F(TrsmWithoutDoublePrecision, DoubleFormsReturn4) {
    EXPECT_EQ(vexaDtrsm('X', 'U', 'N', 'N', 1, 1, 1.0, nullptr, 1, nullptr, 1), vexaComputeCapabilityTooLow);
    EXPECT_EQ(vexaDeviceZtrsm('L', 'U', 'N', 'N', 1, 1, {1, 0}, nullptr, 1, nullptr, 1), vexaComputeCapabilityTooLow);
    EXPECT_EQ(vexaDeviceStrsm('X', 'U', 'N', 'N', 1, 1, 1.f, nullptr, 1, nullptr, 1), vexaArgumentError);
}

// ---- Streams --------------------------------------------------------------------------------

// With the device BLAS queued on a stream of the deferred executor, every piece of a
// recursive solve runs in order on that stream, and the device form returns with all of it
// done.
TEST_F(StartedLibrary, RecursiveSolveOnDeferredStream) {
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    cudaStream_t stream = nullptr;
    ASSERT_EQ(cudaStreamCreate(&stream), cudaSuccess);
    ASSERT_EQ(cublasSetKernelStream(stream), CUBLAS_STATUS_SUCCESS);
    const int m = 520, n = 530;
    const Matrix<float> a = triangularFixture<float>(n, n, 3);
    const Matrix<float> b0(m, n, m, 4);
    const DeviceMatrix<float> dA(a), dB(b0);
    const CublasCallCount calls;
    EXPECT_EQ(vexaDeviceStrsm('R', 'U', 'T', 'N', m, n, 2.f, dA.data(), n, dB.data(), m), vexaNoError);
    EXPECT_EQ(gpusim::control::queuedOperations(), 0u);
    EXPECT_GT(calls("cublasSgemm"), 0);
    Matrix<float> ref = b0;
    hostTrsm('R', 'U', 'T', 'N', m, n, 2.f, a.data(), n, ref.data(), m);
    EXPECT_LT(scaledError(dB.download(m, n), ref, m, n, n, maxNorm(ref, m, n)), 10);
    cublasSetKernelStream(nullptr);
    cudaStreamDestroy(stream);
}

}  // namespace
}  // namespace level3test
