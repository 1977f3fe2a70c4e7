// A child forked from a program that has started the library and computed with it gets
// an error from every call that needs the GPU, at once (never a hang), while the queries
// still answer, and exits normally; the parent goes on computing.
#include "common/ChildProcess.h"
#include "common/LibraryFixture.h"
#include "runtime/LibraryState.h"

#include "QueryTable.h"

#include <boost/thread/lock_guard.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

class ForkTest : public vexatest::StartedLibrary {};

// C = A * I with the host form: exact, so the product is A itself.
vexaStatus multiplyByIdentity(int n, const std::vector<double>& a, std::vector<double>& c) {
    std::vector<double> identity(static_cast<std::size_t>(n) * n, 0.0);
    for (int i = 0; i < n; ++i) identity[static_cast<std::size_t>(i) * n + i] = 1.0;
    c.assign(a.size(), -1.0);
    return vexaDgemm('N', 'N', n, n, n, 1.0, a.data(), n, identity.data(), n, 0.0, c.data(), n);
}

// The runtime's initialisation error, reported as a runtime error.
bool refused(vexaStatus status) {
    return status == vexaRuntimeError && vexaGetErrorInfo() == cudaErrorInitializationError;
}

TEST_F(ForkTest, AChildGetsAnInitialisationErrorAndExits) {
    const int n = 96;
    std::vector<double> a(static_cast<std::size_t>(n) * n), c;
    for (std::size_t i = 0; i < a.size(); ++i) a[i] = static_cast<double>(i % 17) - 8.0;
    ASSERT_EQ(multiplyByIdentity(n, a, c), vexaNoError);
    ASSERT_EQ(c, a);

    childprocess::expectChildPasses({
        {"vexaDgemm", [&] { return refused(multiplyByIdentity(n, a, c)); }},
        {"vexaInitialize", [] { return refused(vexaInitialize()); }},
        {"vexaDgemm after vexaInitialize", [&] { return refused(multiplyByIdentity(n, a, c)); }},
        {"vexaShutdown", [] {
             vexaShutdown();
             vexaShutdown();
             return true;
         }},
    });

    ASSERT_EQ(multiplyByIdentity(n, a, c), vexaNoError);
    EXPECT_EQ(c, a);
}

// Every query answers in the child (status 0, error info 0, its output written), before
// and after a call that the child is refused.
TEST_F(ForkTest, QueriesAnswerInAChild) {
    const int n = 8;
    std::vector<double> a(static_cast<std::size_t>(n) * n, 3.0), c;
    ASSERT_EQ(multiplyByIdentity(n, a, c), vexaNoError);
    const std::string deviceText = queryTable::deviceInfo();

    queryTable::Answers out;
    std::vector<childprocess::Step> steps;
    for (const char* when : {"first", "after a refused call"}) {
        for (const queryTable::Query& q : queryTable::queries(out, deviceText, cudaErrorInitializationError))
            steps.push_back({std::string(q.name) + ", " + when, [q, &out] {
                                 out.spoil();
                                 return q.call() == vexaNoError && vexaGetErrorInfo() == 0 && q.answered();
                             }});
        steps.push_back({"vexaDgemm", [&] { return refused(multiplyByIdentity(n, a, c)); }});
    }
    // Selection uses the device: refused (here already as in the parent, the device being
    // active for this thread).
    steps.push_back({"vexaSelectDevice", [] { return vexaSelectDevice(0) == vexaRuntimeError; }});
    childprocess::expectChildPasses(steps);
}

// The forking thread is registered. A child forked while another thread of the parent
// holds the initialisation lock ends without taking it: its thread's end leaves the
// registration, which belongs to the parent's thread, alone.
TEST_F(ForkTest, AChildEndsWhileAParentThreadHeldTheInitialisationLock) {
    std::mutex mutex;
    std::condition_variable changed;
    bool locked = false, forked = false;
    std::thread holder([&] {
        boost::lock_guard<boost::mutex> initLock(vexa::initMutex());
        std::unique_lock<std::mutex> lock(mutex);
        locked = true;
        changed.notify_all();
        changed.wait(lock, [&] { return forked; });
    });
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [&] { return locked; });
    }
    childprocess::expectChildPasses(
        {{"exit", [] {
              // Ends the child once the thread's end has run, before the static
              // destructors, which would destroy the lock while it is held.
              std::atexit([] { std::_Exit(0); });
              return true;
          }}},
        std::chrono::seconds(30));
    {
        std::lock_guard<std::mutex> lock(mutex);
        forked = true;
        changed.notify_all();
    }
    holder.join();
}

}  // namespace
