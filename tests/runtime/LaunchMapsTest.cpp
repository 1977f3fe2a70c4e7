// Launch geometry of the maps, and the index rule kernels apply with them.
#include "cudalib/LaunchMaps.h"

#include "RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

using cudalib::Map1D;
using cudalib::Map2D;

// Checks how the maps turn a problem size into block and grid dimensions, and how a simulated
// thread finds its element from them. A test sets devices with chosen grid limits, builds a map,
// optionally changes its block size, and compares block() and grid() with hand-computed values.
// The index functions are called directly on a hand-filled gpusim::Thread, so no kernel is
// launched. The limits come from the current device, so the devices must be set before a map is
// used.
class LaunchMapsTest : public ::testing::Test {
protected:
    void SetUp() override { gpusim::control::reset(); }
};

// The label tells apart the cases of a loop when one of them fails.
void expectDim(dim3 d, unsigned x, unsigned y, unsigned z, const std::string& what = "") {
    EXPECT_EQ(d.x, x) << what;
    EXPECT_EQ(d.y, y) << what;
    EXPECT_EQ(d.z, z) << what;
}

// The z limit is 1, so a grid too wide in x can only grow in y.
cudaDeviceProp withGridLimits(int x, int y) {
    cudaDeviceProp p = gpusim::control::defaultDeviceProperties();
    p.maxGridSize[0] = x;
    p.maxGridSize[1] = y;
    p.maxGridSize[2] = 1;
    return p;
}

TEST_F(LaunchMapsTest, OneDimensionalGridsHalveToTheLimits) {
    gpusim::control::setDevices({withGridLimits(65535, 65535)});
    struct Case {
        std::int64_t n;
        unsigned x, y;
    };
    // The block count is n / 256 rounded up. While x exceeds the limit it is halved, rounding
    // down, and y is then the block count over x, rounded up. For 2147482648 there are 8388605
    // blocks: seven halvings give 65535, and y becomes 129. One block more than 65535 gives 32768
    // by 2.
    const Case cases[] = {{1, 1, 1},
                          {1000, 4, 1},
                          {65535LL * 256, 65535, 1},
                          {65535LL * 256 + 1, 32768, 2},
                          {1LL << 24, 32768, 2},
                          {(1LL << 31) - 1000, 65535, 129},
                          {(1LL << 31) - 1, 32768, 256}};
    for (const Case& c : cases) {
        const Map1D map(static_cast<int>(c.n));
        expectDim(map.block(), 256, 1, 1);
        const dim3 g = map.grid();
        expectDim(g, c.x, c.y, 1, std::to_string(c.n));
        // The grid may hold more threads than n but never fewer; the product is taken in 64 bits
        // because it can pass the int range.
        EXPECT_GE(std::int64_t(g.x) * g.y * g.z * 256, c.n);
    }
    expectDim(cudalib::StaticMap1D<64>(300).grid(), 5, 1, 1);
    expectDim(cudalib::StaticMap1D<128>(5000).grid(), 40, 1, 1);
    Map1D wide(1000);
    wide.setThreadsPerBlock(512);
    expectDim(wide.block(), 512, 1, 1);
    expectDim(wide.grid(), 2, 1, 1);
    // Blocks of 16 make 134217728 blocks, halved twelve times to 32768, which leaves y at 4096.
    Map1D narrow(2147483647);
    narrow.setThreadsPerBlock(16);
    expectDim(narrow.grid(), 32768, 4096, 1);
}

TEST_F(LaunchMapsTest, TheLimitsAreThoseOfTheCurrentDevice) {
    gpusim::control::setDevices({withGridLimits(65535, 65535), withGridLimits(1000, 65535)});
    // Exactly 1000 blocks, the x limit of device 1, so the grid stays the same after the switch: a
    // limit may be reached.
    const Map1D map(1000 * 256);
    expectDim(map.grid(), 1000, 1, 1);
    ASSERT_EQ(cudaSetDevice(1), cudaSuccess);
    expectDim(map.grid(), 1000, 1, 1);
    const Map1D bigger(1001 * 256);
    // 1001 blocks are one too many; x halves to 500, and 1001 / 500 rounds up to 3.
    expectDim(bigger.grid(), 500, 3, 1);
}

TEST_F(LaunchMapsTest, EveryIndexIsCoveredOnce) {
    // The low x limit forces several rows of blocks. For n = 3000, 94 blocks of 32 become a grid
    // of 5 by 19.
    gpusim::control::setDevices({withGridLimits(7, 65535)});
    for (int n : {1, 5, 255, 256, 257, 3000}) {
        Map1D map(n);
        map.setThreadsPerBlock(32);
        const dim3 b = map.block(), g = map.grid();
        std::vector<int> hits(static_cast<std::size_t>(n), 0);
        gpusim::Thread t{};
        t.blockDim = b;
        t.gridDim = g;
        for (t.blockIdx.y = 0; t.blockIdx.y < g.y; ++t.blockIdx.y)
            for (t.blockIdx.x = 0; t.blockIdx.x < g.x; ++t.blockIdx.x)
                for (t.threadIdx.x = 0; t.threadIdx.x < b.x; ++t.threadIdx.x) {
                    // That grid holds 95 blocks, so some indices lie past n. Kernels need the same
                    // bound check as the next line.
                    const std::int64_t i = Map1D::index(t);
                    if (i < n) ++hits[static_cast<std::size_t>(i)];
                }
        for (int h : hits) ASSERT_EQ(h, 1) << n;
    }
}

TEST_F(LaunchMapsTest, TwoDimensionalGrids) {
    Map2D map(100, 33);
    expectDim(map.block(), 16, 16, 1);
    expectDim(map.grid(), 7, 3, 1);
    map.setBlock(16, 16);
    expectDim(map.grid(), 7, 3, 1);
    map.setBlock(32, 8);
    expectDim(map.grid(), 4, 5, 1);
    // 40 / 16 rounds up to 3 in both directions: the grid covers the full square, not just a
    // triangle.
    expectDim(cudalib::TriangularMap2D(40, 40).grid(), 3, 3, 1);
    expectDim(cudalib::StaticMap2D<16, 16>(std::uint64_t{17}, std::uint64_t{1}).grid(), 2, 1, 1);
    // Only the low 32 bits of a size count here: 2 to the 32nd plus 20 gives the same 2 blocks as
    // 20 rows.
    expectDim(Map2D(std::uint64_t{(1ull << 32) + 20}, std::uint64_t{16}).grid(), 2, 1, 1);

    gpusim::Thread t{};
    t.blockDim = dim3(16, 16, 1);
    t.blockIdx = uint3{2, 1, 0};
    t.threadIdx = uint3{3, 4, 0};
    // Row 2 * 16 + 3 = 35 comes from the x indices, column 1 * 16 + 4 = 20 from the y indices.
    EXPECT_EQ(Map2D::row(t), 35);
    EXPECT_EQ(Map2D::col(t), 20);
}

TEST_F(LaunchMapsTest, RowAndColumnWiseGrids) {
    cudalib::StaticColumnWiseMap<256> columns(std::uint64_t{1000}, std::uint64_t{10});
    expectDim(columns.block(), 256, 1, 1);
    // x has one block per column, and y the blocks needed along a column: 1000 / 256 rounds up to
    // 4.
    expectDim(columns.grid(), 10, 4, 1);
    EXPECT_EQ(cudalib::blockCount(columns), 40u);
    columns.setSingleBlock();
    expectDim(columns.grid(), 10, 1, 1);
    EXPECT_EQ(cudalib::blockCount(columns), 10u);

    cudalib::StaticRowWiseMap<256> rows(std::uint64_t{1000}, std::uint64_t{10});
    // x now counts the 1000 rows, and the 10 columns fit in one block, so setSingleBlock changes
    // nothing.
    expectDim(rows.grid(), 1000, 1, 1);
    rows.setSingleBlock();
    expectDim(rows.grid(), 1000, 1, 1);

    expectDim(cudalib::StaticOneBlockMap1D<256>::grid(), 1, 1, 1);
    expectDim(cudalib::StaticOneBlockMap1D<32>::block(), 32, 1, 1);

    gpusim::Thread t{};
    t.blockIdx = uint3{7, 2, 0};
    t.threadIdx = uint3{5, 0, 0};
    EXPECT_EQ(cudalib::StaticColumnWiseMap<256>::line(t.blockIdx), 7u);
    // The position along the line is 2 * 256 + 5 = 517; the line itself is the block's x index.
    EXPECT_EQ(cudalib::StaticColumnWiseMap<256>::position(t), 2 * 256 + 5);
}

TEST_F(LaunchMapsTest, EmptyMatricesGiveAZeroDimension) {
    EXPECT_EQ(cudalib::blockCount(Map2D(0, 5)), 0u);
    expectDim(Map2D(0, 33).grid(), 0, 3, 1);
    expectDim(Map2D(33, 0).grid(), 3, 0, 1);
    cudalib::StaticRowWiseMap<256> rows(std::uint64_t{5}, std::uint64_t{0});
    expectDim(rows.grid(), 5, 0, 1);
    // A single block fixes y at 1 even for rows without elements, so the grid is no longer empty.
    rows.setSingleBlock();
    expectDim(rows.grid(), 5, 1, 1);
    cudalib::StaticColumnWiseMap<256> columns(std::uint64_t{0}, std::uint64_t{5});
    expectDim(columns.grid(), 5, 0, 1);
}

TEST_F(LaunchMapsTest, CeilDiv) {
    EXPECT_EQ(cudalib::ceilDiv(0, 16), 0);
    EXPECT_EQ(cudalib::ceilDiv(1, 16), 1);
    EXPECT_EQ(cudalib::ceilDiv(16, 16), 1);
    EXPECT_EQ(cudalib::ceilDiv(17, 16), 2);
    // Adding 255 before dividing would overflow an int here, so the largest size must be handled
    // without that sum.
    EXPECT_EQ(cudalib::ceilDiv(2147483647, 256), 8388608);
    // Rounding is towards positive infinity: -17 / 16 is about -1.06 and gives -1, not -2.
    EXPECT_EQ(cudalib::ceilDiv(-17, 16), -1);
}

}  // namespace
