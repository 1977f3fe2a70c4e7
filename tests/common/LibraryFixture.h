// Test pieces shared by every test program that drives the library: a fresh simulated
// platform with a started library per test (device and page-locked memory compared
// before and after), devices of a chosen compute capability, and API hooks that write a
// trace.
// This folder holds headers only: it is not a test program of its own.
#ifndef VEXA_TESTS_COMMON_LIBRARYFIXTURE_H
#define VEXA_TESTS_COMMON_LIBRARYFIXTURE_H

#include "cudalib/BufferPool.h"
#include "runtime/LibraryState.h"
#include "vexa.h"

#include <cuda_runtime.h>
#include <gpusim_control.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vexatest {

inline long liveAllocations() { return gpusim::control::counters().liveAllocations; }
inline long liveHostAllocations() { return gpusim::control::counters().liveHostAllocations; }

// A started library on the default device (compute capability 2.0) unless the test picks
// another in configureDevice(); no device or page-locked host memory may be left behind,
// and freed device pages become inaccessible at once (a kernel touching them faults).
class StartedLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        gpusim::control::reset();
        gpusim::control::setStrictMemory(true);
        configureDevice();
        ASSERT_EQ(vexaInitialize(), vexaNoError);
        afterStart();
        liveAtStart_ = liveAllocations();
        liveHostAtStart_ = liveHostAllocations();
    }
    void TearDown() override {
        cudalib::freeThreadBuffers();
        EXPECT_EQ(liveAllocations(), liveAtStart_) << "device memory left behind";
        EXPECT_EQ(liveHostAllocations(), liveHostAtStart_) << "page-locked host memory left behind";
        vexaShutdown();
    }
    // Runs before start-up: tests that need other devices change the table here.
    virtual void configureDevice() {}
    // Runs right after start-up, before device memory is counted.
    virtual void afterStart() {}

private:
    long liveAtStart_ = 0;
    long liveHostAtStart_ = 0;
};

// A device of the given compute capability with its generation's limits (double
// precision from 1.3 on).
inline cudaDeviceProp deviceOfCapability(int major, int minor) {
    return gpusim::control::devicePropertiesOfCapability(major, minor);
}

// API hooks that write their names into a trace; cleared again on destruction.
class TraceHooks {
public:
    TraceHooks() {
        vexa::setHostEntryHook([this] { trace.push_back("host entry"); });
        vexa::setHostExitHook([this] { trace.push_back("host exit"); });
        vexa::setDeviceEntryHook([this] { trace.push_back("device entry"); });
        vexa::setDeviceExitHook([this] { trace.push_back("device exit"); });
    }
    ~TraceHooks() { vexa::clearApiHooks(); }
    TraceHooks(const TraceHooks&) = delete;
    TraceHooks& operator=(const TraceHooks&) = delete;
    std::vector<std::string> trace;
};

}  // namespace vexatest

#endif
