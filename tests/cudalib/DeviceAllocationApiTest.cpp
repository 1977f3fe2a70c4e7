// The padded device allocation functions: the pitch they choose, their argument checks
// and their statuses.
#include "Fixture.h"

#include "cudalib/DeviceAllocationApi.h"
#include "runtime/LibraryState.h"
#include "runtime/Status.h"

#include <cuda_runtime.h>

namespace {

// The override puts a simulated device of capability 1.3 in place, because the padding depends on
// the device. The 2.0 tests take the base fixture unchanged.
class Capability13ApiTest : public vexatest::LibraryTest {
    void configureDevice() override { gpusim::control::setDevices({vexatest::deviceOfCapability(1, 3)}); }
};
class Capability20ApiTest : public vexatest::LibraryTest {};

// The pitch starts at -1, so a call that fails to write it cannot match an expected value. The
// result counts elements, not bytes.
int optimalPitch(int rows, int elementSize) {
    int pitch = -1;
    EXPECT_EQ(vexaGetOptimalPitch(&pitch, rows, 3, elementSize), vexaNoError);
    return pitch;
}

TEST_F(Capability13ApiTest, OptimalPitchOfSinglePrecision) {
    // Even zero rows get a full step of 32 rather than a pitch of 0.
    EXPECT_EQ(optimalPitch(0, 4), 32);
    // 100 rounds up to 128, the next multiple of 32. 500 and 1000 round to 512 and 1024 but then
    // gain one more step of 32.
    EXPECT_EQ(optimalPitch(100, 4), 128);
    EXPECT_EQ(optimalPitch(500, 4), 544);
    EXPECT_EQ(optimalPitch(1000, 4), 1056);
}

TEST_F(Capability20ApiTest, OptimalPitchOfDoublePrecisionFollowsTheFlag) {
    EXPECT_EQ(optimalPitch(1000, 8), 1088);
    // With the flag off, the same request loses the extra 64 elements above 1024. The recorded
    // capability is consulted on each call, so the change takes effect at once.
    vexa::recordDeviceCapability(20, false);
    EXPECT_EQ(optimalPitch(1000, 8), 1024);
}

TEST_F(Capability20ApiTest, MallocAgreesWithTheOptimalPitchAndFreeReleases) {
    const long live = vexatest::liveAllocations();
    for (int size : {4, 8, 16}) {
        void* p = nullptr;
        int pitch = 0;
        const long long bytesBefore = gpusim::control::counters().liveBytes;
        ASSERT_EQ(vexaDeviceMalloc(&p, &pitch, 300, 7, size), vexaNoError);
        EXPECT_EQ(pitch, optimalPitch(300, size)) << size;
        // Live memory must grow by 7 columns of pitch elements each. The growth is measured from a
        // baseline taken in each round, so other live allocations do not matter.
        EXPECT_EQ(gpusim::control::counters().liveBytes - bytesBefore, 7LL * pitch * size) << size;
        EXPECT_EQ(vexaDeviceFree(p), vexaNoError);
        EXPECT_EQ(vexaGetLastStatus(), vexaNoError);
    }
    EXPECT_EQ(vexatest::liveAllocations(), live);
}

TEST_F(Capability20ApiTest, ArgumentChecksInOrder) {
    void* p = nullptr;
    int pitch = 0;
    // The info of each call, in turn.
    const int expectedInfo[] = {-1, -2, -3, -4, -5, -5, -1, -1, -2, -3, -4};
    int k = 0;
    // Each call consumes the next entry of expectedInfo, so calls and entries must stay in the
    // same order. An info of -n names the n-th argument of the function called, and numbering
    // restarts with each function.
    auto check = [&](vexaStatus s) {
        EXPECT_EQ(s, vexaArgumentError);
        EXPECT_EQ(vexaGetErrorInfo(), expectedInfo[k++]);
    };
    check(vexaDeviceMalloc(nullptr, &pitch, 1, 1, 4));
    check(vexaDeviceMalloc(&p, nullptr, 1, 1, 4));
    check(vexaDeviceMalloc(&p, &pitch, -1, 1, 4));
    check(vexaDeviceMalloc(&p, &pitch, 1, -1, 4));
    check(vexaDeviceMalloc(&p, &pitch, 1, 1, -4));
    // An element size of 2 is positive but not supported, so it is reported against the same fifth
    // argument as a negative size.
    check(vexaDeviceMalloc(&p, &pitch, 1, 1, 2));
    check(vexaDeviceFree(nullptr));
    check(vexaGetOptimalPitch(nullptr, 1, 1, 4));
    check(vexaGetOptimalPitch(&pitch, -1, 1, 4));
    check(vexaGetOptimalPitch(&pitch, 1, -1, 4));
    check(vexaGetOptimalPitch(&pitch, 1, 1, 12));
}

TEST_F(Capability20ApiTest, AllocationFailureIsStatusFiveAndLeavesNothingPending) {
    void* p = nullptr;
    int pitch = 0;
    gpusim::control::failNextAllocations(1);
    EXPECT_EQ(vexaDeviceMalloc(&p, &pitch, 10, 10, 8), vexaInsufficientMemory);
    EXPECT_EQ(vexaGetErrorInfo(), 0);
    // The API call itself must remove the runtime's error, since its caller sees only the status.
    EXPECT_EQ(cudaPeekAtLastError(), cudaSuccess);
    EXPECT_EQ(vexaGetOptimalPitch(&pitch, 10, 10, 8), vexaNoError);
}

TEST(DeviceAllocationApiRefusal, NeedsStartUp) {
    // This is a plain TEST, without the fixture that starts the library, so all three functions
    // have to refuse.
    gpusim::control::reset();
    int pitch = 0;
    void* p = nullptr;
    EXPECT_EQ(vexaGetOptimalPitch(&pitch, 1, 1, 4), vexaNotInitialized);
    EXPECT_EQ(vexaDeviceMalloc(&p, &pitch, 1, 1, 4), vexaNotInitialized);
    // The address is not a device allocation; the refusal has to come before any attempt to free
    // it.
    EXPECT_EQ(vexaDeviceFree(&pitch), vexaNotInitialized);
}

}  // namespace
