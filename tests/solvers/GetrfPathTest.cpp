// getrf's choice of path, seen by the launches it makes: only square matrices larger
// than 512 are factored transposed.
#include "solvers/GetrfTestSupport.h"

#include <string>

namespace {

using namespace lutest;

// Adds up the launch counters of the kernels whose name contains "TransposeInplace". The total
// includes whatever ran earlier, so a caller has to compare two readings.
long inPlaceTranspositions() {
    long count = 0;
    for (const auto& [name, launches] : gpusim::control::counters().launchesByKernel)
        if (name.find("TransposeInplace") != std::string::npos) count += launches;
    return count;
}

class GetrfPathTest : public vexatest::StartedLibrary {};

TEST_F(GetrfPathTest, OnlySquareMatricesAbove512AreFactoredTransposed) {
    // 512 and 513 sit on either side of the limit. 600 x 599 exceeds it in both dimensions, so
    // only its shape keeps it off the transposed path.
    const struct { int m, n; bool transposed; } cases[] = {{512, 512, false}, {513, 513, true}, {600, 599, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.m << " x " << c.n);
        const Matrix<float> a0(c.m, c.n, c.m + 2, 11);
        DeviceMatrix<float> dA(a0);
        DevicePivots dPiv(std::vector<int>(std::min(c.m, c.n)));
        const long before = inPlaceTranspositions();
        ASSERT_EQ(callGetrf(true, c.m, c.n, dA.data(), a0.ld, dPiv.get()), vexaNoError);
        // Only a rise is checked, not how many launches made it up.
        EXPECT_EQ(inPlaceTranspositions() > before, c.transposed);
        EXPECT_LT(factorResidual(a0, dA.download(c.m, c.n), pivotsOf(dPiv, std::min(c.m, c.n)), c.m, c.n), 30.0);
    }
}

}  // namespace
