// potrs and posv: solve residuals in both forms and triangles, the data error of the
// factorisation skipping the solve, the argument checks and the empty cases.
#include "solvers/Cholesky.h"
#include "solvers/PotrfTrtriTestSupport.h"

namespace choltest {
namespace {

// Solves positive definite systems through posv and potrs and judges the results against the
// untouched inputs. The typed tests build A and B on the host, and onMatrices runs the call in
// place or through device copies that are downloaded again, so the same checks serve both forms.
// posv overwrites A with its factor and B with the solution; potrs then needs that factor, so it
// runs after posv. The remaining tests call the argument checkers directly and compare device
// counters around empty calls.
template <class T>
class PosvTest : public level3test::StartedLibrary {};
TYPED_TEST_SUITE(PosvTest, ElementTypes);

TYPED_TEST(PosvTest, SolvesWithSmallResidual) {
    using T = TypeParam;
    const int nb = vexa::potrfBlockSize<T>();
    const int nrhs = 4;
    // One order below the block size and one above it, so the factor comes once from a single
    // block and once from a full block plus 33 more columns.
    for (int n : {7, nb + 33})
        for (char uplo : {'L', 'u'})
            for (bool device : {true, false}) {
                SCOPED_TRACE(::testing::Message() << "n " << n << " uplo " << uplo << " device " << device);
                // Both triangles of A are stored, so the residuals below can use it whole. The
                // leading dimensions n + 2 and n + 1 differ, which keeps lda and ldb
                // distinguishable.
                const Matrix<T> a = positiveDefinite<T>(n, n + 2, 17);
                const Matrix<T> b(n, nrhs, n + 1, 18);
                Matrix<T> f = a;
                Matrix<T> x = b;
                ASSERT_EQ(onMatrices(device, f, x,
                                     [&](T* pa, int lda, T* pb, int ldb) {
                                         return posvForm(device, uplo, n, nrhs, pa, lda, pb, ldb);
                                     }),
                          vexaNoError);
                // The entry point gets the lower-case letter, but triangleOf compares with 'U'
                // only: given 'u' it would take the lower triangle.
                const char u = static_cast<char>(std::toupper(uplo));
                EXPECT_LT(solveResidual('N', a, x, b, n, nrhs), 10.0);
                EXPECT_LT(factorResidual(a, f, n, u), 10.0);
                EXPECT_TRUE(level3test::outsideUnchanged(b, x, n, nrhs));

                // potrs with the factor again gives the same solution; its A is only read.
                Matrix<T> fCopy = f;
                Matrix<T> y = b;
                ASSERT_EQ(onMatrices(device, fCopy, y,
                                     [&](T* pa, int lda, T* pb, int ldb) {
                                         return potrsForm(device, uplo, n, nrhs, pa, lda, pb, ldb);
                                     }),
                          vexaNoError);
                EXPECT_TRUE(sameValues(fCopy, f));
                // Exact equality, not a tolerance: posv's solve and potrs must do the same
                // arithmetic on the same factor.
                EXPECT_TRUE(sameValues(y, x));
            }
}

// A matrix that is not positive definite: posv reports the minor as potrf does and B
// is left as it was; with nrhs = 0 the matrix is still factored.
TYPED_TEST(PosvTest, FactorisationErrorSkipsSolve) {
    using T = TypeParam;
    const int n = vexa::potrfBlockSize<T>() + 20;
    for (bool device : {true, false}) {
        Matrix<T> a = positiveDefinite<T>(n, n, 4);
        // Zero-based index n - 3 belongs to the leading minor of order n - 2, the expected info.
        // With n = nb + 20 that is order nb + 18, past the first block. The smaller minors stay
        // positive definite.
        a(n - 3, n - 3) = T(Real<T>(-2));
        const Matrix<T> b(n, 2, n, 5);
        Matrix<T> x = b;
        EXPECT_EQ(onMatrices(device, a, x,
                             [&](T* pa, int lda, T* pb, int ldb) { return posvForm(device, 'L', n, 2, pa, lda, pb, ldb); }),
                  vexaDataError);
        EXPECT_EQ(vexaGetErrorInfo(), n - 2);
        EXPECT_TRUE(sameValues(x, b));

        // A fresh matrix is needed because the failed call has already written to a.
        const Matrix<T> spd = positiveDefinite<T>(n, n, 6);
        Matrix<T> f = spd;
        Matrix<T> none = b;
        EXPECT_EQ(onMatrices(device, f, none,
                             [&](T* pa, int lda, T* pb, int ldb) { return posvForm(device, 'U', n, 0, pa, lda, pb, ldb); }),
                  vexaNoError);
        EXPECT_LT(factorResidual(spd, f, n, 'U'), 10.0);
        EXPECT_TRUE(sameValues(none, b));
    }
}

TEST(PotrsPosvArguments, CheckTables) {
    const void* v = basictest::kValid;
    struct Case { char uplo; int n, nrhs; const void* a; int lda; const void* b; int ldb; int potrs, posv; };
    // The last two columns are the expected infos, minus the one-based position of the bad
    // argument. They differ for n = 2, nrhs = 0 and a null A: potrs has nothing to do, while posv
    // still factors A and returns -4. The last row shows that lda must be at least 1 even for n =
    // 0.
    const Case cases[] = {
        {'X', 2, 1, v, 2, v, 2, -1, -1},          {'L', -1, 1, v, 2, v, 2, -2, -2},
        {'L', 2, -1, v, 2, v, 2, -3, -3},         {'L', 2, 1, v, 1, v, 2, -5, -5},
        {'L', 2, 1, v, 2, v, 1, -7, -7},          {'L', 2, 1, nullptr, 2, v, 2, -4, -4},
        {'L', 2, 1, v, 2, nullptr, 2, -6, -6},    {'u', 2, 0, nullptr, 2, nullptr, 2, 0, -4},
        {'U', 2, 0, v, 2, nullptr, 2, 0, 0},      {'l', 0, 3, nullptr, 1, nullptr, 1, 0, 0},
        {'L', 0, 0, nullptr, 0, nullptr, 1, -5, -5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.uplo << " n " << c.n << " nrhs " << c.nrhs << " lda " << c.lda
                                          << " ldb " << c.ldb);
        char uplo = c.uplo;
        expectArgumentCheck(statusOf([&] { vexa::checkPotrs(uplo, c.n, c.nrhs, c.a, c.lda, c.b, c.ldb); }),
                            c.potrs);
        // Restored from the table so that the second check does not depend on what the first left
        // in uplo.
        uplo = c.uplo;
        expectArgumentCheck(statusOf([&] { vexa::posvCheckArgs(uplo, c.n, c.nrhs, c.a, c.lda, c.b, c.ldb); }),
                            c.posv);
    }
}

// Empty problems in both forms: status 0, null arrays accepted, nothing moved.
TEST_F(SolverLibrary, EmptySolves) {
    for (bool device : {true, false}) {
        const auto before = gpusim::control::counters();
        // The cast selects the float overload; a bare nullptr for A would match all four element
        // types.
        EXPECT_EQ(potrsForm(device, 'L', 0, 2, static_cast<float*>(nullptr), 1, nullptr, 1), vexaNoError);
        EXPECT_EQ(potrsForm(device, 'U', 3, 0, static_cast<float*>(nullptr), 3, nullptr, 3), vexaNoError);
        EXPECT_EQ(posvForm(device, 'U', 0, 2, static_cast<float*>(nullptr), 1, nullptr, 1), vexaNoError);
        const auto after = gpusim::control::counters();
        EXPECT_EQ(after.copiesHostToDevice, before.copiesHostToDevice);
        EXPECT_EQ(after.launches, before.launches);
    }
}

}  // namespace
}  // namespace choltest
