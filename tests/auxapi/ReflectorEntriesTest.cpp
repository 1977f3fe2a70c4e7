// larfg and larfb through both entry forms against the host LAPACK, and their argument
// checks.
#include "AuxTestSupport.h"

#include "hostlapack/HostReflector.h"
#include "runtime/Tuning.h"

#include <cctype>

namespace auxtest {
namespace {

// TYPED_TEST_SUITE takes one identifier and uses it both as the fixture template and as the
// reported suite name, so the alias gives the shared fixture a name of its own here.
template <class T>
using ReflectorEntries = AuxTest<T>;
TYPED_TEST_SUITE(ReflectorEntries, ElementTypes);

// x holds exactly the n - 1 elements the reflector reads, incx apart; the elements
// between them are not part of x and keep their values.
TYPED_TEST(ReflectorEntries, LarfgMatchesTheHostAndLeavesTheGapsAlone) {
    using T = TypeParam;
    for (bool device : {false, true})
        for (const auto& [n, incx] : {std::pair<int, int>{12, 2}, std::pair<int, int>{40, 1}, std::pair<int, int>{2, 3}}) {
            SCOPED_TRACE(testing::Message() << formName(device) << " n " << n << " incx " << incx);
            // The vector ends at the last element the reflector uses: n = 12 with incx = 2 gives
            // 10 * 2 + 1 = 21 elements, and n = 2 with incx = 3 gives just one. There is no
            // trailing gap, so a loop that steps a full stride past the end would leave the array.
            const std::vector<T> x0 = randomVector<T>(std::size_t(n - 2) * incx + 1, n);
            const T alpha0 = makeElement<T>(0.5, -0.25);
            // tau starts at 9 so that a call which never writes it shows up in the comparison.
            Array<T> x(x0, device), alpha(std::vector<T>{alpha0}, device), tau(std::vector<T>{T(9)}, device);
            // The inner parentheses are needed: without them the preprocessor would split the
            // macro arguments at the comma between the template arguments.
            ASSERT_EQ((call<family::larfg, T>(device, n, alpha.get(), x.get(), incx, tau.get())), vexaNoError);
            std::vector<T> wantX = x0;
            T wantAlpha = alpha0, wantTau = T(0);
            hostLarfg(n, &wantAlpha, wantX.data(), incx, &wantTau);
            // The gap elements are compared too. wantX began as a copy of x0 and the host steps by
            // incx, so a write between the strided positions appears as a difference.
            expectClose(x.values(), wantX, 8 * eps<T>());
            expectClose(alpha.values(), {wantAlpha}, 8 * eps<T>());
            expectClose(tau.values(), {wantTau}, 8 * eps<T>());
        }
}

// n = 0: tau = 0, alpha untouched and not needed; n = 1: x is neither staged nor read.
TYPED_TEST(ReflectorEntries, LarfgOfOrderZeroAndOne) {
    using T = TypeParam;
    T tau = T(7), alpha = makeElement<T>(2, 0);
    // Null alpha, null x and a stride of -5 are all accepted here, because order zero leaves only
    // tau to be written.
    EXPECT_EQ((call<family::larfg, T>(false, 0, static_cast<T*>(nullptr), static_cast<T*>(nullptr), -5, &tau)),
              vexaNoError);
    EXPECT_EQ(tau, T(0));
    // Set back to 7 so that the zero expected after the second call has to come from that call and
    // not from the first.
    tau = T(7);
    EXPECT_EQ((call<family::larfg, T>(false, 0, &alpha, static_cast<T*>(nullptr), 1, &tau)), vexaNoError);
    EXPECT_EQ(tau, T(0));
    EXPECT_EQ(alpha, makeElement<T>(2, 0));
    for (bool device : {false, true}) {
        SCOPED_TRACE(formName(device));
        // The imaginary part matters for the complex types: LAPACK's complex larfg still makes
        // alpha real when n = 1, so tau need not be zero, while the real routine just sets tau to
        // 0.
        T wantAlpha = makeElement<T>(-1, 0.5), wantTau = T(7);
        Array<T> a(std::vector<T>{wantAlpha}, device), t(std::vector<T>{T(7)}, device), x(std::vector<T>{T(3)}, device);
        ASSERT_EQ((call<family::larfg, T>(device, 1, a.get(), x.get(), 1, t.get())), vexaNoError);
        T unused = T(3);
        hostLarfg(1, &wantAlpha, &unused, 1, &wantTau);
        expectClose(a.values(), {wantAlpha}, 4 * eps<T>());
        expectClose(t.values(), {wantTau}, 4 * eps<T>());
        EXPECT_EQ(x.values(), std::vector<T>{T(3)});
    }
}

// All sixteen letter combinations of side, trans, direct and storev (and 'C' for the
// conjugate transpose), V stored in its own shape.
TYPED_TEST(ReflectorEntries, LarfbMatchesTheHostForEveryLayout) {
    using T = TypeParam;
    // m and n differ so that taking the wrong one as the order of the reflector changes the shape
    // of V: 14 for side L, 11 for side R.
    const int m = 14, n = 11, k = 4;
    for (bool device : {false, true})
        for (char side : {'L', 'r'})
            for (char trans : {'N', 't', 'C'})
                for (char direct : {'F', 'b'})
                    for (char storev : {'C', 'r'}) {
                        SCOPED_TRACE(testing::Message() << formName(device) << " " << side << trans << direct << storev);
                        const char s = char(std::toupper(side)), sv = char(std::toupper(storev));
                        const int order = s == 'L' ? m : n;
                        // By columns V is order x k, by rows k x order. For side L that is 14 x 4
                        // with ldv 15, or 4 x 14 with ldv 5; the extra row catches code that takes
                        // the row count for the leading dimension.
                        const int vRows = sv == 'C' ? order : k, vCols = sv == 'C' ? k : order, ldv = vRows + 1;
                        // V and T are filled completely, including the unit triangle of V and the
                        // unused triangle of T, which larfb takes as implied. Reading one of those
                        // entries would bring in a random value and break the agreement with the
                        // host.
                        const std::vector<T> v0 = randomVector<T>(std::size_t(ldv) * vCols, 1);
                        const std::vector<T> t0 = randomVector<T>(std::size_t(k) * k, 2);
                        const std::vector<T> c0 = randomVector<T>(std::size_t(m + 2) * n, 3);
                        Array<T> v(v0, device), t(t0, device), c(c0, device);
                        ASSERT_EQ((call<family::larfb, T>(device, side, trans, direct, storev, m, n, k, v.get(), ldv,
                                                          t.get(), k, c.get(), m + 2)),
                                  vexaNoError);
                        std::vector<T> want = c0;
                        vexa::hostLarfb<T>(s, vexa::blasTrans<T>(char(std::toupper(trans))), char(std::toupper(direct)), sv,
                                  m, n, k, v0.data(), ldv, t0.data(), k, want.data(), m + 2);
                        // The bound grows with the problem size, 4 * (14 + 11) = 100 here. The two
                        // padding rows under each column of C are part of the compared vectors.
                        expectNormwiseClose(c.values(), want, 4 * (m + n));
                    }
}

TYPED_TEST(ReflectorEntries, ArgumentChecks) {
    using T = TypeParam;
    for (bool device : {false, true}) {
        Array<T> buffer(std::vector<T>(64), device);
        T* p = buffer.get();
        // One call of larfg and its expected outcome: info is minus the position of the rejected
        // argument, counting from n as 1, or 0 when the call must succeed.
        struct Generate {
            int n;
            T *alpha, *x;
            int incx;
            T* tau;
            int info;
        };
        // The second row shows that tau is required even for n = 0. In the accepted last row x
        // occupies p + 1 and p + 3, clear of alpha at p and tau at p + 8.
        const Generate generate[] = {
            {-1, p, p, 1, p, -1}, {0, p, p, 1, nullptr, -5}, {2, nullptr, p, 1, p, -2},
            {2, p, nullptr, 1, p, -3}, {2, p, p + 1, -1, p + 2, -4}, {3, p, p + 1, 2, p + 8, 0},
        };
        for (const Generate& c : generate) {
            SCOPED_TRACE(testing::Message() << formName(device) << " larfg " << c.info);
            expectEntryCheck(call<family::larfg, T>(device, c.n, c.alpha, c.x, c.incx, c.tau), c.info);
        }
        struct Apply {
            const char* letters;
            int m, n, k;
            T* v;
            int ldv;
            T* t;
            int ldt;
            T* c;
            int ldc, info;
        };
        // Each rejected row breaks one argument. The minimum ldv follows storev: with m = 6 and k
        // = 2, ldv = 5 is too small by columns and ldv = 1 by rows. With m = 0 null pointers and
        // zero leading dimensions pass. In the accepted "rtbr" row V takes the first 8 elements
        // and C starts at p + 16, so the output does not overlap the inputs.
        const Apply apply[] = {
            {"XNFC", 4, 4, 2, p, 4, p, 2, p, 4, -1},  {"LXFC", 4, 4, 2, p, 4, p, 2, p, 4, -2},
            {"LNXC", 4, 4, 2, p, 4, p, 2, p, 4, -3},  {"LNFX", 4, 4, 2, p, 4, p, 2, p, 4, -4},
            {"LNFC", -1, 4, 2, p, 4, p, 2, p, 4, -5}, {"LNFC", 4, -1, 2, p, 4, p, 2, p, 4, -6},
            {"LNFC", 4, 4, -1, p, 4, p, 2, p, 4, -7}, {"LNFC", 0, 4, 2, nullptr, 0, nullptr, 0, nullptr, 0, 0},
            {"LNFC", 4, 4, 2, nullptr, 4, p, 2, p, 4, -8}, {"LNFC", 6, 4, 2, p, 5, p, 2, p, 6, -9},
            {"LNFR", 6, 4, 2, p, 1, p, 2, p, 6, -9},  {"LNFC", 4, 4, 2, p, 4, nullptr, 2, p, 4, -10},
            {"LNFC", 4, 4, 2, p, 4, p, 1, p, 4, -11}, {"LNFC", 4, 4, 2, p, 4, p, 2, nullptr, 4, -12},
            {"RNFC", 4, 6, 2, p, 6, p, 2, p, 3, -13}, {"rtbr", 4, 4, 2, p, 2, p, 2, p + 16, 4, 0},
            {"LNFC", 3, 2, 0, nullptr, 1, nullptr, 1, p, 3, 0},  // k = 0: C staged and unchanged
        };
        for (const Apply& c : apply) {
            SCOPED_TRACE(testing::Message() << formName(device) << " larfb " << c.letters << " " << c.info);
            expectEntryCheck(call<family::larfb, T>(device, c.letters[0], c.letters[1], c.letters[2], c.letters[3],
                                                    c.m, c.n, c.k, c.v, c.ldv, c.t, c.ldt, c.c, c.ldc),
                             c.info);
        }
    }
}

}  // namespace
}  // namespace auxtest
