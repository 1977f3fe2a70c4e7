// Devices, versions, the current device of a thread and the pending error.
#include "runtime_launch_helpers.h"

#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <thread>

namespace {

namespace control = gpusim::control;

// Checks what the runtime reports about its devices, versions and current device, and which
// failure it leaves pending. The control calls shape the simulated platform, then the cuda calls
// are asked what they see of it. The fixture resets the controls before and after each test, so a
// changed device list or version does not reach the next one. The pending error ties the calls of
// a test together: cudaGetLastError reads and clears it while cudaPeekAtLastError leaves it, so
// the order of the calls matters.
class DeviceTest : public testkit::RuntimeTest {};

TEST_F(DeviceTest, DefaultDevice) {
    int count = 0;
    ASSERT_EQ(cudaGetDeviceCount(&count), cudaSuccess);
    EXPECT_EQ(count, 1);
    cudaDeviceProp p;
    ASSERT_EQ(cudaGetDeviceProperties(&p, 0), cudaSuccess);
    EXPECT_NE(std::string(p.name).find("Tesla"), std::string::npos);
    // Major 2 and minor 0 fold into 2 * 10 + 0 = 20.
    EXPECT_EQ(p.major * 10 + p.minor, 20);
    EXPECT_EQ(p.deviceOverlap, 1);
    EXPECT_EQ(p.maxGridSize[0], 65535);
    EXPECT_EQ(p.sharedMemPerBlock, 48u * 1024);
    EXPECT_EQ(p.memPitch, 2147483647u);
    // Indices start at 0, so with one device index 1 is the first out of range.
    EXPECT_TRUE(testkit::returnsAndRecords(cudaGetDeviceProperties(&p, 1), cudaErrorInvalidDevice));
    int v = 0;
    ASSERT_EQ(cudaRuntimeGetVersion(&v), cudaSuccess);
    EXPECT_EQ(v, 3020);
    ASSERT_EQ(cudaDriverGetVersion(&v), cudaSuccess);
    EXPECT_EQ(v, 3020);
}

TEST_F(DeviceTest, ConfiguredDevicesAndFailingQueries) {
    cudaDeviceProp small = control::defaultDeviceProperties();
    std::strcpy(small.name, "Small board");
    small.major = 1;
    small.minor = 3;
    // The position in the list is the device index: the small board answers as device 1.
    control::setDevices({control::defaultDeviceProperties(), small});
    int count = 0;
    ASSERT_EQ(cudaGetDeviceCount(&count), cudaSuccess);
    EXPECT_EQ(count, 2);
    cudaDeviceProp p;
    ASSERT_EQ(cudaGetDeviceProperties(&p, 1), cudaSuccess);
    EXPECT_STREQ(p.name, "Small board");
    EXPECT_EQ(p.minor, 3);

    control::setRuntimeVersion(3010);
    int v = 0;
    ASSERT_EQ(cudaRuntimeGetVersion(&v), cudaSuccess);
    EXPECT_EQ(v, 3010);
    control::failDriverVersion(cudaErrorInsufficientDriver);
    EXPECT_EQ(cudaDriverGetVersion(&v), cudaErrorInsufficientDriver);
    control::failDeviceCount(cudaErrorNoDevice);
    EXPECT_EQ(cudaGetDeviceCount(&count), cudaErrorNoDevice);
    // The count query failed later, yet the driver's error is still the one pending: the first
    // failure stays until it is read.
    EXPECT_EQ(cudaGetLastError(), cudaErrorInsufficientDriver);

    control::setDevices({});
    // With success armed, the count comes from the empty list: zero devices is a valid answer, and
    // it is the allocation that fails.
    control::failDeviceCount(cudaSuccess);
    ASSERT_EQ(cudaGetDeviceCount(&count), cudaSuccess);
    EXPECT_EQ(count, 0);
    void* d;
    EXPECT_EQ(cudaMalloc(&d, 8), cudaErrorNoDevice);
}

TEST_F(DeviceTest, SetDeviceRefusedOnceTheThreadUsedItsDevice) {
    control::setDeviceCount(2);
    EXPECT_TRUE(testkit::returnsAndRecords(cudaSetDevice(2), cudaErrorInvalidDevice));
    ASSERT_EQ(cudaSetDevice(1), cudaSuccess);
    ASSERT_EQ(cudaSetDevice(0), cudaSuccess);  // nothing used yet: may change again
    cudaStream_t s;
    ASSERT_EQ(cudaStreamCreate(&s), cudaSuccess);
    EXPECT_EQ(cudaSetDevice(1), cudaErrorSetOnActiveProcess);
    // Naming the device already in use is refused too. The helper also clears the pending error,
    // which the peek after the thread relies on.
    EXPECT_TRUE(testkit::returnsAndRecords(cudaSetDevice(0), cudaErrorSetOnActiveProcess));
    int device = -1;
    ASSERT_EQ(cudaGetDevice(&device), cudaSuccess);
    EXPECT_EQ(device, 0);
    // another thread has its own current device and its own pending error
    std::thread([] {
        EXPECT_EQ(cudaSetDevice(1), cudaSuccess);
        void* p;
        ASSERT_EQ(cudaMalloc(&p, 16), cudaSuccess);
        EXPECT_EQ(cudaSetDevice(0), cudaErrorSetOnActiveProcess);
        EXPECT_EQ(cudaFree(p), cudaSuccess);
    }).join();
    EXPECT_EQ(cudaPeekAtLastError(), cudaSuccess);
    EXPECT_EQ(cudaStreamDestroy(s), cudaSuccess);
}

TEST_F(DeviceTest, ErrorTextsForEveryCode) {
    std::set<std::string> texts;
    for (int code : {0, 1, 2, 4, 8, 9, 10, 11, 17, 32, 34, 36, 38, 48, 0x7f, 10000}) {
        const char* text = cudaGetErrorString(static_cast<cudaError_t>(code));
        ASSERT_NE(text, nullptr);
        // insert() reports false for a text already in the set, so two codes with the same text
        // fail here.
        EXPECT_TRUE(texts.insert(text).second) << "shared text for " << code;
    }
    const std::string unknown = cudaGetErrorString(static_cast<cudaError_t>(9999));
    // Neighbours of known codes and the extremes of int: 126 and 128 surround 0x7f, which is 127.
    for (int code : {-1, 50, 126, 128, 9999, 10001, INT_MAX, INT_MIN}) {
        EXPECT_EQ(unknown, cudaGetErrorString(static_cast<cudaError_t>(code))) << code;
    }
    EXPECT_EQ(texts.count(unknown), 0u);
}

TEST_F(DeviceTest, PendingErrorSetDirectly) {
    control::setPendingError(cudaErrorLaunchTimeout);
    EXPECT_EQ(cudaPeekAtLastError(), cudaErrorLaunchTimeout);
    void* p;
    EXPECT_EQ(cudaMalloc(nullptr, 8), cudaErrorInvalidValue);  // a later failure does not replace it
    EXPECT_EQ(cudaGetLastError(), cudaErrorLaunchTimeout);
    // The read before this one cleared the error, so nothing is left.
    EXPECT_EQ(cudaGetLastError(), cudaSuccess);
    ASSERT_EQ(cudaMalloc(&p, 8), cudaSuccess);
    EXPECT_EQ(cudaFree(p), cudaSuccess);
}

}  // namespace
