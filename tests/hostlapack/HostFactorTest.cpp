// The host factorisation and triangular-inverse wrappers against their host routines,
// for the four element types, and the data errors they report.
#include "hostlapack/HostFactor.h"

#include <gtest/gtest.h>

#include "HostTestSupport.h"

namespace hostlapack_test {
namespace {

namespace expected {
VEXA_EXPECT_ROUTINE(getrf, sgetrf_, dgetrf_, cgetrf_, zgetrf_)
VEXA_EXPECT_ROUTINE(getf2, sgetf2_, dgetf2_, cgetf2_, zgetf2_)
VEXA_EXPECT_ROUTINE(potrf, spotrf_, dpotrf_, cpotrf_, zpotrf_)
VEXA_EXPECT_ROUTINE(potf2, spotf2_, dpotf2_, cpotf2_, zpotf2_)
VEXA_EXPECT_ROUTINE(pbtrf, spbtrf_, dpbtrf_, cpbtrf_, zpbtrf_)
VEXA_EXPECT_ROUTINE(gbtrf, sgbtrf_, dgbtrf_, cgbtrf_, zgbtrf_)
VEXA_EXPECT_ROUTINE(trtri, strtri_, dtrtri_, ctrtri_, ztrtri_)
}  // namespace expected

template <class T>
class HostFactorTest : public ::testing::Test {};
TYPED_TEST_SUITE(HostFactorTest, ElementTypes);

TYPED_TEST(HostFactorTest, WrappersMatchTheirHostRoutines) {
    using T = TypeParam;
    using Ops = Operands<T>;
    const Tag<T> tag;
    constexpr std::size_t L = kLetter;
    static constexpr int n = 6, m = 7, ld = 8;
    Ops start;
    start.a = randomVector<T>(ld * n, 21);                 // general m x n
    start.b = positiveDefinite<T>(n, 22);                  // n x n, ld n
    start.c = diagonallyShifted<T>(n, n, 4, 23);           // well-conditioned triangles
    start.ipiv.assign(n, 0);
    // Band storage of an n x n matrix: kl = 1, ku = 2; GBTRF needs 2 kl + ku + 1 rows.
    static constexpr int kl = 1, ku = 2, ldab = 2 * kl + ku + 1;
    start.x = randomVector<T>(ldab * n, 24);
    for (int j = 0; j < n; ++j) {
        for (int i = 0; i < kl; ++i) start.x[i + j * ldab] = T{};  // fill-in rows start empty
        start.x[kl + ku + j * ldab] += T(4);                      // the diagonal
    }
    // Positive definite band (kd = 1, upper): diagonal 4, superdiagonal from b's scale.
    start.y.assign(2 * n, T{});
    for (int j = 0; j < n; ++j) {
        start.y[1 + 2 * j] = T(4);
        if (j > 0) start.y[2 * j] = T(1);
    }

    std::vector<Case<T>> cases;
    cases.push_back({"getrf", [](Ops& o) { vexa::hostGetrf<T>(m, n, o.a.data(), ld, o.ipiv.data()); },
                     [=](Ops& o) {
                         int mm = m, nn = n, lld = ld, info = 0;
                         expected::getrf(tag, &mm, &nn, o.a.data(), &lld, o.ipiv.data(), &info);
                     }});
    cases.push_back({"getf2 wide", [](Ops& o) { vexa::hostGetf2<T>(n - 2, n, o.a.data(), ld, o.ipiv.data()); },
                     [=](Ops& o) {
                         int mm = n - 2, nn = n, lld = ld, info = 0;
                         expected::getf2(tag, &mm, &nn, o.a.data(), &lld, o.ipiv.data(), &info);
                     }});
    for (const char uplo : {'U', 'L'}) {
        const std::string u(1, uplo);
        cases.push_back({"potrf " + u, [=](Ops& o) { vexa::hostPotrf<T>(uplo, n, o.b.data(), n); },
                         [=](Ops& o) {
                             int nn = n, info = 0;
                             expected::potrf(tag, &uplo, &nn, o.b.data(), &nn, &info, L);
                         }});
        cases.push_back({"potf2 " + u, [=](Ops& o) { vexa::hostPotf2<T>(uplo, n, o.b.data(), n); },
                         [=](Ops& o) {
                             int nn = n, info = 0;
                             expected::potf2(tag, &uplo, &nn, o.b.data(), &nn, &info, L);
                         }});
        for (const char diag : {'N', 'U'}) {
            cases.push_back({"trtri " + u + diag, [=](Ops& o) { vexa::hostTrtri<T>(uplo, diag, n, o.c.data(), n); },
                             [=](Ops& o) {
                                 int nn = n, info = 0;
                                 expected::trtri(tag, &uplo, &diag, &nn, o.c.data(), &nn, &info, L, L);
                             }});
        }
    }
    cases.push_back({"pbtrf", [](Ops& o) { vexa::hostPbtrf<T>('U', n, 1, o.y.data(), 2); },
                     [=](Ops& o) {
                         int nn = n, kd = 1, two = 2, info = 0;
                         expected::pbtrf(tag, "U", &nn, &kd, o.y.data(), &two, &info, L);
                     }});
    cases.push_back({"gbtrf", [](Ops& o) { vexa::hostGbtrf<T>(n, n, kl, ku, o.x.data(), ldab, o.ipiv.data()); },
                     [=](Ops& o) {
                         int nn = n, l = kl, u = ku, ld2 = ldab, info = 0;
                         expected::gbtrf(tag, &nn, &nn, &l, &u, o.x.data(), &ld2, o.ipiv.data(), &info);
                     }});
    runCases(start, cases);
}

// A positive info is a data error (status 8) with that info, the factors being left as
// the host routine wrote them; a negative info is status 10 with that info.
TYPED_TEST(HostFactorTest, InfoBecomesTheStatus) {
    using T = TypeParam;
    static constexpr int n = 4;
    // Second column twice the first, in values whose elimination is exact: it vanishes
    // on and below the diagonal.
    std::vector<T> singular = randomVector<T>(n * n, 31);
    const int firstColumn[n] = {4, 2, 1, 3};
    for (int i = 0; i < n; ++i) {
        singular[i] = T(RealOf<T>(firstColumn[i]));
        singular[i + n] = T(RealOf<T>(2 * firstColumn[i]));
    }
    std::vector<T> singularCopy = singular;
    std::vector<int> ipiv(n), ipivHost(n);
    // Positive definite but for its third leading minor.
    std::vector<T> indefinite = positiveDefinite<T>(n, 32);
    indefinite[2 + 2 * n] = T(-100);
    // Zero diagonal element at position 2.
    std::vector<T> triangle = diagonallyShifted<T>(n, n, 4, 33);
    triangle[1 + 1 * n] = T{};
    std::vector<T> unitTriangle = triangle;
    runOutcomeCases({
        {"getrf zero pivot", [&] { vexa::hostGetrf<T>(n, n, singular.data(), n, ipiv.data()); }, {8, 2}},
        {"potrf minor 3", [&] { vexa::hostPotrf<T>('L', n, indefinite.data(), n); }, {8, 3}},
        {"trtri zero diagonal", [&] { vexa::hostTrtri<T>('U', 'N', n, triangle.data(), n); }, {8, 2}},
        {"trtri unit diagonal", [&] { vexa::hostTrtri<T>('U', 'U', n, unitTriangle.data(), n); }, {0, 0}},
        {"gbtrf ldab too small", [&] { vexa::hostGbtrf<T>(n, n, 1, 1, singular.data(), 2, ipiv.data()); }, {10, -6}},
        {"pbtrf kd < 0", [&] { vexa::hostPbtrf<T>('U', n, -1, singular.data(), 1); }, {10, -3}},
    });
    // The completed factorisation of the singular matrix is left in place.
    int nn = n, info = 0;
    expected::getrf(Tag<T>{}, &nn, &nn, singularCopy.data(), &nn, ipivHost.data(), &info);
    EXPECT_EQ(info, 2);
    EXPECT_EQ(ipiv, ipivHost);
}

}  // namespace
}  // namespace hostlapack_test
