// The stream holder, the floating-point limits and the complex constants.
#include "runtime/Exceptions.h"
#include "runtime/Streams.h"

#include "RuntimeTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Checks that the stream holder works with and without a real stream, and that the numeric
// constants and the timer give the expected values. Each test starts from a reset simulator and
// changes devices, executor or pending error before it builds a stream, because construction
// depends on them.
class StreamsTest : public ::testing::Test {
protected:
    void SetUp() override { gpusim::control::reset(); }
};

// Without device overlap the holder keeps a null handle, yet synchronize and query stay usable,
// and query reports the work as finished.
TEST_F(StreamsTest, NoStreamWithoutOverlap) {
    cudaDeviceProp p = gpusim::control::defaultDeviceProperties();
    p.deviceOverlap = 0;
    gpusim::control::setDevices({p});
    vexa::CudaStream stream;
    EXPECT_EQ(stream.handle(), nullptr);
    stream.synchronize();
    EXPECT_TRUE(stream.query());
}

TEST_F(StreamsTest, AStreamWithOverlapAndItsDeferredWork) {
    gpusim::control::setExecutor(gpusim::control::Executor::Deferred);
    vexa::CudaStream stream;
    ASSERT_NE(stream.handle(), nullptr);
    void* device = nullptr;
    ASSERT_EQ(cudaMalloc(&device, 64), cudaSuccess);
    char host[64] = {};
    // The deferred executor holds this copy back, so query is false until synchronize has run it.
    // The host array and the device memory must stay valid until then.
    ASSERT_EQ(cudaMemcpyAsync(device, host, sizeof host, cudaMemcpyHostToDevice, stream.handle()), cudaSuccess);
    EXPECT_FALSE(stream.query());
    stream.synchronize();
    EXPECT_TRUE(stream.query());
    cudaFree(device);
}

TEST_F(StreamsTest, ConstructionReportsAPendingError) {
    gpusim::control::setPendingError(cudaErrorLaunchFailure);
    EXPECT_THROW(vexa::CudaStream(), cudalib::CudaRuntimeException);
}

TEST_F(StreamsTest, FloatingPointLimitsAreIeee) {
    EXPECT_EQ(vexa::machineEpsilon<float>(), std::numeric_limits<float>::epsilon());
    EXPECT_EQ(vexa::machineEpsilon<double>(), std::numeric_limits<double>::epsilon());
    // For floating-point types min() is the smallest positive normal number, not the lowest value.
    EXPECT_EQ(vexa::smallestNormal<float>(), std::numeric_limits<float>::min());
    EXPECT_EQ(vexa::smallestNormal<double>(), std::numeric_limits<double>::min());
    EXPECT_EQ(vexa::largestValue<float>(), std::numeric_limits<float>::max());
    EXPECT_EQ(vexa::largestValue<double>(), std::numeric_limits<double>::max());
}

template <class R>
void expectConstants() {
    using C = vexa::Complex<R>;
    EXPECT_EQ(vexa::complexZero<R>, C(0, 0));
    EXPECT_EQ(vexa::complexOne<R>, C(1, 0));
    EXPECT_EQ(vexa::complexMinusOne<R>, C(-1, 0));
    EXPECT_EQ(vexa::complexTwo<R>, C(2, 0));
    EXPECT_EQ(vexa::complexHalf<R>, C(0.5, 0));
    EXPECT_EQ(vexa::complexMinusHalf<R>, C(-0.5, 0));
}

TEST_F(StreamsTest, ComplexConstants) {
    expectConstants<float>();
    expectConstants<double>();
}

TEST_F(StreamsTest, TimerMeasuresForward) {
    const vexa::Timer timer;
    // Only the sign is tested, as two close clock readings may be equal.
    EXPECT_GE(timer.elapsed(), 0.0);
}

}  // namespace
