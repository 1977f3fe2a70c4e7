// The small auxiliary wrappers against their host routines: all four types where the
// bridge offers them, the real-only ones for float and double.
#include "hostlapack/HostAuxiliary.h"

#include <gtest/gtest.h>

#include "HostTestSupport.h"

namespace hostlapack_test {
namespace {

namespace expected {
// The symbols stand in the order float, double, complex float, complex double, and the tag passed
// first at each call selects among them.
VEXA_EXPECT_ROUTINE(lacpy, slacpy_, dlacpy_, clacpy_, zlacpy_)
VEXA_EXPECT_ROUTINE(lascl, slascl_, dlascl_, clascl_, zlascl_)
VEXA_EXPECT_ROUTINE(laev2, slaev2_, dlaev2_, claev2_, zlaev2_)
// LASQ1 works on the real arrays of the precision, also for the complex types.
VEXA_EXPECT_ROUTINE(lasq1, slasq1_, dlasq1_, slasq1_, dlasq1_)
VEXA_EXPECT_REAL_ROUTINE(lasrt, slasrt_, dlasrt_)
VEXA_EXPECT_REAL_ROUTINE(lanst, slanst_, dlanst_)
VEXA_EXPECT_REAL_ROUTINE(lapy2, slapy2_, dlapy2_)
VEXA_EXPECT_REAL_ROUTINE(lae2, slae2_, dlae2_)
VEXA_EXPECT_REAL_ROUTINE(lasv2, slasv2_, dlasv2_)
VEXA_EXPECT_REAL_ROUTINE(las2, slas2_, dlas2_)
VEXA_EXPECT_REAL_ROUTINE(lartg, slartg_, dlartg_)
VEXA_EXPECT_REAL_ROUTINE(sterf, ssterf_, dsterf_)
}  // namespace expected

template <class T>
class HostAuxiliaryTest : public ::testing::Test {};
TYPED_TEST_SUITE(HostAuxiliaryTest, ElementTypes);

TYPED_TEST(HostAuxiliaryTest, WrappersMatchTheirHostRoutines) {
    using T = TypeParam;
    using R = RealOf<T>;
    using Ops = Operands<T>;
    const Tag<T> tag;
    // Fortran character arguments carry a hidden length, passed after all the ordinary arguments,
    // so L appears once for each letter a routine takes.
    constexpr std::size_t L = kLetter;
    // ld is larger than m, so each column of a and b ends in two elements that do not belong to
    // the matrix. The constants are static so that lambdas with an empty capture list can name
    // them as well.
    static constexpr int n = 6, m = 5, ld = 7;
    Ops start;
    start.a = randomVector<T>(ld * n, 41);
    start.b = randomVector<T>(ld * n, 42);
    start.d = randomVector<R>(n, 43);
    start.e = randomVector<R>(n, 44);
    start.x = randomVector<T>(3, 45);
    // Output slots for the scalar routines; four are enough for all but LASV2.
    start.rs.assign(4, R(0));

    std::vector<Case<T>> cases;
    // 'G' is neither of the two triangle letters, and LACPY then copies the full m x n matrix.
    for (const char uplo : {'U', 'L', 'G'}) {
        cases.push_back({std::string("lacpy ") + uplo,
                         [=](Ops& o) { vexa::hostLacpy<T>(uplo, m, n, o.a.data(), ld, o.b.data(), ld); },
                         [=](Ops& o) {
                             // Fortran takes its arguments by address, so the constants are first
                             // copied into local variables.
                             int mm = m, nn = n, lld = ld;
                             expected::lacpy(tag, &uplo, &mm, &nn, o.a.data(), &lld, o.b.data(), &lld, L);
                         }});
    }
    cases.push_back({"lascl",
                     [](Ops& o) { vexa::hostLascl<T>('G', 0, 0, R(3), R(-7), m, n, o.a.data(), ld); },
                     [=](Ops& o) {
                         int zero = 0, mm = m, nn = n, lld = ld, info = 0;
                         const R from = 3, to = -7;
                         expected::lascl(tag, "G", &zero, &zero, &from, &to, &mm, &nn, o.a.data(), &lld, &info, L);
                     }});
    cases.push_back({"laev2",
                     [](Ops& o) {
                         // LAEV2 diagonalizes the Hermitian 2 x 2 matrix with diagonal x[0], x[2]
                         // and off-diagonal x[1]. A Hermitian diagonal is real, so the imaginary
                         // parts are dropped on both sides. The eigenvalues and the cosine are
                         // real and go to rs, while the sine has type T and goes to scalar.
                         vexa::hostLaev2<T>(T(vexa::realPart(o.x[0])), o.x[1], T(vexa::realPart(o.x[2])), &o.rs[0],
                                            &o.rs[1], &o.rs[2], &o.scalar);
                     },
                     [=](Ops& o) {
                         const T a(vexa::realPart(o.x[0])), c(vexa::realPart(o.x[2]));
                         expected::laev2(tag, &a, &o.x[1], &c, &o.rs[0], &o.rs[1], &o.rs[2], &o.scalar);
                     }});
    cases.push_back({"lasq1",
                     [](Ops& o) { vexa::hostLasq1<T>(n, o.d.data(), o.e.data()); },
                     [=](Ops& o) {
                         // LASQ1 requires 4 n reals of workspace, 24 here. The wrapper takes no
                         // workspace argument, so only the reference has to provide it.
                         std::vector<R> work(4 * n);
                         int nn = n, info = 0;
                         expected::lasq1(tag, &nn, o.d.data(), o.e.data(), work.data(), &info);
                     }});
    if constexpr (!vexa::isComplex<T>) {
        // 'I' sorts increasingly and 'D' decreasingly.
        for (const char id : {'I', 'D'})
            cases.push_back({std::string("lasrt ") + id, [=](Ops& o) { vexa::hostLasrt<T>(id, n, o.d.data()); },
                             [=](Ops& o) {
                                 int nn = n, info = 0;
                                 expected::lasrt(tag, &id, &nn, o.d.data(), &info, L);
                             }});
        // Largest absolute element, one norm, infinity norm and Frobenius norm. The tridiagonal
        // matrix is symmetric, so '1' and 'I' describe the same value.
        for (const char norm : {'M', '1', 'I', 'F'})
            cases.push_back({std::string("lanst ") + norm,
                             [=](Ops& o) { o.real = vexa::hostLanst<T>(norm, n, o.d.data(), o.e.data()); },
                             [=](Ops& o) {
                                 int nn = n;
                                 o.real = expected::lanst(tag, &norm, &nn, o.d.data(), o.e.data(), L);
                             }});
        // From here on the 2 x 2 and scalar routines read the leading elements of d as separate
        // numbers, not as a vector.
        cases.push_back({"lapy2", [](Ops& o) { o.real = vexa::hostLapy2<T>(o.d[0], o.d[1]); },
                         [=](Ops& o) { o.real = expected::lapy2(tag, &o.d[0], &o.d[1]); }});
        cases.push_back({"lae2", [](Ops& o) { vexa::hostLae2<T>(o.d[0], o.d[1], o.d[2], &o.rs[0], &o.rs[1]); },
                         [=](Ops& o) { expected::lae2(tag, &o.d[0], &o.d[1], &o.d[2], &o.rs[0], &o.rs[1]); }});
        cases.push_back({"las2", [](Ops& o) { vexa::hostLas2<T>(o.d[0], o.d[1], o.d[2], &o.rs[0], &o.rs[1]); },
                         [=](Ops& o) { expected::las2(tag, &o.d[0], &o.d[1], &o.d[2], &o.rs[0], &o.rs[1]); }});
        cases.push_back({"lartg", [](Ops& o) { vexa::hostLartg<T>(o.d[0], o.d[1], &o.rs[0], &o.rs[1], &o.real); },
                         [=](Ops& o) { expected::lartg(tag, &o.d[0], &o.d[1], &o.rs[0], &o.rs[1], &o.real); }});
        // LASV2 has six results: the two singular values and the right sine and cosine fill rs,
        // and the left sine and cosine overwrite e[0] and e[1].
        cases.push_back({"lasv2",
                         [](Ops& o) {
                             vexa::hostLasv2<T>(o.d[0], o.d[1], o.d[2], &o.rs[0], &o.rs[1], &o.rs[2], &o.rs[3],
                                                &o.e[0], &o.e[1]);
                         },
                         [=](Ops& o) {
                             expected::lasv2(tag, &o.d[0], &o.d[1], &o.d[2], &o.rs[0], &o.rs[1], &o.rs[2], &o.rs[3],
                                             &o.e[0], &o.e[1]);
                         }});
        // STERF replaces d with the eigenvalues in ascending order and destroys e.
        cases.push_back({"sterf", [](Ops& o) { vexa::hostSterf<T>(n, o.d.data(), o.e.data()); },
                         [=](Ops& o) {
                             int nn = n, info = 0;
                             expected::sterf(tag, &nn, o.d.data(), o.e.data(), &info);
                         }});
    }
    runCases(start, cases);
}

TYPED_TEST(HostAuxiliaryTest, InfoAndSmallValues) {
    using T = TypeParam;
    using R = RealOf<T>;
    std::vector<T> a = randomVector<T>(16, 51);
    std::vector<R> d = {R(1), R(-3)}, e = {R(2)};
    // A rejected argument gives status 10 and minus its position in the Fortran list: the type is
    // first, and cfrom is fourth after kl and ku, hence -4. A zero cfrom is illegal because LASCL
    // divides by it. An empty LASQ1 succeeds.
    runOutcomeCases({
        {"lascl type X", [&] { vexa::hostLascl<T>('X', 0, 0, R(1), R(2), 4, 4, a.data(), 4); }, {10, -1}},
        {"lascl cfrom 0", [&] { vexa::hostLascl<T>('G', 0, 0, R(0), R(2), 4, 4, a.data(), 4); }, {10, -4}},
        {"lasq1 n 0", [&] { vexa::hostLasq1<T>(0, d.data(), e.data()); }, {0, 0}},
    });
    if constexpr (!vexa::isComplex<T>) {
        runOutcomeCases({{"lasrt id X", [&] { vexa::hostLasrt<T>('X', 2, d.data()); }, {10, -1}},
                         {"sterf n < 0", [&] { vexa::hostSterf<T>(-1, d.data(), e.data()); }, {10, -1}}});
        EXPECT_EQ(vexa::hostLapy2<T>(3, 4), T(5));
        // The calls above were either rejected or empty, so d and e still hold their starting
        // values and the largest of |1|, |-3| and |2| is 3.
        EXPECT_EQ(vexa::hostLanst<T>('M', 2, d.data(), e.data()), T(3));
        // For n = 0 the norm is 0 even though d and e are not empty.
        EXPECT_EQ(vexa::hostLanst<T>('M', 0, d.data(), e.data()), T(0));
    }
}

}  // namespace
}  // namespace hostlapack_test
