// The general product cut into a grid of tiles over the device's threads: the grid keeps
// within its bounds and fills the last wave whenever a grid can; the cut product agrees
// with the host BLAS called directly, for sizes at and around the tile bounds, on two and
// three threads, for the four element types; and a cut product repeated gives the same
// bits.
#include "cublas_test_support.h"
#include "cublas_tiles.h"

#include <algorithm>
#include <string>

namespace cublastest {
namespace {

namespace host = gpusim::hostblas;
namespace tiles = gpusim::cublas;

// Whether some grid within the bounds has a tile count that is a multiple of `threads`.
bool fullWavesPossible(int maxRows, int maxCols, unsigned threads) {
    const long long most = static_cast<long long>(threads) * tiles::kTilesPerThread;
    for (int rows = 1; rows <= maxRows; ++rows)
        for (int cols = 1; cols <= maxCols && static_cast<long long>(rows) * cols <= most; ++cols)
            if (static_cast<long long>(rows) * cols % threads == 0) return true;
    return false;
}

TEST(GemmGridTest, KeepsBoundsAndFillsTheLastWave) {
    const int sides[] = {1, 127, 128, 300, 1023, 1024, 4096, 8192};
    const unsigned threadCounts[] = {1, 2, 3, 7, 8, 16};
    for (int m : sides)
        for (int n : sides)
            for (unsigned threads : threadCounts) {
                SCOPED_TRACE(testing::Message() << "m " << m << " n " << n << " threads " << threads);
                const tiles::TileGrid g = tiles::gemmGrid(m, n, threads);
                const int maxRows = std::max(1, m / tiles::kMinTileRows), maxCols = std::max(1, n / tiles::kMinTileCols);
                EXPECT_GE(g.rows, 1);
                EXPECT_GE(g.cols, 1);
                EXPECT_LE(g.rows, maxRows);
                EXPECT_LE(g.cols, maxCols);
                const long long count = static_cast<long long>(g.rows) * g.cols;
                EXPECT_LE(count, static_cast<long long>(threads) * tiles::kTilesPerThread);
                if (fullWavesPossible(maxRows, maxCols, threads)) {
                    EXPECT_EQ(count % threads, 0);
                }
            }
}

struct Level3Case {
    int m, n, k;
};
// Rows and columns just below, at and above multiples of the least tile sides, a tall
// and a wide product, and one too small to cut.
constexpr Level3Case kCases[] = {{2 * tiles::kMinTileRows - 1, 3 * tiles::kMinTileCols + 1, 150},
                                 {2 * tiles::kMinTileRows, 3 * tiles::kMinTileCols, 151},
                                 {2 * tiles::kMinTileRows + 1, 6 * tiles::kMinTileCols - 1, 97},
                                 {8 * tiles::kMinTileRows + 1, tiles::kMinTileCols, 100},
                                 {tiles::kMinTileRows, 17 * tiles::kMinTileCols + 3, 120},
                                 {60, 50, 40}};
constexpr unsigned kDeviceThreads[] = {2, 3};
// Elements of room around each reference operand of the host BLAS, whose complex kernels
// may read past an operand.
constexpr std::size_t kRoom = 64;

// C := alpha op(A) op(B) + beta C by the host BLAS called directly, on padded copies of
// the operands (A, B and C, of the sizes given), the result written back into c.
template <class T>
void hostProduct(char ta, char tb, const Level3Case& s, T alpha, const T* a, std::size_t aSize, int lda, const T* b,
                 std::size_t bSize, int ldb, T beta, T* c, std::size_t cSize, int ldc) {
    std::vector<std::vector<T>> padded;
    for (const auto& [p, size] : {std::pair<const T*, std::size_t>{a, aSize}, {b, bSize}, {c, cSize}}) {
        padded.emplace_back(size + 2 * kRoom, T(0));
        std::copy(p, p + size, padded.back().begin() + kRoom);
    }
    host::gemm(hostLetter<T>(ta), hostLetter<T>(tb), s.m, s.n, s.k, alpha, padded[0].data() + kRoom, lda,
               padded[1].data() + kRoom, ldb, beta, padded[2].data() + kRoom, ldc);
    std::copy_n(padded[2].begin() + kRoom, cSize, c);
}

// The operands of one case with the letters ta, tb: A, B and C with leading dimensions
// larger than their rows.
struct Layout {
    int lda, ldb, ldc;
    std::size_t aSize, bSize, cSize;
};
Layout layoutOf(char ta, char tb, const Level3Case& s) {
    const int lda = (ta == 'N' ? s.m : s.k) + 3, ldb = (tb == 'N' ? s.k : s.n) + 1, ldc = s.m + 2;
    return {lda,
            ldb,
            ldc,
            static_cast<std::size_t>(lda) * (ta == 'N' ? s.k : s.m),
            static_cast<std::size_t>(ldb) * (tb == 'N' ? s.n : s.k),
            static_cast<std::size_t>(ldc) * s.n};
}

TYPED_TEST_SUITE(TypedCublasTest, ElementTypes);

TYPED_TEST(TypedCublasTest, TiledGemmMatchesHost) {
    using T = TypeParam;
    const T alpha = scalarValue<T>(0.75, -0.25), beta = scalarValue<T>(-0.5, 0.5);
    const std::pair<char, char> letters[] = {{'N', 'N'}, {'T', 'C'}, {'C', 'N'}};
    for (unsigned threads : kDeviceThreads) {
        gpusim::control::setDeviceThreads(threads);
        for (const Level3Case& s : kCases)
            for (const auto& [ta, tb] : letters) {
                SCOPED_TRACE(testing::Message() << "threads " << threads << " m " << s.m << " n " << s.n << " k "
                                                << s.k << " " << ta << tb);
                const Layout l = layoutOf(ta, tb, s);
                Operands<T> ops({randomVector<T>(l.aSize, 31), randomVector<T>(l.bSize, 32),
                                 randomVector<T>(l.cSize, 33)});
                Blas<T>::gemm(ta, tb, s.m, s.n, s.k, alpha, ops.d(0), l.lda, ops.d(1), l.ldb, beta, ops.d(2), l.ldc);
                hostProduct(ta, tb, s, alpha, ops.h(0), l.aSize, l.lda, ops.h(1), l.bSize, l.ldb, beta, ops.h(2),
                            l.cSize, l.ldc);
                ops.expectMatchesHost(s.k);
            }
    }
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
}

// Each element of C is one tile's, computed by one host call whatever the other tiles
// do: the same cut product gives the same bits.
TYPED_TEST(TypedCublasTest, TiledGemmRepeatsExactly) {
    using T = TypeParam;
    const T alpha = scalarValue<T>(1.25, 0.5), beta(0);
    gpusim::control::setDeviceThreads(3);
    // The two outputs start equal, rows past m included, which the product leaves alone.
    const Level3Case s = kCases[2];
    const Layout l = layoutOf('N', 'T', s);
    Operands<T> ops({randomVector<T>(l.aSize, 34), randomVector<T>(l.bSize, 35), randomVector<T>(l.cSize, 36),
                     randomVector<T>(l.cSize, 36)});
    Blas<T>::gemm('N', 'T', s.m, s.n, s.k, alpha, ops.d(0), l.lda, ops.d(1), l.ldb, beta, ops.d(2), l.ldc);
    Blas<T>::gemm('N', 'T', s.m, s.n, s.k, alpha, ops.d(0), l.lda, ops.d(1), l.ldb, beta, ops.d(3), l.ldc);
    EXPECT_EQ(ops.download(2), ops.download(3));
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
}

}  // namespace
}  // namespace cublastest
