// dsgesv, zcgesv, dsposv, zcposv: double accuracy by refinement, convergence where the
// host LAPACK's drivers converge, the double-precision paths (not converged, single
// factorisation failed, entries beyond the float range), the convergence test column by
// column and its refusal of non-finite values, and the argument checks.
#include "solvers/GetrfTestSupport.h"

#include "common/WithRoom.h"
#include "solvers/MixedEntryPoints.h"
#include "solvers/MixedRefinement.h"

#include <cmath>
#include <complex>
#include <limits>

// The host LAPACK's mixed-precision drivers (Fortran interface, hidden character lengths
// last), the reference the refinement's iteration counts are compared with.
extern "C" {
void dsgesv_(const int*, const int*, double*, const int*, int*, double*, const int*, double*, const int*, double*,
             float*, int*, int*);
void zcgesv_(const int*, const int*, void*, const int*, int*, void*, const int*, void*, const int*, void*, void*,
             double*, int*, int*);
void dsposv_(const char*, const int*, const int*, double*, const int*, double*, const int*, double*, const int*,
             double*, float*, int*, int*, std::size_t);
void zcposv_(const char*, const int*, const int*, void*, const int*, void*, const int*, void*, const int*, void*,
             void*, double*, int*, int*, std::size_t);
}

namespace {

using namespace lutest;

using DoubleTypes = ::testing::Types<double, Complex<double>>;

#define VEXA_TEST_MIXED_FORMS(P, T)                                                                             \
    vexaStatus callMixedGesv(bool device, int n, int nrhs, T* a, int lda, int* ipiv, T* b, int ldb, T* x,        \
                             int ldx, int* iter) {                                                              \
        return (device ? vexaDevice##P##gesv : vexa##P##gesv)(n, nrhs, toPublic(a), lda, ipiv, toPublic(b), ldb, \
                                                              toPublic(x), ldx, iter);                          \
    }                                                                                                           \
    vexaStatus callMixedPosv(bool device, char uplo, int n, int nrhs, T* a, int lda, T* b, int ldb, T* x,       \
                             int ldx, int* iter) {                                                              \
        return (device ? vexaDevice##P##posv : vexa##P##posv)(uplo, n, nrhs, toPublic(a), lda, toPublic(b), ldb, \
                                                              toPublic(x), ldx, iter);                          \
    }
VEXA_TEST_MIXED_FORMS(Ds, double)
VEXA_TEST_MIXED_FORMS(Zc, Complex<double>)
#undef VEXA_TEST_MIXED_FORMS

// One solve: 'G' the general solver, 'U' or 'L' the positive definite one with that
// triangle. Results are left in a, piv and x.
template <class T>
struct MixedSolve {
    char routine;
    bool device;
    int n, nrhs;
    Matrix<T> a, b, x;
    std::vector<int> piv;
    int iter = 99;

    MixedSolve(char routine_, bool device_, const Matrix<T>& a0, const Matrix<T>& b0)
        : routine(routine_), device(device_), n(a0.rows), nrhs(b0.cols), a(a0), b(b0),
          x(b0.rows, b0.cols, b0.ld + 1, 77), piv(std::max(1, a0.rows), -5) {}

    vexaStatus run() {
        if (!device) return call(a.data(), piv.data(), b.data(), x.data());
        DeviceMatrix<T> dA(a), dB(b), dX(x);
        DevicePivots dPiv(piv);
        const vexaStatus status = call(dA.data(), dPiv.get(), dB.data(), dX.data());
        a = dA.download(a.rows, a.cols);
        x = dX.download(x.rows, x.cols);
        piv = pivotsOf(dPiv, int(piv.size()));
        return status;
    }
    vexaStatus call(T* da, int* dpiv, T* db, T* dx) {
        if (routine == 'G') return callMixedGesv(device, n, nrhs, da, a.ld, dpiv, db, b.ld, dx, x.ld, &iter);
        return callMixedPosv(device, routine, n, nrhs, da, a.ld, db, b.ld, dx, x.ld, &iter);
    }
};

// A Hermitian positive definite matrix M M^H + n I with the given seed.
template <class T>
Matrix<T> positiveDefinite(int n, unsigned seed) {
    const Matrix<T> m(n, n, n, seed);
    Matrix<T> a(n, n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) a(i, j) = i == j ? T(n) : T(0);
    hostGemm('N', 'C', n, n, n, T(1), m.data(), m.ld, m.data(), m.ld, T(1), a.data(), a.ld);
    for (int i = 0; i < n; ++i) a(i, i) = T(vexa::realPart(a(i, i)));
    return a;
}

// The Hilbert matrix 1 / (i + j + 1): positive definite and very ill-conditioned.
template <class T>
Matrix<T> hilbert(int n) {
    Matrix<T> a(n, n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) a(i, j) = T(1.0 / (i + j + 1));
    return a;
}

// A matrix whose leading 2 x 2 block [[1, 1], [1, 1 + 1e-10]] is exactly singular in
// single precision but regular (and positive definite) in double; the rest is a
// positive definite block.
template <class T>
Matrix<T> singularInSingle(int n) {
    Matrix<T> a = positiveDefinite<T>(n, 31);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            if ((i < 2) != (j < 2)) a(i, j) = T(0);
    a(0, 0) = a(0, 1) = a(1, 0) = T(1);
    a(1, 1) = T(1 + 1e-10);
    return a;
}

// A matrix whose single-precision factors and the solves with them are exact for
// integer right-hand sides: for 'G', A = P L U with L unit lower triangular (entries
// below the diagonal of at most 1/2 in size, so partial pivoting picks the unit diagonal
// and ends at P), U upper triangular with powers of two on the diagonal and P a
// permutation; for 'U' and 'L', A = L L^H with powers of two on L's diagonal. All
// entries are small multiples of 1/4.
template <class T>
Matrix<T> exactlyFactored(char routine, int n) {
    const auto dyadic = [](int i, int j, int period) {  // a small value in steps of 1/4
        const int v = (3 * i + 5 * j) % period - period / 2;
        if constexpr (vexa::isComplex<T>)
            return T(0.25 * v, 0.25 * ((i + 2 * j) % 3 - 1));
        else
            return T(0.25 * v);
    };
    Matrix<T> l(n, n, n), r(n, n, n), a(n, n, n);
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const T power = T(double(1 << (1 + (i + j) % 3)));
            l(i, j) = i > j ? dyadic(i, j, 5) : i == j ? (routine == 'G' ? T(1) : power) : T(0);
            r(i, j) = i < j ? T(4) * dyadic(i, j, 7) : i == j ? power : T(0);
        }
    if (routine != 'G')
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i) r(i, j) = vexa::conj(l(j, i));
    hostGemm('N', 'N', n, n, n, T(1), l.data(), l.ld, r.data(), r.ld, T(0), a.data(), a.ld);
    if (routine != 'G') return a;
    // rows in the order 1, 3, 5, ..., 0, 2, 4, ...
    Matrix<T> pa(n, n, n);
    for (int i = 0; i < n; ++i) {
        const int from = i < n / 2 ? 2 * i + 1 : 2 * (i - n / 2);
        for (int j = 0; j < n; ++j) pa(from, j) = a(i, j);
    }
    return pa;
}

// The largest solveResidual of the columns taken one at a time: each column's residual
// against its own solution.
template <class T>
double worstColumnResidual(const Matrix<T>& a, const Matrix<T>& x, const Matrix<T>& b, int n, int nrhs) {
    double worst = 0;
    for (int j = 0; j < nrhs; ++j) {
        Matrix<T> xj(n, 1), bj(n, 1);
        for (int i = 0; i < n; ++i) {
            xj(i, 0) = x(i, j);
            bj(i, 0) = b(i, j);
        }
        const double r = solveResidual(a, xj, bj, n, 1);
        if (!(r <= worst)) worst = r;  // NaN propagates
    }
    return worst;
}

// The host LAPACK's driver for routine ('G', 'U' or 'L') on A X = B: its iter, or
// INT_MIN when it reports an error. Its complex BLAS calls run on copies with room.
template <class T>
int referenceIter(char routine, Matrix<T> a, Matrix<T> b) {
    using S = vexa::SinglePrecisionOf<T>;
    const int n = a.rows, nrhs = b.cols, ldx = n, kRoom = int(vexatest::kRoom);
    std::vector<T> x(std::size_t(n) * nrhs), work(x.size());
    std::vector<S> swork(std::size_t(n) * (n + nrhs) + kRoom);
    std::vector<double> rwork(std::size_t(n) + kRoom);
    std::vector<int> ipiv(n);
    int iter = 0, info = 0;
    vexatest::withRoom<T>(
        {{a.data(), a.values.size()}, {b.data(), b.values.size()}, {x.data(), x.size()}, {work.data(), work.size()}},
        [&](T* const* p) {
            if constexpr (vexa::isComplex<T>) {
                if (routine == 'G')
                    zcgesv_(&n, &nrhs, p[0], &a.ld, ipiv.data(), p[1], &b.ld, p[2], &ldx, p[3], swork.data(),
                            rwork.data(), &iter, &info);
                else
                    zcposv_(&routine, &n, &nrhs, p[0], &a.ld, p[1], &b.ld, p[2], &ldx, p[3], swork.data(),
                            rwork.data(), &iter, &info, 1);
            } else {
                if (routine == 'G')
                    dsgesv_(&n, &nrhs, p[0], &a.ld, ipiv.data(), p[1], &b.ld, p[2], &ldx, p[3], swork.data(), &iter,
                            &info);
                else
                    dsposv_(&routine, &n, &nrhs, p[0], &a.ld, p[1], &b.ld, p[2], &ldx, p[3], swork.data(), &iter,
                            &info, 1);
            }
        });
    return info == 0 ? iter : std::numeric_limits<int>::min();
}

// How far the solution X of A X = B is from the refinement's acceptance test: the
// largest, over the columns, of max_i |r_ij| (r = B - A X, computed in long double)
// over the bound cte max_i |x_ij| (cte = u sqrt(n) ||A||_inf) plus what rounding the
// residual in double can move it by, 2 (n + 2) u max_i (|b_ij| + (|A| |x_j|)_i). An
// accepted solution gives at most 1; NaN propagates.
template <class T>
double acceptanceRatio(const Matrix<T>& a, const Matrix<T>& x, const Matrix<T>& b, int n, int nrhs) {
    using L = long double;
    const double u = vexa::kRefinementEpsilon;
    double anrm = 0;
    for (int i = 0; i < n; ++i) {
        double row = 0;
        for (int k = 0; k < n; ++k) row += vexa::absValue(a(i, k));
        anrm = std::max(anrm, row);
    }
    const double cte = anrm * u * std::sqrt(double(n));
    double worst = 0;
    for (int j = 0; j < nrhs; ++j) {
        double xmax = 0, rmax = 0, scale = 0;
        for (int i = 0; i < n; ++i) {
            std::complex<L> r(vexa::realPart(b(i, j)), vexa::imagPart(b(i, j)));
            L terms = vexa::absValue(b(i, j));
            for (int k = 0; k < n; ++k) {
                const std::complex<L> aik(vexa::realPart(a(i, k)), vexa::imagPart(a(i, k)));
                const std::complex<L> xkj(vexa::realPart(x(k, j)), vexa::imagPart(x(k, j)));
                r -= aik * xkj;
                terms += std::abs(aik) * std::abs(xkj);
            }
            rmax = std::max(rmax, double(std::abs(r)));
            scale = std::max(scale, double(terms));
            xmax = std::max(xmax, double(vexa::absValue(x(i, j))));
        }
        const double ratio = rmax / (cte * xmax + 2 * (n + 2) * u * scale);
        if (!(ratio <= worst)) worst = ratio;  // NaN propagates
    }
    return worst;
}

template <class T>
class MixedPrecisionTest : public TypedStartedLibrary<T> {};
TYPED_TEST_SUITE(MixedPrecisionTest, DoubleTypes);

const char kRoutines[] = {'G', 'U', 'L'};

// Refinement reaches double accuracy in a few steps; A is unchanged and the opposite
// triangle never read. A 1 x 1 system meets its bound, |r| <= u |a| |x|, only where the
// rounding of its residual allows (the host LAPACK's drivers fall back on this one): it
// is solved to double accuracy either way.
TYPED_TEST(MixedPrecisionTest, WellConditionedSystemsReachDoubleAccuracyByRefinement) {
    using T = TypeParam;
    for (const int n : {1, 40, 130})
        for (const char routine : kRoutines)
            for (const bool device : {true, false}) {
                SCOPED_TRACE(testing::Message() << routine << (device ? " device n = " : " host n = ") << n);
                const Matrix<T> a0 = positiveDefinite<T>(n, 3), b0(n, 3, n + 2, 4);
                MixedSolve<T> s(routine, device, a0, b0);
                ASSERT_EQ(s.run(), vexaNoError);
                if (n == 1 && s.iter == vexa::kIterNotConverged) {
                    EXPECT_LT(solveResidual(a0, s.x, b0, n, 3), 20.0);
                    continue;
                }
                EXPECT_GE(s.iter, 0);
                EXPECT_LE(s.iter, 5);
                EXPECT_LT(solveResidual(a0, s.x, b0, n, 3), 20.0);
                EXPECT_EQ(s.a.values, a0.values);
            }
}

// Right-hand sides of very different sizes: column 0 is solved exactly in single
// precision with a solution near 2^32, column 1 is a random one of size 1. Column 1 is
// refined until its residual meets the bound of its own solution, not that of column 0.
TYPED_TEST(MixedPrecisionTest, EachRightHandSideMeetsTheBoundOfItsOwnSolution) {
    using T = TypeParam;
    const int n = 12, nrhs = 3;
    for (const char routine : kRoutines)
        for (const bool device : {true, false}) {
            SCOPED_TRACE(testing::Message() << routine << (device ? " device" : " host"));
            const Matrix<T> a0 = exactlyFactored<T>(routine, n);
            Matrix<T> x0(n, 1, n), b0(n, nrhs, n, 21);
            for (int i = 0; i < n; ++i) x0(i, 0) = T(double((i % 7) - 3) * 1073741824.0);  // 2^30 (i % 7 - 3)
            hostGemm('N', 'N', n, 1, n, T(1), a0.data(), a0.ld, x0.data(), x0.ld, T(0), b0.data(), b0.ld);
            for (int i = 0; i < n; ++i) b0(i, 2) = b0(i, 2) * T(1e-6);
            MixedSolve<T> s(routine, device, a0, b0);
            ASSERT_EQ(s.run(), vexaNoError);
            EXPECT_GE(s.iter, 1);
            EXPECT_LE(s.iter, vexa::kMaxRefinementSteps);
            EXPECT_LT(worstColumnResidual(a0, s.x, b0, n, nrhs), 20.0);
            EXPECT_EQ(s.a.values, a0.values);
        }
}

// A random dense matrix interchanges rows; the refinement converges with the pivots of
// the single-precision factorisation, which are those of the host's factorisation of
// the rounded matrix.
TYPED_TEST(MixedPrecisionTest, RefinementConvergesWithRowInterchanges) {
    using T = TypeParam;
    using S = vexa::SinglePrecisionOf<T>;
    for (const int n : {40, 130})
        for (const bool device : {true, false}) {
            SCOPED_TRACE(testing::Message() << (device ? "device n = " : "host n = ") << n);
            const Matrix<T> a0(n, n, n, 51), b0(n, 2, n, 52);
            Matrix<S> rounded(n, n, n);
            for (std::size_t k = 0; k < a0.values.size(); ++k) rounded.values[k] = S(a0.values[k]);
            std::vector<int> want(n);
            ASSERT_EQ(lapackGetrf(n, n, rounded.data(), rounded.ld, want.data()), 0);
            int interchanges = 0;
            for (int i = 0; i < n; ++i) interchanges += want[i] != i + 1;
            ASSERT_GT(interchanges, n / 2);

            MixedSolve<T> s('G', device, a0, b0);
            ASSERT_EQ(s.run(), vexaNoError);
            EXPECT_GE(s.iter, 1);
            EXPECT_LE(s.iter, vexa::kMaxRefinementSteps);
            s.piv.resize(n);
            EXPECT_EQ(s.piv, want);
            EXPECT_LT(worstColumnResidual(a0, s.x, b0, n, 2), 20.0);
            EXPECT_EQ(s.a.values, a0.values);
        }
}

// Refinement is accepted where the host LAPACK's drivers accept it, on systems whose
// solutions have small leading elements in every column (a test that stops at the
// first rows of a column, where the solution is still small, never accepts them), on
// ordinary ones and on a Hilbert matrix that needs several steps; every accepted
// solution meets the test column by column. On a Hilbert matrix too ill-conditioned for
// single precision both fall back to double precision.
TYPED_TEST(MixedPrecisionTest, RefinementConvergesWhereTheHostDriversDo) {
    using T = TypeParam;
    struct Case {
        int n, nrhs;
        int smallRows;  // leading rows of the solution scaled by `small`
        double small;
        bool hilbert;    // A the Hilbert matrix, else a well-conditioned one
        bool converges;  // what the host's drivers give
    };
    const Case cases[] = {
        {2, 1, 1, 1e-6, false, true},  {2, 6, 1, 1e-6, false, true},   {3, 5, 2, 1e-7, false, true},
        {5, 15, 1, 1e-6, false, true}, {8, 3, 3, 1e-5, false, true},   {10, 15, 4, 1e-6, false, true},
        {2, 3, 0, 1, false, true},     {6, 7, 0, 1, false, true},      {10, 15, 0, 1, false, true},
        {40, 2, 0, 1, false, true},    {6, 4, 2, 1e-6, true, true},    {8, 2, 0, 1, true, false},
    };
    for (const Case& c : cases)
        for (const unsigned seed : {1u, 2u, 3u})
            for (const char routine : kRoutines) {
                const int n = c.n, nrhs = c.nrhs;
                // 'G': a dense matrix made well-conditioned by its diagonal; 'U', 'L':
                // positive definite
                Matrix<T> a0(n, n, n, 100 + seed);
                if (c.hilbert)
                    a0 = hilbert<T>(n);
                else if (routine == 'G')
                    for (int i = 0; i < n; ++i) a0(i, i) = a0(i, i) + T(double(n));
                else
                    a0 = positiveDefinite<T>(n, 100 + seed);
                Matrix<T> x0(n, nrhs, n, 200 + seed), b0(n, nrhs, n + 3, 300 + seed);
                for (int j = 0; j < nrhs; ++j)
                    for (int i = 0; i < c.smallRows; ++i) x0(i, j) = x0(i, j) * T(c.small);
                hostGemm('N', 'N', n, nrhs, n, T(1), a0.data(), a0.ld, x0.data(), x0.ld, T(0), b0.data(), b0.ld);
                const int refIter = referenceIter<T>(routine, a0, b0);
                ASSERT_NE(refIter, std::numeric_limits<int>::min());
                for (const bool device : {true, false}) {
                    SCOPED_TRACE(testing::Message() << routine << (device ? " device n = " : " host n = ") << n
                                                    << ", nrhs = " << nrhs << ", small rows " << c.smallRows
                                                    << (c.hilbert ? ", Hilbert" : "") << ", seed " << seed
                                                    << ", reference iter " << refIter);
                    EXPECT_EQ(refIter >= 0, c.converges);
                    MixedSolve<T> s(routine, device, a0, b0);
                    ASSERT_EQ(s.run(), vexaNoError);
                    EXPECT_EQ(s.iter >= 0, c.converges) << "iter " << s.iter;
                    if (s.iter >= 0) {
                        EXPECT_LE(s.iter, vexa::kMaxRefinementSteps);
                        EXPECT_LE(acceptanceRatio(a0, s.x, b0, n, nrhs), 1.0);
                    }
                    EXPECT_LT(worstColumnResidual(a0, s.x, b0, n, nrhs), 20.0);
                }
            }
}

// Too ill-conditioned for single-precision refinement: solved in double precision,
// to the backward error of a double-precision solve. The LU refinement runs out of
// steps; the single-precision copy is not positive definite, so the Cholesky one never
// starts (the codes the host LAPACK's drivers give for this matrix).
TYPED_TEST(MixedPrecisionTest, IllConditionedSystemsFallBackToDouble) {
    using T = TypeParam;
    const int n = 10;
    const Matrix<T> a0 = hilbert<T>(n), b0(n, 2, n, 5);
    for (const char routine : kRoutines)
        for (const bool device : {true, false}) {
            SCOPED_TRACE(testing::Message() << routine << (device ? " device" : " host"));
            MixedSolve<T> s(routine, device, a0, b0);
            ASSERT_EQ(s.run(), vexaNoError);
            EXPECT_EQ(s.iter, routine == 'G' ? vexa::kIterNotConverged : vexa::kIterSingleFactorFailed);
            EXPECT_LT(solveResidual(a0, s.x, b0, n, 2), 20.0);
            EXPECT_NE(s.a.values, a0.values);  // the double-precision factors
        }
}

// Exactly singular in single precision, regular in double: iter -3 and the solve in
// double precision, not a data error.
TYPED_TEST(MixedPrecisionTest, SingularInSingleButRegularInDoubleIsSolvedInDouble) {
    using T = TypeParam;
    const int n = 30;
    const Matrix<T> a0 = singularInSingle<T>(n), b0(n, 2, n, 6);
    for (const char routine : kRoutines)
        for (const bool device : {true, false}) {
            SCOPED_TRACE(testing::Message() << routine << (device ? " device" : " host"));
            MixedSolve<T> s(routine, device, a0, b0);
            ASSERT_EQ(s.run(), vexaNoError);
            EXPECT_EQ(s.iter, vexa::kIterSingleFactorFailed);
            EXPECT_LT(solveResidual(a0, s.x, b0, n, 2), 20.0);
        }
}

// Entries of A or B beyond the float range go straight to double precision (iter -2)
// and give a finite solution.
TYPED_TEST(MixedPrecisionTest, EntriesBeyondTheFloatRangeGoStraightToDouble) {
    using T = TypeParam;
    const int n = 20;
    const double big = 1e300;
    for (const bool scaleA : {true, false})
        for (const char routine : kRoutines)
            for (const bool device : {true, false}) {
                SCOPED_TRACE(testing::Message() << routine << (device ? " device" : " host") << " scaleA " << scaleA);
                Matrix<T> a0 = positiveDefinite<T>(n, 7), b0(n, 2, n, 8);
                if (scaleA)
                    for (T& v : a0.values) v = v * big;
                else
                    b0(3, 1) = T(1e39);
                MixedSolve<T> s(routine, device, a0, b0);
                ASSERT_EQ(s.run(), vexaNoError);
                EXPECT_EQ(s.iter, vexa::kIterOutOfSingleRange);
                for (const T& v : s.x.values) ASSERT_TRUE(std::isfinite(vexa::absValue(v)));
                EXPECT_LT(solveResidual(a0, s.x, b0, n, 2), 20.0);
            }
}

// The deferred executor shows a missing wait as a wrong result.
TYPED_TEST(MixedPrecisionTest, RefinementUnderTheDeferredExecutor) {
    using T = TypeParam;
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    const int n = 150;
    const Matrix<T> a0 = positiveDefinite<T>(n, 12), b0(n, 2, n, 13);
    for (const char routine : kRoutines) {
        MixedSolve<T> s(routine, true, a0, b0);
        ASSERT_EQ(s.run(), vexaNoError);
        EXPECT_GE(s.iter, 0);
        EXPECT_LT(solveResidual(a0, s.x, b0, n, 2), 20.0);
    }
}

TYPED_TEST(MixedPrecisionTest, EmptySystemsTouchNothing) {
    using T = TypeParam;
    for (const bool device : {true, false}) {
        int iter = 5;
        EXPECT_EQ(callMixedGesv(device, 0, 3, static_cast<T*>(nullptr), 1, nullptr, nullptr, 1, nullptr, 1, &iter), vexaNoError);
        EXPECT_EQ(iter, 0);
        iter = 5;
        EXPECT_EQ(callMixedPosv(device, 'U', 4, 0, static_cast<T*>(nullptr), 4, nullptr, 4, nullptr, 4, &iter),
                  vexaNoError);
        EXPECT_EQ(iter, 0);
        EXPECT_EQ(callMixedGesv(device, 0, 0, static_cast<T*>(nullptr), 1, nullptr, nullptr, 1, nullptr, 1, nullptr),
                  vexaNoError);
    }
}

TYPED_TEST(MixedPrecisionTest, ArgumentChecksInOrder) {
    using T = TypeParam;
    Matrix<T> a(4, 4), b(4, 2), x(4, 2);
    std::vector<int> piv(4);
    int iter = 0;
    struct Case {
        int n, nrhs, lda, ldb, ldx;
        bool nullA, nullPiv, nullB, nullX, nullIter;
        int gesvInfo, posvInfo;
    };
    const Case cases[] = {
        {-1, 2, 4, 4, 4, false, false, false, false, false, -1, -2},
        {4, -1, 4, 4, 4, false, false, false, false, false, -2, -3},
        {4, 2, 3, 4, 4, false, false, false, false, false, -4, -5},
        {4, 2, 4, 3, 4, false, false, false, false, false, -7, -7},
        {4, 2, 4, 4, 3, false, false, false, false, false, -9, -9},
        {4, 2, 4, 4, 4, true, false, false, false, false, -3, -4},
        {4, 2, 4, 4, 4, false, true, false, false, false, -5, 0},
        {4, 2, 4, 4, 4, false, false, true, false, false, -6, -6},
        {4, 2, 4, 4, 4, false, false, false, true, false, -8, -8},
        {4, 2, 4, 4, 4, false, false, false, false, true, -10, -10},
    };
    for (const Case& c : cases)
        for (const bool device : {true, false}) {
            T* const pa = c.nullA ? nullptr : a.data();
            T* const pb = c.nullB ? nullptr : b.data();
            T* const px = c.nullX ? nullptr : x.data();
            int* const pIter = c.nullIter ? nullptr : &iter;
            iter = 7;
            EXPECT_EQ(callMixedGesv(device, c.n, c.nrhs, pa, c.lda, c.nullPiv ? nullptr : piv.data(), pb, c.ldb, px,
                                    c.ldx, pIter),
                      vexaArgumentError);
            EXPECT_EQ(vexaGetErrorInfo(), c.gesvInfo);
            if (!c.nullIter) {
                EXPECT_EQ(iter, 0);
            }
            if (c.posvInfo == 0) continue;
            EXPECT_EQ(callMixedPosv(device, 'l', c.n, c.nrhs, pa, c.lda, pb, c.ldb, px, c.ldx, pIter),
                      vexaArgumentError);
            EXPECT_EQ(vexaGetErrorInfo(), c.posvInfo);
        }
    for (const bool device : {true, false}) {
        EXPECT_EQ(callMixedPosv(device, 'X', 4, 2, a.data(), 4, b.data(), 4, x.data(), 4, &iter), vexaArgumentError);
        EXPECT_EQ(vexaGetErrorInfo(), -1);
    }
}

// ---- The convergence test -------------------------------------------------------------

class RefinementTest : public vexatest::StartedLibrary {};

// Each column's largest residual element against its own largest solution element,
// wherever in the column either stands; anything not finite rejects.
TEST_F(RefinementTest, ConvergenceTestComparesColumnMaximaAndRejectsNonFiniteValues) {
    const double inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        std::vector<double> x, r;
        bool converged;
    };
    const double cte = 0.5;
    const Case cases[] = {
        {{4, 1, 1, 1}, {1, 1, 1.5, 1.5}, false},      // column 1 against its own x, not column 0's
        {{8, 8, 1, 1}, {4, 4, 0.5, 0.5}, true},       // each column at its own bound
        {{1, 8, 1, 1}, {4, 0, 0, 0}, true},           // a large r before the larger x of its column
        {{1e-6, 1, 1, 1}, {0.5, 0.5, 0, 0}, true},    // a small leading x under the column's bound
        {{1, 8, 1, 1}, {0, 4.5, 0, 0}, false},        // beyond the bound of the column's largest x
        {{1, 1, 1, 1}, {0.1, 0.1, 0.1, 0.1}, true},
        {{1, nan, 1, 1}, {0, 0, 0, 0}, false},
        {{1, 1, 1, 1}, {0, inf, 0, 0}, false},
        {{1, 1, 1, 1}, {0, 0, 0, nan}, false},
        {{1e200, 1, 1, 1}, {1e199, 0, 0, 0}, true},   // large but finite: no overflow
    };
    for (const Case& c : cases) {
        basictest::DeviceArray<double> dX(c.x), dR(c.r);
        EXPECT_EQ(vexa::refinementConverged<double>(2, 2, dX.get(), 2, dR.get(), 2, cte), c.converged);
    }
}

}  // namespace
