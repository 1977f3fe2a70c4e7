// Typed fill of device arrays: zero by byte memset, any other value by the kernel.
#include "BasicTestSupport.h"

#include "cudalib/Algorithm.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace basictest {
namespace {

using FillTest = PlatformTest;

// Fills device arrays and checks both the stored values and the path taken, using the simulator's
// launch and memset counters. A value equal to zero must go through one memset, while other
// values, NaN included, must go through the fill kernel. The counters add up within a test, so
// later expectations include the earlier fills unless reset() is called. The array here is one
// element longer than the fill, and that last -7.0 must survive.
TEST_F(FillTest, NonZeroValueRunsTheKernelOverExactlyTheCount) {
    DeviceArray<double> a(std::vector<double>(1001, -7.0));
    cudalib::fillDevice<double>(a.get(), 1000, 2.5);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(gpusim::control::launches("CudaMemsetTypeKernel<cudalib::Map1D, double>"), 1);
    EXPECT_EQ(gpusim::control::counters().memsets, 0);
    const std::vector<double> v = a.download();
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(v[i], 2.5) << i;
    EXPECT_EQ(v[1000], -7.0);
}

// Zero and negative zero clear all bits with one memset and no kernel.
TEST_F(FillTest, ZeroAndNegativeZeroTakeTheMemset) {
    for (double zero : {0.0, -0.0}) {
        // Without the reset the second pass would count two memsets.
        gpusim::control::reset();
        DeviceArray<double> a(std::vector<double>(1000, 3.0));
        cudalib::fillDevice<double>(a.get(), 1000, zero);
        ASSERT_EQ(closingCheck().status, vexaNoError);
        EXPECT_EQ(allLaunches(), 0);
        EXPECT_EQ(gpusim::control::counters().memsets, 1);
        // -0.0 compares equal to 0.0 and takes the memset, so its sign bit is not kept: signbit
        // must be false for both inputs.
        for (double x : a.download()) ASSERT_FALSE(std::signbit(x) || x != 0.0);
    }
}

TEST_F(FillTest, VectorTypesAreZeroOnlyWhenBothComponentsAre) {
    DeviceArray<double2> a(4);
    // The first component is zero but the second is not, so a memset would lose the 1.0.
    cudalib::fillDevice<double2>(a.get(), 4, double2{0.0, 1.0});
    ASSERT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(allLaunches(), 1);
    for (const double2& x : a.download()) EXPECT_TRUE(x.x == 0.0 && x.y == 1.0);
    cudalib::fillDevice<double2>(a.get(), 4, double2{0.0, 0.0});
    DeviceArray<float2> f(3);
    cudalib::fillDevice<float2>(f.get(), 3, float2{-0.0f, 0.0f});
    ASSERT_EQ(closingCheck().status, vexaNoError);
    // Still the one launch from the first fill; the two zero fills show up as memsets instead.
    EXPECT_EQ(allLaunches(), 1);
    EXPECT_EQ(gpusim::control::counters().memsets, 2);
    for (const double2& x : a.download()) EXPECT_TRUE(x.x == 0.0 && x.y == 0.0);
}

TEST_F(FillTest, NaNIsStoredByTheKernelAndEmptyFillsDoNothing) {
    DeviceArray<float> a(5);
    // NaN compares unequal to zero, which sends it to the kernel.
    cudalib::fillDevice<float>(a.get(), 5, NAN);
    cudalib::fillDevice<float>(a.get(), 0, 3.0f);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(allLaunches(), 1);
    for (float x : a.download()) EXPECT_TRUE(std::isnan(x));
}

TEST_F(FillTest, LauncherServesTheIntegerAndCharacterTypes) {
    DeviceArray<int> i(300);
    DeviceArray<unsigned char> c(7);
    // CudaMemsetType takes the value before the count, the reverse of fillDevice.
    cudalib::CudaMemsetType<int>(i.get(), -3, 300);
    cudalib::CudaMemsetType<unsigned char>(c.get(), 200, 7);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(i.download(), std::vector<int>(300, -3));
    EXPECT_EQ(c.download(), std::vector<unsigned char>(7, 200));
}

}  // namespace
}  // namespace basictest
