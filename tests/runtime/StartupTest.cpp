// Start-up, the management queries and shut-down through the public interface.
#include "cudalib/BufferPool.h"
#include "runtime/LibraryState.h"
#include "runtime/Status.h"
#include "vexa.h"

#include "RuntimeTestSupport.h"

#include <boost/thread/barrier.hpp>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

using gpusim::control::setDevices;
using runtime_test::device;
using runtime_test::scoredDevice;

// Drives the public start-up, query, selection and shut-down calls and checks the status, the
// error info and the library's internal state after each. A test first shapes the simulated
// runtime, driver, devices or cuBLAS, then calls vexaInitialize or a query. Status and error info
// are shared by all threads, while the set of registered threads decides which vexaShutdown really
// ends the library. Start-up also records the capability of the device it works on, which outlives
// shut-down. The last test works without the fixture and watches device allocations to see idle
// buffers released.
class StartupTest : public ::testing::Test {
protected:
    // The cuBLAS simulation has a reset of its own; the tests compare its call counts with
    // absolute numbers, so both resets are needed.
    void SetUp() override {
        gpusim::control::reset();
        gpusim::control::resetCublas();
    }
    // Shutting down is harmless where a test never started the library or has already ended it, so
    // each test can share this.
    void TearDown() override { vexaShutdown(); }

    static long cublasCalls(const char* routine) { return gpusim::control::cublasCalls(routine); }
};

// ---- Start-up statuses --------------------------------------------------------------

struct StartupFailure {
    // Names the case in the failure message.
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture anything. It runs in
    // the child process, just before start-up.
    void (*setUp)();
    vexaStatus status;
    // The expected vexaGetErrorInfo value: the runtime's error code with vexaRuntimeError, and 0
    // for the other statuses in this table.
    int info;
};

TEST_F(StartupTest, StartupFailuresLeaveTheLibraryNotInitialised) {
    const StartupFailure cases[] = {
        {"old runtime", [] { gpusim::control::setRuntimeVersion(3010); }, vexaUnsupportedRuntime, 0},
        {"old driver", [] { gpusim::control::setDriverVersion(3010); }, vexaUnsupportedRuntime, 0},
        {"driver older than runtime",
         [] {
             // Both versions reach 3020 on their own; the case fails only because the driver is
             // older than the runtime.
             gpusim::control::setRuntimeVersion(4000);
             gpusim::control::setDriverVersion(3020);
         },
         vexaUnsupportedRuntime, 0},
        {"emulation device", [] { setDevices({device("Emulation", 9999, 9999)}); }, vexaNoHardware, 0},
        {"capability 0 device", [] { setDevices({device("Broken", 0, 0)}); }, vexaNoHardware, 0},
        // With no device at all the runtime also refuses the closing synchronisation,
        // and that error replaces status 2.
        {"no device", [] { setDevices({}); }, vexaRuntimeError, cudaErrorNoDevice},
        {"cuBLAS allocation", [] { gpusim::control::setNextCublasInitResult(CUBLAS_STATUS_ALLOC_FAILED); },
         vexaInsufficientMemory, 0},
        {"runtime version query", [] { gpusim::control::failRuntimeVersion(cudaErrorInitializationError); },
         vexaRuntimeError, cudaErrorInitializationError},
        {"driver version query", [] { gpusim::control::failDriverVersion(cudaErrorInsufficientDriver); },
         vexaRuntimeError, cudaErrorInsufficientDriver},
        {"device count", [] { gpusim::control::failDeviceCount(cudaErrorNoDevice); }, vexaRuntimeError,
         cudaErrorNoDevice},
        {"device properties",
         [] {
             setDevices({device("a", 2, 0)});  // one device: its properties are read for the count
             // The properties are set to fail only after the device is in place, so the failure
             // meets start-up's own reading of them.
             gpusim::control::failDeviceProperties(cudaErrorInvalidValue);
         },
         vexaRuntimeError, cudaErrorInvalidValue},
        {"error pending from earlier work", [] { gpusim::control::setPendingError(cudaErrorLaunchFailure); },
         vexaRuntimeError, cudaErrorLaunchFailure},
    };
    for (const StartupFailure& c : cases) {
        // Each case starts in a fresh child, so its injected failure and the library state end
        // with that process. The child checks everything itself and exits with 0, or with 100 plus
        // the status it got, which then shows in the test's message.
        EXPECT_EXIT(
            {
                c.setUp();
                const vexaStatus status = vexaInitialize();
                const bool ok = status == c.status && vexaGetErrorInfo() == c.info && vexaGetLastStatus() == status &&
                                !vexa::libraryInitialized() && gpusim::control::cublasCalls("cublasInit") <= 1;
                std::exit(ok ? 0 : 100 + status);
            },
            ::testing::ExitedWithCode(0), "")
            << c.what;
    }
}

TEST_F(StartupTest, AFailedStartupLeavesTheThreadRegisteredAndALaterStartupSucceeds) {
    // The injected result applies to the next cublasInit alone, which is why the second start-up
    // below succeeds without clearing it.
    gpusim::control::setNextCublasInitResult(CUBLAS_STATUS_ALLOC_FAILED);
    EXPECT_EQ(vexaInitialize(), vexaInsufficientMemory);
    // Registration happens even though start-up fails, and the failure does not undo it.
    EXPECT_EQ(vexa::registeredThreads().size(), 1u);
    vexaShutdown();  // not initialised: does nothing
    EXPECT_EQ(vexa::registeredThreads().size(), 1u);
    EXPECT_EQ(vexaInitialize(), vexaNoError);
    EXPECT_TRUE(vexa::libraryInitialized());
}

TEST_F(StartupTest, AnErrorReportedByTheFinalCheckReplacesStatus2) {
    setDevices({device("Emulation", 9999, 9999)});
    // The missing device alone would give vexaNoHardware with info 0. The pending cuBLAS error is
    // found by the closing check and takes its place, with the cuBLAS status as the error info.
    gpusim::control::setPendingCublasStatus(CUBLAS_STATUS_INTERNAL_ERROR);
    EXPECT_EQ(vexaInitialize(), vexaBlasError);
    EXPECT_EQ(vexaGetErrorInfo(), static_cast<int>(CUBLAS_STATUS_INTERNAL_ERROR));
}

TEST_F(StartupTest, SuccessfulStartupRecordsTheDeviceAndSetsTheEnvironment) {
    // An existing value is set first, to show that start-up overwrites it and does not merely fill
    // in a missing variable.
    setenv("KMP_DUPLICATE_LIB_OK", "FALSE", 1);
    // Both devices have the same figures and so the same score; the name alone makes device 1 the
    // choice.
    setDevices({device("GeForce", 1, 3, 1 << 20), device("Tesla C1060", 1, 3, 1 << 20)});
    // A stale error info from earlier, which a successful start-up must clear to 0.
    vexa::setErrorInfo(-4);
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    EXPECT_EQ(vexaGetLastStatus(), vexaNoError);
    EXPECT_EQ(vexaGetErrorInfo(), 0);
    EXPECT_TRUE(vexa::libraryInitialized());
    EXPECT_EQ(vexa::capabilityCode(), 13);
    EXPECT_TRUE(vexa::doublePrecisionSupported());
    EXPECT_STREQ(std::getenv("KMP_DUPLICATE_LIB_OK"), "TRUE");
    int current = -1;
    ASSERT_EQ(vexaGetExecutingDevice(&current), vexaNoError);
    EXPECT_EQ(current, 1);  // the Tesla device
    EXPECT_EQ(cublasCalls("cublasInit"), 1);
}

TEST_F(StartupTest, CapabilityBelow13HasNoDoublePrecision) {
    // Capability 1.1 gives code 11, below the 13 that double precision needs; start-up itself
    // still succeeds.
    setDevices({device("GeForce 9800", 1, 1)});
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    EXPECT_EQ(vexa::capabilityCode(), 11);
    EXPECT_FALSE(vexa::doublePrecisionSupported());
}

TEST_F(StartupTest, ADeviceAlreadyActiveStaysCurrent) {
    // By score device 1 would be chosen, so finding device 0 current shows that the active device
    // was kept.
    setDevices({scoredDevice("Small", 10), scoredDevice("Large", 20)});
    // Work on device 0 makes it active for the process before start-up.
    void* p = nullptr;
    ASSERT_EQ(cudaMalloc(&p, 16), cudaSuccess);
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    int current = -1;
    ASSERT_EQ(vexaGetExecutingDevice(&current), vexaNoError);
    EXPECT_EQ(current, 0);
    // Start-up tolerates the runtime's refusal to change devices, but must also clear it, or a
    // later check would report it as a new error.
    EXPECT_EQ(cudaGetLastError(), cudaSuccess);  // the refusal was dropped
    cudaFree(p);
}

// ---- Queries --------------------------------------------------------------------------

TEST_F(StartupTest, QueriesBeforeStartup) {
    // The first memory size is 196608 bytes short of 4 GB. It comes to about 3.9998 and is shown
    // as 4 GB.
    setDevices({device("Tesla C2050", 2, 0, 4294770688ull), device("GeForce", 1, 3)});
    vexa::setErrorInfo(-4);
    int current = -7;
    EXPECT_EQ(vexaGetExecutingDevice(&current), vexaNotInitialized);
    EXPECT_EQ(vexaGetLastStatus(), vexaNotInitialized);
    // A query refused for lack of start-up changes the last status but leaves the error info and
    // the caller's output as they were.
    EXPECT_EQ(vexaGetErrorInfo(), -4);
    EXPECT_EQ(current, -7);

    int count = 0;
    // The count needs no start-up, and its success resets the error info from -4 to 0.
    EXPECT_EQ(vexaGetDeviceCount(&count), vexaNoError);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(vexaGetErrorInfo(), 0);

    char info[64];
    ASSERT_EQ(vexaGetDeviceInfo(0, info, sizeof info), vexaNoError);
    EXPECT_STREQ(info, "Tesla C2050 (4 GB)");
    char small[8];
    // The filler makes a write beyond the given size visible.
    std::memset(small, 'x', sizeof small);
    // Size 5 includes the terminator: four characters and a zero are written, and small[5] keeps
    // its filler.
    ASSERT_EQ(vexaGetDeviceInfo(0, small, 5), vexaNoError);
    EXPECT_STREQ(small, "Tesl");
    EXPECT_EQ(small[5], 'x');
    // With size 1 there is room for the terminator alone, so the result is an empty text and still
    // a success.
    ASSERT_EQ(vexaGetDeviceInfo(1, small, 1), vexaNoError);
    EXPECT_STREQ(small, "");
}

TEST_F(StartupTest, QueryArgumentChecks) {
    setDevices({device("a", 2, 0), device("b", 2, 0)});
    char buffer[16] = "untouched";
    struct Case {
        vexaStatus status;
        int info;
    };
    // The error info is the negated position of the refused argument, so -2 means the second one.
    const auto check = [](vexaStatus status, int info) {
        EXPECT_EQ(status, vexaArgumentError);
        EXPECT_EQ(vexaGetLastStatus(), vexaArgumentError);
        EXPECT_EQ(vexaGetErrorInfo(), info);
    };
    check(vexaGetDeviceCount(nullptr), -1);
    check(vexaSelectDevice(-1), -1);
    check(vexaSelectDevice(2), -1);
    // All three arguments are bad here. The checks run in argument order and the first failure is
    // reported, hence -1.
    check(vexaGetDeviceInfo(-1, nullptr, 0), -1);
    check(vexaGetDeviceInfo(2, buffer, 16), -1);
    // The size is 0 too, but the null text comes before it and gives -2.
    check(vexaGetDeviceInfo(0, nullptr, 0), -2);
    check(vexaGetDeviceInfo(0, buffer, 0), -3);
    check(vexaGetDeviceInfo(0, buffer, -5), -3);
    EXPECT_STREQ(buffer, "untouched");
    // Before start-up vexaGetExecutingDevice answers vexaNotInitialized, so the library must be
    // running for its argument check to be reached.
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    check(vexaGetExecutingDevice(nullptr), -1);
}

TEST_F(StartupTest, ADeviceSelectedBeforeStartupIsKeptAndLaterSelectionsAreRefused) {
    setDevices({device("Tesla", 2, 0), device("Old", 1, 1)});
    // Selecting (and, through the closing check, using) device 1 before start-up makes
    // it the active device: start-up keeps it and records its capability.
    ASSERT_EQ(vexaSelectDevice(1), vexaNoError);
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    int current = -1;
    ASSERT_EQ(vexaGetExecutingDevice(&current), vexaNoError);
    EXPECT_EQ(current, 1);
    // Code 11 belongs to device 1. Device 0, the Tesla that start-up would otherwise prefer, would
    // give 20.
    EXPECT_EQ(vexa::capabilityCode(), 11);
    EXPECT_FALSE(vexa::doublePrecisionSupported());

    // Unlike start-up, selection tolerates no active device.
    EXPECT_EQ(vexaSelectDevice(0), vexaRuntimeError);
    EXPECT_EQ(vexaGetErrorInfo(), cudaErrorSetOnActiveProcess);
    // The refused selection must not touch the recorded capability, since device 1 is still the
    // one in use.
    EXPECT_EQ(vexa::capabilityCode(), 11);
    // The refusal is reported once, not again by the next call.
    int count = 0;
    EXPECT_EQ(vexaGetDeviceCount(&count), vexaNoError);
    EXPECT_EQ(count, 2);
}

TEST_F(StartupTest, ShutdownKeepsTheRecordedCapability) {
    setDevices({device("GeForce", 1, 3)});
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    vexaShutdown();
    EXPECT_FALSE(vexa::libraryInitialized());
    // The values stay readable after shut-down; libraryInitialized, not the capability, tells
    // whether the library is running.
    EXPECT_EQ(vexa::capabilityCode(), 13);
    EXPECT_TRUE(vexa::doublePrecisionSupported());
}

// ---- Threads and shut-down ------------------------------------------------------------

TEST_F(StartupTest, OneThreadInitialisingTwiceShutsDownOnce) {
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    // The second call succeeds without starting cuBLAS again, and registering the same thread
    // twice counts once. A single vexaShutdown is therefore enough.
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    EXPECT_EQ(cublasCalls("cublasInit"), 1);
    vexaShutdown();
    EXPECT_FALSE(vexa::libraryInitialized());
    EXPECT_EQ(cublasCalls("cublasShutdown"), 1);
    // With the library already down this call does nothing, so cuBLAS is not shut down twice.
    vexaShutdown();
    EXPECT_EQ(cublasCalls("cublasShutdown"), 1);
    // A new start-up runs again in full.
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    EXPECT_EQ(cublasCalls("cublasInit"), 2);
}

TEST_F(StartupTest, TheLastRegisteredThreadShutsDown) {
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    // The hook is set by the main thread to show below that its vexaShutdown empties the hooks
    // even though the library keeps running.
    vexa::setHostEntryHook([] {});
    // The other thread registers and stays until the main thread is done with it.
    boost::barrier barrier(2);
    vexaStatus other = vexaRuntimeError;
    std::thread otherThread([&] {
        other = vexaInitialize();
        barrier.wait();  // registered
        barrier.wait();  // may end
    });
    barrier.wait();
    // The first barrier wait orders the other thread's write before this read, so the plain
    // variable needs no lock.
    EXPECT_EQ(other, vexaNoError);
    EXPECT_EQ(vexa::registeredThreads().size(), 2u);

    // The main thread removes its own registration, but the other thread is still registered, so
    // cuBLAS stays up.
    vexaShutdown();
    EXPECT_TRUE(vexa::libraryInitialized());
    EXPECT_FALSE(vexa::hasHostEntryHook());  // the hooks are emptied for every thread
    EXPECT_EQ(cublasCalls("cublasShutdown"), 0);

    // A thread that never registered releases only its own state.
    std::thread([] { vexaShutdown(); }).join();
    EXPECT_TRUE(vexa::libraryInitialized());
    EXPECT_EQ(vexa::registeredThreads().size(), 1u);

    // A registered thread that ends without vexaShutdown leaves the registered threads,
    // but its end does not shut the library down: the next vexaShutdown, from any
    // thread, does.
    barrier.wait();
    otherThread.join();
    EXPECT_TRUE(vexa::registeredThreads().empty());
    EXPECT_TRUE(vexa::libraryInitialized());
    EXPECT_EQ(cublasCalls("cublasShutdown"), 0);
    std::thread([] { vexaShutdown(); }).join();  // a new thread id: not registered
    EXPECT_FALSE(vexa::libraryInitialized());
    EXPECT_EQ(cublasCalls("cublasShutdown"), 1);
}

TEST_F(StartupTest, ManyThreadsStartAndStopTogether) {
    std::vector<std::thread> threads;
    // The vector keeps its size while the threads run and each writes its own element. The initial
    // value is an error, so a thread that stored nothing would be noticed.
    std::vector<vexaStatus> statuses(8, vexaRuntimeError);
    for (std::size_t t = 0; t < statuses.size(); ++t)
        threads.emplace_back([&statuses, t] {
            statuses[t] = vexaInitialize();
            vexaShutdown();
        });
    for (std::thread& th : threads) th.join();
    for (vexaStatus s : statuses) EXPECT_EQ(s, vexaNoError);
    EXPECT_FALSE(vexa::libraryInitialized());
    EXPECT_TRUE(vexa::registeredThreads().empty());
    // How many start-ups happen depends on how the threads overlap: one if they all do, up to
    // eight if none do. Only the balance between starts and stops is fixed.
    EXPECT_EQ(cublasCalls("cublasInit"), cublasCalls("cublasShutdown"));
}

TEST_F(StartupTest, ShutdownAndFreeBuffersWithoutStartupTouchNothing) {
    // Marker values: neither call below may overwrite the status or the error info while the
    // library is not started.
    vexa::setLastStatus(vexaDataError);
    vexa::setErrorInfo(3);
    vexaShutdown();
    vexaFreeBuffers();
    EXPECT_EQ(vexaGetLastStatus(), vexaDataError);
    EXPECT_EQ(vexaGetErrorInfo(), 3);
    EXPECT_EQ(cublasCalls("cublasShutdown"), 0);
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    // On a running library this releases buffers without ending it, and leaves the status at
    // vexaNoError.
    vexaFreeBuffers();
    EXPECT_TRUE(vexa::libraryInitialized());
    EXPECT_EQ(vexaGetLastStatus(), vexaNoError);
}

TEST_F(StartupTest, StatusValuesAreSharedByAllThreads) {
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 1000; ++i) {
                // Device -1 fails the argument check, so each call writes vexaArgumentError and
                // -1. As all threads write the same values, the final state is known whichever
                // thread comes last.
                vexaSelectDevice(-1);
                vexaGetErrorInfo();
                vexaGetLastStatus();
            }
        });
    for (std::thread& th : threads) th.join();
    // The main thread made no failing call itself; it sees the others' result because the values
    // are not kept per thread.
    EXPECT_EQ(vexaGetLastStatus(), vexaArgumentError);
    EXPECT_EQ(vexaGetErrorInfo(), -1);
}

}  // namespace

namespace {

// Uses no fixture, so it resets the simulator itself and ends with its own vexaShutdown.
TEST(BufferReleaseTest, FreeBuffersAndShutdownDropTheCallersIdleBuffers) {
    gpusim::control::reset();
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    // Taken after start-up, so that anything start-up allocates is part of the baseline and only
    // the pool's buffers count as growth.
    const long before = gpusim::control::counters().liveAllocations;
    { cudalib::DeviceBufferPool<float>::acquire(1000); }  // seeds the pool, then idle
    // The acquired buffer was given up at the end of its scope, but its memory stays allocated for
    // reuse. Without this check the next one could pass with nothing to free.
    ASSERT_GT(gpusim::control::counters().liveAllocations, before);
    vexaFreeBuffers();
    EXPECT_EQ(gpusim::control::counters().liveAllocations, before);
    EXPECT_TRUE(vexa::libraryInitialized());

    { cudalib::DeviceBufferPool<double>::acquire(10); }
    // A pool of another element type is filled this time, and vexaShutdown has to release it
    // without a call to vexaFreeBuffers.
    ASSERT_GT(gpusim::control::counters().liveAllocations, before);
    vexaShutdown();
    EXPECT_EQ(gpusim::control::counters().liveAllocations, before);
    EXPECT_FALSE(vexa::libraryInitialized());
}

}  // namespace
