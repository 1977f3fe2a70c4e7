// Generation of Q from a QR factorisation against the host LAPACK on the host path and
// the blocked path, in both forms; k = 0; argument errors and empty problems.
#include "qr/Orgqr.h"
#include "qr/QrTestSupport.h"
#include "runtime/Tuning.h"

#include <gtest/gtest.h>

namespace qrtest {
namespace {

template <class T>
class OrgqrTest : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(OrgqrTest, ElementTypes);

// The reflectors of the QR factorisation of a random m x n matrix (leading dimension
// m + 2), and their factors.
template <class T>
struct Reflectors {
    Reflectors(int m, int n) : a(m, n, m + 2, 31), tau(std::max(1, std::min(m, n))) {
        lapackGeqrf(m, n, a.data(), a.ld, tau.data());
    }
    Matrix<T> a;
    std::vector<T> tau;
};

template <class T>
void expectGeneration(bool device, int m, int n, int k) {
    SCOPED_TRACE(testing::Message() << (device ? "device" : "host") << " m=" << m << " n=" << n << " k=" << k);
    const Reflectors<T> r(m, n);
    Matrix<T> want = r.a;
    lapackOrgqr(m, n, k, want.data(), want.ld, r.tau.data());

    Matrix<T> got = r.a;
    std::vector<T> tau = r.tau;
    if (device) {
        DeviceMatrix<T> dA(r.a);
        basictest::DeviceArray<T> dTau(r.tau);
        ASSERT_EQ(callOrgqr(true, m, n, k, dA.data(), dA.ld(), dTau.get()), vexaNoError);
        got = dA.download(m, n);
        EXPECT_EQ(dTau.download(), r.tau);
    } else {
        ASSERT_EQ(callOrgqr(false, m, n, k, got.data(), got.ld, tau.data()), vexaNoError);
        EXPECT_EQ(tau, r.tau);
    }
    EXPECT_LT(agreement(got, want, m, n, m), 30.0);
    EXPECT_LT(orthogonality(got, m, n), 30.0);
    EXPECT_TRUE(outsideUnchanged(r.a, got, m, n));
}

TYPED_TEST(OrgqrTest, AgreesWithLapackOnEveryPath) {
    const int nb = vexa::orgqrBlockSize<TypeParam>();
    const struct {
        int m, n, k;
    } shapes[] = {
        {40, 30, 0},                        // identity columns, on the host
        {nb + 30, nb, nb},                  // k <= nb: host path
        {nb + 40, nb + 20, nb + 1},         // one block, one reflector in the trailing block
        {2 * nb + 50, 2 * nb + 10, 2 * nb + 1}, // two blocks
        {3 * nb + 5, 3 * nb, 2 * nb + 7},   // n > k: the trailing block makes columns beyond k
        {2 * nb + 3, 2 * nb + 3, 2 * nb + 3}, // square, every column a reflector
    };
    for (const auto& s : shapes) expectGeneration<TypeParam>(true, s.m, s.n, s.k);
}

TYPED_TEST(OrgqrTest, HostFormAgreesWithLapack) {
    const int nb = vexa::orgqrBlockSize<TypeParam>();
    expectGeneration<TypeParam>(false, 2 * nb + 11, 2 * nb + 1, 2 * nb + 1);
    expectGeneration<TypeParam>(false, 4, 3, 0);
}

TYPED_TEST(OrgqrTest, DeferredExecutor) {
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    const int nb = vexa::orgqrBlockSize<TypeParam>();
    expectGeneration<TypeParam>(true, 2 * nb + 20, 2 * nb + 4, 2 * nb + 2);
}

TEST(OrgqrCheck, ArgumentTable) {
    const void* p = kValid;
    const struct {
        int m, n, k;
        const void* a;
        int lda;
        const void* tau;
        int info;
    } cases[] = {
        {-1, 0, 0, p, 1, p, -1},        {3, 4, 0, p, 3, p, -2},         {3, -1, 0, p, 3, p, -2},
        {4, 3, 4, p, 4, p, -3},         {4, 3, -1, p, 4, p, -3},        {4, 3, 1, nullptr, 3, p, -5},
        {4, 0, 0, nullptr, 4, nullptr, 0}, {4, 3, 1, nullptr, 4, p, -4}, {4, 3, 1, p, 4, nullptr, -6},
        {4, 3, 0, p, 4, p, 0},
    };
    for (const auto& c : cases)
        expectArgumentCheck(statusOf([&] { vexa::orgqrCheckArgs(c.m, c.n, c.k, c.a, c.lda, c.tau); }), c.info);
}

TYPED_TEST(OrgqrTest, HostFormRefusesBeforeStaging) {
    Matrix<TypeParam> a(4, 5);
    const Matrix<TypeParam> before = a;
    std::vector<TypeParam> tau(3);
    const long allocations = gpusim::control::counters().allocations;
    EXPECT_EQ(callOrgqr(false, 4, 5, 1, a.data(), 4, tau.data()), vexaArgumentError);
    EXPECT_EQ(vexaGetErrorInfo(), -2);
    EXPECT_EQ(gpusim::control::counters().allocations, allocations);
    EXPECT_EQ(a.values, before.values);
}

TYPED_TEST(OrgqrTest, EmptyProblem) {
    TypeParam* const none = nullptr;
    for (bool device : {true, false}) EXPECT_EQ(callOrgqr(device, 4, 0, 0, none, 4, none), vexaNoError);
}

}  // namespace
}  // namespace qrtest
