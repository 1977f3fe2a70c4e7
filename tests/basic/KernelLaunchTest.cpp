// The launch pattern every kernel unit shares: registration at load, a refused
// configuration or launch that runs nothing and surfaces only at the closing check, and
// a last block whose spare threads touch nothing.
#include "BasicTestSupport.h"

#include "basic/Copy.h"
#include "cudalib/KernelLaunch.h"

#include <gtest/gtest.h>

namespace basictest {
namespace {

using LaunchPatternTest = PlatformTest;

TEST_F(LaunchPatternTest, UnitsRegisterAtLoadAndLaunchesCountUnderTheirNames) {
    DeviceArray<float> x(std::vector<float>(4, 0.0f)), y(std::vector<float>{1, 2, 3, 4});
    copyVector<float>(4, x.get(), 1, y.get(), 1);
    EXPECT_EQ(launchesOf("CopyVector_k<cudalib::Map1D, float>"), 1);
    EXPECT_EQ(x.download(), (std::vector<float>{1, 2, 3, 4}));
    EXPECT_EQ(closingCheck().status, vexaNoError);
}

// Every instance name is spelled one way: a template argument list that ends in a
// template of its own closes with "> >", never ">>".
TEST_F(LaunchPatternTest, InstanceNamesSpaceOffANestedClosingBracket) {
    EXPECT_EQ(cudalib::instanceName("MakeRealSingle_k", {"vexa::Complex<float>"}),
              "MakeRealSingle_k<vexa::Complex<float> >");
    EXPECT_EQ(cudalib::instanceName("symv_k", {"vexa::Complex<double>", "(uploType)1", "(boundsType)0", "64"}),
              "symv_k<vexa::Complex<double>, (uploType)1, (boundsType)0, 64>");
    EXPECT_EQ(cudalib::instanceName("LARFG_k", {"cudalib::StaticOneBlockMap1D<32u>", "float"}),
              "LARFG_k<cudalib::StaticOneBlockMap1D<32u>, float>");
    EXPECT_EQ(cudalib::instanceName("lamch_k", {}), "lamch_k");
    using Z = vexa::Complex<double>;
    const std::vector<Z> values(3, Z(1, 2));
    DeviceArray<Z> x(std::vector<Z>(3)), y(values);
    copyVector<Z>(3, x.get(), 1, y.get(), 1);
    EXPECT_EQ(closingCheck().status, vexaNoError);
    EXPECT_EQ(launchesOf("CopyVector_k<cudalib::Map1D, vexa::Complex<double> >"), 1);
    EXPECT_EQ(launchesOf("CopyVector_k<cudalib::Map1D, vexa::Complex<double>>"), 0);
}

// A refused step returns normally, runs nothing and is reported only by the closing
// check, as a runtime error carrying the CUDA error code.
TEST_F(LaunchPatternTest, RefusedConfigurationOrLaunchRunsNothingAndSurfacesAtTheClosingCheck) {
    struct Case {
        const char* what;
        void (*inject)();
        cudaError_t error;
    };
    const Case cases[] = {
        {"configuration", [] { gpusim::control::failNextConfiguration(cudaErrorInvalidConfiguration); },
         cudaErrorInvalidConfiguration},
        {"launch", [] { gpusim::control::failNextLaunch(cudaErrorLaunchFailure); }, cudaErrorLaunchFailure},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gpusim::control::reset();
        DeviceArray<double> x(std::vector<double>(3, -1.0)), y(std::vector<double>{1, 2, 3});
        c.inject();
        EXPECT_NO_THROW(copyVector<double>(3, x.get(), 1, y.get(), 1));
        EXPECT_EQ(allLaunches(), 0);
        const Closing closing = closingCheck();
        EXPECT_EQ(closing.status, vexaRuntimeError);
        EXPECT_EQ(closing.info, int(c.error));
        EXPECT_EQ(x.download(), (std::vector<double>(3, -1.0)));
        // nothing stays behind: the next launch runs
        copyVector<double>(3, x.get(), 1, y.get(), 1);
        EXPECT_EQ(closingCheck().status, vexaNoError);
        EXPECT_EQ(x.download(), (std::vector<double>{1, 2, 3}));
    }
}

TEST_F(LaunchPatternTest, SpareThreadsOfTheLastBlockTouchNothing) {
    const int n = 300;  // two blocks of 256, 212 spare threads
    const std::vector<Complex<double>> source = randomVector<Complex<double>>(512);
    const std::vector<Complex<double>> before = randomVector<Complex<double>>(512, 11);
    DeviceArray<Complex<double>> x(before), y(source);
    copyVector<Complex<double>>(n, x.get(), 1, y.get(), 1);
    ASSERT_EQ(closingCheck().status, vexaNoError);
    const std::vector<Complex<double>> after = x.download();
    for (int i = 0; i < 512; ++i) EXPECT_EQ(after[i], i < n ? source[i] : before[i]) << i;
}

void neverRun_k(const gpusim::Thread&, int* flag) { *flag = 1; }

TEST_F(LaunchPatternTest, EmptyGeometryLaunchesNothing) {
    int flag = 0;
    cudalib::launchKernel<&neverRun_k>(dim3(0, 1, 1), dim3(256, 1, 1), &flag);
    EXPECT_EQ(flag, 0);
    EXPECT_EQ(gpusim::control::counters().refusedLaunches, 0);
    EXPECT_EQ(allLaunches(), 0);
    EXPECT_EQ(closingCheck().status, vexaNoError);
}

}  // namespace
}  // namespace basictest
