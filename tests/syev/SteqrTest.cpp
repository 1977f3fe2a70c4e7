// Tridiagonal QR iteration against the host LAPACK: eigenvalues and eigenvectors for
// compz 'I', 'V' and 'N' in both forms, a diagonal matrix in shuffled order, blocks that
// need scaling next to blocks that do not, empty and one-element problems.
#include "syev/Steqr.h"
#include "syev/SyevTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace syevtest {
namespace {

template <class T>
class SteqrTest : public TypedSyevTest<T> {};
TYPED_TEST_SUITE(SteqrTest, ElementTypes);

template <class T>
std::vector<Real<T>> randomReals(int n, unsigned seed) {
    std::vector<Real<T>> v(static_cast<std::size_t>(std::max(n, 0)));
    const auto r = basictest::randomVector<Real<T>>(v.size(), seed);
    std::copy(r.begin(), r.end(), v.begin());
    return v;
}

// Runs steqr in one form on (d, e) and z; returns the eigenvalues, z updated in place.
template <class T>
std::vector<Real<T>> runSteqr(bool device, char compz, int n, std::vector<Real<T>> d, std::vector<Real<T>> e,
                              Matrix<T>& z) {
    e.resize(static_cast<std::size_t>(std::max(1, n - 1)));
    d.resize(static_cast<std::size_t>(std::max(1, n)));
    if (device) {
        basictest::DeviceArray<Real<T>> dD(d), dE(e);
        DeviceMatrix<T> dZ(z);
        EXPECT_EQ(callSteqr(true, compz, n, dD.get(), dE.get(), compz == 'N' ? nullptr : dZ.data(), dZ.ld()),
                  vexaNoError);
        if (compz != 'N') z = dZ.download(z.rows, z.cols);
        return dD.download();
    }
    EXPECT_EQ(callSteqr(false, compz, n, d.data(), e.data(), compz == 'N' ? nullptr : z.data(), z.ld), vexaNoError);
    return d;
}

TYPED_TEST(SteqrTest, AgreesWithLapackForEveryCompz) {
    using T = TypeParam;
    using R = Real<T>;
    for (bool device : {true, false})
        for (int n : {2, 3, 40, 97}) {
            SCOPED_TRACE(testing::Message() << (device ? "device" : "host") << " n=" << n);
            const auto d = randomReals<T>(n, 3 + n), e = randomReals<T>(n - 1, 5 + n);
            // reference eigenvalues
            std::vector<R> want = d, we = e;
            Matrix<T> none(1, 1);
            lapackSteqr<T>('N', n, want.data(), we.data(), none.data(), 1);

            // 'N'
            Matrix<T> unused(1, 1);
            std::vector<R> got = runSteqr<T>(device, 'N', n, d, e, unused);
            EXPECT_LT(eigenvalueAgreement(got, want, n, n), 30.0);

            // 'I': eigenvectors of the tridiagonal matrix itself (ld > n)
            Matrix<T> z(n, n, n + 3, 11);
            got = runSteqr<T>(device, 'I', n, d, e, z);
            EXPECT_LT(eigenvalueAgreement(got, want, n, n), 30.0);
            EXPECT_TRUE(ascending(got, n));
            EXPECT_LT(eigenResidual(tridiagonal<T>(d, e, n), z, got, n, n), 60.0);
            EXPECT_LT(orthogonality(z, n, n), 60.0);

            // 'V': Z0 times those eigenvectors, Z0 unitary: eigenvectors of Z0 T Z0^H
            Matrix<T> z0 = hermitianMatrix<T>(n, n + 1, 17);
            std::vector<R> w0(static_cast<std::size_t>(n));
            lapackSyev('V', 'L', n, z0.data(), z0.ld, w0.data());
            Matrix<T> a(n, n), tz(n, n);
            const Matrix<T> t = tridiagonal<T>(d, e, n);
            hostGemm('N', 'C', n, n, n, T(1), t.data(), t.ld, z0.data(), z0.ld, T(0), tz.data(), tz.ld);
            hostGemm('N', 'N', n, n, n, T(1), z0.data(), z0.ld, tz.data(), tz.ld, T(0), a.data(), a.ld);
            Matrix<T> zv = z0;
            got = runSteqr<T>(device, 'V', n, d, e, zv);
            EXPECT_LT(eigenvalueAgreement(got, want, n, n), 30.0);
            EXPECT_LT(eigenResidual(a, zv, got, n, n), 100.0);
            EXPECT_LT(orthogonality(zv, n, n), 100.0);
        }
}

TYPED_TEST(SteqrTest, DiagonalMatrixInShuffledOrderIsOnlySorted) {
    using T = TypeParam;
    using R = Real<T>;
    const int n = 24;
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::shuffle(order.begin(), order.end(), std::mt19937(5));
    std::vector<R> d(static_cast<std::size_t>(n)), e(static_cast<std::size_t>(n - 1), R(0));
    for (int i = 0; i < n; ++i) d[static_cast<std::size_t>(i)] = R(order[static_cast<std::size_t>(i)]);
    Matrix<T> z(n, n);
    const long rotationsBefore = gpusim::control::counters().launches;
    const std::vector<R> got = runSteqr<T>(true, 'I', n, d, e, z);
    for (int j = 0; j < n; ++j) {
        EXPECT_EQ(got[static_cast<std::size_t>(j)], R(j));
        // column j is the unit vector of the row that held the value j
        const int row = int(std::find(order.begin(), order.end(), j) - order.begin());
        for (int i = 0; i < n; ++i) EXPECT_EQ(z(i, j), T(i == row ? 1 : 0)) << i << "," << j;
    }
    long rotationLaunches = 0;
    for (const auto& [name, count] : gpusim::control::counters().launchesByKernel)
        if (name.rfind("LASR_k", 0) == 0) rotationLaunches += count;
    EXPECT_EQ(rotationLaunches, 0);
    EXPECT_GT(gpusim::control::counters().launches, rotationsBefore);  // the identity and nothing else
}

// A block whose norm needs scaling down, split from a block that needs none: each block
// keeps its own scaling, so the small eigenvalues come out unscaled.
TYPED_TEST(SteqrTest, ScalingBelongsToEachBlock) {
    using T = TypeParam;
    using R = Real<T>;
    const R big = std::sqrt(std::numeric_limits<R>::max()) / R(4);
    const std::vector<R> d = {big, R(2) * big, R(1), R(2), R(3)}, e = {big, R(0), R(0.5), R(0.25)};
    const int n = 5;
    std::vector<R> want = d, we = e;
    Matrix<T> none(1, 1);
    lapackSteqr<T>('N', n, want.data(), we.data(), none.data(), 1);
    for (char compz : {'I', 'N'}) {
        Matrix<T> z(n, n);
        const std::vector<R> got = runSteqr<T>(true, compz, n, d, e, z);
        for (int i = 0; i < n; ++i)
            EXPECT_LE(std::fabs(got[static_cast<std::size_t>(i)] - want[static_cast<std::size_t>(i)]),
                      100 * n * std::numeric_limits<R>::epsilon() * std::fabs(want[static_cast<std::size_t>(i)]))
                << compz << " " << i;
    }
}

TYPED_TEST(SteqrTest, EmptyAndSingleElementProblems) {
    using T = TypeParam;
    using R = Real<T>;
    // n = 0: nothing read or written
    R* const noReal = nullptr;
    T* const noZ = nullptr;
    for (char compz : {'V', 'I', 'N'}) EXPECT_EQ(callSteqr(true, compz, 0, noReal, noReal, noZ, 1), vexaNoError);
    // n = 1, host form, no e: 'I' sets Z(1,1) = 1, 'V' leaves Z, d unchanged
    R d = R(2.5);
    T z = T(7);
    EXPECT_EQ(callSteqr(false, 'V', 1, &d, nullptr, &z, 1), vexaNoError);
    EXPECT_EQ(z, T(7));
    EXPECT_EQ(callSteqr(false, 'i', 1, &d, nullptr, &z, 1), vexaNoError);
    EXPECT_EQ(z, T(1));
    EXPECT_EQ(d, R(2.5));
}

TYPED_TEST(SteqrTest, DeferredExecutor) {
    using T = TypeParam;
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    const int n = 30;
    const auto d = randomReals<T>(n, 41), e = randomReals<T>(n - 1, 43);
    Matrix<T> z(n, n);
    const auto got = runSteqr<T>(true, 'I', n, d, e, z);
    EXPECT_LT(eigenResidual(tridiagonal<T>(d, e, n), z, got, n, n), 60.0);
}

TEST(SteqrCheck, ArgumentTable) {
    const void* p = kValid;
    const struct {
        char compz;
        int n;
        const void *d, *e, *z;
        int ldz, info;
    } cases[] = {
        {'X', 3, p, p, p, 3, -1},      {'V', -1, p, p, p, 3, -2},       {'V', 3, nullptr, p, p, 3, -3},
        {'V', 3, p, nullptr, p, 3, -4}, {'V', 1, p, nullptr, p, 1, 0},   {'V', 3, p, p, nullptr, 3, -5},
        {'I', 3, p, p, p, 2, -6},      {'N', 3, p, p, nullptr, 0, 0},   {'n', 3, p, p, p, 0, 0},
        {'V', 0, nullptr, nullptr, nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        char compz = c.compz;
        expectArgumentCheck(statusOf([&] { vexa::steqrCheckArgs(&compz, c.n, c.d, c.e, c.z, c.ldz); }), c.info);
    }
}

}  // namespace
}  // namespace syevtest
