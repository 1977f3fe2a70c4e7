// The general product cut into a grid of tiles over the device's threads: the grid keeps
// within its bounds and fills the last wave whenever a grid can; the cut product agrees
// with the host BLAS called directly, for sizes at and around the tile bounds, on two and
// three threads, for the four element types; and the cut product is its tiles' host
// products, bit for bit.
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
                withRoom<T>({{ops.h(0), l.aSize}, {ops.h(1), l.bSize}, {ops.h(2), l.cSize}}, [&](T* const* p) {
                    host::gemm(hostLetter<T>(ta), hostLetter<T>(tb), s.m, s.n, s.k, alpha, p[0], l.lda, p[1], l.ldb,
                               beta, p[2], l.ldc);
                });
                ops.expectMatchesHost(s.k);
            }
    }
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
}

// Each element of C is one tile's, computed by one host call whatever the other tiles
// do: the cut product is, bit for bit, the host BLAS's product of each tile of the grid.
TYPED_TEST(TypedCublasTest, TiledGemmIsItsTilesProducts) {
    using T = TypeParam;
    const T alpha = scalarValue<T>(1.25, 0.5), beta = scalarValue<T>(-0.5, 0.25);
    gpusim::control::setDeviceThreads(3);
    const Level3Case s = kCases[2];
    const Layout l = layoutOf('N', 'T', s);
    Operands<T> ops({randomVector<T>(l.aSize, 34), randomVector<T>(l.bSize, 35), randomVector<T>(l.cSize, 36)});
    Blas<T>::gemm('N', 'T', s.m, s.n, s.k, alpha, ops.d(0), l.lda, ops.d(1), l.ldb, beta, ops.d(2), l.ldc);

    const unsigned threads = gpusim::control::level3Threads(double(s.m) * s.n * s.k, isComplex<T>);
    const tiles::TileGrid g = tiles::gemmGrid(s.m, s.n, threads);
    ASSERT_GT(g.rows * g.cols, 1);
    const tiles::Cuts r{s.m, g.rows}, c{s.n, g.cols};
    for (int i = 0; i < g.rows; ++i)
        for (int j = 0; j < g.cols; ++j) {
            const std::size_t a0 = r.at(i), b0 = c.at(j), c0 = r.at(i) + std::size_t(c.at(j)) * l.ldc;
            withRoom<T>({{ops.h(0) + a0, l.aSize - a0}, {ops.h(1) + b0, l.bSize - b0}, {ops.h(2) + c0, l.cSize - c0}},
                        [&](T* const* p) {
                            host::gemm('N', 'T', r.at(i + 1) - r.at(i), c.at(j + 1) - c.at(j), s.k, alpha, p[0], l.lda,
                                       p[1], l.ldb, beta, p[2], l.ldc);
                        });
        }
    EXPECT_EQ(ops.download(2), std::vector<T>(ops.h(2), ops.h(2) + l.cSize));
    EXPECT_EQ(cublasGetError(), CUBLAS_STATUS_SUCCESS);
}

}  // namespace
}  // namespace cublastest
