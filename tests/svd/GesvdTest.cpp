// gesvd against the host LAPACK and by its own measures: every job pair on a tall and a
// wide matrix (output places, untouched arrays, padding), the crossover shapes, the
// blocked GPU paths at two compute capabilities with and without copy overlap and
// under the deferred executor, special matrices, scaling of extreme entries, and the
// argument check of both forms.
#include "runtime/Tuning.h"
#include "svd/SvdTestSupport.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace svdtest {
namespace {

template <class T>
class GesvdTest : public TypedStartedLibrary<T> {};
// Each TYPED_TEST below is built once for each type in ElementTypes, so tolerances go through
// eps<TypeParam>() and real values through Real<TypeParam>. A literal that fits only one precision
// has to be chosen by type, as ExtremeEntriesAreScaled does.
TYPED_TEST_SUITE(GesvdTest, ElementTypes);

// The leading flag alternates from call to call. Each shape makes 15 calls (16 letter pairs less
// O/O), an odd number, so a pair that gets false on the tall matrix gets true on the wide one: N/N
// is call 1 and then call 16. Adding or dropping one pair would make the count even and lose that.
// O/O is left out because both factors would claim A's storage; ArgumentChecksOfBothForms expects
// it to be refused.
TYPED_TEST(GesvdTest, EveryJobPairOnTallAndWideMatrices) {
    const std::string letters = "NOSA";
    int call = 0;
    for (auto [m, n] : {std::pair{100, 40}, std::pair{40, 100}}) {
        // The leading dimension m + 3 leaves three padding rows below each column.
        const Matrix<TypeParam> a(m, n, m + 3, 11);
        for (char ju : letters)
            for (char jv : letters)
                if (!(ju == 'O' && jv == 'O')) expectDecomposition<TypeParam>(++call % 2 == 0, ju, jv, a, m, n);
    }
}

// The two sides of the crossover differ by a single row: 32 / 20 is 1.6 and 31 / 20 is 1.55. The
// flag is m < n here, so the wide shapes run with true and the tall and square ones with false.
// S/O and O/S each place one factor in A, A/A asks for full square factors and N/N for values
// alone.
TYPED_TEST(GesvdTest, CrossoverAndDegenerateShapes) {
    // 32 x 20 is large (QR first), 31 x 20 reduced whole; the same transposed; min = 1.
    const std::pair<int, int> shapes[] = {{32, 20}, {31, 20}, {20, 32}, {20, 31}, {1, 1}, {7, 1}, {1, 7}};
    for (auto [m, n] : shapes) {
        const Matrix<TypeParam> a(m, n, m, 13);
        for (auto [ju, jv] : {std::pair{'A', 'A'}, std::pair{'S', 'O'}, std::pair{'O', 'S'}, std::pair{'N', 'N'}})
            expectDecomposition<TypeParam>(m < n, ju, jv, a, m, n);
    }
}

// Lower-case job letters must act like the capitals. With 30 rows in a leading dimension of 41,
// mistaking one for the other would address wrong elements.
TYPED_TEST(GesvdTest, LowerCaseLettersAndLargeLeadingDimension) {
    const Matrix<TypeParam> a(30, 12, 41, 17);
    expectDecomposition<TypeParam>(false, 's', 'a', a, 30, 12);
    expectDecomposition<TypeParam>(true, 'o', 'n', a, 30, 12);
}

TYPED_TEST(GesvdTest, DeferredExecutor) {
    // The executor is switched before the first decomposition so that both run under it. Both
    // shapes are more elongated than 32 x 20, one tall and one wide.
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    const Matrix<TypeParam> tall(150, 70, 150, 19), wide(60, 130, 60, 23);
    expectDecomposition<TypeParam>(false, 'S', 'S', tall, 150, 70);
    expectDecomposition<TypeParam>(true, 'A', 'O', wide, 60, 130);
}

// A = Q1 diag(sigma) Q2^H with the given values (k = min(m, n)).
template <class T>
Matrix<T> withSpectrum(int m, int n, const std::vector<double>& sigma, unsigned seed) {
    // Q1 and Q2 are the orthogonal factors of two seeded square matrices; seed + 1 keeps them
    // different when m equals n. tau is shared by both factorisations, hence its length max(m, n).
    // sigma must hold at least k values, and in descending order if the caller compares them with
    // gesvd's output by index.
    const int k = std::min(m, n);
    Matrix<T> q1(m, m, m, seed), q2(n, n, n, seed + 1), a(m, n);
    std::vector<T> tau(std::max(m, n));
    lapackGeqrf(m, m, q1.data(), q1.ld, tau.data());
    lapackOrgqr(m, m, m, q1.data(), q1.ld, tau.data());
    lapackGeqrf(n, n, q2.data(), q2.ld, tau.data());
    lapackOrgqr(n, n, n, q2.data(), q2.ld, tau.data());
    // Scaling column j of Q1 by sigma[j] applies the diagonal without forming it. The product
    // below has inner dimension k, so columns of Q1 and Q2 from k on are never read and need no
    // scaling.
    for (int j = 0; j < k; ++j)
        for (int i = 0; i < m; ++i) q1(i, j) = q1(i, j) * T(Real<T>(sigma[j]));
    hostGemm('N', vexa::isComplex<T> ? 'C' : 'T', m, n, k, T(1), q1.data(), q1.ld, q2.data(), q2.ld, T(0), a.data(),
             a.ld);
    return a;
}

TYPED_TEST(GesvdTest, KnownSpectraAndSpecialMatrices) {
    using R = Real<TypeParam>;
    // Works on a copy, because gesvd overwrites A, so callers can still use their matrix
    // afterwards. U and VT are full squares, large enough for every job letter. The status is
    // tested with EXPECT because ASSERT cannot be used in a function that returns a value.
    auto values = [](const Matrix<TypeParam>& a, int m, int n, char ju, char jv) {
        Matrix<TypeParam> work = a, u(m, m), vt(n, n);
        std::vector<R> s(std::min(m, n));
        EXPECT_EQ(callGesvd(false, ju, jv, m, n, work.data(), work.ld, s.data(), u.data(), u.ld, vt.data(), vt.ld),
                  vexaNoError);
        return s;
    };
    // Graded known spectrum
    const std::vector<double> sigma = {100, 10, 3, 1, 0.5, 0.25, 1e-3, 1e-5};
    const Matrix<TypeParam> graded = withSpectrum<TypeParam>(40, 8, sigma, 3);
    for (auto jobs : {std::pair{'N', 'N'}, std::pair{'S', 'S'}}) {
        const std::vector<R> s = values(graded, 40, 8, jobs.first, jobs.second);
        // The bound is absolute and scaled by the largest value, 100, in the form m eps s_1. The
        // small values 1e-3 and 1e-5 are therefore not held to relative accuracy, which a
        // reduction to bidiagonal form does not promise.
        for (int i = 0; i < 8; ++i) EXPECT_LE(std::fabs(s[i] - sigma[i]), kTolerance * 40 * eps<TypeParam>() * 100);
    }
    // Zero matrix
    const Matrix<TypeParam> zero(9, 6, 9, 0);
    // zero only supplies the shape; the copy z is what is cleared and tested.
    Matrix<TypeParam> z = zero;
    std::fill(z.values.begin(), z.values.end(), TypeParam(0));
    // The comparison is exact, so a NaN from dividing by a zero norm would fail it too.
    for (R x : values(z, 9, 6, 'A', 'A')) EXPECT_EQ(x, R(0));
    // diag(-3, 1, -3, 2, 0)
    Matrix<TypeParam> d(5, 5);
    std::fill(d.values.begin(), d.values.end(), TypeParam(0));
    // Signs belong in the vectors, so the values are the magnitudes in descending order, with the
    // repeated 3 kept twice and the 0 last.
    const double diag[] = {-3, 1, -3, 2, 0}, want[] = {3, 3, 2, 1, 0};
    for (int i = 0; i < 5; ++i) d(i, i) = TypeParam(R(diag[i]));
    const std::vector<R> sd = values(d, 5, 5, 'S', 'S');
    for (int i = 0; i < 5; ++i) EXPECT_NEAR(sd[i], want[i], 10 * eps<TypeParam>());
    // Rank one: x y^H
    Matrix<TypeParam> x(12, 1, 12, 7), y(7, 1, 7, 8), r1(12, 7);
    hostGemm('N', vexa::isComplex<TypeParam> ? 'C' : 'T', 12, 7, 1, TypeParam(1), x.data(), x.ld, y.data(), y.ld,
             TypeParam(0), r1.data(), r1.ld);
    const std::vector<R> sr = values(r1, 12, 7, 'O', 'N');
    EXPECT_LT(valueAgreement(sr, lapackSingularValues(r1, 12, 7), 12, 7), kTolerance);
    // Rounding the entries of x y^H leaves the matrix only nearly of rank one, so the other six
    // values are compared with roundoff relative to the first, not with zero.
    for (int i = 1; i < 7; ++i) EXPECT_LE(sr[i], kTolerance * 12 * eps<TypeParam>() * sr[0]);
}

// Two endings are accepted: a data error, whose info counts unconverged off-diagonal entries and
// so lies in 1..5 for order 6, or success with a NaN among the values. Success with only ordinary
// numbers would hide the bad input.
TYPED_TEST(GesvdTest, NanMatrixEndsWithoutHanging) {
    Matrix<TypeParam> a(6, 6);
    std::fill(a.values.begin(), a.values.end(), TypeParam(std::numeric_limits<Real<TypeParam>>::quiet_NaN()));
    for (auto [ju, jv] : {std::pair{'N', 'N'}, std::pair{'A', 'A'}}) {
        Matrix<TypeParam> work = a, u(6, 6), vt(6, 6);
        std::vector<Real<TypeParam>> s(6);
        const vexaStatus status =
            callGesvd(false, ju, jv, 6, 6, work.data(), work.ld, s.data(), u.data(), u.ld, vt.data(), vt.ld);
        if (status == vexaDataError) {
            EXPECT_GE(vexaGetErrorInfo(), 1);
            EXPECT_LE(vexaGetErrorInfo(), 5);
        } else {
            ASSERT_EQ(status, vexaNoError);
            EXPECT_TRUE(std::any_of(s.begin(), s.end(), [](auto v) { return std::isnan(v); }));
        }
    }
}

TYPED_TEST(GesvdTest, ExtremeEntriesAreScaled) {
    // Entries whose squares leave the range of the type; single precision: 1e18, 1e-18.
    using R = Real<TypeParam>;
    const double big = std::is_same_v<R, float> ? 1e18 : 1e150, tiny = std::is_same_v<R, float> ? 1e-18 : 1e-150;
    for (double scale : {big, tiny}) {
        SCOPED_TRACE(scale);
        const Matrix<TypeParam> base(20, 12, 20, 29);
        Matrix<TypeParam> a = base;
        for (auto& v : a.values) v = v * TypeParam(R(scale));
        // Singular values scale with the matrix, so the reference comes from the unscaled base and
        // the results are divided by scale before comparison. The bound is then relative to
        // want[0] for both scales.
        const std::vector<R> want = lapackSingularValues(base, 20, 12);
        Matrix<TypeParam> work = a, u(20, 12), vt(12, 12);
        std::vector<R> s(12);
        ASSERT_EQ(callGesvd(false, 'S', 'S', 20, 12, work.data(), work.ld, s.data(), u.data(), u.ld, vt.data(),
                            vt.ld),
                  vexaNoError);
        for (int i = 0; i < 12; ++i) {
            ASSERT_TRUE(std::isfinite(s[i]));
            EXPECT_LE(std::fabs(s[i] / R(scale) - want[i]), kTolerance * 20 * eps<TypeParam>() * want[0]);
        }
        EXPECT_LT(orthogonality(u, 20, 12), kTolerance);
    }
}

// Leading dimensions must be at least 1 even when the dimension is 0, hence max(1, m) and max(1,
// n). The single host element x stands for A, U and VT, in the device form as well, so the call
// must return before it touches any array; the values 3 and 2 reveal a write.
TYPED_TEST(GesvdTest, EmptyProblemsTouchNothing) {
    for (bool device : {false, true})
        for (auto [m, n] : {std::pair{0, 5}, std::pair{4, 0}}) {
            float untouched = 0;
            std::vector<Real<TypeParam>> s(1, Real<TypeParam>(3));
            TypeParam x = TypeParam(2);
            EXPECT_EQ(callGesvd(device, 'A', 'A', m, n, &x, std::max(1, m), s.data(), &x, std::max(1, m), &x,
                                std::max(1, n)),
                      vexaNoError);
            EXPECT_EQ(s[0], Real<TypeParam>(3));
            EXPECT_EQ(x, TypeParam(2));
            (void)untouched;
        }
}

TYPED_TEST(GesvdTest, ArgumentChecksOfBothForms) {
    using T = TypeParam;
    std::vector<T> a(64), u(64), vt(64);
    std::vector<Real<T>> s(8);
    // info is minus the position of the refused argument: jobu 1, jobvt 2, m 3, n 4, A 5, lda 6, S
    // 7, U 8, ldu 9, VT 10, ldvt 11. Pointers are tested last, so a row with a bad lda and null
    // pointers gives -6. ldvt must reach n for A (5 is too small for n = 6) and min(m, n) for S (3
    // is too small for 6 x 4); ldu and ldvt must be at least 1 even for N.
    const struct {
        char ju, jv;
        int m, n, lda, ldu, ldvt;
        bool nullA, nullS, nullU, nullVT;
        int info;
    } cases[] = {
        {'X', 'N', 4, 4, 4, 4, 4, false, false, false, false, -1},
        {'N', 'X', 4, 4, 4, 4, 4, false, false, false, false, -2},
        {'O', 'O', 4, 4, 4, 4, 4, false, false, false, false, -2},
        {'X', 'X', -1, 4, 4, 4, 4, false, false, false, false, -1},  // jobu before everything
        {'N', 'N', -1, 4, 1, 1, 1, false, false, false, false, -3},
        {'N', 'N', 4, -1, 4, 1, 1, false, false, false, false, -4},
        {'N', 'N', 4, 4, 3, 1, 1, false, false, false, false, -6},
        {'N', 'N', 4, 4, 3, 0, 0, true, true, true, true, -6},  // lda before ldu and pointers
        {'N', 'N', 4, 4, 4, 0, 1, false, false, false, false, -9},
        {'S', 'N', 4, 4, 4, 3, 1, false, false, false, false, -9},
        {'N', 'N', 4, 4, 4, 1, 0, false, false, false, false, -11},
        {'N', 'A', 4, 6, 4, 1, 5, false, false, false, false, -11},
        {'N', 'S', 6, 4, 6, 1, 3, false, false, false, false, -11},
        {'N', 'N', 4, 4, 4, 1, 1, true, false, false, false, -5},
        {'N', 'N', 4, 4, 4, 1, 1, false, true, false, false, -7},
        {'A', 'N', 4, 4, 4, 4, 1, false, false, true, false, -8},
        {'N', 'S', 4, 4, 4, 1, 4, false, false, false, true, -10},
        {'O', 'N', 4, 4, 4, 1, 1, false, false, true, true, 0},   // U not referenced
        {'N', 'N', 0, 4, 1, 1, 1, true, true, true, true, 0},     // empty: no pointer tested
    };
    for (const auto& c : cases)
        for (bool device : {false, true}) {
            SCOPED_TRACE(testing::Message() << (device ? "device " : "host ") << c.ju << c.jv << " m=" << c.m
                                            << " n=" << c.n << " info=" << c.info);
            // 8 x 8 exceeds every shape in the table, so the rows that pass the checks have real
            // storage to work on.
            DeviceMatrix<T> dA(Matrix<T>(8, 8)), dU(Matrix<T>(8, 8)), dVT(Matrix<T>(8, 8));
            basictest::DeviceArray<Real<T>> dS(8);
            T* pa = c.nullA ? nullptr : device ? dA.data() : a.data();
            Real<T>* ps = c.nullS ? nullptr : device ? dS.get() : s.data();
            T* pu = c.nullU ? nullptr : device ? dU.data() : u.data();
            T* pvt = c.nullVT ? nullptr : device ? dVT.data() : vt.data();
            const vexaStatus status = callGesvd(device, c.ju, c.jv, c.m, c.n, pa, c.lda, ps, pu, c.ldu, pvt, c.ldvt);
            EXPECT_EQ(status, c.info == 0 ? vexaNoError : vexaArgumentError);
            // Error info is compared only after a refusal; a successful row makes no claim about
            // it.
            if (c.info != 0) {
                EXPECT_EQ(vexaGetErrorInfo(), c.info);
            }
        }
}

// The blocked GPU paths on a device of another capability, with or without overlap.
struct BlockedCase {
    int major, minor;
    bool overlap;
};
// GoogleTest finds this overload through the parameter's namespace and uses it in failure messages
// instead of dumping the struct's bytes.
void PrintTo(const BlockedCase& c, std::ostream* os) {
    *os << c.major << "." << c.minor << (c.overlap ? " with overlap" : " without overlap");
}
class GesvdBlockedTest : public vexatest::StartedLibrary, public ::testing::WithParamInterface<BlockedCase> {
protected:
    // Starts from the properties of the requested capability and overrides only the overlap flag,
    // then makes that the sole simulated device.
    void configureDevice() override {
        cudaDeviceProp p = vexatest::deviceOfCapability(GetParam().major, GetParam().minor);
        p.deviceOverlap = GetParam().overlap ? 1 : 0;
        gpusim::control::setDevices({p});
    }
};

TEST_P(GesvdBlockedTest, BlockedPathsAgree) {
    // 300 x 260 reduced whole; 800 x 200 and 400 x 200 after a QR factorisation.
    expectDecomposition<float>(false, 'S', 'S', Matrix<float>(300, 260, 300, 37), 300, 260);
    // With A, U is the full 800 x 800 square although only 200 of its columns belong to singular
    // values. The complex case below returns VT in A's own storage.
    expectDecomposition<float>(true, 'A', 'A', Matrix<float>(800, 200, 800, 41), 800, 200);
    expectDecomposition<Complex<float>>(false, 'A', 'O', Matrix<Complex<float>>(400, 200, 400, 43), 400, 200);
}

INSTANTIATE_TEST_SUITE_P(Capabilities, GesvdBlockedTest,
                         ::testing::Values(BlockedCase{1, 3, true}, BlockedCase{2, 0, true},
                                           BlockedCase{2, 0, false}),
                         [](const ::testing::TestParamInfo<BlockedCase>& info) {
                             // Test names may hold only letters, digits and underscores and must
                             // be unique, so the dot is dropped: {2, 0, false} becomes
                             // Capability20NoOverlap.
                             return "Capability" + std::to_string(info.param.major) +
                                    std::to_string(info.param.minor) +
                                    (info.param.overlap ? "Overlap" : "NoOverlap");
                         });

}  // namespace
}  // namespace svdtest
