// lange and lanhe / lansy through both entry forms against the host LAPACK, for every
// norm letter, and their argument checks. The result is host memory in both forms.
#include "AuxTestSupport.h"

#include "auxapi/NormChecks.h"

#include <cmath>
#include <limits>

namespace auxtest {
namespace {

// Computes norms of random matrices with the library and with the host LAPACK and compares them
// within a tolerance that grows with the number of elements, since the two may add in different
// orders. One source array serves all letters of a form, as a norm only reads it. The remaining
// tests pin down the edges: empty and single-element matrices, the order in which arguments are
// rejected, and the rewriting of letters by the check functions themselves.
template <class T>
using NormEntries = AuxTest<T>;
TYPED_TEST_SUITE(NormEntries, ElementTypes);

// The letters mix cases on purpose. '1' and 'o' both ask for the largest column sum, 'F' and 'e'
// both for the Frobenius norm; 'M' is the largest modulus and 'I' the largest row sum.
const char kLetters[] = {'M', '1', 'o', 'I', 'F', 'e'};

TYPED_TEST(NormEntries, LangeMatchesTheHostForEveryLetter) {
    using T = TypeParam;
    using R = Real<T>;
    const int m = 37, n = 53, lda = 40;
    const std::vector<T> a0 = randomVector<T>(std::size_t(lda) * n, 11);
    // The reference needs one workspace element per row to gather the row sums of 'I'.
    std::vector<R> work(m);
    for (bool device : {false, true}) {
        Array<T> a(a0, device);
        for (char norm : kLetters) {
            SCOPED_TRACE(testing::Message() << formName(device) << " norm " << norm);
            // No norm is negative, so a result that was never written shows up as -1.
            R result = -1;
            ASSERT_EQ((call<family::lange, T>(device, norm, m, n, a.get(), lda, &result)), vexaNoError);
            const R want = hostLange(norm, m, n, a0.data(), lda, work.data());
            // The bound is relative to the expected norm: 4 * 37 * 53 = 7844 units of eps.
            EXPECT_NEAR(result, want, 4 * m * n * eps<T>() * want);
        }
    }
}

// Only the uplo triangle is read: the other holds values that would dominate any norm.
TYPED_TEST(NormEntries, LanheReadsOnlyTheStoredTriangle) {
    using T = TypeParam;
    using R = Real<T>;
    const int n = 29, lda = 31;
    std::vector<R> work(n);
    for (char uplo : {'U', 'l'}) {
        std::vector<T> a0 = randomVector<T>(std::size_t(lda) * n, 12);
        const bool upper = uplo == 'U';
        // Overwrites the strict opposite triangle only; the diagonal belongs to the stored part
        // and keeps its random values.
        for (int j = 0; j < n; ++j)
            for (int i = 0; i < n; ++i)
                if (upper ? i > j : i < j) a0[i + std::size_t(j) * lda] = makeElement<T>(1e6, -1e6);
        for (bool device : {false, true}) {
            Array<T> a(a0, device);
            for (char norm : kLetters) {
                SCOPED_TRACE(testing::Message() << formName(device) << " uplo " << uplo << " norm " << norm);
                R result = -1;
                ASSERT_EQ((call<family::lanhe, T>(device, norm, uplo, n, a.get(), lda, &result)), vexaNoError);
                // The reference gets the upper-case uplo, while the library is given the letter as
                // written and has to accept 'l' itself.
                const R want = hostLanhe(norm, char(std::toupper(uplo)), n, a0.data(), lda, work.data());
                EXPECT_NEAR(result, want, 4 * n * n * eps<T>() * want);
            }
        }
    }
}

// An empty matrix has norm 0; a 1 x 1 matrix the modulus of its element for every letter.
TYPED_TEST(NormEntries, EmptyAndSingleElement) {
    using T = TypeParam;
    using R = Real<T>;
    // For a complex type the modulus is 5, from the parts 3 and 4, which neither part alone would
    // give.
    const T x = makeElement<T>(-3, 4);
    for (bool device : {false, true}) {
        Array<T> a(std::vector<T>{x}, device);
        for (char norm : kLetters) {
            SCOPED_TRACE(testing::Message() << formName(device) << " norm " << norm);
            R result = -1;
            ASSERT_EQ((call<family::lange, T>(device, norm, 0, 5, nullptr, 1, &result)), vexaNoError);
            EXPECT_EQ(result, R(0));
            // Without this reset the 0 left by lange would satisfy the check on lanhe even if
            // lanhe wrote nothing.
            result = -1;
            ASSERT_EQ((call<family::lanhe, T>(device, norm, 'U', 0, nullptr, 1, &result)), vexaNoError);
            EXPECT_EQ(result, R(0));
            ASSERT_EQ((call<family::lange, T>(device, norm, 1, 1, a.get(), 1, &result)), vexaNoError);
            EXPECT_NEAR(result, vexa::absValue(x), 4 * eps<T>());
        }
    }
}

TYPED_TEST(NormEntries, ArgumentChecks) {
    using T = TypeParam;
    using R = Real<T>;
    R result = 0;
    R* r = &result;
    for (bool device : {false, true}) {
        Array<T> buffer(std::vector<T>(16), device);
        T* a = buffer.get();
        struct Hermitian {
            char norm, uplo;
            int n;
            T* a;
            int lda;
            R* result;
            int info;
        };
        // With two bad arguments the earlier position wins: a bad uplo with n = -1 gives -2. An
        // empty matrix excuses the array and lda but not the result pointer, because the norm 0
        // still has to be stored there, hence -6.
        const Hermitian hermitian[] = {
            {'X', 'U', 2, a, 2, r, -1}, {'1', 'X', 2, a, 2, r, -2}, {'1', 'X', -1, a, 2, r, -2},
            {'1', 'U', -1, a, 2, r, -3}, {'M', 'L', 0, nullptr, 0, nullptr, -6}, {'M', 'L', 2, nullptr, 2, r, -4},
            {'M', 'L', 3, a, 2, r, -5},  {'f', 'l', 3, a, 3, r, 0},              {'E', 'U', 0, nullptr, 0, r, 0},
        };
        for (const Hermitian& c : hermitian) {
            SCOPED_TRACE(testing::Message() << formName(device) << " lanhe info " << c.info);
            expectEntryCheck(call<family::lanhe, T>(device, c.norm, c.uplo, c.n, c.a, c.lda, c.result), c.info);
        }
        struct General {
            char norm;
            int m, n;
            T* a;
            int lda;
            R* result;
            int info;
        };
        // The same order as for lanhe, with m and n in positions 2 and 3: a null result is
        // reported for a 0 x 3 matrix, while a 2 x 0 matrix passes with a null array and lda = 0.
        const General general[] = {
            {'Z', 2, 2, a, 2, r, -1},       {'O', -1, 2, a, 2, r, -2},     {'O', 2, -1, a, 2, r, -3},
            {'i', 0, 3, nullptr, 0, nullptr, -6}, {'I', 2, 0, nullptr, 0, r, 0}, {'I', 2, 2, nullptr, 2, r, -4},
            {'I', 3, 2, a, 2, r, -5},       {'e', 3, 2, a, 3, r, 0},
        };
        for (const General& c : general) {
            SCOPED_TRACE(testing::Message() << formName(device) << " lange info " << c.info);
            expectEntryCheck(call<family::lange, T>(device, c.norm, c.m, c.n, c.a, c.lda, c.result), c.info);
        }
    }
    // a rejected call leaves the result alone
    result = 42;
    // The array is null as well, but the unknown letter already ends the call.
    call<family::lange, T>(false, 'Q', 1, 1, static_cast<T*>(nullptr), 1, r);
    EXPECT_EQ(result, R(42));
}

// The checks take the letters by pointer and rewrite them in place. 'o' becomes 'O' and not '1',
// so code that runs after the check must still treat those two as the same norm.
TEST(NormChecks, UpperCaseTheLetters) {
    char norm = 'f', uplo = 'l';
    vexa::lanheCheckArgs(&norm, &uplo, 0, nullptr, 0, kValid);
    EXPECT_EQ(norm, 'F');
    EXPECT_EQ(uplo, 'L');
    norm = 'o';
    vexa::langeCheckArgs(&norm, 0, 0, nullptr, 0, kValid);
    EXPECT_EQ(norm, 'O');
}

}  // namespace
}  // namespace auxtest
