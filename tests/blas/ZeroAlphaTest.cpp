// alpha = 0 leaves A (and x) unreferenced, as in the BLAS: with NaN and Inf in A the
// result is beta y (gemv, symv) or zero (trsm), on the own kernels, on the recursive
// solve and on the device BLAS path alike.
#include "GemvSymvTestSupport.h"

#include "blas/Symv.h"
#include "blas/Trmm.h"
#include "blas/Trsm.h"
#include "runtime/Exceptions.h"

#include <limits>

namespace blastest {
namespace {

using ElementTypes = basictest::ElementTypes;

// A(k) alternates NaN and Inf, in both parts for the complex types.
template <class T>
std::vector<T> poisoned(std::size_t count) {
    std::vector<T> a(count);
    const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
    for (std::size_t k = 0; k < count; ++k) a[k] = k % 2 == 0 ? makeElement<T>(nan, nan) : makeElement<T>(inf, -inf);
    return a;
}

template <class T>
::testing::AssertionResult isMultiple(const std::vector<T>& result, const std::vector<T>& y, T beta) {
    for (std::size_t i = 0; i < y.size(); ++i)
        if (!(result[i] == beta * y[i]))
            return ::testing::AssertionFailure() << "element " << i << " is not beta y";
    return ::testing::AssertionSuccess();
}

template <class T>
using ZeroAlphaTest = TypedLibraryTest<T>;
TYPED_TEST_SUITE(ZeroAlphaTest, ElementTypes);

// Every letter, the own kernel's whole chunks and tail, both exported forms.
TYPED_TEST(ZeroAlphaTest, GemvScalesYByBeta) {
    using T = TypeParam;
    const T beta = makeElement<T>(2, 0);
    struct Case {
        char trans;
        int m, n;
    };
    for (const Case& c : {Case{'T', 4, 4}, Case{'N', 4, 4}, Case{'C', 4, 4}, Case{'T', 1100, 40}, Case{'C', 600, 70}}) {
        SCOPED_TRACE(testing::Message() << c.trans << " " << c.m << "x" << c.n);
        const std::vector<T> a = poisoned<T>(std::size_t(c.m) * c.n);
        const std::vector<T> x = poisoned<T>(std::size_t(c.trans == 'N' ? c.n : c.m));
        const std::vector<T> y = randomVector<T>(std::size_t(c.trans == 'N' ? c.m : c.n), 3);
        std::vector<T> hostY = y;
        EXPECT_EQ(hostFormGemv(c.trans, c.m, c.n, T(0), a.data(), c.m, x.data(), 1, beta, hostY.data(), 1),
                  vexaNoError);
        EXPECT_TRUE(isMultiple(hostY, y, beta));
        DeviceArray<T> dA(a), dX(x), dY(y);
        EXPECT_EQ(deviceGemv(c.trans, c.m, c.n, T(0), dA.get(), c.m, dX.get(), 1, beta, dY.get(), 1), vexaNoError);
        EXPECT_TRUE(isMultiple(dY.download(), y, beta));
    }
}

// Orders on both sides of the own kernels' threshold, both triangles; beta zero gives
// zeros.
TYPED_TEST(ZeroAlphaTest, SymvScalesYByBeta) {
    using T = TypeParam;
    for (int n : {1023, 1024, 1090})
        for (char uplo : {'L', 'U'})
            for (const T beta : {makeElement<T>(2, 0), T(0)}) {
                SCOPED_TRACE(testing::Message() << uplo << " " << n);
                DeviceArray<T> a(poisoned<T>(std::size_t(n) * n)), x(poisoned<T>(n));
                const std::vector<T> y = randomVector<T>(std::size_t(n), 4);
                DeviceArray<T> dY(y);
                const auto result = statusOf([&] {
                    vexa::symv<T>(uplo, n, T(0), a.get(), n, x.get(), 1, beta, dY.get(), 1);
                    vexa::syncAndCheck();
                });
                EXPECT_EQ(result.status, vexaNoError);
                EXPECT_TRUE(isMultiple(dY.download(), y, beta));
            }
}

// trsm sets B to zero whether it takes one call or the recursion (m = n = 600), and so
// does the recursion entered directly with a narrow B; trmm too.
TYPED_TEST(ZeroAlphaTest, TriangularRoutinesGiveZero) {
    using T = TypeParam;
    struct Case {
        const char* what;
        int m, n;
        void (*run)(int, int, const T*, T*);
    };
    const Case cases[] = {
        {"trsm single call", 600, 100,
         [](int m, int n, const T* a, T* b) { vexa::trsm<T>('L', 'L', 'N', 'N', m, n, T(0), a, m, b, m); }},
        {"trsm recursion", 600, 600,
         [](int m, int n, const T* a, T* b) { vexa::trsm<T>('R', 'U', 'T', 'N', m, n, T(0), a, n, b, m); }},
        {"trsmRecursive", 600, 100,
         [](int m, int n, const T* a, T* b) { vexa::trsmRecursive<T>('L', 'U', 'C', 'U', m, n, T(0), a, m, b, m); }},
        {"trmm recursion", 1100, 30,
         [](int m, int n, const T* a, T* b) { vexa::trmm<T>('L', 'L', 'N', 'N', m, n, T(0), a, m, b, m); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int k = std::max(c.m, c.n);
        DeviceArray<T> a(poisoned<T>(std::size_t(k) * k));
        DeviceArray<T> b(randomVector<T>(std::size_t(c.m) * c.n, 5));
        EXPECT_EQ(statusOf([&] {
                      c.run(c.m, c.n, a.get(), b.get());
                      vexa::syncAndCheck();
                  }).status,
                  vexaNoError);
        EXPECT_EQ(b.download(), std::vector<T>(std::size_t(c.m) * c.n, T(0)));
    }
}

}  // namespace
}  // namespace blastest
