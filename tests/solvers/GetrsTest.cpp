// getrs: solves with host LAPACK factors, the interchange packets, trans letters,
// empty sizes and argument checks.
#include "solvers/GetrfTestSupport.h"

#include "solvers/Getrs.h"

namespace {

using namespace lutest;

// Runs getrs over each element type through callGetrs, whose first argument chooses the device or
// the host form, so both forms must meet the same expectations. The solving test gets its factors
// and pivots from lapackGetrf first, because getrs consumes them and does not compute them. The
// refusal and empty-size tests then make calls that must leave B as it was. The untyped table at
// the end bypasses the entry points and drives vexa::getrsCheckArgs directly.
template <class T>
class GetrsTest : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(GetrsTest, ElementTypes);

// n = 1 (no interchange), 17 (two pivot packets), 300: solutions from the host
// factorisation, by residual.
TYPED_TEST(GetrsTest, SolvesWithHostLapackFactors) {
    using T = TypeParam;
    for (const int n : {1, 17, 300}) {
        for (const bool device : {true, false}) {
            SCOPED_TRACE(testing::Message() << n << (device ? " device" : " host"));
            // a0 and b0 stay const because the factorisation overwrites lu and the solve
            // overwrites x, while the residual needs the original system. A has leading dimension
            // n + 1 and B has n, so swapping the two would show.
            const Matrix<T> a0(n, n, n + 1, 31), b0(n, 3, n, 32);
            Matrix<T> lu = a0, x = b0;
            std::vector<int> piv(n);
            ASSERT_EQ(lapackGetrf(n, n, lu.data(), lu.ld, piv.data()), 0);
            if (device) {
                DeviceMatrix<T> dA(lu), dB(x);
                DevicePivots dPiv(piv);
                ASSERT_EQ(callGetrs(true, 'n', n, 3, dA.data(), lu.ld, dPiv.get(), dB.data(), x.ld), vexaNoError);
                // The device solve writes its result into dB only; until this download x still
                // holds the right-hand side.
                x = dB.download(n, 3);
            } else {
                const Matrix<T> luBefore = lu;
                ASSERT_EQ(callGetrs(false, 'N', n, 3, lu.data(), lu.ld, piv.data(), x.data(), x.ld), vexaNoError);
                EXPECT_EQ(lu.values, luBefore.values);
            }
            EXPECT_LT(solveResidual(a0, x, b0, n, 3), 20.0);
        }
    }
}

// Any letter but "N": status 6 with info 0 before the argument check, B unchanged.
TYPED_TEST(GetrsTest, OnlyTheUntransposedSolveIsImplemented) {
    using T = TypeParam;
    Matrix<T> a(4, 4), b(4, 2);
    // Pivots are 1-based, so entry i equal to i + 1 means no interchange.
    std::vector<int> piv = {1, 2, 3, 4};
    DeviceMatrix<T> dA(a), dB(b);
    DevicePivots dPiv(piv);
    // One snapshot serves both forms, since dB was filled from b before any call.
    const Matrix<T> b0 = b;
    for (const char trans : {'t', 'T', 'c', 'C', 'X'}) {
        for (const bool device : {true, false}) {
            T* pb = device ? dB.data() : b.data();
            const T* pa = device ? dA.data() : a.data();
            const int* pp = device ? dPiv.get() : piv.data();
            EXPECT_EQ(callGetrs(device, trans, 4, 2, pa, 4, pp, pb, 4), vexaFeatureNotImplemented);
            EXPECT_EQ(vexaGetErrorInfo(), 0);
            // Not even a bad size is looked at.
            EXPECT_EQ(callGetrs(device, trans, -1, 2, pa, 4, pp, pb, 4), vexaFeatureNotImplemented);
        }
    }
    EXPECT_EQ(b.values, b0.values);
    EXPECT_EQ(dB.download(4, 2).values, b0.values);
}

TYPED_TEST(GetrsTest, EmptySizesTouchNothing) {
    using T = TypeParam;
    for (const bool device : {true, false}) {
        // A leading dimension must be at least max(1, n) even when nothing is solved, hence 1 here
        // and 3 in the next call. The casts give the null pointers an element type.
        EXPECT_EQ(callGetrs(device, 'N', 0, 3, static_cast<const T*>(nullptr), 1, nullptr, static_cast<T*>(nullptr), 1),
                  vexaNoError);
        EXPECT_EQ(callGetrs(device, 'N', 3, 0, static_cast<const T*>(nullptr), 3, nullptr, static_cast<T*>(nullptr), 3),
                  vexaNoError);
    }
    // The host form with nrhs = 0 leaves B alone.
    Matrix<T> a(3, 3), b(3, 1);
    const Matrix<T> b0 = b;
    std::vector<int> piv = {1, 2, 3};
    EXPECT_EQ(callGetrs(false, 'N', 3, 0, a.data(), 3, piv.data(), b.data(), 3), vexaNoError);
    EXPECT_EQ(b.values, b0.values);
}

TEST(GetrsCheck, ArgumentTable) {
    const void* p = basictest::kValid;
    const int* ip = static_cast<const int*>(p);
    // info is minus the 1-based position in (trans, n, nrhs, A, lda, ipiv, B, ldb). The row with n
    // = 0, lda = 0 and all pointers null expects -5, not -4: sizes are checked before pointers.
    // With nrhs = 0 the same null pointers pass.
    const struct { char trans; int n, nrhs, lda, ldb; bool nullA, nullPiv, nullB; int info; } cases[] = {
        {'X', 3, 1, 3, 3, false, false, false, -1}, {'N', -1, 1, 3, 3, false, false, false, -2},
        {'N', 3, -1, 3, 3, false, false, false, -3}, {'N', 3, 1, 2, 3, false, false, false, -5},
        {'N', 3, 1, 3, 2, false, false, false, -8},  {'N', 0, 1, 0, 1, true, true, true, -5},
        {'N', 3, 0, 3, 3, true, true, true, 0},      {'t', 0, 1, 1, 1, true, true, true, 0},
        {'N', 3, 1, 3, 3, true, false, false, -4},   {'N', 3, 1, 3, 3, false, true, false, -6},
        {'N', 3, 1, 3, 3, false, false, true, -7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.trans << " info " << c.info);
        // The check rewrites the letter it is given, so it needs a mutable copy of the const table
        // entry.
        char trans = c.trans;
        basictest::expectArgumentCheck(basictest::statusOf([&] {
                                           vexa::getrsCheckArgs(trans, c.n, c.nrhs, c.nullA ? nullptr : p, c.lda,
                                                                c.nullPiv ? nullptr : ip, c.nullB ? nullptr : p, c.ldb);
                                       }),
                                       c.info);
    }
    // The driver upper-cases the letter; "T" with nothing to solve returns normally.
    char lower = 'c';
    // A transposed letter passes this check; the refusal with status 6 belongs to the public entry
    // points.
    vexa::getrsCheckArgs(lower, 1, 1, p, 1, ip, p, 1);
    EXPECT_EQ(lower, 'C');
    EXPECT_EQ(basictest::statusOf([] { vexa::getrs<float>('T', 0, 1, nullptr, 1, nullptr, nullptr, 1); }).status,
              vexaNoError);
}

}  // namespace
