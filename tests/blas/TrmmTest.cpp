// trmm: results against the host BLAS for every side, uplo, transa and diag on the
// single-call and recursive paths, a solve followed by a product returning B, the entry
// decision, empty products, and both exported forms. (Its argument check is tested beside
// trsm's.)
#include "blas/SyrkTrsmTestSupport.h"
#include "blas/Trmm.h"
#include "blas/Trsm.h"

#include <gpusim_control.h>
#include <gpusim_cublas_control.h>

#include <string>

namespace level3test {
namespace {

// B (m x n, ld m + 1) after trmm on the device against the host BLAS; A with ld order + 2.
template <class T>
void checkTrmm(const Letters& l, Path path, int m, int n, T alpha = makeElement<T>(0.5, 1.5)) {
    SCOPED_TRACE(describe(l) + " m " + std::to_string(m) + " n " + std::to_string(n));
    const int order = l.side == 'L' ? m : n;
    const Matrix<T> a(order, order, order + 2, 41);  // both triangles filled: the other one must not be read
    const Matrix<T> b0(m, n, m + 1, 42);
    const DeviceMatrix<T> dA(a), dB(b0);
    const Closing got = runDevice([&] {
        if (path == Path::Entry)
            vexa::trmm<T>(l.side, l.uplo, l.transa, l.diag, m, n, alpha, dA.data(), a.ld, dB.data(), b0.ld);
        else
            vexa::trmmRecursive<T>(l.side, l.uplo, l.transa, l.diag, m, n, alpha, dA.data(), a.ld, dB.data(), b0.ld);
    });
    ASSERT_EQ(got.status, vexaNoError);
    Matrix<T> ref = b0;
    hostTrmm(l.side, l.uplo, l.transa, l.diag, m, n, alpha, a.data(), a.ld, ref.data(), ref.ld);
    const Matrix<T> result = dB.download(m, n);
    EXPECT_LT(scaledError(result, ref, m, n, order, double(vexa::absValue(alpha))), 10);
    EXPECT_TRUE(outsideUnchanged(b0, result, m, n));
    EXPECT_EQ(dA.download(order, order).values, a.values) << "A written";
}

template <class T>
class TrmmResults : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(TrmmResults, ElementTypes);

TYPED_TEST(TrmmResults, SingleCallForEveryLetterCombination) {
    for (const Letters& l : allLetterCombinations()) checkTrmm<TypeParam>(l, Path::Entry, 33, 26);
}

// Triangular order 451 with nb = 192: 451 splits into 192 + 259, 259 into 192 + 67.
TYPED_TEST(TrmmResults, RecursionForEveryLetterCombination) {
    forEveryLetterCombination(451, 13, [](const Letters& l, int m, int n) {
        checkTrmm<TypeParam>(l, Path::Recursive, m, n);
    });
}

// trsm then trmm with alpha one, the same A and letters, return B within rounding, for
// every combination, both recursive on orders that are not multiples of the block sizes.
TYPED_TEST(TrmmResults, SolveThenMultiplyReturnsB) {
    using T = TypeParam;
    for (const Letters& l : allLetterCombinations()) {
        SCOPED_TRACE(describe(l));
        const int m = l.side == 'L' ? 410 : 11, n = l.side == 'L' ? 11 : 410, order = 410;
        const Matrix<T> a = triangularFixture<T>(order, order, 51);
        const Matrix<T> b0(m, n, m, 52);
        const DeviceMatrix<T> dA(a), dB(b0);
        ASSERT_EQ(runDevice([&] {
                      vexa::trsmRecursive<T>(l.side, l.uplo, l.transa, l.diag, m, n, T(1), dA.data(), order, dB.data(),
                                             m);
                      vexa::trmmRecursive<T>(l.side, l.uplo, l.transa, l.diag, m, n, T(1), dA.data(), order, dB.data(),
                                             m);
                  }).status,
                  vexaNoError);
        EXPECT_LT(scaledError(dB.download(m, n), b0, m, n, order, 1.0), 10);
    }
}

// ---- Entry decision -------------------------------------------------------------------------

// One call while m and n are below 1024; either one reaching it recurses. Side 'R' with
// n = 1 then makes one call at once; side 'L' with m = 1024 splits into six diagonal blocks
// (192 x 5 and 64) and five products.
TEST_F(StartedLibrary, TrmmEntryRecursesWhenMOrNReaches1024) {
    struct Case {
        Letters letters;
        int m, n;
        long trmmCalls, gemmCalls;
    };
    const Case cases[] = {
        {{'L', 'U', 'N', 'N'}, 1023, 1023, 1, 0},
        {{'R', 'L', 'T', 'N'}, 1024, 1, 1, 0},
        {{'L', 'L', 'N', 'U'}, 1024, 1, 6, 5},
    };
    for (const Case& c : cases) {
        const CublasCallCount calls;
        checkTrmm<float>(c.letters, Path::Entry, c.m, c.n);
        EXPECT_EQ(calls("cublasStrmm"), c.trmmCalls);
        EXPECT_EQ(calls("cublasSgemm"), c.gemmCalls);
    }
}

// An empty product reads and writes nothing, whatever the other dimension: one call.
TEST_F(StartedLibrary, TrmmEmptyProducts) {
    const CublasCallCount calls;
    EXPECT_EQ(vexaDeviceStrmm('R', 'U', 'N', 'N', 0, 2000, 1.f, nullptr, 2000, nullptr, 1), vexaNoError);
    EXPECT_EQ(vexaDeviceDtrmm('L', 'U', 'N', 'N', 2000, 0, 1.0, nullptr, 2000, nullptr, 2000), vexaNoError);
    EXPECT_EQ(calls.total(), 2);
    EXPECT_EQ(vexaStrmm('L', 'U', 'N', 'N', 5, 0, 1.f, nullptr, 5, nullptr, 5), vexaNoError);
    // trmm refuses a zero leading dimension even for an empty product.
    EXPECT_EQ(vexaDeviceStrmm('L', 'U', 'N', 'N', 0, 5, 1.f, nullptr, 0, nullptr, 0), vexaArgumentError);
    EXPECT_EQ(vexaGetErrorInfo(), -9);
    EXPECT_EQ(vexaStrmm('L', 'U', 'N', 'N', 0, 5, 1.f, nullptr, 0, nullptr, 0), vexaArgumentError);
    EXPECT_EQ(vexaGetErrorInfo(), -9);
}

// ---- Exported forms -----------------------------------------------------------------------

template <class T>
class TrmmExports : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(TrmmExports, ElementTypes);

TYPED_TEST(TrmmExports, BothFormsAgainstHostBlas) {
    using T = TypeParam;
    const int m = 27, n = 15;
    const Matrix<T> a(m, m, m + 1, 5);
    const Matrix<T> b0(m, n, m + 4, 6);
    const T alpha = makeElement<T>(2, -1);
    Matrix<T> ref = b0;
    hostTrmm('L', 'U', 'T', 'U', m, n, alpha, a.data(), a.ld, ref.data(), ref.ld);
    for (bool device : {false, true}) {
        SCOPED_TRACE(device ? "device form" : "host form");
        Matrix<T> hostA = a, hostB = b0;
        const DeviceMatrix<T> dA(a), dB(b0);
        ASSERT_EQ(exportedTrmm(device, 'l', 'u', 't', 'u', m, n, alpha, device ? dA.data() : hostA.data(), a.ld,
                               device ? dB.data() : hostB.data(), b0.ld),
                  vexaNoError);
        const Matrix<T> result = device ? dB.download(m, n) : hostB;
        EXPECT_LT(scaledError(result, ref, m, n, m, double(vexa::absValue(alpha))), 10);
        EXPECT_TRUE(outsideUnchanged(b0, result, m, n));
        EXPECT_EQ(hostA.values, a.values);
        EXPECT_EQ(vexaGetLastStatus(), vexaNoError);
    }
}

TEST(TrmmFrame, NotInitialisedReturns1) {
    gpusim::control::reset();
    EXPECT_EQ(vexaCtrmm('X', 'U', 'N', 'N', 1, 1, {1, 0}, nullptr, 1, nullptr, 1), vexaNotInitialized);
    EXPECT_EQ(vexaDeviceDtrmm('X', 'U', 'N', 'N', 1, 1, 1.0, nullptr, 1, nullptr, 1), vexaNotInitialized);
}

}  // namespace
}  // namespace level3test
