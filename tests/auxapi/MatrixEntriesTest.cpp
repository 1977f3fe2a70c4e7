// lacpy, laset and lascl through both entry forms against the host LAPACK, and their
// argument checks as tables.
#include "AuxTestSupport.h"

#include "basic/LACPY.h"
#include "basic/LASCL.h"
#include "basic/LASET.h"

namespace auxtest {
namespace {

// Runs each matrix routine on a random array and applies the host reference to a copy of the same
// input, then compares the two whole arrays, so a stray write into padding or an unselected
// triangle fails as surely as a wrong element. Copying and filling must agree bit for bit, while
// scaling may differ by rounding. The device flag picks both where Array places the data and which
// entry form is called, so the two must be passed together. The last test feeds tables of
// arguments to the same entries and compares only the reported info.
template <class T>
using MatrixEntries = AuxTest<T>;
TYPED_TEST_SUITE(MatrixEntries, ElementTypes);

// The destination keeps what lies outside the copied part, padding rows included.
TYPED_TEST(MatrixEntries, LacpyCopiesThePartUploNames) {
    using T = TypeParam;
    // Both leading dimensions exceed m and differ from each other, so an entry that mixed up lda
    // and ldb would put columns in the wrong place.
    const int m = 7, n = 5, lda = 9, ldb = 8;
    for (bool device : {false, true})
        for (char uplo : {'U', 'l', 'A'}) {
            SCOPED_TRACE(testing::Message() << formName(device) << " uplo " << uplo);
            const std::vector<T> a0 = randomVector<T>(std::size_t(lda) * n, 1), b0 = randomVector<T>(std::size_t(ldb) * n, 2);
            Array<T> a(a0, device), b(b0, device);
            ASSERT_EQ((call<family::lacpy, T>(device, uplo, m, n, a.get(), lda, b.get(), ldb)), vexaNoError);
            std::vector<T> want = b0;
            hostLacpy(uplo, m, n, a0.data(), lda, want.data(), ldb);
            EXPECT_EQ(b.values(), want);
            // The source must come back unchanged, its two padding rows per column included.
            EXPECT_EQ(a.values(), a0);
        }
}

TYPED_TEST(MatrixEntries, LasetSetsOffDiagonalAndDiagonal) {
    using T = TypeParam;
    // alpha goes off the diagonal and beta on it; distinct values make a swap of the two visible.
    const T alpha = makeElement<T>(0.5, -1.5), beta = makeElement<T>(-2, 0.25);
    // A tall and a wide shape: in the 3 x 7 matrix the diagonal ends at column 3 and the upper
    // part runs on through columns 4 to 7.
    for (bool device : {false, true})
        for (char uplo : {'u', 'L', 'F'})
            for (const auto& [m, n] : {std::pair<int, int>{6, 4}, std::pair<int, int>{3, 7}}) {
                SCOPED_TRACE(testing::Message() << formName(device) << " uplo " << uplo << " " << m << "x" << n);
                const int lda = m + 2;
                const std::vector<T> a0 = randomVector<T>(std::size_t(lda) * n, 3);
                Array<T> a(a0, device);
                ASSERT_EQ((call<family::laset, T>(device, uplo, m, n, alpha, beta, a.get(), lda)), vexaNoError);
                std::vector<T> want = a0;
                hostLaset(uplo, m, n, alpha, beta, want.data(), lda);
                EXPECT_EQ(a.values(), want);
            }
}

// Every storage type, the band types with more stored rows than the matrix has ('Z':
// 2 kl + ku + 1 = 9 rows for a 6 x 6 matrix): the host form stages the stored array.
TYPED_TEST(MatrixEntries, LasclScalesThePartTheStorageTypeHolds) {
    using T = TypeParam;
    using R = Real<T>;
    struct Case {
        char type;
        int kl, ku, m, n, lda;
    };
    // The band types need fewer or more rows than m: 'B' kl + 1 = 3, 'Q' ku + 1 = 4, 'Z' 9 and the
    // last case 2 * 1 + 4 + 1 = 7. Where lda is larger, the spare rows must stay as they were.
    const Case cases[] = {{'G', 0, 0, 7, 5, 8}, {'l', 0, 0, 7, 5, 7}, {'U', 0, 0, 5, 7, 6}, {'H', 0, 0, 6, 6, 6},
                          {'B', 2, 2, 6, 6, 3}, {'Q', 3, 3, 6, 6, 5}, {'Z', 3, 2, 6, 6, 10}, {'z', 1, 4, 8, 6, 8}};
    // The factor is cto / cfrom = -0.75 / 3 = -0.25.
    const R cfrom = R(3), cto = R(-0.75);
    for (bool device : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(testing::Message() << formName(device) << " type " << c.type);
            const std::vector<T> a0 = randomVector<T>(std::size_t(c.lda) * c.n, 4);
            Array<T> a(a0, device);
            ASSERT_EQ((call<family::lascl, T>(device, c.type, c.kl, c.ku, cfrom, cto, c.m, c.n, a.get(), c.lda)),
                      vexaNoError);
            std::vector<T> want = a0;
            int info = 0;
            hostLascl(c.type, c.kl, c.ku, cfrom, cto, c.m, c.n, want.data(), c.lda, &info);
            // A nonzero info would mean that the reference rejected the case and left nothing to
            // compare with.
            ASSERT_EQ(info, 0);
            expectClose(a.values(), want, 2 * eps<T>());
        }
}

// Both forms report the same first failing argument; nothing is allocated for a
// rejected host call (the fixture counts device memory).
TYPED_TEST(MatrixEntries, ArgumentChecks) {
    using T = TypeParam;
    for (bool device : {false, true}) {
    Array<T> buffer(std::vector<T>(64), device);
    T* p = buffer.get();
    struct Copy {
        char uplo;
        int m, n;
        T* a;
        int lda;
        T* b;
        int ldb, info;
    };
    // info is minus the position of the failing argument. The letter is tested even when m is 0,
    // but an empty matrix may have null arrays.
    const Copy copies[] = {
        {'X', 0, 3, p, 1, p, 1, -1}, {'u', 3, 3, p, 3, p, 3, 0}, {'A', -1, 3, p, 3, p, 3, -2},
        {'A', 3, -1, p, 3, p, 3, -3}, {'A', 0, 3, nullptr, 1, nullptr, 1, 0}, {'A', 3, 3, nullptr, 3, p, 3, -4},
        {'A', 3, 3, p, 2, p, 3, -5}, {'A', 3, 3, p, 3, nullptr, 3, -6}, {'A', 3, 3, p, 3, p, 2, -7},
    };
    for (const Copy& c : copies) {
        SCOPED_TRACE(testing::Message() << formName(device) << " lacpy info " << c.info);
        expectEntryCheck(call<family::lacpy, T>(device, c.uplo, c.m, c.n, c.a, c.lda, c.b, c.ldb), c.info);
    }
    struct Set {
        char uplo;
        int m, n;
        T* a;
        int lda, info;
    };
    // The scalars alpha and beta hold positions 4 and 5, so the array reports -6 and lda -7. With
    // m = 0 neither a null array nor lda = 0 is an error.
    const Set sets[] = {{'Z', 2, 2, p, 2, -1}, {'L', -1, 2, p, 2, -2}, {'L', 2, -1, p, 2, -3},
                        {'L', 0, 2, nullptr, 0, 0}, {'L', 2, 2, nullptr, 2, -6}, {'L', 4, 2, p, 3, -7},
                        {'f', 4, 2, p, 4, 0}};
    for (const Set& c : sets) {
        SCOPED_TRACE(testing::Message() << formName(device) << " laset info " << c.info);
        expectEntryCheck(call<family::laset, T>(device, c.uplo, c.m, c.n, T(1), T(2), c.a, c.lda), c.info);
    }
    struct Scale {
        char type;
        int kl, ku, m, n;
        T* a;
        int lda, info;
    };
    // kl may not exceed m - 1, so 3 fails for three rows, and ku is bounded by n - 1 likewise. The
    // symmetric band types also need kl equal to ku (-3) and a square matrix (-7 for 3 x 4). A
    // negative n is reported even when m is 0. For 'Z' with kl 2 and ku 1 the array needs 2 * 2 +
    // 1 + 1 = 6 rows: lda 5 gives -9 and 6 passes.
    const Scale scales[] = {
        {'X', 0, 0, 2, 2, p, 2, -1}, {'B', -1, -1, 3, 3, p, 2, -2}, {'B', 3, 3, 3, 3, p, 4, -2},
        {'Q', 1, 2, 3, 3, p, 3, -3}, {'Z', 1, 3, 3, 3, p, 6, -3}, {'G', 0, 0, -1, 2, p, 2, -6},
        {'B', 1, 1, 3, 4, p, 2, -7}, {'G', 0, 0, 0, -1, p, 1, -7}, {'G', 0, 0, 0, 3, nullptr, 1, 0},
        {'U', 0, 0, 2, 2, nullptr, 2, -8}, {'H', 0, 0, 3, 3, p, 2, -9}, {'Z', 2, 1, 3, 3, p, 5, -9},
        {'z', 2, 1, 3, 3, p, 6, 0}, {'q', 1, 1, 3, 3, p, 2, 0},
    };
    for (const Scale& c : scales) {
        SCOPED_TRACE(testing::Message() << formName(device) << " lascl " << c.type << " info " << c.info);
        expectEntryCheck(
            call<family::lascl, T>(device, c.type, c.kl, c.ku, Real<T>(2), Real<T>(1), c.m, c.n, c.a, c.lda), c.info);
    }
    }
}

}  // namespace
}  // namespace auxtest
