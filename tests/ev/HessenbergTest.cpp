// gehrd then orghr against the host xGEHRD and xORGHR: Q^H A Q = H with Q unitary,
// tau zero outside ilo..ihi - 1, the parts outside the active block as LAPACK leaves
// them; one panel exactly (nh = nb + 2), several panels, the host tail alone; both
// forms; the deferred executor; empty and order-one problems; the argument tables.
#include "ev/EvTestSupport.h"
#include "ev/Gehrd.h"
#include "ev/Orghr.h"
#include "qr/QrTestSupport.h"
#include "runtime/Tuning.h"

#include <gtest/gtest.h>

namespace evtest {
namespace {

template <class T>
class HessenbergTest : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(HessenbergTest, ElementTypes);

// A random n x n matrix that balancing could have left: upper triangular in columns
// 1..ilo - 1 and in rows ihi + 1..n (one-based).
template <class T>
Matrix<T> balancedShape(int n, int ld, int ilo, int ihi, unsigned seed) {
    Matrix<T> a(n, n, ld, seed);
    for (int j = 0; j < n; ++j)
        for (int i = j + 1; i < n; ++i)
            if (j < ilo - 1 || i > ihi - 1) a(i, j) = T(0);
    return a;
}

template <class T>
void expectReduction(bool device, int n, int ilo, int ihi) {
    SCOPED_TRACE(testing::Message() << (device ? "device" : "host") << " n=" << n << " ilo=" << ilo
                                    << " ihi=" << ihi);
    const Matrix<T> a = balancedShape<T>(n, n + 3, ilo, ihi, 21);
    Matrix<T> want = a;
    std::vector<T> wantTau(std::max(1, n - 1), T(0));
    lapackGehrd(n, ilo, ihi, want.data(), want.ld, wantTau.data());

    Matrix<T> h = a, q(n, n, n + 1, 3);
    std::vector<T> tau(std::max(1, n - 1), T(9));
    if (device) {
        DeviceMatrix<T> dA(a);
        basictest::DeviceArray<T> dTau(tau);
        ASSERT_EQ(callGehrd(true, n, ilo, ihi, dA.data(), dA.ld(), dTau.get()), vexaNoError);
        h = dA.download(n, n);
        tau = dTau.download();
        // orghr on a copy of the reduced matrix
        ASSERT_EQ(callOrghr(true, n, ilo, ihi, dA.data(), dA.ld(), dTau.get()), vexaNoError);
        q = dA.download(n, n);
        EXPECT_EQ(dTau.download(), tau) << "orghr only reads tau";
    } else {
        ASSERT_EQ(callGehrd(false, n, ilo, ihi, h.data(), h.ld, tau.data()), vexaNoError);
        q = h;
        ASSERT_EQ(callOrghr(false, n, ilo, ihi, q.data(), q.ld, tau.data()), vexaNoError);
    }
    // the same H, reflectors and factors as the host LAPACK, to rounding
    EXPECT_LT(qrtest::agreement(h, want, n, n, n), 50.0);
    for (int j = 0; j < n - 1; ++j) {
        if (j < ilo - 1 || j >= ihi - 1) {
            EXPECT_EQ(tau[j], T(0)) << "tau outside ilo..ihi-1 at " << j;
        } else {
            EXPECT_LT(vexa::absValue(tau[j] - wantTau[j]), 50 * n * basictest::eps<T>()) << j;
        }
    }
    // columns before ilo and rows after ihi keep their values
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            if (j < ilo - 1 || i > ihi - 1) {
                EXPECT_EQ(h(i, j), a(i, j)) << i << "," << j;
            }

    // orghr: Q unitary, equal to the host xORGHR's, and Q^H A Q = H
    Matrix<T> wantQ = want;
    lapackOrghr(n, ilo, ihi, wantQ.data(), wantQ.ld, wantTau.data());
    EXPECT_LT(qrtest::agreement(q, wantQ, n, n, n), 50.0);
    EXPECT_LT(qrtest::orthogonality(q, n, n), 50.0);
    Matrix<T> aq(n, n, n), qaq(n, n, n);
    hostGemm('N', 'N', n, n, n, T(1), a.data(), a.ld, q.data(), q.ld, T(0), aq.data(), aq.ld);
    hostGemm(vexa::isComplex<T> ? 'C' : 'T', 'N', n, n, n, T(1), q.data(), q.ld, aq.data(), aq.ld, T(0),
             qaq.data(), qaq.ld);
    for (int j = 0; j < n; ++j)
        for (int i = j + 2; i < n; ++i) h(i, j) = T(0);
    EXPECT_LT(scaledError(qaq, h, n, n, n, maxNorm(a, n, n)), 50.0);
}

TYPED_TEST(HessenbergTest, AgreesWithLapackOnEveryPath) {
    const int nb = vexa::gehrdBlockSize<TypeParam>();
    const struct {
        int n, ilo, ihi;
    } shapes[] = {
        {300, 1, 300},               // several panels, then the host tail
        {nb + 2, 1, nb + 2},         // exactly one panel, one column on the host
        {nb + 1, 1, nb + 1},         // no panel: the host reduces every column
        {nb + 40, 7, nb + 31},       // balanced: ilo > 1 and ihi < n
        {9, 4, 4},                   // nh = 1: nothing to reduce
    };
    for (const auto& s : shapes) expectReduction<TypeParam>(true, s.n, s.ilo, s.ihi);
}

TYPED_TEST(HessenbergTest, HostForms) {
    const int nb = vexa::gehrdBlockSize<TypeParam>();
    expectReduction<TypeParam>(false, 2 * nb + 5, 2, 2 * nb + 4);
}

TYPED_TEST(HessenbergTest, DeferredExecutor) {
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    const int nb = vexa::gehrdBlockSize<TypeParam>();
    expectReduction<TypeParam>(true, 2 * nb + 9, 1, 2 * nb + 9);
}

// n = 0 and n = 1 accept null arrays where nothing is referenced; orghr of order one
// is the identity.
TYPED_TEST(HessenbergTest, EmptyAndOrderOne) {
    using T = TypeParam;
    for (bool device : {true, false}) {
        EXPECT_EQ(callGehrd(device, 0, 1, 0, static_cast<T*>(nullptr), 1, static_cast<T*>(nullptr)), vexaNoError);
        EXPECT_EQ(callOrghr(device, 0, 1, 0, static_cast<T*>(nullptr), 1, static_cast<T*>(nullptr)), vexaNoError);
    }
    Matrix<T> a(1, 1, 1, 4);
    const T a11 = a(0, 0);
    EXPECT_EQ(callGehrd(false, 1, 1, 1, a.data(), 1, static_cast<T*>(nullptr)), vexaNoError);
    EXPECT_EQ(a(0, 0), a11);
    EXPECT_EQ(callOrghr(false, 1, 1, 1, a.data(), 1, static_cast<T*>(nullptr)), vexaNoError);
    EXPECT_EQ(a(0, 0), T(1));
}

TEST(HessenbergCheck, ArgumentTables) {
    const void* p = kValid;
    const struct {
        int n, ilo, ihi, lda;
        bool a, tau;
        int gehrd, orghr;
    } cases[] = {
        {-1, 1, 0, 1, true, true, -1, -1},
        {3, 0, 3, 3, true, true, -2, -2},     // ilo = 0
        {3, 4, 3, 3, true, true, -2, -2},
        {0, 2, 0, 1, false, false, -2, -2},   // the bound is max(1, n)
        {0, 1, 1, 1, false, false, -3, -3},
        {3, 1, 4, 3, true, true, -3, -3},
        {3, 2, 1, 3, true, true, 0, -3},      // ihi below ilo: gehrd does nothing
        {3, 1, 0, 3, true, true, -3, -3},
        {3, 1, 3, 2, false, true, -5, -4},    // lda < n ahead of a null A (gehrd)
        {3, 1, 3, 3, false, true, -4, -4},
        {3, 1, 3, 3, true, false, -6, -6},
        {1, 1, 1, 1, true, false, 0, 0},      // n = 1: tau has no elements
        {0, 1, 0, 0, false, false, 0, -5},    // lda = 0 passes gehrd for n = 0
        {0, 1, 0, 1, false, false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "n=" << c.n << " ilo=" << c.ilo << " ihi=" << c.ihi << " lda=" << c.lda);
        const void* A = c.a ? p : nullptr;
        const void* tau = c.tau ? p : nullptr;
        expectArgumentCheck(statusOf([&] { vexa::gehrdCheckArgs(c.n, c.ilo, c.ihi, A, c.lda, tau); }), c.gehrd);
        expectArgumentCheck(statusOf([&] { vexa::orghrCheckArgs(c.n, c.ilo, c.ihi, A, c.lda, tau); }), c.orghr);
    }
}

}  // namespace
}  // namespace evtest
