// Common set-up of the memory-layer tests: a fresh simulated platform and a started
// library; device memory is compared before and after each test.
#ifndef VEXA_TESTS_CUDALIB_FIXTURE_H
#define VEXA_TESTS_CUDALIB_FIXTURE_H

#include "cudalib/BufferPool.h"
#include "runtime/LibraryState.h"
#include "vexa.h"

#include <gpusim_control.h>
#include <gtest/gtest.h>

namespace vexatest {

inline long liveAllocations() { return gpusim::control::counters().liveAllocations; }

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        gpusim::control::reset();
        configureDevice();
        ASSERT_EQ(vexaInitialize(), vexaNoError);
        gpusim::control::reset();  // counters from here on
        liveAtStart_ = liveAllocations();
    }

    void TearDown() override {
        cudalib::freeThreadBuffers();
        EXPECT_EQ(liveAllocations(), liveAtStart_) << "device memory left behind";
        vexaShutdown();
    }

    // Runs before start-up: tests that need other devices change the table here.
    virtual void configureDevice() {}

private:
    long liveAtStart_ = 0;
};

// A device of the given compute capability (double precision from 1.3 on).
inline cudaDeviceProp deviceOfCapability(int major, int minor) {
    cudaDeviceProp p = gpusim::control::defaultDeviceProperties();
    p.major = major;
    p.minor = minor;
    return p;
}

}  // namespace vexatest

#endif
