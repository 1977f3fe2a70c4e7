// The reduction, eigenvalue and singular value wrappers against their host routines,
// for the four element types (complex types binding the Hermitian routines).
#include "hostlapack/HostEigen.h"

#include <gtest/gtest.h>

#include "HostTestSupport.h"

namespace hostlapack_test {
namespace {

namespace expected {
// Builds a table of cases that each hold a name, a call through a vexa wrapper and the matching
// direct call to the host symbol, both working on the same Operands record. The overloads in
// expected take a Tag first, which selects the s, d, c or z symbol. The host lambdas pass scratch
// space and info themselves, then put scratch fields back to their starting values so that only
// results can differ. Cases needing a structured matrix shape the operands in both lambdas before
// the call. A second test feeds illegal arguments and checks the status and info that come out.
VEXA_EXPECT_ROUTINE(gesvd, sgesvd_, dgesvd_, cgesvd_, zgesvd_)
VEXA_EXPECT_ROUTINE(gebd2, sgebd2_, dgebd2_, cgebd2_, zgebd2_)
VEXA_EXPECT_ROUTINE(gbbrd, sgbbrd_, dgbbrd_, cgbbrd_, zgbbrd_)
VEXA_EXPECT_ROUTINE(gehd2, sgehd2_, dgehd2_, cgehd2_, zgehd2_)
VEXA_EXPECT_ROUTINE(sytrd, ssytrd_, dsytrd_, chetrd_, zhetrd_)
VEXA_EXPECT_ROUTINE(sbtrd, ssbtrd_, dsbtrd_, chbtrd_, zhbtrd_)
VEXA_EXPECT_ROUTINE(hseqr, shseqr_, dhseqr_, chseqr_, zhseqr_)
VEXA_EXPECT_ROUTINE(trevc, strevc_, dtrevc_, ctrevc_, ztrevc_)
VEXA_EXPECT_ROUTINE(gebak, sgebak_, dgebak_, cgebak_, zgebak_)
VEXA_EXPECT_ROUTINE(stein, sstein_, dstein_, cstein_, zstein_)
VEXA_EXPECT_REAL_ROUTINE(sterf, ssterf_, dsterf_)
}  // namespace expected

// Holds no state: the operands are locals of each test body, so nothing carries over from one
// element type to the next.
template <class T>
class HostEigenTest : public ::testing::Test {};
TYPED_TEST_SUITE(HostEigenTest, ElementTypes);

TYPED_TEST(HostEigenTest, WrappersMatchTheirHostRoutines) {
    using T = TypeParam;
    using R = RealOf<T>;
    using Ops = Operands<T>;
    const Tag<T> tag;
    // Length of a one-letter character argument. The Fortran interface takes such lengths by value
    // after the ordinary arguments, one L per letter: gesvd has two job letters and ends in L, L,
    // while gbbrd has one and ends in L.
    constexpr std::size_t L = kLetter;
    constexpr bool complex = vexa::isComplex<T>;
    // ld is one more than n, so each column of a 5 x 5 matrix is followed by a padding element.
    // Passing n where ld belongs would address different elements from the second column on.
    static constexpr int n = 5, ld = 6;
    Ops start;
    start.a = randomVector<T>(ld * ld, 81);
    start.b = randomVector<T>(ld * ld, 82);
    start.c = randomVector<T>(ld * ld, 83);
    start.x = randomVector<T>(ld, 84);
    start.y = randomVector<T>(ld, 85);
    start.tau = randomVector<T>(ld, 86);
    start.d.assign(ld, R(0));
    start.e.assign(ld, R(0));
    start.s.assign(ld, R(0));
    // 30 reals. They are rwork for the complex gesvd, gbbrd and trevc calls, and in the stein case
    // they hold the eigenvalues from index 0 and a copy of the off-diagonal from index ld.
    start.rs.assign(5 * ld, R(0));
    start.work.assign(kWork, T{});
    start.ipiv.assign(2 * ld, 0);  // iblock, then ifail

    std::vector<Case<T>> cases;
    for (const int m : {n, n - 2}) {
        const int nn = m == n ? n - 2 : n;  // 5 x 3 and 3 x 5
        cases.push_back({"gesvd " + std::to_string(m) + "x" + std::to_string(nn),
                         [=](Ops& o) {
                             // Job 'A' twice asks for the full square factors: U goes to b and V^H
                             // to c. For 5 x 3 that is a 5 x 5 U and a 3 x 3 V^H, so ld = 6 is
                             // enough for both shapes.
                             vexa::hostGesvd<T>('A', 'A', m, nn, o.a.data(), ld, o.s.data(), o.b.data(), ld,
                                                o.c.data(), ld);
                         },
                         [=](Ops& o) {
                             // Fortran takes its arguments by address. The captured values are
                             // const inside the lambda, so they are copied into plain ints whose
                             // addresses can be passed.
                             int mm = m, n2 = nn, lld = ld, lwork = kWork, info = 0;
                             // The complex routine has an extra rwork argument before info. The
                             // choice has to be made at compile time, because the call with the
                             // wrong argument list would not compile for the type.
                             if constexpr (complex)
                                 expected::gesvd(tag, "A", "A", &mm, &n2, o.a.data(), &lld, o.s.data(), o.b.data(),
                                                 &lld, o.c.data(), &lld, o.work.data(), &lwork, o.rs.data(), &info,
                                                 L, L);
                             else
                                 expected::gesvd(tag, "A", "A", &mm, &n2, o.a.data(), &lld, o.s.data(), o.b.data(),
                                                 &lld, o.c.data(), &lld, o.work.data(), &lwork, &info, L, L);
                             // The wrapper is given neither work nor rs, so those fields keep
                             // their starting values on its side. Resetting them here removes the
                             // scratch the host routine left behind, which would otherwise be a
                             // difference that is not a result.
                             o.work.assign(kWork, T{});
                             o.rs.assign(5 * ld, R(0));
                         }});
        // Both shapes matter: 5 x 3 reduces to upper bidiagonal form and 3 x 5 to lower. Either
        // way there are 3 diagonal and 2 off-diagonal elements, with the scalars of the left
        // reflectors in tau and those of the right ones in x.
        cases.push_back({"gebd2 " + std::to_string(m),
                         [=](Ops& o) {
                             vexa::hostGebd2<T>(m, nn, o.a.data(), ld, o.d.data(), o.e.data(), o.tau.data(),
                                                o.x.data());
                         },
                         [=](Ops& o) {
                             int mm = m, n2 = nn, lld = ld, info = 0;
                             expected::gebd2(tag, &mm, &n2, o.a.data(), &lld, o.d.data(), o.e.data(), o.tau.data(),
                                             o.x.data(), o.work.data(), &info);
                             o.work.assign(kWork, T{});
                         }});
    }
    cases.push_back({"gbbrd",
                     [](Ops& o) {
                         // a is read as band storage here, with kl = ku = 1 and therefore kl + ku
                         // + 1 = 3 rows per column. The 0 is the column count of the optional
                         // matrix C, which is why C can be null with leading dimension 1. Q goes
                         // to b and P^H to c, both packed with leading dimension n.
                         vexa::hostGbbrd<T>('B', n, n, 0, 1, 1, o.a.data(), 3, o.d.data(), o.e.data(), o.b.data(), n,
                                            o.c.data(), n, nullptr, 1);
                     },
                     [=](Ops& o) {
                         int nn = n, zero = 0, one = 1, three = 3, info = 0;
                         if constexpr (complex)
                             expected::gbbrd(tag, "B", &nn, &nn, &zero, &one, &one, o.a.data(), &three, o.d.data(),
                                             o.e.data(), o.b.data(), &nn, o.c.data(), &nn, nullptr, &one,
                                             o.work.data(), o.rs.data(), &info, L);
                         else
                             expected::gbbrd(tag, "B", &nn, &nn, &zero, &one, &one, o.a.data(), &three, o.d.data(),
                                             o.e.data(), o.b.data(), &nn, o.c.data(), &nn, nullptr, &one,
                                             o.work.data(), &info, L);
                         o.work.assign(kWork, T{});
                         o.rs.assign(5 * ld, R(0));
                     }});
    // ilo = 1 and ihi = n reduce the whole matrix, which yields n - 1 = 4 reflector scalars in
    // tau.
    cases.push_back({"gehd2", [](Ops& o) { vexa::hostGehd2<T>(n, 1, n, o.a.data(), ld, o.tau.data()); },
                     [=](Ops& o) {
                         int nn = n, one = 1, lld = ld, info = 0;
                         expected::gehd2(tag, &nn, &one, &nn, o.a.data(), &lld, o.tau.data(), o.work.data(), &info);
                         o.work.assign(kWork, T{});
                     }});
    // a is random and not symmetric, but the routine reads only the triangle that uplo names. The
    // two cases therefore reduce two different matrices.
    for (const char uplo : {'U', 'L'}) {
        cases.push_back({std::string("sytrd ") + uplo,
                         [=](Ops& o) {
                             vexa::hostSytrd<T>(uplo, n, o.a.data(), ld, o.d.data(), o.e.data(), o.tau.data());
                         },
                         [=](Ops& o) {
                             int nn = n, lld = ld, lwork = kWork, info = 0;
                             expected::sytrd(tag, &uplo, &nn, o.a.data(), &lld, o.d.data(), o.e.data(), o.tau.data(),
                                             o.work.data(), &lwork, &info, L);
                             o.work.assign(kWork, T{});
                         }});
    }
    // 'N' computes no Q and leaves b alone. 'U' multiplies the matrix already in b by Q, so the
    // random contents of b are an input to that case, not just space for the result.
    for (const char vect : {'N', 'U'}) {
        cases.push_back({std::string("sbtrd ") + vect,
                         [=](Ops& o) {
                             // Upper band storage with kd = 2 needs kd + 1 = 3 rows per column,
                             // hence the leading dimension 3 on a.
                             vexa::hostSbtrd<T>(vect, 'U', n, 2, o.a.data(), 3, o.d.data(), o.e.data(), o.b.data(), n);
                         },
                         [=](Ops& o) {
                             int nn = n, kd = 2, three = 3, info = 0;
                             expected::sbtrd(tag, &vect, "U", &nn, &kd, o.a.data(), &three, o.d.data(), o.e.data(),
                                             o.b.data(), &nn, o.work.data(), &info, L, L);
                             o.work.assign(kWork, T{});
                         }});
    }
    // Hessenberg QR on the upper Hessenberg part of a.
    const auto hessenberg = [](Ops& o) {
        // Clears everything below the first subdiagonal: rows 2 to 4 of column 0, rows 3 and 4 of
        // column 1, row 4 of column 2. It is applied inside both lambdas and not to start.a,
        // because start is shared with cases that want a full matrix.
        for (int j = 0; j < n; ++j)
            for (int i = j + 2; i < n; ++i) o.a[i + j * ld] = T{};
    };
    // The first letter is job, the second compz. "EN" computes eigenvalues only and does not use
    // b; "SI" computes the Schur form in a and starts Z from the identity, so the old contents of
    // b do not matter.
    for (const char* jc : {"EN", "SI"}) {
        const char job = jc[0], compz = jc[1];
        cases.push_back({std::string("hseqr ") + jc,
                         [=](Ops& o) {
                             hessenberg(o);
                             // Complex eigenvalues fit in one array, x. The real routine returns
                             // them as separate real and imaginary parts in x and y, so the
                             // wrapper has one parameter more for real types.
                             if constexpr (complex)
                                 vexa::hostHseqr<T>(job, compz, n, 1, n, o.a.data(), ld, o.x.data(), o.b.data(), ld);
                             else
                                 vexa::hostHseqr<T>(job, compz, n, 1, n, o.a.data(), ld, o.x.data(), o.y.data(),
                                                    o.b.data(), ld);
                         },
                         [=](Ops& o) {
                             hessenberg(o);
                             int nn = n, one = 1, lld = ld, lwork = kWork, info = 0;
                             if constexpr (complex)
                                 expected::hseqr(tag, &job, &compz, &nn, &one, &nn, o.a.data(), &lld, o.x.data(),
                                                 o.b.data(), &lld, o.work.data(), &lwork, &info, L, L);
                             else
                                 expected::hseqr(tag, &job, &compz, &nn, &one, &nn, o.a.data(), &lld, o.x.data(),
                                                 o.y.data(), o.b.data(), &lld, o.work.data(), &lwork, &info, L, L);
                             o.work.assign(kWork, T{});
                         }});
    }
    // Eigenvectors of an upper triangular matrix (a valid Schur form for every type).
    const auto triangular = [](Ops& o) {
        // A real Schur form may have 2 x 2 diagonal blocks for complex pairs. Clearing the whole
        // part below the diagonal leaves 1 x 1 blocks only, so the same setup serves real and
        // complex types.
        for (int j = 0; j < n; ++j)
            for (int i = j + 1; i < n; ++i) o.a[i + j * ld] = T{};
    };
    cases.push_back({"trevc",
                     [=](Ops& o) {
                         triangular(o);
                         // With 'R' only right eigenvectors are computed, so the left array is
                         // null with leading dimension 1; with 'A' the select array is not
                         // referenced and is null too. The vectors go to c, which offers n
                         // columns, and the number of columns used is returned in o.integer.
                         vexa::hostTrevc<T>('R', 'A', nullptr, n, o.a.data(), ld, nullptr, 1, o.c.data(), ld, n,
                                            &o.integer);
                     },
                     [=](Ops& o) {
                         triangular(o);
                         int nn = n, one = 1, lld = ld, info = 0;
                         if constexpr (complex)
                             expected::trevc(tag, "R", "A", nullptr, &nn, o.a.data(), &lld, nullptr, &one, o.c.data(),
                                             &lld, &nn, &o.integer, o.work.data(), o.rs.data(), &info, L, L);
                         else
                             expected::trevc(tag, "R", "A", nullptr, &nn, o.a.data(), &lld, nullptr, &one, o.c.data(),
                                             &lld, &nn, &o.integer, o.work.data(), &info, L, L);
                         o.work.assign(kWork, T{});
                         o.rs.assign(5 * ld, R(0));
                     }});
    const auto scaling = [](Ops& o) {
        // start.s is all zeros, which would wipe out c on both sides and make the comparison
        // empty. The factors 1 to 5 differ, so row i of the three columns is multiplied by i + 1
        // and a mix-up of rows changes the result.
        for (int i = 0; i < n; ++i) o.s[i] = R(1 + i);
    };
    cases.push_back({"gebak",
                     [=](Ops& o) {
                         scaling(o);
                         vexa::hostGebak<T>('S', 'R', n, 1, n, o.s.data(), 3, o.c.data(), ld);
                     },
                     [=](Ops& o) {
                         scaling(o);
                         int nn = n, one = 1, three = 3, lld = ld, info = 0;
                         expected::gebak(tag, "S", "R", &nn, &one, &nn, o.s.data(), &three, o.c.data(), &lld, &info,
                                         L, L);
                     }});
    // Inverse iteration for all eigenvalues of a tridiagonal matrix in one block.
    const auto tridiagonal = [](Ops& o) {
        // Diagonal 2, 3, 4, 5, 6 with ones beside it. sterf overwrites both of its arrays, so it
        // works on copies in rs, while d and e stay intact as the matrix that stein reads.
        for (int i = 0; i < n; ++i) {
            o.d[i] = R(2 + i);
            o.e[i] = R(1);
            o.rs[i] = o.d[i];
            o.rs[ld + i] = o.e[i];
        }
        int nn = n, info = 0;
        // The eigenvalues are real even when T is complex, so the tag is that of R. sterf returns
        // them in ascending order, which stein requires within a block.
        expected::sterf(Tag<R>{}, &nn, o.rs.data(), o.rs.data() + ld, &info);  // eigenvalues into rs
        for (int i = 0; i < n; ++i) o.ipiv[i] = 1;                              // iblock
        // No off-diagonal element is zero, so the matrix is a single block ending at row 5. One
        // integer is therefore enough for isplit, and each eigenvalue belongs to block 1.
        o.integer = n;                                                          // isplit
    };
    cases.push_back({"stein",
                     [=](Ops& o) {
                         tridiagonal(o);
                         // ipiv is used in two halves: the block numbers are read from index 0,
                         // and the indices of vectors that failed to converge are written from
                         // index ld.
                         vexa::hostStein<T>(n, o.d.data(), o.e.data(), n, o.rs.data(), o.ipiv.data(), &o.integer,
                                            o.c.data(), ld, o.ipiv.data() + ld);
                     },
                     [=](Ops& o) {
                         tridiagonal(o);
                         // stein takes real workspace for complex types as well, 5n reals and n
                         // integers. These are locals, so there is no operand field to reset
                         // afterwards.
                         std::vector<R> work(5 * n);
                         std::vector<int> iwork(n);
                         int nn = n, lld = ld, info = 0;
                         expected::stein(tag, &nn, o.d.data(), o.e.data(), &nn, o.rs.data(), o.ipiv.data(),
                                         &o.integer, o.c.data(), &lld, work.data(), iwork.data(), o.ipiv.data() + ld,
                                         &info);
                     }});
    runCases(start, cases);
}

TYPED_TEST(HostEigenTest, InfoBecomesTheStatus) {
    using T = TypeParam;
    using R = RealOf<T>;
    std::vector<T> a = randomVector<T>(36, 91), b(36), c(36), w(12);
    std::vector<R> s(12, R(1)), e(12);
    int used = 0;
    // Each row ends with the expected status and info. An illegal argument gives status 10 and
    // minus its position in the host routine's list: sytrd takes uplo, n, a, lda, so lda = 3 for n
    // = 4 gives -4. The empty gesvd is legal and returns 0 for both, with null U and V^H because
    // job 'N' does not ask for them.
    runOutcomeCases({
        {"gesvd jobu X", [&] { vexa::hostGesvd<T>('X', 'N', 3, 3, a.data(), 3, s.data(), b.data(), 3, c.data(), 3); },
         {10, -1}},
        {"sytrd lda < n", [&] { vexa::hostSytrd<T>('U', 4, a.data(), 3, s.data(), e.data(), w.data()); }, {10, -4}},
        {"sbtrd uplo X",
         [&] { vexa::hostSbtrd<T>('N', 'X', 3, 1, a.data(), 2, s.data(), e.data(), nullptr, 1); }, {10, -2}},
        {"gebak job X", [&] { vexa::hostGebak<T>('X', 'R', 3, 1, 3, s.data(), 1, a.data(), 3); }, {10, -1}},
        {"trevc side X",
         [&] { vexa::hostTrevc<T>('X', 'A', nullptr, 3, a.data(), 3, nullptr, 1, c.data(), 3, 3, &used); }, {10, -1}},
        {"gehd2 ilo 0", [&] { vexa::hostGehd2<T>(3, 0, 3, a.data(), 3, w.data()); }, {10, -2}},
        {"empty gesvd", [&] { vexa::hostGesvd<T>('N', 'N', 0, 0, a.data(), 1, s.data(), nullptr, 1, nullptr, 1); },
         {0, 0}},
    });
    if constexpr (vexa::isComplex<T>) {
        runOutcomeCases({{"hseqr job X", [&] {
                              vexa::hostHseqr<T>('X', 'N', 3, 1, 3, a.data(), 3, w.data(), nullptr, 1);
                          }, {10, -1}}});
    } else {
        // The real form needs two eigenvalue arrays; w has 12 elements, so its first three and the
        // next three serve. compz 'N' allows the null Z, which leaves job, the first argument, as
        // the one at fault.
        runOutcomeCases({{"hseqr job X", [&] {
                              vexa::hostHseqr<T>('X', 'N', 3, 1, 3, a.data(), 3, w.data(), w.data() + 3, nullptr, 1);
                          }, {10, -1}}});
    }
}

}  // namespace
}  // namespace hostlapack_test
