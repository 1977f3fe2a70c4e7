// Machine parameters computed on the device against the host LAPACK's lamch.
#include "BasicTestSupport.h"

#include "basic/LAMCH.h"

#include <gtest/gtest.h>

namespace basictest {
namespace {

using LamchTest = PlatformTest;

TEST_F(LamchTest, EveryLetterMatchesTheHostForEachPrecision) {
    for (char letter : {'E', 'S', 'B', 'P', 'N', 'R', 'M', 'U', 'L', 'O', 'e', 'o'}) {
        SCOPED_TRACE(letter);
        EXPECT_EQ(lamch<float>(letter), slamch_(&letter, 1));
        EXPECT_EQ(lamch<double>(letter), dlamch_(&letter, 1));
        EXPECT_EQ(lamch<Complex<float>>(letter), slamch_(&letter, 1));
        EXPECT_EQ(lamch<Complex<double>>(letter), dlamch_(&letter, 1));
    }
    EXPECT_EQ(gpusim::control::launches("lamch_k<float>"), 24);
    EXPECT_EQ(gpusim::control::counters().liveAllocations, 0);
    EXPECT_EQ(closingCheck().status, vexaNoError);
}

TEST_F(LamchTest, UnknownLetterGivesZero) {
    EXPECT_EQ(lamch<double>('X'), 0.0);
}

// The device element is checked: without it nothing is launched and the failure is
// raised as a memory error, never returned as a value.
TEST_F(LamchTest, FailedAllocationLaunchesNothingAndIsAMemoryError) {
    gpusim::control::failNextAllocations(1);
    const Closing got = statusOf([] { lamch<float>('E'); });
    EXPECT_EQ(got.status, vexaInsufficientMemory);
    EXPECT_EQ(allLaunches(), 0);
    gpusim::control::setPendingError(cudaSuccess);
    cudaGetLastError();
}

TEST_F(LamchTest, FailedCopyIsRaisedAndTheElementFreed) {
    gpusim::control::failNextCopy(cudaErrorLaunchFailure);
    const Closing got = statusOf([] { lamch<double>('E'); });
    EXPECT_EQ(got.status, vexaRuntimeError);
    EXPECT_EQ(got.info, int(cudaErrorLaunchFailure));
    EXPECT_EQ(gpusim::control::counters().liveAllocations, 0);
}

}  // namespace
}  // namespace basictest
