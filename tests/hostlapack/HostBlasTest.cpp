// The host BLAS wrappers against the host routines they bind, for the four element
// types: the same results, with transposition letters rewritten exactly where the
// bridge rewrites them (TRMM, GEMV, GEMM, HERK) and handed over unchanged elsewhere.
#include "hostlapack/HostBlas.h"

#include <gtest/gtest.h>

#include <cmath>

#include "HostTestSupport.h"

namespace hostlapack_test {
namespace {

namespace expected {
// Some names cover different routines by type: herk is SYRK for real data, syr2 and symv become
// HER2 and HEMV for complex data, and ger is the unconjugated GERU there.
VEXA_EXPECT_ROUTINE(gemm, sgemm_, dgemm_, cgemm_, zgemm_)
VEXA_EXPECT_ROUTINE(gemv, sgemv_, dgemv_, cgemv_, zgemv_)
VEXA_EXPECT_ROUTINE(trmm, strmm_, dtrmm_, ctrmm_, ztrmm_)
VEXA_EXPECT_ROUTINE(trsm, strsm_, dtrsm_, ctrsm_, ztrsm_)
VEXA_EXPECT_ROUTINE(trmv, strmv_, dtrmv_, ctrmv_, ztrmv_)
VEXA_EXPECT_ROUTINE(herk, ssyrk_, dsyrk_, cherk_, zherk_)
VEXA_EXPECT_ROUTINE(syr2, ssyr2_, dsyr2_, cher2_, zher2_)
VEXA_EXPECT_ROUTINE(symv, ssymv_, dsymv_, chemv_, zhemv_)
VEXA_EXPECT_ROUTINE(ger, sger_, dger_, cgeru_, zgeru_)
VEXA_EXPECT_ROUTINE(swap, sswap_, dswap_, cswap_, zswap_)
VEXA_EXPECT_ROUTINE(scal, sscal_, dscal_, cscal_, zscal_)
VEXA_EXPECT_ROUTINE(copy, scopy_, dcopy_, ccopy_, zcopy_)
VEXA_EXPECT_ROUTINE(axpy, saxpy_, daxpy_, caxpy_, zaxpy_)
VEXA_EXPECT_ROUTINE(iamax, isamax_, idamax_, icamax_, izamax_)
inline void realScal(Tag<Complex<float>>, const int* n, const float* a, Complex<float>* x, const int* inc) {
    // The factor is real while the vector is complex, a mixed signature that the scal binding
    // above does not cover.
    vexa::fortran::csscal_(n, a, x, inc);
}
inline void realScal(Tag<Complex<double>>, const int* n, const double* a, Complex<double>* x, const int* inc) {
    vexa::fortran::zdscal_(n, a, x, inc);
}
}  // namespace expected

template <class T>
class HostBlasTest : public ::testing::Test {};
TYPED_TEST_SUITE(HostBlasTest, ElementTypes);

TYPED_TEST(HostBlasTest, WrappersMatchTheirHostRoutines) {
    using T = TypeParam;
    using R = RealOf<T>;
    using Ops = Operands<T>;
    const Tag<T> tag;
    // Square n x n operands with leading dimension ld; vectors of 2 n elements so that
    // increments of 2 and -1 fit.
    static constexpr int n = 5, ld = 6, k = 3;
    // ld exceeds n by one and k differs from n, so exchanging any two of these sizes in a call
    // changes what is computed. Each matrix has ld * n = 30 elements, enough for an n x k operand
    // as well as its k x n transpose.
    Ops start;
    start.a = randomVector<T>(ld * n, 1);
    start.b = randomVector<T>(ld * n, 2);
    start.c = randomVector<T>(ld * n, 3);
    start.x = randomVector<T>(2 * n, 4);
    start.y = randomVector<T>(2 * n, 5);
    const std::vector<T> scalars = randomVector<T>(2, 6);
    const T alpha = scalars[0], beta = scalars[1];
    // HERK takes real factors even for complex matrices, so it needs its own pair beside alpha and
    // beta. Both values are exact in float and in double.
    const R ralpha = R(0.75), rbeta = R(-0.5);
    constexpr std::size_t L = kLetter;

    std::vector<Case<T>> cases;
    // GEMM: both letters rewritten; lower-case letters pass unchanged.
    for (const char* letters : {"NN", "TN", "CT", "NC", "tc", "ct"}) {
        const char ta = letters[0], tb = letters[1];
        // The lambdas are stored and run only by runCases, after the loop has moved on, so the
        // letters must be captured by value.
        cases.push_back({std::string("gemm ") + letters,
                         [=](Ops& o) {
                             vexa::hostGemm<T>(ta, tb, n, n, k, alpha, o.a.data(), ld, o.b.data(), ld, beta,
                                               o.c.data(), ld);
                         },
                         [=](Ops& o) {
                             // The reference calls the host routine directly with the letters the
                             // wrapper should have produced. For real types an upper-case 'C'
                             // becomes 'T' here.
                             const char ea = rewritten<T>(ta), eb = rewritten<T>(tb);
                             const int nn = n, kk = k, lld = ld;
                             expected::gemm(tag, &ea, &eb, &nn, &nn, &kk, &alpha, o.a.data(), &lld, o.b.data(),
                                            &lld, &beta, o.c.data(), &lld, L, L);
                         }});
    }
    for (const char t : {'N', 'T', 'C'}) {
        const std::string letter(1, t);
        cases.push_back({"gemv " + letter,
                         [=](Ops& o) {
                             // The matrix is 4 x 5, so transposing swaps the lengths of x and y.
                             // With increment 2 the longer x reaches index 8 of 10; with increment
                             // -1 y is walked from its last used element back to y[0].
                             vexa::hostGemv<T>(t, n - 1, n, alpha, o.a.data(), ld, o.x.data(), 2, beta, o.y.data(),
                                               -1);
                         },
                         [=](Ops& o) {
                             const char e = rewritten<T>(t);
                             const int m = n - 1, nn = n, lld = ld, two = 2, minus = -1;
                             expected::gemv(tag, &e, &m, &nn, &alpha, o.a.data(), &lld, o.x.data(), &two, &beta,
                                            o.y.data(), &minus, L);
                         }});
        cases.push_back({"trmm " + letter,
                         [=](Ops& o) {
                             // Multiplying from the left makes a the 5 x 5 upper triangle and b a
                             // 5 x 3 matrix that is overwritten with the product.
                             vexa::hostTrmm<T>('L', 'U', t, 'N', n, k, alpha, o.a.data(), ld, o.b.data(), ld);
                         },
                         [=](Ops& o) {
                             const char e = rewritten<T>(t);
                             const int nn = n, kk = k, lld = ld;
                             expected::trmm(tag, "L", "U", &e, "N", &nn, &kk, &alpha, o.a.data(), &lld, o.b.data(),
                                            &lld, L, L, L, L);
                         }});
        // TRSM and TRMV hand their letter over unchanged.
        cases.push_back({"trsm " + letter,
                         [=](Ops& o) {
                             // Solving from the right makes b a 3 x 5 matrix and a the 5 x 5 lower
                             // triangle. With the unit-diagonal letter 'U' the random diagonal of
                             // a is not read, so no solution depends on dividing by it.
                             vexa::hostTrsm<T>('R', 'L', t, 'U', k, n, alpha, o.a.data(), ld, o.b.data(), ld);
                         },
                         [=](Ops& o) {
                             const int nn = n, kk = k, lld = ld;
                             expected::trsm(tag, "R", "L", &t, "U", &kk, &nn, &alpha, o.a.data(), &lld, o.b.data(),
                                            &lld, L, L, L, L);
                         }});
        cases.push_back({"trmv " + letter,
                         [=](Ops& o) { vexa::hostTrmv<T>('U', t, 'N', n, o.a.data(), ld, o.x.data(), 2); },
                         [=](Ops& o) {
                             // TRMV overwrites x in place and, with increment 2, changes only the
                             // even positions.
                             const int nn = n, lld = ld, two = 2;
                             expected::trmv(tag, "U", &t, "N", &nn, o.a.data(), &lld, o.x.data(), &two, L, L, L);
                         }});
    }
    // HERK (SYRK for the real types): trans rewritten, 'C' reaching SYRK as 'T'.
    for (const char t : {'N', 'C'}) {
        cases.push_back({std::string("herk ") + t,
                         [=](Ops& o) {
                             // Only the lower triangle of c is updated. 'N' reads a as 5 x 3 and
                             // 'C' as 3 x 5.
                             vexa::hostHerk<T>('L', t, n, k, ralpha, o.a.data(), ld, rbeta, o.c.data(), ld);
                         },
                         [=](Ops& o) {
                             const char e = rewritten<T>(t);
                             const int nn = n, kk = k, lld = ld;
                             expected::herk(tag, "L", &e, &nn, &kk, &ralpha, o.a.data(), &lld, &rbeta, o.c.data(),
                                            &lld, L, L);
                         }});
    }
    if constexpr (!vexa::isComplex<T>) {
        // SYRK hands 'C' over unchanged (the host routine accepts it for real data).
        cases.push_back({"syrk C",
                         [=](Ops& o) {
                             // Here alpha and beta are of type T. The reference can use
                             // expected::herk because that name is bound to SYRK for the real
                             // types.
                             vexa::hostSyrk<T>('U', 'C', n, k, alpha, o.a.data(), ld, beta, o.c.data(), ld);
                         },
                         [=](Ops& o) {
                             const int nn = n, kk = k, lld = ld;
                             expected::herk(tag, "U", "C", &nn, &kk, &alpha, o.a.data(), &lld, &beta, o.c.data(),
                                            &lld, L, L);
                         }});
    } else {
        // A complex vector scaled by a real number.
        cases.push_back({"scal by a real",
                         [=](Ops& o) { vexa::hostScal<T, R>(n, ralpha, o.x.data(), 2); },
                         [=](Ops& o) {
                             const int nn = n, two = 2;
                             expected::realScal(tag, &nn, &ralpha, o.x.data(), &two);
                         }});
    }
    cases.push_back({"syr2/her2",
                     [=](Ops& o) {
                         // Different increments for x and y make an exchange of the two vectors
                         // visible. For complex types HER2 also conjugates alpha in its second
                         // term, so the order of x and y matters there too.
                         vexa::hostSyr2<T>('U', n, alpha, o.x.data(), 1, o.y.data(), 2, o.a.data(), ld);
                     },
                     [=](Ops& o) {
                         const int nn = n, one = 1, two = 2, lld = ld;
                         expected::syr2(tag, "U", &nn, &alpha, o.x.data(), &one, o.y.data(), &two, o.a.data(),
                                        &lld, L);
                     }});
    cases.push_back({"symv/hemv",
                     [=](Ops& o) {
                         // Only the lower triangle of a is read, so the random values above the
                         // diagonal must not influence y.
                         vexa::hostSymv<T>('L', n, alpha, o.a.data(), ld, o.x.data(), 1, beta, o.y.data(), 1);
                     },
                     [=](Ops& o) {
                         const int nn = n, one = 1, lld = ld;
                         expected::symv(tag, "L", &nn, &alpha, o.a.data(), &lld, o.x.data(), &one, &beta,
                                        o.y.data(), &one, L);
                     }});
    cases.push_back({"ger (unconjugated)",
                     [=](Ops& o) {
                         // Adds alpha * x * y^T to a 4 x 5 matrix. The conjugating variant would
                         // give another result for complex y, which is why the reference is bound
                         // to GERU.
                         vexa::hostGer<T>(n - 1, n, alpha, o.x.data(), 1, o.y.data(), 2, o.a.data(), ld);
                     },
                     [=](Ops& o) {
                         const int m = n - 1, nn = n, one = 1, two = 2, lld = ld;
                         expected::ger(tag, &m, &nn, &alpha, o.x.data(), &one, o.y.data(), &two, o.a.data(), &lld);
                     }});
    cases.push_back({"swap",
                     [=](Ops& o) { vexa::hostSwap<T>(n, o.x.data(), 2, o.y.data(), -1); },
                     [=](Ops& o) {
                         const int nn = n, two = 2, minus = -1;
                         expected::swap(tag, &nn, o.x.data(), &two, o.y.data(), &minus);
                     }});
    cases.push_back({"scal",
                     [=](Ops& o) { vexa::hostScal<T>(n, alpha, o.x.data(), 2); },
                     [=](Ops& o) {
                         const int nn = n, two = 2;
                         expected::scal(tag, &nn, &alpha, o.x.data(), &two);
                     }});
    cases.push_back({"copy",
                     [=](Ops& o) { vexa::hostCopy<T>(n, o.x.data(), -2, o.y.data(), 1); },
                     [=](Ops& o) {
                         const int nn = n, one = 1, minus = -2;
                         expected::copy(tag, &nn, o.x.data(), &minus, o.y.data(), &one);
                     }});
    cases.push_back({"axpy",
                     [=](Ops& o) { vexa::hostAxpy<T>(n, alpha, o.x.data(), 1, o.y.data(), 2); },
                     [=](Ops& o) {
                         const int nn = n, one = 1, two = 2;
                         expected::axpy(tag, &nn, &alpha, o.x.data(), &one, o.y.data(), &two);
                     }});
    cases.push_back({"iamax",
                     [=](Ops& o) { o.integer = vexa::hostIamax<T>(n, o.y.data(), 2); },
                     [=](Ops& o) {
                         const int nn = n, two = 2;
                         o.integer = expected::iamax(tag, &nn, o.y.data(), &two);
                     }});
    runCases(start, cases);
}

// The library's own dot product: the unconjugated sum, in order, with BLAS increments.
TYPED_TEST(HostBlasTest, DotIsTheUnconjugatedSumInBlasOrder) {
    using T = TypeParam;
    using R = RealOf<T>;
    static constexpr int n = 7;
    // The widest stride used is 3, which reaches index 6 * 3 = 18, within the 21 elements.
    const std::vector<T> x = randomVector<T>(3 * n, 11), y = randomVector<T>(3 * n, 12);
    struct Row {
        int incx, incy;
    };
    // The rows cover equal, mixed and negative directions. An increment of 0 reuses one element
    // throughout, so {0, 1} amounts to x[0] times the sum of y.
    for (const Row row : {Row{1, 1}, Row{2, -1}, Row{-3, 2}, Row{0, 1}, Row{-1, 0}}) {
        // Reference: element i of a vector with increment inc sits at i*inc from the
        // start, or from the far end when inc < 0.
        T want{};
        // The sum of |x| * |y| scales the error bound. The terms may cancel and leave a tiny
        // result, so a bound relative to the result itself could reject correct rounding.
        R magnitude = 0;
        for (int i = 0; i < n; ++i) {
            // For increment -3, i = 0 reads index 6 * 3 = 18 and i = 6 reads index 0.
            const int ix = row.incx >= 0 ? i * row.incx : (n - 1 - i) * -row.incx;
            const int iy = row.incy >= 0 ? i * row.incy : (n - 1 - i) * -row.incy;
            want += x[ix] * y[iy];
            magnitude += vexa::absValue(x[ix]) * vexa::absValue(y[iy]);
        }
        const T got = vexa::hostDot<T>(n, x.data(), row.incx, y.data(), row.incy);
        EXPECT_LE(vexa::absValue(got - want), 2 * n * std::numeric_limits<R>::epsilon() * magnitude)
            << "incx " << row.incx << " incy " << row.incy;
    }
    // No element is read for n <= 0.
    EXPECT_EQ(vexa::hostDot<T>(0, nullptr, 1, nullptr, 1), T{});
    EXPECT_EQ(vexa::hostDot<T>(-2, nullptr, 1, nullptr, 1), T{});
    // x walked backwards pairs x[2] with y[0]: 3*4 + 2*5 + 1*6.
    const T a[3] = {T(1), T(2), T(3)}, b[3] = {T(4), T(5), T(6)};
    // These small integers are exact in all four types, so equality can be tested directly.
    // Walking both vectors forwards would give 4 + 10 + 18 = 32 instead.
    EXPECT_EQ(vexa::hostDot<T>(3, a, -1, b, 1), T(28));
    if constexpr (vexa::isComplex<T>) {
        // Unconjugated: i * i = -1.
        const T i(0, 1);
        // A conjugated product would give +1 here.
        EXPECT_EQ(vexa::hostDot<T>(1, &i, 1, &i, 1), T(-1));
    }
}

}  // namespace
}  // namespace hostlapack_test
