// potrf: factorisation residuals on the host path and the blocked path, both forms and
// both triangles, data errors against the host LAPACK, the argument checks, the
// deferred executor, and what the call leaves outside its triangle.
#include "solvers/Cholesky.h"
#include "solvers/PotrfTrtriTestSupport.h"

namespace choltest {
namespace {

TYPED_TEST_SUITE(CholeskyTest, ElementTypes);

// (n relative to the block size, lda padding, uplo, device form)
struct FactorCase {
    int extra;       // n = nb + extra when blocked, else n = 1 + extra
    bool blocked;
    int pad;
    char uplo;
    bool device;
};

const FactorCase kFactorCases[] = {
    {20, false, 0, 'L', true},  {20, false, 3, 'U', true}, {0, false, 0, 'U', false},
    {1, true, 0, 'L', true},    {1, true, 5, 'U', true},   {70, true, 2, 'L', false},
    {150, true, 0, 'U', false}, {150, true, 1, 'l', true},
};

TYPED_TEST(CholeskyTest, FactorsWithSmallResidual) {
    using T = TypeParam;
    const int nb = vexa::potrfBlockSize<T>();
    for (const FactorCase& c : kFactorCases) {
        const int n = c.blocked ? nb + c.extra : 1 + c.extra;
        const char uplo = static_cast<char>(std::toupper(c.uplo));
        SCOPED_TRACE(::testing::Message() << "n " << n << " uplo " << c.uplo << " device " << c.device);
        const Matrix<T> a = positiveDefinite<T>(n, n + c.pad, 11 + n);
        Matrix<T> f = a;
        ASSERT_EQ(onMatrix(c.device, f, [&](T* p, int ld) { return potrfForm(c.device, c.uplo, n, p, ld); }),
                  vexaNoError);
        EXPECT_LT(factorResidual(a, f, n, uplo), 10.0);
        EXPECT_TRUE(onlyTriangleChanged(f, a, n, uplo));
    }
}

// The first leading minor that is not positive definite, in a later block (and on the
// host path): status 8 with its order, as the host LAPACK reports; the triangle outside
// stays as it was, the upper form's transpositions undone.
TYPED_TEST(CholeskyTest, NotPositiveDefiniteReportsTheMinor) {
    using T = TypeParam;
    const int nb = vexa::potrfBlockSize<T>();
    struct Case { int n, k; char uplo; bool device; };
    const Case cases[] = {{nb + 40, nb + 7, 'L', true}, {nb + 40, nb + 7, 'U', false},
                          {2 * nb + 3, 2 * nb + 1, 'U', true}, {30, 4, 'L', false}, {30, 1, 'U', true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "n " << c.n << " k " << c.k << " uplo " << c.uplo);
        Matrix<T> a = positiveDefinite<T>(c.n, c.n + 1, 5);
        a(c.k - 1, c.k - 1) = T(Real<T>(-1));
        Matrix<T> ref = a;
        const int refInfo = hostPotrfInfo(c.uplo, c.n, ref.data(), ref.ld);
        ASSERT_EQ(refInfo, c.k);
        Matrix<T> f = a;
        EXPECT_EQ(onMatrix(c.device, f, [&](T* p, int ld) { return potrfForm(c.device, c.uplo, c.n, p, ld); }),
                  vexaDataError);
        EXPECT_EQ(vexaGetErrorInfo(), c.k);
        EXPECT_TRUE(onlyTriangleChanged(f, a, c.n, c.uplo));
        // The block columns before the failing block hold their final factor:
        // A(j:n, j) = L(j:n, 0:j+1) L(j, 0:j+1)^H for every such column j.
        const int done = c.k <= nb ? 0 : ((c.k - 1) / nb) * nb;
        const auto l = [&](int i, int p) { return c.uplo == 'L' ? f(i, p) : conjugate(f(p, i)); };
        double error = 0;
        for (int j = 0; j < done; ++j)
            for (int i = j; i < c.n; ++i) {
                T s(0);
                for (int p = 0; p <= j; ++p) s += l(i, p) * conjugate(l(j, p));
                error = std::max(error, double(vexa::absValue(s - a(i, j))));
            }
        EXPECT_LT(error / (c.n * oneNorm(a, c.n, c.n) * eps<T>()), 10.0);
    }
}

TEST(PotrfArguments, CheckTable) {
    struct Case { char uplo; int n; const void* a; int lda; int info; };
    const Case cases[] = {
        {'X', 4, basictest::kValid, 4, -1}, {'\0', 4, basictest::kValid, 4, -1}, {'L', -1, basictest::kValid, 4, -2},
        {'U', 4, basictest::kValid, 3, -4}, {'U', 4, nullptr, 3, -4},            {'l', 4, nullptr, 4, -3},
        {'u', 0, nullptr, 1, 0},            {'L', 0, nullptr, 0, -4},            {'L', 4, basictest::kValid, 4, 0},
    };
    for (const Case& c : cases) {
        char uplo = c.uplo;
        SCOPED_TRACE(::testing::Message() << "uplo " << int(c.uplo) << " n " << c.n << " lda " << c.lda);
        expectArgumentCheck(statusOf([&] { vexa::checkPotrf(uplo, c.n, c.a, c.lda); }), c.info);
    }
}

// Both forms report the argument errors before anything is touched; n = 0 allocates
// nothing.
TEST_F(SolverLibrary, FormsCheckArgumentsAndAcceptEmpty) {
    for (bool device : {true, false}) {
        float a[4] = {1, 2, 3, 4};
        EXPECT_EQ(potrfForm(device, 'X', 2, a, 2), vexaArgumentError);
        EXPECT_EQ(vexaGetErrorInfo(), -1);
        EXPECT_EQ(potrfForm(device, 'L', 2, a, 1), vexaArgumentError);
        EXPECT_EQ(vexaGetErrorInfo(), -4);
        EXPECT_EQ(potrfForm(device, 'L', 2, static_cast<float*>(nullptr), 2), vexaArgumentError);
        EXPECT_EQ(vexaGetErrorInfo(), -3);
        EXPECT_EQ(a[1], 2.0f);
        const auto before = gpusim::control::counters();
        EXPECT_EQ(potrfForm(device, 'U', 0, static_cast<float*>(nullptr), 1), vexaNoError);
        const auto after = gpusim::control::counters();
        EXPECT_EQ(after.allocations, before.allocations);
        EXPECT_EQ(after.liveHostAllocations, before.liveHostAllocations);
    }
}

class SolverLibraryWithoutDouble : public SolverLibrary {
    void configureDevice() override { gpusim::control::setDevices({level3test::deviceOfCapability(1, 2)}); }
};

TEST_F(SolverLibraryWithoutDouble, DoublePrecisionRefused) {
    double a[1] = {4};
    EXPECT_EQ(potrfForm(true, 'L', 1, a, 1), vexaComputeCapabilityTooLow);
    EXPECT_EQ(potrfForm(false, 'L', 1, a, 1), vexaComputeCapabilityTooLow);
    EXPECT_EQ(a[0], 4.0);
    float s[1] = {4};
    EXPECT_EQ(potrfForm(false, 'L', 1, s, 1), vexaNoError);
    EXPECT_EQ(s[0], 2.0f);
}

// With work on the driver's streams deferred until something waits for it, a missing
// wait shows as a wrong factor.
TYPED_TEST(CholeskyTest, BlockedPathOnDeferredStreams) {
    using T = TypeParam;
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    const int n = 2 * vexa::potrfBlockSize<T>() + 17;
    for (char uplo : {'L', 'U'}) {
        const Matrix<T> a = positiveDefinite<T>(n, n, 3);
        Matrix<T> f = a;
        ASSERT_EQ(onMatrix(true, f, [&](T* p, int ld) { return potrfForm(true, uplo, n, p, ld); }), vexaNoError);
        EXPECT_LT(factorResidual(a, f, n, uplo), 10.0) << uplo;
    }
    EXPECT_EQ(gpusim::control::queuedOperations(), 0u);
}

// The driver leaves the device BLAS on the default stream, also after a data error:
// a product issued next runs at once under the deferred executor.
TEST_F(SolverLibrary, KernelStreamIsDefaultAfterwards) {
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    const int nb = vexa::potrfBlockSize<float>();
    const int n = 2 * nb + 30;
    for (bool singular : {false, true}) {
        Matrix<float> a = positiveDefinite<float>(n, n, 9);
        if (singular) a(nb + 4, nb + 4) = -1;  // fails in a block with rows below it
        DeviceMatrix<float> d(a);
        EXPECT_EQ(vexaDeviceSpotrf('L', n, d.data(), d.ld()), singular ? vexaDataError : vexaNoError);
        EXPECT_EQ(gpusim::control::queuedOperations(), 0u);
        cublasSgemm('N', 'N', 1, 1, 1, 1.0f, d.data(), n, d.data(), n, 0.0f, d.data(), n);
        EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS) << "device BLAS left on the driver's stream";
        EXPECT_EQ(cudaGetLastError(), cudaSuccess);
        EXPECT_EQ(gpusim::control::queuedOperations(), 0u) << "device BLAS left on the driver's stream";
    }
}

}  // namespace
}  // namespace choltest

namespace choltest {
namespace {

// The upper form's first transposition refused: the call fails with A as it was (no
// transposition is undone that never happened).
TEST_F(SolverLibrary, RefusedFirstTranspositionLeavesTheUpperFormUnchanged) {
    const int n = vexa::potrfBlockSize<double>() + 30;
    std::vector<double> a = basictest::randomVector<double>(std::size_t(n) * n, 8);
    for (int i = 0; i < n; ++i) a[i + std::size_t(n) * i] = 2.0 * n;
    basictest::DeviceArray<double> dA(a);
    gpusim::control::failNextLaunch();
    EXPECT_EQ(vexaDeviceDpotrf('U', n, dA.get(), n), vexaRuntimeError);
    EXPECT_EQ(dA.download(), a);
}

}  // namespace
}  // namespace choltest
