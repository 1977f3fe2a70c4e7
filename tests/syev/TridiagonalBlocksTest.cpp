// The blocks a tridiagonal matrix splits into and the block order of its eigenvalues
// for inverse iteration: splits where an off-diagonal is negligible, values given to
// the blocks that own them (ties shared out one per eigenvalue), each block's values
// ascending, and cuts the counts cannot place joining their groups.
#include "syev/TridiagonalBlocks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

template <class R>
class TridiagonalBlocksTest : public ::testing::Test {};
using RealTypes = ::testing::Types<float, double>;
TYPED_TEST_SUITE(TridiagonalBlocksTest, RealTypes);

TYPED_TEST(TridiagonalBlocksTest, SplitsWhereTheOffDiagonalIsNegligible) {
    using R = TypeParam;
    const R tiny = std::numeric_limits<R>::epsilon() * std::numeric_limits<R>::epsilon() / 4;
    // small diagonal entries and an off-diagonal whose square lies below the underflow
    // threshold, yet sqrt(eps) / 2 of theirs: no split
    const R safmin = std::numeric_limits<R>::min(), small = std::sqrt(safmin / std::numeric_limits<R>::epsilon());
    const struct {
        std::vector<R> d, e;
        std::vector<int> splits;
    } cases[] = {
        {{1}, {}, {1}},
        {{1, 2, 3}, {0, 0}, {1, 2, 3}},
        {{1, 2, 3}, {R(0.5), R(1e-3)}, {3}},
        {{1, 2, 3, 4}, {R(0.5), tiny, R(0.5)}, {2, 4}},
        {{0, 0, 0}, {0, R(1)}, {1, 3}},
        {{small, small, 1}, {std::sqrt(safmin) / 2, 0}, {2, 3}},
        // beside a zero diagonal entry the other row decides: negligible beside 1, 2 or
        // the coupling of 1 that row holds, but not beside the 0 and tiny rows of a block
        // of its own
        {{0, 1}, {safmin}, {1, 2}},
        {{0, 0, 0}, {1, tiny}, {2, 3}},
        {{1, 0, 0}, {tiny, R(1e-20)}, {1, 3}},
        {{2, 0, -1, 1, 1, 0, 0}, {R(-1e-4), -safmin, R(-0.5), 0, -safmin, R(0.5)}, {2, 4, 5, 7}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vexa::tridiagonalSplits<R>(int(c.d.size()), c.d.data(), c.e.data()), c.splits);
}

TYPED_TEST(TridiagonalBlocksTest, ValuesGoToTheBlocksThatOwnThem) {
    using R = TypeParam;
    const struct {
        const char* name;
        std::vector<R> d, e, w;
        int below;
        std::vector<int> order, block;
    } cases[] = {
        {"diagonal in order", {1, 2, 3}, {0, 0}, {1, 2, 3}, 0, {0, 1, 2}, {1, 2, 3}},
        {"diagonal out of order", {3, 1, 2}, {0, 0}, {1, 2, 3}, 0, {2, 0, 1}, {1, 2, 3}},
        {"upper part of a diagonal", {3, 1, 2}, {0, 0}, {2, 3}, 1, {1, 0}, {1, 3}},
        {"zero matrix, indices 2 and 3", {0, 0, 0}, {0, 0}, {0, 0}, 1, {0, 1}, {1, 2}},
        // blocks (2 1; 1 2) with eigenvalues 1 and 3, then (1) and (3)
        {"a tie across blocks", {2, 2, 1, 3}, {1, 0, 0}, {1, 1, 3, 3}, 0, {0, 2, 1, 3}, {1, 1, 2, 3}},
        {"a value window", {2, 2, 1, 3}, {1, 0, 0}, {3, 3}, 2, {0, 1}, {1, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int n = int(c.d.size());
        const std::vector<int> splits = vexa::tridiagonalSplits<R>(n, c.d.data(), c.e.data());
        const vexa::BlockOrder got =
            vexa::orderByBlock<R>(n, c.d.data(), c.e.data(), splits, int(c.w.size()), c.w.data(), c.below);
        EXPECT_EQ(got.order, c.order);
        EXPECT_EQ(got.block, c.block);
    }
}

}  // namespace
