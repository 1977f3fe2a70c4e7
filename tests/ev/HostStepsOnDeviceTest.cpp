// The host Hessenberg QR, eigenvector and back-transformation steps on device data
// against the same host LAPACK routines on host copies; dummy arrays that LAPACK
// accepts (ldz = 1 with compz 'N', ldvl = 1 with side 'R') and the memory after the
// arrays stay untouched; inputs are never written back; LAPACK's argument positions,
// checked before anything is copied, and never a word printed.
#include "ev/EvTestSupport.h"
#include "ev/HostStepsOnDevice.h"
#include "qr/QrTestSupport.h"

#include <gtest/gtest.h>

namespace evtest {
namespace {

template <class T>
class HostStepsTest : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(HostStepsTest, ElementTypes);

// An upper Hessenberg matrix of order n with leading dimension ld (host xGEHRD of a
// random matrix, zeros below the subdiagonal).
template <class T>
Matrix<T> hessenberg(int n, int ld, unsigned seed) {
    Matrix<T> h(n, n, ld, seed);
    std::vector<T> tau(std::max(1, n - 1));
    lapackGehrd(n, 1, n, h.data(), h.ld, tau.data());
    for (int j = 0; j < n; ++j)
        for (int i = j + 2; i < n; ++i) h(i, j) = T(0);
    return h;
}

// The device step and the host reference with the real argument list (w2 unused by
// the complex types).
template <class T>
void deviceHseqr(char job, char compz, int n, int ilo, int ihi, T* H, int ldh, T* w1, T* w2, T* Z, int ldz) {
    if constexpr (isComplex<T>)
        vexa::hseqr<T>(job, compz, n, ilo, ihi, H, ldh, w1, Z, ldz);
    else
        vexa::hseqr<T>(job, compz, n, ilo, ihi, H, ldh, w1, w2, Z, ldz);
}
long long bytesUp() { return gpusim::control::counters().bytesHostToDevice; }
long long bytesDown() { return gpusim::control::counters().bytesDeviceToHost; }

// hseqr with Schur vectors from the identity, on a leading dimension larger than n:
// the device arrays end as the host routine leaves host arrays; rows beyond n and the
// memory after the arrays are untouched.
TYPED_TEST(HostStepsTest, HseqrAgreesWithLapack) {
    using T = TypeParam;
    const int n = 40, ld = n + 3;
    const Matrix<T> h0 = hessenberg<T>(n, ld, 5);
    Matrix<T> h = h0, z(n, n, ld, 6);
    std::vector<T> w1(n), w2(n);
    ASSERT_EQ(lapackHseqr('S', 'I', n, 1, n, h.data(), h.ld, w1.data(), w2.data(), z.data(), z.ld), 0);

    DeviceMatrix<T> dH(h0), dZ(Matrix<T>(n, n, ld, 6));
    basictest::DeviceArray<T> d1(n), d2(n);
    const auto status = statusOf(
        [&] { deviceHseqr<T>('s', 'i', n, 1, n, dH.data(), dH.ld(), d1.get(), d2.get(), dZ.data(), dZ.ld()); });
    ASSERT_EQ(status.status, vexaNoError);
    const Matrix<T> gotH = dH.download(n, n), gotZ = dZ.download(n, n);
    EXPECT_LT(qrtest::agreement(gotH, h, n, n, n), 1.0);
    EXPECT_LT(qrtest::agreement(gotZ, z, n, n, n), 1.0);
    EXPECT_EQ(d1.download(), w1);
    if (!isComplex<T>) {
        EXPECT_EQ(d2.download(), w2);
    }
    EXPECT_TRUE(outsideUnchanged(h0, gotH, n, n));
    EXPECT_TRUE(outsideUnchanged(Matrix<T>(n, n, ld, 6), gotZ, n, n));
}

// Eigenvalues only: a Z of one element (ldz = 1) and what follows it are never
// copied; H goes down and up, the eigenvalues only up.
TYPED_TEST(HostStepsTest, HseqrWithoutVectorsLeavesDummyZAlone) {
    using T = TypeParam;
    const int n = 30;
    const Matrix<T> h0 = hessenberg<T>(n, n, 8);
    Matrix<T> h = h0;
    std::vector<T> w1(n), w2(n);
    T dummy{};
    ASSERT_EQ(lapackHseqr('E', 'N', n, 1, n, h.data(), n, w1.data(), w2.data(), &dummy, 1), 0);

    DeviceMatrix<T> dH(h0);
    basictest::DeviceArray<T> d1(n), d2(n);
    const std::vector<T> guard = basictest::randomVector<T>(4, 3);
    basictest::DeviceArray<T> dZ(guard);
    const long long up = bytesUp(), down = bytesDown();
    const auto status =
        statusOf([&] { deviceHseqr<T>('E', 'N', n, 1, n, dH.data(), n, d1.get(), d2.get(), dZ.get(), 1); });
    ASSERT_EQ(status.status, vexaNoError);
    const long long matrix = sizeof(T) * n * n, values = sizeof(T) * n * (isComplex<T> ? 1 : 2);
    EXPECT_EQ(bytesDown() - down, matrix);
    EXPECT_EQ(bytesUp() - up, matrix + values);
    EXPECT_EQ(dZ.download(), guard);
    EXPECT_EQ(d1.download(), w1);
}

// Right eigenvectors with a dummy VL of one element (ldvl = 1): VL and what follows
// it are untouched, T is only read (never copied back), VR equals the host result.
TYPED_TEST(HostStepsTest, TrevcRightVectorsWithDummyLeftArray) {
    using T = TypeParam;
    const int n = 25;
    Matrix<T> schur = hessenberg<T>(n, n, 9), z(n, n, n, 1);
    std::vector<T> w1(n), w2(n);
    ASSERT_EQ(lapackHseqr('S', 'I', n, 1, n, schur.data(), n, w1.data(), w2.data(), z.data(), n), 0);
    Matrix<T> vr = z;
    T dummy{};
    int wantM = 0;
    lapackTrevc('R', 'B', n, schur.data(), n, &dummy, 1, vr.data(), n, n, &wantM);

    DeviceMatrix<T> dT(schur), dVr(z);
    const std::vector<T> guard = basictest::randomVector<T>(3, 4);
    basictest::DeviceArray<T> dVl(guard);
    int m = -1;
    const long long up = bytesUp();
    const auto status = statusOf([&] {
        vexa::trevc<T>('r', 'b', nullptr, n, dT.data(), n, dVl.get(), 1, dVr.data(), n, n, &m);
    });
    ASSERT_EQ(status.status, vexaNoError);
    EXPECT_EQ(m, wantM);
    EXPECT_EQ(dVl.download(), guard);
    EXPECT_LT(qrtest::agreement(dVr.download(n, n), vr, n, n, n), 1.0);
    EXPECT_EQ(bytesUp() - up, static_cast<long long>(sizeof(T)) * n * n) << "only VR is written back";
}

// gebak: V back-transformed as the host routine does; scale is only read.
TYPED_TEST(HostStepsTest, GebakAgreesWithLapack) {
    using T = TypeParam;
    const int n = 20, m = 7, ld = n + 2;
    std::vector<Real<T>> scale(n);
    for (int i = 0; i < n; ++i) scale[i] = Real<T>(i < 3 ? n - i : 0.5 + 0.25 * i);  // permutations, then scaling
    const Matrix<T> v0(n, m, ld, 12);
    Matrix<T> want = v0;
    lapackGebak('B', 'R', n, 4, n, scale.data(), m, want.data(), ld);

    DeviceMatrix<T> dV(v0);
    basictest::DeviceArray<Real<T>> dScale(scale);
    const long long up = bytesUp();
    const auto status = statusOf([&] { vexa::gebak<T>('b', 'r', n, 4, n, dScale.get(), m, dV.data(), ld); });
    ASSERT_EQ(status.status, vexaNoError);
    const Matrix<T> got = dV.download(n, m);
    EXPECT_EQ(got.values, want.values);
    EXPECT_EQ(bytesUp() - up, static_cast<long long>(sizeof(T)) * n * m) << "only V is written back";
    EXPECT_EQ(dScale.download(), scale);
}

// LAPACK's argument positions, raised before any copy is made; an argument that only
// the host routine can judge (mm against the selected columns) comes back as its own
// negative info, and nothing is printed.
TYPED_TEST(HostStepsTest, ArgumentChecksComeFirst) {
    using T = TypeParam;
    basictest::DeviceArray<T> d(64);
    basictest::DeviceArray<Real<T>> s(8);
    T* p = d.get();
    const int z = isComplex<T> ? -10 : -11;
    const long long before = bytesUp() + bytesDown();
    struct Case {
        const char* what;
        std::function<void()> call;
        int info;
    };
    const std::vector<Case> cases = {
        {"hseqr job", [&] { deviceHseqr<T>('X', 'N', 3, 1, 3, p, 3, p, p, p, 1); }, -1},
        {"hseqr compz", [&] { deviceHseqr<T>('E', 'X', 3, 1, 3, p, 3, p, p, p, 1); }, -2},
        {"hseqr n", [&] { deviceHseqr<T>('E', 'N', -1, 1, 0, p, 1, p, p, p, 1); }, -3},
        {"hseqr ilo", [&] { deviceHseqr<T>('E', 'N', 3, 0, 3, p, 3, p, p, p, 1); }, -4},
        {"hseqr ihi", [&] { deviceHseqr<T>('E', 'N', 3, 2, 4, p, 3, p, p, p, 1); }, -5},
        {"hseqr ldh", [&] { deviceHseqr<T>('E', 'N', 3, 1, 3, p, 2, p, p, p, 1); }, -7},
        {"hseqr ldz", [&] { deviceHseqr<T>('S', 'V', 3, 1, 3, p, 3, p, p, p, 2); }, z},
        {"hseqr ldz 0", [&] { deviceHseqr<T>('S', 'N', 3, 1, 3, p, 3, p, p, p, 0); }, z},
        {"hseqr null H", [&] { deviceHseqr<T>('S', 'N', 3, 1, 3, nullptr, 3, p, p, p, 1); }, -6},
        {"trevc side", [&] { int m; vexa::trevc<T>('X', 'A', nullptr, 3, p, 3, p, 3, p, 3, 3, &m); }, -1},
        {"trevc howmny", [&] { int m; vexa::trevc<T>('R', 'X', nullptr, 3, p, 3, p, 3, p, 3, 3, &m); }, -2},
        {"trevc n", [&] { int m; vexa::trevc<T>('R', 'A', nullptr, -2, p, 3, p, 3, p, 3, 3, &m); }, -4},
        {"trevc ldt", [&] { int m; vexa::trevc<T>('R', 'A', nullptr, 3, p, 2, p, 3, p, 3, 3, &m); }, -6},
        {"trevc ldvl", [&] { int m; vexa::trevc<T>('L', 'A', nullptr, 3, p, 3, p, 2, p, 3, 3, &m); }, -8},
        {"trevc ldvr", [&] { int m; vexa::trevc<T>('B', 'A', nullptr, 3, p, 3, p, 3, p, 1, 3, &m); }, -10},
        {"trevc mm", [&] { int m; vexa::trevc<T>('R', 'A', nullptr, 3, p, 3, p, 1, p, 3, 2, &m); }, -11},
        {"trevc negative mm", [&] { int m; vexa::trevc<T>('R', 'S', nullptr, 3, p, 3, p, 1, p, 3, -1, &m); }, -11},
        {"gebak job", [&] { vexa::gebak<T>('X', 'L', 3, 1, 3, s.get(), 3, p, 3); }, -1},
        {"gebak side", [&] { vexa::gebak<T>('B', 'X', 3, 1, 3, s.get(), 3, p, 3); }, -2},
        {"gebak n", [&] { vexa::gebak<T>('B', 'L', -1, 1, 0, s.get(), 3, p, 3); }, -3},
        {"gebak ilo", [&] { vexa::gebak<T>('B', 'L', 3, 4, 3, s.get(), 3, p, 3); }, -4},
        {"gebak ihi", [&] { vexa::gebak<T>('B', 'L', 3, 2, 1, s.get(), 3, p, 3); }, -5},
        {"gebak m", [&] { vexa::gebak<T>('B', 'L', 3, 1, 3, s.get(), -1, p, 3); }, -7},
        {"gebak ldv", [&] { vexa::gebak<T>('B', 'L', 3, 1, 3, s.get(), 3, p, 2); }, -9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectArgumentCheck(statusOf(c.call), c.info);
    }
    EXPECT_EQ(bytesUp() + bytesDown(), before) << "a refused call copies nothing";

    // howmny 'S' with more selected columns than mm: the host routine's own -11,
    // reported as an argument error without a word on the console
    const int n = 4;
    Matrix<T> schur = hessenberg<T>(n, n, 2);
    for (int j = 0; j < n; ++j)
        for (int i = j + 1; i < n; ++i) schur(i, j) = T(0);
    DeviceMatrix<T> dT(schur);
    std::vector<int> select(n, 1);
    int m = 0;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const auto got = statusOf([&] { vexa::trevc<T>('R', 'S', select.data(), n, dT.data(), n, p, 1, p, n, 2, &m); });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    expectArgumentCheck(got, -11);
}

// n = 0: nothing referenced is copied; V and the eigenvector arrays of zero columns
// are not copied either.
TYPED_TEST(HostStepsTest, EmptyProblems) {
    using T = TypeParam;
    const long long before = bytesUp() + bytesDown();
    int m = -1;
    EXPECT_EQ(statusOf([&] { deviceHseqr<T>('S', 'I', 0, 1, 0, nullptr, 1, nullptr, nullptr, nullptr, 1); }).status,
              vexaNoError);
    EXPECT_EQ(statusOf([&] { vexa::trevc<T>('B', 'A', nullptr, 0, nullptr, 1, nullptr, 1, nullptr, 1, 0, &m); })
                  .status,
              vexaNoError);
    EXPECT_EQ(m, 0);
    EXPECT_EQ(statusOf([&] { vexa::gebak<T>('B', 'L', 0, 1, 0, nullptr, 5, nullptr, 1); }).status, vexaNoError);
    EXPECT_EQ(bytesUp() + bytesDown(), before);
}

}  // namespace
}  // namespace evtest
