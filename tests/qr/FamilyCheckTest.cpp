// The argument checks of the LQ, QL and RQ routines, geqrs, ggrqf, gels and gglse, each
// as one table in the order its tests run; and the host forms of the Q application
// routines, which return before staging when there is nothing to apply.
#include "qr/FamilyTestSupport.h"
#include "qr/Gelqf.h"
#include "qr/Geqlf.h"
#include "qr/Geqrs.h"
#include "qr/Gerqf.h"
#include "qr/Gels.h"
#include "qr/Ggrqf.h"
#include "qr/Gglse.h"
#include "qr/Orglq.h"
#include "qr/Orgql.h"
#include "qr/Orgrq.h"
#include "qr/Ormlq.h"
#include "qr/Ormql.h"
#include "qr/Ormrq.h"

#include <gtest/gtest.h>

namespace qrtest {
namespace {

// Runs the argument checks of the family against tables of calls and expected codes, then calls
// the host apply forms with no reflectors. A table row holds the arguments in call order and ends
// in the code wanted: 0 for a legal call, or minus the position of the offending argument. Rows go
// through a check inside statusOf, and expectArgumentCheck compares the outcome with that code.
// Several rows break a rule while passing null pointers, so they also fix the order of the tests:
// sizes and leading dimensions first, then the return for empty problems, then the pointers.
const void* const p = kValid;

// The row 3 x 0 with lda 2 and null pointers wants -4: lda is held against m = 3 before the empty
// case is recognised. With lda 5 for 5 x 0 the same null pointers give 0.
TEST(FamilyCheck, FactorisationTable) {
    const struct {
        int m, n;
        const void* a;
        int lda;
        const void* tau;
        int info;
    } cases[] = {
        {-1, 2, p, 1, p, -1},
        {2, -1, p, 2, p, -2},
        {3, 2, p, 2, p, -4},
        {3, 0, nullptr, 2, nullptr, -4},
        {0, 3, nullptr, 1, nullptr, 0},
        {5, 0, nullptr, 5, nullptr, 0},
        {3, 2, nullptr, 3, p, -3},
        {3, 2, p, 3, nullptr, -5},
        {1, 1, p, 1, p, 0},
    };
    // One table serves all three because A is m x n with lda at least m whether the reflectors lie
    // in rows or columns. The braced list compiles only while the three checks have the same
    // signature.
    for (auto check : {vexa::gelqfCheckArgs, vexa::geqlfCheckArgs, vexa::gerqfCheckArgs})
        for (const auto& c : cases) expectArgumentCheck(statusOf([&] { check(c.m, c.n, c.a, c.lda, c.tau); }), c.info);
}

// Declared outside the tests because the helper below names it in its parameter type, which lets
// both generation tests pass plain braced rows.
struct GenerationCase {
    int m, n, k;
    const void* a;
    int lda;
    const void* tau;
    int info;
};

template <class Check>
void expectGenerationTable(Check check, std::initializer_list<GenerationCase> cases) {
    for (const auto& c : cases) {
        // Pointers are not in the trace, so rows that differ only in a null A or tau print the
        // same text; tell them apart by the expected code.
        SCOPED_TRACE(testing::Message() << c.m << " " << c.n << " " << c.k << " " << c.lda);
        expectArgumentCheck(statusOf([&] { check(c.m, c.n, c.k, c.a, c.lda, c.tau); }), c.info);
    }
}

// Rows of Q need m <= n and 0 <= k <= m: 4 x 3 fails at n (-2), and k = 4 with m = 3 fails at k
// (-3). With m = 0, k = 1 still gives -3, so k is tested before the empty return. A null A with
// lda 2 < 3 gives -5, not -4.
TEST(FamilyCheck, GenerationByRowsTable) {
    for (auto check : {vexa::orglqCheckArgs, vexa::orgrqCheckArgs})
        expectGenerationTable(check, {
                                         {-1, 3, 0, p, 1, p, -1},
                                         {4, 3, 0, p, 4, p, -2},
                                         {3, -1, 0, p, 3, p, -2},
                                         {3, 5, 4, p, 3, p, -3},
                                         {3, 5, -1, p, 3, p, -3},
                                         {3, 5, 2, nullptr, 2, p, -5},
                                         {0, 4, 0, nullptr, 1, nullptr, 0},
                                         {0, 4, 1, nullptr, 1, nullptr, -3},
                                         {3, 5, 2, nullptr, 3, p, -4},
                                         {3, 5, 2, p, 3, nullptr, -6},
                                         {3, 5, 0, p, 3, p, 0},
                                     });
}

// The mirror of the table by rows: here n <= m and k <= n, so 3 x 4 gives -2 and k = 4 with n = 3
// gives -3. The empty case is n = 0, while lda is still bounded by m.
TEST(FamilyCheck, GenerationByColumnsTable) {
    expectGenerationTable(vexa::orgqlCheckArgs, {
                                                    {-1, 0, 0, p, 1, p, -1},
                                                    {3, 4, 0, p, 3, p, -2},
                                                    {3, -1, 0, p, 3, p, -2},
                                                    {5, 3, 4, p, 5, p, -3},
                                                    {5, 3, -1, p, 5, p, -3},
                                                    {5, 3, 2, nullptr, 4, p, -5},
                                                    {4, 0, 0, nullptr, 4, nullptr, 0},
                                                    {4, 0, 1, nullptr, 4, nullptr, -3},
                                                    {5, 3, 2, nullptr, 5, p, -4},
                                                    {5, 3, 2, p, 5, nullptr, -6},
                                                });
}

// The order nq of Q is m for side L and n for side R, and k may not exceed it: for a 4 x 3 C, k =
// 4 is refused from the right, where nq = 3. The three routines share the rows but not all
// answers: with nq = 6, k = 2 and lda = 2, only ormql returns -7.
TEST(FamilyCheck, ApplicationTable) {
    struct Case {
        char side, trans;
        int m, n, k;
        const void* a;
        int lda;
        const void* tau;
        const void* c;
        int ldc;
        int lq, ql, rq;  // info of ormlq, ormql, ormrq
    };
    const Case cases[] = {
        {'X', 'N', 4, 3, 2, p, 4, p, p, 4, -1, -1, -1},
        {'L', 'X', 4, 3, 2, p, 4, p, p, 4, -2, -2, -2},
        {'L', 'N', -1, 3, 2, p, 4, p, p, 4, -3, -3, -3},
        {'R', 'N', 4, -1, 2, p, 4, p, p, 4, -4, -4, -4},
        {'L', 'N', 4, 3, 5, p, 5, p, p, 4, -5, -5, -5},
        {'R', 'N', 4, 3, 4, p, 4, p, p, 4, -5, -5, -5},
        {'L', 'N', 4, 3, -1, p, 4, p, p, 4, -5, -5, -5},
        {'L', 'N', 0, 3, 1, p, 1, p, p, 1, -5, -5, -5},
        // lda: at least k for reflectors in rows, nq for reflectors in columns
        {'L', 'N', 6, 3, 2, p, 2, p, p, 6, 0, -7, 0},
        {'L', 'N', 6, 3, 2, p, 1, p, p, 6, -7, -7, -7},
        {'L', 'N', 4, 3, 2, p, 4, p, p, 3, -10, -10, -10},
        // empty: no pointer tested (ormql goes on when only k is 0)
        {'L', 'N', 0, 3, 0, nullptr, 1, nullptr, nullptr, 1, 0, 0, 0},
        {'R', 'N', 4, 0, 0, nullptr, 1, nullptr, nullptr, 4, 0, 0, 0},
        {'L', 'N', 4, 3, 0, nullptr, 4, nullptr, nullptr, 4, 0, -6, 0},
        {'L', 'N', 4, 3, 2, nullptr, 4, p, p, 4, -6, -6, -6},
        {'L', 'N', 4, 3, 2, p, 4, nullptr, p, 4, -8, -8, -8},
        {'L', 'N', 4, 3, 2, p, 4, p, nullptr, 4, -9, -9, -9},
        {'r', 'c', 2, 5, 2, p, 5, p, p, 2, 0, 0, 0},
    };
    using Check = void (*)(char&, char&, int, int, int, const void*, int, const void*, const void*, int);
    // The order must match that of infos below, since r indexes both.
    const Check checks[] = {vexa::ormlqCheckArgs, vexa::ormqlCheckArgs, vexa::ormrqCheckArgs};
    for (const Case& c : cases) {
        const int infos[] = {c.lq, c.ql, c.rq};
        for (int r = 0; r < 3; ++r) {
            SCOPED_TRACE(testing::Message() << "routine " << r << " " << c.side << c.trans << " " << c.m << " " << c.n
                                            << " " << c.k << " lda " << c.lda);
            // The checks take side and trans by reference and may rewrite them, so every routine
            // starts from fresh copies of the row's letters.
            char side = c.side, trans = c.trans;
            expectArgumentCheck(statusOf([&] { checks[r](side, trans, c.m, c.n, c.k, c.a, c.lda, c.tau, c.c, c.ldc); }),
                                infos[r]);
        }
    }
    // The table sees only the status; this call shows that lower-case letters come back in upper
    // case. Its sizes are legal: side R makes nq = n = 5, which k = 2 and lda = 5 satisfy.
    char side = 'r', trans = 't';
    vexa::ormrqCheckArgs(side, trans, 2, 5, 2, p, 5, p, p, 2);
    EXPECT_EQ(side, 'R');
    EXPECT_EQ(trans, 'T');
}

// Only m >= n is accepted, so 3 x 4 gives -2. Either nrhs = 0 or n = 0 makes the call empty, and
// null pointers then pass.
TEST(FamilyCheck, GeqrsTable) {
    const struct {
        int m, n, nrhs;
        const void* a;
        int lda;
        const void* tau;
        const void* b;
        int ldb, info;
    } cases[] = {
        {-1, 0, 1, p, 1, p, p, 1, -1},
        {3, 4, 1, p, 3, p, p, 3, -2},
        {3, -1, 1, p, 3, p, p, 3, -2},
        {4, 3, -1, p, 4, p, p, 4, -3},
        {4, 3, 1, p, 3, p, p, 4, -5},
        {4, 3, 1, p, 4, p, p, 3, -8},
        {4, 3, 0, nullptr, 4, nullptr, nullptr, 4, 0},
        {5, 0, 2, nullptr, 5, nullptr, nullptr, 5, 0},
        {4, 3, 1, nullptr, 4, p, p, 4, -4},
        {4, 3, 1, p, 4, nullptr, p, 4, -6},
        {4, 3, 1, p, 4, p, nullptr, 4, -7},
    };
    for (const auto& c : cases)
        expectArgumentCheck(statusOf([&] { vexa::geqrsCheckArgs(c.m, c.n, c.nrhs, c.a, c.lda, c.tau, c.b, c.ldb); }),
                            c.info);
}

TEST(FamilyCheck, GgrqfTable) {
    const struct {
        // This p is the int member, read as c.p; in the rows below, p still means the pointer at
        // the top.
        int m, p, n;
        const void* a;
        int lda;
        const void* ta;
        const void* b;
        int ldb;
        const void* tb;
        int info;
    } cases[] = {
        {-1, 2, 2, p, 1, p, p, 2, p, -1},
        {2, -1, 2, p, 2, p, p, 1, p, -2},
        {2, 2, -1, p, 2, p, p, 2, p, -3},
        {3, 2, 0, p, 2, p, p, 2, p, -5},
        {3, 2, 0, p, 3, p, p, 1, p, -8},
        {3, 2, 0, nullptr, 3, nullptr, nullptr, 2, nullptr, 0},
        {0, 2, 3, nullptr, 1, nullptr, nullptr, 2, nullptr, 0},
        {3, 2, 4, nullptr, 3, p, p, 2, p, -4},
        {3, 2, 4, p, 3, nullptr, p, 2, p, -6},
        {3, 2, 4, p, 3, p, nullptr, 2, p, -7},
        {3, 2, 4, p, 3, p, p, 2, nullptr, -9},
    };
    for (const auto& c : cases)
        expectArgumentCheck(statusOf([&] { vexa::ggrqfCheckArgs(c.m, c.p, c.n, c.a, c.lda, c.ta, c.b, c.ldb, c.tb); }),
                            c.info);
}

// B holds both the right-hand sides and the solution, so ldb must reach max(m, n): a 3 x 5 system
// with ldb 3 gives -8. The lower-case 'c' row gets as far as the null A (-5), so the letter itself
// was accepted.
TEST(FamilyCheck, GelsTable) {
    const struct {
        char trans;
        int m, n, nrhs;
        const void* a;
        int lda;
        const void* b;
        int ldb, info;
    } cases[] = {
        {'X', 3, 2, 1, p, 3, p, 3, -1},
        {'N', -1, 2, 1, p, 1, p, 2, -2},
        {'N', 3, -1, 1, p, 3, p, 3, -3},
        {'N', 3, 2, -1, p, 3, p, 3, -4},
        {'N', 3, 2, 1, p, 2, p, 3, -6},
        {'N', 3, 5, 1, p, 3, p, 3, -8},
        {'n', 3, 0, 2, nullptr, 3, nullptr, 3, 0},
        {'T', 3, 2, 0, nullptr, 3, nullptr, 3, 0},
        {'c', 3, 2, 1, nullptr, 3, p, 3, -5},
        {'N', 3, 2, 1, p, 3, nullptr, 3, -7},
    };
    for (const auto& c : cases) {
        char trans = c.trans;
        expectArgumentCheck(statusOf([&] { vexa::gelsCheckArgs(trans, c.m, c.n, c.nrhs, c.a, c.lda, c.b, c.ldb); }),
                            c.info);
    }
}

// The constraint count must satisfy 0 <= pp <= n <= m + pp: m = 2, n = 5, pp = 2 gives -3 because
// 4 < 5. With pp = 0, ldb must still be at least 1, but B and d may be null as there are no
// constraints to read.
TEST(FamilyCheck, GglseTable) {
    const struct {
        int m, n, pp;
        const void* a;
        int lda;
        const void* b;
        int ldb;
        const void *c, *d, *x;
        int info;
    } cases[] = {
        {-1, 2, 1, p, 1, p, 1, p, p, p, -1},
        {3, -1, 0, p, 3, p, 1, p, p, p, -2},
        {3, 2, 3, p, 3, p, 3, p, p, p, -3},
        {2, 5, 2, p, 2, p, 2, p, p, p, -3},
        {3, 2, -1, p, 3, p, 1, p, p, p, -3},
        {4, 3, 1, p, 3, p, 1, p, p, p, -5},
        {4, 3, 0, p, 4, p, 0, p, p, p, -7},
        {4, 3, 2, p, 4, p, 1, p, p, p, -7},
        {4, 0, 0, nullptr, 4, nullptr, 1, nullptr, nullptr, nullptr, 0},
        {4, 3, 1, nullptr, 4, p, 1, p, p, p, -4},
        {4, 3, 1, p, 4, nullptr, 1, p, p, p, -6},
        {4, 3, 0, p, 4, nullptr, 1, p, nullptr, p, 0},
        {4, 3, 1, p, 4, p, 1, nullptr, p, p, -8},
        {4, 3, 1, p, 4, p, 1, p, nullptr, p, -9},
        {4, 3, 1, p, 4, p, 1, p, p, nullptr, -10},
    };
    for (const auto& c : cases)
        expectArgumentCheck(
            statusOf([&] { vexa::gglseCheckArgs(c.m, c.n, c.pp, c.a, c.lda, c.b, c.ldb, c.c, c.d, c.x); }), c.info);
}

// A legal host call with nothing to apply (k = 0) returns 0 before staging, whichever
// routine: ormql's device form tests the pointers even then, so an empty staged copy of
// A handed on would fail.
template <class T>
class ApplicationHostFormTest : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(ApplicationHostFormTest, ElementTypes);

TYPED_TEST(ApplicationHostFormTest, NothingToApplyReturnsBeforeStaging) {
    // Four rows in A satisfy the leading dimension for either side, as nq is 4 from the left and 3
    // from the right.
    Matrix<TypeParam> a(4, 2), c(4, 3);
    const Matrix<TypeParam> before = c;
    std::vector<TypeParam> tau(2);
    for (Family f : kFamilies)
        for (char side : {'L', 'R'}) {
            // The false selects the host form, and the 0 after the sizes 4 and 3 is k.
            EXPECT_EQ(callApply(f, false, side, 'N', 4, 3, 0, a.data(), 4, tau.data(), c.data(), 4), vexaNoError)
                << familyName(f) << side;
            // Exact equality, not a tolerance: with k = 0 Q is the identity, so C must keep its
            // values bit for bit.
            EXPECT_EQ(c.values, before.values);
        }
}

}  // namespace
}  // namespace qrtest
