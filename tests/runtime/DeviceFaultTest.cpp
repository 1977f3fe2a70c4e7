// A fault of the device's work reaches the call whose work failed, whichever thread
// waited for the device first; every later call that uses the device fails too, until
// the library is shut down by its last registered thread and started again, while the
// queries still answer.
#include "common/LibraryFixture.h"
#include "internal.h"
#include "runtime/LibraryState.h"
#include "runtime/Status.h"

#include "QueryTable.h"

#include <boost/thread/barrier.hpp>

#include <condition_variable>
#include <mutex>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

class DeviceFaultTest : public vexatest::StartedLibrary {};

// Device work that fails: the device is faulted once the calling thread has waited for it.
void faultTheDevice() {
    gpusim::submit(nullptr, [] { throw std::runtime_error("device work failed"); });
    ASSERT_EQ(cudaThreadSynchronize(), cudaErrorLaunchFailure);
    cudaGetLastError();  // the wait's own error, left pending: the fault stays all the same
}

// The sticky fault, as a call that uses the device reports it.
bool failsWithTheFault(vexaStatus status) {
    return status == vexaRuntimeError && vexaGetErrorInfo() == cudaErrorLaunchFailure;
}

// C = A * I with the host form: exact, so the product is A itself.
vexaStatus multiplyByIdentity(int n, const std::vector<float>& a, std::vector<float>& c) {
    std::vector<float> identity(static_cast<std::size_t>(n) * n, 0.0f);
    for (int i = 0; i < n; ++i) identity[static_cast<std::size_t>(i) * n + i] = 1.0f;
    c.assign(a.size(), -1.0f);
    return vexaSgemm('N', 'N', n, n, n, 1.0f, a.data(), n, identity.data(), n, 0.0f, c.data(), n);
}

TEST_F(DeviceFaultTest, TheCallWhoseWorkFailedFailsWhenAnotherThreadWaitedFirst) {
    const int n = 64;
    std::vector<float> a(static_cast<std::size_t>(n) * n), c;
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-1.0f, 1.0f);
    for (float& x : a) x = uniform(random);

    // The main thread's call issues device work that fails, then lets the other thread
    // make a whole call (which waits for every device) before it goes on.
    std::mutex mutex;
    std::condition_variable changed;
    bool failed = false, otherDone = false;
    vexaStatus otherStatus = vexaNoError;
    const std::thread::id mainThread = std::this_thread::get_id();
    vexa::setDeviceEntryHook([&] {
        if (std::this_thread::get_id() != mainThread) return;
        gpusim::submit(nullptr, [] { throw std::runtime_error("device work failed"); });
        std::unique_lock<std::mutex> lock(mutex);
        failed = true;
        changed.notify_all();
        changed.wait(lock, [&] { return otherDone; });
    });
    std::thread other([&] {
        {
            std::unique_lock<std::mutex> lock(mutex);
            changed.wait(lock, [&] { return failed; });
        }
        std::vector<float> otherC;
        const vexaStatus status = multiplyByIdentity(n, a, otherC);
        vexaFreeBuffers();
        std::lock_guard<std::mutex> lock(mutex);
        otherStatus = status;
        otherDone = true;
        changed.notify_all();
    });
    const vexaStatus status = multiplyByIdentity(n, a, c);
    const int info = vexaGetErrorInfo();
    other.join();
    vexa::clearDeviceEntryHook();
    EXPECT_EQ(status, vexaRuntimeError);
    EXPECT_EQ(info, cudaErrorLaunchFailure);
    // The other thread waited for the failed work too: the fault is the device's.
    EXPECT_EQ(otherStatus, vexaRuntimeError);

    // Every later call fails, until the last registered thread shuts down.
    EXPECT_EQ(multiplyByIdentity(n, a, c), vexaRuntimeError);
    EXPECT_EQ(vexaGetErrorInfo(), cudaErrorLaunchFailure);
    vexaShutdown();
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    ASSERT_EQ(multiplyByIdentity(n, a, c), vexaNoError);
    EXPECT_EQ(c, a);
}

// ---- Queries after a fault --------------------------------------------------------------

// Each query answers (status 0, error info 0, its output written) however often it is
// asked, from the thread that met the fault and from another; the fault stays.
TEST_F(DeviceFaultTest, QueriesAnswerAfterAFault) {
    const std::string deviceText = queryTable::deviceInfo();
    faultTheDevice();

    const auto askAll = [&](const char* thread) {
        queryTable::Answers out;
        for (const queryTable::Query& q : queryTable::queries(out, deviceText, cudaErrorLaunchFailure))
            for (int round = 0; round < 2; ++round) {
                out.spoil();
                vexa::setErrorInfo(-9);
                EXPECT_EQ(q.call(), vexaNoError) << q.name << " on " << thread << ", round " << round;
                EXPECT_EQ(vexaGetLastStatus(), vexaNoError) << q.name;
                EXPECT_EQ(vexaGetErrorInfo(), 0) << q.name;
                EXPECT_TRUE(q.answered()) << q.name << " on " << thread;
            }
    };
    askAll("the faulting thread");
    std::thread([&] { askAll("another thread"); }).join();

    // The queries neither hid nor cleared the fault.
    std::vector<float> a(16, 1.0f), c;
    EXPECT_TRUE(failsWithTheFault(multiplyByIdentity(4, a, c)));
    EXPECT_TRUE(failsWithTheFault(vexaInitialize()));
    // Selection uses the device: refused on this thread, whose device is active, and on
    // another for the fault.
    EXPECT_EQ(vexaSelectDevice(0), vexaRuntimeError);
    std::thread([] {
        EXPECT_TRUE(failsWithTheFault(vexaSelectDevice(0)));
    }).join();
}

// An error left pending by an earlier call is still the next query's failure, once, also
// while the device is faulted; the fault itself is not.
TEST_F(DeviceFaultTest, AQueryReportsAPendingErrorOnceBesideTheFault) {
    const std::string deviceText = queryTable::deviceInfo();
    faultTheDevice();
    queryTable::Answers out;
    for (const queryTable::Query& q : queryTable::queries(out, deviceText, cudaErrorLaunchFailure)) {
        gpusim::setPendingError(cudaErrorInvalidValue);
        EXPECT_EQ(q.call(), vexaRuntimeError) << q.name;
        EXPECT_EQ(vexaGetErrorInfo(), cudaErrorInvalidValue) << q.name;
        out.spoil();
        EXPECT_EQ(q.call(), vexaNoError) << q.name;
        EXPECT_TRUE(q.answered()) << q.name;
    }
}

// ---- Recovery -----------------------------------------------------------------------------

// Two registered threads meet the fault. Each shuts down; once both have (the barrier),
// each initialises again and the library works afresh. A thread that initialises before
// the other has shut down is registered again with the fault still there, and shuts down
// again before the recovery.
TEST_F(DeviceFaultTest, TwoThreadsRecoverWhenBothShutDownBeforeEitherInitialises) {
    const int n = 32;
    std::vector<float> a(static_cast<std::size_t>(n) * n);
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<float>(i % 13) - 6.0f;
    boost::barrier barrier(2);
    vexaStatus otherStatus[4] = {};
    int otherInfo = 0;
    std::vector<float> otherC;

    std::thread other([&] {
        otherStatus[0] = vexaInitialize();
        barrier.wait();  // 1: both registered
        barrier.wait();  // 2: the device has faulted
        otherStatus[1] = multiplyByIdentity(n, a, otherC);
        // The error info is the process's last: read before the main thread makes calls.
        otherInfo = vexaGetErrorInfo();
        barrier.wait();  // 3: the other thread has met the fault
        barrier.wait();  // 4: the main thread has shut down and initialised too early
        vexaShutdown();
        barrier.wait();  // 5: the other thread has shut down
        barrier.wait();  // 6: the main thread has shut down again: every thread has
        otherStatus[2] = vexaInitialize();
        otherStatus[3] = multiplyByIdentity(n, a, otherC);
        vexaShutdown();
    });
    barrier.wait();  // 1
    faultTheDevice();
    barrier.wait();  // 2
    barrier.wait();  // 3
    std::vector<float> c;
    EXPECT_TRUE(failsWithTheFault(multiplyByIdentity(n, a, c)));
    vexaShutdown();
    EXPECT_TRUE(failsWithTheFault(vexaInitialize())) << "the other thread is still registered";
    barrier.wait();  // 4
    barrier.wait();  // 5
    vexaShutdown();
    EXPECT_FALSE(vexa::libraryInitialized());
    barrier.wait();  // 6
    EXPECT_EQ(vexaInitialize(), vexaNoError);
    EXPECT_EQ(multiplyByIdentity(n, a, c), vexaNoError);
    EXPECT_EQ(c, a);
    other.join();

    EXPECT_EQ(otherStatus[0], vexaNoError);
    EXPECT_EQ(otherStatus[1], vexaRuntimeError);
    EXPECT_EQ(otherInfo, cudaErrorLaunchFailure);
    EXPECT_EQ(otherStatus[2], vexaNoError);
    EXPECT_EQ(otherStatus[3], vexaNoError);
    EXPECT_EQ(otherC, a);
}

// A registered thread that ends without vexaShutdown leaves the registered threads as it
// ends: the remaining thread's vexaShutdown is the last and resets the device.
TEST_F(DeviceFaultTest, AThreadThatEndedWithoutShutdownDoesNotKeepTheFault) {
    std::vector<float> a(64, 2.0f), c;
    vexaStatus otherStatus = vexaRuntimeError;
    std::thread([&] {
        otherStatus = vexaInitialize();
        if (otherStatus == vexaNoError) otherStatus = multiplyByIdentity(8, a, c);
    }).join();
    ASSERT_EQ(otherStatus, vexaNoError);
    EXPECT_EQ(vexa::registeredThreads().size(), 1u);
    EXPECT_TRUE(vexa::libraryInitialized());

    faultTheDevice();
    EXPECT_TRUE(failsWithTheFault(multiplyByIdentity(8, a, c)));
    vexaShutdown();
    EXPECT_FALSE(vexa::libraryInitialized());
    ASSERT_EQ(vexaInitialize(), vexaNoError);
    ASSERT_EQ(multiplyByIdentity(8, a, c), vexaNoError);
    EXPECT_EQ(c, a);
}

}  // namespace
