// The reflector, application-of-Q, QR-family and generation-of-Q wrappers against
// their host routines, for the four element types. trans of LARFB and the ORM family
// reaches the host routine through blasTrans (complex 'T' applies Q^H, real 'C' Q^T).
#include <gtest/gtest.h>

#include "HostTestSupport.h"
#include "hostlapack/HostQrFamily.h"
#include "hostlapack/HostReflector.h"

namespace hostlapack_test {
namespace {

namespace expected {
// Compares wrappers for reflectors and Q factors with direct calls to the host symbols, as pairs
// of lambdas over one Operands record. The first test covers building and applying reflectors over
// the combinations of side and trans; the second covers the four factorisations and the generation
// of Q from tables of function pointers. Wrappers receive the caller's trans letter, while host
// calls receive the letter from rewritten. Where a wrapper has no work argument, the host lambda
// clears work again so that scratch does not count as a result.
VEXA_EXPECT_ROUTINE(larfg, slarfg_, dlarfg_, clarfg_, zlarfg_)
VEXA_EXPECT_ROUTINE(larf, slarf_, dlarf_, clarf_, zlarf_)
VEXA_EXPECT_ROUTINE(larfx, slarfx_, dlarfx_, clarfx_, zlarfx_)
VEXA_EXPECT_ROUTINE(larft, slarft_, dlarft_, clarft_, zlarft_)
VEXA_EXPECT_ROUTINE(larfb, slarfb_, dlarfb_, clarfb_, zlarfb_)
VEXA_EXPECT_ROUTINE(ormqr, sormqr_, dormqr_, cunmqr_, zunmqr_)
VEXA_EXPECT_ROUTINE(ormlq, sormlq_, dormlq_, cunmlq_, zunmlq_)
VEXA_EXPECT_ROUTINE(ormql, sormql_, dormql_, cunmql_, zunmql_)
VEXA_EXPECT_ROUTINE(ormrq, sormrq_, dormrq_, cunmrq_, zunmrq_)
VEXA_EXPECT_ROUTINE(ormtr, sormtr_, dormtr_, cunmtr_, zunmtr_)
VEXA_EXPECT_ROUTINE(geqrf, sgeqrf_, dgeqrf_, cgeqrf_, zgeqrf_)
VEXA_EXPECT_ROUTINE(gerqf, sgerqf_, dgerqf_, cgerqf_, zgerqf_)
VEXA_EXPECT_ROUTINE(geqlf, sgeqlf_, dgeqlf_, cgeqlf_, zgeqlf_)
VEXA_EXPECT_ROUTINE(gelqf, sgelqf_, dgelqf_, cgelqf_, zgelqf_)
VEXA_EXPECT_ROUTINE(orgqr, sorgqr_, dorgqr_, cungqr_, zungqr_)
VEXA_EXPECT_ROUTINE(orglq, sorglq_, dorglq_, cunglq_, zunglq_)
VEXA_EXPECT_ROUTINE(orgql, sorgql_, dorgql_, cungql_, zungql_)
VEXA_EXPECT_ROUTINE(orgrq, sorgrq_, dorgrq_, cungrq_, zungrq_)
}  // namespace expected

template <class T>
class HostOrthogonalTest : public ::testing::Test {};
TYPED_TEST_SUITE(HostOrthogonalTest, ElementTypes);

TYPED_TEST(HostOrthogonalTest, ReflectorsAndApplicationOfQMatchTheHostRoutines) {
    using T = TypeParam;
    using Ops = Operands<T>;
    const Tag<T> tag;
    constexpr std::size_t L = kLetter;
    // m and n differ, so the order of Q depends on the side: 6 from the left, 5 from the right. An
    // exchange of the two dimensions therefore shows.
    static constexpr int m = 6, n = 5, k = 3, ld = 8;
    Ops start;
    // a, tau and b are independent random values, not the output of a factorisation, so the Q they
    // describe is not unitary. The routines that apply it just evaluate their formulas, and equal
    // input on both sides is enough for a comparison.
    start.a = randomVector<T>(ld * ld, 61);   // reflectors (columns or rows)
    start.tau = randomVector<T>(ld, 62);
    start.b = randomVector<T>(ld * ld, 63);   // triangular factor
    start.c = randomVector<T>(ld * ld, 64);   // the matrix Q is applied to
    start.x = randomVector<T>(ld, 65);
    start.work.assign(kWork, T{});
    // scalar is the leading element alpha that larfg replaces by beta. It is a field of its own
    // because larfg also writes tau[0], and the two outputs must not share storage.
    start.scalar = start.tau[0];

    std::vector<Case<T>> cases;
    // The order m = 6 counts alpha, so the routine uses m - 1 = 5 elements of x.
    cases.push_back({"larfg", [](Ops& o) { vexa::hostLarfg<T>(m, &o.scalar, o.x.data(), 1, &o.tau[0]); },
                     [=](Ops& o) {
                         int mm = m, one = 1;
                         expected::larfg(tag, &mm, &o.scalar, o.x.data(), &one, &o.tau[0]);
                     }});
    for (const char side : {'L', 'R'}) {
        const std::string s(1, side);
        cases.push_back({"larf " + s,
                         [=](Ops& o) {
                             // The reflector vector x has m = 6 elements from the left and n = 5
                             // from the right. work is an argument of the wrapper too, so both
                             // sides are given the same field and it is not reset after the host
                             // call.
                             vexa::hostLarf<T>(side, m, n, o.x.data(), 1, o.tau[1], o.c.data(), ld, o.work.data());
                         },
                         [=](Ops& o) {
                             int mm = m, nn = n, one = 1, lld = ld;
                             expected::larf(tag, &side, &mm, &nn, o.x.data(), &one, &o.tau[1], o.c.data(), &lld,
                                            o.work.data(), L);
                         }});
        // larfx has no increment argument, since its vector is contiguous. It uses unrolled code
        // for orders up to 10, so with orders 6 and 5 the work array is not referenced.
        cases.push_back({"larfx " + s,
                         [=](Ops& o) {
                             vexa::hostLarfx<T>(side, m, n, o.x.data(), o.tau[1], o.c.data(), ld, o.work.data());
                         },
                         [=](Ops& o) {
                             int mm = m, nn = n, lld = ld;
                             expected::larfx(tag, &side, &mm, &nn, o.x.data(), &o.tau[1], o.c.data(), &lld,
                                             o.work.data(), L);
                         }});
    }
    // direct first, then storev. The k = 3 reflectors of order 6 lie in a 6 x 3 block for 'C' and
    // a 3 x 6 block for 'R', and ld = 8 covers both. The triangular factor in b is upper for 'F'
    // and lower for 'B'.
    for (const char* ds : {"FC", "FR", "BC", "BR"}) {
        const char direct = ds[0], storev = ds[1];
        cases.push_back({std::string("larft ") + ds,
                         [=](Ops& o) {
                             vexa::hostLarft<T>(direct, storev, m, k, o.a.data(), ld, o.tau.data(), o.b.data(), ld);
                         },
                         [=](Ops& o) {
                             int mm = m, kk = k, lld = ld;
                             expected::larft(tag, &direct, &storev, &mm, &kk, o.a.data(), &lld, o.tau.data(),
                                             o.b.data(), &lld, L, L);
                         }});
    }
    // All three letters go to the wrappers for each element type, although a host ORM routine
    // accepts only 'N' and 'T' for real types, and 'N' and 'C' for complex ones.
    for (const char trans : {'N', 'T', 'C'}) {
        for (const char side : {'L', 'R'}) {
            const std::string st = std::string(1, side) + trans;
            const int nq = side == 'L' ? m : n;
            cases.push_back({"larfb " + st,
                             [=](Ops& o) {
                                 vexa::hostLarfb<T>(side, trans, 'F', 'C', m, n, k, o.a.data(), ld, o.b.data(), ld,
                                                    o.c.data(), ld);
                             },
                             [=](Ops& o) {
                                 const char t = rewritten<T>(trans);
                                 // larfb wants a workspace of ldwork rows and k columns. Dividing
                                 // kWork by k rounds down, so ldwork * k never exceeds the size of
                                 // work.
                                 int mm = m, nn = n, kk = k, lld = ld, ldwork = kWork / k;
                                 expected::larfb(tag, &side, &t, "F", "C", &mm, &nn, &kk, o.a.data(), &lld,
                                                 o.b.data(), &lld, o.c.data(), &lld, o.work.data(), &ldwork, L, L,
                                                 L, L);
                                 o.work.assign(kWork, T{});
                             }});
            // ORM family: reflectors in the columns (QR, QL) or rows (LQ, RQ) of a.
            using Orm = void (*)(char, char, int, int, int, const T*, int, const T*, T*, int);
            // The wrappers share one signature and fit in a function pointer. The host routines
            // are overload sets chosen by the tag, so the row carries a number instead, and the
            // host lambda picks the routine by it. Even numbers mean reflectors in columns, odd
            // ones reflectors in rows; lda below depends on that parity.
            struct OrmRow {
                const char* name;
                Orm wrapper;
                int which;
            };
            for (const OrmRow row : {OrmRow{"ormqr ", vexa::hostOrmqr<T>, 0}, OrmRow{"ormlq ", vexa::hostOrmlq<T>, 1},
                                     OrmRow{"ormql ", vexa::hostOrmql<T>, 2}, OrmRow{"ormrq ", vexa::hostOrmrq<T>, 3}}) {
                // Reflectors stored in rows form a k-row matrix, so the odd rows use the smallest
                // legal leading dimension, k = 3. The column-stored ones need at least 6 or 5 rows
                // and use ld.
                const int lda = row.which % 2 == 0 ? ld : k;
                cases.push_back({row.name + st,
                                 [=](Ops& o) {
                                     // row is captured by value, so the stored lambda keeps its
                                     // own copy after the loop variable is gone.
                                     row.wrapper(side, trans, m, n, k, o.a.data(), lda, o.tau.data(), o.c.data(), ld);
                                 },
                                 [=](Ops& o) {
                                     const char t = rewritten<T>(trans);
                                     int mm = m, nn = n, kk = k, la = lda, lc = ld, lwork = kWork, info = 0;
                                     // Writes the common argument list once for the four routines.
                                     // An overload set cannot be passed as an argument, so each
                                     // routine comes wrapped in a generic lambda. That lambda
                                     // takes its parameters by value, but they are the tag,
                                     // pointers and lengths, so the routine still works on the
                                     // operands themselves.
                                     const auto args = [&](auto routine) {
                                         routine(tag, &side, &t, &mm, &nn, &kk, o.a.data(), &la, o.tau.data(),
                                                 o.c.data(), &lc, o.work.data(), &lwork, &info, L, L);
                                     };
                                     if (row.which == 0) args([](auto... a) { expected::ormqr(a...); });
                                     if (row.which == 1) args([](auto... a) { expected::ormlq(a...); });
                                     if (row.which == 2) args([](auto... a) { expected::ormql(a...); });
                                     if (row.which == 3) args([](auto... a) { expected::ormrq(a...); });
                                     // Stops a case in which the host call itself was rejected,
                                     // since its untouched operands would be no reference.
                                     // ASSERT_EQ returns from this lambda only, not from the test
                                     // body.
                                     ASSERT_EQ(info, 0) << row.name << st;
                                     o.work.assign(kWork, T{});
                                 }});
            }
            (void)nq;
            // There is no reflector count to pass: Q comes from a tridiagonal reduction and has
            // one reflector fewer than its order, so 5 from the left and 4 from the right.
            cases.push_back({"ormtr " + st,
                             [=](Ops& o) {
                                 vexa::hostOrmtr<T>(side, 'U', trans, m, n, o.a.data(), ld, o.tau.data(), o.c.data(),
                                                    ld);
                             },
                             [=](Ops& o) {
                                 const char t = rewritten<T>(trans);
                                 int mm = m, nn = n, lld = ld, lwork = kWork, info = 0;
                                 expected::ormtr(tag, &side, "U", &t, &mm, &nn, o.a.data(), &lld, o.tau.data(),
                                                 o.c.data(), &lld, o.work.data(), &lwork, &info, L, L, L);
                                 ASSERT_EQ(info, 0) << "ormtr " << st;
                                 o.work.assign(kWork, T{});
                             }});
        }
    }
    runCases(start, cases);
}

TYPED_TEST(HostOrthogonalTest, FactorisationsAndGenerationOfQMatchTheHostRoutines) {
    using T = TypeParam;
    using Ops = Operands<T>;
    const Tag<T> tag;
    static constexpr int ld = 8;
    Ops start;
    // The factor cases overwrite a and tau with their results. The generate cases read the same
    // two fields as reflectors and scalars, and random values serve there because only agreement
    // between the two calls is tested.
    start.a = randomVector<T>(ld * ld, 71);
    start.tau = randomVector<T>(ld, 72);
    start.work.assign(kWork, T{});

    std::vector<Case<T>> cases;
    using Factor = void (*)(int, int, T*, int, T*);
    using Generate = void (*)(int, int, int, T*, int, const T*);
    // Pairs the factorisation with the generation routine of the same family. which selects the
    // host counterpart of both, and its parity also decides the shape used for generation, so a
    // new row has to keep even for column storage and odd for row storage.
    struct Row {
        const char* name;
        Factor factor;
        Generate generate;
        int which;
    };
    const Row rows[] = {{"qr", vexa::hostGeqrf<T>, vexa::hostOrgqr<T>, 0},
                        {"lq", vexa::hostGelqf<T>, vexa::hostOrglq<T>, 1},
                        {"ql", vexa::hostGeqlf<T>, vexa::hostOrgql<T>, 2},
                        {"rq", vexa::hostGerqf<T>, vexa::hostOrgrq<T>, 3}};
    struct Shape {
        int m, n;
    };
    for (const Row& row : rows) {
        // One tall shape, one wide and one empty. They give min(m, n) = 4, 3 and 0 reflectors;
        // with 0 x 3 there is nothing to factor, and the host call must still report info 0.
        for (const Shape shape : {Shape{6, 4}, Shape{3, 5}, Shape{0, 3}}) {
            const int m = shape.m, n = shape.n;
            const std::string name = std::string(row.name) + " " + std::to_string(m) + "x" + std::to_string(n);
            cases.push_back({"factor " + name, [=](Ops& o) { row.factor(m, n, o.a.data(), ld, o.tau.data()); },
                             [=](Ops& o) {
                                 int mm = m, nn = n, lld = ld, lwork = kWork, info = 0;
                                 T* a = o.a.data();
                                 T* tau = o.tau.data();
                                 T* work = o.work.data();
                                 // The numbers follow the rows table, qr, lq, ql, rq, so exactly
                                 // one of the four calls runs.
                                 if (row.which == 0) expected::geqrf(tag, &mm, &nn, a, &lld, tau, work, &lwork, &info);
                                 if (row.which == 1) expected::gelqf(tag, &mm, &nn, a, &lld, tau, work, &lwork, &info);
                                 if (row.which == 2) expected::geqlf(tag, &mm, &nn, a, &lld, tau, work, &lwork, &info);
                                 if (row.which == 3) expected::gerqf(tag, &mm, &nn, a, &lld, tau, work, &lwork, &info);
                                 ASSERT_EQ(info, 0) << name;
                                 o.work.assign(kWork, T{});
                             }});
        }
        // Generation: Q with orthonormal columns (QR, QL: m >= n >= k) or rows (LQ, RQ:
        // n >= m >= k) from k = 2 reflectors.
        const bool columns = row.which % 2 == 0;
        // Even rows generate a 6 x 4 matrix and odd rows a 4 x 6 one. k = 2 is smaller than 4, so
        // the routines must also fill the part of Q that has no stored reflector, starting from
        // columns or rows of the unit matrix.
        const int m = columns ? 6 : 4, n = columns ? 4 : 6, k = 2;
        cases.push_back({std::string("generate ") + row.name,
                         [=](Ops& o) { row.generate(m, n, k, o.a.data(), ld, o.tau.data()); },
                         [=](Ops& o) {
                             int mm = m, nn = n, kk = k, lld = ld, lwork = kWork, info = 0;
                             T* a = o.a.data();
                             T* tau = o.tau.data();
                             T* work = o.work.data();
                             // The numbering is that of the factor cases. Unlike there, a is both
                             // input and output: the reflectors in it are replaced by the
                             // generated matrix, while tau is only read.
                             if (row.which == 0) expected::orgqr(tag, &mm, &nn, &kk, a, &lld, tau, work, &lwork, &info);
                             if (row.which == 1) expected::orglq(tag, &mm, &nn, &kk, a, &lld, tau, work, &lwork, &info);
                             if (row.which == 2) expected::orgql(tag, &mm, &nn, &kk, a, &lld, tau, work, &lwork, &info);
                             if (row.which == 3) expected::orgrq(tag, &mm, &nn, &kk, a, &lld, tau, work, &lwork, &info);
                             ASSERT_EQ(info, 0) << row.name;
                             o.work.assign(kWork, T{});
                         }});
    }
    runCases(start, cases);
}

}  // namespace
}  // namespace hostlapack_test
