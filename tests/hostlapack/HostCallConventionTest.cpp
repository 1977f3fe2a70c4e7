// What every wrapper shares: the workspace query and the sizes that reach the host
// routine, the mapping of info and of illegal arguments to statuses, and the host
// library never printing on the bridge's behalf.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <optional>
#include <type_traits>

#include "HostRoutineRecorder.h"
#include "HostTestSupport.h"
#include "hostlapack/HostCallSupport.h"
#include "hostlapack/HostLapack.h"

namespace hostlapack_test {
namespace {

template <class T>
class HostCallConventionTest : public ::testing::Test {};
TYPED_TEST_SUITE(HostCallConventionTest, ElementTypes);

// Lower-case name of the host routine of T's precision, e.g. symbol<T>("geqrf").
template <class T>
std::string symbol(const std::string& realName, const std::string& complexName = "") {
    const char letter = std::is_same_v<T, float> ? 's' : std::is_same_v<T, double> ? 'd'
                        : std::is_same_v<T, Complex<float>> ? 'c' : 'z';
    return letter + (vexa::isComplex<T> && !complexName.empty() ? complexName : realName) + "_";
}

template <class T>
int hostQueriedSize(int m, int n) {
    // Asks the host routine itself, the recorder being disarmed.
    std::vector<T> a(std::max(1, m * n)), tau(std::max(1, std::min(m, n)));
    T probe{};
    const int minus = -1, lda = std::max(1, m);
    int info = 0;
    if constexpr (std::is_same_v<T, float>) vexa::fortran::sgeqrf_(&m, &n, a.data(), &lda, tau.data(), &probe, &minus, &info);
    if constexpr (std::is_same_v<T, double>) vexa::fortran::dgeqrf_(&m, &n, a.data(), &lda, tau.data(), &probe, &minus, &info);
    if constexpr (std::is_same_v<T, Complex<float>>) vexa::fortran::cgeqrf_(&m, &n, a.data(), &lda, tau.data(), &probe, &minus, &info);
    if constexpr (std::is_same_v<T, Complex<double>>) vexa::fortran::zgeqrf_(&m, &n, a.data(), &lda, tau.data(), &probe, &minus, &info);
    EXPECT_EQ(info, 0);
    return static_cast<int>(vexa::realPart(probe));
}

// The query is made first (lwork -1), and its answer, truncated, raised to n for a wide
// matrix in GEQRF only, is the lwork of the second call; an answer that is no valid
// size is a memory error before the second call.
TYPED_TEST(HostCallConventionTest, WorkspaceQueryDecidesTheSecondCall) {
    using T = TypeParam;
    const std::string geqrf = symbol<T>("geqrf");
    {
        RecorderScope scope;
        std::vector<T> a = randomVector<T>(6 * 4, 1), tau(4);
        vexa::hostGeqrf<T>(6, 4, a.data(), 6, tau.data());
        const auto& calls = recorder().calls;
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].routine, geqrf);
        EXPECT_EQ(calls[0].lwork, -1);
        EXPECT_FALSE(calls[0].workIsNull);
        EXPECT_EQ(calls[1].lwork, hostQueriedSize<T>(6, 4));
        EXPECT_FALSE(calls[1].workIsNull);
    }
    struct Row {
        double answer;
        int m, n;
        int secondLwork;    // -1: no second call
        Outcome outcome;    // status 0, or 5 for a size that cannot be served
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const Row rows[] = {
        {10.9, 6, 4, 10, {0, 0}},         // truncated, not rounded
        {4.0, 6, 4, 4, {0, 0}},           // tall: used unchanged
        {0.0, 2, 5, 5, {0, 0}},           // wide: raised to n
        {3.0, 2, 5, 5, {0, 0}},
        {64.0, 2, 5, 64, {0, 0}},
        {-1.0, 6, 4, -1, {5, 0}},         // negative
        {nan, 6, 4, -1, {5, 0}},          // not a number
        {3.0e9, 6, 4, -1, {5, 0}},        // beyond int
        {2147483648.0, 6, 4, -1, {5, 0}},
    };
    for (const Row& row : rows) {
        RecorderScope scope;
        recorder().queryAnswer = row.answer;
        std::vector<T> a = randomVector<T>(row.m * row.n, 2), tau(std::min(row.m, row.n));
        const Outcome got = outcomeOf([&] { vexa::hostGeqrf<T>(row.m, row.n, a.data(), row.m, tau.data()); });
        EXPECT_EQ(got, row.outcome) << "answer " << row.answer;
        const auto& calls = recorder().calls;
        ASSERT_EQ(calls.size(), row.secondLwork < 0 ? 1u : 2u) << "answer " << row.answer;
        if (row.secondLwork >= 0) {
            EXPECT_EQ(calls[1].lwork, row.secondLwork) << "answer " << row.answer;
            EXPECT_FALSE(calls[1].workIsNull) << "answer " << row.answer;
        }
    }
    {
        // A query answering 0: one element and lwork 1 reach the host routine (which
        // demands lwork >= 1 and may write work(1)); for this tall matrix it then asks
        // for more itself.
        RecorderScope scope;
        recorder().queryAnswer = 0.0;
        std::vector<T> a = randomVector<T>(6 * 4, 3), tau(4);
        const Outcome got = outcomeOf([&] { vexa::hostGeqrf<T>(6, 4, a.data(), 6, tau.data()); });
        const auto& calls = recorder().calls;
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[1].lwork, 1);
        EXPECT_FALSE(calls[1].workIsNull);
        EXPECT_EQ(got, (Outcome{10, -7}));
    }
}

// info after each call, the query included: a failing query makes no second call.
TYPED_TEST(HostCallConventionTest, InfoOfEitherCallBecomesTheStatus) {
    using T = TypeParam;
    std::vector<T> a = randomVector<T>(36, 4), tau(6), c = randomVector<T>(36, 5);
    struct Row {
        const char* name;
        std::optional<int> forcedInfo;
        std::function<void()> call;
        Outcome outcome;
        std::size_t calls;
    };
    const Row rows[] = {
        {"geqrf m < 0", {}, [&] { vexa::hostGeqrf<T>(-1, 2, a.data(), 1, tau.data()); }, {10, -1}, 1},
        {"geqrf lda < m", {}, [&] { vexa::hostGeqrf<T>(3, 2, a.data(), 2, tau.data()); }, {10, -4}, 1},
        {"geqrf info 3", 3, [&] { vexa::hostGeqrf<T>(3, 2, a.data(), 3, tau.data()); }, {8, 3}, 1},
        {"ormqr side X", {},
         [&] { vexa::hostOrmqr<T>('X', 'N', 6, 6, 3, a.data(), 6, tau.data(), c.data(), 6); }, {10, -1}, 1},
        {"ormqr trans X", {},
         [&] { vexa::hostOrmqr<T>('L', 'X', 6, 6, 3, a.data(), 6, tau.data(), c.data(), 6); }, {10, -2}, 1},
        {"ormqr info -4", -4,
         [&] { vexa::hostOrmqr<T>('L', 'N', 6, 6, 3, a.data(), 6, tau.data(), c.data(), 6); }, {10, -4}, 1},
        {"ormtr info 2", 2,
         [&] { vexa::hostOrmtr<T>('L', 'U', 'N', 6, 6, a.data(), 6, tau.data(), c.data(), 6); }, {8, 2}, 1},
    };
    for (const Row& row : rows) {
        RecorderScope scope;
        recorder().forcedInfo = row.forcedInfo;
        EXPECT_EQ(outcomeOf(row.call), row.outcome) << row.name;
        EXPECT_EQ(recorder().calls.size(), row.calls) << row.name;
    }
}

// Sizes of the wrappers that provide fixed workspace, and the letters that reach the
// host routine (blasTrans for the ORM family and LARFB, side unchanged).
TYPED_TEST(HostCallConventionTest, FixedWorkspaceSizesAndLettersReachTheHostRoutine) {
    using T = TypeParam;
    const char tIn = vexa::isComplex<T> ? 'T' : 'C';   // the letter the bridge rewrites
    const char tOut = vexa::isComplex<T> ? 'C' : 'T';
    std::vector<T> a = randomVector<T>(64, 6), tau = randomVector<T>(8, 7), c = randomVector<T>(64, 8);
    {
        RecorderScope scope;
        vexa::hostOrmqr<T>('R', tIn, 5, 3, 2, a.data(), 3, tau.data(), c.data(), 5);
        const auto& calls = recorder().calls;
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].routine, symbol<T>("ormqr", "unmqr"));
        EXPECT_EQ(calls[0].trans, tOut);
        EXPECT_EQ(calls[1].trans, tOut);
        EXPECT_EQ(calls[0].lwork, -1);
    }
    struct OrmtrRow {
        char side;
        int m, n, lwork;
    };
    for (const OrmtrRow row : {OrmtrRow{'L', 5, 3, 3}, OrmtrRow{'R', 5, 3, 5}, OrmtrRow{'L', 0, 0, 1}}) {
        RecorderScope scope;
        const int nq = row.side == 'L' ? row.m : row.n;
        vexa::hostOrmtr<T>(row.side, 'U', tIn, row.m, row.n, a.data(), std::max(1, nq), tau.data(), c.data(),
                           std::max(1, row.m));
        const auto& calls = recorder().calls;
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].routine, symbol<T>("ormtr", "unmtr"));
        EXPECT_EQ(calls[0].lwork, row.lwork) << row.side << " " << row.m << " " << row.n;
        EXPECT_EQ(calls[0].trans, tOut);
    }
    struct LarfbRow {
        char side;
        int k, ldwork;
        bool workIsNull;
    };
    for (const LarfbRow row : {LarfbRow{'L', 2, 4, false}, LarfbRow{'R', 2, 7, false}, LarfbRow{'l', 0, 4, true}}) {
        RecorderScope scope;
        vexa::hostLarfb<T>(row.side, tIn, 'F', 'C', 7, 4, row.k, a.data(), 7, tau.data(), 2, c.data(), 7);
        const auto& calls = recorder().calls;
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].routine, symbol<T>("larfb"));
        EXPECT_EQ(calls[0].lwork, row.ldwork);
        EXPECT_EQ(calls[0].workIsNull, row.workIsNull);
        EXPECT_EQ(calls[0].trans, tOut);
    }
}

// Workspace sizes that are negative or cannot be served fail as memory errors (status
// 5) before the host routine is called; a size of 0 hands it a null pointer.
TYPED_TEST(HostCallConventionTest, UnservableSizesAreMemoryErrorsBeforeAnyCall) {
    using T = TypeParam;
    using R = RealOf<T>;
    std::vector<T> a = randomVector<T>(64, 9), tau = randomVector<T>(8, 10), c = randomVector<T>(64, 11);
    std::vector<R> d(8, R(1)), e(8, R(0.5)), s(8);
    const std::string lasq1 = std::string(std::is_same_v<R, float> ? "s" : "d") + "lasq1_";
    {
        RecorderScope scope;
        vexa::hostLasq1<T>(0, d.data(), e.data());
        ASSERT_EQ(recorder().calls.size(), 1u);
        EXPECT_EQ(recorder().calls[0].routine, lasq1);
        EXPECT_TRUE(recorder().calls[0].workIsNull);
    }
    {
        // The host GESVD makes calls of its own (e.g. to GEQRF); only its own are counted.
        const std::string gesvd = symbol<T>("gesvd");
        const auto gesvdCalls = [&] {
            std::vector<RecordedCall> own;
            for (const RecordedCall& call : recorder().calls)
                if (call.routine == gesvd) own.push_back(call);
            return own;
        };
        RecorderScope scope;
        vexa::hostGesvd<T>('N', 'N', 0, 3, a.data(), 1, s.data(), nullptr, 1, nullptr, 1);
        if constexpr (vexa::isComplex<T>) {
            const auto calls = gesvdCalls();
            ASSERT_EQ(calls.size(), 2u);
            EXPECT_TRUE(calls[0].rworkIsNull);  // 5 min(m, n) = 0 reals
            EXPECT_TRUE(calls[1].rworkIsNull);
        }
        recorder().calls.clear();
        vexa::hostGesvd<T>('N', 'N', 3, 2, a.data(), 3, s.data(), nullptr, 1, nullptr, 1);
        if constexpr (vexa::isComplex<T>) {
            const auto calls = gesvdCalls();
            ASSERT_EQ(calls.size(), 2u);
            EXPECT_EQ(calls[0].lwork, -1);
            EXPECT_FALSE(calls[0].rworkIsNull);
            EXPECT_FALSE(calls[1].rworkIsNull);
        }
    }
    const std::vector<OutcomeCase> cases = {
        {"lasq1 n = -1", [&] { vexa::hostLasq1<T>(-1, d.data(), e.data()); }, {5, 0}},
        {"larfb k = -1",
         [&] { vexa::hostLarfb<T>('L', 'N', 'F', 'C', 7, 4, -1, a.data(), 7, tau.data(), 2, c.data(), 7); }, {5, 0}},
        {"gesvd m = -1", [&] { vexa::hostGesvd<T>('N', 'N', -1, 2, a.data(), 1, s.data(), nullptr, 1, nullptr, 1); },
         vexa::isComplex<T> ? Outcome{5, 0} : Outcome{10, -3}},
        {"gehd2 n = -1", [&] { vexa::hostGehd2<T>(-1, 1, 1, a.data(), 1, tau.data()); }, {5, 0}},
        {"trevc n = -1",
         [&] {
             int used = 0;
             vexa::hostTrevc<T>('R', 'A', nullptr, -1, a.data(), 1, nullptr, 1, c.data(), 1, 1, &used);
         },
         {5, 0}},
        {"workspace beyond memory", [] { vexa::hostcall::Workspace<T> w(1LL << 62); }, {5, 0}},
    };
    RecorderScope scope;
    runOutcomeCases(cases);
    EXPECT_TRUE(recorder().calls.empty() || !vexa::isComplex<T>);  // only real gesvd reaches its routine
}

// An illegal argument comes back as status 10 with minus its position, from routines
// with info and from BLAS routines (which have none) alike, and the host library
// prints nothing: its error handler is the bridge's.
TYPED_TEST(HostCallConventionTest, IllegalArgumentsAreStatusTenAndNothingIsPrinted) {
    using T = TypeParam;
    std::vector<T> a = randomVector<T>(36, 12), b = randomVector<T>(36, 13), tau(6);
    std::vector<int> ipiv(6);
    const std::vector<OutcomeCase> cases = {
        {"getrf m < 0", [&] { vexa::hostGetrf<T>(-1, 2, a.data(), 1, ipiv.data()); }, {10, -1}},
        {"potrf uplo X", [&] { vexa::hostPotrf<T>('X', 2, a.data(), 2); }, {10, -1}},
        {"trtri lda < n", [&] { vexa::hostTrtri<T>('U', 'N', 3, a.data(), 2); }, {10, -5}},
        {"lascl type X", [&] { vexa::hostLascl<T>('X', 0, 0, 1, 2, 2, 2, a.data(), 2); }, {10, -1}},
        {"orgqr k > n", [&] { vexa::hostOrgqr<T>(4, 2, 3, a.data(), 4, tau.data()); }, {10, -3}},
        {"sytrd uplo X", [&] {
             std::vector<RealOf<T>> d(3), e(3);
             vexa::hostSytrd<T>('X', 3, a.data(), 3, d.data(), e.data(), tau.data());
         }, {10, -1}},
        {"gemm transa X",
         [&] { vexa::hostGemm<T>('X', 'N', 2, 2, 2, T(1), a.data(), 2, b.data(), 2, T(0), a.data(), 2); }, {10, -1}},
        {"gemv m < 0",
         [&] { vexa::hostGemv<T>('N', -1, 2, T(1), a.data(), 1, b.data(), 1, T(0), a.data(), 1); }, {10, -2}},
        {"trsm ldb < m",
         [&] { vexa::hostTrsm<T>('L', 'U', 'N', 'N', 3, 2, T(1), a.data(), 3, b.data(), 2); }, {10, -11}},
        {"ger incx 0", [&] { vexa::hostGer<T>(2, 2, T(1), a.data(), 0, b.data(), 1, a.data(), 2); }, {10, -5}},
    };
    ::testing::internal::CaptureStdout();
    ::testing::internal::CaptureStderr();
    runOutcomeCases(cases);
    std::fflush(nullptr);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(out, "");
    EXPECT_EQ(err, "");
    // A report is consumed by the call that caused it: the next call succeeds.
    EXPECT_EQ(outcomeOf([&] { vexa::hostGemm<T>('N', 'N', 2, 2, 2, T(1), a.data(), 2, b.data(), 2, T(0), a.data(), 2); }),
              (Outcome{0, 0}));
}

}  // namespace
}  // namespace hostlapack_test
