// geev against a matrix of known spectrum and the host xGEEV: eigenvalues as a
// multiset, left and right residuals, the normalisation of each eigenvector and the
// order of conjugate pairs; eigenvalues only with null vector arrays; n = 1 and n = 0;
// lower-case letters; the deferred executor; the argument checks of both forms.
#include "ev/EvTestSupport.h"
#include "ev/Geev.h"

#include <gtest/gtest.h>

namespace evtest {
namespace {

// The class adds nothing to its base; it exists so that the typed tests below are instantiated
// once for each entry of ElementTypes.
template <class T>
class GeevTest : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(GeevTest, ElementTypes);

TYPED_TEST(GeevTest, KnownSpectrumWithBothVectors) {
    expectKnownSpectrum<TypeParam>(true, 200);
}

TYPED_TEST(GeevTest, HostFormWithBothVectors) {
    // The first argument chooses the form under test, false for host arrays and true for device
    // arrays, as with callGeev.
    expectKnownSpectrum<TypeParam>(false, 70);
}

TYPED_TEST(GeevTest, DeferredExecutor) {
    // The executor has to be switched before the first call, so that the whole device computation
    // runs deferred.
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    expectKnownSpectrum<TypeParam>(true, 90);
}

// One side at a time, lower-case letters: the same eigenvalues, the other array
// untouched.
TYPED_TEST(GeevTest, OneSideWithLowerCaseLetters) {
    using T = TypeParam;
    const int n = 60;
    const KnownSpectrum<T> fixture(n, n, 3);
    // Expected size of the rounding errors in the eigenvalues: it grows with the order and with
    // the norm of the matrix. The limit 100.0 below counts in this unit, so one bound serves
    // single and double precision.
    const double scale = double(basictest::eps<T>()) * n * maxNorm(fixture.a, n, n);
    for (bool device : {true, false})
        for (const auto& [jl, jr] : {std::pair{'v', 'n'}, std::pair{'n', 'v'}}) {
            SCOPED_TRACE(testing::Message() << jl << jr << (device ? " device" : " host"));
            const auto r = runGeev<T>(device, jl, jr, fixture.a, n, n);
            ASSERT_EQ(r.status, vexaNoError);
            const auto w = eigenvalues(r.w1, r.w2, n);
            EXPECT_LT(multisetDistance(w, fixture.values, scale), 100.0);
            // Just one side was asked for, so the letter selects both the array and the kind of
            // residual: {'v', 'n'} checks vl as left vectors (flag true), {'n', 'v'} checks vr as
            // right vectors (flag false).
            expectEigenvectors(fixture.a, jl == 'v' ? r.vl : r.vr, w, n, jl == 'v',
                               100 * maxNorm(fixture.a, n, n));
        }
}

TYPED_TEST(GeevTest, EigenvaluesOnlyWithNullVectors) {
    using T = TypeParam;
    const int n = 80;
    // The leading dimension is 82 for order 80, so code that confused the two would read the wrong
    // elements.
    const KnownSpectrum<T> fixture(n, n + 2, 4);
    const double scale = double(basictest::eps<T>()) * n * maxNorm(fixture.a, n, n);
    for (bool device : {true, false}) {
        const auto r = runGeev<T>(device, 'N', 'N', fixture.a, n, n);
        ASSERT_EQ(r.status, vexaNoError);
        EXPECT_LT(multisetDistance(eigenvalues(r.w1, r.w2, n), fixture.values, scale), 100.0);
    }
}

TYPED_TEST(GeevTest, OrderOneAndZero) {
    using T = TypeParam;
    Matrix<T> a(1, 1, 2, 9);
    // The only element is also the only eigenvalue, so the comparisons below can be exact instead
    // of within a tolerance.
    const T a11 = a(0, 0);
    for (bool device : {true, false}) {
        const auto r = runGeev<T>(device, 'V', 'V', a, 1, 1);
        ASSERT_EQ(r.status, vexaNoError);
        EXPECT_EQ(r.w1[0], a11);
        // Real types return the imaginary parts in w2, zero here; complex types hold the whole
        // eigenvalue in w1.
        if (!isComplex<T>) {
            EXPECT_EQ(r.w2[0], T(0));
        }
        // A vector of one component normalised to length 1 with no sign change or phase is exactly
        // 1.
        EXPECT_EQ(r.vl(0, 0), T(1));
        EXPECT_EQ(r.vr(0, 0), T(1));
        EXPECT_EQ(r.a(0, 0), a11);
    }
    // n = 0: nothing is looked at
    for (bool device : {true, false})
        EXPECT_EQ(callGeev(device, 'V', 'V', 0, static_cast<T*>(nullptr), 1, static_cast<T*>(nullptr),
                           static_cast<T*>(nullptr), static_cast<T*>(nullptr), 1, static_cast<T*>(nullptr), 1),
                  vexaNoError);
}

// A refused host call leaves every array as it was and stages nothing.
TYPED_TEST(GeevTest, HostArgumentErrorLeavesArraysAlone) {
    using T = TypeParam;
    const int n = 5;
    Matrix<T> a(n, n, n, 2);
    const Matrix<T> before = a;
    // The value 7 is a marker: a write to the array shows up as a difference.
    std::vector<T> w1(n, T(7)), w2(n, T(7));
    // Read before the call, so that a staging buffer obtained on the way to the refusal would
    // raise the counter.
    const long allocations = gpusim::control::counters().allocations;
    // A also stands in for both vector arrays, which is harmless because the bad second letter
    // must stop the call before it writes.
    EXPECT_EQ(callGeev(false, 'V', 'X', n, a.data(), n, w1.data(), w2.data(), a.data(), n, a.data(), n),
              vexaArgumentError);
    // The error info is the negated position of the bad argument, and jobvr is the second.
    EXPECT_EQ(vexaGetErrorInfo(), -2);
    EXPECT_EQ(a.values, before.values);
    EXPECT_EQ(w1, std::vector<T>(n, T(7)));
    EXPECT_EQ(gpusim::control::counters().allocations, allocations);
}

// Device memory that cannot be had is refused before A is first written.
TYPED_TEST(GeevTest, AllocationFailureLeavesArraysAlone) {
    using T = TypeParam;
    const int n = 40;
    const Matrix<T> a(n, n, n, 8);
    DeviceMatrix<T> dA(a), dL(Matrix<T>(n, n, n, 5));
    basictest::DeviceArray<T> d1(n), d2(n);
    // Set only after the device arrays exist, since creating them needs allocations too. The large
    // count keeps a retry from succeeding.
    gpusim::control::failNextAllocations(1000);
    EXPECT_EQ(callGeev(true, 'V', 'V', n, dA.data(), n, d1.get(), d2.get(), dL.data(), n, dL.data(), n),
              vexaInsufficientMemory);
    // Lift the failure before the downloads, so that it cannot affect them or a later test.
    gpusim::control::failNextAllocations(0);
    EXPECT_EQ(dA.download(n, n).values, a.values);
    // The same seed rebuilds the original contents, so no copy had to be kept.
    EXPECT_EQ(dL.download(n, n).values, Matrix<T>(n, n, n, 5).values);
}

TEST(GeevCheck, ArgumentTables) {
    const void* p = kValid;
    // The last two columns are the expected info of each form. The complex form has no w2, so
    // later positions move down by one: a bad ldvl is -9 for real and -8 for complex, and a null
    // w2 gives -7 or 0. Rows with two faults fix which one is reported first.
    const struct {
        char jl, jr;
        int n, lda, ldvl, ldvr;
        bool a, w1, w2, vl, vr;
        int real, complex;
    } cases[] = {
        {'X', 'N', 3, 3, 1, 1, true, true, true, true, true, -1, -1},
        {'v', 'x', 3, 3, 3, 1, true, true, true, true, true, -2, -2},
        {'N', 'N', -1, 1, 1, 1, true, true, true, true, true, -3, -3},
        {'N', 'N', 3, 2, 1, 1, false, true, true, true, true, -5, -5},  // lda before a null A
        {'V', 'N', 3, 3, 2, 1, true, true, true, true, true, -9, -8},
        {'N', 'N', 3, 3, 0, 1, true, true, true, true, true, -9, -8},
        {'N', 'V', 3, 3, 1, 2, true, true, true, true, true, -11, -10},
        {'N', 'N', 0, 1, 1, 1, false, false, false, false, false, 0, 0},  // n = 0: no pointer tested
        {'N', 'N', 3, 3, 1, 1, false, true, true, true, true, -4, -4},
        {'N', 'N', 3, 3, 1, 1, true, false, true, true, true, -6, -6},
        {'N', 'N', 3, 3, 1, 1, true, true, false, true, true, -7, 0},
        {'V', 'N', 3, 3, 3, 1, true, true, true, false, true, -8, -7},
        {'N', 'V', 3, 3, 1, 3, true, true, true, true, false, -10, -9},
        {'n', 'n', 3, 3, 1, 1, true, true, true, false, false, 0, 0},  // vectors not wanted may be null
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.jl << c.jr << " n=" << c.n << " lda=" << c.lda);
        const void* A = c.a ? p : nullptr;
        const void* w1 = c.w1 ? p : nullptr;
        const void* w2 = c.w2 ? p : nullptr;
        const void* vl = c.vl ? p : nullptr;
        const void* vr = c.vr ? p : nullptr;
        expectArgumentCheck(statusOf([&] {
                                // The check takes the letters by reference and changes them to
                                // upper case, so it gets copies and the table row stays as it is.
                                char jl = c.jl, jr = c.jr;
                                vexa::geevCheckArgsReal(jl, jr, c.n, A, c.lda, w1, w2, vl, c.ldvl, vr, c.ldvr);
                            }),
                            c.real);
        expectArgumentCheck(statusOf([&] {
                                char jl = c.jl, jr = c.jr;
                                vexa::geevCheckArgsComplex(jl, jr, c.n, A, c.lda, w1, vl, c.ldvl, vr, c.ldvr);
                            }),
                            c.complex);
    }
    // Letters are converted even when n = 0 and there is nothing to compute, so later code can
    // compare with capitals alone.
    char jl = 'v', jr = 'n';
    vexa::geevCheckArgsReal(jl, jr, 0, nullptr, 1, nullptr, nullptr, nullptr, 1, nullptr, 1);
    EXPECT_EQ(jl, 'V');
    EXPECT_EQ(jr, 'N');
}

}  // namespace
}  // namespace evtest
